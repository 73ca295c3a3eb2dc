#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Keys typed while the window works: a render behind its busy overlay, the
// full-size render of a save, a dialog's answer not yet acted on. Installed as
// a key listener on the main component, it keeps every key press that reaches
// the window meanwhile, in order, and hands them on once the work is over: to
// the dialog the work opens (the save dialog after the full-size render), as
// if typed into it, or else to the window once it is at rest, one a turn, as
// if typed then. A painter need not wait for the window to type, and no key
// acts on a window that is not ready for it or lands in a dialog that has
// already answered.
class KeysTypedAhead : public juce::KeyListener, private juce::AsyncUpdater
{
public:
    struct Window
    {
        // Whether the window works now.
        std::function<bool()> works;
        // Keys that keep acting on the window meanwhile (quitting).
        std::function<bool(const juce::KeyPress&)> passesOn;
        // Whether the key press reaching the window now repeats a key held
        // down (the X server's auto-repeat), not a press of its own.
        std::function<bool(const juce::KeyPress&)> repeats;
        // Hands a kept key to the window as the X server hands it a key typed
        // now; `repeat`: it repeated a held key when it was typed.
        std::function<void(const juce::KeyPress&, bool repeat)> replay;
    };

    explicit KeysTypedAhead(Window window);
    ~KeysTypedAhead() override;

    // The keys from now on, and those kept already, are for a dialog that
    // the work opens.
    void holdForDialog();
    // The keys kept so far, for the dialog now up; the keys typed from now on
    // are its own.
    juce::Array<juce::KeyPress> takeForDialog();
    // The work ended without its dialog: the keys kept for it were meant for
    // nothing else.
    void dialogNotOpened();
    // A dialog has answered; the answer is acted on in a later turn of the
    // message loop. The keys typed until then wait for it.
    void holdForAnswer();
    // Work may have ended: the kept keys act on the window once it is at rest.
    void workEnded();

    // Whether a key typed now is kept.
    bool isHolding() const;

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;

private:
    void handleAsyncUpdate() override;

    struct Kept
    {
        juce::KeyPress key;
        bool repeat = false;
    };

    Window window;
    juce::Array<Kept> keys;
    bool forDialog = false;
    int answersPending = 0;
    // The kept keys are being handed to the window, and it has stayed at rest.
    bool replaying = false;
    // The key being handed to the window: it passes here.
    const juce::KeyPress* replayed = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE(KeysTypedAhead)
};
