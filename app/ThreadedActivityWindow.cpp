#include "app/ThreadedActivityWindow.h"

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/PresetFiles.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/RenderStopped.h"
#include "effects/layers/StaticImageLayer.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/PixelMemory.h"
#include "widgets/core/WidgetHost.h"

#include <new>
#include <utility>

ThreadedActivityWindow::ThreadedActivityWindow(GenericAppComponent& owner, const juce::String& text,
                                               int stopTimeoutMilliseconds)
    : juce::Thread("Activity Window"), owner(owner), overlay(std::make_unique<SxActivityContainer>()), message(text),
      stopTimeout(stopTimeoutMilliseconds)
{
    owner.hideActivityOverlay();
    if (owner.imageView != nullptr)
    {
        owner.imageView->addAndMakeVisible(*overlay);
        overlay->setCentreRelative(0.5f, 0.5f);
    }
    overlay->setMessage(message);
    WidgetHost::current().enterModalComponent(overlay.get(), true);
}

ThreadedActivityWindow::~ThreadedActivityWindow()
{
    stopTimer();
    stopThread(stopTimeout);
    closeOverlay();
}

void ThreadedActivityWindow::setInitialMessage(const juce::String& text)
{
    const juce::ScopedLock lock(messageLock);
    message = text;
}

void ThreadedActivityWindow::setStatusMessage(const juce::String& text)
{
    const juce::ScopedLock lock(messageLock);
    message = text;
}

bool ThreadedActivityWindow::launchThread(int priority)
{
    // Priorities count 0 (lowest) to 10; 5 is the framework's normal one.
    using P = juce::Thread::Priority;
    return startThread(priority >= 8   ? P::highest
                       : priority >= 6 ? P::high
                       : priority >= 4 ? P::normal
                       : priority >= 2 ? P::low
                                       : P::background);
}

bool ThreadedActivityWindow::launchThreadDefault()
{
    return startThread();
}

void ThreadedActivityWindow::runWithOverlay(int priority, std::function<void()> onFinished)
{
    finished = std::move(onFinished);
    if (!launchThread(priority))
        workerNotStarted();
    startTimer(50);
    overlay->startSpinning();
    const juce::ScopedLock lock(messageLock);
    overlay->setMessage(message);
}

void ThreadedActivityWindow::closeOverlay()
{
    if (overlay == nullptr || overlay->getParentComponent() == nullptr)
        return;
    overlay->stopSpinning();
    WidgetHost::current().exitModalComponent(overlay.get());
    overlay->setVisible(false);
    overlay->getParentComponent()->removeChildComponent(overlay.get());
}

void ThreadedActivityWindow::timerCallback()
{
    if (isThreadRunning())
    {
        const juce::ScopedLock lock(messageLock);
        overlay->setMessage(message);
        return;
    }
    stopTimer();
    closeOverlay();
    // Last: the caller may delete this window.
    if (auto done = std::move(finished))
        done();
}

RenderHiResActivityThread::RenderHiResActivityThread(GenericAppComponent& owner, const juce::String& text,
                                                     int stopTimeoutMilliseconds, bool reRender)
    : ThreadedActivityWindow(owner, text, stopTimeoutMilliseconds), ownerLayerManager(*owner.layerManager),
      reRenderPreview(reRender), workingImage(owner.workingImage), fullSizeImage(owner.fullSizeImage)
{
}

void RenderHiResActivityThread::scaleBack()
{
    // The same pair of images as the scale before the render, in the same
    // order: the layers map their data from the second size back to the first.
    if (auto* base = dynamic_cast<StaticImageLayer*>(ownerLayerManager.getLayer(0)))
        ownerLayerManager.scaleAllBackFromImage(workingImage.get(), base->sourceImage);
}

void RenderHiResActivityThread::workerNotStarted()
{
    // Nothing rendered: the layers go back to the working size at once.
    owner.fullResolutionResult.reset();
    owner.fullResolutionOutOfMemory = true;
    scaleBack();
}

void RenderHiResActivityThread::run()
{
    auto* base = dynamic_cast<StaticImageLayer*>(ownerLayerManager.getLayer(0));
    try
    {
        const PixelShortageThrows shortageEndsTheRender;
        owner.fullResolutionResult = ownerLayerManager.renderLayers(nullptr, false, true);
        // Read before the preview render below replaces them.
        owner.fullResolutionProblems = ownerLayerManager.getRenderProblems();
    }
    catch (const std::bad_alloc&)
    {
        // A photo too large for the memory at hand: the render gives up where
        // an image could not be had, and the GPU context it held is let go,
        // so that the window's next render can take it.
        forceReleaseSharedGLContext();
        owner.fullResolutionResult.reset();
        owner.fullResolutionOutOfMemory = true;
    }
    catch (const RenderStopped&)
    {
        // The program quits: the painting is not wanted, and it ends now
        // rather than after the whole painting was made.
        releaseGpuOfStoppedRender();
        owner.fullResolutionResult.reset();
    }
    scaleBack();
    if (reRenderPreview && !threadShouldExit())
    {
        ownerLayerManager.fullResolution = false;
        if (base != nullptr)
            base->sourceImage = workingImage.get();
        owner.displayedResult = ownerLayerManager.renderLayers(nullptr, false, false);
    }
}

SavePresetActivityWindow::SavePresetActivityWindow(GenericAppComponent& owner, const juce::String& name,
                                                   bool layersFlag, std::shared_ptr<const PresetContents> confirmed)
    : ThreadedActivityWindow(owner, "Saving Preset...", 10000), layers(layersFlag), presetName(name),
      contents(std::move(confirmed))
{
}

void SavePresetActivityWindow::workerNotStarted()
{
    notStarted = true;
}

void SavePresetActivityWindow::run()
{
    try
    {
        if (contents != nullptr)
            owner.writePresetContents(presetName, layers, *contents);
        else
            owner.writePresetFiles(presetName, layers);
    }
    catch (const RenderStopped&)
    {
        // Quitting while the preset's picture was made: no preset is written.
        releaseGpuOfStoppedRender();
    }
}
