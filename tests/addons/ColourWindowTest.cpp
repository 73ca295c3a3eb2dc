// The colour panels together on the product's real main component, whose
// colour history they edit: picking swatches, adding a colour typed into the
// pro panel, saving palettes through the naming dialog, choosing one from the
// sliding palette list, and the brush ring during a real size drag. Every
// step is a click or key press through the window (xdotool for the drag).
// Screenshots go to ./screenshots (the test's working folder).
#include "addons/PaletteListSlide.h"
#include "addons/colour/ColorPaletteFiles.h"
#include "addons/colour/SxColorPaletteList.h"
#include "addons/colour/SxColorSelectorPro.h"
#include "addons/colour/SxLabelColorPickerWithColorHistory.h"
#include "addons/controls/SxBrushSizeSlider.h"
#include "app/MainComponentLayerHost.h"
#include "app/MainComponentWidgetHost.h"
#include "app/ZovuviruAppComponent.h"
#include "app/window/AppTestSupport.h"
#include "widgets/WidgetInput.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxScroller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The target folder is made on demand, and a second run replaces the picture of the first.
void saveScreenshot(const juce::Image& image, const juce::String& name)
{
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
    folder.createDirectory();
    const juce::File file = folder.getChildFile(name + ".png");
    // An output stream opened on an existing file starts at its end, so without this the new PNG
    // would land behind the old one and viewers would still show the old picture.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// Looks in /usr/bin alone, so a program installed elsewhere on the search path counts as missing.
bool haveProgram(const char* name)
{
    return juce::File("/usr/bin").getChildFile(name).existsAsFile();
}

struct Holder : SxComponent
{
    Holder() : SxComponent("colourHolder") {}
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(34, 34, 36)); }
};

// Both panels report changes here. It counts them and passes nothing on, which is why the test
// calls update() itself on the panel that did not make the change.
struct Owner : SxControlChangedCallback
{
    int told = 0;
    void controlChanged(juce::Component*) override { ++told; }
};

// Clicks the middle of the component, then lets the message loop run for a moment so that work
// posted by the click is done before the next step looks at it.
void clickOn(juce::Component& c)
{
    WindowTest::click(c, c.getLocalBounds().getCentre());
    WindowTest::pump(40);
}

// Gives the window the keyboard focus for good (a bare X server hands it
// over late) and clicks the component, again every 300 ms until it holds the
// focus.
testing::AssertionResult clickToFocus(juce::Component& target, juce::Component& focusHolder)
{
    // Zero stands for "not clicked yet", so the first poll that finds no focus clicks at once.
    juce::uint32 lastClick = 0;
    return WaitFor::state("the keyboard focus in \"" + focusHolder.getName() + "\" after a click",
                          [&]
                          {
                              // Asked before any click, so a box that already has the focus is
                              // left alone. The argument true also accepts focus in a child, such
                              // as an editor opened inside a label.
                              if (focusHolder.hasKeyboardFocus(true))
                                  return true;
                              const juce::uint32 now = juce::Time::getMillisecondCounter();
                              // After a click at 1000 ms, polls up to 1300 ms just look; the one
                              // at 1301 ms clicks again. The subtraction is unsigned, so it also
                              // holds when the counter wraps.
                              if (lastClick == 0 || now - lastClick > 300)
                              {
                                  target.getTopLevelComponent()->toFront(true);
                                  clickOn(target);
                                  lastClick = now;
                              }
                              return focusHolder.hasKeyboardFocus(true);
                          });
}

// The palette list, once it has slid in over the effect panel and landed.
testing::AssertionResult waitUntilLanded(juce::Component& effectPanel, SxColorPaletteList*& list)
{
    // Lives outside the polled lambda so that one value lasts through all polls of this wait.
    juce::uint32 started = 0;
    return WaitFor::state("the palette list slid in over the effect panel and landed at x 0",
                          [&]
                          {
                              // The caller's pointer is set as soon as the list is a child of the
                              // panel, while it may still be sliding. Use it only after this
                              // function has reported success.
                              for (auto* child : effectPanel.getChildren())
                                  if (auto* l = dynamic_cast<SxColorPaletteList*>(child))
                                      list = l;
                              return list != nullptr && paletteListLanded(*list, started);
                          });
}

// Sends one key press per character, with no modifier keys. The text box has to hold the focus
// beforehand, so callers go through clickToFocus first.
void typeText(juce::Component& anyInWindow, const juce::String& text)
{
    for (auto c : text)
        WidgetInput::pressKey(anyInWindow, juce::KeyPress(int(c), 0, c));
}

// Opens the dialog with the save button, types the name, confirms and waits for the dialog to go.
// It returns void because the ASSERT macros need that; a failed one leaves this helper, not the
// test that called it.
void saveThroughDialog(juce::Component& main, juce::Button& saveButton, const juce::String& name)
{
    clickOn(saveButton);
    SxNamingDialog* dialog = nullptr;
    // Waits for the end of the dialog's animation as well, because a click aimed at a moving box
    // could miss it.
    ASSERT_TRUE(WindowTest::pumpUntil(
        [&]
        {
            for (auto* child : main.getChildren())
                if (auto* d = dynamic_cast<SxNamingDialog*>(child); d != nullptr && d->getName() == "saveDialog")
                    dialog = d;
            return dialog != nullptr && !dialog->animator.isAnimating();
        }));
    // Becomes null when the dialog is deleted, so the wait below never has to touch the raw
    // pointer after that.
    juce::Component::SafePointer<juce::Component> alive(dialog);
    ASSERT_TRUE(clickToFocus(*dialog->getNameBox(), *dialog->getNameBox()));
    typeText(*dialog, name);
    // Read back before confirming, so that a lost key press fails here and not later as a puzzling
    // file name.
    ASSERT_EQ(dialog->getNameBox()->getText(), name);
    clickOn(*dialog->getOkButton());
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return alive == nullptr; }));
    WindowTest::pump(100);
}

// Each entry is alpha, red, green, blue. Twenty opaque colours, so index 19, which the test picks,
// is red 140, green 30, blue 60.
const SxArgbColor palette[] = {
    {255, 200, 40, 40},   {255, 230, 120, 30},  {255, 240, 210, 60},  {255, 120, 190, 70}, {255, 40, 160, 90},
    {255, 30, 150, 170},  {255, 40, 90, 200},   {255, 90, 60, 190},   {255, 160, 60, 180}, {255, 220, 90, 150},
    {255, 250, 250, 250}, {255, 180, 180, 180}, {255, 120, 120, 120}, {255, 60, 60, 60},   {255, 110, 70, 40},
    {255, 170, 120, 80},  {255, 210, 180, 140}, {255, 90, 110, 60},   {255, 60, 80, 110},  {255, 140, 30, 60},
};
} // namespace

// One long scenario in which each part starts from the state the part before left: the typed red
// builds on the picked swatch, the saved palettes on the added colour, the loading on the saved
// files. Keep the order when adding steps.
TEST(ColourWindow, HistoryPickerProPanelAndPaletteListOnTheMainComponent)
{
    // The list is later expected to show exactly two palettes, so leftovers of an earlier run have
    // to go first.
    ColorPalettes::folder().deleteRecursively();
    MainComponentWidgetHost widgetHost;
    MainComponentLayerHost layerHost;
    // Both hosts are in place before the main component is built, and are taken out again only
    // after the window has let go of it.
    WidgetHost::install(&widgetHost);
    LayerHost::install(&layerHost);
    juce::DocumentWindow window("Zovuviru", juce::Colours::black, 0);
    auto* app = new ZovuviruAppComponent();
    AppTest::buildAsContent(window, *app);
    window.setSize(1200, 900);
    window.setTopLeftPosition(0, 0);
    window.setVisible(true);
    ASSERT_TRUE(WindowTest::waitUntilUnderPointer(*app));
    ASSERT_NE(app->findChildWithID("effectControlComponent"), nullptr);

    ColorHistoryAddon& history = *app; // the frame's own colour history
    history.setColors(std::vector<SxArgbColor>(std::begin(palette), std::end(palette)));
    {
        // Brings the history to exactly 27 entries. If the 20 colours came back as they were set,
        // seven default-made ones follow them.
        auto colours = history.getColors();
        colours.resize(27);
        history.setColors(colours);
    }

    // Both panels get the address of this one colour, and the slider that of the brush size. They
    // are declared before the holder, so they outlive it even when an ASSERT leaves the test
    // early.
    SxArgbColor paint(255, 10, 10, 10);
    float brushSize = 60.0f;
    Owner owner;
    auto holder = std::make_unique<Holder>();
    app->addAndMakeVisible(*holder);
    holder->setBounds(20, 60, 320, 820);
    // Puts the panels above the frame's own children so that clicks reach them, without asking for
    // the keyboard focus.
    holder->toFront(false);
    auto* picker = new SxLabelColorPickerWithColorHistory("HandTintBrushColorPicker", "Brush Color", &history, &paint,
                                                          false, false);
    picker->owner = &owner;
    holder->addAndMakeVisible(picker);
    auto* pro = new SxColorSelectorPro("proColour", &history, &owner, &paint, 2 | 8, 4, 7);
    auto* proBox = new SxComponent("proBox");
    holder->addAndMakeVisible(proBox);
    // The boxes are stacked without overlap: this one covers y 210 to 510 of the holder, the brush
    // box 530 to 564.
    proBox->setBounds(0, 210, 300, 300);
    proBox->addAndMakeVisible(pro);
    auto* brush = new SxBrushSizeSlider("brushSizeSlider", app, "Size");
    auto* brushBox = new SxComponent("brushBox");
    holder->addAndMakeVisible(brushBox);
    brushBox->setBounds(0, 530, 300, 34);
    brushBox->addAndMakeVisible(brush);
    brush->bindValue(&brushSize);
    // Both the starting size of 60 and the drag's goal of 160 lie inside this range.
    brush->setSliderRange(1.0, 250.0, 1.0);
    brush->update();
    AppTest::pump(200);

    // A swatch of the third row: its colour, the marker around it.
    clickOn(*picker->getSwatch(20 - 1));
    EXPECT_EQ(paint, palette[19]);
    EXPECT_TRUE(picker->getMarker()->isVisible());
    // The marker starts one pixel left of and above its swatch: for a swatch at (40, 50) it is
    // expected at (39, 49).
    EXPECT_EQ(picker->getMarker()->getPosition(), picker->getSwatch(19)->getPosition() - juce::Point<int>(1, 1));
    // The picker has just written the shared colour, so the pro panel is made to read it again
    // before a channel is typed into it.
    pro->update();
    AppTest::pump(100);
    saveScreenshot(app->createComponentSnapshot(holder->getBounds()), "colour-window-history");

    // A typed red in the pro panel, then "add" under the picker.
    SxLabelSliderPro& redRow = *pro->getChannelSlider(0);
    ASSERT_TRUE(clickToFocus(*redRow.getNumber(), *redRow.getNumber()));
    typeText(redRow, "250");
    WidgetInput::pressKey(redRow, juce::KeyPress(juce::KeyPress::returnKey));
    // Only red may change: the picked 140, 30, 60 becomes 250, 30, 60.
    const SxArgbColor typed(255, 250, palette[19].green, palette[19].blue);
    EXPECT_TRUE(WaitFor::state("the typed red in the paint colour", [&] { return paint == typed; }));
    picker->update();
    clickOn(*picker->getAddButton());
    // An added colour goes to the front of the history. The label then shows no name, since the
    // colours no longer are those of a named palette.
    EXPECT_EQ(history.getColors()[0], typed);
    EXPECT_EQ(picker->getNameLabel()->getText(), "Color Palette : ");
    // The box's bounds are relative to the holder while the snapshot wants the main component's
    // coordinates: (0, 210) plus the holder's (20, 60) gives (20, 270).
    saveScreenshot(app->createComponentSnapshot(proBox->getBounds() + holder->getPosition()), "colour-window-pro");

    // Two palettes saved through the naming dialog.
    saveThroughDialog(*app, *picker->getSaveButton(), "Sunset");
    EXPECT_EQ(picker->getNameLabel()->getText(), "Color Palette : Sunset");
    // A copy, taken before the next steps change the history; the loaded palette is compared with
    // it at the end.
    const std::vector<SxArgbColor> sunset = history.getColors();
    // Two colours are removed so that "Dusk" differs from "Sunset". With equal palettes, loading
    // "Sunset" later would prove nothing.
    clickOn(*picker->getSwatch(0));
    clickOn(*picker->getRemoveButton());
    clickOn(*picker->getSwatch(0));
    clickOn(*picker->getRemoveButton());
    saveThroughDialog(*app, *picker->getSaveButton(), "Dusk");
    for (const char* name : {"Sunset", "Dusk"})
    {
        EXPECT_TRUE(ColorPalettes::folder().getChildFile(juce::String(name) + ".xqc").existsAsFile());
        EXPECT_TRUE(ColorPalettes::folder().getChildFile(juce::String(name) + ".jpg").existsAsFile());
    }

    // "Load": the list slides in over the effect panel; choosing "Sunset"
    // brings its colours back into the history.
    app->showEffectPanel();
    juce::Component* effectPanel = app->findChildWithID("effectControlComponent");
    // Both animators must be at rest and the panel's centre inside the window; a panel that exists
    // but is parked outside does not count.
    ASSERT_TRUE(WaitFor::state("the effect panel shown in the window",
                               [&]
                               {
                                   return !app->linkedAnimator.isAnimating() && !app->animator.isAnimating() &&
                                          app->getLocalBounds().contains(effectPanel->getBounds().getCentre());
                               }));
    clickOn(*picker->getLoadButton());
    SxColorPaletteList* list = nullptr;
    ASSERT_TRUE(waitUntilLanded(*effectPanel, list));
    ASSERT_EQ(list->getThumbnails().size(), 2u);
    saveScreenshot(app->createComponentSnapshot(app->getLocalBounds()), "colour-window-palettes");
    juce::Component::SafePointer<SxColorPaletteList> alive(list);
    // A tile's name is a number, the index of its palette in getNames(): the tile named "1" stands
    // for getNames()[1]. Looking it up this way avoids assuming an order of the two palettes.
    for (auto* tile : list->getThumbnails())
        if (list->getNames()[size_t(tile->getName().getIntValue())] == "Sunset")
            clickOn(*tile);
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return alive == nullptr; }));
    EXPECT_EQ(history.getColors(), sunset);
    EXPECT_EQ(picker->getNameLabel()->getText(), "Color Palette : Sunset");
    EXPECT_FALSE(picker->getMarker()->isVisible());

    // The brush ring during a real drag of the size thumb, over the main window.
    ASSERT_TRUE(haveProgram("xdotool")) << "xdotool is not installed (scripts/install-deps installs it)";
    {
        juce::Slider& slider = *brush->getSlider();
        // Turns a slider value into a screen position at half the slider's height, as xdotool
        // works in screen coordinates.
        const auto at = [&](double v) {
            return slider.localPointToGlobal(
                juce::Point<int>(int(slider.getPositionOfValue(v)), slider.getHeight() / 2));
        };
        const auto xdo = [](const juce::String& c) { return WindowTest::runWhilePumping("xdotool " + c); };
        const auto from = at(brushSize), to = at(160.0);
        // One process for the whole press and drag, the steps 20 ms apart.
        juce::String drag = "mousemove --sync " + juce::String(from.x) + " " + juce::String(from.y) + " mousedown 1";
        // Steps of 25 pixels, one pixel above the press so that even the first is a real movement.
        // They can stop short: over 95 pixels they reach 0, 25, 50 and 75, and the move after the
        // loop covers the rest.
        for (int x = from.x; x <= to.x; x += 25)
            drag += " sleep 0.02 mousemove " + juce::String(x) + " " + juce::String(from.y - 1);
        drag += " sleep 0.02 mousemove " + juce::String(to.x) + " " + juce::String(to.y);
        ASSERT_TRUE(xdo(drag));
        // The thumb follows whole pixels, so the value is given some room around 160.
        ASSERT_TRUE(
            WaitFor::state("the size thumb dragged to 160", [&] { return std::abs(slider.getValue() - 160.0) < 6.0; }))
            << slider.getValue();
        // The drag command has no release in it. The button is still down here, which lets the
        // ring be checked and pictured before the separate "mouseup".
        ASSERT_NE(brush->getPreview(), nullptr);
        EXPECT_EQ(brush->getPreview()->getParentComponent(), app);
        saveScreenshot(app->createComponentSnapshot(app->getLocalBounds()), "colour-window-brush-ring");
        ASSERT_TRUE(xdo("mouseup 1"));
        EXPECT_TRUE(
            WaitFor::state("the brush ring gone after the release", [&] { return brush->getPreview() == nullptr; }));
    }

    // The panels go first, since they point into the main component and at the local variables.
    // The component is then left to finish its work before the window drops it.
    holder.reset();
    AppTest::pumpUntil([app] { return AppTest::idle(*app); });
    AppTest::AppWindow<ZovuviruAppComponent>::closeAlerts();
    window.clearContentComponent();
    LayerHost::install(nullptr);
    WidgetHost::install(nullptr);
    ColorPalettes::folder().deleteRecursively();
}
