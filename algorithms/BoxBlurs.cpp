/*
 * Blurs images by averaging windows that are clipped at the image borders, or, in the stack blur,
 * by repeating border pixels. The box blurs for whole-number pixels supply pixel loaders and
 * writers to blur::runningBoxMean, while the float box blur keeps its own running sums in double.
 * Functions that reread source rows after writing output first take a copy when source and
 * destination are one image. The fractional blurs run box blurs and mix or repeat them, and the
 * interpolated blurs mix two fractional blurs, both through a Kind type that hides the pixel
 * format.
 */
#include "algorithms/BoxBlurs.h"

#include "algorithms/BlurSupport.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using blur::Area;

namespace
{
// Adds one half and truncates, so 1.4 gives 1 and 1.5 gives 2. On a 100 x 80 image a radius of 500
// is held to 100, which already reaches every pixel from any position.
int32_t roundedRadius(float radius, int32_t width, int32_t height)
{
    // Beyond the longer side a window covers the whole image already; the
    // limit keeps the sums far from overflowing.
    const float limit = float(std::max(width, height));
    return int32_t(std::min(radius + 0.5f, limit));
}

// The box of inclusive edges limited to width x height; the whole area when
// there is no box.
Area areaOfBox(const PixelBox* box, int32_t width, int32_t height)
{
    // The edges are cut to whole pixels before clipping, so a right edge of 7.9 includes column 7
    // and not 8. A box entirely outside the image comes out with its edges crossed, which
    // isEmpty() reports, and callers must test that before using the area.
    if (box == nullptr || box->isEmpty())
        return {0, 0, width - 1, height - 1};
    Area a{int32_t(box->left), int32_t(box->top), int32_t(box->right), int32_t(box->bottom)};
    a.x0 = std::max(a.x0, 0);
    a.y0 = std::max(a.y0, 0);
    a.x1 = std::min(a.x1, width - 1);
    a.y1 = std::min(a.y1, height - 1);
    return a;
}

// The integer part of sum / count from a reciprocal: exact for whole sums,
// since a non-whole quotient is at least 1 / count away from the next integer.
struct TruncatedMean
{
    // The nudge makes up for a product that lands just below a whole number, and stays too small
    // to lift a real fraction over the next one. With count 9 it is about 0.028: a sum of 18 that
    // computes as 1.9999999 still gives 2, while 17 / 9 = 1.889 becomes 1.917 and still gives 1.
    // The count passed in must be the largest that can occur; smaller counts leave wider gaps and
    // so work with the same nudge.
    explicit TruncatedMean(double largestCount) : nudge(0.25 / std::max(largestCount, 1.0)) {}
    uint32_t operator()(uint64_t sum, double reciprocal) const { return uint32_t(double(sum) * reciprocal + nudge); }
    double nudge;
};

// Pixels in the fullest window possible, each side limited by the image: r = 2 on a 100 x 3 image
// gives 5 * 3 = 15.
double largestBoxCount(int32_t r, int32_t width, int32_t height)
{
    return double(std::min(2 * r + 1, width)) * double(std::min(2 * r + 1, height));
}

// The stack blur's triangular sums along one line, kept for every line of a
// pass at once: value = sum of (r + 1 - |i|) p(clamp(x + i)), split into the
// pixels up to the centre (out) and those after it (in).
struct TriangleSums
{
    // Weighted sum of the window; dividing it by (r + 1)^2, the total of the weights, gives the
    // blurred value.
    uint64_t sum = 0;
    // Unweighted sum of the pixels from centre - r to the centre itself, which each lose one
    // weight at the next step.
    uint64_t out = 0;
    // Unweighted sum of the pixels after the centre up to centre + r, which each gain one weight
    // as the centre approaches.
    uint64_t in = 0;

    // Fills the sums for a centre at position 0. Positions before the line read its first pixel
    // again: for 10, 20, 30 and r = 1 the window is 10, 10, 20 with weights 1, 2, 1, so sum is 50,
    // out is 20 and in is 20.
    template <typename Read> void start(int32_t r, int32_t length, Read read)
    {
        sum = out = in = 0;
        for (int32_t i = -r; i <= r; ++i)
        {
            const uint64_t v = read(std::clamp(i, 0, length - 1));
            sum += uint64_t(r + 1 - std::abs(i)) * v;
            (i <= 0 ? out : in) += v;
        }
    }
    // Moves the centre from p to p + 1.
    template <typename Read> void step(int32_t p, int32_t r, int32_t length, Read read)
    {
        // The order matters: out must still hold the old window when it is subtracted, and in must
        // already hold the arriving pixel when it is added, so that the newcomer enters with
        // weight 1. Continuing 10, 20, 30 with r = 1, sum goes 50 - 20 = 30, in becomes 50, sum
        // becomes 80, which is 10 + 2 * 20 + 30.
        sum -= out;
        out -= read(std::max(p - r, 0));
        in += read(std::min(p + r + 1, length - 1));
        sum += in;
        // The new centre has reached its full weight r + 1 and changes sides, since from the next
        // step on it loses weight.
        const uint64_t centre = read(std::min(p + 1, length - 1));
        out += centre;
        in -= centre;
    }
};

// The shortcut for radii too small to blur; with one image as both arguments the pixels are
// already in place.
template <typename Image> void copyIfDifferent(const Image& source, Image& destination)
{
    if (&source != &destination)
        destination.copyPixelsFrom(source);
}
} // namespace

// ---- Plain images ---------------------------------------------------------------------

void copyGrey16Image(Grey16Image& destination, const Grey16Image& source)
{
    if (&destination == &source)
        return;
    // Equal sizes mean equal strides, so the whole buffer can be copied at once. Otherwise a row
    // starts at a different offset in each image and has to be copied on its own.
    if (destination.width == source.width && destination.height == source.height)
    {
        std::copy(source.pixels.begin(), source.pixels.end(), destination.pixels.begin());
        return;
    }
    const int32_t w = std::min(destination.width, source.width);
    const int32_t h = std::min(destination.height, source.height);
    for (int32_t y = 0; y < h; ++y)
        std::copy(source.getRow(y), source.getRow(y) + w, destination.getRow(y));
}

SxRef<SxImageAlphaByte> cloneAlphaImage(const SxImageAlphaByte& image)
{
    // Allocation without exceptions, so that failure can be reported as a null reference. The
    // image object may exist while its pixel buffer does not, hence the second test; an image of
    // zero bytes is a valid clone even without a buffer.
    auto* copy = new (std::nothrow) SxImageAlphaByte(image.width, image.height);
    if (copy == nullptr || (image.byteCount() > 0 && copy->pixels == nullptr))
    {
        // No SxRef holds the object yet, so it has to be deleted by hand; deleting null does
        // nothing.
        delete copy;
        return nullptr;
    }
    if (image.byteCount() > 0)
        std::memcpy(copy->pixels, image.pixels, image.byteCount());
    return SxRef<SxImageAlphaByte>::adopt(copy);
}

// ---- Box means -------------------------------------------------------------------------

void boxBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    if (radius < 1.0f)
        return copyIfDifferent(source, destination);
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    if (width <= 0 || height <= 0)
        return;
    // The running sums read each row twice, once as it enters the window and again as it leaves.
    // In place, the second read would find blurred values and subtract something other than what
    // was added, so the source is copied in that case.
    const blur::SourceForReading<SxImageRgbaBytes> reading(source, destination);
    const SxImageRgbaBytes& in = reading.image();
    const int32_t r = roundedRadius(radius, width, height);
    const TruncatedMean mean(largestBoxCount(r, width, height));
    blur::runningBoxMean<4>(
        width, height, r, Area{0, 0, width - 1, height - 1},
        [&in](int32_t x, int32_t y, uint64_t* v)
        {
            const uint8_t* p = in.getRow(y) + size_t(x) * 4;
            v[0] = p[0], v[1] = p[1], v[2] = p[2], v[3] = p[3];
        },
        [&destination, &mean](int32_t x, int32_t y, const uint64_t* s, double reciprocal)
        {
            uint8_t* p = destination.getRow(y) + size_t(x) * 4;
            for (int c = 0; c < 4; ++c)
                p[c] = uint8_t(mean(s[c], reciprocal));
        });
}

// Byte 0 of each pixel is the alpha that weights the other three. Next to an opaque pixel of value
// 200, a fully transparent one of value 50 adds nothing: the sums are 200 * 255 and 255, and the
// colour stays 200 instead of falling to 125.
void boxBlurRgbaAlphaWeighted(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    if (radius < 1.0f)
        return copyIfDifferent(source, destination);
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    if (width <= 0 || height <= 0)
        return;
    const blur::SourceForReading<SxImageRgbaBytes> reading(source, destination);
    const SxImageRgbaBytes& in = reading.image();
    const int32_t r = roundedRadius(radius, width, height);
    const TruncatedMean mean(largestBoxCount(r, width, height));
    // Colour sums of c * alpha over the alpha sum: the same quotient as
    // weights of alpha / 255, kept in whole numbers.
    blur::runningBoxMean<4>(
        width, height, r, Area{0, 0, width - 1, height - 1},
        [&in](int32_t x, int32_t y, uint64_t* v)
        {
            const uint8_t* p = in.getRow(y) + size_t(x) * 4;
            v[0] = p[0], v[1] = uint64_t(p[1]) * p[0], v[2] = uint64_t(p[2]) * p[0], v[3] = uint64_t(p[3]) * p[0];
        },
        [&destination, &mean](int32_t x, int32_t y, const uint64_t* s, double reciprocal)
        {
            uint8_t* p = destination.getRow(y) + size_t(x) * 4;
            p[0] = uint8_t(mean(s[0], reciprocal));
            // Whole-number division is exact here and needs no nudge. The quotient cannot exceed
            // 255, because each product is at most 255 times the alpha added to s[0]; a zero alpha
            // sum has to be caught before dividing.
            for (int c = 1; c < 4; ++c)
                p[c] = s[0] == 0 ? 0 : uint8_t(s[c] / s[0]);
        });
}

namespace
{
// The one-channel whole-number blurs: a byte mask and a 16-bit grey image
// differ only in their pixel type.
template <typename Image, typename Pixel>
void boxBlurOneChannel(const Image& source, Image& destination, float radius, const PixelBox* box)
{
    // Works over the area both images cover, so pixels of a larger source beyond that area do not
    // enter the windows either.
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    const Area area = areaOfBox(box, width, height);
    if (area.isEmpty())
        return;
    const blur::SourceForReading<Image> reading(source, destination);
    const Image& in = reading.image();
    const int32_t r = roundedRadius(radius, width, height);
    const TruncatedMean mean(largestBoxCount(r, width, height));
    blur::runningBoxMean<1>(
        width, height, r, area, [&in](int32_t x, int32_t y, uint64_t* v) { v[0] = in.getRow(y)[x]; },
        [&destination, &mean](int32_t x, int32_t y, const uint64_t* s, double reciprocal)
        { destination.getRow(y)[x] = Pixel(mean(s[0], reciprocal)); });
}
} // namespace

void boxBlurAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, const PixelBox* box)
{
    if (radius < 1.0f)
        return copyIfDifferent(source, destination);
    boxBlurOneChannel<SxImageAlphaByte, uint8_t>(source, destination, radius, box);
}

void boxBlurGrey16(const Grey16Image& source, Grey16Image& destination, float radius, const PixelBox* box)
{
    if (radius < 1.0f)
        return copyGrey16Image(destination, source);
    boxBlurOneChannel<Grey16Image, uint16_t>(source, destination, radius, box);
}

// Runs the same sliding scheme as blur::runningBoxMean, but on signed double sums: columns holds,
// for each x, the sum of the rows now in the window, and sum slides along those columns.
void boxBlurGreyFloat(const GreyFloatImage& source, GreyFloatImage& destination, float radius, const PixelBox* box)
{
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    const Area area = areaOfBox(box, width, height);
    if (area.isEmpty())
        return;
    const blur::SourceForReading<GreyFloatImage> reading(source, destination);
    const GreyFloatImage& in = reading.image();
    const int32_t r = std::max(roundedRadius(radius, width, height), 1);
    // Sums in double precision: float running sums drift as they add and
    // subtract over long rows.
    std::vector<double> columns(static_cast<size_t>(width), 0.0);
    // Only the columns that some window of the area can reach are summed, which keeps a small box
    // cheap on a wide image.
    const int32_t cx0 = std::max(area.x0 - r, 0);
    const int32_t cx1 = std::min(area.x1 + r, width - 1);
    auto addRow = [&](int32_t y, double sign)
    {
        const float* row = in.getRow(y);
        for (int32_t x = cx0; x <= cx1; ++x)
            columns[size_t(x)] += sign * double(row[x]);
    };
    // Loads every row of the first window except the lowest, which the loop below adds on its
    // first turn. With y0 = 0 and r = 1, row 0 is loaded here and row 1 is added at y = 0.
    for (int32_t y = std::max(area.y0 - r, 0); y < std::min(area.y0 + r, height); ++y)
        addRow(y, 1.0);
    for (int32_t y = area.y0; y <= area.y1; ++y)
    {
        if (y + r < height)
            addRow(y + r, 1.0);
        // On the first row nothing may be removed, since row y0 - r - 1 was never added. With y0 =
        // 0 and r = 1, the first removal is row 0 at y = 2, where the window covers rows 1 to 3.
        if (y > area.y0 && y - r - 1 >= 0)
            addRow(y - r - 1, -1.0);
        const double rows = double(blur::spanCount(y, r, height));
        double sum = 0.0;
        // The same pattern along the row: columns up to x0 + r - 1 are added here, and the loop
        // adds column x + r before it writes each pixel.
        for (int32_t x = std::max(area.x0 - r, 0); x < std::min(area.x0 + r, width); ++x)
            sum += columns[size_t(x)];
        float* out = destination.getRow(y);
        for (int32_t x = area.x0; x <= area.x1; ++x)
        {
            if (x + r < width)
                sum += columns[size_t(x + r)];
            if (x > area.x0 && x - r - 1 >= 0)
                sum -= columns[size_t(x - r - 1)];
            // Divides by the pixels really inside the window, so a corner pixel with r = 1 on a
            // large image is averaged over 2 * 2 = 4 values, not 9.
            out[x] = float(sum * (1.0 / (rows * double(blur::spanCount(x, r, width)))));
        }
    }
}

// The weights change with the distance from the centre, so running sums do not apply. Each output
// row first gathers weighted vertical sums per column and then combines these horizontally, which
// costs two passes of 2r + 1 steps instead of a full square.
void cosineBlurGreyFloat(const GreyFloatImage& source, GreyFloatImage& destination, float radius, const PixelBox* box)
{
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    const Area area = areaOfBox(box, width, height);
    if (area.isEmpty())
        return;
    const blur::SourceForReading<GreyFloatImage> reading(source, destination);
    const GreyFloatImage& in = reading.image();
    const int32_t r = std::max(roundedRadius(radius, width, height), 0);
    std::vector<double> weight(size_t(r) + 1);
    // Dividing by r + 1 instead of r keeps the outermost weight above zero: r = 1 gives 1 and
    // about 0.5. With r = 0 the only weight is 1 and the area is copied unchanged.
    for (int32_t k = 0; k <= r; ++k)
        weight[size_t(k)] = (std::cos(double(k) / double(r + 1) * 3.141592) + 1.0) / 2.0;

    // Per column of the reach: the vertical weighted sum and its weight sum.
    const int32_t cx0 = std::max(area.x0 - r, 0);
    const int32_t cx1 = std::min(area.x1 + r, width - 1);
    std::vector<double> values(static_cast<size_t>(width)), weights(static_cast<size_t>(width));
    for (int32_t y = area.y0; y <= area.y1; ++y)
    {
        // The vertical sums belong to one output row and are rebuilt from nothing for the next.
        std::fill(values.begin(), values.end(), 0.0);
        std::fill(weights.begin(), weights.end(), 0.0);
        for (int32_t yy = std::max(y - r, 0); yy <= std::min(y + r, height - 1); ++yy)
        {
            const double w = weight[size_t(std::abs(yy - y))];
            const float* row = in.getRow(yy);
            for (int32_t x = cx0; x <= cx1; ++x)
            {
                values[size_t(x)] += w * double(row[x]);
                weights[size_t(x)] += w;
            }
        }
        float* out = destination.getRow(y);
        for (int32_t x = area.x0; x <= area.x1; ++x)
        {
            double v = 0.0, w = 0.0;
            for (int32_t xx = std::max(x - r, 0); xx <= std::min(x + r, width - 1); ++xx)
            {
                const double k = weight[size_t(std::abs(xx - x))];
                v += k * values[size_t(xx)];
                w += k * weights[size_t(xx)];
            }
            // The weight sum holds only pixels inside the image, so borders do not darken. It is
            // never zero, because the centre pixel alone adds a weight of 1.
            out[x] = float(v / w);
        }
    }
}

// ---- Stack blur --------------------------------------------------------------------------

void stackBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    const int32_t r = int32_t(radius);
    if (r < 1)
        return copyIfDifferent(source, destination);
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    if (width <= 0 || height <= 0)
        return;
    // Each pass divides by (r + 1)^2, so the plane between them holds bytes;
    // the source is read only by the first pass, so it may be the destination.
    const uint64_t divisor = uint64_t(r + 1) * uint64_t(r + 1);
    // The weights 1 .. r + 1 .. 1 add up to (r + 1)^2, for example 1 + 2 + 3 + 2 + 1 = 9 for r =
    // 2. Repeated borders keep that total the same for every pixel, so one reciprocal serves the
    // whole image.
    const TruncatedMean mean{double(divisor)};
    const double reciprocal = 1.0 / double(divisor);
    std::vector<uint8_t> plane(size_t(width) * size_t(height) * 4);

    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = source.getRow(y);
        uint8_t* out = plane.data() + size_t(y) * size_t(width) * 4;
        for (int c = 0; c < 4; ++c)
        {
            auto read = [row, c](int32_t x) { return uint64_t(row[size_t(x) * 4 + size_t(c)]); };
            TriangleSums sums;
            sums.start(r, width, read);
            for (int32_t x = 0; x < width; ++x)
            {
                out[size_t(x) * 4 + size_t(c)] = uint8_t(mean(sums.sum, reciprocal));
                // After the last pixel there is no further centre to move to; the sums are started
                // afresh for the next channel and row.
                if (x + 1 < width)
                    sums.step(x, r, width, read);
            }
        }
    }

    // Columns all at once, row by row, so that the reads stay in rows.
    const size_t lanes = size_t(width) * 4;
    // One set of sums per byte column, so 4 * width of them, each advanced by one row after its
    // output is written.
    std::vector<TriangleSums> columns(lanes);
    auto planeAt = [&plane, width](int32_t y, size_t lane)
    { return uint64_t(plane[size_t(y) * size_t(width) * 4 + lane]); };
    for (size_t lane = 0; lane < lanes; ++lane)
        columns[lane].start(r, height, [&](int32_t y) { return planeAt(y, lane); });
    for (int32_t y = 0; y < height; ++y)
    {
        // The first pass is complete by now and this one reads only plane, so overwriting a
        // destination that is also the source does no harm.
        uint8_t* out = destination.getRow(y);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            out[lane] = uint8_t(mean(columns[lane].sum, reciprocal));
            if (y + 1 < height)
                columns[lane].step(y, r, height, [&](int32_t yy) { return planeAt(yy, lane); });
        }
    }
}

// ---- Fractional radii ---------------------------------------------------------------------

namespace
{
// The mixes of the fractional and interpolated blurs for both image kinds.
struct RgbaKind
{
    using Image = SxImageRgbaBytes;
    static void box(const Image& s, Image& d, float radius) { boxBlurRgba(s, d, radius); }
    static void fractional(const Image& s, Image& d, float radius) { blurRgbaFractional(s, d, radius); }
    static void mix(Image& d, const Image& other, float f) { blendTowards(d, other, f); }
};

struct AlphaKind
{
    using Image = SxImageAlphaByte;
    // The wrapper gives the three-parameter form that mixNeighbouringRadii calls through a
    // pointer. The default box argument of boxBlurAlpha is not part of its function type, so its
    // own address would not fit.
    static void box(const Image& s, Image& d, float radius) { boxBlurAlpha(s, d, radius); }
    static void fractional(const Image& s, Image& d, float radius) { blurAlphaFractional(s, d, radius); }
    static void mix(Image& d, const Image& other, float f) { blendAlphaImages(d, other, f); }
};

// destination = blur(floor(radius)) mixed towards blur(ceil(radius)) by the
// fraction; a whole radius is blurred directly.
template <typename Kind, typename Blur>
void mixNeighbouringRadii(const typename Kind::Image& source, typename Kind::Image& destination, float radius,
                          Blur blur)
{
    // A radius of 2.25 gives the blur of 2 mixed by 0.25 towards the blur of 3.
    const float whole = std::floor(radius);
    const float fraction = radius - whole;
    if (fraction == 0.0f)
        return blur(source, destination, radius);
    // Two blurs read the source and the second writes the destination, so both need an input that
    // the writing cannot change.
    const blur::SourceForReading<typename Kind::Image> reading(source, destination);
    const typename Kind::Image& in = reading.image();
    typename Kind::Image upper(in);
    blur(in, upper, std::ceil(radius));
    // Below 1 the lower neighbour is radius 0, the unblurred image: 0.4 mixes the source by 0.4
    // towards the blur of 1.
    if (whole > 0.0f)
        blur(in, destination, whole);
    else
        destination.copyPixelsFrom(in);
    Kind::mix(destination, upper, fraction);
}

template <typename Kind>
void fractionalBlur(const typename Kind::Image& source, typename Kind::Image& destination, float radius)
{
    // Written as a negated comparison so that NaN also ends in the copy, as zero and negative
    // radii do.
    if (!(radius > 0.0f))
        return copyIfDifferent(source, destination);
    if (radius < 3.0f)
        return mixNeighbouringRadii<Kind>(source, destination, radius, &Kind::box);
    // Two passes of half the radius: closer to a Gaussian than one wide box.
    Kind::box(source, destination, radius / 2.0f);
    // In place, which the box blurs support by copying their input. Each pass rounds its radius
    // again, so 5 becomes two passes of 2.5, each with a window radius of 3.
    Kind::box(destination, destination, radius / 2.0f);
}

template <typename Kind>
void interpolatedBlur(const typename Kind::Image& source, typename Kind::Image& destination, float radius)
{
    if (!(radius > 0.0f))
        return copyIfDifferent(source, destination);
    // Passes the fractional blur at whole radii only. A radius of 4.5 mixes, half and half, the
    // blur of 4 (two box passes of 2) with the blur of 5 (two box passes of 3), where the
    // fractional blur alone would switch window sizes abruptly.
    mixNeighbouringRadii<Kind>(source, destination, radius, &Kind::fractional);
}
} // namespace

void blurRgbaFractional(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    fractionalBlur<RgbaKind>(source, destination, radius);
}

void blurAlphaFractional(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius)
{
    fractionalBlur<AlphaKind>(source, destination, radius);
}

void blurRgbaInterpolated(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    interpolatedBlur<RgbaKind>(source, destination, radius);
}

void blurAlphaInterpolated(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius)
{
    interpolatedBlur<AlphaKind>(source, destination, radius);
}

void blendAlphaImages(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount)
{
    // The two weights add up to 256, so the result stays within a byte, and k = 0 or k = 256
    // returns one image exactly. For s = 200, d = 100 and amount 0.25, k is 64 and (12800 + 19200
    // + 127) >> 8 gives 125.
    const uint32_t k = uint32_t(std::clamp(int32_t(amount * 256.0f), 0, 256));
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* s = source.getRow(y);
        uint8_t* d = destination.getRow(y);
        for (int32_t x = 0; x < width; ++x)
            d[x] = uint8_t((uint32_t(s[x]) * k + uint32_t(d[x]) * (256 - k) + 127) >> 8);
    }
}
