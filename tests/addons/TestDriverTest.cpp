// The automated test driver on the product's real main component with the
// sample portrait: its plan, the crop it confirms on the next tick, its
// skips and its slider mode, acting through real clicks and commands.
#include "AddonMainWindow.h"

#include "assets/BuiltInPresetTables.h"
#include "platform/UserFolders.h"

#include "addons/addons/TestAutomatedAddon.h"
#include "panels/CropController.h"
#include "panels/PresetPanelHost.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxFileChooser.h"
#include "widgets/core/SxMainTabComponent.h"

#include <gtest/gtest.h>

namespace
{
// Records each action it is asked to run, then runs it.
struct RecordingDriver : TestAutomatedAddon
{
    std::vector<int> ran;
    void runAction(int action) override
    {
        ran.push_back(action);
        TestAutomatedAddon::runAction(action);
    }
};

// The built-in presets are installed afresh when the window is made, so
// the preset panel has thumbnails to click.
struct FreshPresets
{
    FreshPresets()
    {
        installBuiltInPresetTables();
        UserFolders::localApplicationData().getChildFile("Zovuviru").getChildFile("EffectPresets").deleteRecursively();
    }
};

struct DriverFixture
{
    // A test that stopped early leaves no answer to the next one's dialogs.
    // Cleared last, after the window is gone: the window waits for a save
    // that a late render started, and that save's dialog must still be
    // answered, or it stays up, modal, into the next test.
    struct AnswerCleared
    {
        ~AnswerCleared() { SxFileChooser::clearTestAnswer(); }
    } answerCleared;
    FreshPresets presets;
    AddonMainWindow main;
    RecordingDriver driver;
    juce::Label count, log;

    DriverFixture()
    {
        driver.countLabel = &count;
        driver.logLabel = &log;
        // The preset and effect panels open as at start-up.
        main.app->initialisationComplete();
        EXPECT_TRUE(
            WaitFor::state("the panels opened as at start-up", [this]
                           { return !main.app->linkedAnimator.isAnimating() && !main.app->animator.isAnimating(); }));
        AppTest::pump(300);
    }

    // One tick, then the time a patient owner gives the application: the
    // clicks are delivered and any render or save has finished.
    void tick()
    {
        driver.tick();
        // The driver's clicks are posted messages: handled, whatever render
        // or save they start has begun.
        ASSERT_TRUE(WaitFor::messagesHandled());
        ASSERT_TRUE(WaitFor::state(
            "the application idle after the tick", [this] { return AppTest::idle(*main.app); }, 120000));
    }
};
} // namespace

TEST(TestDriver, TwentyFourTicksRunThePlanOnceAndConfirmTheCropOnTheEighth)
{
    DriverFixture f;
    ASSERT_TRUE(f.main.loadPortrait());
    const juce::File saved = TestEnvironment::makeTempFolder("driver-save").getChildFile("painting.png");
    SxFileChooser::setTestAnswer(saved.getFullPathName());

    std::vector<juce::String> logs;
    for (int tick = 1; tick <= 24; ++tick)
    {
        f.tick();
        logs.push_back(f.log.getText());
        if (tick == 7)
        {
            EXPECT_NE(f.main.app->cropPanel, nullptr) << "the crop button opened the crop panel";
        }
        if (tick == 8)
        {
            EXPECT_EQ(f.driver.ran.size(), 7u) << "the eighth tick only confirms the crop";
            EXPECT_EQ(f.count.getText(), "Testing Action Count : 7");
            EXPECT_TRUE(AppTest::pumpUntil([&f] { return f.main.app->cropPanel == nullptr; }))
                << "the crop was applied";
        }
    }
    const std::vector<int> plan = {10, 10, 11, 1, 1, 2, 3, 10, 11, 4, 4, 10, 10, 11, 10, 4, 5, 6, 2, 1, 4, 4, 0};
    EXPECT_EQ(f.driver.ran, plan);
    EXPECT_EQ(f.driver.actionCount, 23);
    EXPECT_EQ(f.count.getText(), "Testing Action Count : 23");
    EXPECT_TRUE(f.driver.actionQueue.isEmpty());

    // The log after each tick: pauses leave the last text.
    EXPECT_EQ(logs[2], "");
    EXPECT_TRUE(logs[3].startsWith("Clicking Preset : ") && logs[3].length() > 18) << logs[3];
    EXPECT_TRUE(logs[4].startsWith("Clicking Preset : ")) << logs[4];
    EXPECT_EQ(logs[5], "Randomized Global");
    EXPECT_EQ(logs[6], "Crop");
    EXPECT_EQ(logs[7], "Crop");
    EXPECT_TRUE(logs[10].startsWith("Moved Slider : ")) << logs[10];
    EXPECT_TRUE(logs[11].startsWith("Moved Slider : ")) << logs[11];
    EXPECT_EQ(logs[17], "Undo");
    EXPECT_EQ(logs[18], "Redo");
    EXPECT_EQ(logs[23], "Image Save Hires");
    // The save command ran the real save with its dialog answered.
    EXPECT_TRUE(AppTest::pumpUntil([&] { return saved.existsAsFile(); }, 120000));
    SxFileChooser::clearTestAnswer();

    f.tick();
    EXPECT_EQ(f.driver.ran.size(), 24u);
    EXPECT_EQ(f.driver.ran.back(), 10) << "the plan starts again";
    EXPECT_EQ(f.driver.actionQueue.size(), 22);
    EXPECT_EQ(f.count.getText(), "Testing Action Count : 24");
}

TEST(TestDriver, SkippedAndPausedTicksDoNothingAndSliderModeSavesOrMovesASlider)
{
    DriverFixture f;
    f.driver.skipCount = 2;
    f.driver.tick();
    f.driver.tick();
    EXPECT_EQ(f.driver.actionCount, 0);
    EXPECT_EQ(f.count.getText(), "");
    f.driver.paused = true;
    f.driver.tick();
    EXPECT_EQ(f.driver.actionCount, 0);
    f.driver.paused = false;
    f.driver.tick();
    EXPECT_EQ(f.driver.actionCount, 1);
    EXPECT_EQ(f.driver.ran, std::vector<int>{10});

    // The save button is held disabled: the driver still clicks it and says
    // so, but a full-size save on every other tick would take minutes. A
    // render that ends between the disabling and the click enables it again,
    // so a save can still start now and then: its dialog is cancelled, and
    // the sliders the driver moves meanwhile wait for it.
    ASSERT_TRUE(f.main.loadPortrait());
    SxFileChooser::setTestAnswer("-");
    juce::Button* save = f.main.app->savePhotoButton;
    ASSERT_NE(save, nullptr);
    Layer* effect = PresetPanelHost::current().getEffectLayer();
    ASSERT_NE(effect, nullptr);
    std::vector<SxSliderBase*> sliders;
    std::function<void(juce::Component&)> collect = [&](juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* slider = dynamic_cast<SxSliderBase*>(child))
                sliders.push_back(slider);
            collect(*child);
        }
    };
    collect(static_cast<juce::Component&>(*effect->getTabComponents().front()));
    ASSERT_FALSE(sliders.empty());
    std::vector<double> before;
    for (auto* slider : sliders)
        before.push_back(slider->getValue());

    f.driver.sliderMode = true;
    int saves = 0, moves = 0;
    for (int tick = 0; tick < 200; ++tick)
    {
        save->setEnabled(false);
        f.driver.tick();
        const juce::String text = f.log.getText();
        saves += text == "Image Save Hires";
        if (text.startsWith("Moved Slider : "))
        {
            ++moves;
            EXPECT_LT(text.getTrailingIntValue(), int(sliders.size()));
        }
        f.log.setText({}, juce::dontSendNotification);
        AppTest::pump(2);
    }
    EXPECT_EQ(saves + moves, 200);
    EXPECT_GT(saves, 60);
    EXPECT_GT(moves, 60);
    EXPECT_EQ(f.driver.actionCount, 201);
    EXPECT_EQ(f.driver.ran.size(), 1u) << "slider mode leaves the plan alone";
    AppTest::pump(100);
    int changed = 0;
    for (size_t i = 0; i < sliders.size(); ++i)
        changed += sliders[i]->getValue() != before[i];
    EXPECT_GT(changed, 0);
}
