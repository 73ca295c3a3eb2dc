// The Gaussian routine that the shading and bevel code call, on a
// 12-megapixel image at four radii, as ratios to a tiled GPU pass-through of
// the same image measured in the same run. Wide radii run on block means, so
// its cost must not grow with the radius; 60 shows the widest radius still
// blurred at full size.

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"

#include "bench/BenchTiming.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace
{
constexpr int imageWidth = 4000;
constexpr int imageHeight = 3000;
constexpr int rounds = 2;
} // namespace

int main()
{
    SxImageRgbaBytes image(imageWidth, imageHeight);
    std::mt19937 random(1);
    auto* words = reinterpret_cast<uint32_t*>(image.pixels);
    for (size_t i = 0; i < size_t(imageWidth) * imageHeight; ++i)
        words[i] = uint32_t(random());
    const int maximum = queryMaxTextureSize();
    if (maximum <= 0)
    {
        std::fprintf(stderr, "bench_gpu_blur: no GPU context\n");
        return 1;
    }

    // The reference: the same image through a copy filter in the routines' tiles.
    const FilterMaker copy = [](const PixelBox&)
    {
        auto filter = std::make_unique<GPUImageFilter>();
        filter->setUsesProgramCache(true);
        filter->setProgramKey("benchBlurPassThrough");
        filter->initWithFragmentShader(kGPUImageSwizzlePassthroughFragmentShaderString);
        return filter;
    };
    const int edge = gpuRoutineTileEdge(GpuTiledRoutine::gaussian, maximum, gpuProcessorCount());
    SxImageRgbaBytes work(imageWidth, imageHeight);
    auto passThrough = [&] { return bool(applyFilterTiled(image, copy, edge)); };
    passThrough();
    const double reference = bestSeconds(rounds, passThrough);

    std::printf("bench_gpu_blur: %s, %d x %d, tiles of %d\n",
                GPUImageOpenGLESContext::sharedInstance().describeRenderer().toRawUTF8(), imageWidth, imageHeight,
                edge);
    std::printf("  tiled pass-through      %.3f s (reference)\n", reference);
    for (float radius : {3.0f, 24.0f, 60.0f, 175.0f, 400.0f})
    {
        const double seconds = bestSeconds(rounds,
                                           [&]
                                           {
                                               std::memcpy(work.pixels, image.pixels, image.byteCount());
                                               return gpuGaussianBlurRgba(work, radius);
                                           });
        std::printf("  Gaussian radius %-5g   %.3f s  %.2f x pass-through\n", double(radius), seconds,
                    seconds / reference);
    }
    return 0;
}
