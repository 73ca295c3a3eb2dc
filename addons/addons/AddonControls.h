#pragma once

#include "imaging/SxPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;
class SxImageButton;
class SxImageRgbaBytes;
class SxLabel;
class SxLayoutComponent;
class SxSlider;
class SxTool;

// Small pieces the add-ons build their option rows and tool strips from.
namespace AddonControls
{
// A caption in the add-ons' look (plain 12 point, near white, left
// justified, ignoring the mouse), added to parent at the bounds expression.
// A minimum horizontal scale below 1 lets a long text squeeze to fit.
SxLabel* addLabel(juce::Component& parent, const juce::String& name, const juce::String& text,
                  const juce::String& bounds, float minimumHorizontalScale = 0.7f);

// An image button from three interface images, opacity 1 and no overlay in
// every state, the images scaled with the button keeping their proportions.
SxImageButton* makeImageButton(const juce::String& name, const juce::String& normal, const juce::String& over,
                               const juce::String& down, const juce::String& tooltip);

// The "Brushes" caption and under it a tool strip on the divider image, its
// buttons (tools and a reset button) 24 x 24 at their x; both go into the
// panel's layout.
void addBrushesStrip(SxLayoutComponent& panel, const juce::String& divider,
                     std::initializer_list<std::pair<juce::Component*, int>> buttons);

// The options row of a mask brush tool, in its options component: "Brush
// Size:" with the size slider "manualBrushSizeSlider" (5 to 250, showing the
// size), the "Mask:" label "strokesLabel<digit>" and the "Fill", "Clear" and
// "Invert" buttons "fillButton<digit>", "clearButton<digit>" and
// "invertButton<digit>". Slider and buttons report to the owner layer.
SxSlider* addOptionsRow(SxTool& tool, Layer& owner, const juce::String& digit, float brushSize,
                        const juce::String& sliderTooltip);

// The owner's picture changed around a point: it and the layers above it
// render again, and the square of half side `half` around the point (within
// the owner's output) renders at once. Nothing before the owner's first
// render, when it has no output to show.
void renderSquareNow(Layer& owner, SxPoint centre, float half);

// Activates the tool (null: none) through the frame that shows the owner:
// its layer callback, or the installed layer host when it has none.
void activateTool(Layer& owner, SxTool* tool);

// The frame's working image (the photo fitted into the working size), or null.
SxImageRgbaBytes* workingImage(Layer& owner);
} // namespace AddonControls
