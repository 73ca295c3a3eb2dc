/*
 * Blurs, grows, shrinks and multiplies byte masks, and smears colour pixels whose first byte is
 * the alpha. growShrinkMask and maskBorderBand pass needsGrowing first and then growInto, which
 * hands featheredGrow a work mask that is never the destination; shrinking is done by growing the
 * complement. featheredGrow finds edge pixels with maskTransitionRow and lays a fading disc around
 * them. growMaskByBlur thresholds or remaps a blur instead, while gaussianBlurAlphaRle sends one
 * RleLineBlur down the columns and then along the rows. Fractions are cut off, not rounded, when
 * bytes are stored.
 */
#include "algorithms/MaskGrowing.h"

#include "algorithms/BlurSupport.h"
#include "algorithms/BoxBlurs.h"
#include "algorithms/SxBevelCallback.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// ---- Gaussian blur over runs -------------------------------------------------------------------

std::vector<int32_t> makeGaussianRleCurve(double sigma, int32_t& length)
{
    const double s2 = 2.0 * sigma * sigma;
    // Solves exp(-x^2 / 2 sigma^2) = 1 / 255 for x and rounds up. Sigma 1 gives 3.33, so length is
    // 4 and the nine taps are 0, 2, 34, 154, 255 and their mirror image.
    length = int32_t(std::ceil(std::sqrt(-s2 * std::log(1.0 / 255.0))));
    std::vector<int32_t> curve(size_t(2 * length + 1));
    curve[size_t(length)] = 255;
    for (int32_t i = 1; i <= length; ++i)
        curve[size_t(length + i)] = curve[size_t(length - i)] = int32_t(std::exp(-double(i * i) / s2) * 255.0);
    return curve;
}

namespace
{
// Blurs one line in place: the window covers offsets -L .. L - 1, the edge
// bytes stand for what lies beyond, and the sum runs from run to run of equal
// bytes through the prefix sums of the curve.
class RleLineBlur
{
public:
    explicit RleLineBlur(double radius)
    {
        // Sigma is derived so that the curve falls to 1 / 255 at distance d, which makes reach d
        // rounded up: radius 10 gives d = 14.5 and reach 15. The added 1 keeps sigma above zero
        // for tiny radii.
        const double d = std::abs(radius * double(1.35f)) + 1.0;
        const double sigma = std::sqrt(d * d / (-2.0 * std::log(1.0 / 255.0)));
        curve = makeGaussianRleCurve(sigma, reach);
        prefix.assign(size_t(2 * reach + 1), 0);
        // prefix[k + reach] sums the taps below offset k, so S(b) - S(a) is the weight of offsets
        // a .. b - 1. The tap at +reach enters neither these sums nor total.
        for (int32_t k = -reach + 1; k <= reach; ++k)
            prefix[size_t(k + reach)] = prefix[size_t(k - 1 + reach)] + curve[size_t(k - 1 + reach)];
        total = prefix[size_t(2 * reach)];
    }

    void run(uint8_t* line, size_t step, int32_t length)
    {
        // The line is copied because results go back into the same bytes while later positions
        // still need the old neighbours.
        values.resize(size_t(length));
        runEnd.resize(size_t(length));
        for (int32_t i = 0; i < length; ++i)
            values[size_t(i)] = line[size_t(i) * step];
        // Going backwards lets a byte take over the run end of its right neighbour. runEnd is one
        // past the run: 7 7 7 9 gives 3 3 3 4.
        for (int32_t i = length - 1; i >= 0; --i)
            runEnd[size_t(i)] =
                i + 1 < length && values[size_t(i + 1)] == values[size_t(i)] ? runEnd[size_t(i + 1)] : i + 1;
        for (int32_t p = 0; p < length; ++p)
        {
            const int32_t start = p < reach ? -p : -reach;
            // Near the right border the loop stops short of the last byte, which then gets its own
            // weight together with that of the offsets beyond the image.
            const int32_t end = p + reach < length ? reach : length - p - 1;
            int64_t value = 0;
            for (int32_t k = start; k < end;)
            {
                // A run costs one multiplication however long it is; it is cut at end because it
                // may continue outside the window.
                const int32_t next = std::min(runEnd[size_t(p + k)] - p, end);
                value += int64_t(values[size_t(p + k)]) * (S(next) - S(k));
                k = next;
            }
            if (start != -reach)
                value += int64_t(values[0]) * (S(start) - S(-reach));
            if (end != reach)
                value += int64_t(values[size_t(length - 1)]) * (S(reach) - S(end));
            // The weights add up to total at every position, border or not, so a flat line keeps
            // its value and the quotient fits a byte.
            line[size_t(p) * step] = uint8_t(value / total);
        }
    }

private:
    int64_t S(int32_t k) const { return prefix[size_t(k + reach)]; }

    std::vector<int32_t> curve;
    std::vector<int64_t> prefix;
    int32_t reach = 0;
    int64_t total = 1;
    std::vector<uint8_t> values;
    std::vector<int32_t> runEnd;
};
} // namespace

void gaussianBlurAlphaRle(SxImageAlphaByte& image, double radius)
{
    // Written as a negation so that a NaN radius is turned away too.
    if (!(radius > 0.0) || image.byteCount() == 0)
        return;
    RleLineBlur line(radius);
    // A step of image.width bytes from row to row relies on rows stored without padding.
    for (int32_t x = 0; x < image.width; ++x)
        line.run(image.pixels + x, size_t(image.width), image.height);
    for (int32_t y = 0; y < image.height; ++y)
        line.run(image.getRow(y), 1, image.width);
}

// ---- Motion blur -----------------------------------------------------------------------------------

void motionBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float length, float angle,
                    bool bothDirections)
{
    const int32_t n = int32_t(length);
    if (n <= 0)
        return;
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    // With one image for both roles, a walk would meet pixels already blurred by earlier
    // iterations, so pixels are read through this object only.
    const blur::SourceForReading<SxImageRgbaBytes> reading(source, destination);
    const SxImageRgbaBytes& in = reading.image();
    const int32_t dx = int32_t(std::cos(angle) * float(n));
    const int32_t dy = int32_t(std::sin(angle) * float(n));
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int32_t major = 2 * (xMajor ? std::abs(dx) : std::abs(dy));
    const int32_t minor = 2 * (xMajor ? std::abs(dy) : std::abs(dx));
    auto sign = [](int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };

    uint64_t sums[4];
    uint32_t count;
    // Bresenham steps from (x, y) until n pixels are taken or the line leaves
    // the image.
    auto walk = [&](int32_t x, int32_t y, int32_t sx, int32_t sy)
    {
        // Doubled deltas keep the arithmetic in integers. With n = 4, dx = 3 and dy = 1 the error
        // starts at -1 and the walk takes (0,0), (1,0), (2,1), (3,1).
        int32_t error = minor - major / 2;
        for (int32_t i = 0; i < n && x >= 0 && y >= 0 && x < width && y < height; ++i)
        {
            const uint8_t* p = in.getRow(y) + size_t(x) * 4;
            sums[0] += p[0];
            // Colour is weighted by alpha, so fully transparent pixels add none.
            for (int c = 1; c < 4; ++c)
                sums[c] += uint64_t(p[c]) * p[0];
            ++count;
            // major is 0 when both deltas truncate to 0, as for n = 1 at 45 degrees; without the
            // second test this loop would not end.
            while (error >= 0 && major != 0)
            {
                (xMajor ? y : x) += xMajor ? sy : sx;
                error -= major;
            }
            (xMajor ? x : y) += xMajor ? sx : sy;
            error += minor;
        }
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            std::fill(sums, sums + 4, 0);
            count = 0;
            // The first sample is (x, y) itself, always inside the image, so count is at least 1
            // below. With both directions that pixel is counted twice.
            walk(x, y, sign(dx), sign(dy));
            if (bothDirections)
                walk(x, y, -sign(dx), -sign(dy));
            uint8_t* out = destination.getRow(y) + size_t(x) * 4;
            out[0] = uint8_t(sums[0] / count);
            // At alpha 0 the destination keeps the colour bytes it had; the test also rules out a
            // division by zero.
            if (out[0] != 0)
                for (int c = 1; c < 4; ++c)
                    out[c] = uint8_t(sums[c] / sums[0]);
        }
}

// ---- Growing and shrinking -------------------------------------------------------------------

void maskTransitionRow(const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* output,
                       int32_t width)
{
    auto unset = [](uint8_t v) { return v < 128; };
    for (int32_t x = 0; x < width; ++x)
    {
        bool edge = false;
        if (!unset(centre[x]))
            for (int32_t xx = std::max(x - 1, 0); xx <= std::min(x + 1, width - 1) && !edge; ++xx)
                edge = unset(above[xx]) || unset(below[xx]) || (xx != x && unset(centre[xx]));
        output[x] = edge ? 255 : 0;
    }
}

namespace
{
// V = max(mask, the feathered disc around the mask's edge pixels), through
// the profile. `work` is the mask to grow (already inverted for shrinking).
void featheredGrow(const SxImageAlphaByte& work, SxImageAlphaByte& destination, int32_t n, SxBevelCallback* profile)
{
    const int32_t w = work.width, h = work.height;
    // Edge pixels per row; the last row and every row below the image that a
    // window reaches repeat the row before it.
    std::vector<uint8_t> edges(size_t(w) * size_t(h), 0);
    const int32_t computed = std::max(h - 1, 1);
    // A missing row above or below is replaced by the row itself, so the image border alone never
    // makes an edge.
    for (int32_t y = 0; y < computed; ++y)
        maskTransitionRow(work.getRow(std::max(y - 1, 0)), work.getRow(y), work.getRow(std::min(y + 1, h - 1)),
                          edges.data() + size_t(y) * size_t(w), w);
    if (h > 1)
        std::memcpy(edges.data() + size_t(h - 1) * size_t(w), edges.data() + size_t(h - 2) * size_t(w), size_t(w));

    // Per row and column, the distance to the nearest edge row within n.
    const int32_t none = n + 1;
    std::vector<int32_t> nearest(size_t(w) * size_t(h), none);
    // The downward pass measures to the nearest edge above, the upward pass to the nearest below,
    // and the smaller wins. Both start values lie far enough away to end up as none, and half the
    // maximum cannot overflow in last - y.
    for (int32_t x = 0; x < w; ++x)
    {
        int32_t last = -none - 1;
        for (int32_t y = 0; y < h; ++y)
        {
            if (edges[size_t(y) * size_t(w) + size_t(x)] != 0)
                last = y;
            nearest[size_t(y) * size_t(w) + size_t(x)] = std::min(y - last, none);
        }
        last = std::numeric_limits<int32_t>::max() / 2;
        for (int32_t y = h - 1; y >= 0; --y)
        {
            if (edges[size_t(y) * size_t(w) + size_t(x)] != 0)
                last = y;
            int32_t& d = nearest[size_t(y) * size_t(w) + size_t(x)];
            d = std::min(d, last - y);
        }
    }

    // The disc: D(i, j) with a(k) = |k| - 0.5 (0 for k = 0).
    const int32_t side = 2 * n + 1;
    std::vector<uint8_t> disc(size_t(side) * size_t(side));
    auto a = [](int32_t k) { return k == 0 ? 0.0 : std::abs(k) - 0.5; };
    for (int32_t j = -n; j <= n; ++j)
        for (int32_t i = -n; i <= n; ++i)
        {
            // For n = 4, two columns away in the same row, a = 1.5, t = 2.25 / 16 and the byte is
            // trunc(0.625 * 255) = 159. The centre gives 255.
            const double t = (a(i) * a(i) + a(j) * a(j)) / (double(n) * double(n));
            disc[size_t(j + n) * size_t(side) + size_t(i + n)] = t < 1.0 ? uint8_t((1.0 - std::sqrt(t)) * 255.0) : 0;
        }

    for (int32_t y = 0; y < h; ++y)
    {
        const int32_t* near = nearest.data() + size_t(y) * size_t(w);
        const uint8_t* in = work.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int32_t x = 0; x < w; ++x)
        {
            int32_t border = 0;
            // Disc values fall with distance, so in each column only the nearest edge row can
            // supply the maximum. That replaces the square window by one pass over at most 2n + 1
            // columns, ended early once 255 is reached.
            for (int32_t xx = std::max(x - n, 0); xx <= std::min(x + n, w - 1) && border < 255; ++xx)
                if (near[xx] <= n)
                    border = std::max<int32_t>(border, disc[size_t(near[xx] + n) * size_t(side) + size_t(xx - x + n)]);
            int32_t v = std::max<int32_t>(in[x], border);
            // The profile remaps every pixel, including those the disc does not touch, and its
            // result is clamped before it becomes a byte.
            if (profile != nullptr)
                v = int32_t(std::clamp(profile->profileValue(float(v) / 255.0f, float(x), float(y), 1.0f), 0.0f, 1.0f) *
                            255.0f);
            out[x] = uint8_t(v);
        }
    }
}

// The mask to grow: the source, inverted when shrinking (a copy, so that the
// caller's source is never written).
void growInto(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t n, bool grow,
              SxBevelCallback* profile)
{
    // featheredGrow still reads its input row while writing the output row, so the source is used
    // directly only when it is a different image.
    if (grow && &source != &destination)
        return featheredGrow(source, destination, n, profile);
    SxImageAlphaByte work(source);
    if (!grow)
        work.invert();
    featheredGrow(work, destination, n, profile);
}

bool sameSize(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    // Empty masks are refused because featheredGrow works on row 0 even for a height of 0.
    return a.width == b.width && a.height == b.height && a.byteCount() > 0;
}
// False when there is nothing to grow: a radius below 1 copies the mask (the
// result is the mask itself), and masks of different sizes are left alone.
bool needsGrowing(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius)
{
    if (radius < 1)
    {
        if (&source != &destination)
            destination.copyPixelsFrom(source);
        return false;
    }
    return sameSize(source, destination);
}
} // namespace

void growShrinkMask(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius, bool grow,
                    SxBevelCallback* profile)
{
    if (!needsGrowing(source, destination, radius))
        return;
    // For shrinking, destination holds the grown complement until the inversion below. With radius
    // 4, a set pixel that gets 159 from the disc ends as 96. A profile therefore acts on the
    // complement, before the inversion.
    growInto(source, destination, radius, grow, profile);
    if (!grow)
        destination.invert();
}

void maskBorderBand(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius, bool outside,
                    SxBevelCallback* profile)
{
    if (!needsGrowing(source, destination, radius))
        return;
    // growInto overwrites destination, yet the original mask is needed again in the loop below.
    const blur::SourceForReading<SxImageAlphaByte> reading(source, destination);
    const SxImageAlphaByte& mask = reading.image();
    growInto(mask, destination, radius, outside, profile);
    for (size_t i = 0; i < mask.byteCount(); ++i)
    {
        const float m = float(mask.pixels[i]);
        const float v = float(destination.pixels[i]);
        // Outside, the original mask cuts away its own area: m = 0 keeps v, m = 255 gives 0.
        // Inside, v comes from the grown complement, which growInto does not invert back: m = 255
        // with v = 159 gives 96, while v = 0 or m = 0 gives 255.
        destination.pixels[i] = outside ? uint8_t((255.0f - m) / 255.0f * v) : uint8_t(255 - int32_t(m / 255.0f * v));
    }
}

void growMaskByBlur(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius,
                    SxBevelCallback* profile)
{
    if (radius <= 0)
    {
        if (&source != &destination)
            destination.copyPixelsFrom(source);
        return;
    }
    blurAlphaFractional(source, destination, float(radius));
    for (int32_t y = 0; y < destination.height; ++y)
    {
        uint8_t* row = destination.getRow(y);
        for (int32_t x = 0; x < destination.width; ++x)
        {
            // Without a profile even a blurred value of 1 becomes 255. With one, 0 and 255 stay as
            // they are, whatever the profile would return for them.
            if (profile == nullptr)
                row[x] = row[x] != 0 ? 255 : 0;
            else if (row[x] != 0 && row[x] != 255)
                row[x] = uint8_t(
                    std::clamp(profile->profileValue(float(row[x]) / 255.0f, float(x), float(y), 1.0f), 0.0f, 1.0f) *
                    255.0f);
        }
    }
}

void multiplyMaskByMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, const PixelBox* box)
{
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    int32_t x0 = 0, y0 = 0, x1 = width - 1, y1 = height - 1;
    // An empty box counts as no box and selects the common area. A box lying outside the images
    // leaves x1 < x0 or y1 < y0, and nothing is written.
    if (box != nullptr && !box->isEmpty())
    {
        x0 = std::max(int32_t(box->left), 0);
        y0 = std::max(int32_t(box->top), 0);
        x1 = std::min(int32_t(box->right), x1);
        y1 = std::min(int32_t(box->bottom), y1);
    }
    for (int32_t y = y0; y <= y1; ++y)
    {
        const uint8_t* s = source.getRow(y);
        uint8_t* d = destination.getRow(y);
        for (int32_t x = x0; x <= x1; ++x)
            d[x] = uint8_t(float(s[x]) / 255.0f * float(d[x]));
    }
}
