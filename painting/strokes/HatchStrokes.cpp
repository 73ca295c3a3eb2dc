/*
 * Turns a photo into short hatch strokes that follow its lines. A generator first makes a mask in
 * which lines are bright; straight segments are then found in it by flood filling from a grid of
 * seeds; segments that continue one another are chained, jittered, smoothed and cut into strokes
 * coloured from the photo. The order of the segment list decides which ones can start a chain. New
 * strokes are appended to the caller's list.
 */
#include "painting/strokes/HatchStrokes.h"

#include "algorithms/BlendModes.h"
#include "algorithms/BoxBlurs.h"
#include "generators/EdgeDetection.h"
#include "generators/Photocopy.h"
#include "imaging/BrightnessContrastAlpha.h"
#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/brushes/BezierPath.h"
#include "painting/brushes/SxBrush.h"
#include "painting/strokes/SxStroke.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace
{
int valueAt(const SxImageAlphaByte& mask, int x, int y)
{
    // Outside the mask counts as 0, so a line that leaves it fails any threshold above 0.
    return mask.isInside(x, y) ? mask.getRow(y)[x] : 0;
}

float angleOf(const SxSegment& s)
{
    // Measured from the y axis: (0, 10) gives 0 and (10, 0) gives π/2. Only differences of these
    // angles are used.
    return std::atan2(s.mPt2.x - s.mPt1.x, s.mPt2.y - s.mPt1.y);
}

uint32_t colourAt(const SxImageRgbaBytes& photo, SxPoint p)
{
    const auto reachable = [](float v) { return v > -1.0e9f && v < 1.0e9f; };
    if (!reachable(p.x) || !reachable(p.y))
        return 0;
    const int x = int(p.x), y = int(p.y);
    return photo.isInside(x, y) ? photo.getPixel(x, y) : 0u;
}

SxStroke strokeFrom(std::vector<SxPoint> points, const SxImageRgbaBytes& photo, const SxBrush& brush)
{
    SxPointList line;
    // Needs at least one point, and has to be read before the points are moved away. Five points
    // give index 2.
    const SxPoint middle = points[size_t(float(points.size()) * 0.5f)];
    line.points = std::move(points);
    SxStroke stroke(line, colourAt(photo, middle), 1.0f);
    stroke.setDiameter(brush.diameter);
    stroke.setSoftness(1.0f);
    return stroke;
}
// The photocopy's dark lines as a bright mask: grey, inverted, contrasted.
void darkLinesOf(const SxImageRgbaBytes& photocopy, SxImageAlphaByte& lines)
{
    lines.setGreyFrom(photocopy);
    lines.invert();
    brightnessContrastAlpha(lines, lines, 0.4f, 0.95f);
}
} // namespace

bool lineInsideMask(SxPoint from, SxPoint to, int threshold, const SxImageAlphaByte& mask)
{
    int x0 = int(from.x), y0 = int(from.y);
    const int x1 = int(to.x), y1 = int(to.y);
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term decides per step whether x, y or both advance, so each pixel on the
    // way is tested, both ends included. With dx 4 and dy 2 the first step moves x alone, the
    // second x and y.
    int error = dx - dy;
    for (;;)
    {
        if (valueAt(mask, x0, y0) < threshold)
            return false;
        if (x0 == x1 && y0 == y1)
            return true;
        const int e2 = 2 * error;
        if (e2 > -dy)
        {
            error -= dy;
            x0 += sx;
        }
        if (e2 < dx)
        {
            error += dx;
            y0 += sy;
        }
    }
}

void extractHatchSegments(const SxImageAlphaByte& mask, std::vector<SxSegment>& segments, float minimumExtent,
                          float maximumExtent, float gridStep, float neighbourStep)
{
    const int w = mask.width, h = mask.height;
    if (w <= 0 || h <= 0 || mask.pixels == nullptr)
        return;
    // Extents are limits per axis, not lengths: 5 and 50 become 3 and 35.
    const int minE = int(minimumExtent * 0.7f), maxE = int(maximumExtent * 0.7f);
    const int step = std::max(int(gridStep), 1);
    const int d = std::max(int(neighbourStep), 1);
    SxImageAlphaByte visited(w, h), drawn(w, h);
    int boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
    std::deque<std::pair<int, int>> queue;
    for (int sxSeed = 0; sxSeed < w; sxSeed += step)
        for (int sySeed = 0; sySeed < h; sySeed += step)
        {
            if (valueAt(mask, sxSeed, sySeed) <= 100 || drawn.getRow(sySeed)[sxSeed] != 0)
                continue;
            // Clears just the rectangle the previous search touched instead of the whole image.
            for (int y = boxY0; y <= boxY1; ++y)
                std::fill(visited.getRow(y) + boxX0, visited.getRow(y) + boxX1 + 1, uint8_t(0));
            boxX0 = boxX1 = sxSeed;
            boxY0 = boxY1 = sySeed;
            visited.getRow(sySeed)[sxSeed] = 255;
            queue.clear();
            queue.emplace_back(sxSeed, sySeed);
            int best = 0;
            bool found = false;
            SxPoint end;
            const SxPoint seed{float(sxSeed), float(sySeed)};
            while (!queue.empty())
            {
                const auto [px, py] = queue.front();
                queue.pop_front();
                const int g = std::abs(px - sxSeed), hh = std::abs(py - sySeed);
                // The search spreads outwards ring by ring, so the first cell past the limit ends
                // it.
                if (g > maxE || hh > maxE)
                    break;
                // The line test costs most and comes last, so it runs just for cells farther from
                // the seed, by g + hh, than the best so far.
                if ((g > minE || hh > minE) && g < maxE && hh < maxE && g + hh > best &&
                    lineInsideMask(seed, SxPoint(float(px), float(py)), 100, mask))
                {
                    best = g + hh;
                    end = SxPoint(float(px), float(py));
                    found = true;
                }
                const std::pair<int, int> neighbours[4] = {{px - d, py}, {px, py - d}, {px + d, py}, {px, py + d}};
                for (const auto& [nx, ny] : neighbours)
                {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    if (visited.getRow(ny)[nx] != 0 || valueAt(mask, nx, ny) <= 100)
                        continue;
                    // Marked when queued, not when taken out, so no cell enters the queue twice.
                    visited.getRow(ny)[nx] = 255;
                    queue.emplace_back(nx, ny);
                    boxX0 = std::min(boxX0, nx);
                    boxX1 = std::max(boxX1, nx);
                    boxY0 = std::min(boxY0, ny);
                    boxY1 = std::max(boxY1, ny);
                }
            }
            if (found)
            {
                segments.emplace_back(seed, end);
                // Later seeds on this line are skipped.
                drawLine(drawn, seed, end, 255);
            }
        }
}

void hatchStrokesFromSegments(const SxImageRgbaBytes& photo, const std::vector<SxSegment>& segments,
                              std::vector<SxStroke>& strokes, int density, int seed, const SxBrush& brush)
{
    const size_t n = segments.size();
    if (n == 0)
        return;
    // With density 0 (or less) every segment is visited.
    const float product = float(density) * 0.01f * float(n) * 0.1f;
    float step = 1.0f;
    if (product > 0.0f)
    {
        const double ratio = double(n) / double(product);
        const int whole = ratio < 1.0e9 ? std::max(int(ratio), 1) : 1000000000;
        // n cancels out, so the step depends on density: 50 with 2000 segments gives a product of
        // 100, a ratio of 20 and a step of 13, and every 13th segment is tried as a chain start.
        step = float(std::max(int(float(whole) / 1.5f), 1));
    }
    int counter = 0;
    for (size_t i = 0; i < n; i = size_t(float(i) + step))
    {
        const SxSegment& first = segments[i];
        BezierPath chain;
        chain.nodes.push_back({first.mPt1, {}, {}});
        chain.nodes.push_back({first.mPt2, {}, {}});
        SxPoint end = first.mPt2;
        float direction = angleOf(first);
        bool extended = false;
        // The second pass can add segments that stand earlier in the list than the one the chain
        // had reached. Segments are not used up, so several chains may share one.
        for (int pass = 0; pass < 2; ++pass)
            for (const SxSegment& next : segments)
            {
                const SxPoint start = next.mPt1;
                // The next start must lie within 5 pixels of the chain's end, and the directions
                // may differ by less than 0.875 radians, about 50°. The cheap per-axis tests go
                // first.
                if (std::abs(end.x - start.x) < 8.75f && std::abs(end.y - start.y) < 8.75f &&
                    pointDistance(end, start) < 5.0f && std::abs(direction - angleOf(next)) < 0.875f)
                {
                    chain.nodes.push_back({next.mPt2, {}, {}});
                    end = next.mPt2;
                    direction = angleOf(next);
                    extended = true;
                }
            }
        if (!extended)
        {
            // A segment without a continuation becomes one straight stroke if longer than 10,
            // without jitter and coloured from its end point.
            if (pointDistance(first.mPt1, first.mPt2) > 10.0f)
            {
                SxPointList line;
                line.points = {first.mPt1, first.mPt2};
                SxStroke stroke(line, colourAt(photo, first.mPt2), 1.0f);
                stroke.setDiameter(brush.diameter);
                strokes.push_back(std::move(stroke));
            }
            continue;
        }
        for (auto& node : chain.nodes)
        {
            // A random value of 0..1 becomes a shift of -2.5..2.5. The counter runs on across
            // chains, so each node draws with numbers of its own.
            node.anchor.x += hashedRandomFloat(counter, seed) * 5.0f - 2.5f;
            node.anchor.y += hashedRandomFloat(counter + 1, seed) * 5.0f - 2.5f;
            counter += 2;
        }
        std::vector<SxPoint> points;
        chain.sampleSpline(points, 5.0f);
        const size_t m = points.size();
        // Five pieces, each with its own colour from the photo. Neighbours share a point, so the
        // pieces join up: 12 points give 0..2, 2..4, 4..7, 7..9 and 9..11.
        for (size_t k = 0; k < 5; ++k)
        {
            const size_t from = k * m / 5;
            const size_t to = std::min(size_t(std::floor(double((k + 1) * m) / 5.0)), m - 1);
            if (m == 0 || from > to)
                continue;
            strokes.push_back(strokeFrom(
                std::vector<SxPoint>(points.begin() + long(from), points.begin() + long(to) + 1), photo, brush));
        }
    }
}

void generateHatchStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, int density, int seed,
                          float maskRadius, const SxBrush& brush)
{
    if (photo.width <= 0 || photo.height <= 0 || photo.pixels == nullptr)
        return;
    SxImageRgbaBytes copy(photo);
    photocopyRgba(photo, copy, maskRadius, 1.0f, 0.3625f);
    SxImageAlphaByte linesOfPhoto(photo.width, photo.height);
    darkLinesOf(copy, linesOfPhoto);

    // The inverted, blurred and overlaid photo goes through the same steps, so that light lines
    // turn dark and darkLinesOf can pick them up.
    SxImageRgbaBytes negative(photo);
    invertColours(negative);
    boxBlurRgba(negative, negative, 6.0f);
    overlayBlendRgba(negative, negative, photo);
    overlayBlendRgba(negative, negative, negative);
    photocopyRgba(negative, copy, maskRadius, 1.0f, 0.3625f);
    SxImageAlphaByte linesOfNegative(photo.width, photo.height);
    darkLinesOf(copy, linesOfNegative);

    std::vector<SxSegment> segments;
    // Both calls append to one list, the photo's segments first. Seeds lie 4 pixels apart and
    // neighbours 1.
    extractHatchSegments(linesOfPhoto, segments, 5, 50, 4, 1);
    extractHatchSegments(linesOfNegative, segments, 5, 50, 4, 1);
    hatchStrokesFromSegments(photo, segments, strokes, density, seed, brush);
}

void generateLineHatchStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, int density, int seed,
                              const SxBrush& brush, float lineStrength)
{
    if (photo.width <= 0 || photo.height <= 0 || photo.pixels == nullptr)
        return;
    SxImageAlphaByte lines(photo), grey(photo);
    // The last argument grows with the longer side: 2800 pixels give 2.0.
    buildLineMask(grey, lines, 0.75f, lineStrength, 0.0f, true,
                  float(std::max(photo.width, photo.height)) / 1400.0f);
    std::vector<SxSegment> segments;
    extractHatchSegments(lines, segments, 5, 50, 4, 1);
    hatchStrokesFromSegments(photo, segments, strokes, density, seed, brush);
}
