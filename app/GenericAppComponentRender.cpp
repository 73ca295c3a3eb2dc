// Render requests, the preview render thread, the busy overlay and the
// full-size render before a save.

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/HostExchange.h"
#include "app/RenderThread.h"
#include "app/ThreadedActivityWindow.h"
#include "effects/layers/StaticImageLayer.h"
#include "widgets/core/WidgetHost.h"

#include <utility>

void GenericAppComponent::requestFullRender()
{
    renderRequested(true, nullptr);
}

bool GenericAppComponent::shouldShowRenderOverlay()
{
    if (!suppressNextRenderOverlay)
        return true;
    suppressNextRenderOverlay = false;
    return false;
}

void GenericAppComponent::renderRequested(bool showOverlay, const PixelBox* region)
{
    if (!workingImage)
        return;
    const PixelBox imageBox(0.0f, 0.0f, float(workingImage->width - 1), float(workingImage->height - 1));
    PixelBox renderRegion = region != nullptr ? *region : imageBox;
    renderRegion.clipTo(imageBox);

    // One render at a time; what this request marked is picked up when the
    // running one completes.
    if (restartJobRunning || runningRenderThread != nullptr)
        return;
    // A full-size render (or another background job) has the stack: a preview
    // render now would draw into the images it rescales and swaps. The
    // request is made again once the job is over.
    if (activityWindow != nullptr)
    {
        renderDeferred = true;
        return;
    }

    renderInProgress = true;
    if (imageView != nullptr)
        imageView->repaint();

    const bool overlayShown = shouldShowRenderOverlay();
    showActivityOverlay("Rendering...", true, overlayShown && showOverlay);
    if (!activityOverlay->isCurrentlyModal())
    {
        if (overlayShown)
            WidgetHost::current().enterModalComponent(activityOverlay.get(), true);
        else
            activityOverlay->enterModalState(false);
    }

    if (imageView != nullptr && imageView->getImage() != nullptr)
        shownBeforeRender = imageView->getImage()->clone();
    layerManager->fullResolution = false;
    runningRenderThread = new RenderThread(*this, renderRegion);
    runningRenderThread->completionMessage = new RenderPreviewCompleteMessage(runningRenderThread);
    // A process short of memory may have none left for the thread's stack:
    // the render ends as one that ran out of memory.
    if (!runningRenderThread->startThread())
    {
        runningRenderThread->outOfMemory = true;
        runningRenderThread->completionMessage->post();
    }
}

void GenericAppComponent::previewRenderComplete()
{
    // A render that could not get its brushes, canvas or finish leaves the
    // view with the last good picture and is rendered again next time.
    const bool outOfMemory = runningRenderThread->outOfMemory;
    const juce::StringArray problems = layerManager->getRenderProblems();
    if (problems.isEmpty() && !outOfMemory)
        renderNow();
    else
    {
        // A render that ran out of memory stopped in some layer, which keeps a
        // part-drawn image: every layer renders again next time.
        for (int i = 1; i < layerManager->getLayerCount(); ++i)
            if (Layer* layer = layerManager->getLayer(i); outOfMemory || !layer->getRenderProblems().isEmpty())
                layer->setNeedsRender(true);
        // The render drew into the image the view showed: the copy taken
        // before it is shown again, pixel for pixel (the view's premultiplied
        // picture would not convert back exactly).
        if (shownBeforeRender)
        {
            displayedResult = shownBeforeRender;
            displayImage(displayedResult.get());
        }
    }
    shownBeforeRender.reset();
    if (activityOverlay != nullptr)
        WidgetHost::current().exitModalComponent(activityOverlay.get());
    hideActivityOverlay();
    renderInProgress = false;
    std::unique_ptr<RenderThread> finished(runningRenderThread);
    finished->stopThread(-1);
    finished.reset();
    runningRenderThread = nullptr;
    renderFinished();
    if (outOfMemory)
        showAlert("Cannot Paint",
                  "The photo is too large to paint with the memory available. The last picture is kept.");
    else if (!problems.isEmpty())
        showAlert("Cannot Paint",
                  "The painting could not be made: " + problems.joinIntoString("; ") + ". The last picture is kept.");
    // A save that came while the preview was rendering starts now.
    if (std::function<void(SxRef<SxImageRgbaBytes>)> waiting = std::exchange(fullResolutionWaiting, {}))
        renderFullResolution(std::move(waiting));
    keysTypedAhead.workEnded();
}

void GenericAppComponent::renderDeferredRequest()
{
    if (!std::exchange(renderDeferred, false) || layerManager == nullptr)
        return;
    // The job may have rendered the changed layers at another size and put
    // the earlier preview back: all of them render again.
    layerManager->invalidateAll();
    renderRequested(true, nullptr);
}

void GenericAppComponent::renderNow()
{
    layerManager->fullResolution = false;
    displayedResult = withHostSelection(layerManager->renderLayers(nullptr, false, false), nullptr);
    displayImage(displayedResult.get());
}

void GenericAppComponent::renderRegionNow(const PixelBox& region, bool callerFlag)
{
    if (runningRenderThread != nullptr)
        return;
    layerManager->fullResolution = false;
    displayedResult = withHostSelection(layerManager->renderLayers(&region, callerFlag, false), &region);
    // In a host the view may still hold the painting itself rather than its blend.
    if (imageView != nullptr && imageView->getImage() != displayedResult.get())
        displayImage(displayedResult.get());
    if (imageView != nullptr)
        imageView->refreshRegion(region);
}

SxRef<SxImageRgbaBytes> GenericAppComponent::withHostSelection(const SxRef<SxImageRgbaBytes>& painting,
                                                               const PixelBox* region)
{
    if (!usesExchangeFiles() || !painting || !workingImage || !workingHostMask ||
        painting->width != workingImage->width || painting->height != workingImage->height ||
        workingHostMask->width != workingImage->width || workingHostMask->height != workingImage->height)
        return painting;
    const PixelBox whole(0.0f, 0.0f, float(workingImage->width - 1), float(workingImage->height - 1));
    PixelBox box = whole;
    if (region != nullptr && hostSelectionPreview && hostSelectionPreview->width == painting->width &&
        hostSelectionPreview->height == painting->height)
    {
        box = *region;
        box.clipTo(whole);
    }
    else
        hostSelectionPreview = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(painting->width, painting->height));
    blendHostSelectionInto(*hostSelectionPreview, *painting, *workingImage, *workingHostMask, box);
    return hostSelectionPreview;
}

void GenericAppComponent::renderFinished()
{
    // The Photos host applies its stored settings once after the first render.
    if (hostKind == 8 && !storedPresetApplied)
    {
        storedPresetApplied = true;
        startTimer(304, 100);
    }
}

float GenericAppComponent::getPreviewScale()
{
    if (!fullSizeImage)
        return 1.0f;
    const auto* base = dynamic_cast<StaticImageLayer*>(layerManager->getLayer(0));
    if (base == nullptr || base->sourceImage == nullptr)
        return 1.0f;
    return float(std::max(base->sourceImage->width, base->sourceImage->height)) / 1024.0f;
}

void GenericAppComponent::displayImage(SxImageRgbaBytes* image)
{
    if (imageView != nullptr)
        imageView->setImage(image);
}

void GenericAppComponent::refreshAfterLoad()
{
    enableControls();
    if (isShowing())
        grabKeyboardFocus();
    if (imageView != nullptr)
        imageView->repaint();
}

void GenericAppComponent::showActivityOverlay(const juce::String& message, bool spinning, bool show)
{
    if (activityOverlay == nullptr)
    {
        activityOverlay = std::make_unique<SxActivityContainer>();
        if (show && imageView != nullptr)
            imageView->addAndMakeVisible(*activityOverlay);
    }
    if (!show)
        return;
    if (imageView != nullptr && activityOverlay->getParentComponent() == nullptr)
        imageView->addAndMakeVisible(*activityOverlay);
    activityOverlay->setCentreRelative(0.5f, 0.5f);
    activityOverlay->setMessage(message);
    activityOverlay->setSpinnerVariant(!spinning);
    if (spinning)
        activityOverlay->startSpinning();
}

void GenericAppComponent::hideActivityOverlay()
{
    if (activityOverlay == nullptr)
        return;
    if (activityOverlay->isCurrentlyModal())
        activityOverlay->exitModalState(0);
    if (auto* parent = activityOverlay->getParentComponent())
        parent->removeChildComponent(activityOverlay.get());
    activityOverlay.reset();
}

void GenericAppComponent::renderFullResolution(std::function<void(SxRef<SxImageRgbaBytes>)> done)
{
    auto* base = dynamic_cast<StaticImageLayer*>(layerManager->getLayer(0));
    Layer* effect = layerManager->getEffectLayer();
    if (!fullSizeImage || !workingImage || base == nullptr || activityWindow != nullptr || fullResolutionWaiting)
    {
        done({});
        return;
    }
    // The full-size render rescales the layers that a running preview render
    // draws into: it waits for that render's completion.
    if (runningRenderThread != nullptr)
    {
        fullResolutionWaiting = std::move(done);
        return;
    }

    // The view keeps showing the preview while the stack works at full size.
    renderInProgress = true;
    SxRef<SxImageRgbaBytes> previewCopy;
    if (imageView != nullptr)
    {
        imageView->setToolsSuppressed(true);
        if (SxImageRgbaBytes* shown = imageView->getImage())
        {
            previewCopy = shown->clone();
            imageView->setImage(previewCopy.get());
        }
        imageView->repaint();
    }

    layerManager->fullResolution = true;
    SxImageRgbaBytes* prepared =
        effect != nullptr ? effect->prepareSourceImage(fullSizeImage.get()) : fullSizeImage.get();
    base->sourceImage = prepared;
    layerManager->scaleAllToImage(workingImage.get(), prepared);

    const bool reRender = keepsFullResolutionResult() || isLayerMode();
    auto window = std::make_unique<RenderHiResActivityThread>(*this, "Rendering...", 10000, reRender);
    window->setInitialMessage("Saving...");
    fullResolutionResult.reset();
    fullResolutionProblems.clear();
    fullResolutionOutOfMemory = false;
    activityWindow = std::move(window);
    activityWindow->runWithOverlay(
        5,
        [this, prepared, reRender, previewCopy, done = std::move(done)]
        {
            if (prepared != fullSizeImage.get())
                delete prepared;
            if (imageView != nullptr)
                imageView->setToolsSuppressed(false);
            auto* baseLayer = dynamic_cast<StaticImageLayer*>(layerManager->getLayer(0));
            if (!reRender)
            {
                // The preview the view kept stands for the effect's output: no new render.
                layerManager->fullResolution = false;
                if (baseLayer != nullptr)
                    baseLayer->sourceImage = workingImage.get();
                if (Layer* current = layerManager->getEffectLayer(); current != nullptr && previewCopy)
                {
                    current->outputImage = previewCopy;
                    displayedResult = previewCopy;
                }
                if (imageView != nullptr)
                    imageView->setSubstituteImage(nullptr);
            }
            else
                displayImage(displayedResult.get());
            renderInProgress = false;
            renderFinished();
            SxRef<SxImageRgbaBytes> result = std::move(fullResolutionResult);
            // A render without its brushes, canvas or finish is no painting:
            // nothing is saved or handed back.
            if (!fullResolutionProblems.isEmpty())
                result.reset();
            // Deleted on leaving: this runs last in the window's own timer callback.
            const std::unique_ptr<ThreadedActivityWindow> finishedWindow = std::move(activityWindow);
            renderDeferredRequest();
            done(result);
            keysTypedAhead.workEnded();
        });
}
