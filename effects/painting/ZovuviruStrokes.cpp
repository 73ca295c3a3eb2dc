#include "effects/painting/ZovuviruStrokes.h"

#include "effects/layers/TensorBridge.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"

#include <algorithm>
#include <cmath>

namespace
{

int32_t clampedIndex(float v, int32_t size)
{
    return int32_t(std::clamp(v, 0.0f, float(size - 1)));
}
} // namespace

StrokeGrid makeStrokeGrid(int32_t outputWidth, int32_t outputHeight, float extent, float gridFactor)
{
    StrokeGrid grid;
    if (outputWidth <= 0 || outputHeight <= 0 || !(extent > 0.0f))
        return grid;
    // At least one row and column: an output smaller than one stroke would
    // otherwise give a step of height / 0.
    grid.rows = std::max(1, int32_t(float(outputHeight) / extent * gridFactor));
    grid.columns = std::max(1, int32_t(float(outputWidth) / extent * gridFactor));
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
    if (detail && (input.detailMask == nullptr || input.detailMask->pixels == nullptr ||
                   input.detailMask->width != width || input.detailMask->height != height))
        return list;

    const float s = input.strokeSize;
    const SxImageRgbaBytes& sampling = *input.samplingCopy;
    const float c = input.samplingScale;
    const int32_t frames = input.sheet->frameCount();
    list.reserve(grid.pointCount());

    for (int32_t i = 0; i <= grid.rows + 1; ++i)
    {
        const int32_t gy = int32_t(float(i) * grid.rowStep);
        for (int32_t j = 0; j <= grid.columns + 1; ++j)
        {
            const int32_t gx = int32_t(float(j) * grid.columnStep);
            if (detail)
            {
                if (gx < 0 || gy < 0 || gx >= width || gy >= height)
                    continue;
                const float weight = float(input.detailMask->getRow(gy)[gx]) / 255.0f;
                if (!(weight > seededRandomFloat()))
                    continue;
            }

            const int32_t x = int32_t(seededRandomFloat() * s - s / 2.0f + float(gx));
            const int32_t y = int32_t(seededRandomFloat() * s - s / 2.0f + float(gy));

            Sprite sprite;
            switch (input.kind)
            {
            case StrokeListKind::base:
                sprite.setTextureStrength(0.0f);
                break;
            case StrokeListKind::medium:
                sprite.setTextureStrength((seededRandomFloat() * 0.75f + 0.15f) * input.textureFactor);
                break;
            case StrokeListKind::detail:
                sprite.setTextureStrength((seededRandomFloat() * 0.65f + 0.35f) * input.textureFactor);
                break;
            }

            const int32_t k = std::min(frames - 1, int32_t(seededRandomFloat() * float(frames)));
            const juce::Point<float> fitted = input.sheet->fitFrameSize(k, {s, s});
            const float z = seededRandomFloat() * 0.2f * input.variation + 1.0f;
            sprite.setFrame(*input.sheet, k);
            if (input.kind == StrokeListKind::base)
                sprite.setOrientation(seededRandomFloat() *
                                      juce::MathConstants<float>::twoPi); // replaced below; keeps the draws in step

            const float w = fitted.x * z;
            const float h = fitted.y * z;
            sprite.setSize(w, h);
            sprite.setTranslation(float(x) - w / 2.0f, float(y) - h / 2.0f);
            sprite.setOpacity(1.0f);
            sprite.setColour(sampling.getPixel(clampedIndex(float(x) * c, sampling.width),
                                               clampedIndex(float(y) * c, sampling.height)));
            sprite.setOrientation(strokeOrientationAt(input.tensors, float(x), float(y), width, height));
            list.push_back(std::move(sprite));
        }
    }
    return list;
}
