/*
 * Assembles the shader strings of the sprite and brush renderers from generated character arrays.
 * Most fragment strings are finished during static initialisation by join, which puts the preludes
 * ahead of the body. The spill shader is the exception: its body stays enciphered in a constant,
 * and spillFragmentShaderSource builds the usable text on request.
 */
#include "gpu/SpriteShaderTexts.h"

#include "ShaderSources.h"
#include "imaging/Base64Cipher.h"

namespace
{
// The pieces are the generated character arrays, never the String constants
// of another file, whose initialisation order is not defined.
juce::String join(std::initializer_list<const char*> pieces)
{
    // Nothing is put between pieces, not even a newline. A piece that ended in a line comment or a
    // preprocessor line would therefore swallow the start of the next one.
    juce::String text;
    for (const char* piece : pieces)
        text += piece;
    return text;
}

using namespace ShaderSource;
} // namespace

const juce::String kPremultiplyFragmentShaderString = join({swizzlePrelude, premultiplyFragment});
const juce::String kUnpremultiplyFragmentShaderString = join({swizzlePrelude, unpremultiplyFragment});
const juce::String kSwizzleOutFragmentShaderString = join({swizzlePrelude, swizzleOutFragment});

const juce::String kSpriteRendererVertexShaderString(spriteRendererVertex);
const juce::String kSpriteRendererVBOTexturedVertexShaderString(spriteRendererVBOTexturedVertex);
const juce::String kSpriteRendererVBOTexturedCanvasVertexShaderString(spriteRendererVBOTexturedCanvasVertex);
const juce::String kSpriteRendererCharcoalVertexShaderString(spriteRendererCharcoalVertex);
// A reference to the batched text, not a copy, so a change to that shader also changes the colour
// brush.
const juce::String& kSpriteRendererColorBrushVertexShaderString = kSpriteRendererVBOTexturedVertexShaderString;
const juce::String& kSpriteRendererColorBrushCanvasVertexShaderString =
    kSpriteRendererVBOTexturedCanvasVertexShaderString;

const juce::String kSpriteRendererFragmentShaderString = join({swizzlePrelude, spriteRendererFragment});
const juce::String kBrushRendererSrcCopyFragmentShaderString = join({swizzlePrelude, brushRendererSrcCopyFragment});
// GLSL needs a function declared before it is used, so the body comes after its preludes.
const juce::String kSpriteRendererTexturedFragmentShaderString =
    join({contrastPrelude, swizzlePrelude, spriteRendererTexturedFragment});
const juce::String kSpriteRendererVBOTexturedFragmentShaderString =
    join({contrastPrelude, swizzlePrelude, spriteRendererVBOTexturedFragment});
const juce::String kSpriteRendererVBOTexturedCanvasFragmentShaderString =
    join({contrastPrelude, swizzlePrelude, spriteRendererVBOTexturedCanvasFragment});
const juce::String kSpriteRendererVBOTexturedDepthFragmentShaderString =
    join({contrastPrelude, swizzlePrelude, spriteRendererVBOTexturedDepthFragment});
const juce::String kSpriteRendererCharcoalFragmentShaderString =
    join({contrastPrelude, swizzlePrelude, spriteRendererCharcoalFragment});
const juce::String kSpriteRendererColorBrushFragmentShaderString =
    join({blendPrelude, contrastPrelude, swizzlePrelude, spriteRendererColorBrushFragment});
const juce::String kSpriteRendererColorBrushCanvasFragmentShaderString =
    join({blendPrelude, contrastPrelude, swizzlePrelude, spriteRendererColorBrushCanvasFragment});

// Still enciphered and without preludes, so it cannot be compiled as it stands.
const juce::String
    kSpriteRendererVBOTexturedSpillFragmentShaderString(ShaderSource::spriteRendererVBOTexturedSpillFragment);

juce::String spillFragmentShaderSource()
{
    // Only the body goes through decipherText; the preludes are plain text and are joined in front
    // afterwards. Each call deciphers again, as nothing is cached. The constant must already be
    // constructed, so a static initialiser in another file must not call this.
    return join({ShaderSource::contrastPrelude, ShaderSource::swizzlePrelude}) +
           decipherText(shaderCipherKey(), kSpriteRendererVBOTexturedSpillFragmentShaderString);
}
