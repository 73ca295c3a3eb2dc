/*
 * Finds edge points in an 8-bit plane by comparing each pixel's brightness with its neighbours'
 * through a table indexed by the difference. Both mask sizes share detectEdges: its first pass
 * writes responses, and its second reads them to find local maxima and writes marks. susanThin
 * then edits the marks in place while still reading the responses, so it has to follow a detector
 * run on the same planes. susanEdges runs the whole chain and can overwrite its input, because the
 * planes hold the intermediate results.
 */
#include "generators/SusanEdges.h"

#include "imaging/SxImageAlphaByte.h"

#include <algorithm>
#include <cmath>

// The threshold must not be zero, as d = 0 would then divide zero by zero. A form other than 6
// gives the plain Gaussian. With threshold 20 and form 6, a difference of 10 still scores 98, 20
// scores 36 and 30 scores 0, so similarity falls off sharply around the threshold.
std::array<uint8_t, 513> makeSusanBrightnessTable(int32_t threshold, int32_t form)
{
    std::array<uint8_t, 513> table{};
    const double t = double(threshold);
    for (int32_t d = -256; d <= 256; ++d)
    {
        // q is already the squared ratio, so its cube in the next line is the sixth power.
        const double q = (double(d) / t) * (double(d) / t);
        const double value = form == 6 ? std::exp(-q * q * q) : std::exp(-q);
        table[size_t(d + 256)] = uint8_t(100.0 * value);
    }
    return table;
}

namespace
{
struct Offset
{
    int32_t dx, dy;
};

struct DetectorShape
{
    std::vector<Offset> neighbours;
    // Areas below this give a response equal to the shortfall; others count as no edge.
    int32_t geometricThreshold;
    // At least the mask's radius, since the neighbours are read without bounds checks.
    int32_t responseMargin;
    // At least the mask's radius and maximumSteps, because the second pass reads both that far
    // out.
    int32_t markMargin;
    int32_t betweenLimit;  // above this USAN area the edge may lie between pixels
    float centreOfGravity; // the centroid test's factor
    int32_t maximumSteps;  // how many steps either way the maximum test looks
};

// A direction as (row step, column step).
struct Direction
{
    int32_t row, col;
};

// Turns the vector from the pixel to its centroid into the nearest of four directions. That vector
// already points across the edge. Opposite vectors may share a result because the maximum test
// looks both ways: (100, -80) has ratio -0.8 and gives up-right.
Direction fromCentroid(int32_t x, int32_t y)
{
    float ratio = x == 0 ? 1000000.0f : float(y) / float(x);
    const bool positive = ratio >= 0.0f;
    ratio = std::fabs(ratio);
    if (ratio < 0.5f)
        return {0, 1};
    if (ratio > 2.0f)
        return {1, 0};
    return positive ? Direction{1, 1} : Direction{-1, 1};
}

// Here the moments describe how the similar pixels spread along the edge, so the result is turned
// to cross it: a mostly horizontal spread (xx more than twice yy) gives a vertical step. A
// positive xy means the edge runs down-right, so the test goes up-right. Zero yy is caught first
// to avoid the division.
Direction fromMoments(int32_t xx, int32_t yy, int32_t xy)
{
    if (yy == 0)
        return {1, 0};
    const float ratio = float(xx) / float(yy);
    if (ratio < 0.5f)
        return {0, 1};
    if (ratio > 2.0f)
        return {1, 0};
    return xy <= 0 ? Direction{1, 1} : Direction{-1, 1};
}

void detectEdges(const SxImageAlphaByte& image, SusanPlanes& planes, const std::array<uint8_t, 513>& table,
                 const DetectorShape& shape)
{
    const int32_t w = image.width, h = image.height;
    const int32_t g = shape.geometricThreshold;
    // Two bytes differ by -255 to 255, so the index stays within 1 to 511.
    auto similarity = [&](int32_t centre, int32_t x, int32_t y)
    { return int32_t(table[size_t(256 + int32_t(image.getRow(y)[x]) - centre)]); };

    const int32_t rm = shape.responseMargin;
    for (int32_t y = rm; y < h - rm; ++y)
        for (int32_t x = rm; x < w - rm; ++x)
        {
            const int32_t centre = image.getRow(y)[x];
            // The centre is not in neighbours, so its own full similarity of 100 is counted here.
            int32_t n = 100;
            for (const Offset& o : shape.neighbours)
                n += similarity(centre, x + o.dx, y + o.dy);
            // Elsewhere the response keeps the zero it had on entry, so the planes must start out
            // cleared.
            if (n <= g)
                planes.responseAt(x, y) = g - n;
        }

    // This needs a pass of its own: the maximum test reads responses on both sides of a pixel,
    // including ones later in scan order.
    const int32_t mm = shape.markMargin;
    for (int32_t y = mm; y < h - mm; ++y)
        for (int32_t x = mm; x < w - mm; ++x)
        {
            const int32_t r = planes.responseAt(x, y);
            if (r <= 0)
                continue;
            // Recovers the similar area n of the first pass without summing again.
            const int32_t m = g - r;
            const int32_t centre = image.getRow(y)[x];
            auto isMaximum = [&](Direction d)
            {
                // One side is compared strictly and the other not, so of two equal neighbouring
                // responses tested in the same direction just one passes, and a flat ridge is not
                // marked twice.
                for (int32_t s = 1; s <= shape.maximumSteps; ++s)
                    if (!(planes.responseAt(x + s * d.col, y + s * d.row) < r &&
                          r >= planes.responseAt(x - s * d.col, y - s * d.row)))
                        return false;
                return true;
            };
            if (m > shape.betweenLimit)
            {
                int32_t cx = 0, cy = 0;
                for (const Offset& o : shape.neighbours)
                {
                    const int32_t t = similarity(centre, x + o.dx, y + o.dy);
                    cx += o.dx * t;
                    cy += o.dy * t;
                }
                // The sums divided by m are the centroid, and multiplying m across avoids the
                // division. For a vertical step in the small mask with the centre and right
                // columns alike, cx = 300 and m = 600, so 300 > 240 and the edge counts as lying
                // between pixels.
                if (std::sqrt(float(cx * cx + cy * cy)) > shape.centreOfGravity * float(m))
                {
                    if (isMaximum(fromCentroid(cx, cy)))
                        planes.markAt(x, y) = 1;
                    // A point that passes the centroid test but is no maximum is dropped here, not
                    // tried again with the moments.
                    continue;
                }
            }
            int32_t xx = 0, yy = 0, xy = 0;
            for (const Offset& o : shape.neighbours)
            {
                const int32_t t = similarity(centre, x + o.dx, y + o.dy);
                xx += o.dx * o.dx * t;
                yy += o.dy * o.dy * t;
                xy += o.dx * o.dy * t;
            }
            if (isMaximum(fromMoments(xx, yy, xy)))
                planes.markAt(x, y) = 2;
        }
}

// The eight neighbours in order round the centre, as (row, column).
constexpr Direction ring[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
} // namespace

void susanEdgesSmall(const SxImageAlphaByte& image, SusanPlanes& planes, const std::array<uint8_t, 513>& table)
{
    DetectorShape shape;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                shape.neighbours.push_back({dx, dy});
    // A uniform 3 × 3 patch sums to 900. A straight step with two of three columns alike sums to
    // 600 and gets a response of 130.
    shape.geometricThreshold = 730;
    shape.responseMargin = 1;
    shape.markMargin = 2;
    shape.betweenLimit = 250;
    shape.centreOfGravity = 0.4f;
    shape.maximumSteps = 1;
    detectEdges(image, planes, table, shape);
}

void susanEdgesLarge(const SxImageAlphaByte& image, SusanPlanes& planes, const std::array<uint8_t, 513>& table,
                     int32_t geometricThreshold)
{
    DetectorShape shape;
    const int32_t halfWidths[7] = {1, 2, 3, 3, 3, 2, 1}; // rows of 3, 5, 7, 7, 7, 5, 3
    for (int32_t dy = -3; dy <= 3; ++dy)
        for (int32_t dx = -halfWidths[dy + 3]; dx <= halfWidths[dy + 3]; ++dx)
            if (dx != 0 || dy != 0)
                shape.neighbours.push_back({dx, dy});
    // Areas reach 3700 for this mask, so the caller's threshold is on that scale.
    shape.geometricThreshold = geometricThreshold;
    shape.responseMargin = 3;
    shape.markMargin = 4;
    shape.betweenLimit = 600;
    shape.centreOfGravity = 0.9f;
    shape.maximumSteps = 2;
    detectEdges(image, planes, table, shape);
}

// Scans row by row but may move back after a change, which is why i and j are advanced by hand.
// The margin of 4 keeps the neighbour tests, which look up to two pixels out, inside the plane; an
// image of eight rows or columns or fewer is left alone.
void susanThin(SusanPlanes& planes)
{
    const int32_t w = planes.width, h = planes.height;
    auto edge = [&](int32_t x, int32_t y) { return planes.isEdge(x, y); };
    int32_t i = 4, j = 4; // row, column
    while (i < h - 4)
    {
        if (j >= w - 4)
        {
            ++i;
            j = 4;
            continue;
        }
        if (!edge(j, i))
        {
            ++j;
            continue;
        }
        // Removing a point changes its neighbours' counts, so the scan returns to one row up and
        // two columns left to judge them again. Callers must continue afterwards to skip the ++j.
        auto stepBack = [&]()
        {
            i = std::max(i - 1, 4);
            j = std::max(j - 2, 4);
        };

        int32_t count = 0, only = -1;
        for (int32_t k = 0; k < 8; ++k)
            if (edge(j + ring[k].col, i + ring[k].row))
            {
                ++count;
                only = k;
            }
        const bool up = edge(j, i - 1), down = edge(j, i + 1), left = edge(j - 1, i), right = edge(j + 1, i);
        const int32_t direct = int32_t(up) + int32_t(down) + int32_t(left) + int32_t(right);
        // A reference into the plane, so an assignment changes what edge reports at once.
        uint8_t& mark = planes.markAt(j, i);

        if (count == 0)
        {
            mark = 100;
        }
        else if (count == 1 && mark < 6)
        {
            // Grow the line away from its one neighbour, towards the
            // strongest response on the far side.
            int32_t best = 0, bestRow = 0, bestCol = 0;
            for (int32_t dr = -1; dr <= 1; ++dr)
                for (int32_t dc = -1; dc <= 1; ++dc)
                {
                    if (dr == 0 && dc == 0)
                        continue;
                    int32_t q = 0;
                    while (ring[q].row != dr || ring[q].col != dc)
                        ++q;
                    // Distance round the ring runs from 0 to 4, with 4 straight opposite.
                    // Positions on or beside the existing neighbour get weight 0, so the line
                    // cannot double back.
                    const int32_t ringDistance = std::min(std::abs(q - only), 8 - std::abs(q - only));
                    const int32_t weight = ringDistance < 2 ? 0 : ringDistance;
                    const int32_t value = planes.responseAt(j + dc, i + dr) * weight;
                    if (value > best)
                    {
                        best = value;
                        bestRow = dr;
                        bestCol = dc;
                    }
                }
            if (best > 0)
            {
                // The first added point gets 4 and later ones count up from there. A point marked
                // 6 fails the mark < 6 test and grows no further, which keeps lines from creeping
                // on through weak responses.
                planes.markAt(j + bestCol, i + bestRow) = mark > 3 ? uint8_t(mark + 1) : uint8_t(4);
                // The new point lies before the current one in scan order, so the scan jumps back
                // to it. A point further on is reached in the normal course.
                if (bestRow < 0 || (bestRow == 0 && bestCol < 0))
                {
                    i = std::max(i + bestRow, 4);
                    j = std::max(j + bestCol, 4);
                    continue;
                }
            }
        }
        else if (count == 2 && direct == 0 &&
                 ((edge(j - 1, i - 1) || edge(j + 1, i + 1)) && (edge(j + 1, i - 1) || edge(j - 1, i + 1))))
        {
            // A diagonal step: move the point onto the straight line between
            // its neighbours when that position is strong and clear beyond.
            const bool upperLeft = edge(j - 1, i - 1), upperRight = edge(j + 1, i - 1);
            const bool lowerRight = edge(j + 1, i + 1);
            Direction between{0, 0};
            if (upperLeft && upperRight)
                between = {-1, 0};
            else if (upperLeft)
                between = {0, -1};
            else if (lowerRight && upperRight)
                between = {0, 1};
            else
                between = {1, 0};
            const int32_t bx = j + between.col, by = i + between.row;
            // The three pixels beyond, across the step's direction.
            const int32_t fx = bx + between.col, fy = by + between.row;
            const int32_t sx = between.row != 0 ? 1 : 0, sy = between.col != 0 ? 1 : 0;
            const bool beyondClear = !edge(fx - sx, fy - sy) && !edge(fx, fy) && !edge(fx + sx, fy + sy);
            if (float(planes.responseAt(bx, by)) > 0.7f * float(planes.responseAt(j, i)) && beyondClear)
            {
                mark = 100;
                planes.markAt(bx, by) = 3;
            }
        }
        else if (count == 2)
        {
            if (direct == 2 && (up || down) && (left || right))
            {
                // A corner: drop the point when a line already runs on past it.
                const bool spur = (left && (edge(j - 2, i - 1) || edge(j - 2, i + 1))) ||
                                  (right && (edge(j + 2, i - 1) || edge(j + 2, i + 1))) ||
                                  (up && (edge(j - 1, i - 2) || edge(j + 1, i - 2))) ||
                                  (down && (edge(j - 1, i + 2) || edge(j + 1, i + 2)));
                if (spur)
                {
                    mark = 100;
                    stepBack();
                    continue;
                }
            }
        }
        else if (direct >= 2)
        {
            // Each side counts as one link, and sides that touch take one off again, so links
            // tells how many separate groups the point joins. Up, upper left and left give 2 - 1 =
            // 1, and the point can go; left, right and upper right give 2, and removing it would
            // break the line.
            const bool L = left || edge(j - 1, i + 1);
            const bool U = up || edge(j - 1, i - 1);
            const bool D = down || edge(j + 1, i + 1);
            const bool R = right || edge(j + 1, i - 1);
            const int32_t links = int32_t(L) + int32_t(D) + int32_t(R) + int32_t(U) - int32_t(L && down) -
                                  int32_t(U && left) - int32_t(D && right) - int32_t(R && up);
            if (links < 2)
            {
                mark = 100;
                stepBack();
                continue;
            }
        }
        ++j;
    }
}

void drawSusanEdges(SxImageAlphaByte& image, const SusanPlanes& planes)
{
    std::fill(image.pixels, image.pixels + image.byteCount(), uint8_t(255));
    // One flat index serves both planes, so the image's rows must be exactly width bytes apart for
    // marks to land on their own pixels.
    for (size_t k = 0; k < planes.marks.size() && k < image.byteCount(); ++k)
        if (planes.marks[k] < 8)
            image.pixels[k] = 0;
}

void susanEdges(SxImageAlphaByte& image)
{
    // Fresh planes hold zero responses and marks of 100, which the detector relies on because it
    // writes just where it finds something.
    SusanPlanes planes(image.width, image.height);
    const auto table = makeSusanBrightnessTable(20, 6);
    susanEdgesSmall(image, planes, table);
    susanThin(planes);
    drawSusanEdges(image, planes);
}
