#include "imaging/MemoryBlockText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace MemoryBlockText
{
juce::String encode(const void* data, size_t size)
{
    return juce::MemoryBlock(data, size).toBase64Encoding();
}

namespace
{
// Value of a character of the table ".", "A"-"Z", "a"-"z", "0"-"9", "+";
// -1 for any other character, which the framework skips.
int digitValue(char c)
{
    if (c == '.')
        return 0;
    if (c >= 'A' && c <= 'Z')
        return 1 + int(c - 'A');
    if (c >= 'a' && c <= 'z')
        return 27 + int(c - 'a');
    if (c >= '0' && c <= '9')
        return 53 + int(c - '0');
    if (c == '+')
        return 63;
    return -1;
}
} // namespace

bool decode(const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();
    // Work on the bytes: every character that matters is ASCII, and the bytes
    // of any other character are skipped like the character itself.
    const char* const bytes = text.toRawUTF8();
    const char* const dot = std::strchr(bytes, '.');
    if (dot == nullptr)
        return false;

    // The count: optional blanks, then decimal digits only.
    const char* p = bytes;
    while (p < dot && (*p == ' ' || *p == '\t'))
        ++p;
    if (p == dot)
        return false;
    uint64_t count = 0;
    for (; p < dot; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        count = count * 10 + uint64_t(*p - '0');
        if (count > (uint64_t(1) << 40))
            return false;
    }

    size_t digits = 0;
    for (p = dot + 1; *p != 0; ++p)
        if (digitValue(*p) >= 0)
            ++digits;
    const size_t size = size_t(std::min<uint64_t>(count, uint64_t(digits) * 6 / 8));
    if (size == 0)
        return true;

    block.setSize(size, true);
    auto* out = static_cast<uint8_t*>(block.getData());
    size_t bit = 0;
    const size_t totalBits = size * 8;
    for (p = dot + 1; *p != 0 && bit < totalBits; ++p)
    {
        const int value = digitValue(*p);
        if (value < 0)
            continue;
        for (int i = 0; i < 6 && bit < totalBits; ++i, ++bit)
            if ((value >> i) & 1)
                out[bit >> 3] |= uint8_t(1u << (bit & 7));
    }
    return true;
}
} // namespace MemoryBlockText
