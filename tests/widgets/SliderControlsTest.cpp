/*
 * Checks a slider family from number formatting up to drawn pixels. The early tests call the
 * sliders directly to pin down text conversion, the binding to caller-owned variables, and loading
 * without notification. The drag tests use the real X pointer through xdotool and wait for the
 * slider's own state before judging the model, since pointer events arrive asynchronously. The
 * last tests cover label layout and the look shared by the sliders, comparing colours in a window
 * snapshot.
 */
#include "WindowTestSupport.h"

#include "widgets/controls/SxSlider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace WindowTest;

// Builds one shell command that moves the pointer and then performs the action in the same xdotool
// run. With --sync, xdotool waits for the move to take effect before going on, so a press or
// release happens at the new position.
juce::String xdo(juce::Point<int> screen, const char* action)
{
    return "xdotool mousemove --sync " + juce::String(screen.x) + " " + juce::String(screen.y) + " " + action;
}

// Records the bound variable at the moment of each callback, not the slider's own value. That
// shows whether the model was written before the listener was told. The model is only pointed to,
// so it must outlive the listener.
struct CountingListener : juce::Slider::Listener
{
    explicit CountingListener(const float* model) : model(model) {}
    void sliderValueChanged(juce::Slider* s) override
    {
        seen.push_back(*model);
        names.add(s->getName());
    }
    const float* model;
    std::vector<float> seen;
    juce::StringArray names;
};

TEST(SxSlider, startsAtHalfAndShowsPercentOnlyForNarrowRanges)
{
    SxSlider row("brushSize", nullptr);
    EXPECT_EQ(row.getSlider()->getValue(), 0.5);
    EXPECT_EQ(row.getSlider()->getTextFromValue(row.getSlider()->getValue()), "50");
    EXPECT_EQ(row.getSlider()->getName(), "brushSize");

    // Each row sets a range and expects the text for one value. Up to a maximum of 2.99 the value
    // is shown times 100, so 1.5 gives "150"; with a maximum of 3 it is shown as it is, and 1.5
    // gives "2". Halves round to the even neighbour: 12.5 gives "12" but 13.5 gives "14", and
    // -0.125 becomes -12.5 and then "-12".
    struct Case
    {
        double min, max, value;
        const char* text;
    } cases[] = {
        {0, 100, 42.5, "42"},  {0, 100, 12.5, "12"}, {0, 100, 13.5, "14"}, {0, 2.99, 0.425, "42"},
        {0, 2.99, 1.5, "150"}, {0, 3, 1.5, "2"},     {0, 3, 2.5, "2"},     {-1, 1, -0.125, "-12"},
    };
    SxSliderBase slider("s");
    for (const Case& c : cases)
    {
        slider.setRange(c.min, c.max, 0);
        EXPECT_EQ(slider.getTextFromValue(c.value), c.text) << c.min << ".." << c.max << " at " << c.value;
    }
}

TEST(SxSliderBase, readsTypedTextLikeTheFramework)
{
    SxSliderBase slider("s");
    // With a maximum of 1 the typed number is divided by 100; with 100 it is taken as it stands.
    // Reading stops at the first character that does not fit, so "12,5" is read as 12 and gives
    // 0.12. Leading blanks and plus signs are skipped, and text without a number gives 0. "-20x"
    // gives -0.2 although the range starts at 0, so this step does not clamp.
    struct Case
    {
        double max;
        const char* text;
        double value;
    } cases[] = {
        {1, "+ 75", 0.75}, {1, "12,5", 0.12}, {1, "abc", 0.0},     {1, "  ++ 40", 0.4},
        {1, "-20x", -0.2}, {100, "1,5", 1.0}, {100, "33.5", 33.5},
    };
    for (const Case& c : cases)
    {
        slider.setRange(0, c.max, 0);
        EXPECT_DOUBLE_EQ(slider.getValueFromText(c.text), c.value) << c.text;
    }
}

TEST(SxSliderBase, writesBoundValuesOnChangeAndLoadsWithoutTellingAnyone)
{
    SxSliderBase slider("s");
    slider.setRange(0, 255, 0);
    uint8_t byte = 0;
    slider.bindByteValue(&byte);
    // The synchronous notification runs before setValue returns, so the byte can be checked on the
    // next line. The fraction is cut off, not rounded: 127.99 is stored as 127.
    slider.setValue(127.99, juce::sendNotificationSync);
    EXPECT_EQ(byte, 127);

    // Byte first, then float: both bound, both written.
    float f = 0;
    slider.bindFloatValue(&f);
    slider.setValue(200.9, juce::sendNotificationSync);
    EXPECT_EQ(byte, 200);
    EXPECT_FLOAT_EQ(f, 200.9f);

    // The byte is read last, so it wins.
    byte = 17;
    f = 99;
    CountingListener listener(&f);
    slider.addListener(&listener);
    slider.loadBoundValue();
    EXPECT_EQ(slider.getValue(), 17);
    // Gives a notification posted to the message queue time to arrive; without this wait the empty
    // check could pass too early.
    pump(20);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_EQ(f, 99.0f);
    slider.removeListener(&listener);

    // Float first, then byte: the byte binding clears the float.
    SxSliderBase other("o");
    other.setRange(0, 255, 0);
    other.bindFloatValue(&f);
    other.bindByteValue(&byte);
    other.setValue(3, juce::sendNotificationSync);
    EXPECT_EQ(byte, 3);
    // f still holds the 99 set earlier, which shows that the change to 3 went to the byte alone.
    EXPECT_EQ(f, 99.0f);
    EXPECT_EQ(other.getBoundFloat(), nullptr);

    // Unbound: nothing read, nothing written.
    SxSliderBase unbound("u");
    unbound.setValue(0.3, juce::dontSendNotification);
    unbound.loadBoundValue();
    EXPECT_EQ(unbound.getValue(), 0.3);
}

TEST(SxSlider, updateShowsTheClampedModelValueAndLeavesTheModel)
{
    SxSlider row("r", nullptr);
    // 1.7 lies above the slider's maximum of 1, so the slider must show 1.0 while the variable
    // keeps 1.7. Writing the clamped value back would change the model merely by showing it.
    float model = 1.7f;
    row.bindValue(&model);
    CountingListener listener(&model);
    row.addListener(&listener);
    // Adding a null listener must be harmless, also during the update that follows.
    row.addListener(nullptr);
    row.update();
    pump(20);
    EXPECT_EQ(row.getSlider()->getValue(), 1.0);
    EXPECT_EQ(model, 1.7f);
    EXPECT_TRUE(listener.seen.empty());
}

// Drags the thumb with the real X pointer.
class SliderDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body but still call TearDown, which
        // then resets two null pointers without effect.
        ASSERT_TRUE(juce::File("/usr/bin/xdotool").existsAsFile())
            << "xdotool is not installed (scripts/install-deps installs it)";
        window = std::make_unique<Window>(300, 100);
        host.mainComponent = &window->content();
        row = std::make_unique<SxLabelSlider>("brushSize", nullptr, "Brush Size", false);
        row->setBounds(10, 10, 250, 44);
        window->content().addAndMakeVisible(row.get());
        row->bindValue(&model);
        row->addListener(&listener);
        row->update();
        pump(100);
    }
    void TearDown() override
    {
        // The row goes first, so it leaves its parent while the window content still exists.
        row.reset();
        window.reset();
    }

    // Screen position of the thumb at a value.
    juce::Point<int> at(double value)
    {
        // The position is relative to the slider and is cut to a whole pixel, so the pointer may
        // land slightly off the requested value. That is why the drag checks allow a difference of
        // 0.011.
        SxSliderBase& s = *row->getSlider();
        return s.localPointToGlobal(juce::Point<int>(int(s.getPositionOfValue(value)), s.getHeight() / 2));
    }

    // The thumb following the real pointer: the drag so far has been handled.
    testing::AssertionResult thumbAt(double value)
    {
        return WaitFor::state("the thumb dragged to " + juce::String(value),
                              [this, value] { return std::abs(row->getSlider()->getValue() - value) < 0.011; });
    }
    testing::AssertionResult released()
    {
        // JUCE reports a negative thumb index when no thumb is held, so this turns true once the
        // mouse-up has been processed.
        return WaitFor::state("the release handled by the slider",
                              [this] { return row->getSlider()->getThumbBeingDragged() < 0; });
    }

    RecordingHost host;
    std::unique_ptr<Window> window;
    std::unique_ptr<SxLabelSlider> row;
    float model = 0.5f;
    CountingListener listener{&model};
};

TEST_F(SliderDrag, writesOnceOnReleaseThenTellsTheListenerOnce)
{
    ASSERT_TRUE(runWhilePumping(xdo(at(0.5), "mousedown 1")));
    ASSERT_TRUE(runWhilePumping(xdo(at(0.65), "")));
    ASSERT_TRUE(runWhilePumping(xdo(at(0.8), "")));
    // Must come before the model check: an unchanged model proves something only once the slider
    // itself has reached 0.8.
    EXPECT_TRUE(thumbAt(0.8));
    EXPECT_EQ(model, 0.5f) << "nothing is written during the drag";
    ASSERT_TRUE(runWhilePumping(xdo(at(0.8), "mouseup 1")));
    ASSERT_TRUE(WaitFor::state("the listener told of the release", [this] { return !listener.seen.empty(); }));
    ASSERT_TRUE(released());
    // A second notification would have to show up in this time, so the count of exactly one is
    // taken after it.
    pump(100);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_NEAR(model, 0.8f, 0.011f);
    EXPECT_EQ(listener.seen[0], model) << "the listener finds the new value in the model";
    EXPECT_EQ(listener.names[0], "brushSize");
}

TEST_F(SliderDrag, awayAndBackWritesNothing)
{
    ASSERT_TRUE(runWhilePumping(xdo(at(0.5), "mousedown 1")));
    ASSERT_TRUE(runWhilePumping(xdo(at(0.7), "")));
    // Confirms that the thumb really left 0.5. Without it the test could pass although the slider
    // had never handled the outward move.
    ASSERT_TRUE(thumbAt(0.7));
    ASSERT_TRUE(runWhilePumping(xdo(at(0.5), "")));
    ASSERT_TRUE(thumbAt(0.5));
    ASSERT_TRUE(runWhilePumping(xdo(at(0.5), "mouseup 1")));
    // What a release writes, it writes when it is handled.
    ASSERT_TRUE(released());
    pump(100);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_EQ(model, 0.5f);
}

// The parent is 270 wide and the row takes that full width. With the label above, the slider
// starts at x 5 and so is 265 wide, and its 34 pixels from y 10 give the row height of 44. With
// the label beside, the slider gets the width that the text leaves over.
TEST(SxLabelSlider, placesLabelAndSliderAboveOrBeside)
{
    juce::Component parent;
    parent.setSize(270, 200);
    SxLabelSlider above("a", nullptr, "Brush Size", false);
    parent.addAndMakeVisible(above);
    EXPECT_EQ(above.getBounds(), juce::Rectangle<int>(0, 0, 270, 44));
    EXPECT_EQ(above.getLabel()->getBounds(), juce::Rectangle<int>(0, 0, 190, 23));
    EXPECT_EQ(above.getSlider()->getBounds(), juce::Rectangle<int>(5, 10, 265, 34));

    SxLabelSlider beside("b", nullptr, "Brush Size", true);
    parent.addAndMakeVisible(beside);
    EXPECT_EQ(beside.getBounds(), juce::Rectangle<int>(0, 0, 270, 34));
    const int textWidth = beside.getLabel()->getTextWidth();
    EXPECT_EQ(beside.getLabel()->getPosition(), juce::Point<int>(0, 5));
    EXPECT_EQ(beside.getSlider()->getBounds(), juce::Rectangle<int>(textWidth, 2, 270 - textWidth, 34));

    // Switching the layout moves the slider back to (5, 10), but the row keeps its height of 34
    // and does not grow to 44.
    beside.setLabelBeside(false);
    EXPECT_EQ(beside.getBounds().getHeight(), 34);
    EXPECT_EQ(beside.getSlider()->getBounds(), juce::Rectangle<int>(5, 10, 265, 34));
    parent.removeAllChildren();
}

TEST(SxSliderLookAndFeel, isOneSharedLookThatSwallowsWheelOnValueBoxes)
{
    SxSliderBase a("a"), b("b");
    EXPECT_EQ(&a.getLookAndFeel(), &b.getLookAndFeel());
    EXPECT_EQ(&a.getLookAndFeel(), getSharedSliderLookAndFeel());

    // A bare slider keeps the framework's text box, drawn by the shared look.
    a.setRange(0, 100, 1);
    a.setValue(40, juce::dontSendNotification);
    a.setSize(200, 40);
    juce::Label* box = nullptr;
    for (auto* child : a.getChildren())
        if (auto* l = dynamic_cast<SxSliderLabelComp*>(child))
            box = l;
    ASSERT_NE(box, nullptr);
    // The event goes straight to the value box. A JUCE component normally passes an unhandled
    // wheel event on to its parent, here the slider, whose value would then leave 40.
    juce::MouseWheelDetails wheel{0, 1.0f, false, false, false};
    box->mouseWheelMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, box,
                                         box, juce::Time(), {}, juce::Time(), 1, false),
                        wheel);
    EXPECT_EQ(a.getValue(), 40);

    // Disabling puts the shared look back even after someone changed it.
    juce::LookAndFeel_V4 other;
    a.setLookAndFeel(&other);
    a.setSliderEnabled(false);
    EXPECT_EQ(&a.getLookAndFeel(), getSharedSliderLookAndFeel());
    EXPECT_FALSE(a.isEnabled());
}

// Pixel-exact checks of the track colours on a 200 x 34 slider; the knob is
// at 0.5, so the filled part is left of it and the rest right of it.
TEST(SxSliderLookAndFeel, drawsTheTwoTrackColoursAndTheKnob)
{
    Window window(240, 120);
    RecordingHost host;
    host.mainComponent = &window.content();
    SxSliderBase enabled("on"), disabled("off");
    for (SxSliderBase* s : {&enabled, &disabled})
    {
        // Without a text box the whole 200 pixels belong to the track, which the pixel positions
        // below depend on.
        s->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        s->setRange(0, 1, 0.01);
        s->setValue(0.5, juce::dontSendNotification);
        window.content().addAndMakeVisible(s);
    }
    enabled.setBounds(10, 10, 200, 34);
    disabled.setBounds(10, 60, 200, 34);
    disabled.setSliderEnabled(false);
    EXPECT_EQ(getSharedSliderLookAndFeel()->getSliderThumbRadius(enabled), 9);
    pump(100);

    const juce::Image shot = window.snapshot();
    saveScreenshot(shot, "slider-track-enabled-disabled");
    // Converts to window coordinates by adding the slider's x of 10. The samples at 30 pixels to
    // either side stay clear of the knob, whose radius is 9. Both sliders share x, width and
    // value, so one knobX serves both.
    const int knobX = 10 + int(enabled.getPositionOfValue(0.5));
    // Track top = y + 17 - 2 = y + 15; 2 pixels high.
    auto rgb = [&](int x, int y)
    {
        const juce::Colour c = shot.getPixelAt(x, y);
        return std::make_tuple(int(c.getRed()), int(c.getGreen()), int(c.getBlue()));
    };
    EXPECT_EQ(rgb(knobX - 30, 10 + 15), std::make_tuple(79, 195, 212));
    EXPECT_EQ(rgb(knobX + 30, 10 + 15), std::make_tuple(168, 173, 176));
    EXPECT_EQ(rgb(knobX - 30, 60 + 15), std::make_tuple(28, 112, 131));
    EXPECT_EQ(rgb(knobX + 30, 60 + 15), std::make_tuple(115, 120, 122));
    // The filled part starts 3.5 pixels left of the slider rectangle (x = 9).
    EXPECT_EQ(shot.getPixelAt(10 + 9 - 5, 10 + 15).getAlpha(), 0);
    // The filled part starts at 10 + 9 - 3.5 = 15.5 in the window, so x 14 is still transparent
    // while x 17 has the full colour.
    EXPECT_EQ(rgb(10 + 9 - 2, 10 + 15), std::make_tuple(79, 195, 212));
    // The knob sits on the thumb position; the disabled one is drawn at half
    // opacity.
    auto mostOpaque = [&](int y0)
    {
        // Takes the highest alpha over the knob's width, so the check does not depend on the
        // knob's exact shape. The rows end at y0 + 13, above the track top at y0 + 15, because the
        // track's own pixels would spoil the result.
        int best = 0;
        for (int y = y0 + 8; y < y0 + 14; ++y) // above the track
            for (int x = knobX - 9; x <= knobX + 9; ++x)
                best = std::max(best, int(shot.getPixelAt(x, y).getAlpha()));
        return best;
    };
    EXPECT_EQ(mostOpaque(10), 255);
    EXPECT_NEAR(mostOpaque(60), 128, 2);
    window.content().removeAllChildren();
}
} // namespace
