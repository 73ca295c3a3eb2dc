/*
 * Draws knobs and a groove for linear sliders from the framework's drawing arguments. The two knob
 * painters get the thumb centre from thumbCentre, load their picture and shrink it through
 * drawWhole; they draw nothing when the style has no centre or the picture is not valid. The
 * groove painter ignores the style and sizes itself by the thumb radius of the slider's current
 * look. Nothing is kept between calls.
 */
#include "widgets/controls/SxSliderPainters.h"

#include "widgets/core/SxImages.h"

namespace
{
// The thumb centre of a plain linear slider; false for any other style.
bool thumbCentre(int x, int y, int width, int height, float sliderPos, juce::Slider::SliderStyle style,
                 juce::Point<float>& centre)
{
    // sliderPos is already a coordinate along the track, so it is used as it stands; the other
    // coordinate is the middle of the area, so y 10 and height 20 give 20.
    if (style == juce::Slider::LinearHorizontal)
        centre = {sliderPos, float(y) + float(height) * 0.5f};
    else if (style == juce::Slider::LinearVertical)
        centre = {float(x) + float(width) * 0.5f, sliderPos};
    else
        return false;
    return true;
}

void drawWhole(juce::Graphics& g, const juce::Image& image, int left, int top, int width, int height)
{
    g.drawImage(image, left, top, width, height, 0, 0, image.getWidth(), image.getHeight());
}

void fillAndOutline(juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& fill,
                    juce::Colour outline)
{
    g.setGradientFill(fill);
    g.fillRoundedRectangle(area, 5.0f);
    g.setColour(outline);
    g.drawRoundedRectangle(area, 5.0f, 0.5f);
}
} // namespace

void paintThirdSizeKnob(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::Point<float> centre;
    if (!thumbCentre(x, y, width, height, sliderPos, style, centre))
        return;
    const juce::Image knob = loadInterfaceImage("ui_slider_thumb_phone");
    if (!knob.isValid())
        return;
    // The integer third comes before the halving, to match the drawn size: a height of 100 gives
    // 33 and q 16.5, so a centre at 50 puts the top at 33.
    const float q = float(knob.getHeight() / 3) * 0.5f;
    g.setOpacity(slider.isEnabled() ? 1.0f : 0.5f);
    drawWhole(g, knob, int(centre.x - q), int(centre.y - q), knob.getWidth() / 3, knob.getHeight() / 3);
    g.setOpacity(1.0f);
}

void paintHalfSizeThumbImage(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::Point<float> centre;
    if (!thumbCentre(x, y, width, height, sliderPos, style, centre))
        return;
    const juce::Image knob = loadInterfaceImage("ui_slider-thumb");
    if (!knob.isValid())
        return;
    const float r = float(slider.getLookAndFeel().getSliderThumbRadius(slider));
    g.setOpacity(1.0f);
    // Before truncation the corner lies r + 2 left of the centre and r + 4 above it: radius 10 and
    // centre (50, 50) give (38, 36).
    drawWhole(g, knob, int(centre.x - (r - 2.0f) - 4.0f), int(centre.y - (r - 2.0f) - 6.0f), knob.getWidth() / 2,
              knob.getHeight() / 2);
}

void paintGrooveTrack(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    // A radius of 10 gives t 8 and h 4; the groove is centred across the track and overhangs it by
    // h at both ends.
    const float t = float(slider.getLookAndFeel().getSliderThumbRadius(slider)) - 2.0f;
    const float h = t / 2.0f;
    const juce::Colour dark(44, 44, 44), lighter(52, 52, 52);
    const juce::Colour shadow = juce::Colours::black.withAlpha(juce::uint8(0x4C));

    if (slider.isHorizontal())
    {
        const float top = float(y) + float(height) / 2.0f - h;
        const juce::ColourGradient groove(dark, 0.0f, top, lighter, 0.0f, top + t, false);
        const juce::Rectangle<float> whole(float(x) - h, top, float(width) + t, t - 1.0f);
        g.setGradientFill(groove);
        g.fillRoundedRectangle(whole, 5.0f);
        // The gradient is still the current fill here, so this outline takes the groove's own
        // colours, not the shadow.
        g.drawRoundedRectangle(whole, 5.0f, 0.5f);
        const juce::ColourGradient lit(juce::Colour(200, 200, 200), 0.0f, top, juce::Colour(100, 100, 100), 0.0f,
                                       top + t, false);
        fillAndOutline(g, {float(x) - h, top, sliderPos - h, t - 1.0f}, lit, shadow);
    }
    else
    {
        const float left = float(x) + float(width) / 2.0f - h;
        const juce::ColourGradient groove(dark, left, 0.0f, lighter, left + t, 0.0f, false);
        fillAndOutline(g, {left, float(y) - h, t, float(height) + t}, groove, shadow);
    }
}
