#pragma once

#include "widgets/controls/SxColorPicker.h"
#include "widgets/controls/SxOffsetControl.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxTextButtons.h"

#include <memory>

// Further slider rows: each is an SxSlider with a caption and some extra
// children. Every slider writes its bound value on release and then tells its
// listeners; update() re-reads the bound values and tells nobody. Clicks on
// extra children go to the row's owner, which may be null.

// A rotary knob under a caption.
class SxLabelRoundSlider : public SxSlider
{
public:
    SxLabelRoundSlider(const juce::String& name, juce::Component* popupParent, const juce::String& captionText);
};

// A slider, a round direction pad and a colour chip. A chosen colour is
// written (even when unchanged), reported to the owner with the row, and
// shown again.
class SxLabelSliderColorPickerRoundSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxLabelSliderColorPickerRoundSlider(const juce::String& name, juce::Component* popupParent,
                                        const juce::String& captionText, SxArgbColor* boundColor, bool panelMode);

    void bindColor(SxArgbColor* colour) { boundColor = colour; }
    void update() override;
    void colorChanged(juce::Component* chip, SxArgbColor colour) override;

    SxOffsetControl* getPad() const { return pad; }
    SxColorPicker* getChip() const { return chip; }

    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxOffsetControl* pad = nullptr; // child
    SxColorPicker* chip = nullptr;  // child
    SxArgbColor* boundColor;        // not owned
};

// As above with two chips; the reporting chip's name decides which colour is
// written ("color2" before "color", in any case), and the owner hears the
// chip.
class SxLabelSliderDualColorPickerRoundSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxLabelSliderDualColorPickerRoundSlider(const juce::String& name, juce::Component* popupParent,
                                            const juce::String& captionText, SxArgbColor* firstColor,
                                            SxArgbColor* secondColor, bool panelMode);

    void bindColor(SxArgbColor* colour) { firstBound = colour; }
    void bindSecondColor(SxArgbColor* colour) { secondBound = colour; }
    void update() override;
    void colorChanged(juce::Component* chip, SxArgbColor colour) override;

    SxOffsetControl* getPad() const { return pad; }
    SxColorPicker* getFirstChip() const { return firstChip; }
    SxColorPicker* getSecondChip() const { return secondChip; }

    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxOffsetControl* pad = nullptr;        // child
    SxColorPicker* firstChip = nullptr;    // child
    SxColorPicker* secondChip = nullptr;   // child
    SxArgbColor* firstBound;               // not owned
    SxArgbColor* secondBound;              // not owned
};

// A slider from -1 to 1 (shown as -100 to 100) with a mark at its centre and
// captions at both ends.
class SxNegativeToOneLabelSlider : public SxSlider
{
public:
    SxNegativeToOneLabelSlider(const juce::String& name, juce::Component* popupParent,
                               const juce::String& captionText, const juce::String& rightCaptionText);

    SxImageComponent* getCentreMark() const { return centreMark; }

private:
    SxImageComponent* centreMark = nullptr; // child
};

// Two sliders side by side, each with its caption.
class SxLabelTwoSliders : public SxSlider
{
public:
    SxLabelTwoSliders(const juce::String& name, juce::Component* popupParent, const juce::String& captionText,
                      const juce::String& secondCaptionText);

    void bindSecondValue(float* value) { secondSlider->bindFloatValue(value); }
    void addLayerListener(juce::Slider::Listener* layer);
    void setSliderEnabled(bool enabled) override;
    void update() override;

    SxSliderBase* getSecondSlider() const { return secondSlider; }

private:
    SxSliderBase* secondSlider = nullptr; // child
    SxLabel* caption = nullptr;           // child
    SxLabel* secondCaption = nullptr;     // child
};

// Three sliders side by side, each with its caption.
class SxLabelThreeSliders : public SxSlider
{
public:
    SxLabelThreeSliders(const juce::String& name, juce::Component* popupParent, const juce::String& firstCaption,
                        const juce::String& secondCaption, const juce::String& thirdCaption);

    void bindSecondValue(float* value) { secondSlider->bindFloatValue(value); }
    void bindThirdValue(float* value) { thirdSlider->bindFloatValue(value); }
    void addLayerListener(juce::Slider::Listener* layer);
    void setSliderEnabled(bool enabled) override;
    void update() override;

    SxSliderBase* getSecondSlider() const { return secondSlider; }
    SxSliderBase* getThirdSlider() const { return thirdSlider; }

private:
    SxSliderBase* secondSlider = nullptr; // child
    SxSliderBase* thirdSlider = nullptr;  // child
    SxLabel* firstLabel = nullptr;        // child
    SxLabel* secondLabel = nullptr;       // child
    SxLabel* thirdLabel = nullptr;        // child
};

// A slider over a hue rainbow. It makes no buttons itself: a builder that
// adds some and registers the row on them hears their clicks at the owner.
class SxHueSelectionSlider : public SxSlider, public juce::Button::Listener, public SxControlChangedCallback
{
public:
    SxHueSelectionSlider(const juce::String& name, juce::Component* popupParent, const juce::String& captionText);
    ~SxHueSelectionSlider() override;

    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component*) override {}

    SxControlChangedCallback* owner = nullptr; // not owned

private:
    // Kept by the row so it outlives the inner slider that draws with it.
    std::unique_ptr<SxHueSelectSliderLookAndFeel> hueLook;
};

// A slider with a white and a black swatch button; an empty caption builds a
// bare SxSlider.
class SxBlackAndWhiteButtonSlider : public SxSlider, public juce::Button::Listener
{
public:
    SxBlackAndWhiteButtonSlider(const juce::String& name, juce::Component* popupParent,
                                const juce::String& captionText);

    void buttonClicked(juce::Button* button) override;

    SxColorButton* getWhiteButton() const { return whiteButton; }
    SxColorButton* getBlackButton() const { return blackButton; }

    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxColorButton* whiteButton = nullptr; // child, null without caption
    SxColorButton* blackButton = nullptr; // child, null without caption
};

// A caption, a slider and a text button on one line.
class SxLabelSliderButton : public SxSlider, public juce::Button::Listener
{
public:
    SxLabelSliderButton(const juce::String& name, juce::Component* popupParent, const juce::String& captionText,
                        const juce::String& buttonText);

    void buttonClicked(juce::Button* button) override;

    SxRoundRectangleButton* getButton() const { return button; }
    SxLabel* getCaption() const { return caption; }

    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxLabel* caption = nullptr;                // child
    SxRoundRectangleButton* button = nullptr; // child
};

// Red, green and blue sliders; the inner slider is the red one. With letters
// the captions are "R", "G", "B" beside the sliders, otherwise the colour
// names above them.
class SxRGBSlider : public SxSlider
{
public:
    SxRGBSlider(const juce::String& name, juce::Component* popupParent, const juce::String& unusedText,
                bool letters);

    void bindRedValue(float* value) { slider->bindFloatValue(value); }
    void bindGreenValue(float* value) { greenSlider->bindFloatValue(value); }
    void bindBlueValue(float* value) { blueSlider->bindFloatValue(value); }
    void addLayerListener(juce::Slider::Listener* layer);
    void update() override;

    SxSliderBase* getGreenSlider() const { return greenSlider; }
    SxSliderBase* getBlueSlider() const { return blueSlider; }

private:
    SxSliderBase* blueSlider = nullptr;  // child
    SxSliderBase* greenSlider = nullptr; // child
};
