/*
 * Builds and combines 3 x 3 float matrices stored column by column, so the element at a given row
 * and column is m[column * 3 + row]. Results go into a caller-supplied matrix, which is also
 * returned so that calls can be nested. Functions that read elements after others are computed
 * gather the result in a local array first and copy it with mat3Fill, which lets the output be one
 * of the inputs.
 */
#include "gpu/Mat3.h"

#include "gpu/MathScalar.h"
#include "gpu/Quaternion.h"
#include "gpu/Vec.h"

#include <cmath>
#include <cstring>

namespace
{
const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

Mat3* mat3Identity(Mat3* out)
{
    return mat3Fill(out, identity3);
}

Mat3* mat3Fill(Mat3* out, const float* values)
{
    // memmove permits overlap, so assigning a matrix to itself works.
    std::memmove(out->m, values, sizeof(out->m));
    return out;
}

Mat3* mat3Assign(Mat3* out, const Mat3* in)
{
    return mat3Fill(out, in->m);
}

// Computes a times b; applied to a column vector, the product performs b first and then a.
Mat3* mat3Multiply(Mat3* out, const Mat3* a, const Mat3* b)
{
    float r[9];
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[c * 3 + row] =
                a->m[row] * b->m[c * 3] + a->m[3 + row] * b->m[c * 3 + 1] + a->m[6 + row] * b->m[c * 3 + 2];
    return mat3Fill(out, r);
}

Mat3* mat3ScalarMultiply(Mat3* out, const Mat3* m, float factor)
{
    // Each element depends only on itself, so scaling in place needs no temporary.
    for (int i = 0; i < 9; ++i)
        out->m[i] = m->m[i] * factor;
    return out;
}

Mat3* mat3Transpose(Mat3* out, const Mat3* in)
{
    float r[9];
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[c * 3 + row] = in->m[row * 3 + c];
    return mat3Fill(out, r);
}

float mat3Determinant(const Mat3* in)
{
    const float* m = in->m;
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] -
           (m[0] * m[5] * m[7] + m[2] * m[4] * m[6] + m[3] * m[1] * m[8]);
}

// The transposed cofactors: multiplying the input by this result gives the determinant times the
// identity, which mat3Inverse relies on.
Mat3* mat3Adjugate(Mat3* out, const Mat3* in)
{
    const float* m = in->m;
    const float r[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    return mat3Fill(out, r);
}

// The caller supplies the determinant, and it must belong to m. Exactly zero gives null and leaves
// out untouched; a tiny value still goes through. For a scaling by 2 and 4 the determinant is 8
// and the adjugate's diagonal 4, 2, 8, so the inverse has 0.5, 0.25, 1.
Mat3* mat3Inverse(Mat3* out, float determinant, const Mat3* m)
{
    if (determinant == 0.0f)
        return nullptr;
    Mat3 adjugate;
    mat3Adjugate(&adjugate, m);
    return mat3ScalarMultiply(out, &adjugate, 1.0f / determinant);
}

// Compares bytes, without tolerance: a matrix that is off by rounding, or holds a negative zero,
// does not count as the identity.
bool mat3IsIdentity(const Mat3* m)
{
    return std::memcmp(m->m, identity3, sizeof(identity3)) == 0;
}

bool mat3AreEqual(const Mat3* a, const Mat3* b)
{
    if (a == b)
        return true;
    // Unlike mat3IsIdentity, each pair is compared through almostEqual.
    for (int i = 0; i < 9; ++i)
        if (!almostEqual(a->m[i], b->m[i]))
            return false;
    return true;
}

Mat3* mat3RotationX(Mat3* out, float a)
{
    const float r[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    return mat3Fill(out, r);
}

Mat3* mat3RotationY(Mat3* out, float a)
{
    const float r[9] = {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a)};
    return mat3Fill(out, r);
}

Mat3* mat3RotationZ(Mat3* out, float a)
{
    const float r[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
    return mat3Fill(out, r);
}

Mat3* mat3Rotation(Mat3* out, float a)
{
    const float r[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
    return mat3Fill(out, r);
}

Mat3* mat3Scaling(Mat3* out, float x, float y)
{
    const float r[9] = {x, 0, 0, 0, y, 0, 0, 0, 1};
    return mat3Fill(out, r);
}

// The offsets fill the third column, so they move points whose third component is 1 and leave
// directions with 0 there unchanged.
Mat3* mat3Translation(Mat3* out, float x, float y)
{
    const float r[9] = {1, 0, 0, 0, 1, 0, x, y, 1};
    return mat3Fill(out, r);
}

// The axis must have length 1, or the result also distorts; the angle is in radians. For axis (0,
// 0, 1) and a quarter turn, c is 0 and s is 1, which gives m[1] = 1 and m[3] = -1, as mat3Rotation
// does.
Mat3* mat3RotationAxisAngle(Mat3* out, const Vec3* axis, float a)
{
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = axis->x, y = axis->y, z = axis->z;
    const float r[9] = {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, x * y * t - z * s, y * y * t + c,
                        y * z * t + x * s, x * z * t + y * s, y * z * t - x * s, z * z * t + c};
    return mat3Fill(out, r);
}

Mat3* mat3RotationQuaternion(Mat3* out, const Quaternion* q)
{
    // A null argument gives null and writes nothing. The formula expects a quaternion of length 1;
    // (0, 0, 0, 1) yields the identity.
    if (out == nullptr || q == nullptr)
        return nullptr;
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    const float r[9] = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z),        2.0f * (x * z + w * y),
                        2.0f * (x * y + w * z),        1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x),
                        2.0f * (x * z - w * y),        2.0f * (y * z + w * x),        1.0f - 2.0f * (x * x + y * y)};
    return mat3Fill(out, r);
}

// Goes through a quaternion, which is then split into axis and angle; both outputs are filled by
// the second call.
Vec3* mat3RotationToAxisAngle(Vec3* axis, float* radians, const Mat3* m)
{
    Quaternion q;
    quaternionRotationMatrix(&q, m);
    quaternionToAxisAngle(&q, axis, radians);
    return axis;
}
