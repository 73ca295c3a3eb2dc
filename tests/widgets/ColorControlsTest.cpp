/*
 * Drives colour chips, the rows that hold them and the selector they open, then compares what is
 * reported, laid out and painted with fixed values. A chip hands a picked colour to its owner
 * through colorChanged; a row takes the same call, writes the colour into the model it is bound to
 * and tells its own owner through controlChanged. Recorder structs stand at the end of either
 * path. Tests that click a chip open create a Window and a RecordingHost first and set the host's
 * mainComponent before the click. Painting and binding are tested on bare components, without a
 * window.
 */
#include "WindowTestSupport.h"

#include "widgets/controls/SxColorPicker.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxPanelComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace WindowTest;

// Entry i of both lists belongs to the same call, so the size of colours is the number of reports
// so far and back() is the latest one.
struct ColourReports : SxColorPickerCallback
{
    void colorChanged(juce::Component* source, SxArgbColor colour) override
    {
        sources.push_back(source);
        colours.push_back(colour);
    }
    std::vector<juce::Component*> sources;
    std::vector<SxArgbColor> colours;
};

// Keeps bare pointers: they can be compared at any time, but followed only while the reporting
// component still lives.
struct ChangeReports : SxControlChangedCallback
{
    void controlChanged(juce::Component* source) override { sources.push_back(source); }
    std::vector<juce::Component*> sources;
};

TEST(SxArgbColor, bytesReadAsALittleEndianWordAndConvertBothWays)
{
    struct Case
    {
        juce::Colour colour;
        // In memory the bytes run alpha, red, green, blue, so alpha is the lowest byte of the
        // word. For 135, 206, 250 these are FF, 87, CE, FA, read from the top as FACE87FF. The
        // last case has four different bytes, so a swap of two channels would show.
        uint32_t word;
    } cases[] = {
        {juce::Colour(135, 206, 250), 0xFACE87FFu},
        {juce::Colour(255, 0, 0), 0x0000FFFFu},
        {juce::Colour(juce::uint8(1), 2, 3, juce::uint8(4)), 0x03020104u},
    };
    for (const Case& c : cases)
    {
        const SxArgbColor argb = toArgbColor(c.colour);
        uint32_t word = 0;
        // Copying the bytes reads them as the host stores them, without an aliased pointer cast;
        // the expected words therefore hold on a little-endian host.
        std::memcpy(&word, &argb, 4);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(toColour(argb), c.colour);
    }
}

TEST(SxColorPicker, reportsAlpha255UnlessTheSelectorShowsAlpha)
{
    // The last argument chooses the mode: false opens the bare selector, true a panel with a
    // "Done" button.
    SxColorPicker picker("chip", juce::Colours::white, juce::Colours::white, false);
    ColourReports reports;
    picker.owner = &reports;
    picker.buttonClicked(nullptr); // a click from elsewhere opens nothing
    EXPECT_FALSE(picker.isOpen());

    // Listening starts with the first opening; drive the selector directly.
    picker.getSelector()->addChangeListener(&picker);
    // Alpha 0 goes in silently, so the synchronous message below causes the one report. With the
    // alpha slider hidden the picker replaces that 0 by 255, in the report and in getColor().
    picker.getSelector()->setCurrentColour(juce::Colour(10, 20, 30).withAlpha(juce::uint8(0)),
                                           juce::dontSendNotification);
    picker.getSelector()->sendSynchronousChangeMessage();
    ASSERT_EQ(reports.colours.size(), 1u);
    EXPECT_EQ(reports.colours[0], SxArgbColor(255, 10, 20, 30));
    EXPECT_EQ(picker.getColor().alpha, 255);
    // The alpha slider exists even while it is hidden, so index 3 is valid in both states and only
    // its visibility tells them apart.
    EXPECT_EQ(picker.getSelector()->getChannelSliders().size(), 4);
    EXPECT_FALSE(picker.getSelector()->getChannelSliders()[3]->isVisible());

    // Hiding alpha on a selector without it changes nothing.
    SxColorSelector* before = picker.getSelector();
    picker.setShowAlpha(false);
    // The same pointer shows that the selector was kept and not built again.
    EXPECT_EQ(picker.getSelector(), before);
    EXPECT_FALSE(picker.getSelector()->getChannelSliders()[3]->isVisible());
}

TEST(SxColorPicker, showAlphaRebuildsTheSelectorWithItsColourAndListener)
{
    // Locals are destroyed in reverse order: the picker leaves the window's content first, then
    // the host goes, and the window last.
    Window window(400, 400);
    RecordingHost host;
    host.mainComponent = &window.content();
    SxColorPicker picker("chip", juce::Colours::white, juce::Colours::white, false);
    window.content().addAndMakeVisible(picker);
    picker.setBounds(20, 20, 23, 23);
    ColourReports reports;
    picker.owner = &reports;
    // Set before the opening, so the colour has to reach the selector that opens and then the one
    // that replaces it.
    picker.setColor(SxArgbColor(255, 40, 50, 60));

    click(picker, {10, 10});
    ASSERT_TRUE(picker.isOpen());
    picker.setShowAlpha(true);
    // Fetched after the switch, because setShowAlpha(true) replaces the selector and a pointer
    // taken earlier would belong to the old one.
    SxColorSelector* selector = picker.getSelector();
    EXPECT_EQ(selector->getCurrentColour(), juce::Colour(40, 50, 60));
    EXPECT_TRUE(selector->getChannelSliders()[3]->isVisible());
    EXPECT_EQ(selector->getChannelSliders()[3]->getName(), "Alpha");
    EXPECT_EQ(selector->getParentComponent(), picker.getCallOutBox()) << "the new selector takes the old one's place";
    selector->setCurrentColour(juce::Colour(40, 50, 60).withAlpha(juce::uint8(7)), juce::dontSendNotification);
    selector->sendSynchronousChangeMessage();
    // A count of one covers the whole test so far: neither setColor, the opening nor the rebuild
    // made a report. It also shows that the picker listens to the new selector, and that alpha 7
    // now passes through unchanged.
    ASSERT_EQ(reports.colours.size(), 1u);
    EXPECT_EQ(reports.colours[0], SxArgbColor(7, 40, 50, 60));
    picker.getCallOutBox()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(picker.isOpen());
}

// Selector mode: the chip opens the bare selector in a call-out pointing at
// it without a nested loop; changes are reported as they come; Escape closes
// and reports the chip's colour when notify on close is on.
TEST(SxColorPicker, selectorModeOpensWithoutANestedLoopAndReportsOnClose)
{
    Window window(500, 500);
    RecordingHost host;
    host.mainComponent = &window.content();
    SxColorPicker picker("paletteColor", juce::Colours::white, juce::Colours::white, false);
    window.content().addAndMakeVisible(picker);
    picker.setBounds(200, 20, 23, 23);
    ColourReports reports;
    picker.owner = &reports;

    // Both passes use one picker, so the second also proves that a closed chip can be opened
    // again.
    for (bool notifyOnClose : {true, false})
    {
        reports.colours.clear();
        picker.setNotifyOnClose(notifyOnClose);
        click(picker, {10, 10}); // returns: no modal loop inside the click
        ASSERT_TRUE(picker.isOpen());
        SxCallOutBox* box = picker.getCallOutBox();
        EXPECT_EQ(picker.getSelector()->getParentComponent(), box);
        EXPECT_EQ(picker.getSelector()->getBounds().getWidth(), 300);
        EXPECT_EQ(picker.getSelector()->getBounds().getHeight(), 300);
        EXPECT_TRUE(box->isCurrentlyModal());
        // Entries start with "enter" or "exit" followed by the component's name; five characters
        // are enough to see that the latest event was an entry.
        EXPECT_EQ(host.modalCalls.back().substring(0, 5), "enter");
        // The arrow points at the chip: the box lies below it.
        EXPECT_GT(box->getScreenBounds().getCentreY(), picker.getScreenBounds().getBottom());

        picker.getSelector()->setCurrentColour(juce::Colour(200, 10, 10), juce::dontSendNotification);
        picker.getSelector()->sendSynchronousChangeMessage();
        ASSERT_EQ(reports.colours.size(), 1u);
        // Escape, or a click outside (on the chip itself: the release closes
        // the box and is swallowed, so the chip does not open again).
        if (notifyOnClose)
            box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            click(picker, {10, 10});
        EXPECT_FALSE(picker.isOpen());
        // The picker keeps its selector after the close, only without a parent, which is why it
        // can still be read and set below.
        EXPECT_EQ(picker.getSelector()->getParentComponent(), nullptr);
        // One report comes from the change itself and, with notify on close, a second from the
        // closing.
        EXPECT_EQ(reports.colours.size(), notifyOnClose ? 2u : 1u);
        EXPECT_EQ(reports.colours.back(), SxArgbColor(255, 200, 10, 10));
        EXPECT_EQ(picker.getChipColour(), juce::Colour(200, 10, 10));
        // Leaves the selector silently on a colour other than the one the next pass sets.
        picker.getSelector()->setCurrentColour(juce::Colours::white, juce::dontSendNotification);
    }
}

TEST(SxColorPicker, panelModeCoversANarrowMainComponentAndGoesIntoACallOutOtherwise)
{
    Window window(700, 600);
    RecordingHost host;
    juce::Component main;
    // A child of the window stands in as main component, so that its width can be changed without
    // resizing the window; that width decides where the panel goes.
    window.content().addAndMakeVisible(main);
    host.mainComponent = &main;
    SxColorPicker picker("bgColor", juce::Colours::white, juce::Colours::white, true);
    ColourReports reports;
    picker.owner = &reports;
    picker.setNotifyOnClose(false);

    // Narrow main component: the panel covers it, "Done" closes and reports
    // even with notify on close off; Escape acts like Done.
    main.setBounds(0, 0, 320, 560);
    main.addAndMakeVisible(picker);
    picker.setBounds(10, 10, 23, 23);
    for (bool useEscape : {false, true})
    {
        reports.colours.clear();
        click(picker, {5, 5});
        SxDialogPanelComponent* panel = picker.getDialogPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParentComponent(), &main);
        EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 320, 560));
        EXPECT_EQ(picker.getCallOutBox(), nullptr);
        juce::Button* done = picker.getDoneButton();
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(done->isVisible());
        EXPECT_EQ(done->getName(), "sxAlertDoneButton");
        // The side margins are 15 each, 320 - 2 * 15 = 290. Below the selector 95 pixels stay free
        // for the button (560 - 45 - 420); in the call-out further down, where "Done" is hidden,
        // only 40 do (405 - 45 - 320).
        EXPECT_EQ(picker.getSelector()->getBounds(), juce::Rectangle<int>(15, 45, 290, 420));
        // A cast of null gives null, so a button without children and one whose first child is no
        // label both stop at the assertion below.
        auto* label = dynamic_cast<juce::Label*>(done->findChildWithID({}) ? done->getChildComponent(0) : nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), "Done");
        // Calls the key listener form with the panel as the origin, so this pass does not depend
        // on which component has the keyboard focus.
        if (useEscape)
            EXPECT_TRUE(picker.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), panel));
        else
            click(*done, done->getLocalBounds().getCentre());
        // Asks the picker again instead of using panel and done, which may no longer exist after
        // the close.
        EXPECT_EQ(picker.getDialogPanel(), nullptr);
        EXPECT_EQ(picker.getDoneButton(), nullptr);
        // The one child left is the picker itself, so the panel has been taken out of the main
        // component.
        EXPECT_EQ(main.getNumChildComponents(), 1);
        EXPECT_EQ(reports.colours.size(), 1u);
    }

    // Wider: a 320 x 405 panel in a call-out, "Done" hidden; dismissal
    // reports only with notify on close.
    main.setBounds(0, 0, 600, 560);
    // No colour is picked in these passes, so a report can come from the dismissal alone: none for
    // false, one for true.
    for (bool notifyOnClose : {false, true})
    {
        reports.colours.clear();
        picker.setNotifyOnClose(notifyOnClose);
        click(picker, {5, 5});
        ASSERT_NE(picker.getCallOutBox(), nullptr);
        SxDialogPanelComponent* panel = picker.getDialogPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParentComponent(), picker.getCallOutBox());
        EXPECT_EQ(panel->getWidth(), 320);
        EXPECT_EQ(panel->getHeight(), 405);
        EXPECT_FALSE(picker.getDoneButton()->isVisible());
        EXPECT_EQ(picker.getSelector()->getBounds(), juce::Rectangle<int>(15, 45, 290, 320));
        picker.getCallOutBox()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_FALSE(picker.isOpen());
        EXPECT_EQ(reports.colours.size(), notifyOnClose ? 1u : 0u);
    }
    // Detaches the picker without deleting it; it is a local and destroys itself.
    main.removeAllChildren();
}

// Paints without a window. The snapshot keeps the default scale of 1, so a pixel's position in the
// image equals its position in the component.
juce::Image paintOf(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), false);
}

TEST(SxColorPicker, paintsCheckerboardGreyAndFrames)
{
    SxColorPicker picker("c", juce::Colours::white, juce::Colours::white, false);
    picker.setSize(23, 23);
    picker.setShowAlpha(true);
    // Alpha 0 lets nothing of the red through, so the squares can be read as pure white and black.
    picker.setColor(SxArgbColor(0, 200, 0, 0));
    picker.setPickerEnabled(false);
    juce::Image shot = paintOf(picker);
    // 2 x 2 squares starting white at (-1, -1): (3, 3) white, (5, 3) black.
    EXPECT_EQ(shot.getPixelAt(3, 3), juce::Colour(0xffffffff));
    // Counted from (-1, -1), column (5 + 1) / 2 = 3 and row (3 + 1) / 2 = 2 sum to an odd 5, hence
    // black; for (3, 3) the sum is 2 + 2 = 4, hence white.
    EXPECT_EQ(shot.getPixelAt(5, 3), juce::Colour(0xff000000));
    // The square under this pixel is white, as 1 + 3 = 4 is even, so the black has to come from
    // the frame.
    EXPECT_EQ(shot.getPixelAt(1, 5), juce::Colour(0xff000000)) << "inner black line for a white frame";
    EXPECT_EQ(shot.getPixelAt(0, 5), juce::Colour(0xffffffff));

    SxColorPicker grey("g", juce::Colour(10, 200, 10), juce::Colour(0xff000000), false);
    grey.setSize(23, 23);
    grey.setPickerEnabled(false);
    shot = paintOf(grey);
    // Disabled and without alpha, the chip shows a flat grey in place of its green.
    EXPECT_EQ(shot.getPixelAt(10, 10), juce::Colour(0xff696969));
    EXPECT_EQ(shot.getPixelAt(0, 10), juce::Colour(0xff000000));
    EXPECT_EQ(shot.getPixelAt(1, 10), juce::Colour(0xff696969)) << "black frame: one line only";

    SxColorButton swatch("s", juce::Colour(10, 200, 10), juce::Colour(0xff000000), true);
    swatch.setSize(23, 23);
    shot = paintOf(swatch);
    EXPECT_EQ(shot.getPixelAt(1, 10), juce::Colour(10, 200, 10));
    // A red frame is not drawn in red: the outer line comes out white and the inner one black, as
    // for the white frame above.
    swatch.frameColour = juce::Colours::red;
    shot = paintOf(swatch);
    EXPECT_EQ(shot.getPixelAt(1, 10), juce::Colour(0xff000000));
    EXPECT_EQ(shot.getPixelAt(0, 10), juce::Colour(0xffffffff));
}

TEST(SxLabelFiveColorPickers, placesChipsAndShowsTheDefaultUntilTheFirstUpdate)
{
    SxArgbColor palette[5] = {SxArgbColor(255, 1, 2, 3), SxArgbColor(255, 4, 5, 6), SxArgbColor(255, 7, 8, 9),
                              SxArgbColor(255, 10, 11, 12), SxArgbColor(0, 13, 14, 15)};
    juce::Component parent;
    parent.setSize(280, 100);
    SxLabelFiveColorPickers row("colorPickersComponent", "Palette Colors", &palette[0], &palette[1], &palette[2],
                                &palette[3], &palette[4], false);
    parent.addAndMakeVisible(row);
    // The row takes its parent's width less 10 as soon as it is added: 280 - 10 = 270.
    EXPECT_EQ(row.getWidth(), 270);
    struct Case
    {
        // The first chip stays at x 11 and the step shrinks with the width: 58, 22 and 17 pixels.
        // Chips are 23 wide, so in the two narrower rows they overlap by 1 and 6 pixels.
        int width;
        std::vector<int> xs;
    } cases[] = {{270, {11, 69, 127, 185, 243}}, {125, {11, 33, 55, 77, 99}}, {105, {11, 28, 45, 62, 79}}};
    for (const Case& c : cases)
    {
        parent.setSize(c.width + 10, 100); // the row follows its parent
        ASSERT_EQ(row.getWidth(), c.width);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(row.getChip(i)->getBounds(), juce::Rectangle<int>(c.xs[size_t(i)], 25, 23, 23)) << c.width;
            EXPECT_EQ(row.getChip(i)->getName(), "colorPickersComponentColor");
        }
    }
    // Gives the row a width of 10 - 10 = 0. The last chip keeps the 79 it got at width 105.
    parent.setSize(10, 100);
    EXPECT_EQ(row.getChip(4)->getX(), 79) << "a row without width leaves its chips";

    // Binding alone does not read the palette: all five chips show the default sky blue until
    // update() copies the bound values.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row.getChip(i)->getColor(), SxArgbColor(255, 135, 206, 250));
    row.update();
    EXPECT_EQ(row.getChip(1)->getColor(), SxArgbColor(255, 4, 5, 6));
    parent.removeAllChildren();
}

// The binding rule: the held colour changes nothing; another is written,
// reported to the owner with the row, then shown (the chip refreshed).
TEST(SxLabelColorPickerRows, writeThenTellThenRefreshOnlyForANewColour)
{
    SxArgbColor held(255, 9, 9, 9), other(255, 1, 1, 1);
    SxArgbColor palette[5] = {held, other, other, other, other};
    SxLabelFiveColorPickers five("p", "Palette Colors", &palette[0], &palette[1], &palette[2], &palette[3], &palette[4],
                                 false);
    SxLabelColorPicker one("backgroundColorChip", "Background Color", &palette[0], false, false);
    one.getPicker()->setShowAlpha(true);
    // Goes through the shared base class, so both kinds of row meet the same checks; chip 0 of
    // each is bound to palette[0].
    for (SxColorPickerRow* row : std::initializer_list<SxColorPickerRow*>{&five, &one})
    {
        ChangeReports owner;
        row->owner = &owner;
        palette[0] = held;
        // This colour is neither the held one nor the picked one, so a refresh of the chip in
        // either direction would be seen.
        row->getChip(0)->setColor(SxArgbColor(255, 77, 77, 77)); // shown, not the model
        row->colorChanged(row->getChip(0), held);
        EXPECT_TRUE(owner.sources.empty());
        EXPECT_EQ(row->getChip(0)->getColor(), SxArgbColor(255, 77, 77, 77)) << "no refresh";

        const SxArgbColor picked(255, 30, 60, 90);
        row->colorChanged(row->getChip(0), picked);
        EXPECT_EQ(palette[0], picked);
        ASSERT_EQ(owner.sources.size(), 1u);
        EXPECT_EQ(owner.sources[0], row);
        EXPECT_EQ(row->getChip(0)->getColor(), picked);

        // Without an owner the value is still written and shown.
        row->owner = nullptr;
        row->colorChanged(row->getChip(0), held);
        EXPECT_EQ(palette[0], held);
        EXPECT_EQ(row->getChip(0)->getColor(), held);
    }

    // An unbound chip writes and reads nothing.
    SxLabelColorPicker unbound("u", "U", nullptr, true, false);
    // There is no value to compare here: the test passes when neither call follows the null colour
    // pointer.
    unbound.colorChanged(unbound.getPicker(), SxArgbColor(255, 5, 5, 5));
    unbound.update();
}

TEST(SxLabelSevenColorButton, tellsTheOwnerWhichButtonWasClicked)
{
    Window window(300, 100);
    RecordingHost host;
    host.mainComponent = &window.content();
    SxArgbColor colours[7];
    // Alpha is 0 in the model, yet the buttons show opaque colours: entry 2 has red 30 * 2 = 60
    // and is expected as an opaque 60, 100, 200. The largest red, 180, still fits a byte.
    for (int i = 0; i < 7; ++i)
        colours[i] = SxArgbColor(0, uint8_t(30 * i), 100, 200);
    SxLabelSevenColorButton row("swatch", "Colors", colours);
    window.content().addAndMakeVisible(row);
    row.setBounds(0, 0, 290, 50);
    EXPECT_EQ(row.getButton(6)->getBounds(), juce::Rectangle<int>(11 + 6 * 42, 25, 23, 23));
    EXPECT_EQ(row.getButton(2)->colour, juce::Colour(60, 100, 200));
    ChangeReports owner;
    row.owner = &owner;
    click(*row.getButton(3), {10, 10});
    ASSERT_EQ(owner.sources.size(), 1u);
    // The source is the button, named after the row plus its index, and not the row itself as with
    // the colour picker rows.
    EXPECT_EQ(owner.sources[0]->getName(), "swatch3");
}
} // namespace

namespace
{
// Relative luminance as contrast ratios use it.
double luminance(juce::Colour c)
{
    // Scales a byte to 0..1 and undoes the sRGB curve. Bytes up to 10 take the straight part (10 /
    // 255 = 0.0392), larger ones the power. The channel weights below add up to 1, so black gives
    // 0 and white 1.
    auto linear = [](juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
}
} // namespace

// The selector writes each channel's name ("Red:" ... "Alpha:") left of its
// slider, over its own background inside the dark call-out: the text must
// stand out from what is behind it (a contrast of at least 4.5 to 1).
TEST(SxColorPicker, channelNamesAreReadableOnTheSelector)
{
    Window window(500, 500);
    RecordingHost host;
    host.mainComponent = &window.content();
    SxColorPicker picker("chip", juce::Colours::white, juce::Colours::white, false);
    window.content().addAndMakeVisible(picker);
    picker.setBounds(200, 20, 23, 23);
    click(picker, {10, 10});
    ASSERT_TRUE(picker.isOpen());
    // Switched on while the box is open, so that the "Alpha:" name is measured as well.
    picker.setShowAlpha(true);
    pump(50);

    SxColorSelector* selector = picker.getSelector();
    SxCallOutBox* box = picker.getCallOutBox();
    // The box as it shows over the dark window.
    juce::Image shown(juce::Image::RGB, box->getWidth(), box->getHeight(), true);
    {
        juce::Graphics g(shown);
        g.fillAll(juce::Colours::black);
        // Drawn over opaque black, because transparent pixels of the box have no luminance of
        // their own to measure.
        g.drawImageAt(box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f), 0, 0);
    }
    saveScreenshot(shown, "colour-selector");
    const juce::Array<juce::Slider*> sliders = selector->getChannelSliders();
    ASSERT_EQ(sliders.size(), 4);
    for (juce::Slider* slider : sliders)
    {
        // The name's area runs from the selector's left edge to 8 pixels before the slider. It is
        // converted to the box's coordinates because the picture is one of the box.
        const juce::Rectangle<int> name = box->getLocalArea(
            selector, juce::Rectangle<int>(0, slider->getY(), slider->getX() - 8, slider->getHeight()));
        // The limits start crossed over, so the first pixel sets both of them.
        double darkest = 1.0, brightest = 0.0;
        for (int y = name.getY(); y < name.getBottom(); ++y)
            for (int x = name.getX(); x < name.getRight(); ++x)
            {
                const double l = luminance(shown.getPixelAt(x, y));
                darkest = std::min(darkest, l);
                brightest = std::max(brightest, l);
            }
        // White on black gives 1.05 / 0.05 = 21 and an even area gives 1, so a name that is not
        // drawn at all fails too. Over pure black the brightest pixel needs a luminance of at
        // least 0.175.
        EXPECT_GE((brightest + 0.05) / (darkest + 0.05), 4.5) << slider->getName().toStdString();
    }
    // Closes the box, so its modal state does not outlast the test.
    box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
}
