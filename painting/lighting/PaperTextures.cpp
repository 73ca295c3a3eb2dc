/*
 * Gives a photo a paper or paint surface in one sequence: pick two textures and a weight from the
 * seed, load both, bring them to the photo's size, invert and blend them, then let shadeMap light
 * the photo with the result. The emboss functions differ in how they fit the textures, whether the
 * photo's own tones join in, and how depth is scaled. Loading comes before any change to the
 * photo, so a failed load can simply return. The watercolour fills use neither seed nor light.
 */
#include "painting/lighting/PaperTextures.h"

#include "algorithms/BoxBlurs.h"
#include "algorithms/BrightnessContrast.h"
#include "imaging/ContentPack.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxRandom.h"
#include "painting/lighting/ShadeMap.h"
#include "platform/ProblemLog.h"

#include <algorithm>

namespace
{
constexpr const char* watercolourPack = "General_Duderovuvud_Content";

struct TextureChoice
{
    int first = 1;
    int second = 1;
    float weight = 0.0f;
};

TextureChoice chooseTextures(int seed)
{
    // Seeding first makes the draws below repeatable; their order is part of the result.
    setRandomSeed(seed);
    TextureChoice choice;
    // A draw of 0.6 gives 3.4 and so texture 3; draws from 0 to just below 1 cover 1 to 4.
    choice.first = int(seededRandomFloat() * 4.0f + 1.0f);
    choice.second = int(seededRandomFloat() * 4.0f + 1.0f);
    // Redrawn once, so the two can still be equal. The extra draw also shifts which value becomes
    // the weight.
    if (choice.second == choice.first)
        choice.second = int(seededRandomFloat() * 4.0f + 1.0f);
    choice.weight = seededRandomFloat();
    return choice;
}

SxRef<SxImageAlphaByte> loadTexture(const juce::String& pack, const juce::String& name)
{
    auto texture = loadContentPackAlphaImage(pack, name);
    if (!texture || texture->width <= 0 || texture->height <= 0)
    {
        logProblem("Paper textures", "texture missing from the content pack: " + pack + " / " + name);
        return nullptr;
    }
    return texture;
}

// Both textures of the choice, or nothing when either is missing.
bool loadPair(const juce::String& pack, const juce::String& prefix, const TextureChoice& choice,
              SxRef<SxImageAlphaByte>& a, SxRef<SxImageAlphaByte>& b)
{
    // Both loads run even when the first fails, so each missing texture gets its own log entry.
    a = loadTexture(pack, prefix + juce::String(choice.first));
    b = loadTexture(pack, prefix + juce::String(choice.second));
    return a && b;
}

constexpr float lightAzimuth = -45.0f;
constexpr float lightElevation = 55.0f;
} // namespace

SxRef<SxImageAlphaByte> fitTextureCropped(const SxImageAlphaByte& texture, int width, int height, float textureScale)
{
    auto fitted = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(width, height));
    // Boxes include their last pixel, hence the - 1 below: a texture 1000 wide at scale 0.5 is
    // read from 0 to 499. Larger scales are held at 1 because the texture has no more to read.
    const float f = std::min(1.0f, textureScale);
    resampleFrom(*fitted, texture,
                 PixelBox(0.0f, 0.0f, float(texture.width) * f - 1.0f, float(texture.height) * f - 1.0f),
                 PixelBox(0.0f, 0.0f, float(width - 1), float(height - 1)), ResampleMode::automatic);
    fitted->invert();
    return fitted;
}

void embossPaperTexture(SxImageRgbaBytes& photo, int seed, float depth, const juce::String& packName,
                        const juce::String& prefix, float textureScale)
{
    const int W = photo.width, H = photo.height;
    if (W <= 0 || H <= 0)
        return;
    const TextureChoice choice = chooseTextures(seed);
    SxRef<SxImageAlphaByte> first, second;
    if (!loadPair(packName, prefix, choice, first, second))
        return;
    auto a = fitTextureCropped(*first, W, H, textureScale);
    const auto b = fitTextureCropped(*second, W, H, textureScale);
    blendAlphaImages(*a, *b, choice.weight);
    // The constant keeps some relief at depth 0: the strength is 10 there and 32.5 at depth 0.5.
    shadeMap(photo, *a, nullptr, 1.0f, lightAzimuth, lightElevation, depth * 45.0f + 10.0f, 0.0f, 0.0f, nullptr);
}

void embossGouacheTexture(SxImageRgbaBytes& photo, int seed, float depth, float depthScale,
                          const juce::String& packName, bool lightMix, float textureScale)
{
    const int W = photo.width, H = photo.height;
    if (W <= 0 || H <= 0)
        return;
    const TextureChoice choice = chooseTextures(seed);
    SxRef<SxImageAlphaByte> first, second;
    if (!loadPair(packName, "Gouche", choice, first, second))
        return;

    SxImageAlphaByte shading(W, H);
    for (int y = 0; y < H; ++y)
    {
        const uint8_t* p = photo.getRow(y);
        uint8_t* s = shading.getRow(y);
        // Bytes 1 to 3 hold the colour, and dark paint gives high values: 200, 100 and 60 average
        // 120 and become 135. This is taken before shadeMap changes the photo.
        for (int x = 0; x < W; ++x)
            s[x] = uint8_t(255 - (int(p[x * 4 + 1]) + p[x * 4 + 2] + p[x * 4 + 3]) / 3);
    }
    // The last argument follows the longer side, 0.8 at 1024 pixels and 1.6 at 2048, so the effect
    // keeps its proportion to the photo.
    sharpenAlphaBox(shading, shading, 2.2f, float(std::max(W, H)) * (1.0f / 1024.0f) * 0.8f);

    auto a = fitTextureCropped(*first, W, H, textureScale);
    const auto b = fitTextureCropped(*second, W, H, textureScale);
    blendAlphaImages(*a, *b, choice.weight);
    blendAlphaImages(shading, *a, lightMix ? 0.35f : 0.65f);
    // depthScale multiplies the constant 15 as well, so a scale of 0 removes the whole strength;
    // depth 0.5 at scale 1 gives 37.5.
    shadeMap(photo, shading, nullptr, 1.0f, lightAzimuth, lightElevation, (depth * 45.0f + 15.0f) * depthScale, 0.0f,
             0.35f, nullptr);
}

void embossRealismTexture(SxImageRgbaBytes& photo, int seed, float depth, float depthScale,
                          const juce::String& packName)
{
    const int W = photo.width, H = photo.height;
    if (W <= 0 || H <= 0)
        return;
    const TextureChoice choice = chooseTextures(seed);
    SxRef<SxImageAlphaByte> first, second;
    if (!loadPair(packName, "Realism-", choice, first, second))
        return;
    for (auto* texture : {first.get(), second.get()})
    {
        // Both textures must have the photo's size before they are blended; their own proportions
        // are not kept.
        resizeInPlace(*texture, W, H, ResampleMode::bilinear);
        texture->invert();
    }
    blendAlphaImages(*first, *second, choice.weight);
    // There is no constant part here, so depth 0 gives strength 0.
    shadeMap(photo, *first, nullptr, 1.0f, lightAzimuth, lightElevation, depth * 50.0f * depthScale, 0.0f, 0.35f,
             nullptr);
}

void fillWatercolourNoise(SxImageAlphaByte& target, float factor)
{
    const auto texture = loadTexture(watercolourPack, "GenNoise_t");
    // Without the texture the target keeps its previous content.
    if (!texture)
        return;
    fillTiledFrom(target, *texture, factor * 0.25f, juce::Point<float>(0.0f, 0.0f));
}

void fillWatercolourGrain(SxImageAlphaByte& target, int tileOffset, float factor)
{
    const auto texture = loadTexture(watercolourPack, "GrainF_t");
    if (!texture)
        return;
    // The start is a whole number of texture sizes: tileOffset 3 with a 256 x 128 texture gives
    // (768, 384).
    fillTiledFrom(
        target, *texture, factor * 0.22f,
        juce::Point<float>(float(tileOffset) * float(texture->width), float(tileOffset) * float(texture->height)));
}
