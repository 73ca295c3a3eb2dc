#pragma once

struct Vec3;
struct Quaternion;

// A 3x3 float matrix in column-major order (element = column x 3 + row). As a
// 2D affine transform its translation sits in elements 6 and 7.
struct Mat3
{
    float m[9];
};

Mat3* mat3Identity(Mat3* out);
Mat3* mat3Fill(Mat3* out, const float* values);
Mat3* mat3Assign(Mat3* out, const Mat3* in);
Mat3* mat3Multiply(Mat3* out, const Mat3* a, const Mat3* b);
Mat3* mat3ScalarMultiply(Mat3* out, const Mat3* m, float factor);
Mat3* mat3Transpose(Mat3* out, const Mat3* in);
float mat3Determinant(const Mat3* m);
Mat3* mat3Adjugate(Mat3* out, const Mat3* m);
// The caller passes the determinant; null (out untouched) when it is 0.
Mat3* mat3Inverse(Mat3* out, float determinant, const Mat3* m);
bool mat3IsIdentity(const Mat3* m);
bool mat3AreEqual(const Mat3* a, const Mat3* b);

Mat3* mat3RotationX(Mat3* out, float radians);
Mat3* mat3RotationY(Mat3* out, float radians);
// Turns the opposite way to mat3Rotation and mat4RotationZ.
Mat3* mat3RotationZ(Mat3* out, float radians);
// The 2D rotation.
Mat3* mat3Rotation(Mat3* out, float radians);
Mat3* mat3Scaling(Mat3* out, float x, float y);
Mat3* mat3Translation(Mat3* out, float x, float y);
// The axis is used as given, not normalised.
Mat3* mat3RotationAxisAngle(Mat3* out, const Vec3* axis, float radians);
// Null when either argument is null.
Mat3* mat3RotationQuaternion(Mat3* out, const Quaternion* q);
// Returns the axis written into axis.
Vec3* mat3RotationToAxisAngle(Vec3* axis, float* radians, const Mat3* m);
