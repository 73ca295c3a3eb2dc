/*
 * Drives a slide-in panel of twenty buttons with clicks in a real window: its tab opens it, and
 * the Close button, a click outside or, with auto-close on, a click on a control closes it again.
 * A control click also brings a hook, at once or after the panel has glided out, depending on that
 * setting. The fixture puts the main component on screen and hangs the slide on its control panel.
 * The tests click, check what must hold immediately, wait for the slide to come to rest and then
 * check the end state.
 */
#include "addons/SxGenericSlideLayoutComponent.h"
#include "app/MainComponentWidgetHost.h"
#include "app/ZovuviruAppComponent.h"
#include "support/WaitFor.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/controls/GenericImageList.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxTextButtons.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Clicks with the X server's pointer put where the click happens: the
// framework asks the server where the pointer is whenever it sends a button
// a drag (a fake move after something on screen changed, which a busy
// machine may deliver between the press and the release), and a button that
// finds the pointer elsewhere takes the release for no click.
void clickAt(juce::Component& component, juce::Point<int> point)
{
    ASSERT_NE(component.getPeer(), nullptr) << component.getName() << " is not on screen";
    WindowTest::click(component, point);
}

// Counts the hook's runs and notes whether the panel was still open.
class CountingSlideLayout : public SxGenericSlideLayoutComponent
{
public:
    using SxGenericSlideLayoutComponent::SxGenericSlideLayoutComponent;
    void handleAsyncUpdate() override
    {
        ++hooks;
        // True when the panel is shut and the glide is over, false while it is open or still
        // moving. Each run overwrites the answer of the one before.
        panelParkedAtHook = !isOpen() && !isAnimating();
    }
    int hooks = 0;
    bool panelParkedAtHook = false;
};

// The product's main component in a real window, with the effect control
// panel and the preset panel in their places (stand-ins while the window has
// none), and a slide-in layout of twenty buttons on the control panel.
class SlideLayoutWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host is in place before the main component is initialised and is removed only after
        // that component has been deleted.
        WidgetHost::install(&host);
        main->initialiseComponent();
        main->setSize(1024, 700);
        window.setUsingNativeTitleBar(false);
        window.setTitleBarHeight(0);
        // Ownership of main passes to the window here; clearContentComponent() in TearDown deletes
        // it.
        window.setContentOwned(main, true);
        window.setVisible(true);
        controls = main->findChildWithID("effectControlComponent");
        if (controls == nullptr)
        {
            controls = ownedControls.get();
            controls->setComponentID("effectControlComponent");
            main->addAndMakeVisible(controls);
            controls->setBounds(1024 - 256, 33, 256, 520);
        }
        presets = main->findChildWithID("presetControlComponent");
        if (presets == nullptr)
        {
            presets = ownedPresets.get();
            presets->setComponentID("presetControlComponent");
            main->addAndMakeVisible(presets);
            presets->setBounds(0, 600, 1024, 100);
        }
        slide = std::make_unique<CountingSlideLayout>("textures", "Textures");
        // Twenty buttons of 40 px need at least 800 px, more than the main component's whole
        // height of 700, so the panel has to scroll.
        for (int i = 0; i < 20; ++i)
        {
            auto* button = new SxThreeImageButton("control" + juce::String(i), "Texture " + juce::String(i + 1), false);
            button->setSize(200, 40);
            button->addListener(slide.get());
            slide->layout->addItem(button, false);
        }
        controls->addAndMakeVisible(*slide);
        slide->setBounds(0, 10, 200, 30);
        slide->buildPanel();
        // Clicks sent before the window is really under the pointer could miss it; failing here
        // skips the test body.
        ASSERT_TRUE(WindowTest::waitUntilUnderPointer(*main));
    }
    void TearDown() override
    {
        // A test may have switched auto-close off, so it is put back while the main component with
        // its settings still exists.
        setShouldCloseImageList(true);
        // The slide goes first: it sits on the control panel and, once opened, its container is a
        // child of main, and both are deleted further down.
        slide.reset();
        ownedControls.reset();
        ownedPresets.reset();
        window.clearContentComponent();
        WidgetHost::install(nullptr);
    }

    void openAndSettle()
    {
        clickAt(*slide->getTab(), {50, 15});
        // The panel counts as open from the click on, before the glide has ended. It is asked
        // again at rest to catch one that opened and then shut itself.
        ASSERT_TRUE(slide->isOpen()) << "the tab click did not open the slide";
        ASSERT_TRUE(waitUntilAtRest());
        ASSERT_TRUE(slide->isOpen());
    }

    // No glide, none of the slide's timers and no hook pending: whatever the
    // slide was going to do has been done, so what has not happened by then
    // never will.
    testing::AssertionResult waitUntilAtRest()
    {
        return WaitFor::state("the slide at rest (no glide, no timer, no hook pending)",
                              [this]
                              {
                                  // A finished glide is not enough: the late hook, for one, can
                                  // still be waiting on its timer then.
                                  for (int id : {CountingSlideLayout::restingTimer, CountingSlideLayout::parkedTimer,
                                                 CountingSlideLayout::hookTimer, CountingSlideLayout::modalEndTimer})
                                      if (slide->isTimerRunning(id))
                                          return false;
                                  return !slide->isAnimating() && !slide->isUpdatePending();
                              });
    }

    void waitUntilParked()
    {
        ASSERT_TRUE(waitUntilAtRest());
        EXPECT_FALSE(slide->getContainer()->isCurrentlyModal(false));
        EXPECT_GT(slide->getContainer()->getX(), 1024) << "parked beyond the right edge";
    }

    // Null if the index is past the last child or the child is no button. The tests use the result
    // unchecked, so they must ask only for buttons that were added.
    juce::Button* control(int index) { return dynamic_cast<juce::Button*>(slide->layout->getChildComponent(index)); }

    MainComponentWidgetHost host;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    ZovuviruAppComponent* main = new ZovuviruAppComponent();
    std::unique_ptr<juce::Component> ownedControls = std::make_unique<juce::Component>();
    std::unique_ptr<juce::Component> ownedPresets = std::make_unique<juce::Component>();
    juce::Component* controls = nullptr;
    juce::Component* presets = nullptr;
    std::unique_ptr<CountingSlideLayout> slide;
};

TEST_F(SlideLayoutWindow, builtParkedThenOpensToTheRightEdgeWithItsTitle)
{
    juce::Component* container = slide->getContainer();
    EXPECT_EQ(container->getParentComponent(), nullptr) << "parked until the first opening";
    EXPECT_EQ(slide->getTab()->getName(), "ImageButtonClosed");
    EXPECT_EQ(slide->getScroller()->getWidth(), 256);
    EXPECT_GT(slide->getScroller()->getViewedComponent()->getHeight(), slide->getScroller()->getHeight());
    juce::Label* panelTitle = nullptr;
    for (juce::Component* child : container->getChildren())
        if (child->getName() == "presetEffectTitleLabel")
            panelTitle = dynamic_cast<juce::Label*>(child);
    ASSERT_NE(panelTitle, nullptr);
    EXPECT_EQ(panelTitle->getText(), "Textures") << "the given title, not \"null\"";
    EXPECT_TRUE(slide->getAutoCloseBox()->getBox()->getTooltip().startsWith("Checking this box turns auto-close off"));

    ASSERT_NO_FATAL_FAILURE(openAndSettle());
    EXPECT_EQ(container->getParentComponent(), main);
    EXPECT_EQ(container->getBounds(), juce::Rectangle<int>(1024 - 256, 34, 306, presets->getY() + 1 - 34));
    EXPECT_EQ(slide->getTab()->getName(), "ImageButtonOpened");
    EXPECT_TRUE(container->isCurrentlyModal(false));
    juce::Image shot = main->createComponentSnapshot(main->getLocalBounds(), true, 1.0f);
    if (const char* folder = std::getenv("ZOV_SCREENSHOT_DIR"))
    {
        juce::File file = juce::File(folder).getChildFile("slide-layout-open.png");
        // A FileOutputStream appends to an existing file, so an older picture must go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }

    clickAt(*main, {100, 300}); // outside
    EXPECT_FALSE(slide->isOpen());
    ASSERT_NO_FATAL_FAILURE(waitUntilParked());
    EXPECT_EQ(container->getParentComponent(), main) << "stays parked beyond the right edge";
    EXPECT_GT(container->getX(), 1024);
    EXPECT_EQ(slide->hooks, 0);
}

TEST_F(SlideLayoutWindow, twoTabClicksWithinTheGlideOpenOnce)
{
    clickAt(*slide->getTab(), {50, 15});
    // Proves that the second click really lands within the glide, where it must not close the
    // panel again.
    ASSERT_TRUE(slide->isAnimating());
    clickAt(*slide->getTab(), {50, 15});
    ASSERT_TRUE(waitUntilAtRest());
    EXPECT_TRUE(slide->isOpen());
    EXPECT_EQ(slide->getContainer()->getX(), 1024 - 256);
    EXPECT_EQ(slide->getTab()->getName(), "ImageButtonOpened");
}

TEST_F(SlideLayoutWindow, controlClickClosesWithTheLateHookOrKeepsOpenWithAnImmediateOne)
{
    for (const bool autoClose : {true, false})
    {
        SCOPED_TRACE(autoClose ? "auto-close on" : "auto-close off");
        slide->hooks = 0;
        ASSERT_NO_FATAL_FAILURE(openAndSettle());
        if (slide->getAutoCloseBox()->isChecked() != autoClose)
        {
            clickAt(*slide->getAutoCloseBox()->getBox(), {5, 5});
            EXPECT_EQ(main->getSettings()->getBoolValue("shouldCloseImageList", true), autoClose);
        }
        clickAt(*control(1), {20, 20});
        if (autoClose)
        {
            EXPECT_FALSE(slide->isOpen());
            EXPECT_TRUE(slide->isAnimating());
            EXPECT_EQ(slide->hooks, 0);
            ASSERT_TRUE(WaitFor::state("the hook after the glide", [this] { return slide->hooks > 0; }));
            EXPECT_TRUE(slide->panelParkedAtHook) << "the hook runs after the glide";
        }
        else
        {
            // At once: posted with the click, not left to the late timer.
            EXPECT_FALSE(slide->isTimerRunning(CountingSlideLayout::hookTimer));
            // The posted update may already have run by now, so either a pending one or a counted
            // one will do.
            EXPECT_TRUE(slide->isUpdatePending() || slide->hooks > 0);
            ASSERT_TRUE(WaitFor::state("the immediate hook", [this] { return slide->hooks > 0; }));
            EXPECT_TRUE(slide->isOpen());
            ASSERT_TRUE(waitUntilAtRest());
            EXPECT_TRUE(slide->isOpen());
            EXPECT_EQ(slide->getContainer()->getX(), 1024 - 256);
            // With auto-close off the control click leaves the panel open, so the pass shuts it
            // itself.
            slide->slideOut();
            ASSERT_NO_FATAL_FAILURE(waitUntilParked());
        }
        EXPECT_EQ(slide->hooks, 1);
    }
}

TEST_F(SlideLayoutWindow, reopeningReturnsToThePositionOfTheLastControlClick)
{
    // Auto-close is off so that the control click leaves the panel open, ready to be scrolled and
    // closed in other ways.
    setShouldCloseImageList(false);
    ASSERT_NO_FATAL_FAILURE(openAndSettle());
    SxScroller* scroller = slide->getScroller();
    scroller->setViewPosition(0, 200);
    juce::Button* visible = control(7);
    clickAt(*visible, {20, 20});
    ASSERT_TRUE(waitUntilAtRest());
    EXPECT_EQ(slide->getKeptViewPosition(), juce::Point<int>(0, 200));
    struct Case
    {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Close",
         [this] {
             clickAt(*slide->getCloseButton(), {46, 15});
         }},
        {"outside click",
         [this] {
             clickAt(*main, {100, 300});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        // Scrolling without clicking a control must not count: reopening has to give 200, not the
        // 40 set here.
        scroller->setViewPosition(0, 40);
        c.close();
        ASSERT_NO_FATAL_FAILURE(waitUntilParked());
        ASSERT_NO_FATAL_FAILURE(openAndSettle());
        EXPECT_EQ(scroller->getViewPosition(), juce::Point<int>(0, 200));
    }
    // The one hook comes from the click on control 7; neither way of closing adds another.
    EXPECT_EQ(slide->hooks, 1);
}
} // namespace
