/*
 * Tests Base64 conversion and a cipher built on it, which combines text with a repeating key by
 * exclusive or and stores the result as Base64. Deciphering decodes the Base64 and applies the
 * same key again, so the tests check round trips as well as single bytes.
 */
#include "imaging/Base64Cipher.h"

#include <gtest/gtest.h>

#include <string>

TEST(Base64, DecodeStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct Case
    {
        std::string text;
        std::string bytes;
    };
    // A character carries six bits: "TQ" holds 12 and yields one byte, while "T" holds too few for
    // any. '=' ends the text too, so "TW=Fu" gives M and the rest is ignored.
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ", "M"},
        {"T", ""},
        {"", ""},
        {"TWFu TWFu", "Man"},
        {"TWFu\nTWFu", "Man"},
        {"TW=Fu", "M"},
        {std::string("+/+/", 4), std::string("\xfb\xff\xbf", 3)},
        {"TWFuTWE-TWFu", "ManMa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, EncodePadsTheLastGroup)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The last case passes its length, since the leading zero byte would otherwise end the string.
    // Its four bytes make one full group and one byte over, hence two '='.
    const Case cases[] = {
        {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {std::string("\0\xff\xfe\x01", 4), "AP/+AQ=="}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(base64Encode(reinterpret_cast<const uint8_t*>(c.bytes.data()), uint32_t(c.bytes.size())), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes);
    }
    EXPECT_EQ(std::string(base64Alphabet).size(), 64u);
}

TEST(ShaderCipher, KeyRepeatsOverTheText)
{
    const juce::String key = "abcdefghij";
    const juce::String text = "void main(){"; // 12 characters: 10 and 11 reuse key 0 and 1
    const juce::String enciphered = encipherText(key, text);
    const std::string bytes = base64Decode(enciphered.toStdString());
    ASSERT_EQ(bytes.size(), 12u);
    // Byte 0 is 'v' ^ 'a', and byte 10 is ')' ^ 'a' because the key starts again.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(uint8_t(bytes[size_t(i)]), uint8_t(text[i] ^ key[i % 10])) << i;
    EXPECT_EQ(decipherText(key, enciphered), text);

    EXPECT_EQ(encipherText(key, ""), "");
    EXPECT_EQ(decipherText(key, ""), "");
}

TEST(ShaderCipher, RoundTripsShaderTextWithTheBuildKey)
{
    const juce::String key = shaderCipherKey();
    // Comes first because an empty key has no character that could fail the alphabet check.
    ASSERT_TRUE(key.isNotEmpty());
    EXPECT_TRUE(key.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    const juce::String shader = "precision mediump float;\nvarying vec2 v_uv;\nuniform sampler2D u_texture;\n"
                                "void main()\n{\n    gl_FragColor = texture2D(u_texture, v_uv).gbar;\n}\n";
    const juce::String enciphered = encipherText(key, shader);
    EXPECT_FALSE(enciphered.contains("gl_FragColor"));
    EXPECT_EQ(decipherText(key, enciphered), shader);
}

TEST(ShaderCipher, ZeroBytesAreDropped)
{
    // A byte equal to the key character deciphers to 0 and is left out.
    const uint8_t bytes[] = {'k', 'x' ^ 'e', 'y'};
    // 'k' and 'y' cancel against the key, while ('x' ^ 'e') ^ 'e' restores x. Text without zero
    // characters loses nothing this way.
    EXPECT_EQ(decipherText("key", juce::String(base64Encode(bytes, 3))), "x");
}
