#pragma once

struct Vec3;
struct Vec4;

// The plane a*x + b*y + c*z + d = 0.
struct Plane
{
    float a, b, c, d;
};

enum PlaneSide
{
    planeInFront = 0,
    planeBehind = 1,
    planeOn = 2
};

float planeDot(const Plane* p, const Vec4* v);
float planeDotCoord(const Plane* p, const Vec3* v);
float planeDotNormal(const Plane* p, const Vec3* v);
Plane* planeFromPointNormal(Plane* out, const Vec3* point, const Vec3* normal);
Plane* planeFromPoints(Plane* out, const Vec3* p1, const Vec3* p2, const Vec3* p3);
Plane* planeNormalize(Plane* out, const Plane* p);
// Distances within one thousandth (compared in double) count as on the plane.
PlaneSide planeClassifyPoint(const Plane* p, const Vec3* point);
