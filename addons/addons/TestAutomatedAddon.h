#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;

// Plays a restless user on the running application: step by step it clicks
// presets, the random-style button, crop, undo, redo and zoom, saves the
// painting and moves random sliders of the current effect, only through
// button clicks, commands and slider values, so every step runs the code a
// user's action runs. Its owner calls tick() periodically; nothing in the
// product creates one.
class TestAutomatedAddon
{
public:
    TestAutomatedAddon();
    virtual ~TestAutomatedAddon();

    // One step.
    void tick();

    // The fixed plan followed by extraActions().
    virtual juce::Array<int> buildActionPlan();
    // Actions a derived driver adds; none here.
    virtual juce::Array<int> extraActions();
    virtual void runAction(int action);
    virtual void performAction(int action);
    // Half of the time saves the painting, else moves a random slider.
    virtual void moveRandomSlider();

    // The command that saves the painting ("Save Photo...").
    static constexpr int savePhotoCommand = 0x2001;
    static constexpr int undoCommand = 0x2002;
    static constexpr int redoCommand = 0x2003;

    bool paused = false;
    bool cropPending = false; // the next tick confirms the crop panel
    int skipCount = 0;        // ticks still to be skipped
    bool sliderMode = false;  // every tick moves a slider or saves
    juce::Label* countLabel = nullptr; // not owned
    int actionCount = 0;
    juce::Label* logLabel = nullptr; // not owned
    juce::Array<int> actionQueue;

protected:
    void log(const juce::String& text);
    // The main component's control of that name, or null.
    juce::Button* findButton(const juce::String& name) const;
    bool clickButton(const juce::String& name);
    void invokeCommand(int command);
    // The selected layer, else the effect layer; null with neither.
    Layer* currentLayer() const;
    // Moves a random slider of the current layer's first page; the slider's
    // index, or -1 when there was none.
    int moveSliderOfCurrentLayer();
};
