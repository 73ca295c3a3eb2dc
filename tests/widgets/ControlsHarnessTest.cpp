/*
 * Runs five panel rows in a single window with real pointer and key input, following a value from
 * the control into Model and into the painted picture. Each row is bound to a field of Model and
 * reports to it. Because xdotool is a separate process, each input is followed by a wait for the
 * state it should cause before a value is checked. The order matters: the steps share one window,
 * and the call-out has to be closed before the segment behind it can be clicked.
 */
#include "WindowTestSupport.h"

#include "imaging/ContentPack.h"
#include "widgets/controls/SxChipAndListSliders.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxSegmentButton.h"

#include <gtest/gtest.h>

// The rows of the portrait panel and the five palette chips in one window,
// driven by real X input (xdotool): drag the slider, open a chip's selector,
// pick a colour, close with Escape.
namespace
{
using namespace WindowTest;

// Gives the start of a command line to which the caller adds the button action. With --sync
// xdotool waits for the pointer to arrive, so the action happens at the new place.
juce::String at(juce::Point<int> p)
{
    return "xdotool mousemove --sync " + juce::String(p.x) + " " + juce::String(p.y);
}

// Serves as both model and listener. The rows hold pointers to its fields, so it has to outlive
// them; names from both callbacks go into one list.
struct Model : SxControlChangedCallback, juce::Slider::Listener
{
    void controlChanged(juce::Component* source) override { changed.add(source->getName()); }
    void sliderValueChanged(juce::Slider* s) override { changed.add(s->getName()); }
    float brushSize = 0.3f, edgeStrength = 0.6f, finishStrength = 0.5f;
    SxArgbColor edgeColor{255, 40, 40, 40};
    int brushStyle = 1;
    SxArgbColor palette[5] = {
        {255, 200, 60, 40}, {255, 230, 200, 90}, {255, 60, 140, 80}, {255, 50, 90, 180}, {255, 120, 60, 150}};
    juce::StringArray changed;
};

TEST(ControlsHarness, portraitPanelRowsAndPaletteChipsWithRealInput)
{
    // Both needs are asserted before anything is built, so a machine without them gets a clear
    // message instead of a timeout later.
    ASSERT_TRUE(juce::File("/usr/bin/xdotool").existsAsFile()) << "xdotool is not installed (scripts/install-deps)";
    ASSERT_GT(getContentPackImageCount("Thumbnail_Artistic_Overlay"), 0)
        << "no content pack beside the test executable (the build makes it)";
    Window window(300, 760, juce::Colour(45, 45, 45));
    RecordingHost host;
    host.mainComponent = &window.content();
    Model model;
    juce::Component& panel = window.content();

    // The rows are plain heap objects that neither their holders nor the window own; they are
    // deleted by hand at the end.
    auto* size = new SxLabelSlider("brushSize", nullptr, "Brush Size", false);
    auto* edge = new SxColorChipSelectionSlider("edgeStrength", nullptr, "Edge", &model.edgeColor, false, false);
    auto* style = new SxLabelSegmentController("brushStyleSegment", "Brush Style", &model.brushStyle, false, false);
    auto* finish = new SxLabelImageListSlider("finishStrength", nullptr, "Finish", "Thumbnail_Artistic_Overlay",
                                              "Finishes", false, false, {}, true, true, false);
    auto* chips =
        new SxLabelFiveColorPickers("colorPickersComponent", "Palette Colors", &model.palette[0], &model.palette[1],
                                    &model.palette[2], &model.palette[3], &model.palette[4], false);
    size->bindValue(&model.brushSize);
    size->addListener(&model);
    edge->bindValue(&model.edgeStrength);
    edge->addListener(&model);
    edge->owner = &model;
    for (const char* t : {"1", "2", "3"})
        style->addSegments(t, 1);
    // Segments added to the list become buttons only through a rebuild.
    style->rebuildSegments();
    style->listener = &model;
    finish->bindValue(&model.finishStrength);
    finish->addLayerListener(&model);
    chips->owner = &model;

    // Each row follows its parent's width, as in a panel's list: give each
    // one a holder of the list's width.
    juce::OwnedArray<juce::Component> holders;
    int y = 10;
    for (SxComponent* row : std::initializer_list<SxComponent*>{size, edge, style, finish, chips})
    {
        auto* holder = holders.add(new juce::Component());
        panel.addAndMakeVisible(holder);
        // The 200 is provisional: once the row has its height, the holder shrinks to fit and the
        // next one starts 8 pixels below it.
        holder->setBounds(10, y, 280, 200);
        holder->addAndMakeVisible(row);
        if (row->getHeight() == 0) // the segment row is sized by its list
            row->setBounds(0, 0, 270, 50);
        const int height = row->getHeight() > 0 ? row->getHeight() : 50;
        holder->setSize(280, row->getY() + height);
        y += holder->getHeight() + 8;
    }
    style->rebuildSegments(); // the segments take the width the row has now
    // Until update() the rows do not show the bound values, and the drag below relies on the knob
    // standing at 0.3.
    for (SxComponent* row : std::initializer_list<SxComponent*>{size, edge, style, finish, chips})
        row->update();
    finish->selectImageByName(finish->getList()->itemNames[2]);
    pump(200);
    saveScreenshot(window.snapshot(), "controls-harness-start");

    // Drag the brush size from 0.3 to about 0.7.
    SxSliderBase& s = *size->getSlider();
    // Turns a slider value into a screen position at half the slider's height, which is what
    // xdotool needs.
    auto screenAt = [&s](double v)
    { return s.localPointToGlobal(juce::Point<int>(int(s.getPositionOfValue(v)), s.getHeight() / 2)); };
    // The button goes down on the knob and the pointer then moves in two steps, so the slider sees
    // a drag and not a jump.
    ASSERT_TRUE(runWhilePumping(at(screenAt(0.3)) + " mousedown 1"));
    ASSERT_TRUE(runWhilePumping(at(screenAt(0.5))));
    ASSERT_TRUE(runWhilePumping(at(screenAt(0.7))));
    // The knob following the pointer shows that the drag has been handled.
    ASSERT_TRUE(
        WaitFor::state("the brush-size knob dragged to 0.7", [&s] { return std::abs(s.getValue() - 0.7) < 0.02; }));
    // While the button is down the slider has moved but the model has not; the value is written at
    // the release.
    EXPECT_EQ(model.brushSize, 0.3f) << "nothing written while dragging";
    ASSERT_TRUE(runWhilePumping(at(screenAt(0.7)) + " mouseup 1"));
    ASSERT_TRUE(WaitFor::state("the brush-size change reported on release",
                               [&] { return model.changed.contains("brushSize"); }));
    EXPECT_NEAR(model.brushSize, 0.7f, 0.02f);

    // Open the third palette chip: the selector appears in a call-out below it.
    SxColorPicker* chip = chips->getChip(2);
    ASSERT_TRUE(runWhilePumping(at(chip->localPointToGlobal(juce::Point<int>(11, 11))) + " click 1"));
    // The opening and the showing are waited for separately, and the pointer is tested again each
    // time, as the box could close in between.
    ASSERT_TRUE(WaitFor::state("the chip's call-out open", [chip] { return chip->getCallOutBox() != nullptr; }));
    SxColorSelector* selector = chip->getSelector();
    ASSERT_TRUE(WaitFor::state("the chip's call-out showing", [chip]
                               { return chip->getCallOutBox() != nullptr && chip->getCallOutBox()->isShowing(); }));
    juce::Component& top = *panel.getTopLevelComponent();
    saveScreenshot(top.createComponentSnapshot(top.getLocalBounds()), "controls-harness-selector-open");
    EXPECT_LT(chip->getScreenBounds().getBottom(), selector->getScreenBounds().getY());

    // Pick a colour in the colour space (the selector's child that is not a
    // slider and not the swatch at the top).
    juce::Component* space = nullptr;
    // Takes the widest child over 60 pixels high that is no slider; the height limit leaves out
    // the swatch.
    for (auto* child : selector->getChildren())
        if (dynamic_cast<juce::Slider*>(child) == nullptr && child->getHeight() > 60 &&
            (space == nullptr || child->getWidth() > space->getWidth()))
            space = child;
    ASSERT_NE(space, nullptr);
    // A point in the right upper part, away from the edges.
    const juce::Point<int> pick =
        space->localPointToGlobal(juce::Point<int>(space->getWidth() * 3 / 4, space->getHeight() / 4));
    ASSERT_TRUE(runWhilePumping(at(pick) + " click 1"));
    // Compares with the third palette entry as Model sets it up, so any other colour ends the
    // wait.
    ASSERT_TRUE(WaitFor::state("the chip taking the picked colour",
                               [chip] { return chip->getColor() != SxArgbColor(255, 60, 140, 80); }));
    const SxArgbColor picked = chip->getColor();
    EXPECT_EQ(model.palette[2], picked) << "written while the selector is open";
    saveScreenshot(top.createComponentSnapshot(top.getLocalBounds()), "controls-harness-colour-picked");

    ASSERT_TRUE(runWhilePumping("xdotool key Escape"));
    ASSERT_TRUE(WaitFor::state("the chip's call-out closed", [chip] { return chip->getCallOutBox() == nullptr; }));
    pump(200);
    // Closing must not put the earlier colour back.
    EXPECT_EQ(model.palette[2], picked);
    // And a real click on the third segment.
    juce::Component* third = style->getSegmentController()->getSegmentButtons()[2];
    ASSERT_TRUE(runWhilePumping(at(third->localPointToGlobal(third->getLocalBounds().getCentre())) + " click 1"));
    // The index counts from 0, so the third segment stores 2; the model started at 1.
    ASSERT_TRUE(WaitFor::state("the third brush style chosen", [&] { return model.brushStyle == 2; }));
    const juce::Image end = window.snapshot();
    saveScreenshot(end, "controls-harness-end");
    const juce::Point<int> chipCentre = panel.getLocalPoint(chip, juce::Point<int>(11, 11));
    // The picture's alpha is forced to 255, so that only red, green and blue are compared with the
    // picked colour.
    EXPECT_EQ(end.getPixelAt(chipCentre.x, chipCentre.y).withAlpha(juce::uint8(255)), toColour(picked));
    EXPECT_TRUE(model.changed.contains("")) << "the palette row (its own name is empty) told its owner";

    // Deleted while the holders, the model and the window still exist; a JUCE component takes
    // itself out of its parent when it is destroyed.
    for (SxComponent* row : std::initializer_list<SxComponent*>{size, edge, style, finish, chips})
        delete row;
    holders.clear();
}
} // namespace
