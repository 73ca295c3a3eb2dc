#pragma once

#include "gpu/GLProgram.h"
#include "imaging/PixelBox.h"
#include "painting/sprites/Sprite.h"

#include <GLES2/gl2.h>

#include <array>
#include <memory>
#include <vector>

class SpriteSheet;
class SxImageRgbaBytes;
class SxImageAlphaByte;

// How one call of a sprite render draws. A render may span several calls: the
// first with create, the last with release; the target receives pixels only
// on the release call.
struct SpriteRenderOptions
{
    // Set: the sheet's alpha tints with each sprite's colour. Clear: the
    // sheet's red is drawn as grey.
    bool greyScale = false;
    // Given with create: the starting picture; otherwise the framebuffer
    // starts transparent black.
    const SxImageRgbaBytes* initialImage = nullptr;
    // Makes the framebuffers, the program's textures and the sheet texture.
    bool create = true;
    // Reads the picture back into the target and frees what create made.
    bool release = true;
    // The calls draw sprites int(n x startFraction) to int(n x endFraction) - 1
    // of the list (all of it for 0 and 1).
    float startFraction = 0.0f;
    float endFraction = 1.0f;
    // renderSpritesInRect only: the sprites it drew are erased from the list.
    bool removeDrawn = false;
};

// The base of every sprite renderer: owns the shader program and the GL names
// of one render (framebuffer, render texture, sheet texture), defines the
// steps subclasses fill in, and draws sprites one draw call at a time.
class SpriteRenderer
{
public:
    explicit SpriteRenderer(SpriteSheet* sheet);
    // Deletes the program only; GL objects of a render that was never
    // released stay allocated.
    virtual ~SpriteRenderer();

    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;

    // Draws the options' slice of the list into a framebuffer of width x
    // height (the target's size). On the release call the result is read
    // back: greyScale set gives straight A, R, G, B; clear gives the
    // premultiplied R, G, B, A bytes of the framebuffer.
    virtual void renderSprites(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites, int width, int height,
                               const SpriteRenderOptions& options);

    // The same picture as one renderSprites call over the whole list,
    // drawn tile by tile through framebuffers of at most min(750, maximum
    // texture size) pixels a side (and the tiling settings' tile limit), each
    // tile read back into its own place in the target.
    virtual void renderSpritesTiled(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites, bool greyScale,
                                    const SxImageRgbaBytes* initialImage);

    // Draws the sprites whose translation lies inside rect and on a mask byte
    // above 20 (the mask covers the rect) into a framebuffer over just the
    // area they reach, clipped to the target, and pastes that area into the
    // target (read back as renderSprites does); returns the area, also in
    // bounds. An empty rect, or one where no sprite passes, draws and pastes
    // nothing and returns the rect. Program and sheet texture are made on the
    // create call and kept until the release call, so that calls over the
    // regions of one picture share them. With removeDrawn the drawn sprites
    // are erased from the list; otherwise every sprite keeps its translation.
    // The options' initial image and fractions are not read.
    virtual PixelBox renderSpritesInRect(PixelBox& bounds, SxImageRgbaBytes& target, std::vector<Sprite>& sprites,
                                         const SxImageAlphaByte& mask, const PixelBox& rect,
                                         const SpriteRenderOptions& options);

    virtual juce::String vertexShaderSource() const;
    virtual juce::String fragmentShaderSource() const;
    // Extra textures and uniforms of a subclass, after the program is bound.
    virtual void prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants);
    virtual void applySpriteTextureStrength(const Sprite& sprite);
    virtual void releaseTextures(bool release);
    virtual void bindOriginalImage(const SxImageRgbaBytes& target, int quadrant, bool quadrants);
    // Static buffers of the sheet's quads, for drawSprite with its sheet-buffers flag.
    virtual void uploadVertexBuffers(const std::vector<std::array<float, 4>>& quadVertices,
                                     const std::vector<uint32_t>& quadIndices);

    // The part [first, last) of a list of n entries that two fractions select.
    static void spriteRange(size_t n, float startFraction, float endFraction, size_t& first, size_t& last);

    GLProgram* getProgram() const { return program.get(); }

protected:
    // Builds and links the program from the two texts with the attributes in
    // order; a program that fails to link is logged and kept. With
    // keepForProcess a linked program is kept by the process-wide program
    // cache under its texts and attributes, and later renderers of the same
    // texts take it from there: the software renderer's compiled draw code
    // belongs to the program and survives with it. Only for programs whose
    // every uniform is set on each render.
    void buildProgram(const juce::StringArray& attributes, bool keepForProcess = false);
    // Makes the sheet texture on unit 4 from the sheet image (R, G, B, A bytes),
    // or from its alpha bytes alone for a program that reads nothing else.
    void uploadSheetTexture(bool alphaOnly = false);
    void deleteSheetTexture();
    // Draws the sprites into the bound framebuffer of width x height whose
    // top-left lies at (left, top) of the target, each sprite moved there for
    // its draw, and reads the result into part (of the framebuffer's size).
    bool drawSpritesIntoPart(SxImageRgbaBytes& part, GLuint texture, const std::vector<const Sprite*>& sprites,
                             const SxImageRgbaBytes& target, bool greyScale, float left, float top, bool create);

    std::shared_ptr<GLProgram> program;
    SpriteSheet* sheet = nullptr;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint framebuffer = 0;
    GLuint renderTexture = 0;
    GLuint sheetTexture = 0;
    bool sheetTextureAlphaOnly = false; // sheetTexture holds only the alpha bytes
};
