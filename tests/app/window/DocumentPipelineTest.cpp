/*
 * Drives an application window through a photo's life: loading, rendering on a thread, undo and
 * redo, and presets. The tests share a fixture that holds the window and a temporary folder, and
 * load() comes before anything that touches the current effect or the shown image. A change of
 * shade starts a render thread whose end is handled by the message loop, so the state in between
 * is checked before pumping and the outcome once pumpUntil() finds the app idle. The shade doubles
 * as the blue value expected on screen.
 */
#include "AppTestSupport.h"

#include "app/ThreadedActivityWindow.h"

using namespace AppTest;

namespace
{
// A fresh window and folder for each test. Members are built in the order written, and app refers
// into shown, so shown has to stay above it.
struct Document : ::testing::Test
{
    AppWindow<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("document");

    // Loads a photo of the size and waits for its first render.
    void load(int width = 300, int height = 200)
    {
        const juce::File file = writePhoto(*gradientPhoto(width, height), folder.getChildFile("photo.png"));
        ASSERT_TRUE(app.loadImageFile(file, false));
        ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    }
    // Four bytes make a pixel and the fourth is compared with the shade: x = 10 reads byte 43 of
    // the row. There must be an image on screen, so load() comes first.
    int shownBlue(int x = 10, int y = 10) { return app.imageView->getImage()->getRow(y)[x * 4 + 3]; }
    // Every snapshot pushed counts in the settings.
    int pushes() { return app.getSettings()->getIntValue("freshProjectUndoCount"); }
};
} // namespace

TEST_F(Document, OneRenderThreadAtATimeAndTheLastChangeIsShown)
{
    load();
    ShadeEffect& effect = *app.current();
    // The delay keeps the first render busy long enough for the second change to arrive while it
    // runs.
    effect.delayMilliseconds = 150;
    const int rendersBefore = effect.renderCount;

    effect.change(100);
    // Kept to show further down that the second change did not replace the running thread.
    RenderThread* first = app.runningRenderThread;
    // Until the thread has read its settings (without pumping: the render's
    // end must not be handled yet).
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 20000;
    while (effect.renderCount == rendersBefore && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep(1);
    ASSERT_NE(effect.renderCount.load(), rendersBefore) << "the render never started";
    ASSERT_NE(first, nullptr);
    ASSERT_NE(app.activityOverlay, nullptr);
    EXPECT_EQ(app.activityOverlay->getMessage(), "Rendering...");
    EXPECT_TRUE(app.activityOverlay->isShowing());
    effect.change(200); // while the first runs: dropped, but the layer stays marked
    EXPECT_EQ(app.runningRenderThread, first);

    // Pumping lets the first render's end be handled. The layer is still marked by then, so a
    // second render follows with shade 200.
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(effect.renderCount - rendersBefore, 2) << "the thread, then the completion for the second change";
    EXPECT_EQ(shownBlue(), 200);
    EXPECT_EQ(app.activityOverlay, nullptr) << "the overlay goes with the render";
}

TEST_F(Document, RequestsThatStartNothing)
{
    load(400, 300);
    // A region half outside the image renders the clipped region.
    const PixelBox region(1200.0f, -100.0f, 2000.0f, 500.0f);
    app.current()->delayMilliseconds = 50;
    app.renderRequested(false, &region);
    ASSERT_NE(app.runningRenderThread, nullptr);
    // The box is left, top, right, bottom: the top goes from -100 to 0 and the right edge from
    // 2000 to 1500, while 1200 and 500 lie inside. The edge is 1500 for a photo 400 wide, so
    // regions are measured in the larger working image, not in the photo's own pixels.
    EXPECT_EQ(app.runningRenderThread->region, PixelBox(1200.0f, 0.0f, 1500.0f, 500.0f));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));

    // During the -r job renders happen only through the save.
    app.restartJobRunning = true;
    app.requestFullRender();
    EXPECT_EQ(app.runningRenderThread, nullptr);
    EXPECT_EQ(app.activityOverlay, nullptr);
    // Cleared again because the change below has to start a thread.
    app.restartJobRunning = false;

    // A region render while a thread runs changes nothing on screen.
    app.current()->delayMilliseconds = 200;
    app.current()->change(30);
    const int before = app.current()->renderCount;
    app.renderRegionNow(PixelBox(0.0f, 0.0f, 10.0f, 10.0f), false);
    EXPECT_EQ(app.current()->renderCount, before);
}

TEST_F(Document, OverlaySuppressedForOneRequestOnly)
{
    load();
    app.current()->delayMilliseconds = 50;
    // The flag is used up by the next request: the overlay is still created but not visible, and
    // the second change shows it again without any reset here.
    app.suppressNextRenderOverlay = true;
    app.current()->change(1);
    ASSERT_NE(app.activityOverlay, nullptr);
    EXPECT_FALSE(app.activityOverlay->isShowing());
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    app.current()->change(2);
    ASSERT_NE(app.activityOverlay, nullptr);
    EXPECT_TRUE(app.activityOverlay->isShowing());
}

TEST_F(Document, PreviewScaleFollowsTheBaseLayersImage)
{
    EXPECT_EQ(app.getPreviewScale(), 1.0f) << "no photo";
    load();
    auto* base = dynamic_cast<StaticImageLayer*>(app.layerManager->getLayer(0));
    ASSERT_NE(base, nullptr);
    SxImageRgbaBytes* working = base->sourceImage;
    struct Case
    {
        int width, height;
        float scale;
    };
    // The scale is the longer side divided by 1024: 1500 / 1024 = 1.46484375, 4000 / 1024 =
    // 3.90625, and for the upright image 800 / 1024 = 0.78125.
    for (const Case& c : {Case{1500, 1125, 1.46484375f}, Case{4000, 3000, 3.90625f}, Case{600, 800, 0.78125f}})
    {
        SxImageRgbaBytes image(c.width, c.height);
        // The layer borrows an image that dies at the end of this turn. Nothing in the loop pumps
        // messages, and the check is an EXPECT, so a failure still reaches the line that puts the
        // working image back.
        base->sourceImage = &image;
        EXPECT_EQ(app.getPreviewScale(), c.scale) << c.width << " x " << c.height;
    }
    base->sourceImage = working;
}

TEST_F(Document, UndoWalksTheSettingsBackAndRedoForward)
{
    load();
    // Used only up to the first undo. After that app.current() is asked anew, as an undo can bring
    // back another effect.
    ShadeEffect& effect = *app.current();
    const int loaded = effect.shade;
    for (int value : {10, 20, 30})
    {
        effect.change(value);
        app.pushUndoState();
        ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    }
    std::vector<int> seen;
    // The history is loaded, 10, 20, 30 with 30 current. Three undos reach the loaded shade and
    // the fourth finds nothing older and stays there, so the redo that follows gives 10.
    for (int step = 0; step < 4; ++step)
    {
        app.undo();
        ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
        seen.push_back(app.current()->shade);
    }
    EXPECT_EQ(seen, (std::vector<int>{20, 10, loaded, loaded}));
    EXPECT_EQ(shownBlue(), loaded);
    app.redo();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.current()->shade, 10);
    EXPECT_EQ(shownBlue(), 10);

    // Across an effect switch the snapshot brings its own effect back.
    app.effectChosen(1);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.current()->getDisplayName(), "Shade B");
    // No pushUndoState() was called for the switch, yet one undo returns to Shade A at 10:
    // choosing an effect records its own snapshot.
    app.undo();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.current()->getDisplayName(), "Shade A");
    EXPECT_EQ(app.current()->shade, 10);
}

TEST_F(Document, FreshProjectMarkClearsFromTheSecondSnapshot)
{
    load();
    juce::PropertiesFile& settings = *app.getSettings();
    // Loading pushes the first snapshot, so the count is 1 before any edit and the mark still
    // stands.
    EXPECT_EQ(settings.getIntValue("freshProjectUndoCount"), 1);
    EXPECT_TRUE(settings.getBoolValue("freshProject"));
    app.current()->change(5);
    app.pushUndoState();
    EXPECT_EQ(settings.getIntValue("freshProjectUndoCount"), 2);
    EXPECT_EQ(settings.getValue("freshProject"), "");
}

TEST_F(Document, PresetsOfEveryForm)
{
    load();
    auto pairs = [](int shade)
    {
        SxPropertySet set;
        set.setIntValue("shade", shade);
        return set.writeToMemory();
    };
    // The newer form has two ints between its tag and the pairs, so the pairs start at byte 12; in
    // VER2 they start at byte 4. The third form is bare plist XML with no tag.
    juce::MemoryOutputStream ver3;
    ver3.write("VER3", 4);
    ver3.writeInt(0);
    ver3.writeInt(0);
    ver3 << pairs(31);
    juce::MemoryOutputStream ver2;
    ver2.write("VER2", 4);
    ver2 << pairs(32);
    SxPropertySet xmlSet;
    xmlSet.setIntValue("shade", 33);
    const juce::String xml = createPlistXml(xmlSet)->toString();

    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
        int expectedShade; // -1: unchanged, and an alert says the file cannot be read
    };
    // The third zero stands where the pairs would begin, so there is no setting to apply and the
    // file is refused.
    juce::MemoryOutputStream emptyVer3;
    emptyVer3.write("VER3", 4);
    emptyVer3.writeInt(0);
    emptyVer3.writeInt(0);
    emptyVer3.writeInt(0);
    // A pair stream cut inside its last value: its first pairs are no preset.
    SxPropertySet twoKeys;
    // This shade is readable in the cut file, yet it must not be applied: a preset is taken whole
    // or not at all.
    twoKeys.setIntValue("shade", 34);
    twoKeys.setValue("zzz", "a long last value");
    juce::MemoryOutputStream cut;
    cut.write("VER2", 4);
    cut << twoKeys.writeToMemory();
    juce::MemoryBlock cutBytes(cut.getData(), cut.getDataSize() - 5);
    // The order matters: 31, 32 and 33 each differ from the shade before, so an accepted preset
    // shows as a change, and the refused ones must leave 33 standing.
    const Case cases[] = {
        {"a.pre", ver3.getMemoryBlock(), 31},
        {"b.pre", ver2.getMemoryBlock(), 32},
        {"c.pre", juce::MemoryBlock(xml.toRawUTF8(), xml.getNumBytesAsUTF8()), 33},
        {"d.pre", juce::MemoryBlock("one line\nanother\n", 17), -1},
        {"e.pre", emptyVer3.getMemoryBlock(), -1},
        {"f.pre", cutBytes, -1},
    };
    for (const Case& c : cases)
    {
        const juce::File file = folder.getChildFile(c.name);
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        const int before = app.current()->shade;
        const int pushed = pushes();
        const int renders = app.current()->renderCount;
        app.presetChosen(file);
        ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
        const bool changes = c.expectedShade >= 0;
        EXPECT_EQ(app.current()->shade, changes ? c.expectedShade : before) << c.name;
        // An accepted preset is one undo step; a refused one adds none.
        EXPECT_EQ(pushes() - pushed, changes ? 1 : 0) << c.name;
        EXPECT_EQ(app.current()->renderCount > renders, changes) << c.name;
        // Closing the alerts on every turn keeps one file's alert out of the next file's count.
        const juce::StringArray alerts = shown.closeAlerts();
        EXPECT_EQ(alerts.size(), changes ? 0 : 1) << c.name;
        if (!changes && !alerts.isEmpty())
        {
            EXPECT_TRUE(alerts[0].contains(c.name + "\" cannot be read")) << alerts[0];
        }
    }
}

TEST_F(Document, LargePresetsWaitBehindTheOverlay)
{
    load();
    auto presetOfSize = [this](const juce::String& name, int shade, size_t size)
    {
        juce::MemoryOutputStream out;
        out.write("VER2", 4);
        SxPropertySet set;
        set.setIntValue("shade", shade);
        out << set.writeToMemory();
        // Pads to exactly the size asked for, since the two sizes below differ by a single byte
        // across the limit.
        while (out.getDataSize() < size)
            out.writeByte(0); // the thumbnail's place
        const juce::File file = folder.getChildFile(name);
        file.replaceWithData(out.getData(), out.getDataSize());
        return file;
    };
    // 4999 KB after the division: applied at once.
    app.presetChosen(presetOfSize("small.pre", 41, 5119999));
    // Checked before any pumping, which proves the small preset was applied within the call
    // itself.
    EXPECT_EQ(app.current()->shade, 41);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));

    // 5120000 / 1024 is exactly 5000, the first size that is put off until messages are pumped.
    app.presetChosen(presetOfSize("large.pre", 42, 5120000));
    EXPECT_EQ(app.current()->shade, 41) << "not yet";
    ASSERT_NE(app.activityOverlay, nullptr);
    EXPECT_EQ(app.activityOverlay->getMessage(), "Loading Preset");
    EXPECT_TRUE(app.activityOverlay->isShowing());
    // The shade is part of the condition because the preset is applied later, and being idle alone
    // would not prove that it was.
    ASSERT_TRUE(pumpUntil([this] { return app.current()->shade == 42 && idle(app); }));
    EXPECT_EQ(app.activityOverlay, nullptr);

    // A large file that holds nothing must not leave the overlay up.
    const juce::File zeros = folder.getChildFile("zeros.pre");
    juce::MemoryBlock nothing(5120000, true);
    zeros.replaceWithData(nothing.getData(), nothing.getSize());
    app.presetChosen(zeros);
    // The overlay must be seen up first, or the wait for it to go would pass at once.
    ASSERT_NE(app.activityOverlay, nullptr);
    ASSERT_TRUE(pumpUntil([this] { return app.activityOverlay == nullptr; }));
    EXPECT_EQ(app.current()->shade, 42);
    const juce::StringArray alerts = shown.closeAlerts();
    ASSERT_EQ(alerts.size(), 1) << "an alert says so";
    EXPECT_TRUE(alerts[0].contains("zeros.pre")) << alerts[0];
}

TEST_F(Document, PresetsBeforeAnyPhotoAreOnlyRemembered)
{
    const juce::File file = folder.getChildFile("early.pre");
    file.replaceWithText("x");
    // With no load() there is no effect to apply it to. The content "x" is no preset either, but
    // the path is kept all the same.
    app.presetChosen(file);
    EXPECT_EQ(app.chosenPresetFile, file);
    EXPECT_EQ(app.activityOverlay, nullptr);
}
