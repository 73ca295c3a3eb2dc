/*
 * Reorders and recolours stroke lists, and weights the alpha of painted images or masks by a tiled
 * texture. Both shuffles run the same swap loop and differ in the generator behind it. Both
 * texture functions work on a resized private copy of the texture, repeat it by taking the pixel
 * position modulo its size, and leave their target untouched when the texture is empty.
 */
#include "painting/brushes/StrokeListOps.h"

#include "algorithms/BrightnessContrast.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxRandom.h"
#include "painting/strokes/SxStroke.h"

#include <algorithm>
#include <utility>

namespace
{
// Takes exactly one draw a position, even when the position stays put, so the number of draws
// depends on the list length alone. An empty list never enters the loop, so n − 1 cannot wrap
// around.
template <typename Draw> void shuffleWith(std::vector<SxStroke>& strokes, Draw&& draw)
{
    const size_t n = strokes.size();
    // r × n can round up to n in float for a long list: the index stays inside.
    for (size_t i = 0; i < n; ++i)
    {
        const size_t k = std::min(size_t(draw() * float(n)), n - 1);
        if (k != i)
            std::swap(strokes[i], strokes[k]);
    }
}

// The texture at the given scale, at least one texel each way.
SxImageAlphaByte scaledTexture(const SxImageAlphaByte& texture, float scale)
{
    // Resizing changes the image it is given, so it works on a copy and the caller's texture keeps
    // its size.
    SxImageAlphaByte copy(texture);
    // The floor of 1 matters because the callers use both sizes as divisors of a modulo.
    resizeInPlace(copy, std::max(int(float(texture.width) * scale), 1), std::max(int(float(texture.height) * scale), 1),
                  ResampleMode::bilinear);
    return copy;
}
} // namespace

void shuffleStrokes(std::vector<SxStroke>& strokes, int seed)
{
    // The generator is shared: its other users continue from this seed and the draws made below.
    setRandomSeed(seed);
    shuffleWith(strokes, [] { return seededRandomFloat(); });
}

void shuffleStrokesUnseeded(std::vector<SxStroke>& strokes)
{
    shuffleWith(strokes, [] { return systemRandomFloat(); });
}

void colourStrokesFromImage(const SxImageRgbaBytes& image, std::vector<SxStroke>& strokes)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return;
    for (auto& stroke : strokes)
    {
        const auto& points = stroke.mLine.points;
        if (points.empty())
            continue;
        // Four or five points both give index 2, and a single point gives index 0.
        const SxPoint m = points[size_t(float(points.size()) * 0.5f)];
        // Clamped in float first: a point far outside must not overflow.
        const int x = int(std::clamp(m.x, 0.0f, float(image.width - 1)));
        const int y = int(std::clamp(m.y, 0.0f, float(image.height - 1)));
        stroke.mColor = SxArgbColor::fromWord(image.getPixel(x, y));
    }
}

void applyTextureToAlpha(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte& texture,
                         float scale, float amount, bool smooth)
{
    if (texture.width <= 0 || texture.height <= 0 || texture.pixels == nullptr)
        return;
    const SxImageAlphaByte tex = scaledTexture(texture, scale);
    // An amount of 0.25 gives c = 191; an amount of 1 gives 0, so no texel falls below it.
    const int c = int(255.0f - amount * 255.0f);
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    for (int j = 0; j < height; ++j)
    {
        const uint8_t* texRow = tex.getRow(j % tex.height);
        const uint8_t* in = source.getRow(j);
        uint8_t* out = destination.getRow(j);
        for (int i = 0; i < width; ++i)
        {
            const int t = texRow[i % tex.width];
            int f = 0;
            if (t >= c)
            {
                if (!smooth)
                    f = 255; // a hard threshold: every texel from c up keeps the alpha whole
                else if (255 - c != 0)
                    f = std::clamp(int(double(t - c) / double(255 - c) * 255.0), 0, 255);
            }
            // Alpha is the first of the four bytes.
            const size_t at = size_t(i) * 4;
            if (out != in)
                std::copy(in + at, in + at + 4, out + at);
            // Comes after the copy, which would otherwise put the unscaled alpha back. In place,
            // in[at] is still read before it is overwritten.
            out[at] = uint8_t(int(float(f) / 255.0f * float(in[at])));
        }
    }
}

void applyTextureToMask(SxImageAlphaByte& target, const SxImageAlphaByte& texture, float scale, float strength,
                        bool linear, float amount)
{
    if (texture.width <= 0 || texture.height <= 0 || texture.pixels == nullptr)
        return;
    const SxImageAlphaByte tex = scaledTexture(texture, scale);
    // g depends on the texel alone: one table instead of two power curves a pixel.
    float gain[256];
    for (int t = 0; t < 256; ++t)
    {
        int g;
        // Strength 0.25 turns texel 200 into g = 100. With amount 0.5 a mask value of 200 then
        // becomes 39.2 + 100, stored as 139. The other branch does not use strength.
        if (linear)
            g = int(std::clamp((strength + 0.25f) * float(t), 0.0f, 255.0f));
        else
            g = int(255.0f *
                    brightnessContrastValue(brightnessContrastValue(float(t) / 255.0f, -0.15f, 0.0f), 0.0f, 0.45f));
        gain[t] = float(g) / 255.0f;
    }
    for (int j = 0; j < target.height; ++j)
    {
        const uint8_t* texRow = tex.getRow(j % tex.height);
        uint8_t* row = target.getRow(j);
        for (int i = 0; i < target.width; ++i)
        {
            const float v = float(row[i]);
            // Truncated, not rounded; the clamp also covers gains outside 0..1 from the power
            // curve branch.
            row[i] =
                uint8_t(int(std::clamp(gain[texRow[i % tex.width]] * v * amount + (1.0f - amount) * v, 0.0f, 255.0f)));
        }
    }
}
