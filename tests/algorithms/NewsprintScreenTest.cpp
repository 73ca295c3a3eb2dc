/*
 * Checks the spot function table, the threshold matrices built from it, newsprintScreen and
 * thresholdRgbaByMap on small synthetic images. The matrices are tested on their own by value; the
 * screens are tested through properties that need no reference picture, such as black staying
 * black or two calls giving equal bytes. A call to newsprintScreen also leaves its choices in the
 * global newsprintSettings, so the expectations on that object describe the latest call and must
 * stay behind it.
 */
#include "algorithms/NewsprintScreen.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace ImageTestHelpers;

TEST(NewsprintScreen, TableNamesAndEndRow)
{
    EXPECT_STREQ(spotFunctionTable[0].name, "Round");
    EXPECT_STREQ(spotFunctionTable[3].name, "Square (Euclidean Dot)");
    EXPECT_STREQ(spotFunctionTable[4].name, "Three-zone Diamond");
    EXPECT_EQ(spotFunctionTable[5].name, nullptr);
    EXPECT_TRUE(spotFunctionTable[2].balanced);
}

TEST(NewsprintScreen, RankedMatricesSpreadThresholdsEvenlyBelow255)
{
    for (int row = 0; row < spotFunctionCount; ++row)
        for (int m : {1, 2, 7, 10})
        {
            const auto matrix = buildSpotThresholdMatrix(row, m);
            ASSERT_EQ(matrix.size(), size_t(m * m));
            // A byte of 255 lies above each threshold only while none of them reaches 255.
            EXPECT_LT(*std::max_element(matrix.begin(), matrix.end()), 255) << row << "/" << m;
            if (!spotFunctionTable[row].balanced)
            {
                // Each rank once: 255 * k / m^2 for k = 0 .. m^2 - 1.
                std::multiset<int> got(matrix.begin(), matrix.end()), expected;
                // For m = 2 this gives 0, 63, 127 and 191. Multisets compare the values without
                // their positions, so the shape of the dot is not tested here.
                for (int k = 0; k < m * m; ++k)
                    expected.insert(255 * k / (m * m));
                EXPECT_EQ(got, expected) << row << "/" << m;
            }
        }
    // The round dot grows from the centre: the centre has the lowest rank.
    const auto round = buildSpotThresholdMatrix(0, 5);
    // Index 12 is row 2, column 2 of the 5 x 5 matrix. Its value, 6120 / 25 = 244, is the largest
    // of the 25 thresholds.
    EXPECT_EQ(round[12], 255 * 24 / 25);
    EXPECT_EQ(buildSpotThresholdMatrix(2, 1)[0], 0); // one sample: the centre
}

TEST(NewsprintScreen, BlackWhiteAndOversamplingOne)
{
    // The alphas 200 and 100 differ from 0 and 255, so the comparison of whole pixels also shows
    // that alpha is copied and not screened.
    const auto black = makeFilled(12, 9, argb(200, 0, 0, 0));
    const auto white = makeFilled(12, 9, argb(100, 255, 255, 255));
    const auto random = makeRandom(12, 9, 3);
    for (int spot = 0; spot < spotFunctionCount; ++spot)
    {
        SxImageRgbaBytes out(12, 9);
        newsprintScreen(*black, out, 4.0f, 3, 1, spot);
        EXPECT_EQ(bytesOf(out), bytesOf(*black));
        newsprintScreen(*white, out, 4.0f, 3, 1, spot);
        EXPECT_EQ(bytesOf(out), bytesOf(*white));
        newsprintScreen(*random, out, 5.0f, 1, 1, spot);
        // Byte 0 of a pixel is alpha. With one sample per pixel there is nothing to average, so a
        // colour byte can only be 0 or 255.
        for (size_t i = 0; i < out.byteCount(); ++i)
            ASSERT_TRUE(i % 4 == 0 ? out.pixels[i] == random->pixels[i] : out.pixels[i] == 0 || out.pixels[i] == 255);
    }
    EXPECT_FLOAT_EQ(newsprintSettings.cellSize, 5.0f);
    EXPECT_EQ(newsprintSettings.blue.spotFunction, spotFunctionCount - 1);
    // The calls above use mode 1, which sets the blue screen's spot function but leaves the grey
    // one at 0.
    EXPECT_EQ(newsprintSettings.grey.spotFunction, 0);
}

TEST(NewsprintScreen, ModesSetTheScreensAndNegativeCellsAreTheirSize)
{
    const auto grey = makeFilled(30, 30, argb(255, 120, 120, 120));
    SxImageRgbaBytes out(30, 30), negative(30, 30);
    for (int mode : {0, 3})
    {
        // In modes 0 and 3 a grey source must stay grey, with red, green and blue equal in each
        // pixel.
        newsprintScreen(*grey, out, 6.0f, 2, mode, 0);
        for (size_t i = 0; i < out.byteCount(); i += 4)
            ASSERT_TRUE(out.pixels[i + 1] == out.pixels[i + 2] && out.pixels[i + 2] == out.pixels[i + 3]);
    }
    newsprintScreen(*grey, out, 6.0f, 2, 1, 0);
    size_t differ = 0;
    for (size_t i = 0; i < out.byteCount(); i += 4)
        differ += out.pixels[i + 1] != out.pixels[i + 2];
    EXPECT_GT(differ, 0u); // red at 15 degrees, green at 75
    EXPECT_DOUBLE_EQ(newsprintSettings.green.angle, 75.0);
    newsprintScreen(*grey, negative, -6.0f, 2, 1, 0);
    EXPECT_EQ(bytesOf(negative), bytesOf(out));
    SxImageRgbaBytes inPlace(*grey);
    newsprintScreen(inPlace, inPlace, 6.0f, 2, 1, 0);
    EXPECT_EQ(bytesOf(inPlace), bytesOf(out));
}

TEST(NewsprintScreen, ThresholdByMap)
{
    const auto source = makeImage(3, 1, {argb(9, 128, 129, 0), argb(8, 255, 10, 200), argb(7, 1, 2, 3)});
    // The map is one column narrower than the image, to reach the case of a pixel outside it.
    auto threshold = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(2, 1));
    std::fill(threshold->pixels, threshold->pixels + 2, 128);
    SxImageRgbaBytes out(3, 1);
    // The returned reference is the source, not the destination.
    EXPECT_EQ(&thresholdRgbaByMap(*source, out, *threshold), source.get());
    // The comparison is strict: 128 against a threshold of 128 gives 0, while 129 gives 255.
    EXPECT_EQ(out.getPixel(0, 0), argb(9, 0, 255, 0));
    EXPECT_EQ(out.getPixel(1, 0), argb(8, 255, 0, 255));
    EXPECT_EQ(out.getPixel(2, 0), argb(7, 0, 0, 0)); // beyond the map: its last column
}
