/*
 * Holds the placement, tint and sheet frame of one textured quad and draws it with OpenGL ES. The
 * setters store values, setFrame turns a frame's pixel bounds into texture coordinates, and
 * drawSprite builds the model matrix, sets the uniforms and issues one draw call. The program must
 * be in use and its attribute arrays enabled before drawSprite is called.
 */
#include "painting/sprites/Sprite.h"

#include "gpu/Mat4.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/SpriteSheet.h"

#include <GLES2/gl2.h>

#include <cmath>

void Sprite::setPosition(float x, float y)
{
    position[0] = x;
    position[1] = y;
}

void Sprite::setTranslation(float x, float y)
{
    translation[0] = x;
    translation[1] = y;
}

void Sprite::setOrientation(float angle)
{
    orientation = angle;
}

void Sprite::setQuadOrigin(float x, float y)
{
    quadOrigin[0] = x;
    quadOrigin[1] = y;
}

void Sprite::setSize(float width, float height)
{
    size[0] = width;
    size[1] = height;
}

void Sprite::setColour(uint32_t newColour)
{
    colour = newColour;
}

void Sprite::setOpacity(float value)
{
    opacity = value;
}

// Texture coordinates are worked out now, so a later change to the sheet's image or frame needs
// another call. An unusable index is still stored, but all coordinates become 0. The corners run
// clockwise from the top left, in the order drawSprite uses; bounds from 64 to 128 in an image 256
// wide give 0.25 to 0.5.
void Sprite::setFrame(const SpriteSheet& sheet, int index)
{
    frameIndex = index;
    const SxImageRgbaBytes* image = sheet.getImage();
    if (image == nullptr || image->width <= 0 || image->height <= 0 || index < 0 || index >= sheet.frameCount() ||
        !sheet.frameAt(index).valid)
    {
        std::fill(std::begin(texCoords), std::end(texCoords), 0.0f);
        return;
    }
    const float w = float(image->width);
    const float h = float(image->height);
    const PixelBox& b = sheet.frameAt(index).bounds;
    const float coords[8] = {b.left / w,  b.top / h,    b.right / w, b.top / h,
                             b.right / w, b.bottom / h, b.left / w,  b.bottom / h};
    std::copy(std::begin(coords), std::end(coords), std::begin(texCoords));
}

void Sprite::setName(const juce::String& newName)
{
    name = newName;
}

// position and quadOrigin are left alone, so the quad grows from its origin corner and not around
// its centre.
void Sprite::scale(float factor)
{
    size[0] *= factor;
    size[1] *= factor;
    translation[0] *= factor;
    translation[1] *= factor;
}

void Sprite::setTextureStrength(float value)
{
    strength = value;
}

float Sprite::textureStrength() const
{
    return strength;
}

void Sprite::setAuxiliaryPair(float a, float b)
{
    auxiliaryPair[0] = a;
    auxiliaryPair[1] = b;
}

void Sprite::setOptions(float a, float b, float c)
{
    options[0] = a;
    options[1] = b;
    options[2] = c;
}

// Draws either from the sheet's buffers, which the caller must have bound and described to the
// attributes, or from corners built here, which needs no buffer bound.
void drawSprite(const Sprite& sprite, const SpriteSheet& sheet, int positionAttribute, int texCoordAttribute,
                int modelMatrixUniform, int colourUniform, int opacityUniform, int translationUniform,
                bool useSheetBuffers)
{
    // The turn is made about this centre. Position (10, 20) with size (40, 20) gives (30, 30).
    const float cx = sprite.position[0] + sprite.size[0] * 0.5f;
    const float cy = sprite.position[1] + sprite.size[1] * 0.5f;

    Mat4 model, step;
    mat4Translation(&model, cx + sprite.translation[0], cy + sprite.translation[1], 0.0f);
    // Below this angle the turn is invisible; skipping it keeps axis-aligned
    // quads exactly on their pixels.
    if (std::fabs(sprite.orientation) > 0.00001f)
        mat4Multiply(&model, &model, mat4RotationZ(&step, sprite.orientation));
    // Multiplied last and so applied first: the quad moves its centre to the origin, turns, and is
    // then moved to its place with the translation added.
    mat4Multiply(&model, &model, mat4Translation(&step, -cx, -cy, 0.0f));

    const bool frameOk = sprite.frameIndex >= 0 && sprite.frameIndex < sheet.frameCount();
    if (useSheetBuffers)
    {
        if (!frameOk || !sheet.frameAt(sprite.frameIndex).valid)
            return;
        const SpriteFrame& frame = sheet.frameAt(sprite.frameIndex);
        // Brings the buffered quad from the frame's pixel size to the sprite's size; a 100 pixel
        // wide frame drawn 50 wide is scaled by 0.5.
        mat4Multiply(&model, &model,
                     mat4Scaling(&step, sprite.size[0] / float(frame.pixelWidth()),
                                 sprite.size[1] / float(frame.pixelHeight()), 0.0f));
    }

    // Alpha sits in the lowest byte of the word and goes last in the vector, so 0x0000FFFF becomes
    // (1, 0, 0, 1).
    const float colour[4] = {float((sprite.colour >> 8) & 0xff) / 255.0f, float((sprite.colour >> 16) & 0xff) / 255.0f,
                             float((sprite.colour >> 24) & 0xff) / 255.0f, float(sprite.colour & 0xff) / 255.0f};
    glUniform1f(opacityUniform, sprite.opacity);
    glUniform4fv(colourUniform, 1, colour);
    glUniformMatrix4fv(modelMatrixUniform, 1, GL_FALSE, model.m);
    glUniform2f(translationUniform, sprite.translation[0], sprite.translation[1]);

    if (useSheetBuffers)
    {
        // GL wants a byte offset and the indices are four bytes each, so a firstIndex of 6 gives
        // 24.
        const auto offset = static_cast<uintptr_t>(sheet.frameAt(sprite.frameIndex).firstIndex) * 4u;
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
        return;
    }
    const float ox = sprite.quadOrigin[0], oy = sprite.quadOrigin[1];
    const float w = sprite.size[0], h = sprite.size[1];
    const float corners[8] = {ox, oy, ox + w, oy, ox + w, oy + h, ox, oy + h};
    // Two triangles share the diagonal from corner 0 to corner 2. The arrays on the stack are
    // enough, as GL reads client memory before glDrawElements returns.
    static const GLubyte indices[6] = {0, 1, 2, 2, 3, 0};
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, corners);
    glVertexAttribPointer(GLuint(texCoordAttribute), 2, GL_FLOAT, GL_FALSE, 0, sprite.texCoords);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, indices);
}
