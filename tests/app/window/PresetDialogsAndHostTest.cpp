// The user preset flow in a real window (naming dialog, "Replace Preset?",
// the written file, the refreshed strip), the preferences panel, and the
// host exchange with the host mode switched on in a test subclass.

#include "AppTestSupport.h"

#include "app/HostExchange.h"
#include "imaging/PresetFileHeader.h"
#include "panels/PresetManager.h"
#include "platform/UserFolders.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxPreferenceComponent.h"

#include <sys/stat.h>

using namespace AppTest;

namespace
{
// Runs a whole application component in a real window and checks what it leaves behind: preset
// files, alerts, settings and the files exchanged with a host program. Shown owns the window and a
// temporary folder, and HostRun builds on it by pointing the component at exchange files in that
// folder. A test usually loads a picture, changes the effect and waits until the component is idle
// before it saves. Much of the work ends later on the message queue, so results are awaited with
// pumpUntil and not read straight after the call.
template <typename Component> struct Shown
{
    MainComponentWidgetHost host;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    // Created by the member initialiser, so the component's constructor runs before the host is
    // installed in the body below. Nothing here deletes it: the window takes it as content, and
    // the destructor touches it only before clearContentComponent.
    Component* app = new Component();
    juce::File folder = TestEnvironment::makeTempFolder("preset-dialogs");

    Shown()
    {
        WidgetHost::install(&host);
        buildAsContent(window, *app);
        window.setVisible(true);
        app->setSize(1024, 768);
        pump(50);
    }
    ~Shown()
    {
        // The order matters: work in progress ends first, then alerts are dismissed, and the pump
        // lets their callbacks run while the component is still there. Only then does the window
        // let go of its content, and the widget host goes after that.
        pumpUntil([this] { return idle(*app); });
        AppWindow<Component>::closeAlerts();
        // Counts down so that a window leaving the list does not shift those still to be visited.
        // The result 0 counts as Cancel, so no question left open by a test is answered with yes.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                alert->exitModalState(0);
        pump(50);
        window.clearContentComponent();
        WidgetHost::install(nullptr);
        folder.deleteRecursively();
    }

    // An ASSERT that fails in here returns from this method only; the calling test goes on with
    // whatever state the component has.
    void load(int width = 300, int height = 200)
    {
        const juce::File file = writePhoto(*gradientPhoto(width, height), folder.getChildFile("photo.png"));
        ASSERT_TRUE(app->loadImageFile(file, false));
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
    }

    // Looks at direct children only and returns the first of the wanted type. An empty name
    // accepts any child of that type, and null means there is none, so the call can serve as a
    // wait condition.
    template <typename Kind> Kind* child(const juce::String& name = {})
    {
        for (juce::Component* c : app->getChildren())
            if (auto* found = dynamic_cast<Kind*>(c))
                if (name.isEmpty() || c->getName() == name)
                    return found;
        return nullptr;
    }

    // Types the name into the open dialog and presses Return, as the user does.
    void enterName(SxNamingDialog& dialog, const juce::String& name)
    {
        // The dialog must have stopped moving before keys are sent. They go in through the
        // window's peer, which hands them to the component with the keyboard focus, so the test
        // also depends on the name box having that focus.
        ASSERT_TRUE(pumpUntil([&] { return !dialog.animator.isAnimating(); }));
        for (const juce::juce_wchar c : name)
            dialog.getNameBox()->getPeer()->handleKeyPress(juce::KeyPress(int(c), {}, c));
        dialog.getNameBox()->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    }

    // The question is a top-level window of its own, so child() would not find it. Returns null as
    // long as it is not open, which is what the tests wait on.
    juce::AlertWindow* confirmation()
    {
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                if (alert->getName() == "Replace Preset?")
                    return alert;
        return nullptr;
    }
};

// A file that is missing or cannot be read gives an empty block, so callers check the size before
// reading at an offset.
juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// Reads four bytes, lowest first: 20 00 00 00 in hex gives 32. Going byte by byte avoids any need
// for alignment, and the casts to uint32_t keep a high byte of 0x80 or more from overflowing a
// signed int. There is no bounds check: offset + 4 must lie within the block.
int32_t intAt(const juce::MemoryBlock& bytes, size_t offset)
{
    const auto* p = static_cast<const uint8_t*>(bytes.getData()) + offset;
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// The panel or its list may be null at the moment of asking; that counts as not shown, so this can
// be polled while the strip is read again.
bool stripShows(GenericAppComponent& app, const juce::File& preset)
{
    return app.presetPanel != nullptr && app.presetPanel->getPresetImageList() != nullptr &&
           app.presetPanel->getPresetImageList()->presetFiles.contains(preset);
}
} // namespace

TEST(PresetDialogs, SaveFromTheCommandWritesVer3AndReplacesTheOtherKindAndThumbnail)
{
    Shown<ShadeAppComponent> shown;
    shown.load();
    shown.app->effect(0).change(90);
    ASSERT_TRUE(pumpUntil([&] { return idle(*shown.app); }));
    const juce::File presets = shown.app->getPresetFolder();
    ASSERT_TRUE(presets.createDirectory());
    // Leftovers under the same name: a separate thumbnail and a preset of the other kind. Saving
    // must remove both, or two presets called Test would remain.
    presets.getChildFile("Test.jpg").replaceWithText("old thumbnail");
    presets.getChildFile("Test.prel").replaceWithText("old layers");

    // With false the command runs before the call returns, so the dialog can be looked up at once
    // on the next line.
    ASSERT_TRUE(shown.app->getCommandManager().invokeDirectly(0x2000, false));
    auto* dialog = shown.template child<SxNamingDialog>("PresetSaveDialog");
    ASSERT_NE(dialog, nullptr);
    pump(500);
    saveScreenshot("naming-dialog-in-window");
    shown.enterName(*dialog, "Test");
    // The name is taken by the layer preset: replacing it is confirmed first.
    ASSERT_TRUE(pumpUntil([&] { return shown.confirmation() != nullptr; }, 20000));
    shown.confirmation()->exitModalState(1);
    const juce::File written = presets.getChildFile("Test.pre");
    ASSERT_TRUE(pumpUntil([&] { return written.existsAsFile(); }, 20000));

    const juce::MemoryBlock bytes = bytesOf(written);
    ASSERT_GT(bytes.getSize(), 12u);
    EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), 4), "VER3");
    SxPropertySet settings;
    // Takes the settings from the effect again to learn their length, so the effect must not
    // change between saving and this point.
    shown.app->current()->saveSettings(settings, LayerSettingsOptions());
    // The int at 4 is the offset where the settings end, counting the 12 bytes of header; the int
    // at 8 is the length of what follows. With 500 bytes of settings and 3000 after them, the ints
    // are 512 and 3000 and the file has 3512 bytes.
    EXPECT_EQ(intAt(bytes, 4), 12 + int32_t(settings.writeToMemory().getSize()));
    EXPECT_EQ(intAt(bytes, 4) + intAt(bytes, 8), int32_t(bytes.getSize()));
    const juce::Image thumbnail = loadPresetThumbnail(written);
    EXPECT_EQ(thumbnail.getWidth(), 400);
    EXPECT_EQ(thumbnail.getHeight(), 400);
    EXPECT_FALSE(presets.getChildFile("Test.jpg").exists());
    EXPECT_FALSE(presets.getChildFile("Test.prel").exists());
    EXPECT_TRUE(pumpUntil([&] { return stripShows(*shown.app, written); }, 20000)) << "the strip is read again";

    // Applying it later brings the saved value back.
    shown.app->effect(0).change(5);
    ASSERT_TRUE(pumpUntil([&] { return idle(*shown.app); }));
    shown.app->presetChosen(written);
    EXPECT_EQ(shown.app->current()->shade.load(), 90);
}

TEST(PresetDialogs, ReplacingAsksFirstAndCancelReopensTheDialog)
{
    Shown<ShadeAppComponent> shown;
    shown.load();
    const juce::File presets = shown.app->getPresetFolder();
    // Writes the first preset without the dialog, so the question about replacing it is met only
    // in the steps below.
    ASSERT_TRUE(shown.app->writePresetFiles("Test", false));
    const juce::File written = presets.getChildFile("Test.pre");
    const juce::MemoryBlock before = bytesOf(written);
    // The new preset must differ from the first, or the wait for changed bytes at the end could
    // never succeed.
    shown.app->effect(0).change(33);
    ASSERT_TRUE(pumpUntil([&] { return idle(*shown.app); }));

    shown.enterName(*shown.app->showSavePresetDialog(), "Test");
    ASSERT_TRUE(pumpUntil([&] { return shown.confirmation() != nullptr; }, 20000));
    saveScreenshot("replace-preset");
    shown.confirmation()->exitModalState(0); // Cancel
    // The answer is handed on through the message queue.
    ASSERT_TRUE(handleMessagesPostedSoFar());
    EXPECT_EQ(bytesOf(written), before) << "nothing written";
    // The dialog has to be gone at this point; otherwise the wait below would be satisfied by the
    // old one and prove nothing about its return.
    EXPECT_EQ(shown.template child<SxNamingDialog>("PresetSaveDialog"), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shown.template child<SxNamingDialog>("PresetSaveDialog") != nullptr; }, 20000))
        << "the dialog comes back 400 ms later";

    // Looked up afresh, since the dialog used before has closed and its pointer must not be used
    // again.
    shown.enterName(*shown.template child<SxNamingDialog>("PresetSaveDialog"), "Test");
    ASSERT_TRUE(pumpUntil([&] { return shown.confirmation() != nullptr; }, 20000));
    shown.confirmation()->exitModalState(1); // OK
    ASSERT_TRUE(pumpUntil([&] { return bytesOf(written) != before; }));
    EXPECT_EQ(readPresetFileHeader(written).form, PresetFileForm::ver3);
}

TEST(PresetDialogs, AFailedWriteKeepsTheOldPresetAndSaysWhy)
{
    Shown<ShadeAppComponent> shown;
    shown.load();
    const juce::File presets = shown.app->getPresetFolder();
    ASSERT_TRUE(shown.app->writePresetFiles("Test", false));
    const juce::File written = presets.getChildFile("Test.pre");
    const juce::MemoryBlock before = bytesOf(written);
    // Makes the settings differ from those on disk, so an overwrite would show up in the
    // comparison of bytes.
    shown.app->effect(0).change(44);
    ASSERT_TRUE(pumpUntil([&] { return idle(*shown.app); }));

    // Not writable, even for root.
    ::chmod(presets.getFullPathName().toRawUTF8(), 0555);
    // Root ignores the permission bits set by chmod, so the folder is also marked immutable where
    // chattr works. The result is kept so that the mark is taken off only if it was set.
    const bool immutable = std::system(("chattr +i '" + presets.getFullPathName() + "' 2>/dev/null").toRawUTF8()) == 0;
    // EXPECT and not ASSERT: a failure must not return here, before the folder is made writable
    // again. The immutable mark comes off first, because chmod is refused while it is set.
    EXPECT_FALSE(shown.app->writePresetFiles("Test", false));
    if (immutable)
        std::system(("chattr -i '" + presets.getFullPathName() + "'").toRawUTF8());
    ::chmod(presets.getFullPathName().toRawUTF8(), 0755);

    EXPECT_EQ(bytesOf(written), before);
    ASSERT_TRUE(pumpUntil([&] { return shown.template child<SxAlertComponent>() != nullptr; }, 20000));
    auto* alert = shown.template child<SxAlertComponent>();
    EXPECT_EQ(alert->getTitle(), "Cannot Save Preset");
    EXPECT_TRUE(alert->getMessage().contains("Test")) << alert->getMessage();
    pump(500);
    saveScreenshot("alert-cannot-save-preset");

    // Names are file names, whoever asks.
    EXPECT_FALSE(shown.app->writePresetFiles("../outside", false));
    // Joined to the preset folder, "../outside" would lead to its parent, so that is where a stray
    // file is looked for.
    EXPECT_FALSE(presets.getParentDirectory().getChildFile("outside.pre").exists());
}

TEST(PresetDialogs, ClearingTheDataFolderKeepsWhatIsHidden)
{
    Shown<ShadeAppComponent> shown;
    const juce::File data = UserFolders::applicationData().getChildFile(shown.app->getApplicationName());
    ASSERT_TRUE(data.getChildFile("EffectPresets/Shade A").createDirectory());
    data.getChildFile("EffectPresets/Shade A/x.pre").replaceWithText("x");
    data.getChildFile("visible.txt").replaceWithText("v");
    data.getChildFile(".hidden.dat").replaceWithText("h");
    ASSERT_TRUE(data.getChildFile(".cache").createDirectory());
    data.getChildFile(".cache/kept.bin").replaceWithText("k");

    shown.app->clearApplicationDataFolder();
    EXPECT_FALSE(data.getChildFile("EffectPresets").exists());
    EXPECT_FALSE(data.getChildFile("visible.txt").exists());
    // Hidden means a leading dot on an entry directly in the data folder. The file kept.bin has no
    // dot itself and survives because its folder .cache does, while EffectPresets goes with
    // everything inside it.
    EXPECT_TRUE(data.getChildFile(".hidden.dat").existsAsFile());
    EXPECT_TRUE(data.getChildFile(".cache/kept.bin").existsAsFile());
    EXPECT_TRUE(data.isDirectory());
}

TEST(Preferences, OpenedFromTheMenuAndTheBackgroundColourShowsBehindATransparentPhoto)
{
    Shown<ShadeAppComponent> shown;
    shown.app->showPreferences();
    auto* panel = shown.template child<SxPreferenceComponent>("preferenceDialog");
    ASSERT_NE(panel, nullptr);
    // It slides in to its place.
    EXPECT_TRUE(pumpUntil([&] { return panel->getBounds() == juce::Rectangle<int>(287, -26, 450, 235); }))
        << panel->getBounds().toString();
    saveScreenshot("preferences");

    // Calls the row's handler directly, as if the picker had reported a new colour. Alpha comes
    // first in the colour, so 200 is the red that the settings must hold.
    panel->getColorRow()->colorChanged(panel->getColorRow()->getPicker(), SxArgbColor(255, 200, 30, 40));
    EXPECT_EQ(shown.app->getSettings()->getIntValue("backgroundColor.red"), 200);
    clickCentre(*panel->getSaveLocationBox()->getBox());
    EXPECT_FALSE(shown.app->usesImageLocation);
    for (juce::Component* c : panel->getChildren())
        if (c->getName() == "savePreferenceDoneButton")
            clickCentre(*c);
    // The panel closes some time after the click, and the application then clears its pointer. The
    // local panel pointer must not be used beyond this point.
    ASSERT_TRUE(pumpUntil([&] { return shown.app->preferencesPanel == nullptr; }, 20000));
}

// ---- host exchange, with the host mode on -----------------------------------------

namespace
{
// Records how a host run ends in place of the base class's endings, so a test can look at the
// outcome afterwards. A failed run leaves a reason and an exit code other than 0, a completed one
// sets finished; with none of these set, the run is still going.
class HostComponent : public ShadeAppComponent
{
public:
    void endHostRun(const juce::String& reason) override
    {
        endedWith = reason;
        exitCode = kHostExchangeExitCode;
    }
    void finishHostRun() override { finished = true; }
    juce::String endedWith;
    int exitCode = 0;
    bool finished = false;
};

struct HostRun
{
    Shown<HostComponent> shown;
    // Initialised from shown.folder, so shown must stay declared before it. Lying in that folder,
    // the exchange files are deleted along with it.
    juce::File exchange = shown.folder.getChildFile("exchange");

    HostRun()
    {
        exchange.createDirectory();
        HostComponent& app = *shown.app;
        // Set, like the paths below, before the test calls openHostExchangeFiles, which works from
        // these members.
        app.hostKind = 2;
        app.flagExchangePath = exchange.getChildFile(".QvelFlag.dat").getFullPathName();
        app.imageExchangePath = exchange.getChildFile(".QvelImg.dat").getFullPathName();
        app.dataExchangePath = exchange.getChildFile(".QvelData.dat").getFullPathName();
        app.actionDataExchangePath = exchange.getChildFile(".QvelActionData.dat").getFullPathName();
        // Empty but needed: a run without its flag file is ended, as the last test checks.
        juce::File(app.flagExchangePath).replaceWithText("");
    }

    // A 40 x 30 RGB image; the left half selected when masked.
    void writeHostImage(int32_t actionSize, bool masked)
    {
        // The file is read in the order it is written here: category, action data, image record,
        // pixels, mask. A change of order or of a length has to be made on both sides.
        ExchangeFile out(shown.app->imageExchangePath, "w+b");
        writeExchangeString(out, "Effects");
        // A size of 0 makes the run interactive, and it waits for savePhoto. With 8 the run
        // replays stored settings and finishes by itself; the bytes here are only zeros, as the
        // settings lie in the action data file.
        writeExchangeInt(out, actionSize);
        for (int32_t i = 0; i < actionSize; ++i)
            std::fputc(0, out.get());
        HostImageRecord r;
        // Planes count from 0, so 2 means three of them, one byte each per pixel.
        r.lastPlane = 2;
        r.right = 40;
        r.bottom = 30;
        r.imageMode = 3;
        // 40 pixels of 3 bytes make 120, so the last 4 bytes of a row are padding. A reader that
        // took rows as 120 bytes would slant the picture.
        r.rowBytes = 124; // padded
        r.hasMask = masked ? 1 : 0;
        r.maskRowBytes = 40;
        writeHostImageRecord(out, r);
        std::vector<uint8_t> pixels(size_t(124 * 30), 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                pixels[size_t(y * 124 + x * 3)] = 200;
                // Green grows with x up to 39 * 6 = 234, which still fits a byte. Blue stays at
                // 50, so a painted blue of another value stands out.
                pixels[size_t(y * 124 + x * 3 + 1)] = uint8_t(x * 6);
                pixels[size_t(y * 124 + x * 3 + 2)] = 50;
            }
        writeExchangeBlob(out, pixels.data(), pixels.size());
        std::vector<uint8_t> mask(size_t(40 * 30), 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 20; ++x)
                mask[size_t(y * 40 + x)] = 255;
        // Must agree with hasMask in the record above. Without a mask a single 0 takes its place,
        // so the file still has something to read there.
        if (masked)
            writeExchangeBlob(out, mask.data(), mask.size());
        else
            writeExchangeInt(out, 0);
    }

    struct Answer
    {
        juce::String application, settings;
        juce::MemoryBlock pixels;
    };
    Answer readAnswer()
    {
        Answer a;
        // The answer comes back under the same path as the image, which the application deleted
        // after reading. Reading it before the run has finished would fail, so the tests wait for
        // finished first.
        ExchangeFile in(shown.app->imageExchangePath, "r+b");
        EXPECT_TRUE(readExchangeString(in, a.application));
        EXPECT_TRUE(readExchangeString(in, a.settings));
        EXPECT_TRUE(readExchangeBytes(in, a.pixels));
        return a;
    }
};
} // namespace

TEST(HostExchange, InteractiveRunReadsTheImageAndWritesThePaintingBackInTheHostsLayout)
{
    HostRun run;
    HostComponent& app = *run.shown.app;
    run.writeHostImage(0, true);
    app.openHostExchangeFiles();
    EXPECT_EQ(app.categoryName, "Effects");
    app.loadHostImage();
    ASSERT_TRUE(app.endedWith.isEmpty()) << app.endedWith;
    ASSERT_TRUE(app.fullSizeImage);
    EXPECT_EQ(app.fullSizeImage->width, 40);
    EXPECT_EQ(app.fullSizeImage->height, 30);
    EXPECT_FALSE(juce::File(app.imageExchangePath).exists()) << "read once, then gone";
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));

    app.effect(0).change(9);
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
    bool saved = false;
    // The callback writes to a local variable, so the test must stay in this scope until the run
    // has finished, as the next wait ensures.
    app.savePhoto([&](bool ok) { saved = ok; });
    ASSERT_TRUE(pumpUntil([&] { return app.finished; }));
    EXPECT_TRUE(saved);
    const HostRun::Answer answer = run.readAnswer();
    EXPECT_EQ(answer.application, app.getApplicationName());
    EXPECT_TRUE(answer.settings.contains("EffectName")) << answer.settings;
    EXPECT_TRUE(answer.settings.contains("Shade A"));
    // The host gets rows of 124 bytes back, padding included, and not the 120 that the pixels
    // alone need.
    ASSERT_EQ(answer.pixels.getSize(), size_t(124 * 30));
    const auto* p = static_cast<const uint8_t*>(answer.pixels.getData());
    // Selected (left): the painting, whose blue byte is the shade; elsewhere the photo.
    EXPECT_EQ(p[5 * 124 + 3 * 5 + 2], 9);
    // Row 5, column 30, blue: 620 + 90 + 2 = 712. Column 30 lies right of the selection, which
    // covers columns 0 to 19, so the photo's 50 must remain; column 5 above lies within it.
    EXPECT_EQ(p[5 * 124 + 3 * 30 + 2], 50);
    // Byte 120 of a row is the first after its 40 pixels.
    EXPECT_EQ(p[5 * 124 + 120], 0) << "padding is zero";
    juce::MemoryBlock done;
    juce::File(app.dataExchangePath).loadFileAsData(done);
    ASSERT_EQ(done.getSize(), 4u);
    EXPECT_EQ(intAt(done, 0), 32);
}

TEST(HostExchange, ReplayAppliesTheStoredSettingsToTheNamedEffectOrDoesNothing)
{
    for (const char* effectName : {"Shade B", "No Such Effect"})
    {
        // A new run for each name, so that neither the recorded ending nor the exchange files of
        // one reach the other.
        HostRun run;
        HostComponent& app = *run.shown.app;
        SxPropertySet stored;
        stored.setStringValue("EffectName", effectName);
        stored.setIntValue("shade", 77);
        // The stored settings travel as property list XML in a file of their own, and EffectName
        // in them picks the effect.
        juce::File(app.actionDataExchangePath).replaceWithText(createPlistXml(stored)->toString());
        run.writeHostImage(8, false);
        app.openHostExchangeFiles();
        EXPECT_EQ(app.actionDataSize, 8);
        app.loadHostImage();
        if (juce::String(effectName) == "Shade B")
        {
            // Nobody calls savePhoto here: a replay paints and writes its answer unasked.
            ASSERT_TRUE(pumpUntil([&] { return app.finished; })) << app.endedWith;
            EXPECT_EQ(app.current()->getDisplayName(), "Shade B");
            EXPECT_EQ(app.current()->shade.load(), 77);
            const HostRun::Answer answer = run.readAnswer();
            const auto* p = static_cast<const uint8_t*>(answer.pixels.getData());
            // Row 0, column 10, blue: byte 32. The shade is painted into blue, so it must be 77
            // and not the photo's 50.
            EXPECT_EQ(p[3 * 10 + 2], 77) << "no selection: the painting everywhere";
        }
        else
        {
            EXPECT_TRUE(pumpUntil([&] { return app.exitCode == kHostExchangeExitCode; })) << app.exitCode;
            // Runs what is still queued, so that an answer written late would be caught by the
            // checks that no file exists.
            ASSERT_TRUE(handleMessagesPostedSoFar());
            EXPECT_TRUE(app.endedWith.contains("No Such Effect"));
            EXPECT_FALSE(juce::File(app.imageExchangePath).exists()) << "nothing written";
            EXPECT_FALSE(juce::File(app.dataExchangePath).exists());
            EXPECT_FALSE(app.finished);
        }
    }
}

TEST(HostExchange, MissingOrBadFilesEndTheRunWith174)
{
    struct Case
    {
        const char* what;
        std::function<void(HostRun&)> spoil;
    } cases[] = {
        {"no flag file", [](HostRun& r) { juce::File(r.shown.app->flagExchangePath).deleteFile(); }},
        {"no image file", [](HostRun& r) { juce::File(r.shown.app->imageExchangePath).deleteFile(); }},
        {"truncated image file",
         [](HostRun& r)
         {
             juce::File file(r.shown.app->imageExchangePath);
             juce::MemoryBlock bytes;
             file.loadFileAsData(bytes);
             // There are 3720 bytes of pixels and 1200 of mask after them, so losing half the file
             // takes the whole mask and part of the pixels.
             file.replaceWithData(bytes.getData(), bytes.getSize() / 2);
         }},
    };
    for (const Case& c : cases)
    {
        HostRun run;
        run.writeHostImage(0, true);
        // Comes after writeHostImage, since it deletes or shortens a file that has to be there
        // first, and before the application opens anything.
        c.spoil(run);
        run.shown.app->openHostExchangeFiles();
        // The fault may show up when the files are opened or only when the image is loaded. Once
        // the run has ended, loading is skipped, and either step may have set the exit code.
        if (run.shown.app->exitCode == 0)
            run.shown.app->loadHostImage();
        EXPECT_EQ(run.shown.app->exitCode, kHostExchangeExitCode) << c.what;
        EXPECT_FALSE(run.shown.app->endedWith.isEmpty()) << c.what;
    }
}
