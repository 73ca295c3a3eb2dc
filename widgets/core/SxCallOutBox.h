#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkComponent.h"

// The pop-over of the widget library: the framework's call-out box in the
// program's dark look. It closes on Escape, on a mouse release outside it
// (the press before it does nothing) and when somebody hides it, and then
// tells its owner once. It never deletes itself and does not own its
// content: whoever opens it sets the owner and deletes the box when told.
// While the main component is quitting it stays open.
class SxCallOutBox : public SxFrameworkComponent<juce::CallOutBox>,
                     public SxControlChangedCallback,
                     public juce::ComponentMovementWatcher
{
public:
    // The target area is in the parent's coordinates (screen coordinates
    // without a parent, when the box becomes a window of its own). The
    // framework's box has no use for the last flag; callers' values are
    // accepted as they are.
    SxCallOutBox(juce::Component& content, juce::Rectangle<int> areaToPointTo, juce::Component* parent,
                 bool frameworkFlag);
    ~SxCallOutBox() override;

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void inputAttemptWhenModal() override;
    // The dismissal, also reached through Escape and through hiding.
    void releaseAttemptWhenModal() override;

    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

    bool isDismissed() const { return dismissed; }

    // Told once when the box is dismissed; not owned.
    SxControlChangedCallback* owner = nullptr;
    float backgroundAlpha = 1.0f;

private:
    // The framework box's outline: the rounded body around the content with
    // its arrow towards the side of the target area the box was placed on.
    juce::Path outlinePath() const;

    juce::Rectangle<int> targetArea;
    bool dismissed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxCallOutBox)
};
