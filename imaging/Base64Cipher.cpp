/*
 * Turns text into base64 and back, with a repeating-key XOR in between. Enciphering takes the text
 * character by character, XORs each with the key, keeps the low byte and encodes the bytes;
 * deciphering runs the same steps backwards, and both return an empty string for an empty key.
 * Only characters up to U+00FF survive the round trip, since one byte is stored for each.
 */
#include "imaging/Base64Cipher.h"

#include "imaging/BuildSettings.h"

#include <vector>

// A character's index is its 6-bit value, so this order must agree with alphabetValue: 'a' is 26
// and '0' is 52.
const char* const base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace
{
// The failure value is negative because 0 is a real value, that of 'A'. Padding '=' also gives -1,
// which is how it ends decoding.
int alphabetValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return 26 + (c - 'a');
    if (c >= '0' && c <= '9')
        return 52 + (c - '0');
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string base64Decode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    int group[4];
    int filled = 0;
    for (const char c : text)
    {
        const int value = alphabetValue(c);
        if (value < 0)
            break;
        group[filled++] = value;
        if (filled == 4)
        {
            // Four 6-bit values make three bytes: "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110,
            // or "Man".
            bytes.push_back(char(uint8_t(group[0] * 4 + group[1] / 16)));
            bytes.push_back(char(uint8_t((group[1] % 16) * 16 + group[2] / 4)));
            bytes.push_back(char(uint8_t((group[2] % 4) * 64 + group[3])));
            filled = 0;
        }
    }
    // A single left-over character holds only 6 bits, too few for a byte, so it is dropped.
    if (filled > 1)
    {
        // The unused places still hold values of the previous group and must be cleared.
        for (int i = filled; i < 4; ++i)
            group[i] = 0;
        const uint8_t tail[3] = {uint8_t(group[0] * 4 + group[1] / 16), uint8_t((group[1] % 16) * 16 + group[2] / 4),
                                 uint8_t((group[2] % 4) * 64 + group[3])};
        bytes.append(reinterpret_cast<const char*>(tail), size_t(filled - 1));
    }
    return bytes;
}

std::string base64Encode(const uint8_t* bytes, uint32_t count)
{
    std::string text;
    text.reserve((size_t(count) + 2) / 3 * 4);
    uint32_t i = 0;
    for (; i + 3 <= count; i += 3)
    {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text.push_back(base64Alphabet[(v >> 18) & 63]);
        text.push_back(base64Alphabet[(v >> 12) & 63]);
        text.push_back(base64Alphabet[(v >> 6) & 63]);
        text.push_back(base64Alphabet[v & 63]);
    }
    const uint32_t left = count - i;
    if (left > 0)
    {
        // The second byte is read only when it exists; with one byte left, bytes[i + 1] lies past
        // the end.
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (left == 2 ? uint32_t(bytes[i + 1]) << 8 : 0u);
        text.push_back(base64Alphabet[(v >> 18) & 63]);
        text.push_back(base64Alphabet[(v >> 12) & 63]);
        text.push_back(left == 2 ? base64Alphabet[(v >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

namespace
{
std::vector<juce::juce_wchar> codePoints(const juce::String& text)
{
    std::vector<juce::juce_wchar> points;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        points.push_back(*p);
    return points;
}
} // namespace

juce::String decipherText(juce::String key, juce::String text)
{
    const auto keyPoints = codePoints(key);
    if (keyPoints.empty())
        return {};
    const std::string bytes = base64Decode(text.toStdString());
    std::vector<juce::juce_wchar> plain;
    plain.reserve(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Only the low byte of the key character counts: 0x29 with 'A' (0x41) gives 0x68, 'h'.
        const auto c = uint8_t(uint8_t(bytes[i]) ^ uint8_t(keyPoints[i % keyPoints.size()]));
        if (c != 0)
            plain.push_back(juce::juce_wchar(c));
    }
    // The UTF-32 pointer carries no length, so the string is read up to this 0.
    plain.push_back(0);
    return juce::String(juce::CharPointer_UTF32(plain.data()));
}

juce::String encipherText(juce::String key, juce::String text)
{
    const auto keyPoints = codePoints(key);
    if (keyPoints.empty())
        return {};
    const auto textPoints = codePoints(text);
    std::string bytes;
    bytes.reserve(textPoints.size());
    for (size_t i = 0; i < textPoints.size(); ++i)
        bytes.push_back(char(uint8_t((uint32_t(textPoints[i]) ^ uint32_t(keyPoints[i % keyPoints.size()])) & 0xff)));
    return juce::String(base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
}

juce::String shaderCipherKey()
{
    return ZOV_SHADER_KEY_TEXT;
}
