/*
 * Runs shader filters in place over RGBA and one-byte images, tile by tile, and returns false when
 * a GPU step fails. Each filter routine first works out an overlap, the border a tile needs so
 * that its inner pixels come out as if the whole image had been rendered at once. Filters with one
 * input go through runPasses, those that also read an edge map through runTilesWithTexture, and
 * colour conversions through convertTiled. One-byte images take a detour over a grey RGBA copy.
 * Nothing here enters gpuRenderLock, so callers have to serialise the work.
 */
#include "gpu/GPUImagePassRoutines.h"

#include "ShaderSources.h"
#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageColorFilters.h"
#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiledRoutines.h"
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

namespace
{
// Conversion is the filter class to run. The maker returns null when its set-up fails, so a node
// that cannot work is never handed on to the tile code.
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
    // An empty image is a success with nothing to do, and is settled before the context is
    // touched.
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    GPUImageMultiPassTextureSamplingFilter filter;
    // The fragment text is stored enciphered and has to be turned back before it can follow the
    // prelude.
    bool ok = filter.initWithPasses(vertex, swizzlePrelude + decipherShaderText(storedFragment), passCount);
    if (ok)
    {
        // Uniforms are set only after the program has been built, and before the first tile is
        // drawn.
        setUniforms(filter);
        ok = gpuApplyFilterTiled(image, filter, filter, overlap, tileLimit);
    }
    // Runs after a failed set-up too, which may have created some GL objects already. It must stay
    // inside the scope, where the context is still current; the use steps it leaves open are
    // settled when the scope ends.
    filter.teardown();
    return ok;
}

// Size of the image relative to a longer side of 1024: 2048 x 1000 gives 2.0, 512 x 512 gives 0.5.
float scaleOf(const SxImageRgbaBytes& image)
{
    return float(std::max(image.width, image.height)) / 1024.0f;
}

// Every pass reaches one step further: the padding must hold all of them.
float passReach(float step, int passCount)
{
    // A step of 2.5 in 2 passes gives ceil(5.0) + 1 = 6 pixels. The sign of the step does not
    // matter, and a pass count below 1 is taken as 1.
    return std::ceil(std::fabs(step) * float(std::max(passCount, 1))) + 1.0f;
}

// Lends a one-byte image to an RGBA routine. The result is written back only when run succeeds, so
// after a failure the caller's image is unchanged and can be processed another way.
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
    // The larger of two estimates wins. With diffuse 4 and 3 passes the reach is 13; an image 2048
    // wide gives 2 * 4 * 2 = 16 and takes 16, one 512 wide gives 4 and takes 13.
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
    // At a longer side of 1024 the first term is 10, so the pass count decides from 10 passes on
    // (10 + 1 = 11).
    const float overlap = std::max(10.0f * scaleOf(image), passReach(1.0f, passCount));
    return runPasses(image, kGPUImageNeighbourSamplingVertexShaderString, ShaderSource::neighbourhoodFragment,
                     passCount, overlap, 1024, [](GPUImageFilter&) {});
}

bool gpuMultiPassRgba(SxImageRgbaBytes& image, int passCount)
{
    // Twice the size term of the neighbourhood filter: a longer side of 2048 gives 40, which the
    // reach exceeds only from 40 passes on.
    const float overlap = std::max(20.0f * scaleOf(image), passReach(1.0f, passCount));
    return runPasses(image, kGPUImageDefaultVertexShaderString, ShaderSource::multiPassFragment, passCount, overlap,
                     2000, [](GPUImageFilter&) {});
}

bool gpuDiffuseAlpha(SxImageAlphaByte& image, float diffuse, int passCount, float seed)
{
    // The grey copy has the size of the one-byte image, so the overlap comes out the same as for
    // an RGBA image of that size.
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

namespace
{
// The part of a one-byte map under a tile; 0 where the map does not reach.
void cutAlphaTile(const SxImageAlphaByte& map, const PixelBox& region, SxImageAlphaByte& tile)
{
    // The clear has to come first: the blit writes only where map and region meet, and the rest of
    // the tile would keep whatever it held.
    std::memset(tile.pixels, 0, tile.byteCount());
    blitFrom(tile, map, region, juce::Point<float>(0.0f, 0.0f));
}

// Fills the second texture of a tile (RGBA of the tile's size) from the tile's padded rectangle.
using ExtraTextureMaker = std::function<void(const PixelBox& region, SxImageRgbaBytes& texture)>;

// Runs a filter over the image in place, tile by tile (min(2000, 0.95 M),
// padded by the overlap, every tile read from the untouched image), with a
// second texture of each tile bound on the texture unit while it renders.
bool runTilesWithTexture(SxImageRgbaBytes& image, float overlap, int textureUnit, const ExtraTextureMaker& makeTexture,
                         const FilterMaker& makeFilter)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    // The fraction is cut off: an overlap of 12.7 pads by 12 pixels.
    const int padding = int(overlap);
    const int edge = tileEdgeForRule(TileEdgeRule::ninetyFivePercent, gpuTextureLimit(), gpuProcessorCount(), padding);
    auto result = applyTileRunner(
        image,
        [&](const SxImageRgbaBytes& tile, SxImageRgbaBytes& output, const PixelBox& region)
        {
            SxImageRgbaBytes extra(tile.width, tile.height);
            makeTexture(region, extra);
            // The texture belongs to this one tile. It has the padded tile's size, so both inputs
            // line up pixel for pixel.
            GLuint texture = makeNearestTexture(GLenum(GL_TEXTURE0 + textureUnit), extra.width, extra.height, extra.pixels);
            // makeNearestTexture leaves its own unit active. Without the step back to unit 0, a
            // later bind that selects no unit would replace the second texture.
            glActiveTexture(GL_TEXTURE0);
            bool ok = checkGLError("tile's second texture") && runFilterPass(tile, output, region, makeFilter);
            // Reached whether the pass worked or not, so a failed tile leaves no texture behind.
            // It must wait until the pass is done, as the filter samples the texture while
            // drawing.
            glDeleteTextures(1, &texture);
            return ok;
        },
        edge, padding);
    // The tiles were collected in a separate result, so a failure at any tile leaves the image as
    // it was.
    if (!result)
        return false;
    // The copy takes the image's full byte count and so relies on the result having the same size
    // and row layout.
    if (result->pixels != nullptr)
        std::memcpy(image.pixels, result->pixels, image.byteCount());
    return true;
}

// The edge map's tile as opaque grey.
ExtraTextureMaker greyTileOf(const SxImageAlphaByte& map)
{
    // The map is held by reference, not copied, so it has to outlive the returned function. The
    // callers here use it up within their own call.
    return [&map](const PixelBox& region, SxImageRgbaBytes& texture)
    {
        SxImageAlphaByte part(texture.width, texture.height);
        cutAlphaTile(map, region, part);
        texture.setGreyFromAlpha(part);
    };
}

// Shared by the plain and the styled jitter. edgeDifference is null for the plain shader, and that
// uniform is then not set.
bool runJitter(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, const char* storedText, float jitterRadius,
               const float* edgeDifference, float seed, int passCount)
{
    // Only the reach is capped: radius 30 in 10 passes would need 301 and is held to 256. The size
    // term is not, so an image 8192 wide with that radius gets 2 * 30 * 8 = 480.
    const float overlap = std::max(2.0f * jitterRadius * scaleOf(image),
                                   std::min(passReach(jitterRadius, passCount), 256.0f));
    // The 3 is the texture unit of the edge map and must agree with the value given to the edgeMap
    // uniform below.
    return runTilesWithTexture(
        image, overlap, 3, greyTileOf(edgeMap),
        [&](const PixelBox&) -> std::unique_ptr<GPUImageOutput>
        {
            auto filter = std::make_unique<GPUImageMultiPassTextureSamplingFilter>();
            if (!filter->initWithPasses(kGPUImageDefaultVertexShaderString,
                                        swizzlePrelude + decipherShaderText(storedText), passCount))
                return nullptr;
            filter->setIntUniform(3, "edgeMap");
            // The shader gets the seed raised by one, so a seed of 0 arrives as 1.
            filter->setFloatUniform(seed + 1.0f, "seed");
            filter->setFloatUniform(jitterRadius, "jitterRadius");
            if (edgeDifference != nullptr)
                filter->setFloatUniform(*edgeDifference, "edgeDifference");
            return filter;
        });
}

// Builds one roughening node, or returns null when its shaders do not build; chainOf then drops
// the whole chain. It reads its second input from unit 4, the unit its callers pass to
// runTilesWithTexture. edgeImageSize is in pixels.
std::unique_ptr<GPUImageOutput> makeRoughenFilter(const char* storedText, float edgeScale, float seed,
                                                  GPUVec2 edgeImageSize)
{
    auto filter = std::make_unique<GPUImageTextureSamplingFilter>();
    juce::String body = decipherShaderText(storedText);
    if (!filter->initWithShaders(kGPUImageDefaultVertexShaderString, swizzlePrelude + body))
        return nullptr;
    filter->setIntUniform(4, "edgeMapSource");
    filter->setFloatUniform(seed + 1.0f, "seed");
    filter->setFloatUniform(edgeScale, "edgeScale");
    filter->setVec2Uniform(edgeImageSize, "edgeImageSize");
    return filter;
}

std::unique_ptr<GPUImageOutput> makeBlur(float radius, int passCount)
{
    auto blur = std::make_unique<GPUImageGaussianBlur>();
    blur->setBlurRadius(radius, passCount);
    return blur;
}

// A group of the nodes in order, each the next one's source; null when one is missing.
std::unique_ptr<GPUImageOutput> chainOf(std::vector<std::unique_ptr<GPUImageOutput>> nodes)
{
    auto chain = std::make_unique<GPUImageFilterGroup>();
    GPUImageOutput* previous = nullptr;
    // The nodes are moved into the group one by one while previous keeps a plain pointer for
    // linking. On a null node the half-built group is destroyed on return, together with the
    // members it already took.
    for (auto& node : nodes)
    {
        if (node == nullptr)
            return nullptr;
        GPUImageOutput* member = chain->addMember(std::move(node));
        // The first node gets the group's own input; each later one is attached to the node before
        // it.
        if (previous == nullptr)
            chain->addInitialFilter(member);
        else
            previous->addTarget(member);
        previous = member;
    }
    // The last node linked is the one whose output stands for the whole group.
    chain->setTerminalFilter(previous);
    return chain;
}

// The blur reaches about its radius per pass: the padding holds it.
float blurReach(float radius, int passCount)
{
    // Radius 5 in 2 passes gives ceil(10) + 2 = 12. The cap of 256 keeps a large blur from filling
    // the tile with padding.
    return std::min(std::ceil(std::fabs(radius) * float(std::max(passCount, 1))) + 2.0f, 256.0f);
}
} // namespace

bool gpuEdgeJitterStyledRgba(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float jitterRadius,
                             float edgeDifference, float seed, int passCount, int style)
{
    // Any style other than 0 and 1, negative values included, selects the third shader.
    const char* text = style == 0   ? ShaderSource::edgeJitterStyle0Fragment
                       : style == 1 ? ShaderSource::edgeJitterStyle1Fragment
                                    : ShaderSource::edgeJitterStyle2Fragment;
    return runJitter(image, edgeMap, text, jitterRadius, &edgeDifference, seed, passCount);
}

bool gpuEdgeJitterRgba(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float jitterRadius, float seed,
                       int passCount)
{
    // The null pointer tells runJitter that this shader takes no edge difference.
    return runJitter(image, edgeMap, ShaderSource::edgeJitterFragment, jitterRadius, nullptr, seed, passCount);
}

bool gpuEdgeJitterStyledAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& edgeMap, float jitterRadius,
                              float edgeDifference, float seed, int passCount, int style)
{
    return throughGrey(image,
                       [&](SxImageRgbaBytes& grey)
                       {
                           return gpuEdgeJitterStyledRgba(grey, edgeMap, jitterRadius, edgeDifference, seed,
                                                          passCount, style);
                       });
}

bool gpuEdgeJitterAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& edgeMap, float jitterRadius, float seed,
                        int passCount)
{
    return throughGrey(image, [&](SxImageRgbaBytes& grey)
                       { return gpuEdgeJitterRgba(grey, edgeMap, jitterRadius, seed, passCount); });
}

bool gpuRoughenEdgesAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& edgeSource, float edgeScale, float seed,
                          float blurRadius, bool alternative)
{
    const float k = float(std::max(image.width, image.height)) / 1024.0f;
    // The 2 must match the pass count given to makeBlur below. With radius 5 and edgeScale 3 the
    // reach is 12, or 12 + 12 = 24 for the alternative shader. At a longer side of 2048 the size
    // term is 20, so the plain shader pads by 20 and the alternative by 24.
    const float overlap = std::max(2.0f * blurRadius * k, blurReach(blurRadius, 2) + (alternative ? 4.0f * edgeScale : 0.0f));
    const GPUVec2 sourceSize{float(edgeSource.width), float(edgeSource.height)};
    const char* text = alternative ? ShaderSource::roughenEdgeAltFragment : ShaderSource::roughenEdgeFragment;
    return throughGrey(image,
                       [&](SxImageRgbaBytes& grey)
                       {
                           return runTilesWithTexture(
                               grey, overlap, 4, greyTileOf(edgeSource),
                               [&](const PixelBox&) -> std::unique_ptr<GPUImageOutput>
                               {
                                   std::vector<std::unique_ptr<GPUImageOutput>> nodes;
                                   // The order is the processing order: the tile is blurred first,
                                   // and the roughening shader then reads the blurred tile.
                                   nodes.push_back(makeBlur(blurRadius, 2));
                                   nodes.push_back(makeRoughenFilter(text, edgeScale, seed, sourceSize));
                                   return chainOf(std::move(nodes));
                               });
                       });
}

bool gpuRoughenEdgesTwoStageAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& firstSource,
                                  const SxImageAlphaByte& secondSource, float edgeScale, float seed,
                                  float firstBlurRadius, float secondBlurRadius)
{
    const float k = float(std::max(image.width, image.height)) / 1024.0f;
    // Four nodes run in a row, so the reaches of both blurs add up: radii 4 and 6 need 6 + 8 = 14.
    // At a longer side of 2048 the size term is 16 and wins.
    const float overlap = std::max(2.0f * firstBlurRadius * k,
                                   std::min(blurReach(firstBlurRadius, 1) + blurReach(secondBlurRadius, 1), 256.0f));
    // Both sources in one texture: the first in red, the second in green.
    const ExtraTextureMaker bothSources = [&](const PixelBox& region, SxImageRgbaBytes& texture)
    {
        SxImageAlphaByte first(texture.width, texture.height);
        SxImageAlphaByte second(texture.width, texture.height);
        cutAlphaTile(firstSource, region, first);
        cutAlphaTile(secondSource, region, second);
        // Only two of the four bytes of a pixel are written below; the clear keeps the other two
        // at 0.
        std::memset(texture.pixels, 0, texture.byteCount());
        for (int y = 0; y < texture.height; ++y)
        {
            uint8_t* row = texture.getRow(y);
            for (int x = 0; x < texture.width; ++x)
            {
                // Bytes 1 and 2 of the pixel carry the two sources, a layout the two shaders have
                // to agree with.
                row[x * 4 + 1] = first.getRow(y)[x];
                row[x * 4 + 2] = second.getRow(y)[x];
            }
        }
    };
    return throughGrey(image,
                       [&](SxImageRgbaBytes& grey)
                       {
                           return runTilesWithTexture(
                               grey, overlap, 4, bothSources,
                               [&](const PixelBox& region) -> std::unique_ptr<GPUImageOutput>
                               {
                                   // The box includes its last column and row, hence the + 1: from
                                   // 0 to 511 is 512 pixels. The size is taken from each region,
                                   // since tiles can differ.
                                   const GPUVec2 tileSize{region.right - region.left + 1.0f,
                                                          region.bottom - region.top + 1.0f};
                                   std::vector<std::unique_ptr<GPUImageOutput>> nodes;
                                   // Blur and roughen, then the same again with the second radius
                                   // and shader. Both roughening nodes read the one texture on
                                   // unit 4, so it has to stay bound there through the whole
                                   // chain.
                                   nodes.push_back(makeBlur(firstBlurRadius, 1));
                                   nodes.push_back(makeRoughenFilter(ShaderSource::roughenEdgeFragment, edgeScale,
                                                                     seed, tileSize));
                                   nodes.push_back(makeBlur(secondBlurRadius, 1));
                                   nodes.push_back(makeRoughenFilter(ShaderSource::roughenEdge2Fragment, edgeScale,
                                                                     seed, tileSize));
                                   return chainOf(std::move(nodes));
                               });
                       });
}
