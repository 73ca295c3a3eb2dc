/*
 * Turns pointer events on the view into brush strokes, in two ways. SxBrushTool maps each position
 * to the image, paints dabs into the owner's mask and renders the touched area; SxBrushLineTool
 * shares the cursor and the pinch handling but only records points and reports them to its owner.
 * Both measure spacing from lastDabPoint, which a press sets and later moves advance. A second
 * pointer turns the gesture into a pinch, which goes to SxTool and blocks painting until the last
 * pointer is up. lastPointer and cursorPicture drive the cursor drawn over the image.
 */
#include "addons/tools/SxBrushTool.h"

#include "addons/tools/BrushDabPath.h"
#include "effects/layers/LayerHost.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImagePixelOps.h"
#include "painting/brushes/BrushDabs.h"

#include <algorithm>
#include <cmath>

namespace
{
// Opaque red as a colour word (bytes alpha, red, green, blue from the lowest).
constexpr uint32_t opaqueRed = 0x0000ffffu;

// The casts drop fractions; the added 1 keeps a width of 9.5 at 10 instead of 9.
juce::Rectangle<int> truncatedArea(const PixelBox& box)
{
    return {int(box.left), int(box.top), int(box.right - box.left + 1.0f), int(box.bottom - box.top + 1.0f)};
}
} // namespace

SxBrushTool::SxBrushTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                         const juce::Image& down, bool erase)
    : SxDabBrushTool(toolName, normal, over, down, erase)
{
}

SxBrushTool::~SxBrushTool() = default;

void SxBrushTool::setBrushSize(float size)
{
    // Read before the base class stores the new size. Going from 40 to 20 at zoom 1 gives r = 21,
    // so the square cleared below still covers the old cursor.
    const float largest = std::max(brushSize, size);
    SxDabBrushTool::setBrushSize(size);
    // The old cursor may be larger than the new one: clear where it was.
    if (view != nullptr && lastPointer.x != -1000.0f)
    {
        const float r = (largest * 0.5f + 1.0f) * view->getZoom();
        view->getViewComponent().repaint(int(lastPointer.x - r), int(lastPointer.y - r), int(2.0f * r),
                                         int(2.0f * r));
    }
}

void SxBrushTool::updateToolCursor()
{
    if (view == nullptr || !isSelected())
        return;
    // Cleared first, so that a brush without a tip leaves no cursor picture instead of a stale
    // one.
    cursorImage = nullptr;
    cursorPicture = {};
    const float zoom = view->getZoom();
    if (ringCursor)
    {
        const float k = juce::jlimit(0.0f, 0.15f, brushSoftness * 0.15f);
        // Twice the size shown, as drawCursor() halves it. Size 40 with softness 0 gives 80 at
        // zoom 1, shown 40 wide; softness 1 shrinks the ring by 15 percent, to 68, shown 34 wide.
        const float diameter = 2.0f * std::trunc((1.0f - k) * brushSize);
        const int side = std::max(1, int(diameter * zoom));
        juce::Image ring(juce::Image::ARGB, side, side, true);
        juce::Graphics g(ring);
        // The inset of 3 on each side leaves room for the 4 wide outline, half of which lies
        // outside the ellipse.
        const float inner = diameter * zoom - 6.0f;
        g.setColour(juce::Colours::black.withAlpha(juce::uint8(100)));
        g.drawEllipse(3.0f, 3.0f, inner, inner, 4.0f);
        g.setColour(juce::Colours::white);
        g.drawEllipse(3.0f, 3.0f, inner, inner, 2.0f);
        cursorImage = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(ring));
    }
    else
    {
        // A separate brush, built at twice the on-screen size, so the brush that paints keeps its
        // own tip.
        SxBrush tip(std::trunc(brushSize * zoom * 2.0f), brushSoftness, brushOpacity);
        tip.buildTip();
        if (const SxImageAlphaByte* image = tip.scaledTip(1.0f))
            cursorImage = tipPicture(*image, 55);
    }
    if (cursorImage)
        cursorPicture = toJuceImage(*cursorImage);
    view->getViewComponent().setMouseCursor(juce::MouseCursor::NoCursor);
}

PixelBox SxBrushTool::paintDab(SxPoint p)
{
    // Whole-number half plus a margin of 1: a tip 25 wide gives 12 + 1 = 13.
    const float half = float(int(BrushDabPath::tipWidth(*brush)) / 2) + 1.0f;
    SxImageAlphaByte* mask = callback != nullptr ? callback->getBrushMask() : nullptr;
    if (mask == nullptr)
        return {};
    // Entered and left by hand because it may be null; a return added between the two would leave
    // the mask locked.
    juce::CriticalSection* maskLock = callback->getBrushMaskLock();
    if (maskLock != nullptr)
        maskLock->enter();
    if (eraseMode)
        eraseBrushDab(*mask, nullptr, p, *brush, brushOpacity * 0.35f);
    else
        // Every opacity becomes its byte the same way, however small.
        paintBrushDab(*mask, nullptr, p, uint8_t(juce::jlimit(0, 255, int(std::trunc(brushOpacity * 255.0f)))),
                      *brush);
    if (maskLock != nullptr)
        maskLock->exit();
    return BrushDabPath::squareAround(p, half);
}

void SxBrushTool::toolMouseDown(const SxPointer& pointer)
{
    buttonDown = true;
    draggedSinceDown = false;
    if (view == nullptr)
        return;
    const size_t count = pointerCount();
    if (count == 1 && !pinching)
    {
        if (callback == nullptr)
            return;
        if (constantScreenSize && view->getZoom() > 0.0f)
        {
            // Size 40 at zoom 2 becomes 20 image pixels, which is 40 again on screen. The tip is
            // rebuilt only when the diameter has changed.
            const float diameter = std::trunc(brushSize / view->getZoom());
            if (diameter != brush->diameter)
            {
                brush = std::make_unique<SxBrush>(diameter, brushSoftness, brushOpacity);
                brush->buildTip();
            }
        }
        const SxPoint p = callback->mapBrushPoint(view->viewToImage(BrushDabPath::viewPoint(pointer)));
        lastDabPoint = p;
        const PixelBox touched = paintDab(p);
        // Remembered so that toolMouseUp() knows whether the whole view needs a repaint.
        overlayShown = !hideMaskOverlay && callback->getBrushMask() != nullptr;
        if (!touched.isEmpty())
            LayerHost::current().renderRegionNow(touched, false);
    }
    else if (count == 2)
    {
        // Stays set when one of the two pointers is lifted, so the remaining one does not start
        // painting.
        pinching = true;
        SxTool::toolMouseDown(pointer);
    }
}

void SxBrushTool::toolMouseDrag(const SxPointer& pointer)
{
    if (view == nullptr)
        return;
    const size_t count = pointerCount();
    if (count == 2)
    {
        SxTool::toolMouseDrag(pointer);
        return;
    }
    if (count != 1 || pinching)
        return;
    trackPointer(BrushDabPath::viewPoint(pointer));
    if (callback == nullptr)
        return;
    const SxPoint p1 = callback->mapBrushPoint(view->viewToImage(BrushDabPath::viewPoint(pointer)));
    const float tip = BrushDabPath::tipWidth(*brush);
    // A move too short for a dab leaves lastDabPoint alone, so short moves add up. With spacing 3,
    // two moves of 2 along a line give nothing first, then one dab at 3, as the second is measured
    // over 4.
    const std::vector<SxPoint> dabs = BrushDabPath::dabsAlong(lastDabPoint, p1, callback->getDabSpacing(tip));
    if (dabs.empty())
        return;
    const float half = float(int(tip) / 2) + 1.0f;
    PixelBox touched = BrushDabPath::squareAround(p1, half);
    for (SxPoint p : dabs)
        touched.unite(paintDab(p));
    // What is left beyond the last dab is dropped: the next move starts here.
    lastDabPoint = p1;
    // Set only once a drag has painted, so a press that barely moves still counts as a click in
    // toolMouseUp().
    draggedSinceDown = true;
    LayerHost::current().renderRegionNow(touched, false);
}

void SxBrushTool::toolMouseUp(const SxPointer& pointer)
{
    buttonDown = false;
    if (view == nullptr)
        return;
    const size_t count = pointerCount();
    if (count == 0 && !pinching && callback != nullptr)
    {
        // A click without a drag gets a second dab on the same spot.
        if (!draggedSinceDown)
        {
            const PixelBox touched =
                paintDab(callback->mapBrushPoint(view->viewToImage(BrushDabPath::viewPoint(pointer))));
            if (!touched.isEmpty())
                LayerHost::current().renderRegionNow(touched, false);
        }
        // Comes after the click's second dab, so the owner sees the finished mask.
        callback->brushStrokeEnded(this);
    }
    else if (count == 1)
        SxTool::toolMouseUp(pointer);
    // Cleared only after the test above, so lifting the last pointer of a pinch adds no dab.
    if (count == 0)
        pinching = false;
    // The red overlay covers the whole picture: take it off again.
    if (overlayShown)
    {
        overlayShown = false;
        view->getViewComponent().repaint();
    }
}

void SxBrushTool::trackPointer(SxPoint position)
{
    if (view == nullptr)
        return;
    // The picture is shown at half its width, so a quarter of the width is its radius on screen:
    // 80 wide gives 20, plus 1 as margin.
    const float q = float(cursorPicture.isValid() ? cursorPicture.getWidth() : 0) * 0.25f + 1.0f;
    auto around = [q](SxPoint p) { return PixelBox(p.x - q, p.y - q, p.x + 2.0f * q, p.y + 2.0f * q); };
    PixelBox area = around(position);
    if (lastPointer.x != -1000.0f)
        area.unite(around(lastPointer));
    view->getViewComponent().repaint(
        juce::Rectangle<int>(int(area.left), int(area.top), int(area.right - area.left + 1.0f),
                             int(area.bottom - area.top + 1.0f)));
    // Stored last, because the area above needs the old position to wipe the cursor drawn there.
    lastPointer = position;
}

void SxBrushTool::toolMouseMove(const SxPointer& pointer)
{
    trackPointer(BrushDabPath::viewPoint(pointer));
}

void SxBrushTool::toolMouseEnter(const SxPointer& pointer)
{
    (void)pointer;
    if (view != nullptr)
        view->getViewComponent().setMouseCursor(juce::MouseCursor::NoCursor);
}

void SxBrushTool::toolMouseExit(const SxPointer& pointer)
{
    (void)pointer;
    if (view == nullptr)
        return;
    if (lastPointer.x != -1000.0f)
    {
        const float q = float(cursorPicture.isValid() ? cursorPicture.getWidth() : 0) * 0.25f + 1.0f;
        view->getViewComponent().repaint(truncatedArea(
            PixelBox(lastPointer.x - q, lastPointer.y - q, lastPointer.x + 2.0f * q, lastPointer.y + 2.0f * q)));
    }
    // Reset after the repaint request, which needs the old position. From here drawCursor() draws
    // nothing until the pointer is tracked again.
    lastPointer = {-1000.0f, -1000.0f};
    view->getViewComponent().setMouseCursor(juce::MouseCursor::NormalCursor);
}

void SxBrushTool::drawCursor(juce::Graphics& g)
{
    if (!cursorPicture.isValid() || lastPointer.x == -1000.0f)
        return;
    // Drawn at half its size: the picture is made at twice the on-screen size.
    const float q = float(cursorPicture.getWidth()) * 0.25f;
    const int side = int(2.0f * q);
    g.drawImage(cursorPicture, int(lastPointer.x - q), int(lastPointer.y - q), side, side, 0, 0,
                cursorPicture.getWidth(), cursorPicture.getHeight());
}

void SxBrushTool::paintOverImage(juce::Graphics& g, const PixelBox& imageArea)
{
    (void)imageArea;
    if (view == nullptr)
        return;
    SxImageAlphaByte* mask = callback != nullptr ? callback->getBrushMask() : nullptr;
    if (mask != nullptr && !hideMaskOverlay && buttonDown)
    {
        SxImageRgbaBytes overlay(mask->width, mask->height);
        // Cleared first, so that what the mask does not cover stays transparent.
        clear(overlay);
        fillColourThroughMask(overlay, opaqueRed, *mask);
        // Both corners of the mask go through the view's mapping, so the overlay follows its zoom
        // and position.
        const SxPoint from = view->imageToView({0.0f, 0.0f});
        const SxPoint to = view->imageToView({float(mask->width), float(mask->height)});
        g.drawImage(toJuceImage(overlay), juce::Rectangle<float>(from, to));
    }
    // Drawn last, so the overlay cannot hide the cursor.
    drawCursor(g);
}

// ---- the line tool ------------------------------------------------------------------

SxBrushLineTool::SxBrushLineTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                                 const juce::Image& down, bool erase)
    : SxBrushTool(toolName, normal, over, down, erase)
{
    points.reserve(2);
}

SxBrushLineTool::~SxBrushLineTool() = default;

void SxBrushLineTool::setSelected(bool isNowSelected)
{
    // The base class goes first, since updateToolCursor() does nothing while the tool is not
    // selected.
    SxBrushTool::setSelected(isNowSelected);
    updateToolCursor();
}

void SxBrushLineTool::paintOverImage(juce::Graphics& g, const PixelBox& imageArea)
{
    // Replaces the mask overlay of SxBrushTool: here the owner draws the strokes, and the cursor
    // goes on top.
    if (lineCallback != nullptr)
        lineCallback->paintStrokeOverlay(this, g, view, imageArea);
    drawCursor(g);
}

float SxBrushLineTool::touchedHalf()
{
    // Two more than the mask brush allows: a tip 25 wide gives 12 + 3 = 15.
    return float(int(BrushDabPath::tipWidth(*brush)) / 2) + 3.0f;
}

void SxBrushLineTool::render(const PixelBox& box)
{
    // Without an owner there is nothing painted to show.
    if (lineCallback != nullptr && lineCallback->shouldRepaintStrokeArea())
        LayerHost::current().renderRegionNow(box, false);
}

void SxBrushLineTool::startAt(SxPoint viewPosition)
{
    if (view == nullptr)
        return;
    const SxPoint p = view->viewToImage(viewPosition);
    lastDabPoint = p;
    // The previous stroke's points stay available after its end and are dropped only here.
    points.clear();
    points.push_back(p);
    if (lineCallback != nullptr)
        lineCallback->strokeSegmentAdded(this, p, p, *brush, eraseMode);
    render(BrushDabPath::squareAround(p, touchedHalf()));
}

void SxBrushLineTool::continueTo(SxPoint viewPosition)
{
    if (view == nullptr)
        return;
    trackPointer(viewPosition);
    const SxPoint p1 = view->viewToImage(viewPosition);
    const float tip = BrushDabPath::tipWidth(*brush);
    // The fallback equals the default of SxBrushLineToolCallback, so strokes are spaced alike
    // without an owner.
    const float spacing = lineCallback != nullptr ? lineCallback->getDabSpacing(tip) : tip / 5.0f;
    const std::vector<SxPoint> added = BrushDabPath::dabsAlong(lastDabPoint, p1, spacing);
    const float half = touchedHalf();
    PixelBox touched = BrushDabPath::squareAround(p1, half);
    SxPoint previous = lastDabPoint;
    for (SxPoint q : added)
    {
        if (lineCallback != nullptr)
            lineCallback->strokeSegmentAdded(this, q, previous, *brush, eraseMode);
        points.push_back(q);
        touched.unite(BrushDabPath::squareAround(q, half));
        previous = q;
    }
    // With spacing 5 a move of 12 adds points at 5 and 10, and the next move is measured from 10.
    // SxBrushTool instead measures on from the pointer position.
    if (!added.empty())
    {
        // The distance beyond the last point carries over to the next move.
        lastDabPoint = added.back();
        moved = true;
    }
    render(touched);
}

void SxBrushLineTool::finishAt(SxPoint viewPosition)
{
    if (view == nullptr)
        return;
    const SxPoint p = view->viewToImage(viewPosition);
    lastDabPoint = p;
    // The release position is not added to points; the owner gets the recorded points only, or
    // none if it emptied them.
    if (lineCallback != nullptr)
        lineCallback->strokeEnded(this, points);
    render(BrushDabPath::squareAround(p, touchedHalf()));
}

// beginStroke(), continueStroke() and endStroke() drive the same steps from plain view
// coordinates, without looking at the pointer count or a pinch.
void SxBrushLineTool::beginStroke(int x, int y)
{
    lineButtonDown = true;
    moved = false;
    startAt({float(x), float(y)});
}

void SxBrushLineTool::continueStroke(int x, int y)
{
    continueTo({float(x), float(y)});
}

void SxBrushLineTool::endStroke(int x, int y)
{
    lineButtonDown = false;
    moved = false;
    finishAt({float(x), float(y)});
}

void SxBrushLineTool::toolMouseDown(const SxPointer& pointer)
{
    lineButtonDown = true;
    moved = false;
    const size_t count = pointerCount();
    if (count == 1 && !pinching)
        startAt(BrushDabPath::viewPoint(pointer));
    else if (count == 2)
    {
        pinching = true;
        SxTool::toolMouseDown(pointer);
    }
}

void SxBrushLineTool::toolMouseDrag(const SxPointer& pointer)
{
    const size_t count = pointerCount();
    if (count == 1 && !pinching)
        continueTo(BrushDabPath::viewPoint(pointer));
    else if (count == 2)
        SxTool::toolMouseDrag(pointer);
}

void SxBrushLineTool::toolMouseUp(const SxPointer& pointer)
{
    // Read before the flags are cleared, so a release with no press before it does not report the
    // end of a stroke.
    const bool wasActive = lineButtonDown || moved;
    lineButtonDown = false;
    moved = false;
    const size_t count = pointerCount();
    if (count == 0 && !pinching && wasActive)
        finishAt(BrushDabPath::viewPoint(pointer));
    else if (count == 1)
        SxTool::toolMouseUp(pointer);
    if (count == 0)
        pinching = false;
}
