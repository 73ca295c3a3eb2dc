/*
 * Checks the image blends on small pictures: soft light, soft focus, glow, the blend of four
 * images, placing and stamping. Where the result can be derived, bytes are compared exactly;
 * elsewhere bounds give the direction and rough strength of the change. The soft focus test
 * rebuilds its expected picture from the separate steps of lift, blur and composite. Pixels are
 * read as four bytes with alpha first, so the loops over colour start at channel 1.
 */
#include "generators/ImageBlends.h"

#include "algorithms/BoxBlurs.h"
#include "algorithms/BrightnessContrast.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

using namespace ImageTestHelpers;

TEST(ImageBlends, SoftLightOfGreyWhiteAndBlack)
{
    const auto base = makeRandom(16, 16, 21);
    struct Case
    {
        int top;
        int sign; // 0 nearly unchanged, +1 lighter, -1 darker
    };
    for (const Case c : {Case{128, 0}, Case{255, 1}, Case{0, -1}})
    {
        SCOPED_TRACE(testing::Message() << "top " << c.top);
        // The alpha of 77 marks the top image, so the check below can tell whose alpha was taken.
        const auto top = makeFilled(16, 16, argb(77, c.top, c.top, c.top));
        auto result = makeFilled(16, 16, 0);
        softLightImages(*result, *base, *top);
        for (int i = 0; i < 256; ++i)
        {
            const uint8_t* b = base->pixels + i * 4;
            const uint8_t* r = result->pixels + i * 4;
            ASSERT_EQ(r[0], 77); // alpha from the top
            for (int ch = 1; ch < 4; ++ch)
            {
                // 128 lies just above the middle of 255, so it is not perfectly neutral; the
                // tolerance covers that and the rounding.
                if (c.sign == 0)
                    ASSERT_NEAR(r[ch], b[ch], 3) << i;
                else if (c.sign > 0)
                    ASSERT_GE(r[ch], b[ch]) << i;
                else
                    ASSERT_LE(r[ch], b[ch]) << i;
            }
        }
    }
    // The strong response of three passes: a white top takes mid grey far up.
    EXPECT_GT(tripleSoftLight(128, 255), 200);
    EXPECT_LT(tripleSoftLight(128, 0), 60);
    // Black and white are fixed points: a white top cannot lift 0, and a black top cannot lower
    // 255.
    EXPECT_EQ(tripleSoftLight(0, 255), 0);
    EXPECT_EQ(tripleSoftLight(255, 0), 255);
}

TEST(ImageBlends, SoftLightColourThroughMask)
{
    const auto image = makeRandom(8, 8, 3);
    const auto empty = makeAlpha(8, 8, {});
    auto throughEmpty = makeFilled(8, 8, 0), throughGrey = makeFilled(8, 8, 0);
    softLightColourThroughMask(*throughEmpty, *image, *empty, argb(255, 255, 0, 0));
    softLightImages(*throughGrey, *image, *makeFilled(8, 8, argb(255, 128, 128, 128)));
    // A mask of 0 leaves only the soft light of mid grey; alpha is the image's.
    for (int i = 0; i < 64; ++i)
    {
        // Alpha is compared with the image here, not with throughGrey, because softLightImages
        // takes its alpha from the top.
        ASSERT_EQ(throughEmpty->pixels[i * 4], image->pixels[i * 4]);
        for (int ch = 1; ch < 4; ++ch)
            ASSERT_EQ(throughEmpty->pixels[i * 4 + ch], throughGrey->pixels[i * 4 + ch]);
    }
    auto full = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(8, 8));
    std::fill(full->pixels, full->pixels + 64, uint8_t(255));
    auto red = makeFilled(8, 8, 0);
    const auto grey = makeFilled(8, 8, argb(255, 128, 128, 128));
    // Under a full mask red meets a top of 255 and green a top of 0, hence the same bounds as for
    // tripleSoftLight(128, 255) and tripleSoftLight(128, 0).
    softLightColourThroughMask(*red, *grey, *full, argb(255, 255, 0, 0));
    EXPECT_GT(ColourWord::red(red->getPixel(3, 3)), 200);
    EXPECT_LT(ColourWord::green(red->getPixel(3, 3)), 60);
}

TEST(ImageBlends, SoftFocusWithMixOneAndNoTintIsTheOverlayOfBlurredAndSharp)
{
    auto image = makeRandom(24, 24, 5);
    for (int i = 0; i < 24 * 24; ++i)
        image->pixels[i * 4] = 255; // opaque
    SxImageRgbaBytes sharp(*image);
    brightnessContrastRgba(sharp, sharp, 0.0f, 0.0f); // the lift of 0, whatever it does
    SxImageRgbaBytes blurred(sharp);
    boxBlurRgba(sharp, blurred, 3.0f);
    // The 1.0 for the mix here corresponds to the 0.0 passed to softFocusComposite below. The tint
    // colour is red but its strength is 0, so it must leave no trace.
    softFocusTint(*image, argb(255, 200, 0, 0), 0.0f, 3.0f, 1.0f, 0.0f);
    // The composite gets a copy, because `sharp` is needed unchanged for the comparisons that
    // follow.
    SxImageRgbaBytes scratch(sharp);
    softFocusComposite(blurred, scratch, 0.0f, 0, 0.0f);
    EXPECT_EQ(bytesOf(*image), bytesOf(blurred));
    // The composite moves halfway towards the overlay: it is neither the
    // blurred nor the sharp image.
    EXPECT_NE(bytesOf(*image), bytesOf(sharp));

    // A mix of 1 in the composite returns the sharp original (before the tint).
    SxImageRgbaBytes a(sharp), b(sharp);
    boxBlurRgba(sharp, a, 3.0f);
    // The result replaces the first argument, the blurred image, so `a` must come back sharp.
    softFocusComposite(a, b, 1.0f, 0, 0.0f);
    EXPECT_EQ(bytesOf(a), bytesOf(sharp));
}

TEST(ImageBlends, GlowOfBrightAreasOnlyAndOntoTheImage)
{
    const uint32_t glow = argb(255, 255, 0, 0);
    struct Case
    {
        // The ramp runs from .5 to .75: 192 / 255 = .753 is past its end, 127 / 255 = .498 before
        // its start, and 160 / 255 = .627 about halfway.
        int grey;
        bool full, none;
    };
    // Width .25: from mean 192 (.75) fully, up to 127 (.5) not at all.
    for (const Case c : {Case{192, true, false}, Case{255, true, false}, Case{127, false, true}, Case{20, false, true},
                         Case{160, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "grey " << c.grey);
        auto image = makeFilled(20, 20, argb(255, c.grey, c.grey, c.grey));
        // A value that occurs nowhere else shows that the destination is not written: the glow
        // lands in `image`.
        auto destination = makeFilled(20, 20, argb(9, 9, 9, 9));
        addBrightAreaGlow(*destination, *image, glow, 0.25f, 4.0f, 1.0f);
        EXPECT_EQ(bytesOf(*destination), bytesOf(*makeFilled(20, 20, argb(9, 9, 9, 9))));
        const uint32_t centre = image->getPixel(10, 10);
        if (c.full)
            EXPECT_EQ(centre, glow);
        else if (c.none)
            EXPECT_EQ(centre, argb(255, c.grey, c.grey, c.grey));
        else
        {
            // A partial glow of pure red lifts red and lowers green.
            EXPECT_GT(ColourWord::red(centre), c.grey);
            EXPECT_LT(ColourWord::green(centre), c.grey);
        }
    }
    // A bright spot spreads its glow into its dark surroundings.
    auto spot = makeFilled(40, 40, argb(255, 0, 0, 0));
    for (int y = 18; y < 22; ++y)
        for (int x = 18; x < 22; ++x)
            spot->setPixel(argb(255, 255, 255, 255), x, y);
    // The destination receives nothing, so one pixel is enough.
    auto unused = makeFilled(1, 1, 0);
    addBrightAreaGlow(*unused, *spot, glow, 0.25f, 8.0f, 1.0f);
    // This pixel is 4 columns left of the spot, within the glow's 8; the corner is 18 away in both
    // directions and stays black.
    EXPECT_GT(ColourWord::red(spot->getPixel(14, 20)), 0);
    EXPECT_EQ(ColourWord::red(spot->getPixel(0, 0)), 0);
}

TEST(ImageBlends, FourImagesByMask)
{
    // `first` repeats the starting picture, because `image` is overwritten by the blend.
    const auto first = makeFilled(4, 1, argb(255, 10, 0, 0)), atQuarter = makeFilled(4, 1, argb(255, 0, 10, 0)),
               atHalf = makeFilled(4, 1, argb(255, 0, 0, 10)), atOne = makeFilled(4, 1, argb(255, 200, 200, 200));
    auto image = makeFilled(4, 1, argb(255, 10, 0, 0));
    const auto mask = makeAlpha(4, 1, {0, 64, 128, 255});
    // The images are passed from the top of the scale down: at 1, at .5, at .25. `image` itself
    // stands for a mask of 0 and takes the result.
    blendFourImagesByMask(*image, *atOne, *atHalf, *atQuarter, *mask);
    EXPECT_EQ(image->getPixel(0, 0), first->getPixel(0, 0));
    // 64 / 255 is just past .25: almost the image at .25 under a trace of .5.
    EXPECT_NEAR(ColourWord::green(image->getPixel(1, 0)), 10, 1);
    EXPECT_LE(ColourWord::blue(image->getPixel(1, 0)), 1);
    EXPECT_EQ(ColourWord::red(image->getPixel(1, 0)), 0);
    // 128 is just past .5: the image at .5.
    EXPECT_NEAR(ColourWord::blue(image->getPixel(2, 0)), 10, 1);
    EXPECT_EQ(image->getPixel(3, 0), atOne->getPixel(0, 0));
}

TEST(ImageBlends, PlacingClipsToTheDestination)
{
    auto destination = makeFilled(6, 4, argb(255, 0, 0, 0));
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(3, 3));
    // Red holds the column and green the row, so a placed pixel tells where it came from: (101,
    // 102) is column 1 of row 2.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image->setPixel(argb(255, 100 + x, 100 + y, 50), x, y);
    placeImageAt(*destination, *image, 3, 3, -1.0f, -2.0f);
    // Only source column 1..2 of row 2 lands inside, at (0, 0) and (1, 0).
    EXPECT_EQ(destination->getPixel(0, 0), argb(255, 101, 102, 50));
    EXPECT_EQ(destination->getPixel(1, 0), argb(255, 102, 102, 50));
    EXPECT_EQ(destination->getPixel(2, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(destination->getPixel(0, 1), argb(255, 0, 0, 0));

    // Of the 3 x 3 pixels only the first two columns and rows fit into columns 4..5 and rows 2..3.
    placeImageAt(*destination, *image, 3, 3, 4.0f, 2.0f); // past the right and bottom edges
    EXPECT_EQ(destination->getPixel(4, 2), argb(255, 100, 100, 50));
    EXPECT_EQ(destination->getPixel(5, 3), argb(255, 101, 101, 50));

    // Another size is resized first; a transparent source pixel leaves the
    // destination.
    auto big = makeFilled(6, 6, argb(255, 30, 60, 90));
    auto target = makeFilled(6, 4, argb(255, 0, 0, 0));
    // A flat colour survives any resize, so the exact values test only the position: 2 x 2 pixels
    // from (1, 1) to (2, 2).
    placeImageAt(*target, *big, 2, 2, 1.0f, 1.0f);
    EXPECT_EQ(target->getPixel(1, 1), argb(255, 30, 60, 90));
    EXPECT_EQ(target->getPixel(2, 2), argb(255, 30, 60, 90));
    EXPECT_EQ(target->getPixel(3, 3), argb(255, 0, 0, 0));
}

TEST(ImageBlends, StampColourThroughMask)
{
    auto destination = makeFilled(4, 4, argb(255, 0, 0, 0));
    const auto mask = makeAlpha(2, 2, {255, 0, 128, 255});
    stampColourThroughMaskAt(*destination, *mask, argb(255, 200, 100, 0), 2, 2, 3.0f, -1.0f);
    // Mask row 0 falls above the image and mask column 1 beyond its right edge, which leaves one
    // pixel: 200 * 128 / 255 = 100 and 100 * 128 / 255 = 50.
    EXPECT_EQ(destination->getPixel(3, 0), argb(255, 100, 50, 0)); // mask 128, row 1 of the mask
    EXPECT_EQ(destination->getPixel(2, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(destination->getPixel(3, 1), argb(255, 0, 0, 0));
}
