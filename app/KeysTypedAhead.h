#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Keys typed for a dialog that opens only after some work (the save dialog
// after the full-size render). Installed as a key listener on the main
// component, it keeps, while it holds, every key press that reaches the
// window, in order, so that the dialog gets them once it is up, as if they
// had been typed into it; a painter need not wait for the dialog to type.
class KeysTypedAhead : public juce::KeyListener
{
public:
    // `passesOn`: keys that keep acting on the window meanwhile (quitting).
    explicit KeysTypedAhead(std::function<bool(const juce::KeyPress&)> passesOn);

    void hold();
    bool isHolding() const { return holding; }
    // The keys held so far; holding ends.
    juce::Array<juce::KeyPress> take();

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;

private:
    std::function<bool(const juce::KeyPress&)> passesOn;
    bool holding = false;
    juce::Array<juce::KeyPress> keys;
};
