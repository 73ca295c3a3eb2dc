#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of every slider of the widgets: a flat two-pixel track in two
// colours and a half-size knob image instead of the framework's drawing, and
// value boxes with an 11-pixel font. One instance serves the whole process.
class SxSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxSliderLookAndFeel();

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    int getSliderPopupPlacement(juce::Slider& slider) override;
    void playAlertSound() override;
};

// A hue rainbow with two triangle markers; each hue slider owns its own.
class SxHueSelectSliderLookAndFeel : public SxSliderLookAndFeel
{
public:
    SxHueSelectSliderLookAndFeel();

    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;
};

// A slider's value box; it swallows the mouse wheel so that scrolling over
// the box changes nothing.
class SxSliderLabelComp : public juce::Label
{
public:
    SxSliderLabelComp() : juce::Label({}, {}) {}
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
};

// The process-wide slider look, made on first use and never deleted.
SxSliderLookAndFeel* getSharedSliderLookAndFeel();
