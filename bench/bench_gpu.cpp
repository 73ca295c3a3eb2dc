// The cost of a trip through the GPU filter chain: a pass-through filter over a
// 12-megapixel image, tiled as the image routines tile it, beside a plain CPU
// copy of the same image measured in the same run.

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"

#include "bench/BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{
// Sends the same noise image unchanged along three routes: a memcpy, the pass-through filter in
// tiles, and that filter with a tile edge as long as the image. The largest texture size has to be
// known before anything is timed, because the tile edge is derived from it. Both GPU timings share
// one lambda that also compares output with input byte for byte, and the exit status is 0 only
// when both came back identical.
constexpr int imageWidth = 4000;
constexpr int imageHeight = 3000;
constexpr int rounds = 5;

double megapixels()
{
    return double(imageWidth) * double(imageHeight) / 1.0e6;
}

FilterMaker passThrough()
{
    // The box is ignored because a copy does not depend on position. Each filter gets the same
    // program key, set before the shader text is handed over.
    return [](const PixelBox&)
    {
        auto filter = std::make_unique<GPUImageFilter>();
        filter->setUsesProgramCache(true);
        filter->setProgramKey("benchPassThrough");
        filter->initWithFragmentShader(kGPUImageSwizzlePassthroughFragmentShaderString);
        return filter;
    };
}
} // namespace

int main()
{
    SxImageRgbaBytes image(imageWidth, imageHeight);
    // The fixed seed gives the same noise on every run, alpha bytes included, so results can be
    // compared between runs.
    std::mt19937 random(1);
    auto* words = reinterpret_cast<uint32_t*>(image.pixels);
    for (size_t i = 0; i < size_t(imageWidth) * imageHeight; ++i)
        words[i] = uint32_t(random());

    const juce::String renderer = GPUImageOpenGLESContext::sharedInstance().describeRenderer();
    const int maximum = queryMaxTextureSize();
    if (maximum <= 0)
    {
        std::fprintf(stderr, "bench_gpu: no GPU context\n");
        return 1;
    }
    const int edge = tileEdgeForRule(TileEdgeRule::standard, maximum, 8, 0);

    SxImageRgbaBytes cpuCopy(imageWidth, imageHeight);
    const double cpu = bestSeconds(rounds,
                                   [&]
                                   {
                                       std::memcpy(cpuCopy.pixels, image.pixels, image.byteCount());
                                       return cpuCopy.pixels[12345] == image.pixels[12345];
                                   });

    // The first run also compiles the program; it is not counted.
    bool same = false;
    auto check = [&](int tileEdge)
    {
        auto result = applyFilterTiled(image, passThrough(), tileEdge);
        // A null result counts as a mismatch, and the short circuit keeps memcmp from
        // dereferencing it.
        same = result && std::memcmp(result->pixels, image.pixels, image.byteCount()) == 0;
        return same;
    };
    check(edge);
    const double tiled = bestSeconds(rounds, [&] { return check(edge); });
    // The next timing overwrites same, so the tiled outcome is saved first.
    const bool tiledSame = same;
    // An edge of max(4000, 3000) = 4000 spans both sides, so one tile covers the whole image.
    const double single = bestSeconds(rounds, [&] { return check(std::max(imageWidth, imageHeight)); });
    const bool singleSame = same;

    std::printf("bench_gpu: %s, max texture %d\n", renderer.toRawUTF8(), maximum);
    std::printf("  image %d x %d (%.1f MP), best of %d\n", imageWidth, imageHeight, megapixels(), rounds);
    std::printf("  CPU copy (reference)          %8.1f ms  %9.1f MP/s\n", cpu * 1e3, megapixels() / cpu);
    if (tiled < 0.0 || single < 0.0)
    {
        std::printf("  GPU pass-through FAILED\n");
        return 1;
    }
    std::printf("  GPU pass-through, %4d tiles  %8.1f ms  %9.1f MP/s  %6.1fx the CPU copy's time%s\n", edge,
                tiled * 1e3, megapixels() / tiled, tiled / cpu, tiledSame ? "" : "  BYTES DIFFER");
    std::printf("  GPU pass-through, one pass    %8.1f ms  %9.1f MP/s  %6.1fx the CPU copy's time%s\n", single * 1e3,
                megapixels() / single, single / cpu, singleSame ? "" : "  BYTES DIFFER");
    return (tiledSame && singleSame) ? 0 : 1;
}
