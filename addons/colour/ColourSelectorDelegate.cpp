/*
 * Forwards the end of a slider drag to a delegate, listening to one colour selector at a time;
 * link drops the previous selector before it takes the next.
 */
#include "addons/colour/ColourSelectorDelegate.h"

void ColourSelectorDelegateLink::link(SxColorSelector* newSelector)
{
    // Also covers null when nothing is linked.
    if (newSelector == selector.getComponent())
        return;
    unlink();
    selector = newSelector;
    if (newSelector != nullptr)
        for (auto* slider : newSelector->getChannelSliders())
            slider->addListener(this);
}

void ColourSelectorDelegateLink::unlink()
{
    // A selector the picker has already deleted needs no unlinking.
    if (auto* old = selector.getComponent())
        for (auto* slider : old->getChannelSliders())
            slider->removeListener(this);
    selector = nullptr;
}

void ColourSelectorDelegateLink::sliderDragEnded(juce::Slider* slider)
{
    delegate.colourSelectorInputAttempted(selector.getComponent(), slider);
}
