/*
 * Opens a call-out box modally over a small window and checks how it closes and what its owner
 * hears. Each test calls open() first, then sends a press, a release, a key or a call from code.
 * The recording host notes the modal calls, the opener notes each report and normally deletes the
 * box, and the target below counts clicks that get through.
 */
#include "WidgetInput.h"
#include "WindowTestSupport.h"

#include "widgets/core/SxCallOutBox.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;
using namespace WidgetInput;

class Target : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    void mouseUp(const juce::MouseEvent&) override { ++ups; }
    int downs = 0, ups = 0;
};

// An opener as every opener should be: told once, it deletes the box.
class Opener : public SxControlChangedCallback
{
public:
    void controlChanged(juce::Component* source) override
    {
        told.push_back(source);
        // The box is deleted from inside its own call to the owner, so it must not touch its
        // members after telling.
        if (deleteWhenTold)
            delete source;
    }
    std::vector<juce::Component*> told;
    bool deleteWhenTold = true;
};

struct CallOutTest : ::testing::Test
{
    Window window{400, 300};
    RecordingHost host;
    Target target;
    juce::Component content; // the opener keeps it; the box does not delete it
    Opener opener;
    juce::Component::SafePointer<SxCallOutBox> box;

    CallOutTest()
    {
        host.mainComponent = &window.content();
        target.setBounds(0, 0, 100, 300);
        window.content().addAndMakeVisible(target);
        content.setSize(120, 60);
    }
    // Deletes a box the opener left alive while the content, opener and host it refers to still
    // exist, since members are destroyed after this body. After a normal close the pointer is null
    // and the delete does nothing.
    ~CallOutTest() override { delete box.getComponent(); }

    void open()
    {
        box = new SxCallOutBox(content, {240, 40, 20, 20}, &window.content(), false);
        box->setName("callOut");
        box->owner = &opener;
        host.enterModalComponent(box, false);
        pump(20);
    }
    bool isOpen() const { return box != nullptr && box->isVisible(); }
};

TEST_F(CallOutTest, pressOutsideDoesNothingAndTheReleaseClosesAndTellsTheOwnerOnce)
{
    open();
    mouseDown(target, {50, 50});
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(opener.told.empty());
    mouseUp(target, {50, 50});
    EXPECT_EQ(opener.told.size(), 1u);
    EXPECT_EQ(box.getComponent(), nullptr) << "the opener deleted it";
    EXPECT_EQ(target.downs + target.ups, 0) << "neither the press nor the release went below";
    EXPECT_EQ(host.modalCalls, (std::vector<juce::String>{"enter callOut quiet", "exit callOut"}));
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F(CallOutTest, escapeClosesAndOtherKeysArePassedOn)
{
    open();
    EXPECT_FALSE(pressKey(*box, juce::KeyPress('a')));
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(pressKey(*box, juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(opener.told.size(), 1u);
    EXPECT_EQ(box.getComponent(), nullptr);
}

TEST_F(CallOutTest, staysOpenWhileTheMainComponentIsQuitting)
{
    open();
    host.quitRequested = true;
    pressKey(*box, juce::KeyPress(juce::KeyPress::escapeKey));
    click(target, {50, 50});
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(opener.told.empty());
    // The dismissal is recorded although the box stays visible and the owner hears nothing, so
    // isDismissed() alone does not mean closed.
    EXPECT_TRUE(box->isDismissed());

    // Once quitting is called off, a dismissal runs again.
    host.quitRequested = false;
    pressKey(*box, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(opener.told.size(), 1u);
}

TEST_F(CallOutTest, ownerIsToldOnlyOnceWhetherHiddenFromCodeOrClosedTwice)
{
    opener.deleteWhenTold = false;
    open();
    box->setVisible(false);
    EXPECT_EQ(opener.told.size(), 1u);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0) << "hiding ends the modal state too";
    box->setVisible(true);
    box->setVisible(false);
    EXPECT_EQ(opener.told.size(), 1u);

    // With deleteWhenTold off, the test must free the first box itself before open() points the
    // SafePointer at the second.
    delete box.getComponent();
    open();
    pressKey(*box, juce::KeyPress(juce::KeyPress::escapeKey));
    box->releaseAttemptWhenModal();
    EXPECT_EQ(opener.told.size(), 2u) << "one more for the second box, once";
}

TEST_F(CallOutTest, paintsADarkBodyWithALightOutline)
{
    open();
    pump(50);
    const juce::Image shot = window.snapshot();
    saveScreenshot(shot, "callout-box");
    // The content lies inside the box, so its centre is converted to the window's coordinates,
    // which the snapshot uses.
    const juce::Point<int> centre = window.content().getLocalPoint(&content, content.getLocalBounds().getCentre());
    EXPECT_EQ(shot.getPixelAt(centre.x, centre.y), juce::Colour(58, 58, 58));

    // Walking left from the body, the outline comes before the black window.
    int brightest = 0;
    // Keeps the highest brightness, scaled to 0 to 255, down to one pixel left of the box, so the
    // outline's exact x does not matter.
    for (int x = centre.x; x >= box->getX() - 1; --x)
        brightest = juce::jmax(brightest, int(shot.getPixelAt(x, centre.y).getBrightness() * 255));
    EXPECT_GT(brightest, 150);
}
} // namespace
