/*
 * Runs a paint brush, an eraser and an eyedropper for one layer and keeps what they draw as
 * strokes that can be replayed into a mask. The line tools report points through
 * strokeSegmentAdded and strokeEnded, which fill currentStroke and then append it to the stroke
 * list under the lock; renderStrokes turns stored strokes back into dabs. Panel rows, buttons and
 * key presses end in controlChanged or updateControls, which bring tools and pages back in line
 * with the static brush values. The tools must exist before controls or the strip are laid out, so
 * both builders call createToolButtons first, and releaseTools takes the set down again.
 */
#include "addons/addons/HandTintBrushPointListAddon.h"

#include "addons/addons/AddonControls.h"
#include "addons/colour/SxLabelColorPickerWithColorHistory.h"
#include "addons/controls/SxBrushSizeSlider.h"
#include "addons/controls/SxLabelSliderPro.h"
#include "addons/tools/SxTabController.h"
#include "effects/layers/Layer.h"
#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/LayerManager.h"
#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxPropertySet.h"
#include "painting/brushes/BrushDabs.h"
#include "painting/brushes/SxBrush.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxLayoutComponent.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

#include <algorithm>
#include <cmath>

// The panel rows and the tab controller are handed the addresses of these values, so static
// storage keeps those addresses valid after a single add-on is gone.
float HandTintBrushPointListAddon::brushSize = 120.0f;
float HandTintBrushPointListAddon::brushOpacity = 1.0f;
float HandTintBrushPointListAddon::toolSoftness = 1.0f;
float HandTintBrushPointListAddon::hueVariance = 0.5f;
int HandTintBrushPointListAddon::selectedTool = 0;

namespace
{
uint8_t byteOf(int value)
{
    // Clamps before narrowing, because a plain cast would wrap: 300 becomes 255 here, not 44, and
    // -5 becomes 0.
    return uint8_t(juce::jlimit(0, 255, value));
}

// The name a control reports by: a row slider's inner slider carries the
// row's name too.
juce::String nameOf(const juce::Component* control)
{
    return control != nullptr ? control->getName() : juce::String();
}

bool usesAlternateTopBar()
{
    return LayerHost::current().usesAlternateTopBar();
}

// The colour history of the application, which the main component keeps.
ColorHistoryAddon* applicationColourHistory()
{
    // Gives null when there is no main component or when it is not a ColorHistoryAddon, so callers
    // have to allow for an application without a history.
    return dynamic_cast<ColorHistoryAddon*>(WidgetHost::current().getMainComponent());
}
} // namespace

HandTintBrushPointListAddon::HandTintBrushPointListAddon(Layer& ownerLayer, bool startFilled)
    : StrokeListAddon(ownerLayer, startFilled)
{
    // Alpha comes first, then red, green and blue. The same four numbers serve as fallbacks for
    // the settings keys below, so a missing settings file and a file without these keys give the
    // same colour.
    paintColour = SxArgbColor(255, 255, 128, 128);
    if (juce::PropertiesFile* settings = WidgetHost::current().getSettings())
        paintColour = SxArgbColor(byteOf(settings->getIntValue("BrushAddonColor.alpha", 255)),
                                  byteOf(settings->getIntValue("BrushAddonColor.red", 255)),
                                  byteOf(settings->getIntValue("BrushAddonColor.green", 128)),
                                  byteOf(settings->getIntValue("BrushAddonColor.blue", 128)));
}

// The owner layer is still used while the tools are dropped, so it has to be alive when the add-on
// is destroyed.
HandTintBrushPointListAddon::~HandTintBrushPointListAddon()
{
    freeCachedImage();
    detachColourPicker();
    deleteTools();
}

void HandTintBrushPointListAddon::detachColourPicker()
{
    // Only while the history still reports to this add-on's picker: another
    // widget may have taken it over since.
    if (colourPicker == nullptr)
        return;
    // The history outlives a panel, so leaving the picker registered would keep a pointer to a
    // widget that the panel may already have deleted.
    if (ColorHistoryAddon* history = applicationColourHistory();
        history != nullptr && history->getListener() == colourPicker)
        history->setListener(nullptr);
    colourPicker = nullptr;
}

void HandTintBrushPointListAddon::deleteTools()
{
    // Drops the three tools whether or not the owner holds them, and nulls each member so that
    // createToolButtons can build a new set. A null tool is skipped, which makes a second call
    // harmless.
    Layer& owner = *getOwner();
    // Takes the member pointer by reference; with a copy, the assignment at the end would leave
    // the member dangling.
    auto drop = [&owner](auto*& tool) {
        if (tool == nullptr)
            return;
        // Out of the owner's list, or, when the owner never took it (or gave
        // it back), as this add-on holds it.
        std::unique_ptr<SxTool> owned = owner.removeTool(tool);
        if (owned == nullptr)
            owned.reset(tool);
        // The host and the layer each keep their own plain pointer to the active tool. Both are
        // cleared while the tool still exists, before the reset below deletes it.
        if (LayerHost::current().getActiveTool() == tool)
            LayerHost::current().clearActiveTool();
        if (owner.activeTool == tool)
            owner.activeTool = nullptr;
        owned.reset();
        tool = nullptr;
    };
    drop(paintTool);
    drop(eraseTool);
    drop(colourSelectionTool);
    // The panel owns these two widgets, so the pointers are forgotten here and not deleted.
    clearSelectionButton = nullptr;
    tabController = nullptr;
}

// ---- strokes ------------------------------------------------------------------------------

int HandTintBrushPointListAddon::styleOf(const SxBrushLineTool* tool) const
{
    // A null tool counts as painting. The explicit null test matters before the tools are created,
    // when eraseTool is null as well and the comparison alone would report an erase.
    return tool != nullptr && tool == eraseTool ? SxStroke::eraseStyle : getPaintStyle();
}

void HandTintBrushPointListAddon::strokeSegmentAdded(SxBrushLineTool* tool, SxPoint point, SxPoint previous,
                                                     SxBrush& brush, bool erase)
{
    {
        // Guards the stroke under way against a render that reads it from another thread. The
        // block ends before the listener call and the redraw, so both run with the point already
        // stored and this lock released.
        const juce::ScopedLock hold(lock);
        strokeInProgress = true;
        currentStroke.mDiameter = brushSize;
        currentStroke.strokeStyle = styleOf(tool);
        currentStroke.mLine.points.push_back(point);
        // Grows in step with mLine.points, one diameter per point, so a size change in the middle
        // of a stroke is recorded where it happened.
        currentStroke.diameters.push_back(brushSize);
        collectedPoints.points.push_back(point);
    }
    if (strokeListener != nullptr)
        strokeListener->strokeSegmentAdded(tool, point, previous, brush, erase);

    // The point is kept even while the owner has no output to show it in.
    AddonControls::renderSquareNow(*getOwner(), point, std::trunc(brushSize * 0.5f + 1.0f));
}

void HandTintBrushPointListAddon::strokeEnded(SxBrushLineTool* tool, const std::vector<SxPoint>& points)
{
    {
        // Finishes the stroke in one locked step, so a renderer sees it either as under way or as
        // stored, not as both or neither.
        const juce::ScopedLock hold(lock);
        strokeInProgress = false;
        collectedPoints.points.clear();
        // Colour, opacity and hue variance are taken at the end of the stroke, so a change made
        // while drawing applies to the whole of it. Only the diameters are kept per point.
        currentStroke.mColor = paintColour;
        currentStroke.mOpacity = brushOpacity;
        currentStroke.mDiameter = brushSize;
        currentStroke.mSoftness = 1.0f;
        currentStroke.hueVariance = hueVariance;
        currentStroke.strokeStyle = styleOf(tool);
        // Stores the points gathered by strokeSegmentAdded; the points argument is merely passed
        // on to the listener. Erase strokes go into the same list as paint strokes because their
        // place in the order decides what they remove.
        strokes.push_back(currentStroke);
        // Both lists are emptied together so the next stroke starts with matching lengths. The
        // other fields may stay, since they are written again before the next stroke is stored.
        currentStroke.mLine.points.clear();
        currentStroke.diameters.clear();
    }
    if (strokeListener != nullptr)
        strokeListener->strokeEnded(tool, points);
}

void HandTintBrushPointListAddon::renderStrokes(SxImageAlphaByte& mask, int mode)
{
    // Replays strokes in list order. An erase stroke takes away from what earlier strokes put into
    // the mask, and a later paint stroke can cover that place again, so reordering the list
    // changes the result.
    for (SxHandTintStroke& stroke : strokesForRenderMode(mode))
    {
        // A stroke from a damaged preset may carry no usable size.
        if (!(stroke.mDiameter >= 1.0f) || stroke.mLine.points.empty())
            continue;
        // Spaces the dabs a fifth of the diameter apart so that they overlap into a continuous
        // line: a diameter of 120 gives a step of 24. The size test above also keeps this step
        // from being zero or NaN.
        const std::vector<SxPoint> dabs = resamplePolyline(stroke.mLine, stroke.mDiameter / 5.0f);
        // One tip is built per stroke and reused for all its dabs, so the stroke is drawn at its
        // single mDiameter and not at the diameters kept per point.
        SxBrush brush(stroke.mDiameter, 0.2f, 0.75f);
        brush.buildTip();
        for (const SxPoint& p : dabs)
        {
            if (stroke.strokeStyle == SxStroke::eraseStyle)
                eraseBrushDab(mask, nullptr, p, brush, 1.0f);
            else
                paintBrushDab(mask, nullptr, p, 255, brush);
        }
    }
}

// ---- tools and keys ------------------------------------------------------------------------

bool HandTintBrushPointListAddon::isPaintToolActive() const
{
    // Goes by the shared tool index and not by the tool's own selected state, so it also holds for
    // an add-on whose tool has not been activated yet.
    return paintTool != nullptr && selectedTool == 0;
}

bool HandTintBrushPointListAddon::isEraseToolActive() const
{
    return eraseTool != nullptr && selectedTool == 1;
}

void HandTintBrushPointListAddon::activate(SxTool* tool, bool flag)
{
    // Switches the active tool through the owner's callback when there is one, otherwise straight
    // through the host. A null tool means that no tool is active.
    Layer& owner = *getOwner();
    if (owner.callback != nullptr)
        owner.callback->activateTool(tool, flag);
    else
        LayerHost::current().activateTool(tool, flag);
    // Recorded after the switch, on both routes, so during the call owner.activeTool still names
    // the previous tool.
    owner.activeTool = tool;
}

bool HandTintBrushPointListAddon::keyPressed(int keyCode)
{
    // Skips a tool that is already selected, so repeating the key does not activate it again. The
    // key is reported as unhandled either way.
    auto choose = [this](SxTool* tool) {
        if (tool != nullptr && !tool->isSelected())
            activate(tool, false);
        return false;
    };
    switch (keyCode)
    {
    case 'B':
    case 'b':
    case 'O':
    case 'o':
        return choose(paintTool);
    case 'E':
    case 'e':
        return choose(eraseTool);
    case 'I':
    case 'i':
        return choose(colourSelectionTool);
    case '[':
        if (brushSize <= 5.0f)
            return false;
        // The step depends on the size before the change, and the result is held at the limit: 55
        // goes to 43, 43 to 37, and 8 stops at 5. At 5 the key is left unhandled by the test
        // above.
        brushSize = std::max(5.0f, brushSize - (brushSize < 50.0f ? 6.0f : 12.0f));
        break;
    case ']':
        if (brushSize >= 250.0f)
            return false;
        // The mirror of the step down: 49 goes to 55, 55 to 67, and 245 stops at 250.
        brushSize = std::min(250.0f, brushSize + (brushSize < 50.0f ? 6.0f : 12.0f));
        break;
    default:
        return false;
    }
    // The tools hold their own copy of the size, so the shared value has to be pushed to them
    // before the controls are refreshed.
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
        if (tool != nullptr)
            tool->setBrushSize(brushSize);
    updateControls();
    return true;
}

void HandTintBrushPointListAddon::activateSelectedTool(bool flag)
{
    SxTool* tools[] = {paintTool, eraseTool, colourSelectionTool};
    // The order of the array matches the values of selectedTool. An index outside 0 to 2, such as
    // -1 or an unexpected number from a preset, activates no tool and never reads past the array.
    activate(selectedTool >= 0 && selectedTool <= 2 ? tools[selectedTool] : nullptr, flag);
}

void HandTintBrushPointListAddon::refreshSelectedToolCursor()
{
    // Checks which tool is really selected, not the shared index, so nothing happens while neither
    // brush is in use.
    if (paintTool != nullptr && paintTool->isSelected())
        paintTool->updateToolCursor();
    else if (eraseTool != nullptr && eraseTool->isSelected())
        eraseTool->updateToolCursor();
}

void HandTintBrushPointListAddon::toolSelected(SxTool* tool, bool selected)
{
    // Reports that arrive while buildToolStrip is still at work are dropped, as are deselections,
    // so selectedTool keeps the last tool chosen when all tools are switched off.
    if (!ready || !selected || tool == nullptr)
        return;
    const juce::String name = tool->getName();
    if (name == "brushOnTool")
        selectedTool = 0;
    else if (name == "brushOffTool")
        selectedTool = 1;
    else if (name == "eyeDropperTool")
        selectedTool = 2;
    getOwner()->controlChanged(tool);
}

void HandTintBrushPointListAddon::colorChanged(juce::Component* source, SxArgbColor colour)
{
    // Stored before the owner is told, because the handling that follows reads paintColour, for
    // example to write it to the settings.
    paintColour = colour;
    getOwner()->controlChanged(source);
}

void HandTintBrushPointListAddon::colourPicked(SxEyeDropperTool* tool, SxPoint imagePoint, bool shiftHeld)
{
    if (strokeListener != nullptr)
        strokeListener->colourPicked(tool, imagePoint, shiftHeld);
}

// ---- controls -------------------------------------------------------------------------------

void HandTintBrushPointListAddon::writeColourToSettings()
{
    juce::PropertiesFile* settings = WidgetHost::current().getSettings();
    if (settings == nullptr)
        return;
    settings->setValue("BrushAddonColor.red", int(paintColour.red));
    settings->setValue("BrushAddonColor.green", int(paintColour.green));
    settings->setValue("BrushAddonColor.blue", int(paintColour.blue));
    settings->setValue("BrushAddonColor.alpha", int(paintColour.alpha));
}

void HandTintBrushPointListAddon::updateControls()
{
    // The casts give the list one element type, as the tools are of two different classes. Missing
    // tools are skipped, so this may be called before the tools exist or after they are gone.
    for (SxTool* tool : {static_cast<SxTool*>(paintTool), static_cast<SxTool*>(eraseTool),
                         static_cast<SxTool*>(colourSelectionTool)})
        if (tool != nullptr)
            tool->refreshToolUI();
    if (tabController != nullptr)
        tabController->update();
}

// Central reaction to a control, chosen by the control's name. Settings and both brushes are
// brought up to date first whatever the name is; a null control has an empty name and gets just
// that and the refresh at the end.
bool HandTintBrushPointListAddon::controlChanged(juce::Component* control)
{
    writeColourToSettings();
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        if (tool == nullptr)
            continue;
        tool->setBrushSize(brushSize);
        tool->setBrushOpacity(brushOpacity);
        tool->updateToolCursor();
    }
    const juce::String name = nameOf(control);
    if (name == "manualBrushSizeSlider01" || name == "manualBrushSizeSlider02" ||
        name == "manualBrushOpacitySlider01" || name == "manualBrushOpacitySlider02")
    {
        // The new size or opacity has already been given to the tools above, so what remains for
        // these rows is the undo step.
        getOwner()->pushUndoState();
    }
    else if (name == "brushOnTool" || name == "brushOffTool")
    {
        if (tabController != nullptr)
            tabController->update();
        // Switching between brush and eraser brings up another page, so the content size of the
        // panel is worked out again after the tab controller has changed pages.
        if (container != nullptr)
            container->updateContentSize();
    }
    else if (name == "fillButton1" || name == "fillButton2" || name == "clearButton1" || name == "clearButton2")
    {
        // One call serves both pairs of buttons: the argument is true for fillButton1 and
        // fillButton2 and false for clearButton1 and clearButton2.
        clearStrokes(name.startsWith("fill"));
    }
    else if (name == "invertButton1" || name == "invertButton2")
    {
        invertMasks();
    }
    else if (name == "resetToolButton")
    {
        if (paintTool != nullptr)
            paintTool->points.clear();
    }
    else if (name == "HandTintBrushColorPicker")
    {
        // Copies the label text back into paletteName, which is what saveSettings stores and what
        // buildToolStrip puts into a new picker.
        if (colourPicker != nullptr && colourPicker->getNameLabel() != nullptr)
            paletteName = colourPicker->getNameLabel()->getText();
        getOwner()->pushUndoState();
        // The colour picker is the one control reported with true, and it leaves without the
        // refresh of tools and pages below.
        return true;
    }
    updateControls();
    return false;
}

void HandTintBrushPointListAddon::createToolButtons(Layer&)
{
    // The three tools are made and dropped as a set, so testing one is enough. This lets
    // createControls and buildToolStrip both call here in either order without making a second
    // set.
    if (paintTool != nullptr)
        return;
    const juce::String paintImage = paintToolImage();
    paintTool = new SxBrushLineTool("brushOnTool", loadInterfaceImage(paintImage), loadInterfaceImage(paintImage),
                                    loadInterfaceImage(paintImage + "_active"), false);
    paintTool->setBounds("0, 0, left + 50, top + 27");
    paintTool->setTooltip(paintToolTooltip());
    eraseTool = new SxBrushLineTool("brushOffTool", loadInterfaceImage("icon_Mtab_brush_restore"),
                                    loadInterfaceImage("icon_Mtab_brush_restore"),
                                    loadInterfaceImage("icon_Mtab_brush_restore_active"), true);
    eraseTool->setBounds("48, 0, left + 50, top + 27");
    eraseTool->setTooltip("Erase the paint : keyboard ( E )");
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        tool->setBrushSoftness(toolSoftness);
        // Points and stroke ends come back to this add-on through lineCallback, and selection and
        // changes through ownerListener, so the tools must not outlive it.
        tool->lineCallback = this;
        tool->ownerListener = this;
        tool->hideMaskOverlay = true;
    }
    colourSelectionTool = new SxEyeDropperTool("eyeDropperTool", loadInterfaceImage("icon_Mtab_eye-dropper"),
                                               loadInterfaceImage("icon_Mtab_eye-dropper"),
                                               loadInterfaceImage("icon_Mtab_eye-dropper_active"), this);
    colourSelectionTool->setBounds("0, 0, left + 50, top + 27");
    colourSelectionTool->setTooltip(
        "Color Selection Tool is a quick way to isolate areas for fast and accurate painting. Example: If you choose "
        "a green color a mask is created for all the green areas found in the image, to add more colors to the mask "
        "hold the SHIFT key and click on the new color. You can also select this tool with keyboard ( I ).");
    colourSelectionTool->ownerListener = this;
}

void HandTintBrushPointListAddon::createControls(Layer& ownerLayer)
{
    if (controlsSuppressed)
        return;
    // The tools come out of here as plain pointers that nobody else owns yet; the loop below
    // passes them to the owner.
    createToolButtons(ownerLayer);
    // The owner takes over the tools (once).
    const std::vector<SxTool*> listed = ownerLayer.getTools();
    for (SxTool* tool : {static_cast<SxTool*>(paintTool), static_cast<SxTool*>(eraseTool),
                         static_cast<SxTool*>(colourSelectionTool)})
        if (std::find(listed.begin(), listed.end(), tool) == listed.end())
            ownerLayer.addTool(std::unique_ptr<SxTool>(tool));
    if (usesAlternateTopBar())
    {
        for (SxBrushLineTool* tool : {paintTool, eraseTool})
        {
            juce::Component& options = *tool->getToolUIComponent();
            SxImageButton* reset = AddonControls::makeImageButton(
                "resetToolButton", "icon_Mtab_reset", "icon_Mtab_reset", "icon_Mtab_reset_active",
                "Resets all paint strokes");
            reset->addListener(&ownerLayer);
            options.addAndMakeVisible(reset);
            reset->setBounds(0, 3, 20, 20);
            AddonControls::addLabel(options, "brushSize", "Brush Size:", "30, 3, left + 190, top + 23");
            // Nothing reads these two back: the add-on reacts to the panel's
            // own rows only. They start at the brush size and opacity.
            auto* size = new SxSlider("manualBrushSizeSlider", nullptr);
            size->getSlider()->setTooltip("Increase the size of the brush strokes : keyboard ( ] )");
            options.addAndMakeVisible(size);
            size->setBounds(95, 5, 120, 21);
            size->getSlider()->setRange(5.0, 250.0, 1.0);
            size->getSlider()->setValue(brushSize, juce::dontSendNotification);
            size->addListener(&ownerLayer);
            AddonControls::addLabel(options, "brushOpacity", "Opacity:", "210, 3, left + 90, top + 23");
            auto* opacity = new SxSlider("manualBrushOpacitySlider", nullptr);
            opacity->getSlider()->setTooltip("Adjust the strength of the brush strokes");
            options.addAndMakeVisible(opacity);
            opacity->setBounds(262, 5, 120, 21);
            opacity->getSlider()->setRange(5.0, 250.0, 1.0);
            opacity->getSlider()->setValue(brushSize, juce::dontSendNotification);
            opacity->addListener(&ownerLayer);
        }
    }
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        tool->setBrushSize(brushSize);
        tool->updateToolCursor();
    }
}

void HandTintBrushPointListAddon::buildToolStrip(SxLayoutComponent& panel)
{
    Layer& owner = *getOwner();
    // Guarantees that the three tools exist, which is why the code below uses them without null
    // checks.
    createToolButtons(owner);
    container = &panel;
    // Stays false until the panel is complete, so that toolSelected ignores what the activation at
    // the end of this method reports.
    ready = false;
    const bool alternate = usesAlternateTopBar();

    if (!alternate)
    {
        SxImageButton* reset = AddonControls::makeImageButton("resetToolButton", "icon_Mtab_reset", "icon_Mtab_reset",
                                                              "icon_Mtab_reset_active", "Resets all paint strokes");
        reset->addListener(&owner);

        AddonControls::addBrushesStrip(panel, "tool_divider_2or4",
                                       {{paintTool, 33}, {eraseTool, 86}, {colourSelectionTool, 140}, {reset, 194}});
    }

    // Bound to the address of selectedTool, so page 0, 1 or 2 belongs to the tool with the same
    // index and update() can follow a change made anywhere.
    tabController = new SxTabController(&selectedTool, "toolEffectTabController");
    tabController->setBounds("0, 0, left + 230, top + 200");
    panel.addItem(tabController, false);
    tabController->createPages(3, 0, 0);

    // Ties a row to one of the shared values and listens to it, so moving the slider reaches
    // controlChanged by way of sliderValueChanged. The cast picks the slider listener among the
    // add-on's several base classes.
    auto addRow = [this](SxLayoutComponent& page, SxLabelSliderPro* row, float* value, const juce::String& tooltip,
                         bool sizeRange) {
        row->bindValue(value);
        row->addListener(static_cast<juce::Slider::Listener*>(this));
        row->getSlider()->setTooltip(tooltip);
        if (sizeRange)
            row->setSliderRange(5.0, 250.0, 0.0);
        page.addFullWidthItem(row, false);
    };
    const juce::String sizeTip = "Increase the size of the brush strokes : keyboard ( ] )";
    const juce::String opacityTip = "Adjust the strength of the brush strokes";
    SxLayoutComponent& page0 = *tabController->getPage(0);
    if (!alternate)
    {
        addRow(page0, new SxBrushSizeSlider("manualBrushSizeSlider01", nullptr, "Brush Size", false), &brushSize,
               sizeTip, true);
        addRow(page0, new SxLabelSliderPro("manualBrushOpacitySlider01", nullptr, "Brush Opacity"), &brushOpacity,
               opacityTip, false);
    }
    // Only style 0 paints with a chosen colour. The colourise variant returns 2, so colourPicker
    // stays null there and every use of it has to allow for that.
    if (getPaintStyle() == 0)
    {
        colourPicker = new SxLabelColorPickerWithColorHistory("HandTintBrushColorPicker", "Brush Color",
                                                              applicationColourHistory(), &paintColour, true, false);
        // The picker reports to pickerOwner, a member of this add-on, which passes the change on
        // to controlChanged.
        colourPicker->owner = &pickerOwner;
        page0.addItem(colourPicker, false);
        if (SxLabel* nameLabel = colourPicker->getNameLabel())
            nameLabel->setText(paletteName, juce::dontSendNotification);
        if (colourPicker->getPicker() != nullptr)
            colourPicker->getPicker()->setTooltip("Click to choose a color to paint on your image");
    }
    page0.relayout();

    // With the alternate top bar the size and opacity rows sit in the tools' own options, so pages
    // 1 and 2 are left empty and no clear-selection button is made here.
    if (!alternate)
    {
        SxLayoutComponent& page1 = *tabController->getPage(1);
        addRow(page1, new SxLabelSliderPro("manualBrushSizeSlider02", nullptr, "Brush Size"), &brushSize, sizeTip,
               true);
        addRow(page1, new SxLabelSliderPro("manualBrushOpacitySlider02", nullptr, "Brush Opacity"), &brushOpacity,
               opacityTip, false);
        page1.relayout();

        SxLayoutComponent& page2 = *tabController->getPage(2);
        auto* variance = new SxLabelSliderPro("hueVarianceSlider", nullptr, "Color Variance");
        variance->bindValue(&hueVariance);
        // Listened to by the owner layer and not by this add-on, unlike the rows made with addRow.
        // The value itself is picked up in strokeEnded.
        variance->addListener(static_cast<juce::Slider::Listener*>(&owner));
        variance->getSlider()->setTooltip(
            "Move the slider right to add similar colors to the mask or move left to reduce the amount");
        page2.addFullWidthItem(variance, false);
        clearSelectionButton = new SxThreeImageButton("clearSelectionButton", "Clear Selection", false);
        clearSelectionButton->setBounds("15, 0, left + 214, top + 23");
        clearSelectionButton->addListener(&owner);
        clearSelectionButton->setEnabled(false);
        clearSelectionButton->setTooltip(
            "Remove the Color Selection mask (You can also press X in the top left corner of your image)");
        page2.addItem(clearSelectionButton, true);
        page2.relayout();
    }

    // Comes after the pages have been filled, so the page shown for the current tool already has
    // its rows.
    tabController->update();
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        tool->setBrushSize(brushSize);
        tool->updateToolCursor();
    }
    // Restores the tool remembered in selectedTool, which may come from a preset or from the last
    // releaseTools.
    activateSelectedTool(false);
    ready = true;
}

void HandTintBrushPointListAddon::loadSettings(const SxPropertySet& set, const LayerSettingsOptions&)
{
    // These are the shared values, so loading one layer's settings changes the brush of the other
    // hand-tint add-ons too.
    brushSize = set.getFloatValue("HandTintBrushBrushSize", 120.0f);
    brushOpacity = set.getFloatValue("HandTintBrushBrushOpacity", 1.0f);
    selectedTool = set.getIntValue("HandTintBrushSelectedTool", 0);
    // Values outside a byte are clamped into it.
    auto channel = [&set](const char* key) {
        // Channels are stored as floats and cut to whole numbers before clamping: 127.9 becomes
        // 127 and 300 becomes 255. A missing key gives 120. Alpha is not part of the set and keeps
        // its present value.
        return byteOf(int(set.getFloatValue(key, 120.0f)));
    };
    paintColour.red = channel("brushColor.red");
    paintColour.green = channel("brushColor.green");
    paintColour.blue = channel("brushColor.blue");
    paletteName = set.getStringValue("SxLabelColorPickerWithColorHistoryPaletteName");
    if (paletteName.isEmpty())
        paletteName = "Color Palette : ";
}

void HandTintBrushPointListAddon::saveSettings(SxPropertySet& set, const LayerSettingsOptions&)
{
    // Uses the same keys as loadSettings, so a key renamed in one has to be renamed in the other
    // or the value falls back to its default.
    set.setFloatValue("HandTintBrushBrushSize", brushSize);
    set.setFloatValue("HandTintBrushBrushOpacity", brushOpacity);
    set.setIntValue("HandTintBrushSelectedTool", selectedTool);
    set.setFloatValue("brushColor.red", float(paintColour.red));
    set.setFloatValue("brushColor.green", float(paintColour.green));
    set.setFloatValue("brushColor.blue", float(paintColour.blue));
    set.setStringValue("SxLabelColorPickerWithColorHistoryPaletteName", paletteName);
}

void HandTintBrushPointListAddon::prepareForImage(SxImageRgbaBytes*, bool)
{
    freeCachedImage();
    refreshSelectedToolCursor();
}

void HandTintBrushPointListAddon::releaseTools()
{
    // Notes the tool in use before anything is taken down, so that the next buildToolStrip can
    // activate it again. If none is selected, the earlier index stays.
    if (paintTool != nullptr && paintTool->isSelected())
        selectedTool = 0;
    else if (eraseTool != nullptr && eraseTool->isSelected())
        selectedTool = 1;
    else if (colourSelectionTool != nullptr && colourSelectionTool->isSelected())
        selectedTool = 2;
    detachColourPicker();
    Layer& owner = *getOwner();
    for (SxTool* tool : {static_cast<SxTool*>(paintTool), static_cast<SxTool*>(eraseTool),
                         static_cast<SxTool*>(colourSelectionTool)})
    {
        if (tool == nullptr)
            continue;
        // Out of the owner's list first; deleteTools deletes it below.
        owner.removeTool(tool).release();
        if (LayerHost::current().getActiveTool() == tool || owner.activeTool == tool)
            activate(nullptr, false);
    }
    deleteTools();
    container = nullptr;
    ready = false;
}
