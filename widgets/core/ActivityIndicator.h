#pragma once

#include "widgets/core/SxComponent.h"

// The busy panel's spinner: a picture turned about its centre in sixteen
// 22.5-degree steps by a 50 ms timer, or a still picture that freezes it.
// Both pictures are compiled in with the class.
class ActivityIndicator : public SxFrameworkComponent<juce::Component>, public juce::Timer
{
public:
    ActivityIndicator();
    ~ActivityIndicator() override;

    // Back to step 0, then a step every 50 ms.
    void start();
    void stop();
    // Stores the flag only; the next paint shows it.
    void setShowStill(bool still) { showStill = still; }
    bool isShowingStill() const { return showStill; }
    int getStep() const { return step; }

    void timerCallback() override;
    void paint(juce::Graphics& g) override;

    const juce::Image spinnerImage, stillImage;

private:
    int step = 0;
    bool showStill = false;
};

// A rectangle filled with one colour (transparent black until the owner sets it).
class ColorComponent : public SxComponent
{
public:
    ColorComponent();
    ~ColorComponent() override;

    void paint(juce::Graphics& g) override;

    juce::Colour colour;
};

// Draws a white outer and a black inner one-pixel frame around a component.
void paintWhiteBlackFrame(juce::Component& component, juce::Graphics& g);
