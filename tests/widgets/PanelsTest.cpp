/*
 * These tests build the core widgets directly, drive them through their public calls or simulated
 * mouse input, and check the bounds, images and states that result. Widgets that need real mouse
 * routing sit in a test window, while the rest are measured without one. Several expectations
 * depend on call order: a panel takes its title before its frame is built, page dots need a width
 * before they can be built, and the spinner is checked after exact numbers of timer calls. Images
 * are compared with ==, which in JUCE asks whether two handles share the same pixel data, not
 * whether they look alike.
 */
#include "WindowTestSupport.h"

#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SxActivityContainer.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxMainMenuButton.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxTextButtons.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// Searches depth first and returns the first match, or null when nothing matches. A child's own
// name is tested before its descendants, and the root's name is not tested at all.
juce::Component* findNamed(juce::Component& root, const juce::String& name)
{
    for (juce::Component* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (juce::Component* found = findNamed(*child, name))
            return found;
    }
    return nullptr;
}

// The y of each piece of a built panel, in the order the frame adds them.
std::vector<int> pieceTops(SxPanelComponent& panel)
{
    std::vector<int> tops;
    // The search result is used without a null check, so buildFrame() must have run on the panel
    // before this is called.
    for (juce::Component* piece : findNamed(panel, "mainContainer")->getChildren())
        tops.push_back(piece->getY());
    return tops;
}

TEST(SxPanelComponent, placesItsPiecesByItsBarFlags)
{
    struct Case
    {
        bool noTopBar, extraMargin;
        std::vector<int> tops; // [top bar], band, bottom bar, top inset, centre inset, fill
        int fillHeight;
    };
    // With a top bar there are six pieces; without one the list has five entries. In the first
    // case the 300-pixel panel has its bottom bar at 273 and its fill starts at 27, which leaves
    // 273 - 27 = 246 for the fill.
    const Case cases[] = {
        {false, false, {0, 27, 273, 30, 27, 27}, 246},
        {true, false, {0, 273, 23, 23, 23}, 273},
        {true, true, {0, 273, 23, 27, 27}, 236},
    };
    for (const Case& c : cases)
    {
        SxPanelComponent panel(c.noTopBar, c.extraMargin);
        panel.setTitle("Preferences"); // before the frame: only stored
        panel.setSize(400, 300);
        panel.buildFrame();
        EXPECT_EQ(pieceTops(panel), c.tops) << c.noTopBar << c.extraMargin;
        // The fill is the last piece added, so the last child is the one to measure.
        EXPECT_EQ(findNamed(panel, "mainContainer")->getChildren().getLast()->getHeight(), c.fillHeight);
        // The title label exists even without a top bar; what differs is whether it is placed in
        // the panel.
        ASSERT_NE(panel.getTitleLabel(), nullptr);
        EXPECT_EQ(panel.getTitleLabel()->getText(), "Preferences");
        // The panel is never put in a window, so isShowing() is false here and the parent
        // comparison decides the result.
        EXPECT_EQ(panel.getTitleLabel()->isShowing() || panel.getTitleLabel()->getParentComponent() == &panel,
                  !c.noTopBar)
            << "only a panel with a top bar shows its title";
    }
}

TEST(ActivityIndicator, turnsInSixteenStepsAndFreezesOnTheStillImage)
{
    juce::Component parent;
    ActivityIndicator spinner;
    parent.addAndMakeVisible(spinner);
    // These bounds put the centre at (115, 65) in the parent. A component's transform works in
    // parent coordinates, so the points checked below are parent positions too.
    spinner.setBounds(65, 15, 100, 100);
    EXPECT_EQ(spinner.spinnerImage.getWidth(), 130);
    EXPECT_EQ(spinner.stillImage.getHeight(), 130);
    EXPECT_FALSE(spinner.spinnerImage == spinner.stillImage);

    // Each call applies the current step and then advances it. The first call therefore applies
    // step 0, which is no turn, and two calls are needed before the transform differs from
    // identity.
    spinner.timerCallback();
    spinner.timerCallback();
    const auto turned = spinner.getTransform();
    EXPECT_FALSE(turned.isIdentity());
    // A quarter turn after four steps of 22.5 degrees, about the centre.
    for (int i = 2; i < 16; ++i)
        spinner.timerCallback();
    // Sixteen calls have now been made: step 15 is the one applied, and the counter has wrapped to
    // 0.
    EXPECT_EQ(spinner.getStep(), 0);
    spinner.timerCallback();
    EXPECT_TRUE(spinner.getTransform().isIdentity()) << "step 0 is no rotation";
    for (int i = 0; i < 4; ++i)
        spinner.timerCallback();
    const auto centre = juce::Point<float>(115, 65);
    EXPECT_NEAR(centre.transformedBy(spinner.getTransform()).x, 115.0f, 0.01f);
    // Relative to the centre the corner is (-50, -50). A quarter turn clockwise, with y pointing
    // down, makes it (50, -50), which is (165, 15) in the parent.
    const auto corner = juce::Point<float>(65, 15).transformedBy(spinner.getTransform());
    EXPECT_NEAR(corner.x, 165.0f, 0.01f); // top-left went to top-right: 90 degrees clockwise
    EXPECT_NEAR(corner.y, 15.0f, 0.01f);

    // While the still image is shown, a timer call neither advances the step nor touches the
    // transform, so the spinner keeps the angle it had.
    spinner.setShowStill(true);
    const auto frozen = spinner.getTransform();
    const int step = spinner.getStep();
    spinner.timerCallback();
    EXPECT_EQ(spinner.getStep(), step);
    EXPECT_TRUE(spinner.getTransform() == frozen);
}

TEST(ColorComponent, withoutAColourPaintsNothingVisible)
{
    ColorComponent fill;
    fill.setSize(5, 5);
    // The snapshot starts out transparent, so an alpha of 0 means that paint added nothing.
    EXPECT_EQ(fill.createComponentSnapshot(fill.getLocalBounds(), false).getPixelAt(2, 2).getAlpha(), 0);
    fill.colour = juce::Colour(32, 32, 32);
    EXPECT_EQ(fill.createComponentSnapshot(fill.getLocalBounds(), false).getPixelAt(2, 2), juce::Colour(32, 32, 32));
}

TEST(SxActivityContainer, isHalfItsBackgroundWithAClippedWideMessage)
{
    SxActivityContainer busy;
    EXPECT_EQ(busy.getWidth(), 236);
    EXPECT_EQ(busy.getHeight(), 169);
    busy.setMessage("Rendering...");
    // The label is wider than its 236-pixel parent. Centred on x = 118 it runs from -32 to 268, so
    // 32 pixels are cut off at each side.
    EXPECT_EQ(busy.getMessageLabel()->getWidth(), 300);
    EXPECT_EQ(busy.getMessageLabel()->getBounds().getCentre(), juce::Point<int>(118, 135));
    EXPECT_EQ(busy.getSpinner()->getBounds(), juce::Rectangle<int>(65, 15, 100, 100));
    busy.startSpinning();
    EXPECT_TRUE(busy.getSpinner()->isTimerRunning());
    busy.stopSpinning();
    EXPECT_FALSE(busy.getSpinner()->isTimerRunning());
}

TEST(SxCircleTabsComponent, buildsOneDotPerPageOnlyOnceItHasAWidth)
{
    SxCircleTabsComponent dots(3);
    // The component still has zero width here, so the build leaves it empty instead of stacking
    // dots at one place.
    dots.buildTabs();
    EXPECT_EQ(dots.getNumChildComponents(), 0);
    dots.setSize(200, 20);
    dots.buildTabs();
    ASSERT_EQ(dots.getTabs().size(), 3);
    EXPECT_EQ(dots.getTabs()[1]->getX(), 12); // 7 wide + 5
    dots.selectTab(2);
    const juce::Image active = loadInterfaceImage("swipe_dot_active");
    // This holds only if the loader hands out the same shared pixel data on every request for a
    // name.
    EXPECT_TRUE(dots.getTabs()[2]->getImage() == active);
    EXPECT_FALSE(dots.getTabs()[0]->getImage() == active);
    // Changing the count rebuilds the dots by itself; no further buildTabs() call is needed.
    dots.setTabCount(5);
    EXPECT_EQ(dots.getTabs().size(), 5);
}

TEST(SxNotifyButton, keepsItsBadgeBetweenZeroAndNine)
{
    SxNotifyButton button("notify", loadInterfaceImage("tool_info"), "News");
    EXPECT_EQ(button.getWidth(), 51);
    EXPECT_EQ(button.getHeight(), 30);
    EXPECT_FALSE(button.isBadgeShown());
    struct Case
    {
        int number;
        bool shown;
        const char* text;
    };
    // The number is clamped before it is shown: -3 becomes 0 and 12 becomes 9. The badge is
    // visible only above zero, and the closing 0 checks that a badge already shown is hidden
    // again.
    for (const Case& c : {Case{-3, false, "0"}, Case{12, true, "9"}, Case{4, true, "4"}, Case{0, false, "0"}})
    {
        button.setNumber(c.number);
        EXPECT_EQ(button.isBadgeShown(), c.shown) << c.number;
        EXPECT_EQ(button.getBadgeText(), c.text) << c.number;
    }
}

TEST(SxMainMenuButton, reportsPressReleaseAndTheLaterExitWhenAsked)
{
    Window window;
    RecordingHost host;
    SxMainMenuButton button("originalButton", loadInterfaceImage("tool_original"), "Hold");
    button.setTopLeftPosition(10, 10);
    window.content().addAndMakeVisible(button);

    click(button, {10, 10});
    EXPECT_TRUE(host.changed.empty()) << "silent unless it reports";
    // From here the press and the release add one report each, giving two. Leaving the button
    // afterwards adds the third.
    button.reportsMouse = true;
    mouseDown(button, {10, 10});
    mouseUp(button, {10, 10});
    EXPECT_EQ(host.changed.size(), 2u);
    mouseMove(window.content(), {200, 200});
    EXPECT_EQ(host.changed.size(), 3u) << "the exit after a press reports once more";
    EXPECT_FALSE(button.pressed);
    // Entering and leaving without a press in between adds nothing, so the count stays at three.
    mouseMove(button, {10, 10});
    mouseMove(window.content(), {200, 200});
    EXPECT_EQ(host.changed.size(), 3u);
}

TEST(SxCheckbox, aRealClickTogglesAndTellsTheListenerButSetCheckedDoesNot)
{
    struct Listener : SxControlChangedCallback
    {
        void controlChanged(juce::Component* source) override { sources.push_back(source); }
        std::vector<juce::Component*> sources;
    } listener;
    Window window;
    SxCheckbox box("showTooltips", "Show tooltips", &listener);
    window.content().addAndMakeVisible(box);
    box.setTopLeftPosition(10, 10);
    EXPECT_FALSE(box.isChecked());

    // The point is in window coordinates. The box sits at (10, 10), so this lands at (110, 15)
    // inside it.
    click(window.content(), {120, 25}); // on the label text: the box takes it
    EXPECT_TRUE(box.isChecked());
    click(window.content(), {20, 25});
    EXPECT_FALSE(box.isChecked());
    // The listener receives the whole checkbox as the source, not the inner button that took the
    // click.
    EXPECT_EQ(listener.sources, (std::vector<juce::Component*>{&box, &box}));

    box.setChecked(true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(listener.sources.size(), 2u);

    SxCheckbox silent("silent", "No listener", nullptr);
    // The handler is called directly, without a window. It must toggle the state even when there
    // is no listener to tell.
    silent.buttonClicked(silent.getBox());
    EXPECT_TRUE(silent.isChecked());
}

TEST(SxThreeImageButton, anAlwaysActiveButtonShowsPlainSlicesOnlyWhileDisabled)
{
    SxThreeImageButton button("apply", "Apply", true);
    // leftImage is the slice in current use, so it should share its data with the active slice as
    // soon as the button is constructed.
    EXPECT_TRUE(button.leftImage == button.leftActiveImage);
    button.setEnabled(false);
    EXPECT_FALSE(button.leftImage == button.leftActiveImage);
    EXPECT_TRUE(button.centerImage == loadInterfaceImage("Button_Cyan_Center"));
    button.setEnabled(true);
    EXPECT_TRUE(button.rightImage == button.rightActiveImage);
}
} // namespace
