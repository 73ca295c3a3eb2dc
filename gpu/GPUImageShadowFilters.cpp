/*
 * Casts shadows from a depth map under a list of lights and blends them into an image. The map is
 * cut into padded tiles; for each, a filter gets the depths as bytes and an offset from the light,
 * its output is blurred, and the pieces are pasted into one strength image. The paper variant lays
 * one light's shadow over the image, while the drop shadow goes through all lights and puts their
 * shadows beneath it. Colours are mixed on the CPU, and the image is written only once the GPU
 * work has succeeded, so a failure leaves it unchanged.
 */
#include "gpu/GPUImageShadowFilters.h"

#include "ShaderSources.h"
#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/ShaderTexts.h"
#include "gpu/SxLight.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

GPUImageShadowFilter::GPUImageShadowFilter()
{
    useCache = true;
    checkSource = true;
}

// Stretches the depths over 0 to 255 in byte 1 and leaves the other bytes 0. With depths from 100
// to 610 the range is 510 and a step is 2, so a depth of 200 becomes 50; fractions are cut off. A
// flat or empty map has range 0 and stays all zero, which also avoids dividing by zero.
std::unique_ptr<SxImageRgbaBytes> GPUImageShadowFilter::normaliseDepth(const FloatGrayImage& depth, float& range)
{
    auto bytes = std::make_unique<SxImageRgbaBytes>(depth.width, depth.height);
    float minimum = 16384.0f;
    float maximum = -16384.0f;
    const size_t count = size_t(std::max(depth.width, 0)) * size_t(std::max(depth.height, 0));
    for (size_t i = 0; i < count; ++i)
    {
        minimum = std::min(minimum, depth.pixels[i]);
        maximum = std::max(maximum, depth.pixels[i]);
    }
    range = count > 0 ? std::fabs(maximum - minimum) : 0.0f;
    const float step = range / 255.0f;
    std::memset(bytes->pixels, 0, bytes->byteCount());
    if (step > 0.0f)
        for (size_t i = 0; i < count; ++i)
        {
            const float v = std::clamp((depth.pixels[i] - minimum) / step, 0.0f, 255.0f);
            bytes->pixels[i * 4 + 1] = uint8_t(v);
        }
    return bytes;
}

bool GPUImageShadowFilter::setupShadow(const FloatGrayImage& depth, const SxLightList& lights, int lightIndex,
                                       float amount)
{
    float range = 0.0f;
    // Comes first because it also yields the range that scales the offset. The bytes are the
    // filter's own copy, so the caller's depths need not outlive this call.
    depthBytes = normaliseDepth(depth, range);
    displaceX = 0.0f;
    displaceY = 0.0f;
    lights.applyShadowOffset(displaceX, displaceY, displacementAmount(depth, range, amount), float(lightIndex));
    const juce::String text = swizzlePrelude + storedFragmentText().replace("HARD_CODED_LENGTH", "0");
    if (!initWithShaders(kGPUImageDefaultVertexShaderString, text))
        return false;
    depthUniform = program->uniformIndex("depthImageTexture");
    // The bytes already span 0 to 255, which the shader samples as 0 to 1, so the depth limits are
    // fixed instead of being the map's own. They go in after initWithShaders because they need its
    // program.
    setFloatUniformNow(0.0f, "minDepth");
    setFloatUniformNow(1.0f, "maxDepth");
    setFloatUniformNow(0.01f, "depthScaler");
    setFloatUniformNow(displaceX, "shadowDisplaceX");
    setFloatUniformNow(displaceY, "shadowDisplaceY");
    return true;
}

void GPUImageShadowFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                           GLuint sourceTexture)
{
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (depthBytes == nullptr)
    {
        fail(className() + ": asked to render before its set-up");
        return;
    }
    // The depth texture exists just for this draw: it is uploaded from the kept bytes each time
    // and deleted below even when a step fails, so repeated renders do not gather textures.
    if (beginRender(vertices, textureCoordinates, sourceTexture, 2) &&
        uploadExtraTexture(depthTexture, 4, depthUniform, depthBytes->width, depthBytes->height, depthBytes->pixels))
    {
        // Depths are read as they are, never between two pixels.
        setClampedTextureSampling(GL_NEAREST);
        drawQuad();
    }
    deleteTexture(depthTexture);
}

void GPUImageShadowFilter::deleteOutputTexture()
{
    GPUImageTextureSamplingFilter::deleteOutputTexture();
    deleteTexture(depthTexture);
    // Without these bytes renderToTexture refuses to draw, so the filter needs setupShadow again
    // after this.
    depthBytes.reset();
}

juce::String GPUImageRenderShadowPaper::storedFragmentText() const
{
    return decipherShaderText(ShaderSource::renderShadowPaperFragment);
}

float GPUImageRenderShadowPaper::displacementAmount(const FloatGrayImage&, float range, float amount) const
{
    return range * 0.1f * amount;
}

juce::String GPUImageDropShadow::storedFragmentText() const
{
    return decipherShaderText(ShaderSource::dropShadowFragment);
}

// The paper shadow's amount, but growing with the map: range 200 and amount 1.5 give 30 for a
// longer side of 1024 and 60 for 2048.
float GPUImageDropShadow::displacementAmount(const FloatGrayImage& depth, float range, float amount) const
{
    const float f = float(std::max(depth.width, depth.height)) / 1024.0f;
    return range * 0.1f * amount * f;
}

// Cuts the fraction off and keeps the low eight bits: 0.5 gives 127 and 1 gives 255. Strengths
// belong in 0 to 1; above that the byte wraps, 1.5 giving 382 and so 126.
uint8_t shadowStrengthByte(float strength)
{
    return uint8_t(int(strength * 255.0f) & 0xff);
}

namespace
{
bool checkLight(const SxLightList& lights, int lightIndex, const char* routine)
{
    if (lights.lightCount() > 0 && lightIndex >= 0 && lightIndex < lights.lightCount())
        return true;
    logGPUFailure(juce::String(routine) + ": no light " + juce::String(lightIndex) + " in a list of " +
                  juce::String(lights.lightCount()) + "; the image is left unchanged");
    return false;
}

uint32_t colourWordOf(const SxArgbColor& colour, uint8_t alpha)
{
    return ColourWord::make(alpha, colour.red, colour.green, colour.blue);
}

// The shadow of every tile of the depth map for one light: the filter the
// maker sets up on the tile's depths, blurred, pasted into a byte image of
// the depth map's size (the strength in byte 1).
template <typename Shadow>
SxRef<SxImageRgbaBytes> shadowOfTiles(const FloatGrayImage& depth, int overlap, float blurRadius,
                                      const std::function<bool(Shadow&, const FloatGrayImage&)>& setUp)
{
    const int edge = gpuCurrentTileEdge(GpuTiledRoutine::applyFilter);
    const GPUImageSize size(float(depth.width), float(depth.height));
    auto shadow = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(depth.width, depth.height));
    const TileCount count = countTiles(size, edge);
    for (int i = 0; i < count.across; ++i)
        for (int j = 0; j < count.down; ++j)
        {
            TileMargins margins;
            const PixelBox padded = paddedTileRect(size, edge, i, j, overlap, margins);
            // The box includes its right and bottom pixels, so left 0 and right 99 make 100
            // pixels.
            const int w = int(padded.right - padded.left) + 1;
            const int h = int(padded.bottom - padded.top) + 1;
            std::vector<float> values(size_t(w) * size_t(h), 0.0f);
            FloatGrayImage tile{values.data(), w, h};
            tile.blitFrom(depth, padded, juce::Point<float>(0.0f, 0.0f));
            // The input only gives the output size.
            SxImageRgbaBytes blank(w, h);
            std::memset(blank.pixels, 0, blank.byteCount());
            SxImageRgbaBytes result(w, h);
            const bool ok = runFilterPass(blank, result, padded,
                                          [&](const PixelBox&) -> std::unique_ptr<GPUImageOutput>
                                          {
                                              auto chain = std::make_unique<GPUImageFilterGroup>();
                                              auto filter = std::make_unique<Shadow>();
                                              if (!setUp(*filter, tile))
                                                  return nullptr;
                                              auto blur = std::make_unique<GPUImageGaussianBlur>();
                                              blur->setBlurRadius(blurRadius, 2);
                                              // Ownership moves to the group, and the raw pointers
                                              // are only for the wiring: the shadow feeds the
                                              // blur, and the blur's output is the chain's result.
                                              auto* first = chain->addMember(std::move(filter));
                                              auto* last = chain->addMember(std::move(blur));
                                              first->addTarget(last);
                                              chain->addInitialFilter(first);
                                              chain->setTerminalFilter(last);
                                              return chain;
                                          });
            // One failed tile gives up the whole shadow, so callers never blend a partly filled
            // one.
            if (!ok)
                return nullptr;
            // The padding lets the blur and the shifted depth lookups reach past the tile's edge,
            // which would otherwise show as a seam; the margins tell the paste how much of the
            // result it is.
            pasteTileResult(*shadow, result.pixels, result.getRowBytes(), padded, margins);
        }
    return shadow;
}
} // namespace

bool gpuRenderShadowPaper(SxImageRgbaBytes& image, const FloatGrayImage& depth, const SxLightList& lights,
                          int lightIndex, float amount)
{
    if (!checkLight(lights, lightIndex, "paper shadow"))
        return false;
    if (image.width <= 0 || image.height <= 0 || depth.width <= 0 || depth.height <= 0 || depth.pixels == nullptr)
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    // Lengths are meant for a map whose longer side is 1024 and scale with it: at 2048, s is 2,
    // the overlap is 80, and a light radius of 12 blurs by 12 x 0.25 x 2 = 6.
    const float s = float(std::max(depth.width, depth.height)) / 1024.0f;
    const SxLight& light = *lights.lightAt(lightIndex);
    auto shadow = shadowOfTiles<GPUImageRenderShadowPaper>(
        depth, int(40.0f * s), light.shadowRadius * 0.25f * s,
        [&](GPUImageRenderShadowPaper& filter, const FloatGrayImage& tile)
        { return filter.setupShadow(tile, lights, lightIndex, amount); });
    if (!shadow || !gpuResizeImage(*shadow, float(image.width), float(image.height), 1))
        return false;
    const uint32_t colour = colourWordOf(light.shadowColour, shadowStrengthByte(light.shadowStrength));
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.getRow(y);
        const uint8_t* strengths = shadow->getRow(y);
        // The light's strength travels in the colour's alpha and the shadow's own strength as the
        // opacity, so both weaken the colour laid over the pixel.
        for (int x = 0; x < image.width; ++x)
            blendColourOverWithOpacity(row + x * 4, colour, float(strengths[x * 4 + 1]) / 255.0f);
    }
    return true;
}

bool gpuDropShadow(SxImageRgbaBytes& image, const FloatGrayImage& depth, const SxLightList& lights, float amount,
                   float scale)
{
    if (!checkLight(lights, 0, "drop shadow"))
        return false;
    if (image.width <= 0 || image.height <= 0 || depth.width <= 0 || depth.height <= 0 || depth.pixels == nullptr)
        return true;
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    const int count = lights.lightCount();
    // With two or more lights the shadows gather first, the image goes over them at the end.
    SxRef<SxImageRgbaBytes> accumulator;
    // The image's alpha lifts the depths for every light, so it must stay as it was until the last
    // one is done; shadows written into it would change that alpha. A single light reads it all
    // before writing and needs no second image.
    if (count >= 2)
    {
        accumulator = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, image.height));
        std::memset(accumulator->pixels, 0, accumulator->byteCount());
    }
    SxImageRgbaBytes& target = accumulator ? *accumulator : image;
    const FloatGrayImage::Range range = depth.getRange();
    std::vector<float> liftedValues(size_t(depth.width) * size_t(depth.height));
    FloatGrayImage lifted{liftedValues.data(), depth.width, depth.height};
    for (int k = 0; k < count; ++k)
    {
        const SxLight& light = *lights.lightAt(k);
        // Transparent pixels sink to the lowest depth, opaque ones rise above
        // theirs by the light's lift (the image read at the same pixel).
        const float lift = light.shadowHeight / 15.0f * 3.5f;
        for (int y = 0; y < depth.height; ++y)
            for (int x = 0; x < depth.width; ++x)
            {
                const size_t n = size_t(y) * size_t(depth.width) + size_t(x);
                const float a =
                    (x < image.width && y < image.height) ? float(image.getRow(y)[x * 4]) / 255.0f : 0.0f;
                // With a lowest depth of 0, a depth of 20 and a lift of 7 (shadow height 30),
                // alpha 0 gives 0, alpha 0.5 gives 13.5 and alpha 1 gives 27. Beyond the image's
                // edge alpha counts as 0, so the depth falls to the lowest.
                liftedValues[n] = (1.0f - a) * range.minimum + a * depth.pixels[n] + a * lift;
            }
        // The added 3 keeps some blur even at light radius 0: at scale 2, radius 10 gives (8.5 +
        // 3) x 2 = 23 and radius 0 gives 6.
        const double radius = (double(light.shadowRadius) * 0.85 + 3.0) * double(scale);
        auto shadow = shadowOfTiles<GPUImageDropShadow>(lifted, int(scale * 40.0f), float(radius),
                                                        [&](GPUImageDropShadow& filter, const FloatGrayImage& tile)
                                                        { return filter.setupShadow(tile, lights, k, amount); });
        if (!shadow)
            return false;
        if ((shadow->width != image.width || shadow->height != image.height) &&
            !gpuResizeImage(*shadow, float(image.width), float(image.height), 1))
            return false;
        const uint8_t strength = shadowStrengthByte(light.shadowStrength);
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* row = target.getRow(y);
            const uint8_t* strengths = shadow->getRow(y);
            for (int x = 0; x < image.width; ++x)
            {
                // The shadow at the strength, with what is already there laid over it.
                const uint32_t g = strengths[x * 4 + 1];
                uint8_t w[4];
                // Shadow byte and strength multiply as fractions of 255: 128 and 127 give 16256 /
                // 255, rounded to 64.
                const uint32_t word = colourWordOf(light.shadowColour, uint8_t(divideBy255Rounded(g * strength)));
                std::memcpy(w, &word, 4);
                // What is there already goes over the new shadow, so later lights' shadows lie
                // beneath earlier ones, and with a single light the image itself ends up on top.
                // The mix is built in w because the row is both source and target.
                blendColourOver(w, ColourWord::load(row + x * 4));
                std::memcpy(row + x * 4, w, 4);
            }
        }
    }
    // Skipped for a single light, whose loop has already put the image over its shadow; doing it
    // again would lay the image over itself.
    if (accumulator)
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* row = image.getRow(y);
            const uint8_t* under = accumulator->getRow(y);
            for (int x = 0; x < image.width; ++x)
            {
                uint8_t w[4];
                std::memcpy(w, under + x * 4, 4);
                blendColourOver(w, ColourWord::load(row + x * 4));
                std::memcpy(row + x * 4, w, 4);
            }
        }
    return true;
}
