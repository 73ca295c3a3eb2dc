#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the framework's own windows that no look of ours reaches (the
// file dialogs, alert windows): the framework's standard look, except that
// the alert beep rings the desktop's bell instead of writing a BEL character
// to standard output.
class SxDefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void playAlertSound() override;

    // The framework's alert box, tied to the window it opens over (see WindowOwner.h).
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;

    // Makes it the process's default look, until uninstall.
    static void install();
    static void uninstall();
};
