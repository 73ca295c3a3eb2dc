/*
 * Lights a colour image in place with OpenGL, shading its pixels from the slopes of a height map.
 * renderBumpLighting opens the shared context, gets the tiles and uniforms from planBumpLighting,
 * fetches or links the program, and has lightTile upload, draw and read back one tile after
 * another. A single tile is read straight back into the image, while several are pasted into a
 * separate picture that replaces the image at the end. Each tile's GL objects belong to a
 * TileObjects, so early returns release them too.
 */
#include "gpu/BumpLighting.h"

#include "ShaderSources.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "gpu/SharedTextureCache.h"
#include "gpu/SxLight.h"
#include "imaging/Base64Cipher.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Both strings are filled during static initialisation, so static initialisers in other source
// files must not count on them being ready.
const juce::String kGPUImageBumpLightingFragmentShaderString(ShaderSource::bumpLightingFragment);
const juce::String kGPUImageBumpLightingScaledFragmentShaderString(ShaderSource::bumpLightingScaledFragment);

// Makes no GL call itself: the texture limit comes in as a number, so a plan can be worked out
// without a context. The depth, height factor and light direction are set before the early
// returns; only the tile list may stay empty.
BumpLightingPlan planBumpLighting(int imageWidth, int imageHeight, int heightWidth, int heightHeight,
                                  int maxTextureSize, float azimuthDegrees, float elevationDegrees, float depth)
{
    BumpLightingPlan plan;
    plan.scaledText = heightWidth != imageWidth || heightHeight != imageHeight;

    // The factor is 1 / 1024, so larger images get a deeper relief. For depth 2 on a 1024 x 768
    // image, d0 = 2 * (1 + 1) * 0.5 = 2, the effective depth is 0.8 and normalizedHeight is 2550 /
    // 0.8 / 255 = 12.5.
    const float d0 = depth * (float(std::max(imageWidth, imageHeight)) * 0.0009765625f + 1.0f) * 0.5f;
    plan.depth = d0 * 0.4f;
    plan.normalizedHeight = 2550.0f / std::max(plan.depth, 0.001f) / 255.0f;

    const auto direction =
        SxLight::fromDegrees(azimuthDegrees, elevationDegrees, SxArgbColor(255, 255, 255, 255)).direction();
    plan.lightNormal[0] = direction.x;
    plan.lightNormal[1] = direction.y;
    plan.lightNormal[2] = direction.z;

    if (imageWidth <= 0 || imageHeight <= 0)
        return plan;
    const int edge = tileEdgeForRule(TileEdgeRule::standard, maxTextureSize, 1, bumpLightingOverlap);
    // An edge below one pixel leaves the tile list empty, which renderBumpLighting reports as a
    // failure.
    if (edge < 1)
        return plan;
    const GPUImageSize size{float(imageWidth), float(imageHeight)};
    const TileCount count = countTiles(size, edge);
    const GPUImageSize wholeMap{float(heightWidth), float(heightHeight)};
    plan.oneTile = count.across == 1 && count.down == 1;
    if (plan.oneTile)
    {
        // Box edges are inclusive, so an image 1024 wide ends at 1023. Without the scaled text the
        // map has the image's size, so wholeMap is right for either text here.
        plan.tiles.push_back({PixelBox(0.0f, 0.0f, size.width - 1.0f, size.height - 1.0f), TileMargins{},
                              GPUVec2(0.0f, 0.0f), wholeMap});
        return plan;
    }
    for (int i = 0; i < count.across; ++i)
        for (int j = 0; j < count.down; ++j)
        {
            BumpLightingPlan::Tile tile;
            tile.padded = paddedTileRect(size, edge, i, j, bumpLightingOverlap, tile.margins);
            const GPUImageSize paddedSize(tile.padded.right - tile.padded.left + 1.0f,
                                          tile.padded.bottom - tile.padded.top + 1.0f);
            // The scaled text binds the whole map for each tile, so the tile's place in the image
            // has to be passed along; otherwise the pattern would start afresh at each tile and
            // show seams. A cut height map already begins at the tile's corner and needs no
            // offset.
            tile.bumpMapOffset = plan.scaledText ? GPUVec2(tile.padded.left, tile.padded.top) : GPUVec2(0.0f, 0.0f);
            tile.heightSize = plan.scaledText ? wholeMap : paddedSize;
            plan.tiles.push_back(tile);
        }
    return plan;
}

namespace
{
// Corner (-1, -1) carries texture coordinate (0, 0), so the first row uploaded is also the first
// row glReadPixels returns, and no flip is needed.
const GLfloat quadVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat quadCoordinates[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// The GL objects of one tile, deleted however the tile ends.
struct TileObjects
{
    GLuint framebuffer = 0;
    GLuint target = 0;
    GLuint colourTexture = 0;
    GLuint heightTexture = 0;

    // Must run while the GL context is still current. Textures that giveBack does not accept are
    // deleted here. Names still 0 are skipped, so a tile that stopped half-way cleans up only what
    // it made.
    ~TileObjects()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLuint textures[3] = {heightTexture, colourTexture, target};
        for (GLuint texture : textures)
            if (texture != 0 && !SharedTextureCache::shared().giveBack(texture))
                glDeleteTextures(1, &texture);
        if (framebuffer != 0)
            glDeleteFramebuffers(1, &framebuffer);
    }
};

// A scratch texture on the unit with nearest sampling, holding the pixels; 0
// when GL cannot make one.
GLuint uploadNearestTexture(GLenum unit, int width, int height, const uint8_t* pixels)
{
    // The upload goes to whatever texture is bound on the active unit, so the unit is chosen first
    // and acquireScratch is relied on to leave its texture bound there.
    glActiveTexture(unit);
    const GLuint texture = SharedTextureCache::shared().acquireScratch(width, height, GL_NEAREST);
    if (texture != 0)
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The image's bytes run alpha, red, green, blue but are passed as GL_RGBA, so a plain
        // sample has alpha in its .r. The read-back uses the same format, which keeps the byte
        // order unchanged.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    return texture;
}

// A texture on the unit with nearest, clamped sampling holding the height
// bytes of the rectangle as luminance: the shader reads the height from .g
// after its swizzle, and a luminance texel has the byte there (as the opaque
// grey texel it stands for does) at a quarter of the upload. 0 when GL
// cannot make one.
GLuint uploadHeightTexture(GLenum unit, const SxImageAlphaByte& heightMap, int left, int top, int width, int height)
{
    // Full-width rows lie one after another in the map and can be uploaded from it directly; a
    // narrower cut has to be packed into its own buffer first.
    const bool wholeRows = left == 0 && width == heightMap.width;
    std::vector<uint8_t> rows;
    if (!wholeRows)
    {
        rows.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + size_t(y) * size_t(width), heightMap.getRow(top + y) + left, size_t(width));
    }
    glActiveTexture(unit);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    setClampedTextureSampling(GL_NEAREST);
    // Luminance rows are width bytes long with no padding. Under an alignment of 4, GL would take
    // a row of 5 pixels to occupy 8 bytes, skewing the picture and reading past the end of the
    // buffer. The value is put back to 4 afterwards for the RGBA uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 wholeRows ? heightMap.getRow(top) : rows.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

// Draws one padded tile and reads it back into readBackInto or, when that is null, into result,
// which is resized to fit. Nothing is written to either before the draw has passed its error
// check.
bool lightTile(GLProgram& program, const BumpLightingPlan& plan, const BumpLightingPlan::Tile& tile,
               const SxImageRgbaBytes& colour, const SxImageAlphaByte& heightMap, float scale, float lightAdjust,
               float shadowAdjust, std::vector<uint8_t>& result, uint8_t* readBackInto)
{
    // The box is inclusive, hence the + 1: left 0 and right 1023 make a width of 1024.
    const int left = int(tile.padded.left), top = int(tile.padded.top);
    const int width = int(tile.padded.right) - left + 1;
    const int height = int(tile.padded.bottom) - top + 1;

    // A tile that is the whole image is uploaded from the image's own rows
    // and read back into them: no copies of the picture's size.
    const bool wholeImage = left == 0 && top == 0 && width == colour.width && height == colour.height;
    std::vector<uint8_t> colourBytes;
    if (!wholeImage)
    {
        colourBytes.resize(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(colourBytes.data() + size_t(y) * size_t(width) * 4, colour.getRow(top + y) + size_t(left) * 4,
                        size_t(width) * 4);
    }

    // Declared before the first GL object is made, so each return below releases whatever exists
    // by then.
    TileObjects objects;
    glGenFramebuffers(1, &objects.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
    glActiveTexture(GL_TEXTURE0);
    objects.target = SharedTextureCache::shared().acquireScratch(width, height, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects.target, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // A target of 0 leaves the framebuffer without an attachment and therefore incomplete, so a
    // failed scratch texture is caught here without a test of its own.
    if (!checkGLError("bump lighting framebuffer") || status != GL_FRAMEBUFFER_COMPLETE)
    {
        logGPUFailure("bump lighting: framebuffer of " + juce::String(width) + " x " + juce::String(height) +
                      " is incomplete (status 0x" + juce::String::toHexString(int(status)) + ")");
        return false;
    }

    program.use();
    objects.colourTexture =
        uploadNearestTexture(GL_TEXTURE1, width, height, wholeImage ? colour.pixels : colourBytes.data());
    // The scaled text can reach any part of the map from any tile and gets it whole; the plain
    // text gets the same rectangle that was cut from the colour.
    objects.heightTexture = plan.scaledText
                                ? uploadHeightTexture(GL_TEXTURE2, heightMap, 0, 0, heightMap.width, heightMap.height)
                                : uploadHeightTexture(GL_TEXTURE2, heightMap, left, top, width, height);
    if (!checkGLError("bump lighting upload") || objects.colourTexture == 0 || objects.heightTexture == 0)
    {
        logGPUFailure("bump lighting: the tile or the height map cannot be uploaded (height map " +
                      juce::String(tile.heightSize.widthInt()) + " x " + juce::String(tile.heightSize.heightInt()) +
                      ")");
        return false;
    }

    // Bound again so that the draw and the read-back use this tile's target whatever the set-up
    // calls left bound. The viewport matches the tile, giving one fragment per pixel.
    glBindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
    glViewport(0, 0, width, height);
    // The quad writes every pixel of the target; only blending would mix in
    // what the target held before.
    if (glIsEnabled(GL_BLEND))
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, objects.colourTexture);
    // Sampler uniforms take the number of the texture unit, not the texture's name. The target was
    // set up on unit 0, apart from the two inputs.
    glUniform1i(program.uniformIndex("inputImageTexture"), 1);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, objects.heightTexture);
    glUniform1i(program.uniformIndex("bumpMapTexture"), 2);

    const GLfloat lightColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glUniform4fv(program.uniformIndex("lightColor"), 1, lightColour);
    glUniform3f(program.uniformIndex("lightNormal"), plan.lightNormal[0], plan.lightNormal[1], plan.lightNormal[2]);
    glUniform1f(program.uniformIndex("normalizedHeight"), plan.normalizedHeight);
    glUniform2f(program.uniformIndex("bumpMapTextureResolution"), tile.heightSize.width, tile.heightSize.height);
    glUniform1f(program.uniformIndex("bumpMapTextureScale"), scale);
    glUniform2f(program.uniformIndex("bumpMapOffset"), tile.bumpMapOffset.x, tile.bumpMapOffset.y);
    glUniform1f(program.uniformIndex("lightAdjuster"), lightAdjust);
    glUniform1f(program.uniformIndex("shadowAdjuster"), shadowAdjust);

    program.drawQuad(quadVertices, quadCoordinates);

    // Checked before reading back because the destination may be the caller's image, which must
    // keep its pixels when the draw failed.
    if (!checkGLError("bump lighting draw"))
    {
        logGPUFailure("bump lighting: drawing a tile of " + juce::String(width) + " x " + juce::String(height) +
                      " failed");
        return false;
    }
    uint8_t* destination = readBackInto;
    if (destination == nullptr)
    {
        result.resize(size_t(width) * size_t(height) * 4);
        destination = result.data();
    }
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    if (!checkGLError("bump lighting read-back"))
    {
        logGPUFailure("bump lighting: drawing a tile of " + juce::String(width) + " x " + juce::String(height) +
                      " failed");
        return false;
    }
    return true;
}
} // namespace

bool renderBumpLighting(SxImageRgbaBytes& colour, const SxImageAlphaByte& heightMap, float scale, float azimuthDegrees,
                        float elevationDegrees, float depth, float lightAdjust, float shadowAdjust)
{
    // Nothing to light counts as success, and no context is needed for it.
    if (colour.width <= 0 || colour.height <= 0 || colour.pixels == nullptr || heightMap.width <= 0 ||
        heightMap.height <= 0 || heightMap.pixels == nullptr)
        return true;

    // Declared ahead of the locals that use GL, so it is destroyed after them and the context
    // outlasts their clean-up.
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    const BumpLightingPlan plan = planBumpLighting(colour.width, colour.height, heightMap.width, heightMap.height,
                                                   int(maximum), azimuthDegrees, elevationDegrees, depth);
    if (plan.tiles.empty())
    {
        logGPUFailure("bump lighting: textures of " + juce::String(int(maximum)) + " pixels leave no room for tiles");
        return false;
    }
    // Only the scaled text needs this test, since it binds the map uncut; the plain text's map is
    // cut to tiles that already fit.
    if (plan.scaledText && (heightMap.width > maximum || heightMap.height > maximum))
    {
        logGPUFailure("bump lighting: a height map of " + juce::String(heightMap.width) + " x " +
                      juce::String(heightMap.height) + " exceeds the GPU's textures of " + juce::String(int(maximum)));
        return false;
    }

    // Linked once per process and kept in the program cache, without its
    // text: the stored text stays enciphered and the plain one is dropped
    // after the link.
    const char* const programKey = plan.scaledText ? "BumpLighting:scaled" : "BumpLighting";
    std::shared_ptr<GLProgram> kept = ProgramCache::shared().programForKey(programKey);
    if (kept == nullptr)
    {
        const juce::String& stored = plan.scaledText ? kGPUImageBumpLightingScaledFragmentShaderString
                                                     : kGPUImageBumpLightingFragmentShaderString;
        kept = std::make_shared<GLProgram>(kGPUImageDefaultVertexShaderString,
                                           swizzlePrelude + decipherText(shaderCipherKey(), stored));
        // Attribute names are given before linking because GL applies their bindings only at the
        // link. A program that fails to link is not cached, so the next call tries again.
        kept->addAttribute("position");
        kept->addAttribute("inputTextureCoordinate");
        if (!kept->link())
        {
            logGPUFailure("bump lighting: the shader program failed to build");
            return false;
        }
        ProgramCache::shared().addProgram(kept, programKey, juce::String());
    }
    GLProgram& program = *kept;

    std::vector<uint8_t> result;
    if (plan.oneTile)
    {
        // The image is replaced only after the draw succeeded.
        return lightTile(program, plan, plan.tiles.front(), colour, heightMap, scale, lightAdjust, shadowAdjust, result,
                         colour.pixels);
    }

    // Every tile reads the unlit image; the lit one is put together aside and
    // replaces the image only when all tiles succeeded.
    SxImageRgbaBytes lit(colour.width, colour.height);
    // One buffer serves all tiles and is overwritten by the next, so each tile is pasted before
    // the loop goes on. The row stride passed is in bytes, four per pixel of the padded width.
    for (const auto& tile : plan.tiles)
    {
        if (!lightTile(program, plan, tile, colour, heightMap, scale, lightAdjust, shadowAdjust, result, nullptr))
            return false;
        const int tileWidth = int(tile.padded.right - tile.padded.left) + 1;
        pasteTileResult(lit, result.data(), tileWidth * 4, tile.padded, tile.margins);
    }
    // Both images have the same width and height, so one byte count covers them.
    std::memcpy(colour.pixels, lit.pixels, colour.byteCount());
    return true;
}

// Fixes only the light's direction; the return value and the handling of empty images are those of
// renderBumpLighting.
bool applyGpuLighting(SxImageRgbaBytes& colour, const SxImageAlphaByte& heightMap, float scale, float depth,
                      float lightAdjust, float shadowAdjust)
{
    return renderBumpLighting(colour, heightMap, scale, -45.0f, 55.0f, depth, lightAdjust, shadowAdjust);
}
