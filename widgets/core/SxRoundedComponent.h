#pragma once

#include "widgets/core/SxComponent.h"

// A rounded dark box with an optional header band, footer band and soft drop
// shadow (the about box's background).
class SxRoundedComponent : public SxComponent
{
public:
    SxRoundedComponent(const juce::String& name, float cornerValue, bool drawHeader, bool topCornersOnly, bool shadow,
                       bool drawFooter);
    ~SxRoundedComponent() override;

    // Rebuilds the outline, header and footer paths for the present size, and
    // the shadow image the first time the size is positive.
    virtual void rebuildFrame();

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::Path& getOutline() const { return outlinePath; }
    const juce::Image& getShadowImage() const { return shadowImage; }

    float strokeWidth = 3.0f;
    int footerHeight = 30;

private:
    int cornerValue; // kept, not drawn with
    bool drawHeader, topCornersOnly, drawFooter;
    bool squareOutline = false;
    bool shadow;
    juce::Path outlinePath, headerPath, footerPath;
    juce::Image shadowImage;
};
