#pragma once

#include "gpu/GLProgram.h"
#include "painting/sprites/Sprite.h"

#include <GLES2/gl2.h>

#include <functional>
#include <memory>
#include <vector>

class SpriteSheet;
class SxImageRgbaBytes;

// What the two brush renderers share: a framebuffer of the target's size
// that lives from a call with the create flag to one with the release flag,
// one draw call per sprite, and a read-back into the target after every
// call. Meant for few dabs; the effects use the batched sprite renderer.
class BrushRendererBase
{
public:
    explicit BrushRendererBase(SpriteSheet* sheet);
    virtual ~BrushRendererBase();

    BrushRendererBase(const BrushRendererBase&) = delete;
    BrushRendererBase& operator=(const BrushRendererBase&) = delete;

    SpriteSheet* getSpriteSheet() const { return sheet; }
    GLProgram* getProgram() const { return program.get(); }

protected:
    // Context use step, the framebuffer made or bound, the initial image drawn
    // or a fresh framebuffer cleared, the viewport set. False (logged, context
    // released) when there is nothing to draw into.
    bool beginRender(const SxImageRgbaBytes& target, const SxImageRgbaBytes* initialImage, bool create);
    // Builds the program on first use from the sprite vertex text and the
    // fragment text, binds it and lets the renderer set its own uniforms, sets
    // the projection and blending, and draws the sprites in order with the
    // sheet texture on unit 4.
    void drawSprites(const SxImageRgbaBytes& target, const std::vector<Sprite>& sprites,
                     const juce::String& fragmentText, GLuint sheetTextureName,
                     const std::function<void(GLProgram&)>& setOwnUniforms);
    // Reads the framebuffer into the target, deletes it with the release flag,
    // checks for GL errors and takes the context use step back.
    void finishRender(SxImageRgbaBytes& target, bool release);
    // A texture on the unit made from an image's bytes as they are.
    static GLuint uploadTexture(GLenum unit, const SxImageRgbaBytes* image, const char* what);

    std::unique_ptr<GLProgram> program;
    SpriteSheet* sheet = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    GLuint framebuffer = 0; // 0 while there is none
    GLuint renderTexture = 0;
};

// Draws sprites of one sheet into an image, each tinted by its colour and
// opacity through the sheet's alpha. The sheet texture is uploaded once and
// kept across calls until the sheet changes or the renderer goes.
class BrushRenderer : public BrushRendererBase
{
public:
    explicit BrushRenderer(SpriteSheet* sheet);
    ~BrushRenderer() override;

    // Another sheet drops the texture made from the current one.
    virtual void setSpriteSheet(SpriteSheet* newSheet);
    // Draws the sprites into the framebuffer (made with create, starting from
    // the initial image when one is given, else transparent black) and copies
    // it into the target; release deletes the framebuffer afterwards.
    virtual void renderBrushSprites(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites,
                                    const SxImageRgbaBytes* initialImage, bool create, bool release);

    GLuint getSheetTexture() const { return sheetTexture; }

private:
    GLuint sheetTexture = 0;
};

// A clone brush: dabs of the sheet's alpha whose colour is the source image
// at the same place. The sheet and source textures are made on every call
// with the create flag and deleted after drawing.
class BrushRendererSrcCopy : public BrushRendererBase
{
public:
    explicit BrushRendererSrcCopy(SpriteSheet* sheet);
    ~BrushRendererSrcCopy() override;

    // The source should have the target's size; another size is stretched
    // over the target.
    virtual void renderCopyingSource(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                     const std::vector<Sprite>& sprites, const SxImageRgbaBytes* initialImage,
                                     bool create, bool release);

private:
    GLuint sheetTexture = 0;
    GLuint sourceTexture = 0;
};
