// The pro slider row and the brush-size slider in a real window: what the
// number shows and takes, when the one listener hears of a change, the hover
// look, and the ring that follows the real X pointer during a size drag.
#include "addons/controls/SxBrushSizeSlider.h"
#include "widgets/WidgetInput.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/controls/SxOffsetControl.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxOpensOnOthers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
struct SliderCounter : juce::Slider::Listener
{
    std::vector<double> heard;
    void sliderValueChanged(juce::Slider* s) override { heard.push_back(s->getValue()); }
};

bool haveProgram(const char* name)
{
    return juce::File("/usr/bin").getChildFile(name).existsAsFile();
}

// Clicks the number, types the text and presses Return, through the peer.
// Under a bare X server a new window's keyboard focus can still move about
// after the click; the editor then closes at once (which counts as an entry
// of the unchanged number), so the click is tried again and what the
// listener heard from such a false start is forgotten.
void typeNumber(SxLabelSliderPro& row, const juce::String& text, SliderCounter& listener)
{
    auto& number = *row.getNumber();
    juce::uint32 lastClick = 0;
    ASSERT_TRUE(WaitFor::state("the number's editor open with the keyboard focus",
                               [&]
                               {
                                   if (number.getEditor()->isVisible() && number.getEditor()->hasKeyboardFocus(false))
                                       return true;
                                   const juce::uint32 now = juce::Time::getMillisecondCounter();
                                   if (lastClick == 0 || now - lastClick > 300)
                                   {
                                       row.getTopLevelComponent()->toFront(true);
                                       WindowTest::click(number, {number.getWidth() / 2, number.getHeight() / 2});
                                       lastClick = now;
                                   }
                                   return false;
                               }));
    // What a false start told (an entry of the unchanged number), it told by
    // the time the messages posted so far are handled.
    ASSERT_TRUE(WaitFor::messagesHandled());
    ASSERT_TRUE(number.getEditor()->hasKeyboardFocus(false));
    listener.heard.clear();
    for (auto c : text)
        WidgetInput::pressKey(row, juce::KeyPress(int(c), 0, c));
    EXPECT_EQ(number.getEditor()->getText(), text) << "typed into the editor";
    WidgetInput::pressKey(row, juce::KeyPress(juce::KeyPress::returnKey));
    // Return ends the entry; the editor's focus-lost report is posted.
    EXPECT_FALSE(number.getEditor()->isVisible());
    ASSERT_TRUE(WaitFor::messagesHandled());
}

juce::String shown(SxLabelSliderPro& row)
{
    return row.getNumber()->getLabel()->getText();
}
} // namespace

TEST(ProSlider, TheNumberShowsPercentForFractionsAndTakesTypedValues)
{
    struct Case
    {
        double minimum, maximum, start;
        const char* startText;
        const char* typed;
        double value;
        const char* afterText;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.5, "50", "30", 0.3, "30"},          {5.0, 250.0, 120.0, "120", "77", 77.0, "77"},
        {5.0, 250.0, 120.0, "120", "999", 250.0, "250"}, // clamped to the limits
        {5.0, 250.0, 120.0, "120", "-", 5.0, "5"},       // no number reads 0, then the minimum
        {0.0, 0.5, 0.25, "25", "40", 0.4, "40"},         // a fractional maximum keeps its percent limit
    };
    // One window for every case: each new window makes the X server move the
    // keyboard focus about for a while.
    WindowTest::RecordingHost host;
    WindowTest::Window window(300, 60);
    host.mainComponent = &window.content();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        float bound = 0.0f;
        SxLabelSliderPro row("opacity", nullptr, "Opacity");
        window.content().addAndMakeVisible(row);
        row.bindValue(&bound);
        row.setSliderRange(c.minimum, c.maximum, 1.0);
        bound = float(c.start);
        row.update();
        window.waitUntilShown();
        SliderCounter listener;
        row.addListener(&listener);
        EXPECT_EQ(row.isPercentMode(), c.maximum <= 1.0);
        EXPECT_EQ(shown(row), c.startText);

        typeNumber(row, c.typed, listener);
        EXPECT_NEAR(row.getSlider()->getValue(), c.value, 1e-6);
        EXPECT_NEAR(bound, c.value, 1e-6);
        EXPECT_EQ(shown(row), c.afterText);
        EXPECT_FALSE(row.getNumber()->getEditor()->isVisible());
        // Return and the focus leaving the editor both take the number; the
        // listener hears once.
        ASSERT_EQ(listener.heard.size(), 1u);
        EXPECT_NEAR(listener.heard[0], c.value, 1e-6);
    }
}

TEST(ProSlider, TheListenerHearsOnceWhenTheThumbIsReleasedAndTheNumberFollowsTheDrag)
{
    WindowTest::RecordingHost host;
    WindowTest::Window window(300, 60);
    host.mainComponent = &window.content();
    float bound = 0.0f;
    SxLabelSliderPro row("size", nullptr, "Size");
    window.content().addAndMakeVisible(row);
    row.setBounds(0, 10, 300, 34);
    row.bindValue(&bound);
    row.setSliderRange(0.0, 100.0, 1.0);
    row.setSliderValue(0.0, juce::dontSendNotification);
    window.waitUntilShown();
    SliderCounter listener;
    row.addListener(&listener);

    juce::Slider& slider = *row.getSlider();
    EXPECT_EQ(slider.getInterval(), 0.0) << "the slider moves continuously";
    const int y = slider.getHeight() / 2;
    const int left = int(slider.getPositionOfValue(0.0));
    const int right = int(slider.getPositionOfValue(60.0));
    WindowTest::mouseDown(slider, {left, y});
    for (int x = left; x <= right; x += 6)
    {
        WindowTest::sendMouse(slider, {x, y}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        WindowTest::pump(5);
    }
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_TRUE(listener.heard.empty()) << "moving the thumb tells nobody";
    EXPECT_GT(bound, 40.0f) << "the bound value follows the thumb";
    EXPECT_EQ(shown(row), juce::String(int(slider.getValue())));
    WindowTest::mouseUp(slider, {right, y});
    ASSERT_TRUE(WaitFor::messagesHandled());
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], slider.getValue());

    // Hovering lights the caption and shows the number's box.
    WindowTest::mouseMove(window.content(), {150, 55});
    WindowTest::pump(30);
    EXPECT_FALSE(row.numberBox()->isVisible());
    WindowTest::mouseMove(*row.getLabel(), {20, 10});
    WindowTest::pump(30);
    EXPECT_EQ(row.getLabel()->findColour(juce::Label::textColourId), juce::Colour(87, 195, 211));
    EXPECT_TRUE(row.numberBox()->isVisible());
    WindowTest::mouseMove(window.content(), {150, 55});
    WindowTest::pump(30);
    EXPECT_EQ(row.getLabel()->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
    EXPECT_FALSE(row.numberBox()->isVisible());
}

TEST(BrushSizeSlider, ARingFollowsTheMouseWhileTheSizeIsDraggedAndNotWhenItIsTyped)
{
    ASSERT_TRUE(haveProgram("xdotool")) << "xdotool is not installed (scripts/install-deps installs it)";
    WindowTest::RecordingHost host;
    WindowTest::Window window(600, 400);
    host.mainComponent = &window.content();
    float size = 0.0f;
    SxBrushSizeSlider row("brushSize", nullptr, "Size");
    window.content().addAndMakeVisible(row);
    row.setBounds(0, 300, 600, 34);
    row.bindValue(&size);
    row.setSliderRange(1.0, 250.0, 1.0);
    row.setSliderValue(20.0, juce::sendNotificationSync);
    window.waitUntilShown();
    SliderCounter listener;
    row.addListener(&listener);

    // A typed size shows no ring.
    typeNumber(row, "100", listener);
    EXPECT_EQ(size, 100.0f);
    EXPECT_EQ(row.getPreview(), nullptr);
    EXPECT_EQ(listener.heard.size(), 1u);

    // A real drag of the thumb: the ring is the size plus 15 pixels square,
    // centred on the pointer, a child of the main component.
    juce::Slider& slider = *row.getSlider();
    const auto screen = [&](double value) {
        return slider.localPointToGlobal(
            juce::Point<int>(int(slider.getPositionOfValue(value)), slider.getHeight() / 2));
    };
    const auto xdo = [](const juce::String& command) { return WindowTest::runWhilePumping("xdotool " + command); };
    const auto start = screen(100.0), end = screen(180.0);
    // One process for the press and the whole drag.
    juce::String drag = "mousemove --sync " + juce::String(start.x) + " " + juce::String(start.y) + " mousedown 1";
    for (int x = start.x; x <= end.x; x += 20)
        drag += " mousemove --sync " + juce::String(x) + " " + juce::String(start.y - 2);
    drag += " mousemove --sync " + juce::String(end.x) + " " + juce::String(start.y);
    ASSERT_TRUE(xdo(drag));
    ASSERT_TRUE(
        WaitFor::state("the size thumb dragged to 180", [&] { return std::abs(slider.getValue() - 180.0) < 3.0; }))
        << slider.getValue();
    SxBrushSizeComponent* ring = row.getPreview();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getParentComponent(), &window.content());
    EXPECT_EQ(ring->getBrushSize(), int(slider.getValue()));
    const int side = int(slider.getValue()) + 15;
    const auto mouse = window.content().getLocalPoint(nullptr, juce::Desktop::getMousePosition());
    EXPECT_EQ(ring->getBounds(), juce::Rectangle<int>(mouse.x - side / 2, mouse.y - side / 2, side, side));
    EXPECT_TRUE(listener.heard.size() == 1u) << "nothing is told during the drag";
    WindowTest::saveScreenshot(window.snapshot(), "brush-size-ring");
    ASSERT_TRUE(xdo("mouseup 1"));
    EXPECT_TRUE(WaitFor::state("the ring gone after the release", [&] { return row.getPreview() == nullptr; }));
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(listener.heard.size(), 2u);
}

TEST(BrushSizeSlider, SizeOneHundredAtZoomOneIsA115PixelSquareWithARingOf78)
{
    ASSERT_TRUE(haveProgram("xdotool")) << "xdotool is not installed (scripts/install-deps installs it)";
    WindowTest::RecordingHost host;
    WindowTest::Window window(400, 300);
    host.mainComponent = &window.content();
    window.waitUntilShown();
    const auto centre = window.content().localPointToGlobal(juce::Point<int>(200, 150));
    ASSERT_TRUE(
        WindowTest::runWhilePumping("xdotool mousemove " + juce::String(centre.x) + " " + juce::String(centre.y)));
    SxBrushSizeComponent ring(100);
    ring.setBrushSize(100);
    EXPECT_EQ(ring.getBounds(), juce::Rectangle<int>(200 - 57, 150 - 57, 115, 115));
    bool takesClicks = true, childrenTakeClicks = true;
    ring.getInterceptsMouseClicks(takesClicks, childrenTakeClicks);
    EXPECT_FALSE(takesClicks);

    // The ring's outline spans 78 pixels from x = 1: white at its left and
    // right edges on the middle row, nothing beyond them.
    const juce::Image picture = ring.createComponentSnapshot(ring.getLocalBounds(), false);
    const int middle = 1 + 39;
    EXPECT_GT(picture.getPixelAt(1, middle).getBrightness(), 0.3f);
    EXPECT_GT(picture.getPixelAt(79, middle).getBrightness(), 0.3f);
    EXPECT_EQ(picture.getPixelAt(82, middle).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(middle, 82).getAlpha(), 0);
}

// A thumb or knob held down shows something of its control's on the main
// component: a value bubble, the brush ring. When the main component goes (the
// program quits) before the button comes up, the control takes it away first:
// the main component would delete it with its own children, and the control,
// deleted later with its page, a second time.
TEST(HeldControls, TakeWhatTheyShowOnTheMainComponentAwayBeforeItGoes)
{
    WindowTest::RecordingHost host;
    WindowTest::Window window(600, 300);
    juce::Component& main = window.content();
    host.mainComponent = &main;
    float value = 0.5f, size = 50.0f, angle = 0.0f, distance = 0.0f;

    struct Case
    {
        const char* control;
        // Makes the control's row on the page; returns the part pressed.
        std::function<juce::Component&(juce::Component& page)> make;
    };
    const Case cases[] = {
        {"slider row",
         [&](juce::Component& page) -> juce::Component&
         {
             auto* row = new SxLabelSlider("row", nullptr, "Row", true);
             page.addAndMakeVisible(row);
             row->setBounds(0, 0, 400, 34);
             row->bindValue(&value);
             row->update();
             return *row->getSlider();
         }},
        {"brush-size row",
         [&](juce::Component& page) -> juce::Component&
         {
             auto* row = new SxBrushSizeSlider("brushSize", nullptr, "Size");
             page.addAndMakeVisible(row);
             row->setBounds(0, 0, 400, 34);
             row->bindValue(&size);
             row->setSliderRange(1.0, 250.0, 1.0);
             row->update();
             return *row->getSlider();
         }},
        {"direction pad",
         [&](juce::Component& page) -> juce::Component&
         {
             auto* pad = new SxOffsetControl("pad");
             page.addAndMakeVisible(pad);
             pad->setBounds(0, 0, 100, 100);
             pad->knobImage = juce::Image(juce::Image::ARGB, 40, 40, true);
             pad->bindAngle(&angle);
             pad->bindDistance(&distance);
             pad->angleOnly = true;
             pad->showPopup = true;
             pad->popupParent = &main;
             return *pad;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.control);
        // The page is not the main component's to delete, as an effect's page is not.
        auto page = std::make_unique<SxComponent>("page");
        main.addAndMakeVisible(*page);
        page->setBounds(20, 20, 500, 200);
        juce::Component& pressed = c.make(*page);
        window.waitUntilShown();
        const int childrenAtRest = main.getNumChildComponents();

        const juce::Point<int> centre = pressed.getLocalBounds().getCentre();
        WindowTest::mouseDown(pressed, centre);
        WindowTest::sendMouse(pressed, centre + juce::Point<int>(12, 2), juce::ModifierKeys::leftButtonModifier);
        WindowTest::pump(20);
        EXPECT_GT(main.getNumChildComponents(), childrenAtRest) << "nothing shown on the main component";

        SxOpensOnOthers::closeAllOpenedWithin(main);
        EXPECT_EQ(main.getNumChildComponents(), childrenAtRest) << "left on the main component";
        // The page, and the control with it, deleted with the button still down.
        page.reset();
        WindowTest::mouseUp(main, {5, 5});
        WindowTest::pump(20);
    }
}
