#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Spare drawings for linear sliders, with the framework's linear-slider
// drawing arguments, so that a look can use them for its thumb or its track.
// None of the program's looks does at present.

// The knob "ui_slider_thumb_phone" at a third of its size, centred on the
// thumb; half opaque on a disabled slider. Styles other than plain linear
// horizontal or vertical draw nothing.
void paintThirdSizeKnob(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                        float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider);

// The knob "ui_slider-thumb" at half its size, placed from the thumb by the
// slider look's thumb radius.
void paintHalfSizeThumbImage(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                             juce::Slider& slider);

// A recessed grey groove as wide as the thumb radius; on a horizontal slider
// the part up to the thumb is lit.
void paintGrooveTrack(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                      float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider);
