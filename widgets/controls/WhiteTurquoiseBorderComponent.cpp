/*
 * Paints two nested outlines, white outside and turquoise inside; the two paint methods differ
 * only in the thickness they pass to paintFrame.
 */
#include "widgets/controls/WhiteTurquoiseBorderComponent.h"

WhiteTurquoiseBorderComponent::WhiteTurquoiseBorderComponent(const juce::String& name) : SxComponent(name)
{
}

WhiteTurquoiseBorderComponent::~WhiteTurquoiseBorderComponent()
{
    // Children are deleted here, so they must be heap-allocated and have no other owner.
    deleteAllChildren();
}

void WhiteTurquoiseBorderComponent::paintFrame(juce::Graphics& g, int thickness)
{
    g.setColour(juce::Colours::white);
    g.drawRect(0, 0, getWidth(), getHeight(), thickness);
    g.setColour(juce::Colour(78, 191, 208));
    // At thickness 2, a 100 x 60 component gets its inner outline at (2, 2), sized 96 x 56.
    g.drawRect(thickness, thickness, getWidth() - 2 * thickness, getHeight() - 2 * thickness, thickness);
}

void WhiteTurquoiseBorderComponent::paint(juce::Graphics& g)
{
    paintFrame(g, 1);
}

void WhiteTurquoiseThickBorderComponent::paint(juce::Graphics& g)
{
    paintFrame(g, 2);
}
