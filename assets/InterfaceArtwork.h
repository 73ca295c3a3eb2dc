#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The shared style of the interface images: one dark, quiet palette, and the
// description of one image for the generator.
namespace InterfaceStyle
{
inline const juce::Colour kInk(0xff16181c);        // deepest background
inline const juce::Colour kPanel(0xff202329);      // panels
inline const juce::Colour kRaised(0xff2b2f36);     // raised controls
inline const juce::Colour kLine(0xff3a3f48);       // hairlines
inline const juce::Colour kMuted(0xff6d7480);      // quiet marks
inline const juce::Colour kAccent(0xffc8925a);     // warm ochre, used sparingly
inline const juce::Colour kAccentCool(0xff5d7f99); // muted blue
inline const juce::Colour kCyan(0xff3f8f98);       // the cyan of the text buttons, subdued
inline const juce::Colour kGlyph(0xffc9ced6);      // icon strokes at rest

void verticalShade(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom);
void drawPanelFrame(juce::Graphics& g, juce::Rectangle<float> r, float corner);
} // namespace InterfaceStyle

struct ImageRecipe
{
    const char* name;
    bool jpeg;
    int width;
    int height;
    std::function<void(juce::Graphics&, int, int)> draw;
    bool opaque = false;
};

// Every image the widgets, panels and the application frame name, in the
// shared style, at their stored sizes (twice the size they are shown at,
// unless the interface fixes a pixel size).
std::vector<ImageRecipe> widgetArtwork();

// The busy spinner (130 x 130): turning, or at rest.
void drawSpinner(juce::Graphics& g, int w, int h, bool still);
