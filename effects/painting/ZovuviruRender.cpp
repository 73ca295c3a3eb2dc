#include "effects/painting/ZovuviruRender.h"

#include "algorithms/HueSaturation.h"
#include "effects/layers/RenderStopped.h"
#include "effects/layers/TensorBridge.h"
#include "effects/painting/BristleDepth.h"
#include "effects/painting/SpriteListShuffle.h"
#include "effects/painting/ZovuviruStrokes.h"
#include "generators/AlphaMaskScreen.h"
#include "gpu/BumpLighting.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GpuOverlay.h"
#include "imaging/ContentPack.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteRendererVBOTextured.h"
#include "painting/sprites/SpriteSheet.h"
#include "platform/ProblemLog.h"

#include <new>

namespace
{
constexpr const char* kBrushPack = "Brushes_02";

// The portrait pipeline's tuning values, in preview pixels (multiplied by the
// preview scale for a full-resolution render).
// Width of the painted edge per unit of "artisticEdge".
constexpr float kEdgeWidthPerUnit = 35.0f;
// Strength of the finish overlay per unit of "overlayStrength".
constexpr float kFinishStrengthFactor = 0.75f;
// Smoothing of the stroke-direction field: scale of the structure tensor, and its blur.
constexpr float kDirectionTensorScale = 1.75f;
constexpr float kDirectionTensorBlur = 1.0f;
// Canvas grain of the strokes: 0.25 at "bristleStrength" 0, 1 at 1.
constexpr float kGrainPerBristleStrength = 0.75f;
constexpr float kGrainAtNoBristleStrength = 0.25f;
// Stroke boxes: the base strokes have one size; the medium and detail strokes
// grow with "mBrushSize" and "detailBrushSize".
constexpr float kBaseStrokeSize = 150.0f;
constexpr float kMediumStrokeSizePerUnit = 25.0f;
constexpr float kMediumStrokeSizeAtZero = 15.0f;
constexpr float kDetailStrokeSizePerUnit = 15.0f;
constexpr float kDetailStrokeSizeAtZero = 8.0f;
// Grid spacing: the base strokes overlap a little less than the brush set's
// density; the medium strokes spread with their grain.
constexpr float kBaseGridFactor = 1.06f;
constexpr float kMediumGridPerGrain = 0.25f;
constexpr float kMediumGridAtNoGrain = 1.2f;
// The canvas image is drawn at a quarter of its size at preview scale.
constexpr float kCanvasTextureScale = 0.25f;
// Depth of the canvas relief: 0.25 at "canvasDepth" 0, 1.5 at 1.
constexpr float kCanvasDepthPerUnit = 1.25f;
constexpr float kCanvasDepthAtZero = 0.25f;

} // namespace

namespace
{
bool everyPixelOpaque(const SxImageRgbaBytes& image)
{
    for (int32_t y = 0; y < image.height; ++y)
    {
        const uint8_t* p = image.getRow(y);
        for (int32_t x = 0; x < image.width; ++x)
            if (p[size_t(x) * 4] != 255)
                return false;
    }
    return true;
}
} // namespace

void ZovuviruRenderReport::add(const juce::String& problem)
{
    logProblem("Painting", problem);
    problems.add(problem);
}

bool getBrushStyle(int32_t style, BrushStyle& result)
{
    static const BrushStyle styles[3] = {
        {"Brushes_05", "Brushes_05_Atlas", 0.9f, 1.0f, 1.0f},
        {"Brushes_06", "Brushes_06_Atlas", 1.0f, 0.85f, 1.0f},
        {"Brushes_Design", "Brushes_Design_Atlas", 1.5f, 0.7f, 0.65f},
    };
    if (style < 0 || style > 2)
        return false;
    result = styles[style];
    return true;
}

juce::String canvasImageName(int32_t canvasStyle)
{
    return canvasStyle == 0 ? "Canvas_Large_t" : "Canvas_Medium_t";
}

std::unique_ptr<SpriteSheet> loadPackSpriteSheet(const juce::String& pack, const juce::String& imageName,
                                                 const juce::String& descriptionName)
{
    juce::MemoryBlock block;
    loadContentPackData(pack, descriptionName, block);
    if (block.getSize() == 0)
    {
        logProblem("Painting",
                   "the brush description \"" + descriptionName + "\" of the content pack \"" + pack + "\" is missing");
        return nullptr;
    }
    // The brush sheets are large (their frames cover a 24-megapixel painting's
    // strokes without enlargement): each is decoded once per process and
    // lent to the sheet, which gives it back in its own byte order.
    const SxRef<SxImageRgbaBytes>& image = loadCachedContentPackColourImage(pack, imageName);
    if (!image)
    {
        logProblem("Painting", "the brush image \"" + imageName + "\" of the content pack \"" + pack + "\" is missing");
        return nullptr;
    }
    auto sheet = std::make_unique<SpriteSheet>();
    sheet->setOwnsImage(false);
    sheet->textureKey = pack + "/" + imageName;
    sheet->loadDescription(image, block.toString(), 1.0f);
    if (sheet->frameCount() == 0)
    {
        logProblem("Painting", "the brush description \"" + descriptionName + "\" names no frame");
        return nullptr;
    }
    return sheet;
}

float paintingScaleFor(float previewScale, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return previewScale;
    return std::min(previewScale, float(std::min(width, height)) / kBaseStrokeSize);
}

void paintArtisticEdge(SxImageRgbaBytes& image, float edge, SxArgbColor colour, float previewScale)
{
    const int32_t b = int32_t(edge * kEdgeWidthPerUnit * previewScale);
    if (b <= 0 || image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    // The colour goes through a full mask everywhere outside the inner box
    // (b, b) .. (width - b - 1, height - b - 1), or everywhere when that box
    // is empty. Only the frame is touched: four strips of mask, each pixel
    // painted once, instead of a full-size mask that is empty inside.
    const int32_t w = image.width;
    const int32_t h = image.height;
    const int32_t innerRight = w - b - 1;
    const int32_t innerBottom = h - b - 1;
    const uint32_t word = colour.toWord();
    auto paintStrip = [&image, word](int32_t x, int32_t y, int32_t stripWidth, int32_t stripHeight)
    {
        if (stripWidth <= 0 || stripHeight <= 0)
            return;
        const PixelBox whole(0.0f, 0.0f, float(stripWidth - 1), float(stripHeight - 1));
        SxImageAlphaByte strip(stripWidth, stripHeight);
        fillRect(strip, whole, 255);
        fillColourThroughMaskAt(image, word, strip, x, y, whole);
    };
    if (innerRight < b || innerBottom < b)
    {
        paintStrip(0, 0, w, h);
        return;
    }
    const int32_t innerHeight = innerBottom - b + 1;
    paintStrip(0, 0, w, b);
    paintStrip(0, innerBottom + 1, w, h - innerBottom - 1);
    paintStrip(0, b, b, innerHeight);
    paintStrip(innerRight + 1, b, w - innerRight - 1, innerHeight);
}

bool applyPortraitFinish(SxImageRgbaBytes& image, const juce::String& finishName, float strength)
{
    if (finishName.isEmpty() || strength == 0.0f)
        return true;
    SxRef<SxImageRgbaBytes> finish = loadContentPackColourImage("Artistic_Overlay", finishName);
    if (!finish)
    {
        logProblem("Painting", "the finish \"" + finishName + "\" of the content pack \"Artistic_Overlay\" is missing");
        return false;
    }
    return applyGpuOverlay(image, *finish, strength * kFinishStrengthFactor);
}

SxRef<SxImageRgbaBytes> makeSamplingCopy(const SxImageRgbaBytes& image, const PixelBox& workingBox)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return nullptr;
    const PixelBox sourceBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1));
    PixelBox box = sourceBox;
    fitAspectRectCentred(box, workingBox);
    int32_t w = std::max(1, int32_t(box.right - box.left + 1.0f));
    int32_t h = std::max(1, int32_t(box.bottom - box.top + 1.0f));
    // A strip fitted into the box would keep one or two pixels across: every
    // stroke across it would take the same averaged colour. The copy keeps
    // as many pixels across as the smallest paintable photo has (or the
    // image's own, when it has fewer), its length following in the same
    // proportion, as the working copy of a strip does; never more than the
    // image has, so it costs no more than the image.
    const int32_t shorter = std::min(image.width, image.height);
    const int32_t across = std::min(kSmallestPaintableSide, shorter);
    if (std::min(w, h) < across && across > 1)
    {
        const int32_t longer = std::max(image.width, image.height);
        const int32_t along = int32_t(int64_t(longer - 1) * (across - 1) / (shorter - 1)) + 1;
        w = image.width >= image.height ? along : across;
        h = image.width >= image.height ? across : along;
    }
    auto copy = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    // No copy at all rather than one without pixels: the caller gives up.
    if (copy->pixels == nullptr)
        return nullptr;
    resampleFrom(*copy, image, sourceBox, PixelBox(0.0f, 0.0f, float(w - 1), float(h - 1)), ResampleMode::areaAverage);
    return copy;
}

ZovuviruStrokeLists buildZovuviruStrokeLists(const ZovuviruSettings& settings, const BrushStyle& style,
                                             const SpriteSheet& sheet, const SxImageRgbaBytes& sampling,
                                             const SxImageAlphaByte& detailMask, const TensorField& tensors,
                                             int32_t width, int32_t height, float s)
{
    const float grain =
        (settings.bristleStrength * kGrainPerBristleStrength + kGrainAtNoBristleStrength) * style.textureFactor;
    setRandomSeed(0);
    StrokeListInput list;
    list.variation = settings.mVariation;
    list.outputWidth = width;
    list.outputHeight = height;
    list.sheet = &sheet;
    list.samplingCopy = &sampling;
    list.tensors = &tensors;
    list.textureFactor = grain;

    struct ListPlan
    {
        StrokeListKind kind;
        float strokeSize;
        float gridFactor;
        const SxImageAlphaByte* detailMask;
        std::vector<Sprite>* target;
    };
    ZovuviruStrokeLists strokes;
    const ListPlan plans[] = {
        {StrokeListKind::base, kBaseStrokeSize * s * style.sizeFactor, kBaseGridFactor * style.density, nullptr,
         &strokes.base},
        {StrokeListKind::medium,
         (settings.mBrushSize * kMediumStrokeSizePerUnit + kMediumStrokeSizeAtZero) * s * style.sizeFactor,
         (grain * kMediumGridPerGrain + kMediumGridAtNoGrain) * style.density, nullptr, &strokes.medium},
        {StrokeListKind::detail, (settings.detailBrushSize * kDetailStrokeSizePerUnit + kDetailStrokeSizeAtZero) * s,
         style.density, &detailMask, &strokes.detail},
    };
    for (const ListPlan& plan : plans)
    {
        list.kind = plan.kind;
        list.strokeSize = plan.strokeSize;
        list.extent = sheet.smallestFittedExtent({plan.strokeSize, plan.strokeSize});
        list.gridFactor = plan.gridFactor;
        list.detailMask = plan.detailMask;
        *plan.target = buildStrokeList(list);
    }
    return strokes;
}

SxRef<SxImageAlphaByte> renderDetailMask(int32_t width, int32_t height, std::vector<DetailEllipse> ellipses)
{
    // The mask's dither starts from the same seed at every render: drawn from
    // the running system generator it changed a few detail tests each time,
    // every later draw of the shared stroke generator shifted with them
    // (detail strokes and the shuffled order of all strokes), and a re-render
    // with nothing changed came out as a different painting.
    constexpr juce::int64 ditherSeed = 0x2D17;
    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(width, height));
    if (ellipses.size() == 1)
    {
        ellipses[0].renderMaskWithDitherSeed(*mask, true, false, ditherSeed);
    }
    else
    {
        for (DetailEllipse& ellipse : ellipses)
        {
            SxImageAlphaByte one(width, height);
            ellipse.renderMaskWithDitherSeed(one, true, false, ditherSeed);
            screenAlphaMask(*mask, one);
        }
    }
    return mask;
}

ZovuviruRenderReport renderZovuviruPainting(const ZovuviruSettings& settings, ZovuviruRenderJob& job)
{
    ZovuviruRenderReport report;
    const juce::ScopedLock renderLock(gpuRenderLock);
    auto stage = [&job](const char* name)
    {
        stopRenderIfAsked();
        if (job.stageDone)
            job.stageDone(name);
    };

    if (job.input == nullptr || job.output == nullptr || job.input->pixels == nullptr ||
        job.output->pixels == nullptr || job.input->width <= 0 || job.input->height <= 0)
    {
        report.add("there is no picture to paint");
        return report;
    }
    const SxImageRgbaBytes& input = *job.input;
    SxImageRgbaBytes& output = *job.output;
    if (output.width != input.width || output.height != input.height)
    {
        report.add("the output does not have the size of the picture");
        return report;
    }
    const float s = job.previewScale;
    const int32_t width = output.width;
    const int32_t height = output.height;
    TensorField localTensors;
    TensorField& tensors = job.tensorCache != nullptr ? *job.tensorCache : localTensors;
    ZovuviruRenderCaches localCaches;
    ZovuviruRenderCaches& caches = job.caches != nullptr ? *job.caches : localCaches;

    // The working copy the colours come from, and the painted edge that the
    // stroke directions bend around.
    auto working = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(input.width, input.height));
    // An image without pixels is a photo too large for the memory at hand:
    // the render gives up as on any other failed allocation.
    if (working->pixels == nullptr)
        throw std::bad_alloc();
    adjustSaturation(input, *working, settings.saturation);
    auto paintEdge = [&](SxImageRgbaBytes& image)
    {
        if (job.applyPaintedEdge)
            job.applyPaintedEdge(image);
        else
            paintArtisticEdge(image, settings.artisticEdge, settings.artisticEdgeColor, s);
    };
    paintEdge(*working);
    fill(output, 0xFFFFFFFFu);
    stage("working copy");

    // The stroke directions are worked out on a thread from the colours as
    // they are now, while the steps up to the stroke lists run (on the first
    // render after a photo loads, the brush sheet's decoding among them);
    // they are waited for before anything reads them.
    std::unique_ptr<DiffusionTensorTask> directions;
    if (tensors.isEmpty())
        directions = std::make_unique<DiffusionTensorTask>(*working, kDirectionTensorScale, kDirectionTensorBlur);
    auto directionsReady = [&]
    {
        if (directions == nullptr)
            return;
        tensors = directions->take();
        directions.reset();
        if (tensors.isEmpty())
            report.add("the stroke directions could not be computed; strokes stand upright");
        stage("stroke directions");
    };
    if (job.stepsReadDirections)
        directionsReady();

    if (job.applyPalette)
        job.applyPalette(*working);
    if (job.applyArtisticFinish)
        job.applyArtisticFinish(*working);
    else if (!applyPortraitFinish(*working, settings.overlayTextureFileName, settings.overlayStrength))
        report.add("the finish \"" + settings.overlayTextureFileName + "\" was not applied");
    paintEdge(*working);

    multiplyAlphaBy(*working, input);
    multiplyAlphaBy(output, input);

    SxRef<SxImageRgbaBytes> sampling = makeSamplingCopy(*working, job.workingBox);
    if (!sampling || sampling->pixels == nullptr)
        throw std::bad_alloc();
    working.reset();
    stage("palette, finish and sampling copy");

    BrushStyle style;
    if (!getBrushStyle(settings.brushStyle, style))
    {
        directionsReady();
        report.add("there is no brush set " + juce::String(settings.brushStyle));
        forceReleaseSharedGLContext();
        return report;
    }
    std::unique_ptr<SpriteSheet> sheet = loadPackSpriteSheet(kBrushPack, style.sheetImage, style.description);
    if (sheet == nullptr)
    {
        directionsReady();
        report.add("the brush set \"" + juce::String(style.sheetImage) +
                   "\" could not be loaded from the content pack \"" + getContentPackFile().getFullPathName() + "\"");
        forceReleaseSharedGLContext();
        return report;
    }

    SxRef<SxImageAlphaByte> detailMask = renderDetailMask(width, height, job.ellipses);
    directionsReady();

    ZovuviruStrokeLists strokes =
        buildZovuviruStrokeLists(settings, style, *sheet, *sampling, *detailMask, tensors, width, height, s);

    detailMask.reset();
    sampling.reset();
    stage("stroke lists");

    const juce::String canvasName = canvasImageName(settings.canvasStyle);
    // The canvases never change: each is decoded once per process and shared
    // (its texture is kept between renders under the same name).
    caches.canvasImage = loadCachedContentPackAlphaImage("Canvas", canvasName);
    caches.canvasTextureScale = kCanvasTextureScale;
    if (!caches.canvasImage)
        report.add("the canvas \"" + canvasName +
                   "\" of the content pack \"Canvas\" is missing; "
                   "strokes are drawn without canvas");

    shuffleSpriteList(strokes.medium);
    shuffleSpriteList(strokes.base);
    shuffleSpriteList(strokes.detail);

    {
        SpriteRendererVBOTextured renderer(sheet.get(), caches.canvasImage.get(), s * caches.canvasTextureScale);
        renderer.setCanvasTextureKey("Canvas/" + canvasName);
        SpriteRenderOptions options;
        options.greyScale = true;
        options.initialImage = &output;
        if (everyPixelOpaque(input))
        {
            // Over an opaque photo every alpha stays 255 through the base
            // strokes, so multiplying it by the photo's changes nothing: the
            // three lists go into the same framebuffers, read back once.
            options.release = false;
            renderer.renderSprites(output, strokes.base, width, height, options);
            options.initialImage = nullptr;
            options.create = false;
            renderer.renderSprites(output, strokes.medium, width, height, options);
        }
        else
        {
            // The base strokes are one render over the photo; the medium and
            // the detail strokes a second one, opened over the masked base.
            renderer.renderSprites(output, strokes.base, width, height, options);
            multiplyAlphaBy(output, input);
            options.release = false;
            renderer.renderSprites(output, strokes.medium, width, height, options);
        }
        options.initialImage = nullptr;
        options.create = false;
        options.release = true;
        renderer.renderSprites(output, strokes.detail, width, height, options);
    }
    report.strokesDrawn = !strokes.base.empty() || !strokes.medium.empty();
    stage("strokes");

    if (job.renderBristleDepth)
        job.renderBristleDepth(output);
    else
        renderBristleDepthPass(output, s, job.fullResolution, settings.mVariation, settings.bristleDepth, &tensors,
                               caches.bristleDepthMap, &report);
    stage("bristle depth");

    if (caches.canvasImage)
    {
        if (!applyGpuLighting(output, *caches.canvasImage, s * caches.canvasTextureScale,
                              settings.canvasDepth * kCanvasDepthPerUnit + kCanvasDepthAtZero, 1.0f, 1.0f))
            report.add("the canvas lighting failed");
        stage("canvas lighting");
    }

    forceReleaseSharedGLContext();
    return report;
}
