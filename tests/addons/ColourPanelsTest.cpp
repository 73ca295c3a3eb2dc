// The colour history picker, the history strip, the pro colour panel and the
// palette list in real windows, with the palettes folder in the test's own
// data folder: what each click changes, what the owner hears, the questions
// answered through their real buttons, and the files behind the palettes.
#include "addons/PaletteListSlide.h"
#include "addons/colour/ColorHistoryComponent.h"
#include "addons/colour/ColorPaletteFiles.h"
#include "addons/colour/SxColorPaletteList.h"
#include "addons/colour/SxColorSelectorPro.h"
#include "addons/colour/SxLabelColorPickerWithColorHistory.h"
#include "widgets/WidgetInput.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxScroller.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The arguments run alpha, red, green, blue, so blue appears on a swatch as juce::Colour(10, 20,
// 220). No two of the three colours share a value in any channel, so a check on one channel, such
// as a red of 20 for green, is enough to tell them apart.
const SxArgbColor red(255, 200, 30, 40), green(255, 20, 180, 60), blue(255, 10, 20, 220), empty;

// Stands in for the control that owns a picker or panel and counts how often it is told of a
// change. The count runs on through a test, so a check either compares with an earlier value or
// sets it back to zero first.
struct Owner : SxControlChangedCallback
{
    int told = 0;
    void controlChanged(juce::Component*) override { ++told; }
};

// A window whose content is the main component, with an effect control panel
// on its right for the palette list to slide over.
struct ColourWindow
{
    // The effect panel takes the right-hand 300 of the content, so with the default width of 700
    // it starts at x 400 and the area left of it is free for clicks outside the list. The last
    // step waits for the window to show, since the simulated clicks need real, visible components.
    explicit ColourWindow(int width = 700, int height = 600) : window(width, height, juce::Colour(40, 40, 40))
    {
        host.mainComponent = &window.content();
        effectPanel.setComponentID("effectControlComponent");
        window.content().addAndMakeVisible(effectPanel);
        effectPanel.setBounds(width - 300, 0, 300, height);
        window.waitUntilShown();
    }
    // Members are destroyed in reverse order, so the effect panel leaves the content component
    // before the window that holds it goes away.
    WindowTest::Window window;
    WindowTest::RecordingHost host;
    juce::Component effectPanel;
};

// Clicks the centre of the component, then pumps the message loop so that work posted by the click
// can run before the next check. The component isn't touched after the click, so a click that
// leads to its deletion does no harm here.
void clickOn(juce::Component& c)
{
    WindowTest::click(c, c.getLocalBounds().getCentre());
    WindowTest::pump(30);
}

// Looks up the modal component afresh on each poll, so a different modal component counts as no
// alert yet. When the wait fails, the failure is recorded and the result can be null, which the
// caller has to check.
juce::AlertWindow* openAlert()
{
    juce::AlertWindow* alert = nullptr;
    EXPECT_TRUE(WaitFor::state("an alert window showing as the modal component",
                               [&]
                               {
                                   alert =
                                       dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
                                   return alert != nullptr && alert->isShowing();
                               }));
    return alert;
}

// Finds the button among the alert's direct children by its exact text and waits for the alert to
// be deleted. A failed assertion here ends this helper but not the test that called it.
void answer(const juce::String& buttonText)
{
    juce::AlertWindow* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == buttonText)
        {
            // The answer is handed over after the modal state ends, just before
            // the alert is deleted: gone, it has been answered.
            juce::Component::SafePointer<juce::Component> watched(alert);
            clickOn(*b);
            EXPECT_TRUE(WaitFor::state("the alert answered with " + buttonText + " and gone",
                                       [&] { return watched == nullptr; }));
            // The loop runs over the children of an alert that is now deleted, so it must not take
            // another step.
            return;
        }
    ADD_FAILURE() << "no button " << buttonText;
}

// Pads the given colours with default-constructed ones up to 27, one for each swatch of the
// picker. Comparing with historyOf({red, green}) therefore also checks that the 25 entries behind
// them are empty.
std::vector<SxArgbColor> historyOf(std::initializer_list<SxArgbColor> first)
{
    std::vector<SxArgbColor> colours(first);
    colours.resize(27);
    return colours;
}

// Turns colours into the 32-bit words that the palette files are written from and read back as, so
// that file contents can be compared with a history.
std::vector<uint32_t> words(const std::vector<SxArgbColor>& colours)
{
    std::vector<uint32_t> result;
    for (const auto& c : colours)
        result.push_back(c.toWord());
    return result;
}

// Writes the colours without padding, so a palette of two colours stays two long. Writing makes
// the picture as well, which is why a palette without one is produced by deleting the picture
// afterwards.
void writePalette(const juce::String& name, const std::vector<SxArgbColor>& colours, bool withSwatch = true)
{
    juce::File file;
    ASSERT_TRUE(ColorPalettes::paletteFileFor(ColorPalettes::folder(), name, file));
    juce::String reason;
    ASSERT_TRUE(ColorPalettes::writePalette(file, words(colours), reason)) << reason;
    if (!withSwatch)
        ColorPalettes::swatchFileFor(file).deleteFile();
}

// Opens the list and returns it once its slide has ended, because positions and clicks are
// unreliable while it moves. The result is null if the list was deleted on the way.
SxColorPaletteList* openList(SxColorPaletteListCallback* callback)
{
    SxColorPaletteList* list = SxColorPaletteList::open(callback);
    juce::Component::SafePointer<SxColorPaletteList> alive(list);
    juce::uint32 started = 0;
    // The null test comes first, so a list that has deleted itself ends the wait and is not
    // dereferenced. The start time lives outside the lambda because it has to last from one poll
    // to the next.
    EXPECT_TRUE(WaitFor::state("the palette list slid in and landed at x 0",
                               [&] { return alive == nullptr || paletteListLanded(*list, started); }));
    EXPECT_NE(alive, nullptr) << "the palette list went while it slid in";
    return alive.getComponent();
}

// Sends one key press for each character, passing it both as the key code and as the text
// character, so the text goes through the component's own key handling.
void typeInto(juce::Component& component, const juce::String& text)
{
    for (auto c : text)
        WidgetInput::pressKey(component, juce::KeyPress(int(c), 0, c));
}

// Types the name into the open naming dialog and presses its OK button.
void nameInDialog(juce::Component& main, const juce::String& name)
{
    SxNamingDialog* dialog = nullptr;
    // Waits for two things: the dialog being a direct child of the main component, and its
    // animation being over, so that the OK button has stopped moving when it is clicked.
    ASSERT_TRUE(WindowTest::pumpUntil(
        [&]
        {
            for (auto* child : main.getChildren())
                if (auto* d = dynamic_cast<SxNamingDialog*>(child))
                    dialog = d;
            return dialog != nullptr && !dialog->animator.isAnimating();
        }));
    EXPECT_EQ(dialog->getName(), "saveDialog");
    // The safe pointer is taken before the click because OK ends with the dialog deleted, and the
    // raw pointer can't tell that.
    juce::Component::SafePointer<juce::Component> alive(dialog);
    dialog->getNameBox()->grabKeyboardFocus();
    typeInto(*dialog->getNameBox(), name);
    EXPECT_EQ(dialog->getNameBox()->getText(), name);
    clickOn(*dialog->getOkButton());
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return alive == nullptr; }));
    WindowTest::pump(50);
}

// Removes the whole palettes folder. Tests call it first as well as last, because a failed
// assertion skips the call at the end, and a palette left behind would change the tile counts or
// bring up the question about replacing a file.
void clearPalettes()
{
    ColorPalettes::folder().deleteRecursively();
}
} // namespace

TEST(ColorHistoryPicker, SwatchesAddRemoveAndResetKeepTheMarkerAndLabelTrue)
{
    ColourWindow shown;
    ColorHistoryAddon history;
    history.setColors(historyOf({red, green}));
    SxArgbColor bound = blue;
    Owner owner;
    // The picker is given pointers to the history and the bound colour, so both are declared
    // before it and outlive it.
    SxLabelColorPickerWithColorHistory picker("HandTintBrushColorPicker", "Brush Color", &history, &bound, false,
                                              false);
    picker.owner = &owner;
    shown.window.content().addAndMakeVisible(picker);
    picker.setBounds(0, 0, 300, 200);
    EXPECT_EQ(history.getListener(), &picker);
    // Swatches stand nine to a row, 24 apart across and 28 apart down, from (10, 90). Swatch 9
    // therefore starts the second row at y 118, and swatch 26, which is 2 * 9 + 8, is the ninth in
    // the third row at y 146.
    EXPECT_EQ(picker.getSwatch(9)->getBounds(), juce::Rectangle<int>(10, 118, 20, 20));
    EXPECT_EQ(picker.getSwatch(26)->getBounds(), juce::Rectangle<int>(10 + 8 * 24, 146, 20, 20));
    EXPECT_FALSE(picker.getRemoveButton()->isEnabled());
    EXPECT_FALSE(picker.getMarker()->isVisible());

    // An empty swatch: nothing changes.
    clickOn(*picker.getSwatch(5));
    EXPECT_EQ(bound, blue);
    EXPECT_FALSE(picker.getMarker()->isVisible());
    EXPECT_EQ(owner.told, 0);

    // A coloured swatch: its colour, the marker around it, the owner told.
    clickOn(*picker.getSwatch(1));
    EXPECT_EQ(bound, green);
    // The marker is one pixel larger than the swatch on every side: swatch 1 is at (34, 90) and 20
    // wide, so the marker is at (33, 89) and 22 wide.
    EXPECT_EQ(picker.getMarker()->getBounds(), juce::Rectangle<int>(33, 89, 22, 22));
    EXPECT_TRUE(picker.getMarker()->isVisible());
    EXPECT_TRUE(picker.getRemoveButton()->isEnabled());
    EXPECT_EQ(owner.told, 1);
    EXPECT_EQ(picker.getPicker()->getColor(), green);

    // Adding a colour already there: history and label as they were, the
    // marker on the first swatch.
    picker.getNameLabel()->setText("Color Palette : Sunset", juce::dontSendNotification);
    // Hidden by hand, so that the visibility check after the click shows the add itself brings the
    // marker back.
    picker.getMarker()->setVisible(false);
    clickOn(*picker.getAddButton());
    EXPECT_EQ(history.getColors(), historyOf({red, green}));
    EXPECT_EQ(picker.getNameLabel()->getText(), "Color Palette : Sunset");
    EXPECT_EQ(picker.getMarker()->getPosition(), juce::Point<int>(9, 89));
    EXPECT_TRUE(picker.getMarker()->isVisible());
    EXPECT_TRUE(picker.getRemoveButton()->isEnabled());

    // The same colour twice from the picker is reported once.
    const int before = owner.told;
    // The first call changes the bound colour from green to blue and is reported; the second finds
    // blue already there. As the colour didn't come from a swatch, the marker goes and there is
    // nothing to remove.
    picker.colorChanged(picker.getPicker(), blue);
    picker.colorChanged(picker.getPicker(), blue);
    EXPECT_EQ(owner.told, before + 1);
    EXPECT_FALSE(picker.getMarker()->isVisible());
    EXPECT_FALSE(picker.getRemoveButton()->isEnabled());

    // A changing add, then a remove: the label names no palette.
    clickOn(*picker.getAddButton());
    // The new colour goes in front and the length stays 27, so one empty entry drops off the end:
    // two colours and 25 empties become three colours and 24 empties.
    EXPECT_EQ(history.getColors(), historyOf({blue, red, green}));
    EXPECT_EQ(picker.getNameLabel()->getText(), "Color Palette : ");
    EXPECT_EQ(picker.getSwatch(0)->colour, juce::Colour(10, 20, 220));
    WindowTest::saveScreenshot(shown.window.snapshot(), "colour-history-picker");
    picker.getNameLabel()->setText("Color Palette : Sunset", juce::dontSendNotification);
    // Blue is still the bound colour, so it is the one taken out, and the history is filled up to
    // 27 again with an empty entry at the end.
    clickOn(*picker.getRemoveButton());
    EXPECT_EQ(history.getColors(), historyOf({red, green}));
    EXPECT_EQ(picker.getNameLabel()->getText(), "Color Palette : ");
    EXPECT_FALSE(picker.getMarker()->isVisible());

    // Reset: Cancel keeps everything, OK empties every swatch and hides the label.
    clickOn(*picker.getResetButton());
    answer("Cancel");
    EXPECT_EQ(history.getColors(), historyOf({red, green}));
    // Selecting a swatch shows the marker again; without this the check after OK would pass on a
    // marker that was hidden all along.
    clickOn(*picker.getSwatch(0));
    picker.getNameLabel()->setText("Color Palette : Sunset", juce::dontSendNotification);
    clickOn(*picker.getResetButton());
    answer("OK");
    EXPECT_EQ(history.getColors(), std::vector<SxArgbColor>(27));
    EXPECT_EQ(picker.getNameLabel()->getText(), "Color Palette : ");
    EXPECT_FALSE(picker.getNameLabel()->isVisible());
    EXPECT_FALSE(picker.getMarker()->isVisible());
    // An empty entry has alpha 0, so a cleared swatch is fully transparent and not black.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(picker.getSwatch(i)->colour.getAlpha(), 0);
}

TEST(ColorHistoryPicker, APaletteShorterThanTheSwatchesShowsEmptySwatchesAndIsSafeToClick)
{
    ColourWindow shown;
    ColorHistoryAddon history;
    history.setColors(historyOf({red}));
    SxArgbColor bound = blue;
    SxLabelColorPickerWithColorHistory picker("picker", "Brush Color", &history, &bound, false, false);
    shown.window.content().addAndMakeVisible(picker);
    picker.setBounds(0, 0, 300, 200);
    // The palette is taken as it comes, without padding, so the history shrinks from 27 entries to
    // 2. Swatches 2 to 26 then have no entry behind them, and a click on swatch 20 must not read
    // past the end.
    picker.paletteChosen("Two", {green, red});
    EXPECT_EQ(history.getColors(), (std::vector<SxArgbColor>{green, red}));
    EXPECT_EQ(picker.getNameLabel()->getText(), "Color Palette : Two");
    clickOn(*picker.getSwatch(20));
    EXPECT_EQ(bound, blue);
    EXPECT_EQ(picker.getSwatch(20)->colour.getAlpha(), 0);
}

TEST(ColorHistoryPicker, SavingNamesThePaletteOnlyWhenItWasWritten)
{
    clearPalettes();
    ColourWindow shown;
    ColorHistoryAddon history;
    history.setColors(historyOf({red, green, blue}));
    SxArgbColor bound = blue;
    Owner owner;
    SxLabelColorPickerWithColorHistory picker("picker", "Brush Color", &history, &bound, false, false);
    picker.owner = &owner;
    shown.window.content().addAndMakeVisible(picker);
    picker.setBounds(0, 0, 300, 200);

    clickOn(*picker.getSaveButton());
    nameInDialog(shown.window.content(), "Sunset");
    const juce::File saved = ColorPalettes::folder().getChildFile("Sunset.xqc");
    ASSERT_TRUE(saved.existsAsFile());
    EXPECT_TRUE(ColorPalettes::folder().getChildFile("Sunset.jpg").existsAsFile());
    // The file holds the whole history, empty entries included, so all 27 words are compared and
    // not just the three colours.
    EXPECT_EQ(ColorPalettes::readPalette(saved), words(history.getColors()));
    EXPECT_EQ(picker.getNameLabel()->getText(), "Color Palette : Sunset");
    EXPECT_EQ(owner.told, 1);

    // Declining to replace it leaves the label naming the palette in use.
    picker.getNameLabel()->setText("Color Palette : Other", juce::dontSendNotification);
    // Calling the save directly skips the naming dialog. The file exists from the first save, so
    // the question about replacing it comes up at once.
    picker.savePalette("Sunset");
    answer("Cancel");
    // The checks that follow expect nothing to happen, so messages are pumped first to give a late
    // change of the label or a late report time to show up.
    WindowTest::pump(50);
    EXPECT_EQ(picker.getNameLabel()->getText(), "Color Palette : Other");
    EXPECT_EQ(owner.told, 1);
    clearPalettes();
}

TEST(ColorHistoryPicker, AChannelDragEndInThePickersSelectorClosesItsCallOut)
{
    ColourWindow shown;
    ColorHistoryAddon history;
    history.setColors(historyOf({red}));
    SxArgbColor bound = blue;
    SxLabelColorPickerWithColorHistory picker("picker", "Brush Color", &history, &bound, false, false);
    shown.window.content().addAndMakeVisible(picker);
    picker.setBounds(0, 0, 300, 200);
    picker.colourSelectorInputAttempted(nullptr, nullptr); // nothing open: nothing happens

    clickOn(*picker.getPicker());
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return picker.getPicker()->getCallOutBox() != nullptr; }));
    // An update while the call-out is open must leave the selector in place, since the drag that
    // follows works on a slider inside it.
    picker.update();
    juce::Slider* redSlider = picker.getPicker()->getSelector()->getChannelSliders()[0];
    ASSERT_NE(redSlider, nullptr);
    const int y = redSlider->getHeight() / 2;
    // The press at a third of the width and the move to a half make this a real drag with a
    // changed value. The release is what closes the call-out, so the slider pointer is not used
    // after it.
    WindowTest::mouseDown(*redSlider, {redSlider->getWidth() / 3, y});
    WindowTest::sendMouse(*redSlider, {redSlider->getWidth() / 2, y},
                          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    WindowTest::mouseUp(*redSlider, {redSlider->getWidth() / 2, y});
    EXPECT_TRUE(WindowTest::pumpUntil([&] { return !picker.getPicker()->isOpen(); }));
}

TEST(ColorHistoryStrip, SwatchesAndButtonsGoToTheOwner)
{
    struct StripOwner : ColorHistoryComponentOwner
    {
        // One list for all three callbacks, so the final comparison checks their order as well as
        // their number.
        std::vector<juce::String> calls;
        void addCurrentColor() override { calls.push_back("add"); }
        void removeCurrentColor() override { calls.push_back("remove"); }
        // The red channel is enough to identify the colour here: green gives "chosen 20" and an
        // empty entry gives "chosen 0".
        void historyColorChosen(SxArgbColor c) override { calls.push_back("chosen " + juce::String(c.red)); }
    };
    ColourWindow shown;
    ColorHistoryAddon history;
    history.setColors(historyOf({red, green}));
    StripOwner owner;
    ColorHistoryComponent strip("history", &history, &owner);
    shown.window.content().addAndMakeVisible(strip);
    strip.setBounds(0, 0, 300, 198);
    EXPECT_EQ(strip.getSwatch(8)->getBounds(), juce::Rectangle<int>(26, 28, 23, 23));
    // The button hangs over the strip by 8 on the right and by 10 at the top. Its centre is still
    // inside, 10 from the right edge and 12 down, so a click there reaches it.
    EXPECT_EQ(strip.getRemoveButton()->getBounds(), juce::Rectangle<int>(strip.getWidth() - 27, -10, 35, 44));
    EXPECT_FALSE(strip.getRemoveButton()->isEnabled());
    clickOn(*strip.getSwatch(1));
    EXPECT_TRUE(strip.getRemoveButton()->isEnabled());
    // The owner in this test records the call and leaves the history alone, so the button turning
    // disabled is the strip's own doing.
    clickOn(*strip.getRemoveButton());
    EXPECT_FALSE(strip.getRemoveButton()->isEnabled());
    clickOn(*strip.getSwatch(3)); // empty entries are handed over as they are
    clickOn(*strip.getAddButton());
    EXPECT_EQ(owner.calls, (std::vector<juce::String>{"chosen 20", "remove", "chosen 0", "add"}));
    history.setColors(historyOf({blue}));
    strip.update();
    EXPECT_EQ(strip.getSwatch(0)->colour, juce::Colour(10, 20, 220));
}

TEST(ColorSelectorPro, SwatchesSlidersAndTheSelectorWriteTheBoundColour)
{
    ColourWindow shown;
    ColorHistoryAddon history;
    history.setColors(historyOf({red, green}));
    SxArgbColor bound = blue;
    Owner owner;
    // In the flags, 14 is 2 + 4 + 8 and leaves out 1, the bit for the alpha channel, so the panel
    // works with red, green and blue.
    SxColorSelectorPro panel("pro", &history, &owner, &bound, 14, 4, 7);
    shown.window.content().addAndMakeVisible(panel);
    panel.setBounds(0, 0, 300, 298);
    WindowTest::pump(100);
    // Setting up the panel may already post changes, so the count starts from zero only after the
    // messages have been pumped.
    owner.told = 0;
    EXPECT_EQ(panel.getSelector()->getBounds(), juce::Rectangle<int>(10, 0, panel.getWidth() - 10, 200));
    EXPECT_EQ(panel.getSwatch(7)->getBounds(), juce::Rectangle<int>(10, 188, 23, 23));
    EXPECT_EQ(panel.getChannelSlider(2)->getBounds(), juce::Rectangle<int>(0, 276, panel.getWidth(), 23));
    EXPECT_FALSE(panel.getChannelSlider(0)->isPercentMode());
    EXPECT_EQ(panel.getChannelSlider(2)->getNumber()->getLabel()->getText(), "220");

    // A swatch: its colour; the remove button stays enabled after the
    // selector's change message.
    clickOn(*panel.getSwatch(1));
    // The selector reports the swatch's colour through a posted message, which arrives after the
    // click has been handled. It must not be mistaken for a colour picked by hand, which would
    // disable the remove button.
    WindowTest::pump(100);
    EXPECT_EQ(bound, green);
    EXPECT_TRUE(panel.getRemoveButton()->isEnabled());
    EXPECT_GE(owner.told, 1);
    EXPECT_EQ(panel.getChannelSlider(1)->getNumber()->getLabel()->getText(), "180");

    // A typed channel: the bound colour and the selector follow, the owner
    // hears through the selector, and the remove button is disabled.
    owner.told = 0;
    // Hands over the text and its value as if they had been typed. Only the red channel is
    // replaced, so (20, 180, 60) becomes (77, 180, 60).
    panel.getChannelSlider(0)->numberTextEntered("77", 77);
    WindowTest::pump(100);
    EXPECT_EQ(bound, SxArgbColor(255, 77, 180, 60));
    EXPECT_EQ(panel.getSelector()->getCurrentColour(), juce::Colour(77, 180, 60));
    // Exactly one report: the slider's change and the selector's message that results from it must
    // not both be counted.
    EXPECT_EQ(owner.told, 1);
    EXPECT_FALSE(panel.getRemoveButton()->isEnabled());

    // A click in the selector's square changes the colour and disables remove.
    clickOn(*panel.getSwatch(0));
    WindowTest::pump(100);
    EXPECT_TRUE(panel.getRemoveButton()->isEnabled());
    juce::Component& square = *panel.getSelector()->getColourSpaceView();
    clickOn(square);
    WindowTest::pump(100);
    EXPECT_FALSE(panel.getRemoveButton()->isEnabled());
    const juce::Colour picked = panel.getSelector()->getCurrentColour();
    EXPECT_EQ(bound, SxArgbColor(255, picked.getRed(), picked.getGreen(), picked.getBlue()));

    // Add and remove edit the history with the bound colour.
    clickOn(*panel.getAddButton());
    // The picked colour goes in front of red and green, so removing it straight away brings back
    // the history the test started with.
    EXPECT_EQ(history.getColors()[0], bound);
    clickOn(*panel.getRemoveButton());
    EXPECT_EQ(history.getColors(), historyOf({red, green}));
}

TEST(ColorPaletteList, TilesSkipPalettesWithoutPicturesAndChoosingHandsOverItsOwnFile)
{
    clearPalettes();
    writePalette("Alpha", {red, green});
    writePalette("Beta", {blue}, false);
    writePalette("Gamma", {green, blue, red});
    ColorPalettes::folder().getChildFile("Broken.xqc").replaceWithText("not a palette");
    juce::File brokenSwatch = ColorPalettes::folder().getChildFile("Broken.jpg");
    // A readable picture gives the broken palette a tile, so the fault is met when the tile is
    // clicked. That makes four names but three tiles, since Beta has no picture.
    ColorPalettes::folder().getChildFile("Alpha.jpg").copyFileTo(brokenSwatch);

    ColourWindow shown;
    struct Chooser : SxColorPaletteListCallback
    {
        std::vector<juce::String> names;
        std::vector<std::vector<SxArgbColor>> colours;
        void paletteChosen(juce::String name, std::vector<SxArgbColor> c) override
        {
            names.push_back(name);
            colours.push_back(c);
        }
    } chooser;
    // The list deletes itself when it closes, and the safe pointer turns null at that moment,
    // which the test waits for several times.
    juce::Component::SafePointer<SxColorPaletteList> list(openList(&chooser));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParentComponent(), &shown.effectPanel);
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(0, 0, 300, 600));
    EXPECT_EQ(shown.host.modalCalls.front(), "enter  quiet");
    ASSERT_EQ(list->getNames().size(), 4u);
    ASSERT_EQ(list->getThumbnails().size(), 3u);

    // Tile side and gaps from the scroller's width.
    const int w = list->getScroller()->getWidth();
    // For a width of 300 the side is (300 - 16) / 2 - 12 = 130 and the gap (300 - 260) / 3 = 13.
    // The tiles of a row then start at x 13 and 156, and the second row at y 10 + 130 + 13 + 15 =
    // 168.
    const int t = (w - 16) / 2 - 12, g = (w - 2 * t) / 3;
    EXPECT_EQ(list->getThumbnailSize(), t);
    EXPECT_EQ(list->getThumbnails()[0]->getBounds(), juce::Rectangle<int>(g, 10, t, t));
    EXPECT_EQ(list->getThumbnails()[1]->getBounds(), juce::Rectangle<int>(g + t + g, 10, t, t));
    EXPECT_EQ(list->getThumbnails()[2]->getBounds(), juce::Rectangle<int>(g, 10 + t + g + 15, t, t));
    WindowTest::saveScreenshot(shown.window.snapshot(), "colour-palette-list");

    // The tiles keep their files' indices: each hands over its own palette.
    const auto& names = list->getNames();
    // A tile's name is its palette's index in the list of names, as text. The index is looked up,
    // so the test doesn't depend on the order in which the folder is read.
    const auto gammaIndex = size_t(std::find(names.begin(), names.end(), "Gamma") - names.begin());
    juce::Button* gammaTile = nullptr;
    for (auto* tile : list->getThumbnails())
        if (tile->getName() == juce::String(int(gammaIndex)))
            gammaTile = tile;
    ASSERT_NE(gammaTile, nullptr);
    // Scrolls the tile into view first, because a click on a tile outside the visible part would
    // not reach it.
    list->getScroller()->setViewPosition(gammaTile->getPosition());
    WindowTest::pump(50);
    clickOn(*gammaTile);
    // An assertion, because the next line reads the first entry of the colours.
    ASSERT_EQ(chooser.names, std::vector<juce::String>{"Gamma"});
    EXPECT_EQ(chooser.colours[0], (std::vector<SxArgbColor>{green, blue, red}));
    EXPECT_EQ(shown.host.modalCalls.back(), "exit ");
    EXPECT_TRUE(WindowTest::pumpUntil([&] { return list == nullptr; })) << "the panel deletes itself";

    // An unreadable palette: a message, nothing handed over.
    list = openList(&chooser);
    juce::Button* brokenTile = nullptr;
    for (auto* tile : list->getThumbnails())
        if (list->getNames()[size_t(tile->getName().getIntValue())] == "Broken")
            brokenTile = tile;
    ASSERT_NE(brokenTile, nullptr);
    list->getScroller()->setViewPosition(brokenTile->getPosition());
    WindowTest::pump(50);
    clickOn(*brokenTile);
    answer("OK");
    EXPECT_EQ(chooser.names.size(), 1u);
    // The panel closes after the message too, so an unreadable palette doesn't leave it open.
    EXPECT_TRUE(WindowTest::pumpUntil([&] { return list == nullptr; }));

    // A click outside the panel closes it.
    list = openList(&chooser);
    // The point lies in the content at x 50, well to the left of the panel, which starts at x 400.
    WindowTest::click(shown.window.content(), {50, 50});
    EXPECT_TRUE(WindowTest::pumpUntil([&] { return list == nullptr; }));
    EXPECT_EQ(chooser.names.size(), 1u);
    clearPalettes();
}

TEST(ColorPaletteList, DeletingRemovesBothFilesOnlyByTheirExtensionAndShowsTheRest)
{
    // A data folder whose own name holds ".xqc": only the files' extension changes.
    const juce::File data = juce::File::createTempFile("data.xqc");
    data.createDirectory();
    // Copied into a string, because the pointer from getenv may not be valid any more once setenv
    // has changed the variable.
    const std::string saved = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    // Has to come before the first palette is written, so that the files, the list and the checks
    // below all use the same folder under the new data folder.
    setenv("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    writePalette("Keep", {red});
    writePalette("Drop", {green});
    ColourWindow shown;
    SxColorPaletteListCallback nobody;
    juce::Component::SafePointer<SxColorPaletteList> list(openList(&nobody));
    ASSERT_EQ(list->getThumbnails().size(), 2u);
    const auto& names = list->getNames();
    // The index is worked out before the deletion, as the names are held by reference and the list
    // changes them.
    const int drop = int(std::find(names.begin(), names.end(), "Drop") - names.begin());
    list->deletePalette(drop);
    EXPECT_FALSE(ColorPalettes::folder().getChildFile("Drop.xqc").exists());
    EXPECT_FALSE(ColorPalettes::folder().getChildFile("Drop.jpg").exists());
    EXPECT_TRUE(ColorPalettes::folder().getChildFile("Keep.jpg").exists());
    // The tiles are rebuilt after the files are gone, so the new count is waited for and the names
    // are compared after it.
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return list->getThumbnails().size() == 1u; }));
    EXPECT_EQ(list->getNames(), std::vector<juce::String>{"Keep"});
    list->deletePalette(7); // out of range: nothing
    EXPECT_TRUE(ColorPalettes::folder().getChildFile("Keep.xqc").exists());
    clickOn(*list->getCloseButton());
    EXPECT_TRUE(WindowTest::pumpUntil([&] { return list == nullptr; }));
    // The variable is put back once the list has gone, so later tests find the usual data folder
    // again.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    data.deleteRecursively();
}
