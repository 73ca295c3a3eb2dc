/*
 * Moves picture pixels about by a texture or at random, and tones masks with a fibre pattern. The
 * two finishes load their texture before they write anything, so a failed load leaves the image
 * alone. The canvas finish then runs displaceByTexture and a median; the fibre finish runs
 * fibreToneCurve and blends the pattern in. Both public jitters share one template and differ only
 * in how a pixel is read and written.
 */
#include "generators/CanvasTextures.h"

#include "algorithms/MedianFilters.h"
#include "algorithms/SharedPixels.h"
#include "imaging/ContentPack.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxRandom.h"
#include "platform/ProblemLog.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
SxRef<SxImageAlphaByte> loadTexture(const juce::String& pack, const juce::String& name, const char* finish)
{
    auto texture = loadContentPackAlphaImage(pack, name);
    // An image with no pixels or an empty side counts as missing, so the callers need only test
    // for null.
    if (!texture || texture->pixels == nullptr || texture->width <= 0 || texture->height <= 0)
    {
        logProblem(finish, "the texture \"" + name + "\" of the content pack \"" + pack +
                               "\" is missing; the picture is left as it was");
        return nullptr;
    }
    return texture;
}

const std::array<uint8_t, 256>& fibreCurve()
{
    static const std::array<uint8_t, 256> curve = [] {
        std::array<uint8_t, 256> c{};
        for (int v = 0; v < 256; ++v)
        {
            // Two straight ramps that meet at 193: 10 gives 96, 20 gives 193 and 35 gives 160.
            if (v < 20)
                c[size_t(v)] = uint8_t(int(float(v) / 20.0f * 193.0f));
            else if (v < 50)
                c[size_t(v)] = uint8_t(int((1.0f - float(v - 20) / 30.0f) * 65.0f + 128.0f));
            else
                c[size_t(v)] = 128;
        }
        return c;
    }();
    return curve;
}

// Copies each source pixel (read through `read`) to the jittered position,
// where `write` stores it when the position lies inside the destination.
template <typename Read, typename Write>
void jitter(int32_t width, int32_t height, float amount, int32_t seed, Read&& read, Write&& write)
{
    setRandomSeed(seed);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Both draws are made for every pixel, even one that lands outside, so the pattern
            // depends only on the seed, the amount and the size. Separate statements fix which
            // draw is x and which is y.
            const float r1 = seededRandomFloat();
            const float r2 = seededRandomFloat();
            // An amount of 10 and a draw of 0.2 move column 100 to 2 + 100 - 5 = 97.
            const int32_t tx = int32_t(r1 * amount + float(x) - amount / 2.0f);
            const int32_t ty = int32_t(r2 * amount + float(y) - amount / 2.0f);
            write(tx, ty, read(x, y));
        }
}
} // namespace

bool applyCanvasTexture(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount)
{
    const SxRef<SxImageAlphaByte> texture = loadTexture("Oil_Effect_General", "Canvas", "Canvas finish");
    if (!texture)
        return false;
    // An amount of 10 gives a texture factor of 3.5, a strength of 7.5 and a median radius of 6.
    displaceByTexture(source, destination, *texture, amount * 0.15f + 2.0f, amount * 0.75f);
    medianFilterRgba(destination, destination, int32_t(amount * 0.5f + 1.0f));
    return true;
}

void displaceByTexture(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                       const SxImageAlphaByte& texture, float factor, float strength)
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    // Places that no pixel moves to keep the source picture. When both are one image the copy is
    // skipped, and a pixel read later may already have been overwritten by an earlier move.
    if (&source != &destination)
        destination.copyPixelsFrom(source);
    // The resize works in place and the texture is const, so it is done on a local image.
    SxImageAlphaByte tile(texture);
    resizeInPlace(tile, int32_t(float(texture.width) * factor), int32_t(float(texture.height) * factor),
                  ResampleMode::areaAverage);
    // A texture scaled to nothing has nothing to move the pixels by.
    if (tile.pixels == nullptr || tile.width <= 0 || tile.height <= 0)
        return;
    const float twoPi = 6.2831855f;
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x)
        {
            // The remainders repeat the tile across the picture. With a strength of 10, a grey of
            // 128 gives v = 0.502, an angle just past pi and a distance of 5.02, so the pixel at
            // (100, 100) is copied to (99, 94).
            const float v =
                float(sampleAt(tile, float(x % tile.width), float(y % tile.height), ResampleMode::bilinear)) / 255.0f;
            const float angle = v * twoPi;
            const float distance = v * strength;
            const int32_t tx = int32_t(std::sin(angle) * distance + float(x));
            const int32_t ty = int32_t(std::cos(angle) * distance + float(y));
            if (destination.isInside(tx, ty))
                destination.setPixel(source.getPixel(x, y), tx, ty);
        }
}

void jitterPixelsRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount, int32_t seed)
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    if (&source != &destination)
        destination.copyPixelsFrom(source);
    jitter(
        source.width, source.height, amount, seed, [&](int32_t x, int32_t y) { return source.getPixel(x, y); },
        [&](int32_t x, int32_t y, uint32_t word) {
            if (destination.isInside(x, y))
                destination.setPixel(word, x, y);
        });
}

// Takes the same draws as jitterPixelsRgba, so a mask and a picture of equal size, given the same
// amount and seed, have their pixels moved to the same places.
void jitterPixelsAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float amount, int32_t seed)
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    if (&source != &destination)
        destination.copyPixelsFrom(source);
    jitter(
        source.width, source.height, amount, seed, [&](int32_t x, int32_t y) { return source.getRow(y)[x]; },
        [&](int32_t x, int32_t y, uint8_t byte) {
            if (destination.isInside(x, y))
                destination.getRow(y)[x] = byte;
        });
}

void fibreToneCurve(SxImageAlphaByte& image)
{
    if (image.pixels == nullptr)
        return;
    const auto& curve = fibreCurve();
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
        image.pixels[i] = curve[image.pixels[i]];
}

bool applyFiberTexture(SxImageAlphaByte& image, juce::String pack, float amount)
{
    if (image.pixels == nullptr)
        return false;
    const SxRef<SxImageAlphaByte> fibres = loadTexture(pack, "Fibers", "Fibre finish");
    if (!fibres)
        return false;
    // Brought to the image's size so that one index addresses both. A resize that fails is caught
    // before the image is changed.
    resizeInPlace(*fibres, image.width, image.height, ResampleMode::bilinear);
    if (fibres->pixels == nullptr || fibres->width != image.width || fibres->height != image.height)
        return false;
    // After the curve, bytes that were 0 to 13 lie below 128, those from 14 to 49 above it, and
    // all others are exactly 128, which neither branch of the loop touches.
    fibreToneCurve(image);
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
    {
        int c = image.pixels[i];
        const int f = fibres->pixels[i];
        // 193 with a fibre byte of 200 becomes 128 + 101 = 229. The result is never below 128, so
        // the darkening step cannot act on it as well; there, 100 with 200 becomes 78.
        if (c > 128)
            c = std::min(255, 128 + int(float(f) * (float(c - 128) * 0.0078125f)));
        if (c < 128)
            c = c * f >> 8;
        image.pixels[i] = uint8_t(c);
    }
    // Scales the finished bytes, the neutral 128 included, so an amount below 1 darkens the plain
    // areas too.
    if (amount != 1.0f)
        for (size_t i = 0, n = image.byteCount(); i < n; ++i)
            image.pixels[i] = truncatedByte(double(float(image.pixels[i]) * amount));
    return true;
}
