/*
 * Runs a real preset panel in a test window and checks where its children sit, what it stores in
 * the settings and what it reports. Each test calls open() before it touches the panel, and the
 * tests that need the panel in view then call slideOpen(), which waits for the slide to end. Input
 * arrives either as mouse clicks on the segments or as calls to the panel's button handler.
 * Results are read back from the recording callback, the app's counters, the settings file and the
 * components themselves.
 */
#include "PresetTestSupport.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"

using namespace PresetTest;

namespace
{
struct PresetPanel : PresetPanelFixture
{
    // Calls the handler directly with a throwaway button, which works because the panel tells its
    // buttons apart by name. No mouse event is involved, so visibility and enabled state are
    // bypassed, and the handler has run by the time this returns. The button dies here, so the
    // handler must not keep its address.
    void press(const juce::String& name)
    {
        juce::TextButton button(name);
        panel->buttonClicked(&button);
    }

    juce::Component* child(const juce::String& id) { return panel->findChildWithID(id); }

    juce::Colour labelColour(int segment)
    {
        for (juce::Component* c : panel->getEffectBar()->getSegmentButton(segment)->getChildren())
            if (c->getComponentID() == "SxTiledButtonsLabel")
                return static_cast<juce::Label*>(c)->findColour(juce::Label::textColourId);
        // A segment without a label gives transparent black, which equals neither of the two label
        // colours the tests expect, so a missing label fails the comparison.
        return {};
    }
};
} // namespace

TEST_F(PresetPanel, BuildsItsChildrenWhereTheyBelong)
{
    open();
    loadPhoto(); // the stack's effect names the preset folder
    slideOpen();
    auto* main = panel->findChildWithID("mainInsideComponent");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getBounds(), juce::Rectangle<int>(0, 0, 1200, 140));
    auto* holder = main->findChildWithID("scrollerParent");
    ASSERT_NE(holder, nullptr);
    // The holder spans x 60 to 990 and y 0 to 28; the list begins right under it at y 28.
    EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(60, 0, 1200 - 270, 28));
    EXPECT_EQ(panel->getPresetImageList()->getBounds(), juce::Rectangle<int>(0, 28, 1200, 113));
    // The three buttons are 44 wide and start at 1050, 1097 and 1145, so they don't overlap. With
    // y at -8 their centre is at 14, the middle of the 28-pixel holder row.
    for (const auto& [name, x] : {std::pair<const char*, int>{"addPresetButton", 1200 - 103},
                                  {"removePresetButton", 1200 - 55},
                                  {"randomizeEffectButton", 1200 - 150}})
    {
        juce::Component* button = nullptr;
        for (juce::Component* c : panel->getChildren())
            if (c->getName() == name)
                button = c;
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(x, -8, 44, 44)) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    juce::Button* up = panel->getUpArrowButton();
    ASSERT_NE(up, nullptr);
    // The up arrow belongs to the app rather than the panel, so it doesn't move off the bottom
    // edge with the closed panel.
    EXPECT_EQ(up->getParentComponent(), static_cast<juce::Component*>(app))
        << up->getParentComponent()->getName() << " " << app->getName();
    EXPECT_EQ(up->getBounds(), juce::Rectangle<int>(0, app->getHeight() - 33, 41, 30));
    EXPECT_EQ(up->getTooltip(), "Click to show the Style Browser.");
    EXPECT_EQ(panel->getEffectPresetsFolder().getFullPathName(),
              presetRoot().getChildFile("Portrait").getFullPathName());

    // Two effects fit: the bar is centred in its holder and both arrows stay hidden.
    PresetSegmentController* bar = panel->getEffectBar();
    ASSERT_EQ(bar->getNumSegments(), 2);
    EXPECT_EQ(bar->segmentWidth, 100) << "half the segment image's width";
    auto* scroller = holder->findChildWithID("PresetScrollerComponent");
    // Two segments of 100 make 200, well inside the holder's 930, so the scroller runs from x 365
    // to 565 around the centre at 465.
    EXPECT_EQ(scroller->getWidth(), 200);
    EXPECT_EQ(scroller->getBounds().getCentreX(), holder->getWidth() / 2);
    for (juce::Component* c : main->getChildren())
        if (c->getName() == "leftArrowButton" || c->getName() == "rightArrowButton")
        {
            EXPECT_FALSE(c->isVisible()) << c->getName();
        }
    // "Di Razov Eve" fits its segment.
    auto* label = dynamic_cast<SxLabel*>(bar->getSegmentButton(1)->findChildWithID("SxTiledButtonsLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Di Razov Eve");
    EXPECT_LE(label->getTextWidth(), bar->segmentWidth);
    WindowTest::saveScreenshot(app->createComponentSnapshot(app->getLocalBounds()), "preset-panel-open");
}

TEST_F(PresetPanel, OpensAndClosesWithTheArrowsAndRemembersIt)
{
    open();
    slideOpen();
    EXPECT_TRUE(app->getSettings()->getBoolValue("PresetManagerOpened", false));
    EXPECT_EQ(panel->getPresetImageList()->getBounds().getHeight(), 113);

    press("presetArrowDownButton");
    // Without a slide in progress the next two presses would not test what happens during one.
    ASSERT_TRUE(panel->isSliding());
    const juce::Rectangle<int> during = panel->getBounds();
    press("presetArrowDownButton"); // during the slide: ignored
    press("upArrowButton");         // so is this
    ASSERT_TRUE(AppTest::pumpUntil([this] { return !panel->isSliding() && !panel->isTimerRunning(200); }));
    // Closing moves the panel downwards, so its y during the slide can't be greater than where it
    // ends.
    EXPECT_LE(during.getY(), panel->getY());
    EXPECT_EQ(panel->getY(), app->getHeight()) << "closed: below the bottom edge";
    // The fallback "unset" comes back if the key is missing, so this also proves that closing
    // wrote a value.
    EXPECT_EQ(app->getSettings()->getValue("PresetManagerOpened", "unset"), "");
    EXPECT_TRUE(
        WaitFor::state("the up arrow faded in", [this] { return panel->getUpArrowButton()->getAlpha() == 1.0f; }));

    // A restart reads what was stored.
    const juce::File settingsFile = app->getSettingsFile();
    juce::PropertiesFile::Options options;
    // A new PropertiesFile loads from disk, so this checks what was saved, not what the app holds
    // in memory.
    juce::PropertiesFile reread(settingsFile, options);
    EXPECT_FALSE(reread.getBoolValue("PresetManagerOpened", false));
    slideOpen();
    // A second object is needed because the first one loaded the file before the panel was opened
    // again.
    juce::PropertiesFile rereadOpen(settingsFile, options);
    EXPECT_TRUE(rereadOpen.getBoolValue("PresetManagerOpened", false));
    EXPECT_EQ(panel->getUpArrowButton()->getAlpha(), 0.0f);
}

TEST_F(PresetPanel, SegmentsChooseEffectsButTheSelectedOneIgnoresClicks)
{
    open();
    slideOpen();
    PresetSegmentController* bar = panel->getEffectBar();
    SxImageButton* first = bar->getSegmentButton(0);
    SxImageButton* second = bar->getSegmentButton(1);
    const juce::Image normalOfFirst = loadInterfaceImage("butn-style-bar-l_mac");
    // Comparing juce::Image objects tests whether they share the same pixel data, not whether the
    // pixels look alike. These checks therefore need loadInterfaceImage to give the same shared
    // image each time a name is asked for.
    EXPECT_TRUE(first->getNormalImage() == loadInterfaceImage("butn-style-bar-l-active_mac")) << "drawn pressed";
    EXPECT_EQ(labelColour(0), juce::Colours::white);
    EXPECT_EQ(labelColour(1), juce::Colour(72, 72, 72));

    WindowTest::click(*first, first->getLocalBounds().getCentre());
    // A taken click would have started the report's timer with it.
    EXPECT_FALSE(panel->isTimerRunning(PresetManager::effectChosenTimer));
    // Handles whatever the click queued, so that a late report can't slip past the check for an
    // empty list.
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_TRUE(recorded.effects.empty()) << "the selected segment ignores clicks";

    WindowTest::click(*second, second->getLocalBounds().getCentre());
    // The report comes from a timer after the click, so the test has to pump messages until it
    // arrives.
    ASSERT_TRUE(AppTest::pumpUntil([this] { return !recorded.effects.empty(); }));
    EXPECT_EQ(recorded.effects, std::vector<int>{1});
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    EXPECT_FALSE(first->getNormalImage() == second->getNormalImage());
    EXPECT_TRUE(first->getNormalImage() == normalOfFirst) << "the first segment has its images back";
    EXPECT_EQ(labelColour(0), juce::Colour(72, 72, 72));
    EXPECT_EQ(labelColour(1), juce::Colours::white);

    // An index outside the bar changes nothing.
    for (int index : {-1, 2, 99})
    {
        // With two segments the valid indices are 0 and 1, so 2 is the first one past the end.
        bar->setSelectedSegment(index);
        EXPECT_EQ(bar->getSelectedIndex(), 1) << index;
    }

    // Without a callback a press does nothing at all.
    panel->callback = nullptr;
    WindowTest::click(*first, first->getLocalBounds().getCentre());
    ASSERT_TRUE(WaitFor::state("no report of the effect pending",
                               [this]
                               {
                                   return !panel->isTimerRunning(PresetManager::effectChosenTimer) &&
                                          !panel->isTimerRunning(PresetManager::categoryChosenTimer);
                               }));
    ASSERT_TRUE(WaitFor::messagesHandled());
    // The one report is still the earlier click on the second segment.
    EXPECT_EQ(recorded.effects.size(), 1u);
}

TEST_F(PresetPanel, ToolButtonsReportAndFollowTheEnabledState)
{
    open();
    slideOpen();
    press("randomizeEffectButton");
    EXPECT_EQ(recorded.randomized, 1);
    press("addPresetButton");
    // The test app overrides the save dialog to count the request and return null, so no window
    // opens.
    EXPECT_EQ(app->saveDialogs, 1);

    panel->setEnabled(false);
    EXPECT_FALSE(panel->getEffectBar()->isEnabled());
    // The suffix matches both the add and the remove button; the random button needs its own test.
    for (juce::Component* c : panel->getChildren())
        if (c->getName().endsWith("PresetButton") || c->getName() == "randomizeEffectButton")
        {
            EXPECT_FALSE(c->isEnabled()) << c->getName();
        }
    // In JUCE a component counts as disabled when its parent is, so the panel must stay enabled
    // for the list to be so too.
    EXPECT_TRUE(panel->isEnabled()) << "the panel itself keeps its state";
    EXPECT_TRUE(panel->getPresetImageList()->isEnabled()) << "and so does the list";
    // A disabled bar ignores a segment press.
    PresetSegmentController* bar = panel->getEffectBar();
    // Calling the bar's handler directly skips JUCE's own blocking of clicks on disabled
    // components, so it is the bar's own check that must refuse the press.
    bar->buttonClicked(bar->getSegmentButton(1));
    EXPECT_EQ(bar->getSelectedIndex(), 0);
    panel->setEnabled(true);
    EXPECT_TRUE(bar->isEnabled());
}

TEST_F(PresetPanel, OneEffectHidesTheRandomButton)
{
    // The count is static and is read while open() builds the app. It is put back straight
    // afterwards because later tests share it; a failed assertion inside open() leaves only
    // open(), so the reset still runs.
    PresetAppComponent::effectCount = 1;
    open();
    PresetAppComponent::effectCount = 2;
    EXPECT_EQ(panel->getEffectBar()->getNumSegments(), 1);
    for (juce::Component* c : panel->getChildren())
        if (c->getName() == "randomizeEffectButton")
        {
            EXPECT_FALSE(c->isVisible());
        }
}

TEST_F(PresetPanel, ShowingAnEffectReadsItsFolderAndRebuildingTheBarStartsAtTheFirst)
{
    // One preset in the first effect's folder and two in the second's make it plain from the names
    // which folder the strip is showing.
    writePlistPreset(presetRoot().getChildFile("Portrait").getChildFile("Oil.pre"));
    writePlistPreset(presetRoot().getChildFile("Landscape").getChildFile("Field.pre"));
    writePlistPreset(presetRoot().getChildFile("Landscape").getChildFile("Hill.pre"));
    open();
    panel->selectEffectByName("Di Razov Eve");
    EXPECT_EQ(panel->getEffectBar()->getSelectedIndex(), 1);
    EXPECT_EQ(shownNames(), juce::StringArray({"Field", "Hill"}));
    panel->selectEffectByName("Di Razov"); // not a whole name: nothing
    EXPECT_EQ(panel->getEffectBar()->getSelectedIndex(), 1);
    panel->showEffectPresets(0);
    EXPECT_EQ(shownNames(), juce::StringArray({"Oil"}));
    // Brings back the second folder first, so that seeing "Oil" after the rebuild proves the strip
    // was filled again and not just left as it was.
    panel->showEffectPresets(1);
    panel->rebuildEffectSegments();
    EXPECT_EQ(panel->getEffectBar()->getSelectedIndex(), 0);
    EXPECT_EQ(shownNames(), juce::StringArray({"Oil"}));
}
