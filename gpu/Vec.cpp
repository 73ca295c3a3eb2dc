/*
 * Component arithmetic for float vectors of two, three and four parts, and their products with
 * matrices held as flat float arrays. Vector results are stored through the matching Fill
 * function, whose arguments are computed in full before it writes the first component; that is
 * what lets the output be one of the inputs. Matrices are read with the vector as a row, so the
 * translation sits in elements 6 and 7 of a Mat3 and in 12 to 14 of a Mat4. Nothing is kept
 * between calls, and pointers are used without a null check.
 */
#include "gpu/Vec.h"

#include "gpu/Mat3.h"
#include "gpu/Mat4.h"
#include "gpu/MathScalar.h"

#include <cmath>

// Takes the components by value, so they may come from out itself: vec2Fill(&v, v.y, v.x) swaps
// the two.
Vec2* vec2Fill(Vec2* out, float x, float y)
{
    out->x = x;
    out->y = y;
    return out;
}

Vec2* vec2Add(Vec2* out, const Vec2* a, const Vec2* b)
{
    return vec2Fill(out, a->x + b->x, a->y + b->y);
}
Vec2* vec2Subtract(Vec2* out, const Vec2* a, const Vec2* b)
{
    return vec2Fill(out, a->x - b->x, a->y - b->y);
}
Vec2* vec2Scale(Vec2* out, const Vec2* v, float s)
{
    return vec2Fill(out, v->x * s, v->y * s);
}
float vec2Dot(const Vec2* a, const Vec2* b)
{
    return a->x * b->x + a->y * b->y;
}
float vec2LengthSq(const Vec2* v)
{
    return square(v->x) + square(v->y);
}
float vec2Length(const Vec2* v)
{
    return std::sqrt(vec2LengthSq(v));
}

Vec2* vec2Normalize(Vec2* out, const Vec2* v)
{
    // The length must not be zero: 1 / 0 is infinite, and 0 times infinity gives NaN components.
    const float inverse = 1.0f / vec2Length(v);
    return vec2Fill(out, v->x * inverse, v->y * inverse);
}

bool vec2AreEqual(const Vec2* a, const Vec2* b)
{
    return almostEqual(a->x, b->x) && almostEqual(a->y, b->y);
}

Vec2* vec2Transform(Vec2* out, const Vec2* v, const Mat3* m)
{
    // Elements 2, 5 and 8 are not read, so the matrix must be affine. With an identity 3x3 whose
    // e[6] is 10, (2, 3) becomes (12, 3).
    const float* e = m->m;
    return vec2Fill(out, v->x * e[0] + v->y * e[3] + e[6], v->x * e[1] + v->y * e[4] + e[7]);
}

Vec3* vec3Fill(Vec3* out, float x, float y, float z)
{
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

Vec3* vec3Assign(Vec3* out, const Vec3* v)
{
    return vec3Fill(out, v->x, v->y, v->z);
}
Vec3* vec3Zero(Vec3* out)
{
    return vec3Fill(out, 0.0f, 0.0f, 0.0f);
}
Vec3* vec3Add(Vec3* out, const Vec3* a, const Vec3* b)
{
    return vec3Fill(out, a->x + b->x, a->y + b->y, a->z + b->z);
}

Vec3* vec3Subtract(Vec3* out, const Vec3* a, const Vec3* b)
{
    return vec3Fill(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

Vec3* vec3Scale(Vec3* out, const Vec3* v, float s)
{
    return vec3Fill(out, v->x * s, v->y * s, v->z * s);
}
float vec3Dot(const Vec3* a, const Vec3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

Vec3* vec3Cross(Vec3* out, const Vec3* a, const Vec3* b)
{
    // The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and
    // swapped it gives (0, 0, -1).
    return vec3Fill(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

float vec3LengthSq(const Vec3* v)
{
    return square(v->x) + square(v->y) + square(v->z);
}
float vec3Length(const Vec3* v)
{
    return std::sqrt(vec3LengthSq(v));
}

Vec3* vec3Normalize(Vec3* out, const Vec3* v)
{
    const float inverse = 1.0f / vec3Length(v);
    return vec3Fill(out, v->x * inverse, v->y * inverse, v->z * inverse);
}

bool vec3AreEqual(const Vec3* a, const Vec3* b)
{
    return almostEqual(a->x, b->x) && almostEqual(a->y, b->y) && almostEqual(a->z, b->z);
}

Vec3* vec3Transform(Vec3* out, const Vec3* v, const Mat4* m)
{
    const float* e = m->m;
    return vec3Fill(out, v->x * e[0] + v->y * e[4] + v->z * e[8] + e[12],
                    v->x * e[1] + v->y * e[5] + v->z * e[9] + e[13], v->x * e[2] + v->y * e[6] + v->z * e[10] + e[14]);
}

Vec3* vec3TransformNormal(Vec3* out, const Vec3* v, const Mat4* m)
{
    const float* e = m->m;
    return vec3Fill(out, v->x * e[0] + v->y * e[4] + v->z * e[8], v->x * e[1] + v->y * e[5] + v->z * e[9],
                    v->x * e[2] + v->y * e[6] + v->z * e[10]);
}

Vec3* vec3TransformCoord(Vec3* out, const Vec3* v, const Mat4* m)
{
    Vec4 in{v->x, v->y, v->z, 1.0f};
    Vec4 r;
    // Goes through a separate Vec4 because w is needed for the division; it must not come out as
    // 0. A result of (2, 4, 6, 2) is stored as (1, 2, 3).
    vec4Transform(&r, &in, m);
    return vec3Fill(out, r.x / r.w, r.y / r.w, r.z / r.w);
}

Vec3* vec3InverseTransform(Vec3* out, const Vec3* v, const Mat4* m)
{
    const float* e = m->m;
    // The translation has to go before the rotation is undone, the reverse of the forward order.
    // The difference is held in a local, so v is left unchanged unless out is the same record.
    const Vec3 t{v->x - e[12], v->y - e[13], v->z - e[14]};
    return vec3InverseTransformNormal(out, &t, m);
}

Vec3* vec3InverseTransformNormal(Vec3* out, const Vec3* v, const Mat4* m)
{
    const float* e = m->m;
    // Each result is v dotted with a row of three consecutive elements, where the forward product
    // steps by four. This undoes vec3TransformNormal only while those rows are orthonormal; a
    // uniform scale of 2 would be applied twice, turning 1 into 4.
    return vec3Fill(out, v->x * e[0] + v->y * e[1] + v->z * e[2], v->x * e[4] + v->y * e[5] + v->z * e[6],
                    v->x * e[8] + v->y * e[9] + v->z * e[10]);
}

Vec4* vec4Fill(Vec4* out, float x, float y, float z, float w)
{
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}

Vec4* vec4Assign(Vec4* out, const Vec4* v)
{
    return vec4Fill(out, v->x, v->y, v->z, v->w);
}

Vec4* vec4Add(Vec4* out, const Vec4* a, const Vec4* b)
{
    return vec4Fill(out, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}

Vec4* vec4Subtract(Vec4* out, const Vec4* a, const Vec4* b)
{
    return vec4Fill(out, a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w);
}

Vec4* vec4Scale(Vec4* out, const Vec4* v, float s)
{
    // The unit vector is parked in out and scaled from there, so v is not read again and may be
    // out. For example (0, 0, 2, 0) with s = 3 gives (0, 0, 3, 0). A zero v has no direction to
    // scale.
    vec4Normalize(out, v);
    return vec4Fill(out, out->x * s, out->y * s, out->z * s, out->w * s);
}

float vec4Dot(const Vec4* a, const Vec4* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
float vec4LengthSq(const Vec4* v)
{
    return square(v->x) + square(v->y) + square(v->z) + square(v->w);
}
float vec4Length(const Vec4* v)
{
    return std::sqrt(vec4LengthSq(v));
}

Vec4* vec4Normalize(Vec4* out, const Vec4* v)
{
    const float inverse = 1.0f / vec4Length(v);
    return vec4Fill(out, v->x * inverse, v->y * inverse, v->z * inverse, v->w * inverse);
}

bool vec4AreEqual(const Vec4* a, const Vec4* b)
{
    return almostEqual(a->x, b->x) && almostEqual(a->y, b->y) && almostEqual(a->z, b->z) && almostEqual(a->w, b->w);
}

Vec4* vec4Transform(Vec4* out, const Vec4* v, const Mat4* m)
{
    const float* e = m->m;
    return vec4Fill(out, v->x * e[0] + v->y * e[4] + v->z * e[8] + v->w * e[12],
                    v->x * e[1] + v->y * e[5] + v->z * e[9] + v->w * e[13],
                    v->x * e[2] + v->y * e[6] + v->z * e[10] + v->w * e[14],
                    v->x * e[3] + v->y * e[7] + v->z * e[11] + v->w * e[15]);
}

Vec4* vec4TransformArray(Vec4* out, unsigned outStride, const Vec4* in, unsigned inStride, const Mat4* m,
                         unsigned count)
{
    // Each record is read whole before its result is stored, so working in place is fine with
    // equal strides. With out equal to in, an outStride of 2 and an inStride of 1, step 1 would
    // overwrite record 2 before step 2 reads it. Widening i first keeps the offset from wrapping
    // at 32 bits where size_t is wider.
    for (unsigned i = 0; i < count; ++i)
        vec4Transform(out + size_t(i) * outStride, in + size_t(i) * inStride, m);
    return out;
}
