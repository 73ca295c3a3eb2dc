/*
 * Turns raw bytes into a string the framework can decode without running past the end, and tests C
 * strings against the same rules. Both public functions step over bytes below 0x80 themselves and
 * hand any other to decodeOne, whose returned length moves them on. A length of 0 marks a
 * malformed sequence: fromBytes replaces it and continues, isWellFormed stops.
 */
#include "imaging/Utf8Text.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Utf8Text
{
namespace
{
bool isContinuation(uint8_t byte)
{
    return (byte & 0xc0) == 0x80;
}

// Decodes one well-formed sequence at bytes[i] (RFC 3629: no overlong forms,
// no surrogates, nothing beyond U+10FFFF); returns its length, or 0.
size_t decodeOne(const uint8_t* bytes, size_t size, size_t i, juce::juce_wchar& point)
{
    const uint8_t lead = bytes[i];
    size_t length = 0;
    uint32_t value = 0;
    uint32_t minimum = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards would pass U+10FFFF, so
    // they return 0, as a stray continuation byte does.
    if (lead >= 0xc2 && lead <= 0xdf)
    {
        length = 2;
        value = lead & 0x1fu;
        minimum = 0x80;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        value = lead & 0x0fu;
        minimum = 0x800;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    }
    else
        return 0;
    // Callers pass i < size, so the subtraction cannot wrap; a sequence cut off by the end is
    // refused before its missing bytes are read.
    if (size - i < length)
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if (!isContinuation(bytes[i + k]))
            return 0;
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (bytes[i + k] & 0x3fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    point = juce::juce_wchar(value);
    return length;
}
} // namespace

juce::String fromBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size == 0)
        return {};

    // Plain ASCII (the usual case, and every stored image text) needs no work.
    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i)
        ascii = bytes[i] < 0x80;
    if (ascii)
        return juce::String(juce::CharPointer_UTF8(reinterpret_cast<const char*>(bytes)),
                            juce::CharPointer_UTF8(reinterpret_cast<const char*>(bytes + size)));

    std::vector<juce::juce_wchar> points;
    points.reserve(size + 1);
    for (size_t i = 0; i < size;)
    {
        if (bytes[i] < 0x80)
        {
            points.push_back(juce::juce_wchar(bytes[i]));
            ++i;
            continue;
        }
        juce::juce_wchar point = 0;
        const size_t length = decodeOne(bytes, size, i, point);
        if (length == 0)
        {
            points.push_back(juce::juce_wchar(0xfffd));
            // Skipping a single byte lets a valid character after a broken sequence survive: E2 82
            // 41 becomes two U+FFFD and then 'A'.
            ++i;
        }
        else
        {
            points.push_back(point);
            i += length;
        }
    }
    // The UTF-32 pointer carries no length, so the string is read up to this zero.
    points.push_back(0);
    return juce::String(juce::CharPointer_UTF32(points.data()));
}

bool isWellFormed(const char* text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const size_t size = std::strlen(text);
    for (size_t i = 0; i < size;)
    {
        juce::juce_wchar point = 0;
        // decodeOne returns 0 for ASCII, so those bytes must be counted here.
        const size_t length = bytes[i] < 0x80 ? 1 : decodeOne(bytes, size, i, point);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
} // namespace Utf8Text
