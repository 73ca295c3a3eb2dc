#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Every open, save and folder dialog of the program. The type box shows the
// program's fixed lists (photos to open, photos to save, or one list picked
// by the caller's pattern) instead of the caller's pattern, preselects the
// type of the start file and proposes "png" as the extension of a save.
// The dialog is the framework's own file browser, so it looks the same on
// every desktop.
//
// Tests and scripts answer a dialog without showing it: a path handed in
// through setTestAnswer, or the environment variable ZOV_CHOOSER_ANSWER
// ("" or "-" answers cancel).
class SxFileChooser
{
public:
    struct FileType
    {
        juce::String name;
        juce::String patterns; // ";"-separated
    };

    // What a dialog shows: its type list, the entry selected at the start
    // (0-based) and the extension a typed name without one receives.
    struct Setup
    {
        std::vector<FileType> types;
        int selectedType = 0;
        juce::String defaultExtension = "png";
    };
    static Setup setupFor(bool isSaveDialog, const juce::File& start, const juce::String& filterPattern);

    SxFileChooser(const juce::String& title, const juce::File& start, const juce::String& filterPattern);

    // The photo open dialog ("Image Selection", the photo types, no start
    // folder); the chosen path, or empty when cancelled. The program installs
    // it as imaging's chooseImageFile.
    static juce::String choosePhotoToOpen();

    bool browseForFileToOpen();
    bool browseForMultipleFilesToOpen();
    bool browseForFileToSave(bool warnAboutOverwriting);
    bool browseForDirectory();

    // The same dialogs without a nested message loop, for callers inside a
    // message callback (where this framework can lose messages in a nested
    // loop): the dialog is shown and `done` receives the chosen files (none
    // when cancelled) on the message thread once it closes. An answer handed
    // in arrives through the message queue too, never inside this call.
    enum class Purpose
    {
        openFile,
        openFiles,
        saveFile,
        chooseFolder
    };
    void launchAsync(Purpose purpose, bool warnAboutOverwriting,
                     std::function<void(const juce::Array<juce::File>&)> done);

    // The photo open in the window, when there is one: a save onto it asks
    // in words that the photo itself would be lost, not an older file.
    void setOpenPhoto(const juce::File& photo) { openPhoto = photo; }

    // Keys typed for the dialog before it was up (while the work before it
    // ran): a dialog that is shown gets them once it is up, in order, as if
    // typed into it then; Ctrl+A, a path and Return save at once. The keys
    // after the one that answers the dialog go where the keys are then.
    void setKeysTypedAhead(juce::Array<juce::KeyPress> keys) { keysTypedAhead = std::move(keys); }

    juce::File getResult() const { return results.isEmpty() ? juce::File() : results.getFirst(); }
    const juce::Array<juce::File>& getResults() const { return results; }

    // Runs on the message thread whenever a shown dialog has answered, within
    // the key or click that answered it, and its answer is handed on in a
    // later turn of the message loop: the application gives the keyboard
    // focus back to its main component there (empty: the focus goes back to
    // where it was). Keys typed after the answering key reach that focus.
    static void setFocusReturn(std::function<void()> handler);
    // Takes the keys that still reach a dialog or its prompt once it has
    // answered (before the X server hands the keys back); true when taken.
    static void setKeysAfterAnswer(std::function<bool(const juce::KeyPress&)> handler);

    // Answers every following dialog with this path (empty: cancel) until
    // cleared with clearTestAnswer.
    static void setTestAnswer(const juce::String& path);
    static void clearTestAnswer();

private:
    bool show(bool isSave, bool selectsFolders, bool multiple, bool warnAboutOverwriting);
    std::unique_ptr<juce::Component> makeDialogContent(bool isSave, bool selectsFolders, bool multiple,
                                                       bool warnAboutOverwriting) const;

    juce::String title;
    juce::File start;
    juce::String filterPattern;
    juce::File openPhoto;
    juce::Array<juce::KeyPress> keysTypedAhead;
    juce::Array<juce::File> results;
};
