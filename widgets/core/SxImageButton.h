#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkImages.h"

// A named image button (drawn at half the images' pixel size).
class SxImageButton : public HalfSizeImageButton, public SxUpdateComponent
{
public:
    explicit SxImageButton(const juce::String& name = {});
    ~SxImageButton() override;

    void setNormalImageName(const juce::String& name);
    void setOverImageName(const juce::String& name);

    // With both names set and both images found: the first is the normal
    // image, the second the mouse-over and pressed image, scaled with the
    // button without keeping proportions. Otherwise nothing changes.
    void loadNamedImages();

    // The images as the program's buttons mostly set them: opacity 1, no
    // overlays, no resizing, rescaled with the button.
    void setSimpleImages(const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                         bool preserveProportions);

    juce::String normalImageName, overImageName;
};

// A press-and-hold button that reports press, release and leaving to the main
// component (which shows the original photo while it is held).
class SxOriginalButton : public HalfSizeImageButton, public SxUpdateComponent
{
public:
    explicit SxOriginalButton(const juce::String& name = {});
    ~SxOriginalButton() override;

    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool pressed = false;
};
