/*
 * Turns a grid of points over the output into a list of brush-stroke sprites. makeStrokeGrid
 * spaces the points, buildStrokeList jitters, sizes and colours a sprite at each kept one, and
 * strokeOrientationAt turns it along the tensor field. The rows are built in parallel, yet the
 * result equals a single serial pass, because the generator state at the start of each row is
 * worked out beforehand. The shared generator is then moved to the state after the last row, so
 * the order in which lists are built decides their numbers.
 */
#include "effects/painting/ZovuviruStrokes.h"

#include "effects/layers/TensorBridge.h"
#include "imaging/RowBands.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

// Clamps while still a float, so a stroke jittered off the picture takes the colour of the nearest
// edge pixel: -3.2 gives 0. The size must be at least 1, which buildStrokeList checks before it
// gets here.
int32_t clampedIndex(float v, int32_t size)
{
    return int32_t(std::clamp(v, 0.0f, float(size - 1)));
}
} // namespace

StrokeGrid makeStrokeGrid(int32_t outputWidth, int32_t outputHeight, float extent, float gridFactor)
{
    StrokeGrid grid;
    // The negated comparison also refuses an extent that is NaN. The zero rows returned here are
    // what buildStrokeList tests for.
    if (outputWidth <= 0 || outputHeight <= 0 || !(extent > 0.0f))
        return grid;
    // At least one row and column: an output smaller than one stroke would
    // otherwise give a step of height / 0.
    grid.rows = std::max(1, int32_t(float(outputHeight) / extent * gridFactor));
    grid.columns = std::max(1, int32_t(float(outputWidth) / extent * gridFactor));
    // The step is recomputed from the whole row count so that the rows divide the height evenly.
    // Height 1000 with extent 150 and factor 1 gives 6 rows, 166.67 apart; factor 2 gives 13 rows,
    // 76.9 apart, so a larger factor packs the strokes closer.
    grid.rowStep = float(outputHeight) / float(grid.rows);
    grid.columnStep = float(outputWidth) / float(grid.columns);
    return grid;
}

float strokeOrientationAt(const TensorField* tensors, float x, float y, int32_t outputWidth, int32_t outputHeight)
{
    if (tensors == nullptr || tensors->isEmpty() || outputWidth <= 0 || outputHeight <= 0)
        return juce::MathConstants<float>::halfPi;
    const float ax = float(tensors->width) / float(outputWidth);
    const float ay = float(tensors->height) / float(outputHeight);
    // For a field 100 wide under an output 1000 wide, x = 995 falls in column 99. The outer min
    // guards against a product that rounds up to the field's width.
    const int32_t column = std::min(tensors->width - 1, int32_t(std::clamp(x, 0.0f, float(outputWidth - 1)) * ax));
    const int32_t row = std::min(tensors->height - 1, int32_t(std::clamp(y, 0.0f, float(outputHeight - 1)) * ay));
    return float(std::atan2(double(tensors->txy(column, row)), double(tensors->txx(column, row))) +
                 juce::MathConstants<double>::halfPi);
}

std::vector<Sprite> buildStrokeList(const StrokeListInput& input)
{
    std::vector<Sprite> list;
    const int32_t width = input.outputWidth;
    const int32_t height = input.outputHeight;
    if (input.sheet == nullptr || input.sheet->frameCount() <= 0 || input.samplingCopy == nullptr ||
        input.samplingCopy->pixels == nullptr || input.samplingCopy->width <= 0 || input.samplingCopy->height <= 0)
        return list;
    const StrokeGrid grid = makeStrokeGrid(width, height, input.extent, input.gridFactor);
    if (grid.rows == 0)
        return list;

    const bool detail = input.kind == StrokeListKind::detail;
    // The mask is read with output coordinates, so its size has to match exactly. Like the checks
    // above, this one returns before the shared generator is touched, so the lists built
    // afterwards keep their numbers.
    if (detail && (input.detailMask == nullptr || input.detailMask->pixels == nullptr ||
                   input.detailMask->width != width || input.detailMask->height != height))
        return list;

    const float s = input.strokeSize;
    const SxImageRgbaBytes& sampling = *input.samplingCopy;
    // Each side scaled by its own ratio: the copy's sides are rounded apart,
    // and a strip's copy keeps more pixels across than its length's share.
    const float cx = float(sampling.width) / float(width);
    const float cy = float(sampling.height) / float(height);
    const int32_t frames = input.sheet->frameCount();
    // With 6 rows 166.67 apart, i runs from 0 to 7 and the last two rows lie at 1000 and 1166.
    // Base and medium strokes are laid there too and cover the far edge; detail points there are
    // dropped.
    const int32_t rowCount = grid.rows + 2;
    const int32_t columnCount = grid.columns + 2;
    auto rowY = [&grid](int32_t i) { return int32_t(float(i) * grid.rowStep); };
    auto columnX = [&grid](int32_t j) { return int32_t(float(j) * grid.columnStep); };
    // A detail point inside the picture is kept when its mask weight beats
    // one draw; the point outside the picture draws nothing.
    auto detailWeight = [&input, width, height](int32_t gx, int32_t gy)
    {
        // A negative weight means "outside, take no draw", which differs from a weight of 0 that
        // takes a draw and loses. A mask byte of 255 always wins, as a draw stays below 1; 128
        // wins about half the time.
        if (gx < 0 || gy < 0 || gx >= width || gy >= height)
            return -1.0f;
        return float(input.detailMask->getRow(gy)[gx]) / 255.0f;
    };
    // Every kept point draws five numbers.
    constexpr uint64_t drawsPerStroke = 5;

    // The rows are built on all cores, each band drawing from its own
    // generator started where the single pass in row order would be at its
    // first row, so the list and its numbers are those of that pass. Base
    // and medium points draw a fixed count per row; detail rows are counted
    // in one cheap pass over the mask first.
    juce::Random& shared = seededRandom();
    const juce::int64 start = shared.getSeed();
    // One entry more than there are rows: the last holds the state after the final row.
    std::vector<juce::int64> rowSeeds(size_t(rowCount) + 1, start);
    if (detail)
    {
        juce::Random counter(start);
        for (int32_t i = 0; i < rowCount; ++i)
        {
            rowSeeds[size_t(i)] = counter.getSeed();
            const int32_t gy = rowY(i);
            for (int32_t j = 0; j < columnCount; ++j)
            {
                const float weight = detailWeight(columnX(j), gy);
                if (weight < 0.0f || !(weight > counter.nextFloat()))
                    continue;
                // A kept point jumps over the five numbers its stroke will use, without building
                // the stroke.
                counter.setSeed(randomSeedAfter(counter.getSeed(), drawsPerStroke));
            }
        }
        rowSeeds[size_t(rowCount)] = counter.getSeed();
    }
    else
    {
        // With 8 columns a row takes 40 draws, so row 3 starts 120 draws after the start.
        for (int32_t i = 0; i <= rowCount; ++i)
            rowSeeds[size_t(i)] = randomSeedAfter(start, uint64_t(i) * uint64_t(columnCount) * drawsPerStroke);
    }

    // Each row has its own vector, so bands running at the same time never append to the same one.
    std::vector<std::vector<Sprite>> rows(static_cast<size_t>(rowCount));
    auto buildRows = [&](int32_t firstRow, int32_t endRow)
    {
        // Seeded once per band: finishing a row leaves the generator exactly at the next row's
        // seed, as long as every stroke takes its five draws.
        juce::Random random(rowSeeds[size_t(firstRow)]);
        for (int32_t i = firstRow; i < endRow; ++i)
        {
            std::vector<Sprite>& row = rows[size_t(i)];
            row.reserve(size_t(columnCount));
            const int32_t gy = rowY(i);
            for (int32_t j = 0; j < columnCount; ++j)
            {
                const int32_t gx = columnX(j);
                if (detail)
                {
                    // This test must take its draws exactly as the counting pass does, or the row
                    // seeds no longer fit.
                    const float weight = detailWeight(gx, gy);
                    if (weight < 0.0f || !(weight > random.nextFloat()))
                        continue;
                }

                // Spreads the stroke over a box of side s around the grid point: s = 100, gx = 200
                // and a draw of 0.25 give 175.
                const int32_t x = int32_t(random.nextFloat() * s - s / 2.0f + float(gx));
                const int32_t y = int32_t(random.nextFloat() * s - s / 2.0f + float(gy));

                Sprite sprite;
                // Medium and detail strokes spend their third draw here. Base strokes take none
                // and make up the fifth with the orientation draw further down, so a draw added to
                // one kind must be matched in drawsPerStroke and the other kinds.
                switch (input.kind)
                {
                case StrokeListKind::base:
                    sprite.setTextureStrength(0.0f);
                    break;
                case StrokeListKind::medium:
                    sprite.setTextureStrength((random.nextFloat() * 0.75f + 0.15f) * input.textureFactor);
                    break;
                case StrokeListKind::detail:
                    sprite.setTextureStrength((random.nextFloat() * 0.65f + 0.35f) * input.textureFactor);
                    break;
                }

                const int32_t k = std::min(frames - 1, int32_t(random.nextFloat() * float(frames)));
                const juce::Point<float> fitted = input.sheet->fitFrameSize(k, {s, s});
                // The factor only enlarges: a variation of 0.5 and a draw of 0.5 give 1.05, and a
                // variation of 1 stays below 1.2.
                const float z = random.nextFloat() * 0.2f * input.variation + 1.0f;
                sprite.setFrame(*input.sheet, k);
                if (input.kind == StrokeListKind::base)
                    sprite.setOrientation(random.nextFloat() *
                                          juce::MathConstants<float>::twoPi); // replaced below; keeps the draws in step

                const float w = fitted.x * z;
                const float h = fitted.y * z;
                sprite.setSize(w, h);
                sprite.setTranslation(float(x) - w / 2.0f, float(y) - h / 2.0f);
                sprite.setOpacity(1.0f);
                sprite.setColour(sampling.getPixel(clampedIndex(float(x) * cx, sampling.width),
                                                   clampedIndex(float(y) * cy, sampling.height)));
                sprite.setOrientation(strokeOrientationAt(input.tensors, float(x), float(y), width, height));
                row.push_back(std::move(sprite));
            }
        }
    };
    forEachRowBand(rowCount, int64_t(columnCount) * 16, buildRows);
    // Leaves the shared generator where a serial pass would have ended, so the next list carries
    // on from there.
    shared.setSeed(rowSeeds[size_t(rowCount)]);

    size_t total = 0;
    for (const std::vector<Sprite>& row : rows)
        total += row.size();
    list.reserve(total);
    // Joined by row index, not by the order in which the bands finish, so the list does not depend
    // on the number of cores.
    for (std::vector<Sprite>& row : rows)
        list.insert(list.end(), std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
    return list;
}
