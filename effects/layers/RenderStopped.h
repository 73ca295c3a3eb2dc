#pragma once

#include "gpu/GPUImageOpenGLESContext.h"

#include <juce_core/juce_core.h>

#include <exception>

// A render on a framework thread that has been asked to end (the program
// quits while it paints at full size, or while previews render) stops at its
// next step instead of finishing a painting nobody will see. The thread that
// runs the render catches this and ends.
struct RenderStopped : std::exception
{
    const char* what() const noexcept override { return "the render was stopped"; }
};

// Throws RenderStopped when the framework thread running this has been asked
// to end; does nothing on any other thread.
inline void stopRenderIfAsked()
{
    if (juce::Thread::currentThreadShouldExit())
        throw RenderStopped();
}

// What a stopped render held of the GPU, let go on the render's own thread
// (a step stopped between two filters can leave the context current there,
// and no other thread could then take it).
inline void releaseGpuOfStoppedRender()
{
    if (GPUImageOpenGLESContext::sharedInstance().isCurrentOnThisThread())
        forceReleaseSharedGLContext();
}
