// One 12-megapixel height-map illumination with three lights, on one
// processor and on all of them; the reference is a plain copy of the image,
// timed in the same run.
#include "bench/BenchTiming.h"
#include "imaging/SmallHelpers.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "painting/lighting/RowBands.h"
#include "painting/lighting/SxMaterial.h"
#include "painting/lighting/SxShading.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Lights a synthetic opaque picture over a smooth wave of heights, first on one processor and then
// on the full count, and prints the speed-up and the cost relative to a plain copy. The lights,
// shading and material are prepared once, outside the timings, and both runs use them. The
// processor count is a setting outside this function, so it is put back to 0 at the end.
int main()
{
    const int W = 4240, H = 2830; // 12 megapixels
    SxImageRgbaBytes image(W, H);
    // Colour bytes wrap at 256, so x = 300 stores 44 and the gradients repeat across the picture.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(ColourWord::make(255, uint8_t(x), uint8_t(y), uint8_t(x + y)), x, y);
    std::vector<float> heights(size_t(W) * size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            heights[size_t(y) * size_t(W) + size_t(x)] =
                4.0f * std::sin(float(x) * 0.01f) * std::cos(float(y) * 0.013f);
    // The map points into the vector's memory, so heights must neither be resized nor go away
    // while map is in use.
    FloatGrayImage map;
    map.pixels = heights.data();
    map.width = W;
    map.height = H;

    SxShading shading;
    shading.addLight(std::make_unique<SxLight>(0.1f, 0.3f, SxArgbColor(200, 255, 230, 200)));
    shading.addLight(std::make_unique<SxLight>(0.6f, 0.7f, SxArgbColor(160, 200, 220, 255)));
    shading.prepare(image, true);
    SxMaterial material;
    material.prepare(&map, true);

    SxImageRgbaBytes work(W, H);
    const double copy = bestSeconds(3, [&] { std::memcpy(work.pixels, image.pixels, image.byteCount()); });
    auto illuminate = [&](int processors)
    {
        setLightingProcessorCount(processors);
        return bestSeconds(2,
                           [&]
                           {
                               // Each round starts again from the unlit picture. This copy is
                               // inside the timing, so the illumination figures include it.
                               std::memcpy(work.pixels, image.pixels, image.byteCount());
                               shading.illuminate(&image, work, nullptr, map, material, 1.0f, nullptr);
                           });
    };
    const double one = illuminate(1);
    const int all = getCachedCpuCount();
    const double many = illuminate(all);
    setLightingProcessorCount(0);
    std::printf("12 MP illumination, three lights: 1 processor %.3f s, %d processors %.3f s (speed-up %.2fx); "
                "reference copy %.4f s (illumination = %.0fx / %.0fx a copy)\n",
                one, all, many, one / many, copy, one / copy, many / copy);
    return 0;
}
