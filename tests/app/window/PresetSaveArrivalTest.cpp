// A photo handed in (as a second start hands it) while a preset is being
// saved in a real window: the preset is written from the settings and the
// painting on screen when Return was pressed, and the photo opens only after
// it, across the naming box's closing slide, "Replace Preset?" and the
// naming box's return after a declined replacement.

#include "AppTestSupport.h"

#include "app/CommandLine.h"
#include "app/PresetFiles.h"
#include "imaging/PresetFileHeader.h"
#include "imaging/SxImageBridge.h"
#include "widgets/core/SxNamingDialog.h"

using namespace AppTest;

namespace
{
SxNamingDialog* namingDialog(GenericAppComponent& app)
{
    for (juce::Component* child : app.getChildren())
        if (auto* dialog = dynamic_cast<SxNamingDialog*>(child); dialog != nullptr && !dialog->isClosing())
            return dialog;
    return nullptr;
}

juce::AlertWindow* replaceQuestion()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (alert->getName() == "Replace Preset?" && alert->isCurrentlyModal())
                return alert;
    return nullptr;
}

// A photo of one flat colour, nothing like the gradient of the first.
juce::File flatPhoto(const juce::File& file)
{
    SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(320, 240));
    for (int y = 0; y < image->height; ++y)
    {
        uint8_t* p = image->getRow(y);
        for (int x = 0; x < image->width; ++x, p += 4)
        {
            p[0] = 255;
            p[1] = 30;
            p[2] = 200;
            p[3] = 30;
        }
    }
    return writePhoto(*image, file);
}
} // namespace

TEST(PresetSaveArrival, APhotoHandedInDuringThePresetSaveOpensAfterTheWriteAndTheThumbnailIsThePaintingShown)
{
    struct Case
    {
        const char* name;
        bool nameTaken; // "Replace Preset?" is declined once, then accepted
    };
    for (const Case c : {Case{"Arrival", false}, Case{"Taken", true}})
    {
        SCOPED_TRACE(c.name);
        BuiltWindow<ShadeAppComponent> shown;
        ShadeAppComponent& app = *shown.app;
        const juce::File folder = TestEnvironment::makeTempFolder("preset-save-arrival");
        const juce::File first = writePhoto(*gradientPhoto(300, 200), folder.getChildFile("first.png"));
        const juce::File second = flatPhoto(folder.getChildFile("second.png"));
        ASSERT_TRUE(app.loadImageFile(first, false));
        ASSERT_TRUE(pumpUntil([&] { return idle(app); })) << "the first photo never rendered";
        const juce::File presets = app.getPresetFolder();
        ASSERT_TRUE(presets.createDirectory());
        const juce::File written = presets.getChildFile(juce::String(c.name) + ".pre");
        juce::MemoryBlock before;
        if (c.nameTaken)
        {
            // The preset the name holds now, of other settings.
            ASSERT_TRUE(app.writePresetFiles(c.name, false));
            written.loadFileAsData(before);
        }
        app.current()->change(200);
        ASSERT_TRUE(pumpUntil([&] { return idle(app) && app.displayedResult; }))
            << "the first photo's painting never showed";

        const auto writtenNow = [&]
        {
            juce::MemoryBlock now;
            return written.loadFileAsData(now) && now != before;
        };
        // Every pump until the preset is written checks that the photo waits.
        bool openedBeforeTheWrite = false;
        const auto untilWithPhotoWaiting = [&](const std::function<bool()>& state)
        {
            return pumpUntil(
                [&]
                {
                    if (app.currentImageFile != first && !writtenNow())
                        openedBeforeTheWrite = true;
                    return state();
                });
        };
        const auto confirmName = [&]
        {
            SxNamingDialog* dialog = nullptr;
            ASSERT_TRUE(untilWithPhotoWaiting(
                [&]
                {
                    dialog = namingDialog(app);
                    return dialog != nullptr && !dialog->animator.isAnimating();
                }))
                << "the naming box never stood still";
            for (const juce::juce_wchar letter : juce::String(c.name))
                dialog->getNameBox()->getPeer()->handleKeyPress(juce::KeyPress(int(letter), {}, letter));
            ASSERT_EQ(dialog->getNameBox()->getText(), c.name);
            dialog->getNameBox()->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
            // The box hands Return on in a message of its own.
            const juce::Component::SafePointer<SxNamingDialog> answered(dialog);
            ASSERT_TRUE(untilWithPhotoWaiting([&] { return answered == nullptr || answered->isClosing(); }));
            ASSERT_NE(answered, nullptr) << "the naming box went before its closing slide";
        };

        // Ctrl+S with Shift, as the window's peer receives it from X.
        shown.window.getPeer()->handleKeyPress(
            juce::KeyPress('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
        ASSERT_TRUE(pumpUntil([&] { return namingDialog(app) != nullptr; }, 5000)) << "Ctrl+Shift+S opened no dialog";
        // The second start's photo, by the road the running window gives it.
        CommandLine::openFileFromCommandLine(app, second.getFullPathName());
        EXPECT_EQ(app.currentImageFile, first) << "opened behind the naming box";
        pump(100);
        saveScreenshot("preset-save-arrival-naming-box-" + juce::String(c.name));
        const SxRef<SxImageRgbaBytes> expected = makePresetThumbnail(app.displayedResult.get());
        confirmName();
        // A setting changed during the closing slide, when the controls take
        // changes again, is not the preset that was confirmed.
        app.current()->change(20);

        if (c.nameTaken)
        {
            ASSERT_TRUE(untilWithPhotoWaiting([] { return replaceQuestion() != nullptr; }))
                << "\"Replace Preset?\" never came";
            replaceQuestion()->exitModalState(0); // Cancel: the naming box comes back
            ASSERT_FALSE(openedBeforeTheWrite) << "opened while \"Replace Preset?\" was answered";
            ASSERT_TRUE(untilWithPhotoWaiting([&] { return idle(app); })) << "the change never rendered";
            app.current()->change(200);
            ASSERT_TRUE(untilWithPhotoWaiting([&] { return idle(app); })) << "the change back never rendered";
            confirmName();
            app.current()->change(20);
            ASSERT_TRUE(untilWithPhotoWaiting([] { return replaceQuestion() != nullptr; }))
                << "\"Replace Preset?\" never came again";
            replaceQuestion()->exitModalState(1); // OK
        }
        ASSERT_TRUE(untilWithPhotoWaiting(writtenNow)) << "the preset was never written";
        EXPECT_FALSE(openedBeforeTheWrite) << "the photo opened before the preset was written";
        ASSERT_TRUE(pumpUntil([&] { return app.currentImageFile == second && idle(app); }))
            << "the second photo never opened after the preset";

        EXPECT_EQ(readPresetSettings(written).getIntValue("shade", -1), 200) << "the settings confirmed";
        const juce::Image thumbnail = loadPresetThumbnail(written);
        ASSERT_EQ(thumbnail.getWidth(), 400);
        ASSERT_EQ(thumbnail.getHeight(), 400);
        // The JPEG of the thumbnail is near the painting shown at Return...
        EXPECT_LT(visiblyDifferingShare(thumbnail, toJuceImage(*expected), 16), 0.01);
        // ...and nothing like the painting of the photo that came after it.
        const SxRef<SxImageRgbaBytes> later = makePresetThumbnail(app.displayedResult.get());
        EXPECT_GT(visiblyDifferingShare(thumbnail, toJuceImage(*later), 16), 0.5);
        folder.deleteRecursively();
    }
}
