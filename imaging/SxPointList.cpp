/*
 * Scales a list of points between image sizes and stores it as text in a property set. Saving
 * packs the count, the points and an optional reference size into one block of bytes. Loading
 * tries the text as XML first and takes the block form only when no XML comes out of it, so both
 * forms can live under the same key. Both readers append to a list that the loader has just
 * emptied.
 */
#include "imaging/SxPointList.h"

#include "imaging/Geometry.h"
#include "imaging/MemoryBlockText.h"
#include "imaging/SxPropertySet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
float readFloatAt(const uint8_t* bytes)
{
    // Assembles the bits as an integer first, so the little-endian order holds on any machine and
    // no unaligned float is read.
    const uint32_t bits = juce::ByteOrder::littleEndianInt(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void readXmlForm(SxPointList& list, const juce::XmlElement& root)
{
    SxPropertySet nested;
    restoreFromPlistXml(nested, root);
    // A count of outside origin may claim any number: the list never holds
    // more points than the set holds pairs, so short text stays a short list.
    const int stored = nested.getAllProperties().size();
    const int count = std::min(nested.getIntValue("Count", 0), stored);
    for (int i = 0; i < count; ++i)
    {
        // Point 0 comes from "Item=0ValueX" and "Item=0ValueY"; a missing half becomes 0.
        const juce::String item = "Item=" + juce::String(i);
        list.points.emplace_back(nested.getFloatValue(item + "ValueX", 0.0f),
                                 nested.getFloatValue(item + "ValueY", 0.0f));
    }
}

void readBlockForm(SxPointList& list, const juce::String& text)
{
    juce::MemoryBlock block;
    MemoryBlockText::decode(text, block);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    const size_t size = block.getSize();
    if (size < 4)
        return;
    const int32_t claimed = int32_t(juce::ByteOrder::littleEndianInt(bytes));
    // Only the pairs the block holds: the count alone never sizes the list.
    const size_t held = (size - 4) / 8;
    // A claim of 3 in a 20-byte block meets held = 2 and gives two points. The sign is tested
    // first because a negative claim cast to size_t would be huge.
    const size_t count = claimed > 0 ? std::min(size_t(claimed), held) : 0;
    list.points.reserve(count);
    size_t offset = 4;
    for (size_t i = 0; i < count; ++i, offset += 8)
        list.points.emplace_back(readFloatAt(bytes + offset), readFloatAt(bytes + offset + 4));
    // offset cannot pass size here, so the subtraction does not wrap. One point in 20 bytes leaves
    // offset at 12 and 8 bytes for the reference size.
    if (size - offset >= 8)
    {
        list.referenceWidth = readFloatAt(bytes + offset);
        list.referenceHeight = readFloatAt(bytes + offset + 4);
    }
}
} // namespace

void SxPointList::rescale(const SxSize& newSize, const SxSize& oldSize, int fitMode)
{
    for (auto& p : points)
        rescalePointBetweenSizes(p, newSize, oldSize, fitMode);
    referenceWidth = newSize.width;
    referenceHeight = newSize.height;
}

void SxPointList::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    juce::MemoryOutputStream out;
    out.writeInt(int(points.size()));
    for (const auto& p : points)
    {
        out.writeFloat(p.x);
        out.writeFloat(p.y);
    }
    if (referenceWidth != 0.0f || referenceHeight != 0.0f)
    {
        out.writeFloat(referenceWidth);
        out.writeFloat(referenceHeight);
    }
    set.setStringValue(key, MemoryBlockText::encode(out.getData(), out.getDataSize()));
}

void SxPointList::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    points.clear();
    const juce::String text = set.getStringValue(key);
    if (const auto root = parsePlistText(text))
        readXmlForm(*this, *root);
    else if (text.isNotEmpty())
        readBlockForm(*this, text);
}
