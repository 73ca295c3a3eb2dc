#include "app/RenderThread.h"

#include "app/GenericAppComponent.h"
#include "effects/layers/RenderStopped.h"
#include "imaging/PixelMemory.h"

#include <new>

RenderThread::RenderThread(GenericAppComponent& owner, const PixelBox& region)
    : juce::Thread("Rendering..."), owner(owner), region(region), workingImage(owner.workingImage)
{
}

RenderThread::~RenderThread()
{
    stopThread(-1);
}

void RenderThread::run()
{
    // The layers keep their outputs; the message thread reads them after the
    // completion message arrives.
    try
    {
        // A buffer that cannot be had ends the render there, as at full size,
        // rather than leaving an image without pixels to draw into.
        const PixelShortageThrows shortageEndsTheRender;
        owner.layerManager->renderLayers(&region, false, false);
    }
    catch (const std::bad_alloc&)
    {
        releaseGpuOfStoppedRender();
        outOfMemory = true;
    }
    catch (const RenderStopped&)
    {
        // The window goes (the program quits): nothing waits for the picture.
        releaseGpuOfStoppedRender();
        return;
    }
    if (completionMessage != nullptr)
        completionMessage->post();
}

void RenderPreviewCompleteMessage::messageCallback()
{
    // A component destroyed meanwhile has joined and forgotten its thread.
    if (GenericAppComponent* main = getMainComponent())
        if (main->runningRenderThread == thread)
            main->previewRenderComplete();
}
