#include "imaging/ContentPack.h"
#include "imaging/ContentPackWriter.h"
#include "imaging/ImageCacheFile.h"
#include "imaging/ImageDecodeReport.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/PresetFileHeader.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SafePngImageFormat.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/PngBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using ImageRef = SxRef<SxImageRgbaBytes>;
using Bytes = std::vector<uint8_t>;

juce::File sample(const char* name)
{
    return TestEnvironment::sourceDir().getChildFile("samples").getChildFile(name);
}

Bytes bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return Bytes(p, p + block.getSize());
}

juce::File writeBytes(const juce::File& file, const Bytes& bytes)
{
    file.replaceWithData(bytes.data(), bytes.size());
    return file;
}

void putLittle(Bytes& out, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A PNG that claims width x height pixels (8-bit RGB unless told otherwise)
// and holds a few rows of data.
Bytes pngClaiming(uint32_t width, uint32_t height, uint8_t bitDepth = 8, uint8_t colourType = 2)
{
    Bytes zeros(64, 0), packed(128);
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, zeros.data(), zeros.size());
    packed.resize(packedSize);
    return PngBytes::file(width, height, bitDepth, colourType, packed);
}

// A 1 x 1 PNG whose eXIf chunk, before the image data, claims 2 GB and holds
// the start of an Exif block: 137 bytes.
Bytes pngWithExifClaiming2Gb()
{
    Bytes png = pngClaiming(1, 1);
    png.resize(33); // the signature and the header
    PngBytes::appendBig32(png, 0x7FFFFFFF);
    const Bytes exif = {'e', 'X', 'I', 'f', 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6};
    png.insert(png.end(), exif.begin(), exif.end());
    png.resize(137, 0);
    return png;
}

// An uncompressed RGB TIFF that claims width x height pixels in one strip
// whose byte count says the whole image is there.
Bytes tiffClaiming(uint32_t width, uint32_t height)
{
    Bytes t = {'I', 'I', 42, 0};
    putLittle(t, 8, 4);
    struct Tag
    {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t entries = 10;
    const uint32_t bitsAt = 8 + 2 + entries * 12 + 4;
    const uint32_t dataAt = bitsAt + 6;
    const Tag tags[entries] = {
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bitsAt},
        {259, 3, 1, 1},     {262, 3, 1, 2},      {273, 4, 1, dataAt},
        {277, 3, 1, 3},     {278, 4, 1, height}, {279, 4, 1, width * height * 3},
        {284, 3, 1, 1},
    };
    putLittle(t, entries, 2);
    for (const Tag& tag : tags)
    {
        putLittle(t, tag.tag, 2);
        putLittle(t, tag.type, 2);
        putLittle(t, tag.count, 4);
        putLittle(t, tag.value, 4);
    }
    putLittle(t, 0, 4);
    putLittle(t, 8, 2), putLittle(t, 8, 2), putLittle(t, 8, 2);
    t.resize(146, 0x80);
    return t;
}

Bytes jraClaiming(int32_t width, int32_t height)
{
    Bytes j = {'J', 'R', 'A'};
    putLittle(j, uint32_t(width), 4);
    putLittle(j, uint32_t(height), 4);
    putLittle(j, 1, 4);
    j.resize(79, 0x55);
    return j;
}

// The resident memory of this process now, in bytes.
long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct LoadCost
{
    bool loaded = false;
    double milliseconds = 0.0;
    long extraBytes = 0;
};

// Loads the file in a child process, so that its peak memory is its own.
LoadCost loadInChild(const juce::File& file)
{
    const long before = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        const bool loaded = bool(loadSxImageFromFile(file));
        _exit(loaded ? 1 : 0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    LoadCost cost;
    cost.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cost.loaded = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    cost.extraBytes = usage.ru_maxrss * 1024 - before;
    return cost;
}

// The peak memory a reader adds, measured in a child process: true from the
// reader means it gave an image.
struct ReadCost
{
    bool gaveImage = false;
    long extraBytes = 0;
};

ReadCost readInChild(const std::function<bool()>& read)
{
    const long before = residentBytes();
    const pid_t child = fork();
    if (child == 0)
        _exit(read() ? 1 : 0);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ReadCost cost;
    cost.gaveImage = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    cost.extraBytes = usage.ru_maxrss * 1024 - before;
    return cost;
}
} // namespace

// A 68-byte PNG that claims 2147483647 x 1 pixels, through every reader that
// meets outside or stored images: the size is refused before the decoder
// sizes a row (6 GB before).
TEST(DamagedImageFiles, ClaimedWidthIsRefusedBeforeAnyReaderAllocates)
{
    const juce::File folder = TestEnvironment::makeTempFolder("huge-width");
    const Bytes line = pngClaiming(2147483647u, 1);
    ASSERT_LE(line.size(), 100u);
    const juce::File photo = writeBytes(folder.getChildFile("line.png"), line);

    // A preset whose thumbnail is the same PNG, as one lying in the presets folder.
    juce::MemoryOutputStream preset;
    preset.write("VER3", 4);
    preset.writeInt(int(kPresetVer3HeaderBytes + 4 + 6 + 3));
    preset.writeInt(int(line.size()));
    preset.writeInt(1);
    preset.write("shade\0", 6);
    preset.write("7\0", 2);
    preset.writeByte(0);
    preset.write(line.data(), line.size());
    const juce::File presetFile = folder.getChildFile("lying.pre");
    ASSERT_TRUE(presetFile.replaceWithData(preset.getData(), preset.getDataSize()));

    ContentPackWriter writer;
    writer.addEntry("Canvas", "Canvas_Large_t.png", juce::MemoryBlock(line.data(), line.size()));
    ASSERT_TRUE(writer.writeTo(folder.getChildFile("PennaroZovuviru.bin"), 1, contentPackScrambleByte()));

    struct Case
    {
        const char* reader;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {"photo file", [&] { return bool(loadSxImageFromFile(photo)); }},
        {"bytes in memory", [&] { return bool(loadSxImageFromMemory(line.data(), line.size(), nullptr)); }},
        {"interface image", [&] { return loadImageThroughFrameworkCache(line.data(), int(line.size())).isValid(); }},
        {"preset thumbnail", [&] { return loadPresetThumbnail(presetFile).isValid(); }},
        {"content-pack entry",
         [&]
         {
             setContentPackFolder(folder);
             return bool(loadContentPackAlphaImage("Canvas", "Canvas_Large_t"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reader);
        const ReadCost cost = readInChild(c.read);
        EXPECT_FALSE(cost.gaveImage);
        EXPECT_LT(cost.extraBytes, 100L << 20);
    }
    ImageDecodeReport report;
    juce::MemoryInputStream in(line.data(), line.size(), false);
    EXPECT_FALSE(loadImageWithDefaultFormats(in, &report).isValid());
    EXPECT_TRUE(report.failure.contains("2147483647 x 1 pixels, which is too large")) << report.failure;
}

TEST(DamagedImageFiles, TinyFilesClaimingHugeImagesFailAtOnce)
{
    const juce::File folder = TestEnvironment::makeTempFolder("tiny-huge");
    Bytes cutJpeg = bytesOf(sample("grace_hopper.jpg"));
    // The header of the sample with its frame claiming 16384 x 16384, cut
    // right after the start of the scan.
    for (size_t i = 0; i + 8 < cutJpeg.size(); ++i)
        if (cutJpeg[i] == 0xFF && cutJpeg[i + 1] == 0xC0)
        {
            cutJpeg[i + 5] = cutJpeg[i + 7] = 0x40;
            cutJpeg[i + 6] = cutJpeg[i + 8] = 0x00;
            break;
        }
    for (size_t i = 0; i + 1 < cutJpeg.size(); ++i)
        if (cutJpeg[i] == 0xFF && cutJpeg[i + 1] == 0xDA)
        {
            cutJpeg.resize(i + 40);
            break;
        }
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"claim.jra", jraClaiming(16384, 16384), "cut short"},
        {"claim.png", pngClaiming(16384, 16384), "cannot hold 16384 x 16384"},
        {"strip.png", pngClaiming(234881983, 1), "cannot hold 234881983 x 1"},
        {"claim.tif", tiffClaiming(16384, 16384), "cannot hold 16384 x 16384"},
        {"claim.jpg", cutJpeg, "damaged"},
        {"wide.png", pngClaiming(100000, 100000), "100000 x 100000 pixels, which is too large"},
        {"wide.tif", tiffClaiming(100000, 100000), "100000 x 100000 pixels, which is too large"},
        {"exif.png", pngWithExifClaiming2Gb(), "eXIf chunk claims 2147483647 bytes, more than the file holds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.bytes.size(), 2000u);
        const juce::File file = writeBytes(folder.getChildFile(c.name), c.bytes);
        juce::String reason;
        EXPECT_FALSE(loadSxImageFromFile(file, &reason));
        EXPECT_TRUE(reason.contains(c.reason)) << reason;
        const LoadCost cost = loadInChild(file);
        EXPECT_FALSE(cost.loaded);
        // Generous against a loaded machine; the old readers took 8-90 s and
        // 0.8-2 GB here.
        EXPECT_LT(cost.milliseconds, 1000.0);
        EXPECT_LT(cost.extraBytes, 50L << 20);
    }
}

// Sizes as large as a PNG header can state, with the widest pixels: the
// stored size of such an image passes 2^63 bytes, so it must not be worked out
// before the size is refused (a signed overflow before, which the
// undefined-behaviour checker stops at).
TEST(DamagedImageFiles, PngClaimingTheLargestSizesIsRefusedCleanly)
{
    struct Case
    {
        uint32_t width, height;
        uint8_t bitDepth, colourType;
    };
    const Case cases[] = {
        {2147483647u, 1459617793u, 8, 2},  // 8-bit RGB: the fuzzer's finding
        {2147483647u, 2147483647u, 16, 6}, // 16-bit RGBA: the widest pixels
        {1100000000u, 2147483647u, 16, 4}, // 16-bit grey and alpha
    };
    SafePngImageFormat format;
    for (const Case& c : cases)
    {
        const Bytes png = pngClaiming(c.width, c.height, c.bitDepth, c.colourType);
        const juce::String size = juce::String(c.width) + " x " + juce::String(c.height) + " pixels";
        SCOPED_TRACE(size + ", " + juce::String(int(c.bitDepth)) + " bits");
        ASSERT_LE(png.size(), 100u);
        juce::MemoryInputStream in(png.data(), png.size(), false);
        ImageDecodeReport report;
        EXPECT_FALSE(format.decodeReporting(in, report).isValid());
        EXPECT_TRUE(report.failure.contains(size + ", which is too large")) << report.failure;
    }
}

TEST(DamagedImageFiles, CutOrCorruptJpegIsDamagedNotPainted)
{
    const juce::File folder = TestEnvironment::makeTempFolder("cut-jpeg");
    const Bytes whole = bytesOf(sample("grace_hopper.jpg"));
    size_t scanStart = 0;
    for (size_t i = 0; i + 1 < whole.size() && scanStart == 0; ++i)
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
            scanStart = i;
    ASSERT_GT(scanStart, 0u);

    Bytes corrupt = whole;
    // A third of the way down, a run of one-bits (0xFF stuffed with 0x00):
    // no Huffman code is all ones.
    for (size_t i = 0; i < 64; i += 2)
    {
        corrupt[scanStart + (whole.size() - scanStart) / 3 + i] = 0xFF;
        corrupt[scanStart + (whole.size() - scanStart) / 3 + i + 1] = 0x00;
    }
    Bytes stuffedMarker = whole;
    stuffedMarker[whole.size() / 2] = 0xFF, stuffedMarker[whole.size() / 2 + 1] = 0xD9;

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"first-2k.jpg", Bytes(whole.begin(), whole.begin() + 2048)},
        {"thirty-percent.jpg", Bytes(whole.begin(), whole.begin() + long(whole.size() * 3 / 10))},
        {"corrupt-scan.jpg", corrupt},
        {"end-marker-mid-scan.jpg", stuffedMarker},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = writeBytes(folder.getChildFile(c.name), c.bytes);
        juce::String reason, warning;
        EXPECT_FALSE(loadSxImageFromFile(file, &reason, &warning)) << warning;
        EXPECT_TRUE(reason.startsWith("The JPEG file is damaged (")) << reason;
        // The same bytes through memory, as the content pack and the
        // embedded images decode them.
        EXPECT_FALSE(loadSxImageFromMemory(c.bytes.data(), c.bytes.size(), nullptr));
    }

    // Only the end-of-image marker missing: the picture is whole (libjpeg
    // cannot tell this from a cut in the last rows, so it may come with the
    // warning).
    const juce::File noEnd = writeBytes(folder.getChildFile("no-end.jpg"), Bytes(whole.begin(), whole.end() - 2));
    juce::String warning = "stale";
    const ImageRef complete = loadSxImageFromFile(noEnd, nullptr, &warning);
    ASSERT_NE(complete.get(), nullptr);
    EXPECT_EQ(complete->height, 600);
    const ImageRef intact = loadSxImageFromFile(sample("grace_hopper.jpg"), nullptr, &warning);
    ASSERT_NE(intact.get(), nullptr);
    EXPECT_TRUE(warning.isEmpty()) << warning;

    // A few rows missing at the very bottom: the picture, with a warning.
    const juce::File tail = writeBytes(folder.getChildFile("tail.jpg"), Bytes(whole.begin(), whole.end() - 300));
    juce::String reason;
    const ImageRef mostly = loadSxImageFromFile(tail, &reason, &warning);
    ASSERT_NE(mostly.get(), nullptr) << reason;
    EXPECT_EQ(mostly->height, 600);
    EXPECT_TRUE(warning.contains("damaged in its last rows")) << warning;
}

TEST(DamagedImageFiles, MessagesSayWhatTheFileIs)
{
    const juce::File folder = TestEnvironment::makeTempFolder("messages");
    const juce::File photos = folder.getChildFile("Holiday.jpg");
    ASSERT_TRUE(photos.createDirectory());
    struct Case
    {
        juce::File file;
        const char* reason;
    };
    const Case cases[] = {
        {photos, "\"Holiday.jpg\" is a folder"},
        {folder.getChildFile("absent.png"), "could not be found"},
        {folder.getChildFile("absent.tif"), "could not be found"},
        {writeBytes(folder.getChildFile("text.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}),
         "not a PNG, JPEG, TIFF or GIF image"},
    };
    for (const Case& c : cases)
    {
        juce::String reason;
        EXPECT_FALSE(loadSxImageFromFile(c.file, &reason));
        EXPECT_TRUE(reason.contains(c.reason)) << reason;
    }
}

TEST(DamagedImageFiles, TruncatedPixelDataIsRefusedInEveryFormat)
{
    // Each format written by the program itself, then cut short by a third.
    const juce::File folder = TestEnvironment::makeTempFolder("truncated");
    auto image = ImageRef::adopt(new SxImageRgbaBytes(160, 120));
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x)
            image->setPixel(ColourWord::make(255, uint8_t(x * 7 ^ y * 3), uint8_t(y * 2), uint8_t(x + y)), x, y);
    for (const char* name : {"cut.png", "cut.tif", "cut.jpg"})
    {
        SCOPED_TRACE(name);
        const juce::File file = folder.getChildFile(name);
        ASSERT_TRUE(writeImageFile(*image, file));
        Bytes bytes = bytesOf(file);
        ASSERT_NE(loadSxImageFromFile(file).get(), nullptr);
        bytes.resize(bytes.size() * 2 / 3);
        writeBytes(file, bytes);
        juce::String reason;
        EXPECT_FALSE(loadSxImageFromFile(file, &reason));
        EXPECT_TRUE(reason.contains("damaged")) << reason;
    }
    juce::Image jraSource(juce::Image::RGB, 40, 30, true);
    juce::MemoryOutputStream jra;
    ASSERT_TRUE(juce::RAWJuceImageFormat().writeImageToStream(jraSource, jra));
    for (size_t cut : {size_t(0), size_t(1), size_t(400)})
    {
        juce::MemoryInputStream in(jra.getData(), jra.getDataSize() - cut, false);
        ImageDecodeReport report;
        EXPECT_EQ(juce::RAWJuceImageFormat().decodeReporting(in, report).isValid(), cut == 0) << cut;
    }
}

TEST(DamagedImageFiles, DamagedContentPackEntryIsNoImage)
{
    const juce::File folder = TestEnvironment::makeTempFolder("damaged-pack");
    auto image = ImageRef::adopt(new SxImageRgbaBytes(64, 64));
    fill(*image, ColourWord::make(200, 255, 255, 255));
    juce::MemoryOutputStream png;
    ASSERT_TRUE(encodeImage(*image, ImageFileType::png, png));
    juce::MemoryBlock flipped(png.getData(), png.getDataSize());
    // Sixteen flipped bytes inside the compressed data, as a bad disk does.
    for (size_t i = 0; i < 16; ++i)
        static_cast<uint8_t*>(flipped.getData())[45 + i] ^= 0xA5;
    juce::MemoryBlock badChunk(png.getData(), 103);

    ContentPackWriter writer;
    writer.addEntry("Brushes_02", "Brushes_05.png", flipped);
    writer.addEntry("Brushes_02", "Brushes_06.png", badChunk);
    writer.addEntry("Brushes_02", "Brushes_Design.png", juce::MemoryBlock(png.getData(), png.getDataSize()));
    ASSERT_TRUE(writer.writeTo(folder.getChildFile("PennaroZovuviru.bin"), 1, contentPackScrambleByte()));
    setContentPackFolder(folder);
    EXPECT_FALSE(loadContentPackImage("Brushes_02", "Brushes_05").isValid());
    EXPECT_FALSE(loadContentPackColourImage("Brushes_02", "Brushes_06"));
    EXPECT_FALSE(loadContentPackAlphaImage("Brushes_02", "Brushes_06"));
    EXPECT_TRUE(loadContentPackImage("Brushes_02", "Brushes_Design").isValid());
    setContentPackFolder({});
}
