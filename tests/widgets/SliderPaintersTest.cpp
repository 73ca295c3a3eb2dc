/*
 * Calls slider paint functions directly on a transparent picture, without a window, and judges
 * them by the pixels they leave. For the knobs, the bounding box of everything touched is compared
 * with a position worked out from the thumb radius, and the highest alpha shows whether the knob
 * was faded. The groove is sampled at chosen points on both sides of the thumb instead. The slider
 * passed in supplies the look and the enabled state, while area, position and style come as
 * arguments.
 */
#include "widgets/controls/SxSliderLookAndFeel.h"
#include "widgets/controls/SxSliderPainters.h"

#include <gtest/gtest.h>

namespace
{
using Painter = void (*)(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                         juce::Slider&);

// The area a painter touched on a transparent 200 x 200 picture.
struct Drawn
{
    juce::Rectangle<int> box;
    int maxAlpha = 0;
};

Drawn paint(Painter painter, juce::Slider& slider, juce::Rectangle<int> area, float pos,
            juce::Slider::SliderStyle style)
{
    // The picture starts fully transparent, so each pixel with alpha above 0 was drawn by the
    // painter. The Graphics object lives in its own block so that drawing is finished before the
    // pixels are read.
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(image);
        painter(g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), pos, 0.0f, 0.0f, style, slider);
    }
    Drawn drawn;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (const int a = image.getPixelAt(x, y).getAlpha(); a > 0)
            {
                // The first pixel found starts the box and later ones widen it. If nothing was
                // drawn, the box stays empty and maxAlpha stays 0.
                drawn.box = drawn.box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : drawn.box.getUnion({x, y, 1, 1});
                drawn.maxAlpha = std::max(drawn.maxAlpha, a);
            }
    return drawn;
}

struct PainterSlider : juce::Slider
{
    PainterSlider()
    {
        setLookAndFeel(getSharedSliderLookAndFeel());
        setSize(180, 30);
    }
    // JUCE expects a component to let go of its look before it is destroyed, so the shared look is
    // detached here.
    ~PainterSlider() override { setLookAndFeel(nullptr); }
};

TEST(SliderPainters, knobsSitWhereTheThumbRadiusPutsThem)
{
    PainterSlider slider;
    // The expected boxes below are worked out from a radius of 9, so another radius would make
    // them meaningless.
    ASSERT_EQ(slider.getLookAndFeel().getSliderThumbRadius(slider), 9);
    const auto horizontal = juce::Slider::LinearHorizontal, vertical = juce::Slider::LinearVertical;
    struct Case
    {
        const char* what;
        Painter painter;
        juce::Slider::SliderStyle style;
        juce::Rectangle<int> expected; // empty: nothing drawn
    } cases[] = {
        // 38-px knob at a third: 12 px, centred on (100, 15).
        {"third, horizontal", paintThirdSizeKnob, horizontal, {94, 9, 12, 12}},
        // Vertical: centre (10 + 90, 100).
        {"third, vertical", paintThirdSizeKnob, vertical, {94, 94, 12, 12}},
        {"third, rotary", paintThirdSizeKnob, juce::Slider::Rotary, {}},
        // 44-px knob at half: 22 px at (100 - 7 - 4, 15 - 7 - 6).
        {"half, horizontal", paintHalfSizeThumbImage, horizontal, {89, 2, 22, 22}},
        {"half, bar", paintHalfSizeThumbImage, juce::Slider::LinearBar, {}},
    };
    for (const Case& c : cases)
    {
        // The position 100 counts from the picture's edge, not from the area's: it is x for a
        // horizontal slider and y for a vertical one, which therefore needs an area 180 high.
        const juce::Rectangle<int> area =
            c.style == vertical ? juce::Rectangle<int>(10, 0, 180, 180) : juce::Rectangle<int>(10, 0, 180, 30);
        const Drawn drawn = paint(c.painter, slider, area, 100.0f, c.style);
        if (c.expected.isEmpty())
        {
            EXPECT_TRUE(drawn.box.isEmpty()) << c.what;
            // Styles a painter does not handle must leave the picture untouched, and the size and
            // alpha checks below make no sense for them.
            continue;
        }
        EXPECT_FALSE(drawn.box.isEmpty()) << c.what;
        EXPECT_TRUE(c.expected.contains(drawn.box)) << c.what << ": drawn in " << drawn.box.toString();
        // Faint or transparent image edges may make the drawn box smaller, so up to 3 pixels are
        // allowed: a 12 pixel knob must span at least 9.
        EXPECT_GE(drawn.box.getWidth(), c.expected.getWidth() - 3) << c.what;
        EXPECT_EQ(drawn.maxAlpha, 255) << c.what;
    }

    slider.setEnabled(false);
    const Drawn faded = paint(paintThirdSizeKnob, slider, {10, 0, 180, 30}, 100.0f, horizontal);
    // Half of 255 is 127.5, hence 128 with a little room for rounding.
    EXPECT_NEAR(faded.maxAlpha, 128, 2) << "a disabled slider's knob is half opaque";
    const Drawn half = paint(paintHalfSizeThumbImage, slider, {10, 0, 180, 30}, 100.0f, horizontal);
    EXPECT_EQ(half.maxAlpha, 255) << "the half-size thumb ignores the enabled state";
}

TEST(SliderPainters, grooveIsLitUpToTheThumbOnlyWhenHorizontal)
{
    PainterSlider slider;
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(image);
        paintGrooveTrack(g, 10, 0, 180, 30, 100.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    }
    // The groove is 6 px thick (radius 9 - 2, less one), from y 11.5, from x 6.5.
    const juce::Colour lit = image.getPixelAt(40, 15), groove = image.getPixelAt(150, 15);
    // With the thumb at 100, x 40 lies in the lit part and x 150 beyond it. The two red ranges,
    // 101 to 199 and 40 to 56, do not overlap, so the parts cannot be mistaken for each other.
    EXPECT_GT(lit.getRed(), 100);
    EXPECT_LT(lit.getRed(), 200);
    EXPECT_GE(groove.getRed(), 40);
    EXPECT_LE(groove.getRed(), 56);
    EXPECT_EQ(groove.getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(150, 8).getAlpha(), 0) << "nothing above the groove";
    EXPECT_EQ(image.getPixelAt(150, 22).getAlpha(), 0) << "nothing below the groove";

    slider.setSliderStyle(juce::Slider::LinearVertical);
    slider.setSize(30, 180);
    juce::Image upright(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(upright);
        paintGrooveTrack(g, 0, 10, 30, 180, 100.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    }
    // These heights lie above, at and below the thumb position of 100, so a lit part on either
    // side would be noticed.
    for (int y : {20, 100, 180})
    {
        const juce::Colour c = upright.getPixelAt(15, y);
        EXPECT_EQ(c.getAlpha(), 255) << y;
        EXPECT_LE(c.getRed(), 56) << "no lit part on a vertical groove, at " << y;
    }
    EXPECT_EQ(upright.getPixelAt(22, 100).getAlpha(), 0);
}
} // namespace
