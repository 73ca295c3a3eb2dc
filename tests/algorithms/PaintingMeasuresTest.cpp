#include "algorithms/PaintingMeasures.h"
#include "imaging/SxImagePixelOps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
SxRef<SxImageRgbaBytes> greyImage(int w, int h, uint8_t level)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    fill(*image, ColourWord::make(255, level, level, level));
    return image;
}
} // namespace

TEST(PaintingMeasures, ReliefOutliersAreIsolatedPixelsFarFromTheirSurroundings)
{
    struct Case
    {
        const char* what;
        int spots;       // isolated pixels changed from the grey of 100
        uint8_t level;   // their level
        int border;      // left out along each side
        double expected; // share of the counted pixels
    };
    const Case cases[] = {
        {"a flat picture has none", 0, 100, 0, 0.0},
        {"spots 155 levels above", 4, 255, 0, 4.0 / 1600.0},
        {"spots 60 levels above stay under the threshold", 4, 160, 0, 0.0},
        {"spots 100 levels below", 4, 0, 0, 4.0 / 1600.0},
        {"spots inside the border are not counted", 4, 255, 10, 0.0},
    };
    for (const Case& c : cases)
    {
        SxRef<SxImageRgbaBytes> image = greyImage(40, 40, 100);
        for (int i = 0; i < c.spots; ++i)
            image->setPixel(ColourWord::make(255, c.level, c.level, c.level), 3 + i * 9, 5 + (i % 2));
        ReliefOutlierOptions options;
        options.border = c.border;
        EXPECT_DOUBLE_EQ(reliefOutlierShare(*image, options), c.expected) << c.what;
    }
}

TEST(PaintingMeasures, LowFrequencyErrorSeesShiftedAreasNotTexture)
{
    SxRef<SxImageRgbaBytes> photo = greyImage(64, 64, 128);
    // A fine checkerboard of 118 and 138 averages to the photo's grey.
    SxRef<SxImageRgbaBytes> textured = greyImage(64, 64, 128);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const uint8_t g = (x + y) % 2 == 0 ? 118 : 138;
            textured->setPixel(ColourWord::make(255, g, g, g), x, y);
        }
    EXPECT_NEAR(lowFrequencyColourError(*textured, *photo, 0), 0.0, 1e-9);

    // A sixteenth of the picture (a corner) 51 levels (0.2) redder.
    SxRef<SxImageRgbaBytes> blotched = greyImage(64, 64, 128);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            blotched->setPixel(ColourWord::make(255, 179, 128, 128), x, y);
    EXPECT_NEAR(lowFrequencyColourError(*blotched, *photo, 0), std::sqrt(0.2 * 0.2 / 16.0 / 3.0), 1e-6);
    // The corner lies in the border that is left out.
    EXPECT_NEAR(lowFrequencyColourError(*blotched, *photo, 16, 8), 0.0, 1e-9);
    // Pictures of different sizes are not compared.
    EXPECT_EQ(lowFrequencyColourError(*greyImage(10, 10, 0), *photo, 0), 0.0);
}

TEST(PaintingMeasures, SpecksArePaleSmallSpotsWhereThePhotoIsFlat)
{
    // A 100 x 100 photo, flat at 40 except a busy stripe of alternating 0 and
    // 255 columns at the right; the painting is the photo with spots added.
    struct Spot
    {
        int x, y, side;
        uint8_t level;
    };
    struct Case
    {
        const char* what;
        std::vector<Spot> spots;
        int expected;
    };
    const Case cases[] = {
        {"a clean painting has none", {}, 0},
        {"single pale pixels and small blobs each count once",
         {{20, 20, 1, 255}, {40, 50, 3, 200}, {60, 30, 8, 255}},
         3},
        {"a spot only 30 levels above its surroundings is paint, not a speck", {{30, 30, 2, 70}}, 0},
        {"a dark spot is no speck", {{30, 30, 2, 0}}, 0},
        {"a pale patch larger than 80 pixels is a shape, not a speck", {{30, 30, 10, 255}}, 0},
        {"spots in the outer 6 % are the painted edge's", {{2, 50, 2, 255}, {50, 97, 1, 255}}, 0},
        {"where the photo is busy a pale spot is its own detail", {{88, 50, 1, 255}}, 0},
        {"touching diagonally is one speck", {{20, 20, 1, 255}, {21, 21, 1, 255}}, 1},
    };
    SxRef<SxImageRgbaBytes> photo = greyImage(100, 100, 40);
    for (int y = 0; y < 100; ++y)
        for (int x = 80; x < 100; ++x)
        {
            const uint8_t g = x % 2 == 0 ? 0 : 255;
            photo->setPixel(ColourWord::make(255, g, g, g), x, y);
        }
    for (const Case& c : cases)
    {
        SxRef<SxImageRgbaBytes> painting = photo->clone();
        for (const Spot& s : c.spots)
            for (int y = s.y; y < s.y + s.side; ++y)
                for (int x = s.x; x < s.x + s.side; ++x)
                    painting->setPixel(ColourWord::make(255, s.level, s.level, s.level), x, y);
        const SpeckCount count = countSpecks(*painting, *photo);
        EXPECT_EQ(count.specks, c.expected) << c.what;
        // The flat area: the inner 88 x 88 less the columns whose window
        // reaches the busy stripe (x >= 73).
        EXPECT_NEAR(count.flatMegapixels, 88.0 * 67.0 / 1e6, 1e-12) << c.what;
    }
    EXPECT_EQ(countSpecks(*greyImage(10, 10, 0), *photo).specks, 0);
}
