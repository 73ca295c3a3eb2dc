/*
 * Draws a list of sprites as batches of indexed quads into one framebuffer or a grid of tiles,
 * then copies the picture into the caller's image. The create call makes the framebuffers and
 * textures, later calls may add sprites to the same picture, and the release call reads back and
 * frees; the tile list and GL names held as members carry a render from call to call. Within a
 * call the order is framebuffers, starting picture, program state, then batches, each uploaded
 * once and drawn into every tile. All of it runs while renderSpritesBatched holds the shared GL
 * context.
 */
#include "painting/sprites/SpriteRendererVBOTextured.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/Mat4.h"
#include "gpu/SharedTextureCache.h"
#include "gpu/SpriteShaderTexts.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteGLHelpers.h"
#include "painting/sprites/SpriteSheet.h"
#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace
{
// Attribute names in binding order, matching the renderer's streams, with the
// float count of each.
struct StreamAttribute
{
    const char* name;
    int floats;
};
// Indexed by the Stream enum, so both must keep the same order. Each float count must equal what
// appendSprite pushes per vertex, because it becomes the component count of the attribute pointer.
// The nine counts add up to 18 floats a vertex, or 72 a sprite.
constexpr StreamAttribute kStreamAttributes[] = {
    {"a_pivot", 2},   {"a_translation", 2},     {"a_orientation", 1}, {"a_position", 2}, {"a_color", 4},
    {"a_opacity", 1}, {"a_TextureStrength", 1}, {"a_options", 3},     {"a_texcoord", 2},
};

// Needs a current GL context. The zero start leaves a defined value if the query writes nothing.
int maximumTextureSide()
{
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return int(side);
}
} // namespace

// The canvas pointer is kept, not copied, so the image must outlive the renderer. Whether it is
// null decides the shader pair, the texture strength attribute and the use of texture unit 2.
SpriteRendererVBOTextured::SpriteRendererVBOTextured(SpriteSheet* spriteSheet, const SxImageAlphaByte* canvas,
                                                     float canvasScale)
    : SpriteRenderer(spriteSheet), canvasImage(canvas), canvasTextureScale(canvasScale)
{
}

juce::String SpriteRendererVBOTextured::vertexShaderSource() const
{
    return canvasImage != nullptr ? kSpriteRendererVBOTexturedCanvasVertexShaderString
                                  : kSpriteRendererVBOTexturedVertexShaderString;
}

// Tests the same condition as vertexShaderSource, so that the two texts always come from the same
// pair.
juce::String SpriteRendererVBOTextured::fragmentShaderSource() const
{
    return canvasImage != nullptr ? kSpriteRendererVBOTexturedCanvasFragmentShaderString
                                  : kSpriteRendererVBOTexturedFragmentShaderString;
}

// Must run while the program is in use, since the uniforms go to the bound program. Calls without
// create skip the upload and only bind the existing texture and set the uniforms again.
void SpriteRendererVBOTextured::prepareTextures(const SxImageRgbaBytes&, bool create, bool)
{
    if (canvasImage == nullptr)
        return;
    // Unit 2 stays clear of the sheet on unit 4. It has to be active before the binds below, which
    // act on the active unit.
    glActiveTexture(GL_TEXTURE2);
    if (create)
    {
        // A texture left by a render that was never released goes first. It is deleted here only
        // when the cache does not take it back.
        if (canvasTexture != 0 && !SharedTextureCache::shared().giveBack(canvasTexture))
            glDeleteTextures(1, &canvasTexture);
        canvasTexture = 0;
        const bool keepable = canvasTextureKey.isNotEmpty();
        // The size is part of the request along with the key. A result of 0 means nothing could be
        // reused, and the texture is built below.
        if (keepable)
            canvasTexture =
                SharedTextureCache::shared().acquire(canvasTextureKey, canvasImage->width, canvasImage->height);
        if (canvasTexture == 0)
        {
            // The canvas travels as opaque grey so that its value lands in .r
            // (and .g, .b). A luminance texture is that grey: the same values
            // in every channel from a quarter of the memory.
            const int w = canvasImage->width, h = canvasImage->height;
            glGenTextures(1, &canvasTexture);
            glBindTexture(GL_TEXTURE_2D, canvasTexture);
            setClampedTextureSampling(GL_LINEAR);
            // The canvas has one byte a pixel and its rows are read without padding. With GL's
            // default alignment of 4, a row 5 pixels wide would be read as 8 bytes and the picture
            // would skew. The default is put back after the upload.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, canvasImage->pixels);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // Only an upload that passed the error check enters the cache, so a failed one is not
            // handed to later renders.
            if (checkGLError("canvas texture upload") && keepable)
                SharedTextureCache::shared().keep(canvasTextureKey, canvasTexture, w, h);
        }
    }
    glBindTexture(GL_TEXTURE_2D, canvasTexture);
    glUniform1i(program->uniformIndex("u_canvasTexture"), 2);
    glUniform2f(program->uniformIndex("u_canvasTextureResolution"), float(canvasImage->width),
                float(canvasImage->height));
    glUniform1f(program->uniformIndex("u_canvasTextureScale"), canvasTextureScale);
}

// Without release the canvas texture stays for the next call of the same render. Zeroing the name
// keeps a second release from giving it back twice.
void SpriteRendererVBOTextured::releaseTextures(bool release)
{
    if (release && canvasImage != nullptr && canvasTexture != 0)
    {
        if (!SharedTextureCache::shared().giveBack(canvasTexture))
            glDeleteTextures(1, &canvasTexture);
        canvasTexture = 0;
    }
}

std::vector<SpriteTile> SpriteRendererVBOTextured::layoutTiles(int width, int height, int limit)
{
    limit = std::max(1, limit);
    if (width <= limit && height <= limit)
        return {SpriteTile{0, 0, width, height}};
    // Halving each side keeps a framebuffer within the limit up to twice the
    // limit; longer sides are cut into as many pieces as they need, because GL
    // refuses framebuffers above its maximum texture size.
    const int across = std::max(2, (width + limit - 1) / limit);
    const int down = std::max(2, (height + limit - 1) / limit);
    std::vector<SpriteTile> result;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i)
        {
            // Each tile ends where the next begins, so there are no gaps or overlaps even when the
            // division leaves a remainder: a width of 10 in 3 columns has edges 0, 3, 6 and 10.
            // The 64-bit product keeps a large side times the index from overflowing.
            const int x0 = int(int64_t(width) * i / across), x1 = int(int64_t(width) * (i + 1) / across);
            const int y0 = int(int64_t(height) * j / down), y1 = int(int64_t(height) * (j + 1) / down);
            result.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    return result;
}

bool SpriteRendererVBOTextured::createFramebuffers(int width, int height)
{
    deleteFramebuffers(); // a render that was never released must not leak
    const int limit = std::min(maximumTextureSide(), framebufferSideLimit);
    tiles = layoutTiles(width, height, limit);
    createdWidth = width;
    createdHeight = height;
    // layoutTiles returns at least one tile, so the subtraction cannot wrap. The zeros mark
    // framebuffers not made yet, in case a later tile fails.
    quadrantFramebuffers.assign(tiles.size() - 1, 0);
    quadrantTextures.assign(tiles.size() - 1, 0);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        GLuint& fb = i == 0 ? framebuffer : quadrantFramebuffers[i - 1];
        GLuint& tex = i == 0 ? renderTexture : quadrantTextures[i - 1];
        if (!createScratchRenderTexture(fb, tex, tiles[i].width, tiles[i].height))
        {
            // One failed tile gives up the whole set. The emptied tile list then makes later calls
            // of this render draw nothing.
            deleteFramebuffers();
            return false;
        }
    }
    return true;
}

void SpriteRendererVBOTextured::deleteFramebuffers()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Counts from the name lists, plus one for tile 0, which lives in the base class members and
    // is visited even when no tiles exist.
    for (size_t i = 0; i < quadrantFramebuffers.size() + 1; ++i)
    {
        GLuint& fb = i == 0 ? framebuffer : quadrantFramebuffers[i - 1];
        GLuint& tex = i == 0 ? renderTexture : quadrantTextures[i - 1];
        releaseRenderTexture(fb, tex);
    }
    quadrantFramebuffers.clear();
    quadrantTextures.clear();
    tiles.clear();
    createdWidth = createdHeight = 0;
}

// Serves both the end of a call and a batch larger than the current buffers. The zeroed names and
// capacity make the next batch start with new buffers.
void SpriteRendererVBOTextured::deleteStreams()
{
    for (GLuint& buffer : streamBuffers)
        if (buffer != 0)
        {
            glDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    if (indexBuffer != 0)
        glDeleteBuffers(1, &indexBuffer);
    indexBuffer = 0;
    streamCapacity = 0;
}

void SpriteRendererVBOTextured::renderSprites(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites, int, int,
                                              const SpriteRenderOptions& options)
{
    renderSpritesBatched(target, sprites, options);
}

void SpriteRendererVBOTextured::renderSpritesBatched(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites,
                                                     const SpriteRenderOptions& options)
{
    // Leaves before anything is made or needs undoing. From here on the function must run to its
    // end, where the context is released.
    if (!useSharedGLContext())
        return;

    if (framebuffersFor(target.width, target.height, options.create))
    {
        // The picture goes in before prepareDrawing, so the program, textures and blending the
        // sprites need are set last.
        startTiles(options);
        int locations[streamCount];
        prepareDrawing(target, options, locations);

        size_t first = 0, last = 0;
        // Ten sprites with fractions 0.25 and 0.5 give first 2 and last 5, so sprites 2, 3 and 4
        // are drawn. A following call that starts at 0.5 carries on at 5.
        spriteRange(sprites.size(), options.startFraction, options.endFraction, first, last);
        // Declared outside the loop so that its vectors keep their memory from batch to batch.
        SpriteBatch batch;
        // A thread asked to end (the program quits) draws and reads back no
        // more: the painting is not wanted. The GL state is put back below.
        for (size_t batchStart = first; batchStart < last; batchStart += size_t(kBatchSize))
        {
            if (juce::Thread::currentThreadShouldExit())
                break;
            batch.clear();
            // 4500 sprites make batches of 2000, 2000 and 500. List order is kept, which matters
            // because later sprites blend over earlier ones.
            const size_t batchEnd = std::min(last, batchStart + size_t(kBatchSize));
            for (size_t i = batchStart; i < batchEnd; ++i)
                appendSprite(batch, sprites[i]);
            drawBatchIntoTiles(batch, target, locations);
        }

        // The context is shared, so no attribute array may stay enabled once its buffer is deleted
        // below.
        for (int s = 0; s < streamCount; ++s)
            if (locations[s] >= 0)
                glDisableVertexAttribArray(GLuint(locations[s]));
        deleteStreams();
        glDisable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        checkGLError("batched sprite draw");

        if (options.release && !juce::Thread::currentThreadShouldExit())
            readTilesBack(target);
    }

    // Stands outside the block above so that a render whose framebuffers failed, or whose size did
    // not match, still frees what it holds. It must follow the read-back, which needs the tiles'
    // textures.
    if (options.release)
    {
        deleteSheetTexture();
        deleteFramebuffers();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    releaseTextures(options.release);
    checkGLError("batched sprite render");
    releaseSharedGLContext();
}

bool SpriteRendererVBOTextured::framebuffersFor(int width, int height, bool create)
{
    if (create)
        return width > 0 && height > 0 && createFramebuffers(width, height);
    if (tiles.empty() || width != createdWidth || height != createdHeight)
    {
        logGPUFailure("sprite render: no framebuffers of " + juce::String(width) + " x " + juce::String(height) +
                      " were created for this call");
        return false;
    }
    return true;
}

// Tests only the picture, not the create flag. Pass a starting picture on the create call alone,
// since a later call would draw it over the sprites already there.
void SpriteRendererVBOTextured::startTiles(const SpriteRenderOptions& options)
{
    if (options.initialImage == nullptr)
        return;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const SpriteTile& t = tiles[i];
        // The box has inclusive corners, hence the minus one: a tile at x 2500 with width 2500
        // takes columns 2500 to 4999 of the picture.
        drawImageIntoFramebuffer(tileFramebuffer(i), *options.initialImage,
                                 PixelBox(float(t.x), float(t.y), float(t.x + t.width - 1), float(t.y + t.height - 1)));
    }
}

void SpriteRendererVBOTextured::prepareDrawing(const SxImageRgbaBytes& target, const SpriteRenderOptions& options,
                                               int locations[])
{
    // In grey-scale mode the two programs of this class read only the brush's
    // alpha; a subclass's program may read more, and gets the whole sheet.
    const juce::String fragmentText = fragmentShaderSource();
    // Comparing the texts, not the type, also recognises a subclass that overrides neither shader.
    const bool ownTexts = fragmentText == kSpriteRendererVBOTexturedFragmentShaderString ||
                          fragmentText == kSpriteRendererVBOTexturedCanvasFragmentShaderString;
    const bool alphaOnly = options.greyScale && ownTexts;
    // A later call that needs the colours replaces an alpha-only sheet. The reverse needs no
    // upload, because the full sheet holds the alpha too.
    if (options.create || (sheetTextureAlphaOnly && !alphaOnly))
        uploadSheetTexture(alphaOnly);
    if (sheet != nullptr)
        sheet->texture = sheetTexture;

    // The program is built on first use and then kept by the renderer, across releases as well.
    if (program == nullptr)
    {
        // This order differs from kStreamAttributes without harm, because the locations are looked
        // up by name below.
        juce::StringArray attributes{"a_position", "a_pivot", "a_translation", "a_orientation",
                                     "a_texcoord", "a_color", "a_opacity",     "a_options"};
        if (canvasImage != nullptr)
            attributes.add("a_TextureStrength");
        // The class's own two programs set all their uniforms below and in
        // prepareTextures on every call, so one program serves every render.
        buildProgram(attributes, ownTexts);
    }
    program->use();
    glUniform1i(program->uniformIndex("u_do_use_grey_scale"), options.greyScale ? 1 : 0);
    // A stream the program has no attribute for gets a negative location, which the drawing and
    // clean-up loops skip. Without a canvas that is the texture strength.
    for (int s = 0; s < streamCount; ++s)
        locations[s] = program->attributeIndex(kStreamAttributes[s].name);
    glUniform1i(program->uniformIndex("u_texture"), 4);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, sheetTexture);
    glEnable(GL_BLEND);
    // Colour is weighted by the sprite's alpha, so over transparent black the framebuffer builds
    // up premultiplied colour. Alpha gathers towards 1 without passing it: 0.5 drawn over 0.5
    // gives 0.5 x (1 - 0.5) + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    const SxImageRgbaBytes* sheetImage = sheet != nullptr ? sheet->getImage() : nullptr;
    glUniform2f(program->uniformIndex("u_brush_tex_resolution"), sheetImage ? float(sheetImage->width) : 1.0f,
                sheetImage ? float(sheetImage->height) : 1.0f);

    // Called after the program is bound, so that overrides can set uniforms. They may switch the
    // active texture unit, as the sheet stays bound to unit 4.
    prepareTextures(target, options.create, tiles.size() > 1);

    // Without a starting picture a new render starts transparent black.
    if (options.initialImage == nullptr && options.create)
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, tileFramebuffer(i));
            glViewport(0, 0, tiles[i].width, tiles[i].height);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
}

void SpriteRendererVBOTextured::SpriteBatch::clear()
{
    for (auto& s : streams)
        s.clear();
    indices.clear();
    count = 0;
}

void SpriteRendererVBOTextured::appendSprite(SpriteBatch& batch, const Sprite& sprite) const
{
    auto& streams = batch.streams;
    // The pivot is the middle of the sprite's box: position 20 with size 10 gives 25.
    const float px = sprite.size[0] * 0.5f + sprite.position[0];
    const float py = sprite.size[1] * 0.5f + sprite.position[1];
    const float ox = sprite.quadOrigin[0], oy = sprite.quadOrigin[1];
    const float w = sprite.size[0], h = sprite.size[1];
    // Corners run around the quad from its origin. The sprite's texture coordinates are read in
    // the same order, and the indices below rely on it.
    const float corners[8] = {ox, oy, ox + w, oy, ox + w, oy + h, ox, oy + h};
    const uint32_t c = sprite.colour;
    // Alpha sits in the lowest byte, followed by red, green and blue. 0x0000FF80 therefore gives
    // red 1.0, green and blue 0, and alpha 128 / 255, about 0.5.
    const float colour[4] = {float((c >> 8) & 0xff) / 255.0f, float((c >> 16) & 0xff) / 255.0f,
                             float((c >> 24) & 0xff) / 255.0f, float(c & 0xff) / 255.0f};
    const bool withStrength = canvasImage != nullptr;
    // Vertex attributes advance per vertex, so values that belong to the whole sprite are repeated
    // for all four corners.
    for (int k = 0; k < 4; ++k)
    {
        streams[pivotStream].insert(streams[pivotStream].end(), {px, py});
        streams[translationStream].insert(streams[translationStream].end(),
                                          {sprite.translation[0], sprite.translation[1]});
        streams[orientationStream].push_back(sprite.orientation);
        streams[positionStream].insert(streams[positionStream].end(), {corners[2 * k], corners[2 * k + 1]});
        streams[colourStream].insert(streams[colourStream].end(), colour, colour + 4);
        streams[opacityStream].push_back(sprite.opacity);
        if (withStrength)
            streams[strengthStream].push_back(sprite.textureStrength());
        streams[optionsStream].insert(streams[optionsStream].end(), sprite.options, sprite.options + 3);
        streams[texCoordStream].insert(streams[texCoordStream].end(),
                                       {sprite.texCoords[2 * k], sprite.texCoords[2 * k + 1]});
    }
    // Indices are 16 bits wide. A full batch of 2000 ends at index 7999; the type would allow
    // 16384 sprites, so a larger kBatchSize must stay within that.
    const auto base = uint16_t(4 * batch.count);
    // Two triangles share the diagonal from corner 0 to corner 2. The fourth sprite of a batch has
    // base 12 and gets 12, 13, 14, 14, 15, 12.
    for (uint16_t offset : {0, 1, 2, 2, 3, 0})
        batch.indices.push_back(uint16_t(base + offset));
    // Raised last, because the base above is computed from the number of sprites already in the
    // batch.
    ++batch.count;
}

void SpriteRendererVBOTextured::drawBatchIntoTiles(const SpriteBatch& batch, const SxImageRgbaBytes& target,
                                                   const int locations[])
{
    if (batch.count == 0)
        return;
    // The streams are made for the first batch; a later, larger one remakes
    // them.
    if (batch.count > streamCapacity)
    {
        deleteStreams();
        streamCapacity = batch.count;
    }
    for (int s = 0; s < streamCount; ++s)
    {
        uploadAttributeBuffer(batch.streams[s], streamBuffers[s]);
        // The strength stream is empty without a canvas, so both the location and the buffer are
        // checked.
        if (locations[s] >= 0 && streamBuffers[s] != 0)
        {
            glBindBuffer(GL_ARRAY_BUFFER, streamBuffers[s]);
            glEnableVertexAttribArray(GLuint(locations[s]));
            // The pointer call records the buffer bound at that moment, so the bind must come
            // first. Stride 0 means tightly packed values, and the null offset starts at the
            // buffer's beginning.
            glVertexAttribPointer(GLuint(locations[s]), kStreamAttributes[s].floats, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
    }
    uploadIndexBuffer(batch.indices, indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    // Every batch goes into every tile; clipping leaves each pixel to exactly
    // one of them, so sprites across a seam are split, never drawn twice.
    const bool quadrants = tiles.size() > 1;
    const int resolution = program->uniformIndex("u_resolution");
    const int projectionUniform = program->uniformIndex("u_projection_mat");
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        const SpriteTile& tile = tiles[t];
        glBindFramebuffer(GL_FRAMEBUFFER, tileFramebuffer(t));
        glViewport(0, 0, tile.width, tile.height);
        if (quadrants)
            bindOriginalImage(target, int(t), quadrants);
        glUniform2f(resolution, float(tile.width), float(tile.height));
        Mat4 projection, shift;
        mat4OrthographicProjection(&projection, 0.0f, float(tile.width), 0.0f, float(tile.height), -1.0f, 1.0f);
        // Sprites keep target coordinates and the matrix moves them into the tile: for a tile at x
        // 2500, a point at 2600 lands on 100. One upload of the vertices therefore serves all
        // tiles.
        mat4Multiply(&projection, &projection, mat4Translation(&shift, -float(tile.x), -float(tile.y), 0.0f));
        glUniformMatrix4fv(projectionUniform, 1, GL_FALSE, projection.m);
        glDrawElements(GL_TRIANGLES, GLsizei(batch.indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    // No glFinish per batch: GL keeps the draws in order, and waiting for
    // each batch left the rasteriser idle while the next one was built (about
    // a tenth of the draw time on llvmpipe).
}

void SpriteRendererVBOTextured::readTilesBack(SxImageRgbaBytes& target)
{
    if (tiles.size() <= 1)
    {
        // A single tile covers the whole target and needs no intermediate image.
        readFramebufferIntoImage(renderTexture, target);
        return;
    }
    // Every tile reads back like a single framebuffer: straight alpha in the
    // image's own byte order.
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        const SpriteTile& tile = tiles[t];
        auto piece = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(tile.width, tile.height));
        readFramebufferIntoImage(tileTexture(t), *piece);
        // The source box is in the piece's own coordinates with inclusive corners, and the last
        // argument is where the tile's top-left goes in the target. Since the tiles cover the
        // target without overlap, their order does not matter.
        blitFrom(target, *piece, PixelBox(0.0f, 0.0f, float(tile.width - 1), float(tile.height - 1)),
                 {float(tile.x), float(tile.y)});
    }
}
