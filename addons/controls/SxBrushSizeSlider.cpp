/*
 * Outlines the brush size over the main component while the slider's thumb is dragged. The start
 * of a drag sets a flag; value changes during the drag then create the ring when first needed,
 * resize it and move it to the mouse, and the end of the drag destroys it. The zoom is not stored
 * but looked up anew for each resize and paint. A number typed into the row sets a second flag,
 * which holds back the ring for the value change that follows.
 */
#include "addons/controls/SxBrushSizeSlider.h"

#include "effects/layers/SxToolView.h"
#include "widgets/core/WidgetHost.h"

namespace
{
// Searches depth first: a component is tested before its children and the first match ends the
// search. Null means that neither the component nor anything below it is an image view.
SxToolView* findImageView(juce::Component& component)
{
    if (auto* view = dynamic_cast<SxToolView*>(&component))
        return view;
    for (auto* child : component.getChildren())
        if (auto* view = findImageView(*child))
            return view;
    return nullptr;
}
} // namespace

float SxBrushSizeComponent::currentZoom()
{
    if (auto* main = WidgetHost::current().getMainComponent())
        if (auto* view = findImageView(*main))
            return view->getZoom();
    return 1.0f;
}

SxBrushSizeComponent::SxBrushSizeComponent(int brushSize) : SxComponent(juce::String()), size(brushSize)
{
    // Without an area nothing is drawn until setBrushSize gives the component its size and place.
    setBounds(0, 0, 0, 0);
    setInterceptsMouseClicks(false, false);
    if (auto* main = WidgetHost::current().getMainComponent())
        main->addAndMakeVisible(this);
}

SxBrushSizeComponent::~SxBrushSizeComponent()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
}

void SxBrushSizeComponent::setBrushSize(int newSize)
{
    size = newSize;
    // Size 20 at zoom 2 gives 40 + 15 = 55 pixels, and half of that, 27, is taken off the mouse
    // position below.
    const int side = int(float(size) * currentZoom() + 15.0f);
    juce::Point<int> mouse = juce::Desktop::getMousePosition();
    // The mouse position is in screen coordinates but bounds are relative to the parent, so it is
    // converted first.
    if (auto* parent = getParentComponent())
        mouse = parent->getLocalPoint(nullptr, mouse);
    setBounds(mouse.x - side / 2, mouse.y - side / 2, side, side);
    repaint();
}

void SxBrushSizeComponent::paint(juce::Graphics& g)
{
    const float diameter = float(size) * currentZoom() * 0.8f - 2.0f;
    g.setColour(juce::Colours::white);
    g.drawEllipse(1.0f, 1.0f, diameter, diameter, 1.0f);
}

SxBrushSizeSlider::SxBrushSizeSlider(const juce::String& name, juce::Component* mainComponent,
                                     const juce::String& labelText, bool)
    : SxLabelSliderPro(name, mainComponent, labelText)
{
}

SxBrushSizeSlider::~SxBrushSizeSlider() = default;

void SxBrushSizeSlider::sliderDragStarted(juce::Slider*)
{
    dragging = true;
}

void SxBrushSizeSlider::sliderValueChanged(juce::Slider*)
{
    // Only a drag shows the ring: a value set by code or typed has no drag
    // that would take the ring away again.
    if (!suppressPreview && dragging)
    {
        const int size = int(getSlider()->getValue());
        if (preview == nullptr)
            preview = std::make_unique<SxBrushSizeComponent>(size);
        preview->setBrushSize(size);
    }
    // The flag holds for one value change and is then used up.
    suppressPreview = false;
    refreshNumber();
}

void SxBrushSizeSlider::sliderDragEnded(juce::Slider* s)
{
    dragging = false;
    preview.reset();
    SxLabelSliderPro::sliderDragEnded(s);
}

void SxBrushSizeSlider::closeWhatItOpened()
{
    dragging = false;
    preview.reset();
}

void SxBrushSizeSlider::numberChanged(const juce::String& text, int clampedValue)
{
    SxLabelSliderPro::numberChanged(text, clampedValue);
    // The slider sends its change asynchronously, after this method has returned, so the flag is
    // set in time for sliderValueChanged.
    suppressPreview = true;
}

void SxBrushSizeSlider::numberTextEntered(const juce::String& text, int clampedValue)
{
    SxLabelSliderPro::numberChanged(text, clampedValue);
    tellListener();
    suppressPreview = true;
}
