/*
 * Provides a button that finds its images by name and a hold button that reports to the widget
 * host. The first loads once both names are known; the second updates its pressed flag around the
 * framework's own mouse handling and then calls controlChanged.
 */
#include "widgets/core/SxImageButton.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/WidgetHost.h"

SxImageButton::SxImageButton(const juce::String& name)
{
    setName(name);
}

SxImageButton::~SxImageButton()
{
    deleteAllChildren();
}

void SxImageButton::setNormalImageName(const juce::String& name)
{
    // The names may be set in either order; the first one set alone loads nothing.
    normalImageName = name;
    loadNamedImages();
}

void SxImageButton::setOverImageName(const juce::String& name)
{
    overImageName = name;
    loadNamedImages();
}

void SxImageButton::loadNamedImages()
{
    if (normalImageName.isEmpty() || overImageName.isEmpty())
        return;
    const juce::Image normal = loadInterfaceImage(normalImageName);
    const juce::Image over = loadInterfaceImage(overImageName);
    if (normal.isValid() && over.isValid())
        setSimpleImages(normal, over, over, false);
}

void SxImageButton::setSimpleImages(const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                                    bool preserveProportions)
{
    // Rescaling is on, so the half-size rule does not apply to these images. The hit threshold
    // stays at its default 0, so transparent pixels take clicks too.
    setImages(false, true, preserveProportions, normal, 1.0f, {}, over, 1.0f, {}, down, 1.0f, {});
}

SxOriginalButton::SxOriginalButton(const juce::String& name)
{
    setName(name);
}

SxOriginalButton::~SxOriginalButton()
{
    deleteAllChildren();
}

void SxOriginalButton::mouseExit(const juce::MouseEvent& e)
{
    HalfSizeImageButton::mouseExit(e);
    // Leaving does not clear pressed, so the host still sees the button as held; mouseUp clears
    // it.
    if (pressed && isEnabled())
        WidgetHost::current().controlChanged(this);
}

void SxOriginalButton::mouseDown(const juce::MouseEvent& e)
{
    HalfSizeImageButton::mouseDown(e);
    if (isEnabled())
    {
        // Set before the report, so that a handler reading it sees the new state.
        pressed = true;
        WidgetHost::current().controlChanged(this);
    }
}

void SxOriginalButton::mouseUp(const juce::MouseEvent& e)
{
    HalfSizeImageButton::mouseUp(e);
    if (isEnabled())
    {
        pressed = false;
        WidgetHost::current().controlChanged(this);
    }
}
