/*
 * Builds rotations as quaternions from axes, angles, matrices and vector pairs, combines and
 * blends them, and applies them to vectors. Results pass through fill, whose arguments are
 * computed before it writes, or through local copies, so an output quaternion may also be an
 * input. Turning a vector or reading back an axis and angle expects unit length, which only some
 * of the builders enforce with a final normalise.
 */
#include "gpu/Quaternion.h"

#include "gpu/Mat3.h"
#include "gpu/MathScalar.h"
#include "gpu/Vec.h"

#include <cmath>

namespace
{
Quaternion* fill(Quaternion* out, float x, float y, float z, float w)
{
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}
} // namespace

Quaternion* quaternionIdentity(Quaternion* out)
{
    return fill(out, 0.0f, 0.0f, 0.0f, 1.0f);
}

bool quaternionIsIdentity(const Quaternion* q)
{
    // An exact test; (0, 0, 0, -1) gives false although it stands for the same rotation.
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

Quaternion* quaternionAssign(Quaternion* out, const Quaternion* q)
{
    return fill(out, q->x, q->y, q->z, q->w);
}

Quaternion* quaternionAdd(Quaternion* out, const Quaternion* a, const Quaternion* b)
{
    return fill(out, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}

Quaternion* quaternionScale(Quaternion* out, const Quaternion* q, float s)
{
    return fill(out, q->x * s, q->y * s, q->z * s, q->w * s);
}

float quaternionDot(const Quaternion* a, const Quaternion* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float quaternionLengthSq(const Quaternion* q)
{
    return quaternionDot(q, q);
}
float quaternionLength(const Quaternion* q)
{
    return std::sqrt(quaternionLengthSq(q));
}

Quaternion* quaternionNormalize(Quaternion* out, const Quaternion* q)
{
    // q must not be zero, as its length is the divisor.
    return quaternionScale(out, q, 1.0f / quaternionLength(q));
}

Quaternion* quaternionConjugate(Quaternion* out, const Quaternion* q)
{
    return fill(out, -q->x, -q->y, -q->z, q->w);
}

// Applied to a vector, the product turns by q2 first and then by q1.
Quaternion* quaternionMultiply(Quaternion* out, const Quaternion* q1, const Quaternion* q2)
{
    const Quaternion a = *q1, b = *q2;
    return fill(out, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

Quaternion* quaternionInverse(Quaternion* out, const Quaternion* q)
{
    const float length = quaternionLength(q);
    if (std::fabs(length) > kMathEpsilon)
    {
        Quaternion conjugate;
        quaternionConjugate(&conjugate, q);
        return quaternionScale(out, &conjugate, 1.0f / length);
    }
    return fill(out, 0.0f, 0.0f, 0.0f, 0.0f);
}

Quaternion* quaternionRotationAxisAngle(Quaternion* out, const Vec3* axis, float radians)
{
    const float half = radians * 0.5f;
    const float s = std::sin(half);
    // The axis is not normalised here, so it must have unit length for a unit result.
    return fill(out, axis->x * s, axis->y * s, axis->z * s, std::cos(half));
}

Quaternion* quaternionRotationYawPitchRoll(Quaternion* out, float yawDegrees, float pitchDegrees, float rollDegrees)
{
    const float ex = degreesToRadians(pitchDegrees) / 2.0f;
    const float ey = degreesToRadians(yawDegrees) / 2.0f;
    const float ez = degreesToRadians(rollDegrees) / 2.0f;
    const float cr = std::cos(ex), sr = std::sin(ex);
    const float cp = std::cos(ey), sp = std::sin(ey);
    const float cy = std::cos(ez), sy = std::sin(ez);
    const float cpcy = cp * cy, spsy = sp * sy;
    // This is roll about z times yaw about y times pitch about x, so pitch acts first.
    fill(out, sr * cpcy - cr * spsy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy, cr * cpcy + sr * spsy);
    return quaternionNormalize(out, out);
}

Quaternion* quaternionRotationMatrix(Quaternion* out, const Mat3* in)
{
    if (in == nullptr)
        return nullptr;
    const float* m = in->m;
    // For a rotation this is 4w squared, so s below is 4w; the identity gives a trace of 4, s = 4
    // and w = 1.
    const float trace = m[0] + m[4] + m[8] + 1.0f;
    float x, y, z, w;
    if (trace > kMathEpsilon)
    {
        const float s = float(std::sqrt(double(trace))) * 2.0f;
        x = (m[5] - m[7]) / s;
        y = (m[6] - m[2]) / s;
        z = (m[1] - m[3]) / s;
        w = 0.25f * s;
    }
    else if (m[0] > m[4] && m[0] > m[8])
    {
        // With w near 0, the largest diagonal element picks the divisor, which keeps it well away
        // from 0. A half turn about x has the diagonal 1, -1, -1: s = 4, x = 1, w = 0.
        const float s = float(std::sqrt(double(1.0f + m[0] - m[4] - m[8]))) * 2.0f;
        x = 0.25f * s;
        y = (m[1] + m[3]) / s;
        z = (m[2] + m[6]) / s;
        w = (m[5] - m[7]) / s;
    }
    else if (m[4] > m[8])
    {
        const float s = float(std::sqrt(double(1.0f + m[4] - m[0] - m[8]))) * 2.0f;
        x = (m[1] + m[3]) / s;
        y = 0.25f * s;
        z = (m[5] + m[7]) / s;
        w = (m[6] - m[2]) / s;
    }
    else
    {
        const float s = float(std::sqrt(double(1.0f + m[8] - m[0] - m[4]))) * 2.0f;
        x = (m[2] + m[6]) / s;
        y = (m[5] + m[7]) / s;
        z = 0.25f * s;
        w = (m[1] - m[3]) / s;
    }
    return fill(out, x, y, z, w);
}

void quaternionToAxisAngle(const Quaternion* q, Vec3* axis, float* radians)
{
    const float angle = std::acos(q->w);
    const float s = std::sqrt(square(q->x) + square(q->y) + square(q->z));
    // s is the sine of the half angle, so turns below about 1.8 degrees come out as angle 0 about
    // z.
    if (almostEqual(0.0f, s) || almostEqual(2.0f * kMathPi, s))
    {
        *radians = 0.0f;
        vec3Fill(axis, 0.0f, 0.0f, 1.0f);
        return;
    }
    *radians = angle * 2.0f;
    vec3Fill(axis, q->x / s, q->y / s, q->z / s);
    vec3Normalize(axis, axis);
}

Quaternion* quaternionSlerp(Quaternion* out, const Quaternion* q1, const Quaternion* q2, float t)
{
    // Equal inputs leave early, since rounding could push their dot product above 1, where acos
    // gives NaN.
    if (q1->x == q2->x && q1->y == q2->y && q1->z == q2->z && q1->w == q2->w)
        return quaternionAssign(out, q1);
    const float c = quaternionDot(q1, q2);
    const float theta = std::acos(c);
    const float s = std::sqrt(1.0f - c * c);
    // A dot product of +-1 leaves no arc to follow (and would divide by 0).
    if (!(s > 0.0f))
        return quaternionAssign(out, q1);
    Quaternion a, b;
    // The weights are sines of the two parts of the arc: with a right angle between q1 and q2 and
    // t = 0.5, both are 0.7071.
    quaternionScale(&a, q1, std::sin((1.0f - t) * theta) / s);
    quaternionScale(&b, q2, std::sin(t * theta) / s);
    return quaternionAdd(out, &a, &b);
}

Quaternion* quaternionRotationBetweenVec3(Quaternion* out, const Vec3* from, const Vec3* to, const Vec3* fallback)
{
    Vec3 v1, v2;
    vec3Normalize(&v1, from);
    vec3Normalize(&v2, to);
    const float a = vec3Dot(&v1, &v2);
    if (a >= 1.0f)
        return quaternionIdentity(out);

    // Opposite vectors leave the axis open and bring s below close to 0, so a half turn is built
    // instead. fallback is used as given and must be of unit length and perpendicular to from.
    if (a < 1e-6f - 1.0f)
    {
        Vec3 axis;
        if (fallback != nullptr && vec3LengthSq(fallback) >= kMathEpsilon)
        {
            axis = *fallback;
        }
        else
        {
            const Vec3 unitX{1.0f, 0.0f, 0.0f};
            vec3Cross(&axis, &unitX, from);
            // A from along x gives a zero product, so y is tried instead.
            if (vec3LengthSq(&axis) < kMathEpsilon)
            {
                const Vec3 unitY{0.0f, 1.0f, 0.0f};
                vec3Cross(&axis, &unitY, from);
            }
            vec3Normalize(&axis, &axis);
        }
        return quaternionRotationAxisAngle(out, &axis, 2.0f * 1.570796f);
    }

    // s is twice the cosine of the half angle and the cross product is as long as the sine of the
    // whole, so dividing gives the sine of the half. From x to y: a = 0, s = 1.4142, z = w =
    // 0.7071.
    const float s = std::sqrt((1.0f + a) * 2.0f);
    const float inverse = 1.0f / s;
    Vec3 c;
    vec3Cross(&c, &v1, &v2);
    fill(out, c.x * inverse, c.y * inverse, c.z * inverse, s * 0.5f);
    return quaternionNormalize(out, out);
}

// Computes v + 2w(u x v) + 2u x (u x v), which for a unit q is the rotation without a matrix. v is
// last read in the first sum, so out may be v.
Vec3* quaternionMultiplyVec3(Vec3* out, const Quaternion* q, const Vec3* v)
{
    const Vec3 u{q->x, q->y, q->z};
    Vec3 uv, uuv;
    vec3Cross(&uv, &u, v);
    vec3Cross(&uuv, &u, &uv);
    vec3Scale(&uv, &uv, 2.0f * q->w);
    vec3Scale(&uuv, &uuv, 2.0f);
    vec3Add(out, v, &uv);
    return vec3Add(out, out, &uuv);
}
