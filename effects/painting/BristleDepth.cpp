/*
 * Gives a finished painting the relief of bristles. Grey dabs are scattered along the tensor field
 * and drawn into a height map, which is evened out and then used to light the output.
 * renderBristleDepthPass leads the work: it loads the brushes, gets the dabs from
 * buildDepthStrokeList, the map from drawDepthMap, and passes both map and picture to
 * applyGpuLighting. Previews keep the map in a reference the caller owns and light from it again;
 * a full resolution render draws a fresh one and leaves that reference alone.
 */
#include "effects/painting/BristleDepth.h"

#include "effects/layers/RenderStopped.h"
#include "effects/layers/TensorBridge.h"
#include "effects/painting/SpriteListShuffle.h"
#include "effects/painting/ZovuviruRender.h"
#include "effects/painting/ZovuviruStrokes.h"
#include "gpu/BumpLighting.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteRendererVBOTextured.h"
#include "painting/sprites/SpriteSheet.h"

#include <algorithm>
#include <cstring>

// Lays one dab near each point of a grid that runs past the output's edges, and drops those whose
// centre falls outside. A dropped point uses two random draws and a kept one at least five, so
// changing the size, or the order of the draws, changes the dabs that follow.
std::vector<Sprite> buildDepthStrokeList(const SpriteSheet& sheet, int32_t outputWidth, int32_t outputHeight,
                                         float previewScale, float variation, const TensorField* tensors)
{
    std::vector<Sprite> list;
    const int32_t frames = sheet.frameCount();
    if (frames <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return list;
    // The side of the box a dab is fitted into, and also the full width of its random shift: 45
    // pixels at preview scale 1.
    const float s = previewScale * 45.0f;
    const float extent = sheet.smallestFittedExtent({s, s});
    const StrokeGrid grid = makeStrokeGrid(outputWidth, outputHeight, extent, 1.5f);
    if (grid.rows == 0)
        return list;
    list.reserve(grid.pointCount());

    for (int32_t i = 0; i <= grid.rows + 1; ++i)
    {
        const float gy = float(int32_t(float(i) * grid.rowStep));
        for (int32_t j = 0; j <= grid.columns + 1; ++j)
        {
            const float gx = float(int32_t(float(j) * grid.columnStep));
            // With s = 45 and gx = 100 the centre falls between 77 and 122. The cast cuts towards
            // zero, so a position of -0.5 becomes 0 and is kept.
            const int32_t x = int32_t(seededRandomFloat() * s - s / 2.0f + gx);
            const int32_t y = int32_t(seededRandomFloat() * s - s / 2.0f + gy);
            if (x < 0 || y < 0 || x >= outputWidth || y >= outputHeight)
                continue;

            Sprite sprite;
            sprite.setTextureStrength(0.0f);
            // The min keeps a draw of exactly 1 from choosing a frame past the last.
            const int32_t k = std::min(frames - 1, int32_t(seededRandomFloat() * float(frames)));
            const juce::Point<float> fitted = sheet.fitFrameSize(k, {s, s});
            // Sizes grow by up to a fifth at variation 1. The draw is made at variation 0 too,
            // which leaves the later draws in step.
            const float z = seededRandomFloat() * 0.2f * variation + 1.0f;
            sprite.setFrame(sheet, k);
            const float w = fitted.x * z;
            const float h = fitted.y * z;
            sprite.setSize(w, h);
            // The translation is the dab's corner; taking off half the enlarged size puts its
            // centre on (x, y).
            sprite.setTranslation(float(x) - w / 2.0f, float(y) - h / 2.0f);
            sprite.setOpacity(0.4f);
            // Heights run from 63 to 191, away from both ends of the byte range, and the opacity
            // of 0.4 lets overlapping dabs mix into levels between.
            const auto g = uint8_t(int32_t((seededRandomFloat() * 0.5f + 0.25f) * 255.0f));
            sprite.setColour(ColourWord::make(255, g, g, g));
            sprite.setOrientation(strokeOrientationAt(tensors, float(x), float(y), outputWidth, outputHeight));
            list.push_back(std::move(sprite));
        }
    }
    // The list was built row by row; shuffling keeps the overlaps from following the grid.
    shuffleSpriteList(list);
    return list;
}

namespace
{
// The largest (or smallest) byte of each pixel's (2r + 1) x (2r + 1)
// neighbourhood, clamped at the borders: a row pass, then a column pass over
// whole rows.
template <bool largest>
std::vector<uint8_t> squareExtreme(const std::vector<uint8_t>& v, int32_t w, int32_t h, int32_t r)
{
    // The extreme of a square is the extreme of its rows' extremes, so two line passes do: for r =
    // 2 about 10 reads a pixel in place of 25.
    auto pick = [](uint8_t a, uint8_t b) { return largest ? std::max(a, b) : std::min(a, b); };
    std::vector<uint8_t> across(v.size()), result(v.size());
    for (int32_t y = 0; y < h; ++y)
    {
        const uint8_t* in = v.data() + size_t(y) * size_t(w);
        uint8_t* out = across.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x)
        {
            uint8_t e = in[x];
            for (int32_t k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k)
                e = pick(e, in[k]);
            out[x] = e;
        }
    }
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* out = result.data() + size_t(y) * size_t(w);
        // Starting from the pixel's own row gives the comparison a real value in both forms; a
        // start of 0 would break the smallest.
        std::memcpy(out, across.data() + size_t(y) * size_t(w), size_t(w));
        for (int32_t k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k)
        {
            const uint8_t* in = across.data() + size_t(k) * size_t(w);
            for (int32_t x = 0; x < w; ++x)
                out[x] = pick(out[x], in[x]);
        }
    }
    return result;
}
} // namespace

namespace
{
// Narrow pits (raise) or narrow bumps (lower) up to five pixels across are
// held to six levels from the surface round them, found by a closing or an
// opening of the map; broader valleys and hills and shallower furrows keep
// their shape.
template <bool raise> void limitNarrowRelief(SxImageAlphaByte& map)
{
    // Radius 2 makes a 5 x 5 window. A pit four pixels wide closes completely, while one that has
    // room for the whole window stays as it is.
    constexpr int32_t radius = 2;
    constexpr int32_t limit = 6;
    if (map.pixels == nullptr || map.width <= 0 || map.height <= 0)
        return;
    const int32_t w = map.width, h = map.height;
    std::vector<uint8_t> heights(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(heights.data() + size_t(y) * size_t(w), map.getRow(y), size_t(w));
    // For raise the largest comes first and the smallest second, a closing, which is nowhere below
    // the map; for lower the order turns round and gives an opening, nowhere above it.
    const std::vector<uint8_t> surface =
        squareExtreme<!raise>(squareExtreme<raise>(heights, w, h, radius), w, h, radius);
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* row = map.getRow(y);
        const uint8_t* s = surface.data() + size_t(y) * size_t(w);
        // A pit of 80 under a surface of 120 rises to 114 and a furrow of 116 stays; a bump of 150
        // over 120 comes down to 126. Comparing with the pixel itself keeps the result within a
        // byte even where the surface is near 0 or 255.
        for (int32_t x = 0; x < w; ++x)
            row[x] = raise ? uint8_t(std::max(int32_t(row[x]), int32_t(s[x]) - limit))
                           : uint8_t(std::min(int32_t(row[x]), int32_t(s[x]) + limit));
    }
}
} // namespace

void floorDepthPits(SxImageAlphaByte& map)
{
    limitNarrowRelief<true>(map);
}

// Lifts thinly covered ground towards the mean height round it, weighted by coverage so that bare
// pixels do not pull the mean down. Heights are never lowered. Maps of different sizes are left
// alone.
void fillDepthGround(SxImageAlphaByte& map, const SxImageAlphaByte& coverage, int32_t radius)
{
    if (map.pixels == nullptr || coverage.pixels == nullptr || map.width != coverage.width ||
        map.height != coverage.height || map.width <= 0 || map.height <= 0)
        return;
    const int32_t w = map.width, h = map.height;
    radius = std::max<int32_t>(1, radius);
    // The sums read this copy while the map is rewritten. Without it a row would leave the window
    // with other values than it entered with, and the unsigned sums would drift or wrap.
    std::vector<uint8_t> drawn(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(drawn.data() + size_t(y) * size_t(w), map.getRow(y), size_t(w));
    // Box sums of height x coverage and of coverage, kept per column over the
    // rows of the window and slid along each row. A column holds at most
    // (2 x radius + 1) x 255 x 255, well inside 32 bits for any dab size.
    std::vector<uint32_t> columnWeighted(size_t(w), 0u), columnCover(size_t(w), 0u);
    auto addRow = [&](int32_t y, bool add)
    {
        // Rows outside the map are skipped both on entering and on leaving, so the window simply
        // shrinks at the borders.
        if (y < 0 || y >= h)
            return;
        const uint8_t* g = drawn.data() + size_t(y) * size_t(w);
        const uint8_t* a = coverage.getRow(y);
        for (int32_t x = 0; x < w; ++x)
        {
            const uint32_t weighted = uint32_t(g[x]) * uint32_t(a[x]);
            columnWeighted[size_t(x)] =
                add ? columnWeighted[size_t(x)] + weighted : columnWeighted[size_t(x)] - weighted;
            columnCover[size_t(x)] = add ? columnCover[size_t(x)] + a[x] : columnCover[size_t(x)] - a[x];
        }
    };
    // The first radius rows go in beforehand, and the loop adds the one that completes the window.
    // With radius 11, rows 0 to 10 enter here, row 11 at y = 0, and row 0 leaves at y = 12.
    for (int32_t y = 0; y < std::min(radius, h); ++y)
        addRow(y, true);
    for (int32_t y = 0; y < h; ++y)
    {
        addRow(y + radius, true);
        addRow(y - radius - 1, false);
        uint64_t sumWeighted = 0, sumCover = 0;
        // The same head start across the columns; the loop below adds the right edge before it
        // uses the sums.
        for (int32_t x = 0; x < std::min(radius, w); ++x)
        {
            sumWeighted += columnWeighted[size_t(x)];
            sumCover += columnCover[size_t(x)];
        }
        uint8_t* row = map.getRow(y);
        const uint8_t* a = coverage.getRow(y);
        for (int32_t x = 0; x < w; ++x)
        {
            if (x + radius < w)
            {
                sumWeighted += columnWeighted[size_t(x + radius)];
                sumCover += columnCover[size_t(x + radius)];
            }
            if (x - radius - 1 >= 0)
            {
                sumWeighted -= columnWeighted[size_t(x - radius - 1)];
                sumCover -= columnCover[size_t(x - radius - 1)];
            }
            // Full coverage needs no lift, and a window without coverage has no mean to divide
            // for, so such ground keeps its height.
            if (a[x] == 255 || sumCover == 0)
                continue;
            const double around = double(sumWeighted) / double(sumCover);
            // The lift shrinks as coverage grows: height 40, coverage 51 and a mean of 120 give 80
            // x 204 / 255 = 64, so the pixel becomes 104.
            const double lift = (around - double(row[x])) * double(255 - a[x]) / 255.0;
            if (lift > 0.0)
                row[x] = uint8_t(std::min(255.0, double(row[x]) + lift + 0.5));
        }
    }
}

void capDepthPeaks(SxImageAlphaByte& map)
{
    limitNarrowRelief<false>(map);
}

// Draws the dabs and turns them into the evened height map; null for an empty size, which the
// caller has to test.
SxRef<SxImageAlphaByte> drawDepthMap(SpriteSheet& sheet, const std::vector<Sprite>& strokes, int32_t width,
                                     int32_t height, float previewScale)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    SxImageRgbaBytes heights(width, height);
    {
        SpriteRendererVBOTextured renderer(&sheet, nullptr, 0.0f);
        renderer.renderSprites(heights, strokes, width, height, SpriteRenderOptions());
    }
    SxRef<SxImageAlphaByte> map = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(heights));
    SxImageAlphaByte coverage;
    coverage.copyAlphaFrom(heights);
    // The window spans about half a dab's length, wider than the gaps the
    // dabs leave between their tips.
    fillDepthGround(*map, coverage, std::max<int32_t>(2, int32_t(previewScale * 45.0f * 0.25f)));
    // The ground has to be filled first, or bare gaps would count as the surface the dabs are
    // measured against. Peaks are then judged on the map with its pits already raised.
    floorDepthPits(*map);
    capDepthPeaks(*map);
    return map;
}

// Lights the output in place. A kept map is checked for its size alone, so the caller must reset
// it when the scale, variation or tensors change.
void renderBristleDepthPass(SxImageRgbaBytes& output, float previewScale, bool fullResolution, float variation,
                            float bristleDepth, const TensorField* tensors, SxRef<SxImageAlphaByte>& cachedMap,
                            ZovuviruRenderReport* report)
{
    if (output.pixels == nullptr || output.width <= 0 || output.height <= 0)
        return;
    // A kept map of another size (the photo changed without a release) is of no use.
    if (cachedMap && (cachedMap->width != output.width || cachedMap->height != output.height))
        cachedMap.reset();

    if (fullResolution || !cachedMap)
    {
        std::unique_ptr<SpriteSheet> sheet =
            loadPackSpriteSheet("Brushes_02", kDepthBrushImage, kDepthBrushDescription);
        if (sheet == nullptr)
        {
            if (report != nullptr)
                report->add("the bristle depth brushes are missing; the strokes get no relief");
            return;
        }
        const std::vector<Sprite> strokes =
            buildDepthStrokeList(*sheet, output.width, output.height, previewScale, variation, tensors);
        SxRef<SxImageAlphaByte> map = drawDepthMap(*sheet, strokes, output.width, output.height, previewScale);
        // Asked once the slow drawing is done, before the map is lit or kept.
        stopRenderIfAsked();
        if (fullResolution)
        {
            // A null map skips the lighting without a report. Bristle depth 0.5 gives a strength
            // of 3.5 here and 4 in the preview below; depth 0 gives 1 in both.
            if (map && !applyGpuLighting(output, *map, 1.0f, bristleDepth * 5.0f + 1.0f, 1.0f, 1.0f) &&
                report != nullptr)
                report->add("the bristle lighting failed");
            return;
        }
        cachedMap = map;
    }

    // Reached by previews with a fresh map as well as a kept one.
    if (cachedMap && !applyGpuLighting(output, *cachedMap, 1.0f, bristleDepth * 6.0f + 1.0f, 1.0f, 1.0f) &&
        report != nullptr)
        report->add("the bristle lighting failed");
}
