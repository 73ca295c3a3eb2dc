#pragma once

#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"
#include "widgets/core/SxActivityContainer.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

struct PresetContents;

class GenericAppComponent;
class LayerManager;

// Long work that the user waits for: a worker thread behind a modal busy
// overlay on the image view, whose text a 50 ms timer keeps up to date. The
// overlay's modal state is asynchronous: runWithOverlay returns at once and
// the window reports the end of the work in a callback on the message thread,
// so no nested message loop can lose the messages that finish it.
class ThreadedActivityWindow : public juce::Thread, private juce::Timer
{
public:
    ThreadedActivityWindow(GenericAppComponent& owner, const juce::String& message, int stopTimeoutMilliseconds);
    ~ThreadedActivityWindow() override;

    // Before the thread starts.
    void setInitialMessage(const juce::String& text);
    // From the worker thread.
    void setStatusMessage(const juce::String& text);
    juce::String getShownMessage() const { return overlay->getMessage(); }

    // Starts the worker with the priority and the overlay's spinner; once the
    // worker has ended and the overlay has left the modal state, onFinished
    // runs on the message thread (it may delete this window).
    void runWithOverlay(int priority, std::function<void()> onFinished);

    // Whether the worker started: a process short of memory has none left
    // for the thread's stack.
    virtual bool launchThread(int priority);
    virtual bool launchThreadDefault();

    SxActivityContainer& getOverlay() { return *overlay; }

protected:
    // On the message thread, in place of run, when the worker could not start.
    virtual void workerNotStarted() {}

    GenericAppComponent& owner;

private:
    void timerCallback() override;
    void closeOverlay();

    std::unique_ptr<SxActivityContainer> overlay;
    juce::String message;
    juce::CriticalSection messageLock;
    int stopTimeout;
    std::function<void()> finished;
};

// The full-size render before a save: renders the stack at full resolution
// into the main component's fullResolutionResult, then maps the layers' data
// back to the working image.
class RenderHiResActivityThread : public ThreadedActivityWindow
{
public:
    RenderHiResActivityThread(GenericAppComponent& owner, const juce::String& message, int stopTimeoutMilliseconds,
                              bool reRenderPreview);

    void run() override;

protected:
    void workerNotStarted() override;

private:
    void scaleBack();

public:
    LayerManager& ownerLayerManager;
    const bool reRenderPreview;
    // The two sizes of the photo the render works between, held by the
    // thread: it never reads the main component's members for them.
    const SxRef<SxImageRgbaBytes> workingImage;
    const SxRef<SxImageRgbaBytes> fullSizeImage;
};

// Writes a preset (with its thumbnail) behind "Saving Preset...".
class SavePresetActivityWindow : public ThreadedActivityWindow
{
public:
    SavePresetActivityWindow(GenericAppComponent& owner, const juce::String& presetName, bool layers,
                             std::shared_ptr<const PresetContents> contents);

    void run() override;

    const bool layers;
    const juce::String presetName;
    // No worker could be had (memory is short): nothing was written; read
    // once the overlay has gone.
    bool notStarted = false;
    // Taken when the name was confirmed; without them the worker takes them.
    const std::shared_ptr<const PresetContents> contents;

protected:
    void workerNotStarted() override;
};
