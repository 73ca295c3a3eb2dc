/*
 * Intersects 2D ray segments with lines and triangles, and tests points against axis-aligned
 * boxes. The triangle test runs the segment test on each of its edges and keeps the crossing
 * nearest the ray's start, with that edge's normal. Results go through out pointers, and a test
 * that fails leaves them untouched.
 */
#include "gpu/Ray2.h"

#include "gpu/MathScalar.h"

#include <cmath>

Ray2* ray2Fill(Ray2* out, float startX, float startY, float directionX, float directionY)
{
    vec2Fill(&out->start, startX, startY);
    vec2Fill(&out->direction, directionX, directionY);
    return out;
}

bool ray2IntersectLineSegment(const Ray2* ray, const Vec2* p1, const Vec2* p2, Vec2* intersection)
{
    const float x1 = ray->start.x, y1 = ray->start.y;
    const float x2 = x1 + ray->direction.x, y2 = y1 + ray->direction.y;
    const float x3 = p1->x, y3 = p1->y, x4 = p2->x, y4 = p2->y;

    // Zero when the two directions are parallel. A segment of no length or a ray with a zero
    // direction also gives 0, so the division below is never reached for them.
    const float denominator = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    if (almostEqual(0.0f, denominator))
        return false;
    // Fraction along the ray's direction. A ray from (0, 0) with direction (4, 0) against (2,
    // -1)-(2, 1) has denominator 8 and ua 4 / 8 = 0.5, which gives the point (2, 0).
    const float ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / denominator;
    const float x = x1 + ua * (x2 - x1);
    const float y = y1 + ua * (y2 - y1);

    // An axis-aligned segment has a box of no width, so without the margin a rounding error in x
    // or y would reject a true crossing.
    auto within = [](float v, float a, float b)
    { return v >= scalarMin(a, b) - kMathEpsilon && v <= scalarMax(a, b) + kMathEpsilon; };
    if (!within(x, x3, x4) || !within(y, y3, y4) || !within(x, x1, x2) || !within(y, y1, y2))
        return false;
    vec2Fill(intersection, x, y);
    return true;
}

Vec2* lineNormal2(Vec2* out, const Vec2* p1, const Vec2* p2)
{
    // Both points are read before out is written, so out may be one of them. Swapping the points
    // flips the normal.
    const Vec2 direction{p2->x - p1->x, p2->y - p1->y};
    vec2Fill(out, -direction.y, direction.x);
    return vec2Normalize(out, out);
}

bool ray2IntersectTriangle(const Ray2* ray, const Vec2* p1, const Vec2* p2, const Vec2* p3, Vec2* intersection,
                           Vec2* normal)
{
    const Vec2* edges[3][2] = {{p1, p2}, {p2, p3}, {p3, p1}};
    bool hit = false;
    bool haveBest = false;
    float bestDistance = 10000.0f;
    Vec2 bestPoint{}, bestNormal{};
    for (const auto& edge : edges)
    {
        Vec2 point;
        if (!ray2IntersectLineSegment(ray, edge[0], edge[1], &point))
            continue;
        hit = true;
        Vec2 offset;
        vec2Subtract(&offset, &point, &ray->start);
        const float distance = vec2Length(&offset);
        // Strictly less, so when two edges meet the ray at a shared corner the earlier edge
        // supplies the normal.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestPoint = point;
            lineNormal2(&bestNormal, edge[0], edge[1]);
            haveBest = true;
        }
    }
    // Crossings 10000 units or more away count as hits but are not written.
    if (haveBest)
    {
        *intersection = bestPoint;
        if (normal != nullptr)
            *normal = bestNormal;
    }
    return hit;
}

bool aabbContainsPoint(const Aabb* box, const Vec3* p)
{
    // Points on a face count as inside, with no margin added.
    return p->x >= box->min.x && p->x <= box->max.x && p->y >= box->min.y && p->y <= box->max.y && p->z >= box->min.z &&
           p->z <= box->max.z;
}

Aabb* aabbAssign(Aabb* out, const Aabb* in)
{
    *out = *in;
    return out;
}
