/*
 * Checks the pencil drawing chain: the tone made from a photo's grey, the prepared line image, the
 * strokes found in it and the finished drawings. A synthetic photo with dark strokes on light
 * paper supplies the lines to follow. The tone tests compare pixels between the grey and colour
 * forms, while the drawing tests compare mean brightness, since only the overall darkening is
 * checked. Some calls change their input or paint into it, so the tests make fresh images where
 * that matters.
 */
#include "painting/strokes/PencilDrawing.h"
#include "BrushTestSupport.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/strokes/SxStroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Light paper with dark diagonal strokes and a dark bar.
SxImageRgbaBytes drawnPhoto(int w, int h)
{
    SxImageRgbaBytes photo(w, h);
    fill(photo, ColourWord::make(255, 235, 230, 220));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The diagonals are 4 pixels wide and repeat every 40: x + y from 40 to 43 is dark, 44
            // to 79 is paper.
            if ((x + y) % 40 < 4)
                photo.setPixel(ColourWord::make(255, 30, 40, 90), x, y);
            // Written after the diagonal, so the bar wins where they cross. For 200 by 150 it
            // covers columns 150 to 154 and rows 11 to 139.
            if (x >= w * 3 / 4 && x < w * 3 / 4 + 5 && y > 10 && y < h - 10)
                photo.setPixel(ColourWord::make(255, 90, 20, 20), x, y);
        }
    return photo;
}

double meanLuminance(const SxImageRgbaBytes& image)
{
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t p = image.getPixel(x, y);
            // The three colour bytes count equally and alpha is ignored, so the bare paper of
            // drawnPhoto scores (235 + 230 + 220) / 3, about 228.3.
            sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
        }
    return sum / (3.0 * image.width * image.height);
}

SxImageAlphaByte alphaFilled(int w, int h, uint8_t value)
{
    SxImageAlphaByte image(w, h);
    std::fill(image.pixels, image.pixels + image.byteCount(), value);
    return image;
}
} // namespace

TEST(PencilDrawing, SketchToneIsBrightOnEdgesAndFollowsBlurAndMask)
{
    // A grey image with a dark square: the tone rises on its edge and stays
    // low on the flat paper.
    SxImageAlphaByte grey = alphaFilled(60, 60, 220);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            grey.getRow(y)[x] = 40;
    SxImageAlphaByte sharp(60, 60), blurred(60, 60);
    sketchFromGrey(grey, sharp, nullptr, 4.0f, 0.0f, 1.0f);
    // Column 20 of row 30 is the first dark pixel of the square's left edge; (5, 5) is 15 pixels
    // from the square on both axes. The sum is formed in int, so adding 50 cannot wrap.
    EXPECT_GT(sharp.getRow(30)[20], sharp.getRow(5)[5] + 50) << "edge against paper";
    sketchFromGrey(grey, blurred, nullptr, 4.0f, 3.0f, 1.0f);
    EXPECT_NE(0, std::memcmp(sharp.pixels, blurred.pixels, sharp.byteCount())) << "blur 0 skips the blur";
    // The fill of 7 tells writing from skipping: a zero mask must overwrite it with 0, while a
    // destination of the wrong size further down has to keep it.
    SxImageAlphaByte masked = alphaFilled(60, 60, 7);
    const SxImageAlphaByte zero = alphaFilled(60, 60, 0);
    sketchFromGrey(grey, masked, &zero, 4.0f, 0.0f, 1.0f);
    EXPECT_EQ(*std::max_element(masked.pixels, masked.pixels + masked.byteCount()), 0) << "mask 0 clears the tone";

    SxImageAlphaByte wrongSize = alphaFilled(30, 30, 7);
    sketchFromGrey(grey, wrongSize, nullptr, 4.0f, 0.0f, 1.0f);
    EXPECT_EQ(wrongSize.getRow(10)[10], 7) << "a destination of another size is left alone";

    // The colour forms give the same tone of the photo's grey.
    SxImageRgbaBytes photo(60, 60);
    // The photo is built from the same grey image, so both colour forms can be compared exactly
    // with the sharp tone.
    photo.setGreyFromAlpha(grey);
    SxImageRgbaBytes asColour(60, 60);
    SxImageAlphaByte asAlpha(60, 60);
    sketchRgba(photo, asColour, nullptr, 4.0f, 0.0f, 1.0f);
    sketchRgbaToAlpha(photo, asAlpha, nullptr, 4.0f, 0.0f, 1.0f);
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 60; x += 3)
        {
            EXPECT_EQ(asAlpha.getRow(y)[x], sharp.getRow(y)[x]);
            EXPECT_EQ(asColour.getPixel(x, y),
                      ColourWord::make(255, sharp.getRow(y)[x], sharp.getRow(y)[x], sharp.getRow(y)[x]));
        }
}

TEST(PencilDrawing, PrepareKeepsThePhotoSizeAndTurnsTransparencyGrey)
{
    const SxImageAlphaByte weight = alphaFilled(5, 5, 255);
    for (const bool limitSize : {false, true})
    {
        SCOPED_TRACE(limitSize);
        SxImageRgbaBytes transparent(120, 80);
        // A new photo is needed in each round because preparation changes it in place: fully
        // transparent pixels become opaque grey 127. The returned lines keep 120 by 80 with or
        // without the size limit.
        fill(transparent, 0);
        auto lines = preparePencilDrawing(transparent, weight, 0.5f, 0.5f, 0.5f, 2.0f, limitSize);
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->width, 120);
        EXPECT_EQ(lines->height, 80);
        EXPECT_EQ(transparent.getPixel(60, 40), ColourWord::make(255, 127, 127, 127));
    }
    SxImageRgbaBytes photo = drawnPhoto(200, 150);
    auto lines = preparePencilDrawing(photo, weight, 0.8f, 0.8f, 0.2f, 2.0f, false);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->width, 200);
    EXPECT_EQ(lines->height, 150);
}

TEST(PencilDrawing, LineStrokesAreWorkedAtFifteenHundredAndScaledBack)
{
    const SxImageRgbaBytes photo = drawnPhoto(750, 500);
    std::vector<SxStroke> strokes;
    const uint32_t graphite = ColourWord::make(255, 40, 40, 48);
    makePencilLineStrokes(photo, strokes, 100, 5, 10.0f, graphite, 0.8f);
    // An empty list would let the checks in the loop pass without running.
    ASSERT_FALSE(strokes.empty());
    for (const auto& s : strokes)
    {
        EXPECT_EQ(s.getColour(), graphite);
        // Strokes are found on the enlarged photo and scaled back by 750 / 1501, so a diameter of
        // 10 becomes about 4.997. The comparison is tight enough to tell this from an exact half,
        // 5.
        EXPECT_FLOAT_EQ(s.getDiameter(), 10.0f * 750.0f / 1501.0f) << "worked at 1501 × 1001";
        for (const auto& p : s.mLine.points)
        {
            // The limits are the photo's 750 by 500 plus 10 pixels; points left at working size
            // could run to about 1500 and 1000.
            EXPECT_LT(p.x, 760.0f);
            EXPECT_LT(p.y, 510.0f);
        }
    }
}

TEST(PencilDrawing, DrawingsDarkenThePaperAlongTheLines)
{
    const SxImageRgbaBytes photo = drawnPhoto(200, 150);
    SxImageRgbaBytes white(200, 150);
    fill(white, ColourWord::make(255, 255, 255, 255));
    const double paper = meanLuminance(white);

    SxImageRgbaBytes sketch(white), hatching(white), lines(white);
    drawPencilSketch(photo, sketch, 100, 3, 12.0f, 0.5f, 3.0f, 0.0f, 0.0f, nullptr, 1.0f);
    drawPencilHatching(photo, hatching, 100, 3, 3.0f, 0.0f, nullptr, 1.0f);
    drawPencilLines(photo, lines, 100, 3, 3.0f, 0.0f, nullptr, 1.0f, ColourWord::make(255, 30, 30, 30), 0.8f);
    // White paper has a mean of 255, so the sketch must bring it below 253 and the other two below
    // 254.
    EXPECT_LT(meanLuminance(sketch), paper - 2.0);
    EXPECT_LT(meanLuminance(hatching), paper - 1.0);
    EXPECT_LT(meanLuminance(lines), paper - 1.0);

    // Drawn into the photo itself, the strokes still come from the unpainted photo.
    SxImageRgbaBytes inPlace(photo);
    // Source and target are the same image here, so the result is compared with the separate,
    // unpainted photo.
    drawPencilHatching(inPlace, inPlace, 100, 3, 3.0f, 0.0f, nullptr, 1.0f);
    EXPECT_LT(meanLuminance(inPlace), meanLuminance(photo));
}
