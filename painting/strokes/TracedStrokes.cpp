/*
 * Turns a photo, or a mask that belongs to it, into strokes along its outlines. Each generator
 * prepares a mask, has it traced to bezier paths, and turns the paths into point lists, either
 * flattened whole or cut into short pieces. The colour is looked up in the photo at a list's
 * middle point, so paths and photo have to share one coordinate system. Two of the generators work
 * on a photocopy of the photo, the other two on the caller's mask.
 */
#include "painting/strokes/TracedStrokes.h"

#include "algorithms/BlendModes.h"
#include "algorithms/BoxBlurs.h"
#include "generators/Photocopy.h"
#include "imaging/BrightnessContrastAlpha.h"
#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/brushes/BezierPath.h"
#include "painting/brushes/MaskTracing.h"
#include "painting/strokes/SxStroke.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using Paths = std::vector<std::unique_ptr<BezierPath>>;

// The bound of 1.0e9 matters as much as the NaN and infinity tests: converting a float beyond the
// range of int is undefined, and the caller casts right after this check.
bool finite(SxPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < 1.0e9f && std::abs(p.y) < 1.0e9f;
}

// The photo's pixel under the middle point; transparent black outside, or
// the nearest edge pixel when clamped.
uint32_t middleColour(const SxImageRgbaBytes& photo, const std::vector<SxPoint>& points, bool clampToPhoto)
{
    if (points.empty() || photo.width <= 0 || photo.height <= 0)
        return 0;
    // Four points give index 2, five also give 2 and one gives 0, so the index stays inside a list
    // that is not empty.
    const SxPoint p = points[size_t(float(points.size()) * 0.5f)];
    if (!finite(p))
        return 0;
    // The cast cuts towards zero, so -0.5 becomes 0 and still counts as inside the photo.
    int x = int(p.x), y = int(p.y);
    if (clampToPhoto)
    {
        x = std::clamp(x, 0, photo.width - 1);
        y = std::clamp(y, 0, photo.height - 1);
    }
    return photo.isInside(x, y) ? photo.getPixel(x, y) : 0u;
}

void appendStroke(std::vector<SxStroke>& strokes, std::vector<SxPoint> points, uint32_t colour)
{
    SxPointList line;
    // The stroke's constructor takes the points out of a list it can change, so they are moved
    // twice and not copied.
    line.points = std::move(points);
    strokes.emplace_back(line, colour, 1.0f);
}

void keepLongerThan(Paths& paths, float minimumLength)
{
    if (minimumLength == 0.0f)
        return;
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](const std::unique_ptr<BezierPath>& p) { return p->isNoLongerThan(minimumLength); }),
                paths.end());
}

void smooth(Paths& paths, float smoothAmount)
{
    if (smoothAmount == 0.0f)
        return;
    for (auto& path : paths)
        path->smoothTangents(smoothAmount);
}

// The order matters: lengths are measured on the simplified paths, and smoothing comes last so
// that it works only on the anchors and paths that remain.
void cleanOutlines(Paths& paths, float simplifyDistance, float smoothAmount, float minimumLength)
{
    if (simplifyDistance != 0.0f)
        for (auto& path : paths)
            path->simplify(simplifyDistance);
    keepLongerThan(paths, minimumLength);
    smooth(paths, smoothAmount);
}

void flattenToStrokes(const Paths& paths, const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, float steps)
{
    for (const auto& path : paths)
    {
        std::vector<SxPoint> points;
        path->flatten(points, steps);
        // Has to be read before the next line moves the points away.
        const uint32_t colour = middleColour(photo, points, false);
        appendStroke(strokes, std::move(points), colour);
    }
}

void cutToStrokes(const Paths& paths, const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes)
{
    for (const auto& path : paths)
    {
        std::vector<SxPointList> lists;
        path->cutIntoPointLists(lists, 20.0f, 5.0f);
        for (auto& list : lists)
        {
            // Clamped, so a piece whose middle falls just past the border takes the edge pixel and
            // not transparent black.
            const uint32_t colour = middleColour(photo, list.points, true);
            appendStroke(strokes, std::move(list.points), colour);
        }
    }
}

// The photocopy's dark lines as a bright mask: grey, inverted, contrasted.
void darkLinesOf(const SxImageRgbaBytes& photocopy, SxImageAlphaByte& lines)
{
    lines.setGreyFrom(photocopy);
    lines.invert();
    brightnessContrastAlpha(lines, lines, 0.4f, 0.95f);
}
} // namespace

void generateTracedStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, float simplifyDistance,
                           float smoothAmount, float minimumLength)
{
    if (photo.width <= 0 || photo.height <= 0 || photo.pixels == nullptr)
        return;
    SxImageAlphaByte grey(photo);
    // The third argument grows with the photo, so that the result depends less on its resolution:
    // 24 at a width of 1024, 48 at 2048.
    photocopyRgbaToAlpha(photo, grey, float(photo.width) * (1.0f / 1024.0f) * 24.0f, 0.95f, 0.05f);
    brightnessContrastAlpha(grey, grey, -0.25f, 0.95f);

    Paths paths;
    traceMaskToPaths(paths, grey, 2000, 10, -1, 0);
    cleanOutlines(paths, simplifyDistance, smoothAmount, minimumLength);

    Paths pieces;
    for (const auto& path : paths)
        path->splitByLength(pieces, 200.0f);

    // Each piece is drawn again one to ten times, every anchor moved by up to
    // 2.5 pixels scaled down where anchors lie close together.
    Paths repeated;
    // The counter starts at 0 on each call and is the only changing input to the random values, so
    // the same photo and settings give the same strokes.
    int c = 0;
    for (auto& piece : pieces)
    {
        // A random value of 0.37 gives int(4.7), so 4 copies; with the piece itself that makes 5
        // paths.
        const int count = int(hashedRandomFloat(c, 0) * 10.0f + 1.0f);
        c += 1;
        std::vector<std::unique_ptr<BezierPath>> copies;
        for (int k = 0; k < count; ++k)
        {
            auto copy = piece->clone();
            auto& nodes = copy->nodes;
            for (size_t n = 0; n < nodes.size(); ++n)
            {
                // The distance runs to the previous anchor, which this loop has already moved. The
                // first anchor measures to the second, and a lone anchor keeps 0.
                float d = 0.0f;
                if (n > 0)
                    d = pointDistance(nodes[n - 1].anchor, nodes[n].anchor);
                else if (nodes.size() > 1)
                    d = pointDistance(nodes[0].anchor, nodes[1].anchor);
                // Anchors 30 or more apart may move the full 2.5 pixels, 15 apart up to 1.25; the
                // floor of 0.125 still allows about 0.31 where they coincide.
                const float s = std::max(std::min(d / 30.0f, 1.0f), 0.125f);
                nodes[n].anchor.x += (hashedRandomFloat(c, 0) * 5.0f - 2.5f) * s;
                nodes[n].anchor.y += (hashedRandomFloat(c + 1, 0) * 5.0f - 2.5f) * s;
                // The two coordinates used c and c + 1, so a step of two gives the next anchor
                // fresh values.
                c += 2;
            }
            copies.push_back(std::move(copy));
        }
        // Moved only now, because the copies above were cloned from it.
        repeated.push_back(std::move(piece));
        for (auto& copy : copies)
            repeated.push_back(std::move(copy));
    }

    // Filtered and smoothed a second time: splitting can leave short ends, and the jitter has
    // moved the anchors since the first smoothing.
    keepLongerThan(repeated, minimumLength);
    smooth(repeated, smoothAmount);
    flattenToStrokes(repeated, photo, strokes, 20.0f);
}

void generateTracedLineStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, float maskRadius,
                               float simplifyDistance, float smoothAmount, float minimumLength)
{
    if (photo.width <= 0 || photo.height <= 0 || photo.pixels == nullptr)
        return;
    SxImageRgbaBytes copy(photo);
    photocopyRgba(photo, copy, maskRadius, 1.0f, 0.3625f);
    SxImageAlphaByte lines(photo.width, photo.height);
    darkLinesOf(copy, lines);
    Paths paths;
    traceMaskToPaths(paths, lines, 20, 10, -1, 0);

    // The second pass starts from the inverted and blurred photo with the photo overlaid, and
    // reuses copy and lines as buffers, so the first trace must be finished by now.
    SxImageRgbaBytes negative(photo);
    invertColours(negative);
    boxBlurRgba(negative, negative, 3.0f);
    overlayBlendRgba(negative, negative, photo);
    photocopyRgba(negative, copy, maskRadius, 1.0f, 0.23625f);
    darkLinesOf(copy, lines);
    traceMaskToPaths(paths, lines, 20, 10, -1, 0);

    // Cleaned once, after both traces.
    cleanOutlines(paths, simplifyDistance, smoothAmount, minimumLength);
    flattenToStrokes(paths, photo, strokes, 5.0f);
}

void generateMaskOutlineStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask,
                                std::vector<SxStroke>& strokes, float simplifyDistance, float smoothAmount,
                                float minimumLength)
{
    // The outlines are in mask pixels and are looked up in the photo unscaled, so the mask should
    // have the photo's size. With an empty photo the strokes still come out, with colour 0.
    Paths paths;
    traceMaskToPaths(paths, mask, 20, 5, -1, 0);
    cleanOutlines(paths, simplifyDistance, smoothAmount, minimumLength);
    cutToStrokes(paths, photo, strokes);
}

void generateMaskBandOutlineStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask, int low, int high,
                                    std::vector<SxStroke>& strokes)
{
    // The band's limits replace the -1 and 0 of the other traces, and the outlines are cut as
    // traced, without cleaning.
    Paths paths;
    traceMaskToPaths(paths, mask, 20, 5, low, high);
    cutToStrokes(paths, photo, strokes);
}
