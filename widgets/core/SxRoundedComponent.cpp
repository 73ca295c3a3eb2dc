/*
 * Draws a rounded box with an optional shadow, header and footer. rebuildFrame turns the current
 * size into paths and paint only fills them, so a change of size has to go through rebuildFrame
 * first, as resized does. The shadow is rendered once into an image and reused.
 */
#include "widgets/core/SxRoundedComponent.h"

namespace
{
// Grey levels become bytes by truncation, as the colours were specified.
juce::Colour grey(float level)
{
    // 0.21 gives 53.55 and so 53, where rounding would give 54. The level must lie between 0 and
    // 1.
    const auto byte = juce::uint8(level * 255.0f);
    return juce::Colour(byte, byte, byte);
}
} // namespace

SxRoundedComponent::SxRoundedComponent(const juce::String& name, float corner, bool header, bool topOnly,
                                       bool withShadow, bool footer)
    : SxComponent(name), cornerValue(int(corner)), drawHeader(header), topCornersOnly(topOnly), drawFooter(footer),
      shadow(withShadow)
{
    juce::ignoreUnused(cornerValue);
    rebuildFrame();
}

SxRoundedComponent::~SxRoundedComponent()
{
    deleteAllChildren();
}

void SxRoundedComponent::rebuildFrame()
{
    outlinePath.clear();
    headerPath.clear();
    footerPath.clear();

    const auto local = getLocalBounds().toFloat();
    // The shadow needs room around the body: at 200 by 100 the body is 140 by 40 with it and 196
    // by 96 without. Sizes too small for the inset end at 0.
    const float inset = shadow ? 30.0f : 2.0f;
    juce::Rectangle<float> body(local.getX() + inset, local.getY() + inset,
                                juce::jmax(0.0f, local.getWidth() - 2 * inset),
                                juce::jmax(0.0f, local.getHeight() - 2 * inset));
    constexpr float corner = 10.0f;
    // squareOutline wins over topCornersOnly. In the last case the bubble's tip is the body's own
    // centre, so no arrow appears and a plain rounded rectangle remains.
    if (squareOutline)
        outlinePath.addRectangle(body);
    else if (topCornersOnly)
        outlinePath.addRoundedRectangle(body.getX(), body.getY(), body.getWidth(), body.getHeight(), corner, corner,
                                        true, true, false, false);
    else
        outlinePath.addBubble(body, local, body.getCentre(), corner, 0.0f);

    headerPath.addRoundedRectangle(body.getX(), body.getY(), body.getWidth(), 25.0f, corner, corner, true, true, false,
                                   false);
    footerPath.addRectangle(25.0f, local.getHeight() - 30.0f - float(footerHeight), local.getWidth() - 50.0f,
                            float(footerHeight));

    // Skipped at size zero, as in the constructor. Later sizes keep the first image, which paint
    // stretches to the bounds.
    if (shadow && getWidth() > 0 && getHeight() > 0 && shadowImage.isNull())
    {
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        juce::DropShadow(juce::Colours::black, 25, {0, 0}).drawForPath(g, outlinePath);
        shadowImage = image;
    }
}

void SxRoundedComponent::paint(juce::Graphics& g)
{
    if (shadow && shadowImage.isValid())
        g.drawImage(shadowImage, getLocalBounds().toFloat());
    g.setColour(grey(0.21f));
    g.fillPath(outlinePath);
    if (drawFooter)
    {
        // With a shadow the footer reaches 5 pixels past the body on each side; the clip cuts that
        // off and stays in force for what is drawn after it.
        g.reduceClipRegion(outlinePath);
        g.setColour(grey(0.24f));
        g.fillPath(footerPath);
    }
    if (drawHeader)
    {
        g.setColour(juce::Colour(77, 77, 77));
        g.fillPath(headerPath);
    }
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.strokePath(outlinePath, juce::PathStrokeType(strokeWidth, juce::PathStrokeType::mitered));
}

void SxRoundedComponent::resized()
{
    rebuildFrame();
}
