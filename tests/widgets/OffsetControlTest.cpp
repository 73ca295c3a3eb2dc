/*
 * Drives a round pad with simulated mouse input and checks the angle and distance it writes to two
 * bound floats. A press or drag moves the knob and writes the floats straight away, the owner is
 * told on release, and update() goes the other way and places the knob from the floats. The rows
 * that combine such a pad with colour chips are tested by calling colorChanged() directly, to see
 * which colour is written and which component is reported.
 */
#include "WindowTestSupport.h"

#include "widgets/controls/SxLabelledSliders.h"
#include "widgets/controls/SxOffsetControl.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// Records who was reported and how often, so a test can tell a report by a chip from one by its
// row.
struct Reports : SxControlChangedCallback
{
    void controlChanged(juce::Component* source) override { sources.push_back(source); }
    std::vector<juce::Component*> sources;
};

// A 100 x 100 pad with a 40-pixel knob image: D = 20, R = 40.
struct Pad
{
    Window window{200, 200};
    SxOffsetControl pad{"pad"};
    // Both start at 9, which none of the presses below should produce, so a value that was never
    // written stands out.
    float angle = 9.0f, distance = 9.0f;
    Reports owner;

    Pad()
    {
        pad.knobImage = juce::Image(juce::Image::ARGB, 40, 40, true);
        pad.bindAngle(&angle);
        pad.bindDistance(&distance);
        pad.owner = &owner;
        pad.setBounds(0, 0, 100, 100);
        window.content().addAndMakeVisible(pad);
        window.waitUntilShown();
    }
};

TEST(SxOffsetControl, pressesPlaceTheKnobAndClampItToTheRim)
{
    Pad p;
    EXPECT_EQ(p.pad.getKnobSize(), 20.0f);
    // 40 pixels right of the centre at (50, 50) is exactly R, so the distance is 40 / 40 = 1 and
    // the angle 0.
    mouseDown(p.pad, {90, 50});
    EXPECT_EQ(p.pad.getKnobCentre(), juce::Point<float>(90, 50));
    EXPECT_FLOAT_EQ(p.angle, 0.0f);
    EXPECT_FLOAT_EQ(p.distance, 1.0f);
    EXPECT_TRUE(p.owner.sources.empty()) << "the owner hears only the release";
    mouseUp(p.pad, {90, 50});
    ASSERT_EQ(p.owner.sources.size(), 1u);
    EXPECT_EQ(p.owner.sources[0], &p.pad);

    // 49 pixels from the centre is beyond R = 40, so the knob is held at x = 90.
    mouseDown(p.pad, {99, 50});
    EXPECT_EQ(p.pad.getKnobCentre(), juce::Point<float>(90, 50));
    mouseUp(p.pad, {99, 50});

    // 20 pixels below the centre gives 20 / 40 = 0.5. Since y grows downwards, straight down is
    // plus half pi.
    mouseDown(p.pad, {50, 70});
    EXPECT_FLOAT_EQ(p.distance, 0.5f);
    EXPECT_NEAR(p.angle, juce::MathConstants<float>::halfPi, 1e-6f) << "clockwise on screen";
    mouseUp(p.pad, {50, 70});

    // Angle only: a press near the centre still lands on the rim.
    p.pad.angleOnly = true;
    mouseDown(p.pad, {55, 50});
    EXPECT_EQ(p.pad.getKnobCentre(), juce::Point<float>(90, 50));
    EXPECT_FLOAT_EQ(p.distance, 1.0f);
    mouseUp(p.pad, {55, 50});
}

TEST(SxOffsetControl, updatePlacesTheKnobFromTheModel)
{
    SxOffsetControl pad("pad");
    pad.knobImage = juce::Image(juce::Image::ARGB, 40, 40, true);
    pad.setSize(101, 101);
    float angle = 1.0f, distance = 0.0f;
    pad.bindAngle(&angle);
    pad.bindDistance(&distance);
    pad.update();
    EXPECT_EQ(pad.getKnobCentre(), juce::Point<float>(50, 50)) << "odd sizes round down";
    angle = juce::MathConstants<float>::pi;
    distance = 0.5f;
    pad.update();
    // The radius keeps its fraction, (101 - 20) / 2 = 40.5, although the centre is rounded down to
    // 50. Half of it to the left puts the knob at x = 29.75.
    EXPECT_NEAR(pad.getKnobCentre().x, 50.0f - 0.5f * 40.5f, 1e-4f);
    EXPECT_NEAR(pad.getKnobCentre().y, 50.0f, 1e-4f);
}

TEST(SxOffsetControl, headings)
{
    const float pi = juce::MathConstants<float>::pi;
    struct Case
    {
        float angle;
        int degrees;
    };
    // Headings run like a compass, 90 degrees ahead of the angle: minus half pi points up and
    // reads 0, an angle of 0 points right and reads 90.
    const Case cases[] = {{-pi / 2, 0}, {0.0f, 90}, {pi / 2, 180}, {pi, 270}};
    for (const auto& c : cases)
        EXPECT_EQ(SxOffsetControl::headingDegrees(c.angle), c.degrees) << c.angle;
}

TEST(SxOffsetControl, angleOnlyDragShowsTheHeadingUntilRelease)
{
    Pad p;
    p.pad.angleOnly = true;
    p.pad.showPopup = true;
    p.pad.popupParent = &p.window.content();
    mouseDown(p.pad, {50, 5});
    ASSERT_NE(p.pad.getPopup(), nullptr);
    // With the left button still held this counts as a drag. Left of the centre the angle is pi,
    // hence the heading 270.
    sendMouse(p.pad, {10, 50}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(p.pad.getPopup()->getText(), "270");
    mouseUp(p.pad, {10, 50});
    EXPECT_EQ(p.pad.getPopup(), nullptr);
}

// The chip named "…Color2" writes the second colour and the owner hears that
// chip; an unchanged colour is still written and reported.
TEST(SxLabelSliderDualColorPickerRoundSlider, chipNamesChooseTheColour)
{
    SxArgbColor first(255, 1, 1, 1), second(255, 2, 2, 2);
    SxLabelSliderDualColorPickerRoundSlider row("glow", nullptr, "Glow", &first, &second, false);
    Reports owner;
    row.owner = &owner;
    EXPECT_EQ(row.getSecondChip()->getName(), "glowColor2");
    const SxArgbColor picked(255, 200, 100, 50);
    row.colorChanged(row.getSecondChip(), picked);
    EXPECT_EQ(second, picked);
    EXPECT_EQ(first, SxArgbColor(255, 1, 1, 1));
    ASSERT_EQ(owner.sources.size(), 1u);
    EXPECT_EQ(owner.sources[0], row.getSecondChip());
    EXPECT_EQ(row.getSecondChip()->getColor(), picked);
    // Passes the colour that is already stored; the count must still rise to 2, so equal values
    // are not filtered out.
    row.colorChanged(row.getFirstChip(), first);
    EXPECT_EQ(owner.sources.size(), 2u);
    EXPECT_EQ(row.getFirstChip()->getColor(), first);

    // A row whose own name holds "color2" sends both chips to the second.
    SxArgbColor a, b;
    // The target is chosen by looking for the text in the chip's name without regard to case, and
    // the name starts with the row's own. Here even the first chip's name contains it, so b is
    // written and a stays as it was.
    SxLabelSliderDualColorPickerRoundSlider odd("color2Row", nullptr, "", &a, &b, false);
    odd.colorChanged(odd.getFirstChip(), picked);
    EXPECT_EQ(b, picked);
    EXPECT_NE(a, picked);
}

TEST(SxLabelSliderColorPickerRoundSlider, reportsTheRowAndLaysOutThePad)
{
    juce::Component parent;
    parent.setSize(300, 100);
    SxArgbColor colour(255, 1, 2, 3);
    SxLabelSliderColorPickerRoundSlider row("shadow", nullptr, "Shadow", &colour, false);
    parent.addAndMakeVisible(row);
    Reports owner;
    row.owner = &owner;
    row.colorChanged(row.getChip(), SxArgbColor(255, 9, 9, 9));
    EXPECT_EQ(colour, SxArgbColor(255, 9, 9, 9));
    ASSERT_EQ(owner.sources.size(), 1u);
    // This row reports itself and not its chip, unlike the row with two colours, so an owner has
    // to compare against the row.
    EXPECT_EQ(owner.sources[0], &row);
    EXPECT_EQ(row.getPad()->getBounds(), juce::Rectangle<int>(295 - 109, 0, 54, 54));
    EXPECT_TRUE(row.getPad()->showPopup);
}
} // namespace
