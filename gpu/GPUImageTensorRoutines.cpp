/*
 * Smooths and sharpens photos along the local direction of their edges, in tiles that fit a GPU
 * texture. The smoothing and the walks share one path: take the shared context, derive a tile
 * plan, cut a padded image tile and the tensor texels under it, run a freshly made filter, and
 * paste back the tile's own part without its padding. The ratio k of tensor width to image width
 * ties the two tile grids together. gpuTensorAngles makes the orientation image that the two
 * smoothing routines take, so it has to run before them; the walks follow a float tensor field
 * instead.
 */
#include "gpu/GPUImageTensorRoutines.h"

#include "gpu/GPUImageColorFilters.h"
#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageMotionFilters.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTensorFilters.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "gpu/GPUImageTiling.h"
#include "imaging/DiffusionTensors.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// The public routines turn such an image into a success that does nothing, before they divide by
// its width or lay tiles over it.
bool isEmpty(const SxImageRgbaBytes& image)
{
    return image.width <= 0 || image.height <= 0 || image.pixels == nullptr;
}

GPUImageSize sizeOf(int width, int height)
{
    return GPUImageSize(float(width), float(height));
}

// A padded tile rectangle of an image that may be smaller than the grid the
// tiles are counted on (a tensor image at its own resolution): kept inside it.
PixelBox paddedTileInside(int width, int height, int edge, int i, int j, int overlap, TileMargins& margins)
{
    // A tile edge of 0 would give no grid to count on, so at least 1 goes in.
    PixelBox box = paddedTileRect(sizeOf(width, height), std::max(edge, 1), i, j, overlap, margins);
    // Past the last texel the left border can lie beyond the right one. It is pulled back, so that
    // 300..250 becomes 250..250, a box one pixel wide and not one of negative size.
    box.left = std::min(box.left, box.right);
    box.top = std::min(box.top, box.bottom);
    return box;
}

// Box borders are inclusive pixel positions, hence the added 1: 0..99 is 100 pixels wide.
int boxWidth(const PixelBox& box)
{
    return int(box.right - box.left) + 1;
}

int boxHeight(const PixelBox& box)
{
    return int(box.bottom - box.top) + 1;
}

// The tile owns a copy of the pixels, so a later paste into the image does not reach it.
SxRef<SxImageRgbaBytes> cutOut(const SxImageRgbaBytes& image, const PixelBox& box)
{
    auto tile = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(boxWidth(box), boxHeight(box)));
    copyRectFrom(*tile, image, box, juce::Point<float>(0.0f, 0.0f));
    return tile;
}

SxRef<SxImageRgbaFloat> cutOut(const SxImageRgbaFloat& image, const PixelBox& box)
{
    auto tile = SxRef<SxImageRgbaFloat>::adopt(new SxImageRgbaFloat(boxWidth(box), boxHeight(box)));
    tile->copyRectFrom(image, box, juce::Point<float>(0.0f, 0.0f));
    return tile;
}

// The tile of a tensor image (at its own resolution) for an image tile's
// padded rectangle: the plan's padded tile, grown where needed to hold the
// image tile's whole ground and a texel more for bilinear reads; window
// tells where the image tile lies in it.
PixelBox tensorTileFor(const PixelBox& padded, int imageWidth, int imageHeight, int tensorWidth, int tensorHeight,
                       const TensorTilePlan& plan, int i, int j, TensorWindow& window)
{
    // Nothing is pasted back into a tensor image, so its margins are not needed.
    TileMargins unused;
    PixelBox box = paddedTileInside(tensorWidth, tensorHeight, plan.tensorEdge, i, j, plan.tensorOverlap, unused);
    // Each axis has its own ratio: the tensor image's sides are whole numbers and need not keep
    // the image's exact proportions.
    const float kx = float(tensorWidth) / float(imageWidth);
    const float ky = float(tensorHeight) / float(imageHeight);
    // The ground the image tile covers, in texels. With a tensor image half as wide, padded
    // columns 100..299 cover 50 to 150; the 1 added to the right border takes in the whole last
    // pixel.
    const float left = padded.left * kx;
    const float right = (padded.right + 1.0f) * kx;
    const float top = padded.top * ky;
    const float bottom = (padded.bottom + 1.0f) * ky;
    // In that example the box reaches at least from 49 to 150, and the clamps keep it inside the
    // tensor image. The growth also makes up for the plan's truncated tensor edge, which lets the
    // two grids drift apart from tile to tile.
    box.left = std::max(0.0f, std::min(box.left, std::floor(left) - 1.0f));
    box.top = std::max(0.0f, std::min(box.top, std::floor(top) - 1.0f));
    box.right = std::min(float(tensorWidth - 1), std::max(box.right, std::ceil(right)));
    box.bottom = std::min(float(tensorHeight - 1), std::max(box.bottom, std::ceil(bottom)));
    const float width = float(boxWidth(box));
    const float height = float(boxHeight(box));
    // Origin and size as fractions of the tensor tile: for a box of 49..150, 102 texels wide, the
    // window starts at 1/102 and spans 100/102.
    window = {(left - box.left) / width, (top - box.top) / height, (right - left) / width, (bottom - top) / height};
    return box;
}

// Calls visit(i, j) for every tile, column by column; stops at the first false.
bool forEachTile(const SxImageRgbaBytes& image, int edge, const std::function<bool(int, int)>& visit)
{
    // An empty grid counts as success. After a false visit the tiles already done keep their
    // results, so a failure can leave an image partly changed.
    const TileCount count = countTiles(sizeOf(image.width, image.height), edge);
    for (int i = 0; i < count.across; ++i)
        for (int j = 0; j < count.down; ++j)
            if (!visit(i, j))
                return false;
    return true;
}

// Counts on the same grid as forEachTile, so the answer holds for the visits made there with the
// same edge.
bool isSingleTile(const SxImageRgbaBytes& image, int edge)
{
    const TileCount count = countTiles(sizeOf(image.width, image.height), edge);
    return count.across <= 1 && count.down <= 1;
}

// Runs the made node over a tile cut from source (padded rectangle of the
// plan) and pastes the tile's own part into destination. The maker gets the
// matching tile of the tensor image, which must outlive the pass.
template <typename TensorImage>
bool runTensorTile(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const TensorImage& tensors,
                   const TensorTilePlan& plan, int i, int j,
                   const std::function<std::unique_ptr<GPUImageOutput>(const TensorImage& tensorTile,
                                                                       const TensorWindow& window)>& make)
{
    TileMargins margins;
    // The margins record how much of each side is padding, which the paste at the end leaves out.
    const PixelBox padded = paddedTileInside(source.width, source.height, plan.edge, i, j, plan.overlap, margins);
    TensorWindow window;
    const PixelBox tensorBox =
        tensorTileFor(padded, source.width, source.height, tensors.width, tensors.height, plan, i, j, window);
    // Both cuts live until this function returns, so the filter may point into them for the whole
    // pass.
    auto tile = cutOut(source, padded);
    auto tensorTile = cutOut(tensors, tensorBox);
    SxImageRgbaBytes result(tile->width, tile->height);
    // The result has the padded size. When the pass fails nothing is pasted and the destination
    // keeps its pixels there.
    if (!runFilterPass(*tile, result, padded, [&](const PixelBox&) { return make(*tensorTile, window); }))
        return false;
    pasteTileResult(destination, result.pixels, result.getRowBytes(), padded, margins);
    return true;
}

// The tensor field as the float image the anisotropic filters read: (0, a, b, c).
SxRef<SxImageRgbaFloat> tensorImageOf(const TensorField& field)
{
    // Turns three separate planes into one interleaved image at the field's own size; nothing is
    // resampled here.
    auto image = SxRef<SxImageRgbaFloat>::adopt(new SxImageRgbaFloat(field.width, field.height));
    for (int y = 0; y < field.height; ++y)
    {
        float* out = image->getRow(y);
        for (int x = 0; x < field.width; ++x, out += 4)
        {
            // The filters' set-up takes the channels in this order, so a change here has to be
            // matched in their shaders.
            out[0] = 0.0f;
            out[1] = field.txx(x, y);
            out[2] = field.txy(x, y);
            out[3] = field.tyy(x, y);
        }
    }
    return image;
}

// The given field, or the diffusion tensors of the image's grey. Empty when
// neither is to be had.
TensorField fieldFor(const SxImageRgbaBytes& image, const TensorField* field)
{
    // A field counts only when its values hold three whole planes, because the readers index all
    // three. A shorter one is passed over as if none had been given. The result is a copy either
    // way, so the caller's field stays as it is.
    if (field != nullptr && !field->isEmpty() && field->values.size() >= field->planeSize() * 3)
        return *field;
    return computeDiffusionTensors(SxImageAlphaByte(image));
}

// Nearest-neighbour resize of a field, every plane alike.
TensorField resizedNearest(const TensorField& field, int width, int height)
{
    if (field.width == width && field.height == height)
        return field;
    TensorField result;
    result.width = width;
    result.height = height;
    result.values.resize(size_t(width) * size_t(height) * 3);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < height; ++y)
        {
            // The product is taken in 64 bits because a row times a height can exceed an int.
            // Growing 3 rows to 6, row 5 reads row 5 x 3 / 6 = 2.
            const int sy = std::min(int(int64_t(y) * field.height / height), field.height - 1);
            for (int x = 0; x < width; ++x)
            {
                const int sx = std::min(int(int64_t(x) * field.width / width), field.width - 1);
                // The planes lie one after another, each stored row by row, so the offset adds the
                // plane, then the row, then the column.
                result.values[size_t(c) * result.planeSize() + size_t(y) * size_t(width) + size_t(x)] =
                    field.at(c, sx, sy);
            }
        }
    return result;
}

// NaN fails both comparisons and is refused too, while 360 itself passes and gives a single
// direction.
bool isValidAngleStep(float angleStep)
{
    return angleStep > 0.0f && angleStep <= 360.0f;
}

// The colour tile of a walk: the image's bytes, the mask's in the alpha byte.
void writeMaskIntoAlpha(SxImageRgbaBytes& tile, const SxImageAlphaByte& mask, const PixelBox& box)
{
    SxImageAlphaByte maskTile(tile.width, tile.height);
    // Cleared first, so that a pixel the blit does not write gets strength 0 and not whatever the
    // memory held.
    std::fill(maskTile.pixels, maskTile.pixels + maskTile.byteCount(), uint8_t(0));
    blitFrom(maskTile, mask, box, juce::Point<float>(0.0f, 0.0f));
    for (int y = 0; y < tile.height; ++y)
    {
        // Byte 0 of a pixel is its alpha; the three colour bytes after it stay as they were cut
        // from the image.
        uint8_t* row = tile.getRow(y);
        const uint8_t* strengths = maskTile.getRow(y);
        for (int x = 0; x < tile.width; ++x)
            row[x * 4] = strengths[x];
    }
}

// The two kinds take their colours by different ways: fullTurn through setSourceData beside a
// blank input, singlePass as the input itself.
enum class Walk
{
    fullTurn,
    singlePass
};

// The callers fill this by position and five of the fields are floats, so a changed order would
// still compile and mix them up. angleStep is read only for fullTurn and startAngle only for
// singlePass.
struct WalkSettings
{
    Walk walk = Walk::fullTurn;
    float amplitude = 0.0f;
    float stepLength = 0.0f;
    float angleStep = 0.0f;
    float precision = 0.0f;
    float startAngle = 0.0f;
};

// One tile of the walks, read from source and pasted into destination.
bool runWalkTile(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageRgbaFloat& tensors,
                 const SxImageAlphaByte* mask, const TensorTilePlan& plan, int i, int j, const WalkSettings& walk)
{
    TileMargins margins;
    const PixelBox padded = paddedTileInside(source.width, source.height, plan.edge, i, j, plan.overlap, margins);
    TensorWindow window;
    const PixelBox tensorBox =
        tensorTileFor(padded, source.width, source.height, tensors.width, tensors.height, plan, i, j, window);
    // All that the pass reads is cut before anything is pasted. This is what lets source and
    // destination be the same image when a single tile is run.
    auto colour = cutOut(source, padded);
    if (mask != nullptr)
        writeMaskIntoAlpha(*colour, *mask, padded);
    auto field = cutOut(tensors, tensorBox);
    SxImageRgbaBytes result(colour->width, colour->height);
    bool ok = false;
    if (walk.walk == Walk::fullTurn)
    {
        // The filter sums its passes onto its input: a blank tile. Every tile
        // compiles its own program.
        SxImageRgbaBytes blank(colour->width, colour->height);
        std::fill(blank.pixels, blank.pixels + blank.byteCount(), uint8_t(0));
        ok = runFilterPass(blank, result, padded,
                           [&](const PixelBox&)
                           {
                               auto filter = std::make_unique<GPUImageAnisotropic>();
                               filter->setupAnisotropic(field.get(), walk.amplitude, walk.stepLength, walk.angleStep,
                                                        walk.precision);
                               filter->setSourceData(colour->pixels, colour->width, colour->height);
                               filter->setTensorWindow(window);
                               return filter;
                           });
    }
    else
    {
        ok = runFilterPass(*colour, result, padded,
                           [&](const PixelBox&)
                           {
                               auto filter = std::make_unique<GPUImageAnisotropicSinglePass>();
                               filter->setupAnisotropic(field.get(), walk.amplitude, walk.stepLength, walk.precision,
                                                        walk.startAngle);
                               filter->setTensorWindow(window);
                               return filter;
                           });
    }
    if (ok)
        pasteTileResult(destination, result.pixels, result.getRowBytes(), padded, margins);
    return ok;
}

// The walks over the whole image along a float tensor field, on the GPU.
bool runWalks(SxImageRgbaBytes& image, const TensorField* field, const SxImageAlphaByte* mask,
              const WalkSettings& walk)
{
    // Held across all tiles. The tile edge below depends on the GPU's texture limit, so it is
    // asked for only once a context is active.
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    // Made once from the whole image before any tile is pasted, so that all tiles follow the same
    // directions.
    const TensorField tensors = fieldFor(image, field);
    if (tensors.isEmpty())
    {
        logGPUFailure("anisotropic smoothing: no tensor field could be made");
        return false;
    }
    auto tensorImage = tensorImageOf(tensors);
    // The plan knows only the width ratio; tensorTileFor works out the height ratio itself and
    // grows its box to fit.
    const float k = float(tensors.width) / float(image.width);
    const int edge = gpuCurrentTileEdge(GpuTiledRoutine::anisotropic);
    const TensorTilePlan plan =
        anisotropicTilePlan(edge, image.width, image.height, k, walk.amplitude, walk.precision);
    // More than one tile reads from an untouched copy, so that a tile's
    // padding holds colours, not its neighbour's result.
    SxRef<SxImageRgbaBytes> source;
    // A single tile needs no copy, because runWalkTile cuts its input before it pastes.
    if (!isSingleTile(image, plan.edge))
        source = image.clone();
    const SxImageRgbaBytes& from = source ? *source : image;
    return forEachTile(image, plan.edge, [&](int i, int j)
                       { return runWalkTile(from, image, *tensorImage, mask, plan, i, j, walk); });
}
} // namespace

TensorBlurSetting tensorBlurSetting(float tensorBlur)
{
    // A blur of 12 gives spread 1.5 in one pass, 12.5 gives 0.625 in two and 20 gives 1 in three:
    // above 12 the width comes from repeated, narrower passes.
    if (tensorBlur <= 12.0f)
        return {tensorBlur * 0.125f, 1};
    return {tensorBlur / 20.0f, int(tensorBlur / 10.0f + 1.0f)};
}

// With an edge of 2000, a length of 10, a document scale of 2 and k = 0.5, image tiles are padded
// by 40 and tensor tiles by 20 on an edge of 1000. Fractions are dropped, so the two grids need
// not line up exactly.
TensorTilePlan anisotropicSmoothTilePlan(int edge, float length, float documentScale, float k)
{
    TensorTilePlan plan;
    plan.edge = edge;
    plan.overlap = int(2.0f * length * documentScale);
    plan.tensorOverlap = int(2.0f * length * k * documentScale);
    // A very small k would truncate to 0, and a grid needs an edge of at least 1.
    plan.tensorEdge = std::max(int(float(edge) * k), 1);
    return plan;
}

TensorTilePlan anisotropicTilePlan(int edge, int width, int height, float k, float amplitude, float precision)
{
    const float s = tensorScaleOf(width, height);
    // A step of the walk moves at most 1.11 pixels (the direction bytes hold
    // 1.1 x 64 around 128, read back times four).
    const double steps = std::max(std::sqrt(2.0 * std::max(double(amplitude), 0.0)) * double(precision), 1.0);
    // Amplitude 200 with precision 2 gives sqrt(400) x 2 = 40 steps, 44.4 pixels and so a reach of
    // 46, which beats 25 at s = 1; amplitude 50 gives 24, and 25 stands. A negative amplitude
    // counts as 0, which keeps the root defined, and at least one step is assumed.
    const float reach = float(std::ceil(steps * 1.11) + 1.0);
    const float overlap = std::max(25.0f * s, reach);
    TensorTilePlan plan;
    plan.edge = edge;
    plan.overlap = int(overlap);
    plan.tensorOverlap = int(k * overlap);
    plan.tensorEdge = std::max(int(float(edge) * k), 1);
    return plan;
}

// Without keepSize the caller gets back an image of another size. The resize happens in place
// before the GPU is asked for, so it stays even when a later step fails.
bool gpuTensorAngles(SxImageRgbaBytes& image, float blurRadius, float tensorBlur, bool keepSize)
{
    if (isEmpty(image))
        return true;
    if (!keepSize)
    {
        int32_t width = 0;
        int32_t height = 0;
        tensorWorkingSize(image.width, image.height, width, height);
        resizeInPlace(image, width, height, ResampleMode::bilinear);
    }
    // Taken after the resize, because the overlap below is measured in pixels of the resized
    // image.
    const float s = tensorScaleOf(image.width, image.height);
    // Declared before the filters, so it is destroyed after them and their GPU objects go while
    // the context is still held.
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;

    GPUImageGaussianBlur blur;
    blur.setBlurRadius(blurRadius, 2);
    GPUImageGetTensors tensors;
    tensors.setUsesProgramCache(true);
    bool ok = tensors.initialize();
    GPUImageBlurTensors tensorBlurFilter;
    tensorBlurFilter.setUsesProgramCache(true);
    // initialize stands to the left of ok, so it runs even after an earlier failure; the same goes
    // for the angle filter.
    ok = tensorBlurFilter.initialize() && ok;
    const TensorBlurSetting setting = tensorBlurSetting(tensorBlur);
    tensorBlurFilter.setBlurSpread(setting.spread);
    tensorBlurFilter.setPassCount(setting.passCount);
    GPUImageGetTensorsAngle angle;
    ok = angle.initialize() && ok;
    if (ok)
    {
        // Data runs from the photo blur through the tensors and their blur to the angle.
        // gpuApplyFilterTiled feeds the first filter of this chain and reads the last.
        blur.addTarget(&tensors);
        tensors.addTarget(&tensorBlurFilter);
        tensorBlurFilter.addTarget(&angle);
        // The padding covers the tensor blur's reach and the photo blur's.
        const float overlap = std::max((2.0f * tensorBlur + 5.0f) * s, 2.0f * blurRadius + 2.0f * tensorBlur + 5.0f);
        // A blur radius of 3 and a tensor blur of 10 at s = 1 give max(25, 31), so 31 pixels of
        // padding.
        ok = gpuApplyFilterTiled(image, blur, angle, overlap, 2000);
    }
    // Reached on failure as well. The links are cut before any filter is torn down, so that none
    // keeps a target that is already gone.
    blur.removeAllTargets();
    tensors.removeAllTargets();
    tensorBlurFilter.removeAllTargets();
    angle.teardown();
    tensorBlurFilter.teardown();
    tensors.teardown();
    blur.teardown();
    return ok;
}

bool gpuAnisotropicSmoothRgba(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientation, float length,
                              float documentScale)
{
    // With nothing to smooth, or no directions to follow, the image stays as it is and the call
    // succeeds.
    if (isEmpty(image) || isEmpty(orientation))
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    const float k = float(orientation.width) / float(image.width);
    const TensorTilePlan plan =
        anisotropicSmoothTilePlan(gpuCurrentTileEdge(GpuTiledRoutine::applyFilter), length, documentScale, k);
    // Made even for a single tile; the tiles read from this copy and paste into the image.
    auto copy = image.clone();
    return forEachTile(image, plan.edge,
                       [&](int i, int j)
                       {
                           // The type is spelled out because the compiler cannot deduce
                           // TensorImage from a lambda through std::function.
                           return runTensorTile<SxImageRgbaBytes>(
                               *copy, image, orientation, plan, i, j,
                               [&](const SxImageRgbaBytes& tensorTile, const TensorWindow& window)
                               {
                                   // Tiles and calls with the same text share one program.
                                   auto smooth = std::make_unique<GPUImageAnisotropicSmooth>();
                                   smooth->setUsesProgramCache(true);
                                   smooth->setChecksCachedSource(true);
                                   smooth->setupSmooth(&tensorTile, length, documentScale);
                                   smooth->setTensorWindow(window);
                                   return smooth;
                               });
                       });
}

// With more than one tile, source and destination must not share pixels: the source is read
// without a copy, so a pasted tile would show up in the padding of the next one.
bool gpuSmoothSharpenRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageRgbaBytes& orientation, float length, float motionLength, float motionAngle,
                          float unsharpRadius, float unsharpIntensity, float lightnessRadius,
                          float lightnessIntensity, float documentScale)
{
    if (isEmpty(source) || isEmpty(destination) || isEmpty(orientation))
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    const float k = float(orientation.width) / float(source.width);
    // The farthest-reaching stage sets the padding for the whole chain. If the largest value is
    // 15, the reach is 31.5: 31 pixels around an image tile and, at k = 0.5, 15 texels around a
    // tensor tile.
    const float reach =
        std::max({motionLength, unsharpRadius, lightnessRadius, length * documentScale}) * 2.1f;
    TensorTilePlan plan;
    plan.edge = gpuCurrentTileEdge(GpuTiledRoutine::applyFilter);
    plan.overlap = int(reach);
    plan.tensorOverlap = int(reach * k);
    plan.tensorEdge = std::max(int(float(plan.edge) * k), 1);

    // Builds the whole chain anew for each tile. Every set-up runs even after one has failed; ok
    // gathers the outcomes, and null is returned at the end if one of them was bad.
    const auto makeChain = [&](const SxImageRgbaBytes& tensorTile,
                               const TensorWindow& window) -> std::unique_ptr<GPUImageOutput>
    {
        auto smooth = std::make_unique<GPUImageAnisotropicSmooth>();
        smooth->setUsesProgramCache(true);
        smooth->setChecksCachedSource(true);
        bool ok = smooth->setupSmooth(&tensorTile, length, documentScale);
        smooth->setTensorWindow(window);
        auto motion = std::make_unique<GPUImageMotionBlur>();
        motion->setUsesProgramCache(true);
        motion->setChecksCachedSource(true);
        ok = motion->setupMotionBlur(motionLength) && ok;
        motion->setAngle(motionAngle);
        motion->setPassCount(1);
        auto unsharp = std::make_unique<GPUImageUnsharpMaskFilter>();
        // Each of the two unsharp stages names its own program key before its set-up, which keeps
        // their programs apart.
        unsharp->setProgramKey("unSharpMaskFilter1");
        ok = unsharp->setupUnsharpMask(unsharpRadius, unsharpIntensity) && ok;
        auto toLab = std::make_unique<GPUImageRGBToLabColorConversion>();
        ok = toLab->initialize() && ok;
        // Only the first Lab channel, the lightness, is sharpened.
        auto lightness = std::make_unique<GPUImageUnsharpMaskChannelFilter>();
        lightness->setProgramKey("unSharpMaskFilter2");
        ok = lightness->setupUnsharpMask(lightnessRadius, lightnessIntensity, 0.0f, 0.0f) && ok;
        auto toRgb = std::make_unique<GPUImageLabToRGBColorConversion>();
        ok = toRgb->initialize() && ok;

        auto chain = std::make_unique<GPUImageFilterGroup>();
        // A braced list is evaluated from left to right, so the members join in chain order. The
        // group owns the filters from here on; the moved-from pointers are empty, and only the
        // stages array may be used.
        GPUImageOutput* stages[] = {chain->addMember(std::move(smooth)), chain->addMember(std::move(motion)),
                                    chain->addMember(std::move(unsharp)), chain->addMember(std::move(toLab)),
                                    chain->addMember(std::move(lightness)), chain->addMember(std::move(toRgb))};
        for (size_t n = 0; n + 1 < std::size(stages); ++n)
            stages[n]->addTarget(stages[n + 1]);
        chain->addInitialFilter(stages[0]);
        chain->setTerminalFilter(stages[std::size(stages) - 1]);
        if (!ok)
            logGPUFailure("smooth and sharpen: a stage could not be set up");
        return ok ? std::move(chain) : nullptr;
    };

    if (isSingleTile(source, plan.edge))
    {
        // The source and the orientation image themselves, the whole result pasted.
        SxImageRgbaBytes result(source.width, source.height);
        // Borders are inclusive, so the last column is width - 1. The box has no padding, which is
        // why the paste gets empty margins.
        const PixelBox whole(0.0f, 0.0f, float(source.width - 1), float(source.height - 1));
        if (!runFilterPass(source, result, whole, [&](const PixelBox&) { return makeChain(orientation, TensorWindow()); }))
            return false;
        pasteTileResult(destination, result.pixels, result.getRowBytes(), whole, TileMargins());
        return true;
    }
    return forEachTile(source, plan.edge,
                       [&](int i, int j)
                       {
                           return runTensorTile<SxImageRgbaBytes>(source, destination, orientation, plan, i, j,
                                                                  makeChain);
                       });
}

bool gpuAnisotropicRgba(SxImageRgbaBytes& image, float amplitude, float stepLength, float angleStep,
                        float precision, const TensorField* field, const SxImageAlphaByte* mask)
{
    // Tested before the angle step, so an amplitude of 0 succeeds whatever the step is.
    if (amplitude == 0.0f)
        return true;
    if (!isValidAngleStep(angleStep))
    {
        // No pass would run, and the passes divide by their count.
        logGPUFailure("anisotropic smoothing: an angle step of " + juce::String(angleStep) +
                      " degrees is refused; the image is left unchanged");
        return false;
    }
    if (isEmpty(image))
        return true;
    // The limit is read under a context of its own. The block lets go of it before runWalks takes
    // it again or the CPU smoothing starts.
    int limit = 0;
    {
        ScopedSharedGLContext scope;
        if (!scope.isActive())
            return false;
        limit = gpuTextureLimit();
    }
    if (limit >= 2000)
        return runWalks(image, field, mask, {Walk::fullTurn, amplitude, stepLength, angleStep, precision, 0.0f});

    // A GPU without 2000-pixel textures: the streamline smoothing on the CPU,
    // along the field at the image's size. The mask has no part in it.
    TensorField tensors = fieldFor(image, field);
    if (tensors.isEmpty())
        return false;
    tensors = resizedNearest(tensors, image.width, image.height);
    image.smoothAlongMask(amplitude, stepLength, angleStep, precision, &tensors, nullptr, nullptr);
    return true;
}

// Unlike gpuAnisotropicRgba this has neither an early exit for an amplitude of 0 nor a CPU path:
// without a context it returns false. The angle step goes in as 0 because a single pass does not
// read it.
bool gpuAnisotropicSinglePassRgba(SxImageRgbaBytes& image, float amplitude, float stepLength, float precision,
                                  const TensorField* field, const SxImageAlphaByte* mask, float startAngle)
{
    if (isEmpty(image))
        return true;
    return runWalks(image, field, mask, {Walk::singlePass, amplitude, stepLength, 0.0f, precision, startAngle});
}

// Does one tile of a grid that the caller steps through; i and j are only read. The edge is used
// as given, without the texture or tile limit. Results go into the same image, so a tile run later
// finds them in its padding.
bool gpuAnisotropicTile(SxImageRgbaBytes& image, float amplitude, float stepLength, float angleStep, float precision,
                        const SxImageRgbaFloat& tensors, const SxImageAlphaByte* mask, int& i, int& j, int edge)
{
    if (isEmpty(image) || tensors.width <= 0 || tensors.height <= 0 || edge <= 0)
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    const float k = float(tensors.width) / float(image.width);
    // Rebuilt on each call from the size of the whole image, so the same settings give the same
    // plan for each of its tiles.
    const TensorTilePlan plan = anisotropicTilePlan(edge, image.width, image.height, k, amplitude, precision);
    // One tile: cut from the image before its result is pasted back.
    return runWalkTile(image, image, tensors, mask, plan, i, j,
                       {Walk::fullTurn, amplitude, stepLength, angleStep, precision, 0.0f});
}
