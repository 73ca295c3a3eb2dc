#include "imaging/MemoryBlockText.h"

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
int digitValue(juce::juce_wchar c)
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
    const int dot = text.indexOfChar('.');
    if (dot < 0)
        return false;

    // The count: optional blanks, then decimal digits only.
    const juce::String countText = text.substring(0, dot).trim();
    if (countText.isEmpty() || !countText.containsOnly("0123456789"))
        return false;
    uint64_t count = 0;
    for (auto p = countText.getCharPointer(); !p.isEmpty(); ++p)
    {
        count = count * 10 + uint64_t(*p - '0');
        if (count > (uint64_t(1) << 40))
            return false;
    }

    size_t digits = 0;
    for (auto p = text.getCharPointer() + dot + 1; !p.isEmpty(); ++p)
        if (digitValue(*p) >= 0)
            ++digits;
    const size_t size = size_t(std::min<uint64_t>(count, uint64_t(digits) * 6 / 8));
    if (size == 0)
        return true;

    block.setSize(size, true);
    auto* bytes = static_cast<uint8_t*>(block.getData());
    size_t bit = 0;
    const size_t totalBits = size * 8;
    for (auto p = text.getCharPointer() + dot + 1; !p.isEmpty() && bit < totalBits; ++p)
    {
        const int value = digitValue(*p);
        if (value < 0)
            continue;
        for (int i = 0; i < 6 && bit < totalBits; ++i, ++bit)
            if ((value >> i) & 1)
                bytes[bit >> 3] |= uint8_t(1u << (bit & 7));
    }
    return true;
}
} // namespace MemoryBlockText
