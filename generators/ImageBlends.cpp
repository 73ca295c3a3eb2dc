/*
 * Combines whole images pixel by pixel: soft light, a soft-focus finish, a glow, a mask-steered
 * blend and placement at a position. The per-channel arithmetic sits in small helpers, and the
 * image functions loop over the overlap or the placed rectangle and hand pixels to them.
 * softFocusTint makes the blurred and sharp pair that softFocusComposite consumes. Reads outside
 * an image or mask yield 0, so inputs of unequal size still give a defined result.
 */
#include "generators/ImageBlends.h"

#include "algorithms/BoxBlurs.h"
#include "algorithms/BrightnessContrast.h"
#include "generators/ToneCurves.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <cmath>

using namespace ColourWord;

namespace
{
// x * y / 255 in whole numbers.
inline int mul255(int x, int y)
{
    // Adding 128 and folding the high byte back in gives the rounded quotient without a division:
    // 255 * 255 gives t = 65153, then 65153 + 254 = 65407, and the shift returns 255.
    const int t = x * y + 128;
    return ((t >> 8) + t) >> 8;
}

inline int softLight(int a, int c)
{
    // The base weighs the screen against the product, so base 0 stays 0 and base 255 stays 255. A
    // top of 128 is neutral at mid grey: for a = 128 the screen is 192, and 96 + 32 gives 128
    // again.
    const int screen = 255 - mul255(255 - a, 255 - c);
    return mul255(screen, a) + mul255(mul255(a, c), 255 - a);
}

inline uint8_t clampTrunc(float v)
{
    // Written as a negated comparison so that NaN also ends at 0 and does not reach the integer
    // conversion.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(int(v));
}

// The overlay of blend value x on base value y, applied twice.
uint8_t overlayPair(int x, int y)
{
    const float a = float(x) / 255.0f;
    const float fy = float(y);
    // A blend value above the middle brightens the base, one below darkens it. For x = 255, y =
    // 100 this gives 150; the second application uses 150 as both values and ends at 163.
    const float c = a > 0.5f ? (a - 0.5f) * fy + fy : fy - (1.0f - fy / 255.0f) * 255.0f * (1.0f - 2.0f * a);
    const float d = float(clampTrunc(c));
    const float e = d / 255.0f;
    return clampTrunc(e > 0.5f ? (e - 0.5f) * d + d : d - (1.0f - 2.0f * e) * ((1.0f - e) * 255.0f));
}

uint32_t pixelOrZero(const SxImageRgbaBytes& image, int x, int y)
{
    // Starts as transparent black, which is what remains when the position lies outside the image.
    uint32_t word = 0;
    image.getPixelIfInside(x, y, word);
    return word;
}

uint8_t maskOrZero(const SxImageAlphaByte& mask, int x, int y)
{
    // The pixel and bounds tests come first because getRow must not be read for a missing mask or
    // a foreign position.
    return mask.pixels != nullptr && mask.isInside(x, y) ? mask.getRow(y)[x] : 0;
}

// Visits the destination pixels (x, y) with start <= x < start + width (and
// the same for rows), starting at the truncated start, inside the
// destination, with the source position (trunc(x - startX), trunc(y - startY)).
template <typename Visit>
void forPlacedPixels(SxImageRgbaBytes& destination, int width, int height, float startX, float startY, Visit&& visit)
{
    // A negative start is cut to 0 while the source position still counts from the real start:
    // with startY = -2.5, destination row 0 reads source row 2.
    for (int y = std::max(int(startY), 0); float(y) < startY + float(height) && y < destination.height; ++y)
    {
        const int sy = std::clamp(int(float(y) - startY), 0, height - 1);
        // With startX = 10.7 and width 4 the columns 10 to 14 are visited, reading source columns
        // 0, 0, 1, 2, 3. The clamp keeps float rounding from stepping past the last column.
        for (int x = std::max(int(startX), 0); float(x) < startX + float(width) && x < destination.width; ++x)
            visit(destination.getRow(y) + size_t(x) * 4, std::clamp(int(float(x) - startX), 0, width - 1), sy);
    }
}
} // namespace

int tripleSoftLight(int base, int top)
{
    return softLight(softLight(softLight(base, top), top), top);
}

void softLightImages(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top)
{
    if (destination.pixels == nullptr)
        return;
    for (int y = 0; y < std::min(base.height, destination.height); ++y)
        for (int x = 0; x < std::min(base.width, destination.width); ++x)
        {
            // Both pixels are read before the write at the same position. Where the top image is
            // smaller its pixel is 0, so the result there is darkened and has alpha 0.
            const uint32_t b = pixelOrZero(base, x, y);
            const uint32_t t = pixelOrZero(top, x, y);
            destination.setPixel(make(alpha(t), uint8_t(tripleSoftLight(red(b), red(t))),
                                      uint8_t(tripleSoftLight(green(b), green(t))),
                                      uint8_t(tripleSoftLight(blue(b), blue(t)))),
                                 x, y);
        }
}

void softLightColourThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image,
                                const SxImageAlphaByte& mask, uint32_t colour)
{
    if (destination.pixels == nullptr)
        return;
    const int colourAlpha = alpha(colour);
    for (int y = 0; y < std::min(image.height, destination.height); ++y)
        for (int x = 0; x < std::min(image.width, destination.width); ++x)
        {
            uint8_t top[4];
            store(top, make(255, 128, 128, 128));
            // The shift divides by 256, so full mask and full alpha give 254 rather than 255. The
            // weight then replaces the colour word's low byte, its alpha.
            const int weight = (int(maskOrZero(mask, x, y)) * colourAlpha) >> 8;
            blendColourOver(top, (colour & 0xFFFFFF00u) | uint32_t(weight));
            const uint32_t b = pixelOrZero(image, x, y);
            destination.setPixel(make(alpha(b), uint8_t(tripleSoftLight(red(b), top[1])),
                                      uint8_t(tripleSoftLight(green(b), top[2])),
                                      uint8_t(tripleSoftLight(blue(b), top[3]))),
                                 x, y);
        }
}

void softFocusComposite(SxImageRgbaBytes& blurred, SxImageRgbaBytes& sharp, float mix, uint32_t tint,
                        float tintAmount)
{
    if (blurred.pixels == nullptr || sharp.pixels == nullptr)
        return;
    for (int y = 0; y < std::min(blurred.height, sharp.height); ++y)
    {
        uint8_t* a = blurred.getRow(y);
        uint8_t* b = sharp.getRow(y);
        for (int x = 0; x < std::min(blurred.width, sharp.width); ++x, a += 4, b += 4)
        {
            // Kept because the next blend overwrites the sharp pixel, while the mix further down
            // needs it unchanged.
            const uint32_t original = load(b);
            const uint32_t overlaid =
                make(a[0], overlayPair(a[1], b[1]), overlayPair(a[2], b[2]), overlayPair(a[3], b[3]));
            // An opaque blurred pixel gives an amount of 0.5, a transparent one 0, which leaves
            // the sharp pixel alone.
            blendPixelBytes(b, overlaid, float(a[0]) / 255.0f * 0.5f);
            std::copy(b + 1, b + 4, a + 1);
            blendPixelBytes(a, original, mix);
            duotoneTintPixel(a, tint, tintAmount);
        }
    }
}

void softFocusTint(SxImageRgbaBytes& image, uint32_t tint, float tintAmount, float blurRadius, float mix, float lift)
{
    if (image.pixels == nullptr)
        return;
    brightnessContrastRgba(image, image, lift * 0.25f, lift * 0.45f);
    // Copied after the lift, so the sharp side of the composite carries the same brightness and
    // contrast as the blurred one.
    SxImageRgbaBytes sharp(image);
    boxBlurRgba(sharp, image, blurRadius);
    // The composite's mix leads back to the sharp picture, hence the inversion: a mix of 0.3 here
    // returns the pixel 0.7 of the way.
    softFocusComposite(image, sharp, 1.0f - mix, tint, tintAmount);
}

void addBrightAreaGlow(SxImageRgbaBytes& /*destination*/, SxImageRgbaBytes& image, uint32_t glowColour, float width,
                       float radius, float opacity)
{
    if (image.pixels == nullptr)
        return;
    SxImageRgbaBytes glow(image.width, image.height);
    const float colourAlpha = float(alpha(glowColour));
    const uint8_t* p = image.pixels;
    uint8_t* g = glow.pixels;
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, p += 4, g += 4)
    {
        const float d = float((int(p[1]) + int(p[2]) + int(p[3])) / 3) / 255.0f;
        float e;
        // With width 0.25 the glow is full from 0.75 and absent up to 0.5; at 0.625 t is 0.5 and
        // the smooth ramp gives 0.5. For a width of 0 one of the first two tests holds, so the
        // ramp's division by width is not reached.
        if (d >= 1.0f - width)
            e = 1.0f;
        else if (d <= 1.0f - 2.0f * width)
            e = 0.0f;
        else
        {
            const float t = (1.0f - width - d) / width;
            e = 1.0f - (3.0f - 2.0f * t) * t * t;
        }
        // Pixel alpha, colour alpha and ramp multiply, truncated at both steps: 255, 128 and 0.5
        // give 64.
        const int glowAlpha = int(float(int(float(p[0]) / 255.0f * colourAlpha)) * e);
        store(g, (glowColour & 0xFFFFFF00u) | uint32_t(std::clamp(glowAlpha, 0, 255)));
    }
    // The added 1 keeps the blur radius at 1 or more for any radius from 0 up.
    const float r = radius * 0.5f + 1.0f;
    SxImageRgbaBytes scratch(glow);
    boxBlurRgba(scratch, glow, r);
    scratch.copyPixelsFrom(glow);
    boxBlurRgba(scratch, glow, r);
    // The scratch holds the glow after one blur; the twice-blurred glow goes over it, and the
    // third blur spreads that sum. The order of copies and blurs decides the shape of the halo.
    compositeOver(scratch, glow);
    boxBlurRgba(scratch, glow, r);
    compositeOverWithOpacity(image, glow, opacity);
}

void blendFourImagesByMask(SxImageRgbaBytes& image, const SxImageRgbaBytes& atOne, const SxImageRgbaBytes& atHalf,
                           const SxImageRgbaBytes& atQuarter, const SxImageAlphaByte& mask)
{
    if (image.pixels == nullptr)
        return;
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            // The opacities meet at the limits: mask byte 63 shows the quarter image at 0.99, byte
            // 64 shows it as the base with the half image at 0.004 over it. A missing mask counts
            // as 0 and leaves the image as it was.
            const float v = float(maskOrZero(mask, x, y)) / 255.0f;
            if (v < 0.25f)
                blendColourOverWithOpacity(p, pixelOrZero(atQuarter, x, y), v * 4.0f);
            else if (v < 0.5f)
            {
                store(p, pixelOrZero(atQuarter, x, y));
                blendColourOverWithOpacity(p, pixelOrZero(atHalf, x, y), (v - 0.25f) * 4.0f);
            }
            else
            {
                store(p, pixelOrZero(atHalf, x, y));
                blendColourOverWithOpacity(p, pixelOrZero(atOne, x, y), (v - 0.5f) * 2.0f);
            }
        }
    }
}

void placeImageAt(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image, int width, int height, float x,
                  float y)
{
    if (destination.pixels == nullptr || image.pixels == nullptr || width <= 0 || height <= 0)
        return;
    SxRef<SxImageRgbaBytes> resized;
    const SxImageRgbaBytes* source = &image;
    if (image.width != width || image.height != height)
    {
        // The resize works on a copy, so the caller's image stays untouched; the reference must
        // live until the loop ends because source points into it.
        resized = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image));
        resizeInPlace(*resized, width, height, ResampleMode::areaAverage);
        // The loop below indexes by the requested size, so a resize that did not reach it ends
        // here with nothing drawn.
        if (resized->pixels == nullptr || resized->width != width || resized->height != height)
            return;
        source = resized.get();
    }
    forPlacedPixels(destination, width, height, x, y, [&](uint8_t* pixel, int sx, int sy) {
        blendColourOver(pixel, load(source->getRow(sy) + size_t(sx) * 4));
    });
}

void stampColourThroughMaskAt(SxImageRgbaBytes& destination, const SxImageAlphaByte& mask, uint32_t colour, int width,
                              int height, float x, float y)
{
    if (destination.pixels == nullptr || mask.pixels == nullptr || width <= 0 || height <= 0)
        return;
    SxRef<SxImageAlphaByte> resized;
    const SxImageAlphaByte* source = &mask;
    if (mask.width != width || mask.height != height)
    {
        resized = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(mask));
        resizeInPlace(*resized, width, height, ResampleMode::areaAverage);
        if (resized->pixels == nullptr || resized->width != width || resized->height != height)
            return;
        source = resized.get();
    }
    const float colourAlpha = float(alpha(colour)) / 255.0f;
    forPlacedPixels(destination, width, height, x, y, [&](uint8_t* pixel, int sx, int sy) {
        // Truncated product of both alphas: colour alpha 128 and mask 100 give 50.
        const int a = int(colourAlpha * float(source->getRow(sy)[sx]));
        blendColourOver(pixel, (colour & 0xFFFFFF00u) | uint32_t(a));
    });
}
