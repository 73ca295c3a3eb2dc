// The CPU blurs over a 12-megapixel image at radii 2, 20 and 200, each beside
// a plain copy of the same bytes measured in the same run. The box and stack
// blurs keep running sums, so their time must not grow with the radius.

#include "algorithms/BoxBlurs.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include "bench/BenchTiming.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace
{
constexpr int imageWidth = 4000;
constexpr int imageHeight = 3000;
constexpr int rounds = 3;

void fillRandom(uint8_t* bytes, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(random());
}
} // namespace

int main()
{
    SxImageRgbaBytes photo(imageWidth, imageHeight), out(imageWidth, imageHeight);
    fillRandom(photo.pixels, photo.byteCount(), 1);
    SxImageAlphaByte mask(imageWidth, imageHeight), maskOut(imageWidth, imageHeight);
    fillRandom(mask.pixels, mask.byteCount(), 2);

    const double colourCopy = bestSeconds(rounds, [&] { std::memcpy(out.pixels, photo.pixels, photo.byteCount()); });
    const double maskCopy = bestSeconds(rounds, [&] { std::memcpy(maskOut.pixels, mask.pixels, mask.byteCount()); });
    std::printf("CPU blurs on %d x %d; times as multiples of a plain copy (colour %.1f ms, mask %.1f ms)\n", imageWidth,
                imageHeight, colourCopy * 1e3, maskCopy * 1e3);
    std::printf("  %-22s %12s %12s %12s\n", "", "radius 2", "radius 20", "radius 200");

    auto row = [](const char* name, double reference, auto blur)
    {
        std::printf("  %-22s", name);
        for (float radius : {2.0f, 20.0f, 200.0f})
        {
            const double seconds = bestSeconds(rounds, [&] { blur(radius); });
            std::printf(" %7.0f ms %3.0fx", seconds * 1e3, seconds / reference);
        }
        std::printf("\n");
    };
    row("boxBlurRgba", colourCopy, [&](float r) { boxBlurRgba(photo, out, r); });
    row("stackBlurRgba", colourCopy, [&](float r) { stackBlurRgba(photo, out, r); });
    row("blurAlphaFractional", maskCopy, [&](float r) { blurAlphaFractional(mask, maskOut, r); });
    return 0;
}
