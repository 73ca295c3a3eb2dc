/*
 * Stamps brush tips into byte masks, float masks and RGBA images. A painter supplies a small
 * per-pixel operation, and one of two walkers calls it with the combined tip and mask weight:
 * forEachDabPixel reads the mask at target positions, forEachColourDabPixel can scale it and takes
 * extra column and row limits. The operations work on the value already in the target, so
 * overlapping dabs build up and their order counts. renderStrokes drives the byte mask painters
 * from recorded strokes, with one brush carried from stroke to stroke.
 */
#include "painting/brushes/BrushDabs.h"

#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"
#include "painting/brushes/DabFootprint.h"
#include "painting/brushes/SxBrush.h"
#include "painting/strokes/SxStroke.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace
{
// An exclusive bound, tested only in renderStrokes; the dab painters do not check the diameter
// themselves.
constexpr int kLargestTipDiameter = 16384;
}

namespace
{
// Calls paint(pixel column, row, weight) for every covered pixel of weight
// above 0, the mask read at the target's own positions.
template <typename Paint>
void forEachDabPixel(const SxImageAlphaByte& tip, const SxImageAlphaByte* mask, SxPoint point, int width, int height,
                     Paint&& paint)
{
    // The footprint ties the two grids together: target row r is tip row r - top, and column c is
    // tip column c - left. The loops rely on its ranges to stay inside both images.
    const DabFootprint dab(point, tip.width, tip.height, width, height);
    if (dab.isEmpty())
        return;
    for (int r = dab.firstRow; r < dab.endRow; ++r)
    {
        const uint8_t* tipRow = tip.getRow(r - dab.top);
        const uint8_t* maskRow = mask != nullptr && r < mask->height ? mask->getRow(r) : nullptr;
        // A null maskRow also stands for having no mask, which paints at 255 below. Rows past the
        // mask's end must therefore be skipped here, or they would be painted in full.
        if (mask != nullptr && maskRow == nullptr)
            continue;
        for (int c = dab.firstColumn; c < dab.endColumn; ++c)
        {
            const int t = tipRow[c - dab.left];
            if (t == 0)
                continue;
            int m = 255;
            if (maskRow != nullptr)
            {
                // Columns only increase, so the rest of the row lies outside the mask too.
                if (c >= mask->width)
                    break;
                m = maskRow[c];
            }
            // The product can round down to nothing: tip 1 under mask 100 is 0.39, weight 0, and
            // the pixel is left alone.
            const int w = dabWeight(t, m);
            if (w > 0)
                paint(c, r, w);
        }
    }
}

// The mask value of the colour painters: the mask's own pixel when it has
// the target's width, else a bilinear sample at the position scaled by the
// width ratio (the same ratio for both axes).
int scaledMaskValue(const SxImageAlphaByte& mask, float ratio, int c, int r)
{
    // Equal widths divide to exactly 1, so the float comparison holds. A mask of the same width
    // but fewer rows gives 0 below its end.
    if (ratio == 1.0f)
        return mask.isInside(c, r) ? mask.getRow(r)[c] : 0;
    // The sampler reads two columns: keep x on the mask's last one.
    const float x = std::min(float(c) * ratio, float(mask.width - 1));
    // With a mask 100 wide and a target 200 wide the ratio is 0.5: column 199 gives 99.5, held to
    // 99, and row 60 is read at 30.
    return sampleAt(mask, x, float(r) * ratio, ResampleMode::bilinear);
}

// The end limits are exclusive. paint receives the address of the pixel's four bytes, its column
// and row, and a weight above 0.
template <typename Paint>
void forEachColourDabPixel(SxImageRgbaBytes& target, const SxImageAlphaByte* mask, SxPoint point, SxBrush& brush,
                           float tipFactor, int firstColumn, int endColumn, int firstRow, int endRow, Paint&& paint)
{
    const SxImageAlphaByte& tip = *brush.scaledTip(tipFactor);
    const DabFootprint dab(point, tip.width, tip.height, target.width, target.height);
    const float ratio = mask != nullptr ? float(mask->width) / float(target.width) : 1.0f;
    // A mask without pixels paints nothing. With a width of 0, scaledMaskValue would hold x to -1.
    if (mask != nullptr && (mask->width <= 0 || mask->height <= 0))
        return;
    // Intersects the footprint with the caller's limits; where they do not overlap, the start is
    // not below the end and the loops do not run.
    const int c0 = std::max(dab.firstColumn, firstColumn), c1 = std::min(dab.endColumn, endColumn);
    const int r0 = std::max(dab.firstRow, firstRow), r1 = std::min(dab.endRow, endRow);
    for (int r = r0; r < r1; ++r)
    {
        const uint8_t* tipRow = tip.getRow(r - dab.top);
        uint8_t* row = target.getRow(r);
        for (int c = c0; c < c1; ++c)
        {
            const int t = tipRow[c - dab.left];
            if (t == 0)
                continue;
            // The tip is tested first so that no mask sample is computed where the tip is empty.
            const int m = mask != nullptr ? scaledMaskValue(*mask, ratio, c, r) : 255;
            if (m == 0)
                continue;
            const int w = dabWeight(t, m);
            if (w > 0)
                paint(row + size_t(c) * 4, c, r, w);
        }
    }
}
// Opacities up to 1 are fractions of 255, larger ones a level of their own;
// only the low byte counts.
uint8_t strokeLevel(float opacity)
{
    // NaN fails both comparisons and gives 0. The bounds also keep the value within what int64_t
    // can hold, since converting a float beyond that is undefined.
    if (!(opacity > -1.0e9f && opacity < 1.0e9f)) // saved text may hold anything
        return 0;
    // 0.5 gives 127 and 1 gives 255, but 1.5 counts as a level and gives 1; 300 wraps to 44.
    return uint8_t(int64_t(opacity <= 1.0f ? opacity * 255.0f : opacity));
}
} // namespace

void paintBrushDab(SxImageAlphaByte& target, const SxImageAlphaByte* mask, SxPoint point, uint8_t level, SxBrush& brush)
{
    forEachDabPixel(*brush.scaledTip(1.0f), mask, point, target.width, target.height,
                    [&](int c, int r, int w)
                    {
                        uint8_t& v = target.getRow(r)[c];
                        // Weight 128 at level 200 gives a = 100; a pixel of 55 then gains 100 *
                        // 200 / 255 = 78 and becomes 133. As a is at most 255, the sum cannot pass
                        // 255.
                        const int a = uint8_t(int(float(w) / 255.0f * float(level)));
                        v = uint8_t(v + a * (255 - v) / 255);
                    });
}

void eraseBrushDab(SxImageAlphaByte& target, const SxImageAlphaByte* mask, SxPoint point, SxBrush& brush, float level)
{
    forEachDabPixel(*brush.scaledTip(1.0f), mask, point, target.width, target.height,
                    [&](int c, int r, int w)
                    {
                        uint8_t& v = target.getRow(r)[c];
                        // Here level is a plain factor on the weight, not a byte: weight 100 at
                        // level 0.5 takes off 50.
                        const float erased = float(v) - float(w) * level;
                        // A negative level would raise the value, hence the upper clamp; a NaN
                        // fails the comparison and gives 0.
                        v = erased > 0.0f ? uint8_t(std::min(int(std::min(erased, 255.0f)), 255)) : 0;
                    });
}

void paintBrushDabFloat(FloatGrayImage& target, const SxImageAlphaByte* mask, SxPoint point, float level,
                        SxBrush& brush)
{
    if (target.pixels == nullptr)
        return;
    forEachDabPixel(*brush.scaledTip(1.0f), mask, point, target.width, target.height,
                    [&](int c, int r, int w)
                    {
                        float& v = target.pixels[size_t(r) * size_t(target.width) + size_t(c)];
                        // Covers a share of the distance left to 1: full weight at level 0.5 takes
                        // 0 to 0.5, then to 0.75.
                        v = v + float(w) / 255.0f * level * (1.0f - v);
                    });
}

void paintBrushDabRgba(SxImageRgbaBytes& target, const SxImageAlphaByte* mask, SxPoint point, uint32_t colour,
                       SxBrush& brush, float tipFactor)
{
    uint8_t colourBytes[4];
    // The colour is laid out as bytes once, before the walk, because the blend takes its colour as
    // a pixel.
    ColourWord::store(colourBytes, colour);
    forEachColourDabPixel(target, mask, point, brush, tipFactor, 0, target.width, 0, target.height,
                          [&](uint8_t* pixel, int, int, int w) { blendPixelOverWithOpacity(pixel, colourBytes, w); });
}

void eraseBrushDab(SxImageRgbaBytes& target, const SxImageAlphaByte* mask, SxPoint point, SxBrush& brush)
{
    forEachDabPixel(*brush.scaledTip(1.0f), mask, point, target.width, target.height,
                    [&](int c, int r, int w)
                    {
                        // Alpha is the first of the pixel's four bytes. The subtraction is done in
                        // int, so 30 less a weight of 100 stops at 0 instead of wrapping.
                        uint8_t& alpha = target.getRow(r)[size_t(c) * 4];
                        alpha = uint8_t(std::max(int(alpha) - w, 0));
                    });
}

void copyBrushDabFromSource(SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxImageAlphaByte* mask,
                            SxPoint point, SxBrush& brush, const PixelBox* box, float tipFactor)
{
    // Limiting to the smaller of both images keeps the source read below inside the source.
    int c0 = 0, c1 = std::min(target.width, source.width);
    int r0 = 0, r1 = std::min(target.height, source.height);
    if (box != nullptr)
    {
        PixelBox clipped = *box;
        // Box edges are inclusive, so the clip ends at width - 1 and the exclusive ends add 1:
        // left 2.7 and right 5.2 cover columns 2 to 5.
        clipped.clipTo(PixelBox(0.0f, 0.0f, float(target.width - 1), float(target.height - 1)));
        c0 = std::max(c0, int(clipped.left));
        r0 = std::max(r0, int(clipped.top));
        c1 = std::min(c1, int(clipped.right) + 1);
        r1 = std::min(r1, int(clipped.bottom) + 1);
    }
    forEachColourDabPixel(target, mask, point, brush, tipFactor, c0, c1, r0, r1,
                          [&](uint8_t* pixel, int c, int r, int w)
                          { blendPixelOverWithOpacity(pixel, source.getRow(r) + size_t(c) * 4, w); });
}

void renderStrokes(SxImageAlphaByte& target, const std::vector<SxStroke>& strokes)
{
    // One brush for this call, rebuilt only when a stroke asks for another
    // diameter than the one it was built for (the brush keeps its diameter
    // whole, so the stroke's own value is what is compared).
    std::unique_ptr<SxBrush> brush;
    float builtFor = 0.0f;
    for (const auto& stroke : strokes)
    {
        // Strokes come from saved settings: a diameter no tip image can have
        // (or not a number) is skipped rather than allocated.
        if (!(stroke.mDiameter < float(kLargestTipDiameter)))
            continue;
        // Only the latest brush is kept, so strokes that alternate between two diameters rebuild
        // it each time.
        if (brush == nullptr || builtFor != stroke.mDiameter)
        {
            brush = std::make_unique<SxBrush>(stroke.mDiameter, 0.5f, 1.0f);
            brush->buildTip();
            builtFor = stroke.mDiameter;
        }
        if (stroke.strokeStyle == SxStroke::eraseStyle)
        {
            // Opacity goes in unscaled, as the eraser multiplies it by the weight; painting below
            // turns it into a byte level first.
            for (const auto& p : stroke.mLine.points)
                eraseBrushDab(target, nullptr, p, *brush, stroke.mOpacity);
            continue;
        }
        const uint8_t level = strokeLevel(stroke.mOpacity);
        // Points close together build up within one stroke: at level 127 and full weight, a pixel
        // goes from 0 to 127, then to 190.
        for (const auto& p : stroke.mLine.points)
            paintBrushDab(target, nullptr, p, level, *brush);
    }
}
