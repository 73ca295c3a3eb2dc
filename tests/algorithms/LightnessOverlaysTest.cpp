/*
 * Checks the lightness overlay family at three levels: masks computed from pixel brightness,
 * single-pixel operations, and whole-image recipes. The mask test compares exact bytes, while the
 * other two mostly ask whether a pixel changed or stayed the same. All recipes are wrapped in one
 * common signature, so a single loop can hold them to the same rules about changing the picture,
 * keeping alpha and refusing a destination of another size.
 */
#include "algorithms/LightnessOverlays.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace
{
using namespace ColourWord;

// Packs the four bytes of a pixel into one value, so a single comparison covers alpha and colour
// together.
uint32_t word(const uint8_t* p)
{
    return load(p);
}

// Red rises from left to right, green from top to bottom, and blue is noise from a fixed seed, so
// each run sees the same opaque picture.
SxImageRgbaBytes photoLike(int w, int h)
{
    SxImageRgbaBytes image(w, h);
    std::mt19937 random(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(make(255, uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(random() % 256)), x, y);
    return image;
}
} // namespace

TEST(LightnessOverlays, LuminanceBandMasks)
{
    const int means[] = {150, 100, 200, 230, 70, 125, 175};
    const int band[] = {255, 139, 139, 0, 0, 255, 255};
    const int softTop[] = {255, 0, 139, 0, 0, 255, 255};
    SxImageRgbaBytes image(7, 1);
    // The three colour bytes lie one below, at and one above the wanted value, so their mean is
    // exactly means[i].
    for (int i = 0; i < 7; ++i)
        image.setPixel(make(255, uint8_t(means[i] - 1), uint8_t(means[i]), uint8_t(means[i] + 1)), i, 0);
    SxImageAlphaByte mask(7, 1), soft(7, 1);
    // Inside 125 to 175, ends included, the mask is 255, and it fades to 0 over 55 levels on
    // either side. A mean of 100 is 25 below: (1 − 25 / 55) × 255 = 139. The soft-top form fades
    // above the band but cuts off at once below it, so 100 gives 0 there while 200 still gives
    // 139.
    luminanceBandMask(image, mask, 125, 175, 55);
    luminanceBandMaskSoftTop(image, soft, 125, 175, 55);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(mask.pixels[i], band[i]) << "mean " << means[i];
        EXPECT_EQ(soft.pixels[i], softTop[i]) << "soft top, mean " << means[i];
    }
}

TEST(LightnessOverlays, ProtectedAndUnweightedPixelsStayAsTheyAre)
{
    const uint8_t p[4] = {255, 180, 90, 40};
    // The array starts unset, so a match with p shows that the function writes the unchanged pixel
    // out instead of returning early.
    uint8_t out[4];
    for (int r : {153, 200, 255})
    {
        overlayLightnessPixel(out, p, 30, r, 1.0f, 1.5f);
        EXPECT_EQ(word(out), word(p)) << "protection byte " << r;
        overlayGreyPixel(out, p, 30, r, 1.0f);
        EXPECT_EQ(word(out), word(p)) << "protection byte " << r;
    }
    overlayLightnessPixel(out, p, 30, 100, 1.0f, 1.0f);
    EXPECT_NE(word(out), word(p)) << "unprotected";

    // The inverted overlay reads r the other way round: 127 leaves the pixel alone and 255 changes
    // it. Black stays black even at 255.
    overlayInvertedLightnessPixel(out, p, 30, 127, 1.0f, 1.3f);
    EXPECT_EQ(word(out), word(p)) << "r below 128";
    const uint8_t black[4] = {255, 0, 0, 0};
    overlayInvertedLightnessPixel(out, black, 30, 255, 1.0f, 1.3f);
    EXPECT_EQ(word(out), word(black));
    overlayInvertedLightnessPixel(out, p, 30, 255, 1.0f, 1.0f);
    EXPECT_NE(word(out), word(p));

    uint8_t middle[4], edge[4];
    // The effect vanishes around mask value 128 and is in full at 0; the tolerance of 1 allows for
    // rounding.
    brightnessContrastByMaskPixel(middle, p, 128, 1.0f);
    brightnessContrastByMaskPixel(edge, p, 0, 1.0f);
    for (int c = 1; c < 4; ++c)
        EXPECT_NEAR(middle[c], p[c], 1) << "e is about 0 at the middle";
    EXPECT_NE(word(edge), word(p)) << "in full at q = 0";
}

TEST(LightnessOverlays, RecipesChangeThePictureAndRefuseOtherSizes)
{
    const SxImageRgbaBytes source = photoLike(64, 48);
    using Recipe = std::function<void(SxImageRgbaBytes&, const SxImageRgbaBytes&)>;
    const Recipe recipes[] = {
        [](auto& d, auto& s) { applyLightnessOverlays(d, s, 1.0f, 1.0f, 1.2f); },
        [](auto& d, auto& s) { applyInvertedLightnessOverlay(d, s, 1.2f); },
        [](auto& d, auto& s) { applyGreyOverlay(d, s, 1.0f); },
        [](auto& d, auto& s) { applyLightnessOverlaysGamma(d, s, 1.0f, 0.5f, 1.0f); },
        [](auto& d, auto& s) { applyLightnessOverlaysBanded(d, s, 1.0f, 0.5f, 1.0f); },
        [](auto& d, auto& s) { applyDesaturatedLightnessOverlays(d, s, 1.0f, 0.5f, 1.0f, 0.0f); },
        [](auto& d, auto& s) { shadowSoftLight(d, s); },
    };
    for (size_t i = 0; i < std::size(recipes); ++i)
    {
        SxImageRgbaBytes d(64, 48);
        recipes[i](d, source);
        EXPECT_NE(std::memcmp(d.pixels, source.pixels, d.byteCount()), 0) << "recipe " << i;
        size_t opaque = 0;
        for (size_t k = 0; k < d.byteCount(); k += 4)
            opaque += d.pixels[k] == 255 ? 1 : 0;
        // There is one alpha byte in every four, so an eighth of the byte count means that more
        // than half of the pixels must be opaque.
        EXPECT_GT(opaque, d.byteCount() / 8) << "recipe " << i << " keeps the photo's alpha";

        // A 10 by 10 destination does not match the 64 by 48 source, so its fill colour has to
        // survive the call.
        SxImageRgbaBytes other(10, 10);
        fill(other, make(255, 1, 2, 3));
        recipes[i](other, source);
        EXPECT_EQ(other.getPixel(5, 5), make(255, 1, 2, 3)) << "recipe " << i << ": another size is refused";
    }
}
