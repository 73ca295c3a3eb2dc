#pragma once

#include "widgets/core/SxComponent.h"

// The selection frame of the thumbnail lists: a one-unit white outline with a
// turquoise one inside it.
class WhiteTurquoiseBorderComponent : public SxComponent
{
public:
    explicit WhiteTurquoiseBorderComponent(const juce::String& name);
    ~WhiteTurquoiseBorderComponent() override;

    void paint(juce::Graphics& g) override;

protected:
    void paintFrame(juce::Graphics& g, int thickness);
};

// The same frame two units thick, around the preset thumbnails.
class WhiteTurquoiseThickBorderComponent : public WhiteTurquoiseBorderComponent
{
public:
    using WhiteTurquoiseBorderComponent::WhiteTurquoiseBorderComponent;
    void paint(juce::Graphics& g) override;
};
