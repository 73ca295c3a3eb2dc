#pragma once

#include "imaging/Geometry.h"
#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <juce_core/juce_core.h>

#include <array>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxPropertySet;
class SxTransform;

// The mapping between image space and the unit square of a placed
// quadrilateral: corner 0 maps to (0, 0), corner 1 to (0, 1), corner 2 to
// (1, 0), corner 3 to (1, 1). Built from the corners once, then used per
// pixel; exact for rectangles.
struct UnitSquareMapping
{
    float shearU = 0.0f;
    float warpU = 0.0f;
    float warpV = 0.0f;
    SxPoint origin;
    float invLength = 0.0f;
    SxPoint direction;
    float invAcross = 0.0f;

    void build(const std::array<SxPoint, 4>& corners);
    SxPoint toUnit(SxPoint p) const;
};

// An object placed inside a transform that follows it when the transform
// changes: SxTransform::carryItem moves, sizes and turns it, then calls the
// hook so the item can update what it derives from those.
class SxTransformItem
{
public:
    virtual ~SxTransformItem() = default;
    virtual void transformCarried(const SxTransform& newTransform, const SxTransform& oldTransform, bool flag);

    SxPoint position;
    SxPoint size;
    double angle = 0.0;
};

// The move, scale and rotate state of a rectangle placed over an image: a
// centre, a size and an orientation, with the four corners and the mapping to
// the unit square derived from them by updateCorners. The local x axis lies
// along (cos θ, −sin θ) in the image, the local y axis along (sin θ, cos θ).
// Draws images and masks through the mapping, tests points, boxes and other
// transforms, follows handle drags and saves itself into property sets.
class SxTransform
{
public:
    SxTransform() = default;
    SxTransform(SxPoint centre, double orientation, SxPoint size);
    virtual ~SxTransform() = default;

    // Derives the corners (top-left, bottom-left, top-right, bottom-right of
    // the unrotated rectangle) and the mapping. Every change of centre, size or
    // orientation needs it before the tests and handles read the corners.
    virtual void updateCorners();
    // Maps centre and size from an image of the source size to one of the
    // target size. A size is scaled without the centring offset of fit mode 4.
    // The corners are not refreshed.
    virtual void rescale(const SxSize& target, const SxSize& source, FitMode mode);

    // The whole-pixel box of the corners: (min x, min y, max x − 1, max y − 1),
    // the maxima starting at 0.
    PixelBox getCornerBounds() const;
    void imageToUnit(SxPoint& point) const { point = mapping.toUnit(point); }
    void unitToImage(SxPoint& point) const;

    // 1 inside the unit square, 0 outside; with soft a linear fall-off over the
    // pixel outside each side.
    float coverageAt(float x, float y, bool soft) const;
    bool containsPoint(SxPoint point) const { return coverageAt(point.x, point.y, true) != 0.0f; }
    // Whether the rectangle's outline touches the box: a corner inside it or a
    // side crossing its sides (a box wholly inside the rectangle does not).
    bool intersectsBox(const PixelBox& box) const;
    // Whether the two rectangles share area.
    bool overlaps(const SxTransform& other) const;
    // The bounds of the area the two rectangles share; the empty marker when
    // they share none.
    PixelBox intersectionBounds(const SxTransform& other) const;

    // 0-3 the corners; 4 top, 5 bottom, 6 left, 7 right side midpoints.
    SxPoint getHandlePosition(int handle) const;
    // Resizes by dragging a handle to the pointer. Corner handles keep the
    // opposite corner in place (keepAspect holds w/h); side handles keep the
    // opposite side in place, or with keepAspect grow on both sides of the
    // centre. keepCentre leaves the centre where it is. Sizes stay at least
    // minimum. The corners are not refreshed.
    void dragHandle(int handle, SxPoint pointer, bool keepAspect, bool keepCentre, SxPoint minimum);

    // Draws the source stretched over the rectangle, over the destination.
    void drawImage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const PixelBox* clip, bool soft,
                   bool bilinear, float opacity);
    // Draws the part of a source placed by the other transform that lies
    // inside this one.
    void drawImageFromTransform(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                const SxTransform& placed, const PixelBox* clip, bool soft);
    // The alpha form of drawImage: the source is screened into the mask.
    void drawAlphaImage(SxImageAlphaByte& destination, const SxImageAlphaByte& source, const PixelBox* clip, bool soft,
                        bool bilinear, float opacity);
    // Screens the coverage into the mask.
    void drawCoverageMask(SxImageAlphaByte& mask, const PixelBox* clip, bool soft);
    // Writes a frame band along the inside of the rectangle (overwriting the
    // box's bytes), its width growing with the factor; nothing above 0.05.
    void drawBorderMask(SxImageAlphaByte& mask, float widthFactor, const PixelBox* clip);

    // Moves an item placed inside the old transform to the same place inside
    // the new one, scales its size and turns it by the change of orientation.
    static void carryItem(SxTransformItem& item, const SxTransform& newTransform, const SxTransform& oldTransform,
                          bool flag);

    // Stores the transform as a nested property list under the key; mode 1
    // stores centre and size relative to a 1000 × 1000 image.
    void saveToPropertySet(SxPropertySet& parent, const juce::String& key, const SxSize& imageSize, int mode) const;
    // Reads it back for an image of the given size and refreshes the corners;
    // a missing key gives a zero-size transform at the origin.
    void loadFromPropertySet(const SxPropertySet& parent, const juce::String& key, const SxSize& imageSize, int mode);

    SxPoint center;
    double orientation = 0.0;
    SxPoint scale{100.0f, 100.0f};
    std::array<SxPoint, 4> corners{};
    UnitSquareMapping mapping;
    bool isSelected = false;

private:
    // The pixel box the draw operations walk, after refreshing the corners.
    PixelBox prepareDrawBox(int width, int height, const PixelBox* clip);
    // Calls visit(x, y, unit point) for the pixels of that box inside the unit square.
    template <typename Visit> void forEachUnitPixel(int width, int height, const PixelBox* clip, Visit visit);
    // An alpha byte scaled by the soft coverage at the pixel and the opacity.
    uint32_t fadedAlpha(uint32_t alpha, int x, int y, bool soft, float opacity) const;
};

// The same mapping for a free quadrilateral given by its four corners, with
// unit coordinates scaled by a unit size on the way out of the image.
class SxQuadTransform
{
public:
    SxQuadTransform() = default;
    SxQuadTransform(SxPoint c0, SxPoint c1, SxPoint c2, SxPoint c3);
    virtual ~SxQuadTransform() = default;

    virtual void updateCoefficients();
    virtual SxPoint getCentre() const;
    virtual SxPoint getCorner(int index) const { return corners[size_t(index & 3)]; }
    // Does not refresh the coefficients.
    virtual void setCorner(int index, SxPoint p) { corners[size_t(index & 3)] = p; }

    void unitToImage(SxPoint& point) const;
    void imageToUnit(SxPoint& point) const;
    // corner0.x ≤ x ≤ corner2.x and corner0.y ≤ y ≤ corner3.y.
    bool boundsContain(SxPoint p) const;

    std::array<SxPoint, 4> corners{};
    UnitSquareMapping mapping;
    SxPoint unitSize{1.0f, 1.0f};
};
