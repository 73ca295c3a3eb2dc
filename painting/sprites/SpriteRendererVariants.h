#pragma once

#include "painting/sprites/SpriteRendererVBOTextured.h"

#include <array>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// A per-sprite renderer whose strokes are grained by a tiled canvas texture,
// each as strongly as its own texture strength says. Needs a canvas image.
class SpriteRendererTextured : public SpriteRenderer
{
public:
    SpriteRendererTextured(SpriteSheet* sheet, const SxImageAlphaByte* canvasImage, float canvasTextureScale);

    juce::String fragmentShaderSource() const override;
    void prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants) override;
    void applySpriteTextureStrength(const Sprite& sprite) override;
    void releaseTextures(bool release) override;

protected:
    const SxImageAlphaByte* canvasImage = nullptr;
    float canvasTextureScale = 1.0f;
    GLuint canvasTexture = 0;
    int useTextureLocation = -1;
};

// Lights each stroke as a relief: the slope of the brush's alpha tilts a
// normal that one light brightens or darkens. Needs a canvas image.
class SpriteRendererVBOTextured_Depth : public SpriteRendererVBOTextured
{
public:
    // Azimuth and elevation in degrees; the light colour is a word of the
    // bytes A, R, G, B (ColourWord).
    SpriteRendererVBOTextured_Depth(SpriteSheet* sheet, const SxImageAlphaByte* canvasImage, float canvasTextureScale,
                                    float lightAzimuth, float lightElevation, float reliefScale, uint32_t lightColour);

    juce::String fragmentShaderSource() const override;
    void prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants) override;

protected:
    float lightAzimuth;
    float lightElevation;
    float reliefScale;
    uint32_t lightColour;
};

// The original photo bound for the fragments of a batched renderer: the whole
// image in one framebuffer, else the piece under each tile.
class SpriteOriginalImageTextures
{
public:
    // Uploads the original (which must have the target's size) with the
    // create flag, and binds it for a render in one framebuffer.
    void prepare(GLProgram& program, const SxImageRgbaBytes* original, const SxImageRgbaBytes& target,
                 const std::vector<SpriteTile>& tiles, bool create, bool quadrants);
    void bind(GLProgram& program, const SxImageRgbaBytes* original, int tile, bool quadrants);
    void release();

    std::vector<GLuint> textures; // one per tile, 0 where none was made
    std::vector<SpriteTile> pieces;
};

// The relief renderer that also fades strokes whose tone differs from the
// photo under them, as strongly as spill says. Without a canvas image it draws
// as the plain batched renderer.
class SpriteRendererVBOTextured_Spill : public SpriteRendererVBOTextured
{
public:
    SpriteRendererVBOTextured_Spill(SpriteSheet* sheet, const SxImageAlphaByte* canvasImage, float canvasTextureScale,
                                    const SxImageRgbaBytes* originalImage, float spill, float lightAzimuth,
                                    float lightElevation, float reliefScale, uint32_t lightColour);
    ~SpriteRendererVBOTextured_Spill() override;

    juce::String fragmentShaderSource() const override;
    void prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants) override;
    void releaseTextures(bool release) override;
    void bindOriginalImage(const SxImageRgbaBytes& target, int quadrant, bool quadrants) override;

protected:
    const SxImageRgbaBytes* originalImage = nullptr;
    float spill;
    float lightAzimuth;
    float lightElevation;
    float reliefScale;
    uint32_t lightColour;
    SpriteOriginalImageTextures originalTextures;
};

// A charcoal look: canvas grain fixed to the page (shifted by canvasOffset),
// strokes faded where their tone (the sprite's first option) differs from the
// photo under them. Needs a canvas image.
class SpriteRendererCharcoal : public SpriteRendererVBOTextured
{
public:
    SpriteRendererCharcoal(SpriteSheet* sheet, const SxImageAlphaByte* canvasImage, float canvasTextureScale,
                           std::array<float, 2> canvasOffset, const SxImageRgbaBytes* originalImage, float spill);
    ~SpriteRendererCharcoal() override;

    juce::String vertexShaderSource() const override;
    juce::String fragmentShaderSource() const override;
    void prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants) override;
    void releaseTextures(bool release) override;
    void bindOriginalImage(const SxImageRgbaBytes& target, int quadrant, bool quadrants) override;

protected:
    std::array<float, 2> canvasOffset;
    const SxImageRgbaBytes* originalImage = nullptr;
    SpriteOriginalImageTextures originalTextures;
    float spill;
};

// Draws the brush's own colours, pulled towards the sprite colour as far as
// sepiaStrength says (0 the brush, 1 the sprite colour at the brush's alpha).
class SpriteRendererColorBrush : public SpriteRendererVBOTextured
{
public:
    SpriteRendererColorBrush(SpriteSheet* sheet, float sepiaStrength, const SxImageAlphaByte* canvasImage,
                             float canvasTextureScale);

    juce::String vertexShaderSource() const override;
    juce::String fragmentShaderSource() const override;
    void prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants) override;

protected:
    float sepiaStrength;
};
