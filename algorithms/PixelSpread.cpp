/*
 * Scatters an image by copying pixels over others at random offsets. Both public functions hand
 * spreadPixels their angle span and copy step; it reseeds, draws, and calls the step for targets
 * within the image. Since the copying is in place, a pixel moved ahead of the scan can be picked
 * up and moved again.
 */
#include "algorithms/PixelSpread.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <cmath>

namespace
{
// angleSpan is 2 pi for masks and pi for colour images; the random signs of
// the distances make both cover the same offsets.
template <typename Move>
void spreadPixels(int32_t width, int32_t height, float amount, int32_t seed, float angleSpan, Move move)
{
    setRandomSeed(seed);
    const float pi = juce::MathConstants<float>::pi;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const float angle = seededRandomFloat() * angleSpan - pi;
            const float d1 = seededRandomFloat() * amount;
            const float d2 = seededRandomFloat() * amount;
            // With amount 4 and a draw of 0.75, d1 is 3 and the factor is 2 * 3 - 4 = 2; a draw
            // below 0.5 makes it negative.
            const int32_t tx = x + int32_t(std::floor(std::sin(angle) * (2.0f * d1 - amount)));
            const int32_t ty = y + int32_t(std::floor(std::cos(angle) * (2.0f * d2 - amount)));
            if (tx >= 0 && ty >= 0 && tx < width && ty < height)
                move(x, y, tx, ty);
        }
}
} // namespace

void spreadRgbaPixels(SxImageRgbaBytes& image, float amount, int32_t seed)
{
    spreadPixels(image.width, image.height, amount, seed, juce::MathConstants<float>::pi,
                 [&image](int32_t x, int32_t y, int32_t tx, int32_t ty)
                 { image.setPixel(image.getPixel(x, y), tx, ty); });
}

void spreadAlphaPixels(SxImageAlphaByte& image, float amount, int32_t seed)
{
    spreadPixels(image.width, image.height, amount, seed, juce::MathConstants<float>::twoPi,
                 [&image](int32_t x, int32_t y, int32_t tx, int32_t ty) { image.getRow(ty)[tx] = image.getRow(y)[x]; });
}
