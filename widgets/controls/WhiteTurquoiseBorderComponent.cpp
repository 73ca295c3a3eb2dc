#include "widgets/controls/WhiteTurquoiseBorderComponent.h"

WhiteTurquoiseBorderComponent::WhiteTurquoiseBorderComponent(const juce::String& name) : SxComponent(name)
{
}

WhiteTurquoiseBorderComponent::~WhiteTurquoiseBorderComponent()
{
    deleteAllChildren();
}

void WhiteTurquoiseBorderComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.drawRect(0, 0, getWidth(), getHeight(), 1);
    g.setColour(juce::Colour(78, 191, 208));
    g.drawRect(1, 1, getWidth() - 2, getHeight() - 2, 1);
}
