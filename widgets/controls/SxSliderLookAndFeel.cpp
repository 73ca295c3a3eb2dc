/*
 * Paints sliders: a flat fill for the bar styles, otherwise a thin track with a picture as its
 * thumb, and for choosing a hue a rainbow with two arrow markers. drawLinearSlider() fills the
 * background and then calls the track and thumb methods in that order, so the thumb lies on top.
 * The tracks and the hue markers take their measures from getSliderThumbRadius(). One
 * SxSliderLookAndFeel is made on demand and shared by the sliders that ask for it.
 */
#include "widgets/controls/SxSliderLookAndFeel.h"
#include "platform/SystemBell.h"

#include "widgets/core/SxImages.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Made on first use, on the message thread; lives to the end of the process
// because sliders anywhere may still point at it.
SxSliderLookAndFeel* sharedSliderLookAndFeel = nullptr;

bool isBarStyle(juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
}
} // namespace

SxSliderLookAndFeel* getSharedSliderLookAndFeel()
{
    if (sharedSliderLookAndFeel == nullptr)
        sharedSliderLookAndFeel = new SxSliderLookAndFeel();
    // Callers get the same object, so a colour set on it can show on the other sliders that use
    // it.
    return sharedSliderLookAndFeel;
}

SxSliderLookAndFeel::SxSliderLookAndFeel()
{
    setColour(juce::ColourSelector::labelTextColourId, juce::Colours::white);
}

void SxSliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    g.fillAll(slider.findColour(juce::Slider::backgroundColourId));

    if (isBarStyle(style))
    {
        // The saturation is multiplied twice: by 0.9 in total when enabled, and by 0.5 x 0.9 =
        // 0.45 when disabled.
        juce::Colour base = slider.findColour(juce::Slider::thumbColourId)
                                .withMultipliedSaturation(slider.isEnabled() ? 1.0f : 0.5f)
                                .withMultipliedSaturation(0.9f);
        // The argument true counts child components too, so the bar stays lit while the pointer is
        // on its text box.
        if (slider.isEnabled() && (slider.isMouseOver(true) || slider.isMouseButtonDown()))
            base = base.contrasting(0.2f);
        g.setColour(base);
        // With x = 10 and sliderPos = 60 the fill is 50 wide. The fill itself shows the value, so
        // the method returns without a track or thumb.
        g.fillRect(juce::Rectangle<float>(float(x), float(y), sliderPos - float(x), float(height)));
        return;
    }

    drawLinearSliderBackground(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void SxSliderLookAndFeel::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float, float, juce::Slider::SliderStyle,
                                                     juce::Slider& slider)
{
    // The filled track is lengthened by u, half of t, at each end. A thumb radius of 9 gives t = 7
    // and u = 3.5, so a slider area from 10 to 110 gets a track from 6.5 to 113.5.
    const float t = float(getSliderThumbRadius(slider) - 2);
    const float u = t / 2.0f;
    const bool enabled = slider.isEnabled();
    const juce::Colour track = slider.findColour(juce::Slider::trackColourId);
    // Both overlay colours are opaque, so the slider's own track colour does not show through
    // them.
    const juce::Colour filled = track.overlaidWith(enabled ? juce::Colour(79, 195, 212) : juce::Colour(28, 112, 131));
    const juce::Colour rest = track.overlaidWith(enabled ? juce::Colour(168, 173, 176) : juce::Colour(115, 120, 122));

    if (slider.isHorizontal())
    {
        const float top = float(y) + float(height) / 2.0f - 2.0f;
        g.setColour(filled);
        g.fillRoundedRectangle(float(x) - u, top, float(width) + t, 2.0f, 1.0f);
        // The whole track is already painted as filled, and the part beyond the value now goes
        // over it, so the order of the two fills matters. With the thumb at 60 and u = 3.5 this
        // part starts at 63.5.
        g.setColour(rest);
        g.fillRoundedRectangle(sliderPos + u, top, float(width) - (sliderPos - float(x) - u), 2.0f, 1.0f);
    }
    else
    {
        // A vertical track has one colour along its whole length; the thumb alone shows the value.
        g.setColour(filled);
        g.fillRoundedRectangle(float(x) + float(width) / 2.0f - u, float(y) - u, t, float(height) + t, 2.0f);
    }
}

void SxSliderLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const juce::Image knob = loadInterfaceImage("ui_slider_thumb_phone");
    // If the picture cannot be loaded, the track is drawn without a thumb.
    if (!knob.isValid())
        return;

    float centreX = 0, centreY = 0;
    if (style == juce::Slider::LinearHorizontal)
    {
        centreX = sliderPos;
        centreY = float(y) + float(height) / 2.0f;
    }
    else if (style == juce::Slider::LinearVertical)
    {
        centreX = float(x) + float(width) / 2.0f;
        centreY = sliderPos;
    }
    else
        return;

    // The picture is drawn at half its pixel size, and q is half the drawn height: 48 pixels give
    // 24 drawn and q = 12. The same q shifts x, so centring across the width relies on a square
    // picture.
    const float q = float(knob.getHeight() / 2) * 0.5f;
    g.setOpacity(slider.isEnabled() ? 1.0f : 0.5f);
    g.drawImage(knob, int(centreX - q), int(centreY - q), knob.getWidth() / 2, knob.getHeight() / 2, 0, 0,
                knob.getWidth(), knob.getHeight());
    // Full opacity is put back so that the dimming does not carry over to later drawing in this
    // context.
    g.setOpacity(1.0f);
}

juce::Label* SxSliderLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // The slider that asked for the text box takes ownership of it.
    auto* box = new SxSliderLabelComp();
    box->setFont(juce::Font(11.0f, juce::Font::plain));
    box->setJustificationType(juce::Justification::centred);

    const bool bar = isBarStyle(slider.getSliderStyle());
    const juce::Colour background = slider.findColour(juce::Slider::textBoxBackgroundColourId);
    box->setColour(juce::Label::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    // On a bar style the text lies over the bar itself, so the label stays clear to let the fill
    // show.
    box->setColour(juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    box->setColour(juce::Label::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
    // The editor colours are set on the label because it hands its own colours to the text editor
    // it opens. On a bar that editor is 70 percent opaque, so the fill still shines through while
    // typing.
    box->setColour(juce::TextEditor::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    box->setColour(juce::TextEditor::backgroundColourId, background.withAlpha(bar ? 0.7f : 1.0f));
    box->setColour(juce::TextEditor::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
    box->setColour(juce::TextEditor::highlightColourId, slider.findColour(juce::Slider::textBoxHighlightColourId));
    return box;
}

int SxSliderLookAndFeel::getSliderPopupPlacement(juce::Slider&)
{
    // With all four sides allowed, the bubble can go wherever it finds room.
    return juce::BubbleComponent::above | juce::BubbleComponent::below | juce::BubbleComponent::left |
           juce::BubbleComponent::right;
}

SxHueSelectSliderLookAndFeel::SxHueSelectSliderLookAndFeel()
{
    setColour(juce::ColourSelector::labelTextColourId, juce::Colours::white);
}

int SxHueSelectSliderLookAndFeel::getSliderThumbRadius(juce::Slider&)
{
    // A constant radius keeps the proportions fixed at every slider size: the rainbow is inset by
    // 10 and the markers are 10 - 2 = 8 deep.
    return 10;
}

void SxHueSelectSliderLookAndFeel::drawLinearSliderBackground(juce::Graphics& g, int, int, int, int, float, float,
                                                              float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float radius = float(getSliderThumbRadius(slider));
    juce::ColourGradient rainbow(juce::Colours::red, 0.0f, radius, juce::Colours::red, float(slider.getWidth()),
                                 float(slider.getHeight()) - radius, false);
    // The two red stops from the constructor are dropped, since the loop supplies its own from
    // position 0. The position doubles as the hue, so the middle, 0.5, is cyan and both ends are
    // red.
    rainbow.clearColours();
    // Accumulated in single precision, as the stops were always placed: the
    // last one lands just below 1.
    for (float position = 0.0f; position <= 1.0f; position += 0.02f)
        rainbow.addColour(position, juce::Colour::fromHSV(position, 1.0f, 1.0f, 1.0f));
    g.setGradientFill(rainbow);
    // A slider of 200 x 30 shows a band of 180 x 10. At a height of 20 or less nothing is left to
    // fill.
    g.fillRect(slider.getLocalBounds().reduced(int(radius)));
}

void SxHueSelectSliderLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int,
                                                         float sliderPos, float, float, juce::Slider::SliderStyle style,
                                                         juce::Slider& slider)
{
    const float s = float(getSliderThumbRadius(slider) - 2);
    int x0 = 0, y0 = 0;
    if (style == juce::Slider::LinearHorizontal)
    {
        // The markers start s to the left of the value so that their tips meet it: with s = 8 and
        // sliderPos = 50 they run from 42 to 58, with the tips at 50.
        x0 = int(sliderPos - s);
        y0 = y;
    }
    else if (style == juce::Slider::LinearVertical)
    {
        x0 = int(float(x) + float(width) / 2.0f);
        y0 = int(sliderPos);
    }
    else
        return;

    const float left = float(x0), top = float(y0), bottom = float(slider.getHeight());
    juce::Path markers;
    // This triangle points down from the top and the next one points up from the slider's lower
    // edge, each s deep, leaving the rainbow between the tips uncovered.
    markers.addTriangle(left, top, left + s, top + s, left + 2 * s, top);
    markers.addTriangle(left, bottom, left + s, bottom - s, left + 2 * s, bottom);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(markers);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    // The dark outline keeps the pale markers visible against the light hues.
    g.strokePath(markers, juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// The desktop's bell: the framework's alert sound writes a BEL to standard output.
void SxSliderLookAndFeel::playAlertSound()
{
    ringSystemBell();
}
