/*
 * Supplies the shaders, uniforms and extra textures by which several brush looks differ from the
 * sprite renderers they derive from. Each class picks its shader text, and its prepareTextures
 * then fills that program's uniforms, so the program has to exist and be in use by then. The
 * create flag decides whether textures are uploaded or those of an earlier call are bound again,
 * and releaseTextures(true) gives them up. The spill and charcoal renderers share one helper that
 * holds the photo, whole or cut into tiles, and bindOriginalImage selects the tile's piece before
 * it is drawn.
 */
#include "painting/sprites/SpriteRendererVariants.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/SpriteShaderTexts.h"
#include "gpu/SxLight.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteGLHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace
{
// Kept apart from unit 2, which holds the canvas, and unit 4, where the sheet is bound, so binding
// the photo displaces neither.
constexpr int kOriginalImageUnit = 5;

// The canvas as opaque grey on unit 2, so that its value lands in .r.
void uploadCanvas(const SxImageAlphaByte& canvas, GLuint& texture)
{
    // Builds a temporary four-byte image that frees itself on return; glTexImage2D has copied the
    // pixels by then.
    auto grey = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(canvas.width, canvas.height));
    grey->setGreyFromAlpha(canvas);
    // The image's bytes start with alpha, while GL_RGBA takes the first byte as red. Without the
    // swap .r would read the opaque alpha, 1 everywhere, and the grain would vanish.
    swapToRgbaOrder(*grey);
    glActiveTexture(GL_TEXTURE2);
    // A repeated upload replaces the texture, so the old name is deleted before glGenTextures
    // overwrites it and it can no longer be freed.
    if (texture != 0)
        glDeleteTextures(1, &texture);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setClampedTextureSampling(GL_LINEAR);
    // Unpack alignment is context-wide state that another upload may have changed. Rows of
    // four-byte pixels are multiples of 4 at any width, so 4 fits.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, grey->width, grey->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey->pixels);
    checkGLError("canvas texture upload");
}

// The relief light of the depth and spill renderers.
void setLightUniforms(GLProgram& program, float depth, float azimuth, float elevation, uint32_t colour)
{
    // The depth is a divisor below, so zero and negative values are raised to 0.001, which caps
    // normalizedHeight at about 10000.
    depth = std::max(depth, 0.001f);
    // This comes to 10 / depth, so a greater depth gives a smaller value: 0.4 gives 25, 0.8 gives
    // 12.5.
    glUniform1f(program.uniformIndex("normalizedHeight"), 2550.0f / depth / 255.0f);
    // The light serves here just to turn two angles into a direction. Its white is a filler; the
    // real colour goes to the shader separately as lightColor.
    const SxLight::Vector3 n = SxLight::fromDegrees(azimuth, elevation, SxArgbColor{255, 255, 255, 255}).direction();
    glUniform3f(program.uniformIndex("lightNormal"), n.x, n.y, n.z);
    glUniform4f(program.uniformIndex("lightColor"), ColourWord::red(colour) / 255.0f,
                ColourWord::green(colour) / 255.0f, ColourWord::blue(colour) / 255.0f,
                ColourWord::alpha(colour) / 255.0f);
    glUniform1f(program.uniformIndex("lightAdjuster"), 1.0f);
    glUniform1f(program.uniformIndex("shadowAdjuster"), 1.0f);
}
} // namespace

// ---- Per-sprite canvas renderer ---------------------------------------------------------------

SpriteRendererTextured::SpriteRendererTextured(SpriteSheet* spriteSheet, const SxImageAlphaByte* canvas,
                                               float canvasScale)
    : SpriteRenderer(spriteSheet), canvasImage(canvas), canvasTextureScale(canvasScale)
{
}

juce::String SpriteRendererTextured::fragmentShaderSource() const
{
    return kSpriteRendererTexturedFragmentShaderString;
}

// Runs before the sprites are drawn and looks up the strength uniform that
// applySpriteTextureStrength sets for each of them.
void SpriteRendererTextured::prepareTextures(const SxImageRgbaBytes&, bool create, bool)
{
    if (canvasImage == nullptr)
    {
        logGPUFailure("textured sprite renderer: no canvas image; strokes are drawn without grain");
        // Minus one makes applySpriteTextureStrength skip its uniform, and drops a location left
        // from an earlier call.
        useTextureLocation = -1;
        return;
    }
    // A zero name means nothing was uploaded yet or releaseTextures deleted it, so the upload
    // happens even when create is false.
    if (create || canvasTexture == 0)
        uploadCanvas(*canvasImage, canvasTexture);
    // Needed when the upload was skipped, since other code may have changed the active unit or its
    // binding in the meantime.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, canvasTexture);
    // A sampler uniform takes the number of the texture unit, not the texture's name.
    glUniform1i(program->uniformIndex("u_canvasTexture"), 2);
    glUniform2f(program->uniformIndex("u_canvasTextureResolution"), float(canvasImage->width),
                float(canvasImage->height));
    glUniform1f(program->uniformIndex("u_canvasTextureScale"), canvasTextureScale);
    // Looked up once here, because the value is set again for each sprite.
    useTextureLocation = program->uniformIndex("u_useTexture");
    glActiveTexture(GL_TEXTURE4); // the sheet's unit, which the per-sprite draws bind into
}

void SpriteRendererTextured::applySpriteTextureStrength(const Sprite& sprite)
{
    if (useTextureLocation >= 0)
        glUniform1f(useTextureLocation, sprite.textureStrength());
}

// With false the texture stays for the next render. Zeroing the name after deletion makes the next
// prepareTextures upload again and a second release harmless.
void SpriteRendererTextured::releaseTextures(bool release)
{
    if (release && canvasTexture != 0)
    {
        glDeleteTextures(1, &canvasTexture);
        canvasTexture = 0;
    }
}

// ---- Relief renderer -------------------------------------------------------------------------

SpriteRendererVBOTextured_Depth::SpriteRendererVBOTextured_Depth(SpriteSheet* spriteSheet,
                                                                 const SxImageAlphaByte* canvas, float canvasScale,
                                                                 float azimuth, float elevation, float relief,
                                                                 uint32_t colour)
    : SpriteRendererVBOTextured(spriteSheet, canvas, canvasScale), lightAzimuth(azimuth), lightElevation(elevation),
      reliefScale(relief), lightColour(colour)
{
}

juce::String SpriteRendererVBOTextured_Depth::fragmentShaderSource() const
{
    return kSpriteRendererVBOTexturedDepthFragmentShaderString;
}

// A missing canvas is logged but does not stop the setup; the light uniforms are still set.
void SpriteRendererVBOTextured_Depth::prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants)
{
    if (canvasImage == nullptr)
        logGPUFailure("relief sprite renderer: no canvas image; the relief text reads the canvas");
    SpriteRendererVBOTextured::prepareTextures(target, create, quadrants);
    // A relief scale of 1 gives depth 0.4 and so a normalizedHeight of 25; a scale of 2 halves
    // that to 12.5.
    setLightUniforms(*program, reliefScale * 0.4f, lightAzimuth, lightElevation, lightColour);
}

// ---- The original photo under the strokes ------------------------------------------------------

void SpriteOriginalImageTextures::prepare(GLProgram& program, const SxImageRgbaBytes* original,
                                          const SxImageRgbaBytes& target, const std::vector<SpriteTile>& tiles,
                                          bool create, bool quadrants)
{
    if (original == nullptr)
        return;
    if (create)
    {
        // Deletes the earlier textures before the size check, so that after a mismatch the list is
        // empty and bind does nothing, rather than showing a stale photo.
        release();
        if (original->width != target.width || original->height != target.height)
        {
            logGPUFailure("sprite renderer: the original image is " + juce::String(original->width) + " x " +
                          juce::String(original->height) + ", the target " + juce::String(target.width) + " x " +
                          juce::String(target.height) + "; no original is bound");
            return;
        }
        // One piece per framebuffer tile: the whole image in one framebuffer,
        // the quadrants (or a finer grid) otherwise.
        pieces = quadrants ? tiles : std::vector<SpriteTile>{SpriteTile{0, 0, target.width, target.height}};
        // Runs parallel to pieces: index i in both means the same tile, and bind relies on that.
        textures.assign(pieces.size(), 0);
        glActiveTexture(GL_TEXTURE0 + kOriginalImageUnit);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            const SpriteTile& p = pieces[i];
            glGenTextures(1, &textures[i]);
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            setClampedTextureSampling(GL_LINEAR);
            // The whole image can go up straight from its own pixels, without the copy a tile
            // needs. Unlike the canvas, its bytes are not swapped here, so GL reads them as R, G,
            // B, A just as they stand.
            if (!quadrants)
            {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             original->pixels);
                continue;
            }
            auto piece = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(p.width, p.height));
            // The box's right and bottom are inclusive, hence the - 1: a tile at x 512 with width
            // 512 covers columns 512 to 1023.
            blitFrom(*piece, *original,
                     PixelBox(float(p.x), float(p.y), float(p.x + p.width - 1), float(p.y + p.height - 1)),
                     juce::Point<float>(0.0f, 0.0f));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, piece->pixels);
        }
        checkGLError("original image upload");
    }
    // One framebuffer has a single piece, bound here for the whole render. The literal true gets
    // past bind's own test, which ignores calls made without quadrants.
    if (!quadrants)
        bind(program, original, 0, true);
}

// Called per tile when rendering in quadrants. Without them it returns at once and leaves the
// binding made by prepare in place; a tile number out of range or without a texture also changes
// nothing.
void SpriteOriginalImageTextures::bind(GLProgram& program, const SxImageRgbaBytes* original, int tile, bool quadrants)
{
    if (original == nullptr || !quadrants || tile < 0 || size_t(tile) >= textures.size() || textures[size_t(tile)] == 0)
        return;
    glActiveTexture(GL_TEXTURE0 + kOriginalImageUnit);
    glUniform1i(program.uniformIndex("u_origImage"), kOriginalImageUnit);
    glBindTexture(GL_TEXTURE_2D, textures[size_t(tile)]);
    // This is the size of the bound piece, not of the whole photo, so it changes when tiles differ
    // in size.
    glUniform2f(program.uniformIndex("u_origImageTextureResolution"), float(pieces[size_t(tile)].width),
                float(pieces[size_t(tile)].height));
}

// Emptying both lists keeps them in step and makes later bind calls return early until prepare
// uploads again.
void SpriteOriginalImageTextures::release()
{
    for (GLuint& t : textures)
        if (t != 0)
            glDeleteTextures(1, &t);
    textures.clear();
    pieces.clear();
}

// ---- Spill renderer --------------------------------------------------------------------------

SpriteRendererVBOTextured_Spill::SpriteRendererVBOTextured_Spill(SpriteSheet* spriteSheet,
                                                                 const SxImageAlphaByte* canvas, float canvasScale,
                                                                 const SxImageRgbaBytes* original, float spillAmount,
                                                                 float azimuth, float elevation, float relief,
                                                                 uint32_t colour)
    : SpriteRendererVBOTextured(spriteSheet, canvas, canvasScale), originalImage(original), spill(spillAmount),
      lightAzimuth(azimuth), lightElevation(elevation), reliefScale(relief), lightColour(colour)
{
}

// The photo's textures are plain GL names that no destructor deletes, so releaseTextures(true) has
// to run first, with the context current.
SpriteRendererVBOTextured_Spill::~SpriteRendererVBOTextured_Spill() = default;

juce::String SpriteRendererVBOTextured_Spill::fragmentShaderSource() const
{
    // The spill text is chosen just when there is a canvas; otherwise the plain batched text is
    // used and the renderer still works.
    return canvasImage != nullptr ? spillFragmentShaderSource() : kSpriteRendererVBOTexturedFragmentShaderString;
}

void SpriteRendererVBOTextured_Spill::prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants)
{
    SpriteRendererVBOTextured::prepareTextures(target, create, quadrants);
    // Relief grows with the longer side, but more slowly. At 1500 pixels the bracket is (1 + 2) /
    // 3 = 1, at 6000 it is (4 + 2) / 3 = 2, so four times the size doubles the depth.
    const float depth = ((float(std::max(target.width, target.height)) / 1500.0f + 2.0f) / 3.0f) * reliefScale * 0.4f;
    setLightUniforms(*program, depth, lightAzimuth, lightElevation, lightColour);
    // The photo is cut along currentTiles(), so the quadrant number later given to
    // bindOriginalImage must count in that same order.
    originalTextures.prepare(*program, originalImage, target, currentTiles(), create, quadrants);
    glUniform1f(program->uniformIndex("u_spill"), spill);
}

void SpriteRendererVBOTextured_Spill::releaseTextures(bool release)
{
    SpriteRendererVBOTextured::releaseTextures(release);
    if (release)
        originalTextures.release();
}

// The target is not needed, since prepare already stored each piece's size.
void SpriteRendererVBOTextured_Spill::bindOriginalImage(const SxImageRgbaBytes&, int quadrant, bool quadrants)
{
    originalTextures.bind(*program, originalImage, quadrant, quadrants);
}

// ---- Charcoal renderer -----------------------------------------------------------------------

SpriteRendererCharcoal::SpriteRendererCharcoal(SpriteSheet* spriteSheet, const SxImageAlphaByte* canvas,
                                               float canvasScale, std::array<float, 2> offset,
                                               const SxImageRgbaBytes* original, float spillAmount)
    : SpriteRendererVBOTextured(spriteSheet, canvas, canvasScale), canvasOffset(offset), originalImage(original),
      spill(spillAmount)
{
}

// As with the spill renderer, the photo's textures are freed by releaseTextures(true), not here.
SpriteRendererCharcoal::~SpriteRendererCharcoal() = default;

juce::String SpriteRendererCharcoal::vertexShaderSource() const
{
    return kSpriteRendererCharcoalVertexShaderString;
}

juce::String SpriteRendererCharcoal::fragmentShaderSource() const
{
    return kSpriteRendererCharcoalFragmentShaderString;
}

// The base class prepares first, then the page offset and the photo are added. A missing canvas is
// logged and the setup goes on.
void SpriteRendererCharcoal::prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants)
{
    if (canvasImage == nullptr)
        logGPUFailure("charcoal sprite renderer: no canvas image; the charcoal text reads the canvas");
    SpriteRendererVBOTextured::prepareTextures(target, create, quadrants);
    glUniform2f(program->uniformIndex("canvasOffset"), canvasOffset[0], canvasOffset[1]);
    originalTextures.prepare(*program, originalImage, target, currentTiles(), create, quadrants);
    glUniform1f(program->uniformIndex("u_spill"), spill);
}

// Passes the flag to the base class first, then drops the photo's pieces under the same condition,
// so both keep or lose their textures together.
void SpriteRendererCharcoal::releaseTextures(bool release)
{
    SpriteRendererVBOTextured::releaseTextures(release);
    if (release)
        originalTextures.release();
}

void SpriteRendererCharcoal::bindOriginalImage(const SxImageRgbaBytes&, int quadrant, bool quadrants)
{
    originalTextures.bind(*program, originalImage, quadrant, quadrants);
}

// ---- Colour brush renderer -------------------------------------------------------------------

SpriteRendererColorBrush::SpriteRendererColorBrush(SpriteSheet* spriteSheet, float sepia,
                                                   const SxImageAlphaByte* canvas, float canvasScale)
    : SpriteRendererVBOTextured(spriteSheet, canvas, canvasScale), sepiaStrength(sepia)
{
}

// Tests canvasImage just as fragmentShaderSource does, so that both shaders come from the same
// pair. Change the two conditions together, or the stages may no longer match.
juce::String SpriteRendererColorBrush::vertexShaderSource() const
{
    return canvasImage != nullptr ? kSpriteRendererColorBrushCanvasVertexShaderString
                                  : kSpriteRendererColorBrushVertexShaderString;
}

juce::String SpriteRendererColorBrush::fragmentShaderSource() const
{
    return canvasImage != nullptr ? kSpriteRendererColorBrushCanvasFragmentShaderString
                                  : kSpriteRendererColorBrushFragmentShaderString;
}

void SpriteRendererColorBrush::prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants)
{
    SpriteRendererVBOTextured::prepareTextures(target, create, quadrants);
    // Passed on as given, without clamping to the range 0 to 1.
    glUniform1f(program->uniformIndex("sepiaStrength"), sepiaStrength);
}
