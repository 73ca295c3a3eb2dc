// The harness window: every kind of widget of the foundation in one window,
// driven by real X input (xdotool) and photographed from the X screen. Set
// ZOV_SCREENSHOT_DIR to keep the pictures.

#include "WindowTestSupport.h"

#include "support/ScreenPixels.h"

#include "imaging/RAWJuceImageFormat.h"
#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SxActivityContainer.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxMainMenuButton.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxRoundedComponent.h"
#include "widgets/core/SxTextButtons.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// The X screen as it is now: what the user would see.
juce::Image grabScreen(const juce::Rectangle<int>& area)
{
    // The picture travels through a temporary file: the import command writes it, the loader reads
    // it into memory, and the file is deleted whether or not the command started.
    const juce::File file = juce::File::createTempFile(".png");
    // The crop geometry has the form width x height + x + y, so a 900x560 area at (10, 20) becomes
    // 900x560+10+20.
    const juce::String geometry = juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+" +
                                  juce::String(area.getX()) + "+" + juce::String(area.getY());
    juce::StringArray command{"import", "-silent", "-window", "root", "-crop", geometry, file.getFullPathName()};
    juce::ChildProcess process;
    juce::Image image;
    // If the command cannot start, the image stays invalid, and a caller has to test isValid
    // before it uses the pixels.
    if (process.start(command))
    {
        // Loading has to wait for the process, since the file is complete only once the command
        // ends. The wait gives up after ten seconds.
        process.waitForProcessToFinish(10000);
        image = loadImageWithDefaultFormats(file);
    }
    file.deleteFile();
    return image;
}

struct Harness
{
    Window window{900, 560, juce::Colour(0xff16181c)};
    // These four pointers are borrowed handles for the test. The widgets hang in the window's
    // component tree and are deleted through it, so the pointers are good only while the harness
    // lives.
    SxPanelComponent* panel;
    SxCheckbox* checkbox;
    SxActivityContainer* busy;
    SxRoundedComponent* about;

    Harness()
    {
        juce::Component& content = window.content();

        panel = new SxPanelComponent(false, false);
        panel->setTitle("Preferences");
        panel->setBounds(20, 20, 400, 300);
        panel->buildFrame();
        content.addAndMakeVisible(panel);
        checkbox = new SxCheckbox("showTooltips", "Show tooltips", nullptr);
        checkbox->setTopLeftPosition(20, 45);
        panel->addAndMakeVisible(checkbox);
        auto* apply = new SxThreeImageButton("applyButton", "Apply", false);
        apply->setBounds(20, 95, 120, 23);
        panel->addAndMakeVisible(apply);
        auto* save = new SxThreeImageButton("saveButton", "Save", true);
        save->setBounds(160, 95, 120, 23);
        panel->addAndMakeVisible(save);
        auto* more = new SxRightArrowThreeImageButton("moreButton", "More", false);
        more->setBounds(20, 135, 140, 23);
        panel->addAndMakeVisible(more);
        auto* dots = new SxCircleTabsComponent(4);
        panel->addAndMakeVisible(dots);
        dots->setBounds(100, 200, 200, 20);
        dots->buildTabs();
        dots->selectTab(1);

        busy = new SxActivityContainer();
        busy->setTopLeftPosition(460, 20);
        busy->setMessage("Rendering...");
        content.addAndMakeVisible(busy);
        busy->startSpinning();

        // A lighter backdrop, as a photo would be, so that the box's black
        // shadow shows.
        auto* backdrop = new ColorComponent();
        backdrop->colour = juce::Colour(0xff8a8f98);
        // The backdrop reaches 10 pixels past the about box on each side: it spans 430 to 850 and
        // 190 to 476, the box 440 to 840 and 200 to 466. It is added first so that it lies behind
        // the box.
        backdrop->setBounds(430, 190, 420, 286);
        content.addAndMakeVisible(backdrop);
        about = new SxRoundedComponent("aboutBoxRounded", 4.5f, false, false, true, false);
        about->setBounds(440, 200, 400, 266);
        content.addAndMakeVisible(about);
        auto* icon = new SxImageComponent();
        icon->setImage(loadInterfaceImage("icon_png"), juce::RectanglePlacement::stretchToFit);
        about->addAndMakeVisible(icon);
        icon->setBounds(juce::String("34, 33, left + 130, top + 130"));
        // The three lines land at y 33, 61 and 89. They start at x 174, ten pixels to the right of
        // the icon, whose right edge is 34 + 130 = 164.
        int y = 33;
        for (const char* line : {"Zovuviru - x64", "QvelTon Software", "Version : 1.2.1"})
        {
            SxLabel* label = makeCaptionLabel("aboutLabel", line);
            label->setFont(juce::Font(15.0f));
            about->addAndMakeVisible(label);
            label->setBounds(174, y, 190, 20);
            y += 28;
        }

        // A top bar of image buttons with icons, one highlighted, one with a badge.
        auto* bar = new juce::Component("topBar");
        // The destructor finds the bar by this component ID. The name passed to the constructor
        // does not serve that lookup, so the ID must stay in step with the text used there.
        bar->setComponentID("topBar");
        bar->setBounds(20, 490, 860, 40);
        content.addAndMakeVisible(bar);
        // Buttons are placed 56 pixels apart, and x carries on after the loop: ten buttons leave
        // it at 560, where the badge button goes.
        int x = 0;
        for (const char* name : {"tool_get-photo", "tool_save", "tool_undo", "tool_redo", "tool_zoom-in",
                                 "tool_zoom-out", "tool_crop", "tool_original", "tool_randomize", "tool_products"})
        {
            auto* button = new SxMainMenuButton(name, loadInterfaceImage(name), name);
            button->setTopLeftPosition(x, 5);
            button->setHighlighted(juce::String(name) == "tool_crop");
            bar->addAndMakeVisible(button);
            x += 56;
        }
        auto* notify = new SxNotifyButton("notify", loadInterfaceImage("tool_info"), "News");
        notify->setTopLeftPosition(x, 5);
        notify->setNumber(3);
        bar->addAndMakeVisible(notify);
        // The constructor returns only after this wait, because the tests go on to ask for screen
        // positions and read real pixels.
        window.waitUntilShown();
    }

    ~Harness()
    {
        // Window content does not own its children; the harness does, and
        // the plain top bar's buttons too.
        if (juce::Component* bar = window.content().findChildWithID("topBar"))
            bar->deleteAllChildren();
        // This deletes the bar itself along with the other top-level widgets, so the bar's buttons
        // had to go first: a plain component detaches its children when it dies but does not
        // delete them.
        window.content().deleteAllChildren();
    }

    juce::Rectangle<int> screenArea() { return window.content().getScreenBounds(); }
};

TEST(HarnessWindow, showsTheFoundationWidgetsAndTakesRealInput)
{
    Harness harness;
    // The panel body, the dark grey fill, on screen once the first paint is through.
    const juce::Point<int> body = harness.screenArea().getPosition() + juce::Point<int>(20 + 200, 20 + 260);
    // The probed point is (200, 260) inside the 400x300 panel, below the row of dots that ends at
    // y 220, so it shows bare fill and no widget.
    ASSERT_TRUE(
        WaitFor::state("the panel body painted on screen",
                       [&] {
                           return readScreen({body.x, body.y, 1, 1}).getPixelAt(0, 0) == juce::Colour(32, 32, 32);
                       }));
    // The crop starts at the content's top left corner, so positions in the picture equal
    // positions in the window content and need no screen offset.
    const juce::Image first = grabScreen(harness.screenArea());
    ASSERT_TRUE(first.isValid()) << "ImageMagick's import must be able to read the X screen";
    EXPECT_EQ(first.getPixelAt(20 + 200, 20 + 260), juce::Colour(32, 32, 32));
    saveScreenshot(first, "harness-1");

    // The spinner turns, and on screen too once the repaint is through. The
    // screen is read in-process while polling: no process per look.
    const auto spinnerArea = harness.busy->getSpinner()->getBounds() + harness.busy->getPosition();
    // The spinner's bounds are relative to its container. Adding the container's position gives
    // content coordinates, and adding the screen origin gives the area to read.
    const juce::Rectangle<int> spinnerOnScreen = spinnerArea + harness.screenArea().getPosition();
    const juce::Image before = readScreen(spinnerOnScreen);
    // For a rotation this matrix term is minus the sine of the angle, so a change in it shows
    // turning without looking at pixels. The check on the screen comes separately, because the
    // repaint may arrive later.
    const float turnBefore = harness.busy->getSpinner()->getTransform().mat01;
    EXPECT_TRUE(WaitFor::state("the spinner turned",
                               [&] { return harness.busy->getSpinner()->getTransform().mat01 != turnBefore; }));
    // Counts differing pixels on every second column and row, about a quarter of the area; a 40x40
    // spinner would give 400 samples. Both pictures cover the same screen area, so both are
    // indexed from 0.
    const auto differing = [&](const juce::Image& now)
    {
        int count = 0;
        for (int y = 0; y < spinnerArea.getHeight(); y += 2)
            for (int x = 0; x < spinnerArea.getWidth(); x += 2)
                count += before.getPixelAt(x, y) != now.getPixelAt(x, y);
        return count;
    };
    EXPECT_TRUE(WaitFor::state("the spinner looking different on screen (over 50 of its sampled pixels)",
                               [&] { return differing(readScreen(spinnerOnScreen)) > 50; }));
    saveScreenshot(grabScreen(harness.screenArea()), "harness-2-turned");

    // A real click on the check box's text, through the X server.
    const auto target = harness.checkbox->getScreenBounds().getCentre().translated(40, 0);
    // The pointer is moved to absolute screen coordinates, 40 pixels right of the widget's centre,
    // and button 1 is clicked there. The assertion stops the test if the command fails, as nothing
    // after it would mean much.
    ASSERT_TRUE(
        runWhilePumping("xdotool mousemove " + juce::String(target.x) + " " + juce::String(target.y) + " click 1"));
    // The click comes back to the program as a window event, so the state is polled and not read
    // straight after the command.
    EXPECT_TRUE(
        WaitFor::state("the check box checked by the real click", [&] { return harness.checkbox->isChecked(); }));
    // The checked state can be set before the new look is on screen, so the loop runs a little
    // longer ahead of the last picture. That picture is for people to look at; no check reads it.
    pump(100);
    saveScreenshot(grabScreen(harness.screenArea()), "harness-3-checked");
}
} // namespace
