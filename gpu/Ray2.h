#pragma once

#include "gpu/Vec.h"

// A 2D ray, taken as the segment from start to start + direction, and an
// axis-aligned box.
struct Ray2
{
    Vec2 start;
    Vec2 direction;
};

struct Aabb
{
    Vec3 min;
    Vec3 max;
};

Ray2* ray2Fill(Ray2* out, float startX, float startY, float directionX, float directionY);
// True and the crossing point written when the ray segment crosses the segment
// p1-p2 (both bounding boxes widened by 1/64); parallel lines never cross.
bool ray2IntersectLineSegment(const Ray2* ray, const Vec2* p1, const Vec2* p2, Vec2* intersection);
// Tests the three edges; writes the nearest crossing and its edge normal
// (normal may be null). True when any edge is crossed.
bool ray2IntersectTriangle(const Ray2* ray, const Vec2* p1, const Vec2* p2, const Vec2* p3, Vec2* intersection,
                           Vec2* normal);
// The unit normal (-dy, dx) of the line from p1 to p2.
Vec2* lineNormal2(Vec2* out, const Vec2* p1, const Vec2* p2);

bool aabbContainsPoint(const Aabb* box, const Vec3* point);
Aabb* aabbAssign(Aabb* out, const Aabb* in);
