// The open and save dialogs of the main window worked from the keyboard, as a
// painter works a desktop's dialogs: keys and clicks arrive through the
// windows' peers, the dialogs are the real ones the commands open.

#include "AppTestSupport.h"
#include "RunningProgram.h"

#include "imaging/SxImageFiles.h"
#include "support/ComponentSearch.h"
#include "support/ScreenPixels.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxFileChooser.h"

#include <string>
#include <vector>

using namespace AppTest;

namespace
{
template <class Kind> Kind* topLevel(const juce::String& name = {})
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* window = dynamic_cast<Kind*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (name.isEmpty() || window->getName() == name)
                return window;
    return nullptr;
}

// Clicks a field, as the painter gives it the keys, until it has them (a
// bare X server can hand the focus round once more as the dialog settles).
bool clickUntilFocused(juce::Component& field)
{
    return pumpUntil(
        [&]
        {
            if (!field.hasKeyboardFocus(false))
                clickCentre(field);
            return field.hasKeyboardFocus(false);
        },
        5000);
}

// A key as X hands it to the window that has the focus.
void press(juce::Component& window, const juce::KeyPress& key)
{
    juce::ComponentPeer* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(key);
    pump(10);
}

void type(juce::Component& window, const juce::String& text)
{
    for (const juce::juce_wchar c : text)
        press(window, juce::KeyPress(int(c), 0, c));
}

// Keys as a fast typist's arrive: back to back, all in one turn of the
// message loop, before anything they set off (a dialog opening, the keys
// moving to another part) has had a turn of its own.
void typeAtOnce(juce::Component& window, const juce::String& text, bool thenReturn)
{
    juce::ComponentPeer* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    for (const juce::juce_wchar c : text)
        peer->handleKeyPress(juce::KeyPress(int(c), 0, c));
    if (thenReturn)
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
}

// The component as it draws itself, into ZOV_SCREENSHOT_DIR when it is set.
void saveSnapshot(juce::Component& component, const juce::String& name)
{
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    const juce::File file = juce::File(folder).getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(component.createComponentSnapshot(component.getLocalBounds()), out);
}

juce::String focusedName()
{
    juce::Component* c = juce::Component::getCurrentlyFocusedComponent();
    return c == nullptr ? juce::String("nothing has the keys")
                        : "the keys are with " + juce::String(typeid(*c).name()) + " " + c->getName();
}

const juce::KeyPress returnKey(juce::KeyPress::returnKey);

struct FileDialogKeys : ::testing::Test
{
    BuiltWindow<ShadeAppComponent> shown{{1024, 672}};
    ShadeAppComponent* app = shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("dialog-keys");

    FileDialogKeys() { SxFileChooser::clearTestAnswer(); }
    ~FileDialogKeys() override
    {
        // What a failed test left open.
        while (auto* prompt = topLevel<juce::AlertWindow>())
            prompt->exitModalState(0), pump(20);
        while (auto* dialog = topLevel<juce::DialogWindow>())
            dialog->exitModalState(0), pump(20);
        pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000);
    }

    void openPhoto(const juce::File& file)
    {
        ASSERT_TRUE(app->loadImageFile(file, false));
        app->initialisationComplete();
        pumpUntil([this] { return !app->linkedAnimator.isAnimating() && !app->animator.isAnimating(); });
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
        app->current()->change(99);
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
    }

    // The command's key pressed in the main window; the dialog it opens, on screen.
    juce::DialogWindow* dialogFromShortcut(juce::juce_wchar letter, const juce::String& title)
    {
        pumpUntil(
            [this]
            {
                app->grabKeyboardFocus();
                return app->hasKeyboardFocus(true);
            },
            5000);
        press(shown.window, juce::KeyPress(int(letter), juce::ModifierKeys::commandModifier, 0));
        juce::DialogWindow* dialog = nullptr;
        pumpUntil([&] { return (dialog = topLevel<juce::DialogWindow>(title)) != nullptr && dialog->isShowing(); });
        return dialog;
    }
};

// Whether the painting of the shade effect (blue byte 99) stands in the file.
bool holdsThePainting(const juce::File& file)
{
    juce::String reason;
    SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(file, &reason);
    return image && std::abs(int(image->getRow(image->height / 2)[(image->width / 2) * 4 + 3]) - 99) < 8;
}
} // namespace

// Ctrl+S offers the open photo's own file; Return there and Return again in
// the "already exists" prompt wrote the painting over the photo. Return and
// Escape now keep the file and leave the dialog open; Alt+R replaces.
TEST_F(FileDialogKeys, ReturnTwiceOnTheOpenPhotoKeepsThePhoto)
{
    const juce::File mine = folder.getChildFile("mine.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(mine));
    juce::MemoryBlock original;
    ASSERT_TRUE(mine.loadFileAsData(original));
    openPhoto(mine);

    juce::DialogWindow* dialog = dialogFromShortcut('s', "Save Image Location");
    ASSERT_NE(dialog, nullptr);
    auto* name = findInside<juce::TextEditor>(*dialog);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), "mine.jpg");
    // A click in the name field, as the painter gives it the keys.
    ASSERT_TRUE(clickUntilFocused(*name));

    for (const juce::KeyPress& answer : {returnKey, juce::KeyPress(juce::KeyPress::escapeKey)})
    {
        SCOPED_TRACE(answer.getTextDescription());
        press(*dialog, returnKey);
        juce::AlertWindow* prompt = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (prompt = topLevel<juce::AlertWindow>()) != nullptr; }, 5000))
            << "Return in the name field asks before replacing";
        EXPECT_TRUE(prompt->getDescription().contains("the photo open in this window")) << prompt->getDescription();
        if (answer == returnKey)
        {
            pump(200);
            saveScreenshot("overwrite-prompt");
            saveSnapshot(*prompt, "overwrite-prompt-alone");
        }
        press(*prompt, answer);
        // Gone only after its answer was handled: a Replace would have closed the dialog by now.
        ASSERT_TRUE(pumpUntil([] { return topLevel<juce::AlertWindow>() == nullptr; }, 5000)) << "the prompt closed";
        juce::MemoryBlock now;
        ASSERT_TRUE(mine.loadFileAsData(now));
        EXPECT_TRUE(now == original) << "the photo on disk was replaced";
        ASSERT_EQ(topLevel<juce::DialogWindow>("Save Image Location"), dialog) << "the dialog stays open";
        EXPECT_TRUE(dialog->isCurrentlyModal());
        // The keys are back in the name field for the next try.
        ASSERT_TRUE(pumpUntil([&] { return name->hasKeyboardFocus(false); }, 5000)) << focusedName();
    }

    // The Replace button's own key does replace, and the window lives on.
    press(*dialog, returnKey);
    juce::AlertWindow* prompt = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (prompt = topLevel<juce::AlertWindow>()) != nullptr; }, 5000));
    press(*prompt, juce::KeyPress('r', juce::ModifierKeys::altModifier, 0));
    ASSERT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return idle(*app) && holdsThePainting(mine); }));
    EXPECT_TRUE(app->isShowing());
    EXPECT_EQ(app->currentImageFile, mine);
}

// With the keys in the name field, Escape still cancels the save dialog (the
// field took the key for itself and the dialog stayed up).
TEST_F(FileDialogKeys, EscapeInTheNameFieldCancelsTheSave)
{
    openPhoto(writePhoto(*gradientPhoto(120, 80), folder.getChildFile("photo.jpg")));
    juce::DialogWindow* dialog = dialogFromShortcut('s', "Save Image Location");
    ASSERT_NE(dialog, nullptr);
    auto* name = findInside<juce::TextEditor>(*dialog);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return name->hasKeyboardFocus(false); }, 5000));
    press(*dialog, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000)) << "Escape cancelled";
    ASSERT_TRUE(pumpUntil([&] { return idle(*app); }));
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 1) << "nothing written";
    EXPECT_TRUE(app->isShowing());
}

// The save dialog opens with the name field taking the keys and the name
// without its ending selected; one Return takes a typed name or path, and a
// typed folder is opened in the dialog instead.
TEST_F(FileDialogKeys, ATypedNameOrPathAndOneReturnSaves)
{
    openPhoto(writePhoto(*gradientPhoto(120, 80), folder.getChildFile("photo.jpg")));
    const juce::File elsewhere = folder.getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());

    struct Case
    {
        bool wholeField; // Ctrl+A first, else the selected name is typed over
        juce::String typed;
        juce::String then;  // typed after a first Return that opened a folder ("" = none)
        juce::File written; // the ending of a bare name is the type's
    };
    const Case cases[] = {
        {false, "painting", {}, folder.getChildFile("painting.jpg")},
        {true, elsewhere.getChildFile("far.png").getFullPathName(), {}, elsewhere.getChildFile("far.png")},
        {true, "elsewhere", "near.tif", elsewhere.getChildFile("near.tif")},
        {true, elsewhere.getFullPathName() + "/", "deep", elsewhere.getChildFile("deep.jpg")},
    };
    bool first = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        juce::DialogWindow* dialog = dialogFromShortcut('s', "Save Image Location");
        ASSERT_NE(dialog, nullptr);
        auto* name = findInside<juce::TextEditor>(*dialog);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return name->hasKeyboardFocus(false); }, 5000)) << "the name field has the keys";
        // A painter looks before typing: meanwhile the windows settle.
        pump(300);
        ASSERT_TRUE(pumpUntil([&] { return name->hasKeyboardFocus(false); }, 5000));
        EXPECT_EQ(name->getHighlightedText(), "photo");
        if (first)
        {
            saveScreenshot("save-dialog-opened");
            first = false;
        }
        if (c.wholeField)
            press(*dialog, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        type(*dialog, c.typed);
        press(*dialog, returnKey);
        if (c.then.isNotEmpty())
        {
            // Return is handled at once: a save would have ended the dialog's modal state.
            ASSERT_EQ(topLevel<juce::DialogWindow>("Save Image Location"), dialog);
            ASSERT_TRUE(dialog->isCurrentlyModal()) << "a folder is opened, not saved";
            EXPECT_EQ(findInside<juce::FileBrowserComponent>(*dialog)->getRoot(), elsewhere);
            EXPECT_TRUE(name->getText().isEmpty());
            type(*dialog, c.then);
            press(*dialog, returnKey);
        }
        ASSERT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000)) << "one Return saved";
        ASSERT_TRUE(pumpUntil([&] { return idle(*app) && c.written.existsAsFile(); }, 10000));
        EXPECT_TRUE(holdsThePainting(c.written));
    }
}

// Keys typed right after Ctrl+S, while the painting is made at full size and
// before the save dialog is up, are the painter's answer to the dialog: they
// reach it in order once it is up, Ctrl+A and Return included. Keys typed
// straight after the Return are not added to the name.
TEST_F(FileDialogKeys, KeysTypedBeforeTheSaveDialogIsUpReachIt)
{
    openPhoto(writePhoto(*gradientPhoto(120, 80), folder.getChildFile("photo.jpg")));
    const juce::File elsewhere = folder.getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    juce::Component& mainWindow = shown.window;

    struct Case
    {
        bool wholeField; // Ctrl+A first, else the offered name without its ending is typed over
        juce::String typed;
        juce::File written;
        juce::String after; // typed in the same turn as Return: the window's, not the name's
    };
    const Case cases[] = {
        {false, "typed over", folder.getChildFile("typed over.jpg"), {}},
        {true, elsewhere.getChildFile("My painting (1).png").getFullPathName(),
         elsewhere.getChildFile("My painting (1).png"), "xy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(pumpUntil(
            [this]
            {
                app->grabKeyboardFocus();
                return app->hasKeyboardFocus(true);
            },
            5000));
        juce::ComponentPeer* peer = mainWindow.getPeer();
        ASSERT_NE(peer, nullptr);
        // All in one turn of the message loop: the render has not even begun.
        peer->handleKeyPress(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0));
        ASSERT_TRUE(app->isFullResolutionRenderRunning()) << "Ctrl+S started the render";
        if (c.wholeField)
            peer->handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        ASSERT_NO_FATAL_FAILURE(typeAtOnce(mainWindow, c.typed, false));
        EXPECT_EQ(topLevel<juce::DialogWindow>(), nullptr) << "typed before the dialog was up";
        juce::DialogWindow* dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = topLevel<juce::DialogWindow>()) != nullptr; }, 20000));
        // The folder is read a moment after the dialog opens, and the list
        // then chooses the offered file: the typed name stays all the same.
        auto* list = findInside<juce::FileListComponent>(*dialog);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(pumpUntil([list] { return list->getModel()->getNumRows() > 0; }, 10000));
        ASSERT_TRUE(handleMessagesPostedSoFar());
        auto* name = findInside<juce::TextEditor>(*dialog);
        EXPECT_EQ(name->getText(), c.wholeField ? c.typed : c.written.getFileName());
        peer->handleKeyPress(returnKey);
        ASSERT_NO_FATAL_FAILURE(typeAtOnce(mainWindow, c.after, false));
        ASSERT_TRUE(pumpUntil([&] { return idle(*app) && c.written.existsAsFile(); }, 20000))
            << "the typed file was never written";
        EXPECT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000)) << "the dialog closed";
        EXPECT_TRUE(holdsThePainting(c.written));
    }
    EXPECT_EQ(folderListing(folder).joinIntoString(", "),
              "elsewhere, elsewhere/My painting (1).png, photo.jpg, typed over.jpg");
}

// The message of the alert the window shows over itself, or of the
// framework's box that stands in for it; closed once read. Empty: none.
juce::String answerAlert(GenericAppComponent& app)
{
    if (auto* alert = findInside<SxAlertComponent>(app))
    {
        const juce::String message = alert->getMessage();
        EXPECT_TRUE(pumpUntil([&] { return !alert->animator.isAnimating(alert); }));
        if (alert->getDoneButton() != nullptr)
            clickCentre(*alert->getDoneButton());
        return message;
    }
    if (auto* box = topLevel<juce::AlertWindow>())
    {
        const juce::String message = box->getDescription();
        box->exitModalState(0);
        return message;
    }
    return {};
}

// Return in the save dialog does what its Save button does, and the button
// what Return does: a path into a folder that is not there is answered and
// the painter hears that the folder is missing (Return did nothing and said
// nothing); a typed folder is opened, and an empty name saves nothing (the
// button wrote a file named after the folder beside it).
TEST_F(FileDialogKeys, ReturnAndTheSaveButtonTakeATypedPathAlike)
{
    openPhoto(writePhoto(*gradientPhoto(120, 80), folder.getChildFile("photo.jpg")));
    const juce::File elsewhere = folder.getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    const juce::File missing = folder.getChildFile("missing");

    struct Case
    {
        juce::String typed;
        bool button;        // the Save button, else Return
        juce::String alert; // what the alert says ("" = none: the dialog stays)
        juce::File root;    // where the dialog stays (none: wherever it was)
    };
    const Case cases[] = {
        {missing.getChildFile("far.png").getFullPathName(), false, "does not exist", {}},
        {missing.getChildFile("far.png").getFullPathName(), true, "does not exist", {}},
        {missing.getFullPathName() + "/", false, "does not exist", {}},
        {missing.getFullPathName() + "/", true, "does not exist", {}},
        {elsewhere.getFullPathName(), true, {}, elsewhere},
        {"", true, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed + (c.button ? " and Save" : " and Return"));
        juce::DialogWindow* dialog = dialogFromShortcut('s', "Save Image Location");
        ASSERT_NE(dialog, nullptr);
        auto* name = findInside<juce::TextEditor>(*dialog);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return name->hasKeyboardFocus(false); }, 5000));
        press(*dialog, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        press(*dialog, juce::KeyPress(juce::KeyPress::backspaceKey));
        type(*dialog, c.typed);
        if (c.button)
        {
            auto* save =
                findInside<juce::TextButton>(*dialog, [](juce::TextButton& b) { return b.getButtonText() == "Save"; });
            ASSERT_NE(save, nullptr);
            clickCentre(*save);
        }
        else
            press(*dialog, returnKey);
        if (c.alert.isEmpty())
        {
            EXPECT_TRUE(dialog->isCurrentlyModal()) << "the dialog stays";
            if (c.root != juce::File())
            {
                EXPECT_EQ(findInside<juce::FileBrowserComponent>(*dialog)->getRoot(), c.root);
            }
            dialog->exitModalState(0);
        }
        else
        {
            ASSERT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000)) << "answered";
            juce::String said;
            ASSERT_TRUE(pumpUntil([&] { return (said = answerAlert(*app)).isNotEmpty(); }, 10000)) << "no alert";
            EXPECT_TRUE(said.contains(c.alert)) << said;
        }
        ASSERT_TRUE(pumpUntil([&] { return idle(*app) && juce::Component::getNumCurrentlyModalComponents() == 0; }));
        EXPECT_EQ(folderListing(folder).joinIntoString(", "), "elsewhere, photo.jpg") << "nothing written";
    }
}

// Keys typed into the save dialog's name while the X server has taken the
// keys from the dialog's window for a moment (a window manager, a busy
// machine) reach the name all the same, in order: they arrive at the
// dialog's window with none of its parts holding them, or at the main
// window behind it. A selection the painter made (Ctrl+A) stays when the
// window gets the keys back.
TEST_F(FileDialogKeys, ANameTypedWhileTheSaveDialogLosesTheKeysIsKept)
{
    openPhoto(writePhoto(*gradientPhoto(120, 80), folder.getChildFile("photo.jpg")));
    const juce::File elsewhere = folder.getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    juce::Component& mainWindow = shown.window;
    const juce::String far = elsewhere.getChildFile("far.png").getFullPathName();
    const juce::String near = elsewhere.getChildFile("near.tif").getFullPathName();
    const juce::String deep = elsewhere.getChildFile("deep.png").getFullPathName();

    struct Case
    {
        const char* what;
        bool wholeField; // Ctrl+A first, else the selected name is typed over
        // Typed before the window loses the keys, meanwhile, and once it has them back.
        juce::String before, whileLost, after;
        bool atTheMainWindow; // where the keys arrive meanwhile, else at the dialog's window
        juce::File written;
    };
    const Case cases[] = {
        {"a path, halfway, at the dialog's window", true, far.substring(0, 20), far.substring(20), "", false,
         elsewhere.getChildFile("far.png")},
        {"a path, right after Ctrl+A, at the dialog's window", true, "", near, "", false,
         elsewhere.getChildFile("near.tif")},
        {"a path, the keys handed back right after Ctrl+A", true, "", "", deep, false,
         elsewhere.getChildFile("deep.png")},
        {"a name over the offered one, at the main window", false, "", "painting", "", true,
         folder.getChildFile("painting.jpg")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::DialogWindow* dialog = dialogFromShortcut('s', "Save Image Location");
        ASSERT_NE(dialog, nullptr);
        auto* name = findInside<juce::TextEditor>(*dialog);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return name->hasKeyboardFocus(false); }, 5000)) << "the name field has the keys";
        if (c.wholeField)
            press(*dialog, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        type(*dialog, c.before);
        dialog->getPeer()->handleFocusLoss();
        ASSERT_NO_FATAL_FAILURE(typeAtOnce(c.atTheMainWindow ? mainWindow : *dialog, c.whileLost, false));
        dialog->getPeer()->handleFocusGain();
        ASSERT_TRUE(handleMessagesPostedSoFar()) << "the window told of the keys' return";
        type(*dialog, c.after);
        const juce::String typed = c.before + c.whileLost + c.after;
        EXPECT_EQ(name->getText(), c.wholeField ? typed : c.written.getFileName());
        press(*dialog, returnKey);
        ASSERT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000)) << "one Return saved";
        ASSERT_TRUE(pumpUntil([&] { return idle(*app) && c.written.existsAsFile(); }, 10000));
        EXPECT_TRUE(holdsThePainting(c.written));
    }
}

// The open dialog starts with its list taking the keys: arrows and Return
// open a photo; a name or full path typed with the keys anywhere outside the
// name field (the first key moves them there and starts the field afresh)
// and one Return too; Tab still moves the keys and Escape cancels. Keys that
// arrive while the keys are being handed over (to the dialog's window when
// it opens, from the list to the field, or back from the main window) reach
// the field all the same, in order, each once.
TEST_F(FileDialogKeys, TheOpenDialogOpensFromTheKeyboard)
{
    const juce::File first = writePhoto(*gradientPhoto(90, 60), folder.getChildFile("a-first.png"));
    const juce::File second = writePhoto(*gradientPhoto(70, 50), folder.getChildFile("b-second.png"));
    const juce::File other = folder.getChildFile("other");
    ASSERT_TRUE(other.createDirectory());
    const juce::File far = writePhoto(*gradientPhoto(40, 30), other.getChildFile("far.jpg"));
    openPhoto(first);

    // The list of the dialog's folder, once it has its rows and the keys.
    const auto listWithTheKeys = [](juce::DialogWindow& dialog, int rows) -> juce::FileListComponent*
    {
        auto* list = findInside<juce::FileListComponent>(dialog);
        if (list == nullptr)
            return nullptr;
        // The rows are read on the browser's thread.
        EXPECT_TRUE(pumpUntil([list, rows] { return list->getModel()->getNumRows() == rows; }, 10000))
            << "the list never showed its " << rows << " rows";
        EXPECT_TRUE(pumpUntil([list] { return list->hasKeyboardFocus(true); }, 5000))
            << "the list never had the keys; " << focusedName();
        return list;
    };
    // Typed with the keys outside the name field: the text lands there whole,
    // the caret after it, and the keys follow.
    const auto typeIntoTheName = [](juce::DialogWindow& dialog, const juce::String& text)
    {
        auto* name = findInside<juce::TextEditor>(dialog);
        ASSERT_NE(name, nullptr);
        ASSERT_FALSE(name->hasKeyboardFocus(false)) << "the keys were elsewhere before typing";
        type(dialog, text);
        EXPECT_EQ(name->getText(), text);
        EXPECT_EQ(name->getCaretPosition(), text.length());
        EXPECT_TRUE(name->getHighlightedRegion().isEmpty());
        EXPECT_TRUE(pumpUntil([name] { return name->hasKeyboardFocus(false); }, 5000))
            << "the keys never reached the name field; " << focusedName();
    };
    // Down until the list has the file selected.
    const auto arrowDownTo = [](juce::DialogWindow& dialog, juce::FileListComponent& list, const juce::File& file)
    {
        for (int i = 0; i < 5 && list.getSelectedFile() != file; ++i)
            press(dialog, juce::KeyPress(juce::KeyPress::downKey));
        ASSERT_EQ(list.getSelectedFile(), file);
    };
    const juce::KeyPress escapeKey(juce::KeyPress::escapeKey);
    juce::Component& mainWindow = shown.window;

    struct Case
    {
        const char* what;
        std::function<void(juce::DialogWindow&)> keys;
        juce::File opened;           // none: the dialog was cancelled and the photo stays
        bool typedWithCtrlO = false; // the keys are typed with Ctrl+O itself, not once the dialog shows
    };
    const Case cases[] = {
        {"arrows and Return",
         [&](juce::DialogWindow& dialog)
         {
             // Rows: the folder and the two photos.
             auto* list = listWithTheKeys(dialog, 3);
             ASSERT_NE(list, nullptr);
             ASSERT_NO_FATAL_FAILURE(arrowDownTo(dialog, *list, second));
             press(dialog, juce::KeyPress(juce::KeyPress::upKey));
             EXPECT_NE(list->getSelectedFile(), second);
             press(dialog, juce::KeyPress(juce::KeyPress::downKey));
             ASSERT_EQ(list->getSelectedFile(), second);
             press(dialog, returnKey);
         },
         second},
        {"a name typed at once and Return",
         [&](juce::DialogWindow& dialog)
         {
             ASSERT_NE(listWithTheKeys(dialog, 3), nullptr);
             typeIntoTheName(dialog, first.getFileName());
             press(dialog, returnKey);
         },
         first},
        {"a name typed over the entry the arrows chose",
         [&](juce::DialogWindow& dialog)
         {
             auto* list = listWithTheKeys(dialog, 3);
             ASSERT_NE(list, nullptr);
             ASSERT_NO_FATAL_FAILURE(arrowDownTo(dialog, *list, first));
             ASSERT_EQ(findInside<juce::TextEditor>(dialog)->getText(), first.getFileName());
             typeIntoTheName(dialog, second.getFileName());
             press(dialog, returnKey);
         },
         second},
        {"Tab to the type box, then a name typed there",
         [&](juce::DialogWindow& dialog)
         {
             ASSERT_NE(listWithTheKeys(dialog, 3), nullptr);
             // From the list the keys go to the name field, then to the type box.
             for (int i = 0; i < 2; ++i)
                 press(dialog, juce::KeyPress(juce::KeyPress::tabKey));
             // (The X server may hand the window the keys meanwhile; it passes them back.)
             juce::ComboBox* typeBox = nullptr;
             ASSERT_TRUE(pumpUntil(
                 [&]
                 {
                     typeBox = dynamic_cast<juce::ComboBox*>(juce::Component::getCurrentlyFocusedComponent());
                     return typeBox != nullptr;
                 },
                 5000))
                 << focusedName();
             ASSERT_EQ(typeBox->getText(), "All");
             typeIntoTheName(dialog, first.getFileName());
             EXPECT_EQ(typeBox->getText(), "All");
             press(dialog, returnKey);
         },
         first},
        {"Escape in the list",
         [&](juce::DialogWindow& dialog)
         {
             ASSERT_NE(listWithTheKeys(dialog, 3), nullptr);
             press(dialog, escapeKey);
         },
         {}},
        {"Escape after typing",
         [&](juce::DialogWindow& dialog)
         {
             ASSERT_NE(listWithTheKeys(dialog, 3), nullptr);
             typeIntoTheName(dialog, "a-fi");
             press(dialog, escapeKey);
         },
         {}},
        {"a typed full path and Return",
         [&](juce::DialogWindow& dialog)
         {
             auto* name = findInside<juce::TextEditor>(dialog);
             ASSERT_NE(name, nullptr);
             ASSERT_TRUE(clickUntilFocused(*name));
             press(dialog, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
             type(dialog, far.getFullPathName());
             press(dialog, returnKey);
         },
         far},
        {"a full path typed into the clicked name field, the window losing the keys halfway",
         [&](juce::DialogWindow& dialog)
         {
             auto* name = findInside<juce::TextEditor>(dialog);
             ASSERT_NE(name, nullptr);
             ASSERT_TRUE(clickUntilFocused(*name));
             press(dialog, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
             const juce::String path = far.getFullPathName();
             type(dialog, path.substring(0, 4));
             // The X server takes the keys from the window and gives them back:
             // what was typed stays, not selected for the next key to replace.
             dialog.getPeer()->handleFocusLoss();
             dialog.getPeer()->handleFocusGain();
             ASSERT_TRUE(handleMessagesPostedSoFar());
             type(dialog, path.substring(4));
             EXPECT_EQ(name->getText(), path);
             press(dialog, returnKey);
         },
         far},
        {"a full path typed at once, the window taking the keys halfway",
         [&](juce::DialogWindow& dialog)
         {
             // The dialog is in the last photo's folder, which holds far.jpg alone.
             ASSERT_NE(listWithTheKeys(dialog, 1), nullptr);
             const juce::String path = first.getFullPathName();
             const int half = path.length() / 2;
             typeIntoTheName(dialog, path.substring(0, half));
             // Halfway the dialog's window takes the keys itself (the X server
             // hands them round) and passes them back: the text typed so far
             // must stay, not be selected for the next key to replace.
             dialog.grabKeyboardFocus();
             auto* name = findInside<juce::TextEditor>(dialog);
             ASSERT_TRUE(pumpUntil([name] { return name->hasKeyboardFocus(false); }, 5000)) << focusedName();
             type(dialog, path.substring(half));
             EXPECT_EQ(name->getText(), path);
             press(dialog, returnKey);
         },
         first},
        // Keys that come before the hand-over has finished.
        {"a name and Return typed in one go at the list",
         [&](juce::DialogWindow& dialog)
         {
             ASSERT_NE(listWithTheKeys(dialog, 3), nullptr);
             ASSERT_NO_FATAL_FAILURE(typeAtOnce(dialog, second.getFileName(), true));
         },
         second},
        {"Ctrl+O, a full path and Return typed in one go",
         [&](juce::DialogWindow&)
         {
             // The dialog opened within Ctrl+O; the keys after it arrive where
             // the keys were, the main window, before the dialog has them.
             ASSERT_NO_FATAL_FAILURE(typeAtOnce(mainWindow, second.getFullPathName(), true));
         },
         second, true},
        {"a name typed at once as the dialog's window takes the keys",
         [&](juce::DialogWindow& dialog)
         {
             ASSERT_NE(listWithTheKeys(dialog, 3), nullptr);
             // The window itself has the keys (as when the X server gives them
             // back to it) and hands them to its part only on its next turn.
             dialog.grabKeyboardFocus();
             ASSERT_NO_FATAL_FAILURE(typeAtOnce(dialog, first.getFileName(), true));
         },
         first},
        {"a name typed over the chosen entry, the window losing the keys halfway",
         [&](juce::DialogWindow& dialog)
         {
             auto* list = listWithTheKeys(dialog, 3);
             ASSERT_NE(list, nullptr);
             ASSERT_NO_FATAL_FAILURE(arrowDownTo(dialog, *list, first));
             const juce::String name = second.getFileName();
             typeIntoTheName(dialog, name.substring(0, 3));
             // The X server takes the keys from the window and gives them back:
             // the field keeps what was typed, not the entry the list shows.
             dialog.getPeer()->handleFocusLoss();
             ASSERT_NO_FATAL_FAILURE(typeAtOnce(mainWindow, name.substring(3, 6), false));
             dialog.getPeer()->handleFocusGain();
             type(dialog, name.substring(6));
             EXPECT_EQ(findInside<juce::TextEditor>(dialog)->getText(), name);
             press(dialog, returnKey);
         },
         second},
        {"a full path typed at once into the main window while the dialog's window lost the keys",
         [&](juce::DialogWindow& dialog)
         {
             ASSERT_NE(listWithTheKeys(dialog, 3), nullptr);
             // The X server took the keys from the dialog's window (a window
             // manager, a click): they arrive at the main window meanwhile.
             dialog.getPeer()->handleFocusLoss();
             ASSERT_NO_FATAL_FAILURE(typeAtOnce(mainWindow, far.getFullPathName(), true));
         },
         far},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::File before = app->currentImageFile;
        const juce::String pathBefore = app->getSettings()->getValue("ImagePath");
        juce::DialogWindow* dialog = nullptr;
        if (c.typedWithCtrlO)
        {
            ASSERT_TRUE(pumpUntil(
                [this]
                {
                    app->grabKeyboardFocus();
                    return app->hasKeyboardFocus(true);
                },
                5000));
            mainWindow.getPeer()->handleKeyPress(juce::KeyPress('o', juce::ModifierKeys::commandModifier, 0));
            dialog = topLevel<juce::DialogWindow>("Image Selection");
            ASSERT_NE(dialog, nullptr) << "Ctrl+O opened the dialog at once";
        }
        else
            dialog = dialogFromShortcut('o', "Image Selection");
        ASSERT_NE(dialog, nullptr);
        c.keys(*dialog);
        if (c.opened == juce::File())
        {
            // The dialog's answer is handled before its window goes.
            ASSERT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000))
                << "one key closed it";
            EXPECT_EQ(app->currentImageFile, before);
            EXPECT_EQ(app->arrivedPhoto, juce::File()) << "no photo is waiting to open";
            EXPECT_EQ(app->getSettings()->getValue("ImagePath"), pathBefore);
            continue;
        }
        // Each case runs even when one before it failed.
        if (!pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000))
        {
            auto* name = findInside<juce::TextEditor>(*dialog);
            ADD_FAILURE() << "the dialog stayed open with \"" << (name != nullptr ? name->getText() : juce::String())
                          << "\" in its name field";
            dialog->exitModalState(0);
            ASSERT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000));
            continue;
        }
        EXPECT_TRUE(pumpUntil([&] { return app->currentImageFile == c.opened && idle(*app); }, 10000))
            << "the photo never opened";
        EXPECT_EQ(app->getSettings()->getValue("ImagePath"), c.opened.getFullPathName());
    }
}

namespace
{
// xdotool with the arguments, bounded in time; what it printed.
juce::String xdotool(const juce::StringArray& arguments)
{
    return xdotoolWithin(20, arguments);
}

// Waits until the window has come to rest, so that it takes the keys, and
// puts the pointer over it, away from anything that reacts to it; false, with
// a screenshot of that name, when it never came to rest.
bool readyForKeys(const RunningProgram& program, const juce::String& shot)
{
    if (!program.waitUntilStill())
    {
        saveScreenshot(shot);
        return false;
    }
    xdotool({"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200)});
    return true;
}
} // namespace

// The real program, typed at through the X server as a person types: Ctrl+O
// and a full path straight after it, with no look at the dialog, then Return.
// The keys arrive while the dialog opens and while the keys move from its
// list to its name field; each reaches the field once, in order, and the
// photo opens (the window takes its name).
TEST(FileDialogKeysInTheProgram, CtrlOAndAPathTypedAtOnceOpenThePhoto)
{
    const juce::File folder = TestEnvironment::makeTempFolder("dialog-keys-program");
    const juce::File samples = TestEnvironment::sourceDir().getChildFile("samples");
    const juce::File start = folder.getChildFile("start.jpg");
    ASSERT_TRUE(samples.getChildFile("grace_hopper.jpg").copyFileTo(start));
    // A folder with a space and photos whose names hold capitals (typed with
    // Shift), digits and punctuation.
    const juce::File typedFolder = folder.getChildFile("typed photos");
    ASSERT_TRUE(typedFolder.createDirectory());
    struct Case
    {
        int millisecondsPerKey;
        juce::File photo;
    };
    std::vector<Case> cases;
    for (int round = 0; round < 2; ++round)
        for (const int delay : {20, 0})
        {
            const juce::File photo =
                typedFolder.getChildFile("Other-Photo_" + juce::String(round) + "." + juce::String(delay) + ".jpg");
            ASSERT_TRUE(start.copyFileTo(photo));
            cases.push_back({delay, photo});
        }

    const juce::File home = folder.getChildFile("home");
    RunningProgram program(home, start);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the program's window never showed or never came to rest";
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.millisecondsPerKey) + " ms a key, " + c.photo.getFileName());
        ++index;
        if (!readyForKeys(program, "dialog-keys-program-never-still-" + juce::String(index)))
            FAIL() << "the window never came to rest";
        // Ctrl+O and the path in one xdotool run, so that nothing waits
        // between the keys; Return straight after (xdotool types a line feed
        // as a key of its own, not as Return).
        xdotool({"key", "ctrl+o", "type", "--delay", juce::String(c.millisecondsPerKey), c.photo.getFullPathName()});
        xdotool({"key", "Return"});
        if (!comesAbout(60, 200, [&] { return program.title() == c.photo.getFileName(); }))
        {
            saveScreenshot("dialog-keys-program-not-opened-" + juce::String(index));
            // The next case starts from the main window.
            const juce::String dialogState =
                xdotool({"search", "--onlyvisible", "--name", "^Image Selection$"}).isEmpty() ? "closed" : "still open";
            xdotool({"key", "Escape"});
            ADD_FAILURE() << "the photo never opened; the window's title is \"" << program.title() << "\", the dialog "
                          << dialogState;
            continue;
        }
        EXPECT_TRUE(xdotool({"search", "--onlyvisible", "--name", "^Image Selection$"}).isEmpty())
            << "the dialog closed";
    }
    EXPECT_EQ(program.standardError(), juce::String());
}

// Ctrl+S first paints the photo at full size behind "Saving..." and only then
// opens the save dialog. A painter who types at once, Ctrl+A, a full path and
// Return, types into the dialog all the same: the keys typed while the
// painting is made reach the dialog once it is up, in order, and exactly the
// typed file is written; nothing lands beside the photo.
TEST(FileDialogKeysInTheProgram, CtrlSAndAPathTypedDuringTheRenderSaveThere)
{
    const juce::File folder = TestEnvironment::makeTempFolder("save-keys-program");
    // Large enough that its painting takes a while, so that the keys arrive
    // before the dialog does.
    const juce::File photos = folder.getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    const juce::File photo = writePhoto(*landscapeSampleOfSize(2400, 1600), photos.getChildFile("photo.jpg"));
    const juce::File out = folder.getChildFile("out");
    ASSERT_TRUE(out.createDirectory());

    struct Case
    {
        int millisecondsPerKey;
        juce::File painting;
    };
    std::vector<Case> cases;
    for (const int delay : {20, 0})
        cases.push_back({delay, out.getChildFile("My painting (" + juce::String(delay) + " ms).png")});

    RunningProgram program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the program's window never showed or never came to rest";
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.millisecondsPerKey) + " ms a key");
        ++index;
        if (!readyForKeys(program, "save-keys-program-never-still-" + juce::String(index)))
            FAIL() << "the window never came to rest";
        xdotool({"key", "ctrl+s", "key", "ctrl+a", "type", "--delay", juce::String(c.millisecondsPerKey),
                 c.painting.getFullPathName()});
        xdotool({"key", "Return"});
        const bool saved =
            comesAbout(120, 200,
                       [&]
                       {
                           return c.painting.existsAsFile() &&
                                  xdotool({"search", "--onlyvisible", "--name", "^Save Image Location$"}).isEmpty();
                       });
        if (!saved)
        {
            saveScreenshot("save-keys-program-not-saved-" + juce::String(index));
            xdotool({"key", "Escape"});
            ADD_FAILURE() << "the typed file was never written";
            continue;
        }
        if (index == 1)
            saveScreenshot("save-keys-program-saved");
    }
    // The painting, whole: the finished file is put in place in one step.
    for (const Case& c : cases)
    {
        SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(c.painting);
        EXPECT_TRUE(painting && painting->width == 2400 && painting->height == 1600) << c.painting.getFileName();
    }
    juce::StringArray written;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, true))
        if (!f.isAChildOf(folder.getChildFile("home")))
            written.add(f.getRelativePathFrom(folder));
    written.sort(false);
    EXPECT_EQ(written.joinIntoString(", "), "out/My painting (0 ms).png, out/My painting (20 ms).png, photos/photo.jpg")
        << "exactly the typed files are written";
    EXPECT_EQ(program.standardError(), juce::String());
}
