#pragma once

#include "widgets/controls/SxSliderLookAndFeel.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxOpensOnOthers.h"

#include <cstdint>

// A framework slider bound by pointer to one value of its owner's model, a
// float or a byte. A user change writes the model first and only then tells
// the listeners; loadBoundValue() re-reads the model and tells nobody.
class SxSliderBase : public SxFrameworkComponent<juce::Slider>, public SxOpensOnOthers
{
public:
    explicit SxSliderBase(const juce::String& name);
    ~SxSliderBase() override;

    // Binding a byte clears a float binding; binding a float keeps a byte
    // binding, so both are bound only when the byte comes first.
    void bindFloatValue(float* value) { boundFloat = value; }
    void bindByteValue(uint8_t* value)
    {
        boundByte = value;
        boundFloat = nullptr;
    }
    float* getBoundFloat() const { return boundFloat; }
    uint8_t* getBoundByte() const { return boundByte; }

    // Shows the model's value without a change notification; nothing when
    // unbound.
    void loadBoundValue();

    void valueChanged() override;
    double getValueFromText(const juce::String& text) override;
    juce::String getTextFromValue(double value) override;

    // Puts the look the slider was made with back, then enables or disables.
    virtual void setSliderEnabled(bool enabled);

    // Makes the look the slider is drawn with and returns to; the caller keeps
    // it alive for as long as the slider lives.
    void installLook(juce::LookAndFeel* look)
    {
        sharedLook = look;
        setLookAndFeel(look);
    }

    // The value pop-up of a held thumb lies on the component given as its
    // parent, which deletes its children when it goes; the framework's slider
    // owns the pop-up and deletes it with itself. Taken off that component,
    // the pop-up is deleted once, by the slider.
    void closeWhatItOpened() override;

protected:
    juce::LookAndFeel* sharedLook = nullptr; // not owned

private:
    float* boundFloat = nullptr;  // not owned
    uint8_t* boundByte = nullptr; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxSliderBase)
};

// A slider row: one inner SxSliderBase carrying the row's name, from 0 to 1
// in steps of 0.01, reporting only when the mouse is released, with a value
// pop-up instead of a text box. The pop-up parent may be null: the main
// component then shows it.
class SxSlider : public SxComponent, public juce::Slider::Listener
{
public:
    SxSlider(const juce::String& name, juce::Component* popupParent);
    ~SxSlider() override;

    void bindValue(float* value) { slider->bindFloatValue(value); }

    virtual void addListener(juce::Slider::Listener* listener);
    virtual void setSliderEnabled(bool enabled);
    void update() override;

    SxSliderBase* getSlider() const { return slider; }

    // The row registers itself on its slider and ignores what it hears.
    void sliderValueChanged(juce::Slider*) override {}

protected:
    SxSliderBase* slider = nullptr; // child

    // A caption label in the rows' look, 190 x 23 at the given place, added
    // as a child.
    SxLabel* addCaption(const juce::String& name, const juce::String& text, juce::Point<int> topLeft);

    // A further slider named like the row, set up as the inner one; its value
    // pop-up shows in the given parent (null: its own bubble window).
    SxSliderBase* addExtraSlider(juce::Component* popupParent);
};

// A slider row with a caption above it (44 high) or beside it (34 high).
class SxLabelSlider : public SxSlider
{
public:
    SxLabelSlider(const juce::String& name, juce::Component* popupParent, const juce::String& labelText,
                  bool labelBeside);

    // Moves the label and the slider; the row keeps its bounds.
    void setLabelBeside(bool beside);

    SxLabel* getLabel() const { return label; }

private:
    SxLabel* label = nullptr; // child
    bool labelBeside = false;
};
