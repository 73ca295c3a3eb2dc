// The program's own colour selector in a real window: its fixed layout, when
// it tells its listeners, and how its channel sliders read typed text.
#include "addons/colour/SxColourSelectorBase.h"
#include "widgets/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts the callbacks that arrive, not the requests to send. A juce::ChangeBroadcaster posts its
// message and merges requests made before delivery, so the count is meaningful only after the
// messages have been handled.
struct ChangeCounter : juce::ChangeListener
{
    int messages = 0;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++messages; }
};

// A selector with ten swatches of its own, for the swatch row and menu.
class SwatchSelector : public SxColourSelectorBase
{
public:
    using SxColourSelectorBase::SxColourSelectorBase;
    int getNumSwatches() const override { return int(swatches.size()); }
    juce::Colour getSwatchColour(int index) const override { return swatches[size_t(index)]; }
    void setSwatchColour(int index, const juce::Colour& c) override { swatches[size_t(index)] = c; }
    // Public, so that a test can read and change a swatch behind the selector's back. The vector
    // is built after the base class, so the base constructor can't see these ten swatches through
    // the virtual methods.
    std::vector<juce::Colour> swatches = std::vector<juce::Colour>(10, juce::Colours::red);
};

void saveScreenshot(const juce::Image& image, const juce::String& name)
{
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
    folder.createDirectory();
    const juce::File file = folder.getChildFile(name + ".png");
    // A juce::FileOutputStream writes on from the end of an existing file, so an old picture has
    // to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

TEST(ColourSelectorBase, TheSquareAndStripKeepTheirPlaceAtAnyWidth)
{
    // The square stays at x 35 to 188 while the hue strip keeps to the right edge. At a width of
    // 228 the strip starts exactly where the square ends; at 180 it starts at 140 and lies over
    // the square.
    for (const int width : {180, 228, 320, 500})
    {
        WindowTest::Window window(width, 300);
        SxColourSelectorBase selector(14, 4, 7);
        window.content().addAndMakeVisible(selector);
        selector.setBounds(0, 0, width, 300);
        SCOPED_TRACE(width);
        EXPECT_EQ(selector.getColourSpaceView()->getBounds(), juce::Rectangle<int>(35, 0, 153, 158));
        EXPECT_EQ(selector.getHueSelector()->getBounds(), juce::Rectangle<int>(width - 40, 0, 40, 158));
        // The preview is as high as the square without its margin of 7 at the top and bottom: 158
        // - 14 = 144.
        EXPECT_EQ(selector.getPreviewArea(), juce::Rectangle<int>(0, 7, 30, 144));
        // Three channel rows (no alpha flag) end one edge gap above the bottom.
        const int sliderSpace = juce::jmin(3 * 22 + 4, juce::roundToInt(300 * 0.3f));
        // With a height of 300 the space is the smaller of 70 and 90, so a row is 70 / 3 = 23 and
        // a slider 21 high. The first starts at 300 - 4 - 70 = 226 and the third at 272.
        const int row = sliderSpace / 3;
        EXPECT_EQ(selector.getSlider(0)->getBounds(),
                  juce::Rectangle<int>(juce::roundToInt(width * 0.2f), 300 - 4 - sliderSpace,
                                       juce::roundToInt(width * 0.72f), row - 2));
        EXPECT_EQ(selector.getSlider(2)->getY(), 300 - 4 - sliderSpace + 2 * row);
        EXPECT_FALSE(selector.getSlider(3)->isVisible());
    }
}

TEST(ColourSelectorBase, WithoutTheColourSpaceThePreviewRunsAlongTheTop)
{
    WindowTest::Window window(300, 300);
    // Bit 8, the colour space, is left out and bit 1, the alpha channel, is set. Hence there is no
    // square and the fourth slider shows.
    SxColourSelectorBase selector(1 | 2 | 4, 4, 7);
    window.content().addAndMakeVisible(selector);
    selector.setBounds(0, 0, 300, 300);
    EXPECT_EQ(selector.getColourSpaceView(), nullptr);
    EXPECT_EQ(selector.getPreviewArea(), juce::Rectangle<int>(4, 4, 292, 30));
    // An edge gap of 4, the preview of 30 and another gap of 4 put the first slider at 38.
    EXPECT_EQ(selector.getSlider(0)->getY(), 38);
    EXPECT_TRUE(selector.getSlider(3)->isVisible());
}

TEST(ColourSelectorBase, SettingColoursNotifiesOnlyWhenAskedAndOnlyForRealChanges)
{
    // The flags differ only in bit 1, the alpha channel. Without it the selector makes every
    // colour opaque, so halfRed comes back with alpha 255 from the first and with 128 from the
    // second.
    SxColourSelectorBase opaque(14, 4, 7);
    SxColourSelectorBase withAlpha(15, 4, 7);
    ChangeCounter opaqueCount, alphaCount;
    opaque.addChangeListener(&opaqueCount);
    withAlpha.addChangeListener(&alphaCount);

    const juce::Colour halfRed(juce::uint8(200), juce::uint8(20), juce::uint8(30), juce::uint8(128));
    // Change messages are posted: each count is read once the messages
    // posted before it have been handled.
    opaque.setCurrentColour(halfRed, juce::dontSendNotification);
    withAlpha.setCurrentColour(halfRed, juce::dontSendNotification);
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(opaque.getCurrentColour(), halfRed.withAlpha(juce::uint8(255)));
    EXPECT_EQ(withAlpha.getCurrentColour(), halfRed);
    EXPECT_EQ(opaqueCount.messages + alphaCount.messages, 0);

    // The same colour again sends nothing, even when the selector always notifies.
    withAlpha.alwaysNotify = true;
    withAlpha.setCurrentColour(halfRed, juce::sendNotification);
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(alphaCount.messages, 0);

    // A new colour sends one message with alwaysNotify, whatever was asked.
    withAlpha.setCurrentColour(juce::Colours::blue, juce::dontSendNotification);
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(alphaCount.messages, 1);
    opaque.setCurrentColour(juce::Colours::blue, juce::sendNotification);
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(opaqueCount.messages, 1);

    // The counters are declared after the selectors and destroyed before them, so they are taken
    // off the listener lists while they still exist.
    opaque.removeChangeListener(&opaqueCount);
    withAlpha.removeChangeListener(&alphaCount);
}

TEST(ColourSelectorBase, ATypedChannelValueIsDecimalAndSendsNothing)
{
    WindowTest::Window window(300, 300);
    SxColourSelectorBase selector(14, 4, 7);
    window.content().addAndMakeVisible(selector);
    selector.setBounds(0, 0, 300, 300);
    selector.setCurrentColour(juce::Colours::black, juce::dontSendNotification);
    window.waitUntilShown();
    ChangeCounter counter;
    selector.addChangeListener(&counter);

    juce::Slider& red = *selector.getSlider(0);
    // Plain decimal text, where hexadecimal would give C8. The same holds for reading: "128" taken
    // as hexadecimal would be 296, beyond the top of a channel.
    EXPECT_EQ(red.getTextFromValue(200.0), "200");
    red.showTextBox();
    // The text editor sits two levels below the slider, inside its text box, and exists once
    // showTextBox has opened it. The search therefore goes through the children of each child.
    auto* editor = dynamic_cast<juce::TextEditor*>(
        [&]() -> juce::Component* {
            for (auto* child : red.getChildren())
                for (auto* grandChild : child->getChildren())
                    if (dynamic_cast<juce::TextEditor*>(grandChild) != nullptr)
                        return grandChild;
            return nullptr;
        }());
    ASSERT_NE(editor, nullptr);
    editor->setText("128");
    // The return key commits the text; setting it alone leaves the slider's value as it was.
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(WaitFor::messagesHandled());

    EXPECT_EQ(red.getValue(), 128.0);
    EXPECT_EQ(selector.getCurrentColour(), juce::Colour(juce::uint8(128), juce::uint8(0), juce::uint8(0)));
    EXPECT_EQ(counter.messages, 0);

    // Dragging the green thumb reports once, at the release.
    juce::Slider& green = *selector.getSlider(1);
    const int left = green.getPositionOfValue(0.0) > 0 ? int(green.getPositionOfValue(0.0)) : 0;
    const int right = int(green.getPositionOfValue(255.0));
    const int y = green.getHeight() / 2;
    WindowTest::mouseDown(green, {left, y});
    // The steps of 5 may stop just short of the middle, so the green value is checked against a
    // loose lower bound of 60 and not against an exact 127.
    for (int x = left; x <= (left + right) / 2; x += 5)
    {
        WindowTest::sendMouse(green, {x, y}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        WindowTest::pump(5);
    }
    // Posted messages are handled while the button is still down, so a report sent during the drag
    // would be counted here.
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(counter.messages, 0);
    EXPECT_GT(selector.getCurrentColour().getGreen(), 60);
    WindowTest::mouseUp(green, {(left + right) / 2, y});
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(counter.messages, 1);
    selector.removeChangeListener(&counter);
}

TEST(ColourSelectorBase, DraggingTheHueStripSendsOneMessageAtTheRelease)
{
    WindowTest::Window window(300, 300);
    SxColourSelectorBase selector(14, 4, 7);
    window.content().addAndMakeVisible(selector);
    selector.setBounds(0, 0, 300, 300);
    selector.setCurrentColour(juce::Colours::red, juce::dontSendNotification);
    window.waitUntilShown();
    ChangeCounter counter;
    selector.addChangeListener(&counter);

    juce::Component& strip = *selector.getHueSelector();
    // The track starts 7 below the top of the strip and is 144 long. The press at y 7 is hue 0,
    // which is the red already set, and the drag ends at y 150 with (150 - 7) / 144, about 0.993.
    WindowTest::mouseDown(strip, {20, 7});
    for (int y = 20; y <= 150; y += 10)
    {
        WindowTest::sendMouse(strip, {20, y}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        WindowTest::pump(5);
    }
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(counter.messages, 0) << "nothing is sent while the mouse is held";
    EXPECT_NEAR(selector.getHue(), (150.0f - 7.0f) / 144.0f, 0.001f);
    WindowTest::mouseUp(strip, {20, 150});
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(counter.messages, 1);
    // The marker follows the hue; the colour keeps its saturation and value.
    auto* marker = strip.getChildComponent(0);
    // The marker is 14 high and its top is at 144 * 0.993, rounded to 143, so its middle is at y
    // 150, where the mouse was released.
    EXPECT_EQ(marker->getBounds(), juce::Rectangle<int>(0, juce::roundToInt(144 * selector.getHue()), 40, 14));
    EXPECT_EQ(selector.getSaturation(), 1.0f);

    // A press and drag in the square: saturation and value from the point.
    juce::Component& square = *selector.getColourSpaceView();
    // The point is 69 into a width of 139 and 36 into a height of 144. Saturation grows to the
    // right, giving about 0.496, and value falls downwards, giving 1 - 36 / 144 = 0.75.
    WindowTest::mouseDown(square, {7 + 139 / 2, 7 + 144 / 4});
    WindowTest::mouseUp(square, {7 + 139 / 2, 7 + 144 / 4});
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(counter.messages, 2);
    EXPECT_NEAR(selector.getSaturation(), 69.0f / 139.0f, 0.001f);
    EXPECT_NEAR(selector.getValue(), 0.75f, 0.001f);

    saveScreenshot(window.snapshot(), "colour-selector-base");
    selector.removeChangeListener(&counter);
}

TEST(ColourSelectorBase, SwatchesSitEightToARowAndTheirMenuSwapsColours)
{
    WindowTest::Window window(336, 400);
    SwatchSelector selector(14, 4, 7);
    window.content().addAndMakeVisible(selector);
    selector.setBounds(0, 0, 336, 400);
    ASSERT_EQ(selector.getNumSwatchComponents(), 10);
    // Sliders from 400 - 4 - 70 - 48 = 278 in three rows of 23, an edge gap,
    // then two swatch rows of 22.
    EXPECT_EQ(selector.getSwatchComponent(0)->getBounds(), juce::Rectangle<int>(10, 353, 36, 18));
    // A row is 336 - 2 * 8 = 320 wide, which makes eight cells of 40. Each swatch is inset by 2 on
    // every side, so it measures 36 by 18, and the ninth starts a new row 22 further down.
    EXPECT_EQ(selector.getSwatchComponent(7)->getX(), 8 + 7 * 40 + 2);
    EXPECT_EQ(selector.getSwatchComponent(8)->getBounds(), juce::Rectangle<int>(10, 375, 36, 18));

    ChangeCounter counter;
    selector.addChangeListener(&counter);
    auto& swatch = dynamic_cast<SxColourSelectorBase::SwatchComponent&>(*selector.getSwatchComponent(3));
    selector.setCurrentColour(juce::Colours::green, juce::dontSendNotification);
    // Item 2 stores the selector's current colour in the swatch, and item 1 takes the swatch's
    // colour into the selector. The swatch is changed to yellow in between, so the second step
    // can't pass on the green that was there before.
    swatch.menuItemChosen(2);
    EXPECT_EQ(selector.swatches[3], juce::Colours::green);
    selector.swatches[3] = juce::Colours::yellow;
    swatch.menuItemChosen(1);
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(selector.getCurrentColour(), juce::Colours::yellow);
    EXPECT_EQ(counter.messages, 0);
    selector.removeChangeListener(&counter);
}
