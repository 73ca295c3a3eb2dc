// The document of the main component: photos in (dialog, drop, command line),
// the working copy and the layer stack built on it, and the undo history.

#include "app/GenericAppComponent.h"

#include "algorithms/UnsharpMask.h"
#include "app/GenericAppDocument.h"
#include "app/MainComponentPresetHost.h"
#include "app/PhotoDecoding.h"
#include "app/SettingsKeys.h"
#include "app/WorkingImageFit.h"
#include "effects/layers/StaticImageLayer.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/PixelMemory.h"
#include "imaging/Resampling.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePersistence.h"
#include "imaging/SxImageSampling.h"
#include "panels/PresetManager.h"
#include "widgets/core/SxFileChooser.h"

#include <cstdio>
#include <utility>

namespace
{
// Endings a drop is accepted for (compared without a dot, ignoring case).
bool hasPhotoEnding(const juce::String& path, const juce::String& projectExtension)
{
    for (const char* ending : {"xqj", "JPG", "PNG", "JPEG", "TIF", "TIFF"})
        if (path.endsWithIgnoreCase(ending))
            return true;
    return projectExtension.isNotEmpty() && path.endsWithIgnoreCase(projectExtension);
}

// Where the photo open dialog starts: the folder of the last photo (the
// "ImagePath" setting), as a desktop's own dialog remembers it; the process's
// working folder means nothing to a painter.
juce::File photoDialogFolder(juce::PropertiesFile* settings)
{
    const juce::File last = settings != nullptr ? pathFromSettingsText(settings->getValue("ImagePath")) : juce::File();
    if (last != juce::File())
    {
        const juce::File folder = last.isDirectory() ? last : last.getParentDirectory();
        if (folder.isDirectory())
            return folder;
    }
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}
} // namespace

void GenericAppComponent::getPhoto()
{
    SxFileChooser chooser("Image Selection", photoDialogFolder(settings.get()), "*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    chooser.launchAsync(SxFileChooser::Purpose::openFile, false,
                        [this](const juce::Array<juce::File>& files)
                        {
                            // A cancelled dialog keeps the path of the last photo.
                            if (files.isEmpty())
                                return;
                            const juce::File chosen = files.getFirst();
                            if (chosen.existsAsFile())
                                openArrivedPhoto(chosen);
                            if (usesImageLocation && settings != nullptr)
                                settings->setValue("ImagePath", settingsTextOfPath(chosen));
                        });
}

bool GenericAppComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (isHostKind(1))
        return false;
    for (const juce::String& path : files)
        if (hasPhotoEnding(path, getProjectExtension()))
            return true;
    return false;
}

void GenericAppComponent::filesDropped(const juce::StringArray& files, int, int)
{
    // The first photo among the files (a text file dropped with a photo is
    // not a photo to open).
    for (const juce::String& path : files)
        if (hasPhotoEnding(path, getProjectExtension()))
        {
            openArrivedPhoto(juce::File(path));
            return;
        }
}

void GenericAppComponent::openArrivedPhoto(const juce::File& file)
{
    // Only the latest photo counts: the painter sees the last one handed in.
    arrivedPhoto = file;
    openArrivedPhotoWhenFree();
}

bool GenericAppComponent::isDocumentBusy() const
{
    // A modal component is a dialog, an alert, a panel or the busy overlay of
    // a render: the photo is opened once the painter has answered it. A
    // preset save stays busy past its dialog, which leaves the modal state at
    // Ok and is answered only after its closing slide.
    return runningRenderThread != nullptr || activityWindow != nullptr || fullResolutionWaiting || savesRunning > 0 ||
           restartJobRunning || restartJobPending || isPresetSaveRunning() ||
           juce::Component::getNumCurrentlyModalComponents() > 0;
}

void GenericAppComponent::openArrivedPhotoWhenFree()
{
    constexpr int arrivedPhotoTimer = 3010;
    if (arrivedPhoto == juce::File())
        return;
    // Ends of renders, saves and dialogs come by many roads: the timer looks
    // again until all of them are over.
    if (isDocumentBusy())
    {
        if (!isTimerRunning(arrivedPhotoTimer))
            startTimer(arrivedPhotoTimer, 50);
        return;
    }
    stopTimer(arrivedPhotoTimer);
    const juce::File file = std::exchange(arrivedPhoto, juce::File());
    loadImageFile(file, false);
}

void GenericAppComponent::reportLoadFailure(const juce::File& file, const juce::String& reason)
{
    const juce::String text = "\"" + file.getFileName() + "\" could not be opened. " + reason;
    if (restartJobRunning || restartJobPending)
    {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", getApplicationName().toRawUTF8(),
                     file.getFullPathName().toRawUTF8(), reason.toRawUTF8());
        return;
    }
    showAlert("Cannot Open Photo", text);
}

bool GenericAppComponent::loadImageFile(const juce::File& file, bool flag)
{
    (void)flag;
    stopPresetPreviewThread();

    // Decode into new images first: a file that cannot be read changes nothing.
    return installDecodedPhoto(file, decodePhotoFile(file));
}

bool GenericAppComponent::installDecodedPhoto(const juce::File& file, DecodedPhoto photo)
{
    if (!photo.image)
    {
        reportLoadFailure(file, photo.failureReason);
        return false;
    }
    // Refused before anything changes: its painting would be white.
    if (const juce::String reason =
            paintableSizeProblem(photo.image->width, photo.image->height, getSmallestPaintableSide());
        reason.isNotEmpty())
    {
        reportLoadFailure(file, reason);
        return false;
    }
    // The window's work on a photo takes as much again beside it: the copy
    // kept aside for undoing a crop, the working copies and the preview render
    // with their threads, and the window's own painting, which the framework
    // does not survive without. Where that room cannot be had the photo is
    // refused now, and its pixels go back, rather than the window running
    // short in the middle of its work. A "-r" job keeps no copy and paints no
    // window: its render ends with its own message where memory runs short.
    if (!restartJobPending && !restartJobRunning &&
        !pixelMemoryCanBeHad(size_t(photo.image->width) * size_t(photo.image->height) * 4))
    {
        photo.image.reset();
        releaseKeptPixelMemory();
        reportLoadFailure(file, "The photo is too large to paint with the memory available.");
        return false;
    }

    if (settings != nullptr)
    {
        settings->setValue("ImagePath", settingsTextOfPath(file));
        settings->setValue("freshProject", true);
        settings->setValue("freshProjectUndoCount", juce::String());
        settings->setValue("NeedsToLoadImagePath", juce::String());
    }
    currentImageFile = file;
    imageMetadata = photo.metadata;
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->setName(file.getFileName());
    imageResolution = photo.resolution;

    if (limitsImageToTextureSize())
    {
        const int limit = int(maxTextureSize);
        if (limit > 0 && (photo.image->width > limit || photo.image->height > limit))
        {
            const juce::Point<int> size = fitPhotoIntoWorkingBox(
                photo.image->width, photo.image->height, PixelBox(0.0f, 0.0f, float(limit - 1), float(limit - 1)));
            resizeInPlace(*photo.image, size.x, size.y, ResampleMode::automatic);
        }
    }

    fullSizeImage = photo.image;
    keepUneditedPhoto();
    forgetRememberedCrop();
    installLoadedImage(false);
    return true;
}

void GenericAppComponent::installLoadedImage(bool markFresh)
{
    if (!fullSizeImage)
        return;
    // Previews rendered from the previous photo would show it (the panel is
    // found as the preview thread finds it to hand them over).
    if (PresetManager* panel = findPresetManager())
        panel->clearPresets();
    if (markFresh && settings != nullptr)
        settings->setValue("freshProject", true);

    const juce::Point<int> size = workingImageSize(fullSizeImage->width, fullSizeImage->height, getWorkingImageSize(),
                                                   getSmallestPaintableSide());
    SxRef<SxImageRgbaBytes> working = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(size.x, size.y));
    resampleFrom(*working, *fullSizeImage,
                 PixelBox(0.0f, 0.0f, float(fullSizeImage->width - 1), float(fullSizeImage->height - 1)),
                 PixelBox(0.0f, 0.0f, float(size.x - 1), float(size.y - 1)),
                 usesHighQualityDownscale() ? ResampleMode::areaAverage : ResampleMode::bilinear);
    prepareWorkingCopy(*working);
    // The previous working image stays alive until the stack and the view
    // have let go of it.
    const SxRef<SxImageRgbaBytes> previous = workingImage;
    workingImage = working;

    if (isLayerMode())
    {
        // The stack starts again from the photo with the first style.
        activateTool(nullptr, false);
        dropLayerControlPanels();
        layerManager->removeLayers(true, true);
        auto photoLayer = std::make_unique<StaticImageLayer>();
        photoLayer->sourceImage = workingImage.get();
        layerManager->appendLayer(std::move(photoLayer));
        for (EffectCategory& category : effectCategories)
            for (Layer* effect : category.effects)
                effect->callback = this;
        displayedResult.reset();
        displayImage(workingImage.get());
        if (imageView != nullptr)
            imageView->zoomToFitFollowingLayout();
        resetToFirstEffect();
        undoHistory.clear();
        pushUndoState();
        if (!firstImageInstalled)
        {
            refreshAfterLoad();
            firstImageInstalled = true;
        }
        showNotificationAfterSaves();
        startTimer(3005, 100);
        return;
    }

    auto* base = dynamic_cast<StaticImageLayer*>(layerManager->getLayer(0));
    if (base == nullptr)
    {
        auto created = std::make_unique<StaticImageLayer>();
        base = created.get();
        layerManager->insertLayerAt(std::move(created), -1);
    }
    base->sourceImage = workingImage.get();
    for (EffectCategory& category : effectCategories)
        for (Layer* effect : category.effects)
        {
            effect->callback = this;
            effect->sourceImageChanged(workingImage.get(), markFresh);
        }
    if (Layer* effect = layerManager->getEffectLayer())
        effect->setNeedsRender(true);
    else
        showEffect(0, false);

    displayedResult.reset();
    displayImage(workingImage.get());
    if (imageView != nullptr)
        imageView->zoomToFitFollowingLayout();
    undoHistory.clear();
    pushUndoState();
    requestFullRender();

    if (!firstImageInstalled)
    {
        refreshAfterLoad();
        firstImageInstalled = true;
    }
    showNotificationAfterSaves();
    startTimer(3005, 100);
}

void GenericAppComponent::prepareWorkingCopy(SxImageRgbaBytes& working)
{
    // The host's selection at the working size, for the preview.
    hostSelectionPreview.reset();
    workingHostMask.reset();
    if (isHostKind(1) && hostMask && hostMask->width > 0 && hostMask->height > 0)
    {
        workingHostMask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(working.width, working.height));
        resampleFrom(*workingHostMask, *hostMask,
                     PixelBox(0.0f, 0.0f, float(hostMask->width - 1), float(hostMask->height - 1)),
                     PixelBox(0.0f, 0.0f, float(working.width - 1), float(working.height - 1)), ResampleMode::bilinear);
    }
    if (sharpensWorkingImage())
        unsharpMaskRgba(working, working, 0.65, 0.65);
}

void GenericAppComponent::showNotificationAfterSaves()
{
    if (settings != nullptr && settings->getIntValue("currentSaveCount_v2", 0) > 5)
        showPendingNotification();
}

void GenericAppComponent::resetToFirstEffect()
{
    showEffect(0, false);
    requestFullRender();
}

// ---- Undo ---------------------------------------------------------------------------

void GenericAppComponent::pushUndoState()
{
    if (!workingImage)
        return;
    SxPropertySet snapshot;
    LayerSettingsOptions options;
    if (isLayerMode())
    {
        layerManager->saveToPropertySet(snapshot, options);
        if (layerManager->getSelectedLayers().size() == 1)
            snapshot.setIntValue("ActiveUndoLayer", layerManager->getSelectedIndex());
    }
    else if (Layer* effect = layerManager->getEffectLayer())
    {
        effect->saveSettings(snapshot, options);
        snapshot.setStringValue("currentEffectName", effect->getDisplayName());
    }
    undoHistory.push(snapshot);

    if (settings != nullptr)
    {
        const int count = settings->getIntValue("freshProjectUndoCount", 0);
        settings->setValue("freshProjectUndoCount", count + 1);
        if (count >= 1)
            settings->setValue("freshProject", juce::String());
    }
}

void GenericAppComponent::undo()
{
    if (!workingImage)
        return;
    restoreUndoSnapshot(undoHistory.undo());
}

void GenericAppComponent::redo()
{
    if (!workingImage)
        return;
    restoreUndoSnapshot(undoHistory.redo());
}

void GenericAppComponent::restoreUndoSnapshot(SxPropertySet snapshot)
{
    if (snapshot.getAllProperties().size() == 0)
        return;
    const LayerSettingsOptions options;
    if (isLayerMode())
    {
        activateTool(nullptr, false);
        dropLayerControlPanels();
        layerManager->loadFromPropertySet(snapshot, this, options);
        if (layerPanel != nullptr)
        {
            layerPanel->update();
            layerPanel->scrollToSelected();
        }
        if (Layer* selected = layerManager->getSelectedLayer())
            layerSelectionChanged(selected);
        return;
    }
    const juce::String name = snapshot.getStringValue("currentEffectName");
    const EffectCategory& category = getCurrentCategory();
    int index = 0;
    for (size_t i = 0; i < category.effects.size(); ++i)
        if (category.effects[i]->getDisplayName() == name)
        {
            index = int(i);
            break;
        }
    showEffect(index, false);
    if (Layer* effect = layerManager->getEffectLayer())
        effect->loadSettings(snapshot, options);
    requestFullRender();
}
