/*
 * Drives a sliding panel inside a 500 by 400 test window and checks how it opens and the two ways
 * it goes away. The fixture lays out two side-by-side components, and its helper opens a panel and
 * waits for the slide to end before a test clicks anything. The owner records each callback as a
 * word, so a test can tell closing by the button from dismissal by a click elsewhere. The panel is
 * then expected to delete itself, which the tests see through a safe pointer.
 */
#include "WindowTestSupport.h"

#include "widgets/core/SxSlideInComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

class SlideInOwner : public SxSlideInCallback
{
public:
    void slideInClosed(SxSlideInComponent*) override { events.add("closed"); }
    void slideInDismissed(SxSlideInComponent*) override { events.add("dismissed"); }
    juce::StringArray events;
};

struct SlideInTest : ::testing::Test
{
    Window window{500, 400};
    RecordingHost host;
    juce::Component effectPanel;
    juce::Component elsewhere;
    SlideInOwner owner;

    SlideInTest()
    {
        host.mainComponent = &window.content();
        effectPanel.setComponentID("effectControlComponent");
        effectPanel.setBounds(200, 0, 300, 400);
        elsewhere.setBounds(0, 0, 200, 400);
        window.content().addAndMakeVisible(effectPanel);
        window.content().addAndMakeVisible(elsewhere);
    }

    // Returns a SafePointer because the panel is deleted later while the test still holds it; the
    // pointer then reads as null.
    juce::Component::SafePointer<SxSlideInComponent> open(juce::TextButton*& contentButton)
    {
        auto* panel = new SxSlideInComponent("slideIn", &owner);
        contentButton = new juce::TextButton("other");
        contentButton->setBounds(10, 10, 80, 24);
        panel->openIn("Options", contentButton, "Done");
        EXPECT_EQ(panel->getX(), 300) << "starts just off the right edge";
        // Waits for timer 51 to stop as well as for x to reach 0, so no test begins with the slide
        // still running.
        EXPECT_TRUE(pumpUntil([panel] { return panel->getX() == 0 && !panel->isTimerRunning(51); }));
        return panel;
    }
};

TEST_F(SlideInTest, slidesInStaysForOtherButtonsAndClosesWithItsButton)
{
    juce::TextButton* other = nullptr;
    auto panel = open(other);
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    EXPECT_TRUE(panel->isCurrentlyModal());
    saveScreenshot(window.snapshot(), "slide-in-open");

    click(*other, {40, 12});
    pump(50);
    EXPECT_TRUE(owner.events.isEmpty());
    EXPECT_EQ(panel->getX(), 0);

    juce::Button* closeButton = nullptr;
    for (juce::Component* child : panel->getChildren())
        if (child->getName() == "closeButton")
            closeButton = dynamic_cast<juce::Button*>(child);
    ASSERT_NE(closeButton, nullptr);
    // Centred across the 300 pixel panel: (300 - 100) / 2 = 100.
    EXPECT_EQ(closeButton->getBounds(), juce::Rectangle<int>(100, 370, 100, 23));
    click(*closeButton, {50, 11});
    EXPECT_EQ(owner.events, juce::StringArray{"closed"});
    EXPECT_FALSE(panel->isCurrentlyModal());
    EXPECT_TRUE(pumpUntil([&] { return panel == nullptr; })) << "gone a second after closing";
}

TEST_F(SlideInTest, releaseOutsideDismissesIt)
{
    juce::TextButton* other = nullptr;
    auto panel = open(other);
    click(elsewhere, {50, 50});
    EXPECT_EQ(owner.events, juce::StringArray{"dismissed"});
    // 301 is one pixel past the 300 pixel width. The null check guards the read in case the panel
    // is deleted between two polls.
    EXPECT_TRUE(pumpUntil([&] { return panel != nullptr && panel->getX() == 301; }));
    EXPECT_TRUE(pumpUntil([&] { return panel == nullptr; }));
}
} // namespace
