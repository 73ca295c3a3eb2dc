/*
 * Scales a hand-tint stroke's extra data and converts it to and from a property set. Colours are
 * written as four integer keys per index, and the diameters as one binary block in text form that
 * begins with its own count. Saving and loading rely on the same key names and block layout, so a
 * change to one side has to be matched in the other. Loading replaces both lists instead of adding
 * to them.
 */
#include "addons/addons/SxHandTintStroke.h"

#include "imaging/MemoryBlockText.h"
#include "imaging/SxPropertySet.h"

#include <algorithm>
#include <cstring>

namespace
{
juce::String maskKey(size_t index, const char* channel)
{
    return "colorMaskColor" + juce::String(int(index)) + channel;
}

const char* const channels[] = {".red", ".green", ".blue", ".alpha"};

// The diameters of a block of exactly 4 + 4n bytes; false for any other block.
bool readDiameterBlock(const juce::String& text, std::vector<float>& out)
{
    juce::MemoryBlock block;
    if (!MemoryBlockText::decode(text, block) || block.getSize() < 4)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    const uint32_t count = juce::ByteOrder::littleEndianInt(bytes);
    // The division comes first so that a huge count cannot overflow the multiplication. A 12-byte
    // block has room for (12 - 4) / 4 = 2 floats: a count of 3 fails the first test, and a count
    // of 1 fails the second because 4 + 4 is not 12. Nothing has been appended to the output yet,
    // so a refusal leaves it untouched.
    if (count > (block.getSize() - 4) / 4 || block.getSize() != 4 + size_t(count) * 4)
        return false;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t bits = juce::ByteOrder::littleEndianInt(bytes + 4 + size_t(i) * 4);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        out.push_back(value);
    }
    return true;
}
} // namespace

void SxHandTintStroke::rescale(const SxSize& newSize, const SxSize& oldSize)
{
    SxStroke::rescale(newSize, oldSize);
    // Only the widths count: going from 1000 to 4000 wide turns a diameter of 12 into 48, whatever
    // the heights are. The old width must not be zero.
    for (float& d : diameters)
        d = newSize.width / oldSize.width * d;
}

void SxHandTintStroke::saveMoreKeys(SxPropertySet& nested) const
{
    nested.setIntValue("count", int(maskColours.size()));
    for (size_t i = 0; i < maskColours.size(); ++i)
    {
        const SxArgbColor& c = maskColours[i];
        const uint8_t values[] = {c.red, c.green, c.blue, c.alpha};
        for (int channel = 0; channel < 4; ++channel)
            nested.setIntValue(maskKey(i, channels[channel]), values[channel]);
    }
    nested.setFloatValue("hueVariance", hueVariance);

    juce::MemoryOutputStream block;
    block.writeInt(int(diameters.size()));
    for (float d : diameters)
        block.writeFloat(d);
    nested.setStringValue("brushDiameterList", MemoryBlockText::encode(block.getData(), block.getDataSize()));
}

void SxHandTintStroke::loadMoreKeys(const SxPropertySet& nested)
{
    hueVariance = nested.getFloatValue("hueVariance", 0.0f);
    const int count = nested.getIntValue("count", 0);

    // Each colour needs keys of its own, so the count alone never grows the list.
    maskColours.clear();
    // A negative count is raised to 0 before the conversion, since as a size_t it would become an
    // enormous limit.
    for (size_t i = 0; i < size_t(std::max(count, 0)); ++i)
    {
        bool present = false;
        for (const char* channel : channels)
            present = present || nested.containsKey(maskKey(i, channel));
        if (!present)
            break;
        // The constructor takes alpha first, unlike the order of the channel names. A colour with
        // only some of its keys is kept, with 0 for the missing channels.
        maskColours.emplace_back(
            uint8_t(nested.getIntValue(maskKey(i, ".alpha"), 0)), uint8_t(nested.getIntValue(maskKey(i, ".red"), 0)),
            uint8_t(nested.getIntValue(maskKey(i, ".green"), 0)), uint8_t(nested.getIntValue(maskKey(i, ".blue"), 0)));
    }

    diameters.clear();
    const juce::String list = nested.getStringValue("brushDiameterList");
    if (list.isNotEmpty() && readDiameterBlock(list, diameters))
        return;
    // This uses the line and the diameter of the stroke itself, so both have to be loaded before
    // this method runs.
    diameters.assign(mLine.points.size(), mDiameter);
}
