// The render side of the portrait effect: the layer's render runs the painting
// pipeline with this effect's settings, caches and replaceable steps.

#include "effects/painting/BristleDepth.h"
#include "effects/painting/UpdateDocumentCallbackMessage.h"
#include "effects/painting/ZovuviruEffect.h"
#include "effects/painting/ZovuviruRender.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteRendererVBOTextured.h"

#include <algorithm>

// Runs one layer render as a painting: it gathers the settings, the tensor cache and the step
// callbacks into a job, hands that to renderZovuviruPainting, and keeps the canvas image and the
// problems that come back. The callbacks lead back to methods of this class while that call is
// running, and some of them append to renderProblems, so the list is cleared beforehand. Stroke
// ranges for the progressive image take a separate path, drawn straight into that image and
// followed by an update message.
void ZovuviruEffect::render(LayerRenderRequest& layerRequest)
{
    // renderZovuviruPainting takes this lock again on the same thread, which works because a
    // juce::CriticalSection is re-entrant.
    const juce::ScopedLock renderLock(gpuRenderLock);
    Layer::render(layerRequest);
    // Every step of this painting measures its sizes in the painting's scale
    // (the layers above keep the stack's own).
    LayerRenderRequest request = layerRequest;
    // Caps the scale by the shorter side: a 3000 x 90 photo at scale 2.9 gets min(2.9, 90 / 150) =
    // 0.6.
    if (request.inputImage != nullptr)
        request.previewScale =
            paintingScaleFor(request.previewScale, request.inputImage->width, request.inputImage->height);
    renderProblems.clear();
    if (request.inputImage == nullptr || !outputImage)
    {
        renderProblems.add("there is no picture to paint");
        return;
    }
    prepareRender();

    // Brings back only the canvas image and its scale; the relief stays in the bristleDepthMap
    // member, because the hook below replaces the step that would fill the one in here.
    ZovuviruRenderCaches caches;

    ZovuviruRenderJob job;
    job.input = request.inputImage;
    job.output = outputImage.get();
    job.previewScale = request.previewScale;
    job.fullResolution = request.fullResolution != 0;
    job.ellipses = copyDetailEllipses();
    job.tensorCache = &zovuviruTensorCache;
    job.caches = &caches;
    // The hooks hold the local request by reference, so they see the capped scale and must not
    // outlive this call.
    job.applyPalette = [this, &request](SxImageRgbaBytes& working) { applyPalette(working, request); };
    job.applyArtisticFinish = [this, &request](SxImageRgbaBytes& working) { applyArtisticFinish(working, request); };
    job.applyPaintedEdge = [this, &request](SxImageRgbaBytes& image) { applyPaintedEdge(image, request); };
    job.renderBristleDepth = [this, &request](SxImageRgbaBytes& output) { renderBristleDepth(output, request); };
    job.stepsReadDirections = stepsReadStrokeDirections();

    const ZovuviruRenderReport report = renderZovuviruPainting(settings, job);
    canvasImage = std::move(caches.canvasImage);
    canvasTextureScale = caches.canvasTextureScale;
    renderProblems.addArray(report.problems);
    // Base or medium strokes count as drawn, detail strokes alone do not; the general message is
    // added only when no specific problem explains the result.
    if (!report.strokesDrawn && renderProblems.isEmpty())
        renderProblems.add("no stroke was drawn");
}

void ZovuviruEffect::applyPaintedEdge(SxImageRgbaBytes& image, LayerRenderRequest& request)
{
    paintArtisticEdge(image, settings.artisticEdge, settings.artisticEdgeColor, request.previewScale);
}

void ZovuviruEffect::applyArtisticFinish(SxImageRgbaBytes& image, LayerRenderRequest&)
{
    // An empty name or a strength of 0 returns true, so neither is reported.
    if (!applyPortraitFinish(image, settings.overlayTextureFileName, settings.overlayStrength))
        renderProblems.add("the finish \"" + settings.overlayTextureFileName + "\" was not applied");
}

void ZovuviruEffect::renderBristleDepth(SxImageRgbaBytes& output, LayerRenderRequest& request)
{
    ZovuviruRenderReport report;
    renderBristleDepthPass(output, request.previewScale, request.fullResolution != 0, settings.mVariation,
                           settings.bristleDepth, &zovuviruTensorCache, bristleDepthMap, &report);
    renderProblems.addArray(report.problems);
}

void ZovuviruEffect::drawStrokeRange(LayerRenderRequest& request, std::vector<Sprite>& strokes, SpriteSheet& sheet,
                                     const SxImageAlphaByte* canvas, float startFraction, float endFraction,
                                     float canvasScale)
{
    if (!progressiveImage || progressiveImage->width <= 0 || request.inputImage == nullptr ||
        request.inputImage->width <= 0)
        return;
    SxImageRgbaBytes& target = *progressiveImage;
    // Strokes are placed in input pixels: a 4000 wide input and a 1000 wide target give k = 0.25.
    const float k = float(target.width) / float(request.inputImage->width);
    const float m = float(std::max(target.width, target.height)) / 1024.0f;

    size_t first = 0;
    size_t last = 0;
    SpriteRenderer::spriteRange(strokes.size(), startFraction, endFraction, first, last);
    // The range is drawn scaled to the target; the list is emptied afterwards.
    std::vector<Sprite> slice(strokes.begin() + std::ptrdiff_t(first), strokes.begin() + std::ptrdiff_t(last));
    for (Sprite& sprite : slice)
        sprite.scale(k);
    {
        SpriteRendererVBOTextured renderer(&sheet, canvas, m * canvasScale);
        SpriteRenderOptions options;
        options.greyScale = true;
        options.initialImage = &target;
        renderer.renderSprites(target, slice, target.width, target.height, options);
    }
    (new UpdateDocumentCallbackMessage(progressiveImage.get()))->post();
    // Drops the strokes outside the range too; the early return above leaves the list untouched.
    strokes.clear();
    strokes.shrink_to_fit();
}
