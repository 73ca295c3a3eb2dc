/*
 * Takes a median of the colour, subtracts two blurs into an edge image, and prepares the light and
 * heights for bump mapping. The two filters leave windowing and blurring to the algorithms helpers
 * and add the alpha copy, the subtraction and the stretching. setupBumpLight fills a BumpMapLight
 * whose heightTable can be handed to bumpHeightRow, which packs a row of samples into height
 * bytes. No state is kept between calls.
 */
#include "generators/WindowFilters.h"

#include "algorithms/MaskGrowing.h"
#include "algorithms/MedianFilters.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>

void medianFilterRgbaWindow(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    if (&source == &destination)
    {
        // The colour median keeps the destination's alpha, which here is the
        // source's own.
        medianFilterRgbChannels(source, destination, radius);
        return;
    }
    if (source.width != destination.width || source.height != destination.height || source.pixels == nullptr ||
        destination.pixels == nullptr)
        return;
    medianFilterRgbChannels(source, destination, radius);
    // The median leaves the destination's own alpha, the first of each four bytes, so the source's
    // is copied over it.
    const size_t pixels = source.byteCount() / 4;
    for (size_t i = 0; i < pixels; ++i)
        destination.pixels[i * 4] = source.pixels[i * 4];
}

void differenceOfGaussiansAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius)
{
    if (source.width != destination.width || source.height != destination.height || source.byteCount() == 0 ||
        source.pixels == nullptr || destination.pixels == nullptr)
        return;
    // Truncates, then clamps: radius 2.7 blurs with 2 and 4, radius 0.5 with 1 and 2. From radius
    // 20 on both are 20 and the difference is 0.
    auto blurRadius = [](float r) { return std::clamp(r > 0.0f ? int32_t(r) : 1, 1, 20); };
    // Each blur overwrites its image, so each gets its own, and the source stays readable.
    SxImageAlphaByte wide(source);
    SxImageAlphaByte narrow(source);
    gaussianBlurAlphaRle(wide, blurRadius(radius + 2.0f));
    gaussianBlurAlphaRle(narrow, blurRadius(radius));

    const size_t count = source.byteCount();
    int32_t strongest = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t d = std::max(0, int32_t(narrow.pixels[i]) - int32_t(wide.pixels[i]));
        destination.pixels[i] = uint8_t(d);
        strongest = std::max(strongest, d);
    }
    // Guards the division for a flat image. With a strongest difference of 40, a difference of 10
    // becomes 10 * 255 / 40 = 63.
    if (strongest > 0)
        // Whole-number scaling, so the strongest response is exactly 255.
        for (size_t i = 0; i < count; ++i)
            destination.pixels[i] = uint8_t(int32_t(destination.pixels[i]) * 255 / strongest);
}

void setupBumpLight(BumpMapLight& light, float azimuth, float elevation, float depth)
{
    const double pi = 3.14159265358979323846;
    const double a = double(azimuth) * pi / 180.0;
    const double e = double(elevation) * pi / 180.0;
    light.lightX = int32_t(std::cos(a) * std::cos(e) * 255.0);
    light.lightY = int32_t(std::sin(a) * std::cos(e) * 255.0);
    const int32_t lightZ = int32_t(std::sin(e) * 255.0);
    // A greater depth gives a smaller z: depth 1 gives 1530, depth 3 gives 510. The floor of 1
    // keeps the divisor from reaching 0.
    const int32_t nz = int32_t(1530.0f / std::max(depth, 1.0f));
    light.normalZSquared = nz * nz;
    light.normalZTimesLightZ = lightZ * nz;
    light.background = lightZ;
    light.compensation = std::sin(e);
    for (int i = 0; i < 256; ++i)
        light.heightTable[i] = uint8_t(i);
}

void bumpHeightRow(uint8_t* row, int32_t count, int32_t channels, bool hasAlpha, const uint8_t* heightTable)
{
    // Samples are at least one byte long, so reading stays ahead of writing.
    const uint8_t* in = row;
    if (channels < 3)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t v = in[0];
            if (hasAlpha)
            {
                // Level 200 under alpha 128 looks up 200 * 128 / 255 = 100.
                row[i] = heightTable[v * in[1] / 255];
                in += 2;
            }
            else
            {
                row[i] = heightTable[v];
                in += 1;
            }
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The weights add up to 1 and the .5 rounds to nearest; min keeps the index inside the
        // table.
        const int32_t level = std::min(255, int32_t(0.2126 * in[0] + 0.7152 * in[1] + 0.0722 * in[2] + 0.5));
        if (hasAlpha)
        {
            row[i] = heightTable[int32_t(level * in[3] / 255.0)];
            in += 4;
        }
        else
        {
            row[i] = heightTable[level];
            in += 3;
        }
    }
}
