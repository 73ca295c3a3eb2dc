/*
 * Computes brightness and id maps from an index image, and paints three maps as wet colour into a
 * target, both tile by tile on the GPU. Each entry point checks sizes, takes the shared GL
 * context, fetches cached programs and then runs every padded tile through a PingPong pair, whose
 * draw counter decides which texture is read and which framebuffer is written. Finished tiles are
 * pasted into a separate result image. The caller's images are written only after the last tile
 * has succeeded, so a failure halfway leaves them as they were.
 */
#include "gpu/GPUImageColourRegions.h"

#include "ShaderSources.h"
#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/GPUImageSamplingFilters.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "imaging/BrightnessContrastAlpha.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

// The weights add up to 1, so black gives 0 and white 1; pure red gives sqrt(0.241), about 0.49.
// Alpha plays no part.
double perceivedBrightness(const SxArgbColor& colour)
{
    const double r = colour.red / 255.0;
    const double g = colour.green / 255.0;
    const double b = colour.blue / 255.0;
    return std::sqrt(0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
}

int wetJitterPassCount(int paletteSize, float edgeAmount)
{
    // An empty palette would divide by zero below and give a budget the loop could never reach.
    if (paletteSize <= 0)
        return 0;
    const float passFactor = edgeAmount * 1.5f + 1.0f;
    const float budget = 255.0f / float(paletteSize) * 1.25f * passFactor;
    int passes = 0;
    // Counting while pass is below the budget rounds a fraction up: 10 colours at edge amount 0
    // give 25.5 x 1.25 = 31.875, so 32 passes. A budget of 0 or less gives none.
    for (int pass = 0; float(pass) < budget; ++pass)
        ++passes;
    return passes;
}

namespace
{
// Every tile is padded by this much on each side; the tile edge leaves room for it.
constexpr int regionOverlap = 150;

int regionTileEdge()
{
    // The padding is taken off the texture limit first, so a padded tile still fits in one
    // texture: a limit of 2048 gives (2048 - 300) x 0.95, cut to 1660, and 1960 with padding. From
    // a limit of 4096 the cap of 3000 applies.
    int edge = int(std::min(3000.0f, float(gpuTextureLimit() - 2 * regionOverlap) * 0.95f));
    if (gpuTilingSettings().tileLimit > 0)
        edge = std::min(edge, gpuTilingSettings().tileLimit);
    // A tiny texture limit could bring the edge to 0 or below, which is no usable tile size.
    return std::max(edge, 1);
}

bool sameSize(const SxImageAlphaByte& map, int width, int height)
{
    // A map without pixels passes only when the expected area is zero, so later row access has
    // memory behind it.
    return map.width == width && map.height == height && (map.pixels != nullptr || width * height == 0);
}

// A program of the default vertex text and the fragment text, built once and
// kept in the shared cache under the key.
std::shared_ptr<GLProgram> sharedProgram(const juce::String& key, const juce::String& fragment)
{
    auto& cache = ProgramCache::shared();
    auto program = cache.programForKey(key);
    // The stored source is compared as well as the key, so a changed fragment text under an old
    // key leads to a rebuild rather than a stale program.
    if (program != nullptr && program->isInitialized() && cache.sourceForKey(key) == fragment)
        return program;
    program = std::make_shared<GLProgram>(kGPUImageDefaultVertexShaderString, fragment);
    // Attributes are named before linking because OpenGL applies attribute bindings only at link
    // time.
    program->addAttribute("position");
    program->addAttribute("inputTextureCoordinate");
    if (!program->link())
    {
        // A program that fails to link is not put in the cache, so the next call tries again.
        logGPUFailure(key + ": the program does not link");
        return nullptr;
    }
    cache.addProgram(program, key, fragment);
    return program;
}

void setFloat(const GLProgram& program, const char* name, float value)
{
    // glUniform1f acts on the program in use, so callers make this one current first.
    glUniform1f(program.uniformIndex(name), value);
}

// One draw of the program into the framebuffer: the first texture on unit 0
// under "inputImageTexture", the second on unit 4 under its name; the quad
// spans (-1, -1) to (x1, y1) with texture coordinates 0..1. Waits for it.
void drawInto(GLProgram& program, GLuint framebuffer, int width, int height, GLuint inputTexture,
              GLuint unit4Texture, const char* unit4Name, float x1 = 1.0f, float y1 = 1.0f)
{
    // The program must already be in use, since the sampler uniforms below are set on the current
    // one. The bound framebuffer must not own either input texture, because sampling the texture
    // being drawn to is undefined in OpenGL; PingPong's numbering sees to that.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glUniform1i(program.uniformIndex("inputImageTexture"), 0);
    if (unit4Name != nullptr)
    {
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, unit4Texture);
        glUniform1i(program.uniformIndex(unit4Name), 4);
        // Unit 0 is made active again so that later texture binds don't land on unit 4 by
        // accident.
        glActiveTexture(GL_TEXTURE0);
    }
    // Corners run lower left, lower right, upper left, upper right, in step with the coordinates
    // below. An x1 or y1 under 1 shrinks the quad towards the lower-left corner, leaving the rest
    // of the framebuffer untouched.
    const GLfloat positions[] = {-1.0f, -1.0f, x1, -1.0f, -1.0f, y1, x1, y1};
    static const GLfloat coordinates[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    program.drawQuad(positions, coordinates);
    glFinish();
}

void clearFramebuffer(GLuint framebuffer, float r, float g, float b, float a)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The read-back of the framebuffer's lower-left width x height pixels, pasted as a padded tile.
void pasteFramebuffer(GLuint framebuffer, int width, int height, SxImageRgbaBytes& destination, const PixelBox& padded,
                      const TileMargins& margins)
{
    // RGBA rows are a multiple of 4 bytes long, so the pack alignment of 4 adds no padding and the
    // buffer can be exactly width x height x 4.
    std::vector<uint8_t> buffer(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    pasteTileResult(destination, buffer.data(), width * 4, padded, margins);
}

// Owns two framebuffers with their textures, so that each draw can read the result of the one
// before. It must be created and destroyed while the GL context is active. Copying is barred
// because two owners would delete the same GL names twice.
struct PingPong
{
    GLuint framebuffers[2] = {0, 0};
    GLuint textures[2] = {0, 0};

    PingPong(int width, int height)
    {
        for (int i = 0; i < 2; ++i)
            createClearedFramebufferTexture(framebuffers[i], textures[i], float(width), float(height));
    }
    ~PingPong()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteTextures(2, textures);
        glDeleteFramebuffers(2, framebuffers);
    }
    PingPong(const PingPong&) = delete;
    PingPong& operator=(const PingPong&) = delete;

    void clear(float r, float g, float b, float a)
    {
        // Both halves are cleared: draw 0 samples the second texture, and with no draw at all
        // last(0) hands out the second framebuffer.
        for (GLuint framebuffer : framebuffers)
            clearFramebuffer(framebuffer, r, g, b, a);
    }
    // Draw number n writes framebuffer n mod 2 and samples the other texture.
    GLuint target(int n) const { return framebuffers[n % 2]; }
    // Draw 0 writes framebuffer 0 and reads texture 1, draw 1 writes framebuffer 1 and reads
    // texture 0, so a draw reads what the previous one wrote as long as the counter rises by one
    // per draw.
    GLuint source(int n) const { return textures[1 - n % 2]; }
    // After n draws: the framebuffer written last (the second one when none was).
    GLuint last(int n) const { return n % 2 == 1 ? framebuffers[0] : framebuffers[1]; }
};

// Noise of the index image's size, kept for the next call of the same size.
const SxImageAlphaByte& regionNoise(SxRef<SxImageAlphaByte>& kept, int width, int height, float featureSize,
                                    float featureScale, float contrast)
{
    // The returned reference points into the kept map and holds until a call with another size
    // replaces it.
    if (!kept || kept->width != width || kept->height != height)
    {
        kept = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(width, height));
        std::memset(kept->pixels, 0, kept->byteCount());
        roughen(*kept, featureSize, featureScale, 0);
        brightnessContrastAlpha(*kept, *kept, 0.0f, contrast);
    }
    return *kept;
}

// Called before the filter is initialised, so that the key is in place when its program is looked
// up or built.
void prepareFilter(GPUImageFilter& filter, const juce::String& key)
{
    filter.setUsesProgramCache(true);
    filter.setProgramKey(key);
}
} // namespace

// Runs a chain of filters once per palette entry and tile, and draws the chain's output into the
// pair with the two accumulate programs. Brightness and id travel together in one RGBA result and
// are split into the two maps at the end.
bool gpuAccumulateColourRegions(SxImageAlphaByte& brightnessMap, SxImageAlphaByte& idMap,
                                const SxImageAlphaByte& edgeMap, const SxImageRgbaBytes& indexImage,
                                std::vector<SxArgbColor> palette, float blurRadius, float threshold, float seed,
                                bool pause, float scale)
{
    const int width = indexImage.width;
    const int height = indexImage.height;
    if (!sameSize(brightnessMap, width, height) || !sameSize(idMap, width, height) || !sameSize(edgeMap, width, height))
    {
        logGPUFailure("colour regions: the brightness, id and edge maps must have the index image's size " +
                      juce::String(width) + " x " + juce::String(height) + "; nothing was written");
        return false;
    }
    // An empty image counts as done, and this is settled before a GL context is needed.
    if (width <= 0 || height <= 0 || indexImage.pixels == nullptr)
        return true;
    // Declared ahead of all GL objects here, so it is destroyed after them and their clean-up
    // still has a context.
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;

    // Sizes are meant for an image whose longer side is 1024: at 2048 and scale 1, s is 2 and the
    // second blur radius below 5.5.
    const float s = float(std::max(width, height)) / 1024.0f * scale;
    const int edge = regionTileEdge();
    const GPUImageSize size{float(width), float(height)};
    const TileCount count = countTiles(size, edge);

    // Each noise needs its own slot. With a shared one, the request for the fine noise would find
    // a map of the right size and get the coarse noise back.
    static SxRef<SxImageAlphaByte> coarseNoise;
    static SxRef<SxImageAlphaByte> fineNoise;
    const SxImageAlphaByte& coarse = regionNoise(coarseNoise, width, height, 30.0f, s, 0.25f);
    const SxImageAlphaByte& fine = regionNoise(fineNoise, width, height, 3.75f, s, 0.2f);
    // Red the coarse noise, green the fine, blue the caller's edge map.
    SxImageRgbaBytes edgeSource(width, height);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = edgeSource.getRow(y);
        for (int x = 0; x < width; ++x)
        {
            // Byte 0 of a pixel stays 0 and the three maps sit in bytes 1 to 3; the read-out at
            // the end of this function uses the same byte positions.
            row[x * 4] = 0;
            row[x * 4 + 1] = coarse.getRow(y)[x];
            row[x * 4 + 2] = fine.getRow(y)[x];
            row[x * 4 + 3] = edgeMap.getRow(y)[x];
        }
    }
    SxImageRgbaBytes result(width, height);

    auto perceivedProgram =
        sharedProgram("accumulatePerceivedColorProgram", kGPUImageAccumulatePerceivedColorFragmentShaderString);
    auto colourIdProgram = sharedProgram("accumulateColorIdProgram", kGPUImageAccumulateColorIdFragmentShaderString);
    if (perceivedProgram == nullptr || colourIdProgram == nullptr)
        return false;

    // Each entry's region: cut out, blurred, roughened twice, diffused, median-filtered.
    GPUImageTextureSamplingFilter infuse;
    prepareFilter(infuse, "kGPUImageWatercolorInfuseFragmentShaderString");
    GPUImageGaussianBlur firstBlur;
    // The two blurs run at different radii, so each has a program key of its own.
    firstBlur.setProgramKey("GaussianBlurFilter2");
    GPUImageGaussianBlur secondBlur;
    secondBlur.setProgramKey("GaussianBlurFilter4");
    GPUImageTextureSamplingFilter firstRoughen;
    prepareFilter(firstRoughen, "kGPUImageRoughenEdgeFragmentShaderString");
    GPUImageTextureSamplingFilter secondRoughen;
    prepareFilter(secondRoughen, "kGPUImageRoughenEdge2FragmentShaderString");
    GPUImageMultiPassTextureSamplingFilter diffuse;
    prepareFilter(diffuse, juce::String(ShaderSource::edgeJitterStyle0Fragment) + "edgeDiffuse");
    GPUImageMultiPassTextureSamplingFilter median;
    prepareFilter(median, "waterColorMedianFilter");

    // The chain of && stops at the first filter that fails to set up. The wiring and all tiles are
    // then skipped, but the teardown below still runs.
    bool ok = infuse.initWithShaders(kGPUImageDefaultVertexShaderString, kGPUImageWatercolorInfuseFragmentShaderString) &&
              firstRoughen.initWithShaders(kGPUImageDefaultVertexShaderString,
                                           swizzlePrelude + decipherShaderText(ShaderSource::roughenEdgeFragment)) &&
              secondRoughen.initWithShaders(kGPUImageDefaultVertexShaderString,
                                            swizzlePrelude + decipherShaderText(ShaderSource::roughenEdge2Fragment)) &&
              diffuse.initWithPasses(kGPUImageDiffuseSamplingVertexShaderString,
                                     swizzlePrelude + decipherShaderText(ShaderSource::diffuseFragment), 2) &&
              median.initWithPasses(kGPUImageNeighbourSamplingVertexShaderString,
                                    swizzlePrelude + decipherShaderText(ShaderSource::neighbourhoodFragment), 1);
    if (ok)
    {
        // The first blur follows the caller's radius, the second the image size, so the softening
        // between the two roughenings keeps its proportion on larger images.
        firstBlur.setBlurRadius(blurRadius, 1);
        secondBlur.setBlurRadius(s * 2.75f, 1);
        infuse.addTarget(&firstBlur);
        firstBlur.addTarget(&firstRoughen);
        firstRoughen.addTarget(&secondBlur);
        secondBlur.addTarget(&secondRoughen);
        secondRoughen.addTarget(&diffuse);
        diffuse.addTarget(&median);
    }

    // A single tile needs no padding, so the frame is the image itself. Otherwise one frame serves
    // all tiles: the tile edge plus 300, which is the overlap of 150 on both sides and must change
    // along with it.
    const int frameWidth = (count.across == 1 && count.down == 1) ? width : int(std::min(float(edge), float(width))) + 300;
    const int frameHeight =
        (count.across == 1 && count.down == 1) ? height : int(std::min(float(edge), float(height))) + 300;
    {
        PingPong pair(frameWidth, frameHeight);
        // These bounds pick the entries that also get the exact-region draw, judged by darkness. A
        // threshold of 0.5 gives 0.2875 and 0.7825, so only lighter and darker entries qualify; 0
        // gives 0.575 and 0.57, which takes in every entry; 1 gives 0 and 0.995, leaving only the
        // extremes.
        const float low = 0.575f - threshold * 0.575f;
        const float high = threshold * 0.425f + 0.57f;
        for (int i = 0; i < count.across && ok; ++i)
            for (int j = 0; j < count.down && ok; ++j)
            {
                TileMargins margins;
                const PixelBox padded = paddedTileRect(size, edge, i, j, regionOverlap, margins);
                // The box's right and bottom are inclusive, hence the + 1: left 0 and right 299
                // make 300 pixels.
                const int q = int(padded.right - padded.left) + 1;
                const int r = int(padded.bottom - padded.top) + 1;
                const juce::Point<float> origin(0.0f, 0.0f);
                GPUImageRawDataInput input;
                GLuint edgeTexture = 0;
                {
                    // The inner block frees both CPU-side tiles before the long run of palette
                    // draws.
                    SxImageRgbaBytes indexTile(q, r);
                    copyRectFrom(indexTile, indexImage, padded, origin);
                    ok = input.uploadBytes(indexTile.pixels, {float(q), float(r)});
                    SxImageRgbaBytes sourceTile(q, r);
                    copyRectFrom(sourceTile, edgeSource, padded, origin);
                    edgeTexture = makeNearestTexture(GL_TEXTURE4, q, r, sourceTile.pixels);
                    glActiveTexture(GL_TEXTURE0);
                }
                // Reads back as bytes 0, 255, 0, 0, which is brightness 255 and id 0 for pixels no
                // entry touches. It must be repeated per tile, as the pair still holds the
                // previous tile.
                pair.clear(0.0f, 1.0f, 0.0f, 0.0f);
                const float u = float(q) / float(frameWidth);
                const float v = float(r) / float(frameHeight);
                // Clip space runs from -1 to 1, so the tile's share of the frame is stretched to
                // it: a tile 1650 wide in a frame of 3300 has u = 0.5 and x1 = 0, and fills
                // exactly the left 1650 pixels.
                const float x1 = 1.0f - (1.0f - u) * 2.0f;
                const float y1 = 1.0f - (1.0f - v) * 2.0f;
                const GPUVec2 tileSize{float(q), float(r)};
                // Counts draws, not entries: an entry takes one or two, so the pair's turn can't
                // be worked out from n.
                int c = 0;
                input.addTarget(&infuse);
                for (size_t n = 0; n < palette.size() && ok; ++n)
                {
                    const float k = float(perceivedBrightness(palette[n]));
                    const float darkness = 1.0f - k;
                    // Id 0 stays free for "no entry". Entry 0 is stored as byte 1 and entry 254 as
                    // 255, the highest a byte texture can hold.
                    const float id = float(n + 1) / 255.0f;
                    infuse.setFloatUniform(id, "colorID");
                    for (GPUImageTextureSamplingFilter* roughen : {&firstRoughen, &secondRoughen})
                    {
                        // The sampler is pointed at unit 4, where the noise and edge texture is
                        // bound just before the chain runs.
                        roughen->setIntUniform(4, "edgeMapSource");
                        roughen->setFloatUniform(seed + 1.0f, "seed");
                        roughen->setFloatUniform(1.0f, "edgeScale");
                        roughen->setVec2Uniform(tileSize, "edgeImageSize");
                    }
                    diffuse.setFloatUniform(1.0f / float(q), "texelWidth");
                    diffuse.setFloatUniform(1.0f / float(r), "texelHeight");
                    diffuse.setFloatUniform(1.5f, "diffuse");
                    // The entry number is part of the seed, so each colour diffuses with a
                    // different seed, while the roughening uses the same one for all.
                    diffuse.setFloatUniform(float(n) + seed + 1.0f, "seed");
                    // Bound again for every entry because drawRegion leaves the accumulated
                    // texture on unit 4; without this the roughen filters would read that instead
                    // from the second entry on.
                    glActiveTexture(GL_TEXTURE4);
                    glBindTexture(GL_TEXTURE_2D, edgeTexture);
                    glActiveTexture(GL_TEXTURE0);
                    input.processData();
                    glFinish();
                    // processData() gives no result here, so a failure anywhere in the chain is
                    // found by asking each filter.
                    ok = !infuse.hasFailed() && !firstBlur.hasFailed() && !firstRoughen.hasFailed() &&
                         !secondBlur.hasFailed() && !secondRoughen.hasFailed() && !diffuse.hasFailed() &&
                         !median.hasFailed();
                    if (!ok)
                        break;
                    // Draws one region over what has accumulated so far and moves the pair on. The
                    // counter must rise exactly once per draw, or the next draw would lose this
                    // one's result.
                    const auto drawRegion = [&](GLProgram& program, GLuint regionTexture)
                    {
                        program.use();
                        setFloat(program, "perceivedColor", k);
                        setFloat(program, "colorID", id);
                        setFloat(program, "texelWidth", 1.0f / float(q));
                        setFloat(program, "texelHeight", 1.0f / float(r));
                        setFloat(program, "adjustedFBOWidth", u);
                        setFloat(program, "adjustedFBOHeight", v);
                        drawInto(program, pair.target(c), frameWidth, frameHeight, regionTexture, pair.source(c),
                                 "accumulateTexture", x1, y1);
                        ++c;
                    };
                    // Very light and very dark entries first mark their exact region.
                    if (darkness <= low || darkness > high)
                        drawRegion(*perceivedProgram, infuse.outputTexture());
                    drawRegion(*colourIdProgram, median.resultTexture());
                    ok = checkGLError("colour region draw");
                }
                // An empty palette leaves c at 0, and the cleared second framebuffer is pasted:
                // brightness 255 and id 0 throughout.
                if (ok)
                    pasteFramebuffer(pair.last(c), q, r, result, padded, margins);
                // Reached on failure too, so the tile's texture and input are released either way.
                glDeleteTextures(1, &edgeTexture);
                input.teardown();
                if (pause)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
    }
    // Runs after success and failure alike, while the context is still active.
    for (GPUImageOutput* node : std::initializer_list<GPUImageOutput*>{&infuse, &firstBlur, &firstRoughen, &secondBlur,
                                                                      &secondRoughen, &diffuse, &median})
        node->teardown();
    if (!ok)
        return false;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row = result.getRow(y);
        uint8_t* brightness = brightnessMap.getRow(y);
        uint8_t* ids = idMap.getRow(y);
        for (int x = 0; x < width; ++x)
        {
            // Bytes 1 and 2 hold brightness and id. The maps are first written here, once every
            // tile has succeeded.
            brightness[x] = row[x * 4 + 1];
            ids[x] = row[x * 4 + 2];
        }
    }
    return true;
}

// Works in three stages per tile: lay down the ground, then fill and jitter each colour in palette
// order, then draw all outlines. With 10 colours and edge amount 0 that is 10 x (1 + 32) + 10 =
// 340 draws, and one more when starting from the image.
bool gpuPaintWetColourRegions(SxImageRgbaBytes& target, const SxImageAlphaByte& firstMap,
                              const SxImageAlphaByte& secondMap, const SxImageAlphaByte& thirdMap,
                              std::vector<SxArgbColor> palette, float edgeAmount, float outlineAlpha, float seed,
                              bool startFromImage, float scale)
{
    const int width = target.width;
    const int height = target.height;
    if (!sameSize(firstMap, width, height) || !sameSize(secondMap, width, height) || !sameSize(thirdMap, width, height))
    {
        logGPUFailure("wet colour regions: the three maps must have the target's size " + juce::String(width) + " x " +
                      juce::String(height) + "; the target is left unchanged");
        return false;
    }
    if (width <= 0 || height <= 0 || target.pixels == nullptr)
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;

    const float s = float(std::max(width, height)) / 1024.0f * scale;
    const int edge = regionTileEdge();
    const GPUImageSize size{float(width), float(height)};
    const TileCount count = countTiles(size, edge);

    SxImageRgbaBytes packed(width, height);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = packed.getRow(y);
        for (int x = 0; x < width; ++x)
        {
            // Byte 0 is a constant 255 and the maps follow in bytes 1 to 3, so one texture carries
            // all three to the shaders.
            row[x * 4] = 255;
            row[x * 4 + 1] = firstMap.getRow(y)[x];
            row[x * 4 + 2] = secondMap.getRow(y)[x];
            row[x * 4 + 3] = thirdMap.getRow(y)[x];
        }
    }
    auto jitterProgram =
        sharedProgram("wetJitterProgram", swizzlePrelude + decipherShaderText(ShaderSource::edgeJitterStyle0Fragment));
    auto fillProgram = sharedProgram("wetFillProgram",
                                     swizzlePrelude + decipherShaderText(ShaderSource::accumulateWetFillFragment));
    auto outlineProgram = sharedProgram(
        "wetOutlineProgram", swizzlePrelude + decipherShaderText(ShaderSource::accumulateWetOutlineFragment));
    auto copyProgram = sharedProgram("wetCopyProgram", kGPUImageSwizzlePassthroughFragmentShaderString);
    if (jitterProgram == nullptr || fillProgram == nullptr || outlineProgram == nullptr || copyProgram == nullptr)
        return false;
    // Tiles start from the unchanged pixels.
    SxRef<SxImageRgbaBytes> copy;
    // Stays null for white paper, which is what the tile loop tests.
    if (startFromImage)
        copy = target.clone();
    SxImageRgbaBytes result(width, height);

    const float seedValue = seed + 0.12f + 1.0f;
    // Expressed in byte steps: edge amount 0 gives 4 / 255, edge amount 3 gives 10 / 255.
    const float edgeDifference = edgeAmount * (2.0f / 255.0f) + 4.0f / 255.0f;
    const int passes = wetJitterPassCount(int(palette.size()), edgeAmount);
    bool ok = true;
    for (int i = 0; i < count.across && ok; ++i)
        for (int j = 0; j < count.down && ok; ++j)
        {
            TileMargins margins;
            const PixelBox padded = paddedTileRect(size, edge, i, j, regionOverlap, margins);
            const int tw = int(padded.right - padded.left) + 1;
            const int th = int(padded.bottom - padded.top) + 1;
            const juce::Point<float> origin(0.0f, 0.0f);
            SxImageRgbaBytes tile(tw, th);
            copyRectFrom(tile, packed, padded, origin);
            GLuint maps = makeNearestTexture(GL_TEXTURE0, tw, th, tile.pixels);
            // Made to the tile's exact size, so drawInto's default full quad fits and no share of
            // a larger frame has to be passed on.
            PingPong pair(tw, th);
            pair.clear(1.0f, 1.0f, 1.0f, 1.0f);
            int drawn = 0;
            if (copy)
            {
                // The tile buffer is free for reuse, as the maps have already been uploaded from
                // it.
                copyRectFrom(tile, *copy, padded, origin);
                GLuint start = makeNearestTexture(GL_TEXTURE0, tw, th, tile.pixels);
                copyProgram->use();
                drawInto(*copyProgram, pair.framebuffers[0], tw, th, start, 0, nullptr);
                glDeleteTextures(1, &start);
                // The copy went to framebuffer 0 and so counts as draw 0; the first fill then
                // reads it and writes framebuffer 1.
                drawn = 1;
            }
            const float texelWidth = 1.0f / float(tw);
            const float texelHeight = 1.0f / float(th);
            // Shared by the fill and outline programs, which differ in the name of their colour
            // uniform and the alpha. The maps go on unit 0 and the paint so far on unit 4. Here
            // perceivedColor is the darkness 1 - k, whereas gpuAccumulateColourRegions passes k
            // itself.
            const auto drawEntry = [&](GLProgram& program, const SxArgbColor& colour, size_t n, const char* colourName,
                                       float alpha)
            {
                const float k = float(perceivedBrightness(colour));
                program.use();
                setFloat(program, "perceivedColor", 1.0f - k);
                setFloat(program, "colorID", float(n + 1) / 255.0f);
                glUniform4f(program.uniformIndex(colourName), colour.red / 255.0f, colour.green / 255.0f,
                            colour.blue / 255.0f, alpha);
                setFloat(program, "texelWidth", texelWidth);
                setFloat(program, "texelHeight", texelHeight);
                drawInto(program, pair.target(drawn), tw, th, maps, pair.source(drawn), "accumulateWetTexture");
                ++drawn;
            };
            for (size_t n = 0; n < palette.size(); ++n)
            {
                drawEntry(*fillProgram, palette[n], n, "fillColor", 1.0f);
                const float k = float(perceivedBrightness(palette[n]));
                // drawEntry has just made the fill program current, so this one must be selected
                // again before its uniforms are set. They keep their values across the passes;
                // only filterPass changes.
                jitterProgram->use();
                setFloat(*jitterProgram, "edgeDifference", edgeDifference);
                // Lighter colours spread further: the radius runs from 1.5 x s for black to 2.5 x
                // s for white.
                setFloat(*jitterProgram, "jitterRadius", (k + 1.5f) * s);
                setFloat(*jitterProgram, "seed", seedValue);
                setFloat(*jitterProgram, "texelWidth", texelWidth);
                setFloat(*jitterProgram, "texelHeight", texelHeight);
                for (int pass = 0; pass < passes; ++pass)
                {
                    glUniform1i(jitterProgram->uniformIndex("filterPass"), pass);
                    // The textures swap places compared with drawEntry: the paint is the main
                    // input on unit 0 and the maps are the guide on unit 4.
                    drawInto(*jitterProgram, pair.target(drawn), tw, th, pair.source(drawn), maps, "edgeMap");
                    ++drawn;
                }
            }
            // A loop of its own, so that the outlines go on after the last jitter pass and are
            // neither moved by it nor covered by a later colour's fill.
            for (size_t n = 0; n < palette.size(); ++n)
                drawEntry(*outlineProgram, palette[n], n, "outlineColor", outlineAlpha);
            // OpenGL keeps an error flag until it is read, so one check here also catches errors
            // from the tile's earlier draws.
            ok = checkGLError("wet colour regions");
            // The pair names its framebuffers by draw number: after N draws the
            // last one went to framebuffer (N - 1) mod 2; with none, the second (white).
            if (ok)
                pasteFramebuffer(pair.last(drawn), tw, th, result, padded, margins);
            glDeleteTextures(1, &maps);
        }
    if (!ok)
        return false;
    // The target is written in one go after all tiles have succeeded. Both images have the same
    // width and height, so the target's byte count serves for both.
    std::memcpy(target.pixels, result.pixels, target.byteCount());
    return true;
}
