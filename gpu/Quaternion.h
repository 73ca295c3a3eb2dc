#pragma once

struct Mat3;
struct Vec3;

// A rotation quaternion; w is the scalar part. Angles are radians except for
// quaternionRotationYawPitchRoll, which takes degrees.
struct Quaternion
{
    float x, y, z, w;
};

Quaternion* quaternionIdentity(Quaternion* out);
bool quaternionIsIdentity(const Quaternion* q);
Quaternion* quaternionAssign(Quaternion* out, const Quaternion* q);
Quaternion* quaternionAdd(Quaternion* out, const Quaternion* a, const Quaternion* b);
Quaternion* quaternionScale(Quaternion* out, const Quaternion* q, float s);
float quaternionDot(const Quaternion* a, const Quaternion* b);
float quaternionLength(const Quaternion* q);
float quaternionLengthSq(const Quaternion* q);
Quaternion* quaternionNormalize(Quaternion* out, const Quaternion* q);
Quaternion* quaternionConjugate(Quaternion* out, const Quaternion* q);
// The Hamilton product q1 q2.
Quaternion* quaternionMultiply(Quaternion* out, const Quaternion* q1, const Quaternion* q2);
// The conjugate over the length; all zeros for a length within 1/64 of 0.
Quaternion* quaternionInverse(Quaternion* out, const Quaternion* q);
// The axis is used as given.
Quaternion* quaternionRotationAxisAngle(Quaternion* out, const Vec3* axis, float radians);
Quaternion* quaternionRotationYawPitchRoll(Quaternion* out, float yawDegrees, float pitchDegrees, float rollDegrees);
// Null for a null matrix.
Quaternion* quaternionRotationMatrix(Quaternion* out, const Mat3* m);
void quaternionToAxisAngle(const Quaternion* q, Vec3* axis, float* radians);
// No shorter-arc choice. Two quaternions whose dot product is +-1 (nothing to
// interpolate along) give q1.
Quaternion* quaternionSlerp(Quaternion* out, const Quaternion* q1, const Quaternion* q2, float t);
// A half turn about the fallback (or a perpendicular axis when the fallback is
// too short) when the vectors point in opposite directions.
Quaternion* quaternionRotationBetweenVec3(Quaternion* out, const Vec3* from, const Vec3* to, const Vec3* fallback);
Vec3* quaternionMultiplyVec3(Vec3* out, const Quaternion* q, const Vec3* v);
