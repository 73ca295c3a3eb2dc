// The open and save dialogs of the main window worked from the keyboard, as a
// painter works a desktop's dialogs: keys and clicks arrive through the
// windows' peers, the dialogs are the real ones the commands open.

#include "AppTestSupport.h"

#include "imaging/SxFileChooser.h"
#include "imaging/SxImageFiles.h"
#include "support/ComponentSearch.h"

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
        ASSERT_TRUE(pumpUntil([] { return topLevel<juce::AlertWindow>() == nullptr; }, 5000)) << "the prompt closed";
        pump(300);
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
        ASSERT_TRUE(name->hasKeyboardFocus(false));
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
            pump(100);
            ASSERT_EQ(topLevel<juce::DialogWindow>("Save Image Location"), dialog) << "a folder is opened, not saved";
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

// The open dialog starts with its list taking the keys: arrows and Return
// open a photo; a name or full path typed with the keys anywhere outside the
// name field (the first key moves them there and starts the field afresh)
// and one Return too; Tab still moves the keys and Escape cancels.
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
        EXPECT_TRUE(pumpUntil([list, rows] { return list->getModel()->getNumRows() == rows; }, 10000));
        EXPECT_TRUE(pumpUntil([list] { return list->hasKeyboardFocus(true); }, 5000)) << "the list has the keys";
        pump(300);
        EXPECT_TRUE(list->hasKeyboardFocus(true)) << focusedName();
        return list;
    };
    // Typed with the keys outside the name field: the text lands there whole,
    // the caret after it, and the keys stay there.
    const auto typeIntoTheName = [](juce::DialogWindow& dialog, const juce::String& text)
    {
        auto* name = findInside<juce::TextEditor>(dialog);
        ASSERT_NE(name, nullptr);
        ASSERT_FALSE(name->hasKeyboardFocus(false)) << "the keys were elsewhere before typing";
        type(dialog, text);
        EXPECT_TRUE(name->hasKeyboardFocus(false)) << focusedName();
        EXPECT_EQ(name->getText(), text);
        EXPECT_EQ(name->getCaretPosition(), text.length());
        EXPECT_TRUE(name->getHighlightedRegion().isEmpty());
    };
    // Down until the list has the file selected.
    const auto arrowDownTo = [](juce::DialogWindow& dialog, juce::FileListComponent& list, const juce::File& file)
    {
        for (int i = 0; i < 5 && list.getSelectedFile() != file; ++i)
            press(dialog, juce::KeyPress(juce::KeyPress::downKey));
        ASSERT_EQ(list.getSelectedFile(), file);
    };
    const juce::KeyPress escapeKey(juce::KeyPress::escapeKey);

    struct Case
    {
        const char* what;
        std::function<void(juce::DialogWindow&)> keys;
        juce::File opened; // none: the dialog was cancelled and the photo stays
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
             auto* typeBox = dynamic_cast<juce::ComboBox*>(juce::Component::getCurrentlyFocusedComponent());
             ASSERT_NE(typeBox, nullptr) << focusedName();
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
             pump(300);
             ASSERT_TRUE(name->hasKeyboardFocus(false)) << "the keys stay where the painter clicked";
             press(dialog, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
             type(dialog, far.getFullPathName());
             press(dialog, returnKey);
         },
         far},
        {"a full path typed at once and Return",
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
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::File before = app->currentImageFile;
        const juce::String pathBefore = app->getSettings()->getValue("ImagePath");
        juce::DialogWindow* dialog = dialogFromShortcut('o', "Image Selection");
        ASSERT_NE(dialog, nullptr);
        c.keys(*dialog);
        ASSERT_TRUE(pumpUntil([] { return topLevel<juce::DialogWindow>() == nullptr; }, 5000)) << "one key closed it";
        if (c.opened == juce::File())
        {
            pump(300);
            EXPECT_EQ(app->currentImageFile, before);
            EXPECT_EQ(app->getSettings()->getValue("ImagePath"), pathBefore);
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return app->currentImageFile == c.opened && idle(*app); }, 10000));
        EXPECT_EQ(app->getSettings()->getValue("ImagePath"), c.opened.getFullPathName());
    }
}
