/*
 * Keeps a tool's selected state in step with its button images, its two listeners and the view,
 * and gives derived tools a two-finger zoom and pan. A triggered click goes to the frame, which is
 * asked to activate or drop the tool; setSelected then carries out the change. In a pinch, the
 * press stores the fingers' midpoint and distance, each drag applies the change since the last
 * step, and a release clears them.
 */
#include "effects/layers/SxTool.h"

#include "effects/layers/LayerHost.h"

#include <algorithm>
#include <cmath>

SxTool::SxTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
               const juce::Image& down)
    : HalfSizeImageButton(toolName), normalImage(normal), overImage(over), downImage(down)
{
    setName(toolName);
    toolUIComponent = std::make_unique<SxComponent>("toolUIComponent");
    toolUIComponent->setBounds("0, 0, left + parent.width, top + parent.height");
    showImages(false);
    // The owner decides when the tool's button is clicked (triggerClick).
    setInterceptsMouseClicks(false, false);
    addListener(this);
}

SxTool::~SxTool()
{
    toolStripListener = nullptr;
    removeListener(this);
    deleteAllChildren();
}

void SxTool::showImages(bool asSelected)
{
    // A selected tool shows its down image in every button state, so hovering does not make it
    // look unselected.
    const juce::Image& normal = asSelected ? downImage : normalImage;
    const juce::Image& over = asSelected ? downImage : overImage;
    setImages(false, true, true, normal, 1.0f, juce::Colours::transparentBlack, over, 1.0f,
              juce::Colours::transparentBlack, downImage, 1.0f, juce::Colours::transparentBlack);
}

void SxTool::setSelected(bool isNowSelected)
{
    const bool wasSelected = selected;
    // Set before the listeners are called, so isSelected() already gives them the new answer.
    selected = isNowSelected;
    if (toolStripListener != nullptr)
        toolStripListener->toolSelected(this, isNowSelected);
    if (ownerListener != nullptr)
        ownerListener->toolSelected(this, isNowSelected);
    showImages(isNowSelected);
    if (view == nullptr)
        return;
    // Only the tool the view still holds lets go; if another has taken over, clearing would switch
    // that one off.
    if (view->getCurrentTool() == this && wasSelected && !isNowSelected)
        view->setCurrentTool(nullptr);
    if (!isNowSelected)
        view->getViewComponent().setMouseCursor(juce::MouseCursor::NormalCursor);
}

void SxTool::refreshToolUI()
{
    for (juce::Component* child : toolUIComponent->getChildren())
        if (auto* updatable = dynamic_cast<SxUpdateComponent*>(child))
            updatable->update();
}

void SxTool::buttonClicked(juce::Button* button)
{
    if (button != this)
        return;
    LayerHost::current().activateTool(selected ? nullptr : this, false);
}

float SxTool::fitZoom(float share) const
{
    if (view == nullptr)
        return 0.0f;
    const SxPoint size = view->getImageSize();
    if (size.x <= 0.0f || size.y <= 0.0f)
        return 0.0f;
    const juce::Component& component = view->getViewComponent();
    // The tighter side decides: a 4000 by 2000 image in an 800 by 600 view gives min(0.2, 0.3) =
    // 0.2 for a share of 1.
    return std::min(float(component.getWidth()) * share / size.x, float(component.getHeight()) * share / size.y);
}

// The two-finger zoom below is live on touch-screen hosts only.

void SxTool::toolMouseDown(const SxPointer& pointer)
{
    (void)pointer;
    if (view == nullptr || !view->isTouchMode())
        return;
    pinching = false;
    const std::vector<SxPointer> pointers = view->getActivePointers();
    if (pointers.size() != 2)
        return;
    pinching = true;
    pinchMidpoint = (pointers[0].position + pointers[1].position) * 0.5f;
    pinchDistance = pointers[0].pressPosition.getDistanceFrom(pointers[1].pressPosition);
}

void SxTool::toolMouseDrag(const SxPointer& pointer)
{
    // Both fingers send drags, but only source 0 moves the zoom on, so one movement is not handled
    // twice.
    if (view == nullptr || !view->isTouchMode() || !pinching || pointer.source != 0)
        return;
    const std::vector<SxPointer> pointers = view->getActivePointers();
    if (pointers.size() != 2)
        return;
    const float distance = pointers[1].position.getDistanceFrom(pointers[0].position);
    // Fingers pressed on one spot give no scale to compare with yet.
    if (pinchDistance > 0.0f)
    {
        // The distance is relative to the last step because getZoom() already contains the earlier
        // ones. Fingers going from 100 to 200 apart at zoom 1 ask for 2; the same spread at zoom 2
        // asks for 4 and is held at 3. The lower limit is half the fit zoom.
        const float factor = distance / pinchDistance * view->getZoom();
        const float zoom = factor > 3.0f ? 3.0f : std::max(0.5f * fitZoom(1.0f), factor);
        view->zoomStepUpFrom(zoom, false);
    }
    pinchDistance = distance;

    const SxPoint midpoint = integerMidpoint(pointers[0], pointers[1]);
    // Pans by whole pixels only. The remainder that constrainPan writes back into step is not
    // used.
    SxPoint step{std::trunc(midpoint.x - pinchMidpoint.x), std::trunc(midpoint.y - pinchMidpoint.y)};
    view->constrainPan(step);
    pinchMidpoint = midpoint;
}

void SxTool::toolMouseUp(const SxPointer& pointer)
{
    (void)pointer;
    if (view == nullptr || !view->isTouchMode())
        return;
    // Lifting either finger ends the pinch; a new two-finger press has to start the next.
    pinching = false;
    pinchMidpoint = {};
    pinchDistance = 0.0f;
}
