#pragma once

#include "widgets/controls/SxColorPicker.h"

// Told when the user finishes moving a channel slider of a picker's colour
// selector (the framework selector has no such hook, so a link listens to the
// channel sliders on the delegate's behalf).
class ColourSelectorDelegate
{
public:
    virtual ~ColourSelectorDelegate() = default;
    virtual void colourSelectorInputAttempted(SxColorSelector* selector, juce::Slider* slider) = 0;
};

// Listens to the channel sliders of one selector and passes their drag ends
// to the delegate. The picker may replace its selector: link() again after
// that (linking the same selector twice does nothing).
class ColourSelectorDelegateLink : private juce::Slider::Listener
{
public:
    explicit ColourSelectorDelegateLink(ColourSelectorDelegate& delegate) : delegate(delegate) {}
    ~ColourSelectorDelegateLink() override { unlink(); }

    void link(SxColorSelector* selector);
    void unlink();
    SxColorSelector* getSelector() const { return selector.getComponent(); }

private:
    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider* slider) override;

    ColourSelectorDelegate& delegate;
    juce::Component::SafePointer<SxColorSelector> selector;
};
