/*
 * Draws brush dabs with OpenGL ES into an offscreen framebuffer and copies the result back into an
 * image in memory. Both renderers follow the same path: beginRender takes the shared context and
 * prepares the framebuffer, textures are uploaded, drawSprites issues the draws, and finishRender
 * reads back and gives the context up. The framebuffer can outlive a call, so a stroke may be
 * drawn over several calls, the first with create and the last with release. BrushRenderer keeps
 * its sheet texture between calls, while BrushRendererSrcCopy deletes its textures after drawing.
 */
#include "painting/sprites/BrushRenderer.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/SpriteShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteGLHelpers.h"
#include "painting/sprites/SpriteSheet.h"

// ---- Shared steps ---------------------------------------------------------------

BrushRendererBase::BrushRendererBase(SpriteSheet* spriteSheet) : sheet(spriteSheet)
{
}

// Runs after the derived destructors, which need the sheet pointer and take their own use of the
// context. GL objects can be deleted only while the context is held.
BrushRendererBase::~BrushRendererBase()
{
    if (!useSharedGLContext())
    {
        (void)program.release(); // no context: GL cannot be asked to delete anything
        return;
    }
    // Done by hand, because the member's own destructor would run after the context has been
    // released.
    program.reset();
    if (framebuffer != 0)
    {
        glDeleteTextures(1, &renderTexture);
        glDeleteFramebuffers(1, &framebuffer);
    }
    releaseSharedGLContext();
}

// On true the context use is still held, and finishRender has to give it back. On false nothing is
// held, so the caller just returns.
bool BrushRendererBase::beginRender(const SxImageRgbaBytes& target, const SxImageRgbaBytes* initialImage, bool create)
{
    if (!useSharedGLContext())
        return false;
    const int w = target.width, h = target.height;
    if (create)
    {
        if (framebuffer != 0) // a sequence that was never released must not leak
        {
            glDeleteTextures(1, &renderTexture);
            glDeleteFramebuffers(1, &framebuffer);
            framebuffer = renderTexture = 0;
        }
        if (!createRenderTexture(framebuffer, renderTexture, w, h)) // logs why
        {
            releaseSharedGLContext();
            return false;
        }
        targetWidth = w;
        targetHeight = h;
    }
    else if (framebuffer == 0)
    {
        logGPUFailure("brush render: no framebuffer was created for this call");
        releaseSharedGLContext();
        return false;
    }
    else
    {
        if (w != targetWidth || h != targetHeight)
            logGPUFailure("brush render: the target is " + juce::String(w) + " x " + juce::String(h) +
                          " but the framebuffer was made for " + juce::String(targetWidth) + " x " +
                          juce::String(targetHeight));
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    // A given image is drawn on later calls too, covering what was there. With neither an image
    // nor create, the earlier dabs stay and new ones add to them.
    if (initialImage != nullptr)
    {
        drawTextureIntoImageFramebuffer(framebuffer, *initialImage);
    }
    else if (create)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(0, 0, w, h);
    return true;
}

// Returns 0 for a missing image, which callers store as no texture and glDeleteTextures ignores.
// The texture is unbound again at the end, so it has to be bound to its unit before drawing.
GLuint BrushRendererBase::uploadTexture(GLenum unit, const SxImageRgbaBytes* image, const char* what)
{
    if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0)
    {
        logGPUFailure(juce::String("brush render: no image for the ") + what + " texture");
        return 0;
    }
    GLuint texture = 0;
    glActiveTexture(unit);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setClampedTextureSampling(GL_LINEAR);
    // Pixels are four bytes, so rows meet this alignment without padding: a width of 3 gives 12
    // bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels);
    checkGLError(what);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void BrushRendererBase::drawSprites(const SxImageRgbaBytes& target, const std::vector<Sprite>& sprites,
                                    const juce::String& fragmentText, GLuint sheetTextureName,
                                    const std::function<void(GLProgram&)>& setOwnUniforms)
{
    // The fragment text counts only on the first call; afterwards the linked program is reused, so
    // one renderer object has to stay with one fragment text.
    if (program == nullptr)
    {
        program = std::make_unique<GLProgram>(kSpriteRendererVertexShaderString, fragmentText);
        program->addAttribute("a_position");
        program->addAttribute("a_tex_coords");
        if (!program->link())
            logGPUFailure("brush renderer program did not link: " + program->programLog());
    }
    program->use();
    // Runs after use(), since glUniform calls act on the program currently in use.
    setOwnUniforms(*program);

    const SpriteDrawLocations l =
        prepareSpriteDrawing(*program, sheetTextureName, target.width, target.height, target.width, target.height);

    // drawSprite passes pointers to vertex and index arrays in client memory. With a buffer still
    // bound, GL would take those pointers as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLuint(l.position));
    glEnableVertexAttribArray(GLuint(l.texCoords));
    if (sheet != nullptr)
        for (const Sprite& sprite : sprites)
            drawSprite(sprite, *sheet, l.position, l.texCoords, l.model, l.colour, l.opacity, l.translation, false);
    glDisableVertexAttribArray(GLuint(l.position));
    glDisableVertexAttribArray(GLuint(l.texCoords));
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void BrushRendererBase::finishRender(SxImageRgbaBytes& target, bool release)
{
    // The pixels must be read before the release branch deletes the texture that holds them.
    readFramebufferIntoImage(renderTexture, target);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (release)
    {
        glDeleteTextures(1, &renderTexture);
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = renderTexture = 0;
    }
    checkGLError("brush render");
    releaseSharedGLContext();
}

// ---- BrushRenderer ----------------------------------------------------------------

BrushRenderer::BrushRenderer(SpriteSheet* spriteSheet) : BrushRendererBase(spriteSheet)
{
}

// The texture is deleted here because the base class does not know of it. The sheet's own field is
// cleared only if it still names this texture, as something else may have replaced it.
BrushRenderer::~BrushRenderer()
{
    if (sheetTexture != 0 && useSharedGLContext())
    {
        glDeleteTextures(1, &sheetTexture);
        if (sheet != nullptr && sheet->texture == sheetTexture)
            sheet->texture = 0;
        releaseSharedGLContext();
    }
}

// The old sheet's field is cleared before the pointer changes, so that sheet must still exist.
// Setting sheetTexture to 0 makes the next renderBrushSprites upload the new sheet.
void BrushRenderer::setSpriteSheet(SpriteSheet* newSheet)
{
    if (newSheet == sheet)
        return;
    if (sheetTexture != 0 && useSharedGLContext())
    {
        glDeleteTextures(1, &sheetTexture);
        releaseSharedGLContext();
    }
    if (sheet != nullptr && sheet->texture == sheetTexture)
        sheet->texture = 0;
    sheetTexture = 0;
    sheet = newSheet;
}

void BrushRenderer::renderBrushSprites(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites,
                                       const SxImageRgbaBytes* initialImage, bool create, bool release)
{
    if (!beginRender(target, initialImage, create))
        return;
    // Uploading needs the context that beginRender has made current. A failed upload leaves 0, so
    // the next call tries again.
    if (sheetTexture == 0)
        sheetTexture = uploadTexture(GL_TEXTURE4, sheet != nullptr ? sheet->getImage() : nullptr, "brush sheet");
    if (sheet != nullptr)
        sheet->texture = sheetTexture;
    drawSprites(target, sprites, kSpriteRendererFragmentShaderString, sheetTexture,
                [](GLProgram& p) { glUniform1i(p.uniformIndex("u_do_use_grey_scale"), 1); });
    finishRender(target, release);
}

// ---- BrushRendererSrcCopy -----------------------------------------------------------

BrushRendererSrcCopy::BrushRendererSrcCopy(SpriteSheet* spriteSheet) : BrushRendererBase(spriteSheet)
{
}

// No textures are left to delete, since renderCopyingSource deletes both before it returns from
// drawing.
BrushRendererSrcCopy::~BrushRendererSrcCopy() = default;

void BrushRendererSrcCopy::renderCopyingSource(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                               const std::vector<Sprite>& sprites, const SxImageRgbaBytes* initialImage,
                                               bool create, bool release)
{
    if (!beginRender(target, initialImage, create))
        return;
    if (create)
    {
        sheetTexture = uploadTexture(GL_TEXTURE4, sheet != nullptr ? sheet->getImage() : nullptr, "clone brush sheet");
        sourceTexture = uploadTexture(GL_TEXTURE3, &source, "clone brush source");
        if (sheet != nullptr)
            sheet->texture = sheetTexture;
    }
    drawSprites(target, sprites, kBrushRendererSrcCopyFragmentShaderString, sheetTexture,
                [this](GLProgram& p)
                {
                    // The sampler takes the unit's number, 3, matching GL_TEXTURE3. The source is
                    // bound again because uploadTexture unbinds what it made.
                    glUniform1i(p.uniformIndex("srcTexture"), 3);
                    glActiveTexture(GL_TEXTURE3);
                    glBindTexture(GL_TEXTURE_2D, sourceTexture);
                });
    // The dabs are already issued, and deletion has to come before finishRender, which gives up
    // the context.
    glDeleteTextures(1, &sheetTexture);
    glDeleteTextures(1, &sourceTexture);
    if (sheet != nullptr && sheet->texture == sheetTexture)
        sheet->texture = 0;
    sheetTexture = sourceTexture = 0;
    finishRender(target, release);
}
