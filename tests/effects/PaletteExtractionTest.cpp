/*
 * Tests palette extraction, posterizing and remapping on synthetic pictures whose colours are
 * known beforehand. Stripes supply a small exact set of colours that must come back unchanged,
 * while ramps supply far more colours than the palette may hold. Results are mostly reduced to
 * sets of red, green and blue triples, which drops order, repeats and alpha; where order or alpha
 * matters, it is checked separately.
 */
#include "effects/painting/PaletteExtraction.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace
{
using Rgb = std::tuple<int, int, int>;

SxRef<SxImageRgbaBytes> makeImage(int w, int h)
{
    return SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
}

// Vertical stripes of the given colours, each stripe `width` columns wide;
// the last colour fills the rest.
SxRef<SxImageRgbaBytes> makeStripes(int w, int h, const std::vector<Rgb>& colours, int width)
{
    auto image = makeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The index is clamped to the last colour. With four colours and one-column stripes in
            // a 499-pixel row, columns 0 to 2 show the first three and columns 3 to 498 all show
            // the fourth.
            const Rgb& c = colours[std::min<size_t>(size_t(x / width), colours.size() - 1)];
            image->setPixel(
                ColourWord::make(255, uint8_t(std::get<0>(c)), uint8_t(std::get<1>(c)), uint8_t(std::get<2>(c))), x, y);
        }
    return image;
}

// A smooth two-dimensional colour ramp with many distinct colours.
SxRef<SxImageRgbaBytes> makeRamp(int w, int h, uint8_t alpha)
{
    auto image = makeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(ColourWord::make(alpha, uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)),
                                             uint8_t((x + y) * 127 / (w + h - 2))),
                            x, y);
    return image;
}

std::set<Rgb> rgbSet(const PaletteList& palette)
{
    std::set<Rgb> s;
    for (const SxArgbColor& c : palette)
        s.insert(Rgb(c.red, c.green, c.blue));
    return s;
}

std::set<Rgb> pixelColours(const SxImageRgbaBytes& image)
{
    std::set<Rgb> s;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t p = image.getPixel(x, y);
            s.insert(Rgb(ColourWord::red(p), ColourWord::green(p), ColourWord::blue(p)));
        }
    return s;
}
} // namespace

TEST(PaletteExtraction, GreyPhotoGivesItsOwnColourNotADarkerOne)
{
    auto image = makeStripes(20, 12, {Rgb(128, 128, 128)}, 1);
    const PaletteList palette = extractPalette(*image, 20, false, 3);
    // Twenty colours were allowed, but a picture with one colour gives one entry: the palette is
    // not padded or filled with near duplicates.
    ASSERT_EQ(palette.size(), 1u);
    EXPECT_EQ(palette[0], SxArgbColor(255, 128, 128, 128));
}

TEST(PaletteExtraction, FewColoursComeBackExactlyForSmallAndSampledImages)
{
    const std::vector<Rgb> colours = {Rgb(10, 20, 30), Rgb(200, 0, 0), Rgb(0, 180, 60), Rgb(250, 250, 250)};
    struct Case
    {
        int width, height, stripe;
    };
    // 499 wide is used whole (a one-column stripe survives); 600 x 40 and
    // 40 x 700 go through the 250 x 250 nearest sample, with stripes wide
    // enough to survive it.
    for (const Case& c : {Case{499, 30, 1}, Case{16, 8, 4}, Case{600, 40, 150}, Case{40, 700, 10}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto image = makeStripes(c.width, c.height, colours, c.stripe);
        // A deep copy taken before the call, so the comparison at the end can show that extraction
        // leaves the source bytes alone.
        auto before = image->clone();
        const PaletteList palette = extractPalette(*image, 16, false, 3);
        // Compared as sets because the palette is not sorted here and its order is not part of
        // what is promised.
        EXPECT_EQ(rgbSet(palette), std::set<Rgb>(colours.begin(), colours.end()));
        for (const SxArgbColor& p : palette)
            EXPECT_EQ(p.alpha, 255);
        EXPECT_TRUE(std::equal(image->pixels, image->pixels + image->byteCount(), before->pixels));
    }
}

TEST(PaletteExtraction, ColourCountLimitsThePaletteAndSortOrdersBySum)
{
    auto image = makeRamp(64, 48, 255);
    for (int n : {1, 2, 5, 15, 29})
    {
        SCOPED_TRACE(n);
        const PaletteList palette = extractPalette(*image, n, true, 3);
        ASSERT_FALSE(palette.empty());
        // The count is an upper limit, so fewer colours than asked for are accepted, though not an
        // empty palette.
        EXPECT_LE(palette.size(), size_t(n));
        for (size_t i = 1; i < palette.size(); ++i)
            EXPECT_LE(palette[i - 1].red + palette[i - 1].green + palette[i - 1].blue,
                      palette[i].red + palette[i].green + palette[i].blue);
    }
    EXPECT_TRUE(extractPalette(*image, 0, false, 3).empty());
    // An empty image is valid input and gives an empty palette, just as a count of zero does.
    EXPECT_TRUE(extractPalette(SxImageRgbaBytes(), 10, false, 3).empty());
}

TEST(PaletteExtraction, ExchangeSortLeavesEqualSumsInItsOwnOrder)
{
    // The sums are 200, 30 and 200. Exchanging the first two puts 30 in front, and the two equal
    // sums are then left as they stand. A comparison that also swapped on equality would put (100,
    // 100, 0) before (200, 0, 0) and fail.
    PaletteList palette = {SxArgbColor(255, 200, 0, 0), SxArgbColor(255, 10, 10, 10), SxArgbColor(255, 100, 100, 0)};
    sortPaletteByBrightness(palette);
    const PaletteList expected = {SxArgbColor(255, 10, 10, 10), SxArgbColor(255, 200, 0, 0),
                                  SxArgbColor(255, 100, 100, 0)};
    EXPECT_EQ(palette, expected);
}

TEST(PaletteExtraction, PosterizeKeepsAlphaAndUsesOnlyPaletteColours)
{
    for (bool dither : {false, true})
    {
        SCOPED_TRACE(dither);
        auto image = makeRamp(40, 30, 255);
        // Alpha is the first of the four bytes of a pixel. The largest value is 39 * 6 = 234, so
        // nothing wraps.
        for (int x = 0; x < 40; ++x)
            image->pixels[size_t(x) * 4] = uint8_t(x * 6); // varied alpha along the first row
        auto indices = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(40, 30));
        const PaletteList palette = posterizeRgba(*image, 6, dither, indices.get());
        ASSERT_FALSE(palette.empty());
        EXPECT_LE(palette.size(), 6u);
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(image->pixels[size_t(x) * 4], uint8_t(x * 6));
        // Byte 40 * 4 starts the second row, where the ramp's own alpha of 255 must still stand.
        EXPECT_EQ(image->pixels[size_t(40) * 4], 255);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const uint8_t k = indices->getRow(y)[x];
                // This must stop the test on failure, because the index is used on the palette
                // just below.
                ASSERT_LT(k, palette.size());
                const uint32_t p = image->getPixel(x, y);
                EXPECT_EQ(Rgb(ColourWord::red(p), ColourWord::green(p), ColourWord::blue(p)),
                          Rgb(palette[k].red, palette[k].green, palette[k].blue));
            }
    }
}

TEST(PaletteExtraction, PosterizeWithSampleTakesItsColoursFromTheSample)
{
    const std::vector<Rgb> sampleColours = {Rgb(255, 0, 0), Rgb(0, 0, 255)};
    auto sample = makeStripes(20, 10, sampleColours, 10);
    auto image = makeRamp(30, 20, 255);
    // Eight colours are allowed but the sample has two, so a third could only have leaked in from
    // the image's own ramp.
    const PaletteList palette = posterizeRgbaWithSample(*image, 8, false, *sample);
    EXPECT_EQ(rgbSet(palette), std::set<Rgb>(sampleColours.begin(), sampleColours.end()));
    for (const Rgb& c : pixelColours(*image))
        EXPECT_TRUE(c == sampleColours[0] || c == sampleColours[1]);
}

TEST(PaletteExtraction, PosterizeGreyGivesAtMostTheLevelsAsked)
{
    SxImageAlphaByte mask(64, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            mask.getRow(y)[x] = uint8_t(x * 4);
    posterizeGrey(mask, 4, false);
    std::set<int> levels(mask.pixels, mask.pixels + mask.byteCount());
    EXPECT_GE(levels.size(), 2u);
    EXPECT_LE(levels.size(), 4u);
    // Splitting 0 to 252 into four even groups would give averages of 30 and 222 at the ends. The
    // bounds of 40 and 215 allow some play but reject levels squeezed towards the middle.
    EXPECT_LE(*levels.begin(), 40);
    EXPECT_GE(*levels.rbegin(), 215);
}

TEST(PaletteExtraction, RemapUsesExactlyTheGivenColours)
{
    const PaletteList palette = {SxArgbColor(255, 20, 30, 40), SxArgbColor(255, 240, 200, 10),
                                 SxArgbColor(255, 90, 160, 220)};
    for (bool dither : {false, true})
    {
        SCOPED_TRACE(dither);
        auto image = makeRamp(32, 24, 200);
        remapToPalette(*image, palette, dither);
        const std::set<Rgb> allowed = rgbSet(palette);
        const std::set<Rgb> used = pixelColours(*image);
        // std::includes needs sorted ranges, which std::set provides. Colours that are in the
        // palette but unused are allowed.
        EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
        // Without this, mapping the whole ramp to a single palette colour would also pass.
        EXPECT_GE(used.size(), 2u);
        EXPECT_EQ(image->pixels[0], 200);
    }

    auto image = makeRamp(8, 8, 255);
    // With one colour there is no second one to dither with, so every pixel must become that
    // colour even with dithering on.
    remapToPalette(*image, {SxArgbColor(255, 1, 2, 3)}, true);
    EXPECT_EQ(pixelColours(*image), std::set<Rgb>{Rgb(1, 2, 3)});
}

TEST(PaletteExtraction, ExtractedColoursRemapToThemselves)
{
    const std::vector<Rgb> colours = {Rgb(128, 128, 128), Rgb(30, 90, 200), Rgb(220, 140, 40)};
    auto image = makeStripes(30, 10, colours, 10);
    const PaletteList palette = extractPalette(*image, 8, false, 3);
    auto remapped = image->clone();
    remapToPalette(*remapped, palette, false);
    // Comparing all bytes, alpha included, catches a palette entry that is off by a single unit,
    // since its stripe would then change.
    EXPECT_TRUE(std::equal(image->pixels, image->pixels + image->byteCount(), remapped->pixels));
}
