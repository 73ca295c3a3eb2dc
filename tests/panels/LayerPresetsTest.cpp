// Presets in layer mode, in a real window with the layer panel: a layer
// preset adds its layers on top (or says "Too Many Layers" and adds none),
// an effect preset replaces the whole stack.

#include "LayerModeTestComponent.h"
#include "app/MainComponentLayerHost.h"
#include "app/MainComponentWidgetHost.h"
#include "app/window/AppTestSupport.h"
#include "effects/layers/EffectRegistry.h"
#include "panels/LayerController.h"
#include "panels/LayerItem.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxNamingDialog.h"

#include <gtest/gtest.h>

using AppTest::idle;
using AppTest::pump;
using AppTest::pumpUntil;

namespace
{
// Also records every preset file the program wrote, and on which thread.
class LayerPresetComponent : public LayerModeComponent
{
public:
    void presetFileWritten(const juce::File& preset) override
    {
        written.add(preset);
        writtenOnMessageThread.push_back(juce::MessageManager::existsAndIsCurrentThread());
        LayerModeComponent::presetFileWritten(preset);
    }

    juce::Array<juce::File> written;
    std::vector<bool> writtenOnMessageThread;
};

// A preset file as the program writes it: "VER2", then the binary pairs.
juce::File writeBinaryPreset(const juce::File& file, const SxPropertySet& set)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryOutputStream out;
    out.write("VER2", 4);
    set.writeToStream(out);
    EXPECT_TRUE(file.replaceWithData(out.getData(), out.getDataSize()));
    return file;
}

struct LayerPresetsTest : ::testing::Test
{
    MainComponentWidgetHost widgetHost;
    // The stack asks the program's layer host for the limit.
    MainComponentLayerHost layerHost;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    LayerPresetComponent* app = nullptr;
    juce::File folder = TestEnvironment::makeTempFolder("layer-presets");

    LayerPresetsTest()
    {
        WidgetHost::install(&widgetHost);
        LayerHost::install(&layerHost);
        app = new LayerPresetComponent();
        AppTest::buildAsContent(window, *app);
        window.setTopLeftPosition(0, 0);
        window.setVisible(true);
        app->setSize(1024, 768);
        app->initialisationComplete();
        EXPECT_TRUE(WaitFor::state("the panels opened as at start-up", [this]
                                   { return !app->linkedAnimator.isAnimating() && !app->animator.isAnimating(); }));
        pump(200);
    }
    ~LayerPresetsTest() override
    {
        pumpUntil([this] { return idle(*app); });
        AppTest::AppWindow<LayerPresetComponent>::closeAlerts();
        window.clearContentComponent();
        WidgetHost::install(nullptr);
        LayerHost::install(nullptr);
        LayerModeComponent::maximum = -1;
        folder.deleteRecursively();
    }

    void settle()
    {
        ASSERT_TRUE(pumpUntil([this] { return idle(*app) && !app->isTimerRunning(300); }));
        // A render asked for by a posted message has begun once it is handled.
        ASSERT_TRUE(WaitFor::messagesHandled());
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
    }

    // The shades of the layers above the photo, bottom first.
    std::vector<int> shades()
    {
        std::vector<int> values;
        for (int i = 1; i < app->layerManager->getLayerCount(); ++i)
            values.push_back(static_cast<ShadeEffect*>(app->layerManager->getLayer(i))->shade.load());
        return values;
    }

    int shownShade()
    {
        SxImageRgbaBytes* image = app->imageView->getImage();
        return image != nullptr ? image->getRow(image->height / 2)[(image->width / 2) * 4 + 3] : -1;
    }

    SxAlertComponent* alertNamed(const juce::String& name)
    {
        for (juce::Component* child : app->getChildren())
            if (auto* alert = dynamic_cast<SxAlertComponent*>(child); alert != nullptr && alert->getName() == name)
                return alert;
        return nullptr;
    }

    // The whole window, the program's alerts included.
    juce::Image screen()
    {
        juce::Component* top = app->getTopLevelComponent();
        return top->createComponentSnapshot(top->getLocalBounds());
    }
};
} // namespace

TEST_F(LayerPresetsTest, LayerPresetsAddOnTopUntilTheLimitThenSayTooManyLayers)
{
    ASSERT_TRUE(app->loadImageFile(AppTest::writePhoto(*AppTest::gradientPhoto(300, 200), folder.getChildFile("p.png")),
                                   false));
    settle();
    ASSERT_EQ(app->layerManager->getLayerCount(), 2);
    static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 10;
    SxPropertySet wholeStack;
    app->layerManager->saveToPropertySet(wholeStack, LayerSettingsOptions());
    const juce::File stackPreset = writeBinaryPreset(folder.getChildFile("Stack.pre"), wholeStack);

    static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 33;
    SxPropertySet selected;
    app->layerManager->saveSelectedLayersToPropertySet(selected);
    const juce::File byExtension = writeBinaryPreset(folder.getChildFile("Glaze.prel"), selected);
    // A ".pre" counts as a layer preset in a "Layer_Presets" folder.
    SxPropertySet other;
    static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 57;
    app->layerManager->saveSelectedLayersToPropertySet(other);
    static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 10;
    const juce::File byFolder = writeBinaryPreset(folder.getChildFile("Layer_Presets").getChildFile("Wash.pre"), other);

    int snapshots = app->snapshots;
    for (const auto& [preset, shadesAfter] :
         {std::pair<juce::File, std::vector<int>>{byExtension, {10, 33}}, {byFolder, {10, 33, 57}}})
    {
        app->presetChosen(preset);
        ASSERT_NE(app->activityOverlay, nullptr) << "layer mode applies behind \"Loading Preset\"";
        EXPECT_EQ(app->activityOverlay->getMessage(), "Loading Preset");
        settle();
        EXPECT_EQ(shades(), shadesAfter) << preset.getFileName();
        Layer* top = app->layerManager->getLayer(app->layerManager->getLayerCount() - 1);
        EXPECT_EQ(app->layerManager->getSelectedLayer(), top);
        ASSERT_FALSE(app->told.empty());
        EXPECT_EQ(app->told.back(), top) << "the new top layer is shown as the selection";
        EXPECT_EQ(app->layerPanel->getRows().size(), shadesAfter.size()) << "the panel shows the new rows";
        EXPECT_EQ(app->snapshots, ++snapshots);
        EXPECT_EQ(shownShade(), shadesAfter.back());
    }

    // Three layers above the photo and a limit of three: one more is too many.
    LayerModeComponent::maximum = 3;
    app->presetChosen(byExtension);
    ASSERT_TRUE(pumpUntil([&] { return alertNamed("ExceededLayers") != nullptr; }));
    SxAlertComponent* alert = alertNamed("ExceededLayers");
    EXPECT_EQ(alert->getTitle(), "Too Many Layers");
    EXPECT_EQ(alert->getMessage(), "Cannot add this as it will exceed the maximum number of layers.");
    EXPECT_EQ(app->activityOverlay, nullptr) << "\"Loading Preset\" is gone";
    EXPECT_EQ(shades(), (std::vector<int>{10, 33, 57}));
    EXPECT_EQ(app->layerPanel->getRows().size(), 3u);
    EXPECT_EQ(app->snapshots, snapshots);
    pump(500);
    WindowTest::saveScreenshot(screen(), "too-many-layers");
    AppTest::AppWindow<LayerPresetComponent>::closeAlerts();
    settle();

    // An effect preset replaces the whole stack, whatever the limit.
    app->presetChosen(stackPreset);
    settle();
    EXPECT_EQ(shades(), (std::vector<int>{10}));
    EXPECT_EQ(app->layerPanel->getRows().size(), 1u);
    EXPECT_EQ(app->snapshots, ++snapshots);
    EXPECT_EQ(shownShade(), 10);
}

// Layer presets are only read in the binary form: a property list named
// ".prel" changes nothing and says so.
TEST_F(LayerPresetsTest, ALayerPresetThatIsNotBinaryAddsNothing)
{
    ASSERT_TRUE(app->loadImageFile(AppTest::writePhoto(*AppTest::gradientPhoto(300, 200), folder.getChildFile("p.png")),
                                   false));
    settle();
    const int snapshots = app->snapshots;
    const juce::File plist = folder.getChildFile("Plain.prel");
    plist.replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>LayerCount</key>"
        "<string>1</string></dict></plist>\n");
    app->presetChosen(plist);
    settle();
    EXPECT_EQ(app->layerManager->getLayerCount(), 2);
    EXPECT_EQ(app->snapshots, snapshots);
    EXPECT_EQ(app->activityOverlay, nullptr);
    EXPECT_TRUE(AppTest::AppWindow<LayerPresetComponent>::closeAlerts().joinIntoString(" ").contains("Plain.prel"));
}

// In layer mode a preset is written on the activity window's worker; what
// follows (the strip's rebuild, its previews) happens on the message thread.
TEST_F(LayerPresetsTest, SavingSelectedLayersWritesOnTheWorkerAndAnnouncesOnTheMessageThread)
{
    ASSERT_TRUE(app->loadImageFile(AppTest::writePhoto(*AppTest::gradientPhoto(300, 200), folder.getChildFile("p.png")),
                                   false));
    settle();
    static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 44;
    SxNamingDialog* dialog = app->saveSelectedLayersAsPreset();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !dialog->animator.isAnimating(); }));
    dialog->getNameBox()->grabKeyboardFocus();
    for (const juce::juce_wchar c : juce::String("Mine"))
        dialog->getNameBox()->getPeer()->handleKeyPress(juce::KeyPress(int(c), {}, c));
    dialog->getNameBox()->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));

    ASSERT_TRUE(pumpUntil([&] { return app->written.size() == 1 && idle(*app); }));
    const juce::File preset = app->written[0];
    EXPECT_EQ(preset.getFileName(), "Mine.prel");
    EXPECT_EQ(app->writtenOnMessageThread, std::vector<bool>{true});
    EXPECT_TRUE(app->isTimerRunning(500) || app->isTimerRunning(3005)) << "the strip rebuilds shortly";

    // The written layers come back on top of the stack.
    static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 10;
    app->presetChosen(preset);
    settle();
    EXPECT_EQ(shades(), (std::vector<int>{10, 44}));
    preset.deleteFile();
}
