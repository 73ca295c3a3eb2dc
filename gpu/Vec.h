#pragma once

// 2-, 3- and 4-component float vectors as plain records and free functions.
// Every operation writes into the output passed first and returns it; the
// output may be one of the inputs.
struct Vec2
{
    float x, y;
};

struct Vec3
{
    float x, y, z;
};

struct Vec4
{
    float x, y, z, w;
};

struct Mat3;
struct Mat4;

Vec2* vec2Fill(Vec2* out, float x, float y);
Vec2* vec2Add(Vec2* out, const Vec2* a, const Vec2* b);
Vec2* vec2Subtract(Vec2* out, const Vec2* a, const Vec2* b);
Vec2* vec2Scale(Vec2* out, const Vec2* v, float s);
float vec2Dot(const Vec2* a, const Vec2* b);
float vec2Length(const Vec2* v);
float vec2LengthSq(const Vec2* v);
// No guard for a zero vector: the caller gives a non-zero one.
Vec2* vec2Normalize(Vec2* out, const Vec2* v);
bool vec2AreEqual(const Vec2* a, const Vec2* b);
// 2D affine transform: (x m0 + y m3 + m6, x m1 + y m4 + m7).
Vec2* vec2Transform(Vec2* out, const Vec2* v, const Mat3* m);

Vec3* vec3Fill(Vec3* out, float x, float y, float z);
Vec3* vec3Assign(Vec3* out, const Vec3* v);
Vec3* vec3Zero(Vec3* out);
Vec3* vec3Add(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* vec3Subtract(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* vec3Scale(Vec3* out, const Vec3* v, float s);
float vec3Dot(const Vec3* a, const Vec3* b);
Vec3* vec3Cross(Vec3* out, const Vec3* a, const Vec3* b);
float vec3Length(const Vec3* v);
float vec3LengthSq(const Vec3* v);
Vec3* vec3Normalize(Vec3* out, const Vec3* v);
bool vec3AreEqual(const Vec3* a, const Vec3* b);
// m x (x, y, z, 1) with w dropped.
Vec3* vec3Transform(Vec3* out, const Vec3* v, const Mat4* m);
// The 3x3 part of m times v.
Vec3* vec3TransformNormal(Vec3* out, const Vec3* v, const Mat4* m);
// m x (x, y, z, 1) divided by the resulting w.
Vec3* vec3TransformCoord(Vec3* out, const Vec3* v, const Mat4* m);
// The inverse of a rigid transform: remove the translation, then apply the
// transposed rotation.
Vec3* vec3InverseTransform(Vec3* out, const Vec3* v, const Mat4* m);
Vec3* vec3InverseTransformNormal(Vec3* out, const Vec3* v, const Mat4* m);

Vec4* vec4Fill(Vec4* out, float x, float y, float z, float w);
Vec4* vec4Assign(Vec4* out, const Vec4* v);
Vec4* vec4Add(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* vec4Subtract(Vec4* out, const Vec4* a, const Vec4* b);
// Unlike the other scales this one gives a vector of length s: it normalises
// first.
Vec4* vec4Scale(Vec4* out, const Vec4* v, float s);
float vec4Dot(const Vec4* a, const Vec4* b);
float vec4Length(const Vec4* v);
float vec4LengthSq(const Vec4* v);
Vec4* vec4Normalize(Vec4* out, const Vec4* v);
bool vec4AreEqual(const Vec4* a, const Vec4* b);
Vec4* vec4Transform(Vec4* out, const Vec4* v, const Mat4* m);
// out[i x outStride] = m x in[i x inStride]; strides count whole records.
Vec4* vec4TransformArray(Vec4* out, unsigned outStride, const Vec4* in, unsigned inStride, const Mat4* m,
                         unsigned count);
