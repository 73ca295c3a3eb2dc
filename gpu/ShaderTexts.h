#pragma once

#include <juce_core/juce_core.h>

// The general shader-text constants of the filter chain: the prelude texts
// that fix the pixel byte order and the shared vertex texts. Images are
// uploaded as their A, R, G, B bytes, so a texel holds A in .r, R in .g, G in
// .b and B in .a; fragment texts read real colour through swizzleIn and write
// through swizzleOut, and the bytes read back are again A, R, G, B.
//
// Texts are GLSL ES 1.00, one line each. Composed texts are their pieces joined
// with nothing between them, in the order blendPrelude, contrastPrelude,
// swizzlePrelude, body. They are built during static initialisation: take
// them at run time, not from another static initialiser.
//
// Each file gpu/shaders/<name>.glsl is compiled in as ShaderSource::<name>
// (generated header "ShaderSources.h"). A file named <name>.enc.glsl is
// stored enciphered with the build's key; its user deciphers it at each
// set-up with decipherText (shaderCipherKey(), ShaderSource::<name>).

extern const juce::String swizzlePrelude;
extern const juce::String contrastPrelude;
extern const juce::String blendPrelude;
extern const juce::String colorSpacePrelude;

// position -> gl_Position, inputTextureCoordinate.xy -> textureCoordinate; no
// precision statement. The vertex text of every filter set up from a fragment
// text alone.
extern const juce::String kGPUImageDefaultVertexShaderString;
// The same with highp precision statements and a vec2 texture coordinate.
extern const juce::String kGPUImageHighpVertexShaderString;
// The same with a lowp texture-coordinate varying.
extern const juce::String kGPUImageLowpVertexShaderString;

// A copy through swizzleIn and swizzleOut: the bytes come back unchanged.
extern const juce::String kGPUImageSwizzlePassthroughFragmentShaderString;
