/*
 * Renders small sprites with the shader text constants on a real GL context and compares single
 * pixels with values worked out by hand. drawSprite builds a program, lays out textures and
 * default inputs, lets the caller override them, and hands back the centre texel for expectBytes
 * to check. Other tests compile and link a table of vertex and fragment pairs, check how the
 * composed texts begin, and send an image through the premultiply and unpremultiply texts and
 * back. drawSprite needs a current GL context, so its caller opens a ScopedSharedGLContext first.
 */
#include "GpuTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/Mat4.h"
#include "gpu/ShaderTexts.h"
#include "gpu/SpriteShaderTexts.h"

#include <cmath>
#include <functional>

namespace
{
// The order matters: drawSprite feeds the quad to attribute 0 and constants to attributes 1 to 9.
// So a_position has to stay first, and a longer list needs a larger loop bound there.
const char* const spriteAttributes[] = {"a_position", "a_tex_coords", "a_pivot", "a_translation", "a_orientation",
                                        "a_options",  "a_texcoord",   "a_color", "a_opacity",     "a_TextureStrength"};

// Draws one sprite over a 4 x 4 framebuffer with identity matrices and reads
// the centre texel back as bytes R, G, B, A. The brush texture (unit 4) is one
// texel, so every sample of it is the same; attributes other than the
// position take constant values, set by setUp with the uniforms.
std::array<int, 4> drawSprite(const juce::String& vertex, const juce::String& fragment, const uint8_t brush[4],
                              const std::function<void(GLProgram&)>& setUp)
{
    GLProgram program(vertex, fragment);
    // GL applies attribute bindings when a program is linked, so the names go in before link().
    for (const char* name : spriteAttributes)
        program.addAttribute(name);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so don't compile
    // in a function that returns an array.
    EXPECT_TRUE(program.link());

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLuint target = makeNearestTexture(GL_TEXTURE0, 4, 4, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 4, 4);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    const GLuint brushTexture = makeNearestTexture(GL_TEXTURE4, 1, 1, brush);
    const uint8_t grey[4] = {128, 128, 128, 255};
    const GLuint canvasTexture = makeNearestTexture(GL_TEXTURE2, 1, 1, grey);
    const GLuint photoTexture = makeNearestTexture(GL_TEXTURE5, 1, 1, grey);

    // glUniform calls write to the program in use, so this has to come before them and before
    // setUp.
    program.use();
    Mat4 identity;
    mat4Identity(&identity);
    glUniformMatrix4fv(program.uniformIndex("u_projection_mat"), 1, GL_FALSE, identity.m);
    glUniformMatrix4fv(program.uniformIndex("u_model_mat"), 1, GL_FALSE, identity.m);
    // Samplers take the number of the texture unit, not its enum: 4 matches GL_TEXTURE4 above, and
    // 2 and 5 the canvas and photo textures.
    glUniform1i(program.uniformIndex("u_texture"), 4);
    glUniform1i(program.uniformIndex("u_canvasTexture"), 2);
    glUniform1i(program.uniformIndex("u_origImage"), 5);
    glUniform2f(program.uniformIndex("u_resolution"), 4.0f, 4.0f);
    glUniform2f(program.uniformIndex("u_brush_tex_resolution"), 1.0f, 1.0f);
    glUniform2f(program.uniformIndex("u_canvasTextureResolution"), 1.0f, 1.0f);
    glUniform1f(program.uniformIndex("u_canvasTextureScale"), 1.0f);
    // Constant attribute values belong to the context in GL, not to the program. Resetting 1 to 9
    // here stops an a_color or a_opacity set for one draw from reaching the next.
    for (int i = 1; i < 10; ++i)
        glVertexAttrib4f(GLuint(i), 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib2f(GLuint(program.attributeIndex("a_tex_coords")), 0.5f, 0.5f);
    glVertexAttrib2f(GLuint(program.attributeIndex("a_texcoord")), 0.5f, 0.5f);
    // Runs after the defaults, so what the caller sets replaces them.
    setUp(program);

    const GLfloat quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no array buffer bound, glVertexAttribPointer takes quad as an address in client memory.
    // GL reads it at the draw call, so quad must still be alive then.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);

    uint8_t pixels[4 * 4 * 4] = {};
    glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    EXPECT_TRUE(checkGLError("sprite draw"));
    // Row 2, column 2 of the 4 x 4 block, four bytes to a texel: offset (2 x 4 + 2) x 4 = 40.
    const uint8_t* centre = pixels + (2 * 4 + 2) * 4;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint textures[4] = {target, brushTexture, canvasTexture, photoTexture};
    glDeleteTextures(4, textures);
    glDeleteFramebuffers(1, &framebuffer);
    return {centre[0], centre[1], centre[2], centre[3]};
}

// Allows one level per channel, since a byte of 128 is 0.50196 and not exactly 0.5, and the result
// is rounded again on its way into the framebuffer.
void expectBytes(const std::array<int, 4>& actual, std::array<int, 4> expected, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[size_t(c)], expected[size_t(c)], 1) << what << " channel " << c;
}
} // namespace

using SpriteShaderTexts = GpuTest;

TEST_F(SpriteShaderTexts, EveryPairCompilesAndLinks)
{
    // Kept in a local because Pair holds references: the table entry has to stay valid through the
    // loop below.
    const juce::String spill = spillFragmentShaderSource();
    struct Pair
    {
        const juce::String& vertex;
        const juce::String& fragment;
    };
    const Pair pairs[] = {
        {kGPUImageDefaultVertexShaderString, kPremultiplyFragmentShaderString},
        {kGPUImageDefaultVertexShaderString, kUnpremultiplyFragmentShaderString},
        {kGPUImageDefaultVertexShaderString, kSwizzleOutFragmentShaderString},
        {kSpriteRendererVertexShaderString, kSpriteRendererFragmentShaderString},
        {kSpriteRendererVertexShaderString, kBrushRendererSrcCopyFragmentShaderString},
        {kSpriteRendererVertexShaderString, kSpriteRendererTexturedFragmentShaderString},
        {kSpriteRendererVBOTexturedVertexShaderString, kSpriteRendererVBOTexturedFragmentShaderString},
        {kSpriteRendererVBOTexturedCanvasVertexShaderString, kSpriteRendererVBOTexturedCanvasFragmentShaderString},
        {kSpriteRendererVBOTexturedCanvasVertexShaderString, kSpriteRendererVBOTexturedDepthFragmentShaderString},
        {kSpriteRendererVBOTexturedCanvasVertexShaderString, spill},
        {kSpriteRendererCharcoalVertexShaderString, kSpriteRendererCharcoalFragmentShaderString},
        {kSpriteRendererColorBrushVertexShaderString, kSpriteRendererColorBrushFragmentShaderString},
        {kSpriteRendererColorBrushCanvasVertexShaderString, kSpriteRendererColorBrushCanvasFragmentShaderString},
    };
    ScopedSharedGLContext scope;
    ASSERT_TRUE(scope.isActive());
    int index = 0;
    for (const auto& pair : pairs)
    {
        GLProgram program(pair.vertex, pair.fragment);
        for (const char* name : spriteAttributes)
            program.addAttribute(name);
        EXPECT_TRUE(program.compiledCleanly() && program.link())
            << "pair " << index << "\n"
            << program.fragmentShaderLog() << program.vertexShaderLog() << program.programLog();
        ++index;
    }
}

TEST_F(SpriteShaderTexts, ComposedTextsAreTheirPiecesInOrder)
{
    // startsWith fixes the order of the preludes and that nothing stands between them and the
    // body; the rest of the text is left open.
    EXPECT_TRUE(kSpriteRendererColorBrushFragmentShaderString.startsWith(blendPrelude + contrastPrelude +
                                                                         swizzlePrelude + "precision highp float;"));
    EXPECT_TRUE(
        kSpriteRendererVBOTexturedDepthFragmentShaderString.startsWith(contrastPrelude + swizzlePrelude + "precision"));
    EXPECT_TRUE(kPremultiplyFragmentShaderString.startsWith(swizzlePrelude + "varying"));
    // Stored enciphered: no GLSL in the constant, GLSL once deciphered.
    EXPECT_FALSE(kSpriteRendererVBOTexturedSpillFragmentShaderString.contains("precision"));
    EXPECT_TRUE(spillFragmentShaderSource().startsWith(contrastPrelude + swizzlePrelude + "precision highp float;"));
}

TEST_F(SpriteShaderTexts, BaseRuleRelief)
{
    ScopedSharedGLContext scope;
    ASSERT_TRUE(scope.isActive());
    // Brush texel with r = a = 0.5 (bytes as sampled: r, g, b, a).
    const uint8_t brush[4] = {128, 0, 0, 128};

    // Grey-scale off: the brush's own grey, premultiplied, times the opacity.
    auto plain = [&](GLProgram& program)
    {
        glUniform1i(program.uniformIndex("u_do_use_grey_scale"), 0);
        glUniform1f(program.uniformIndex("u_opacity"), 1.0f);
    };
    // Red and alpha are both 128 / 255, so each colour channel is 0.502 x 0.502 x 255 = 64, while
    // alpha stays at 128 with an opacity of 1.
    expectBytes(drawSprite(kSpriteRendererVertexShaderString, kSpriteRendererFragmentShaderString, brush, plain),
                {64, 64, 64, 128}, "brush grey");

    // Grey-scale on: the dab colour with its alpha through the brush.
    auto coloured = [&](GLProgram& program)
    {
        glUniform1i(program.uniformIndex("u_do_use_grey_scale"), 1);
        glUniform1f(program.uniformIndex("u_opacity"), 0.5f);
        glUniform4f(program.uniformIndex("u_color"), 0.2f, 0.4f, 0.6f, 1.0f);
    };
    // The colour bytes are 0.2, 0.4 and 0.6 of 255 and aren't scaled by alpha. Alpha is 1.0 x
    // 0.502 x 0.5 x 255 = 64.
    expectBytes(drawSprite(kSpriteRendererVertexShaderString, kSpriteRendererFragmentShaderString, brush, coloured),
                {51, 102, 153, 64}, "dab colour");

    // A flat brush under the relief light changes nothing; with no texture
    // strength the canvas changes nothing either. The spill text agrees while
    // its spill is 0.
    auto lit = [&](GLProgram& program)
    {
        glUniform1i(program.uniformIndex("u_do_use_grey_scale"), 1);
        glVertexAttrib4f(GLuint(program.attributeIndex("a_color")), 0.2f, 0.4f, 0.6f, 1.0f);
        glVertexAttrib1f(GLuint(program.attributeIndex("a_opacity")), 0.5f);
        // The same vector that SxLight::fromDegrees(-45, 55) gives in SxLightTest.cpp.
        glUniform3f(program.uniformIndex("lightNormal"), -0.686843f, -0.686843f, 0.237686f);
        glUniform4f(program.uniformIndex("lightColor"), 1.0f, 1.0f, 1.0f, 1.0f);
        glUniform1f(program.uniformIndex("normalizedHeight"), 25.0f);
        glUniform1f(program.uniformIndex("lightAdjuster"), 1.0f);
        glUniform1f(program.uniformIndex("shadowAdjuster"), 1.0f);
        glUniform1f(program.uniformIndex("u_spill"), 0.0f);
    };
    expectBytes(drawSprite(kSpriteRendererVBOTexturedCanvasVertexShaderString,
                           kSpriteRendererVBOTexturedDepthFragmentShaderString, brush, lit),
                {51, 102, 153, 64}, "flat relief");
    expectBytes(drawSprite(kSpriteRendererVBOTexturedCanvasVertexShaderString, spillFragmentShaderSource(), brush, lit),
                {51, 102, 153, 64}, "flat relief without spill");
}

TEST_F(SpriteShaderTexts, PremultiplyThenUnpremultiplyKeepsOpaquePixels)
{
    auto image = makeRandomImage(9, 7, 21);
    // Byte 0 of each pixel is alpha. At 255 the premultiply factor is 1, so nothing is lost to
    // rounding and the comparison below can ask for a difference of 0.
    for (size_t i = 0; i < image->byteCount(); i += 4)
        image->pixels[i] = 255;
    const auto premultiplied = applyFilterTiled(
        *image, [](const PixelBox&) { return makeFilterFromFragment(kPremultiplyFragmentShaderString); }, 2000);
    ASSERT_TRUE(premultiplied);
    const auto back = applyFilterTiled(
        *premultiplied, [](const PixelBox&) { return makeFilterFromFragment(kUnpremultiplyFragmentShaderString); },
        2000);
    ASSERT_TRUE(back);
    EXPECT_EQ(maxByteDifference(*back, *image), 0);
    // In between, the bytes are R, G, B, A.
    EXPECT_EQ(premultiplied->pixels[0], image->pixels[1]);
    EXPECT_EQ(premultiplied->pixels[3], 255);
}
