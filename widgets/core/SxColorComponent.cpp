/*
 * Paints small decorations straight from a stored colour: a filled area, a one-pixel bar, a badge
 * with fitted text and a double frame. The colour is read anew at each paint, and nothing is
 * cached between paints. Both base destructors delete the remaining children, so a child added to
 * one of these must be on the heap and have no other owner.
 */
#include "widgets/core/SxColorComponent.h"

SxColorComponent::SxColorComponent() : SxComponent(juce::String())
{
}

SxColorComponent::~SxColorComponent()
{
    deleteAllChildren();
}

void SxColorComponent::paint(juce::Graphics& g)
{
    g.fillAll(juceColour());
}

void ScColorVerticalBar::paint(juce::Graphics& g)
{
    g.setColour(juceColour());
    g.fillRect(0, 0, 1, juce::Component::getHeight());
}

void SxNotificationCircleComponent::paint(juce::Graphics& g)
{
    const int w = juce::Component::getWidth(), h = juce::Component::getHeight();
    g.fillAll(juceColour());
    g.setColour(juce::Colour(255, 0, 0));
    g.fillEllipse(0.0f, 0.0f, float(w), float(h));

    // Shrink the font until the text fits 95 % of a box of 90 % of the size.
    const juce::String text("13+");
    const float boxW = float(w) * 0.9f, boxH = float(h) * 0.9f;
    // Starts far too large and shrinks by 5 % a round, cut to a whole number: 3550, 3372, 3203 and
    // so on. The smallest height tried is 7, because 7 * 0.95 = 6.65 ends the loop whether or not
    // the text fits.
    float fontHeight = 3550.0f;
    juce::GlyphArrangement glyphs;
    for (;;)
    {
        glyphs.clear();
        glyphs.addFittedText(juce::Font(fontHeight), text, 0.0f, 0.0f, boxW, boxH, juce::Justification::centred, 1,
                             0.65f);
        const auto box = glyphs.getBoundingBox(0, -1, true);
        if ((box.getWidth() < boxW * 0.95f && box.getHeight() < boxH * 0.95f) || fontHeight * 0.95f <= 7.0f)
            break;
        fontHeight = float(int(fontHeight * 0.95f));
    }
    // The text was laid out in a box at the origin; moving it by 5 % centres the 90 % box. For a
    // width of 20 that is an 18 wide box moved by 1.
    glyphs.moveRangeOfGlyphs(0, -1, float(w) * 0.05f, float(h) * 0.05f);
    g.setColour(juce::Colours::white);
    glyphs.draw(g);
}

SxBorderComponent::SxBorderComponent(juce::Colour colour) : SxComponent(juce::String()), borderColour(colour)
{
}

SxBorderComponent::~SxBorderComponent()
{
    deleteAllChildren();
}

void SxBorderComponent::paint(juce::Graphics& g)
{
    const int w = juce::Component::getWidth(), h = juce::Component::getHeight();
    g.setColour(juce::Colours::black);
    g.drawRect(1, 1, w - 2, h - 2, 1);
    g.setColour(borderColour);
    g.drawRect(0, 0, w, h, 1);
}
