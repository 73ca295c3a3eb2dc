#pragma once

#include "effects/layers/TensorBridge.h"
#include "effects/painting/ZovuviruSettings.h"
#include "imaging/DetailEllipse.h"
#include "imaging/PixelBox.h"
#include "imaging/SxArgbColor.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"
#include "painting/sprites/Sprite.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class SpriteSheet;

// The render pipeline of the portrait painting: photo in, painting out. The
// effect object keeps the settings and the caches; the steps here take them
// as plain values so that the pipeline can run (and be measured) on its own.

// One brush set of the pack "Brushes_02" with the factors its stroke lists use.
struct BrushStyle
{
    const char* sheetImage = nullptr;
    const char* description = nullptr;
    float density = 1.0f;       // grid spacing factor of every list (more than 1: sparser)
    float sizeFactor = 1.0f;    // stroke-size factor of the base and medium lists
    float textureFactor = 1.0f; // canvas-grain factor of the strokes
};

// The style of "brushStyle" 0..2; false for any other number.
bool getBrushStyle(int32_t style, BrushStyle& result);

// The "Canvas" pack image of "canvasStyle": 0 canvas, anything else linen.
juce::String canvasImageName(int32_t canvasStyle);

// A sprite sheet made from an image and its frame description in a content
// pack, at factor 1. Null, logged, when the image or the description is
// missing or the description names no frame.
std::unique_ptr<SpriteSheet> loadPackSpriteSheet(const juce::String& pack, const juce::String& imageName,
                                                 const juce::String& descriptionName);

// The shortest side a photo can be painted with. The painting is saved at the
// photo's size, with strokes sized from its longer side: on a 16 x 16 photo the
// base strokes of the finest brush set are 1.6 pixels long (150 x 0.7 x 16 /
// 1024) and still cover every pixel; at 14 x 14 the canvas shows through white
// in places, and below 12 x 12 no stroke reaches a pixel's centre and the
// painting is white. (Strips are covered: their strokes follow the shorter
// side, below.)
constexpr int32_t kSmallestPaintableSide = 16;

// The scale the painting's sizes are measured in (strokes, painted edge,
// canvas grain, bristle depth): the preview scale, which follows the longer
// side, but never more than makes the base strokes as long as the shorter side
// is. On a thin strip, strokes and an edge sized for its length would hang
// almost wholly outside it, and the edge would cover it: the painting would be
// white. Photos up to about 7 : 1 are not affected.
float paintingScaleFor(float previewScale, int32_t width, int32_t height);

// The painted edge: a frame of trunc(edge x 35 x previewScale) pixels along the
// four borders composited in the colour. Nothing changes for a frame of 0.
void paintArtisticEdge(SxImageRgbaBytes& image, float edge, SxArgbColor colour, float previewScale);

// The portrait finish: the named "Artistic_Overlay" image blended over the
// image at strength x 0.75. Nothing for an empty name or a strength of 0;
// false, logged, when the finish image is missing or the blend failed.
bool applyPortraitFinish(SxImageRgbaBytes& image, const juce::String& finishName, float strength);

// The copy stroke colours are sampled from: the image fitted into the working
// box (enlarged or reduced, area average), never larger than the box, except
// that a strip keeps kSmallestPaintableSide pixels across (or its own, when
// it has fewer), its length following.
SxRef<SxImageRgbaBytes> makeSamplingCopy(const SxImageRgbaBytes& image, const PixelBox& workingBox);

// The three stroke lists of a painting of width x height at preview scale s,
// built from random seed 0 in the order the draws follow: the base under
// everything, the medium strokes, and the detail strokes inside detailMask.
// sampling is the sampling copy of the photo, of any size.
struct ZovuviruStrokeLists
{
    std::vector<Sprite> base;
    std::vector<Sprite> medium;
    std::vector<Sprite> detail;
};
ZovuviruStrokeLists buildZovuviruStrokeLists(const ZovuviruSettings& settings, const BrushStyle& style,
                                             const SpriteSheet& sheet, const SxImageRgbaBytes& sampling,
                                             const SxImageAlphaByte& detailMask, const TensorField& tensors,
                                             int32_t width, int32_t height, float s);

// The detail mask of an output size: high inside the ellipses, several
// ellipses screened together; all 0 without ellipses.
SxRef<SxImageAlphaByte> renderDetailMask(int32_t width, int32_t height, std::vector<DetailEllipse> ellipses);

// The bristle relief of the strokes (see BristleDepth.h) hangs off the render
// through this hook, so that the effect can keep its depth map between previews.
struct ZovuviruRenderCaches
{
    SxRef<SxImageAlphaByte> canvasImage; // the canvas texture of the last render
    float canvasTextureScale = 0.25f;
    SxRef<SxImageAlphaByte> bristleDepthMap; // the preview's stroke relief
};

// What went wrong in a render; an empty list means every step found its data.
struct ZovuviruRenderReport
{
    bool strokesDrawn = false;
    juce::StringArray problems;

    bool isComplete() const { return strokesDrawn && problems.isEmpty(); }
    void add(const juce::String& problem);
};

// One render: the input and the output of the same size, the scale and the
// caches, and the steps a derived effect replaces.
struct ZovuviruRenderJob
{
    const SxImageRgbaBytes* input = nullptr;
    SxImageRgbaBytes* output = nullptr; // the input's size; completely overwritten
    float previewScale = 1.0f;
    bool fullResolution = false;
    PixelBox workingBox{0.0f, 0.0f, 1500.0f, 1500.0f};
    std::vector<DetailEllipse> ellipses;
    TensorField* tensorCache = nullptr; // filled by the first render after a new photo
    ZovuviruRenderCaches* caches = nullptr;

    // Replaceable steps; empty ones take the portrait's own behaviour.
    std::function<void(SxImageRgbaBytes& working)> applyPalette;
    std::function<void(SxImageRgbaBytes& working)> applyArtisticFinish;
    std::function<void(SxImageRgbaBytes& working)> applyPaintedEdge;
    std::function<void(SxImageRgbaBytes& output)> renderBristleDepth;
    // Whether the replaceable steps read the tensor cache: the stroke
    // directions are then ready before the palette step, else only before
    // the stroke lists.
    bool stepsReadDirections = true;
    // Told after each stage with its name, for measurements.
    std::function<void(const char* stage)> stageDone;
};

// Paints the job's input into its output under the global render lock and
// leaves the GPU context detached. The report lists missing data; without a
// brush set the output is opaque white with the input's alpha.
ZovuviruRenderReport renderZovuviruPainting(const ZovuviruSettings& settings, ZovuviruRenderJob& job);
