#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

// The bar between the layer panel and the effect controls in layer mode: drawn
// as a soft gradient with a dot in the middle; dragging it lays the split out
// again through the main component.
class GenericAppComponentStretchableLayoutResizerBar : public juce::StretchableLayoutResizerBar
{
public:
    GenericAppComponentStretchableLayoutResizerBar(juce::StretchableLayoutManager* layout, int itemIndex,
                                                   bool vertical);

    void paint(juce::Graphics& g) override;
    void hasBeenMoved() override;

    GenericAppComponent* owner = nullptr; // not owned

private:
    const juce::Image gradient, dot;
};
