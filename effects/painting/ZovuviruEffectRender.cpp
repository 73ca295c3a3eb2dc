// The render side of the portrait effect: the layer's render runs the painting
// pipeline with this effect's settings, caches and replaceable steps.

#include "effects/painting/BristleDepth.h"
#include "effects/painting/ZovuviruEffect.h"
#include "effects/painting/ZovuviruRender.h"
#include "gpu/GPUImageOpenGLESContext.h"

void ZovuviruEffect::render(LayerRenderRequest& request)
{
    const juce::ScopedLock renderLock(gpuRenderLock);
    Layer::render(request);
    renderProblems.clear();
    if (request.inputImage == nullptr || !outputImage)
    {
        renderProblems.add("there is no picture to paint");
        return;
    }
    prepareRender();

    ZovuviruRenderCaches caches;

    ZovuviruRenderJob job;
    job.input = request.inputImage;
    job.output = outputImage.get();
    job.previewScale = request.previewScale;
    job.fullResolution = request.fullResolution != 0;
    job.ellipses = copyDetailEllipses();
    job.tensorCache = &zovuviruTensorCache;
    job.caches = &caches;
    job.applyPalette = [this, &request](SxImageRgbaBytes& working) { applyPalette(working, request); };
    job.applyArtisticFinish = [this, &request](SxImageRgbaBytes& working) { applyArtisticFinish(working, request); };
    job.applyPaintedEdge = [this, &request](SxImageRgbaBytes& image) { applyPaintedEdge(image, request); };
    job.renderBristleDepth = [this, &request](SxImageRgbaBytes& output) { renderBristleDepth(output, request); };

    const ZovuviruRenderReport report = renderZovuviruPainting(settings, job);
    canvasImage = std::move(caches.canvasImage);
    canvasTextureScale = caches.canvasTextureScale;
    renderProblems.addArray(report.problems);
    if (!report.strokesDrawn && renderProblems.isEmpty())
        renderProblems.add("no stroke was drawn");
}

void ZovuviruEffect::applyPaintedEdge(SxImageRgbaBytes& image, LayerRenderRequest& request)
{
    paintArtisticEdge(image, settings.artisticEdge, settings.artisticEdgeColor, request.previewScale);
}

void ZovuviruEffect::applyArtisticFinish(SxImageRgbaBytes& image, LayerRenderRequest&)
{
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
