/*
 * Evaluates, builds and normalises planes, and sorts points by the side they lie on; the value for
 * a point is a true distance when the normal has unit length.
 */
#include "gpu/Plane.h"

#include "gpu/Vec.h"

#include <cmath>

float planeDot(const Plane* p, const Vec4* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}
float planeDotCoord(const Plane* p, const Vec3* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}
float planeDotNormal(const Plane* p, const Vec3* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z;
}

Plane* planeFromPointNormal(Plane* out, const Vec3* point, const Vec3* normal)
{
    out->a = normal->x;
    out->b = normal->y;
    out->c = normal->z;
    // Makes the plane's value 0 at point: a normal of (0, 2, 0) through y = 3 gives d = -6.
    out->d = -vec3Dot(normal, point);
    return out;
}

Plane* planeFromPoints(Plane* out, const Vec3* p1, const Vec3* p2, const Vec3* p3)
{
    Vec3 e1, e2, n;
    vec3Subtract(&e1, p2, p1);
    vec3Subtract(&e2, p3, p1);
    // The order of the points sets the side: seen from the front they run counter-clockwise.
    vec3Cross(&n, &e1, &e2);
    vec3Normalize(&n, &n);
    return planeFromPointNormal(out, p1, &n);
}

Plane* planeNormalize(Plane* out, const Plane* p)
{
    const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    out->a = p->a / length;
    out->b = p->b / length;
    out->c = p->c / length;
    out->d = p->d / length;
    return out;
}

PlaneSide planeClassifyPoint(const Plane* p, const Vec3* point)
{
    const double distance = planeDotCoord(p, point);
    if (distance > 0.001)
        return planeInFront;
    if (distance < -0.001)
        return planeBehind;
    // A NaN distance also ends here, as both comparisons fail.
    return planeOn;
}
