/*
 * Paints stroke lists as rows of brush dabs. The two colour painters share one routine that
 * shuffles the strokes, stamps their dabs onto a separate canvas, textures that canvas if asked
 * and composites it onto the destination; it leaves the caller's list empty. The smudge painter
 * instead draws straight into its canvas in list order, carries a pickup image along each stroke
 * and keeps the list, though resampled if asked.
 */
#include "painting/strokes/StrokePainters.h"

#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/brushes/StrokeListOps.h"
#include "painting/brushes/SxBrush.h"
#include "painting/strokes/DabStamping.h"
#include "painting/strokes/SxStroke.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
void resampleStrokes(std::vector<SxStroke>& strokes, float spacing)
{
    for (auto& stroke : strokes)
        if (!stroke.mLine.points.empty())
            stroke.mLine.points = resamplePolyline(stroke.mLine, spacing);
}

// The steps both colour painters share around their stamp.
template <typename Stamp>
void paintColourStrokes(SxImageRgbaBytes& destination, std::vector<SxStroke>& strokes, SxBrush& brush, bool resample,
                        Stamp&& stamp, const SxImageAlphaByte* texture = nullptr, float textureScale = 1.0f,
                        float textureStrength = 0.0f)
{
    SxRef<SxImageRgbaBytes> canvas = destination.clone();
    shuffleStrokesUnseeded(strokes);
    // The gap is about 4% of the brush's diameter, 0.81 for a diameter of 20; the strokes' own
    // diameters play no part.
    if (resample)
        resampleStrokes(strokes, brush.diameter * 0.135f * 0.3f);
    for (const auto& stroke : strokes)
        for (const StrokeDab& dab : colourStrokeDabs(stroke))
            stamp(*canvas, dab.point, stroke.getColour(), dab.opacity);
    if (texture != nullptr)
        applyTextureToAlpha(*canvas, *canvas, *texture, textureScale, textureStrength * 0.75f, true);
    compositeOver(destination, *canvas);
    strokes.clear();
}
} // namespace

std::vector<StrokeDab> colourStrokeDabs(const SxStroke& stroke)
{
    const auto& points = stroke.mLine.points;
    const size_t n = points.size();
    std::vector<StrokeDab> dabs;
    if (n == 1)
        dabs.push_back({points[0], stroke.mOpacity});
    if (n < 2)
        return dabs;
    const size_t half = size_t(float(n) * 0.5f);
    // Starting prev at the first point means that a line of two or more points gets no dab at its
    // very start.
    SxPoint prev = points[0];
    for (size_t m = 0; m < n; ++m)
    {
        const SxPoint p = points[m];
        // Every point that moved is drawn, also along a horizontal or a
        // vertical line (only one of its coordinates changes there).
        if (p.x != prev.x || p.y != prev.y)
        {
            float fade = 1.0f;
            if (m > half)
            {
                // With 10 points half is 5, so point 6 gets 0.8² = 0.64 and the last one 0.2² =
                // 0.04; the tail thins out without reaching 0.
                const float f = 1.0f - float(m - half) / float(n - half);
                fade = f * f;
            }
            dabs.push_back({p, stroke.mOpacity * fade});
        }
        prev = p;
    }
    return dabs;
}

void paintStrokesWithBrush(SxImageRgbaBytes& destination, std::vector<SxStroke>& strokes, SxBrush& brush,
                           float textureStrength, const SxImageAlphaByte* texture, float textureScale, bool resample)
{
    paintColourStrokes(
        destination, strokes, brush, resample,
        [&](SxImageRgbaBytes& canvas, SxPoint p, uint32_t colour, float opacity)
        { stampTexturedDab(canvas, p, colour, brush, opacity, 0.0f, textureStrength, nullptr); },
        texture, textureScale, textureStrength);
}

void paintStrokesWithRotatedTips(SxImageRgbaBytes& destination, std::vector<SxStroke>& strokes, SxBrush& brush,
                                 bool resample)
{
    paintColourStrokes(destination, strokes, brush, resample,
                       [&](SxImageRgbaBytes& canvas, SxPoint p, uint32_t colour, float opacity)
                       { stampRotatedDab(canvas, p, colour, brush, 0.0f, opacity, nullptr); });
}

void paintSmudgeStrokes(SxImageRgbaBytes& canvas, std::vector<SxStroke>& strokes, SxBrush& brush, float opacityScale,
                        int seed, bool resample, float pickupStrength)
{
    const float diameter = brush.diameter;
    auto tipCache = std::make_unique<RotatedTipCache>();
    tipCache->buildFrom(brush);
    // Diameter 19 gives a gap of 4.5 × 0.3 = 1.35. The formula falls to 0 at diameter 3, so below
    // about 3.9 the floor holds the gap at 0.075.
    if (resample)
        resampleStrokes(strokes, std::max((1.0f - (16.0f - (diameter - 3.0f)) * 0.0625f) * 4.5f, 0.25f) * 0.3f);
    const int pickupSize = std::max(int(diameter + 1.0f), 1);
    SxImageRgbaBytes pickup(pickupSize, pickupSize);

    for (size_t k = 0; k < strokes.size(); ++k)
    {
        const SxStroke& stroke = strokes[k];
        const auto& points = stroke.mLine.points;
        // A fixed step per stroke, at most 0.0775 radians either way, that adds up from dab to
        // dab. It depends on the stroke's index, so reordering the list changes the result.
        const double drift = (double(hashedRandomFloat(int(k), seed)) * 2.0 - 1.0) * 0.0775;
        // Refilling for each stroke keeps the colours left in the pickup by one stroke out of the
        // next.
        if (!points.empty())
            fill(pickup, stroke.getColour());
        if (points.size() <= 5)
            continue;
        // A point before the start along the first leg gives the first dab
        // its direction.
        SxPoint prev = points[0] * 2.0f - points[1];
        double turn = drift;
        const float opacity = opacityScale * stroke.mOpacity * 0.6f;
        for (const SxPoint& p : points)
        {
            // With x first in atan2 the angle is measured from the y axis: a step along +y gives
            // 0, one along +x gives π/2. A repeated point gives 0, leaving only the turn.
            const float angle = float(double(std::atan2(p.x - prev.x, p.y - prev.y)) + turn);
            turn += drift;
            stampSmudgeDab(canvas, pickup, p, brush, opacity, angle, pickupStrength, tipCache.get());
            prev = p;
        }
    }
}
