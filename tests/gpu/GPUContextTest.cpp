#include "GpuTestSupport.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <thread>

namespace
{
GPUImageOpenGLESContext& shared()
{
    return GPUImageOpenGLESContext::sharedInstance();
}
} // namespace

using GPUContext = GpuTest;

TEST_F(GPUContext, UseAndReleaseNestByCount)
{
    ASSERT_TRUE(useSharedGLContext());
    EXPECT_NE(shared().eglContext(), nullptr);
    EXPECT_EQ(shared().getUseCount(), 1);
    EXPECT_TRUE(shared().isCurrentOnThisThread());

    ASSERT_TRUE(useSharedGLContext());
    releaseSharedGLContext();
    EXPECT_EQ(shared().getUseCount(), 1);
    EXPECT_TRUE(shared().isCurrentOnThisThread());

    releaseSharedGLContext();
    EXPECT_EQ(shared().getUseCount(), 0);
    EXPECT_FALSE(shared().isCurrentOnThisThread());
}

// The program starts the EGL set-up on a thread and uses the context from
// another at once: the use waits for the set-up, and the setting-up thread
// must not keep the context current (a context is current on one thread at
// a time, so the use would fail). Each test runs in a process of its own, so
// the set-up here is the first one.
TEST_F(GPUContext, SetUpOnAThreadThenUsedFromAnother)
{
    shared().startSetupOnThread();
    ASSERT_TRUE(useSharedGLContext());
    EXPECT_TRUE(shared().isCurrentOnThisThread());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    releaseSharedGLContext();
    EXPECT_FALSE(shared().isCurrentOnThisThread());

    // Starting again once it has ended changes nothing.
    shared().startSetupOnThread();
    shared().waitForSetupThread();
    std::atomic<bool> usedElsewhere{false};
    std::thread other(
        [&usedElsewhere]
        {
            usedElsewhere = useSharedGLContext() && glGetString(GL_VERSION) != nullptr;
            releaseSharedGLContext();
        });
    other.join();
    EXPECT_TRUE(usedElsewhere.load());
}

TEST_F(GPUContext, ForcedReleaseAndOverRelease)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(useSharedGLContext());
    forceReleaseSharedGLContext();
    EXPECT_EQ(shared().getUseCount(), 0);
    EXPECT_FALSE(shared().isCurrentOnThisThread());

    forceReleaseSharedGLContext();
    EXPECT_EQ(shared().getUseCount(), 0);

    // One release too many goes below zero and still detaches; the next forced
    // release brings the count back to zero.
    releaseSharedGLContext();
    EXPECT_EQ(shared().getUseCount(), -1);
    EXPECT_FALSE(shared().isCurrentOnThisThread());
    forceReleaseSharedGLContext();
    EXPECT_EQ(shared().getUseCount(), 0);
}

TEST_F(GPUContext, IsAnOpenGLES2ContextWithUsableTextureSize)
{
    EXPECT_FALSE(useDesktopGL);
    const juce::String renderer = shared().describeRenderer();
    EXPECT_TRUE(renderer.contains("OpenGL ES")) << renderer;
    EXPECT_GE(queryMaxTextureSize(), 2048);
    EXPECT_TRUE(gpuTextureSizeSupported(2048));
    EXPECT_FALSE(gpuTextureSizeSupported(1 << 30));
    EXPECT_EQ(shared().getUseCount(), 0);
}

TEST_F(GPUContext, TwoThreadsTakeTurns)
{
    auto image = makeRandomImage(300, 200, 7);
    std::atomic<bool> firstHolds{false}, secondTried{false};
    bool secondGotItWhileHeld = true;
    bool firstResultOk = false, secondResultOk = false;

    std::thread first(
        [&]
        {
            EXPECT_TRUE(useSharedGLContext());
            firstHolds = true;
            while (!secondTried)
                std::this_thread::yield();
            auto result = applyFilterTiled(*image, passThroughMaker(), 2000);
            firstResultOk = result && maxByteDifference(*result, *image) == 0;
            // Inside a render the filters' own steps raise the count; the
            // render ends with the forced release, which detaches.
            EXPECT_GT(shared().getUseCount(), 1);
            forceReleaseSharedGLContext();
            EXPECT_FALSE(shared().isCurrentOnThisThread());
        });
    while (!firstHolds)
        std::this_thread::yield();
    {
        // While the first thread holds the context, another thread cannot
        // make it current, and is told so.
        std::thread intruder(
            [&]
            {
                secondGotItWhileHeld = useSharedGLContext();
                // Gives back its step; the count stays above 0, so nothing is
                // detached and the context stays with the first thread.
                releaseSharedGLContext();
            });
        intruder.join();
    }
    secondTried = true;
    first.join();
    EXPECT_FALSE(secondGotItWhileHeld);
    EXPECT_TRUE(firstResultOk);

    std::thread second(
        [&]
        {
            auto result = applyFilterTiled(*image, passThroughMaker(), 2000);
            secondResultOk = result && maxByteDifference(*result, *image) == 0;
            EXPECT_EQ(shared().getUseCount(), 0);
            EXPECT_FALSE(shared().isCurrentOnThisThread());
        });
    second.join();
    EXPECT_TRUE(secondResultOk);
}

TEST_F(GPUContext, RenderLockIsReentrant)
{
    const juce::ScopedLock outer(gpuRenderLock);
    const juce::ScopedLock inner(gpuRenderLock);
    std::atomic<bool> otherEntered{false};
    std::thread other(
        [&]
        {
            otherEntered = gpuRenderLock.tryEnter();
            if (otherEntered)
                gpuRenderLock.exit();
        });
    other.join();
    EXPECT_FALSE(otherEntered);
}
