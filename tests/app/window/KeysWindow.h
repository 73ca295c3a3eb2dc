#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace AppTest
{
// A window of the program's that writes down each key press it gets.
class KeysWindow : public juce::Component, private juce::KeyListener
{
public:
    KeysWindow()
    {
        setWantsKeyboardFocus(true);
        addKeyListener(this);
        setBounds(40, 40, 200, 100);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
    }
    ~KeysWindow() override { removeKeyListener(this); }

    // The X window's id.
    unsigned long id() const
    {
        return (unsigned long)reinterpret_cast<juce::pointer_sized_uint>(getPeer()->getNativeHandle());
    }

    // The text of the presses so far; a press with no text as <its description>.
    juce::String got() const
    {
        juce::String text;
        for (const juce::KeyPress& key : typed)
            if (key.getTextCharacter() >= ' ' && !key.getModifiers().isCtrlDown() && !key.getModifiers().isAltDown())
                text << juce::String::charToString(key.getTextCharacter());
            else
                text << "<" << key.getTextDescription() << ">";
        return text;
    }

    juce::Array<juce::KeyPress> typed;

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        typed.add(key);
        return true;
    }
};
} // namespace AppTest
