/*
 * Builds an effect panel's brush controls and keeps them in step with the two stroke tools. Brush
 * size and opacity live in class-wide statics: the slider rows are bound to them, loaded settings
 * and the bracket keys write them, and the tools are then given the values. The tools are made
 * once, by whichever of createControls and buildToolStrip runs first, and createControls hands
 * them to the owner. Slider and button events meet in controlChanged, while tool selections arrive
 * through toolSelected, which heeds them only once buildToolStrip has set ready.
 */
#include "addons/addons/BrushPointListAddonEffectUI.h"

#include "addons/addons/AddonControls.h"
#include "addons/controls/SxBrushSizeSlider.h"
#include "addons/controls/SxLabelSliderPro.h"
#include "effects/layers/Layer.h"
#include "imaging/SxPropertySet.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLayoutComponent.h"

#include <algorithm>

BrushPointListAddonEffectUI::BrushPointListAddonEffectUI(Layer& ownerLayer, bool startFilled)
    : BrushPointListAddon(ownerLayer, startFilled)
{
}

BrushPointListAddonEffectUI::~BrushPointListAddonEffectUI() = default;

void BrushPointListAddonEffectUI::createToolButtons(Layer&)
{
    // createControls and buildToolStrip both come through here, so an existing pair must be kept:
    // the owner may already hold it.
    if (paintTool != nullptr)
        return;
    auto* paint = new SxBrushLineTool("brushOnTool", loadInterfaceImage("icon_Mtab_brush_orig"),
                                      loadInterfaceImage("icon_Mtab_brush_orig"),
                                      loadInterfaceImage("icon_Mtab_brush_orig_active"), false);
    auto* erase = new SxBrushLineTool("brushOffTool", loadInterfaceImage("icon_Mtab_brush_restore"),
                                      loadInterfaceImage("icon_Mtab_brush_restore"),
                                      loadInterfaceImage("icon_Mtab_brush_restore_active"), true);
    paint->setBounds("0, 0, left + 50, top + 27");
    erase->setBounds("48, 0, left + 50, top + 27");
    // Painting strokes take the effect away and erasing strokes bring it back, as the tooltips
    // tell the user.
    paint->setTooltip("Remove the effect on specific parts of the image.");
    erase->setTooltip("Add back the effect that was removed.");
    for (SxBrushLineTool* tool : {paint, erase})
    {
        tool->setBrushSoftness(0.2f);
        tool->lineCallback = this;
        tool->ownerListener = this;
        tool->hideMaskOverlay = true;
    }
    paintTool = paint;
    eraseTool = erase;
}

void BrushPointListAddonEffectUI::createControls(Layer& ownerLayer)
{
    if (controlsSuppressed)
        return;
    createToolButtons(ownerLayer);
    // The tools are raw pointers until addTool. The search keeps a second call from wrapping one
    // in another unique_ptr, which would delete it twice.
    const std::vector<SxTool*> listed = ownerLayer.getTools();
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        // The owner takes over the tools made for the strip (once).
        if (std::find(listed.begin(), listed.end(), tool) == listed.end())
            ownerLayer.addTool(std::unique_ptr<SxTool>(tool));
        tool->setBrushSize(brushSize);
        tool->updateToolCursor();
    }
}

void BrushPointListAddonEffectUI::activate(SxTool* tool)
{
    Layer& owner = *getOwner();
    AddonControls::activateTool(owner, tool);
    owner.activeTool = tool;
}

void BrushPointListAddonEffectUI::buildToolStrip(SxLayoutComponent& container)
{
    Layer& owner = *getOwner();
    createToolButtons(owner);
    // Off until the strip is complete: a selection reported while activate runs below must not be
    // taken for the user's choice.
    ready = false;

    SxImageButton* reset = AddonControls::makeImageButton("resetToolButton", "icon_Mtab_reset", "icon_Mtab_reset",
                                                          "icon_Mtab_reset_active", "Reset all paint strokes");
    reset->addListener(&owner);

    AddonControls::addBrushesStrip(container, "tool_divider_3", {{paintTool, 62}, {eraseTool, 114}, {reset, 167}});

    auto* size = new SxBrushSizeSlider("manualBrushSizeSlider02", nullptr, "Brush Size", false);
    size->bindValue(&brushSize);
    size->addListener(static_cast<juce::Slider::Listener*>(this));
    size->getSlider()->setTooltip("Increase the size of the brush strokes");
    // keyPressed clamps to the same 5 and 250, so a change to one range needs the other changed
    // too.
    size->setSliderRange(5.0, 250.0, 0.0);
    container.addFullWidthItem(size, false);
    sizeRow = size;

    auto* opacity = new SxLabelSliderPro("manualBrushOpacitySlider02", nullptr, "Brush Opacity");
    opacity->bindValue(&brushOpacity);
    opacity->addListener(static_cast<juce::Slider::Listener*>(this));
    opacity->getSlider()->setTooltip("Adjust the strength of the brush strokes");
    container.addFullWidthItem(opacity, false);
    opacityRow = opacity;
    updateControls();

    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        tool->setBrushSize(brushSize);
        tool->updateToolCursor();
    }
    // Any stored value other than 1 falls back to the paint tool.
    activate(selectedTool == 1 ? eraseTool : paintTool);
    ready = true;
}

// The new values are read from the statics, not from the control passed in, so a null control
// simply pushes the current size and opacity to the tools. Only the reset button, known by its
// name, does more.
bool BrushPointListAddonEffectUI::controlChanged(juce::Component* control)
{
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        if (tool == nullptr)
            continue;
        tool->setBrushSize(brushSize);
        tool->setBrushOpacity(brushOpacity);
        tool->updateToolCursor();
    }
    if (control != nullptr && control->getName() == "resetToolButton")
        removeAllStrokes(true);
    updateControls();
    return false;
}

void BrushPointListAddonEffectUI::updateControls()
{
    if (sizeRow != nullptr)
        sizeRow->update();
    if (opacityRow != nullptr)
        opacityRow->update();
}

void BrushPointListAddonEffectUI::sliderValueChanged(juce::Slider* slider)
{
    controlChanged(slider);
}

void BrushPointListAddonEffectUI::buttonClicked(juce::Button* button)
{
    controlChanged(button);
}

void BrushPointListAddonEffectUI::toolSelected(SxTool* tool, bool selected)
{
    // Deselection is ignored, so selectedTool keeps the last choice for saveSettings and for the
    // next buildToolStrip.
    if (!selected || !ready || tool == nullptr)
        return;
    if (tool->getName() == "brushOnTool")
        selectedTool = 0;
    else if (tool->getName() == "brushOffTool")
        selectedTool = 1;
    getOwner()->controlChanged(tool);
}

bool BrushPointListAddonEffectUI::keyPressed(int keyCode)
{
    if (paintTool == nullptr || eraseTool == nullptr)
        return false;
    switch (keyCode)
    {
    case 'B':
    case 'b':
    case 'O':
    case 'o':
        if (!paintTool->isSelected())
            activate(paintTool);
        return false;
    case 'E':
    case 'e':
        if (!eraseTool->isSelected())
            activate(eraseTool);
        return false;
    case '[':
        if (brushSize <= 5.0f)
            return false;
        // The clamp shortens the last step: 20 goes to 5, not -5, and upwards 240 goes to 250, not
        // 265.
        brushSize = std::max(5.0f, brushSize - 25.0f);
        break;
    case ']':
        if (brushSize >= 250.0f)
            return false;
        brushSize = std::min(250.0f, brushSize + 25.0f);
        break;
    default:
        return false;
    }
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
        tool->setBrushSize(brushSize);
    updateControls();
    return true;
}

// Size and opacity are class-wide, so loading one effect's settings sets them for every
// stroke-list add-on. Tools and rows are not touched here; the tools take the size at the next
// createControls, buildToolStrip or controlChanged. Missing keys give size 120, opacity 1 and the
// paint tool.
void BrushPointListAddonEffectUI::loadSettings(const SxPropertySet& set, const LayerSettingsOptions&)
{
    brushSize = set.getFloatValue("HandTintBrushBrushSize", 120.0f);
    brushOpacity = set.getFloatValue("HandTintBrushBrushOpacity", 1.0f);
    selectedTool = set.getIntValue("HandTintBrushSelectedTool", 0);
}

void BrushPointListAddonEffectUI::saveSettings(SxPropertySet& set, const LayerSettingsOptions&)
{
    set.setFloatValue("HandTintBrushBrushSize", brushSize);
    set.setFloatValue("HandTintBrushBrushOpacity", brushOpacity);
    set.setIntValue("HandTintBrushSelectedTool", selectedTool);
}

void BrushPointListAddonEffectUI::releaseTools()
{
    BrushPointListAddon::releaseTools();
    // The rows go with the panel.
    sizeRow = nullptr;
    // updateControls tests both rows for null, so it does nothing until buildToolStrip makes new
    // ones.
    opacityRow = nullptr;
    ready = false;
}
