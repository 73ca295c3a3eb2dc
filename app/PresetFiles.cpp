#include "app/PresetFiles.h"

#include "imaging/ImageFileWriter.h"
#include "imaging/PresetFileHeader.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageSampling.h"

namespace
{
constexpr int thumbnailSide = 400;
constexpr uint8_t thumbnailGrey = 127;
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

SxPropertySet readPresetSettings(const juce::File& file)
{
    SxPropertySet set;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return set;
    const PresetFileHeader header = readPresetFileHeader(in);
    if (header.isBinary())
    {
        if (in.setPosition(header.settingsOffset))
            set.readFromStream(in);
        return set;
    }
    if (std::unique_ptr<juce::XmlElement> xml = parsePlistText(file.loadFileAsString()))
        restoreFromPlistXml(set, *xml);
    return set;
}

bool isUsablePresetName(const juce::String& name)
{
    const juce::String trimmed = name.trim();
    if (trimmed.isEmpty() || trimmed == "." || trimmed == "..")
        return false;
    return !name.containsAnyOf("/\\") && !name.containsChar(0);
}
