// The exchange with a host image editor's plug-in: its image in, the painting
// back in the host's own pixel layout, a stored action replayed. Standalone
// (host kind 0, this product) none of it runs.

#include "app/GenericAppComponent.h"

#include "app/GenericAppDocument.h"
#include "app/HostExchange.h"
#include "effects/layers/Layer.h"
#include "imaging/SxImageSampling.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxTextButtons.h"

#include <cstdio>

// Carries one image through a host run. openHostExchangeFiles takes only the header, for the
// category name and action size; loadHostImage later reads the pixels, and
// restoreEffectFromSettings then opens them for editing or replays a stored action and saves. The
// photo, selection mask and image record kept from reading are needed again by convertToHostPixels
// on the way back. writeHostExchangeResult writes the answer first and the completion file second,
// and a failure in the exchange ends the process through endHostRun.
bool GenericAppComponent::usesExchangeFiles() const
{
    return isHostKind(2) || isHostKind(9) || isHostKind(10);
}

// Does not return: std::_Exit ends the process without destructors or exit handlers. Callers rely
// on this and hold no recovery code after it.
void GenericAppComponent::endHostRun(const juce::String& reason)
{
    if (reason.isNotEmpty())
        std::fprintf(stderr, "%s: host exchange: %s\n", getApplicationName().toRawUTF8(), reason.toRawUTF8());
    std::fflush(stderr);
    std::_Exit(kHostExchangeExitCode);
}

// quit only asks the message loop to stop, so the caller still runs to its end and returns
// normally. It does not pass through systemRequestedQuit.
void GenericAppComponent::finishHostRun()
{
    // confirmQuit holds a host run open; the run itself is over now.
    if (juce::JUCEApplicationBase::getInstance() != nullptr)
        juce::JUCEApplicationBase::quit();
}

void GenericAppComponent::openHostExchangeFiles()
{
    if (!usesExchangeFiles())
        return;
    {
        // Nothing is read from the flag file; it only has to open. The mode r+b creates no file
        // and needs write access, so a missing or read-only one ends the run.
        ExchangeFile flag(flagExchangePath, "r+b");
        if (!flag.isOpen())
            return endHostRun("no flag file " + flagExchangePath);
    }
    ExchangeFile file(imageExchangePath, "r+b");
    if (!file.isOpen())
        return endHostRun("no image exchange file " + imageExchangePath);
    HostExchangeImage header;
    if (const juce::String reason = ::readHostExchangeImage(file, header, true); reason.isNotEmpty())
        return endHostRun(imageExchangePath + ": " + reason);
    // A nonzero actionDataSize marks a replay, and later steps such as showEffect test it to leave
    // out the interface work.
    categoryName = header.categoryName;
    actionDataSize = header.actionDataSize;
}

// Even a header-only call drops the images and masks held so far. The full read fills them again
// and goes on to restoreEffectFromSettings.
void GenericAppComponent::readHostExchangeImage(const juce::String& path, bool headerOnly)
{
    if (!isHostKind(1))
        return;
    forgetRememberedCrop();
    cropSourceImage.reset();
    fullSizeImage.reset();
    workingImage.reset();
    hostMask.reset();
    workingHostMask.reset();

    HostExchangeImage image;
    {
        ExchangeFile file(path, "r+b");
        if (!file.isOpen())
            return endHostRun("no image exchange file " + path);
        if (const juce::String reason = ::readHostExchangeImage(file, image, headerOnly); reason.isNotEmpty())
            return endHostRun(path + ": " + reason);
    }
    categoryName = image.categoryName;
    actionDataSize = image.actionDataSize;
    if (headerOnly)
        return;

    juce::String reason;
    SxRef<SxImageRgbaBytes> photo = hostPixelsToImage(image, reason);
    // The mask is tried only once the photo has converted, so reason still tells of the first
    // failure.
    SxRef<SxImageAlphaByte> mask = photo ? hostSelectionToMask(image, reason) : SxRef<SxImageAlphaByte>();
    if (!photo || !mask)
        return endHostRun(path + ": " + reason);
    hostImageRecord = image.record;
    hostMask = mask;
    fullSizeImage = photo;
    // Read once: the next file of this name is the program's answer.
    juce::File(path).deleteFile();
    // Comes last because a replayed action saves from within this call. The record, mask and photo
    // must be in place by then, and deleting the file any later could remove the answer written
    // under the same name.
    restoreEffectFromSettings();
}

void GenericAppComponent::loadHostImage()
{
    if (!isHostKind(1))
        return;
    if (usesExchangeFiles())
        readHostExchangeImage(imageExchangePath, false);
    // actionDataSize was set by the read just above. A replay goes straight back to the host, so
    // its view needs no fitting.
    if (actionDataSize == 0 && imageView != nullptr)
        imageView->zoomToFitFollowingLayout();
}

// With no stored action the photo is simply opened. Otherwise the settings are loaded from the
// action file and saved at once, either as a whole layer stack or onto the single effect they
// name.
void GenericAppComponent::restoreEffectFromSettings()
{
    if (actionDataSize == 0)
    {
        installLoadedImage(false);
        refreshAfterLoad();
        return;
    }
    // A replayed action: the stored settings on the named effect, then
    // straight back to the host.
    restartJobRunning = true;
    installLoadedImage(false);
    refreshAfterLoad();
    // The category must be current before the effect is looked up, since only the current category
    // is searched below. An unknown category name means the first one.
    if (!isLayerMode())
        categoryChosenByName(categoryName, 0, false);
    const SxPropertySet set = loadPropertySetFromFile(juce::File(actionDataExchangePath));
    if (isLayerMode())
    {
        layerManager->loadFromPropertySet(set, this, LayerSettingsOptions());
        layerManager->invalidateAll();
        savePhoto();
        return;
    }
    // This is the name createHostSettingsDocument stored. It is compared exactly, so a changed
    // display name leaves older actions without a match.
    const juce::String effectName = set.getStringValue("EffectName", {});
    const EffectCategory& category = getCurrentCategory();
    int index = -1;
    for (size_t i = 0; i < category.effects.size(); ++i)
        if (category.effects[i]->getDisplayName() == effectName)
        {
            index = int(i);
            break;
        }
    if (index < 0)
        return endHostRun("the stored action names no effect \"" + effectName + "\"; nothing was replayed");
    showEffect(index, false);
    // The settings go on after showEffect, which has put the effect into the stack. If the
    // category change already made it current, showEffect does nothing and the effect is still
    // found here.
    if (Layer* effect = layerManager->getEffectLayer())
        effect->loadSettings(set, LayerSettingsOptions());
    savePhoto();
}

bool GenericAppComponent::applyHostSelectionMask(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                                 const SxImageAlphaByte& mask)
{
    if (!isHostKind(1))
        return false;
    return blendHostSelection(result, source, mask);
}

// Changes painting in place when the selection is blended in. That step is skipped if the painting
// no longer has the photo's size, for example 400 x 300 against 800 x 600. An empty block tells
// the caller of failure.
juce::MemoryBlock GenericAppComponent::convertToHostPixels(SxImageRgbaBytes& painting)
{
    if (!isHostKind(1))
        return {};
    // The photo comes back where the host had selected nothing.
    if (hostMask && fullSizeImage && fullSizeImage->width == painting.width && fullSizeImage->height == painting.height)
    {
        // Works on a copy, because the resize happens in place and hostMask must keep the host's
        // own values for another save.
        SxRef<SxImageAlphaByte> mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(*hostMask));
        if (mask->width != painting.width || mask->height != painting.height)
            resizeInPlace(*mask, painting.width, painting.height, ResampleMode::bilinear);
        applyHostSelectionMask(painting, *fullSizeImage, *mask);
    }
    return imageToHostPixels(painting, hostImageRecord);
}

juce::String GenericAppComponent::createHostSettingsDocument()
{
    SxPropertySet set;
    if (isLayerMode())
        layerManager->saveToPropertySet(set, LayerSettingsOptions());
    else if (Layer* effect = layerManager->getEffectLayer())
    {
        effect->saveSettings(set, LayerSettingsOptions());
        // The layer stack is stored without this key; restoreEffectFromSettings asks for it only
        // outside layer mode.
        set.setStringValue("EffectName", effect->getDisplayName());
    }
    std::unique_ptr<juce::XmlElement> xml = createPlistXml(set);
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return xml->toString(format);
}

bool GenericAppComponent::writeHostExchangeResult(SxImageRgbaBytes& painting)
{
    // Converted before any file is touched, so a painting that does not fit the record leaves the
    // exchange files as they were.
    const juce::MemoryBlock pixels = convertToHostPixels(painting);
    if (pixels.isEmpty())
    {
        endHostRun("the painting does not match the host's image record");
        return false;
    }
    const juce::String document = createHostSettingsDocument();
    {
        // The mode r+b opens only an existing file. If an image file is still there, the
        // completion file beside it is stale and goes before the new answer is begun.
        ExchangeFile old(imageExchangePath, "r+b");
        if (old.isOpen())
        {
            old.close();
            juce::File(dataExchangePath).deleteFile();
        }
    }
    bool written = false;
    {
        ExchangeFile out(imageExchangePath, "w+b");
        // The order is the file's layout: application name, settings document, pixels. The chain
        // stops at the first failure, and the flush brings out write errors that buffering would
        // otherwise hide until the file closes.
        written = out.isOpen() && writeExchangeString(out, getApplicationName()) &&
                  writeExchangeString(out, document) && writeExchangeBlob(out, pixels.getData(), pixels.getSize()) &&
                  std::fflush(out.get()) == 0;
    }
    // The completion file says "done" only after a good write-back.
    if (!written)
    {
        endHostRun("the painting could not be written to " + imageExchangePath);
        return false;
    }
    juce::File(dataExchangePath).deleteFile();
    {
        ExchangeFile done(dataExchangePath, "w+b");
        // The flush is part of the test, so the run counts as finished only once the value has
        // left the buffer.
        if (!done.isOpen() || !writeExchangeInt(done, 32) || std::fflush(done.get()) != 0)
        {
            endHostRun("the completion file " + dataExchangePath + " could not be written");
            return false;
        }
    }
    finishHostRun();
    return true;
}

// Writes the painting over the current image file. Unlike the exchange, a failure here is reported
// and the run stays open, so the user can try again.
bool GenericAppComponent::writeHostFileResult(const SxImageRgbaBytes& painting)
{
    juce::String reason;
    bool written = writePhotoFile(painting, currentImageFile, reason);
    // Only kind 8 with a settings file set stores the settings too, and only after the photo
    // itself was written.
    if (written && isHostKind(8) && storedPresetFile != juce::File())
    {
        SxPropertySet set;
        if (isLayerMode())
            layerManager->saveToPropertySet(set, LayerSettingsOptions());
        else if (Layer* effect = layerManager->getEffectLayer())
            effect->saveSettings(set, LayerSettingsOptions());
        juce::MemoryOutputStream bytes;
        // The four characters go out without a terminating zero, directly followed by the property
        // set.
        bytes.write("VER2", 4);
        set.writeToStream(bytes);
        // The data goes through a temporary file that then replaces the target, so a failed write
        // does not leave a half-written settings file.
        written = storedPresetFile.replaceWithData(bytes.getData(), bytes.getDataSize());
        if (!written)
            reason = "the settings file could not be written";
    }
    if (!written)
    {
        reportSaveFailure(currentImageFile, reason);
        return false;
    }
    finishHostRun();
    return true;
}

void GenericAppComponent::setupPhotosHostMode()
{
    // With this kind getHostDisplayName answers "Photos", and writeHostFileResult also stores the
    // settings file.
    hostKind = 8;
    auto* button = new SxRoundRectangleButton("savePhotoButton", "Apply to Photo", {}, 0,
                                              SxArgbColor(255, 0x4f, 0xc3, 0xd4), SxArgbColor(255, 0x81, 0x81, 0x81),
                                              SxArgbColor(255, 0x27, 0x27, 0x27), SxArgbColor(255, 0x31, 0x31, 0x31));
    addAndMakeVisible(button);
    // The button spans 15 to 145 across and 5 to 29 down, which fits within the top bar's height
    // of 33.
    SxBounds::apply(*button, "15, 5, left + 130, top + 24");
    // Its clicks go by its name, as the top bar's save button's do.
    button->addListener(this);
    button->setTooltip("Apply your image back to Photos.");
    photosApplyButton = button;
}
