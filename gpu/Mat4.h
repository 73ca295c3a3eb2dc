#pragma once

struct Mat3;
struct Plane;
struct Quaternion;
struct Vec3;

// A 4x4 float matrix in column-major order, OpenGL style: element index =
// column x 4 + row, the translation in elements 12 to 14. Vectors are columns
// multiplied on the right, so in A x B applied to a point, B acts first.
// Right-handed; the projections give OpenGL clip space. Angles are radians
// unless a name says otherwise. Every operation writes into the output passed
// first and returns it (null where a failure is listed, out then untouched).
struct Mat4
{
    float m[16];
};

Mat4* mat4Identity(Mat4* out);
Mat4* mat4Fill(Mat4* out, const float* values);
Mat4* mat4Assign(Mat4* out, const Mat4* in);
// out = a x b; out may be a or b.
Mat4* mat4Multiply(Mat4* out, const Mat4* a, const Mat4* b);
Mat4* mat4Transpose(Mat4* out, const Mat4* in);
bool mat4IsIdentity(const Mat4* m);
bool mat4AreEqual(const Mat4* a, const Mat4* b);
// Null when the matrix is singular (an exactly zero pivot).
Mat4* mat4Inverse(Mat4* out, const Mat4* m);
// Gauss-Jordan elimination with full pivoting, in place; false when singular.
bool mat4GaussJordan(Mat4* m);

float mat4GetElement(const Mat4* m, int row, int column);
void mat4SetElement(Mat4* m, int row, int column, float value);
void mat4SwapElements(Mat4* m, int row1, int column1, int row2, int column2);

Mat4* mat4Translation(Mat4* out, float x, float y, float z);
Mat4* mat4Scaling(Mat4* out, float x, float y, float z);
Mat4* mat4RotationX(Mat4* out, float radians);
Mat4* mat4RotationY(Mat4* out, float radians);
Mat4* mat4RotationZ(Mat4* out, float radians);
// The axis is normalised first.
Mat4* mat4RotationAxisAngle(Mat4* out, const Vec3* axis, float radians);
Mat4* mat4RotationPitchYawRoll(Mat4* out, float pitch, float yaw, float roll);
Mat4* mat4RotationQuaternion(Mat4* out, const Quaternion* q);
Mat4* mat4RotationTranslation(Mat4* out, const Mat3* rotation, const Vec3* translation);
// No check for equal bounds.
Mat4* mat4OrthographicProjection(Mat4* out, float left, float right, float bottom, float top, float nearZ, float farZ);
// fovY in degrees; null when far equals near, the half angle's sine is 0 or
// the aspect is 0.
Mat4* mat4PerspectiveProjection(Mat4* out, float fovYDegrees, float aspect, float nearZ, float farZ);
Mat4* mat4LookAt(Mat4* out, const Vec3* eye, const Vec3* centre, const Vec3* up);

Vec3* mat4GetRightVec3(Vec3* out, const Mat4* m);
Vec3* mat4GetUpVec3(Vec3* out, const Mat4* m);
Vec3* mat4GetForwardVec3(Vec3* out, const Mat4* m);
// Index 0 to 5: the left, right, bottom, top, near and far planes.
Plane* mat4ExtractPlane(Plane* out, const Mat4* m, int index);
Vec3* mat4RotationToAxisAngle(Vec3* axis, float* radians, const Mat4* m);
Mat3* mat3AssignMat4(Mat3* out, const Mat4* in);
