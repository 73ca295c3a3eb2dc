/*
 * Runs the preset panel inside the product's own main component, from a loaded photo through the
 * choice of a preset to the changed painting. The fixture installs the product's identity, preset
 * tables and widget host before it creates the window, and takes them back after the window is
 * gone. Tests press panel buttons or click thumbnails, wait until the app is idle and compare a
 * small fingerprint of the picture before and after. The last test times the strip for many user
 * presets and needs just the plain panel fixture.
 */
#include "PresetTestSupport.h"

#include "app/ZovuviruAppComponent.h"
#include "assets/BuiltInPresetTables.h"
#include "platform/ApplicationIdentity.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxCallOutBox.h"

using namespace PresetTest;

namespace
{
// Wall clock time in fractions of a millisecond. It covers what the work does before it returns,
// not anything it leaves to later messages.
double millisecondsOf(const std::function<void()>& work)
{
    const double start = juce::Time::getMillisecondCounterHiRes();
    work();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// The product's names, so that the effects install their presets where the
// product's panel looks for them.
struct ProductIdentity : ApplicationIdentity
{
    juce::String getApplicationName() const override { return "Zovuviru"; }
    juce::String getDataFolderName() const override { return "PennaroZovuviru"; }
};

// The product's own main component with its two painting effects and their
// built-in presets, the preset panel placed and reporting to the main
// component as the interface build does.
struct ProductPresets : ::testing::Test
{
    // The host and the identity are installed by address, so they are declared ahead of the window
    // and outlive it.
    MainComponentWidgetHost widgetHost;
    ProductIdentity identity;
    // Initialised before the constructor's body installs the product's identity, so it refers to
    // the one that was current until then and can be put back at the end.
    const ApplicationIdentity& testIdentity = ApplicationIdentity::current();
    std::unique_ptr<AppTest::AppWindow<ZovuviruAppComponent>> shown;
    ZovuviruAppComponent* app = nullptr;
    PresetManager* panel = nullptr;
    // True when the fixture made the panel and so has to delete it; a panel found in the window is
    // left to the window.
    bool ownPanel = false;

    ProductPresets()
    {
        // Identity, tables and host have to be in place before the window is created, because the
        // main component and its effects make use of them as they are set up.
        ApplicationIdentity::install(&identity);
        installBuiltInPresetTables(); // what the effects install their presets from
        WidgetHost::install(&widgetHost);
        shown = std::make_unique<AppTest::AppWindow<ZovuviruAppComponent>>();
        app = shown->app;
        // Placed by the interface build once there is one; until then here.
        panel = findPresetManager();
        if (panel == nullptr)
        {
            ownPanel = true;
            panel = new PresetManager();
            panel->callback = &mainComponentPresetCallback();
            panel->setComponentID("presetControlComponent");
            app->addAndMakeVisible(panel);
            // Places the panel 140 high with its top at the parent's bottom edge, just out of
            // sight: the closed position. Open, its top is at the app's height minus 140, which
            // the tests check.
            panel->setBounds("0, parent.height, left + parent.width, top + 140");
            panel->buildPanel();
        }
    }
    ~ProductPresets() override
    {
        // Taken down in reverse: first the hover preview, then a panel made here while its parent
        // still exists, then the window. The host and the identity go last, as the window may use
        // them until it is destroyed.
        PresetImageListButton::closeHoverPreview();
        if (ownPanel)
            delete panel;
        shown.reset();
        WidgetHost::install(nullptr);
        ApplicationIdentity::install(&testIdentity);
    }

    // Hands the panel a temporary button that carries just the name, then waits until the slide is
    // over and timers 200 and 201 have stopped. Checking the position earlier would catch the
    // panel halfway. A failed wait leaves this helper, not the calling test.
    void press(const juce::String& name)
    {
        juce::TextButton button(name);
        panel->buttonClicked(&button);
        ASSERT_TRUE(AppTest::pumpUntil(
            [this] { return !panel->isSliding() && !panel->isTimerRunning(200) && !panel->isTimerRunning(201); }));
        pump(100);
    }

    juce::Image screen() { return app->createComponentSnapshot(app->getLocalBounds()); }

    // The picture the view shows, as a fingerprint of a few pixels.
    std::vector<uint32_t> shownPicture()
    {
        // Takes seven points along the diagonal: in a picture of 800 x 600 the first is at (100,
        // 75). Dividing before multiplying by 4 keeps the offset at the start of a pixel. The
        // first byte of each pixel is left out, and without an image the result is empty.
        std::vector<uint32_t> pixels;
        if (SxImageRgbaBytes* image = app->imageView->getImage())
            for (int i = 1; i < 8; ++i)
            {
                const uint8_t* p = image->getRow(image->height * i / 8) + (image->width * i / 8) * 4;
                pixels.push_back(uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            }
        return pixels;
    }
};
} // namespace

TEST_F(ProductPresets, ChooseAPaintingStyleFromTheStrip)
{
    const juce::File photo = TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg");
    ASSERT_TRUE(app->loadImageFile(photo, false));
    // Loading a photo also starts work in the background, so the wait may take up to two minutes.
    ASSERT_TRUE(AppTest::pumpUntil([this] { return AppTest::idle(*app); }, 120000));
    panel->selectEffectByName("Riro Verir");
    press("upArrowButton");
    ASSERT_EQ(panel->getY(), app->getHeight() - 140);

    PresetImageList& list = *panel->getPresetImageList();
    ASSERT_EQ(list.thumbnailButtons.size(), 20u) << "the portrait effect's built-in presets";
    // Those in view are painted with their pictures; the others are read as
    // they are scrolled into view.
    const juce::Rectangle<int> inView = list.scroller->getViewArea();
    ASSERT_TRUE(WaitFor::state("the thumbnails in view painted with their pictures",
                               [&]
                               {
                                   for (PresetImageListButton* button : list.thumbnailButtons)
                                       if (button->getBounds().intersects(inView) && !button->hasPicture())
                                           return false;
                                   return true;
                               }));
    for (PresetImageListButton* button : list.thumbnailButtons)
    {
        if (button->getBounds().intersects(inView))
        {
            EXPECT_TRUE(button->getNormalImage().isValid()) << button->presetFile.getFileName();
        }
    }
    // A second build of the same strip, timed for the line printed at the end. Thumbnails are
    // fetched from the list again after it, since a build may replace them.
    const double portraitBuild = millisecondsOf([&] { list.buildScroller(); });
    WindowTest::saveScreenshot(screen(), "e2e-1-portrait-strip");

    // A click applies the preset and the painting changes.
    const std::vector<uint32_t> before = shownPicture();
    PresetImageListButton* style = list.thumbnailButtons[3];
    const juce::String styleName = style->presetFile.getFileNameWithoutExtension();
    WindowTest::click(*style, style->getLocalBounds().getCentre());
    // Waits for the work to start before waiting for it to end. The app is idle at the moment of
    // the click, so the second wait alone could pass before anything had been rendered.
    ASSERT_TRUE(AppTest::pumpUntil([this] { return app->runningRenderThread != nullptr || !AppTest::idle(*app); }));
    ASSERT_TRUE(AppTest::pumpUntil([this] { return AppTest::idle(*app); }, 120000));
    EXPECT_EQ(app->chosenPresetFile, style->presetFile);
    EXPECT_NE(shownPicture(), before) << styleName;
    EXPECT_TRUE(WaitFor::state("the selection frame shown on the applied preset",
                               [&list] { return list.isSelectionFrameShown(); }));
    WindowTest::saveScreenshot(screen(), "e2e-2-applied-" + styleName.replaceCharacter(' ', '-'));

    // Hovering shows the large preview.
    PresetImageListButton* hovered = list.thumbnailButtons[6];
    WindowTest::mouseMove(*list.scroller, {1, 1});
    const double start = juce::Time::getMillisecondCounterHiRes();
    WindowTest::mouseMove(*hovered, hovered->getLocalBounds().getCentre());
    // The time is read as soon as the box exists; the pause after it is for the screenshot and
    // does not count.
    ASSERT_TRUE(AppTest::pumpUntil([] { return PresetImageListButton::getHoverPreviewBox() != nullptr; }));
    const double hoverMs = juce::Time::getMillisecondCounterHiRes() - start;
    pump(150);
    WindowTest::saveScreenshot(screen(), "e2e-3-hover-preview");
    WindowTest::mouseMove(*list.scroller, {1, 1});
    EXPECT_TRUE(WaitFor::state("the hover preview closed on leaving",
                               [] { return PresetImageListButton::getHoverPreviewBox() == nullptr; }));

    // The landscape segment shows its twenty.
    SxImageButton* landscape = panel->getEffectBar()->getSegmentButton(1);
    WindowTest::click(*landscape, landscape->getLocalBounds().getCentre());
    // Clicking the segment changes the effect layer, which takes a while. The name is compared
    // only once there is a layer, as there may be none in between.
    ASSERT_TRUE(AppTest::pumpUntil(
        [this]
        {
            return app->layerManager->getEffectLayer() != nullptr &&
                   app->layerManager->getEffectLayer()->getDisplayName() == "Di Razov Eve";
        }));
    // The frame shows the effect, which selects its presets in the strip.
    panel->selectEffectByName("Di Razov Eve");
    ASSERT_TRUE(AppTest::pumpUntil([this] { return AppTest::idle(*app); }, 120000));
    EXPECT_EQ(panel->getEffectBar()->getSelectedIndex(), 1);
    ASSERT_EQ(list.thumbnailButtons.size(), 20u);
    // Twenty is the count for both effects, so the number alone would not show that the strip
    // changed; the folder of the first thumbnail does.
    EXPECT_TRUE(list.thumbnailButtons[0]->presetFile.isAChildOf(panel->getEffectPresetsFolder()));
    WindowTest::saveScreenshot(screen(), "e2e-4-landscape-strip");

    // The down arrow closes the panel, the up arrow opens it.
    press("presetArrowDownButton");
    // Closed, the panel's top is level with the app's bottom edge, so nothing of it is visible.
    EXPECT_EQ(panel->getY(), app->getHeight());
    pump(400);
    WindowTest::saveScreenshot(screen(), "e2e-5-closed");
    press("upArrowButton");
    EXPECT_EQ(panel->getY(), app->getHeight() - 140);

    std::printf("strip of 20 built-in presets built in %.1f ms; hover preview after %.1f ms\n", portraitBuild, hoverMs);
}

// A preset shared by another painter that holds 100,000 pairs (1.4 MB): a
// click on it says at once that it cannot be loaded, and the painting stays
// as it was.
TEST_F(ProductPresets, APresetPastThePairBoundIsRefusedWhenClicked)
{
    const juce::File photo = TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg");
    ASSERT_TRUE(app->loadImageFile(photo, false));
    ASSERT_TRUE(AppTest::pumpUntil([this] { return AppTest::idle(*app); }, 120000));
    panel->selectEffectByName("Riro Verir");

    // Builds the file in memory: the four characters "VER2", the number of pairs, then each key
    // and value as text.
    juce::MemoryOutputStream crowded;
    crowded.write("VER2", 4);
    crowded.writeInt(100000);
    for (int i = 0; i < 100000; ++i)
    {
        const juce::String key = "extra" + juce::String(i);
        // The added 1 writes the terminating zero along with the key, and the 4 does the same for
        // the three characters of "0.5". Without the zeros the strings would run into each other.
        crowded.write(key.toRawUTF8(), key.getNumBytesAsUTF8() + 1);
        crowded.write("0.5", 4);
    }
    // Sorted before the built-in presets: the first thumbnail of the strip.
    const juce::File preset = panel->getEffectPresetsFolder().getChildFile("0 Crowded.pre");
    writeBytes(preset, crowded.getMemoryBlock());
    // The file was written after the panel had listed its folder, so the strip has to be built
    // again to include it.
    panel->buildPanel();
    press("upArrowButton");
    PresetImageList& list = *panel->getPresetImageList();
    PresetImageListButton* button = nullptr;
    // Found by its file and not by position, so the test does not depend on how the strip is
    // sorted.
    for (PresetImageListButton* b : list.thumbnailButtons)
        if (b->presetFile == preset)
            button = b;
    ASSERT_NE(button, nullptr);

    // The painting before the click, to be compared once the refusal has been dealt with.
    const std::vector<uint32_t> before = shownPicture();
    WindowTest::click(*button, button->getLocalBounds().getCentre());
    SxAlertComponent* alert = nullptr;
    ASSERT_TRUE(WaitFor::state("the alert saying the preset cannot be loaded",
                               [&]
                               {
                                   // The alert is shown as a child of the main component, so it is
                                   // recognised by its type among the children.
                                   for (juce::Component* child : app->getChildren())
                                       if (auto* shown = dynamic_cast<SxAlertComponent*>(child))
                                           alert = shown;
                                   return alert != nullptr;
                               }));
    EXPECT_EQ(alert->getTitle(), "Cannot Load Preset");
    EXPECT_TRUE(alert->getMessage().contains("\"0 Crowded.pre\" cannot be read: it holds more settings than a preset"))
        << alert->getMessage();
    // The alert comes in with an animation; the screenshot is taken once it has ended.
    ASSERT_TRUE(WaitFor::state("the alert at rest", [&] { return !alert->animator.isAnimating(); }));
    WindowTest::saveScreenshot(screen(), "crowded-preset-refused");
    AppTest::AppWindow<ZovuviruAppComponent>::closeAlerts();
    // Had the click started any rendering, it would be finished by now, so an equal fingerprint
    // means that nothing was applied.
    ASSERT_TRUE(AppTest::pumpUntil([this] { return AppTest::idle(*app); }, 120000));
    EXPECT_EQ(shownPicture(), before) << "the painting as it was";
}

// How long the strip takes for many user presets.
TEST_F(PresetPanelFixture, StripOfTwoHundredUserPresets)
{
    const juce::File portrait = presetRoot().getChildFile("Portrait");
    // Encoded once and written two hundred times, which keeps the preparation short.
    const juce::MemoryBlock thumbnail = jpegBytes(juce::Colours::teal, 400, 400);
    for (int i = 0; i < 200; ++i)
    {
        const juce::String name = "User " + juce::String(i).paddedLeft('0', 3);
        writePlistPreset(portrait.getChildFile(name + ".pre"));
        writeBytes(portrait.getChildFile(name + ".jpg"), thumbnail);
    }
    // Opened after the files are written, so the strip lists all of them. No photo is loaded, as
    // the strip is built without one.
    open();
    panel->selectEffectByName("Riro Verir");
    ASSERT_EQ(list().thumbnailButtons.size(), 200u);
    const double ms = millisecondsOf([this] { list().buildScroller(); });
    std::printf("strip of 200 user presets (400 x 400 JPEG thumbnails) built in %.1f ms\n", ms);
    // Each thumbnail is 76 wide with a gap of 5, and one more gap closes the row: 15200 + 1000 + 5
    // = 16205.
    EXPECT_EQ(list().insideComponent->getWidth(), 200 * 76 + 200 * 5 + 5);
}
