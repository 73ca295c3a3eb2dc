/*
 * Checks the growable matrix stack by itself, then the process-wide layer that keeps one stack for
 * each matrix mode. In that layer matrixMode chooses the current stack, the operations change its
 * top, and matrixGet copies out the top of the mode it is given, whichever one is current. Some
 * calls create the stacks and others are ignored until they exist, so the order of calls matters
 * after a free.
 */
#include "gpu/Mat4Stack.h"
#include "gpu/Vec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    return *mat4Translation(&m, x, y, z);
}

// Compares bit for bit, without tolerance, so even 0 and -0 differ. That suits the identity and
// the plain translations used here.
bool sameMatrix(const Mat4& a, const Mat4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

Mat4 identity()
{
    Mat4 m;
    return *mat4Identity(&m);
}

Mat4 current(uint32_t mode)
{
    Mat4 m;
    // If matrixGet writes nothing, the caller gets a zero matrix, which equals neither the
    // identity nor a translation, instead of leftover memory.
    std::memset(m.m, 0, sizeof(m.m));
    matrixGet(mode, &m);
    return m;
}

// The matrix-mode layer is process-wide: every test starts and ends without it.
class MatrixLayer : public ::testing::Test
{
protected:
    void SetUp() override { matrixFreeAll(); }
    void TearDown() override { matrixFreeAll(); }
};
} // namespace

TEST(Mat4Stack, GrowsByFiftyWhenFullAndKeepsWhatWasPushed)
{
    Mat4Stack stack;
    ASSERT_TRUE(mat4StackInitialise(&stack));
    EXPECT_EQ(stack.capacity, 30);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.top, nullptr);

    // Push 30 (i = 29) takes the last free element, so the capacity goes from 30 to 30 + 50 = 80
    // at that push and not at push 31.
    for (int i = 0; i < 30; ++i)
    {
        const Mat4 m = translation(float(i), 0.0f, 0.0f);
        ASSERT_TRUE(mat4StackPush(&stack, &m));
        // One free element always follows the top.
        EXPECT_EQ(stack.capacity, i < 29 ? 30 : 80) << "after push " << i + 1;
    }
    EXPECT_EQ(stack.count, 30);
    ASSERT_NE(stack.top, nullptr);
    // m[12] is the x translation in column-major order and so tells which push the top belongs to.
    EXPECT_EQ(stack.top->m[12], 29.0f);
    // Growing may move the storage, so the older matrices are checked as well as the top.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(sameMatrix(stack.storage[size_t(i)], translation(float(i), 0.0f, 0.0f))) << i;

    mat4StackPop(&stack);
    EXPECT_EQ(stack.count, 29);
    EXPECT_EQ(stack.top->m[12], 28.0f);

    mat4StackRelease(&stack);
    EXPECT_EQ(stack.top, nullptr);
    EXPECT_EQ(stack.capacity, 0);
    EXPECT_EQ(stack.count, 0);
}

TEST(Mat4Stack, PopKeepsTheBottomMatrixAndIgnoresAReleasedStack)
{
    Mat4Stack stack;
    mat4StackPop(&stack); // never initialised
    EXPECT_EQ(stack.count, 0);

    ASSERT_TRUE(mat4StackInitialise(&stack));
    const Mat4 base = translation(7.0f, 8.0f, 9.0f);
    mat4StackPush(&stack, &base);
    mat4StackPop(&stack);
    // This pop finds a single matrix and leaves it, so the count stays at 1.
    mat4StackPop(&stack);
    ASSERT_EQ(stack.count, 1);
    EXPECT_TRUE(sameMatrix(*stack.top, base));

    mat4StackRelease(&stack);
    mat4StackPop(&stack);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.top, nullptr);

    // A released stack takes pushes again.
    ASSERT_TRUE(mat4StackPush(&stack, &base));
    EXPECT_TRUE(sameMatrix(*stack.top, base));
    mat4StackRelease(&stack);
}

TEST_F(MatrixLayer, StacksStartAsIdentityAndEachModeKeepsItsOwnTop)
{
    for (uint32_t mode : {kMatrixModelView, kMatrixProjection, kMatrixTexture})
        EXPECT_TRUE(sameMatrix(current(mode), identity())) << std::hex << mode;

    matrixMode(kMatrixProjection);
    matrixTranslate(1.0f, 2.0f, 3.0f);
    // Model-view is made current again, so reading the projection below has to go by the key and
    // not by the current mode.
    matrixMode(kMatrixModelView);
    EXPECT_TRUE(sameMatrix(current(kMatrixProjection), translation(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(sameMatrix(current(kMatrixModelView), identity()));
    EXPECT_TRUE(sameMatrix(current(kMatrixTexture), identity()));

    // An unknown key changes neither the current stack nor the output.
    matrixMode(0x1703);
    // Model-view is still current after the ignored key and takes this scale, hence the 2 in its
    // m[0] below.
    matrixScale(2.0f, 2.0f, 2.0f);
    Mat4 untouched = translation(5.0f, 5.0f, 5.0f);
    matrixGet(0x1703, &untouched);
    EXPECT_TRUE(sameMatrix(untouched, translation(5.0f, 5.0f, 5.0f)));
    EXPECT_EQ(current(kMatrixModelView).m[0], 2.0f);
    EXPECT_TRUE(sameMatrix(current(kMatrixProjection), translation(1.0f, 2.0f, 3.0f)));
}

TEST_F(MatrixLayer, OperationsMultiplyOnTheRightAndPushPopRestores)
{
    const Mat4 start = identity();
    // The load also creates the stacks. A translate straight after a free would be dropped.
    matrixLoad(&start);
    matrixTranslate(10.0f, 0.0f, 0.0f);
    matrixPush();
    matrixScale(2.0f, 2.0f, 2.0f);
    // Scale acts first, then the translation: (1, 0, 0) -> (2, 0, 0) -> (12, 0, 0).
    Vec3 p{1.0f, 0.0f, 0.0f}, out;
    const Mat4 scaled = current(kMatrixModelView);
    vec3Transform(&out, &p, &scaled);
    EXPECT_FLOAT_EQ(out.x, 12.0f);
    matrixPop();
    EXPECT_TRUE(sameMatrix(current(kMatrixModelView), translation(10.0f, 0.0f, 0.0f)));

    // The base matrix cannot be popped.
    matrixPop();
    matrixPop();
    EXPECT_TRUE(sameMatrix(current(kMatrixModelView), translation(10.0f, 0.0f, 0.0f)));

    // Multiply puts the given matrix on the right too.
    matrixLoadIdentity();
    Mat4 scale;
    mat4Scaling(&scale, 3.0f, 3.0f, 3.0f);
    // The translation is already in place when the scale is multiplied on its right, so p goes to
    // (3, 0, 0) and then to (3, 1, 0). In the other order y would be 3.
    matrixTranslate(0.0f, 1.0f, 0.0f);
    matrixMultiply(&scale);
    const Mat4 combined = current(kMatrixModelView);
    vec3Transform(&out, &p, &combined);
    EXPECT_FLOAT_EQ(out.x, 3.0f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);

    // 90 degrees about z (the axis length does not matter): x turns into y.
    matrixLoadIdentity();
    matrixRotate(90.0f, 0.0f, 0.0f, 2.0f);
    const Mat4 rotated = current(kMatrixModelView);
    vec3Transform(&out, &p, &rotated);
    // The layer turns degrees into radians with 0.017453, which makes 90 degrees 1.57077, slightly
    // short of a quarter turn. The cosine is then about 2.6e-5, so x needs a wider tolerance than
    // y.
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    Mat4 expected;
    mat4RotationZ(&expected, 90.0f * 0.017453f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(rotated.m[i], expected.m[i], 1e-6f) << i;
}

TEST_F(MatrixLayer, NothingHappensBeforeTheStacksExistAndFreeAllStartsAfresh)
{
    // These do not create the stacks, and must not touch missing ones.
    matrixPop();
    matrixTranslate(1.0f, 1.0f, 1.0f);
    matrixRotate(45.0f, 0.0f, 0.0f, 1.0f);
    matrixScale(2.0f, 2.0f, 2.0f);
    EXPECT_TRUE(sameMatrix(current(kMatrixModelView), identity())); // created here

    matrixMode(kMatrixTexture);
    matrixTranslate(4.0f, 0.0f, 0.0f);
    // 100 pushes go past the capacities 30 and 80, so the top has to survive repeated growth.
    for (int i = 0; i < 100; ++i)
        matrixPush();
    EXPECT_TRUE(sameMatrix(current(kMatrixTexture), translation(4.0f, 0.0f, 0.0f)));

    matrixFreeAll();
    matrixTranslate(1.0f, 0.0f, 0.0f); // no stacks again: ignored
    EXPECT_TRUE(sameMatrix(current(kMatrixTexture), identity()));
    // Fresh stacks start with the model-view stack current.
    matrixTranslate(0.0f, 3.0f, 0.0f);
    // The translation lands here although the texture mode was selected before the free: freeing
    // resets the selection too.
    EXPECT_TRUE(sameMatrix(current(kMatrixModelView), translation(0.0f, 3.0f, 0.0f)));
    EXPECT_TRUE(sameMatrix(current(kMatrixTexture), identity()));
}
