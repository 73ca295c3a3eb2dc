/*
 * Reduces an image to a small palette fitted to its own histogram. The palette is seeded by median
 * cut, then improved by alternately assigning values to the nearest level on a gamma scale and
 * moving levels to the means of what they received. The result becomes lookup maps applied in
 * place. Between the two channel swaps pixels are in red, green, blue, alpha order, and both the
 * histogram and the remapping rely on alpha being byte 3.
 */
#include "algorithms/MedianCutPosterizer.h"

#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
double gammaOf(int32_t v)
{
    return std::pow(double(v) / 255.0, 2.2);
}

bool isLevel(const PaletteMarkerTable& palette, int32_t v)
{
    return palette[size_t(v)] == v;
}

PaletteLevelMap plainMap(const PaletteMarkerTable& palette)
{
    PaletteLevelMap map;
    nearestPaletteMap(palette, map, false);
    return map;
}

// Up to `count` levels from the weighted histogram of values 1..254: the
// range is cut at the weighted median of its heaviest part until there are
// `count` parts, and each part's level is the floor of its weighted mean.
void medianCutLevels(const std::array<double, 256>& histogram, int32_t count, PaletteMarkerTable& palette)
{
    struct Part
    {
        int32_t first, last;
        double weight;
    };
    auto weightOf = [&histogram](int32_t first, int32_t last)
    {
        double w = 0.0;
        for (int32_t v = first; v <= last; ++v)
            w += histogram[size_t(v)];
        return w;
    };
    std::vector<Part> parts;
    if (count > 0 && weightOf(1, 254) > 0.0)
        parts.push_back({1, 254, weightOf(1, 254)});
    while (int32_t(parts.size()) < count)
    {
        // The heaviest part that still holds two weighted values.
        Part* heaviest = nullptr;
        int32_t cut = 0;
        for (Part& part : parts)
        {
            // The median is the first value where the running weight reaches half. With weights 1,
            // 1 and 2 at 10, 20 and 30, half is 2, reached at 20: the cut gives 1..20 and 21..254,
            // with levels 15 and 30.
            double running = 0.0;
            int32_t median = part.first;
            for (int32_t v = part.first; v <= part.last; ++v)
            {
                running += histogram[size_t(v)];
                if (running >= part.weight / 2.0)
                {
                    median = v;
                    break;
                }
            }
            // Cut after the median when weight remains above it, else before it.
            int32_t split = weightOf(median + 1, part.last) > 0.0 ? median : median - 1;
            // A part whose weight sits on a single value has nothing on one side of the split and
            // cannot be cut.
            if (split < part.first || weightOf(part.first, split) <= 0.0 || weightOf(split + 1, part.last) <= 0.0)
                continue;
            if (heaviest == nullptr || part.weight > heaviest->weight)
                heaviest = &part, cut = split;
        }
        if (heaviest == nullptr)
            break;
        // The upper half is copied out before push_back, which may move the vector's storage and
        // leave heaviest dangling.
        const Part upper{cut + 1, heaviest->last, weightOf(cut + 1, heaviest->last)};
        heaviest->last = cut;
        heaviest->weight = weightOf(heaviest->first, cut);
        parts.push_back(upper);
    }
    for (const Part& part : parts)
    {
        double sum = 0.0;
        for (int32_t v = part.first; v <= part.last; ++v)
            sum += double(v) * histogram[size_t(v)];
        const int32_t level = int32_t(std::floor(sum / part.weight));
        palette[size_t(level)] = level;
    }
}
} // namespace

// lower and upper are the levels around v, renewed whenever v reaches a level. With only 0 and 255
// as levels, values up to 186 go to 0 without dither, as the gamma curve passes one half just
// after 186; with dither, values up to 212 do.
void nearestPaletteMap(const PaletteMarkerTable& palette, PaletteLevelMap& map, bool dither)
{
    const double k = dither ? 0.5 : 1.0;
    int32_t lower = 0, upper = 255;
    for (int32_t v = 0; v < 256; ++v)
    {
        if (isLevel(palette, v))
        {
            lower = v;
            for (int32_t next = v + 1; next < 256; ++next)
                if (isLevel(palette, next))
                {
                    upper = next;
                    break;
                }
        }
        const double g = gammaOf(v);
        map[size_t(v)] = gammaOf(upper) - g > k * (g - gammaOf(lower)) ? lower : upper;
    }
}

// Scans downwards, so the roles of lower and upper are mirrored. With levels 0 and 255, values
// from 155 up go to 255; from 155 to 212 the two dither maps therefore differ and the checkerboard
// mixes both levels.
void nearestPaletteMapUpper(const PaletteMarkerTable& palette, PaletteLevelMap& map)
{
    int32_t upper = 255, lower = 255;
    for (int32_t v = 255; v >= 0; --v)
    {
        if (isLevel(palette, v))
        {
            upper = v;
            for (int32_t next = v - 1; next >= 0; --next)
                if (isLevel(palette, next))
                {
                    lower = next;
                    break;
                }
        }
        const double g = gammaOf(v);
        map[size_t(v)] = 0.5 * (g - gammaOf(upper)) >= gammaOf(lower) - g ? upper : lower;
    }
}

// Values are grouped by gamma distance, but the mean is taken over plain byte values. What falls
// to 0 or 255 is left out because those two do not move, and a level that attracted no weight
// drops out.
void refinePaletteCentroids(const std::array<double, 256>& histogram, PaletteMarkerTable& palette)
{
    const PaletteLevelMap map = plainMap(palette);
    std::array<double, 256> weight{}, sum{};
    for (int32_t v = 0; v < 256; ++v)
    {
        const int32_t level = map[size_t(v)];
        if (level != 0 && level != 255)
        {
            weight[size_t(level)] += histogram[size_t(v)];
            sum[size_t(level)] += double(v) * histogram[size_t(v)];
        }
    }
    palette.fill(0);
    for (int32_t p = 1; p < 255; ++p)
        if (weight[size_t(p)] != 0.0)
        {
            const int32_t c = int32_t(std::floor(sum[size_t(p)] / weight[size_t(p)]));
            palette[size_t(c)] = c;
        }
    palette[0] = 0;
    palette[255] = 255;
}

void remapPosterized(SxImageRgbaBytes& pixels, const PaletteMarkerTable& palette, bool dither)
{
    PaletteLevelMap front, back;
    nearestPaletteMap(palette, front, dither);
    if (dither)
        nearestPaletteMapUpper(palette, back);
    else
        back = front;
    for (int32_t y = 0; y < pixels.height; ++y)
    {
        uint8_t* p = pixels.getRow(y);
        for (int32_t x = 0; x < pixels.width; ++x, p += 4)
        {
            const PaletteLevelMap& map = (x % 2) == (y % 2) ? back : front;
            if (map[p[3]] != 0)
                for (int c = 0; c < 4; ++c)
                    p[c] = uint8_t(map[p[c]]);
            else
                std::fill(p, p + 4, uint8_t(0));
        }
    }
}

void posterizeMedianCut(SxImageRgbaBytes& image, int32_t levels, bool dither)
{
    if (image.byteCount() == 0)
        return;
    levels = std::clamp(levels, 2, 255);
    swapToRgbaOrder(image);

    std::array<double, 256> histogram{};
    for (size_t i = 0; i < image.byteCount(); i += 4)
    {
        const uint8_t* p = image.pixels + i;
        // A fully transparent pixel ends as four zero bytes, so it counts four times at 0.
        // Elsewhere colour counts by alpha: at alpha 51 a colour byte adds 0.2, while the alpha
        // byte itself adds 1.
        if (p[3] == 0)
        {
            histogram[0] += 4.0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            histogram[p[c]] += double(p[3]) / 255.0;
        histogram[p[3]] += 1.0;
    }
    bool blackReserved = false;
    if (histogram[0] != 0.0 && levels > 2)
    {
        histogram[0] = 0.0;
        --levels;
        blackReserved = true;
    }
    if (histogram[255] != 0.0 && levels > 2)
        histogram[255] = 0.0;

    // 0 and 255 are levels after every pass; the rest of the count goes to
    // the median cut (black, when reserved, is outside the count).
    PaletteMarkerTable palette{};
    // Needed before the first refinement: without this marker, values above the highest cut level
    // would map down to it.
    palette[255] = 255;
    // Eight levels give six cut levels with or without reserved black, 7 - 1 or 8 - 2; 0 and 255
    // make up the rest.
    medianCutLevels(histogram, levels - (blackReserved ? 1 : 2), palette);

    double lastError = 65535.0;
    for (int pass = 0; pass < 100; ++pass)
    {
        refinePaletteCentroids(histogram, palette);
        const PaletteLevelMap map = plainMap(palette);
        double error = 0.0;
        for (int32_t v = 0; v < 256; ++v)
        {
            const double d = gammaOf(v) - gammaOf(map[size_t(v)]);
            error += d * d * histogram[size_t(v)];
        }
        // A pass that leaves the palette unchanged repeats the same arithmetic and gives exactly
        // the same error, so the exact comparison ends the loop.
        if (error == lastError)
            break;
        lastError = error;
    }

    remapPosterized(image, palette, dither);
    swapToArgbOrder(image);
}
