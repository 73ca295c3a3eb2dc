/*
 * Owns the process's one EGL context and lends it to whichever thread does GPU work. Set-up runs
 * at most once, on the first user or on a helper thread, and its outcome is kept. From then on
 * useSharedGLContext and releaseSharedGLContext raise and lower a shared count, and the thread
 * that lowers it to 0 or below lets the context go. ScopedSharedGLContext wraps a whole routine so
 * that unbalanced inner use steps cannot leave the context attached. The small GL helpers expect
 * the context to be current already.
 */
#include "gpu/GPUImageOpenGLESContext.h"

#include "platform/ProblemLog.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

bool useDesktopGL = false;
int32_t maxTextureSize = -1;
juce::CriticalSection gpuRenderLock;

void logGPUFailure(const juce::String& message)
{
    logProblem("GPU", message);
}

bool checkGLError(const char* where)
{
    bool ok = true;
    // A lost context can report errors forever; a handful is all there is.
    for (int i = 0; i < 8; ++i)
    {
        // glGetError hands out one recorded error and clears it, so two pending errors give two
        // log lines. An error found here may stem from any GL call since the last check, not just
        // the step named in where.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        logGPUFailure(juce::String(where) + ": GL error 0x" + juce::String::toHexString(int(error)));
        ok = false;
    }
    return ok;
}

void setClampedTextureSampling(int filter)
{
    // Only level 0 is ever uploaded for these textures, while GL's default minifying filter
    // expects mipmaps; without a plain filter the texture would count as incomplete and sample as
    // black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // OpenGL ES 2 samples textures whose sides are not powers of two only when both directions
    // clamp to the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

unsigned int makeNearestTexture(unsigned int unit, int width, int height, const uint8_t* bytes)
{
    GLuint texture = 0;
    // The unit stays the active one after the return, so a caller that goes on binding textures
    // must select its own unit again. The caller also owns the returned name and has to delete it.
    glActiveTexture(unit);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setClampedTextureSampling(GL_NEAREST);
    // Rows must be packed without gaps. At 4 bytes a pixel each row is a multiple of 4 (3 pixels
    // make 12 bytes), which fits GL's default unpack alignment. GL copies the bytes, so the buffer
    // may go afterwards.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return texture;
}

namespace
{
// eglGetError reports on the latest EGL call of this thread and resets the state, so this must run
// directly after the failed step, before any clean-up call.
juce::String eglErrorText(const char* step)
{
    return juce::String(step) + " failed (EGL error 0x" + juce::String::toHexString(int(eglGetError())) + ")";
}

// Matches whole words of a space-separated list. A plain strstr would also accept a longer name
// that merely starts with the wanted one, such as the name followed by "_2"; here the character
// after the match must be a space or the end.
bool hasExtension(const char* list, const char* name)
{
    // EGL answers null for the client extensions when it does not support that query.
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// Mesa's surfaceless platform first: it needs neither X nor a GPU device.
// Why it failed, when it did, is kept for the caller: a fallback that ends in
// a context changes nothing for the painter and is not worth a line.
EGLDisplay openDisplay(juce::String& surfacelessFailure)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr)
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            // Both steps have to succeed; otherwise the error text is kept and the default display
            // is tried. A missing entry point falls through as well, but leaves the text empty.
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE)
                return display;
            surfacelessFailure = eglErrorText("surfaceless display");
        }
    }

    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY)
    {
        logGPUFailure(eglErrorText("eglGetDisplay"));
        return EGL_NO_DISPLAY;
    }
    if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE)
    {
        logGPUFailure(eglErrorText("eglInitialize"));
        return EGL_NO_DISPLAY;
    }
    return display;
}

// The colour sizes are minimums, and a surfaceType of 0 asks for no surface support at all, so it
// matches any config that meets the rest. eglChooseConfig also succeeds with no match, hence the
// test of count.
bool chooseConfig(EGLDisplay display, EGLint surfaceType, EGLConfig& config)
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 surfaceType,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_SAMPLE_BUFFERS,
                                 EGL_DONT_CARE,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(display, attributes, &config, 1, &count) == EGL_TRUE && count > 0;
}
} // namespace

GPUImageOpenGLESContext::~GPUImageOpenGLESContext()
{
    sharedInstance();
    releaseSharedGLContext();
}

GPUImageOpenGLESContext& GPUImageOpenGLESContext::sharedInstance()
{
    // Never destroyed: process exit releases the EGL objects, and GL must not
    // be called from static destructors.
    static GPUImageOpenGLESContext* instance = new GPUImageOpenGLESContext();
    return *instance;
}

// Threads that arrive while the set-up runs block in call_once until it has ended, and then see
// the fields it wrote. leaveCurrent counts only for the call that really runs the set-up; a later
// call with true does not make the context current.
void GPUImageOpenGLESContext::setUpOnce(bool leaveCurrent)
{
    std::call_once(setupOnce,
                   [this, leaveCurrent]
                   {
                       setupFailed = !createEglObjects();
                       // A context can be current on one thread at a time. Left attached to the
                       // helper thread, it could not be made current by the thread that needs it.
                       if (!setupFailed && !leaveCurrent)
                           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                   });
}

void* GPUImageOpenGLESContext::eglContext()
{
    setUpOnce(true);
    waitForSetupThread();
    return setupFailed ? nullptr : context;
}

void GPUImageOpenGLESContext::waitForSetupThread()
{
    // The lock is held during the join, so the code run by the set-up thread must not take
    // setupThreadLock, or both threads would wait for each other.
    const std::lock_guard<std::mutex> lock(setupThreadLock);
    // A thread cannot join itself. After the first join the thread is no longer joinable, so later
    // calls pass straight through.
    if (setupThread.joinable() && setupThread.get_id() != std::this_thread::get_id())
        setupThread.join();
}

void GPUImageOpenGLESContext::startSetupOnThread()
{
    const std::lock_guard<std::mutex> lock(setupThreadLock);
    // A flag of its own is needed because joinable() turns false again after the join and would
    // let a second thread start.
    if (setupThreadStarted)
        return;
    setupThreadStarted = true;
    setupThread = std::thread([this] { setUpOnce(false); });
}

// Works on local handles and stores them in the fields only at the end, so after a failure
// display, surface and context are still null. Each failing step first undoes the ones before it,
// in reverse order.
bool GPUImageOpenGLESContext::createEglObjects()
{
    juce::String surfacelessFailure;
    EGLDisplay eglDisplay = openDisplay(surfacelessFailure);
    // Where the default display gives no context either, both failures are
    // said: the first is as much the reason.
    const auto fail = [&surfacelessFailure]
    {
        if (surfacelessFailure.isNotEmpty())
            logGPUFailure(surfacelessFailure + " before the default display was tried");
        return false;
    };
    if (eglDisplay == EGL_NO_DISPLAY)
        return fail();

    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
    {
        logGPUFailure(eglErrorText("eglBindAPI(EGL_OPENGL_ES_API)"));
        eglTerminate(eglDisplay);
        return fail();
    }

    // A 1 x 1 pbuffer where the display offers one; otherwise no surface at
    // all, which needs EGL_KHR_surfaceless_context. Every filter draws into a
    // framebuffer object of its own, so the surface is never drawn to.
    EGLConfig config = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    // A failed pbuffer creation is not final: eglSurface stays EGL_NO_SURFACE and the surfaceless
    // branch below gets its turn.
    if (chooseConfig(eglDisplay, EGL_PBUFFER_BIT, config))
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        eglSurface = eglCreatePbufferSurface(eglDisplay, config, pbufferAttributes);
        if (eglSurface == EGL_NO_SURFACE)
            logGPUFailure(eglErrorText("eglCreatePbufferSurface") + "; going surfaceless");
    }
    if (eglSurface == EGL_NO_SURFACE)
    {
        if (!hasExtension(eglQueryString(eglDisplay, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
        {
            logGPUFailure("no pbuffer config and no EGL_KHR_surfaceless_context: no GPU context");
            eglTerminate(eglDisplay);
            return fail();
        }
        // The config is chosen again without asking for pbuffer support, since this display may
        // have none that offers it.
        if (!chooseConfig(eglDisplay, 0, config))
        {
            logGPUFailure(eglErrorText("eglChooseConfig (OpenGL ES 2, RGBA 8888)"));
            eglTerminate(eglDisplay);
            return fail();
        }
        surfaceless = true;
    }

    // Without this attribute EGL would create an OpenGL ES 1 context, which has no shaders.
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext eglContextHandle = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (eglContextHandle == EGL_NO_CONTEXT)
    {
        logGPUFailure(eglErrorText("eglCreateContext (OpenGL ES 2)"));
        if (eglSurface != EGL_NO_SURFACE)
            eglDestroySurface(eglDisplay, eglSurface);
        eglTerminate(eglDisplay);
        return fail();
    }

    if (eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContextHandle) != EGL_TRUE)
    {
        logGPUFailure(eglErrorText("eglMakeCurrent"));
        eglDestroyContext(eglDisplay, eglContextHandle);
        if (eglSurface != EGL_NO_SURFACE)
            eglDestroySurface(eglDisplay, eglSurface);
        eglTerminate(eglDisplay);
        return fail();
    }

    // The swap interval applies to the surface bound to the current context, so this has to follow
    // eglMakeCurrent and makes no sense without a surface.
    if (eglSurface != EGL_NO_SURFACE)
        eglSwapInterval(eglDisplay, 0);

    display = eglDisplay;
    surface = eglSurface;
    context = eglContextHandle;
    return true;
}

bool GPUImageOpenGLESContext::makeCurrent()
{
    if (eglContext() == nullptr)
        return false;
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE)
    {
        // Typically EGL_BAD_ACCESS: another thread still holds the context.
        logGPUFailure(eglErrorText("eglMakeCurrent"));
        return false;
    }
    return true;
}

void GPUImageOpenGLESContext::detach()
{
    if (eglContext() == nullptr)
        return;
    // Acts on the calling thread only; a context that is current on another thread stays there.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) != EGL_TRUE)
        logGPUFailure(eglErrorText("eglMakeCurrent (detach)"));
}

bool GPUImageOpenGLESContext::isCurrentOnThisThread() const
{
    // With nothing current EGL returns a null context, which would equal our own null before
    // set-up; the first test rules that out.
    return context != nullptr && eglGetCurrentContext() == context;
}

juce::String GPUImageOpenGLESContext::describeRenderer()
{
    juce::String text;
    if (useSharedGLContext())
    {
        auto read = [](GLenum name)
        {
            const auto* value = reinterpret_cast<const char*>(glGetString(name));
            return juce::String(value != nullptr ? value : "?");
        };
        text = read(GL_RENDERER) + ", " + read(GL_VERSION);
    }
    // Outside the if on purpose: the use step raises the count even when it returns false.
    releaseSharedGLContext();
    return text;
}

bool useSharedGLContext()
{
    auto& shared = GPUImageOpenGLESContext::sharedInstance();
    // Counted before the attempt and whatever its result, so every call needs a release, a failed
    // one too.
    shared.useCount.fetch_add(1, std::memory_order_relaxed);
    return shared.makeCurrent();
}

void releaseSharedGLContext()
{
    auto& shared = GPUImageOpenGLESContext::sharedInstance();
    // fetch_sub returns the old value, and the subtraction gives the new one: from 2 to 1 the
    // context stays, from 1 to 0 it is detached.
    if (shared.useCount.fetch_sub(1, std::memory_order_relaxed) - 1 > 0)
        return;
    shared.detach();
}

void forceReleaseSharedGLContext()
{
    auto& shared = GPUImageOpenGLESContext::sharedInstance();
    if (shared.useCount.exchange(0, std::memory_order_relaxed) == 0)
        return;
    shared.detach();
}

ScopedSharedGLContext::ScopedSharedGLContext()
{
    // Read before the use step raises the count, as the destructor decides by the value the outer
    // code had.
    countOnEntry = GPUImageOpenGLESContext::sharedInstance().getUseCount();
    active = useSharedGLContext();
}

ScopedSharedGLContext::~ScopedSharedGLContext()
{
    // Entered at 0 with three inner use steps left open, the count stands at 4 and is forced to 0.
    // Entered at 2 with the same three, it stands at 6 and drops to 5, and the context stays
    // current for the render around it.
    if (countOnEntry <= 0)
        forceReleaseSharedGLContext();
    else
        releaseSharedGLContext();
}

int32_t queryMaxTextureSize()
{
    GLint size = 0;
    if (useSharedGLContext())
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    releaseSharedGLContext();
    return int32_t(size);
}
