#pragma once

#include "widgets/core/SxFrameworkComponent.h"

// The framework's image button and image component as the program uses them.

// An image button that draws an image it does not scale to fit at
// imageScale (0.5) times its pixel size, centred: all artwork is stored at
// twice the size at which it is shown. Images scaled to fit are drawn as the
// framework draws them. Every image button of the program derives from it.
class HalfSizeImageButton : public SxFrameworkButton<juce::ImageButton>
{
public:
    explicit HalfSizeImageButton(const juce::String& name = {});
    // Like every widget, a button owns what it holds: icons, badges, labels.
    ~HalfSizeImageButton() override;

    // As the framework's setImages; the arguments are kept for drawing.
    void setImages(bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                   bool preserveImageProportions, const juce::Image& normalImage, float imageOpacityWhenNormal,
                   juce::Colour overlayColourWhenNormal, const juce::Image& overImage, float imageOpacityWhenOver,
                   juce::Colour overlayColourWhenOver, const juce::Image& downImage, float imageOpacityWhenDown,
                   juce::Colour overlayColourWhenDown, float hitTestAlphaThreshold = 0.0f);

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    bool hitTest(int x, int y) override;

    const float imageScale = 0.5f;

protected:
    // The image of the state the button is in (down, over or normal).
    juce::Image currentImage() const;

    // Where and how big the current image is drawn, for a button of the
    // present size: what paintButton uses.
    juce::Rectangle<int> imageBoundsFor(const juce::Image& image) const;

    // The opacity and overlay of the state the button is drawn in.
    void drawState(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> bounds, bool highlighted,
                   bool down);

    bool scalesToFit() const { return scaleToFit; }
    bool keepsProportions() const { return keepProportions; }

private:
    bool scaleToFit = true, keepProportions = true;
    juce::uint8 alphaThreshold = 0;
    float opacity[3] = {1.0f, 1.0f, 1.0f};
    juce::Colour overlay[3];
    juce::Rectangle<int> drawnBounds;
};

// An image component that draws with a stored resampling quality (medium),
// at opacity 1, without filling the alpha channel with the current colour.
class QualityImageComponent : public SxFrameworkComponent<juce::ImageComponent>
{
public:
    explicit QualityImageComponent(const juce::String& name = {});

    void paint(juce::Graphics& g) override;

    juce::Graphics::ResamplingQuality resamplingQuality = juce::Graphics::mediumResamplingQuality;
};
