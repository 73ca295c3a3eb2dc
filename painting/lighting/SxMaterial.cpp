/*
 * Derives the highlight settings of a surface and turns its bump texture into heights. prepare
 * sets the working scale, map pointer and factor flag that textureHeight reads, so it must run
 * again when the map or the gloss changes. The map is only pointed to and must stay alive while
 * heights are read.
 */
#include "painting/lighting/SxMaterial.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <cmath>

void SxMaterial::prepare(const FloatGrayImage* map, bool flag)
{
    textureFactorFlag = flag ? 1 : 0;
    // A gloss of 1 gives a base of 0.25 and an exponent of 6.25; a gloss of 0 gives 0.9 and 81.
    const float exponentBase = (1.0f - (gloss * 0.65f + 0.2f)) + 0.1f;
    specularExponent = (exponentBase * 10.0f) * (exponentBase * 10.0f);
    specularScale = (1.0f - gloss * 0.75f) * 2.0f + 1.0f;
    heightMap = map;
    scale = map != nullptr ? float(std::max(map->width, map->height)) / 1024.0f : 1.0f;
}

float SxMaterial::textureHeight(float x, float y, float width, float height) const
{
    if (bumpTexture == nullptr || bumpTexture->width <= 0 || bumpTexture->height <= 0)
        return 0.0f;
    // x and y are this method's own copies, so the caller's position stays put.
    if (warpAmount != 0.0f && heightMap != nullptr)
        perspectiveDisplace(x, y, *heightMap, warpAmount);

    const float textureWidth = float(bumpTexture->width);
    const float textureHeightInPixels = float(bumpTexture->height);
    float u, v;
    if (tile)
    {
        // Dividing by scale keeps the pattern in proportion to the image. With offset 0, texture
        // scale 0.5 and width 256, x = 300 at scale 1 and x = 600 at scale 2 both give 600 mod 256
        // = 88.
        u = std::fmod((x + textureOffsetX) / textureScale / scale, textureWidth);
        v = std::fmod((y + textureOffsetY) / textureScale / scale, textureHeightInPixels);
    }
    else
    {
        u = textureWidth / width * x;
        v = textureHeightInPixels / height * y;
    }
    // A zero texture scale or image size gives no usable position.
    if (!std::isfinite(u) || !std::isfinite(v))
        return 0.0f;
    u = std::clamp(u, 0.0f, textureWidth - 1.0f);
    v = std::clamp(v, 0.0f, textureHeightInPixels - 1.0f);
    const float sample = float(sampleAt(*bumpTexture, u, v, ResampleMode::bilinear));
    const float factor = textureFactorFlag != 0 ? 1.0f : 1.35f;
    // A sample of 200 at depth 0.3 gives 0.18 with the flag set and 0.243 with it clear.
    return factor * 0.03f * sample * textureDepth * 0.1f;
}

void perspectiveDisplace(float& x, float& y, const FloatGrayImage& heightMap, float amount)
{
    const int w = heightMap.width;
    const int h = heightMap.height;
    if (w <= 0 || h <= 0 || heightMap.pixels == nullptr)
        return;
    const float cx = float(double(w) * 0.5);
    const float cy = float(double(h) * 0.5);
    // Clamped as floats first, so that no position is too large for an int.
    const int column = int(std::clamp(x, 0.0f, float(w - 1)));
    const int row = int(std::clamp(y, 0.0f, float(h - 1)));
    const float value = heightMap.pixels[size_t(row) * size_t(w) + size_t(column)];

    // With w = 200, x = 150, a height of 0.5 and an amount of 0.4, the shift is 0.5 * 0.5 * 2.75 *
    // 0.4 = 0.275 towards the centre at 100.
    float nx = x - (x - cx) / cx * value * 2.75f * amount;
    float ny = y - (y - cy) / cy * value * 2.75f * amount;
    if (nx < 0.0f)
        nx = 0.0f;
    else if (nx >= float(w))
        nx = float(w - 1);
    if (ny < 0.0f)
        ny = 0.0f;
    else if (ny >= float(h))
        ny = float(h - 1);
    x = nx;
    y = ny;
}
