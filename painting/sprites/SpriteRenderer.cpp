#include "painting/sprites/SpriteRenderer.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/Mat4.h"
#include "gpu/SpriteShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteGLHelpers.h"
#include "painting/sprites/SpriteSheet.h"

SpriteRenderer::SpriteRenderer(SpriteSheet* spriteSheet) : sheet(spriteSheet)
{
}

SpriteRenderer::~SpriteRenderer()
{
    // Deleting a GL program needs the context; the deletion is bracketed like
    // every other GL step of the painting engine.
    if (program != nullptr && useSharedGLContext())
    {
        program.reset();
        releaseSharedGLContext();
    }
    else
    {
        (void)program.release(); // no context: GL cannot be asked to delete anything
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

void SpriteRenderer::prepareTextures(const SxImageRgbaBytes&, bool, bool)
{
}

void SpriteRenderer::applySpriteTextureStrength(const Sprite&)
{
}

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

void SpriteRenderer::buildProgram(const juce::StringArray& attributes)
{
    program = std::make_unique<GLProgram>(vertexShaderSource(), fragmentShaderSource());
    for (const auto& name : attributes)
        program->addAttribute(name);
    if (!program->link())
        logGPUFailure("sprite renderer program did not link: " + program->programLog());
}

void SpriteRenderer::uploadSheetTexture()
{
    deleteSheetTexture(); // left by a render that was never released
    glActiveTexture(GL_TEXTURE4);
    glGenTextures(1, &sheetTexture);
    glBindTexture(GL_TEXTURE_2D, sheetTexture);
    setClampedTextureSampling(GL_LINEAR);
    const SxImageRgbaBytes* image = sheet != nullptr ? sheet->image : nullptr;
    if (image != nullptr && image->pixels != nullptr && image->width > 0 && image->height > 0)
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->pixels);
    }
    else
    {
        logGPUFailure("sprite renderer: the sheet has no image to draw from");
    }
    checkGLError("sprite sheet upload");
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SpriteRenderer::deleteSheetTexture()
{
    if (sheetTexture != 0)
        glDeleteTextures(1, &sheetTexture);
    sheetTexture = 0;
    if (sheet != nullptr)
        sheet->texture = 0;
}

void SpriteRenderer::uploadVertexBuffers(const std::vector<std::array<float, 4>>& quadVertices,
                                         const std::vector<uint32_t>& quadIndices)
{
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVertices.size() * sizeof(quadVertices[0])), quadVertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * sizeof(uint32_t)), quadIndices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    checkGLError("sprite sheet buffers");
}

void SpriteRenderer::renderSprites(SxImageRgbaBytes& target, const std::vector<Sprite*>& sprites, int width, int height,
                                   bool greyScale, const SxImageRgbaBytes* initialImage, bool create, bool release,
                                   float startFraction, float endFraction)
{
    if (!useSharedGLContext())
        return;

    if (create)
    {
        if (framebuffer != 0) // a render that was never released must not leak
        {
            glDeleteTextures(1, &renderTexture);
            glDeleteFramebuffers(1, &framebuffer);
        }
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
    glViewport(0, 0, width, height);

    if (create)
        uploadSheetTexture();
    if (sheet != nullptr)
        sheet->texture = sheetTexture;

    if (initialImage == nullptr && create)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    if (program == nullptr)
        buildProgram({"a_position", "a_tex_coords"});
    program->use();
    glUniform1i(program->uniformIndex("u_do_use_grey_scale"), greyScale ? 1 : 0);
    const SpriteDrawLocations l =
        prepareSpriteDrawing(*program, sheetTexture, width, height, target.width, target.height);

    prepareTextures(target, create, false);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLuint(l.position));
    glEnableVertexAttribArray(GLuint(l.texCoords));
    size_t first = 0, last = 0;
    spriteRange(sprites.size(), startFraction, endFraction, first, last);
    if (sheet != nullptr)
        for (size_t i = first; i < last; ++i)
            if (const Sprite* sprite = sprites[i])
            {
                applySpriteTextureStrength(*sprite);
                drawSprite(*sprite, *sheet, l.position, l.texCoords, l.model, l.colour, l.opacity, l.translation,
                           false);
            }

    glDisableVertexAttribArray(GLuint(l.position));
    glDisableVertexAttribArray(GLuint(l.texCoords));
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    if (release)
    {
        deleteSheetTexture();
        if (greyScale)
        {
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
        renderTexture = framebuffer = 0;
    }
    releaseTextures(release);
    checkGLError("sprite render");
    releaseSharedGLContext();
}
