/*
 * Shows the photo with a crop rectangle that can be moved or resized by its corners. The photo's
 * place and the rectangle are both kept in component units with inclusive right and bottom edges,
 * and are converted to fractions of the photo only when set or read from outside. resetToImage
 * must have placed the photo before the rest has anything to work on. A drag runs from mouseDown,
 * which picks the corner or the move, through mouseDrag, which limits the pointer, changes the
 * rectangle and repaints only the changed bands.
 */
#include "panels/CropInsideComponent.h"

#include "imaging/SxImageBridge.h"
#include "imaging/SxImageRgbaBytes.h"
#include "panels/CropController.h"
#include "widgets/core/SxImages.h"

#include <algorithm>

namespace
{
// Where the last drag step left the pointer (one panel exists at a time).
juce::Point<float> lastDragPosition;

juce::Rectangle<int> boxToRectangle(const PixelBox& box)
{
    // The box's right and bottom edges are inclusive while the rectangle's are exclusive, hence
    // the + 1: an extent from 10.2 to 20.3 becomes 10 to 22.
    return juce::Rectangle<int>::leftTopRightBottom(int(std::floor(box.left)), int(std::floor(box.top)),
                                                    int(std::ceil(box.right)) + 1, int(std::ceil(box.bottom)) + 1);
}
} // namespace

CropInsideComponent::CropInsideComponent()
{
    // The order top left, top right, bottom left, bottom right is shared with the corner arrays in
    // mouseDown and paint.
    const char* names[4] = {"crop_corner-tl", "crop_corner-tr", "crop_corner-bl", "crop_corner-br"};
    for (int i = 0; i < 4; ++i)
        cornerImages[i] = loadInterfaceImage(names[i]);
}

CropInsideComponent::~CropInsideComponent() = default;

void CropInsideComponent::resetToImage()
{
    // An area that is already set makes this return, so later calls keep the user's rectangle. It
    // also does nothing until photo and size are there, and can simply be called again.
    if (imageArea != PixelBox(0.0f, 0.0f, 0.0f, 0.0f) || controller == nullptr || controller->photo == nullptr ||
        getWidth() <= 0 || getHeight() <= 0)
        return;
    const juce::Image photo = toJuceImage(*controller->photo);
    const float w = float(photo.getWidth()), h = float(photo.getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float cw = float(getWidth()), ch = float(getHeight());
    // The smaller ratio, so that the whole photo fits.
    const float scale = std::min(cw / w, ch / h);

    // Ten units of margin along the longer side, in proportion along the other.
    const float aspect = w / h;
    // A photo twice as wide as tall gets 10 and 5, one twice as tall as wide gets 5 and 10, so the
    // shape survives the inset.
    const float insetX = aspect < 1.0f ? 10.0f * aspect : 10.0f;
    const float insetY = aspect < 1.0f ? 10.0f : 10.0f / aspect;

    PixelBox fitted(0.0f, 0.0f, w - 1.0f, h - 1.0f);
    fitAspectRectCentred(fitted, PixelBox(0.0f, 0.0f, float(int(w * scale) - 1), float(int(h * scale) - 1)));

    PixelBox crop(fitted.left + insetX, fitted.top + insetY, fitted.right - insetX, fitted.bottom - insetY);
    // The size has already lost one inset per side, and the lines below take off another while
    // centring. A square photo fitted to 0..399 in a component of 400 gives cropW 380, and the
    // area runs from 20 to 379.
    const int cropW = int(crop.right - crop.left + 1.0f);
    const int cropH = int(crop.bottom - crop.top + 1.0f);
    crop.left = float((int(cw) - cropW) / 2) + insetX;
    crop.right = crop.left + float(cropW) - 1.0f - 2.0f * insetX;
    crop.top = float((int(ch) - cropH) / 2) + insetY;
    crop.bottom = crop.top + float(cropH) - 1.0f - 2.0f * insetY;
    // In a small component the insets can exceed the fitted size, and the edges would cross.
    if (crop.left > crop.right || crop.top > crop.bottom)
    {
        // Too small for the margins: 85 % of the fitted size, centred.
        PixelBox smaller(fitted.left * 0.85f, fitted.top * 0.85f, fitted.right * 0.85f, fitted.bottom * 0.85f);
        const int sw = int(smaller.right - smaller.left + 1.0f);
        const int sh = int(smaller.bottom - smaller.top + 1.0f);
        crop.left = float((int(cw) - sw) / 2);
        crop.right = crop.left + float(sw) - 1.0f;
        crop.top = float((int(ch) - sh) / 2);
        crop.bottom = crop.top + float(sh) - 1.0f;
    }
    // Both start equal, so the first crop rectangle covers the whole photo.
    imageArea = crop;
    cropRectangle = crop;
    // Scaled once here so that paint need not shrink the full photo each time. The factor 1.5
    // keeps some detail in reserve, and the minimum of 1 avoids an empty image.
    displayImage = photo.rescaled(std::max(1, int(areaWidth() * 1.5f)), std::max(1, int(areaHeight() * 1.5f)),
                                  juce::Graphics::highResamplingQuality);
    repaint();
}

void CropInsideComponent::setNormalisedRectangle(float left, float top, float right, float bottom)
{
    // Makes sure the photo has its place; does nothing when it already has one.
    resetToImage();
    // One less than the size, because the edges are inclusive: in an area from 20 to 379 the
    // fraction 0 gives 20 and 1 gives 379. The fractions are not limited here, so callers should
    // stay within 0..1.
    const float aw = areaWidth() - 1.0f, ah = areaHeight() - 1.0f;
    cropRectangle = PixelBox(imageArea.left + left * aw, imageArea.top + top * ah, imageArea.left + right * aw,
                             imageArea.top + bottom * ah);
    repaint();
}

PixelBox CropInsideComponent::getNormalisedRectangle() const
{
    const float aw = areaWidth() - 1.0f, ah = areaHeight() - 1.0f;
    // Without a usable area the answer is the whole photo, which also avoids dividing by zero.
    if (aw <= 0.0f || ah <= 0.0f)
        return PixelBox(0.0f, 0.0f, 1.0f, 1.0f);
    // Right and bottom are measured back from the area's far edges, so a rectangle touching them
    // gives exactly 1, free of rounding error.
    return PixelBox((cropRectangle.left - imageArea.left) / aw, (cropRectangle.top - imageArea.top) / ah,
                    1.0f - (imageArea.right - cropRectangle.right) / aw,
                    1.0f - (imageArea.bottom - cropRectangle.bottom) / ah);
}

float CropInsideComponent::getAspectRatio() const
{
    switch (aspectMode)
    {
    case CropAspectMode::free:
        // The free shape has no ratio of its own and answers with that of the displayed photo.
        return areaHeight() > 0.0f ? areaWidth() / areaHeight() : 1.0f;
    case CropAspectMode::square:
        return 1.0f;
    case 2:
        return 0.6666667f;
    case 3:
        return 1.5f;
    case 4:
        return 0.75f;
    case 5:
        return 1.25f;
    case 6:
        return 1.777777f;
    default:
        return 1.0f;
    }
}

void CropInsideComponent::setAspectMode(int mode)
{
    aspectMode = mode;
    // The free shape leaves the rectangle as it is.
    if (mode == CropAspectMode::free || areaWidth() <= 0.0f || areaHeight() <= 0.0f)
        return;
    // Centred, 80 % of the photo along the side that limits the shape.
    const float relative = getAspectRatio() / (areaWidth() / areaHeight());
    // relative compares the wanted shape with the photo's. A square on a photo of 2 to 1 gives
    // 0.5: the height takes 0.1 to 0.9 and the width 0.3 to 0.7, which is equally long on screen.
    // On a photo of 1 to 2 it gives 2, and the roles swap.
    if (relative >= 1.0f)
        setNormalisedRectangle(0.1f, 0.5f - 0.4f / relative, 0.9f, 0.5f + 0.4f / relative);
    else
        setNormalisedRectangle(0.5f - 0.4f * relative, 0.1f, 0.5f + 0.4f * relative, 0.9f);
}

juce::Point<float> CropInsideComponent::constrainSize(juce::Point<float> size) const
{
    if (aspectMode == CropAspectMode::free || size.y <= 0.0f)
        return size;
    // The largest rectangle of the ratio inside the dragged one, whatever the
    // ratio: never longer than dragged, never turned from wide to tall.
    const float ratio = getAspectRatio();
    // With ratio 1.5, a drag of 200 by 100 is too wide and becomes 150 by 100; one of 120 by 100
    // becomes 120 by 80.
    if (size.x / size.y > ratio)
        return {size.y * ratio, size.y};
    return {size.x, size.x / ratio};
}

juce::Point<float> CropInsideComponent::constrainHeight(juce::Point<float> size) const
{
    if (aspectMode == CropAspectMode::free || areaHeight() <= 0.0f)
        return size;
    return {size.x, size.x * (areaWidth() / areaHeight()) / getAspectRatio()};
}

void CropInsideComponent::mouseDown(const juce::MouseEvent& e)
{
    lastDragPosition = e.position;
    const PixelBox& c = cropRectangle;
    // Uses the same whole-unit size as paint, so the points that can be grabbed stay within a unit
    // of the corners drawn.
    const float right = c.left + float(int(c.right - c.left + 1.0f)) - 1.0f;
    const float bottom = c.top + float(int(c.bottom - c.top + 1.0f)) - 1.0f;
    const juce::Point<float> corners[4] = {{c.left, c.top}, {right, c.top}, {c.left, bottom}, {right, bottom}};
    dragMode = none;
    // The first corner in reach wins, and corners are tried before the inside, so they can be
    // grabbed from within the rectangle too. Adding i relies on the four corner modes being
    // consecutive, in the order of the array.
    for (int i = 0; i < 4 && dragMode == none; ++i)
        if (e.position.getDistanceFrom(corners[i]) <= cornerReach)
            dragMode = topLeft + i;
    if (dragMode == none && c.contains(e.position.x, e.position.y))
        dragMode = move;
    repaint();
}

void CropInsideComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (dragMode == none)
        return;
    // Limited to the photo, so a pointer that leaves it acts as if it stayed on the edge.
    const float x = juce::jlimit(imageArea.left, imageArea.left + areaWidth() - 1.0f, e.position.x);
    const float y = juce::jlimit(imageArea.top, imageArea.top + areaHeight() - 1.0f, e.position.y);
    // A copy, because the repaint needs to know which edges to wipe.
    const PixelBox before = cropRectangle;
    if (dragMode == move)
    {
        dragMove(x, y);
        repaintMoveBands(before);
    }
    else
    {
        dragCorner(x, y);
        repaintCornerBands(before);
    }
    // Stored after the step, since dragMove measures its distance from the previous position. It
    // is the limited position, so distance covered outside the photo does not count.
    lastDragPosition = {x, y};
}

void CropInsideComponent::dragCorner(float pointerX, float pointerY)
{
    PixelBox& c = cropRectangle;
    const bool leftSide = dragMode == topLeft || dragMode == bottomLeft;
    const bool topSide = dragMode == topLeft || dragMode == topRight;
    const float areaRight = imageArea.left + areaWidth() - 1.0f;
    const float areaBottom = imageArea.top + areaHeight() - 1.0f;
    // The opposite corner stays; the dragged one stops short of it.
    float x = leftSide ? std::min(pointerX, c.right - minimumSize) : std::max(pointerX, c.left + minimumSize);
    float y = topSide ? std::min(pointerY, c.bottom - minimumSize) : std::max(pointerY, c.top + minimumSize);
    // The photo's limits are applied after the minimum size and so take precedence. The inner max
    // keeps the upper limit from falling below the lower one, which jlimit requires.
    x = juce::jlimit(imageArea.left, std::max(imageArea.left, areaRight), x);
    y = juce::jlimit(imageArea.top, std::max(imageArea.top, areaBottom), y);
    // For a fixed shape the size can only shrink here, so the dragged corner remains on the photo.
    const juce::Point<float> size =
        constrainSize({leftSide ? c.right - x : x - c.left, topSide ? c.bottom - y : y - c.top});
    // Measured from the opposite edge, which therefore does not drift during a drag.
    if (leftSide)
        c.left = c.right - size.x;
    else
        c.right = c.left + size.x;
    if (topSide)
        c.top = c.bottom - size.y;
    else
        c.bottom = c.top + size.y;
}

void CropInsideComponent::dragMove(float pointerX, float pointerY)
{
    // The steps are old position minus new, so they are positive towards the left and top and get
    // subtracted. Each is limited by the room left on either side: with the rectangle at 30 and
    // the photo starting at 20, a pull of 25 to the left moves it by 10 only.
    PixelBox& c = cropRectangle;
    const float areaRight = imageArea.left + areaWidth() - 1.0f;
    const float areaBottom = imageArea.top + areaHeight() - 1.0f;
    // The rectangle keeps its size and stays on the photo.
    const float stepX = std::max(c.right - areaRight, std::min(c.left - imageArea.left, lastDragPosition.x - pointerX));
    const float stepY = std::max(c.bottom - areaBottom, std::min(c.top - imageArea.top, lastDragPosition.y - pointerY));
    c.left -= stepX;
    c.right -= stepX;
    c.top -= stepY;
    c.bottom -= stepY;
}

void CropInsideComponent::repaintCornerBands(const PixelBox& before)
{
    const PixelBox& after = cropRectangle;
    const bool leftSide = dragMode == topLeft || dragMode == bottomLeft;
    const bool topSide = dragMode == topLeft || dragMode == topRight;
    const float oldX = leftSide ? before.left : before.right, newX = leftSide ? after.left : after.right;
    const float oldY = topSide ? before.top : before.bottom, newY = topSide ? after.top : after.bottom;
    // Only the two edges that meet in the dragged corner move. One band covers the old and new
    // horizontal edge over the full width, the other the vertical edge over the full height; the
    // margin takes in the line width and corner images.
    const float m = float(repaintMargin);
    repaint(boxToRectangle(PixelBox(std::min(before.left, after.left) - m, std::min(oldY, newY) - m,
                                    std::max(before.right, after.right) + m, std::max(oldY, newY) + m)));
    repaint(boxToRectangle(PixelBox(std::min(oldX, newX) - m, std::min(before.top, after.top) - m,
                                    std::max(oldX, newX) + m, std::max(before.bottom, after.bottom) + m)));
}

void CropInsideComponent::repaintMoveBands(const PixelBox& before)
{
    const juce::Rectangle<int> oldRect = boxToRectangle(before), newRect = boxToRectangle(cropRectangle);
    juce::RectangleList<int> bands(oldRect.getUnion(newRect).expanded(repaintMargin));
    // What lies well inside both the old and the new rectangle looks the same before and after, so
    // it is left out. Shrinking that part by the margin keeps the frame and the corner images,
    // which reach inwards, among the repainted bands.
    bands.subtract(oldRect.getIntersection(newRect).reduced(repaintMargin));
    for (const juce::Rectangle<int>& band : bands)
        repaint(band);
}

void CropInsideComponent::paint(juce::Graphics& g)
{
    // Stays empty until resetToImage has made the picture.
    if (displayImage.isNull())
        return;
    const int ax = int(imageArea.left), ay = int(imageArea.top);
    const int aw = int(areaWidth()), ah = int(areaHeight());
    const PixelBox& c = cropRectangle;
    const int w = int(c.right - c.left + 1.0f), h = int(c.bottom - c.top + 1.0f);
    const juce::Rectangle<int> inside(int(c.left), int(c.top), w, h);

    // Darkened outside the rectangle, at full brightness inside.
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    {
        // The saved state restores the clip at the end of the block; otherwise the inside and the
        // frame could not be drawn.
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(inside);
        g.drawImage(displayImage, ax, ay, aw, ah, 0, 0, displayImage.getWidth(), displayImage.getHeight());
        g.setColour(juce::Colour::fromRGBA(15, 15, 15, 160));
        g.fillRect(ax, ay, aw, ah);
    }
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(inside);
        // Drawn to the same place and size as above, so the bright and dark parts join without a
        // shift.
        g.drawImage(displayImage, ax, ay, aw, ah, 0, 0, displayImage.getWidth(), displayImage.getHeight());
    }

    g.setColour(juce::Colours::white);
    // Lines of width 3 are centred on these edges and so reach 1.5 units to either side.
    const float l = c.left, t = c.top, r = c.left + float(w), b = c.top + float(h);
    g.drawLine(l, t, r, t, 3.0f);
    g.drawLine(r, t, r, b, 3.0f);
    g.drawLine(r, b, l, b, 3.0f);
    g.drawLine(l, b, l, t, 3.0f);

    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    const juce::Point<float> corners[4] = {{l, t}, {r, t}, {l, b}, {r, b}};
    // Drawn last so that the corner images cover the ends of the lines; one that failed to load is
    // skipped.
    for (int i = 0; i < 4; ++i)
        if (cornerImages[i].isValid())
            g.drawImage(cornerImages[i], juce::Rectangle<float>(20.0f, 20.0f).withCentre(corners[i]));
}
