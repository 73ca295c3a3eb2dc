/*
 * Turns an alpha mask into bezier outlines, or into a refilled mask, through potrace. The mask is
 * first thresholded into a one-bit bitmap, which trace hands to the library; the resulting state
 * is owned by a handle and must stay alive while its linked path list is walked. The public
 * functions differ in what they do with each path: cut it into open pieces, convert it to a closed
 * path, or convert, smooth and fill it. Path results are appended to the output lists, which are
 * not cleared first.
 */
#include "painting/brushes/MaskTracing.h"

#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"
#include "platform/ProblemLog.h"

#include <potracelib.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Computed because potrace_word is not equally wide on every platform; the row stride and the bit
// positions both depend on it.
constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);

struct FreeState
{
    void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};
struct FreeParameters
{
    void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
using StateHandle = std::unique_ptr<potrace_state_t, FreeState>;

// The bitmap potrace reads: one bit a pixel, the leftmost pixel in the
// highest bit of each word, rows not flipped (so traced y grows downwards).
struct Bitmap
{
    // Owns the storage that header.map points into: resizing it, or copying the struct, would
    // leave the header pointing at the wrong memory.
    std::vector<potrace_word> words;
    potrace_bitmap_t header{};
};

// A low of −1 switches to the fixed threshold and high is ignored; otherwise both ends count, so
// 100..150 takes 100 and 150.
bool isSet(int value, int low, int high)
{
    return low == -1 ? value >= 76 : (value >= low && value <= high);
}

// Returns false for an empty mask or when the bits cannot be allocated; the header is filled in
// only on success.
bool makeBitmap(const SxImageAlphaByte& mask, int low, int high, bool clearBorder, Bitmap& bitmap)
{
    const int w = mask.width, h = mask.height;
    if (w <= 0 || h <= 0 || mask.pixels == nullptr)
        return false;
    // Words a row, rounded up: with 64-bit words a width of 65 gives (65 + 63) / 64 = 2.
    const int dy = (w + kWordBits - 1) / kWordBits;
    try
    {
        bitmap.words.assign(size_t(dy) * size_t(h), 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The threshold mode ignores clearBorder; just a band gets its outermost pixels left at zero.
    const bool border = clearBorder && low != -1;
    for (int y = 0; y < h; ++y)
    {
        if (border && (y == 0 || y == h - 1))
            continue;
        const uint8_t* row = mask.getRow(y);
        potrace_word* line = bitmap.words.data() + size_t(y) * size_t(dy);
        // With 64-bit words, column 0 is bit 63 of word 0 and column 65 is bit 62 of word 1. The
        // words start at zero, so setting bits is enough.
        for (int x = border ? 1 : 0; x < (border ? w - 1 : w); ++x)
            if (isSet(row[x], low, high))
                line[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
    }
    bitmap.header.w = w;
    bitmap.header.h = h;
    bitmap.header.dy = dy;
    bitmap.header.map = bitmap.words.data();
    return true;
}

// Traces the mask; null when it fails (logged). Bitmap and parameters are
// freed on every path.
StateHandle trace(const SxImageAlphaByte& mask, int speckleLimit, int low, int high, bool clearBorder)
{
    Bitmap bitmap;
    if (!makeBitmap(mask, low, high, clearBorder, bitmap))
        return nullptr;
    std::unique_ptr<potrace_param_t, FreeParameters> parameters(potrace_param_default());
    if (parameters == nullptr)
    {
        logProblem("Mask tracing", "Error allocating parameters: " + juce::String(std::strerror(errno)));
        return nullptr;
    }
    parameters->turdsize = speckleLimit;
    // At this corner threshold potrace can emit corners as well as curves, so the readers of the
    // state handle both segment tags.
    parameters->alphamax = 1.0;
    StateHandle state(potrace_trace(parameters.get(), &bitmap.header));
    // A state can come back with a failed status; the handle still frees it on the early return.
    if (state == nullptr || state->status != POTRACE_STATUS_OK)
    {
        logProblem("Mask tracing", "Error tracing bitmap: " + juce::String(std::strerror(errno)));
        return nullptr;
    }
    return state;
}

SxPoint pointOf(const potrace_dpoint_t& p)
{
    return SxPoint(float(p.x), float(p.y));
}

BezierNode nodeAt(SxPoint p)
{
    return {p, p, p};
}

// Each segment yields its first control point, end point and second control point. A node needs
// the end point first, then the control point before it and the one after it, which belongs to the
// next segment; the rotation below lines these up.
BezierPath closedPathOf(const potrace_path_t& path)
{
    const potrace_curve_t& curve = path.curve;
    std::vector<SxPoint> points;
    for (int i = 0; i < curve.n; ++i)
    {
        // A corner has no usable c[0], so its end point takes that slot and its vertex c[1] the
        // last one, which keeps three points a segment.
        const auto* c = curve.c[i];
        if (curve.tag[i] == POTRACE_CURVETO)
            points.insert(points.end(), {pointOf(c[0]), pointOf(c[2]), pointOf(c[1])});
        else
            points.insert(points.end(), {pointOf(c[2]), pointOf(c[2]), pointOf(c[1])});
    }
    BezierPath result;
    // Two segments a0 e0 b0 a1 e1 b1 become e0 b0 a1 and e1 b1 a0, so the last node receives the
    // first segment's control point. An empty list has no begin() + 1 to rotate to.
    if (!points.empty())
        std::rotate(points.begin(), points.begin() + 1, points.end());
    for (size_t k = 0; k + 2 < points.size(); k += 3)
        result.nodes.push_back({points[k], points[k + 1], points[k + 2]});
    result.closed = true;
    return result;
}
} // namespace

void traceMaskToPaths(std::vector<std::unique_ptr<BezierPath>>& out, const SxImageAlphaByte& mask, int maximumLength,
                      int speckleLimit, int bandLow, int bandHigh)
{
    const StateHandle state = trace(mask, speckleLimit, bandLow, bandHigh, false);
    if (state == nullptr)
        return;
    for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
    {
        const potrace_curve_t& curve = path->curve;
        // An empty curve has no last segment, and the start node below reads c[n − 1].
        if (curve.n <= 0)
            continue;
        auto current = std::make_unique<BezierPath>();
        // The curve is cyclic: its first segment starts where the last one ends.
        current->nodes.push_back(nodeAt(pointOf(curve.c[curve.n - 1][2])));
        int length = 0;
        // Cut to a whole number at every step: two steps of 1.7 give 1 and then 2.
        const auto grow = [&length](SxPoint from, SxPoint to)
        { length = int(float(length) + pointDistance(from, to)); };
        for (int i = 0; i < curve.n; ++i)
        {
            const auto* c = curve.c[i];
            const SxPoint previous = current->nodes.back().anchor;
            if (curve.tag[i] == POTRACE_CURVETO)
            {
                current->nodes.push_back({pointOf(c[1]), pointOf(c[0]), pointOf(c[2])});
                grow(previous, pointOf(c[1]));
            }
            else
            {
                current->nodes.push_back(nodeAt(pointOf(c[1])));
                current->nodes.push_back(nodeAt(pointOf(c[2])));
                grow(previous, pointOf(c[1]));
                grow(pointOf(c[1]), pointOf(c[2]));
            }
            // Tested after a whole segment is added, so a piece can run past the limit. A cut
            // after the last segment leaves a final piece with just its start node.
            if (length > maximumLength)
            {
                // Read before the move below, which leaves current null.
                const SxPoint last = current->nodes.back().anchor;
                out.push_back(std::move(current));
                current = std::make_unique<BezierPath>();
                current->nodes.push_back(nodeAt(last));
                length = 0;
            }
        }
        out.push_back(std::move(current));
    }
}

// Holes become paths of their own in potrace's order; their sign is not passed on.
void traceMaskToClosedPaths(std::vector<BezierPath>& out, const SxImageAlphaByte& mask, int speckleLimit, int bandLow,
                            int bandHigh)
{
    const StateHandle state = trace(mask, speckleLimit, bandLow, bandHigh, false);
    if (state == nullptr)
        return;
    for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
        out.push_back(closedPathOf(*path));
}

void traceAndFill(const SxImageAlphaByte& mask, SxImageAlphaByte& destination, int speckleLimit, int bandLow,
                  int bandHigh, float weight)
{
    // Only this caller asks for a clear border, which keeps band shapes from touching the edge of
    // the image.
    const StateHandle state = trace(mask, speckleLimit, bandLow, bandHigh, true);
    if (state == nullptr)
        return;
    // Paths are filled in list order, which matters because a hole has to come after the outline
    // it cuts. The destination is not cleared here beforehand.
    for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
    {
        BezierPath outline = closedPathOf(*path);
        outline.smoothAnchors(weight);
        outline.closed = true;
        std::vector<SxPoint> points;
        outline.flatten(points, 100.0f);
        // potrace lists each hole right after its outline: holes clear what
        // their outline filled, the last path of the list too (a ring's hole
        // is its last path).
        const bool hole = path->sign == '-';
        fillPolygon(points, destination, hole ? 0 : 255);
    }
}
