/*
 * Turns presses and drags on the view into brush dabs in the image that callback supplies, then
 * has the layer host render the touched region. A press lays one dab and records lastDabPoint,
 * drags fill the path from that point, and a release without drag dabs lays one more. Two pointers
 * hand the gesture to the base tool, and pinching keeps the finger left behind from painting until
 * none is down. While the button is down, paintOverImage() can show the paint image over the
 * picture.
 */
#include "addons/tools/SxColorBrushTool.h"

#include "addons/tools/BrushDabPath.h"
#include "effects/layers/LayerHost.h"
#include "imaging/SxImageBridge.h"
#include "painting/brushes/BrushDabs.h"

#include <cmath>

SxColorBrushTool::SxColorBrushTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                                   const juce::Image& down, bool erase)
    : SxDabBrushTool(toolName, normal, over, down, erase)
{
}

SxColorBrushTool::~SxColorBrushTool() = default;

void SxColorBrushTool::updateToolCursor()
{
    // Deselecting the tool leads here too, and then the cursor is left as it is.
    if (view == nullptr || !isSelected())
        return;
    const SxImageAlphaByte* tip = brush->scaledTip(view->getZoom());
    if (tip == nullptr || tip->width <= 0 || tip->height <= 0)
        return;
    const SxRef<SxImageRgbaBytes> picture = tipPicture(*tip, 25);
    // The hot spot is the middle of the tip, rounded down: a tip 41 wide gives 20.
    view->getViewComponent().setMouseCursor(
        juce::MouseCursor(toJuceImage(*picture), int(float(tip->width) * 0.5f), int(float(tip->height) * 0.5f)));
}

PixelBox SxColorBrushTool::paintDab(SxPoint p)
{
    SxImageRgbaBytes* image = callback != nullptr ? callback->getPaintImage() : nullptr;
    if (image == nullptr)
        return {};
    if (eraseMode)
        eraseBrushDab(*image, nullptr, p, *brush);
    else
        paintBrushDabRgba(*image, nullptr, p, brushColour.toWord(), *brush, 1.0f);
    // The caller renders this box, which has 3 pixels to spare: a tip width of 41 gives 41 / 2 =
    // 20, so the square reaches 23 from p.
    return BrushDabPath::squareAround(p, float(int(BrushDabPath::tipWidth(*brush)) / 2) + 3.0f);
}

void SxColorBrushTool::toolMouseDown(const SxPointer& pointer)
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
        const SxPoint p = callback->mapBrushPoint(view->viewToImage(BrushDabPath::viewPoint(pointer)));
        // The first drag starts its path here; otherwise it would join up with the end of the
        // previous stroke.
        lastDabPoint = p;
        const PixelBox touched = paintDab(p);
        if (!touched.isEmpty())
            LayerHost::current().renderRegionNow(touched, false);
    }
    else if (count == 2)
    {
        pinching = true;
        SxTool::toolMouseDown(pointer);
    }
}

void SxColorBrushTool::toolMouseDrag(const SxPointer& pointer)
{
    if (view == nullptr)
        return;
    const size_t count = pointerCount();
    if (count == 2)
    {
        SxTool::toolMouseDrag(pointer);
        return;
    }
    if (count != 1 || pinching || callback == nullptr)
        return;
    const SxPoint p1 = callback->mapBrushPoint(view->viewToImage(BrushDabPath::viewPoint(pointer)));
    const float tip = BrushDabPath::tipWidth(*brush);
    const std::vector<SxPoint> dabs = BrushDabPath::dabsAlong(lastDabPoint, p1, callback->getDabSpacing(tip));
    // An empty list leaves lastDabPoint where it was, so short moves add up until they yield a
    // dab.
    if (dabs.empty())
        return;
    PixelBox touched = BrushDabPath::squareAround(p1, float(int(tip) / 2) + 3.0f);
    // One box grows over all the dabs, so a drag needs a single render.
    for (SxPoint p : dabs)
        touched.unite(paintDab(p));
    lastDabPoint = p1;
    draggedSinceDown = true;
    LayerHost::current().renderRegionNow(touched, false);
}

void SxColorBrushTool::toolMouseUp(const SxPointer& pointer)
{
    // The flag is cleared before the last repaint so that paintOverImage() then draws nothing;
    // wasDown remembers that there was an overlay to remove.
    const bool wasDown = buttonDown;
    buttonDown = false;
    if (view == nullptr)
        return;
    const size_t count = pointerCount();
    // draggedSinceDown is set only once a drag has laid dabs, so a tiny movement still counts as a
    // click.
    if (count == 0 && !pinching && callback != nullptr && !draggedSinceDown)
    {
        const PixelBox touched = paintDab(callback->mapBrushPoint(view->viewToImage(BrushDabPath::viewPoint(pointer))));
        if (!touched.isEmpty())
            LayerHost::current().renderRegionNow(touched, false);
    }
    else if (count == 1)
        SxTool::toolMouseUp(pointer);
    if (count == 0)
        pinching = false;
    // The paint image was drawn over the whole picture while the button was down.
    if (wasDown && !hidePaintOverlay && callback != nullptr && callback->getPaintImage() != nullptr)
        view->getViewComponent().repaint();
}

void SxColorBrushTool::paintOverImage(juce::Graphics& g, const PixelBox& imageArea)
{
    if (!buttonDown || hidePaintOverlay || callback == nullptr)
        return;
    SxImageRgbaBytes* image = callback->getPaintImage();
    if (image == nullptr)
        return;
    // The right and bottom edges belong to the box: left 10 and right 109 make 100 pixels.
    g.drawImage(toJuceImage(*image),
                juce::Rectangle<float>(imageArea.left, imageArea.top, imageArea.right - imageArea.left + 1.0f,
                                       imageArea.bottom - imageArea.top + 1.0f));
}
