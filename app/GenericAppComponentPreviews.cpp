// The rendered preset previews: a background thread renders every effect
// preset of the strip from a corner of the photo and hands the pictures to
// the strip.

#include "app/GenericAppComponent.h"
#include "app/RenderPresetImagePreviewsThread.h"

void GenericAppComponent::startPresetPreviewThread()
{
    stopPresetPreviewThread();
    if (!rendersPresetPreviews())
        return;
    presetPreviewThread = RenderPresetImagePreviewsThread::create(*this);
    if (presetPreviewThread != nullptr)
        presetPreviewThread->startThread();
}

void GenericAppComponent::stopPresetPreviewThread()
{
    // Waits for the preview being rendered; the thread's messages that are
    // still on their way find it gone and do nothing.
    presetPreviewThread.reset();
}
