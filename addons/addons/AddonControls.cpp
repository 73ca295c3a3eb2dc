/*
 * Builds the shared widgets of the add-ons' brush panels and passes their requests on to whatever
 * shows the layer. The widgets are made with new and go into the parent they are given, or back to
 * the caller. addOptionsRow builds on addLabel, and its slider and buttons report to the owner
 * layer. The last three functions keep no state and find their receiver through the layer's own
 * pointers.
 */
#include "addons/addons/AddonControls.h"

#include "effects/layers/AddonCallback.h"
#include "effects/layers/Layer.h"
#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/SxTool.h"
#include "imaging/PixelBox.h"
#include "imaging/SxImageRgbaBytes.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxLayoutComponent.h"
#include "widgets/core/SxTextButtons.h"

namespace AddonControls
{
SxLabel* addLabel(juce::Component& parent, const juce::String& name, const juce::String& text,
                  const juce::String& bounds, float minimumHorizontalScale)
{
    SxLabel* label = makeCaptionLabel(name, text);
    // Bounds expressions of sibling components refer to the label by this ID, as the first button
    // of addOptionsRow does with "strokesLabel1.right + 1".
    label->setComponentID(name);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::left);
    label->setMinimumHorizontalScale(minimumHorizontalScale);
    label->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(label);
    label->setBounds(bounds);
    return label;
}

SxImageButton* makeImageButton(const juce::String& name, const juce::String& normal, const juce::String& over,
                               const juce::String& down, const juce::String& tooltip)
{
    auto* button = new SxImageButton(name);
    button->setSimpleImages(loadInterfaceImage(normal), loadInterfaceImage(over), loadInterfaceImage(down), true);
    button->setTooltip(tooltip);
    return button;
}

void addBrushesStrip(SxLayoutComponent& panel, const juce::String& divider,
                     std::initializer_list<std::pair<juce::Component*, int>> buttons)
{
    SxLabel* label = makeCaptionLabel("toolsLabel", "Brushes");
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    panel.addItem(label, false);
    label->setBounds(2, 0, 190, 23);
    label->setJustificationType(juce::Justification::left);
    label->setInterceptsMouseClicks(false, false);
    // The strip's top gap pulls it up under the caption.
    panel.setItemBottomGap(label, -22);

    auto* strip = new SxImageComponent();
    strip->showImageStretched(divider);
    strip->setBounds("-3, 15, left + 251, top + 47");
    // The buttons become children of the strip, so their x counts from the strip's left edge and
    // not from the panel's.
    for (const auto& [button, x] : buttons)
    {
        strip->addAndMakeVisible(button);
        SxBounds::apply(*button, juce::String(x) + ", 3, left + 24, top + 24");
    }
    panel.addItem(strip, true);
    panel.setItemTopGap(strip, 14);
}

SxSlider* addOptionsRow(SxTool& tool, Layer& owner, const juce::String& digit, float brushSize,
                        const juce::String& sliderTooltip)
{
    juce::Component& options = *tool.getToolUIComponent();
    addLabel(options, "brushSize", "Brush Size:", "0, 3, left + 190, top + 23");

    // Both rows of an add-on use this one name, without the digit; BrushAddon::controlChanged
    // recognises a size slider by it.
    auto* slider = new SxSlider("manualBrushSizeSlider", nullptr);
    slider->getSlider()->setTooltip(sliderTooltip);
    options.addAndMakeVisible(slider);
    slider->setBounds(65, 5, 150, 21);
    // The range comes before the value: a juce::Slider clamps its value to the current range, and
    // under the default maximum of 10 a size of 120 would be lost. The silent setValue keeps the
    // building of the row from counting as a change.
    slider->getSlider()->setRange(5.0, 250.0, 1.0);
    slider->getSlider()->setValue(brushSize, juce::dontSendNotification);
    slider->addListener(&owner);

    const juce::String label = "strokesLabel" + digit;
    addLabel(options, label, "Mask:", "220, 3, left + 42, top + 23");
    struct ButtonRow
    {
        const char* name;
        const char* text;
        const char* tooltip;
    };
    const ButtonRow buttons[] = {
        {"fillButton", "Fill", "Fill in the stroke mask. Will put paint on the entire image."},
        {"clearButton", "Clear", "Clear the stroke mask. Will clear any paint strokes off the image."},
        {"invertButton", "Invert", "Invert the strokes in the image."},
    };
    // Each button hangs on the right edge of its predecessor. With the digit "1" the label ends at
    // 262, so Fill spans 263 to 328, Clear 335 to 400 and Invert 407 to 472.
    juce::String leftOf = label + ".right + 1";
    for (const ButtonRow& row : buttons)
    {
        const juce::String name = row.name + digit;
        SxRoundRectangleButton* button = createAddonButton(name, row.text, row.tooltip);
        button->addListener(&owner);
        options.addAndMakeVisible(button);
        button->setBounds(leftOf + ", 5, left + 65, top+20");
        leftOf = name + ".right + 7";
    }
    return slider;
}

void renderSquareNow(Layer& owner, SxPoint centre, float half)
{
    const SxImageRgbaBytes* output = owner.getOutputImage();
    if (output == nullptr)
        return;
    // A half side of 61 around (10, 10) gives -51 to 71, clipped to 0 to 71. The limit is the last
    // pixel index, 999 for an output 1000 wide.
    PixelBox square(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
    square.clipTo(PixelBox(0.0f, 0.0f, float(output->width - 1), float(output->height - 1)));
    // Without a manager there is no stack to invalidate, so just the owner is marked. Either way
    // the mark is set before the square renders.
    if (owner.owner != nullptr)
        owner.owner->invalidateFrom(&owner, false);
    else
        owner.setNeedsRender(true);
    owner.renderRegionNow(square, false);
}

void activateTool(Layer& owner, SxTool* tool)
{
    if (owner.callback != nullptr)
        owner.callback->activateTool(tool, false);
    else
        LayerHost::current().activateTool(tool, false);
}

SxImageRgbaBytes* workingImage(Layer& owner)
{
    // The same choice as in activateTool, so that the tool and the image belong to one frame.
    if (owner.callback != nullptr)
        return owner.callback->getWorkingImage();
    return LayerHost::current().getWorkingImage();
}
} // namespace AddonControls
