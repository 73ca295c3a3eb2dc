#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// The one off-screen OpenGL ES 2.0 context of the process. It lives on Mesa's
// EGL (surfaceless platform, or the default display), needs no X display and
// no GPU, and is made current by whichever thread does GPU work; callers
// serialise that work (see gpuRenderLock).
class GPUImageOpenGLESContext
{
public:
    virtual ~GPUImageOpenGLESContext();

    static GPUImageOpenGLESContext& sharedInstance();

    // The context, created with its display and surface on the first call and
    // left current on the calling thread. Null when EGL set-up failed; the
    // reason is logged once and the set-up is not retried. While the set-up
    // runs on the thread startSetupOnThread began, the caller waits for it.
    void* eglContext();

    // Begins the EGL set-up on a thread of its own, which leaves the context
    // current on no thread; the first use of the context waits for it.
    // Only the first call starts a thread; when the context exists by then,
    // the thread has nothing to do.
    void startSetupOnThread();
    // Waits until that thread has ended; nothing when none runs.
    void waitForSetupThread();

    // The handles as EGL types, without creating anything; for pipelines that
    // make the context current themselves.
    void* eglDisplayHandle() const { return display; }
    void* eglSurfaceHandle() const { return surface; }

    // True when the context draws without any surface (no pbuffer config).
    bool isSurfaceless() const { return surfaceless; }

    // Nesting count of use steps not yet balanced by release steps.
    int32_t getUseCount() const { return useCount.load(std::memory_order_relaxed); }

    // True when the shared context is current on the calling thread.
    bool isCurrentOnThisThread() const;

    // "renderer, version" of the GL implementation, e.g. for a start-up log
    // line. Brackets itself with a use and a release step.
    juce::String describeRenderer();

private:
    GPUImageOpenGLESContext() = default;

    friend bool useSharedGLContext();
    friend void releaseSharedGLContext();
    friend void forceReleaseSharedGLContext();

    bool createEglObjects();
    void setUpOnce(bool leaveCurrent);
    bool makeCurrent();
    void detach();

    void* context = nullptr;
    void* display = nullptr;
    void* surface = nullptr;
    std::once_flag setupOnce;
    bool setupFailed = false;
    std::mutex setupThreadLock;
    std::thread setupThread;
    bool setupThreadStarted = false;
    bool surfaceless = false;
    // Callers serialise GPU work; the count is atomic only so that handing the
    // context from one thread to the next needs no further fence.
    std::atomic<int32_t> useCount{0};
};

// Raises the use count and makes the shared context current on the calling
// thread (every time, also when it is current already). False when the
// context could not be created or made current; the reason is logged.
bool useSharedGLContext();

// Lowers the use count; at 0 or below the context is detached from the thread.
void releaseSharedGLContext();

// Sets a non-zero use count to 0 and detaches; does nothing at 0.
void forceReleaseSharedGLContext();

// Brackets the work of an outer GPU routine. Entered with the count at 0 (a
// caller outside any render), it leaves the count at 0 and the context
// detached, however often the filters' own steps raised the count; entered
// inside a render, it gives back only its own use step and the render's
// forced release ends the rest.
class ScopedSharedGLContext
{
public:
    ScopedSharedGLContext();
    ~ScopedSharedGLContext();
    ScopedSharedGLContext(const ScopedSharedGLContext&) = delete;
    ScopedSharedGLContext& operator=(const ScopedSharedGLContext&) = delete;

    // False when the context could not be made current.
    bool isActive() const { return active; }

private:
    int32_t countOnEntry = 0;
    bool active = false;
};

// Every GL call site would choose between GL ES and desktop GL on this switch.
// Only the GL ES branch exists on Linux, so it stays false.
extern bool useDesktopGL;

// GL_MAX_TEXTURE_SIZE as read by the application's initialise step; -1 until
// then.
extern int32_t maxTextureSize;

// Reads GL_MAX_TEXTURE_SIZE, bracketed by a use and a release step; 0 when the
// context is not available.
int32_t queryMaxTextureSize();

// Serialises effect renders on the GPU. Re-entrant; only the effects' render
// enters it, never the routines of the filter chain.
extern juce::CriticalSection gpuRenderLock;

// Writes a GPU failure with its text to the log (stderr when no logger is
// installed). A failed GPU step must never pass silently as a blank result.
void logGPUFailure(const juce::String& message);

// Logs and returns false when glGetError reports an error; drains the queue.
bool checkGLError(const char* where);

// Gives the bound 2D texture the filter (GL_NEAREST or GL_LINEAR) both ways
// and clamps it to its edges in both directions.
void setClampedTextureSampling(int filter);

// A new RGBA texture on the given unit (GL_TEXTURE0 + n), left bound there,
// with nearest sampling clamped to its edges; null bytes leave it undefined.
unsigned int makeNearestTexture(unsigned int unit, int width, int height, const uint8_t* bytes);
