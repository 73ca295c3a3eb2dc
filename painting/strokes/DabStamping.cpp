/*
 * Paints brush dabs and tapered lines into an RGBA canvas on the CPU. The dab stamps share one
 * clipped pixel loop that takes a tip reader and a paint action, so they differ in where the tip
 * value comes from and what is done with it. Tips come from the brush or from a prepared set of
 * 360, where an empty entry draws nothing. The smudge stamp also changes the caller's buffer,
 * which carries colour from dab to dab. The line routine computes its own coverage per pixel.
 */
#include "painting/strokes/DabStamping.h"

#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/brushes/DabFootprint.h"
#include "painting/brushes/SxBrush.h"
#include "painting/strokes/CompositingTables.h"

#include <algorithm>
#include <cmath>

namespace
{

// Calls paint(canvas pixel, canvas column, row, tip value) for every covered
// pixel whose tip value (read by tipValue(tip column, tip row)) is above 0,
// row by row.
template <typename TipValue, typename Paint>
void forEachStampPixel(SxImageRgbaBytes& canvas, SxPoint centre, int tw, int th, TipValue&& tipValue, Paint&& paint)
{
    const DabFootprint dab(centre, tw, th, canvas.width, canvas.height);
    for (int y = dab.firstRow; y < dab.endRow; ++y)
    {
        uint8_t* row = canvas.getRow(y);
        for (int x = dab.firstColumn; x < dab.endColumn; ++x)
        {
            // dab.left and dab.top turn canvas positions into tip positions, so a dab cut by the
            // canvas edge starts inside the tip.
            const float t = tipValue(x - dab.left, y - dab.top);
            if (t > 0.0f)
                paint(row + size_t(x) * 4, x, y, t);
        }
    }
}

// The tip for an angle: the cache entry, or the brush's tip read through
// sampleTip. Calls stamp(tip width, tip height, tip value function).
template <typename Stamp> void withAngleTip(SxBrush& brush, float angle, const RotatedTipCache* tipCache, Stamp&& stamp)
{
    if (tipCache != nullptr)
    {
        const SxImageAlphaByte* tip = tipCache->tips[size_t(rotatedTipIndex(angle))].get();
        if (tip == nullptr)
            return;
        stamp(tip->width, tip->height, [tip](int x, int y) { return float(tip->getRow(y)[x]); });
        return;
    }
    const SxImageAlphaByte* tip = brush.scaledTip(1.0f, angle);
    stamp(tip->width, tip->height, [&brush](int x, int y) { return float(brush.sampleTip(float(x), float(y))); });
}
} // namespace

void RotatedTipCache::buildFrom(SxBrush& brush)
{
    const int size = int(std::ceil(brush.diameter));
    for (int a = 0; a < 360; ++a)
    {
        auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(std::max(size, 1), std::max(size, 1)));
        const SxImageAlphaByte* tip = brush.scaledTip(1.0f, float(a) / 360.0f * juce::MathConstants<float>::twoPi);
        // Only the overlap is copied: a turned tip larger than the image loses its right and lower
        // margin.
        const int w = std::min(tip->width, image->width);
        const int h = std::min(tip->height, image->height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->getRow(y)[x] = brush.sampleTip(float(x), float(y));
        // A tip turned for this angle lives in the brush's scaled-tip cache:
        // it is not needed once copied.
        brush.releaseScaledTip();
        tips[size_t(a)] = std::move(image);
    }
}

int rotatedTipIndex(float angle)
{
    // The cast cuts towards zero: 89.9° gives 89, -90° gives -90 and then 270, while -0.5° gives
    // 0.
    int k = int(double(angle) / juce::MathConstants<double>::twoPi * 360.0);
    if (k < 0)
        k += 360;
    if (k >= 360)
        k -= 360;
    // Angles more than one turn out of range end at a limit: 800° becomes 440 and then 359.
    return std::clamp(k, 0, 359);
}

void stampTexturedDab(SxImageRgbaBytes& canvas, SxPoint centre, uint32_t colour, SxBrush& brush, float opacity,
                      float angle, float textureStrength, const SxImageAlphaByte* texture)
{
    const SxImageAlphaByte* tip = brush.scaledTip(1.0f, angle);
    const bool textured = texture != nullptr && texture->width > 0 && texture->height > 0;
    forEachStampPixel(
        canvas, centre, tip->width, tip->height, [tip](int x, int y) { return float(tip->getRow(y)[x]); },
        [&](uint8_t* pixel, int x, int y, float t)
        {
            // Without a texture 255 cancels against the divisor, which leaves t × opacity / 255.
            // With texel 200, textureStrength 0.85, t 255 and opacity 0.5 the result is about
            // 0.39.
            int k = 255;
            if (textured)
            {
                const float texel = texture->getRow(y % texture->height)[x % texture->width];
                k = int(std::clamp(texel * (textureStrength + 0.15f), 0.0f, 255.0f));
            }
            blendColourOverWithOpacity(pixel, colour, float(k) * t * opacity / 65025.0f);
        });
}

void stampRotatedDab(SxImageRgbaBytes& canvas, SxPoint centre, uint32_t colour, SxBrush& brush, float angle,
                     float opacity, const RotatedTipCache* tipCache)
{
    withAngleTip(brush, angle, tipCache,
                 [&](int tw, int th, auto&& tipValue)
                 {
                     forEachStampPixel(canvas, centre, tw, th, tipValue,
                                       [&](uint8_t* pixel, int, int, float t)
                                       { blendColourOverWithOpacity(pixel, colour, t * opacity / 255.0f); });
                 });
}

void stampSmudgeDab(SxImageRgbaBytes& canvas, SxImageRgbaBytes& pickup, SxPoint centre, SxBrush& brush, float opacity,
                    float angle, float pickupStrength, const RotatedTipCache* tipCache)
{
    const int pickupWeight = int(pickupStrength * 255.0f);
    const int depositFactor = int(opacity * 255.0f);
    withAngleTip(brush, angle, tipCache,
                 [&](int tw, int th, auto&& tipValue)
                 {
                     // The same arguments as the loop's own footprint, needed here because the
                     // paint action receives canvas positions while the buffer is addressed in tip
                     // positions.
                     const DabFootprint dab(centre, tw, th, canvas.width, canvas.height);
                     forEachStampPixel(canvas, centre, tw, th, tipValue,
                                       [&](uint8_t* pixel, int x, int y, float t)
                                       {
                                           const int tx = x - dab.left, ty = y - dab.top;
                                           if (tx >= pickup.width || ty >= pickup.height)
                                               return;
                                           uint8_t* held = pickup.getRow(ty) + size_t(tx) * 4;
                                           // Picking up comes first, so the deposit already holds
                                           // a share of this pixel's own colour; the buffer then
                                           // keeps the mixture for the next dab.
                                           pickUpColour(held, pixel, pickupWeight);
                                           // With opacity up to 1 this reaches at most 255 × 255 =
                                           // 65025, the largest weight depositColour tells apart.
                                           depositColour(pixel, held, int(t) * depositFactor);
                                       });
                 });
}

void drawTaperedSegment(SxImageRgbaBytes& canvas, uint32_t colour, SxPoint start, float startWidth, float startOpacity,
                        SxPoint end, float endWidth, float endOpacity, float minimumWidth)
{
    const float x0 = start.x, y0 = start.y, x1 = end.x, y1 = end.y;
    const float length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    // Also stops a length that is not a number, before the divisions below.
    if (!(length > 0.0f))
        return;
    const float ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    const float m = std::max(minimumWidth, std::max(startWidth, endWidth));
    // Bounds are clamped in float first, so far-away ends cannot overflow.
    const auto column = [&](float v) { return int(std::clamp(v, -1.0f, float(canvas.width))); };
    const auto row = [&](float v) { return int(std::clamp(v, -1.0f, float(canvas.height))); };
    // A segment wholly off the canvas leaves an empty range: to the left of it, right becomes -1
    // while left is 0.
    const int left = std::max(column(std::min(x1 - m, x0 - m)), 0);
    const int right = std::min(column(std::max(x1 + m, x0 + m)), canvas.width - 1);
    const int top = std::max(row(std::min(y1 - m, y0 - m)), 0);
    const int bottom = std::min(row(std::max(y1 + m, y0 + m)), canvas.height - 1);
    // Reciprocals of the end widths, held at 100 for tiny ones so that a width of 0 does not
    // divide by zero.
    const float startCap = startWidth < 0.01f ? 100.0f : 1.0f / startWidth;
    const float endCap = endWidth < 0.01f ? 100.0f : 1.0f / endWidth;

    for (int i = top; i <= bottom; ++i)
        for (int j = left; j <= right; ++j)
        {
            // u is the distance along the segment from its start, p the signed distance across it.
            const float u = (float(j) - x0) * ux + (float(i) - y0) * uy;
            const float p = (float(i) - y0) * ux - (float(j) - x0) * uy;
            const float v = (endWidth - startWidth) * u / length + startWidth;
            const float q = std::abs(p / std::max(minimumWidth, v));
            if (!(q < 1.0f))
                continue;
            float a = (endOpacity - startOpacity) * u / length + startOpacity;
            if (v < minimumWidth)
                a = a * v / minimumWidth;
            if (!(a > 0.0f))
                continue;
            // e measures how far a pixel lies beyond an end, in widths of that end, and is 0
            // between the ends. Before the start it is negative, which the square below removes: u
            // = -3 with width 6 gives -0.5.
            const float e = u < 0.0f ? u * startCap : (u > length ? (u - length) * endCap : 0.0f);
            if (!(e < 1.0f))
                continue;
            const float r2 = e * e + q * q;
            if (!(r2 < 1.0f))
                continue;
            // Coverage falls linearly from the centre line to the edge: q 0.5, e 0 and a 1 give
            // 127.
            const int z = uint8_t(int((1.0f - std::sqrt(r2)) * 255.0f * a));
            if (z > 0)
                blendColourOverWithOpacity(canvas.getRow(i) + size_t(j) * 4, colour, float(z) / 255.0f);
        }
}
