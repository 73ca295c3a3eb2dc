#include "gpu/GPUImagePassRoutines.h"

#include "gpu/GPUImageColorFilters.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "gpu/GPUImageTiling.h"
#include "imaging/SxImageRgbaBytes.h"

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
} // namespace

bool gpuRgbToLabTiled(SxImageRgbaBytes& image)
{
    return convertTiled<GPUImageRGBToLabColorConversion>(image);
}

bool gpuLabToRgbTiled(SxImageRgbaBytes& image)
{
    return convertTiled<GPUImageLabToRGBColorConversion>(image);
}
