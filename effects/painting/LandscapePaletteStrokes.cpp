/*
 * Covers a picture with a grid of jittered brush strokes in palette colours and overlays them on
 * it. The list builder reseeds the shared generator and places one stroke per grid point; the
 * apply step then shuffles that list with the draws that follow, renders it into a layer of its
 * own and blends the layer in once or twice. The result repeats only while the number and order of
 * draws stay the same, so a draw added or removed anywhere changes the strokes after it.
 */
#include "effects/painting/LandscapePaletteStrokes.h"

#include "effects/painting/SpriteListShuffle.h"
#include "effects/painting/ZovuviruRender.h"
#include "effects/painting/ZovuviruStrokes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GpuOverlay.h"
#include "imaging/ContentPack.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteRendererVBOTextured.h"
#include "painting/sprites/SpriteSheet.h"
#include "platform/ProblemLog.h"

#include <algorithm>

namespace
{
constexpr float kGridFactor = 3.06f;
constexpr float kStrokeOpacity = 0.33f;

// The filbert set of brush style 1 whatever the effect's own brush style: its
// sheet with its own frame description (the frames of another set's
// description do not line up with this sheet's strokes).
constexpr const char* kBrushPack = "Brushes_02";
constexpr const char* kSheetImage = "Brushes_06";
constexpr const char* kSheetDescription = "Brushes_06_Atlas";

float strokeSizeFor(float previewScale)
{
    // At a preview scale of 1 this gives 106.25 pixels, at 0.5 it gives 53.125.
    return previewScale * 125.0f * 0.85f;
}
} // namespace

std::vector<Sprite> buildPaletteStrokeList(const SpriteSheet& sheet, const std::vector<SxArgbColor>& palette,
                                           float variation, float previewScale, int32_t width, int32_t height,
                                           const TensorField* tensors)
{
    std::vector<Sprite> list;
    const int32_t frames = sheet.frameCount();
    if (palette.empty() || frames <= 0 || width <= 0 || height <= 0)
        return list;

    const float s = strokeSizeFor(previewScale);
    const float extent = sheet.smallestFittedExtent({s, s});
    setRandomSeed(0);
    const StrokeGrid grid = makeStrokeGrid(width, height, extent, kGridFactor);
    if (grid.rows == 0)
        return list;
    list.reserve(grid.pointCount());

    const size_t colours = palette.size();
    // Both loops run one step past the row and column counts: with 4 rows, i goes from 0 to 5,
    // which makes six lines of strokes.
    for (int32_t i = 0; i <= grid.rows + 1; ++i)
    {
        const int32_t gy = int32_t(float(i) * grid.rowStep);
        for (int32_t j = 0; j <= grid.columns + 1; ++j)
        {
            const int32_t gx = int32_t(float(j) * grid.columnStep);
            // Draws per stroke, in order: x, y, frame, size, orientation, colour.
            const int32_t x = int32_t(seededRandomFloat() * s - s / 2.0f + float(gx));
            // The jitter reaches half a stroke size either way: with s = 106.25 the centre lies
            // from 53.125 before the grid point to just under 53.125 after it.
            const int32_t y = int32_t(seededRandomFloat() * s - s / 2.0f + float(gy));

            Sprite sprite;
            sprite.setTextureStrength(0.0f);
            // A draw of 0.5 with 5 frames picks frame 2; the minimum keeps the index valid should
            // the float product round up to the frame count.
            const int32_t k = std::min(frames - 1, int32_t(seededRandomFloat() * float(frames)));
            const juce::Point<float> fitted = sheet.fitFrameSize(k, {s, s});
            // Between 1 and 1 + 0.2 × variation, so the default 0.125 enlarges a stroke by at most
            // 2.5 percent. Width and height share the factor, which keeps the frame's proportions.
            const float z = seededRandomFloat() * 0.2f * variation + 1.0f;
            sprite.setFrame(sheet, k);
            sprite.setOrientation(seededRandomFloat() *
                                  juce::MathConstants<float>::twoPi); // replaced below; keeps the draws in step

            const float w = fitted.x * z;
            const float h = fitted.y * z;
            sprite.setSize(w, h);
            // Moves back by half the size so that the stroke is centred on (x, y): a width of 100
            // at x = 300 starts at 250.
            sprite.setTranslation(float(x) - w / 2.0f, float(y) - h / 2.0f);
            sprite.setOpacity(kStrokeOpacity);
            const size_t c = std::min(colours - 1, size_t(seededRandomFloat() * float(colours)));
            sprite.setColour(palette[c].toWord());
            sprite.setOrientation(strokeOrientationAt(tensors, float(x), float(y), width, height));
            list.push_back(std::move(sprite));
        }
    }
    return list;
}

bool applyPaletteStrokes(SxImageRgbaBytes& working, const PaletteStrokeSettings& settings, const TensorField* tensors)
{
    // Having nothing to paint counts as success, so callers see false only for a real failure.
    if (settings.palette.empty() || working.pixels == nullptr || working.width <= 0 || working.height <= 0)
        return true;

    // Held to the end, since the shared generator and the GPU are both in use. The warm-up calls
    // this with the lock already taken, which works because a JUCE critical section can be
    // re-entered by its own thread.
    const juce::ScopedLock renderLock(gpuRenderLock);
    setRandomSeed(0);
    std::unique_ptr<SpriteSheet> sheet = loadPackSpriteSheet(kBrushPack, kSheetImage, kSheetDescription);
    if (sheet == nullptr)
    {
        logProblem("Painting", juce::String("the brush set ") + kSheetImage + " could not be loaded");
        return false;
    }

    std::vector<Sprite> strokes = buildPaletteStrokeList(*sheet, settings.palette, settings.variation,
                                                         settings.previewScale, working.width, working.height, tensors);
    // In grid order each stroke would overlap its neighbours the same way; shuffling varies which
    // one ends on top.
    shuffleSpriteList(strokes);

    // Palette-coloured strokes on a transparent layer.
    SxImageRgbaBytes layer(working.width, working.height);
    {
        SpriteRendererVBOTextured renderer(sheet.get(), nullptr, 0.0f);
        SpriteRenderOptions options;
        options.greyScale = true;
        renderer.renderSprites(layer, strokes, working.width, working.height, options);
    }

    // The default strength of 0.5 is followed by a second pass at 0.125 in "Limited" mode, applied
    // to the already overlaid picture.
    bool ok = applyGpuOverlay(working, layer, settings.strength);
    // "Limited" mode lays the strokes on once more at a quarter of the strength.
    if (ok && settings.effectStyle == 0)
        ok = applyGpuOverlay(working, layer, settings.strength * 0.25f);
    return ok;
}

void preloadPaletteStrokeSheet()
{
    loadCachedContentPackColourImage(kBrushPack, kSheetImage);
}
