#include "widgets/core/SxFileChooser.h"

#include "widgets/core/WindowManagerGrabs.h"
#include "widgets/core/WindowOwner.h"

#include <memory>
#include <optional>
#include <utility>

namespace
{
const SxFileChooser::FileType allPhotos{"All", "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF"};
const SxFileChooser::FileType jpegPhotos{"JPG", "*.jpg;*.JPG;*.JPEG;*.jpeg"};
const SxFileChooser::FileType pngPhotos{"PNG", "*.png;*.PNG"};
const SxFileChooser::FileType tiffPhotos{"TIFF", "*.tiff;*.tif;*.TIFF"};

std::optional<juce::String>& testAnswer()
{
    static std::optional<juce::String> answer;
    return answer;
}

std::function<void()>& focusReturnHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<bool(const juce::KeyPress&)>& keysAfterAnswerHandler()
{
    static std::function<bool(const juce::KeyPress&)> handler;
    return handler;
}

// A key that reached a prompt or dialog that has answered (the X server had
// not handed the keys back yet): it is the window's, after the answer.
bool handOnAfterAnswer(const juce::KeyPress& key)
{
    return keysAfterAnswerHandler() && keysAfterAnswerHandler()(key);
}

// The answer of a dialog that is not shown, when there is one.
std::optional<juce::String> bypassAnswer()
{
    if (testAnswer().has_value())
        return testAnswer();
    const char* fromEnvironment = std::getenv("ZOV_CHOOSER_ANSWER");
    if (fromEnvironment != nullptr)
        return juce::String::fromUTF8(fromEnvironment);
    return std::nullopt;
}

// The patterns of a filter text: split at ";" and ",", quotes respected,
// trimmed, empty ones dropped.
juce::StringArray splitPatterns(const juce::String& filterPattern)
{
    juce::StringArray patterns;
    patterns.addTokens(filterPattern, ";,", "\"'");
    for (juce::String& pattern : patterns)
        pattern = pattern.trim().unquoted().trim();
    patterns.removeEmptyStrings();
    return patterns;
}

// The "already exists" prompt of a save. It answers within the key that
// answers it, as the dialog's name field does: a button clicks a turn of the
// message loop after its key, and the keys typed behind that key (Escape
// after the Return that kept the file, Ctrl+Z after Alt+R) would reach the
// prompt still up and be lost, rather than the dialog or the window that has
// the keys once it has answered. It leaves the screen as it answers.
class ReplacePrompt : public juce::AlertWindow, private juce::KeyListener
{
public:
    ReplacePrompt(const juce::String& message, std::function<void(bool replace)> onAnswer)
        : juce::AlertWindow("File already exists", message, juce::MessageBoxIconType::WarningIcon),
          answer(std::move(onAnswer))
    {
        // Return and Escape keep the file, as a desktop's save sheet does: a
        // painter pressing Return twice must not lose a photo. Replacing takes
        // a click on "Replace" or Alt+R.
        addButton("Replace", 1, juce::KeyPress('r', juce::ModifierKeys::altModifier, 0));
        addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey));
        addKeyListener(this);
        for (juce::Component* child : getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child))
            {
                buttons.add(button);
                // A focused button would click on Return itself, a turn later.
                button->addKeyListener(this);
                if (button->getButtonText() == "Replace")
                    // A focused button clicks on Return whatever its keys.
                    button->setWantsKeyboardFocus(false);
                else
                {
                    // The default answer stands out, as a desktop's default button does.
                    button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff2f6db5));
                    button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
                }
            }
    }

    ~ReplacePrompt() override
    {
        for (juce::Button* button : buttons)
            if (button != nullptr)
                button->removeKeyListener(this);
        removeKeyListener(this);
    }

    // The answer, once: from a key, from the window manager closing the
    // prompt, or from a click (through the modal state's end).
    void answerNow(bool replace)
    {
        if (std::exchange(hasAnswered, true))
            return;
        // Replace ends the dialog too, and the keys go back to the window
        // first: the prompt leaves the screen once they have, or it would
        // hand them to nothing. Cancel hands them back to the dialog as the
        // prompt ends.
        if (replace && answer)
            answer(true);
        exitModalState(replace ? 1 : 0);
        if (juce::Component* dialog = juce::Component::getCurrentlyModalComponent())
            giveKeysNowTo(*dialog);
        setVisible(false);
        if (!replace && answer)
            answer(false);
    }

    void userTriedToCloseWindow() override { answerNow(false); }
    using juce::AlertWindow::keyPressed;

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        if (hasAnswered)
            return false;
        for (juce::Button* button : buttons)
            if (button != nullptr && button->isRegisteredForShortcut(key))
            {
                answerNow(button->getCommandID() != 0);
                return true;
            }
        return false;
    }

    std::function<void(bool)> answer;
    juce::Array<juce::Component::SafePointer<juce::Button>> buttons;
    bool hasAnswered = false;
};

// The content of the dialog: the framework's file browser with the type box
// under it and the two buttons.
class ChooserContent : public juce::Component,
                       private WindowManagerGrabs::KeyKeeper,
                       private juce::FileBrowserListener,
                       private juce::FocusChangeListener,
                       private juce::ComponentListener,
                       private juce::Timer
{
public:
    ChooserContent(const SxFileChooser::Setup& dialogSetup, const juce::File& start, int browserFlags, bool isSave,
                   bool warn, const juce::File& photoInWindow)
        : setup(dialogSetup), saving(isSave), warnAboutOverwriting(warn), openPhoto(photoInWindow),
          browser(browserFlags, start, nullptr, nullptr), okButton(isSave ? "Save" : "Open"), cancelButton("Cancel")
    {
        addAndMakeVisible(browser);
        // A double-click on a file accepts the dialog as its button does.
        browser.addListener(this);
        for (juce::Component* child : browser.getChildren())
        {
            if (auto* box = dynamic_cast<juce::TextEditor*>(child))
                nameBox = box;
            if (auto* list = dynamic_cast<juce::FileListComponent*>(child))
                fileList = list;
        }
        // Return in the name field takes what was typed at once: the
        // browser's own handler only moves to a typed path's folder and
        // wants a second Return. A read-only field (several files) and a
        // folder dialog keep the browser's handling. With the keys in the
        // name field, Escape still cancels the dialog, as it did when the
        // window itself held them. Both are answered within the key (see
        // answersAtOnce).
        const bool choosesFiles = (browserFlags & juce::FileBrowserComponent::canSelectDirectories) == 0;
        takesTypedNames = nameBox != nullptr && choosesFiles && !nameBox->isReadOnly();
        if (nameBox != nullptr)
            nameBox->addKeyListener(&answerKeys);
        startsNameOnTyping = takesTypedNames && !isSave;
        // The browser puts the list's selection back into the field whenever
        // the field loses the keys. Only when the painter moves the keys to
        // another part of the dialog: the X server takes them from the whole
        // window now and then and gives them back, and what was typed stays.
        if (startsNameOnTyping && nameBox->onFocusLost)
            nameBox->onFocusLost = [this, showSelection = nameBox->onFocusLost]
            {
                juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                if (focused != nullptr && focused != nameBox && isParentOf(focused))
                    showSelection();
            };
        // The dialog window takes the keys itself when it opens (and gives
        // them to nothing inside); a save starts in the name field, an open
        // in the list, as a desktop's dialogs do.
        firstFocus = saving ? static_cast<juce::Component*>(nameBox) : static_cast<juce::Component*>(fileList);
        if (nameBox != nullptr)
        {
            offeredName = nameBox->getText();
            // The field would select all of its text each time the window
            // gets the keys back, and the next key would wipe what was typed.
            if (saving)
                nameBox->setSelectAllWhenFocused(false);
            // Ready for typing from the start, before the keys have reached
            // the field: a name typed at once replaces the offered one.
            showOfferedNameForTyping();
        }
        // The list would choose the offered file once its folder has been
        // read, a moment after the dialog opens, and put its name back into
        // the field over a name typed meanwhile. A save's name is the field's:
        // the list chooses nothing until the painter picks a file in it.
        if (saving && takesTypedNames && fileList != nullptr)
            fileList->setSelectedFile({});
        juce::Desktop::getInstance().addFocusChangeListener(this);
        // A click into the dialog puts the keys where the painter wants them:
        // what is typed next outside the name field starts it afresh.
        if (startsNameOnTyping)
            addMouseListener(this, true);
        if ((browserFlags & juce::FileBrowserComponent::canSelectDirectories) == 0)
        {
            for (size_t i = 0; i < setup.types.size(); ++i)
                typeBox.addItem(setup.types[i].name, int(i) + 1);
            typeBox.onChange = [this]
            {
                applyType();
                if (saving)
                    giveNameTheTypesExtension();
            };
            typeBox.setSelectedId(setup.selectedType + 1, juce::dontSendNotification);
            addAndMakeVisible(typeBox);
            applyType();
        }
        addAndMakeVisible(okButton);
        addAndMakeVisible(cancelButton);
        // A save's button takes the typed name as Return does: a typed folder
        // is opened, not saved as a file named after it.
        okButton.onClick = [this]
        {
            if (saving && takesTypedNames)
                takeTypedName();
            else
                finish(true);
        };
        cancelButton.onClick = [this] { finish(false); };
        if (startsNameOnTyping)
            routeKeysOfParts(*this);
        setSize(640, 480);
    }

    ~ChooserContent() override
    {
        WindowManagerGrabs::removeKeyKeeper(*this);
        if (nameBox != nullptr)
            nameBox->removeKeyListener(&answerKeys);
        for (juce::Component* part : routedParts)
            if (part != nullptr)
                part->removeKeyListener(&keyRouter);
        if (keysWindow != nullptr)
            keysWindow->removeKeyListener(&keyRouter);
        if (shownIn != nullptr)
            shownIn->removeComponentListener(this);
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        browser.removeListener(this);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced(8);
        auto bottom = area.removeFromBottom(28);
        cancelButton.setBounds(bottom.removeFromRight(90));
        bottom.removeFromRight(8);
        okButton.setBounds(bottom.removeFromRight(90));
        bottom.removeFromRight(8);
        typeBox.setBounds(bottom);
        area.removeFromBottom(8);
        browser.setBounds(area);
    }

    juce::Array<juce::File> chosen;
    // Runs once the dialog has answered, within the key or click that
    // answered it: the dialog leaves the screen and the keys go back.
    std::function<void()> answered;

    // A name or path typed while the keys are elsewhere in an open dialog (the
    // list, where it starts) is meant for the name field, as in a desktop's
    // open dialog: the first character starts the field afresh and the keys
    // move there, so that one Return then opens what was typed. Arrows,
    // Return, Escape and Tab are no characters and keep their places.
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (!startsNameOnTyping || nameBox->hasKeyboardFocus(false) || !nameBox->isShowing() || !isNameCharacter(key))
            return false;
        typeIntoName(key.getTextCharacter());
        return true;
    }

    // The dialog's window routes the keys it gets for none of its parts, in
    // an open and a save dialog alike: a name typed while the X server has
    // taken the keys from the window for a moment would lose letters.
    void parentHierarchyChanged() override
    {
        juce::Component* top = getTopLevelComponent() != this ? getTopLevelComponent() : nullptr;
        if (top != shownIn.getComponent())
        {
            if (shownIn != nullptr)
                shownIn->removeComponentListener(this);
            shownIn = top;
            if (shownIn != nullptr)
                shownIn->addComponentListener(this);
        }
        juce::Component* window = takesTypedNames ? getTopLevelComponent() : nullptr;
        if (window == keysWindow.getComponent())
            return;
        if (keysWindow != nullptr)
            keysWindow->removeKeyListener(&keyRouter);
        keysWindow = window != this ? window : nullptr;
        if (keysWindow != nullptr)
            keysWindow->addKeyListener(&keyRouter);
    }

    // The part that has the keys, noted at once: the framework tells its
    // focus listeners a turn later, and a key can arrive before that with
    // the keys nowhere (the X server took them from the window for a moment).
    void focusOfChildComponentChanged(FocusChangeType) override
    {
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        const bool inTheDialog = focused != nullptr && isParentOf(focused);
        if (inTheDialog)
            lastFocus = focused;
        // An open dialog's field selects all of its text when it gets the keys,
        // for the next key to replace: only after the painter moved them to
        // another part of the dialog. When the X server takes them from the
        // whole window and gives them back, what was typed stays, caret and
        // all. Decided here, as the field loses the keys: its own focus-loss
        // callback comes a turn late, after the keys may be back.
        if (startsNameOnTyping && focused != nameBox)
            nameBox->setSelectAllWhenFocused(inTheDialog);
    }

    // Keys typed before the dialog was up, each handed over as the window
    // hands over a key typed now: to the part that has the keys or, with none
    // of them holding them yet, where the keys belong. A key that opens a
    // prompt over the dialog leaves the rest to the prompt, and one that
    // answers the dialog leaves them to the window that has the keys back,
    // as the X server would have.
    void typeAhead(const juce::Array<juce::KeyPress>& keys)
    {
        for (const juce::KeyPress& key : keys)
        {
            juce::Component* receiver = juce::Component::getCurrentlyModalComponent();
            if (receiver == nullptr)
                receiver = juce::Component::getCurrentlyFocusedComponent();
            // Not into the dialog once it has answered.
            if (receiver == nullptr || (receiver->getTopLevelComponent() == getTopLevelComponent() && hasAnswered))
                return;
            juce::ComponentPeer* peer = receiver->getPeer();
            if (peer == nullptr)
                return;
            peer->handleKeyPress(key);
        }
    }

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (event.eventComponent != nameBox && !nameBox->isParentOf(event.eventComponent))
            typingName = false;
    }

private:
    static bool isNameCharacter(const juce::KeyPress& key)
    {
        const juce::juce_wchar character = key.getTextCharacter();
        const juce::ModifierKeys modifiers = key.getModifiers();
        // A space is left to the list, where a desktop's dialog selects with it.
        return character > ' ' && character != 0x7f && !modifiers.isCommandDown() && !modifiers.isCtrlDown() &&
               !modifiers.isAltDown();
    }

    // A character typed with the keys outside the name field. The field takes
    // it at once, whether or not the keys have reached it yet: the X server
    // hands the keys over to the field's window after the fact, and a fast
    // typist's next keys are already on their way by then. The first one
    // starts the field afresh, the ones after it follow at its end. Typed as
    // the field types (not with setText, whose deferred echo of the text it
    // set would wipe the keys that arrive before the next turn of the
    // message loop).
    void typeIntoName(juce::juce_wchar character)
    {
        if (!typingName)
            nameBox->selectAll();
        else
            nameBox->moveCaretToEnd();
        typingName = true;
        nameBox->insertTextAtCaret(juce::String::charToString(character));
        nameBox->moveCaretToEnd();
        // Taking the keys from the list, the field would select what was just
        // typed, and the next key would wipe it.
        nameBox->setSelectAllWhenFocused(false);
        lastFocus = nameBox;
        nameBox->grabKeyboardFocus();
    }

    void routeKeysOfParts(juce::Component& parent)
    {
        for (juce::Component* child : parent.getChildren())
        {
            if (child == nameBox)
                continue;
            if (child->getWantsKeyboardFocus())
            {
                child->addKeyListener(&keyRouter);
                routedParts.add(child);
            }
            routeKeysOfParts(*child);
        }
    }

    // Where the keys belong now: the name field while a name is typed into it,
    // else the part that had them last, else the one the dialog starts in.
    juce::Component* keysTarget() const
    {
        if (typingName && nameBox != nullptr && nameBox->isShowing())
            return nameBox;
        if (lastFocus != nullptr && lastFocus->isShowing())
            return lastFocus.getComponent();
        return firstFocus != nullptr && firstFocus->isShowing() ? firstFocus : nullptr;
    }

    // Routes the keys of a hand-over, in the order typed. The X server gives
    // the dialog's window the keys some time after it is asked to (when the
    // dialog opens, after the first character typed from outside the field,
    // and whenever a window manager or the main window hands them round):
    // meanwhile keys reach the window with none of its parts holding them,
    // or the part that held them before the field. Watching the window and
    // every part that can hold the keys, the router sends each such key where
    // the keys belong.
    struct KeyRouter : juce::KeyListener
    {
        explicit KeyRouter(ChooserContent& content) : owner(content) {}

        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override
        {
            if (owner.keepBehindWindowManager(key))
                return true;
            if (owner.hasAnswered)
                return handOnAfterAnswer(key);
            if (origin != owner.keysWindow.getComponent())
            {
                // A part that had the keys before the field: typing goes on there.
                if (!owner.typingName || owner.nameBox->hasKeyboardFocus(false) || !owner.nameBox->isShowing())
                    return false;
                return dispatch(key, owner.nameBox, origin->getTopLevelComponent());
            }
            juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused != nullptr && owner.isParentOf(focused))
            {
                // Offered to the parts already; Tab moves the keys on.
                if (key.isKeyCode(juce::KeyPress::tabKey))
                    owner.typingName = false;
                return false;
            }
            // With no part holding the keys the framework has nowhere to move
            // them from: Tab moves them on from where they belong.
            juce::Component* target = owner.keysTarget();
            if (key.isKeyCode(juce::KeyPress::tabKey) && target != nullptr)
            {
                owner.typingName = false;
                target->grabKeyboardFocus();
                target->moveKeyboardFocusToSibling(!key.getModifiers().isShiftDown());
                return true;
            }
            return dispatch(key, target, origin);
        }

        // As the window hands a key to the part that has the keys and on to its parents.
        bool dispatch(const juce::KeyPress& key, juce::Component* target, juce::Component* window)
        {
            if (target == owner.nameBox && owner.answersAtOnce(key))
                return true;
            for (juce::Component* c = target; c != nullptr && c != window; c = c->getParentComponent())
                if (c->keyPressed(key))
                    return true;
            return false;
        }

        ChooserContent& owner;
    };

    // A key typed right behind a window manager's shortcut (Alt+F4) waits
    // until the shortcut's outcome is known: when it closes the dialog, the
    // key is the window's, after the answer; otherwise it is typed into the
    // dialog as it was meant, a moment late. The window manager's close
    // request comes after the keys came back, and can come after the keys
    // typed behind it.
    bool keepBehindWindowManager(const juce::KeyPress& key)
    {
        if (hasAnswered || typingKeptKeys)
            return false;
        if (keptBehindWindowManager.isEmpty())
        {
            const int since = WindowManagerGrabs::millisecondsSinceKeysCameBack(*this);
            if (since < 0 || since > keysBehindShortcutMs)
                return false;
            startTimer(shortcutOutcomeWaitMs);
            WindowManagerGrabs::addKeyKeeper(*this);
        }
        keptBehindWindowManager.add(key);
        return true;
    }

    // The window manager's shortcut did not close the dialog: the kept keys
    // are the dialog's.
    void timerCallback() override { typeKeptKeys(); }

    // A click comes after the kept keys: the dialog is still up, and they are
    // typed into it as meant before the click acts (Save takes the name typed).
    void letKeysGoBeforeMousePress() override { typeKeptKeys(); }

    void typeKeptKeys()
    {
        stopTimer();
        WindowManagerGrabs::removeKeyKeeper(*this);
        const juce::Array<juce::KeyPress> keys = std::exchange(keptBehindWindowManager, {});
        const juce::ScopedValueSetter<bool> typing(typingKeptKeys, true);
        // The keys behind one that answers the dialog are the window's.
        for (const juce::KeyPress& key : keys)
            if (hasAnswered)
                handOnAfterAnswer(key);
            else
                typeAhead({key});
    }

    // The dialog has answered: the keys kept behind a shortcut are the window's.
    void handOnKeptKeys()
    {
        stopTimer();
        WindowManagerGrabs::removeKeyKeeper(*this);
        for (const juce::KeyPress& key : std::exchange(keptBehindWindowManager, {}))
            handOnAfterAnswer(key);
    }

    // Return and Escape in the name field answer the dialog within the key.
    // The field acts on them a turn of the message loop later, and the keys
    // typed behind them (a fast typist's, or those kept while the dialog was
    // coming) would go into the field first, into the name to be saved or
    // opened, rather than to the window once the dialog has gone.
    bool answersAtOnce(const juce::KeyPress& key)
    {
        if (key.isKeyCode(juce::KeyPress::escapeKey))
        {
            finish(false);
            return true;
        }
        if (takesTypedNames && key == juce::KeyPress::returnKey)
        {
            takeTypedName();
            return true;
        }
        return false;
    }

    struct AnswerKeys : juce::KeyListener
    {
        explicit AnswerKeys(ChooserContent& content) : owner(content) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            return owner.keepBehindWindowManager(key) || owner.answersAtOnce(key);
        }
        ChooserContent& owner;
    };

    void applyType()
    {
        const int index = typeBox.getSelectedId() - 1;
        if (index < 0 || index >= int(setup.types.size()))
            return;
        filter = std::make_unique<juce::WildcardFileFilter>(setup.types[size_t(index)].patterns, "*",
                                                            setup.types[size_t(index)].name);
        browser.setFileFilter(filter.get());
    }

    // The keys reach the dialog's window, not a part of it: pass them on.
    // The name field, while it holds the name the dialog offered, has the
    // name without its ending selected whenever it gets the keys, so that
    // typing replaces the name and keeps the type.
    void globalFocusChanged(juce::Component* focused) override
    {
        if (focused == nullptr || firstFocus == nullptr || !firstFocus->isShowing())
            return;
        // A window behind the dialog can get the keys back from the X server
        // while the dialog is up (nothing there would use them): fetch them.
        const bool stolen = focused->isCurrentlyBlockedByAnotherModalComponent() &&
                            juce::Component::getCurrentlyModalComponent() == getTopLevelComponent();
        if (focused == getTopLevelComponent() || stolen)
        {
            // Back to where the painter was, else the part the dialog starts in.
            juce::Component* target =
                lastFocus != nullptr && lastFocus->isShowing() ? lastFocus.getComponent() : firstFocus;
            target->grabKeyboardFocus();
            return;
        }
        // While a name is typed, a part of the dialog gets the keys back only
        // because it had them before the field (the window gives its last
        // focused part the keys when the X server returns them); a click or
        // Tab has ended the typing first.
        if (typingName && focused != nameBox && isParentOf(focused) && nameBox->isShowing())
        {
            nameBox->grabKeyboardFocus();
            return;
        }
        if (isParentOf(focused))
            lastFocus = focused;
        // A selection the painter made (Ctrl+A) stays: the framework tells of
        // the keys' arrival a turn late, and the X server hands them back to
        // the window now and then, both after the painter went on.
        if (focused == nameBox)
            showOfferedNameForTyping();
    }

    // A save's name field, while it holds the name the dialog offered and
    // nothing in it is selected, gets that name without its ending selected.
    void showOfferedNameForTyping()
    {
        if (nameBox == nullptr || !saving || nameBox->getText() != offeredName ||
            !nameBox->getHighlightedRegion().isEmpty())
            return;
        const int dot = offeredName.lastIndexOfChar('.');
        nameBox->setHighlightedRegion({0, dot > 0 ? dot : offeredName.length()});
    }

    // Return in the name field: a folder (typed alone or as a path) is
    // opened in the browser; a file name or a path to a file is saved or
    // opened at once (a save onto an existing file asks first).
    void takeTypedName()
    {
        const juce::String typed = nameBox->getText();
        if (typed.trim().isEmpty())
            return;
        const juce::File target = browser.getRoot().getChildFile(typed);
        if (target.isDirectory())
        {
            browser.setRoot(target);
            // Emptied as a key would empty it: setText echoes its text back a
            // turn later, over the keys typed after Return.
            nameBox->selectAll();
            nameBox->insertTextAtCaret({});
            return;
        }
        const juce::File folder = target.getParentDirectory();
        // A path into a folder that is not there names no file to open; a
        // save is answered with it, and the painter hears that the folder is
        // not there.
        if (typed.endsWithChar(juce::File::getSeparatorChar()))
        {
            // The folder alone: a save names the file in it as offered.
            if (saving)
                finish(true, target.getChildFile(offeredName.isNotEmpty() ? offeredName : juce::String("painting")));
            return;
        }
        if (!folder.isDirectory())
        {
            if (saving)
                finish(true, target);
            return;
        }
        if (folder != browser.getRoot())
            browser.setRoot(folder);
        // The field shows the bare name, should the painter come back to it.
        if (typed != target.getFileName())
            browser.setFileName(target.getFileName());
        if (!saving && !target.existsAsFile())
            return;
        finish(true, target);
    }

    void selectionChanged() override {}
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void browserRootChanged(const juce::File&) override {}
    void fileDoubleClicked(const juce::File& file) override
    {
        // Folders were opened by the browser itself; a file name typed into
        // a save dialog need not exist yet.
        if (!file.isDirectory())
            finish(true, file);
    }

    // A save dialog's name follows the chosen type: "photo.jpg" becomes
    // "photo.png" when PNG is picked. A name that already has one of the
    // type's endings ("photo.tif" for TIFF) and an empty name stay.
    void giveNameTheTypesExtension()
    {
        const int index = typeBox.getSelectedId() - 1;
        if (index < 0 || index >= int(setup.types.size()))
            return;
        const juce::File current = browser.getSelectedFile(0);
        const juce::String name = current == browser.getRoot() ? juce::String() : current.getFileName();
        if (name.isEmpty())
            return;
        for (const juce::String& pattern : juce::StringArray::fromTokens(setup.types[size_t(index)].patterns, ";", {}))
            if (name.matchesWildcard(pattern, true))
                return;
        const juce::String extension = selectedTypesExtension();
        if (extension.isEmpty())
            return;
        const int dot = name.lastIndexOfChar('.');
        browser.setFileName((dot > 0 ? name.substring(0, dot) : name) + "." + extension);
    }

    // The ending of the selected type's first pattern ("png" for PNG); empty
    // for a type without a fixed one ("*.*").
    juce::String selectedTypesExtension() const
    {
        const int index = typeBox.getSelectedId() - 1;
        if (index < 0 || index >= int(setup.types.size()))
            return {};
        const juce::String first = setup.types[size_t(index)].patterns.upToFirstOccurrenceOf(";", false, false);
        const juce::String extension = first.fromFirstOccurrenceOf(".", false, false);
        return extension.containsAnyOf("*?") ? juce::String() : extension;
    }

    // `only`: the one file a double-click or Return named, else the selection.
    void finish(bool accepted, const juce::File& only = {})
    {
        if (accepted)
        {
            chosen.clear();
            if (only != juce::File())
                chosen.add(only);
            else
                for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
                    chosen.add(browser.getSelectedFile(i));
            // A name typed without an ending gets the one of the type shown.
            if (saving && chosen.size() == 1 && chosen[0].getFileExtension().isEmpty())
            {
                const juce::String extension = selectedTypesExtension();
                chosen.set(0, chosen[0].withFileExtension(extension.isNotEmpty() ? extension : setup.defaultExtension));
            }
            if (saving && warnAboutOverwriting && chosen.size() == 1 && chosen[0].existsAsFile())
            {
                askBeforeReplacing(chosen[0]);
                return;
            }
        }
        close(accepted);
    }

    // Asked without a nested loop; answered within the key that answers it.
    void askBeforeReplacing(const juce::File& file)
    {
        const bool isOpenPhoto = openPhoto != juce::File() && file == openPhoto;
        const juce::String message =
            isOpenPhoto ? "\"" + file.getFileName() +
                              "\" is the photo open in this window. Replacing it writes the painting over the photo "
                              "itself, and the photo is lost. Do you want to replace it?"
                        : "\"" + file.getFileName() + "\" already exists. Do you want to replace it?";
        juce::Component::SafePointer<ChooserContent> self(this);
        auto* prompt = new ReplacePrompt(message,
                                         [self](bool replace)
                                         {
                                             if (self == nullptr)
                                                 return;
                                             if (replace)
                                             {
                                                 self->close(true);
                                                 return;
                                             }
                                             self->chosen.clear();
                                             // The keys go back to the dialog, where
                                             // the painter left them.
                                             if (self->lastFocus != nullptr && self->lastFocus->isShowing())
                                                 self->lastFocus->grabKeyboardFocus();
                                         });
        tieToOwnerWindow(*prompt);
        juce::Component::SafePointer<ReplacePrompt> shownPrompt(prompt);
        prompt->enterModalState(true,
                                juce::ModalCallbackFunction::create(
                                    [shownPrompt](int replace)
                                    {
                                        if (shownPrompt != nullptr)
                                            shownPrompt->answerNow(replace != 0);
                                    }),
                                true);
    }

    // The window manager closed the dialog (Alt+F4) or Escape reached its
    // window: the dialog answers "cancel" as it goes, not a turn later, and
    // the keys typed behind the closing key go to the window that has the
    // keys back, not into the hidden dialog's name field.
    void componentVisibilityChanged(juce::Component& component) override
    {
        if (&component != shownIn.getComponent() || component.isVisible() || hasAnswered)
            return;
        hasAnswered = true;
        chosen.clear();
        // Hiding ends the modal state too; whichever hears of it first.
        component.exitModalState(0);
        if (answered)
            answered();
        handOnKeptKeys();
    }

    void close(bool accepted)
    {
        auto* window = findParentComponentOfClass<juce::DialogWindow>();
        if (window == nullptr || !window->isCurrentlyModal(false))
            return;
        hasAnswered = true;
        window->exitModalState(accepted ? 1 : 0);
        if (answered)
            answered();
        handOnKeptKeys();
    }

    SxFileChooser::Setup setup;
    bool saving;
    bool warnAboutOverwriting;
    juce::File openPhoto;
    // Before the browser, so that it outlives it: the browser's folder thread
    // asks the filter about files until the browser is gone.
    std::unique_ptr<juce::WildcardFileFilter> filter;
    juce::FileBrowserComponent browser;
    juce::ComboBox typeBox;
    juce::TextButton okButton, cancelButton;
    // Parts of the browser, found once.
    juce::TextEditor* nameBox = nullptr;
    juce::FileListComponent* fileList = nullptr;
    juce::Component* firstFocus = nullptr;
    // The name field takes typed names and paths (not a read-only field, not a folder dialog).
    bool takesTypedNames = false;
    // An open dialog: typing anywhere in it starts the name afresh.
    bool startsNameOnTyping = false;
    // A name is being typed into the field from outside it (see typeIntoName).
    bool typingName = false;
    juce::Component::SafePointer<juce::Component> lastFocus;
    KeyRouter keyRouter{*this};
    AnswerKeys answerKeys{*this};
    bool hasAnswered = false;
    // Keys typed behind a window manager's shortcut, and how long they wait.
    juce::Array<juce::KeyPress> keptBehindWindowManager;
    bool typingKeptKeys = false;
    static constexpr int keysBehindShortcutMs = 500;
    static constexpr int shortcutOutcomeWaitMs = 1000;
    juce::Component::SafePointer<juce::Component> keysWindow;
    // The dialog's window, watched for the window manager closing it.
    juce::Component::SafePointer<juce::Component> shownIn;
    juce::Array<juce::Component::SafePointer<juce::Component>> routedParts;
    juce::String offeredName;
};
} // namespace

SxFileChooser::Setup SxFileChooser::setupFor(bool isSaveDialog, const juce::File& startFile,
                                             const juce::String& pattern)
{
    Setup setup;
    if (isSaveDialog)
    {
        setup.types = {jpegPhotos, pngPhotos, tiffPhotos};
        const juce::String extension = startFile.getFileExtension().toLowerCase();
        if (extension == ".jpg" || extension == ".jpeg")
            setup.selectedType = 0;
        else if (extension == ".tiff" || extension == ".tif")
            setup.selectedType = 2;
        else
            setup.selectedType = 1;
    }
    else
    {
        setup.types = {allPhotos, jpegPhotos, pngPhotos, tiffPhotos};
        setup.selectedType = 0;
    }

    // Program files: the caller's pattern picks one fixed list (first match).
    const std::pair<const char*, FileType> special[] = {
        {"xqj", {"Project", "*.xqj"}},
        {"xqh", {"Project", "*.xqh"}},
        {"xqc", {"Color Palette", "*.xqc"}},
        {"xqwz", {"Project", "*.xqwz"}},
        {"binproj", {"Bin Project", "*.binproj"}},
        {"*.*", {"Anything", "*.*"}},
    };
    for (const auto& [needle, type] : special)
    {
        if (pattern.contains(needle))
        {
            setup.types = {type};
            setup.selectedType = 0;
            break;
        }
    }

    if (isSaveDialog)
    {
        const juce::StringArray patterns = splitPatterns(pattern);
        if (patterns.size() == 1 && patterns[0].removeCharacters("*.").isNotEmpty())
            setup.defaultExtension = patterns[0].fromFirstOccurrenceOf(".", false, false);
    }
    return setup;
}

SxFileChooser::SxFileChooser(const juce::String& dialogTitle, const juce::File& startFile, const juce::String& pattern)
    : title(dialogTitle), start(startFile), filterPattern(pattern)
{
}

juce::String SxFileChooser::choosePhotoToOpen()
{
    SxFileChooser chooser("Image Selection", juce::File(), "*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    if (!chooser.browseForFileToOpen())
        return {};
    return chooser.getResult().getFullPathName();
}

void SxFileChooser::setTestAnswer(const juce::String& path)
{
    testAnswer() = path;
}

void SxFileChooser::clearTestAnswer()
{
    testAnswer().reset();
}

bool SxFileChooser::browseForFileToOpen()
{
    return show(false, false, false, false);
}

bool SxFileChooser::browseForMultipleFilesToOpen()
{
    return show(false, false, true, false);
}

bool SxFileChooser::browseForFileToSave(bool warnAboutOverwriting)
{
    return show(true, false, false, warnAboutOverwriting);
}

bool SxFileChooser::browseForDirectory()
{
    return show(false, true, false, false);
}

namespace
{
// The dialog is a window of its own: when it goes, the keyboard focus would
// stay nowhere (and the window's shortcuts dead until a click), so it goes
// back to the component that had it, or to the window that was active.
struct FocusReturn
{
    juce::Component::SafePointer<juce::Component> component{juce::Component::getCurrentlyFocusedComponent()};
    juce::Component::SafePointer<juce::Component> window{juce::TopLevelWindow::getActiveTopLevelWindow()};

    void restore() const
    {
        if (focusReturnHandler())
        {
            focusReturnHandler()();
            return;
        }
        juce::Component* target = component != nullptr && component->isShowing() ? component.getComponent()
                                  : window != nullptr && window->isShowing()     ? window.getComponent()
                                                                                 : nullptr;
        // Keys another application has stay there.
        if (target == nullptr || anotherApplicationHasTheKeys())
            return;
        giveKeysNowTo(*target);
        target->getTopLevelComponent()->toFront(true);
        target->grabKeyboardFocus();
    }
};
} // namespace

void SxFileChooser::setFocusReturn(std::function<void()> handler)
{
    focusReturnHandler() = std::move(handler);
}

void SxFileChooser::setKeysAfterAnswer(std::function<bool(const juce::KeyPress&)> handler)
{
    keysAfterAnswerHandler() = std::move(handler);
}

bool SxFileChooser::show(bool isSave, bool selectsFolders, bool multiple, bool warnAboutOverwriting)
{
    results.clear();
    if (const std::optional<juce::String> answer = bypassAnswer())
    {
        if (answer->isNotEmpty() && *answer != "-")
            results.add(juce::File::getCurrentWorkingDirectory().getChildFile(*answer));
        return !results.isEmpty();
    }

    std::unique_ptr<juce::Component> content =
        makeDialogContent(isSave, selectsFolders, multiple, warnAboutOverwriting);
    auto* shown = static_cast<ChooserContent*>(content.get());
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.content.setNonOwned(shown);
    options.useNativeTitleBar = false;
    options.resizable = true;
    const FocusReturn focusReturn;
    juce::DialogWindow* dialog = options.create();
    tieToOwnerWindow(*dialog);
    bool left = false;
    shown->answered = [&]
    {
        if (std::exchange(left, true))
            return;
        // The keys first: the dialog leaving with them would hand them to nothing.
        focusReturn.restore();
        dialog->setVisible(false);
    };
    // Deleted by the modal state once it has ended.
    dialog->enterModalState(true, nullptr, true);
    const int code = dialog->runModalLoop();
    if (!left)
        focusReturn.restore();
    if (code == 1)
        results = shown->chosen;
    return !results.isEmpty();
}

std::unique_ptr<juce::Component> SxFileChooser::makeDialogContent(bool isSave, bool selectsFolders, bool multiple,
                                                                  bool warnAboutOverwriting) const
{
    const Setup setup = setupFor(isSave, start, filterPattern);
    int flags = selectsFolders
                    ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                    : (isSave ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
                          juce::FileBrowserComponent::canSelectFiles;
    if (multiple)
        flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    return std::make_unique<ChooserContent>(setup, start, flags, isSave, warnAboutOverwriting, openPhoto);
}

void SxFileChooser::launchAsync(Purpose purpose, bool warnAboutOverwriting,
                                std::function<void(const juce::Array<juce::File>&)> done)
{
    if (const std::optional<juce::String> answer = bypassAnswer())
    {
        juce::Array<juce::File> chosen;
        if (answer->isNotEmpty() && *answer != "-")
            chosen.add(juce::File::getCurrentWorkingDirectory().getChildFile(*answer));
        juce::MessageManager::callAsync([done, chosen] { done(chosen); });
        return;
    }

    const bool isSave = purpose == Purpose::saveFile;
    std::unique_ptr<juce::Component> content = makeDialogContent(
        isSave, purpose == Purpose::chooseFolder, purpose == Purpose::openFiles, isSave && warnAboutOverwriting);
    auto* shown = static_cast<ChooserContent*>(content.get());
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.content.setOwned(content.release());
    options.useNativeTitleBar = false;
    options.resizable = true;
    const FocusReturn focusReturn;
    // The window deletes itself (and the content) after the callbacks ran.
    juce::DialogWindow* dialog = options.create();
    tieToOwnerWindow(*dialog);
    dialog->enterModalState(true, nullptr, true);
    // Off the screen before the answer is acted on: opening a photo or
    // writing a painting takes a while, and the dialog would stand over the
    // window meanwhile. The keys go back at once, within the key that
    // answered: those typed behind it are the window's.
    const auto leave = [focusReturn, window = juce::Component::SafePointer<juce::Component>(dialog),
                        left = std::make_shared<bool>(false)]
    {
        if (std::exchange(*left, true))
            return;
        // The keys first: the dialog leaving with them would hand them to nothing.
        focusReturn.restore();
        if (window != nullptr)
            window->setVisible(false);
    };
    shown->answered = leave;
    // A dialog closed another way (by the window manager) leaves here.
    juce::ModalComponentManager::getInstance()->attachCallback(
        dialog, juce::ModalCallbackFunction::create(
                    [shown, done, leave](int code)
                    {
                        leave();
                        done(code == 1 ? shown->chosen : juce::Array<juce::File>());
                    }));
    if (!keysTypedAhead.isEmpty())
        shown->typeAhead(keysTypedAhead);
}
