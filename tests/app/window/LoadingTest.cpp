/*
 * Tests how the app window opens, renders and saves photos, by driving a ShadeAppComponent inside
 * a shown AppWindow. Each test gets a fresh fixture, writes gradient photos into its temporary
 * folder and compares what the app holds before and after a step. Renders and dialog answers
 * arrive through the message loop, so tests pump messages, often until idle(app), before they
 * check a result or go on. The current effect links both sides: change() sets a shade,
 * delayMilliseconds stretches a render, and the shade is then read back from the fourth byte of a
 * painted pixel. Dialogs adds file chooser answers set in advance.
 */
#include "AppTestSupport.h"

#include "app/CommandLine.h"
#include "app/ThreadedActivityWindow.h"
#include "imaging/SxImageFiles.h"
#include "support/RealPointer.h"
#include "widgets/core/SxActivityContainer.h"
#include "widgets/core/SxFileChooser.h"

#include <optional>

using namespace AppTest;

namespace
{
struct Loading : ::testing::Test
{
    AppWindow<ShadeAppComponent> shown;
    // Refers to the component that shown holds, so shown must stay declared above it: members are
    // initialised in the order of their declaration.
    ShadeAppComponent& app = *shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("loading");

    // Writes a gradient of the given size under the name in the test's folder. A name used again
    // means the same path, as with fit.png below, which each case of the size test writes anew.
    juce::File photo(const juce::String& name, int width, int height)
    {
        return writePhoto(*gradientPhoto(width, height), folder.getChildFile(name));
    }
};
} // namespace

// The longer side of the working copy comes out at 1501 for the first two cases, one enlarged from
// 100 and one shrunk from 4000, while the 1 x 500 photo keeps its size.
TEST_F(Loading, WorkingCopyFitsTheWorkingSize)
{
    struct Case
    {
        int width, height, workingWidth, workingHeight;
    };
    // The expected sizes are not all plain proportions, so don't replace them with a formula: 3000
    // / 4000 of 1501 is 1125.75 and gives 1125, but 50 / 100 of 1501 would be 750.5 where 743 is
    // expected.
    for (const Case& c : {Case{100, 50, 1501, 743}, Case{3000, 4000, 1125, 1501}, Case{1, 500, 1, 500}})
    {
        ASSERT_TRUE(app.loadImageFile(photo("fit.png", c.width, c.height), false));
        EXPECT_EQ(app.fullSizeImage->width, c.width);
        EXPECT_EQ(app.workingImage->width, c.workingWidth) << c.width << " x " << c.height;
        EXPECT_EQ(app.workingImage->height, c.workingHeight) << c.width << " x " << c.height;
        auto* base = dynamic_cast<StaticImageLayer*>(app.layerManager->getLayer(0));
        ASSERT_NE(base, nullptr);
        // Compares addresses: the bottom layer must work on the very image the app holds, not on
        // an equal copy or on the image of the photo before.
        EXPECT_EQ(base->sourceImage, app.workingImage.get());
        // The render has to end inside the loop, because the next round loads another photo and
        // the window opens none while it renders.
        ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
        EXPECT_EQ(app.imageView->getImage()->width, c.workingWidth) << "the painting of the working copy is shown";
    }
    // Checked after three loads in a row, so layers or history entries that piled up from one
    // photo to the next would show here as larger numbers.
    EXPECT_EQ(app.undoHistory.getTopIndex(), 0) << "each photo starts its own history";
    EXPECT_EQ(app.layerManager->getLayerCount(), 2) << "one photo layer, one effect";
}

TEST_F(Loading, ADecoderFollowsTheContentNotTheName)
{
    // A PNG named .tif and a TIFF named .png both open.
    const juce::File pngAsTif = photo("scan.tif", 64, 48);
    ASSERT_TRUE(app.loadImageFile(pngAsTif, false));
    EXPECT_EQ(app.fullSizeImage->width, 64);
    // The window opens no photo while it renders (one handed in meanwhile
    // waits): the render of the first one ends before the next is opened.
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    const juce::File tiff = photo("real.tif", 80, 60);
    const juce::File tiffAsPng = folder.getChildFile("real.png");
    // Moving the file changes its name and leaves its bytes alone, so what was written as real.tif
    // now stands under a .png ending. The widths, 64 and 80, tell which of the two photos is open.
    ASSERT_TRUE(tiff.moveFileTo(tiffAsPng));
    ASSERT_TRUE(app.loadImageFile(tiffAsPng, false));
    EXPECT_EQ(app.fullSizeImage->width, 80);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
}

// Brings the app into a state that differs from a freshly loaded one, notes it, lets two loads
// fail (a file that is no image and a file that does not exist) and then compares everything
// noted.
TEST_F(Loading, AFailedLoadChangesNothingAndNamesTheFile)
{
    const juce::File good = photo("good.png", 300, 200);
    ASSERT_TRUE(app.loadImageFile(good, false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    app.current()->change(77);
    // Shade 77 and this extra history entry are there to be lost: without them, a failed load that
    // reset the effect or restarted the history could go unnoticed.
    app.pushUndoState();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));

    // Plain pointers kept for comparing identity. An image that was replaced by one with the same
    // content would still fail the checks below.
    SxImageRgbaBytes* working = app.workingImage.get();
    SxImageRgbaBytes* full = app.fullSizeImage.get();
    SxImageRgbaBytes* shownImage = app.imageView->getImage();
    const int top = app.undoHistory.getTopIndex();
    const juce::String imagePath = app.getSettings()->getValue("ImagePath");
    // Taken once the window is idle, so no render is still under way that could raise the count
    // later and be blamed on the failed loads.
    const int renders = app.current()->renderCount;

    const juce::File text = folder.getChildFile("x.jpg");
    text.replaceWithText("this is not a photo");
    EXPECT_FALSE(app.loadImageFile(text, false));
    EXPECT_FALSE(app.loadImageFile(folder.getChildFile("missing.png"), false));

    EXPECT_EQ(app.workingImage.get(), working);
    EXPECT_EQ(app.fullSizeImage.get(), full);
    EXPECT_EQ(app.imageView->getImage(), shownImage);
    EXPECT_EQ(dynamic_cast<StaticImageLayer*>(app.layerManager->getLayer(0))->sourceImage, working);
    EXPECT_EQ(app.undoHistory.getTopIndex(), top);
    EXPECT_EQ(app.getSettings()->getValue("ImagePath"), imagePath);
    EXPECT_EQ(app.currentImageFile, good);
    EXPECT_EQ(app.current()->shade, 77);
    EXPECT_EQ(app.current()->renderCount, renders);
    // A pixel takes four bytes, so this is byte 5 * 4 + 3 = 23 of row 5, the last byte of pixel 5,
    // where the effect's shade is found.
    EXPECT_EQ(shownImage->getRow(5)[5 * 4 + 3], 77) << "the old painting is still shown";

    const juce::StringArray alerts = shown.closeAlerts();
    // One alert for each failed load. Their texts are joined before the search, so the order in
    // which the alerts are returned does not matter.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts.joinIntoString("|").contains("x.jpg"));
    EXPECT_TRUE(alerts.joinIntoString("|").contains("missing.png"));
}

TEST_F(Loading, DropsOpenTheFirstPhoto)
{
    const juce::File b = photo("b.jpg", 40, 30);
    const juce::File a = folder.getChildFile("a.txt");
    a.replaceWithText("notes");
    // The text file comes first on purpose: the drop has to pass over it and open b.jpg. A list
    // with at least this one photo is of interest, the list with only the text file is not.
    const juce::StringArray dropped{a.getFullPathName(), b.getFullPathName()};
    EXPECT_TRUE(app.isInterestedInFileDrag(dropped));
    EXPECT_FALSE(app.isInterestedInFileDrag(juce::StringArray{a.getFullPathName()}));
    app.filesDropped(dropped, 10, 10);
    EXPECT_EQ(app.currentImageFile, b);
    EXPECT_EQ(app.fullSizeImage->width, 40);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_TRUE(shown.closeAlerts().isEmpty());
}

TEST_F(Loading, FullSizeRenderKeepsThePreviewAndSaysSaving)
{
    ASSERT_TRUE(app.loadImageFile(photo("big.png", 3000, 2000), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    app.current()->change(90);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    // Counted after the preview with shade 90 is done. The check for renders + 1 further down then
    // allows for the full-size render alone and fails if another preview was rendered.
    const int renders = app.current()->renderCount;
    // Stretches the full-size render so that the loop below has time to read the activity window's
    // message while it is up.
    app.current()->delayMilliseconds = 300;

    SxRef<SxImageRgbaBytes> result;
    bool finished = false;
    juce::StringArray messages;
    app.renderFullResolution([&](SxRef<SxImageRgbaBytes> painting) { result = painting, finished = true; });
    // These checks come before any message is pumped, so renderFullResolution itself must have
    // opened the activity window, switched the scale and suppressed the tools by the time it
    // returns. The scale is the width over 1024: 3000 / 1024 is about 2.93.
    ASSERT_NE(app.activityWindow, nullptr);
    EXPECT_EQ(app.getPreviewScale(), 3000.0f / 1024.0f) << "the stack works at full size";
    EXPECT_TRUE(app.imageView->areToolsSuppressed());
    // The condition given to pumpUntil already holds while fewer than 1000 messages are collected,
    // so it is finished that ends the loop in practice. The pump(10) below spaces the readings.
    while (!finished && pumpUntil([&] { return finished || messages.size() < 1000; }, 10))
    {
        // The window goes away when the render is done, which may happen between two rounds, so
        // the pointer is tested each time.
        if (app.activityWindow != nullptr)
            messages.addIfNotAlreadyThere(app.activityWindow->getShownMessage());
        pump(10);
        if (messages.size() > 1000)
            break;
    }
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    // Repeated readings are added once, so a single entry means that no other text was seen during
    // the whole render.
    EXPECT_EQ(messages, juce::StringArray{"Saving..."});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->width, 3000);
    EXPECT_EQ(result->getRow(7)[7 * 4 + 3], 90);
    EXPECT_TRUE(app.current()->lastFullResolution);

    // Afterwards: the same preview, no new render, the working size again.
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.current()->renderCount, renders + 1);
    EXPECT_EQ(app.imageView->getImage()->width, app.workingImage->width);
    EXPECT_EQ(app.imageView->getImage()->getRow(7)[7 * 4 + 3], 90);
    EXPECT_EQ(app.getPreviewScale(), float(app.workingImage->width) / 1024.0f);
    EXPECT_FALSE(app.imageView->areToolsSuppressed());
    EXPECT_FALSE(app.layerManager->fullResolution);
    app.current()->delayMilliseconds = 0;
    // One more change shows that later previews are rendered at the working size again, and not
    // just that the old preview was kept.
    app.current()->change(91);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.imageView->getImage()->width, app.workingImage->width);
    EXPECT_EQ(app.imageView->getImage()->getRow(7)[7 * 4 + 3], 91);
}

// Tries both orders: first a change that arrives during a full-size render, then a full-size
// render asked for during a preview. In each, the later one must wait for the earlier.
TEST_F(Loading, ASaveAndAPreviewRenderNeverRenderTheStackAtOnce)
{
    ASSERT_TRUE(app.loadImageFile(photo("big.png", 3000, 2000), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    ShadeEffect& effect = *app.current();
    effect.delayMilliseconds = 300;

    // A change during the full-size render waits for it, then shows.
    effect.change(40);
    // The preview of shade 40 must be over here. Otherwise renderFullResolution would wait for it,
    // and the activity window expected below would not be there yet.
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    SxRef<SxImageRgbaBytes> result;
    bool finished = false;
    app.renderFullResolution([&](SxRef<SxImageRgbaBytes> painting) { result = painting, finished = true; });
    ASSERT_NE(app.activityWindow, nullptr);
    effect.change(50);
    EXPECT_EQ(app.runningRenderThread, nullptr) << "no preview render while the full-size one runs";
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    ASSERT_TRUE(result);
    // Only the size of this painting is checked. Whether it has shade 40 or 50 is left open, since
    // the change came while it was being rendered.
    EXPECT_EQ(result->width, 3000);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.imageView->getImage()->width, app.workingImage->width);
    EXPECT_EQ(app.imageView->getImage()->getRow(7)[7 * 4 + 3], 50) << "the change made during the save is shown";

    // A save asked for while a preview renders starts once that render is done.
    effect.change(60);
    // Makes sure that the preview has really begun before the save is asked for, so that the
    // second order is the one under test.
    ASSERT_NE(app.runningRenderThread, nullptr);
    result = {};
    finished = false;
    app.renderFullResolution([&](SxRef<SxImageRgbaBytes> painting) { result = painting, finished = true; });
    EXPECT_EQ(app.activityWindow, nullptr) << "the full-size render waits for the preview";
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->width, 3000);
    // The change to 60 was made before this save was asked for, so the saved painting must have
    // it.
    EXPECT_EQ(result->getRow(7)[7 * 4 + 3], 60);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.getPreviewScale(), float(app.workingImage->width) / 1024.0f);

    // The effect's own record over all the renders above: 2 would mean that a preview and a
    // full-size render had overlapped.
    EXPECT_EQ(effect.mostRendersAtOnce, 1);
    effect.delayMilliseconds = 0;
}

namespace
{
// The dialogs of the window, answered as a painter answers them.
struct Dialogs : Loading
{
    // The answer is kept by SxFileChooser and not by the fixture, so it would outlive the test and
    // answer the dialogs of the next one.
    ~Dialogs() override { SxFileChooser::clearTestAnswer(); }

    // Saves through the save dialog answered with the path; the outcome.
    std::optional<bool> saveAnswering(const juce::String& answer)
    {
        // The answer has to be in place before savePhoto asks for a path, or a real dialog would
        // open and wait.
        SxFileChooser::setTestAnswer(answer);
        std::optional<bool> outcome;
        app.savePhoto([&](bool written) { outcome = written; });
        // The result of the wait is not looked at: if the callback does not come in time, the
        // returned outcome is empty. Callers must test has_value() before they read it.
        pumpUntil([&] { return outcome.has_value(); });
        return outcome;
    }
};

// Looks through the top-level windows from the last index down to 0 and returns the first
// DialogWindow met, or null if there is none. A dialog can delete itself, so look it up again
// after pumping messages instead of keeping the pointer.
juce::DialogWindow* openDialog()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            return dialog;
    return nullptr;
}
} // namespace

TEST_F(Dialogs, SaveDialogWritesWhatThePainterChose)
{
    ASSERT_TRUE(app.loadImageFile(photo("photo.png", 120, 80), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    app.current()->change(66);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));

    struct Case
    {
        const char* answer;
        bool written;
        const char* file; // what exists afterwards ("" = nothing new)
    };
    const Case cases[] = {
        {"painting.tif", true, "painting.tif"},
        {"", false, ""},             // cancelled
        {"painting.bmp", false, ""}, // a type the writers do not know: an alert
        {"bare", true, "bare.png"},  // no ending: the last photo's ending
    };
    for (const Case& c : cases)
    {
        const juce::String answer = c.answer[0] == 0 ? juce::String() : folder.getChildFile(c.answer).getFullPathName();
        // The files are counted before each case so that a refused or cancelled save is also
        // caught if it leaves a file under some other name.
        const int filesBefore = folder.getNumberOfChildFiles(juce::File::findFiles);
        const std::optional<bool> outcome = saveAnswering(answer);
        ASSERT_TRUE(outcome.has_value()) << c.answer;
        EXPECT_EQ(*outcome, c.written) << c.answer;
        if (c.file[0] != 0)
        {
            const juce::File written = folder.getChildFile(c.file);
            ASSERT_TRUE(written.existsAsFile()) << c.file;
            juce::String reason;
            // Reads the file back through the app's own loader, which shows that it can be opened
            // again, and then looks for shade 66 in it.
            SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(written, &reason);
            ASSERT_TRUE(image) << reason;
            EXPECT_EQ(image->width, 120);
            EXPECT_EQ(image->getRow(3)[3 * 4 + 3], 66) << "the painting, not the photo";
            EXPECT_EQ(app.getSettings()->getValue("ImagePath"), app.currentImageFile.getFullPathName())
                << "the photo's place stays the start of the next dialog";
        }
        else
        {
            EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), filesBefore) << c.answer;
        }
        // Closing the alerts in each round keeps one case's alert out of the next case's count.
        // Only the .bmp case may raise one; a cancel stays silent.
        const juce::StringArray alerts = shown.closeAlerts();
        EXPECT_EQ(alerts.size(), juce::String(c.answer).endsWith(".bmp") ? 1 : 0) << c.answer;
    }
}

// A full-size render that runs out of memory says why nothing is saved, and
// the window goes on painting the preview.
TEST_F(Dialogs, ASaveWithoutMemoryForThePaintingSaysThePhotoIsTooLarge)
{
    ASSERT_TRUE(app.loadImageFile(photo("photo.png", 120, 80), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    app.current()->outOfMemoryAtFullSize = true;
    const std::optional<bool> outcome = saveAnswering(folder.getChildFile("painting.png").getFullPathName());
    // The flag may be cleared here because saveAnswering returns after the save's outcome has
    // come, and the preview below has to be painted with memory available.
    app.current()->outOfMemoryAtFullSize = false;
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    EXPECT_FALSE(folder.getChildFile("painting.png").exists());
    const juce::StringArray alerts = shown.closeAlerts();
    // Exactly one alert: the failed render must not be followed by a second message about the file
    // that was not written.
    ASSERT_EQ(alerts.size(), 1) << alerts.joinIntoString("\n");
    EXPECT_TRUE(alerts[0].contains("The photo is too large to paint with the memory available.")) << alerts[0];

    app.current()->change(77);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    ASSERT_NE(app.imageView->getImage(), nullptr);
    EXPECT_EQ(app.imageView->getImage()->width, app.workingImage->width);
    EXPECT_EQ(app.imageView->getImage()->getRow(3)[3 * 4 + 3], 77) << "the preview is painted again";
}

TEST_F(Dialogs, OpenDialogLoadsAndACancelKeepsThePhoto)
{
    const juce::File first = photo("first.png", 90, 60);
    ASSERT_TRUE(app.loadImageFile(first, false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));

    SxFileChooser::setTestAnswer({});
    app.getPhoto();
    // The answer comes through the message queue.
    ASSERT_TRUE(handleMessagesPostedSoFar()) << "the cancelled dialog's answer never came";
    // These checks say something only after the answer was handled. Before that, the first photo
    // would be open in any case.
    EXPECT_EQ(app.currentImageFile, first);
    EXPECT_EQ(app.getSettings()->getValue("ImagePath"), first.getFullPathName());

    const juce::File second = photo("second.jpg", 70, 50);
    SxFileChooser::setTestAnswer(second.getFullPathName());
    app.getPhoto();
    ASSERT_TRUE(pumpUntil([&] { return app.currentImageFile == second; }));
    EXPECT_EQ(app.fullSizeImage->width, 70);
    EXPECT_EQ(app.getSettings()->getValue("ImagePath"), second.getFullPathName());
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
}

TEST_F(Dialogs, TheShownSaveDialogIsAsynchronousAndCancels)
{
    ASSERT_TRUE(app.loadImageFile(photo("photo.jpg", 60, 40), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    // With no answer set in advance, savePhoto shows the real dialog, which is what this test is
    // about.
    SxFileChooser::clearTestAnswer();
    std::optional<bool> outcome;
    app.savePhoto([&](bool written) { outcome = written; });
    ASSERT_TRUE(pumpUntil([] { return openDialog() != nullptr; }));
    juce::DialogWindow* dialog = openDialog();
    EXPECT_EQ(dialog->getName(), "Save Image Location");
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_FALSE(outcome.has_value()) << "the message loop runs while the dialog is up";
    dialog->exitModalState(0);
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    // The window is looked up afresh in each try. The pointer in dialog must not be used any more,
    // since the dialog may be gone by now.
    EXPECT_TRUE(pumpUntil([] { return openDialog() == nullptr; })) << "the dialog deletes itself";
}

TEST_F(Dialogs, TheShownOpenDialogStartsAtTheLastPhotoAndOpensOnADoubleClick)
{
    const juce::File first = photo("first.png", 90, 60);
    const juce::File second = photo("second.jpg", 70, 50);
    // If the two folders were the same, the check of the browser's root below could not tell which
    // of them the dialog had started in.
    ASSERT_NE(folder, juce::File::getCurrentWorkingDirectory());
    ASSERT_TRUE(app.loadImageFile(first, false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));

    SxFileChooser::clearTestAnswer();
    app.getPhoto();
    // Waits until the dialog is on screen as well, since the positions for the mouse events below
    // are taken from its components.
    ASSERT_TRUE(pumpUntil([] { return openDialog() != nullptr && openDialog()->isShowing(); }));
    juce::DialogWindow* dialog = openDialog();
    EXPECT_EQ(dialog->getName(), "Image Selection");
    // Searches the dialog's components level by level: the next one is taken from the front of the
    // array and its children are added at the end. The result is the file browser nearest to the
    // top, or null.
    auto* browser = [&]() -> juce::FileBrowserComponent*
    {
        juce::Array<juce::Component*> open{dialog};
        while (!open.isEmpty())
        {
            juce::Component* next = open.removeAndReturn(0);
            if (auto* found = dynamic_cast<juce::FileBrowserComponent*>(next))
                return found;
            open.addArray(next->getChildren());
        }
        return nullptr;
    }();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getRoot(), folder) << "the folder of \"ImagePath\", not the working folder";

    // The rows are the two photos by name; a double-click on the second opens it.
    auto* list = dynamic_cast<juce::FileListComponent*>(browser->getDisplayComponent());
    ASSERT_NE(list, nullptr);
    // The list is filled in the background after the dialog opens, so row 1 can't be relied on
    // until both rows are there.
    ASSERT_TRUE(pumpUntil([list] { return list->getModel()->getNumRows() == 2; }));
    const juce::Point<float> row = list->getRowPosition(1, true).getCentre().toFloat();
    juce::ComponentPeer* peer = list->getPeer();
    // The same point in two systems: the peer takes mouse events relative to its own component,
    // while the real pointer is moved in screen coordinates.
    const juce::Point<float> at = peer->getComponent().getLocalPoint(list, row);
    const juce::Point<int> screen = list->localPointToGlobal(row).roundToInt();
    moveRealPointer(screen.x, screen.y);
    // Press, release, press, release, 80 ms apart by their own time stamps: a
    // double-click however slowly the machine delivers them.
    const juce::int64 t = juce::Time::currentTimeMillis();
    const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier), up;
    const std::pair<juce::int64, juce::ModifierKeys> events[] = {{t, down}, {t + 10, up}, {t + 80, down}, {t + 90, up}};
    for (const auto& [time, mods] : events)
    {
        // The global modifier state is set to match each event, so code that asks for the current
        // buttons sees the same as code that reads the event.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
        pump(5);
    }
    ASSERT_TRUE(pumpUntil([&] { return app.currentImageFile == second; }));
    // No further wait is allowed here: the dialog must already be gone when the new photo is seen
    // to be open.
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(app.getSettings()->getValue("ImagePath"), second.getFullPathName());
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
}

// A photo handed in (as a second start hands it) while a render, a save or a
// dialog is running is opened only once it has ended: the render threads
// never see the images replaced under them, the save writes the painting of
// the photo it began with, and the controls are back afterwards.
TEST_F(Dialogs, APhotoHandedInWhileTheWindowIsBusyOpensAfterwards)
{
    const juce::File first = photo("first.png", 3000, 2000);
    const juce::File second = photo("second.png", 300, 200);
    const juce::File saved = folder.getChildFile("painting.png");
    struct Case
    {
        const char* name;
        std::function<void()> start; // makes the window busy
        std::function<void()> end;   // ends what a painter would end
        bool saves = false;          // the first photo's painting is written
    };
    // Shared by the two cases that save, and reset at the start of each round so that an earlier
    // result can't pass for a new one.
    std::optional<bool> outcome;
    // A dialog stays up until it is answered: the photo waits all that time,
    // while the window looks again and again whether it may open it.
    const auto closeDialog = [&]
    {
        // An ASSERT in one of these lambdas leaves only the lambda, and the test itself runs on
        // with the failure recorded.
        ASSERT_TRUE(letRunningTimersFire()) << "the window's timers never ran";
        EXPECT_EQ(app.currentImageFile, first) << "opened behind the dialog";
        openDialog()->exitModalState(0);
    };
    const Case cases[] = {
        {"a preview render", [&] { app.current()->change(30); }, [] {}},
        {"a full-size save",
         [&]
         {
             SxFileChooser::setTestAnswer(saved.getFullPathName());
             app.savePhoto([&](bool written) { outcome = written; });
         },
         [] {}, true},
        {"the open dialog",
         [&]
         {
             SxFileChooser::clearTestAnswer();
             app.getPhoto();
             ASSERT_TRUE(pumpUntil([] { return openDialog() != nullptr; }));
         },
         closeDialog},
        {"the save dialog",
         [&]
         {
             SxFileChooser::clearTestAnswer();
             app.savePhoto([&](bool written) { outcome = written; });
             ASSERT_TRUE(pumpUntil([] { return openDialog() != nullptr; }));
         },
         closeDialog},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The round before ended with the second photo open, so each one begins by loading the
        // first again and letting its render end.
        ASSERT_TRUE(app.loadImageFile(first, false));
        ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
        // Removes any painting left from before, so a file found at the end of a round was written
        // in that round.
        saved.deleteFile();
        outcome.reset();
        // Set after the loading render and before start(), so that the window is still rendering
        // when the second photo is handed in right afterwards.
        app.current()->delayMilliseconds = 400;
        c.start();
        CommandLine::openFileFromCommandLine(app, second.getFullPathName());
        // No messages are pumped between handing in the photo and this check, so it shows that the
        // call itself did not open it.
        EXPECT_EQ(app.currentImageFile, first) << "opened in the middle";
        EXPECT_EQ(app.fullSizeImage->width, 3000);
        c.end();
        // Waits for both: the photo being open is not enough, because its own render starts after
        // that and has to end before the controls are checked.
        ASSERT_TRUE(pumpUntil([&] { return app.currentImageFile == second && idle(app); }));
        app.current()->delayMilliseconds = 0;
        EXPECT_EQ(app.fullSizeImage->width, 300);
        // The second photo is smaller than the first but is enlarged to the same working width, so
        // it is fullSizeImage, 300 against 3000, that tells them apart.
        EXPECT_EQ(app.workingImage->width, 1501);
        if (c.saves)
        {
            ASSERT_TRUE(outcome.has_value()) << "the save never ended";
            ASSERT_TRUE(*outcome) << "the save failed: " << shown.closeAlerts().joinIntoString("\n");
            SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(saved);
            ASSERT_TRUE(painting);
            // The width shows whose painting was written: had the second photo replaced the first
            // during the save, it would be 300.
            EXPECT_EQ(painting->width, 3000) << "the painting of the first photo";
        }
        EXPECT_TRUE(app.controlsEnabled) << "the tabs and presets take clicks again";
        EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_TRUE(shown.closeAlerts().isEmpty());
    }
    EXPECT_EQ(app.current()->mostRendersAtOnce, 1);
}

// A render that ends while the save dialog is up (a change made during the
// full-size render is rendered as the dialog opens) leaves the controls off
// only until the dialog closes.
TEST_F(Dialogs, ControlsComeBackWhenTheSaveDialogClosesAfterARender)
{
    ASSERT_TRUE(app.loadImageFile(photo("photo.png", 2000, 1500), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    ShadeEffect& effect = *app.current();
    effect.delayMilliseconds = 400;
    SxFileChooser::clearTestAnswer();
    std::optional<bool> outcome;
    app.savePhoto([&](bool written) { outcome = written; });
    ASSERT_NE(app.activityWindow, nullptr);
    // Made while the full-size render runs, so its preview has to wait and falls into the time in
    // which the dialog is up.
    effect.change(90);
    ASSERT_TRUE(pumpUntil([] { return openDialog() != nullptr; }));
    // The preview render must end before the dialog is closed. Closing it sooner would test a
    // render that outlasts the dialog, which is another case.
    ASSERT_TRUE(pumpUntil([this] { return app.runningRenderThread == nullptr; }));
    effect.delayMilliseconds = 0;
    openDialog()->exitModalState(0);
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(app.controlsEnabled);
}
