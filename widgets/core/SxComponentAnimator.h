#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's component animator with a fade-in that can start from the
// component's present alpha, so that a message fading out can fade in again
// from where it is instead of blinking to transparent first.
class SxComponentAnimator : public juce::ComponentAnimator
{
public:
    using juce::ComponentAnimator::fadeIn;

    // Nothing for a null component or one that is shown at alpha exactly 1.
    // Otherwise the alpha drops to 0 first unless keepAlpha is set; then the
    // component is shown and animated to alpha 1 without a proxy.
    void fadeIn(juce::Component* component, int milliseconds, bool keepAlpha);
};
