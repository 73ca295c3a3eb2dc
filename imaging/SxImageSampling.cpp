// Point sampling, resampling, blits, rectangle copies, resizing and tiled fills
// of the image classes.

#include "imaging/SxImageSampling.h"
#include "imaging/PixelBlend.h"
#include "imaging/Resampling.h"
#include "imaging/RowBands.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Cuts toward zero, so 2.7 gives 2 and -0.5 gives 0, not -1. Code that needs a true lower bound
// for negative values uses std::floor instead, as clippedRange does.
inline int32_t trunc32(float v)
{
    return static_cast<int32_t>(v);
}

// The clamp comes before the narrowing to a byte because the cubic weights can carry a sum past
// either end: 254.6 becomes 255, 261.0 also becomes 255, and -3.2 becomes -2 and then 0.
inline uint8_t roundedByte(float v)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(v + 0.5f), 0, 255));
}

PixelBox truncatedBox(const PixelBox& b)
{
    return PixelBox(std::trunc(b.left), std::trunc(b.top), std::trunc(b.right), std::trunc(b.bottom));
}

// The destination rectangle x0..x1, y0..y1 (inclusive) of a blit and the
// offset (dx, dy) from source to destination position, clipped to both images.
struct BlitArea
{
    int32_t dx, dy, x0, x1, y0, y1;
    bool isEmpty() const { return x0 > x1 || y0 > y1; }
};

BlitArea blitArea(const PixelBox& sourceBox, juce::Point<float> destination, int32_t width, int32_t height,
                  int32_t sourceWidth, int32_t sourceHeight)
{
    const int32_t px = trunc32(destination.x);
    const int32_t py = trunc32(destination.y);
    BlitArea a;
    a.dx = trunc32(float(px) - sourceBox.left);
    a.dy = trunc32(float(py) - sourceBox.top);
    // Destination column dx is the one that reads source column 0, so dx as a lower bound keeps
    // the source index from going negative when sourceBox starts left of the source.
    a.x0 = std::max(std::max(px, 0), a.dx);
    a.x1 = std::min({trunc32(float(a.dx) + sourceBox.right), width - 1, sourceWidth + a.dx - 1});
    a.y0 = std::max(std::max(py, 0), a.dy);
    a.y1 = std::min({trunc32(float(a.dy) + sourceBox.bottom), height - 1, sourceHeight + a.dy - 1});
    return a;
}

// The rows of a rectangle copy, which the caller guarantees lie inside both
// images: copyRow(sourceRow, destinationRow, sourceColumn, destinationColumn,
// count) for each source row from trunc(top) while it is at most bottom.
template <typename CopyRow>
void forEachCopiedRow(const PixelBox& sourceBox, juce::Point<float> destination, int32_t width, int32_t height,
                      int32_t sourceWidth, int32_t sourceHeight, CopyRow copyRow)
{
    // The box edges are inclusive, hence the extra one: columns 2 to 5 make a count of 4. A count
    // of zero or less copies nothing.
    const int32_t count = trunc32(sourceBox.right - sourceBox.left + 1.0f);
    const int32_t sx = trunc32(sourceBox.left);
    const int32_t tx = trunc32(destination.x);
    if (count <= 0)
        return;
    jassert(sx >= 0 && sx + count <= sourceWidth && tx >= 0 && tx + count <= width);
    for (int32_t k = trunc32(sourceBox.top); float(k) <= sourceBox.bottom; ++k)
    {
        // The row is measured from the untruncated top, so with a fractional top the cut is made
        // once, on the final position.
        const int32_t ty = trunc32(float(k) - sourceBox.top + destination.y);
        jassert(k >= 0 && k < sourceHeight && ty >= 0 && ty < height);
        copyRow(k, ty, sx, tx, count);
    }
    // The four sizes are read just by the assertions, which a release build drops, so this keeps
    // it from warning about unused parameters.
    juce::ignoreUnused(width, height, sourceWidth, sourceHeight);
}

// Inclusive range of destination indices covered by [from, to] inside 0..limit − 1.
struct IndexRange
{
    int32_t first;
    int32_t last;
    bool isEmpty() const { return first > last; }
};

IndexRange clippedRange(float from, float to, int32_t limit)
{
    // The upper bound is floored rather than cut toward zero: a range ending at -0.5 gives last =
    // -1 and is empty, where a cut would give 0 and let column 0 be written. A limit of 0 also
    // gives an empty range.
    return {std::max(trunc32(from), 0), std::min(static_cast<int32_t>(std::floor(to)), limit - 1)};
}

// Integers k with first ≤ k < end, where end is the float bound clipped to limit.
inline int32_t exclusiveEnd(float bound, int32_t limit)
{
    // Rounding up keeps a source pixel that is partly covered: a bound of 3.2 gives 4, so index 3
    // is included, while a bound of exactly 3.0 gives 3 and leaves it out.
    const float clipped = std::min(static_cast<float>(limit), bound);
    return static_cast<int32_t>(std::ceil(clipped));
}

// Source rows or columns covered by one destination row or column of the area
// average: first ≤ k < end. Positions below 0 count as transparent black.
struct Span
{
    int32_t first;
    int32_t end;
};

// Neighbouring spans may share a source pixel, because the start is cut down and the end rounded
// up: 0 to 1.5 covers pixels 0 and 1, and 1.5 to 3 covers 1 and 2. A start beyond limit gives end
// below first, which callers treat as a width of zero. first may be negative, and callers clip it
// before reading.
Span areaSpan(float from, float to, int32_t limit)
{
    // An interval with no length, or a reversed one, is widened to one pixel so that it still has
    // something to average.
    if (from >= to)
        to = from + 1.0f;
    return {trunc32(from), exclusiveEnd(to, limit)};
}

// The mean of each byte over source rows firstRow ≤ k < endRow and columns
// firstCol ≤ l < endCol, divided by count (which may include positions before
// the source). Sum is 32 bits wide whenever the count allows: the division is
// the costly part of the area average.
template <typename Sum>
inline void averageFootprint(const SxImageRgbaBytes& source, int32_t firstRow, int32_t endRow, int32_t firstCol,
                             int32_t endCol, Sum count, uint8_t* out)
{
    // Sum must hold 255 × count, and count must not be zero. The division drops the fraction, so
    // bytes 10 and 13 average to 11.
    Sum sum[4] = {0, 0, 0, 0};
    for (int32_t k = firstRow; k < endRow; ++k)
    {
        const uint8_t* in = source.getRow(k) + size_t(firstCol) * 4;
        for (int32_t l = firstCol; l < endCol; ++l, in += 4)
        {
            sum[0] += in[0];
            sum[1] += in[1];
            sum[2] += in[2];
            sum[3] += in[3];
        }
    }
    for (int b = 0; b < 4; ++b)
        out[b] = static_cast<uint8_t>(sum[b] / count);
}

// floor(sum / count) as (sum × reciprocal) >> 40 with reciprocal =
// ceil(2^40 / count): writing reciprocal × count = 2^40 + e (0 ≤ e < count)
// and sum = q × count + r, the product over 2^40 is q + r / count +
// sum × e / (count × 2^40), below q + 1 whenever sum × count ≤ 2^40. Sums of
// a footprint are at most 255 × count, so counts up to 65535 qualify.
constexpr int32_t kLargestReciprocalCount = 65535;
// count must not be zero. Rounding up matters: for count 3 the reciprocal is 366503875926, and a
// sum of 9 gives 3 after the shift, whereas the rounded-down 366503875925 would give 2. The
// product stays near 255 × 2^40 at most for a footprint sum, which fits in 64 bits.
inline uint64_t countReciprocal(uint32_t count)
{
    return ((uint64_t(1) << 40) + count - 1) / count;
}

// The area average of the colour image over footprints of at most
// kLargestReciprocalCount pixels, on all cores: each band of destination rows
// sums the source rows of one destination row column by column, then the
// columns of each footprint, and divides through reciprocals of the few
// footprint sizes. Integer sums in any order are the same sums, so the bytes
// are those of averageFootprint. False (nothing written) for footprints too
// large or too varied for this.
template <typename RowSpan>
bool averageColumnSpans(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const std::vector<Span>& colSpans,
                        int32_t firstCol, int32_t firstRow, int32_t rowTotal, int64_t sourceValuesPerRow,
                        RowSpan rowSpan)
{
    // The distinct footprint widths (a scale gives two or three), and which
    // one each destination column has.
    std::vector<int32_t> widths;
    // One byte per column is enough, as the search below stops at sixteen distinct widths.
    std::vector<uint8_t> widthIndex(colSpans.size());
    // lo and hi bound the source columns that some footprint reads. They start so that lo < hi is
    // false, and stay that way when no footprint touches the source.
    int32_t lo = std::numeric_limits<int32_t>::max();
    int32_t hi = 0;
    for (size_t c = 0; c < colSpans.size(); ++c)
    {
        // The width counts positions left of the source too, because they belong to the divisor
        // even though nothing is read there.
        const int32_t w = std::max(colSpans[c].end - colSpans[c].first, 0);
        auto found = std::find(widths.begin(), widths.end(), w);
        if (found == widths.end())
        {
            // Sixteen is the size of the reciprocals array each band keeps, so the two numbers
            // must change together.
            if (widths.size() == 16)
                return false;
            widths.push_back(w);
            found = widths.end() - 1;
        }
        widthIndex[c] = uint8_t(found - widths.begin());
        if (colSpans[c].end > std::max(colSpans[c].first, 0))
        {
            lo = std::min(lo, std::max(colSpans[c].first, 0));
            hi = std::max(hi, colSpans[c].end);
        }
    }
    // colSpans must not be empty, since the largest element is read directly; the caller has
    // already returned for an empty column range.
    const int32_t widest = *std::max_element(widths.begin(), widths.end());
    // All rows are tested before the first one is written, so a false result leaves img untouched
    // and the caller can start over with the slower loop. The product is formed in 64 bits so that
    // it cannot overflow before the comparison.
    for (int32_t i = 0; i < rowTotal; ++i)
        if (int64_t(std::max(rowSpan(firstRow + i).end - rowSpan(firstRow + i).first, 0)) * widest >
            kLargestReciprocalCount)
            return false;

    // Each band call has its own sums and reciprocals and writes just its own destination rows;
    // what the bands share, namely the source, colSpans, widths and rowSpan, is read and not
    // changed.
    forEachRowBand(rowTotal, sourceValuesPerRow,
                   [&](int32_t firstBandRow, int32_t endBandRow)
                   {
                       // Indexed by absolute source column, four sums per column, although just
                       // the part from lo to hi is cleared and filled. The row limit above keeps
                       // each sum at or below 255 × 65535, well inside 32 bits.
                       std::vector<uint32_t> columnSums(size_t(std::max(hi, 0)) * 4, 0);
                       uint64_t reciprocals[16] = {};
                       // No row count is negative, so -1 makes the first row of the band work out
                       // its reciprocals.
                       int32_t reciprocalsRowCount = -1;
                       for (int32_t i = firstRow + firstBandRow; i < firstRow + endBandRow; ++i)
                       {
                           const Span rs = rowSpan(i);
                           const int32_t rowCount = std::max(rs.end - rs.first, 0);
                           uint8_t* out = img.getRow(i) + size_t(firstCol) * 4;
                           if (rowCount != reciprocalsRowCount)
                           {
                               // A reciprocal of zero marks an empty footprint, and also avoids
                               // dividing by zero. The table depends on the row count alone, so it
                               // is kept while successive rows cover the same number of source
                               // rows.
                               for (size_t k = 0; k < widths.size(); ++k)
                                   reciprocals[k] =
                                       widths[k] * rowCount > 0 ? countReciprocal(uint32_t(widths[k] * rowCount)) : 0;
                               reciprocalsRowCount = rowCount;
                           }
                           // When no column footprint reaches the source there is nothing to add
                           // up; the column loop below then finds empty sums and writes zeros.
                           if (lo < hi)
                           {
                               uint32_t* sums = columnSums.data() + size_t(lo) * 4;
                               const size_t values = size_t(hi - lo) * 4;
                               // The sums belong to one destination row, so they start again from
                               // zero for each.
                               std::fill(sums, sums + values, 0u);
                               // Rows above the source are skipped here but stay in rowCount, so
                               // they weigh in as transparent black.
                               for (int32_t k = std::max(rs.first, 0); k < rs.end; ++k)
                               {
                                   const uint8_t* in = source.getRow(k) + size_t(lo) * 4;
                                   // Sixteen values at a time in a loop of fixed
                                   // length, which the compiler turns into vector adds.
                                   size_t v = 0;
                                   for (; v + 16 <= values; v += 16)
                                   {
                                       uint8_t bytes[16];
                                       std::memcpy(bytes, in + v, 16);
                                       uint32_t* sum = sums + v;
                                       for (size_t b = 0; b < 16; ++b)
                                           sum[b] += bytes[b];
                                   }
                                   // Takes the remainder when the number of values is not a
                                   // multiple of sixteen, at most twelve since each pixel has
                                   // four.
                                   for (; v < values; ++v)
                                       sums[v] += in[v];
                               }
                           }
                           for (size_t c = 0; c < colSpans.size(); ++c, out += 4)
                           {
                               const uint64_t reciprocal = reciprocals[widthIndex[c]];
                               // Empty footprints are found here before the column pointer is
                               // formed, because such a span may start past the end of columnSums.
                               if (reciprocal == 0)
                               {
                                   ColourWord::store(out, 0);
                                   continue;
                               }
                               uint32_t sum[4] = {0, 0, 0, 0};
                               const uint32_t* column = columnSums.data() + size_t(std::max(colSpans[c].first, 0)) * 4;
                               for (int32_t l = std::max(colSpans[c].first, 0); l < colSpans[c].end; ++l, column += 4)
                                   for (int b = 0; b < 4; ++b)
                                       sum[b] += column[b];
                               // The reciprocal is 64 bits wide, so the product is too; the shift
                               // by 40 undoes its scaling. For a 2 × 2 footprint with sum 403 the
                               // result is 100, the same as 403 / 4 without its fraction.
                               for (int b = 0; b < 4; ++b)
                                   out[b] = static_cast<uint8_t>((sum[b] * reciprocal) >> 40);
                           }
                       }
                   });
    return true;
}

// A wrapped tile position in 0..size − 1 as a float; the double remainder can
// round up to size itself when it is made a float.
inline float wrapTilePosition(double position, int32_t size)
{
    // std::fmod keeps the sign of the position, so a negative remainder is moved up by one tile:
    // position -1 with size 8 gives -1 and then 7. size must be above zero.
    double r = std::fmod(position, static_cast<double>(size));
    if (r < 0.0)
        r += static_cast<double>(size);
    float f = static_cast<float>(r);
    if (f >= static_cast<float>(size))
        f = 0.0f;
    return f;
}
} // namespace

// ---- Kernels ----------------------------------------------------------------------

float cubicKernel(float x)
{
    // Cubic convolution weight for a sample at distance x. It is 1 at distance 0 and 0 at
    // distances 1 and 2, so a position exactly on a pixel returns that pixel. There is no cut-off
    // beyond 2: callers must pass distances from -2 to 2. Halfway between pixels the four weights
    // are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1.
    const float a = std::abs(x);
    if (a < 1.0f)
        return 1.5f * a * a * a - 2.5f * a * a + 1.0f;
    return -0.5f * a * a * a + 2.5f * a * a - 4.0f * a + 2.0f;
}

// Interpolates between p1 at t = 0 and p2 at t = 1. Curve a is shaped by p0, p1 and p2, curve b by
// p1, p2 and p3; both meet p1 and p2 at the ends, and the weight s passes smoothly from a to b. At
// t = 0.5 each counts half.
float cubicInterpolate4(float t, float p0, float p1, float p2, float p3)
{
    const float s = t * t * (3.0f - 2.0f * t);
    const float u = 1.0f - t;
    const float a = p0 + (p2 - p0) * (t + 1.0f) / 2.0f + (p1 - (p0 + p2) / 2.0f) * (1.0f - t * t * t);
    const float b = p1 + (p3 - p1) * t / 2.0f + (p2 - (p1 + p3) / 2.0f) * (1.0f - u * u * u);
    return a * (1.0f - s) + b * s;
}

// Shrinks the image box to the target's size in proportion and never enlarges it. Just the size of
// target matters: the result keeps the top-left corner of imageBox. An image of 400 × 200 with a
// target of 100 × 100 has aspect 2 against 1, so the width becomes 100 and the height 100 / 2 =
// 50.
PixelBox fitImageBoxInto(const PixelBox& imageBox, const PixelBox& target)
{
    const int32_t imageW = trunc32(imageBox.right - imageBox.left + 1.0f);
    const int32_t imageH = trunc32(imageBox.bottom - imageBox.top + 1.0f);
    const int32_t targetW = trunc32(target.right - target.left + 1.0f);
    const int32_t targetH = trunc32(target.bottom - target.top + 1.0f);
    int32_t newW = imageW;
    int32_t newH = imageH;
    // Both heights serve as divisors below, so a box without height skips the fit and keeps its
    // size.
    if ((imageW > targetW || imageH > targetH) && imageH > 0 && targetH > 0)
    {
        // The side that meets the target first limits the fit.
        const float aspect = float(imageW) / float(imageH);
        if (aspect > float(targetW) / float(targetH))
        {
            newW = targetW;
            newH = trunc32(float(targetW) / aspect);
        }
        else
        {
            newH = targetH;
            newW = trunc32(float(targetH) * aspect);
        }
        if (newW > imageW || newH > imageH)
        {
            newW = imageW;
            newH = imageH;
        }
    }
    // Edges are inclusive, so a width of 100 ends at left + 99.
    return PixelBox(imageBox.left, imageBox.top, imageBox.left + float(newW) - 1.0f, imageBox.top + float(newH) - 1.0f);
}

// ---- Alpha image ------------------------------------------------------------------

uint8_t sampleAt(const SxImageAlphaByte& img, float x, float y, ResampleMode mode)
{
    // Positions refer to pixel corners, with no half-pixel shift: 3.0 is exactly column 3. Unlike
    // the colour overload, this one does not clamp x for the nearest and bilinear modes, so the
    // caller must pass a column inside the image.
    const int32_t ix = trunc32(x);
    const int32_t iy = trunc32(y);
    // A single position has no footprint to average, so areaAverage takes the pixel the position
    // falls in, just as nearest does: x = 3.9 reads column 3.
    if (mode == ResampleMode::nearest || mode == ResampleMode::areaAverage)
    {
        jassert(img.isInside(ix, iy));
        return img.getRow(iy)[ix];
    }
    if (mode == ResampleMode::bilinear)
    {
        // On the last row or column both neighbours are the same pixel; the two weights still add
        // up to 256, so the fraction then has no effect.
        const int32_t r0 = std::clamp(iy, 0, img.height - 1);
        const int32_t r1 = r0 < img.height - 1 ? r0 + 1 : r0;
        const int32_t c0 = ix;
        jassert(c0 >= 0 && c0 < img.width);
        const int32_t c1 = c0 < img.width - 1 ? c0 + 1 : c0;
        // Fractions are in 256ths. A position a quarter of the way from a byte of 100 to one of
        // 200 has fx = 64 and gives (100 × 192 + 200 × 64 + 127) >> 8 = 125.
        const int32_t fx = trunc32((x - float(c0)) * 256.0f);
        const int32_t fy = trunc32((y - float(r0)) * 256.0f);
        auto rowValue = [&](int32_t r)
        {
            const uint8_t* p = img.getRow(r);
            return ((p[c0] * (256 - fx) + p[c1] * fx + 127) >> 8) & 255;
        };
        return static_cast<uint8_t>((rowValue(r1) * fy + rowValue(r0) * (256 - fy) + 127) >> 8);
    }

    // The modes not handled above are sampled with the cubic kernel over 4 × 4 pixels.
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    // The arguments are the distances from the sample to columns ix - 1, ix, ix + 1 and ix + 2, in
    // the order in which cols lists them; wy does the same for the rows.
    const float wx[4] = {cubicKernel(fx + 1.0f), cubicKernel(fx), cubicKernel(1.0f - fx), cubicKernel(2.0f - fx)};
    const float wy[4] = {cubicKernel(fy + 1.0f), cubicKernel(fy), cubicKernel(1.0f - fy), cubicKernel(2.0f - fy)};
    int32_t cols[4];
    // Clamped indices repeat the edge pixel, so the weights keep their sum of 1 at the border.
    for (int32_t k = 0; k < 4; ++k)
        cols[k] = std::clamp(ix - 1 + k, 0, img.width - 1);
    float value = 0.0f;
    for (int32_t r = 0; r < 4; ++r)
    {
        const uint8_t* row = img.getRow(std::clamp(iy - 1 + r, 0, img.height - 1));
        float rowSum = 0.0f;
        for (int32_t c = 0; c < 4; ++c)
            rowSum += wx[c] * float(row[cols[c]]);
        value += wy[r] * rowSum;
    }
    // The outer weights are negative, so next to a hard edge the sum can leave 0 to 255 and has to
    // be clamped.
    return roundedByte(value);
}

// Maps destBox onto sourceBox and writes the part of destBox inside img. Sizes here are plain
// differences of the edges, not the inclusive counts of the colour overload. The order is: copy
// when the sizes agree, settle the automatic mode, clip, then run the loop of the chosen mode.
void resampleFrom(SxImageAlphaByte& img, const SxImageAlphaByte& source, const PixelBox& sourceBox,
                  const PixelBox& destBox, ResampleMode mode)
{
    // An image whose buffer could not be had is neither written nor read.
    if (img.pixels == nullptr || source.pixels == nullptr)
        return;
    const PixelBox s = truncatedBox(sourceBox);
    const PixelBox d = truncatedBox(destBox);
    const int32_t boxW = trunc32(d.right - d.left);
    const int32_t boxH = trunc32(d.bottom - d.top);
    // Boxes of equal size need no resampling, so the mode plays no part; blitFrom also clips to
    // both images.
    if (boxW == trunc32(s.right - s.left) && boxH == trunc32(s.bottom - s.top))
    {
        blitFrom(img, source, PixelBox(s.left, s.top, s.left + float(boxW), s.top + float(boxH)), {d.left, d.top});
        return;
    }
    // The width alone decides: a wider destination is interpolated, while a narrower or equally
    // wide one is averaged.
    if (mode == ResampleMode::automatic)
        mode = (d.right - d.left > s.right - s.left) ? ResampleMode::bilinear : ResampleMode::areaAverage;

    const IndexRange cols = clippedRange(d.left, d.right, img.width);
    const IndexRange rows = clippedRange(d.top, d.bottom, img.height);
    if (cols.isEmpty() || rows.isEmpty())
        return;
    const float sw = s.right - s.left;
    const float sh = s.bottom - s.top;
    // At least 1, because both are divisors in the steps below.
    const int32_t wd = std::max(boxW, 1);
    const int32_t hd = std::max(boxH, 1);

    if (mode == ResampleMode::nearest)
    {
        // The source column depends on j alone, so the columns are worked out once and reused for
        // each row. A source box 100 wide onto a destination 50 wide sends column 10 to 10 × 100 /
        // 50 = 20. The boxes must keep the mapped positions inside the source, as nothing is
        // clamped here.
        std::vector<int32_t> sourceCols(size_t(cols.last - cols.first + 1));
        for (int32_t j = cols.first; j <= cols.last; ++j)
        {
            const int32_t sx = trunc32((float(j) - d.left) * sw / float(wd) + s.left);
            jassert(sx >= 0 && sx < source.width);
            sourceCols[size_t(j - cols.first)] = sx;
        }
        for (int32_t i = rows.first; i <= rows.last; ++i)
        {
            const int32_t sy = trunc32((float(i) - d.top) * sh / float(hd) + s.top);
            jassert(sy >= 0 && sy < source.height);
            const uint8_t* in = source.getRow(sy);
            uint8_t* out = img.getRow(i);
            for (int32_t j = cols.first; j <= cols.last; ++j)
                out[j] = in[sourceCols[size_t(j - cols.first)]];
        }
        return;
    }

    if (mode == ResampleMode::bilinear || mode == ResampleMode::cubic)
    {
        // Source distance per destination pixel; d.left maps exactly to s.left and d.top to s.top.
        const float stepX = sw * (1.0f / float(wd));
        const float stepY = sh * (1.0f / float(hd));
        for (int32_t i = rows.first; i <= rows.last; ++i)
        {
            const float sy = (float(i) - d.top) * stepY + s.top;
            uint8_t* out = img.getRow(i);
            for (int32_t j = cols.first; j <= cols.last; ++j)
                out[j] = sampleAt(source, (float(j) - d.left) * stepX + s.left, sy, mode);
        }
        return;
    }

    // A mode that none of the loops handles leaves img as it was.
    if (mode != ResampleMode::areaAverage)
        return;

    // A destination box one pixel wide or high has no extent to divide by; it
    // is mapped as if it were two pixels wide.
    const float dw = std::max(d.right - d.left, 1.0f);
    const float dh = std::max(d.bottom - d.top, 1.0f);
    // Column spans are the same for each row, so they are built once. With sw = 100 and dw = 50,
    // column 3 covers 6 to 8, which is source columns 6 and 7.
    std::vector<Span> colSpans(size_t(cols.last - cols.first + 1));
    for (int32_t j = cols.first; j <= cols.last; ++j)
        colSpans[size_t(j - cols.first)] =
            areaSpan((float(j) - d.left) * sw / dw + s.left, (float(j + 1) - d.left) * sw / dw + s.left, source.width);
    for (int32_t i = rows.first; i <= rows.last; ++i)
    {
        const Span rs =
            areaSpan((float(i) - d.top) * sh / dh + s.top, (float(i + 1) - d.top) * sh / dh + s.top, source.height);
        uint8_t* out = img.getRow(i);
        for (int32_t j = cols.first; j <= cols.last; ++j)
        {
            const Span cs = colSpans[size_t(j - cols.first)];
            // The count uses the unclipped starts, so positions left of or above the source lower
            // the mean, while the sum below reads from index 0 on.
            const int64_t count = int64_t(std::max(rs.end - rs.first, 0)) * int64_t(std::max(cs.end - cs.first, 0));
            // A footprint wholly past the right or bottom end has no pixels; it is written as 0,
            // which also avoids dividing by zero.
            if (count == 0)
            {
                out[j] = 0;
                continue;
            }
            uint64_t sum = 0;
            for (int32_t k = std::max(rs.first, 0); k < rs.end; ++k)
            {
                const uint8_t* in = source.getRow(k);
                for (int32_t l = std::max(cs.first, 0); l < cs.end; ++l)
                    sum += in[l];
            }
            out[j] = static_cast<uint8_t>(sum / uint64_t(count));
        }
    }
}

// Copies bytes without scaling, using the same clipping as blitArea but on a box truncated
// beforehand. The right and bottom of sourceBox are inclusive, and destination position minus (dx,
// dy) is the source position. Both buffers must exist unless the clipped area is empty.
void blitFrom(SxImageAlphaByte& img, const SxImageAlphaByte& source, const PixelBox& sourceBox,
              juce::Point<float> destination)
{
    const PixelBox s = truncatedBox(sourceBox);
    const int32_t dx = trunc32(destination.x - s.left);
    const int32_t dy = trunc32(destination.y - s.top);
    const int32_t x0 = std::max(std::max(trunc32(destination.x), 0), dx);
    const int32_t x1 = std::min({trunc32(float(dx) + s.right), img.width - 1, source.width + dx - 1});
    const int32_t y0 = std::max(std::max(trunc32(destination.y), 0), dy);
    const int32_t y1 = std::min({trunc32(float(dy) + s.bottom), img.height - 1, source.height + dy - 1});
    if (x0 > x1 || y0 > y1)
        return;
    // When the copy covers both images completely and without shift, copyPixelsFrom does it as a
    // whole.
    if (source.width == img.width && source.height == img.height && x0 == 0 && y0 == 0 && x1 == img.width - 1 &&
        y1 == img.height - 1 && dx == 0 && dy == 0)
    {
        img.copyPixelsFrom(source);
        return;
    }
    // memmove allows the two runs to overlap within a row, as they can when img and source are the
    // same image.
    for (int32_t y = y0; y <= y1; ++y)
        std::memmove(img.getRow(y) + x0, source.getRow(y - dy) + (x0 - dx), size_t(x1 - x0 + 1));
}

// Builds the new content in a second image and swaps it in at the end, so img remains readable as
// the source while it is being resampled.
void resizeInPlace(SxImageAlphaByte& img, int32_t newWidth, int32_t newHeight, ResampleMode mode)
{
    // Automatic mode makes the opposite choice from the colour image on
    // purpose: masks are enlarged by area average, which keeps their edges
    // hard, and shrunk bilinearly. An unchanged width keeps the automatic
    // mode, which the resampler then resolves by the boxes.
    if (mode == ResampleMode::automatic && newWidth != img.width)
        mode = newWidth > img.width ? ResampleMode::areaAverage : ResampleMode::bilinear;
    SxImageAlphaByte fresh(newWidth, newHeight);
    // Without memory for the new size the image stays as it was.
    if (fresh.pixels == nullptr && fresh.width > 0 && fresh.height > 0)
        return;
    // The boxes end at the full width and height because this overload of resampleFrom takes plain
    // differences: the step is old size over new size, and the extra last column and row are
    // clipped off. With noContent the old pixels are not carried over.
    if (mode != ResampleMode::noContent)
        resampleFrom(fresh, img, PixelBox(0.0f, 0.0f, float(img.width), float(img.height)),
                     PixelBox(0.0f, 0.0f, float(newWidth), float(newHeight)), mode);
    // fresh leaves with the old buffer and size, and its lifetime ends with this method.
    std::swap(img.pixels, fresh.pixels);
    std::swap(img.width, fresh.width);
    std::swap(img.height, fresh.height);
}

// Repeats the tile over the whole of img. scale is the size of a tile pixel in target pixels, and
// offset is added to the target position before wrapping, so a positive offset moves the pattern
// left and up.
void fillTiledFrom(SxImageAlphaByte& img, const SxImageAlphaByte& tile, float scale, juce::Point<float> offset)
{
    if (tile.width <= 0 || tile.height <= 0 || scale <= 0.0f || img.pixels == nullptr || tile.pixels == nullptr)
        return;
    if (scale < 0.5f)
    {
        // A tile shrunk this far is sampled once per tile pixel, not per target pixel.
        const int32_t sw = std::max(trunc32(float(tile.width) * scale), 1);
        // At least one pixel, so that a tiny scale still leaves a tile to repeat: a height of 100
        // at scale 0.25 gives 25, and a height of 2 at 0.25 gives 0 and then 1.
        const int32_t sh = std::max(trunc32(float(tile.height) * scale), 1);
        SxImageAlphaByte small(sw, sh);
        if (small.pixels == nullptr)
            return;
        resampleFrom(small, tile, PixelBox(0.0f, 0.0f, float(tile.width - 1), float(tile.height - 1)),
                     PixelBox(0.0f, 0.0f, float(sw - 1), float(sh - 1)), ResampleMode::bilinear);
        // The small tile is already at target scale, so positions and offset are not divided by
        // scale here. The wrapped position lies below sw, which makes its truncation a valid
        // column.
        std::vector<int32_t> cols(size_t(std::max(img.width, 0)));
        for (int32_t x = 0; x < img.width; ++x)
            cols[size_t(x)] = trunc32(wrapTilePosition(double(x) + double(offset.x), sw));
        for (int32_t y = 0; y < img.height; ++y)
        {
            const uint8_t* in = small.getRow(trunc32(wrapTilePosition(double(y) + double(offset.y), sh)));
            uint8_t* out = img.getRow(y);
            for (int32_t x = 0; x < img.width; ++x)
                out[x] = in[cols[size_t(x)]];
        }
        return;
    }
    // Target positions are divided by scale to reach the tile: at scale 2 without offset, column 5
    // reads position 2.5, halfway between tile columns 2 and 3. Wrapping also keeps x within the
    // range that the alpha sampleAt demands.
    std::vector<float> cols(size_t(std::max(img.width, 0)));
    for (int32_t x = 0; x < img.width; ++x)
        cols[size_t(x)] = wrapTilePosition((double(x) + double(offset.x)) / double(scale), tile.width);
    for (int32_t y = 0; y < img.height; ++y)
    {
        const float ty = wrapTilePosition((double(y) + double(offset.y)) / double(scale), tile.height);
        uint8_t* out = img.getRow(y);
        for (int32_t x = 0; x < img.width; ++x)
            out[x] = sampleAt(tile, cols[size_t(x)], ty, ResampleMode::bilinear);
    }
}

// ---- Float images -----------------------------------------------------------------

void FloatGrayImage::blitFrom(const FloatGrayImage& source, const PixelBox& sourceBox, juce::Point<float> destination)
{
    // Overwrites the clipped area; each row is one run of floats, read from row y - dy and column
    // x0 - dx of the source.
    const BlitArea a = blitArea(sourceBox, destination, width, height, source.width, source.height);
    if (a.isEmpty())
        return;
    for (int32_t y = a.y0; y <= a.y1; ++y)
        std::memmove(pixels + size_t(y) * size_t(width) + size_t(a.x0),
                     source.pixels + size_t(y - a.dy) * size_t(source.width) + size_t(a.x0 - a.dx),
                     size_t(a.x1 - a.x0 + 1) * sizeof(float));
}

void SxImageRgbaFloat::copyRectFrom(const SxImageRgbaFloat& source, const PixelBox& sourceBox,
                                    juce::Point<float> destination)
{
    // No clipping takes place: the box and its copy must lie inside their images, which
    // forEachCopiedRow checks by assertion alone. Offsets and lengths are multiplied by four
    // because a pixel is four floats.
    forEachCopiedRow(sourceBox, destination, width, height, source.width, source.height,
                     [&](int32_t k, int32_t ty, int32_t sx, int32_t tx, int32_t count) {
                         std::memmove(getRow(ty) + size_t(tx) * 4, source.getRow(k) + size_t(sx) * 4,
                                      size_t(count) * 4 * sizeof(float));
                     });
}

// ---- Colour image -----------------------------------------------------------------

uint32_t sampleAt(const SxImageRgbaBytes& img, float x, float y, ResampleMode mode)
{
    // An image without pixels samples as transparent black. The test has to precede the clamps,
    // whose upper bound would be below the lower one for a size of 0.
    if (img.pixels == nullptr || img.width <= 0 || img.height <= 0)
        return 0;
    // Clamping makes positions outside the image repeat its edge, so callers need not check them,
    // unlike with the alpha overload.
    x = std::clamp(x, 0.0f, float(img.width - 1));
    y = std::clamp(y, 0.0f, float(img.height - 1));
    const int32_t ix = trunc32(x);
    const int32_t iy = trunc32(y);
    if (mode == ResampleMode::nearest)
        return ColourWord::load(img.getRow(iy) + size_t(ix) * 4);

    if (mode == ResampleMode::bilinear)
    {
        const int32_t r1 = iy < img.height - 1 ? iy + 1 : iy;
        const int32_t c1 = ix < img.width - 1 ? ix + 1 : ix;
        const float fx = x - float(ix);
        const float fy = y - float(iy);
        uint8_t top[4];
        uint8_t bottom[4];
        // Works on copies of the pixels, because blendPixelBytes leaves its result in its first
        // argument. The upper and lower rows are blended across first, then the two results are
        // blended downwards.
        std::memcpy(top, img.getRow(iy) + size_t(ix) * 4, 4);
        std::memcpy(bottom, img.getRow(r1) + size_t(ix) * 4, 4);
        blendPixelBytes(top, ColourWord::load(img.getRow(iy) + size_t(c1) * 4), fx);
        blendPixelBytes(bottom, ColourWord::load(img.getRow(r1) + size_t(c1) * 4), fx);
        blendPixelBytes(top, ColourWord::load(bottom), fy);
        return ColourWord::load(top);
    }

    // Both cubic forms gather the 4 × 4 neighbourhood with clamped indices.
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    // Pointers to the neighbours, row by row; near the border several may point at the same edge
    // pixel.
    const uint8_t* p[4][4];
    for (int32_t r = 0; r < 4; ++r)
    {
        const uint8_t* row = img.getRow(std::clamp(iy - 1 + r, 0, img.height - 1));
        for (int32_t c = 0; c < 4; ++c)
            p[r][c] = row + size_t(std::clamp(ix - 1 + c, 0, img.width - 1)) * 4;
    }
    uint8_t result[4];
    // cubic weighs the neighbours with cubicKernel; a mode not handled so far falls to the other
    // branch, which uses cubicInterpolate4. Both treat the four bytes, alpha included,
    // independently.
    if (mode == ResampleMode::cubic)
    {
        // The distances run from the pixel before the sample to the second one after it, matching
        // the order of p.
        const float wx[4] = {cubicKernel(fx + 1.0f), cubicKernel(fx), cubicKernel(1.0f - fx), cubicKernel(2.0f - fx)};
        const float wy[4] = {cubicKernel(fy + 1.0f), cubicKernel(fy), cubicKernel(1.0f - fy), cubicKernel(2.0f - fy)};
        for (int32_t b = 0; b < 4; ++b)
        {
            float value = 0.0f;
            for (int32_t r = 0; r < 4; ++r)
            {
                float rowSum = 0.0f;
                for (int32_t c = 0; c < 4; ++c)
                    rowSum += wx[c] * float(p[r][c][b]);
                value += wy[r] * rowSum;
            }
            result[b] = roundedByte(value);
        }
    }
    else
    {
        for (int32_t b = 0; b < 4; ++b)
        {
            float rowValues[4];
            for (int32_t r = 0; r < 4; ++r)
                rowValues[r] =
                    cubicInterpolate4(fx, float(p[r][0][b]), float(p[r][1][b]), float(p[r][2][b]), float(p[r][3][b]));
            // The four rows are interpolated across first, and their values then downwards.
            // Rounding comes once, at the end, so no precision is lost between the passes.
            result[b] = roundedByte(cubicInterpolate4(fy, rowValues[0], rowValues[1], rowValues[2], rowValues[3]));
        }
    }
    return ColourWord::load(result);
}

// Box edges are inclusive here: a whole image of 100 columns is 0 to 99. Unlike in the alpha
// overload the boxes are not truncated beforehand, so fractional edges take part in the mapping.
// The destination is clipped to img; what a position outside the source yields depends on the
// mode.
void resampleFrom(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const PixelBox& sourceBox,
                  const PixelBox& destBox, ResampleMode mode)
{
    // An image whose buffer could not be had is neither written nor read.
    if (img.pixels == nullptr || source.pixels == nullptr)
        return;
    const PixelBox& s = sourceBox;
    const PixelBox& d = destBox;
    const int32_t boxW = trunc32(d.right - d.left);
    const int32_t boxH = trunc32(d.bottom - d.top);
    // Equal sizes are copied without resampling, before the mode is looked at, so even a mode
    // rejected below gets its pixels here. The edges are inclusive, so a difference of 99 copies
    // 100 columns.
    if (boxW == trunc32(s.right - s.left) && boxH == trunc32(s.bottom - s.top))
    {
        blitFrom(img, source, PixelBox(s.left, s.top, s.left + float(boxW), s.top + float(boxH)), {d.left, d.top});
        return;
    }
    // This test relies on the order of the enum's values; a mode outside the range writes nothing.
    if (mode < ResampleMode::nearest || mode > ResampleMode::colourBilinear)
        return;
    if (mode == ResampleMode::automatic)
        mode = (d.right - d.left > s.right - s.left) ? ResampleMode::bilinear : ResampleMode::areaAverage;

    const IndexRange cols = clippedRange(d.left, d.right, img.width);
    const IndexRange rows = clippedRange(d.top, d.bottom, img.height);
    if (cols.isEmpty() || rows.isEmpty())
        return;
    // Ratios of pixel counts: a 100-pixel box onto a 50-pixel box steps by 2.
    const float rx = float(trunc32(s.right - s.left + 1.0f)) / float(std::max(trunc32(d.right - d.left + 1.0f), 1));
    const float ry = float(trunc32(s.bottom - s.top + 1.0f)) / float(std::max(trunc32(d.bottom - d.top + 1.0f), 1));
    const size_t colCount = size_t(cols.last - cols.first + 1);

    if (mode == ResampleMode::nearest)
    {
        // Positions may fall outside the source. They are stored unchecked and tested when read,
        // where they give transparent black.
        std::vector<int32_t> sourceCols(colCount);
        for (int32_t j = cols.first; j <= cols.last; ++j)
            sourceCols[size_t(j - cols.first)] = trunc32((float(j) - d.left) * rx + s.left);
        for (int32_t i = rows.first; i <= rows.last; ++i)
        {
            const int32_t sy = trunc32((float(i) - d.top) * ry + s.top);
            uint8_t* out = img.getRow(i) + size_t(cols.first) * 4;
            if (sy < 0 || sy >= source.height)
            {
                std::memset(out, 0, colCount * 4);
                continue;
            }
            const uint8_t* in = source.getRow(sy);
            for (size_t c = 0; c < colCount; ++c, out += 4)
            {
                const int32_t sx = sourceCols[c];
                ColourWord::store(out, (sx >= 0 && sx < source.width) ? ColourWord::load(in + size_t(sx) * 4) : 0u);
            }
        }
        return;
    }

    // Each mode still left other than areaAverage is sampled bilinearly, cubic included, which
    // differs from the alpha overload.
    if (mode != ResampleMode::areaAverage)
    {
        std::vector<float> sourceCols(colCount);
        for (int32_t j = cols.first; j <= cols.last; ++j)
            sourceCols[size_t(j - cols.first)] = (float(j) - d.left) * rx + s.left;
        for (int32_t i = rows.first; i <= rows.last; ++i)
        {
            // sampleAt clamps its position, so outside the source this mode repeats the edge
            // pixels, where nearest writes transparent black.
            const float sy = (float(i) - d.top) * ry + s.top;
            uint8_t* out = img.getRow(i) + size_t(cols.first) * 4;
            for (size_t c = 0; c < colCount; ++c, out += 4)
                ColourWord::store(out, sampleAt(source, sourceCols[c], sy, ResampleMode::bilinear));
        }
        return;
    }

    // Area average: each destination pixel is the mean of the source pixels
    // its footprint starts in; positions left of or above the source count as
    // transparent black.
    std::vector<Span> colSpans(colCount);
    // Each span ends where the next begins, before rounding outwards. With a ratio of 2.5, column
    // 0 covers 0 to 2.5 and reads pixels 0, 1 and 2; column 1 covers 2.5 to 5 and reads 2, 3 and
    // 4. Both are three wide, which is why a scale gives so few distinct widths.
    for (int32_t j = cols.first; j <= cols.last; ++j)
        colSpans[size_t(j - cols.first)] =
            areaSpan((float(j) - d.left) * rx + s.left, (float(j + 1) - d.left) * rx + s.left, source.width);
    auto rowSpan = [&](int32_t i)
    { return areaSpan((float(i) - d.top) * ry + s.top, (float(i + 1) - d.top) * ry + s.top, source.height); };
    const int32_t rowTotal = rows.last - rows.first + 1;
    // A rough measure of the source pixels read for one destination row: full source width times
    // the rows covered, taken as at least one.
    const int64_t sourceValuesPerRow = int64_t(source.width) * std::max(1, int32_t(ry));
    // True means that the pixels are done. After false nothing has been written, and the loop
    // below does the whole job with real divisions.
    if (averageColumnSpans(img, source, colSpans, cols.first, rows.first, rowTotal, sourceValuesPerRow, rowSpan))
        return;
    forEachRowBand(rowTotal, sourceValuesPerRow,
                   [&](int32_t firstBandRow, int32_t endBandRow)
                   {
                       // Band rows count from 0, so the first destination row is added back.
                       for (int32_t i = rows.first + firstBandRow; i < rows.first + endBandRow; ++i)
                       {
                           const Span rs = rowSpan(i);
                           const int32_t rowCount = std::max(rs.end - rs.first, 0);
                           const int32_t firstRow = std::max(rs.first, 0);
                           uint8_t* out = img.getRow(i) + size_t(cols.first) * 4;
                           for (size_t c = 0; c < colCount; ++c, out += 4)
                           {
                               const Span cs = colSpans[c];
                               // Positions before the source count here but are not summed, which
                               // blends them in as transparent black.
                               const uint64_t count = uint64_t(rowCount) * uint64_t(std::max(cs.end - cs.first, 0));
                               if (count == 0)
                               {
                                   ColourWord::store(out, 0);
                                   continue;
                               }
                               const int32_t firstCol = std::max(cs.first, 0);
                               // The limit is 16843009, the largest count for which 255 × count
                               // still fits in 32 bits; larger footprints need the slower 64-bit
                               // sums.
                               if (count <= 0xFFFFFFFFu / 255u)
                                   averageFootprint<uint32_t>(source, firstRow, rs.end, firstCol, cs.end,
                                                              uint32_t(count), out);
                               else
                                   averageFootprint<uint64_t>(source, firstRow, rs.end, firstCol, cs.end, count, out);
                           }
                       }
                   });
}

void blitFrom(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const PixelBox& sourceBox,
              juce::Point<float> destination)
{
    const BlitArea a = blitArea(sourceBox, destination, img.width, img.height, source.width, source.height);
    // An empty area or a missing buffer leaves img unchanged. The copy replaces all four bytes of
    // a pixel, alpha included, without blending.
    if (a.isEmpty() || img.pixels == nullptr || source.pixels == nullptr)
        return;
    for (int32_t y = a.y0; y <= a.y1; ++y)
        std::memmove(img.getRow(y) + size_t(a.x0) * 4, source.getRow(y - a.dy) + size_t(a.x0 - a.dx) * 4,
                     size_t(a.x1 - a.x0 + 1) * 4);
}

void copyRectFrom(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const PixelBox& sourceBox,
                  juce::Point<float> destination)
{
    // Unlike blitFrom this does not clip, so the caller must ensure that the box fits the source
    // and its copy fits img.
    forEachCopiedRow(
        sourceBox, destination, img.width, img.height, source.width, source.height,
        [&](int32_t k, int32_t ty, int32_t sx, int32_t tx, int32_t count)
        { std::memmove(img.getRow(ty) + size_t(tx) * 4, source.getRow(k) + size_t(sx) * 4, size_t(count) * 4); });
}

void copyRectFromAlpha(SxImageRgbaBytes& img, const SxImageAlphaByte& source, const PixelBox& sourceBox,
                       juce::Point<float> destination)
{
    forEachCopiedRow(sourceBox, destination, img.width, img.height, source.width, source.height,
                     [&](int32_t k, int32_t ty, int32_t sx, int32_t tx, int32_t count)
                     {
                         const uint8_t* in = source.getRow(k) + sx;
                         uint8_t* out = img.getRow(ty) + size_t(tx) * 4;
                         // The one source byte goes into all four bytes of the pixel: a value of
                         // 128 gives alpha, red, green and blue of 128.
                         for (int32_t n = 0; n < count; ++n, out += 4)
                             out[0] = out[1] = out[2] = out[3] = in[n];
                     });
}

// Replaces the pixels of img with a resampled copy in a buffer that img owns. The new image is
// filled before the old pixels are freed, since those are the source.
void resizeInPlace(SxImageRgbaBytes& img, int32_t newWidth, int32_t newHeight, ResampleMode mode)
{
    // The width alone decides. An unchanged width gives bilinear, so 100 × 200 to 100 × 50 is
    // interpolated rather than averaged.
    if (mode == ResampleMode::automatic)
        mode = newWidth < img.width ? ResampleMode::areaAverage : ResampleMode::bilinear;
    SxImageRgbaBytes fresh(newWidth, newHeight);
    // Without memory for the new size the image stays as it was.
    if (fresh.pixels == nullptr && fresh.width > 0 && fresh.height > 0)
        return;
    // The boxes end at size - 1 because this overload of resampleFrom takes inclusive edges. With
    // equal old and new sizes it becomes a plain copy.
    if (mode != ResampleMode::noContent)
        resampleFrom(fresh, img, PixelBox(0.0f, 0.0f, float(img.width - 1), float(img.height - 1)),
                     PixelBox(0.0f, 0.0f, float(newWidth - 1), float(newHeight - 1)), mode);
    img.freePixels();
    // fresh gives up its pointer, so its destructor cannot free the buffer that img now holds.
    img.pixels = std::exchange(fresh.pixels, nullptr);
    img.width = fresh.width;
    img.height = fresh.height;
    // img may have wrapped memory it did not own; the new buffer is its own and must be freed with
    // it.
    img.ownsPixels = true;
}

// Returns true when img has the cropped size, including when nothing had to be cut, and false with
// img unchanged when the arguments do not allow a crop or the new buffer is missing.
bool cropInPlace(SxImageRgbaBytes& img, const PixelBox& box, ResampleMode mode)
{
    if (img.width <= 0 || img.height <= 0 || (!box.isEmpty() && (box.right < box.left || box.bottom < box.top)))
        return false;
    PixelBox kept = box;
    kept.clipTo(PixelBox(0.0f, 0.0f, float(img.width - 1), float(img.height - 1)));
    // Inclusive edges again: kept columns 10 to 19 make a width of 10.
    const int32_t keptWidth = trunc32(kept.right - kept.left) + 1;
    const int32_t keptHeight = trunc32(kept.bottom - kept.top) + 1;
    if (keptWidth == img.width && keptHeight == img.height)
        return true;
    SxImageRgbaBytes fresh(keptWidth, keptHeight);
    if (fresh.pixels == nullptr)
        return false;
    // The destination box has the same truncated size as kept, so resampleFrom takes its copy path
    // and the mode has no influence on the pixels. This must happen before freePixels, because img
    // is the source.
    resampleFrom(fresh, img, kept, PixelBox(0.0f, 0.0f, float(keptWidth - 1), float(keptHeight - 1)), mode);
    img.freePixels();
    img.pixels = std::exchange(fresh.pixels, nullptr);
    img.width = fresh.width;
    img.height = fresh.height;
    img.ownsPixels = true;
    return true;
}

void scaleToCoverInPlace(SxImageRgbaBytes& img, const PixelBox& box, ResampleMode mode)
{
    PixelBox fitted(0.0f, 0.0f, float(img.width - 1), float(img.height - 1));
    fitted.fitAspectAround(box);
    // The new image has the size of box, counted inclusively, while the picture is drawn into
    // fitted. resampleFrom clips to the new image, so whatever part of fitted lies beyond it is
    // cut off.
    SxImageRgbaBytes fresh(trunc32(box.right - box.left + 1.0f), trunc32(box.bottom - box.top + 1.0f));
    if (fresh.pixels == nullptr && fresh.width > 0 && fresh.height > 0)
        return;
    resampleFrom(fresh, img, PixelBox(0.0f, 0.0f, float(img.width - 1), float(img.height - 1)), fitted, mode);
    // The old pixels go just now, after they have been read and the new buffer is known to exist.
    img.freePixels();
    img.pixels = std::exchange(fresh.pixels, nullptr);
    img.width = fresh.width;
    img.height = fresh.height;
    img.ownsPixels = true;
}

void shrinkToFitBox(SxImageRgbaBytes& img, const PixelBox& box)
{
    PixelBox fitted(0.0f, 0.0f, float(img.width - 1), float(img.height - 1));
    fitAspectRectCentred(fitted, box);
    int32_t fittedW = trunc32(fitted.right - fitted.left) + 1;
    int32_t fittedH = trunc32(fitted.bottom - fitted.top) + 1;
    // The fit may come out larger than the image, for a box bigger than the picture; the original
    // size is then kept, so this method never enlarges.
    if (fittedW > img.width || fittedH > img.height)
    {
        fittedW = img.width;
        fittedH = img.height;
    }
    resizeInPlace(img, fittedW, fittedH, ResampleMode::automatic);
}

void shrinkToBoxSize(SxImageRgbaBytes& img, const PixelBox& box)
{
    // fitImageBoxInto leaves a smaller image at its own size, so there is no enlarging here
    // either. Just the size of box counts: an image of 400 × 200 and a box from 0 to 99 both ways
    // give 100 × 50.
    const PixelBox fitted = fitImageBoxInto(PixelBox(0.0f, 0.0f, float(img.width - 1), float(img.height - 1)), box);
    resizeInPlace(img, trunc32(fitted.right - fitted.left + 1.0f), trunc32(fitted.bottom - fitted.top + 1.0f),
                  ResampleMode::automatic);
}

// Repeats the tile from the top-left corner of img. The tile is sampled once per target pixel at
// whatever scale, without the reduced copy that the alpha overload makes below 0.5.
void fillTiledFrom(SxImageRgbaBytes& img, const SxImageRgbaBytes& tile, float scale)
{
    if (tile.width <= 0 || tile.height <= 0 || scale <= 0.0f || img.pixels == nullptr || tile.pixels == nullptr)
        return;
    // At scale 2 with a tile 8 wide, column 5 reads position 2.5, and column 16 reaches 8 and
    // wraps to 0. The positions are shared by all rows.
    std::vector<float> cols(size_t(std::max(img.width, 0)));
    for (int32_t x = 0; x < img.width; ++x)
        cols[size_t(x)] = wrapTilePosition(double(x) / double(scale), tile.width);
    for (int32_t y = 0; y < img.height; ++y)
    {
        const float ty = wrapTilePosition(double(y) / double(scale), tile.height);
        uint8_t* out = img.getRow(y);
        for (int32_t x = 0; x < img.width; ++x, out += 4)
            ColourWord::store(out, sampleAt(tile, cols[size_t(x)], ty, ResampleMode::bilinear));
    }
}

// Draws a frame from nine pieces: the corners take their scaled size, the side pieces are
// stretched along their side, and the centre fills what is left. A null piece counts as size 0 and
// is not drawn. The pixels are overwritten, not blended.
void drawNineSliceFrame(SxImageRgbaBytes& img, const std::array<const SxImageRgbaBytes*, 9>& pieces, float scale,
                        const PixelBox& box)
{
    // The order gives the index of each piece in the array, row by row from the top left.
    enum Slot
    {
        topLeft,
        top,
        topRight,
        left,
        centre,
        right,
        bottomLeft,
        bottom,
        bottomRight
    };
    // Scaled sizes are cut to whole pixels, as is the box, so that the seams between pieces fall
    // on whole pixels: a piece 15 wide at scale 0.5 takes 7.
    auto w = [&](int n) { return pieces[size_t(n)] ? std::trunc(float(pieces[size_t(n)]->width) * scale) : 0.0f; };
    auto h = [&](int n) { return pieces[size_t(n)] ? std::trunc(float(pieces[size_t(n)]->height) * scale) : 0.0f; };
    const PixelBox b = truncatedBox(box);
    // The destination edges are inclusive and neighbouring calls share an edge, so both pieces
    // write that row or column and the later call wins; changing the order of the calls changes
    // the seams. If the box is too small for its corners, a piece between them gets a reversed
    // range, which resampleFrom treats as empty.
    auto draw = [&](int n, float l, float t, float r, float btm)
    {
        if (const SxImageRgbaBytes* piece = pieces[size_t(n)])
            resampleFrom(img, *piece, PixelBox(0.0f, 0.0f, float(piece->width - 1), float(piece->height - 1)),
                         PixelBox(l, t, r, btm), ResampleMode::bilinear);
    };
    // The heights of the left corners set the boundaries for the entire top and bottom rows and
    // for the side pieces between them, so pieces of one row are expected to have equal heights.
    const float topRowsEnd = b.top + h(topLeft);
    const float bottomRowsStart = b.bottom - h(bottomLeft);
    draw(topLeft, b.left, b.top, b.left + w(topLeft), topRowsEnd);
    draw(top, b.left + w(topLeft), b.top, b.right - w(topRight), topRowsEnd);
    draw(topRight, b.right - w(topRight), b.top, b.right, topRowsEnd);
    draw(bottomLeft, b.left, bottomRowsStart, b.left + w(bottomLeft), b.bottom);
    draw(bottom, b.left + w(bottomLeft), bottomRowsStart, b.right - w(bottomRight), b.bottom);
    draw(bottomRight, b.right - w(bottomRight), bottomRowsStart, b.right, b.bottom);
    draw(left, b.left, topRowsEnd, b.left + w(left), bottomRowsStart);
    draw(right, b.right - w(right), topRowsEnd, b.right, bottomRowsStart);
    // The centre takes its margins from the four side pieces rather than from the corners. It is
    // drawn last, so it wins where it shares an edge with them.
    draw(centre, b.left + w(left), b.top + h(top), b.right - w(right), b.bottom - h(bottom));
}
