/*
 * Splits a mask into an outer shape and an inner part, paints the first in a solid colour and lays
 * the source over it through the second. renderBevel derives both shapes by growing and shrinking
 * the mask with the edge profiles defined here, whose noise makes the torn edges. The same two
 * shapes then give the border mask, the relief for the lit style and the final mask. The steps
 * depend on their order: the mask is the input of the shapes and is overwritten last, and the
 * border mask is ready before the shading receives it.
 */
#include "painting/lighting/BevelRenderer.h"

#include "algorithms/BoxBlurs.h"
#include "algorithms/MaskGrowing.h"
#include "generators/AlphaMaskScreen.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "imaging/ContentPack.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "painting/lighting/SxMaterial.h"
#include "painting/lighting/SxShading.h"
#include "platform/ProblemLog.h"

#include <algorithm>
#include <cstring>

float SxBevelStraight::profileValue(float value, float, float, float)
{
    return value > 0.0f ? 1.0f : 0.0f;
}

// Roughness stretches the noise: at x = 600, scale 2 and roughness 5, e is 60 and the coordinate
// is 600 / 2 / 60 + 100 = 105. Roughness and scale must not be zero; the member starts at 0, so it
// has to be set before the profile is used.
float SxBevelRipInside::noiseAt(float x, float y, float scale) const
{
    const float e = roughness * 12.0f;
    return noise.noise2D(x / scale / e + 100.0f, y / scale / e + 100.0f);
}

float SxBevelRipInside::profileValue(float value, float x, float y, float scale)
{
    // Full and empty values skip the noise, so tearing happens just within the feathered edge and
    // never makes holes inside the shape.
    if (value >= 1.0f)
        return 1.0f;
    if (value <= 0.0f)
        return 0.0f;
    return value > noiseAt(x, y, scale) ? 1.0f : 0.0f;
}

float SxBevelRipOutside::profileValue(float value, float x, float y, float scale)
{
    if (value >= 1.0f)
        return 1.0f;
    if (value <= 0.0f)
        return 0.0f;
    return value < noiseAt(x, y, scale) ? 0.0f : 1.0f;
}

void copyAlphaToFloatImage(FloatGrayImage& floatImage, const SxImageAlphaByte& alphaImage)
{
    if (floatImage.pixels == nullptr || alphaImage.pixels == nullptr)
        return;
    // Only the area both images hold is written.
    const int w = std::min(floatImage.width, alphaImage.width), h = std::min(floatImage.height, alphaImage.height);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* in = alphaImage.getRow(y);
        float* out = floatImage.pixels + size_t(y) * size_t(floatImage.width);
        for (int x = 0; x < w; ++x)
            out[x] = float(in[x]) / 255.0f;
    }
}

namespace
{
SxRef<SxImageAlphaByte> blank(int w, int h)
{
    return SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
}

SxRef<SxImageAlphaByte> copyOf(const SxImageAlphaByte& image)
{
    return SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(image));
}

// The radius is cut to whole pixels, so 9.9 is passed on as 9. The input stays unchanged.
SxRef<SxImageAlphaByte> grownOrShrunk(const SxImageAlphaByte& input, float radius, bool grow, SxBevelCallback* profile)
{
    auto out = blank(input.width, input.height);
    growShrinkMask(input, *out, int32_t(radius), grow, profile);
    return out;
}

// Works out as base × f × A / 16: base 1.5, f 1 and A 3 give 0.28125, so wider borders get broader
// tears.
float ripRoughness(float base, float f, float A)
{
    return float((double(base) * double(f) * (double(A) / 20.0)) / 20.0 * 25.0);
}
} // namespace

void renderBevel(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, SxImageAlphaByte& mask,
                 FloatGrayImage& heightMap, SxImageAlphaByte* outMask, float size, float roughness, SxArgbColor colour,
                 int seed, int style, float heightFactor, float scale, bool textureFactorFlag, SxShading* shading)
{
    const int W = mask.width, H = mask.height;
    // Checked before anything is written, because the loops below index every image by W and H.
    if (W <= 0 || H <= 0 || destination.width != W || destination.height != H || source.width < W ||
        source.height < H || heightMap.pixels == nullptr || heightMap.width != W || heightMap.height != H ||
        (outMask != nullptr && (outMask->width != W || outMask->height != H)))
        return;

    // Cleared for every style, as only style 0 writes heights later.
    std::fill(heightMap.pixels, heightMap.pixels + size_t(W) * size_t(H), 0.0f);
    for (int y = 0; y < H; ++y)
    {
        const uint8_t* s = source.getRow(y);
        uint8_t* m = mask.getRow(y);
        for (int x = 0; x < W; ++x)
        {
            // Limits the mask to what the source shows, as a rounded mask × alpha / 255 with alpha
            // in byte 0: 128 × 128 gives 64. The result replaces the mask and feeds every shape
            // below.
            const uint32_t p = uint32_t(s[x * 4]) * m[x];
            m[x] = uint8_t((p + 128 + ((p + 128) >> 8)) >> 8);
        }
    }

    const float f = scale;
    // o is the whole shape with its border and u the inner part. Each case must set both, since
    // the loops below use them unchecked.
    SxRef<SxImageAlphaByte> o, u;
    float A = 0.0f;
    SxBevelStraight straight;
    SxBevelRipOutside ripOutside;
    SxBevelRipInside ripInside;
    ripOutside.noise.init(200);
    // Different seeds keep the two torn edges from following each other, while the same seed
    // repeats the same tears.
    ripOutside.noise.setSeed(seed + 2);
    ripInside.noise.init(200);
    ripInside.noise.setSeed(seed);

    switch (style)
    {
    case 0:
    {
        // Size 0.5 at scale 1 gives A = 16.5: base grows by 8, then o shrinks from it by 16 and u
        // by 24, so the inner part lies deeper.
        A = (size * 0.9f + 0.1f) * 30.0f;
        const auto base = grownOrShrunk(mask, f * A * 0.5f, true, &straight);
        const float R = ripRoughness(roughness * 3.0f + 1.5f, f, A);
        ripOutside.roughness = R;
        ripInside.roughness = R;
        o = grownOrShrunk(*base, f * A, false, &ripOutside);
        // The profiles return only 0 or 1; blurring afterwards softens those steps.
        gpuGaussianBlurAlpha(*o, f * 1.25f);
        u = grownOrShrunk(*base, A * 1.5f * f, false, &ripInside);
        gpuGaussianBlurAlpha(*u, f);
        break;
    }
    case 1:
        // Size 0.5 gives A = 10. The outer shape is the mask itself, so the border is taken from
        // its inside.
        A = (size * 0.8f + 0.2f) * 10.0f + 4.0f;
        o = copyOf(mask);
        u = grownOrShrunk(mask, f * A, false, &straight);
        break;
    case 2:
        // Both shapes shrink by the same radius; the border comes from the differing roughness and
        // seeds of the two profiles.
        A = (size * 0.8f + 0.2f) * 6.0f + 2.0f;
        ripOutside.roughness = ripRoughness(roughness * 4.0f + 4.0f, f, A);
        o = grownOrShrunk(mask, f * A, false, &ripOutside);
        gpuGaussianBlurAlpha(*o, f * 0.75f);
        ripInside.roughness = ripRoughness(roughness * 6.0f + 4.0f, f, A);
        u = grownOrShrunk(mask, f * A, false, &ripInside);
        gpuGaussianBlurAlpha(*u, f * 0.75f);
        break;
    case 3:
        o = copyOf(mask);
        u = copyOf(mask);
        break;
    default:
        o = blank(W, H);
        u = blank(W, H);
        break;
    }

    // Held until the function ends, because the material below stores just a bare pointer to it. A
    // missing texture is logged and the rendering goes on with null.
    const auto newsprint = loadContentPackAlphaImage("Generic_Shared_Content", "Newsprint_t");
    if (!newsprint)
        logProblem("Bevel", "texture missing from the content pack: Generic_Shared_Content / Newsprint_t");

    // A copy whose alpha is replaced for each pixel by the outer shape, so the alpha of the given
    // colour has no effect.
    SxArgbColor band = colour;
    for (int y = 0; y < H; ++y)
    {
        uint8_t* d = destination.getRow(y);
        const uint8_t* s = source.getRow(y);
        const uint8_t* orow = o->getRow(y);
        const uint8_t* urow = u->getRow(y);
        for (int x = 0; x < W; ++x)
        {
            uint8_t* pixel = d + size_t(x) * 4;
            // Copied before the destination pixel is written, so this loop also works when source
            // and destination are one image.
            uint8_t inner[4] = {s[x * 4], s[x * 4 + 1], s[x * 4 + 2], s[x * 4 + 3]};
            inner[0] = uint8_t(float(urow[x]) / 255.0f * float(inner[0]));
            // Without a border the pixel is replaced, not blended: whatever the destination held
            // is lost, even where the alpha is 0.
            if (style == 3)
            {
                std::memcpy(pixel, inner, 4);
                continue;
            }
            // The colour goes down first across the whole outer shape, so the soft edge of the
            // inner part blends into the border and not into the background.
            if (orow[x] > 0)
            {
                band.alpha = orow[x];
                blendColourOver(pixel, band.toWord());
            }
            if (urow[x] > 0)
                blendColourOver(pixel, ColourWord::load(inner));
        }
    }

    if (outMask != nullptr)
        for (int y = 0; y < H; ++y)
        {
            uint8_t* out = outMask->getRow(y);
            const uint8_t* orow = o->getRow(y);
            const uint8_t* urow = u->getRow(y);
            // Torn edges can cross, leaving u above o: 100 − 180 is held at 0 instead of wrapping
            // around to 176.
            for (int x = 0; x < W; ++x)
                out[x] = uint8_t(std::max(0, int(orow[x]) - int(urow[x])));
        }

    if (style == 0)
    {
        // No profile is passed here, so the edge is not cut hard and can serve as the slope of the
        // relief; the blur then evens it out.
        auto ramp = grownOrShrunk(*o, A, false, nullptr);
        boxBlurAlpha(*ramp, *ramp, f * 3.0f);
        copyAlphaToFloatImage(heightMap, *ramp);
        // The copied heights lie in 0..1, so heightFactor sets the peak of the relief. This
        // happens even without a shading set-up.
        for (size_t i = 0; i < size_t(W) * size_t(H); ++i)
            if (heightMap.pixels[i] > 0.0f)
                heightMap.pixels[i] *= heightFactor;
        if (shading != nullptr)
        {
            SxMaterial material;
            material.textureDepth = 0.05f;
            material.bumpTexture = newsprint.get();
            material.tile = true;
            material.textureScale = 0.35f;
            material.colourImage = nullptr;
            material.colourImageMix = 0.0f;
            material.warpAmount = 0.0f;
            material.prepare(&heightMap, textureFactorFlag);
            material.scale = f;
            shading->prepare(destination, true);
            // Inversely proportional to the scale: f = 2 with a reliefScale of 1 gives 0.1.
            // Neither may be zero.
            shading->normalZFactor = 0.2f / f / shading->reliefScale;
            // The destination is both the image being lit and the one written to.
            shading->illuminate(&destination, destination, outMask, heightMap, material, 1.0f, nullptr);
        }
    }

    // Left to the end because the shapes above are made from the old mask values.
    mask.copyPixelsFrom(*o);
    screenAlphaMask(mask, *u);
}
