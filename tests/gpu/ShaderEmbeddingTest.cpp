/*
 * Checks shader texts kept as C strings in two forms: a plain one that must compile as GLSL, and a
 * stored one that must decipher to the plain text and encipher back to the same string.
 */
#include "GpuTestSupport.h"

#include "ShaderFixtures.h"
#include "gpu/GLProgram.h"
#include "imaging/Base64Cipher.h"

using ShaderEmbedding = GpuTest;

TEST_F(ShaderEmbedding, FilesBecomeOneLineTextsThatCompile)
{
    // Comments go, line breaks become tabs, a directive keeps its line break.
    EXPECT_STREQ(ShaderFixture::layout, "#define LEVEL 0.5\nprecision mediump float;\tvarying vec2 textureCoordinate;\t"
                                        "void main()\t{\tgl_FragColor = vec4(LEVEL, textureCoordinate, 1.0);\t}");
    // Compiling needs a current GL context, so this comes before the program.
    ASSERT_TRUE(useSharedGLContext());
    GLProgram program(kGPUImageDefaultVertexShaderString, ShaderFixture::layout);
    EXPECT_TRUE(program.link());
}

TEST_F(ShaderEmbedding, StoredTextsAreEncipheredWithTheBuildKey)
{
    const juce::String stored(ShaderFixture::layoutStored);
    EXPECT_FALSE(stored.contains("gl_FragColor"));
    EXPECT_EQ(decipherText(shaderCipherKey(), stored), juce::String(ShaderFixture::layout));
    EXPECT_EQ(encipherText(shaderCipherKey(), ShaderFixture::layout), stored);
}
