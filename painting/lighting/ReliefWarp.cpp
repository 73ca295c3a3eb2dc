/*
 * Redraws an image by fetching each pixel from a displaced position in an unchanged copy, the
 * displacement being read from a height map. The banded form splits the rows through runRowBands,
 * and its workers and the calling thread all end in perspectiveWarpRows, which displaces a
 * position, samples the copy there and stores the result. Bands share the copy and the map for
 * reading and write separate rows, so they need no lock. Pixel coordinates index the map directly,
 * with no rescaling between the two sizes.
 */
#include "painting/lighting/ReliefWarp.h"

#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"
#include "painting/lighting/RowBands.h"
#include "painting/lighting/SxMaterial.h"

#include <algorithm>

namespace
{
// The position is clamped to the target's size, not the source's, so both images must have the
// same dimensions.
void sampleInto(const SxImageRgbaBytes& source, SxImageRgbaBytes& image, int x, int y, float sx, float sy)
{
    sx = std::clamp(sx, 0.0f, float(image.width - 1));
    sy = std::clamp(sy, 0.0f, float(image.height - 1));
    ColourWord::store(image.getRow(y) + size_t(x) * 4, sampleAt(source, sx, sy, ResampleMode::bilinear));
}

bool usable(const SxImageRgbaBytes& image, const FloatGrayImage& heightMap)
{
    return image.width > 0 && image.height > 0 && heightMap.pixels != nullptr && heightMap.width > 0 &&
           heightMap.height > 0;
}
} // namespace

void perspectiveDisplaceTowards(float& x, float& y, SxPoint centre, const FloatGrayImage& heightMap, float amount)
{
    const int W = heightMap.width, H = heightMap.height;
    if (W <= 0 || H <= 0 || heightMap.pixels == nullptr)
        return;
    // Offset from the centre in half-map units. With W = 100, centre 50 and x = 75 it is 0.5; a
    // height of 1 and an amount of 4 then move x by 0.5 * 2.75 * 4 = 5.5, to 69.5.
    const float dx = (x - centre.x) / (float(W) * 0.5f);
    const float dy = (y - centre.y) / (float(H) * 0.5f);
    // Clamped as floats first, so that no position is too large for an int.
    const int column = int(std::clamp(x, 0.0f, float(W - 1)));
    const int row = int(std::clamp(y, 0.0f, float(H - 1)));
    const float h = heightMap.pixels[size_t(row) * size_t(W) + size_t(column)];
    float nx = x - dx * h * 2.75f * amount;
    float ny = y - dy * h * 2.75f * amount;
    // Only values of W or more are pulled back, so 99.6 stays as it is for W = 100; sampleInto
    // does the final clamp.
    if (nx < 0.0f)
        nx = 0.0f;
    else if (nx >= float(W))
        nx = float(W - 1);
    if (ny < 0.0f)
        ny = 0.0f;
    else if (ny >= float(H))
        ny = float(H - 1);
    x = nx;
    y = ny;
}

void perspectiveWarp(SxImageRgbaBytes& image, const FloatGrayImage& heightMap, const SxMaterial& material)
{
    if (!usable(image, heightMap))
        return;
    // Sampling the image while overwriting it would fetch pixels that have already been moved.
    const SxImageRgbaBytes copy(image);
    const float amount = material.warpAmount * material.scale;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            float sx = float(x), sy = float(y);
            perspectiveDisplace(sx, sy, heightMap, amount);
            sampleInto(copy, image, x, y, sx, sy);
        }
}

void perspectiveWarpRows(const SxImageRgbaBytes& source, SxImageRgbaBytes& image, const FloatGrayImage& heightMap,
                         const SxMaterial& material, SxPoint centre, const PixelBox& box)
{
    if (!usable(image, heightMap) || source.width != image.width || source.height != image.height)
        return;
    const float amount = material.warpAmount * float(std::max(image.width, image.height)) / 1024.0f;
    // The loops include both ends, so a box wholly outside the image gives left > right or top >
    // bottom and draws nothing.
    const int left = std::max(int(box.left), 0), right = std::min(int(box.right), image.width - 1);
    const int top = std::max(int(box.top), 0), bottom = std::min(int(box.bottom), image.height - 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            float sx = float(x), sy = float(y);
            perspectiveDisplaceTowards(sx, sy, centre, heightMap, amount);
            sampleInto(source, image, x, y, sx, sy);
        }
}

void perspectiveWarpBanded(SxImageRgbaBytes& image, const FloatGrayImage& heightMap, const SxMaterial& material,
                           SxPoint centre)
{
    if (!usable(image, heightMap))
        return;
    // The workers hold references to this local copy, which is sound because runRowBands returns
    // only after waiting for them.
    const SxImageRgbaBytes copy(image);
    const float right = float(image.width - 1);
    runRowBands(
        image.height,
        [&](const RowBand& band)
        {
            return std::make_unique<PerspectiveThread>(copy, image, heightMap, material, centre,
                                                       PixelBox(0.0f, float(band.top), right, float(band.bottom)));
        },
        [&](const RowBand& band)
        {
            perspectiveWarpRows(copy, image, heightMap, material, centre,
                                PixelBox(0.0f, float(band.top), right, float(band.bottom)));
        });
}

PerspectiveThread::PerspectiveThread(const SxImageRgbaBytes& src, SxImageRgbaBytes& img, const FloatGrayImage& map,
                                     const SxMaterial& mat, SxPoint c, const PixelBox& b)
    : juce::Thread("PerspectiveThread"), source(src), image(img), heightMap(map), material(mat), centre(c), box(b)
{
}

PerspectiveThread::~PerspectiveThread()
{
    // Waits without a time-out, here rather than in the base class, because run() still uses this
    // object's members.
    stopThread(-1);
}

void PerspectiveThread::run()
{
    perspectiveWarpRows(source, image, heightMap, material, centre, box);
}
