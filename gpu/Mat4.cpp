/*
 * Builds, combines, inverts and takes apart 4x4 transforms held as 16 floats; the only data kept
 * between calls is a constant identity. Multiply, transpose and inverse work on a local matrix and
 * copy it out at the end, so the output may be one of the inputs. The rotation, scaling and
 * projection builders clear the output and then set single elements, while the plane and axis
 * readers go from a finished matrix back to geometry.
 */
#include "gpu/Mat4.h"

#include "gpu/Mat3.h"
#include "gpu/MathScalar.h"
#include "gpu/Plane.h"
#include "gpu/Quaternion.h"
#include "gpu/Vec.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
const float identity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Mat4* zeroed(Mat4* out)
{
    std::memset(out->m, 0, sizeof(out->m));
    return out;
}
} // namespace

Mat4* mat4Identity(Mat4* out)
{
    return mat4Fill(out, identity4);
}

Mat4* mat4Fill(Mat4* out, const float* values)
{
    std::memmove(out->m, values, sizeof(out->m));
    return out;
}

Mat4* mat4Assign(Mat4* out, const Mat4* in)
{
    return mat4Fill(out, in->m);
}

Mat4* mat4Multiply(Mat4* out, const Mat4* a, const Mat4* b)
{
    // Collected apart from out, since later elements still need the old a and b. Element 12 (row
    // 0, column 3) sums a's elements 0, 4, 8 and 12 times b's 12 to 15.
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a->m[k * 4 + row] * b->m[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    return mat4Fill(out, r);
}

Mat4* mat4Transpose(Mat4* out, const Mat4* in)
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[c * 4 + row] = in->m[row * 4 + c];
    return mat4Fill(out, r);
}

bool mat4IsIdentity(const Mat4* m)
{
    // Compares bits, not values: a -0.0 where the identity has 0.0 gives false, as does the
    // smallest rounding error.
    return std::memcmp(m->m, identity4, sizeof(identity4)) == 0;
}

// Each pair may differ by less than 1/64 whatever its size, so scales of 0.01 and 0.02 count as
// equal. A NaN gives false.
bool mat4AreEqual(const Mat4* a, const Mat4* b)
{
    for (int i = 0; i < 16; ++i)
        if (!almostEqual(a->m[i], b->m[i]))
            return false;
    return true;
}

float mat4GetElement(const Mat4* m, int row, int column)
{
    return m->m[row + 4 * column];
}
void mat4SetElement(Mat4* m, int row, int column, float value)
{
    m->m[row + 4 * column] = value;
}

void mat4SwapElements(Mat4* m, int row1, int column1, int row2, int column2)
{
    std::swap(m->m[row1 + 4 * column1], m->m[row2 + 4 * column2]);
}

// Each pass takes the largest remaining element as pivot, brings it to the diagonal by a row swap,
// scales its row and clears its column in the other rows. The inverse grows in the cleared
// columns, so no second matrix is needed. On false, a is left half reduced.
bool mat4GaussJordan(Mat4* a)
{
    int pivotUsed[4] = {0, 0, 0, 0};
    int pivotRow[4] = {0, 0, 0, 0};
    int pivotColumn[4] = {0, 0, 0, 0};

    for (int pass = 0; pass < 4; ++pass)
    {
        int row = 0, column = 0;
        // When just zeros remain, the >= test still picks one, and the zero pivot then reports the
        // matrix as singular.
        double best = 0.0;
        for (int j = 0; j < 4; ++j)
        {
            if (pivotUsed[j] == 1)
                continue;
            for (int k = 0; k < 4; ++k)
            {
                if (pivotUsed[k] != 0)
                    continue;
                const double value = std::fabs(double(mat4GetElement(a, j, k)));
                // Ties go to the candidate met last.
                if (value >= best)
                {
                    best = value;
                    row = j;
                    column = k;
                }
            }
        }
        ++pivotUsed[column];

        if (row != column)
            for (int l = 0; l < 4; ++l)
                mat4SwapElements(a, row, l, column, l);
        pivotRow[pass] = row;
        pivotColumn[pass] = column;

        const float pivot = mat4GetElement(a, column, column);
        if (pivot == 0.0f)
            return false;
        const float inverse = 1.0f / pivot;
        // The 1 is the identity's element, so scaling the row leaves 1/pivot here: a pivot of 4
        // becomes 0.25.
        mat4SetElement(a, column, column, 1.0f);
        for (int l = 0; l < 4; ++l)
            mat4SetElement(a, column, l, mat4GetElement(a, column, l) * inverse);

        for (int other = 0; other < 4; ++other)
        {
            if (other == column)
                continue;
            const float factor = mat4GetElement(a, other, column);
            mat4SetElement(a, other, column, 0.0f);
            for (int l = 0; l < 4; ++l)
                mat4SetElement(a, other, l, mat4GetElement(a, other, l) - mat4GetElement(a, column, l) * factor);
        }
    }

    // Swapping rows of the input permutes columns of the inverse, so the swaps are undone on
    // columns, last one first.
    for (int pass = 3; pass >= 0; --pass)
        if (pivotRow[pass] != pivotColumn[pass])
            for (int k = 0; k < 4; ++k)
                mat4SwapElements(a, k, pivotRow[pass], k, pivotColumn[pass]);
    return true;
}

Mat4* mat4Inverse(Mat4* out, const Mat4* m)
{
    // The elimination overwrites its matrix and may stop midway; the copy keeps m intact and
    // leaves out untouched on failure.
    Mat4 work;
    mat4Assign(&work, m);
    if (!mat4GaussJordan(&work))
        return nullptr;
    return mat4Assign(out, &work);
}

Mat4* mat4Translation(Mat4* out, float x, float y, float z)
{
    mat4Identity(out);
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
    return out;
}

Mat4* mat4Scaling(Mat4* out, float x, float y, float z)
{
    zeroed(out);
    out->m[0] = x;
    out->m[5] = y;
    out->m[10] = z;
    out->m[15] = 1.0f;
    return out;
}

Mat4* mat4RotationX(Mat4* out, float a)
{
    zeroed(out);
    out->m[0] = 1.0f;
    out->m[5] = std::cos(a);
    out->m[6] = std::sin(a);
    out->m[9] = -std::sin(a);
    out->m[10] = std::cos(a);
    out->m[15] = 1.0f;
    return out;
}

Mat4* mat4RotationY(Mat4* out, float a)
{
    zeroed(out);
    out->m[0] = std::cos(a);
    out->m[2] = -std::sin(a);
    out->m[5] = 1.0f;
    out->m[8] = std::sin(a);
    out->m[10] = std::cos(a);
    out->m[15] = 1.0f;
    return out;
}

// A quarter turn makes column 0 (0, 1, 0), so +x turns to +y; the X and Y versions turn +y to +z
// and +z to +x.
Mat4* mat4RotationZ(Mat4* out, float a)
{
    zeroed(out);
    out->m[0] = std::cos(a);
    out->m[1] = std::sin(a);
    out->m[4] = -std::sin(a);
    out->m[5] = std::cos(a);
    out->m[10] = 1.0f;
    out->m[15] = 1.0f;
    return out;
}

Mat4* mat4RotationAxisAngle(Mat4* out, const Vec3* axis, float a)
{
    Vec3 n;
    vec3Normalize(&n, axis);
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = n.x, y = n.y, z = n.z;
    zeroed(out);
    float* m = out->m;
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    m[15] = 1.0f;
    return out;
}

Mat4* mat4RotationPitchYawRoll(Mat4* out, float pitch, float yaw, float roll)
{
    // The short names do not follow the parameters: cr and sr come from pitch, cp and sp from yaw,
    // cy and sy from roll.
    const double cr = std::cos(double(pitch)), sr = std::sin(double(pitch));
    const double cp = std::cos(double(yaw)), sp = std::sin(double(yaw));
    const double cy = std::cos(double(roll)), sy = std::sin(double(roll));
    const double srsp = sr * sp, crsp = cr * sp;
    zeroed(out);
    float* m = out->m;
    m[0] = float(cp * cy);
    m[4] = float(cp * sy);
    m[8] = float(-sp);
    m[1] = float(srsp * cy - cr * sy);
    m[5] = float(srsp * sy + cr * cy);
    m[9] = float(sr * cp);
    m[2] = float(crsp * cy + sr * sy);
    m[6] = float(crsp * sy - cr * cy);
    m[10] = float(cr * cp);
    m[15] = 1.0f;
    return out;
}

// q must have unit length, since the formula does not divide by it.
Mat4* mat4RotationQuaternion(Mat4* out, const Quaternion* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    zeroed(out);
    float* m = out->m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + z * w);
    m[2] = 2.0f * (x * z - y * w);
    m[4] = 2.0f * (x * y - z * w);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z + x * w);
    m[8] = 2.0f * (x * z + y * w);
    m[9] = 2.0f * (y * z - x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[15] = 1.0f;
    return out;
}

Mat4* mat4RotationTranslation(Mat4* out, const Mat3* r, const Vec3* t)
{
    // Copied before out is cleared, so r and t may point into out.
    const Mat3 rotation = *r;
    const Vec3 translation = *t;
    zeroed(out);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            out->m[c * 4 + row] = rotation.m[c * 3 + row];
    out->m[12] = translation.x;
    out->m[13] = translation.y;
    out->m[14] = translation.z;
    out->m[15] = 1.0f;
    return out;
}

// Maps left to -1 and right to 1: bounds of 0 and 200 give a scale of 0.01 and an offset of -1.
// The view looks along -z, so z = -nearZ goes to -1 and z = -farZ to 1.
Mat4* mat4OrthographicProjection(Mat4* out, float left, float right, float bottom, float top, float nearZ, float farZ)
{
    zeroed(out);
    float* m = out->m;
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (farZ - nearZ);
    m[12] = -((right + left) / (right - left));
    m[13] = -((top + bottom) / (top - bottom));
    m[14] = -((farZ + nearZ) / (farZ - nearZ));
    m[15] = 1.0f;
    return out;
}

Mat4* mat4PerspectiveProjection(Mat4* out, float fovYDegrees, float aspect, float nearZ, float farZ)
{
    const float r = degreesToRadians(fovYDegrees / 2.0f);
    const float deltaZ = farZ - nearZ;
    const float s = std::sin(r);
    if (deltaZ == 0.0f || s == 0.0f || aspect == 0.0f)
        return nullptr;
    const float cotangent = std::cos(r) / s;
    zeroed(out);
    float* m = out->m;
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(farZ + nearZ) / deltaZ;
    // Makes the clip w equal to -z, with element 15 left at 0. For near 1 and far 3, elements 10
    // and 14 are -2 and -3: z = -1 gives -1/1 and z = -3 gives 3/3.
    m[11] = -1.0f;
    m[14] = -2.0f * nearZ * farZ / deltaZ;
    return out;
}

// eye and centre must differ, and up must not be parallel to the line between them, or there is no
// side vector to normalise.
Mat4* mat4LookAt(Mat4* out, const Vec3* eye, const Vec3* centre, const Vec3* up)
{
    Vec3 f, u0, s, u;
    vec3Subtract(&f, centre, eye);
    vec3Normalize(&f, &f);
    vec3Normalize(&u0, up);
    vec3Cross(&s, &f, &u0);
    vec3Normalize(&s, &s);
    vec3Cross(&u, &s, &f);

    Mat4 rotation;
    mat4Identity(&rotation);
    float* m = rotation.m;
    // The camera axes fill the rows, which is the inverse of the rotation that has them as
    // columns.
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;

    Mat4 translation;
    mat4Translation(&translation, -eye->x, -eye->y, -eye->z);
    // The translation acts first and takes the eye to the origin: seen from (0, 0, 5), a centre at
    // the origin lands at z = -5.
    return mat4Multiply(out, &rotation, &translation);
}

// Reads column 0, where the matrix sends +x, with scaling removed. A matrix from mat4LookAt holds
// the camera axes in its rows instead.
Vec3* mat4GetRightVec3(Vec3* out, const Mat4* m)
{
    vec3Fill(out, m->m[0], m->m[1], m->m[2]);
    return vec3Normalize(out, out);
}

Vec3* mat4GetUpVec3(Vec3* out, const Mat4* m)
{
    vec3Fill(out, m->m[4], m->m[5], m->m[6]);
    return vec3Normalize(out, out);
}

Vec3* mat4GetForwardVec3(Vec3* out, const Mat4* m)
{
    vec3Fill(out, m->m[8], m->m[9], m->m[10]);
    return vec3Normalize(out, out);
}

// A clip-space point is inside when x, y and z lie between -w and w; each bound is one plane with
// its normal pointing inward. Index 3 gives row 1 and a minus sign: w - y >= 0, the top.
Plane* mat4ExtractPlane(Plane* out, const Mat4* in, int index)
{
    const float* m = in->m;
    // Row r of the matrix, added or subtracted to the fourth row.
    const int row = index / 2;
    const float sign = (index % 2 == 0) ? 1.0f : -1.0f;
    out->a = m[3] + sign * m[row];
    out->b = m[7] + sign * m[4 + row];
    out->c = m[11] + sign * m[8 + row];
    out->d = m[15] + sign * m[12 + row];
    // d is divided too, so that planeDotCoord on the result gives a distance.
    const float length = std::sqrt(out->a * out->a + out->b * out->b + out->c * out->c);
    out->a /= length;
    out->b /= length;
    out->c /= length;
    out->d /= length;
    return out;
}

Vec3* mat4RotationToAxisAngle(Vec3* axis, float* radians, const Mat4* m)
{
    Mat3 rotation;
    mat3AssignMat4(&rotation, m);
    return mat3RotationToAxisAngle(axis, radians, &rotation);
}

Mat3* mat3AssignMat4(Mat3* out, const Mat4* in)
{
    const Mat4 copy = *in;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            out->m[c * 3 + row] = copy.m[c * 4 + row];
    return out;
}
