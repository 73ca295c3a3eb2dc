#pragma once

#include "widgets/core/SxComponent.h"
#include "widgets/core/SxImageButton.h"

class SxLabel;

// The box of a check box: fitted images sit at the left edge instead of the
// centre, and images not scaled to fit are drawn at their full pixel size.
class SxCheckboxImageButton : public SxImageButton
{
public:
    using SxImageButton::SxImageButton;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// A check box: a box picture and a text label. Every click lands on the box,
// toggles it and tells the listener; setChecked tells nobody.
class SxCheckbox : public SxComponent, public juce::Button::Listener
{
public:
    SxCheckbox(const juce::String& name, const juce::String& text, SxControlChangedCallback* listener);
    ~SxCheckbox() override;

    bool isChecked() const;
    void setChecked(bool checked);
    // Width of the label text plus room for the box, at the present height.
    void fitWidthToText();

    void buttonClicked(juce::Button* button) override;
    void buttonStateChanged(juce::Button*) override {}

    SxCheckboxImageButton* getBox() const { return box; }
    SxLabel* getLabel() const { return label; }

private:
    juce::Image uncheckedImage, checkedImage;
    SxCheckboxImageButton* box;
    SxControlChangedCallback* listener;
    SxLabel* label;
};
