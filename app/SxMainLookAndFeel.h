#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main component's look: the framework's version-2 look with the dark
// tooltips of the frame and an alert beep that sounds only while the main
// component allows it (no beep for clicks outside pop-over lists or while a
// second modal component is still open).
class SxMainLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void playAlertSound() override;

    // The framework's alert box, tied to the window it opens over (see WindowOwner.h).
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    // The size of a tip's window: its laid-out text plus 8 pixels each way.
    static juce::Point<int> getTooltipSize(const juce::String& tipText);

    // Counts the beeps that sounded, for checks of when the frame beeps.
    static int getAlertSoundCount();
};
