/*
 * Builds the crop panel and passes what the user does to its owner. The crop area holds the
 * rectangle and the shape; the panel forwards the chosen segment to it and reads both back when
 * asked. The owner learns the outcome through controlChanged: the Apply button as the control
 * means crop, the panel itself means cancel. photoRegion then turns fractions of the photo into
 * whole pixels.
 */
#include "panels/CropController.h"

#include "panels/CancelCropDialogMessage.h"
#include "panels/CropInsideComponent.h"
#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxScrollingSegmentController.h"
#include "widgets/core/WidgetHost.h"
#include "widgets/core/WindowOwner.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour labelColour(250, 250, 250);
} // namespace

CropController::CropController() : SxComponent(juce::String())
{
}

CropController::~CropController()
{
    // The controls are created with new and kept as plain pointers, so the panel has to delete
    // them as its children.
    deleteAllChildren();
}

void CropController::createControls()
{
    // Added first so that it lies behind the controls added after it.
    auto* background = new ColorComponent();
    background->colour = juce::Colour(32, 32, 32);
    background->setOpaque(true);
    addAndMakeVisible(background);
    // Added before its bounds are set, since the expression refers to the parent; the other
    // controls follow the same order.
    background->setBounds("0, 0, left + parent.width, top+parent.height");

    auto* titleBar = new SxColorComponent();
    titleBar->setColor(SxArgbColor(255, 72, 72, 72));
    addAndMakeVisible(titleBar);
    titleBar->setBounds("0, 0, left + parent.width, top + 26");

    auto* title = new SxLabel("presetEffectTitleLabel", "Crop");
    title->setFont(juce::Font(14.0f));
    title->setColour(juce::Label::textColourId, labelColour);
    title->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(title);
    title->setBounds("(parent.width / 2) - (width / 2), 3, left + 190, top + 23");

    auto* apply = new SxImageButton("applyButton");
    const juce::Image normal = loadInterfaceImage("crop_apply");
    apply->setSimpleImages(normal, normal, loadInterfaceImage("crop_apply-down"), true);
    addAndMakeVisible(apply);
    apply->setBounds("(parent.width / 2) - (width / 2), parent.height - 31 - 10 + 1, left + 92, top + 31");
    apply->addListener(this);
    applyButton = apply;
    auto* applyLabel = new SxLabel("cancelImageListLabel", "Apply");
    applyLabel->setFont(juce::Font(12.0f));
    applyLabel->setColour(juce::Label::textColourId, labelColour);
    applyLabel->setJustificationType(juce::Justification::centred);
    // Lets clicks on the text through to the button under it.
    applyLabel->setInterceptsMouseClicks(false, false);
    apply->addAndMakeVisible(applyLabel);
    applyLabel->setBounds(juce::Rectangle<int>(190, 23).withCentre(apply->getLocalBounds().getCentre()));

    aspectBar = new SxScrollingSegmentController(false);
    aspectBar->segmentWidth = 100;
    aspectBar->callback = this;
    addAndMakeVisible(aspectBar);
    aspectBar->setBounds("0, parent.height - 76, left + parent.width, top + 27");
    // segmentSelected passes the segment's index on as the aspect mode, so the order of the
    // segments must follow the mode values.
    aspectBar->addSegment("Custom");
    aspectBar->addSegment("Square");
    aspectBar->rebuildSegments();
    aspectBar->setEnabled(true);

    cropArea = new CropInsideComponent();
    cropArea->controller = this;
    cropArea->setOpaque(false);
    addAndMakeVisible(cropArea);
    // Starts just below the title bar of 26 and ends at parent.height - 79, three units above the
    // aspect bar. In a panel 500 high that is 27 to 421, with the bar at 424.
    cropArea->setBounds("4, 27, left+parent.width - 8, top + parent.height - (79 + 27)");

    // Escape must reach the panel.
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    // Has to come last: it needs the area's size, its controller and the photo.
    cropArea->resetToImage();
}

void CropController::setAspectMode(const PixelBox& rectangle, int mode)
{
    if (aspectBar != nullptr)
        aspectBar->setSelectedSegment(mode);
    if (cropArea == nullptr)
        return;
    // The mode goes first because it may place a centred rectangle of its own, which the next call
    // replaces.
    cropArea->setAspectMode(mode);
    cropArea->setNormalisedRectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom);
}

PixelBox CropController::getCropRectangle(int& mode) const
{
    // Before createControls there is no crop area, and the answer is the whole photo in free
    // shape.
    if (cropArea == nullptr)
    {
        mode = CropAspectMode::free;
        return PixelBox(0.0f, 0.0f, 1.0f, 1.0f);
    }
    mode = cropArea->getAspectMode();
    return cropArea->getNormalisedRectangle();
}

void CropController::segmentSelected(int segmentIndex, juce::Component* control)
{
    if (control == aspectBar && cropArea != nullptr)
        cropArea->setAspectMode(segmentIndex);
}

void CropController::buttonClicked(juce::Button* button)
{
    if (button != applyButton || owner == nullptr)
        return;
    if (!confirmsBeforeCropping)
    {
        owner->controlChanged(applyButton);
        return;
    }
    // Asked in the program's own window, answered later: the panel may be
    // gone by then.
    auto* alert =
        new juce::AlertWindow("Crop Image?", "This will clear your layers back to the defaults",
                              juce::MessageBoxIconType::QuestionIcon, WidgetHost::current().getMainComponent());
    alert->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    alert->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    alert->setDescription("This will clear your layers back to the defaults");
    juce::Component::SafePointer<CropController> panel(this);
    tieToOwnerWindow(*alert);
    // Returns at once; the answer arrives in the callback. The last argument has the alert deleted
    // when it is dismissed.
    alert->enterModalState(true,
                           juce::ModalCallbackFunction::create(
                               [panel](int answer)
                               {
                                   // The pointer turns null when the panel is deleted, and the
                                   // owner is tested afresh because it may have been cleared while
                                   // the question was open.
                                   if (panel == nullptr || panel->owner == nullptr)
                                       return;
                                   // Only the OK button returns 1, so any other way of closing the
                                   // alert counts as a cancel.
                                   if (answer == 1)
                                       panel->owner->controlChanged(panel->applyButton);
                                   else
                                       panel->reportCancel();
                               }),
                           true);
}

void CropController::reportCancel()
{
    if (owner != nullptr)
        owner->controlChanged(this);
}

// Other keys return false and so travel on to the parent. Escape posts a message and does not call
// the owner directly, because the owner may delete the panel in response while this method is
// still running.
bool CropController::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    (new CancelCropDialogMessage(owner, this))->post();
    return true;
}

juce::Rectangle<int> photoRegion(const PixelBox& rectangle, float ratio, int photoWidth, int photoHeight)
{
    // Corner and size are both cut down to whole pixels, so a rectangle within 0..1 cannot reach
    // past the photo.
    int left = int(float(photoWidth) * rectangle.left), top = int(float(photoHeight) * rectangle.top);
    int width = int(float(photoWidth) * (rectangle.right - rectangle.left));
    int height = int((rectangle.bottom - rectangle.top) * float(photoHeight));
    if (width <= 0 || height <= 0)
        return {};
    if (ratio > 0.0f)
    {
        // For ratio 1.5 a region of 300 by 190 is too wide, as 190 * 1.5 = 285: the width becomes
        // 285 and left moves by 7. For ratio 1 a region of 300 by 303 is too tall: the height
        // becomes 300 and top moves by 1. The lower limit of 1 keeps a very thin region from
        // vanishing.
        if (float(width) > float(height) * ratio)
        {
            const int exact = std::max(1, int(std::lround(float(height) * ratio)));
            left += (width - exact) / 2;
            width = exact;
        }
        else
        {
            const int exact = std::max(1, int(std::lround(float(width) / ratio)));
            top += (height - exact) / 2;
            height = exact;
        }
    }
    return {left, top, width, height};
}
