/*
 * Draws lists of sprites from a sheet texture into an off-screen framebuffer and reads the result
 * back into an image. It can render the whole target at once, tile by tile, or only the sprites
 * whose point lies in a rectangle and under a mask. The whole-target and rectangle renders can be
 * spread over several calls, with create on the first and release on the last; members carry the
 * GL objects in between. The tiled and rectangle renders share drawSpritesIntoPart and give each
 * part a new framebuffer. Each render takes the shared context itself and gives it back before
 * returning.
 */
#include "painting/sprites/SpriteRenderer.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/Mat4.h"
#include "gpu/ProgramCache.h"
#include "gpu/SharedTextureCache.h"
#include "gpu/SpriteShaderTexts.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteGLHelpers.h"
#include "painting/sprites/SpriteSheet.h"

SpriteRenderer::SpriteRenderer(SpriteSheet* spriteSheet) : sheet(spriteSheet)
{
}

// The program is dropped inside the context bracket because members are destroyed only after this
// body, when the context has been released. Without a context the reference moves to a heap object
// that is never freed, so that its destruction cannot trigger GL calls.
SpriteRenderer::~SpriteRenderer()
{
    // Deleting a GL program needs the context; the deletion is bracketed like
    // every other GL step of the painting engine.
    if (program != nullptr && useSharedGLContext())
    {
        program.reset();
        releaseSharedGLContext();
    }
    else if (program != nullptr)
    {
        // No context: GL cannot be asked to delete anything.
        (void)new std::shared_ptr<GLProgram>(std::move(program));
    }
}

juce::String SpriteRenderer::vertexShaderSource() const
{
    return kSpriteRendererVertexShaderString;
}

juce::String SpriteRenderer::fragmentShaderSource() const
{
    return kSpriteRendererFragmentShaderString;
}

// Does nothing here. renderSprites and drawSpritesIntoPart call it before the first sprite, with
// the program in use and the sheet texture bound, and pass their create flag as the first bool.
void SpriteRenderer::prepareTextures(const SxImageRgbaBytes&, bool, bool)
{
}

// Does nothing here. Both draw loops call it right before drawSprite, so uniforms set at this
// point apply to the sprite about to be drawn.
void SpriteRenderer::applySpriteTextureStrength(const Sprite&)
{
}

// Does nothing here. It is the counterpart of prepareTextures, called after drawing while the
// context is still current; true means that the run of calls, or the tile, is finished.
void SpriteRenderer::releaseTextures(bool)
{
}

void SpriteRenderer::bindOriginalImage(const SxImageRgbaBytes&, int, bool)
{
}

void SpriteRenderer::spriteRange(size_t n, float startFraction, float endFraction, size_t& first, size_t& last)
{
    first = startFraction == 0.0f ? 0 : size_t(std::max(0.0, double(n) * double(startFraction)));
    last = endFraction == 1.0f ? n : size_t(std::max(0.0, double(n) * double(endFraction)));
    last = std::min(last, n);
    first = std::min(first, last);
}

void SpriteRenderer::buildProgram(const juce::StringArray& attributes, bool keepForProcess)
{
    const juce::String vertex = vertexShaderSource();
    const juce::String fragment = fragmentShaderSource();
    // The key is everything the linked program depends on.
    const juce::String key = keepForProcess
                                 ? "SpriteRenderer:" + attributes.joinIntoString(",") + "\n" + vertex + "\n" + fragment
                                 : juce::String();
    if (keepForProcess)
        if (auto kept = ProgramCache::shared().programForKey(key))
        {
            // A kept program may be in use by several renderers, and its uniform values are shared
            // with it. Each render therefore has to set the uniforms it depends on again.
            program = std::move(kept);
            return;
        }
    program = std::make_shared<GLProgram>(vertex, fragment);
    for (const auto& name : attributes)
        program->addAttribute(name);
    // A program that failed to link stays in the member but is not cached, so another renderer
    // will try the build anew.
    if (!program->link())
        logGPUFailure("sprite renderer program did not link: " + program->programLog());
    else if (keepForProcess)
        ProgramCache::shared().addProgram(program, key, fragment);
}

void SpriteRenderer::uploadSheetTexture(bool alphaOnly)
{
    deleteSheetTexture(); // left by a render that was never released
    glActiveTexture(GL_TEXTURE4);
    const SxImageRgbaBytes* image = sheet != nullptr ? sheet->getImage() : nullptr;
    const bool drawable = image != nullptr && image->pixels != nullptr && image->width > 0 && image->height > 0;
    // Set only when there are pixels to take alpha from, since the key and the upload format below
    // both depend on it.
    sheetTextureAlphaOnly = alphaOnly && drawable;
    // A sheet whose image never changes is uploaded once per process.
    const bool keepable = drawable && sheet->textureKey.isNotEmpty();
    // The suffix keeps the one-channel and the four-channel texture of the same sheet apart in the
    // cache; under one key, a render could be given the wrong format.
    const juce::String key = sheetTextureAlphaOnly ? sheet->textureKey + "#alpha" : sheet->textureKey;
    if (keepable)
    {
        // A non-zero name already holds the sheet's pixels, so the upload is skipped.
        // prepareSpriteDrawing binds the texture again for drawing, which is why both exits of
        // this function can leave unit 4 unbound.
        sheetTexture = SharedTextureCache::shared().acquire(key, image->width, image->height);
        if (sheetTexture != 0)
        {
            glBindTexture(GL_TEXTURE_2D, 0);
            return;
        }
    }
    glGenTextures(1, &sheetTexture);
    glBindTexture(GL_TEXTURE_2D, sheetTexture);
    setClampedTextureSampling(GL_LINEAR);
    if (drawable && sheetTextureAlphaOnly)
    {
        // The fourth byte of every pixel, as a GL_RGBA upload would take it
        // into .a: a quarter of the memory for the sampler to walk.
        std::vector<uint8_t> alpha(size_t(image->width) * size_t(image->height));
        for (int32_t y = 0; y < image->height; ++y)
        {
            const uint8_t* row = image->getRow(y);
            uint8_t* out = alpha.data() + size_t(y) * size_t(image->width);
            for (int32_t x = 0; x < image->width; ++x)
                out[x] = row[size_t(x) * 4 + 3];
        }
        // Rows are now one byte per pixel. With alignment 4, GL would step 8 bytes for a row 5
        // pixels wide and read the following rows shifted. The value goes back to 4 afterwards for
        // the RGBA uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, image->width, image->height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     alpha.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    else if (drawable)
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->pixels);
    }
    else
    {
        logGPUFailure("sprite renderer: the sheet has no image to draw from");
    }
    // The check comes first so that it runs for every sheet, and a texture whose upload raised an
    // error is not kept for later renders.
    if (checkGLError("sprite sheet upload") && keepable)
        SharedTextureCache::shared().keep(key, sheetTexture, image->width, image->height);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SpriteRenderer::deleteSheetTexture()
{
    // A texture the cache knows is handed back and stays ready for the next render; any other is
    // deleted. This needs the context to be current.
    if (sheetTexture != 0 && !SharedTextureCache::shared().giveBack(sheetTexture))
        glDeleteTextures(1, &sheetTexture);
    sheetTexture = 0;
    // The sheet carries a copy of the name, which must not outlive the texture.
    if (sheet != nullptr)
        sheet->texture = 0;
}

void SpriteRenderer::uploadVertexBuffers(const std::vector<std::array<float, 4>>& quadVertices,
                                         const std::vector<uint32_t>& quadIndices)
{
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Each vertex is four floats, so 4 vertices take 64 bytes. The sizeof is not evaluated, so an
    // empty vector is not indexed.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVertices.size() * sizeof(quadVertices[0])), quadVertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The indices are 32 bits wide, so a draw from this buffer has to name GL_UNSIGNED_INT as its
    // index type.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * sizeof(uint32_t)), quadIndices.data(),
                 GL_STATIC_DRAW);
    // Both targets end up unbound because a buffer left bound would turn client memory pointers
    // into offsets in later draws. renderSprites deletes the two buffers at its end.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    checkGLError("sprite sheet buffers");
}

void SpriteRenderer::renderSprites(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites, int width, int height,
                                   const SpriteRenderOptions& options)
{
    const bool greyScale = options.greyScale;
    const SxImageRgbaBytes* initialImage = options.initialImage;
    const bool create = options.create;
    const bool release = options.release;
    // From here on, each way out must release the context, as the early returns below do.
    if (!useSharedGLContext())
        return;

    if (create)
    {
        if (framebuffer != 0) // a render that was never released must not leak
        {
            // The texture came from createRenderTexture and not from the shared cache, so it is
            // deleted directly.
            glDeleteTextures(1, &renderTexture);
            glDeleteFramebuffers(1, &framebuffer);
        }
        // On failure both names are 0, so a following call without create stops at the framebuffer
        // check below.
        if (!createRenderTexture(framebuffer, renderTexture, width, height))
        {
            releaseSharedGLContext();
            return;
        }
    }
    else if (framebuffer == 0)
    {
        logGPUFailure("sprite render: no framebuffer was created for this call");
        releaseSharedGLContext();
        return;
    }
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    if (initialImage != nullptr)
        drawTextureIntoImageFramebuffer(framebuffer, *initialImage);
    // This has to follow the initial image, whose drawing sets the viewport to that image's own
    // size.
    glViewport(0, 0, width, height);

    if (create)
        uploadSheetTexture();
    // Written on each call and not just on create, because another renderer using the same sheet
    // may have changed or zeroed the name in between.
    if (sheet != nullptr)
        sheet->texture = sheetTexture;

    // Only the first call clears. Later calls of the same run draw over what the earlier ones left
    // in the framebuffer.
    if (initialImage == nullptr && create)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Built on first use, since linking needs the context, and kept for later renders by this
    // object.
    if (program == nullptr)
        buildProgram({"a_position", "a_tex_coords"});
    // The program must be in use before any glUniform call, here or in prepareSpriteDrawing,
    // because those calls write to the current program.
    program->use();
    glUniform1i(program->uniformIndex("u_do_use_grey_scale"), greyScale ? 1 : 0);
    const SpriteDrawLocations l =
        prepareSpriteDrawing(*program, sheetTexture, width, height, target.width, target.height);

    prepareTextures(target, create, false);

    // With no buffers bound, drawSprite's corners are read from client memory, which is what its
    // last argument, false, asks for.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLuint(l.position));
    glEnableVertexAttribArray(GLuint(l.texCoords));
    size_t first = 0, last = 0;
    spriteRange(sprites.size(), options.startFraction, options.endFraction, first, last);
    if (sheet != nullptr)
        for (size_t i = first; i < last; ++i)
        {
            applySpriteTextureStrength(sprites[i]);
            drawSprite(sprites[i], *sheet, l.position, l.texCoords, l.model, l.colour, l.opacity, l.translation, false);
        }

    glDisableVertexAttribArray(GLuint(l.position));
    glDisableVertexAttribArray(GLuint(l.texCoords));
    glDisable(GL_BLEND);
    // glReadPixels reads whichever framebuffer is bound, so the render's own is bound again before
    // the readback.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    if (release)
    {
        deleteSheetTexture();
        if (greyScale)
        {
            // The grey scale path converts to straight A, R, G, B and fits the result to the
            // target's size, so it needs no size check. The other path copies the framebuffer's
            // premultiplied R, G, B, A bytes as they are.
            readFramebufferIntoImage(renderTexture, target);
        }
        else if (target.pixels != nullptr && width == target.width && height == target.height)
        {
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, target.pixels);
        }
        else
        {
            logGPUFailure("sprite render: the target's size differs from the framebuffer's; nothing read back");
        }
    }
    if (vertexBuffer != 0 && glIsBuffer(vertexBuffer))
        glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0 && glIsBuffer(indexBuffer))
        glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = indexBuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (release)
    {
        glDeleteTextures(1, &renderTexture);
        glDeleteFramebuffers(1, &framebuffer);
        // Zero names tell the next create that there is nothing left over to delete.
        renderTexture = framebuffer = 0;
    }
    releaseTextures(release);
    checkGLError("sprite render");
    releaseSharedGLContext();
}

// ---- Partial renders -------------------------------------------------------------------------

bool SpriteRenderer::drawSpritesIntoPart(SxImageRgbaBytes& part, GLuint texture,
                                         const std::vector<const Sprite*>& sprites, const SxImageRgbaBytes& target,
                                         bool greyScale, float left, float top, bool create)
{
    // The caller must have the context current, the part's framebuffer bound with its starting
    // pixels in it, and the viewport set to the part's size. The result says whether GL stayed
    // free of errors, and callers paste the part only if it did.
    if (program == nullptr)
        buildProgram({"a_position", "a_tex_coords"});
    program->use();
    glUniform1i(program->uniformIndex("u_do_use_grey_scale"), greyScale ? 1 : 0);
    const SpriteDrawLocations l =
        prepareSpriteDrawing(*program, sheetTexture, part.width, part.height, target.width, target.height);
    prepareTextures(target, create, false);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLuint(l.position));
    glEnableVertexAttribArray(GLuint(l.texCoords));
    if (sheet != nullptr)
        for (const Sprite* sprite : sprites)
        {
            // Drawn shifted into the part; the caller's sprite keeps its place.
            Sprite shifted = *sprite;
            // In a part starting at left 750, a sprite at x 800 is drawn at x 50.
            shifted.setTranslation(sprite->translation[0] - left, sprite->translation[1] - top);
            applySpriteTextureStrength(shifted);
            drawSprite(shifted, *sheet, l.position, l.texCoords, l.model, l.colour, l.opacity, l.translation, false);
        }
    glDisableVertexAttribArray(GLuint(l.position));
    glDisableVertexAttribArray(GLuint(l.texCoords));
    glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (greyScale)
    {
        // This draws and reads through a framebuffer of its own and leaves framebuffer 0 bound, so
        // nothing more can be drawn into the part afterwards.
        readFramebufferIntoImage(texture, part);
    }
    else
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, part.width, part.height, GL_RGBA, GL_UNSIGNED_BYTE, part.pixels);
    }
    return checkGLError("partial sprite render");
}

void SpriteRenderer::renderSpritesTiled(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites, bool greyScale,
                                        const SxImageRgbaBytes* initialImage)
{
    // The context is asked for last, so that a target without pixels returns without a context to
    // release. The tiles below reuse the framebuffer members, so a renderSprites run must have
    // been released before this call.
    if (target.pixels == nullptr || target.width <= 0 || target.height <= 0 || !useSharedGLContext())
        return;
    // A tile is at most 750 pixels on a side, and less if the GPU's texture limit or a positive
    // tileLimit is lower: a tileLimit of 512 gives 512.
    int edge = int(std::min(750.0f, float(gpuTextureLimit())));
    if (gpuTilingSettings().tileLimit > 0)
        edge = std::min(edge, gpuTilingSettings().tileLimit);
    // One upload serves all tiles.
    uploadSheetTexture();
    if (sheet != nullptr)
        sheet->texture = sheetTexture;

    // The pointers refer to the caller's vector, which must not change until the last tile is
    // drawn.
    std::vector<const Sprite*> all;
    all.reserve(sprites.size());
    for (const Sprite& sprite : sprites)
        all.push_back(&sprite);

    // Every tile, each read back into its own place (not only the first).
    const GPUImageSize size(float(target.width), float(target.height));
    const TileCount count = countTiles(size, edge);
    for (int i = 0; i < count.across; ++i)
        for (int j = 0; j < count.down; ++j)
        {
            const PixelBox tile = tileRect(size, edge, i, j);
            // Tile edges are inclusive: left 0 and right 749 make 750 pixels.
            SxImageRgbaBytes part(int(tile.right - tile.left) + 1, int(tile.bottom - tile.top) + 1);
            if (!createRenderTexture(framebuffer, renderTexture, part.width, part.height))
                break;
            if (initialImage != nullptr)
            {
                drawImageIntoFramebuffer(framebuffer, *initialImage, tile);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            }
            else
            {
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            // Set after the initial image, whose drawing changes the viewport.
            glViewport(0, 0, part.width, part.height);
            // The whole list is drawn for each tile; GL clips away what falls outside it. The
            // create flag is true each time because releaseTextures(true) ends every tile.
            const bool drawn =
                drawSpritesIntoPart(part, renderTexture, all, target, greyScale, tile.left, tile.top, true);
            releaseTextures(true);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteTextures(1, &renderTexture);
            glDeleteFramebuffers(1, &framebuffer);
            renderTexture = framebuffer = 0;
            // After a GL error the part's pixels cannot be relied on, so they are not copied and
            // the target keeps its own there.
            if (!drawn)
                break;
            copyBufferIntoImageRect(target, part.pixels, part.getRowBytes(), tile);
        }
    deleteSheetTexture();
    releaseSharedGLContext();
}

PixelBox SpriteRenderer::renderSpritesInRect(PixelBox& bounds, SxImageRgbaBytes& target, std::vector<Sprite>& sprites,
                                             const SxImageAlphaByte& mask, const PixelBox& rect,
                                             const SpriteRenderOptions& options)
{
    const bool greyScale = options.greyScale;
    const bool create = options.create;
    const bool release = options.release;
    // The bounds grow below while the lambda still tests against rect, so the caller must not pass
    // the same object for both. If no sprite is chosen, the result is rect itself, unclipped.
    bounds = rect;
    auto passes = [&](const Sprite& sprite)
    {
        const float tx = sprite.translation[0];
        const float ty = sprite.translation[1];
        // Written as a negated chain of comparisons so that a NaN position is rejected too, before
        // it is converted to int.
        if (rect.isEmpty() || !(rect.left <= tx && tx <= rect.right && rect.top <= ty && ty <= rect.bottom))
            return false;
        // The mask must cover the rect; a point off it takes no sprite.
        const int x = int(tx);
        const int y = int(ty);
        if (x < 0 || y < 0 || x >= mask.width || y >= mask.height || mask.pixels == nullptr)
            return false;
        // A sprite is judged by the single mask pixel under its point: a value of 20 rejects it
        // and 21 accepts it.
        return mask.getRow(y)[x] > 20;
    };
    std::vector<const Sprite*> chosen;
    std::vector<bool> isChosen(sprites.size(), false);
    for (size_t i = 0; i < sprites.size(); ++i)
        if (const Sprite& sprite = sprites[i]; passes(sprite))
        {
            const float tx = sprite.translation[0];
            const float ty = sprite.translation[1];
            // The box reaches a full width and height to each side of the point, twice the
            // sprite's size: at x 100 with width 10 it spans 90 to 109, both inclusive.
            bounds.unite(PixelBox(tx - sprite.size[0], ty - sprite.size[1], tx + sprite.size[0] - 1.0f,
                                  ty + sprite.size[1] - 1.0f));
            chosen.push_back(&sprite);
            isChosen[i] = true;
        }
    // Without a context the sprites stay in the list even with removeDrawn, so that a later call
    // can still draw them.
    if (!useSharedGLContext())
        return bounds;
    if (create)
    {
        uploadSheetTexture();
        // Each run of calls builds its program afresh.
        program.reset();
    }
    if (sheet != nullptr)
        sheet->texture = sheetTexture;

    // Nothing to draw leaves the target alone (an empty rect would otherwise
    // grow to the whole target).
    if (!chosen.empty() && target.pixels != nullptr && target.width > 0 && target.height > 0)
    {
        // Sprites near the border may reach outside the target; clipping keeps the copy out and
        // the paste within its pixels.
        bounds.clipTo(PixelBox(0.0f, 0.0f, float(target.width - 1), float(target.height - 1)));
        SxImageRgbaBytes part(int(bounds.right - bounds.left) + 1, int(bounds.bottom - bounds.top) + 1);
        if (createRenderTexture(framebuffer, renderTexture, part.width, part.height))
        {
            // The framebuffer starts from the target's own pixels there, so
            // that the paste keeps what calls over neighbouring regions drew
            // into the area (a cleared start would wipe their sprites' edges).
            if (greyScale)
            {
                drawImageIntoFramebuffer(framebuffer, target, bounds);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            }
            else
            {
                // Premultiplied R, G, B, A as the framebuffer holds them.
                copyRectFrom(part, target, bounds, juce::Point<float>(0.0f, 0.0f));
                // The pixels go straight into the texture behind the bound framebuffer. No
                // premultiplying pass is needed, because this path stores the target in the
                // framebuffer's own format.
                glBindTexture(GL_TEXTURE_2D, renderTexture);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, part.width, part.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                part.pixels);
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            glViewport(0, 0, part.width, part.height);
            if (drawSpritesIntoPart(part, renderTexture, chosen, target, greyScale, bounds.left, bounds.top, create))
                copyBufferIntoImageRect(target, part.pixels, part.getRowBytes(), bounds);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteTextures(1, &renderTexture);
            glDeleteFramebuffers(1, &framebuffer);
            renderTexture = framebuffer = 0;
        }
        releaseTextures(release);
    }
    // Removal has to wait until after the drawing, because chosen points into this vector and the
    // moves below would change what it points to.
    if (options.removeDrawn)
    {
        size_t kept = 0;
        // Compacts in place and keeps the order. With 5 sprites of which 1 and 3 were chosen, 0
        // stays, 2 moves to slot 1, 4 moves to slot 2, and the list shrinks to 3.
        for (size_t i = 0; i < sprites.size(); ++i)
            if (!isChosen[i])
            {
                if (kept != i)
                    sprites[kept] = std::move(sprites[i]);
                ++kept;
            }
        sprites.resize(kept);
    }
    // Runs even when no sprite was chosen, so the last call of a run frees the sheet texture in
    // any case. The program is dropped here because its deletion needs the context, which is
    // released just below.
    if (release)
    {
        deleteSheetTexture();
        program.reset();
    }
    checkGLError("sprite render in a rectangle");
    releaseSharedGLContext();
    return bounds;
}
