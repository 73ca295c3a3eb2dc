/*
 * Classifies a preset by its first four bytes and, for the one form that can carry a thumbnail,
 * locates, reads and decodes that JPEG. The stream overloads do the work; the file overloads open
 * a stream and pass it on. Bytes go from header to memory block to decoder, and a failure on the
 * way ends in an empty block or a null image. A separate thumbnail file skips the header step but
 * shares the byte limit and the decoder.
 */
#include "imaging/PresetFileHeader.h"

#include "imaging/SafeJpegImageFormat.h"

namespace
{
constexpr int magicVer3 = 0x33524556; // "VER3" read little-endian
constexpr int magicVer2 = 0x32524556; // "VER2"
} // namespace

PresetFileHeader readPresetFileHeader(juce::InputStream& in)
{
    // The defaults describe a property list, so a stream too short to hold a magic is reported as
    // one.
    PresetFileHeader header;
    if (!in.setPosition(0))
        return header;
    char magicBytes[4] = {};
    if (in.read(magicBytes, 4) != 4)
        return header;
    const int magic = int(juce::ByteOrder::littleEndianInt(magicBytes));
    if (magic == magicVer2)
    {
        header.form = PresetFileForm::ver2;
        header.settingsOffset = 4;
        return header;
    }
    if (magic != magicVer3)
        return header;
    header.form = PresetFileForm::ver3;
    // Set before the remaining fields are read, so a file cut off here still counts as ver3,
    // without a thumbnail.
    header.settingsOffset = kPresetVer3HeaderBytes;
    char fields[8] = {};
    if (in.read(fields, 8) != 8)
        return header;
    // The signed 32-bit step turns stored bytes FF FF FF FF into -1, which the lower limit below
    // rejects.
    const juce::int64 offset = juce::int32(juce::ByteOrder::littleEndianInt(fields));
    const juce::int64 total = in.getTotalLength();
    // The thumbnail runs from its offset to the end of the file, after the
    // header; an offset inside the header, negative or at or past the end
    // gives none, and so does one that would be larger than a thumbnail is.
    if (total < 0 || offset < kPresetVer3HeaderBytes || offset >= total)
        return header;
    // Derived from the real size, not the stored length: offset 1000 in a stream of 31000 bytes
    // gives 30000.
    const juce::int64 length = total - offset;
    if (length > kMaxPresetThumbnailBytes)
        return header;
    header.thumbnailOffset = offset;
    header.thumbnailLength = length;
    return header;
}

PresetFileHeader readPresetFileHeader(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};
    return readPresetFileHeader(in);
}

juce::MemoryBlock readPresetThumbnailBytes(juce::InputStream& in)
{
    const PresetFileHeader header = readPresetFileHeader(in);
    juce::MemoryBlock bytes;
    if (!header.hasThumbnail() || !in.setPosition(header.thumbnailOffset))
        return bytes;
    bytes.setSize(size_t(header.thumbnailLength));
    // The header caps the length at 4 MiB, so the casts to int cannot overflow. A short read drops
    // the whole block.
    if (in.read(bytes.getData(), int(header.thumbnailLength)) != int(header.thumbnailLength))
        bytes.reset();
    return bytes;
}

juce::Image decodePresetThumbnail(const void* jpeg, size_t size, int shownSide)
{
    ImageDecodeReport report;
    return decodeJpegToCover(jpeg, size, shownSide, kMaxPresetThumbnailPixels, kMaxPresetThumbnailScanPixels, report);
}

juce::Image loadPresetThumbnail(juce::InputStream& in, int shownSide)
{
    const juce::MemoryBlock bytes = readPresetThumbnailBytes(in);
    if (bytes.isEmpty())
        return {};
    return decodePresetThumbnail(bytes.getData(), bytes.getSize(), shownSide);
}

juce::Image loadPresetThumbnail(const juce::File& presetFile, int shownSide)
{
    juce::FileInputStream in(presetFile);
    if (!in.openedOk())
        return {};
    return loadPresetThumbnail(in, shownSide);
}

juce::Image loadPresetThumbnailFile(const juce::File& thumbnailFile, int shownSide)
{
    juce::FileInputStream in(thumbnailFile);
    const juce::int64 length = in.getTotalLength();
    if (!in.openedOk() || length <= 0 || length > kMaxPresetThumbnailBytes)
        return {};
    juce::MemoryBlock bytes;
    if (in.readIntoMemoryBlock(bytes, ssize_t(length)) != size_t(length))
        return {};
    return decodePresetThumbnail(bytes.getData(), bytes.getSize(), shownSide);
}
