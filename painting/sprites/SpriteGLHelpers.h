#pragma once

#include "imaging/PixelBox.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

class GLProgram;
class SxImageRgbaBytes;

// Small GL routines shared by the sprite and brush renderers. They need the
// shared context current and never take or release it. Framebuffers hold
// premultiplied R, G, B, A; images are straight A, R, G, B. A buffer,
// framebuffer or texture name of 0 means "none".

// A framebuffer with a new RGBA texture of the size attached, left bound (its
// contents undefined until cleared). False, logged, when GL hands out no name
// or the framebuffer is not complete; names GL did hand out are then deleted
// and both outputs are 0.
bool createRenderTexture(GLuint& framebuffer, GLuint& texture, int width, int height);
// The same with the texture lent by the shared scratch textures, so that the
// next render of the size finds its storage ready; free it with
// releaseRenderTexture.
bool createScratchRenderTexture(GLuint& framebuffer, GLuint& texture, int width, int height);
// Deletes the framebuffer and gives the texture back to the shared textures,
// or deletes it when they never lent it; both names become 0.
void releaseRenderTexture(GLuint& framebuffer, GLuint& texture);

// Streams floats into an array buffer: made (GL_STREAM_DRAW) when the name is
// 0, else refilled in place from offset 0, so later uploads must not be
// larger than the first. An empty vector does nothing. The buffer stays bound.
void uploadAttributeBuffer(const std::vector<float>& values, GLuint& buffer);
// The same for 16-bit indices into an element array buffer.
void uploadIndexBuffer(const std::vector<uint16_t>& indices, GLuint& buffer);

// The whole image into the framebuffer (viewport = image size, cleared
// first), premultiplied on the way.
void drawTextureIntoImageFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image);
// One rectangle of the image (inclusive edges, clipped to the image) into the
// framebuffer, whose viewport becomes the rectangle's size.
void drawImageIntoFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image, const PixelBox& box);

// The texture's pixels into the image (the image's size is the size read),
// un-premultiplied into A, R, G, B; a texel with alpha 0 reads as 0. Leaves
// framebuffer 0 bound.
void readFramebufferIntoImage(GLuint texture, SxImageRgbaBytes& image);
// The same, keeping premultiplied colour (only the byte order is changed).
void readPremultipliedFramebufferIntoImage(GLuint texture, SxImageRgbaBytes& image);

// The locations drawSprite takes from a sprite program.
struct SpriteDrawLocations
{
    int position = -1;
    int texCoords = -1;
    int model = -1;
    int colour = -1;
    int opacity = -1;
    int translation = -1;
};

// With the sprite program bound: the orthographic projection of a width ×
// height framebuffer, the sheet texture on unit 4, colour laid over the
// framebuffer by the sprite's alpha with alpha added where it is still
// clear, and "u_resolution" = the target's size. Returns the locations for
// drawSprite.
SpriteDrawLocations prepareSpriteDrawing(GLProgram& program, GLuint sheetTexture, int width, int height,
                                         int targetWidth, int targetHeight);
