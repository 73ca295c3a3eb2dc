#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>

class SxControlChangedCallback;
class SxLabelSegmentController;
class SxLabelSlider;
class SxMainTabComponent;

// The rows both painting effects put on their "Adjust" page, built the same
// way: bound to a setting, reporting to the effect, with their tooltip.
namespace EffectPanelItems
{
// The component the sliders show their value pop-ups in (the main component,
// or null before there is one).
juce::Component* popupParent();

// A full-width slider row with its caption above the slider.
SxLabelSlider* addSlider(SxMainTabComponent& page, juce::Slider::Listener* listener, const juce::String& name,
                         const juce::String& label, float* bound, const juce::String& tooltip);

// A segment row of the page's content width and 53 high, one segment per title.
SxLabelSegmentController* addSegments(SxMainTabComponent& page, SxControlChangedCallback* listener,
                                      const juce::String& name, const juce::String& label, int32_t* bound,
                                      const juce::StringArray& titles, const juce::String& tooltip);
} // namespace EffectPanelItems
