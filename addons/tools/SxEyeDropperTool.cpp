/*
 * Follows the pointer with a swatch of the colour beneath it and hands each release to the
 * callback as an image point. A move stores the position and requests a repaint; paintOverImage()
 * then places the swatch through swatchBounds() and asks the callback for the colour, which by
 * default comes from the layer host's working image. The click tool at the end keeps only the
 * release report.
 */
#include "addons/tools/SxEyeDropperTool.h"

#include "addons/tools/BrushDabPath.h"
#include "effects/layers/LayerHost.h"
#include "imaging/SxImageRgbaBytes.h"
#include "widgets/core/SxImages.h"

#include <algorithm>
#include <cmath>

SxArgbColor SxEyeDropperToolCallback::sampleColourAt(SxEyeDropperTool* tool, SxPoint& imagePoint)
{
    (void)tool;
    const SxImageRgbaBytes* image = LayerHost::current().getWorkingImage();
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return {};
    // The last column and row are pixels too: clamp onto them, not past them.
    imagePoint.x = juce::jlimit(0.0f, float(image->width - 1), imagePoint.x);
    imagePoint.y = juce::jlimit(0.0f, float(image->height - 1), imagePoint.y);
    // Fractions are cut off: in an image 100 wide, x = 42.8 reads column 42, and x = 250 has
    // become 99.
    return SxArgbColor::fromWord(image->getPixel(int(imagePoint.x), int(imagePoint.y)));
}

SxEyeDropperTool::SxEyeDropperTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                                   const juce::Image& down, SxEyeDropperToolCallback* owner)
    : SxTool(toolName, normal, over, down), callback(owner)
{
}

SxEyeDropperTool::~SxEyeDropperTool() = default;

void SxEyeDropperTool::setSelected(bool isNowSelected)
{
    SxTool::setSelected(isNowSelected);
    if (!isNowSelected || view == nullptr)
        return;
    // A failed load leaves the image null, so the next switch-on tries again.
    if (cursorImage.isNull())
        cursorImage = loadInterfaceImage("eyedropper_cursor");
    // The hot spot is near the left edge, one pixel above half height: an image 48 high gives 23.
    if (cursorImage.isValid())
        view->getViewComponent().setMouseCursor(
            juce::MouseCursor(cursorImage, 1, int(float(cursorImage.getHeight()) * 0.5f - 1.0f), 0.5f));
}

bool SxEyeDropperTool::swatchBounds(juce::Point<int> pointer, juce::Rectangle<int>& bounds) const
{
    if (view == nullptr)
        return false;
    const SxPoint p = view->viewToImage(pointer.toFloat());
    const SxPoint size = view->getImageSize();
    const float width = std::trunc(size.x), height = std::trunc(size.y);
    // A point exactly on the edge counts as outside, and bounds is then left untouched.
    if (!(p.x > 0.0f && p.x < width && p.y > 0.0f && p.y < height))
        return false;
    // The circle sits up and to the right of the pointer but is held inside the view: at a width
    // of 400, a pointer at (390, 20) gives left 364 and top 4.
    const int top = std::max(pointer.y - 30, 4);
    const int left = std::min(pointer.x + 10, view->getViewComponent().getWidth() - 36);
    bounds = {left, top, swatchSize, swatchSize};
    return true;
}

void SxEyeDropperTool::paintOverImage(juce::Graphics& g, const PixelBox& imageArea)
{
    if (view == nullptr || callback == nullptr)
        return;
    // The owner paints first, so the swatch lies on top of its overlay.
    callback->paintPickerOverlay(this, g, view, imageArea);
    juce::Rectangle<int> bounds;
    if (!swatchBounds(lastPointer, bounds))
        return;
    SxPoint p = view->viewToImage(lastPointer.toFloat());
    const SxArgbColor colour = callback->sampleColourAt(this, p);
    juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);
    g.setColour(juce::Colour(colour.red, colour.green, colour.blue, colour.alpha));
    g.fillEllipse(bounds.toFloat());
    g.setColour(juce::Colours::white);
    g.drawEllipse(bounds.toFloat(), 2.0f);
}

void SxEyeDropperTool::toolMouseMove(const SxPointer& pointer)
{
    if (view == nullptr)
        return;
    const juce::Point<int> position = pointer.getPoint();
    auto around = [](juce::Point<int> p) { return juce::Rectangle<int>(p.x - 40, p.y - 40, 80, 80); };
    // The old square clears the previous swatch and the new one covers the next, so lastPointer
    // may change only afterwards. The swatch ends 40 pixels right of the pointer and its ring
    // reaches one further, which the added pixel covers.
    const juce::Rectangle<int> area = around(position).getUnion(around(lastPointer));
    view->getViewComponent().repaint(area.getX(), area.getY(), area.getWidth() + 1, area.getHeight() + 1);
    lastPointer = position;
}

void SxEyeDropperTool::toolMouseUp(const SxPointer& pointer)
{
    if (view == nullptr || callback == nullptr)
        return;
    // The point is not clamped here, so the owner must be ready for one outside the image.
    callback->colourPicked(this, view->viewToImage(BrushDabPath::viewPoint(pointer)), pointer.modifiers.isShiftDown());
}

SxClickTool::SxClickTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                         const juce::Image& down, SxClickToolCallback* owner)
    : SxTool(toolName, normal, over, down), callback(owner)
{
}

SxClickTool::~SxClickTool() = default;

void SxClickTool::toolMouseUp(const SxPointer& pointer)
{
    if (view == nullptr || callback == nullptr)
        return;
    callback->toolClicked(this, view->viewToImage(BrushDabPath::viewPoint(pointer)), pointer.modifiers.isShiftDown());
}
