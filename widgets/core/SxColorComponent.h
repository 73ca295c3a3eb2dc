#pragma once

#include "widgets/core/SxComponent.h"

// Small painting widgets that show one colour. setColor only stores the
// colour: the caller repaints when it needs to.
class SxColorComponent : public SxComponent
{
public:
    SxColorComponent();
    ~SxColorComponent() override;

    virtual void setColor(SxArgbColor colour) { color = colour; }
    SxArgbColor getColor() const { return color; }

    // Fills the whole component.
    void paint(juce::Graphics& g) override;

protected:
    juce::Colour juceColour() const { return juce::Colour(color.red, color.green, color.blue, color.alpha); }

    SxArgbColor color{255, 255, 255, 255};
};

// A one-pixel vertical line in the colour along the left edge.
class ScColorVerticalBar : public SxColorComponent
{
public:
    void paint(juce::Graphics& g) override;
};

// A red disc with the text "13+" fitted into it, over the colour.
class SxNotificationCircleComponent : public SxColorComponent
{
public:
    void paint(juce::Graphics& g) override;
};

// A frame: an inner black rectangle and an outer one in the border colour.
class SxBorderComponent : public SxComponent
{
public:
    explicit SxBorderComponent(juce::Colour borderColour);
    ~SxBorderComponent() override;

    void paint(juce::Graphics& g) override;

private:
    juce::Colour borderColour;
};
