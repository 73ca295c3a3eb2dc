#include "gpu/GPUImagePassRoutines.h"

#include "gpu/GPUImageColorFilters.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "gpu/GPUImageTiling.h"
#include "ShaderSources.h"
#include "gpu/FilterShaderTexts.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
template <typename Conversion> bool convertTiled(SxImageRgbaBytes& image)
{
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    return applyFilterTiledInPlace(
        image,
        [](const PixelBox&) -> std::unique_ptr<GPUImageOutput>
        {
            auto conversion = std::make_unique<Conversion>();
            if (!conversion->initialize())
                return nullptr;
            return conversion;
        },
        gpuCurrentTileEdge(GpuTiledRoutine::labConversion), 0);
}
// Runs a multi-pass filter of the two texts over the image in tiles of at most
// the tile limit, padded by the overlap.
bool runPasses(SxImageRgbaBytes& image, const juce::String& vertex, const char* storedFragment, int passCount,
               float overlap, int tileLimit, const std::function<void(GPUImageFilter&)>& setUniforms)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    GPUImageMultiPassTextureSamplingFilter filter;
    bool ok = filter.initWithPasses(vertex, swizzlePrelude + decipherShaderText(storedFragment), passCount);
    if (ok)
    {
        setUniforms(filter);
        ok = gpuApplyFilterTiled(image, filter, filter, overlap, tileLimit);
    }
    filter.teardown();
    return ok;
}

float scaleOf(const SxImageRgbaBytes& image)
{
    return float(std::max(image.width, image.height)) / 1024.0f;
}

// Every pass reaches one step further: the padding must hold all of them.
float passReach(float step, int passCount)
{
    return std::ceil(std::fabs(step) * float(std::max(passCount, 1))) + 1.0f;
}

bool throughGrey(SxImageAlphaByte& image, const std::function<bool(SxImageRgbaBytes&)>& run)
{
    SxImageRgbaBytes grey(image.width, image.height);
    grey.setGreyFromAlpha(image);
    if (!run(grey))
        return false;
    image.setGreyFrom(grey);
    return true;
}
} // namespace

bool gpuDiffuseRgba(SxImageRgbaBytes& image, float diffuse, int passCount, float seed)
{
    const float overlap = std::max(2.0f * diffuse * scaleOf(image), passReach(diffuse, passCount));
    return runPasses(image, kGPUImageDiffuseSamplingVertexShaderString, ShaderSource::diffuseFragment, passCount,
                     overlap, 2000,
                     [&](GPUImageFilter& filter)
                     {
                         filter.setFloatUniform(diffuse, "diffuse");
                         filter.setFloatUniform(seed, "seed");
                     });
}

bool gpuNeighbourhoodRgba(SxImageRgbaBytes& image, int passCount)
{
    const float overlap = std::max(10.0f * scaleOf(image), passReach(1.0f, passCount));
    return runPasses(image, kGPUImageNeighbourSamplingVertexShaderString, ShaderSource::neighbourhoodFragment,
                     passCount, overlap, 1024, [](GPUImageFilter&) {});
}

bool gpuMultiPassRgba(SxImageRgbaBytes& image, int passCount)
{
    const float overlap = std::max(20.0f * scaleOf(image), passReach(1.0f, passCount));
    return runPasses(image, kGPUImageDefaultVertexShaderString, ShaderSource::multiPassFragment, passCount, overlap,
                     2000, [](GPUImageFilter&) {});
}

bool gpuDiffuseAlpha(SxImageAlphaByte& image, float diffuse, int passCount, float seed)
{
    return throughGrey(image, [&](SxImageRgbaBytes& grey) { return gpuDiffuseRgba(grey, diffuse, passCount, seed); });
}

bool gpuNeighbourhoodAlpha(SxImageAlphaByte& image, int passCount)
{
    return throughGrey(image, [&](SxImageRgbaBytes& grey) { return gpuNeighbourhoodRgba(grey, passCount); });
}

bool gpuMultiPassAlpha(SxImageAlphaByte& image, int passCount)
{
    return throughGrey(image, [&](SxImageRgbaBytes& grey) { return gpuMultiPassRgba(grey, passCount); });
}

bool gpuRgbToLabTiled(SxImageRgbaBytes& image)
{
    return convertTiled<GPUImageRGBToLabColorConversion>(image);
}

bool gpuLabToRgbTiled(SxImageRgbaBytes& image)
{
    return convertTiled<GPUImageLabToRGBColorConversion>(image);
}
