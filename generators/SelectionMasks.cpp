/*
 * Builds alpha masks from pixel colours, connected regions and polygons. The colour tests walk
 * image and mask with one running index and so rely on equal sizes. The region functions share
 * seedFill and differ in the two callbacks that test and mark a pixel; marking a pixel makes its
 * next test fail, which is what lets a fill end. findRegions scans for seeds and has
 * labelRegionFrom mark each region, and isolateFewRegions runs that search on a copy, touching the
 * caller's mask only on success.
 */
#include "generators/SelectionMasks.h"

#include "algorithms/ColourSpaces.h"
#include "algorithms/HsvHsl.h"
#include "algorithms/MedianFilters.h"
#include "generators/ToneCurves.h"
#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// rgbToHsv replaces its arguments, so afterwards r holds the hue and g the saturation. The pixel's
// bytes are alpha, red, green, blue.
int32_t hueOf(const uint8_t* pixel, int32_t* saturation = nullptr)
{
    int r = pixel[1], g = pixel[2], b = pixel[3];
    rgbToHsv(r, g, b);
    if (saturation != nullptr)
        *saturation = g;
    return r;
}

// Lays the word out in pixel byte order, so that listed colours and image pixels go through the
// same conversion and their hues can be compared.
int32_t hueOfWord(uint32_t colour)
{
    const uint8_t bytes[4] = {ColourWord::alpha(colour), ColourWord::red(colour), ColourWord::green(colour),
                              ColourWord::blue(colour)};
    return hueOf(bytes);
}

struct Lab
{
    float l, a, b;
};

Lab labOfWord(uint32_t colour)
{
    float record[4];
    pixelToLab(colour, record);
    return {record[1], record[2], record[3]};
}

// One target within reach is enough. The comparison is strict: differences of 3, 4 and 0 make a
// distance of 5, which a limit of 5 refuses, and a limit of 0 refuses even an equal colour.
bool withinLabLimit(const Lab& pixel, const std::vector<Lab>& targets, float limit)
{
    for (const Lab& t : targets)
    {
        const float dl = pixel.l - t.l, da = pixel.a - t.a, db = pixel.b - t.b;
        if (limit > std::sqrt(dl * dl + da * da + db * db))
            return true;
    }
    return false;
}

// The scanline seed fill that the region grow and the two region fills
// share. accept(x, y) says whether a pixel may be taken, take(x, y) takes
// it. Each round pops a point, takes the run to its right (the point
// included) and then the run to its left, and pushes the first pixel of each
// run of acceptable pixels above and below what it took. The box collects
// the rows popped and the columns taken, starting from the seed.
struct SeedFillResult
{
    // Becomes false when the round limit left points waiting on the stack.
    bool complete = true;
    int32_t left, top, right, bottom;
};

// After take(x, y), accept(x, y) must be false. Otherwise the rows would keep pushing each other's
// pixels until maxRounds ends the fill.
template <typename Accept, typename Take>
SeedFillResult seedFill(int32_t width, int32_t height, int32_t seedX, int32_t seedY, int64_t maxRounds, Accept accept,
                        Take take)
{
    SeedFillResult result;
    result.left = result.right = seedX;
    result.top = result.bottom = seedY;
    std::vector<std::pair<int32_t, int32_t>> stack;
    stack.emplace_back(seedX, seedY);
    int64_t rounds = 0;

    auto takeIfAcceptable = [&](int32_t x, int32_t y)
    {
        if (!accept(x, y))
            return false;
        take(x, y);
        return true;
    };
    // inRun remembers whether the previous pixel of the neighbouring row was acceptable. With 3,
    // 4, 5 and 8 acceptable only 3 and 8 are pushed; the pixels between are taken when 3 is
    // popped.
    auto look = [&](int32_t x, int32_t y, bool& inRun)
    {
        if (accept(x, y))
        {
            if (!inRun)
                stack.emplace_back(x, y);
            inRun = true;
        }
        else
        {
            inRun = false;
        }
    };

    while (!stack.empty() && rounds < maxRounds)
    {
        ++rounds;
        const auto [x0, y] = stack.back();
        stack.pop_back();
        result.top = std::min(result.top, y);
        result.bottom = std::max(result.bottom, y);
        // Only the seed can lie outside, as look is called with coordinates inside the image. Such
        // a fill takes nothing and ends as complete, its box being the seed point.
        if (x0 < 0 || x0 >= width || y < 0 || y >= height)
            continue;

        bool above = false, below = false;
        for (int32_t x = x0; x < width && takeIfAcceptable(x, y); ++x)
        {
            result.right = std::max(result.right, x);
            if (y > 0)
                look(x, y - 1, above);
            if (y < height - 1)
                look(x, y + 1, below);
        }
        if (x0 > 0)
        {
            // The flags still describe the right end of the walk, so the walk to the left starts
            // afresh. A neighbouring run that spans x0 can thus be pushed twice; the second pop
            // finds it taken and costs one round.
            above = below = false;
            for (int32_t x = x0 - 1; x >= 0 && takeIfAcceptable(x, y); --x)
            {
                result.left = std::min(result.left, x);
                if (y > 0)
                    look(x, y - 1, above);
                if (y < height - 1)
                    look(x, y + 1, below);
            }
        }
    }
    result.complete = stack.empty();
    return result;
}

// Used by floodFillRegion alone; the other two fills scale their limit with the image.
constexpr int64_t regionGrowRoundLimit = 99999;

PixelBox boxOf(const SeedFillResult& r)
{
    return PixelBox(float(r.left), float(r.top), float(r.right), float(r.bottom));
}
} // namespace

void colourKeyMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, uint32_t key, int32_t tolerance,
                   uint8_t value)
{
    const int32_t kr = ColourWord::red(key), kg = ColourWord::green(key), kb = ColourWord::blue(key);
    for (size_t i = 0, n = mask.byteCount(); i < n; ++i)
    {
        const uint8_t* p = image.pixels + i * 4;
        // The largest channel difference decides, and alpha is ignored. A pixel differing by 5, 2
        // and 0 has d = 5: tolerance 6 selects it, tolerance 5 does not, and tolerance 0 selects
        // nothing.
        const int32_t d = std::max({std::abs(p[1] - kr), std::abs(p[2] - kg), std::abs(p[3] - kb)});
        mask.pixels[i] = d < tolerance ? value : uint8_t(255 - value);
    }
}

void hueRangeMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, float hue, float tolerance, int32_t /*unused*/,
                  uint8_t value)
{
    for (size_t i = 0, n = mask.byteCount(); i < n; ++i)
    {
        int32_t saturation = 0;
        const float d = float(hueOf(image.pixels + i * 4, &saturation)) - hue;
        // The two shifted tests handle the wrap at 360 degrees. A pixel hue of 10 against 350
        // gives d = -340, and d + 360 = 20 is the true distance.
        const bool near =
            std::abs(d) < tolerance || std::abs(d - 360.0f) < tolerance || std::abs(d + 360.0f) < tolerance;
        if (near && saturation > 50)
            mask.pixels[i] = value;
    }
}

void labDistanceMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours, float limit)
{
    std::vector<Lab> targets;
    for (uint32_t c : colours)
        targets.push_back(labOfWord(c));
    // Without targets no pixel could match, so the costly conversion of the whole image is skipped
    // and the mask stays as it was.
    if (targets.empty())
        return;
    for (size_t i = 0, n = mask.byteCount(); i < n; ++i)
        if (withinLabLimit(labOfWord(ColourWord::load(image.pixels + i * 4)), targets, limit))
            mask.pixels[i] = 255;
}

void labDistanceMaskFromLab(const SxImageRgbaFloat& lab, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                            float limit)
{
    std::vector<Lab> targets;
    for (uint32_t c : colours)
        targets.push_back(labOfWord(c));
    if (targets.empty())
        return;
    for (size_t i = 0, n = mask.byteCount(); i < n; ++i)
    {
        // Slot 0 is alpha and takes no part. The other three are compared directly with
        // pixelToLab's output, so the image must use the same scale.
        const float* p = lab.pixels + i * 4;
        if (withinLabLimit({p[1], p[2], p[3]}, targets, limit))
            mask.pixels[i] = 255;
    }
}

void hueListMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                 int32_t tolerance, int32_t brightnessLimit, uint8_t value)
{
    std::vector<int32_t> hues;
    for (uint32_t c : colours)
        hues.push_back(hueOfWord(c));
    const float limit = float(brightnessLimit);
    for (size_t i = 0, n = mask.byteCount(); i < n; ++i)
    {
        const uint8_t* p = image.pixels + i * 4;
        // The unselected value is written first, so a pixel that is too bright or matches no hue
        // needs no further step.
        mask.pixels[i] = uint8_t(255 - value);
        const int32_t mean = (p[1] + p[2] + p[3]) / 3;
        // The limit is a whole number set against a mean scaled to 0..1, so 0 or less passes no
        // pixel and 2 or more passes them all, full white included.
        if (!(limit > float(mean) / 255.0f))
            continue;
        const int32_t hue = hueOf(p);
        for (int32_t h : hues)
        {
            const int32_t d = hue - h;
            // Hues 355 and 5 differ by 350, and |350 - 360| = 10 is the distance used. There is no
            // saturation test here, so a grey pixel counts with whatever hue rgbToHsv gives it.
            if (std::min({std::abs(d), std::abs(d - 360), std::abs(d + 360)}) < tolerance)
            {
                mask.pixels[i] = value;
                break;
            }
        }
    }
}

bool floodFillRegion(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, SxPoint seed, int32_t redTolerance,
                     int32_t greenTolerance, int32_t blueTolerance, int32_t alphaTolerance)
{
    const int32_t sx = int32_t(seed.x), sy = int32_t(seed.y);
    uint32_t seedColour = 0;
    image.getPixelIfInside(sx, sy, seedColour);
    const int32_t seedBytes[4] = {ColourWord::alpha(seedColour), ColourWord::red(seedColour),
                                  ColourWord::green(seedColour), ColourWord::blue(seedColour)};
    const int32_t tolerances[4] = {alphaTolerance, redTolerance, greenTolerance, blueTolerance};

    // Squared normalised distances per channel value: four reads and a root per pixel.
    std::array<std::array<float, 256>, 4> tables;
    for (int c = 0; c < 4; ++c)
    {
        // A tolerance of 0 would divide by zero. With 0.0001 a difference of a single step already
        // makes the similarity far below 0, so only exact matches of that channel pass.
        const float t = tolerances[c] == 0 ? 0.0001f : float(tolerances[c]);
        for (int v = 0; v < 256; ++v)
        {
            const float d = float(v - seedBytes[c]) / t;
            tables[size_t(c)][size_t(v)] = d * d;
        }
    }
    auto similarity = [&](int32_t x, int32_t y)
    {
        const uint8_t* p = image.getRow(y) + size_t(x) * 4;
        const float sum = tables[0][p[0]] + tables[1][p[1]] + tables[2][p[2]] + tables[3][p[3]];
        // A red difference of 5 at tolerance 10, with the rest equal, gives 255 - 0.5 * 255 =
        // 127.5, cut to 127; a difference of 10 gives 0 and is refused. Even four zero tolerances
        // with every channel 255 off reach only about -1.3 billion, which int32_t holds.
        return int32_t(255.0f - std::sqrt(sum) * 255.0f);
    };
    // An accepted similarity exceeds a mask byte, so it lies in 1..255 and fits the byte that take
    // writes. Once written it equals the similarity, and the pixel is refused from then on.
    auto accept = [&](int32_t x, int32_t y) { return int32_t(mask.getRow(y)[x]) < similarity(x, y); };
    auto take = [&](int32_t x, int32_t y) { mask.getRow(y)[x] = uint8_t(similarity(x, y)); };
    return seedFill(image.width, image.height, sx, sy, regionGrowRoundLimit, accept, take).complete;
}

bool labelRegionFrom(const SxImageAlphaByte& grey, RegionLabelGrid& grid, uint8_t threshold, PixelBox& box,
                     int32_t seedX, int32_t seedY, int16_t label)
{
    // The label must not be 0, because a non-zero cell is what marks a pixel as taken.
    auto accept = [&](int32_t x, int32_t y) { return grey.getRow(y)[x] >= threshold && grid.at(x, y) == 0; };
    auto take = [&](int32_t x, int32_t y) { grid.at(x, y) = label; };
    // The cast to int64_t comes before the multiplication, so large images do not overflow the
    // round limit.
    const SeedFillResult r =
        seedFill(grey.width, grey.height, seedX, seedY, int64_t(grey.width) * grey.height - 1, accept, take);
    box = boxOf(r);
    return r.complete;
}

bool gradeRegionFrom(const SxImageAlphaByte& grey, SxImageAlphaByte& mask, uint8_t threshold, PixelBox& box,
                     int32_t seedX, int32_t seedY)
{
    jassert(threshold < 255);
    const float span = float(255 - threshold);
    auto accept = [&](int32_t x, int32_t y) { return grey.getRow(y)[x] >= threshold && mask.getRow(y)[x] == 0; };
    auto take = [&](int32_t x, int32_t y)
    {
        // At threshold 200 a byte of 228 gives 28 / 55 * 255 = 129.8, cut to 129 and stored as
        // 130. Adding 1 keeps a byte equal to the threshold from being stored as 0, which would
        // look untaken; 255 is kept apart since adding 1 would wrap to 0.
        const int32_t g = int32_t(float(grey.getRow(y)[x] - threshold) / span * 255.0f);
        mask.getRow(y)[x] = uint8_t(g >= 255 ? 255 : g + 1);
    };
    const SeedFillResult r =
        seedFill(grey.width, grey.height, seedX, seedY, int64_t(grey.width) * grey.height - 1, accept, take);
    box = boxOf(r);
    return r.complete;
}

bool findRegions(const SxImageAlphaByte& grey, RegionLabelGrid* grid, std::vector<PixelBox>& boxes,
                 std::vector<SxPoint>& seeds, uint8_t threshold, bool separate, const PixelBox* limit)
{
    int32_t left = 0, top = 0, right = grey.width - 1, bottom = grey.height - 1;
    // An empty limit counts as none. The limit bounds only where the scan looks: in separate mode
    // a region found inside it is followed across the whole image, so its box can reach beyond.
    if (limit != nullptr && !limit->isEmpty())
    {
        left = std::max(left, int32_t(limit->left));
        top = std::max(top, int32_t(limit->top));
        right = std::min(right, int32_t(limit->right));
        bottom = std::min(bottom, int32_t(limit->bottom));
    }

    if (!separate)
    {
        PixelBox all;
        SxPoint first;
        bool found = false;
        for (int32_t y = top; y <= bottom; ++y)
        {
            const uint8_t* row = grey.getRow(y);
            for (int32_t x = left; x <= right; ++x)
            {
                if (row[x] < threshold)
                    continue;
                if (!found)
                    first = SxPoint(float(x), float(y));
                found = true;
                all.includePoint(SxPoint(float(x), float(y)));
                // The grid is not cleared in this mode, so cells of darker pixels keep their
                // earlier values.
                if (grid != nullptr)
                    grid->at(x, y) = 1;
            }
        }
        if (found)
        {
            boxes.push_back(all);
            seeds.push_back(first);
        }
        return true;
    }

    std::unique_ptr<RegionLabelGrid> ownGrid;
    if (grid == nullptr)
    {
        ownGrid = std::make_unique<RegionLabelGrid>(grey.width, grey.height);
        grid = ownGrid.get();
    }
    else
    {
        // Labels left from an earlier search would make their pixels look already found.
        grid->clear();
    }
    int32_t label = 1;
    for (int32_t y = top; y <= bottom; ++y)
    {
        const uint8_t* row = grey.getRow(y);
        for (int32_t x = left; x <= right; ++x)
        {
            // A labelled pixel belongs to a region already listed, so each seed is the first pixel
            // of its region in scan order.
            if (row[x] < threshold || grid->at(x, y) != 0)
                continue;
            // The test comes before the append, so exactly 1000 regions still return true and the
            // next one returns false. Boxes already in the caller's list count towards the limit.
            // Labels stay at 1000 or below and fit int16_t.
            if (boxes.size() >= maxRegionsPerSearch)
                return false;
            PixelBox box;
            labelRegionFrom(grey, *grid, threshold, box, x, y, int16_t(label++));
            boxes.push_back(box);
            seeds.push_back(SxPoint(float(x), float(y)));
        }
    }
    return true;
}

bool isolateFewRegions(SxImageAlphaByte& mask, int32_t maxRegions)
{
    const int32_t w = mask.width, h = mask.height;
    // All trials run on this copy, so every failing return leaves the caller's mask unchanged.
    SxImageAlphaByte copy(mask);
    posterizeAlpha(copy, 2);
    // A mask bright from edge to edge is taken as the background: its dark
    // parts are the regions.
    if (getBoundsAbove(copy, 200) == PixelBox(0.0f, 0.0f, float(w - 1), float(h - 1)))
        copy.invert();

    RegionLabelGrid grid(w, h);
    std::vector<PixelBox> boxes;
    std::vector<SxPoint> seeds;
    // A search cut off at its list limit found more regions than it lists.
    auto tooMany = [&](bool complete) { return !complete || boxes.size() > size_t(std::max(maxRegions, 0)); };
    bool complete = findRegions(copy, &grid, boxes, seeds, 200, true);
    if (tooMany(complete))
    {
        // The filter argument grows with the longer side: 2048 gives 10, 1024 gives 5, and
        // anything below 205 is cut to 0.
        medianFilterAlpha(copy, copy, int32_t(float(std::max(w, h)) / 1024.0f * 5.0f));
        // findRegions appends, so the boxes of the first search must go or they would be counted
        // again.
        boxes.clear();
        seeds.clear();
        grid.clear();
        complete = findRegions(copy, &grid, boxes, seeds, 200, true);
    }
    // With maxRegions of 0 or less this is always taken, since any box is too many and no box is a
    // failure too.
    if (tooMany(complete) || boxes.empty())
        return false;
    mask.copyPixelsFrom(copy);
    return true;
}

void fillPolygonAlpha(SxImageAlphaByte& mask, std::vector<SxPoint>& polygon, float value)
{
    // The edge table, its stepping and the open span ends are the geometry's
    // polygon fill; only the value's scale is this function's own.
    const int32_t byte = value <= 1.0f ? int32_t(value * 255.0f) : int32_t(value);
    // A value of 0.5 becomes byte 127 and 1 becomes 255, while 1.5 is taken as a byte value and
    // cut to 1. The clamp turns 300 into 255 and negative values into 0.
    fillPolygon(polygon, mask, uint8_t(std::clamp(byte, 0, 255)));
}
