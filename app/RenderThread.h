#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_events/juce_events.h>

class GenericAppComponent;
class RenderThread;

// Posted by a finished preview render to the message thread, where the main
// component shows the result, drops the busy overlay and deletes the thread.
class RenderPreviewCompleteMessage : public juce::CallbackMessage
{
public:
    explicit RenderPreviewCompleteMessage(RenderThread* thread) : thread(thread) {}
    void messageCallback() override;

    RenderThread* const thread;
};

// Renders the layer stack once for a preview, off the message thread. At most
// one runs at a time: the main component keeps the running one and drops
// render requests meanwhile.
class RenderThread : public juce::Thread
{
public:
    RenderThread(GenericAppComponent& owner, const PixelBox& region);
    ~RenderThread() override;

    void run() override;

    GenericAppComponent& owner;
    // Handed to the message queue when posted.
    juce::ReferenceCountedObjectPtr<RenderPreviewCompleteMessage> completionMessage;
    PixelBox region;
    // The photo the stack renders from stays alive until the thread has been
    // joined, whatever the message thread holds meanwhile.
    const SxRef<SxImageRgbaBytes> workingImage;
    // The render ended where a buffer could not be had; read after the join.
    bool outOfMemory = false;
};
