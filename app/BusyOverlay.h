#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The busy overlay over the image view: a dark rounded box with a spinner and
// one line of text ("Rendering...", "Saving...", "Loading Preset").
class BusyOverlay : public juce::Component, private juce::Timer
{
public:
    BusyOverlay();
    ~BusyOverlay() override;

    void setMessage(const juce::String& text);
    juce::String getMessage() const { return message; }
    void startSpinning();
    void stopSpinning();
    bool isSpinning() const { return isTimerRunning(); }
    // The second drawing: a still ring instead of the turning spokes.
    void setSpinnerVariant(bool second);

    void paint(juce::Graphics& g) override;

    static constexpr int overlayWidth = 236;
    static constexpr int overlayHeight = 169;

private:
    void timerCallback() override;

    juce::String message;
    int step = 0;
    bool secondVariant = false;
};
