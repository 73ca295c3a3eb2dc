#pragma once

#include "widgets/controls/EditableNumber.h"
#include "widgets/controls/SxSlider.h"

// A labelled slider row with an editable whole number at its right end. The
// number shows the value (times 100 for ranges up to 1) and can be typed.
// The row keeps one listener, told only when a drag ends or a typed number is
// taken, never while the thumb moves; the bound value is written on every
// change as with any SxSlider.
class SxLabelSliderPro : public SxSlider, public EditableNumberCallback
{
public:
    // The main component, when given, is not used by the row itself.
    SxLabelSliderPro(const juce::String& name, juce::Component* mainComponent, const juce::String& labelText);
    ~SxLabelSliderPro() override;

    // Keeps this one listener (replacing any before it) instead of adding it
    // to the inner slider. Not owned.
    void addListener(juce::Slider::Listener* listener) override;

    virtual void setSliderValue(double value, juce::NotificationType notification);
    // The slider's range; the number's limits follow, in percent for a
    // maximum up to 1. The slider always moves continuously.
    virtual void setSliderRange(double minimum, double maximum, double interval);
    virtual void setNumberLimits(double minimum, double maximum, bool percent);
    // Shows the slider's value as a whole number (times 100 in percent mode).
    virtual void refreshNumber();

    void update() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void numberChanged(const juce::String& text, int clampedValue) override;
    void numberTextEntered(const juce::String& text, int clampedValue) override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    SxLabel* getLabel() const { return label; }
    EditableNumber* getNumber() const { return number; }
    bool isPercentMode() const { return percentMode; }
    // The number's background box, shown while the mouse is over the row.
    juce::Component* numberBox() const;

protected:
    void tellListener();

private:
    SxLabel* label = nullptr;          // child
    EditableNumber* number = nullptr;  // child
    int minimum = 0;
    int maximum = 1;
    bool percentMode = true;
    juce::Slider::Listener* listener = nullptr; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLabelSliderPro)
};
