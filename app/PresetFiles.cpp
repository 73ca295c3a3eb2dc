#include "app/PresetFiles.h"

#include "imaging/ImageFileWriter.h"
#include "imaging/PairStreamCheck.h"
#include "imaging/PresetFileHeader.h"
#include "imaging/PropertiesFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageSampling.h"

namespace
{
constexpr int thumbnailSide = kPresetThumbnailSide;
constexpr uint8_t thumbnailGrey = 127;

constexpr int maxPresetPairs = PropertiesFiles::maxEntries;
constexpr juce::int64 maxPresetKeyBytes = PropertiesFiles::maxKeyBytes;

// The pairs of a binary preset hold no more pairs than a preset may, nor more
// bytes of keys; a thumbnail follows them. A stream that is not whole is left
// to the reader to find.
constexpr PairStreamRules presetPairRules{maxPresetPairs, maxPresetKeyBytes, false};

// The same bounds for a property list, as restoreFromPlistXml reads it: the
// elements of its first child in pairs, the first of each the key.
bool propertyListWithinBounds(const juce::XmlElement& root)
{
    const juce::XmlElement* dict = root.getFirstChildElement();
    if (dict == nullptr)
        return true;
    int pairs = 0;
    juce::int64 keyBytes = 0;
    for (const juce::XmlElement* key = dict->getFirstChildElement(); key != nullptr;)
    {
        if (++pairs > maxPresetPairs)
            return false;
        keyBytes += juce::int64(key->getAllSubText().getNumBytesAsUTF8());
        if (keyBytes > maxPresetKeyBytes)
            return false;
        const juce::XmlElement* value = key->getNextElement();
        key = value != nullptr ? value->getNextElement() : nullptr;
    }
    return true;
}

// Every value that is a stored set (property-list text, as readNestedSet
// reads it) within the bounds.
bool storedSetsWithinBounds(SxPropertySet& set)
{
    for (const juce::String& value : set.getAllProperties().getAllValues())
        if (value.trimStart().startsWithChar('<'))
            if (const auto root = parsePlistText(value); root != nullptr && !propertyListWithinBounds(*root))
                return false;
    return true;
}
} // namespace

SxRef<SxImageRgbaBytes> makePresetThumbnail(const SxImageRgbaBytes* painting)
{
    SxRef<SxImageRgbaBytes> grey = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(thumbnailSide, thumbnailSide));
    fill(*grey, ColourWord::make(255, thumbnailGrey, thumbnailGrey, thumbnailGrey));
    if (painting == nullptr || painting->width <= 0 || painting->height <= 0)
        return grey;

    // The centred square of the painting, scaled to the thumbnail: a wide
    // painting shows its middle, a tall one likewise.
    const int side = std::min(painting->width, painting->height);
    const int x0 = (painting->width - side) / 2, y0 = (painting->height - side) / 2;
    SxRef<SxImageRgbaBytes> square = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(side, side));
    blitFrom(*square, *painting, PixelBox(float(x0), float(y0), float(x0 + side), float(y0 + side)), {0.0f, 0.0f});
    if (side != thumbnailSide)
        resizeInPlace(*square, thumbnailSide, thumbnailSide,
                      side > thumbnailSide ? ResampleMode::areaAverage : ResampleMode::bilinear);

    // Drawn onto black first, so that paint with some transparency keeps the
    // look it has on the dark view; fully transparent areas end up black too.
    SxRef<SxImageRgbaBytes> black = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(thumbnailSide, thumbnailSide));
    fill(*black, ColourWord::make(255, 0, 0, 0));
    compositeOver(*black, *square);
    compositeOver(*grey, *black);
    return grey;
}

bool encodePresetFile(const SxPropertySet& settings, const SxImageRgbaBytes& thumbnail, juce::MemoryBlock& file,
                      juce::String& reason)
{
    juce::MemoryOutputStream out(file, false);
    out.write("VER3", 4);
    out.writeInt(0);
    out.writeInt(0);
    settings.writeToStream(out);
    const juce::int64 thumbnailOffset = out.getPosition();
    ImageWriteOptions options;
    options.jpegQuality = 85;
    if (!encodeImage(thumbnail, ImageFileType::jpeg, out, options, &reason))
        return false;
    const juce::int64 thumbnailLength = out.getPosition() - thumbnailOffset;
    out.flush();
    file.setSize(size_t(out.getPosition()));
    if (thumbnailOffset > 0x7fffffff || thumbnailLength > 0x7fffffff)
    {
        reason = "The preset is too large.";
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(file.getData());
    const auto put = [bytes](size_t at, juce::int64 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    };
    put(4, thumbnailOffset);
    put(8, thumbnailLength);
    return true;
}

PresetReading readPresetFile(const juce::File& file, SxPropertySet& settings)
{
    SxPropertySet read;
    PresetReading reading = PresetReading::damaged;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return PresetReading::damaged;
    const PresetFileHeader header = readPresetFileHeader(in);
    if (header.isBinary())
    {
        if (!in.setPosition(header.settingsOffset))
            return PresetReading::damaged;
        if (checkPairStream(in, presetPairRules) == PairStreamCheck::pastBounds)
            return PresetReading::tooLarge;
        if (in.setPosition(header.settingsOffset))
            reading = read.readFromStream(in) ? PresetReading::whole : PresetReading::damaged;
    }
    else if (const std::unique_ptr<juce::XmlElement> xml = parsePlistText(file.loadFileAsString()))
    {
        if (!propertyListWithinBounds(*xml))
            return PresetReading::tooLarge;
        restoreFromPlistXml(read, *xml);
        reading = PresetReading::whole;
    }
    if (!storedSetsWithinBounds(read))
        return PresetReading::tooLarge;
    settings = read;
    return reading;
}

SxPropertySet readPresetSettings(const juce::File& file)
{
    SxPropertySet set;
    if (readPresetFile(file, set) == PresetReading::tooLarge)
        return {};
    return set;
}

bool isUsablePresetName(const juce::String& name)
{
    const juce::String trimmed = name.trim();
    if (trimmed.isEmpty() || trimmed == "." || trimmed == "..")
        return false;
    return !name.containsAnyOf("/\\") && !name.containsChar(0);
}
