/*
 * Moves pixels between images in memory and OpenGL ES framebuffers, and sets up the state that
 * sprite drawing needs. An image goes in through a texture and a premultiplying full-screen pass.
 * It comes back when the texture is drawn with a converting shader into a temporary framebuffer of
 * the image's size, which is then read. The two render texture creators share one attach step and
 * differ in where the texture comes from and how it is freed. The passes sample from texture unit
 * 1, while the sprite sheet is bound to unit 4.
 */
#include "painting/sprites/SpriteGLHelpers.h"

#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/Mat4.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "gpu/SharedTextureCache.h"
#include "gpu/SpriteShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <memory>

namespace
{
// The full-screen pass programs are built once per process and kept in the
// shared program cache.
GLProgram* passProgram(const char* key, const juce::String& fragment)
{
    // The returned pointer does not own the program: the cache's shared pointer keeps it alive, so
    // callers must not delete it. A program that fails to link is handed to the cache as well, so
    // its failure is logged when it is built and not on each pass.
    auto& cache = ProgramCache::shared();
    if (auto cached = cache.programForKey(key))
        return cached.get();
    auto program = std::make_shared<GLProgram>(kGPUImageDefaultVertexShaderString, fragment);
    // Both names are registered before link(), because GL applies attribute bindings only at link
    // time.
    program->addAttribute("position");
    program->addAttribute("inputTextureCoordinate");
    if (!program->link())
        logGPUFailure(juce::String("sprite pass program did not link: ") + key);
    cache.addProgram(program, key, fragment);
    return program.get();
}

void setTextureParameters()
{
    // OpenGL ES 2 samples a texture whose sides are not powers of two only with clamped edges and
    // a filter without mipmaps; otherwise it reads as black.
    setClampedTextureSampling(GL_LINEAR);
}

// Draws the source texture over the whole viewport with the program.
void drawFullScreen(GLProgram& program, GLuint sourceTexture)
{
    static const GLfloat positions[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat texCoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    program.use();
    // Blending is off so that the pass replaces the framebuffer's pixels, alpha included. It stays
    // off afterwards; prepareSpriteDrawing turns it on again.
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glUniform1i(program.uniformIndex("inputImageTexture"), 1);
    program.drawQuad(positions, texCoords);
}

// The pixels in a scratch texture on unit 1; give it back when drawn.
GLuint uploadImageTexture(const uint8_t* pixels, int width, int height)
{
    glActiveTexture(GL_TEXTURE1);
    const GLuint texture = SharedTextureCache::shared().acquireScratch(width, height, GL_LINEAR);
    if (texture == 0)
        return 0;
    // RGBA rows are a multiple of 4 bytes (3 pixels take 12), so alignment 4 skips nothing between
    // rows, and the pixels must be tightly packed. The upload relies on acquireScratch leaving its
    // texture bound on unit 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    checkGLError("sprite image upload");
    return texture;
}

void drawPixelsIntoFramebuffer(GLuint framebuffer, const uint8_t* pixels, int width, int height)
{
    // An empty image returns before the clear, so the framebuffer then keeps its contents.
    if (width <= 0 || height <= 0)
        return;
    const GLuint texture = uploadImageTexture(pixels, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // When no texture could be had, the clear above still leaves the framebuffer transparent
    // rather than undefined.
    if (texture != 0)
    {
        drawFullScreen(*passProgram("SpriteRenderer:premultiply", kPremultiplyFragmentShaderString), texture);
        SharedTextureCache::shared().giveBack(texture);
    }
    checkGLError("draw image into framebuffer");
}

void readTexture(GLuint texture, SxImageRgbaBytes& image, const char* key, const juce::String& fragment)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return;
    GLuint framebuffer = 0, target = 0;
    // The conversion needs a second framebuffer, because a texture cannot be sampled while it is
    // the target of the same draw. The framebuffer has the image's size, so a source of another
    // size is stretched to fit. On failure the image keeps its pixels.
    if (!createScratchRenderTexture(framebuffer, target, image.width, image.height))
        return;
    glViewport(0, 0, image.width, image.height);
    drawFullScreen(*passProgram(key, fragment), texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
    checkGLError("read framebuffer into image");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    releaseRenderTexture(framebuffer, target);
}
} // namespace

namespace
{
// Attaches the texture (already holding storage of the size) to a new
// framebuffer, left bound; on failure frees both through the release.
bool attachRenderTexture(GLuint& framebuffer, GLuint& texture, GLuint tex, int width, int height,
                         void (*release)(GLuint&))
{
    // The outputs are set only on success, so a caller never sees half a pair. Until then tex
    // belongs to this function, which frees it on failure through the release that suits its
    // source.
    framebuffer = 0;
    texture = 0;
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    if (tex != 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // GL keeps an error flagged until it is read, so a failed storage allocation in
    // createRenderTexture also shows up here.
    const bool noErrors = checkGLError("create render texture");
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (fb == 0 || tex == 0 || !noErrors || status != GL_FRAMEBUFFER_COMPLETE)
    {
        logGPUFailure("sprite framebuffer of " + juce::String(width) + " x " + juce::String(height) +
                      " is not complete (status 0x" + juce::String::toHexString(int(status)) + ")");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (tex != 0)
            release(tex);
        if (fb != 0)
            glDeleteFramebuffers(1, &fb);
        return false;
    }
    framebuffer = fb;
    texture = tex;
    return true;
}

void deleteTexture(GLuint& texture)
{
    glDeleteTextures(1, &texture);
}

void giveBackOrDeleteTexture(GLuint& texture)
{
    // Textures from createRenderTexture were not lent by the cache, so giveBack refuses them and
    // they are deleted here; without this they would leak.
    if (!SharedTextureCache::shared().giveBack(texture))
        glDeleteTextures(1, &texture);
}
} // namespace

bool createRenderTexture(GLuint& framebuffer, GLuint& texture, int width, int height)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    setTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return attachRenderTexture(framebuffer, texture, tex, width, height, &deleteTexture);
}

bool createScratchRenderTexture(GLuint& framebuffer, GLuint& texture, int width, int height)
{
    const GLuint tex = SharedTextureCache::shared().acquireScratch(width, height, GL_LINEAR);
    return attachRenderTexture(framebuffer, texture, tex, width, height, &giveBackOrDeleteTexture);
}

void releaseRenderTexture(GLuint& framebuffer, GLuint& texture)
{
    if (texture != 0)
        giveBackOrDeleteTexture(texture);
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    framebuffer = texture = 0;
}

void uploadAttributeBuffer(const std::vector<float>& values, GLuint& buffer)
{
    if (values.empty())
        return;
    const auto bytes = GLsizeiptr(values.size() * sizeof(float));
    if (buffer == 0)
    {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, bytes, values.data(), GL_STREAM_DRAW);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // This cannot grow the buffer. After a first upload of 32 floats (128 bytes), 40 floats (160
    // bytes) raise a GL error and change nothing, while 16 floats replace the first 64 bytes and
    // leave the rest as it was.
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, values.data());
}

void uploadIndexBuffer(const std::vector<uint16_t>& indices, GLuint& buffer)
{
    const auto bytes = GLsizeiptr(indices.size() * sizeof(uint16_t));
    if (buffer == 0)
    {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indices.data(), GL_STREAM_DRAW);
        return;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, indices.data());
}

void drawTextureIntoImageFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image)
{
    drawPixelsIntoFramebuffer(framebuffer, image.pixels, image.width, image.height);
}

void drawImageIntoFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image, const PixelBox& box)
{
    // The edges are inclusive, hence the 1 taken off the image size and added back to the width.
    // In an image 15 wide, a box from 10 to 19 becomes 10 to 14, which is 5 pixels; a box from 20
    // to 29 gives 14 - 20 + 1 = -5 and draws nothing.
    const int left = std::max(0, int(box.left));
    const int top = std::max(0, int(box.top));
    const int right = std::min(image.width - 1, int(box.right));
    const int bottom = std::min(image.height - 1, int(box.bottom));
    const int width = right - left + 1, height = bottom - top + 1;
    if (width <= 0 || height <= 0)
        return;
    if (left == 0 && top == 0 && width == image.width && height == image.height)
    {
        drawPixelsIntoFramebuffer(framebuffer, image.pixels, width, height);
        return;
    }
    // The rectangle is copied out first because core OpenGL ES 2 has no row length setting for
    // uploading from the middle of wider rows. The upload copies the pixels before it returns, so
    // the piece may be freed at the end of this function.
    SxRef<SxImageRgbaBytes> piece = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    blitFrom(*piece, image, PixelBox(float(left), float(top), float(right), float(bottom)), {0.0f, 0.0f});
    drawPixelsIntoFramebuffer(framebuffer, piece->pixels, width, height);
}

void readFramebufferIntoImage(GLuint texture, SxImageRgbaBytes& image)
{
    readTexture(texture, image, "SpriteRenderer:unpremultiply", kUnpremultiplyFragmentShaderString);
}

void readPremultipliedFramebufferIntoImage(GLuint texture, SxImageRgbaBytes& image)
{
    readTexture(texture, image, "SpriteRenderer:swizzleOut", kSwizzleOutFragmentShaderString);
}

SpriteDrawLocations prepareSpriteDrawing(GLProgram& program, GLuint sheetTexture, int width, int height,
                                         int targetWidth, int targetHeight)
{
    Mat4 projection;
    // Row 0 maps to the bottom edge of the viewport, and glReadPixels returns the bottom row
    // first, so images come back in row order without a flip.
    mat4OrthographicProjection(&projection, 0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
    glUniformMatrix4fv(program.uniformIndex("u_projection_mat"), 1, GL_FALSE, projection.m);
    glUniform1i(program.uniformIndex("u_texture"), 4);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, sheetTexture);
    glEnable(GL_BLEND);
    // The result is premultiplied: red 1.0 at alpha 0.5 over a clear pixel stores red 0.5 and
    // alpha 0.5. A second such sprite adds 0.5 * (1 - 0.5) to the alpha, giving 0.75, so alpha
    // never passes 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    SpriteDrawLocations l;
    l.position = program.attributeIndex("a_position");
    l.texCoords = program.attributeIndex("a_tex_coords");
    l.model = program.uniformIndex("u_model_mat");
    l.colour = program.uniformIndex("u_color");
    l.opacity = program.uniformIndex("u_opacity");
    l.translation = program.uniformIndex("u_pos");
    // This is the size of the whole target, which differs from the projection's size when only a
    // part of the target is being rendered.
    glUniform2f(program.uniformIndex("u_resolution"), float(targetWidth), float(targetHeight));
    return l;
}
