#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkComponent.h"

class SxLabel;

// A text button drawn as a rounded rectangle in given colours.
class SxRoundRectangleButton : public SxFrameworkButton<juce::Button>, public SxUpdateComponent
{
public:
    // The name is also the component ID. A label child named name + "label"
    // shows the text when it is not empty.
    SxRoundRectangleButton(const juce::String& name, const juce::String& text, const juce::String& tooltip,
                           int cornerRadius, SxArgbColor outline, SxArgbColor pressedOutline, SxArgbColor fill,
                           SxArgbColor pressedFill);
    ~SxRoundRectangleButton() override;

    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    SxLabel* textLabel = nullptr;
    juce::String text;
    int cornerRadius;
    SxArgbColor outlineColour, pressedOutlineColour, fillColour, pressedFillColour;
};

// The cyan text button: stretched from a left cap, a middle and a right cap.
class SxThreeImageButton : public SxFrameworkButton<juce::Button>, public SxUpdateComponent
{
public:
    // With alwaysActive the button shows its active slices while enabled.
    SxThreeImageButton(const juce::String& name, const juce::String& text, bool alwaysActive);
    ~SxThreeImageButton() override;

    void setEnabled(bool enabled) override;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    virtual SxLabel* getTextLabel() { return textLabel; }

    juce::Image leftImage, centerImage, rightImage;
    juce::Image leftActiveImage, centerActiveImage, rightActiveImage;
    bool highlighted = false;
    const bool alwaysActive;
    juce::String text;
    SxLabel* textLabel = nullptr;

private:
    void loadSlices();
};

// The cyan button with a right arrow at its right end.
class SxRightArrowThreeImageButton : public SxThreeImageButton
{
public:
    SxRightArrowThreeImageButton(const juce::String& name, const juce::String& text, bool alwaysActive);
    ~SxRightArrowThreeImageButton() override;

    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    juce::Image arrowImage, arrowDownImage;
};
