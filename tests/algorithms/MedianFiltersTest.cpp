/*
 * Compares the fast median filters with a slow reference that sorts each window. Random bytes from
 * fixed seeds are sent through both, for one and four channels, many radii, in-place calls, narrow
 * stripes and the threaded variants, and the outputs must agree byte for byte. Further cases cover
 * a lone outlier, a radius too large for the image, and the colour filter that leaves the
 * destination's alpha alone.
 */
#include "algorithms/MedianFilters.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// The plain definition: sort the (2r + 1)^2 window, edges repeated, and take
// the entry of rank 2r^2 + 2r.
std::vector<uint8_t> referenceMedian(const std::vector<uint8_t>& bytes, int width, int height, int channels, int r)
{
    std::vector<uint8_t> out(bytes.size());
    std::vector<uint8_t> window;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                window.clear();
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                    {
                        // Coordinates are clamped, not skipped, so border windows also hold
                        // exactly (2r + 1)² entries and the rank below stays the middle one.
                        const int xx = std::clamp(x + dx, 0, width - 1);
                        const int yy = std::clamp(y + dy, 0, height - 1);
                        window.push_back(bytes[size_t((yy * width + xx) * channels + c)]);
                    }
                std::sort(window.begin(), window.end());
                // For r = 1 the window has 9 entries and the index is 4; for r = 0 it is 0, which
                // returns the pixel itself.
                out[size_t((y * width + x) * channels + c)] = window[size_t(2 * r * r + 2 * r)];
            }
    return out;
}

std::vector<uint8_t> randomBytes(size_t count, unsigned seed, int spread)
{
    std::mt19937 generator(seed);
    // A spread of 128 covers 0 to 255, while a spread of 3 gives just 125 to 130. Larger spreads
    // would leave the byte range and wrap in the cast.
    std::uniform_int_distribution<int> value(128 - spread, 127 + spread);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = uint8_t(value(generator));
    return bytes;
}

// Copies as many bytes as the image holds, so the vector must be at least that long; a longer one
// is cut off. Rows are expected to follow each other without gaps, as the reference indexes them
// that way.
void fill(SxImageAlphaByte& image, const std::vector<uint8_t>& bytes)
{
    std::memcpy(image.pixels, bytes.data(), image.byteCount());
}

void fill(SxImageRgbaBytes& image, const std::vector<uint8_t>& bytes)
{
    std::memcpy(image.pixels, bytes.data(), image.byteCount());
}

template <typename Image> std::vector<uint8_t> bytesOf(const Image& image)
{
    return std::vector<uint8_t>(image.pixels, image.pixels + image.byteCount());
}
} // namespace

TEST(MedianFilters, AlphaMatchesThePlainMedianForEveryRadius)
{
    // Narrow value spreads make coarse bins hold the median often; wide ones
    // move it between coarse bins.
    for (int spread : {128, 20, 3})
        for (int r : {0, 1, 2, 3, 7})
        {
            SCOPED_TRACE(testing::Message() << "radius " << r << " spread " << spread);
            const int w = 37, h = 23;
            // The seed depends on radius and spread, so each combination gets its own picture but
            // repeats it on every run.
            const auto bytes = randomBytes(size_t(w * h), unsigned(r * 31 + spread), spread);
            SxImageAlphaByte source(w, h);
            fill(source, bytes);
            SxImageAlphaByte destination(w, h);
            medianFilterAlpha(source, destination, r);
            EXPECT_EQ(bytesOf(destination), referenceMedian(bytes, w, h, 1, r));
            // In place gives the same.
            medianFilterAlpha(source, source, r);
            // The destination was already compared with the reference, so this shows that
            // overwriting the source while filtering does not disturb later windows.
            EXPECT_EQ(bytesOf(source), bytesOf(destination));
        }
}

TEST(MedianFilters, ColourFiltersAllFourBytes)
{
    for (int r : {0, 1, 4})
    {
        SCOPED_TRACE(r);
        const int w = 29, h = 17;
        const auto bytes = randomBytes(size_t(w * h * 4), unsigned(r + 5), 128);
        SxImageRgbaBytes source(w, h);
        fill(source, bytes);
        SxImageRgbaBytes destination(w, h);
        medianFilterRgba(source, destination, r);
        // Alpha is filtered like the colour bytes here, so all four channels are compared.
        EXPECT_EQ(bytesOf(destination), referenceMedian(bytes, w, h, 4, r));
    }
}

TEST(MedianFilters, OverlappingStripesGiveTheWholeImageResult)
{
    // A budget of 20 histogram records forces many stripes, including a last
    // one that has to take the remaining columns.
    for (int width : {40, 41, 53, 64})
        for (int r : {1, 3, 4})
        {
            SCOPED_TRACE(testing::Message() << "width " << width << " radius " << r);
            const int h = 9;
            for (int channels : {1, 4})
            {
                const auto bytes = randomBytes(size_t(width * h * channels), unsigned(width + r), 128);
                std::vector<uint8_t> out(bytes.size(), 0);
                // The core routine is called directly because it takes the memory budget as its
                // last argument. The rows are packed, so both row lengths are width × channels.
                // Stripes have to overlap by the radius, or the columns along a seam would miss
                // part of their window.
                constantTimeMedian(bytes.data(), out.data(), width, h, width * channels, width * channels, r, channels,
                                   544 * 20);
                EXPECT_EQ(out, referenceMedian(bytes, width, h, channels, r));
            }
        }
}

TEST(MedianFilters, OutlierVanishesAndFlatStaysFlat)
{
    SxImageAlphaByte image(9, 9);
    std::memset(image.pixels, 77, image.byteCount());
    image.getRow(4)[4] = 250;
    // One value of 250 among nine entries sorts to the end and never reaches the middle rank.
    medianFilterAlpha(image, image, 1);
    for (size_t i = 0; i < image.byteCount(); ++i)
        ASSERT_EQ(image.pixels[i], 77);
    // Radius 4 gives a window of 9, as wide as the whole image, so every window at the border
    // relies on repeated edges.
    medianFilterAlpha(image, image, 4);
    for (size_t i = 0; i < image.byteCount(); ++i)
        ASSERT_EQ(image.pixels[i], 77);
}

TEST(MedianFilters, RadiusBeyondTheImageIsClampedInsteadOfOverrunning)
{
    const auto bytes = randomBytes(5 * 30, 9, 128);
    SxImageAlphaByte image(5, 30);
    fill(image, bytes);
    medianFilterAlpha(image, image, 200);
    // Clamped to the widest window the 5 columns allow.
    EXPECT_EQ(bytesOf(image), referenceMedian(bytes, 5, 30, 1, 2));
}

TEST(MedianFilters, BandWrappersEqualTheWholeImageFilter)
{
    // Heights 41 and 7 do not divide evenly into bands, and 7 leaves very few rows for each.
    for (int h : {40, 41, 7})
        for (int r : {0, 2, 3})
        {
            SCOPED_TRACE(testing::Message() << "height " << h << " radius " << r);
            const int w = 33;
            {
                const auto bytes = randomBytes(size_t(w * h), unsigned(h * 7 + r), 128);
                SxImageAlphaByte whole(w, h), banded(w, h);
                fill(whole, bytes);
                fill(banded, bytes);
                medianFilterAlpha(whole, whole, r);
                // The threaded form works in place, so a band must see its neighbour's rows as
                // they were before filtering. Reading rows already filtered would show up as
                // differences along the seams.
                medianFilterAlphaThreaded(banded, r);
                EXPECT_EQ(bytesOf(banded), bytesOf(whole));
            }
            {
                const auto bytes = randomBytes(size_t(w * h * 4), unsigned(h * 5 + r), 128);
                SxImageRgbaBytes whole(w, h), banded(w, h);
                fill(whole, bytes);
                fill(banded, bytes);
                medianFilterRgba(whole, whole, r);
                medianFilterRgbaThreaded(banded, r);
                EXPECT_EQ(bytesOf(banded), bytesOf(whole));
            }
        }
}

TEST(MedianFilters, RgbChannelMedianKeepsDestinationAlpha)
{
    const int w = 21, h = 15;
    const auto bytes = randomBytes(size_t(w * h * 4), 3, 128);
    SxImageRgbaBytes source(w, h);
    fill(source, bytes);
    const auto expected = referenceMedian(bytes, w, h, 4, 1);

    SxImageRgbaBytes destination(w, h);
    // The destination is filled with 9 beforehand, so any write to its alpha byte, the first of
    // each pixel, would be noticed.
    std::memset(destination.pixels, 9, destination.byteCount());
    // The radius is a float here; 1.0 gives the 3 by 3 window that the reference used.
    medianFilterRgbChannels(source, destination, 1.0f);
    for (size_t i = 0; i < destination.byteCount(); i += 4)
    {
        ASSERT_EQ(destination.pixels[i], 9) << i;
        for (size_t c = 1; c < 4; ++c)
            ASSERT_EQ(destination.pixels[i + c], expected[i + c]) << i;
    }

    // 0.4 rounds to a one-pixel window: the source's colours, alpha kept.
    std::memset(destination.pixels, 9, destination.byteCount());
    medianFilterRgbChannels(source, destination, 0.4f);
    for (size_t i = 0; i < destination.byteCount(); i += 4)
    {
        ASSERT_EQ(destination.pixels[i], 9);
        for (size_t c = 1; c < 4; ++c)
            ASSERT_EQ(destination.pixels[i + c], bytes[i + c]);
    }

    // Three radii higher than the image: a plain copy, alpha included.
    SxImageRgbaBytes flatSource(w, 2), flatDestination(w, 2);
    // The vector is far longer than this image of two rows, and just its first 168 bytes are
    // copied.
    fill(flatSource, bytes);
    // A height of 2 is less than three times the radius, so no filtering takes place. Unlike in
    // the cases above, the source's alpha comes across as well.
    medianFilterRgbChannels(flatSource, flatDestination, 1.0f);
    EXPECT_EQ(bytesOf(flatDestination), bytesOf(flatSource));
}
