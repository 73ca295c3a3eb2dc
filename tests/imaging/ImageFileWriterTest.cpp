/*
 * Exercises image writing end to end: synthetic images go through writeImageFile or encodeImage,
 * and the bytes are then checked with the project's own loader, with libpng or libtiff directly,
 * or by looking at raw header fields. Failure is provoked at two levels: a stream that refuses
 * bytes tests the encoders alone, while a process file-size limit and raised signals test how
 * files are replaced on disk. Tests that touch the disk use folders from makeTempFolder, and
 * several finish by listing the folder, so a leftover temporary file fails them.
 */
#include "imaging/ImageFileWriter.h"
#include "ExifFixtures.h"
#include "ImageTestHelpers.h"
#include "imaging/FileReplacement.h"
#include "imaging/JpegExifReader.h"
#include "imaging/SxImageFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using ImageTestHelpers::argb;

namespace
{
using ImageRef = SxRef<SxImageRgbaBytes>;

// A photo-like image with a transparent corner, so PNG and TIFF must keep alpha.
ImageRef gradient(int32_t w, int32_t h, bool transparentCorner)
{
    // The colour ramps divide by the full width and height, so they stop short of 255: with w = 37
    // the last column gets 36 * 255 / 37 = 248. The 4 x 4 corner has alpha 0 but keeps its ramp
    // colours, which lets a test see whether colour survives under full transparency.
    auto image = ImageRef::adopt(new SxImageRgbaBytes(w, h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image->setPixel(argb(transparentCorner && x < 4 && y < 4 ? 0 : 255, x * 255 / w, y * 255 / h, 90), x, y);
    // The one partly transparent pixel sits at (5, 5), just outside the corner, so a caller that
    // asks for transparency must pass an image of at least 6 x 6.
    if (transparentCorner)
        image->setPixel(argb(77, 10, 200, 30), 5, 5);
    return image;
}

// Returns the first n bytes, or the whole content if the file is shorter. The length is passed
// explicitly, so zero bytes do not cut the result.
std::string headOf(const juce::File& file, int n)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), std::min<size_t>(block.getSize(), size_t(n)));
}

// Lists files and folders, hidden ones included, without descending. The first pass skips hidden
// entries and the second asks for dot names, so a temporary called ".something" shows up as well.
// The sort is case-sensitive and makes the joined names independent of the order in which the file
// system returns them.
juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f :
         folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
        names.add(f.getFileName());
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, ".*"))
        names.addIfNotAlreadyThere(f.getFileName());
    names.sort(false);
    return names;
}

// Alpha always; colour where the expected pixel is opaque, or everywhere
// when asked (the PNG reader hands over premultiplied colour, which cannot
// be exact where alpha is low).
int maxChannelDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& expected, bool colourUnderAlpha = true)
{
    // The loops run over the size of `a`, so `expected` must be at least that large; callers that
    // read a file back check its size first or write and read the same dimensions.
    int worst = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
        {
            const uint32_t p = a.getPixel(x, y), q = expected.getPixel(x, y);
            // Alpha is the lowest byte of the pixel word, so one channel means that only alpha is
            // compared. An expected pixel with alpha 77 is then checked for its 77 alone, while
            // one with alpha 255 has all four bytes compared.
            const int channels = colourUnderAlpha || ColourWord::alpha(q) == 255 ? 4 : 1;
            for (int c = 0; c < channels; ++c)
                worst = std::max(worst, std::abs(int((p >> (8 * c)) & 255) - int((q >> (8 * c)) & 255)));
        }
    return worst;
}

// A stream that takes the first `limit` bytes and then refuses, as a full
// disk does.
class FailingStream : public juce::OutputStream
{
public:
    explicit FailingStream(size_t limit) : limit(limit) {}
    bool write(const void*, size_t n) override
    {
        // A write is taken whole or not at all, and a refused one is not counted. With a limit of
        // 10, a write of 8 passes, a following 4 is refused because 12 > 10, and `taken` stays at
        // 8.
        if (taken + n > limit)
            return false;
        taken += n;
        return true;
    }
    void flush() override {}
    // Refusing to move makes the stream append-only, which is a second way to fail an encoder that
    // has to go back.
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return juce::int64(taken); }

private:
    size_t limit;
    size_t taken = 0;
};

// A process-wide file-size limit: writes beyond it fail with EFBIG, as on a
// full file system, without needing one.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. It has to be ignored before the limit is lowered,
        // so that an oversized write returns an error instead of killing the test run.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit changes. The hard limit stays as it was, since an unprivileged
        // process could not raise it again in the destructor.
        rlimit limited = old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit is lifted first, so there is no moment when the small
        // limit is active together with the old signal handling.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
};
} // namespace

TEST(ImageFileWriter, ExtensionPicksTheTypeAndTheBytesReadBack)
{
    const juce::File folder = TestEnvironment::makeTempFolder("writer-types");
    const ImageRef image = gradient(37, 23, true);
    const ImageRef opaque = gradient(37, 23, false);
    struct Case
    {
        const char* name;
        // Compared up to strlen, so an entry must not contain a zero byte. For TIFF the text stops
        // at the asterisk, because the next byte of a little-endian header is zero.
        const char* magic; // empty: refused
        // Selects both the source image and the comparison. Exact formats get the image with
        // transparency; JPEG has no alpha channel, so it gets the opaque one and a tolerance of 12
        // per channel.
        bool exact;
    };
    const Case cases[] = {
        {"a.tif", "II*", true},           {"b.TIFF", "II*", true},           {"c.png", "\x89PNG", true},
        {"d.jpg", "\xFF\xD8\xFF", false}, {"e.Jpeg", "\xFF\xD8\xFF", false}, {"f.xyz", "", false},
        {"noextension", "", false},       {"g.png.bak", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = folder.getChildFile(c.name);
        const bool lossless = c.exact;
        juce::String reason;
        const bool written = writeImageFile(lossless ? *image : *opaque, file, {}, &reason);
        if (*c.magic == 0)
        {
            // An unknown type must be refused before anything is created under the destination's
            // name. "g.png.bak" shows that only the last extension counts.
            EXPECT_FALSE(written);
            EXPECT_TRUE(reason.contains("type is unknown")) << reason;
            EXPECT_FALSE(file.exists());
            continue;
        }
        ASSERT_TRUE(written) << reason;
        EXPECT_EQ(headOf(file, int(strlen(c.magic))), std::string(c.magic));
        const ImageRef back = loadSxImageFromFile(file, &reason);
        ASSERT_NE(back.get(), nullptr) << reason;
        ASSERT_EQ(back->width, 37);
        ASSERT_EQ(back->height, 23);
        if (lossless)
            EXPECT_EQ(maxChannelDifference(*back, *image, !file.hasFileExtension("png")), 0);
        else
            EXPECT_LE(maxChannelDifference(*back, *opaque), 12);
    }
    // Nothing but the written files: no temporary left behind.
    EXPECT_EQ(namesIn(folder).joinIntoString(" "), "a.tif b.TIFF c.png d.jpg e.Jpeg");
}

TEST(ImageFileWriter, RefusedDestinationsKeepWhatWasThere)
{
    const juce::File folder = TestEnvironment::makeTempFolder("writer-refusals");
    const ImageRef image = gradient(64, 48, false);

    const juce::File readOnly = folder.getChildFile("old.png");
    readOnly.replaceWithText("the old painting");
    // The folder itself stays writable, and a rename over the file would need no more than that.
    // The refusal therefore has to come from looking at the file's own mode.
    ASSERT_EQ(chmod(readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    const juce::File emptyFolder = folder.getChildFile("empty.jpg");
    ASSERT_TRUE(emptyFolder.createDirectory());
    const juce::File full = folder.getChildFile("full.tif");
    full.replaceWithText("kept");

    struct Case
    {
        juce::File destination;
        const char* expected;
        rlim_t fileSizeLimit; // 0: none
    };
    const Case cases[] = {
        {readOnly, "is read-only", 0},
        {emptyFolder, "is a folder", 0},
        {folder.getChildFile("missing").getChildFile("x.png"), "does not exist", 0},
        {full, "File too large", 200},
        {folder.getChildFile("new.jpg"), "File too large", 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination.getFullPathName());
        juce::String reason;
        bool written;
        {
            // The inner scope ends the limit right after the write. It applies to the whole
            // process, so left in place it would also hit the test's own output and the files of
            // later cases.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fileSizeLimit != 0)
                limit = std::make_unique<FileSizeLimit>(c.fileSizeLimit);
            written = writeImageFile(*image, c.destination, {}, &reason);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(reason.contains(c.expected)) << reason;
        // The preflight check agrees where it can know in advance.
        if (c.fileSizeLimit == 0)
        {
            EXPECT_TRUE(checkImageDestination(c.destination).contains(c.expected));
        }
    }
    // Checked after all the cases, so each old item has to survive its own refusal and the later
    // ones. The final listing also shows that neither "missing" nor "new.jpg" was created.
    EXPECT_EQ(readOnly.loadFileAsString(), "the old painting");
    EXPECT_TRUE(emptyFolder.isDirectory());
    EXPECT_EQ(emptyFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ(full.loadFileAsString(), "kept");
    EXPECT_EQ(namesIn(folder).joinIntoString(" "), "empty.jpg full.tif old.png");
}

// A process ended by SIGTERM or SIGINT half-way through a write leaves no
// half-written file and nothing under the destination's name that was not
// there: replacing keeps the old file, a new file never appears.
TEST(ImageFileWriterDeathTest, InterruptedWriteLeavesNothingBehind)
{
    const juce::File folder = TestEnvironment::makeTempFolder("writer-interrupted");
    const juce::File old = folder.getChildFile("old.png");
    old.replaceWithText("the old painting");
    const juce::File fresh = folder.getChildFile("new.png");

    // Builds a content callback that writes 100000 bytes, flushes them out of the stream's buffer
    // and then raises the signal, so the process ends with real data already handed over. The last
    // write is reached only if the signal did not end the process, and in that case the death test
    // fails.
    auto halfThenSignal = [](int signal)
    {
        return [signal](juce::OutputStream& out, juce::String&)
        {
            std::vector<char> half(100000, 'x');
            out.write(half.data(), half.size());
            out.flush();
            std::raise(signal);
            return out.write(half.data(), half.size());
        };
    };
    for (const int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        // EXPECT_EXIT runs the statement in a child process, and the parent inspects the folder
        // afterwards. KilledBySignal accepts only a process that the signal itself ended: a
        // handler that tidies up and then calls exit would not match.
        EXPECT_EXIT(replaceFileContents(old, halfThenSignal(signal)), ::testing::KilledBySignal(signal), "");
        EXPECT_EXIT(replaceFileContents(fresh, halfThenSignal(signal)), ::testing::KilledBySignal(signal), "");
        // The callback maps an attempt number to a candidate name: 0 gives "new.png", anything
        // else "new (1).png". Neither may be left in the folder.
        EXPECT_EXIT(writeNewFile([&fresh](int n) { return n == 0 ? fresh : fresh.getSiblingFile("new (1).png"); },
                                 halfThenSignal(signal)),
                    ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(namesIn(folder).joinIntoString(" "), "old.png");
        EXPECT_EQ(old.loadFileAsString(), "the old painting");
    }
}

TEST(ImageFileWriter, ReplacingKeepsTheModeOfTheOldFile)
{
    const juce::File file = TestEnvironment::makeTempFolder("writer-mode").getChildFile("p.png");
    file.replaceWithText("old");
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a freshly
    // created replacement would be noticed if the old mode were not carried over.
    ASSERT_EQ(chmod(file.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_TRUE(writeImageFile(*gradient(8, 8, false), file));
    struct stat info;
    ASSERT_EQ(stat(file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(headOf(file, 4), "\x89PNG");
}

TEST(ImageFileWriter, EncodersReportAStreamThatStopsTakingBytes)
{
    // Noise: every encoding of it is larger than the largest limit.
    const ImageRef image = ImageTestHelpers::makeRandom(300, 200, 7);
    ImageWriteOptions paintingPng;
    paintingPng.pngCompressionLevel = paintingPngCompressionLevel;
    for (ImageFileType type : {ImageFileType::png, ImageFileType::jpeg, ImageFileType::tiff})
        for (const ImageWriteOptions& options : {ImageWriteOptions(), paintingPng})
            for (size_t limit : {size_t(0), size_t(10), size_t(700), size_t(2000)})
            {
                // Packs the combination into one number. The limits stay below 10000, so the parts
                // do not overlap: type value 1, limit 700 and the painting level give 110700.
                SCOPED_TRACE(int(type) * 100000 + int(limit) + (options.pngCompressionLevel >= 0 ? 10000 : 0));
                FailingStream out(limit);
                juce::String reason;
                EXPECT_FALSE(encodeImage(*image, type, out, options, &reason));
                EXPECT_TRUE(reason.contains("could not be written")) << reason;
            }
    // A TIFF goes back to patch its header: a stream that cannot go back
    // fails it, whatever it takes.
    FailingStream appendOnly(size_t(1) << 30);
    juce::String reason;
    EXPECT_FALSE(encodeImage(*image, ImageFileType::tiff, appendOnly, {}, &reason));
    EXPECT_TRUE(reason.contains("could not be written")) << reason;
    // This stream accepts everything, so the two failures below can come only from the input: an
    // image without pixels, and a type with no encoder.
    juce::MemoryOutputStream unlimited;
    EXPECT_FALSE(encodeImage(SxImageRgbaBytes(), ImageFileType::png, unlimited));
    EXPECT_FALSE(encodeImage(*image, ImageFileType::unknown, unlimited));
}

TEST(ImageFileWriter, ResolutionQualityAndKeptJpegSegments)
{
    const juce::File folder = TestEnvironment::makeTempFolder("writer-options");
    const ImageRef image = gradient(120, 80, false);
    ImageWriteOptions options;
    options.resolution = {ImageResolution::Unit::inch, 300.0, 150.0};
    options.jpegQuality = 95;
    ExifFixtures::Builder b(false);
    // 0x0112 is the Exif orientation and 0x011A the horizontal resolution. The 240 deliberately
    // disagrees with the 300 in the options: reading back 300 from JFIF and 240 from Exif shows
    // that the kept segment is copied as it stands and not adjusted.
    const std::vector<uint8_t> exif =
        b.section({ExifFixtures::Directory{{b.shortEntry(0x0112, 6), b.rationalEntry(0x011A, 240, 1)}}});
    options.jpegMarkers.push_back({0xE1, std::vector<uint8_t>(exif.begin() + 2, exif.end())});
    options.jpegMarkers.push_back({0xC4, {1, 2, 3}}); // not a metadata segment: not copied

    const juce::File jpeg = folder.getChildFile("p.jpg");
    ASSERT_TRUE(writeImageFile(*image, jpeg, options));
    // The reader keeps its result in shared state that getJpegImageInfo returns, so the order is
    // reset, read, then query. Without the reset, sections from an earlier read could mix in.
    resetJpegSections();
    ASSERT_NE(readJpegFile(jpeg.getFullPathName().toRawUTF8(), kJpegReadForLoading), 0);
    EXPECT_EQ(getJpegImageInfo().jfifUnits, 1);
    EXPECT_EQ(getJpegImageInfo().jfifXDensity, 300);
    EXPECT_EQ(getJpegImageInfo().jfifYDensity, 150);
    EXPECT_EQ(getJpegImageInfo().exifOrientation, 6);
    EXPECT_FLOAT_EQ(getJpegImageInfo().xResolution, 240.0f);

    const juce::File rough = folder.getChildFile("rough.jpg");
    options.jpegQuality = 20;
    options.jpegMarkers.clear();
    ASSERT_TRUE(writeImageFile(*image, rough, options));
    // Quality 20 has to come out at less than half the size of quality 95, which shows that the
    // option reaches the encoder.
    EXPECT_LT(rough.getSize() * 2, jpeg.getSize());

    const juce::File png = folder.getChildFile("p.png");
    ASSERT_TRUE(writeImageFile(*image, png, options));
    juce::MemoryBlock bytes;
    png.loadFileAsData(bytes);
    const auto* begin = static_cast<const char*>(bytes.getData());
    const char* chunk = std::search(begin, begin + bytes.getSize(), "pHYs", "pHYs" + 4);
    // The chunk name takes 4 bytes and its data 9: two big-endian 32-bit densities and a unit
    // byte. This stops the test before those 13 bytes could run past the end of the file.
    ASSERT_LT(chunk + 13, begin + bytes.getSize());
    const auto* p = reinterpret_cast<const uint8_t*>(chunk) + 4;
    // PNG stores pixels per metre: 300 / 0.0254 = 11811.02 and 150 / 0.0254 = 5905.51. The second
    // must come out as 5906, so the writer has to round to nearest and not truncate.
    EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], 11811); // 300 dpi
    EXPECT_EQ((p[4] << 24) | (p[5] << 16) | (p[6] << 8) | p[7], 5906);  // 150 dpi
    EXPECT_EQ(p[8], 1);                                                 // per metre

    const juce::File tiffFile = folder.getChildFile("p.tiff");
    ASSERT_TRUE(writeImageFile(*image, tiffFile, options));
    TIFF* tiff = TIFFOpen(tiffFile.getFullPathName().toRawUTF8(), "r");
    ASSERT_NE(tiff, nullptr);
    // The zeros make a missing tag fail the comparisons below, since TIFFGetField leaves its
    // outputs alone when a tag is not set.
    float xres = 0, yres = 0;
    uint16_t unit = 0, samples = 0;
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFClose(tiff);
    EXPECT_FLOAT_EQ(xres, 300.0f);
    EXPECT_FLOAT_EQ(yres, 150.0f);
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_EQ(samples, 3); // opaque: no alpha channel
}

// Unassociated alpha means that colour is stored without being multiplied by alpha. That is what
// allows a TIFF to give back exact colours even under transparent pixels.
TEST(ImageFileWriter, TiffAlphaIsUnassociated)
{
    const juce::File file = TestEnvironment::makeTempFolder("writer-alpha").getChildFile("a.tif");
    ASSERT_TRUE(writeImageFile(*gradient(16, 16, true), file));
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t count = 0;
    uint16_t* types = nullptr;
    ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &types), 1);
    ASSERT_EQ(count, 1);
    // The array belongs to libtiff, so it has to be read before TIFFClose.
    EXPECT_EQ(types[0], EXTRASAMPLE_UNASSALPHA);
    TIFFClose(tiff);
}

TEST(ImageFileWriter, PaintingPngReadsBackExactlyAcrossBands)
{
    // The paintings' PNG is deflated in bands of rows: the larger cases span
    // two bands, with and without alpha.
    struct Case
    {
        int32_t width, height;
        bool alpha;
    };
    const Case cases[] = {{1, 1, false}, {5, 3, true}, {1100, 1400, false}, {1500, 900, true}, {3000, 2, false}};
    ImageWriteOptions options;
    options.pngCompressionLevel = paintingPngCompressionLevel;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        // The width serves as the seed, so each case gets the same noise on every run.
        const ImageRef image = ImageTestHelpers::makeRandom(c.width, c.height, uint32_t(c.width));
        // Alpha is the first of the four bytes of a pixel in memory. Setting it to 255 throughout
        // makes the image opaque, and the encoder is then expected to leave the alpha channel out.
        if (!c.alpha)
            for (size_t i = 0; i < image->byteCount(); i += 4)
                image->pixels[i] = 255;
        juce::MemoryOutputStream out;
        juce::String reason;
        ASSERT_TRUE(encodeImage(*image, ImageFileType::png, out, options, &reason)) << reason;

        // libpng checks every chunk's CRC and the zlib stream's checksum.
        png_image read{};
        read.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_memory(&read, out.getData(), out.getDataSize()), 0) << read.message;
        // At this point `format` still describes what the file contains. It must be checked before
        // the next line replaces it with the layout wanted for the output, from which
        // PNG_IMAGE_SIZE then works out the buffer.
        EXPECT_EQ(read.format & PNG_FORMAT_FLAG_ALPHA, c.alpha ? PNG_FORMAT_FLAG_ALPHA : 0u);
        read.format = PNG_FORMAT_ARGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
        ASSERT_NE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr), 0) << read.message;
        ASSERT_EQ(int32_t(read.width), c.width);
        ASSERT_EQ(int32_t(read.height), c.height);
        // Colour is compared under low alpha too. That works because libpng's 8-bit ARGB output is
        // not premultiplied, and it fills in 255 where the file has no alpha.
        EXPECT_EQ(std::memcmp(pixels.data(), image->pixels, image->byteCount()), 0);
    }
}

TEST(ImageFileWriter, TiffGoesToTheStreamAsItIsMade)
{
    // The same bytes into a file (written beside it, then renamed) and into
    // memory after other bytes; an odd amount of pixel data puts a padding
    // byte before the directory.
    const juce::File folder = TestEnvironment::makeTempFolder("writer-tiff-stream");
    struct Case
    {
        bool compressed, alwaysAlpha;
        int32_t width, height;
    };
    // The first case gives the odd amount: 37 * 23 * 3 = 2553 bytes. The second has four samples
    // per pixel, 300 * 211 * 4 = 253200, and needs no padding.
    const Case cases[] = {{false, false, 37, 23}, {false, true, 300, 211}, {true, false, 64, 64}, {true, true, 9, 700}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        const ImageRef image = gradient(c.width, c.height, false);
        ImageWriteOptions options;
        options.tiffCompressed = c.compressed;
        options.tiffAlwaysAlpha = c.alwaysAlpha;
        const juce::File file = folder.getChildFile("s.tif");
        juce::String reason;
        ASSERT_TRUE(writeImageFile(*image, file, options, &reason)) << reason;

        juce::MemoryOutputStream memory;
        // Puts the TIFF at position 6 of the stream. Offsets inside a TIFF count from its own
        // start, so the bytes match the file's only if the encoder allows for where it began.
        memory << "before";
        ASSERT_TRUE(encodeImage(*image, ImageFileType::tiff, memory, options, &reason)) << reason;
        memory << "after";
        juce::MemoryBlock fileBytes;
        ASSERT_TRUE(file.loadFileAsData(fileBytes));
        // 6 bytes of "before" plus 5 of "after". If the encoder left the stream at the patched
        // header instead of the end, "after" would overwrite image bytes and the total would be 5
        // short.
        ASSERT_EQ(memory.getDataSize(), fileBytes.getSize() + 11);
        EXPECT_EQ(std::memcmp(static_cast<const char*>(memory.getData()) + 6, fileBytes.getData(), fileBytes.getSize()),
                  0);
        EXPECT_EQ(std::memcmp(static_cast<const char*>(memory.getData()) + 6 + fileBytes.getSize(), "after", 5), 0);

        const ImageRef back = loadSxImageFromFile(file, &reason);
        ASSERT_NE(back.get(), nullptr) << reason;
        EXPECT_EQ(maxChannelDifference(*back, *image), 0);
    }
}
