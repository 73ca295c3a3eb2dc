/*
 * Records brush work as a list of strokes, each a line of points with a size, an opacity and a
 * style. While a tool draws, strokeSegmentAdded grows currentStroke and renders the spot at once;
 * strokeEnded turns the line into one finished stroke, and renderStrokes paints the list into a
 * mask on request. The lock guards the stroke data and is released before listeners and renders
 * are called. Tools stay in the owner's list until takeTool fetches them back, and the host drops
 * an active tool before its object is deleted.
 */
#include "addons/addons/BrushPointListAddon.h"

#include "addons/addons/AddonControls.h"
#include "effects/layers/Layer.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/LayerManager.h"
#include "imaging/SxImageAlphaByte.h"
#include "painting/brushes/BrushDabs.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxImages.h"

#include <algorithm>
#include <cmath>

// These values are shared by the whole process, and new strokes and newly made tools start from
// them. The size is separate from BrushAddon::brushSize.
float BrushPointListAddon::brushSize = 120.0f;
float BrushPointListAddon::brushOpacity = 1.0f;
float BrushPointListAddon::toolSoftness = 1.0f;
uint32_t BrushPointListAddon::strokeColour = 0;

namespace
{
// A tool of the add-on out of the owner's list, or, when the owner never
// took it (a tool made for a strip of the add-on's own), as the add-on made
// it; the pointer is forgotten.
std::unique_ptr<SxTool> takeTool(Layer& owner, SxBrushLineTool*& tool)
{
    std::unique_ptr<SxTool> owned = owner.removeTool(tool);
    // The list did not hold the tool, so the raw pointer is adopted here. Clearing the caller's
    // pointer afterwards keeps the same tool from being taken twice.
    if (owned == nullptr)
        owned.reset(tool);
    tool = nullptr;
    return owned;
}
} // namespace

BrushPointListAddon::BrushPointListAddon(Layer& ownerLayer, bool startFilled) : StrokeListAddon(ownerLayer, startFilled)
{
}

BrushPointListAddon::~BrushPointListAddon()
{
    // Tools still here were never released: they leave the owner's list with
    // this add-on, which they report to.
    deleteTools();
}

void BrushPointListAddon::deleteTools()
{
    // Goes over the addresses of the members, because takeTool has to null the members themselves.
    for (SxBrushLineTool** tool : {&paintTool, &eraseTool})
    {
        if (*tool == nullptr)
            continue;
        // Lives to the end of this pass, so the host lets go of the active tool while the object
        // still exists.
        const std::unique_ptr<SxTool> owned = takeTool(*getOwner(), *tool);
        if (LayerHost::current().getActiveTool() == owned.get())
            LayerHost::current().clearActiveTool();
    }
    sizeSlider1 = nullptr;
    sizeSlider2 = nullptr;
}

// ---- strokes -------------------------------------------------------------------------

void BrushPointListAddon::strokeSegmentAdded(SxBrushLineTool* tool, SxPoint point, SxPoint previous, SxBrush& brush,
                                             bool erase)
{
    {
        const juce::ScopedLock hold(lock);
        strokeInProgress = true;
        currentStroke.mOpacity = brushOpacity;
        currentStroke.mDiameter = brushSize;
        // Without the null test a null tool would equal a null eraseTool and the stroke would
        // count as erasing.
        currentStroke.strokeStyle = tool != nullptr && tool == eraseTool ? SxStroke::eraseStyle : 0;
        currentStroke.mLine.points.push_back(point);
        collectedPoints.points.push_back(point);
    }
    // Half the diameter plus one pixel of margin: a size of 120 renders 61 to each side of the
    // point. This runs after the lock is released.
    AddonControls::renderSquareNow(*getOwner(), point, brushSize * 0.5f + 1.0f);
    if (strokeListener != nullptr)
        strokeListener->strokeSegmentAdded(tool, point, previous, brush, erase);
}

void BrushPointListAddon::strokeEnded(SxBrushLineTool* tool, const std::vector<SxPoint>& points)
{
    SxPointList line;
    line.points = points;
    SxStroke stroke(line, strokeColour, brushOpacity);
    stroke.mDiameter = brushSize;
    // Finished strokes get this fixed value; toolSoftness goes to the tools in createControls.
    stroke.mSoftness = 1.0f;
    stroke.strokeStyle = tool != nullptr && tool == eraseTool ? SxStroke::eraseStyle : 0;
    {
        // The running stroke is cleared and the finished one added under one lock, so a render
        // that takes the lock finds the line once, neither doubled nor missing.
        const juce::ScopedLock hold(lock);
        strokeInProgress = false;
        currentStroke.mLine.points.clear();
        collectedPoints.points.clear();
        strokes.push_back(std::move(stroke));
    }
    if (strokeListener != nullptr)
        strokeListener->strokeEnded(tool, points);
    // Comes last, when the finished stroke is already in the list.
    if (renderAfterStroke)
        getOwner()->requestRender(nullptr);
}

void BrushPointListAddon::renderStrokes(SxImageAlphaByte& mask, int mode)
{
    // Paints from a local list, and an empty one leaves the mask as it came. The :: below picks
    // the free function, which the member of the same name would otherwise hide.
    const std::vector<SxStroke> list = strokesForRenderMode(mode);
    if (!list.empty())
        ::renderStrokes(mask, list);
}

void BrushPointListAddon::removeAllStrokes(bool alsoToolPoints)
{
    clearStrokes();
    if (alsoToolPoints)
        for (SxBrushLineTool* tool : {paintTool, eraseTool})
            if (tool != nullptr)
                tool->points.clear();
}

// ---- controls ---------------------------------------------------------------------------

void BrushPointListAddon::applyBrushToTools(bool withOpacity)
{
    // A change of size passes false and leaves the tools' opacity alone; the recorded strokes take
    // brushOpacity from the static value in any case.
    for (SxBrushLineTool* tool : {paintTool, eraseTool})
    {
        if (tool == nullptr)
            continue;
        tool->setBrushSize(brushSize);
        if (withOpacity)
            tool->setBrushOpacity(brushOpacity);
    }
}

void BrushPointListAddon::createControls(Layer& ownerLayer)
{
    // No tools or sliders are made in this case, so the other methods have to cope with null
    // pointers.
    if (controlsSuppressed)
        return;
    auto* paint = &ownerLayer.makeTool<SxBrushLineTool>("brushOnTool", loadInterfaceImage("icon_Mtab_brush-on"),
                                                        loadInterfaceImage("icon_Mtab_brush-on"),
                                                        loadInterfaceImage("icon_Mtab_brush-on_active"), false);
    auto* erase = &ownerLayer.makeTool<SxBrushLineTool>("brushOffTool", loadInterfaceImage("icon_Mtab_eraser"),
                                                        loadInterfaceImage("icon_Mtab_eraser"),
                                                        loadInterfaceImage("icon_Mtab_eraser_active"), true);
    paint->setTooltip("Remove the effect on specific parts of the image.");
    erase->setTooltip("Add back the effect that was removed.");
    paint->setBounds("0, 0, left + 50, top + 27");
    erase->setBounds("48, 0, left + 50, top + 27");
    for (SxBrushLineTool* tool : {paint, erase})
    {
        tool->setBrushSoftness(toolSoftness);
        tool->lineCallback = this;
        tool->hideMaskOverlay = true;
    }
    // The members are set before applyBrushToTools below, which reaches the tools through them.
    paintTool = paint;
    eraseTool = erase;
    sizeSlider1 =
        AddonControls::addOptionsRow(*paint, ownerLayer, "1", brushSize, "Increase the size of the brush strokes");
    sizeSlider2 =
        AddonControls::addOptionsRow(*erase, ownerLayer, "2", brushSize, "Changes the diameter of the brush.");
    applyBrushToTools(false);
}

bool BrushPointListAddon::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return false;
    // Both sliders are made with the same name, so the pointer tells which one moved. The other
    // one then follows silently and does not report back.
    SxSlider* moved = sizeSlider1 != nullptr && control == sizeSlider1->getSlider()   ? sizeSlider1
                      : sizeSlider2 != nullptr && control == sizeSlider2->getSlider() ? sizeSlider2
                                                                                      : nullptr;
    if (moved != nullptr)
    {
        brushSize = float(moved->getSlider()->getValue());
        SxSlider* other = moved == sizeSlider1 ? sizeSlider2 : sizeSlider1;
        if (other != nullptr)
            other->getSlider()->setValue(brushSize, juce::dontSendNotification);
        applyBrushToTools(false);
        return false;
    }
    const juce::String name = control->getName();
    // Both rows act on the same strokes, so the digit makes no difference. The prefix becomes the
    // argument: true for "fillButton2", false for "clearButton2".
    if (name == "fillButton1" || name == "fillButton2" || name == "clearButton1" || name == "clearButton2")
        clearStrokes(name.startsWith("fill"));
    else if (name == "invertButton1" || name == "invertButton2")
        invertMasks();
    return false;
}

bool BrushPointListAddon::keyPressed(int keyCode)
{
    // Refused during a stroke: strokeEnded stamps one diameter on the whole line, so a change
    // halfway would also resize the part already drawn.
    if (isStrokeInProgress() || paintTool == nullptr || eraseTool == nullptr || sizeSlider1 == nullptr ||
        sizeSlider2 == nullptr)
        return false;
    const float minimum = float(sizeSlider1->getSlider()->getMinimum());
    const float maximum = float(sizeSlider1->getSlider()->getMaximum());
    // With a maximum of 250 the step is 25: ']' takes 120 to 145 and in the end 245 to 250, where
    // the maximum stops it.
    const float step = std::trunc(maximum * 0.1f);
    if (keyCode == '[')
    {
        if (brushSize <= minimum)
            return false;
        brushSize = std::max(minimum, brushSize - step);
    }
    else if (keyCode == ']')
    {
        if (brushSize >= maximum)
            return false;
        brushSize = std::min(maximum, brushSize + step);
    }
    else
        return false;
    applyBrushToTools(false);
    for (SxSlider* slider : {sizeSlider1, sizeSlider2})
        slider->getSlider()->setValue(brushSize, juce::dontSendNotification);
    return true;
}

// ---- images and geometry ----------------------------------------------------------------

void BrushPointListAddon::prepareForImage(SxImageRgbaBytes*, bool)
{
    freeCachedImage();
    SxBrushLineTool* selected = paintTool != nullptr && paintTool->isSelected()   ? paintTool
                                : eraseTool != nullptr && eraseTool->isSelected() ? eraseTool
                                                                                  : nullptr;
    if (selected != nullptr)
        selected->updateToolCursor();
}

void BrushPointListAddon::releaseTools()
{
    // Out of the owner's list before the frame lets go of the active tool, so
    // that a tool strip it rebuilds does not show them; deleted at the end.
    Layer& owner = *getOwner();
    // Keeps the tools alive to the end of the method, past the comparisons with the active tool
    // below.
    std::vector<std::unique_ptr<SxTool>> taken;
    for (SxBrushLineTool** tool : {&paintTool, &eraseTool})
    {
        if (*tool == nullptr)
            continue;
        taken.push_back(takeTool(owner, *tool));
        AddonControls::activateTool(owner, nullptr);
    }
    // activateTool goes to the owner's layer callback when there is one, so the host may still
    // hold one of these tools.
    for (const auto& tool : taken)
        if (LayerHost::current().getActiveTool() == tool.get())
            LayerHost::current().clearActiveTool();
    // Both tool pointers are null by now, so this call just resets the slider pointers, before the
    // tools in taken are deleted.
    deleteTools();
}
