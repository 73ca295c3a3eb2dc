#pragma once

#include <juce_core/juce_core.h>

// The shader texts of the painting engine's sprite and brush renderers and of
// its framebuffer copies. They follow the conventions of ShaderTexts.h: one
// line each, pieces joined in the order blendPrelude, contrastPrelude,
// swizzlePrelude, body. Built during static initialisation: take them at run
// time, not from another static initialiser.
//
// Fragment texts write their colour unchanged (premultiplied R, G, B, A into a
// framebuffer); the brush texture is sampled as it was uploaded.

// ---- Framebuffer copies (with kGPUImageDefaultVertexShaderString) ----------
// Image bytes -> premultiplied R, G, B, A.
extern const juce::String kPremultiplyFragmentShaderString;
// Premultiplied R, G, B, A -> image bytes; a texel with alpha 0 gives 0.
extern const juce::String kUnpremultiplyFragmentShaderString;
// R, G, B, A -> image byte order, values untouched.
extern const juce::String kSwizzleOutFragmentShaderString;

// ---- Vertex texts -----------------------------------------------------------
// a_position through u_projection_mat * u_model_mat.
extern const juce::String kSpriteRendererVertexShaderString;
// Batched quads: translation, pivot and orientation per vertex.
extern const juce::String kSpriteRendererVBOTexturedVertexShaderString;
// The same, also passing the canvas texture strength and the translation (u_pos).
extern const juce::String kSpriteRendererVBOTexturedCanvasVertexShaderString;
// The batched text with the texture strength, without u_pos.
extern const juce::String kSpriteRendererCharcoalVertexShaderString;
// The colour brush uses the batched texts as they are.
extern const juce::String& kSpriteRendererColorBrushVertexShaderString;
extern const juce::String& kSpriteRendererColorBrushCanvasVertexShaderString;

// ---- Fragment texts -----------------------------------------------------------
extern const juce::String kSpriteRendererFragmentShaderString;
extern const juce::String kBrushRendererSrcCopyFragmentShaderString;
extern const juce::String kSpriteRendererTexturedFragmentShaderString;
extern const juce::String kSpriteRendererVBOTexturedFragmentShaderString;
extern const juce::String kSpriteRendererVBOTexturedCanvasFragmentShaderString;
extern const juce::String kSpriteRendererVBOTexturedDepthFragmentShaderString;
extern const juce::String kSpriteRendererCharcoalFragmentShaderString;
extern const juce::String kSpriteRendererColorBrushFragmentShaderString;
extern const juce::String kSpriteRendererColorBrushCanvasFragmentShaderString;

// Stored enciphered (base64 of the build's cipher). Its user deciphers it at
// set-up and puts contrastPrelude and swizzlePrelude in front: see
// spillFragmentShaderSource.
extern const juce::String kSpriteRendererVBOTexturedSpillFragmentShaderString;

// The spill renderer's complete fragment text: contrastPrelude, swizzlePrelude
// and the deciphered body.
juce::String spillFragmentShaderSource();
