/*
 * Runs blurs, sharpening, colour changes and resizing over images of any size by cutting them into
 * tiles the GPU can take. Most routines only choose a tile edge and a padding and hand runTiled a
 * maker, which builds and sets up a new filter for each tile and returns null when that fails.
 * Wide Gaussians are first reduced on the CPU to block means, blurred small and enlarged back.
 * Resizing builds a second image and swaps its pixels in, and local contrast combines resize and
 * Gaussian before its own tiled pass. The padding has to cover a filter's reach, or seams show
 * between tiles.
 */
#include "gpu/GPUImageTiledRoutines.h"

#include "gpu/GPUImageBilateral.h"
#include "gpu/GPUImageBoxBlur.h"
#include "gpu/GPUImageColorFilters.h"
#include "gpu/GPUImageContrast.h"
#include "gpu/GPUImageMotionFilters.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Called here only under an active shared context, since the edge depends on the GPU's texture
// limit.
int routineEdge(GpuTiledRoutine routine)
{
    return gpuCurrentTileEdge(routine);
}

// Runs the maker's node over the image in the routine's tiles.
bool runTiled(SxImageRgbaBytes& image, GpuTiledRoutine routine, int overlap, const FilterMaker& make)
{
    // One context is held for all tiles of the image; without it nothing is touched and the result
    // is false.
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    return applyFilterTiledInPlace(image, make, routineEdge(routine), overlap);
}

// Set up, or null (logged by the filter) when its set-up failed.
template <typename Node> std::unique_ptr<GPUImageOutput> readyOrNull(std::unique_ptr<Node> node, bool setUp)
{
    // hasFailed is asked as well, because some makers pass true for setUp and leave the whole
    // verdict to the filter's own state.
    if (!setUp || node->hasFailed())
        return nullptr;
    return node;
}

// Returns a filter even when its initialisation failed, so callers can go on setting values on it;
// readyOrNull then turns the failed one into null.
template <typename Bilateral> std::unique_ptr<Bilateral> makeBilateral(float radius, float rangeSigma, float multiply)
{
    auto filter = std::make_unique<Bilateral>();
    if (!filter->initialize())
        return filter;
    // With radius 10, a multiply of 0.5 becomes radius 5 at a step of 1, while a multiply of 2
    // keeps radius 10 at a step of 2. The step handed on is at least 1.
    filter->setRadius(radius);
    // A step below one texel would sample fewer pixels; the window shrinks instead.
    if (multiply < 1.0f)
        filter->setRadius(radius * multiply);
    filter->setRangeSigma(rangeSigma);
    filter->setBlurMultiply(std::max(multiply, 1.0f));
    return filter;
}
} // namespace

// Takes the GPU's limit and the processor count as arguments and asks no context, so the same
// inputs give the same edge. Machines with one processor get smaller tiles for several of the
// routines.
int gpuRoutineTileEdge(GpuTiledRoutine routine, int maxTextureSize, int processorCount)
{
    const float m = float(maxTextureSize);
    const bool single = processorCount < 2;
    const int standard = int(std::min(2000.0f, m));
    // With a texture limit of 2048 this is 1945, while standard is 2000. From a limit of about
    // 2106 upwards both are 2000.
    const int ninetyFive = int(std::min(2000.0f, 0.95f * m));
    switch (routine)
    {
    case GpuTiledRoutine::applyFilter:
    case GpuTiledRoutine::unsharpMask:
        return ninetyFive;
    case GpuTiledRoutine::bilateral:
        return single ? 768 : int(std::min(1000.0f, m));
    case GpuTiledRoutine::singlePassBilateral:
        return int(std::min(1000.0f, m));
    case GpuTiledRoutine::gaussian:
        return single ? 768 : standard;
    case GpuTiledRoutine::boxBlur:
        // 4096 tiles only where the GPU takes them.
        return std::min(single ? 768 : 4096, maxTextureSize);
    case GpuTiledRoutine::motionBlur:
    case GpuTiledRoutine::localContrast:
        return single ? 1000 : ninetyFive;
    case GpuTiledRoutine::saturateContrastGamma:
        return standard;
    case GpuTiledRoutine::anisotropic:
        return single ? 1000 : standard;
    case GpuTiledRoutine::labConversion:
        // 4000-pixel tiles only where the GPU takes them.
        return std::min(single ? 2000 : 4000, maxTextureSize);
    }
    // Reached only by a value outside the enumeration, as each named routine returns above.
    return standard;
}

int gpuCurrentTileEdge(GpuTiledRoutine routine)
{
    int edge = gpuRoutineTileEdge(routine, gpuTextureLimit(), gpuProcessorCount());
    // The setting can only lower the edge; 0 or less means no limit.
    if (gpuTilingSettings().tileLimit > 0)
        edge = std::min(edge, gpuTilingSettings().tileLimit);
    return edge;
}

// Below 1 the spread is folded into the radius: radius 0.5 with spread 3 gives 1.5, while radius 4
// stays 4. gpuBoxBlur uses the same value for the filter and for its padding.
float boxBlurSetUpRadius(float radius, float spread)
{
    return radius < 1.0f ? radius * spread : radius;
}

// Plans in two grids that must stay in step: source tiles of one edge and destination tiles k
// times as large. Enlarging by 2 gives an overlap of 40, a source edge of (2000 - 40) / 2 = 980
// and a destination edge of 1960. Halving gives 2000 and 1000 with no overlap.
ResizeTilePlan resizeTilePlan(float k, int tileLimit)
{
    ResizeTilePlan plan;
    const bool growing = k > 1.0f;
    // The overlap is in destination pixels and stands for 20 source pixels, the same 20 that
    // gpuResizeImage pads its source tiles with. At a k of 100 it uses up the whole 2000 and the
    // source edge becomes 0, which the resize refuses.
    const float overlap = growing ? k * 20.0f : 0.0f;
    plan.sourceEdge = growing ? int((2000.0f - overlap) / k) : std::min(2000, int(2000.0f / k));
    // Applied before the destination edge is derived, so that a limit shrinks both grids together.
    if (tileLimit > 0)
        plan.sourceEdge = std::min(plan.sourceEdge, tileLimit);
    plan.destinationEdge = int(float(plan.sourceEdge) * k);
    plan.overlap = int(overlap);
    return plan;
}

// Runs a chain that the caller has already linked from first to last, and leaves linking and
// teardown of that chain to the caller. The image is written only after all tiles have succeeded.
bool gpuApplyFilterTiled(SxImageRgbaBytes& image, GPUImageOutput& first, GPUImageOutput& last, float overlap,
                         int tileLimit)
{
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    int edge = routineEdge(GpuTiledRoutine::applyFilter);
    if (tileLimit > 0)
        edge = std::min(edge, tileLimit);
    // Only the raw input is new for each tile; the chain is the caller's.
    const TileRunner runTile = [&](const SxImageRgbaBytes& tile, SxImageRgbaBytes& result, const PixelBox&)
    {
        // Lives for one tile and is torn down on the failure path too, before the next tile links
        // its own input to the same first filter.
        GPUImageRawDataInput input;
        bool ok = input.uploadBytes(tile.pixels, {float(tile.width), float(tile.height)});
        if (ok)
        {
            input.addTarget(&first);
            input.processData();
            // Both ends of the chain are asked for failures before the last filter's output is
            // read back.
            ok = !first.hasFailed() && !last.hasFailed() && last.readOutputIntoImage(result);
        }
        input.teardown();
        return ok;
    };
    // A negative or NaN overlap fails the comparison and counts as 0.
    auto result = applyTileRunner(image, runTile, edge, overlap > 0.0f ? int(overlap) : 0);
    if (!result)
        return false;
    // The result has the image's size, so its bytes go over in one block. A result without pixels
    // leaves the image as it is and still counts as success.
    if (result->pixels != nullptr)
        std::memcpy(image.pixels, result->pixels, image.byteCount());
    return true;
}

bool gpuPassThroughImage(SxImageRgbaBytes& image)
{
    // Serialised like a render, never by the message thread's lock: a render
    // thread holding the GPU would wait for it.
    const juce::ScopedLock lock(gpuRenderLock);
    // Goes through in one pass with no tiling, so the image itself has to fit a texture. The
    // pixels come back into a separate buffer, and a failed pass leaves the image unchanged.
    SxImageRgbaBytes result(image.width, image.height);
    const bool ok = runFilterPass(image, result, PixelBox(),
                                  [](const PixelBox&)
                                  {
                                      auto copy = std::make_unique<GPUImageContrastFilter>();
                                      copy->initWithShaders(kGPUImageDefaultVertexShaderString,
                                                            kGPUImageSwizzlePassthroughFragmentShaderString);
                                      return copy;
                                  });
    if (ok)
        std::memcpy(image.pixels, result.pixels, image.byteCount());
    return ok;
}

bool gpuBilateralBlur(SxImageRgbaBytes& image, float radius, float rangeSigma, float multiply)
{
    // Padded by one radius. The maker passes true because makeBilateral reports its failure only
    // through the filter.
    return runTiled(image, GpuTiledRoutine::bilateral, int(radius),
                    [&](const PixelBox&)
                    {
                        auto filter = makeBilateral<GPUImageBilateralFilter>(radius, rangeSigma, multiply);
                        return readyOrNull(std::move(filter), true);
                    });
}

bool gpuSinglePassBilateralBlur(SxImageRgbaBytes& image, float radius, float rangeSigma, float multiply, int passCount)
{
    // Padded by twice the radius, where the two-direction bilateral above takes one.
    return runTiled(image, GpuTiledRoutine::singlePassBilateral, int(2.0f * radius),
                    [&](const PixelBox&)
                    {
                        auto filter = makeBilateral<GPUImageSinglePassBilateralFilter>(radius, rangeSigma, multiply);
                        filter->setPassCount(passCount);
                        return readyOrNull(std::move(filter), true);
                    });
}

namespace
{
// Splits rows 0..count-1 into bands, one thread each.
void forRowBands(int count, const std::function<void(int, int)>& band)
{
    // One thread for each 64 rows, between 1 and 8 and no more than there are processors. With 200
    // rows and 4 processors that makes 3 bands: 0..65, 66..132 and 133..199.
    const int threads = std::clamp(std::min(gpuProcessorCount(), count / 64), 1, 8);
    std::vector<std::thread> workers;
    // Each band starts where the one before it ends, as both borders come from the same formula,
    // so no row is skipped or done twice. A band may write only its own rows, since the threads
    // share the image without a lock.
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(band, count * t / threads, count * (t + 1) / threads);
    // The calling thread takes the first band itself and then waits for the others, so whatever
    // the band refers to stays alive.
    band(0, count / threads);
    for (auto& worker : workers)
        worker.join();
}

// Each pixel of the result is the mean of an n x n block of the image (the
// last blocks of a row or column take what is there).
SxRef<SxImageRgbaBytes> shrinkByBlockMeans(const SxImageRgbaBytes& image, int n)
{
    // Rounded up, so that a remainder gets a block of its own: 10 pixels in blocks of 4 make 3,
    // the last only 2 wide.
    const int width = (image.width + n - 1) / n;
    const int height = (image.height + n - 1) / n;
    auto small = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    forRowBands(height,
                [&](int first, int end)
                {
                    // One row of running sums per band, cleared for each output row. A 32-bit sum
                    // still holds a block of 4096 x 4096 pixels at 255.
                    std::vector<uint32_t> sums(size_t(width) * 4);
                    for (int y = first; y < end; ++y)
                    {
                        std::fill(sums.begin(), sums.end(), 0u);
                        const int top = y * n;
                        const int bottom = std::min(top + n, image.height);
                        for (int sy = top; sy < bottom; ++sy)
                        {
                            const uint8_t* row = image.getRow(sy);
                            for (int x = 0; x < image.width; ++x)
                                for (int c = 0; c < 4; ++c)
                                    sums[size_t(x / n) * 4 + size_t(c)] += row[x * 4 + c];
                        }
                        uint8_t* out = small->getRow(y);
                        for (int x = 0; x < width; ++x)
                        {
                            // The pixels really in this block, fewer at the right and bottom
                            // borders. Adding half the count before dividing rounds to the nearest
                            // value. Because the size was rounded up, a block is not empty and the
                            // count is not 0.
                            const uint32_t count =
                                uint32_t(std::min(n, image.width - x * n)) * uint32_t(bottom - top);
                            for (int c = 0; c < 4; ++c)
                                out[x * 4 + c] = uint8_t((sums[size_t(x) * 4 + size_t(c)] + count / 2) / count);
                        }
                    }
                });
    return small;
}

// Bilinear enlargement of a block-mean image back over the image: pixel x
// reads the small image at (x + 0.5) / n - 0.5, clamped at the borders.
void enlargeBlockMeans(const SxImageRgbaBytes& small, SxImageRgbaBytes& image, int n)
{
    struct Tap
    {
        int low;
        int high;
        int weight; // of high, in 1/256
    };
    auto taps = [n](int count, int smallCount)
    {
        std::vector<Tap> result(static_cast<size_t>(count));
        for (int x = 0; x < count; ++x)
        {
            // With n = 4, pixel 0 lands at -0.375 and is clamped to 0, while pixel 5 lands at
            // 0.875: low 0, high 1, weight 224.
            const float position = std::clamp((float(x) + 0.5f) / float(n) - 0.5f, 0.0f, float(smallCount - 1));
            const int low = int(position);
            // At the last pixel high falls back to low, so no tap reads past the small image. A
            // weight may round up to 256, which leaves low with none.
            result[size_t(x)] = {low, std::min(low + 1, smallCount - 1),
                                 int(std::lround((position - float(low)) * 256.0f))};
        }
        return result;
    };
    // The taps depend on the column or the row alone, so they are worked out once for each axis
    // and only read by the threads.
    const std::vector<Tap> across = taps(image.width, small.width);
    const std::vector<Tap> down = taps(image.height, small.height);
    forRowBands(image.height,
                [&](int first, int end)
                {
                    for (int y = first; y < end; ++y)
                    {
                        const Tap& v = down[size_t(y)];
                        const uint8_t* upper = small.getRow(v.low);
                        const uint8_t* lower = small.getRow(v.high);
                        uint8_t* out = image.getRow(y);
                        for (int x = 0; x < image.width; ++x)
                        {
                            const Tap& h = across[size_t(x)];
                            for (int c = 0; c < 4; ++c)
                            {
                                const int top = upper[h.low * 4 + c] * (256 - h.weight) + upper[h.high * 4 + c] * h.weight;
                                const int bottom =
                                    lower[h.low * 4 + c] * (256 - h.weight) + lower[h.high * 4 + c] * h.weight;
                                // Both blends leave a factor of 256, together 65536. Adding 32768
                                // rounds, the shift divides, and the largest sum, 255 x 65536 +
                                // 32768, fits an int.
                                out[x * 4 + c] = uint8_t((top * (256 - v.weight) + bottom * v.weight + 32768) >> 16);
                            }
                        }
                    }
                });
}
} // namespace

namespace
{
// How a Gaussian of a radius runs: on n x n block means with the group at
// another radius, or (n = 1) as it is.
struct GaussianReduction
{
    int blocks = 1;
    float radius = 0.0f;
};

// Radius 16 and below runs as it is. Radius 20 becomes 10 on 2 x 2 blocks, and 100 becomes 50 on 2
// x 2. The radius returned is measured in pixels of the small image.
GaussianReduction gaussianReduction(float radius)
{
    // NaN fails every test and runs as it is.
    if (radius > 16.0f && radius <= 24.0f)
        // Box blurs keep their shape when radius and pixels shrink alike.
        return {2, radius * 0.5f};
    if (radius > 24.0f && radius <= 88.0f)
    {
        // The two-stage blur's fixed second stage is too wide here to shrink
        // with the pixels; the box blurs at a fraction of the size give the
        // same spread (standard deviation): about sqrt(0.1236 r^2 + 46) for
        // the two stages, 0.43 r for a box blur.
        const int blocks = int(std::ceil(radius / 24.0f));
        // For radius 48 this is about 18.2; on 2 x 2 blocks a box blur of radius 18.2 / 0.86,
        // about 21, has the same spread.
        const float spread = std::sqrt(0.1236f * radius * radius + 46.0f);
        return {blocks, spread / (0.43f * float(blocks))};
    }
    if (radius > 88.0f)
    {
        // The two-stage and widest blurs keep their shape at 44..88.
        const int blocks = int(std::min(std::ceil(radius / 88.0f), 1.0e6f));
        // The block count was capped before it became an int, since converting a larger or
        // infinite float would be undefined.
        return {blocks, radius / float(blocks)};
    }
    return {1, radius};
}

// The blur group in the routine's tiles, padded by 2 r.
bool gaussianBlurTiled(SxImageRgbaBytes& image, float radius)
{
    return runTiled(image, GpuTiledRoutine::gaussian, int(2.0f * radius),
                    [&](const PixelBox&)
                    {
                        auto blur = std::make_unique<GPUImageGaussianBlur>();
                        blur->setBlurRadius(radius, 2);
                        return readyOrNull(std::move(blur), true);
                    });
}
} // namespace

// Small radii go straight to the tiled blur; larger ones are shrunk, blurred and enlarged. The
// image is written only in the last step of that second way, so a failed blur leaves it unchanged.
bool gpuGaussianBlurRgba(SxImageRgbaBytes& image, float radius)
{
    const GaussianReduction reduction = gaussianReduction(radius);
    // No more blocks than the longer side has pixels, since a larger n would only average the same
    // pixels again. An image without size gets n = 0 and takes the direct path.
    const int n = std::min(reduction.blocks, std::max(image.width, image.height));
    if (n <= 1)
        return gaussianBlurTiled(image, radius);
    // A blur keeps no detail finer than a fraction of its radius: it runs on
    // n x n block means and is enlarged back, so that its cost does not grow
    // with the radius (box taps, and the 2 r padding of full-size tiles, would).
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return true;
    auto small = shrinkByBlockMeans(image, n);
    // The radius is scaled again in case n was capped. Radius 400 asks for 5 blocks at radius 80;
    // on an image 3 pixels long n is 3 and the radius 133.3, which is still 400 in image pixels.
    if (!gaussianBlurTiled(*small, reduction.radius * float(reduction.blocks) / float(n)))
        return false;
    enlargeBlockMeans(*small, image, n);
    return true;
}

bool gpuGaussianBlurAlpha(SxImageAlphaByte& mask, float radius)
{
    // The mask rides in the red byte of a colour twin.
    SxImageRgbaBytes twin(mask.width, mask.height);
    // The other three channels are zeroed, so the blur works on defined bytes; they are not read
    // back.
    std::memset(twin.pixels, 0, twin.byteCount());
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            twin.getRow(y)[x * 4 + 1] = mask.getRow(y)[x];
    // On failure the mask keeps its old values, because the copy back comes after this.
    if (!gpuGaussianBlurRgba(twin, radius))
        return false;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.getRow(y)[x] = twin.getRow(y)[x * 4 + 1];
    return true;
}

bool gpuBoxBlur(SxImageRgbaBytes& image, float radius, float spread, int passCount)
{
    // Worked out once and handed to both the padding and the filter, so the two agree on the
    // radius.
    const float setUpRadius = boxBlurSetUpRadius(radius, spread);
    // The padding covers the blur's whole reach (taps out to about the clamped
    // radius times the spread, once per pass); the radius alone left seams.
    const int overlap =
        int(std::ceil((std::min(setUpRadius, 12.0f) + 1.0f) * std::fabs(spread) * float(std::max(passCount, 1))));
    // Radius 20 with spread 1.5 and two passes is padded by (12 + 1) x 1.5 x 2 = 39. A negative
    // spread counts by its size, and a pass count below 1 as one pass.
    return runTiled(image, GpuTiledRoutine::boxBlur, overlap,
                    [&](const PixelBox&)
                    {
                        auto blur = std::make_unique<GPUImageBoxBlur>();
                        const bool ok = blur->setupBoxBlur(setUpRadius, spread, passCount);
                        return readyOrNull(std::move(blur), ok);
                    });
}

bool gpuMotionBlur(SxImageRgbaBytes& image, float length, float angle)
{
    // Padded by twice the length on all four sides whatever the angle, so one plan serves all
    // directions.
    return runTiled(image, GpuTiledRoutine::motionBlur, int(2.0f * length),
                    [&](const PixelBox&)
                    {
                        auto blur = std::make_unique<GPUImageMotionBlur>();
                        // The set-up result is kept and the remaining values are set regardless;
                        // readyOrNull drops the filter afterwards if the set-up failed.
                        const bool ok = blur->setupMotionBlur(length);
                        blur->setAngle(angle);
                        blur->setPassCount(1);
                        return readyOrNull(std::move(blur), ok);
                    });
}

bool gpuUnsharpMask(SxImageRgbaBytes& image, float radius, float intensity)
{
    // Padded by twice the radius, while the Lab variant below uses one.
    return runTiled(image, GpuTiledRoutine::unsharpMask, int(2.0f * radius),
                    [&](const PixelBox&)
                    {
                        auto mask = std::make_unique<GPUImageUnsharpMaskFilter>();
                        const bool ok = mask->setupUnsharpMask(radius, intensity);
                        return readyOrNull(std::move(mask), ok);
                    });
}

// Despite their names, red, green and blue are the strengths for the three Lab channels, since the
// mask runs between the two conversions. The first of them acts on the lightness.
bool gpuUnsharpMaskLab(SxImageRgbaBytes& image, float radius, float red, float green, float blue)
{
    return runTiled(image, GpuTiledRoutine::unsharpMask, int(radius),
                    [&](const PixelBox&)
                    {
                        // Colour to Lab, the per-channel mask, back to colour: one group.
                        auto chain = std::make_unique<GPUImageFilterGroup>();
                        // The group takes ownership of each member at once and hands back a plain
                        // pointer for the links. Dropping the group after a failure therefore
                        // frees all its members.
                        auto* toLab = chain->addMember(std::make_unique<GPUImageRGBToLabColorConversion>());
                        auto mask = std::make_unique<GPUImageUnsharpMaskChannelFilter>();
                        bool ok = toLab->initialize() && mask->setupUnsharpMask(radius, red, green, blue);
                        auto* sharpen = chain->addMember(std::move(mask));
                        auto* toRgb = chain->addMember(std::make_unique<GPUImageLabToRGBColorConversion>());
                        ok = toRgb->initialize() && ok;
                        toLab->addTarget(sharpen);
                        sharpen->addTarget(toRgb);
                        // The group passes its input to toLab and gives out what toRgb makes; the
                        // links above carry the data between them.
                        chain->addInitialFilter(toLab);
                        chain->setTerminalFilter(toRgb);
                        return readyOrNull(std::move(chain), ok);
                    });
}

bool gpuSaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma)
{
    // No padding at all, which holds only as long as the filter reads nothing but the pixel it
    // writes.
    return runTiled(image, GpuTiledRoutine::saturateContrastGamma, 0,
                    [&](const PixelBox&)
                    {
                        auto filter = std::make_unique<GPUImageSaturateContrastGamma>();
                        const bool ok = filter->initialize();
                        filter->setSaturation(saturation);
                        filter->setContrast(contrast);
                        filter->setGamma(gamma);
                        return readyOrNull(std::move(filter), ok);
                    });
}

// Width and height are truncated to whole pixels, but one scale, taken from the width, drives the
// tiling of both axes, so callers should keep the proportions. On failure the image is unchanged.
// On success it has a new pixel buffer, and pointers into the old one must not be used any more.
bool gpuResizeImage(SxImageRgbaBytes& image, float width, float height, int resizeType)
{
    const int newWidth = int(width);
    const int newHeight = int(height);
    if (image.width <= 0 || image.height <= 0 || newWidth <= 0 || newHeight <= 0)
        return false;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;

    const float k = width / float(image.width);
    const bool growing = k > 1.0f;
    const ResizeTilePlan plan = resizeTilePlan(k, gpuTilingSettings().tileLimit);
    const int sourceEdge = plan.sourceEdge;
    const int destinationEdge = plan.destinationEdge;
    const int overlap = plan.overlap;
    // Refuses a scale so large that the source edge fell to 0, one so small that the destination
    // edge did, and a padded tile wider than a texture.
    if (sourceEdge < 1 || destinationEdge < 1 || destinationEdge + 2 * overlap > gpuTextureLimit())
    {
        logGPUFailure("resize: no tile of " + juce::String(sourceEdge) + " pixels fits the GPU");
        return false;
    }

    const GPUImageSize sourceSize(float(image.width), float(image.height));
    const GPUImageSize destinationSize{float(newWidth), float(newHeight)};
    auto destination = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(newWidth, newHeight));
    // The tiles are counted on the destination. Source tile (i, j) belongs to destination tile (i,
    // j) because the two edges differ by the factor k.
    const TileCount count = countTiles(destinationSize, destinationEdge);
    for (int i = 0; i < count.across; ++i)
    {
        for (int j = 0; j < count.down; ++j)
        {
            TileMargins margins;
            TileMargins sourceMargins;
            PixelBox target = growing ? paddedTileRect(destinationSize, destinationEdge, i, j, overlap, margins)
                                      : tileRect(destinationSize, destinationEdge, i, j);
            // Enlarging pads both sides of the pair: 20 source pixels here, k times as many in the
            // target. Shrinking uses the bare tiles.
            PixelBox from = growing ? paddedTileRect(sourceSize, sourceEdge, i, j, 20, sourceMargins)
                                    : tileRect(sourceSize, sourceEdge, i, j);
            // The borders can be fractional; they are brought to whole pixels before sizes are
            // taken from them, so that cut, buffer and paste agree.
            for (PixelBox* box : {&target, &from})
                *box = PixelBox(std::floor(box->left), std::floor(box->top), std::floor(box->right),
                                std::floor(box->bottom));
            const int fromWidth = int(from.right - from.left) + 1;
            const int fromHeight = int(from.bottom - from.top) + 1;
            SxImageRgbaBytes sourceTile(fromWidth, fromHeight);
            copyRectFrom(sourceTile, image, from, juce::Point<float>(0.0f, 0.0f));
            // Only gives the pass its output size. The colours come from the source tile through
            // setSourceData, as input and output differ in size.
            SxImageRgbaBytes blank(int(target.right - target.left) + 1, int(target.bottom - target.top) + 1);
            SxImageRgbaBytes tileResult(blank.width, blank.height);
            const bool ok =
                runFilterPass(blank, tileResult, target,
                              [&](const PixelBox&)
                              {
                                  auto resize = std::make_unique<GPUImageResize>();
                                  const bool built = resize->initialize();
                                  resize->setSourceData(sourceTile.pixels, fromWidth, fromHeight, resizeType);
                                  return readyOrNull(std::move(resize), built);
                              });
            if (!ok)
                return false;
            pasteTileResult(*destination, tileResult.pixels, tileResult.getRowBytes(), target,
                            growing ? margins : TileMargins());
        }
    }
    // The image takes the new pixels; the old ones go with the destination object.
    std::swap(image.pixels, destination->pixels);
    // Size and ownership flag travel with the pixels, so that each object frees, or leaves alone,
    // the buffer it now holds.
    std::swap(image.width, destination->width);
    std::swap(image.height, destination->height);
    std::swap(image.ownsPixels, destination->ownsPixels);
    return true;
}

// Needs at least 8 pixels each way: below that an eighth truncates to 0 and the resize returns
// false. The image itself is not touched until the small copy is ready.
bool gpuLocalContrast(SxImageRgbaBytes& image, float radius, float intensity)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    // The contrast is taken against an eighth-size blurred copy.
    auto small = image.clone();
    // The blur radius is brought to the small scale and widened by 2.5: a radius of 16 becomes 16
    // x 0.125 x 2.5 = 5. The order matters, since that radius is measured in small pixels.
    if (!gpuResizeImage(*small, float(image.width) * 0.125f, float(image.height) * 0.125f, 1) ||
        !gpuGaussianBlurRgba(*small, float(double(radius) * 0.125 * 2.5)))
        return false;
    const int edge = routineEdge(GpuTiledRoutine::localContrast);
    // An edge of 1945 gives 243 here. At least 1 is kept, so that a very low tile limit still
    // leaves a grid.
    const int smallEdge = std::max(1, int(float(edge) * 0.125f));
    const GPUImageSize smallSize(float(small->width), float(small->height));
    return applyFilterTiledInPlace(
        image,
        [&](const PixelBox& region)
        {
            // The tile's index is recovered from its corner. This works because the pass runs with
            // an overlap of 0; with padding the corner would lie in the neighbouring tile and pick
            // the wrong part.
            const int i = int(region.left) / edge;
            const int j = int(region.top) / edge;
            PixelBox part = tileRect(smallSize, smallEdge, i, j);
            // The two edges are rounded separately, so the small tile may run past the small
            // image. It is cut back to the border and keeps at least one pixel each way.
            part.right = std::min(part.right, smallSize.width - 1.0f);
            part.bottom = std::min(part.bottom, smallSize.height - 1.0f);
            const int w = std::max(1, int(part.right - part.left) + 1);
            const int h = std::max(1, int(part.bottom - part.top) + 1);
            SxImageRgbaBytes smallTile(w, h);
            copyRectFrom(smallTile, *small, part, juce::Point<float>(0.0f, 0.0f));
            auto contrast = std::make_unique<GPUImageContrast>();
            const bool ok = contrast->initialize();
            contrast->setSourceData(smallTile.pixels, w, h);
            contrast->setIntensity(intensity);
            return readyOrNull(std::move(contrast), ok);
        },
        edge, 0);
}

// Makes both objects and hands their names to the caller, who has to delete them. An incomplete
// framebuffer is only logged and the names are returned all the same. Afterwards framebuffer 0 is
// bound, not the one bound before, and the new texture stays bound.
void createClearedFramebufferTexture(GLuint& framebuffer, GLuint& texture, float width, float height)
{
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setClampedTextureSampling(GL_LINEAR);
    // A null pointer reserves storage without filling it, so the contents are undefined until the
    // clear below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, int(width), int(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (!checkGLError("cleared framebuffer") || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logGPUFailure("a cleared framebuffer of " + juce::String(int(width)) + " x " + juce::String(int(height)) +
                      " is incomplete");
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The pitch is the distance in bytes between rows of the buffer and may be larger than width x 4.
void copyBufferIntoImage(SxImageRgbaBytes& image, const uint8_t* buffer, int rowPitch)
{
    copyBufferRowsIntoImage(image, buffer, rowPitch, 0, image.height - 1);
}

void copyBufferRowsIntoImage(SxImageRgbaBytes& image, const uint8_t* buffer, int rowPitch, int firstRow, int lastRow)
{
    // Both row numbers are inclusive and are clamped to the image; a range wholly outside it
    // copies nothing. The buffer is indexed by the image's row number, so it has to start at row 0
    // even when only later rows are wanted.
    for (int r = std::max(firstRow, 0); r <= std::min(lastRow, image.height - 1); ++r)
        std::memcpy(image.getRow(r), buffer + size_t(r) * size_t(rowPitch), size_t(image.width) * 4);
}
