// The main component's canvas-tool and crop side: the pan tool in the top
// bar, the space bar that holds it, and the crop panel from the crop button
// to Apply, Escape or a click outside it.

#include "app/GenericAppComponent.h"

#include "app/GenericAppDocument.h"
#include "app/WorkingImageFit.h"
#include "imaging/SxImagePersistence.h"
#include "imaging/SxImageSampling.h"
#include "panels/CropController.h"
#include "panels/CropInsideComponent.h"
#include "panels/SxPanTool.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImages.h"

#include <algorithm>
#include <memory>

namespace
{
// Where loading keeps the photo as it came from the file.
const char* const uneditedPhotoFile = "origBeforeEdit.tmp";
} // namespace

// ---- pan tool --------------------------------------------------------------------------

SxTool* GenericAppComponent::getPanTool()
{
    return panTool;
}

void GenericAppComponent::addPanTool()
{
    if (panTool != nullptr)
        return;
    const bool alternate = usesAlternateTopBar();
    panTool = new SxPanTool("panTool", loadInterfaceImage(alternate ? "tool_move" : "tool_pan-clear"),
                            loadInterfaceImage(alternate ? "tool_move_active" : "tool_pan-hover"),
                            loadInterfaceImage(alternate ? "tool_move_active" : "tool_pan-down"));
    // In the top bar the tool is a child and goes with the others; the
    // alternate bar's tool strip only borrows it.
    if (alternate)
        detachedPanTool.reset(panTool);
    else
    {
        // A tool's button takes no clicks until its owner lets it; in the top
        // bar nothing else switches the pan tool on and off with the mouse.
        panTool->setInterceptsMouseClicks(true, false);
        addAndMakeVisible(panTool);
    }
    tools.push_back(panTool);
    panTool->setBounds("(parent.width - 256 - 130)/2 - 62 + 135 + 60, 1, left + 50, top + 30");
    panTool->addListener(this);
    panTool->setTooltip("Use this to move the image within the app.");
}

bool GenericAppComponent::handleTemporaryPan(bool isKeyDown)
{
    (void)isKeyDown;
    return applyTemporaryPan(juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey));
}

bool GenericAppComponent::applyTemporaryPan(bool spaceDown)
{
    if (spaceDown && dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) == nullptr)
    {
        if (panTool == nullptr || panTool->isSelected())
            return true;
        toolBeforeTemporaryPan = activeTool;
        activateTool(panTool, false);
        temporaryPan = true;
        return true;
    }
    if (!spaceDown && temporaryPan)
    {
        temporaryPan = false;
        // A tool deleted while the bar was held (its effect went) is not given back.
        SxTool* previous = toolBeforeTemporaryPan.getComponent();
        toolBeforeTemporaryPan = nullptr;
        if (previous != nullptr)
        {
            activateTool(previous, false);
            return true;
        }
    }
    return false;
}

// ---- crop ----------------------------------------------------------------------------

bool GenericAppComponent::handleCropControl(juce::Component* source)
{
    if (source == nullptr)
        return false;
    if (source == cropButton)
    {
        openCropPanel();
        return true;
    }
    if (cropPanel != nullptr && source == cropPanel->getApplyButton())
    {
        applyCrop();
        return true;
    }
    if (cropPanel != nullptr && source == cropPanel)
    {
        // Escape, or "Crop Image?" declined: the box closes, nothing is cut.
        if (cropCallOutBox != nullptr)
            cropCallOutBox->releaseAttemptWhenModal();
        return true;
    }
    if (cropCallOutBox != nullptr && source == cropCallOutBox)
    {
        closeCropPanel();
        return true;
    }
    return false;
}

void GenericAppComponent::keepUneditedPhoto()
{
    waitForUneditedPhoto();
    // A "-r" job never crops, and a batch job keeps no copy of its photo
    // once it ends (the copy is as large as the photo's pixels).
    if (!fullSizeImage || restartJobPending || restartJobRunning)
        return;
    // Below this size the write is quicker than starting a thread for it.
    constexpr int64_t pixelsWrittenOnAThread = 4 * 1024 * 1024;
    if (int64_t(fullSizeImage->width) * int64_t(fullSizeImage->height) < pixelsWrittenOnAThread)
    {
        writeTempFile(*fullSizeImage, uneditedPhotoFile);
        return;
    }
    // The thread holds its own reference: the photo is never changed in
    // place, only replaced, so it reads the pixels as they were loaded.
    uneditedPhotoWrite =
        std::async(std::launch::async, [photo = fullSizeImage] { writeTempFile(*photo, uneditedPhotoFile); });
}

void GenericAppComponent::waitForUneditedPhoto()
{
    if (uneditedPhotoWrite.valid())
        uneditedPhotoWrite.get();
}

void GenericAppComponent::openCropPanel()
{
    if (cropCallOutBox != nullptr)
        return;
    cropSourceImage.reset();
    waitForUneditedPhoto();
    SxRef<SxImageRgbaBytes> source = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes());
    if (!readTempFile(*source, uneditedPhotoFile, false) || source->width <= 0 || source->height <= 0)
    {
        showAlert("Cannot Crop Photo",
                  "The photo as it was loaded could not be read again. Open it once more to crop it.");
        return;
    }
    cropSourceImage = source;

    auto* panel = new CropController();
    panel->photo = cropSourceImage.get();
    panel->owner = this;
    panel->confirmsBeforeCropping = cropClearsLayers();
    const juce::Component* window = getTopLevelComponent();
    const int side = int(std::min(float(window->getWidth()) / 1.5f, float(window->getHeight()) / 1.5f));
    panel->setSize(side, side);
    panel->createControls();
    if (!lastCropRectangle.isEmpty())
        panel->setAspectMode(lastCropRectangle, lastCropAspectMode);
    cropPanel = panel;

    const juce::Rectangle<int> target = cropButton != nullptr
                                            ? getLocalArea(cropButton->getParentComponent(), cropButton->getBounds())
                                            : juce::Rectangle<int>(getWidth() / 2, 0, 1, 1);
    cropCallOutBox = new SxCallOutBox(*panel, target, this, false);
    cropCallOutBox->owner = this;
    enterModalComponent(cropCallOutBox, false);
    // Now that it shows, the panel can take the keys (Escape).
    panel->grabKeyboardFocus();
}

void GenericAppComponent::applyCrop()
{
    if (cropPanel == nullptr || !cropSourceImage)
        return;
    stopPresetPreviewThread();

    int mode = 0;
    PixelBox box = cropPanel->getCropRectangle(mode);
    box.left = std::max(box.left, 0.0f);
    box.top = std::max(box.top, 0.0f);
    box.right = std::min(box.right, 1.0f);
    box.bottom = std::min(box.bottom, 1.0f);
    lastCropRectangle = box;
    lastCropAspectMode = mode;

    const SxImageRgbaBytes& source = *cropSourceImage;
    const float ratio = mode == CropAspectMode::free ? 0.0f : cropPanel->getCropArea()->getAspectRatio();
    const juce::Rectangle<int> region = photoRegion(box, ratio, source.width, source.height);
    SxRef<SxImageRgbaBytes> cut;
    if (!region.isEmpty())
    {
        cut = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(region.getWidth(), region.getHeight()));
        blitFrom(*cut, source,
                 PixelBox(float(region.getX()), float(region.getY()), float(region.getRight() - 1),
                          float(region.getBottom() - 1)),
                 {0.0f, 0.0f});
    }

    // Closing the box releases the unedited copy and the panel.
    if (cropCallOutBox != nullptr)
        cropCallOutBox->releaseAttemptWhenModal();
    closeCropPanel();
    if (!cut)
        return; // nothing left to paint: the photo stays
    if (const juce::String reason = paintableSizeProblem(cut->width, cut->height, getSmallestPaintableSide());
        reason.isNotEmpty())
    {
        // A crop of a small photo can be a few pixels: the photo stays.
        showAlert("Cannot Crop Photo", "The cropped photo cannot be painted. " + reason);
        return;
    }
    fullSizeImage = cut;
    installLoadedImage(true);
}

void GenericAppComponent::closeCropPanel()
{
    cropSourceImage.reset();
    cropPanel = nullptr;
    if (cropCallOutBox == nullptr)
        return;
    // The box may be reporting from inside its own handler, or the panel
    // from inside its button's: they go once the handlers have returned.
    std::shared_ptr<SxCallOutBox> box(std::exchange(cropCallOutBox, nullptr),
                                      [](SxCallOutBox* b)
                                      {
                                          b->deleteAllChildren();
                                          delete b;
                                      });
    box->owner = nullptr;
    box->setVisible(false); // leaves the modal state if it had not
    if (juce::Component* parent = box->getParentComponent())
        parent->removeChildComponent(box.get());
    juce::MessageManager::callAsync([box] {});
}

void GenericAppComponent::forgetRememberedCrop()
{
    lastCropRectangle = PixelBox(0.0f, 0.0f, 0.0f, 0.0f);
    lastCropAspectMode = 0;
}
