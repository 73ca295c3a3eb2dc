// The CPU image paths of the painting pipeline over a 12-megapixel photo: the
// area-average reduction to the 1500-pixel working size, the composites and
// the premultiplication, each beside a plain memcpy of the same bytes
// measured in the same run.

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <juce_graphics/juce_graphics.h>

#include "bench/BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{
// Fills a photo, a layer and a mask with seeded noise, times each image routine on them and prints
// every time as a multiple of one memcpy. The two reductions read the photo and write a separate
// small image. The composites, the premultiplication and the channel swap all work on one shared
// buffer, which starts as the photo and carries its changes from one timing into the next, so
// these timings measure speed and their pixels are not checked.
constexpr int imageWidth = 4000;
constexpr int imageHeight = 3000;
constexpr int rounds = 5;

double megapixels()
{
    return double(imageWidth) * double(imageHeight) / 1.0e6;
}

// Keeps the low byte of each generator value, so bytes spread over 0 to 255. The callers pass
// different seeds, which keeps the photo, layer and mask from repeating each other.
void fillRandom(uint8_t* bytes, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(random());
}

// The rate is based on the 12 MP input even where the output is smaller. For example, 0.012 s
// against a reference of 0.004 s prints 12.0 ms, 1000.0 MP/s and 3.0x.
void report(const char* name, double seconds, double reference)
{
    std::printf("  %-34s %8.1f ms  %9.1f MP/s  %6.1fx the copy's time\n", name, seconds * 1e3, megapixels() / seconds,
                seconds / reference);
}
} // namespace

int main()
{
    SxImageRgbaBytes photo(imageWidth, imageHeight);
    fillRandom(photo.pixels, photo.byteCount(), 1);
    SxImageRgbaBytes layer(imageWidth, imageHeight);
    fillRandom(layer.pixels, layer.byteCount(), 2);
    SxImageAlphaByte mask(imageWidth, imageHeight);
    fillRandom(mask.pixels, mask.byteCount(), 3);

    SxImageRgbaBytes copy(imageWidth, imageHeight);
    // Besides giving the reference time, this leaves the photo's bytes in copy for the in-place
    // routines below.
    const double reference = bestSeconds(rounds, [&] { std::memcpy(copy.pixels, photo.pixels, photo.byteCount()); });

    // The working copy of the painting effects: 4000 × 3000 fitted into 1500 × 1500.
    SxImageRgbaBytes working(1501, 1125);
    // The boxes name their last pixel, not one past it: 0 to 1500 is 1501 columns and 0 to 1124 is
    // 1125 rows, which matches the size of working.
    const double area = bestSeconds(rounds,
                                    [&]
                                    {
                                        resampleFrom(working, photo, PixelBox(0, 0, imageWidth - 1, imageHeight - 1),
                                                     PixelBox(0, 0, 1500, 1124), ResampleMode::areaAverage);
                                    });
    const double bilinear =
        bestSeconds(rounds,
                    [&]
                    {
                        resampleFrom(working, photo, PixelBox(0, 0, imageWidth - 1, imageHeight - 1),
                                     PixelBox(0, 0, 1500, 1124), ResampleMode::bilinear);
                    });
    const double over = bestSeconds(rounds, [&] { compositeOver(copy, layer); });
    const double throughMask = bestSeconds(rounds, [&] { compositeThroughMask(copy, layer, mask); });
    const double colourThroughMask = bestSeconds(rounds, [&] { fillColourThroughMask(copy, 0xC0804020u, mask); });
    const double premultiply = bestSeconds(rounds, [&] { premultiplyInPlace(copy); });
    // The returned image is dropped inside the timed call, so its creation and release are both
    // part of the time.
    const double toFramework = bestSeconds(rounds, [&] { (void)toJuceImage(photo); });
    const double rotate = bestSeconds(rounds, [&] { swapToRgbaOrder(copy); });

    std::printf("bench_imaging: %d x %d (%.1f MP), best of %d; MP/s counts the 12 MP input\n", imageWidth, imageHeight,
                megapixels(), rounds);
    report("memcpy of the same bytes (reference)", reference, reference);
    report("area average to 1501 x 1125", area, reference);
    report("bilinear to 1501 x 1125", bilinear, reference);
    report("compositeOver", over, reference);
    report("compositeThroughMask", throughMask, reference);
    report("fillColourThroughMask", colourThroughMask, reference);
    report("premultiplyInPlace", premultiply, reference);
    report("toJuceImage (premultiplied copy)", toFramework, reference);
    report("swapToRgbaOrder", rotate, reference);
    return 0;
}
