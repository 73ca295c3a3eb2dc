#pragma once

#include "imaging/Geometry.h"
#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// One detail ellipse: an area of the photo where the painting keeps finer
// detail, with its geometry (unit frame, normalised distance, hit test,
// bounds, handle positions) and its soft-edged mask. A plain value record;
// coordinates are image pixels sampled at whole (column, row) positions.
//
// The cache (cos/sin and inverse radii) is valid after updateTrigCache; the
// geometry queries read it, while the mask and drawing operations refresh it
// themselves. One record must not be rendered on two threads at once.
struct DetailEllipse
{
    float centerX = 0.0f;
    float centerY = 0.0f;
    float radiusX = 1.0f;
    float radiusY = 1.0f;
    // Radians; a positive angle turns the ellipse's x axis towards +y.
    double orientation = 0.0;
    // Normalised radius up to which the weight stays full, in [0, 1).
    double hardness = 0.0;
    bool isSelected = false;

    double cosOrientation = 1.0;
    double sinOrientation = 0.0;
    double cosNegOrientation = 1.0;
    double sinNegOrientation = 0.0;
    double invRadiusX = 1.0;
    double invRadiusY = 1.0;

    void updateTrigCache();

    // Between the ellipse's unit frame (the rim at distance 1) and the image.
    void unitToImage(SxPoint& p) const;
    void imageToUnit(SxPoint& p) const;

    // 0 at the centre, 1 on the rim.
    double normalisedDistance(const SxPoint& p) const;
    double radiusAtAngle(double t) const;
    // True where the weight is above zero (inside the rim for hardness < 1).
    bool containsPoint(const SxPoint& p) const;

    // Whole-pixel box around the rotated bounding rectangle; right and bottom
    // are one less than the largest corner coordinate.
    PixelBox getBounds() const;
    // Handle positions: the midpoints of the bounding rectangle's sides,
    // 0 top, 1 right, 2 bottom, 3 left (unrotated); (0, 0) for other numbers.
    SxPoint getSideMidpoint(int side) const;
    // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    SxPoint getCorner(int corner) const;
    SxPoint pointAtAngle(double t) const;

    // Maps centre and radii between image sizes; the cache is not refreshed.
    void rescale(const SxSize& target, const SxSize& source, FitMode mode);

    // Writes the weight as bytes with a small dither: with invert set 255 in
    // the core falling to 0 at the rim, else the reverse. boundedOnly limits
    // the writing to the clipped bounds and leaves other bytes untouched.
    // Rows are written on all cores (or in `bands` bands when above 0); the
    // dither draws the same numbers of the system generator, pixel by pixel in
    // row order, as one pass would, and leaves it where that pass would.
    void renderMask(SxImageAlphaByte& image, bool invert, bool boundedOnly, int32_t bands = 0);
    // The same mask with its dither drawn from a generator started at
    // ditherSeed, leaving the system generator alone: the same ellipse on the
    // same image gives the same bytes every time.
    void renderMaskWithDitherSeed(SxImageAlphaByte& image, bool invert, bool boundedOnly, juce::int64 ditherSeed,
                                  int32_t bands = 0);
    // The rim as a closed polyline of 255, or 0 when erasing.
    void drawOutline(SxImageAlphaByte& image, bool erase);
    // The rim in opaque white (all bytes 0 when erasing) on a colour image.
    void drawOutlineRgba(SxImageRgbaBytes& image, bool erase);
    // The ellipse tool's marks in white (0 when erasing): a centre cross of
    // half-length crossHalfLength when that is above 0, a centre dot ringed
    // in black when asked, and a dot of dotRadius on each side handle.
    void drawHandles(SxImageRgbaBytes& image, bool erase, int dotRadius, int crossHalfLength, bool centreDot);
    // Composites the colour word over every pixel with its alpha scaled by
    // the weight (or by 1 − weight when invert is set); no dither.
    void tintImage(SxImageRgbaBytes& image, uint32_t colour, bool invert);

private:
    // renderMask with the dither's generator starting at start; gives the
    // number of draws made.
    uint64_t renderMaskFrom(SxImageAlphaByte& image, bool invert, bool boundedOnly, juce::int64 start, int32_t bands);
    // Ellipse frame to image and image to ellipse frame, skipped at
    // orientation exactly 0.
    void rotateToImage(double& x, double& y) const;
    void rotateToFrame(double& x, double& y) const;
    SxPoint boundingCorner(int corner) const;
    SxPoint rimPoint(double angle) const;
    // The image columns (as reals, left <= right) where the row at offset dy
    // from the centre lies within the normalised distance; false when it
    // stays farther everywhere.
    bool columnsWithinDistance(double dy, double distance, double& left, double& right) const;
    template <typename Image, typename Value> void drawRim(Image& image, float step, Value value) const;
};

// The one process-wide list of detail ellipses, shared by both painting
// effects and edited by the detail tool. Whoever reads or changes it holds
// detailEllipsesLock: the tool and the effects' settings on the message
// thread, and the render while it reads the list.
extern std::vector<DetailEllipse> detailEllipses;
extern juce::CriticalSection detailEllipsesLock;

// A copy of the list taken under the lock, for a render to work from.
std::vector<DetailEllipse> copyDetailEllipses();
