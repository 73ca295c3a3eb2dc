/*
 * Pins down the conventions of the matrix, quaternion, vector, plane and ray functions with small
 * worked cases. Matrix, vector and quaternion functions write through their first pointer, and
 * many calls here use the returned pointer directly, so they can be nested. Points are column
 * vectors, so the right-hand factor of a product acts first. Byte comparisons are kept for results
 * that must agree exactly; the others allow for float rounding.
 */
#include "gpu/Mat3.h"
#include "gpu/Mat4.h"
#include "gpu/MathScalar.h"
#include "gpu/Plane.h"
#include "gpu/Quaternion.h"
#include "gpu/Ray2.h"
#include "gpu/Vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// No float is exactly a quarter turn, so the cosine of this value is tiny but not 0 and results
// need a tolerance.
const float halfPi = 1.5707963f;

void expectVec3Near(const Vec3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

Mat4 sampleMatrix()
{
    // A rotation, a non-uniform scale and a translation: every element matters.
    Mat4 r, s, t, m;
    const Vec3 axis{1.0f, 2.0f, 3.0f};
    mat4RotationAxisAngle(&r, &axis, 0.7f);
    mat4Scaling(&s, 2.0f, 0.5f, 3.0f);
    mat4Translation(&t, 4.0f, -5.0f, 6.0f);
    // The inner call writes R x S into m and returns its address, which the outer call reads as
    // its right factor while writing to m again. This works only because the multiply allows its
    // output to be one of its inputs.
    mat4Multiply(&m, &t, mat4Multiply(&m, &r, &s));
    return m;
}
} // namespace

TEST(Mat4, MultiplyActsRightToLeftAndAllowsAliasedOutput)
{
    Mat4 t, rz, m;
    mat4Translation(&t, 10.0f, 0.0f, 0.0f);
    mat4RotationZ(&rz, halfPi);
    // Rotate first, then translate: (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0).
    mat4Multiply(&m, &t, &rz);
    Vec3 p{1.0f, 0.0f, 0.0f}, out;
    expectVec3Near(*vec3Transform(&out, &p, &m), 10.0f, 1.0f, 0.0f);

    const Mat4 a = sampleMatrix();
    Mat4 b;
    mat4RotationX(&b, 0.3f);
    Mat4 separate, aliasA = a, aliasB = b;
    mat4Multiply(&separate, &a, &b);
    // The output is first the left factor and then the right one. Either way the bits must equal
    // those of the separate output, so no input element may be read after it was overwritten.
    mat4Multiply(&aliasA, &aliasA, &b);
    mat4Multiply(&aliasB, &a, &aliasB);
    EXPECT_EQ(std::memcmp(separate.m, aliasA.m, sizeof(separate.m)), 0);
    EXPECT_EQ(std::memcmp(separate.m, aliasB.m, sizeof(separate.m)), 0);
}

TEST(Mat4, InverseTimesMatrixIsIdentity)
{
    const Mat4 m = sampleMatrix();
    Mat4 inverse, product, identity;
    ASSERT_NE(mat4Inverse(&inverse, &m), nullptr);
    mat4Identity(&identity);
    EXPECT_TRUE(mat4AreEqual(mat4Multiply(&product, &m, &inverse), &identity));
    EXPECT_TRUE(mat4AreEqual(mat4Multiply(&product, &inverse, &m), &identity));
    // mat4AreEqual accepts differences of almost 1/64, so this loop adds a tighter check of the
    // last product, inverse x m.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], identity.m[i], 1e-5f) << i;

    Mat4 scaling, expected;
    // Powers of two have exact reciprocals in binary, so the inverse can be compared byte for
    // byte.
    mat4Scaling(&scaling, 2.0f, 4.0f, 8.0f);
    mat4Inverse(&inverse, &scaling);
    mat4Scaling(&expected, 0.5f, 0.25f, 0.125f);
    EXPECT_EQ(std::memcmp(inverse.m, expected.m, sizeof(expected.m)), 0);
}

TEST(Mat4, InverseOfSingularMatrixFailsAndLeavesOutputAlone)
{
    Mat4 m = sampleMatrix();
    // A row of zeros makes the determinant 0, so there is no inverse to find.
    for (int column = 0; column < 4; ++column)
        mat4SetElement(&m, 2, column, 0.0f); // a zero row
    Mat4 out;
    // A known translation is put in first, so that a failing inverse that had written even part of
    // its output would show.
    mat4Translation(&out, 7.0f, 8.0f, 9.0f);
    const Mat4 before = out;
    EXPECT_EQ(mat4Inverse(&out, &m), nullptr);
    EXPECT_EQ(std::memcmp(out.m, before.m, sizeof(out.m)), 0);
}

TEST(Mat4, OrthographicProjectionMapsTheTargetOntoClipSpace)
{
    Mat4 p;
    // x maps 0..640 and y maps 0..480 onto -1..1, so (320, 240) lands on 0. With near -1 and far 1
    // the depth keeps its size and only changes sign: 0.5 becomes -0.5.
    mat4OrthographicProjection(&p, 0.0f, 640.0f, 0.0f, 480.0f, -1.0f, 1.0f);
    Vec3 out;
    const Vec3 origin{0.0f, 0.0f, 0.0f}, corner{640.0f, 480.0f, 0.0f}, centre{320.0f, 240.0f, 0.5f};
    expectVec3Near(*vec3Transform(&out, &origin, &p), -1.0f, -1.0f, 0.0f);
    expectVec3Near(*vec3Transform(&out, &corner, &p), 1.0f, 1.0f, 0.0f);
    // Depth runs the other way: -z is into the screen.
    expectVec3Near(*vec3Transform(&out, &centre, &p), 0.0f, 0.0f, -0.5f);
}

TEST(Mat4, RotationsTurnCounterClockwiseAndMat3RotationZTheOtherWay)
{
    Mat4 rz;
    mat4RotationZ(&rz, halfPi);
    Vec3 x{1.0f, 0.0f, 0.0f}, out;
    expectVec3Near(*vec3Transform(&out, &x, &rz), 0.0f, 1.0f, 0.0f);

    Mat3 r3;
    mat3RotationZ(&r3, halfPi);
    // Column convention: M x (1, 0, 0) is the first column.
    EXPECT_NEAR(r3.m[0], 0.0f, 1e-6f);
    // The first column is (0, -1, 0), so x turns into -y, where the Mat4 rotation by the same
    // angle gives +y. Going from one to the other needs a negated angle.
    EXPECT_NEAR(r3.m[1], -1.0f, 1e-6f);
    EXPECT_NEAR(r3.m[2], 0.0f, 1e-6f);

    Mat4 axisAngle;
    // The axis has length 2 on purpose: the rotation must not depend on it.
    const Vec3 longZ{0.0f, 0.0f, 2.0f};
    mat4RotationAxisAngle(&axisAngle, &longZ, halfPi);
    EXPECT_TRUE(mat4AreEqual(&axisAngle, &rz));

    Mat4 pyr;
    // These bytes make huge floats, so the last column reads 0, 0, 0, 1 only if the function
    // writes it itself.
    std::memset(pyr.m, 0x7f, sizeof(pyr.m));
    mat4RotationPitchYawRoll(&pyr, 0.0f, 0.0f, halfPi);
    EXPECT_EQ(pyr.m[12], 0.0f);
    EXPECT_EQ(pyr.m[13], 0.0f);
    EXPECT_EQ(pyr.m[14], 0.0f);
    EXPECT_EQ(pyr.m[15], 1.0f);
}

TEST(Mat4, AreEqualUsesAStrictSixtyFourthTolerance)
{
    Mat4 a, b;
    mat4Identity(&a);
    mat4Identity(&b);
    // 1/64 is exact in binary and the other matrix has 0 here, so the difference is exactly the
    // limit. It must already count as unequal.
    b.m[7] = 1.0f / 64.0f;
    EXPECT_FALSE(mat4AreEqual(&a, &b));
    b.m[7] = 1.0f / 128.0f;
    EXPECT_TRUE(mat4AreEqual(&a, &b));
    // The identity test is stricter than the comparison: being 1/128 off passes there but not
    // here.
    EXPECT_FALSE(mat4IsIdentity(&b));
    EXPECT_TRUE(mat4IsIdentity(&a));
}

TEST(Mat4, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ)
{
    // The centre is 3 - (-7) = 10 units in front of the eye, so it must land at z = -10: the view
    // moves and turns but does not scale.
    const Vec3 eye{1.0f, 2.0f, 3.0f}, centre{1.0f, 2.0f, -7.0f}, up{0.0f, 1.0f, 0.0f};
    Mat4 view;
    mat4LookAt(&view, &eye, &centre, &up);
    Vec3 out;
    expectVec3Near(*vec3Transform(&out, &eye, &view), 0.0f, 0.0f, 0.0f);
    expectVec3Near(*vec3Transform(&out, &centre, &view), 0.0f, 0.0f, -10.0f);
}

TEST(Mat4, ExtractedPlanesOfAnOrthographicVolumeAreItsFaces)
{
    Mat4 p;
    mat4OrthographicProjection(&p, -2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f);
    Plane left, top;
    // Index 0 is the left face and 3 the top one. The normals point inwards, so a point inside the
    // volume is in front.
    mat4ExtractPlane(&left, &p, 0);
    mat4ExtractPlane(&top, &p, 3);
    const Vec3 onLeft{-2.0f, 0.3f, -3.0f}, inside{0.0f, 0.0f, -3.0f}, aboveTop{0.0f, 1.5f, -3.0f};
    EXPECT_NEAR(planeDotCoord(&left, &onLeft), 0.0f, 1e-5f);
    EXPECT_EQ(planeClassifyPoint(&left, &inside), planeInFront);
    EXPECT_EQ(planeClassifyPoint(&top, &aboveTop), planeBehind);
}

TEST(Mat3, InverseAndDeterminant)
{
    Mat3 rotation, scaling, m, inverse, product;
    mat3Rotation(&rotation, 0.4f);
    mat3Scaling(&scaling, 2.0f, 3.0f);
    mat3Multiply(&m, &rotation, &scaling);
    m.m[6] = 5.0f; // translation
    m.m[7] = -1.0f;
    const float determinant = mat3Determinant(&m);
    // The scale contributes 2 * 3 = 6 and the rotation 1. The translation in m[6] and m[7] does
    // not change the determinant.
    EXPECT_NEAR(determinant, 6.0f, 1e-5f);
    ASSERT_NE(mat3Inverse(&inverse, determinant, &m), nullptr);
    mat3Multiply(&product, &m, &inverse);
    Mat3 identity;
    mat3Identity(&identity);
    EXPECT_TRUE(mat3AreEqual(&product, &identity));
    // The caller supplies the determinant, and 0 means failure even though m itself can be
    // inverted.
    EXPECT_EQ(mat3Inverse(&inverse, 0.0f, &m), nullptr);

    Vec2 p{1.0f, 0.0f}, out;
    Mat3 translation;
    mat3Translation(&translation, 3.0f, 4.0f);
    vec2Transform(&out, &p, &translation);
    EXPECT_FLOAT_EQ(out.x, 4.0f);
    EXPECT_FLOAT_EQ(out.y, 4.0f);
}

TEST(Quaternion, RotatesVectorsLikeTheMatchingMatrices)
{
    const Vec3 axis = []
    {
        Vec3 a{1.0f, -2.0f, 0.5f};
        // Unit length is needed because the axis recovered from the matrix is compared with this
        // one component by component.
        vec3Normalize(&a, &a);
        return a;
    }();
    Quaternion q;
    quaternionRotationAxisAngle(&q, &axis, 1.1f);
    Mat4 fromQuaternion, fromAxis;
    mat4RotationQuaternion(&fromQuaternion, &q);
    mat4RotationAxisAngle(&fromAxis, &axis, 1.1f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(fromQuaternion.m[i], fromAxis.m[i], 1e-5f) << i;

    const Vec3 v{0.3f, 0.8f, -1.2f};
    Vec3 byQuaternion, byMatrix;
    quaternionMultiplyVec3(&byQuaternion, &q, &v);
    vec3Transform(&byMatrix, &v, &fromAxis);
    expectVec3Near(byQuaternion, byMatrix.x, byMatrix.y, byMatrix.z);

    // Back from the matrix to the quaternion and to axis and angle.
    Mat3 rotation;
    mat3AssignMat4(&rotation, &fromAxis);
    Quaternion back;
    quaternionRotationMatrix(&back, &rotation);
    // q and -q are the same rotation, so the sign of the dot product is ignored. For unit
    // quaternions 1 then means the same rotation.
    EXPECT_NEAR(std::fabs(quaternionDot(&back, &q)), 1.0f, 1e-5f);
    Vec3 axisBack;
    float angle = 0.0f;
    mat4RotationToAxisAngle(&axisBack, &angle, &fromAxis);
    EXPECT_NEAR(angle, 1.1f, 1e-4f);
    expectVec3Near(axisBack, axis.x, axis.y, axis.z, 1e-4f);

    // A quarter turn about z composed twice is a half turn.
    Quaternion quarter, half;
    const Vec3 z{0.0f, 0.0f, 1.0f};
    quaternionRotationAxisAngle(&quarter, &z, halfPi);
    quaternionMultiply(&half, &quarter, &quarter);
    const Vec3 x{1.0f, 0.0f, 0.0f};
    Vec3 turned;
    expectVec3Near(*quaternionMultiplyVec3(&turned, &half, &x), -1.0f, 0.0f, 0.0f);
}

TEST(Quaternion, InverseSlerpAndRotationBetween)
{
    Quaternion q{0.0f, 0.0f, 0.0f, 1.0f}, out;
    quaternionInverse(&out, &q);
    EXPECT_TRUE(quaternionIsIdentity(&out));
    // The squared length is only 0.0001 and is treated as zero. The result is a zero quaternion,
    // where a plain division would give w = 0.01 / 0.0001 = 100.
    q = {0.0f, 0.0f, 0.0f, 0.01f};
    quaternionInverse(&out, &q);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.w, 0.0f);

    // Half way between the identity and a half turn about z is a quarter turn.
    const Vec3 z{0.0f, 0.0f, 1.0f};
    Quaternion identity, halfTurn, middle, quarter;
    quaternionIdentity(&identity);
    quaternionRotationAxisAngle(&halfTurn, &z, 2.0f * halfPi);
    quaternionRotationAxisAngle(&quarter, &z, halfPi);
    quaternionSlerp(&middle, &identity, &halfTurn, 0.5f);
    EXPECT_NEAR(quaternionDot(&middle, &quarter), 1.0f, 1e-5f);
    // Nothing to interpolate along: the first comes back instead of NaN.
    Quaternion negated{-identity.x, -identity.y, -identity.z, -identity.w};
    // The dot product is -1, which puts the angle at pi, and the usual slerp formula divides by
    // the sine of that angle.
    quaternionSlerp(&middle, &identity, &negated, 0.5f);
    EXPECT_TRUE(quaternionIsIdentity(&middle));

    // The target has length 3, but only directions count: the turned vector keeps length 1.
    const Vec3 from{1.0f, 0.0f, 0.0f}, to{0.0f, 3.0f, 0.0f}, opposite{-1.0f, 0.0f, 0.0f}, zero{0.0f, 0.0f, 0.0f};
    Quaternion between;
    quaternionRotationBetweenVec3(&between, &from, &to, &zero);
    Vec3 turned;
    expectVec3Near(*quaternionMultiplyVec3(&turned, &between, &from), 0.0f, 1.0f, 0.0f);
    // Between opposite vectors the axis is open, as any one at right angles would do. With a zero
    // vector as last argument the result is a half turn about -z, where w = cos(90 degrees) = 0.
    quaternionRotationBetweenVec3(&between, &from, &opposite, &zero);
    EXPECT_NEAR(between.x, 0.0f, 1e-6f);
    EXPECT_NEAR(between.y, 0.0f, 1e-6f);
    EXPECT_NEAR(between.z, -1.0f, 1e-6f);
    EXPECT_NEAR(between.w, 0.0f, 1e-6f);
}

TEST(Vectors, ScaleNormaliseAndTransforms)
{
    Vec4 v{3.0f, 0.0f, 4.0f, 0.0f}, out;
    // The vector has length 5 and ends up with length 10, not 50: the number is the new length and
    // not a factor.
    vec4Scale(&out, &v, 10.0f);
    EXPECT_FLOAT_EQ(vec4Length(&out), 10.0f);
    Vec3 a{1.0f, 0.0f, 0.0f}, b{0.0f, 1.0f, 0.0f}, c;
    expectVec3Near(*vec3Cross(&c, &a, &b), 0.0f, 0.0f, 1.0f);
    vec3Cross(&a, &a, &b); // aliased output reads both inputs first
    expectVec3Near(a, 0.0f, 0.0f, 1.0f);

    // The inverse of a rigid transform undoes it.
    Mat4 r, t, m;
    mat4RotationY(&r, 0.6f);
    mat4Translation(&t, 1.0f, 2.0f, 3.0f);
    mat4Multiply(&m, &t, &r);
    const Vec3 p{0.5f, -0.25f, 2.0f};
    Vec3 there, back;
    vec3Transform(&there, &p, &m);
    vec3InverseTransform(&back, &there, &m);
    expectVec3Near(back, p.x, p.y, p.z);

    Mat4 perspective;
    ASSERT_NE(mat4PerspectiveProjection(&perspective, 90.0f, 1.0f, 1.0f, 10.0f), nullptr);
    // With a field of view of 90 degrees and near at 1, the near plane reaches tan(45 degrees) = 1
    // to each side. This point is its corner and maps to the corner of clip space.
    const Vec3 onNear{1.0f, 1.0f, -1.0f};
    Vec3 clip;
    expectVec3Near(*vec3TransformCoord(&clip, &onNear, &perspective), 1.0f, 1.0f, -1.0f, 1e-3f);
    EXPECT_EQ(mat4PerspectiveProjection(&perspective, 90.0f, 0.0f, 1.0f, 10.0f), nullptr);
}

TEST(Plane, ClassifiesInDoublePrecision)
{
    Plane p;
    const Vec3 origin{0.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    planeFromPointNormal(&p, &origin, &up);
    // 0.0005 still counts as lying on the plane. 0.001f is stored as about 0.00100000005, and that
    // tiny excess over the limit of 0.001 decides the second case.
    const Vec3 near{0.0f, 0.0f, 1.0f / 2000.0f}, justAbove{0.0f, 0.0f, 0.001f}, below{0.0f, 0.0f, -0.01f};
    EXPECT_EQ(planeClassifyPoint(&p, &near), planeOn);
    EXPECT_EQ(planeClassifyPoint(&p, &justAbove), planeInFront); // the float 0.001 is slightly above
    EXPECT_EQ(planeClassifyPoint(&p, &below), planeBehind);
}

TEST(Ray2, HitsTheNearestEdgeOfATriangle)
{
    Ray2 ray;
    // The last two numbers are direction and reach together: this ray runs from x = 0 to x = 10 at
    // y = 0.5.
    ray2Fill(&ray, 0.0f, 0.5f, 10.0f, 0.0f);
    const Vec2 p1{2.0f, 0.0f}, p2{2.0f, 1.0f}, p3{4.0f, 0.5f};
    Vec2 point{}, normal{};
    ASSERT_TRUE(ray2IntersectTriangle(&ray, &p1, &p2, &p3, &point, &normal));
    // The ray crosses the edge x = 2 and also meets the far tip at x = 4. The nearer hit wins, and
    // its normal points back towards the start of the ray.
    EXPECT_NEAR(point.x, 2.0f, 1e-5f);
    EXPECT_NEAR(point.y, 0.5f, 1e-5f);
    EXPECT_NEAR(normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(normal.y, 0.0f, 1e-5f);

    const Vec2 a{0.0f, 1.0f}, b{10.0f, 1.0f};
    EXPECT_FALSE(ray2IntersectLineSegment(&ray, &a, &b, &point)); // parallel
    Ray2 shortRay;
    // This ray ends at x = 1, one unit before the edge at x = 2.
    ray2Fill(&shortRay, 0.0f, 0.5f, 1.0f, 0.0f);
    EXPECT_FALSE(ray2IntersectTriangle(&shortRay, &p1, &p2, &p3, &point, nullptr)); // stops short
}
