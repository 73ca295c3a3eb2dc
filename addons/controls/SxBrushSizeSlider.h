#pragma once

#include "addons/controls/SxLabelSliderPro.h"
#include "widgets/core/SxOpensOnOthers.h"

#include <memory>

// A ring the size of the brush at the image view's zoom, centred on the mouse
// on top of the main component; it takes no clicks. The zoom is that of the
// first image view found among the main component's children (1 when there
// is none).
class SxBrushSizeComponent : public SxComponent
{
public:
    explicit SxBrushSizeComponent(int size);
    ~SxBrushSizeComponent() override;

    // Stores the size and centres the component, the ring's size plus 15
    // pixels square, on the mouse.
    virtual void setBrushSize(int size);

    int getBrushSize() const { return size; }
    void paint(juce::Graphics& g) override;

    // View pixels per image pixel of the main component's image view.
    static float currentZoom();

private:
    int size;
};

// A pro slider row whose value is a brush size in image pixels: while the
// thumb is dragged, a ring of that size follows the mouse over the main
// component. A typed size shows no ring.
class SxBrushSizeSlider : public SxLabelSliderPro, public SxOpensOnOthers
{
public:
    SxBrushSizeSlider(const juce::String& name, juce::Component* mainComponent, const juce::String& labelText,
                      bool unused = false);
    ~SxBrushSizeSlider() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void numberChanged(const juce::String& text, int clampedValue) override;
    void numberTextEntered(const juce::String& text, int clampedValue) override;

    // The ring of a held thumb lies on the main component, which deletes its
    // children when it goes: it is taken away here first.
    void closeWhatItOpened() override;

    // The ring shown during a drag, null otherwise.
    SxBrushSizeComponent* getPreview() const { return preview.get(); }

private:
    std::unique_ptr<SxBrushSizeComponent> preview;
    bool suppressPreview = false;
    bool dragging = false;
};
