/*
 * Checks the file through which a plug-in hands the program a photo and its selection, the
 * conversion between host pixel layouts and the program's image, and the joining of relative
 * paths. A typical case fills a PluginFile, writes it to a temporary folder, reads it back and
 * converts the result to an image or a mask. Refusal can come at two stages: the read returns an
 * error text, while a conversion returns null and fills in a reason. The way back goes through
 * imageToHostPixels, which takes its layout from the record the file was written with. The writing
 * ExchangeFile must go out of scope before the same path is read.
 */
#include "app/HostExchange.h"

#include "imaging/SxImagePixelOps.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// What a plug-in writes: category, action size and block, record, pixel and
// mask blocks; counts may lie when a test says so.
struct PluginFile
{
    juce::String category = "Portrait";
    int32_t actionSize = 0;
    HostImageRecord record;
    std::vector<uint8_t> pixels, mask;
    // Left at trueSize, a count is written as the real size of its vector; set to anything else,
    // it is written as it stands, whatever the vector holds.
    int32_t pixelCount = trueSize, maskCount = trueSize;
    // The marker is a value no test uses as a lie, so that small negative counts such as -5 can
    // still be written to the file.
    static constexpr int32_t trueSize = INT32_MIN;
    // When false, the action size is written with no bytes behind it, so a test can claim 1 << 28
    // bytes without producing them.
    bool writeActionBlock = true;

    // Writes the fields in the order the reader expects and returns the file, so that the call can
    // stand inside readBack(). The stream goes out of scope on return, before the reader opens the
    // path.
    juce::File write(const juce::File& file) const
    {
        // The mode truncates an existing file, which matters because several tests write the same
        // path again and a shorter file must not keep the tail of a longer one.
        ExchangeFile out(file.getFullPathName(), "w+b");
        EXPECT_TRUE(out.isOpen());
        writeExchangeString(out, category);
        writeExchangeInt(out, actionSize);
        // A negative action size writes no bytes, since the loop ends at once; the count alone
        // carries the lie.
        for (int32_t i = 0; writeActionBlock && i < actionSize; ++i)
            std::fputc(0x5a, out.get());
        writeHostImageRecord(out, record);
        writeExchangeInt(out, pixelCount != trueSize ? pixelCount : int32_t(pixels.size()));
        // An empty vector's data() may be null, which fwrite must not get.
        if (!pixels.empty())
            std::fwrite(pixels.data(), 1, pixels.size(), out.get());
        // The count is written even without a mask, as 0. It is independent of the record's
        // hasMask, so a test with a selection has to set both the record and the bytes.
        writeExchangeInt(out, maskCount != trueSize ? maskCount : int32_t(mask.size()));
        if (!mask.empty())
            std::fwrite(mask.data(), 1, mask.size(), out.get());
        return file;
    }
};

// Builds a record for an image of the given size. The rectangle starts at 3, 5 instead of the
// origin, so the size has to come from differences: a width of 2 gives right = 5, and code that
// took right for the width would be caught.
HostImageRecord record(int mode, int planes, int width, int height, int rowBytes)
{
    HostImageRecord r;
    r.firstPlane = 0;
    // The last plane is inclusive: 3 planes are numbered 0 to 2.
    r.lastPlane = int16_t(planes - 1);
    r.left = 3;
    r.top = 5;
    r.right = int16_t(3 + width);
    r.bottom = int16_t(5 + height);
    r.imageMode = int16_t(mode);
    r.rowBytes = rowBytes;
    return r;
}

struct Read
{
    // Empty when the read succeeded; tests check it before they rely on the image.
    juce::String error;
    HostExchangeImage image;
};

Read readBack(const juce::File& file)
{
    Read result;
    ExchangeFile in(file.getFullPathName(), "r+b");
    result.error = readHostExchangeImage(in, result.image, false);
    return result;
}

// Returns one pixel as a colour word. A pixel takes 4 bytes, and the row pointer comes from
// getRow, so the rows need not be assumed to follow one another.
uint32_t pixel(const SxImageRgbaBytes& image, int x, int y)
{
    return ColourWord::load(image.getRow(y) + 4 * x);
}

class HostExchangeFiles : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so this initialiser runs once per test
    // and no test sees another's files.
    juce::File folder = TestEnvironment::makeTempFolder("host-exchange");
    juce::File file = folder.getChildFile(".QvelImg.dat");
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F(HostExchangeFiles, StringsEndAtTheFirstNulAndCountsAreCheckedAgainstTheFile)
{
    {
        ExchangeFile out(file.getFullPathName(), "w+b");
        // The count covers the two NULs as well. All six bytes have to be consumed although the
        // text ends after four, because the next count starts behind them.
        writeExchangeInt(out, 6);
        std::fwrite("abcd\0\0", 1, 6, out.get());
        writeExchangeInt(out, 1000); // longer than what follows
        std::fwrite("xy", 1, 2, out.get());
    }
    ExchangeFile in(file.getFullPathName(), "r+b");
    juce::String text;
    ASSERT_TRUE(readExchangeString(in, text));
    EXPECT_EQ(text, "abcd");
    juce::MemoryBlock block;
    // The count of 1000 is compared with the 2 bytes that remain, so the block is refused instead
    // of being filled short.
    EXPECT_FALSE(readExchangeBytes(in, block)) << "a count past the end of the file is refused";
}

// The host's text need not be UTF-8: every malformed sequence reads as one
// replacement character, the rest stays, and nothing is read or written past
// the bytes of the string (the sanitizer build watches that).
TEST_F(HostExchangeFiles, MalformedUtf8InAStringReadsAsReplacementCharacters)
{
    const juce::String bad = juce::String::charToString(juce::juce_wchar(0xfffd));
    // The expected marks go by byte in these rows: ed a0 80 gives three and c0 af gives two, as
    // none of those bytes can begin or complete a valid sequence there.
    const struct
    {
        // The first row joins two literals because a hex escape takes every hex digit after it:
        // written in one piece, the c and d would become part of the escape.
        std::string bytes;
        // A juce::String built from a plain char pointer expects ASCII, hence the CharPointer_UTF8
        // around the accented text.
        juce::String expected;
    } cases[] = {
        {std::string("ab\xff") + "cd", "ab" + bad + "cd"},      // a byte that never starts a sequence
        {"\x80\x80", bad + bad},                                // continuation bytes alone
        {"x\xc0\xaf", "x" + bad + bad},                         // an overlong slash
        {"\xed\xa0\x80!", bad + bad + bad + "!"},               // a surrogate
        {"caf\xc3\xa9", juce::CharPointer_UTF8("caf\xc3\xa9")}, // well-formed stays
    };
    for (const auto& c : cases)
    {
        {
            ExchangeFile out(file.getFullPathName(), "w+b");
            writeExchangeInt(out, int32_t(c.bytes.size()));
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), out.get());
        }
        ExchangeFile in(file.getFullPathName(), "r+b");
        juce::String text;
        ASSERT_TRUE(readExchangeString(in, text));
        EXPECT_EQ(text, c.expected) << c.bytes;
    }
    // A sequence cut off by the string's end, at the very end of the file:
    // the decoder must stop at the count, not look for the missing bytes.
    for (const std::string cut : {"z\xe2\x82", "z\xf0\x9f\x98", "z\xc3"})
    {
        {
            ExchangeFile out(file.getFullPathName(), "w+b");
            writeExchangeInt(out, int32_t(cut.size()));
            std::fwrite(cut.data(), 1, cut.size(), out.get());
        }
        ExchangeFile in(file.getFullPathName(), "r+b");
        juce::String text;
        ASSERT_TRUE(readExchangeString(in, text));
        EXPECT_TRUE(text.startsWith("z")) << cut;
        EXPECT_TRUE(text.containsChar(juce::juce_wchar(0xfffd))) << cut;
        // How many marks a cut sequence gives is left open, but there can be no more characters
        // than bytes: z e2 82 may give 2 or 3, never 4.
        EXPECT_LE(text.length(), int(cut.size())) << cut;
    }
}

// Each known layout read into the program's pixels and written back.
TEST_F(HostExchangeFiles, SevenLayoutsBothWays)
{
    struct Case
    {
        int mode, planes;
        std::vector<uint8_t> host; // one pixel as the host stores it
        // 16-bit samples are stored low byte first and run to 32768, with fractions dropped: 00 40
        // is 16384 and reads as 127, 00 20 is 8192 and reads as 63. Values above 32768 are
        // clipped, so ff ff reads as 255. Without an alpha plane the pixel is opaque.
        uint32_t read;             // as the program reads it
        // In mode 1 with one plane and mode 3 with three, there is no plane for alpha and the
        // colour is scaled by it: grey 60 at alpha 128 becomes 30, and 100 at alpha 51 becomes 20.
        // With an alpha plane the colour is kept and alpha stored beside it. Mode 11 with three
        // planes does not scale: alpha 7 leaves 255 at full value.
        uint32_t written;          // the program's pixel to write back...
        // In the 16-bit rows 255 is written as 00 80, which is 32768, and 51 as 99 19, which is
        // 6553, from 6553.6 with the fraction dropped.
        std::vector<uint8_t> back; // ...and what the host gets
    } cases[] = {
        {1, 1, {90}, ColourWord::make(255, 90, 90, 90), ColourWord::make(128, 30, 60, 90), {30}},
        {1, 2, {90, 40}, ColourWord::make(40, 90, 90, 90), ColourWord::make(128, 30, 60, 90), {60, 128}},
        {10,
         1,
         {0x00, 0x80},
         ColourWord::make(255, 255, 255, 255),
         ColourWord::make(255, 30, 60, 90),
         {0x00, 0x1e}}, // 32768 reads as 255; 60 x 128 = 7680
        {3, 3, {10, 20, 30}, ColourWord::make(255, 10, 20, 30), ColourWord::make(51, 100, 200, 250), {20, 40, 50}},
        {3, 4, {10, 20, 30, 40}, ColourWord::make(40, 10, 20, 30), ColourWord::make(40, 10, 20, 30), {10, 20, 30, 40}},
        {11,
         3,
         {0x00, 0x40, 0x00, 0x80, 0xff, 0xff},
         ColourWord::make(255, 127, 255, 255),
         ColourWord::make(7, 255, 0, 51),
         {0x00, 0x80, 0, 0, 0x99, 0x19}},
        {11,
         4,
         {0, 0, 0, 0, 0, 0, 0x00, 0x20},
         ColourWord::make(63, 0, 0, 0),
         ColourWord::make(255, 0, 0, 0),
         {0, 0, 0, 0, 0, 0, 0x00, 0x80}},
    };
    for (const Case& c : cases)
    {
        PluginFile plugin;
        // With a single pixel, the bytes of the pixel are also the bytes of the row.
        plugin.record = record(c.mode, c.planes, 1, 1, int(c.host.size()));
        plugin.pixels = c.host;
        const Read read = readBack(plugin.write(file));
        ASSERT_TRUE(read.error.isEmpty()) << read.error;
        juce::String reason;
        SxRef<SxImageRgbaBytes> image = hostPixelsToImage(read.image, reason);
        ASSERT_TRUE(image) << reason;
        EXPECT_EQ(pixel(*image, 0, 0), c.read) << "mode " << c.mode << " planes " << c.planes;

        // The way back starts from its own pixel, not from the image just read, so that alpha and
        // unequal channels are tested in layouts that cannot deliver them.
        SxImageRgbaBytes painting(1, 1);
        ColourWord::store(painting.getRow(0), c.written);
        const juce::MemoryBlock back = imageToHostPixels(painting, plugin.record);
        const auto* bytes = static_cast<const uint8_t*>(back.getData());
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + back.getSize()), c.back)
            << "mode " << c.mode << " planes " << c.planes;
    }
}

TEST_F(HostExchangeFiles, PaddedRowsAreReadFromTheirOwnStartAndWrittenBackWithZeroPadding)
{
    PluginFile plugin;
    plugin.record = record(3, 3, 2, 2, 8); // 6 bytes of pixels, 2 of padding per row
    // The last row comes without its padding: 8 + 6 = 14 bytes instead of 16. The reader has to
    // accept this, so a check for rowBytes times height would be too strict.
    plugin.pixels = {1, 2, 3, 4, 5, 6, 99, 99, 7, 8, 9, 10, 11, 12};
    const Read read = readBack(plugin.write(file));
    ASSERT_TRUE(read.error.isEmpty()) << read.error;
    juce::String reason;
    SxRef<SxImageRgbaBytes> image = hostPixelsToImage(read.image, reason);
    ASSERT_TRUE(image) << reason;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(pixel(*image, 1, 0), ColourWord::make(255, 4, 5, 6));
    // The second row starts at byte 8. Had the padding been ignored, it would start at byte 6 and
    // read 99, 99, 7.
    EXPECT_EQ(pixel(*image, 0, 1), ColourWord::make(255, 7, 8, 9));

    const juce::MemoryBlock back = imageToHostPixels(*image, plugin.record);
    // Unlike the block that was read, the one written back is full: 2 rows of 8 bytes, with the
    // last padding included.
    ASSERT_EQ(back.getSize(), 16u);
    const auto* bytes = static_cast<const uint8_t*>(back.getData());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));
}

TEST_F(HostExchangeFiles, AnUnknownLayoutReadsTransparentAndWritesZeros)
{
    PluginFile plugin;
    plugin.record = record(7, 3, 2, 1, 6);
    plugin.pixels = {1, 2, 3, 4, 5, 6};
    const Read read = readBack(plugin.write(file));
    juce::String reason;
    SxRef<SxImageRgbaBytes> image = hostPixelsToImage(read.image, reason);
    // An unknown layout is not a refusal: the image exists with its proper size, and its pixels
    // are clear.
    ASSERT_TRUE(image);
    EXPECT_EQ(pixel(*image, 0, 0), 0u);
    SxImageRgbaBytes painting(2, 1);
    // The painting is opaque and light, so zeros in the result cannot have come from its pixels.
    fill(painting, ColourWord::make(255, 200, 200, 200));
    const juce::MemoryBlock back = imageToHostPixels(painting, plugin.record);
    ASSERT_EQ(back.getSize(), 6u);
    for (size_t i = 0; i < back.getSize(); ++i)
        EXPECT_EQ(static_cast<const uint8_t*>(back.getData())[i], 0) << i;
}

// The host's selection decides where the painting stays.
TEST_F(HostExchangeFiles, SelectionKeepsThePaintingAndRestoresThePhotoElsewhere)
{
    PluginFile plugin;
    plugin.record = record(3, 3, 3, 1, 9);
    plugin.record.hasMask = 1;
    plugin.record.maskRowBytes = 4;
    plugin.pixels = {10, 10, 10, 20, 20, 20, 30, 30, 30};
    // The row is 3 pixels and one byte of padding; the 77 must not reach the mask.
    plugin.mask = {255, 0, 128, 77};
    const Read read = readBack(plugin.write(file));
    ASSERT_TRUE(read.error.isEmpty()) << read.error;
    juce::String reason;
    SxRef<SxImageRgbaBytes> photo = hostPixelsToImage(read.image, reason);
    SxRef<SxImageAlphaByte> mask = hostSelectionToMask(read.image, reason);
    ASSERT_TRUE(photo && mask) << reason;
    // The mask is the selection inverted: 255 becomes 0, 0 becomes 255 and 128 becomes 127. It
    // tells how much of the photo comes back, not how much of the painting stays.
    EXPECT_EQ(mask->getRow(0)[0], 0);
    EXPECT_EQ(mask->getRow(0)[1], 255);
    EXPECT_EQ(mask->getRow(0)[2], 127);

    SxImageRgbaBytes painting(3, 1);
    fill(painting, ColourWord::make(255, 200, 100, 50));
    // The blend changes the painting in place, so the photo and the mask can be used again below.
    ASSERT_TRUE(blendHostSelection(painting, *photo, *mask));
    EXPECT_EQ(pixel(painting, 0, 0), ColourWord::make(255, 200, 100, 50)) << "selected: the painting";
    EXPECT_EQ(pixel(painting, 1, 0), ColourWord::make(255, 20, 20, 20)) << "not selected: the photo";
    const uint32_t half = pixel(painting, 2, 0);
    // Selected at 128 of 255, red lies about halfway between 200 and 30, near 115; the tolerance
    // leaves room for rounding.
    EXPECT_NEAR(ColourWord::red(half), (200 + 30) / 2, 2);

    // Without a mask block the painting covers everything.
    plugin.record.hasMask = 0;
    plugin.mask.clear();
    const Read unmasked = readBack(plugin.write(file));
    SxRef<SxImageAlphaByte> none = hostSelectionToMask(unmasked.image, reason);
    // No selection still gives a mask object; null is kept for refusal.
    ASSERT_TRUE(none);
    SxImageRgbaBytes whole(3, 1);
    fill(whole, ColourWord::make(255, 200, 100, 50));
    blendHostSelection(whole, *photo, *none);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(pixel(whole, x, 0), ColourWord::make(255, 200, 100, 50)) << x;
}

// Files that lie about their sizes are refused before anything is read or
// allocated from them (the fuzz target covers the rest).
TEST_F(HostExchangeFiles, LyingSizesAreRefused)
{
    struct Case
    {
        const char* what;
        // Changes one thing in an otherwise valid file, so that a refusal can be put down to that
        // change.
        std::function<void(PluginFile&)> spoil;
        bool readFails; // else the conversion refuses
    } cases[] = {
        {"action size past the end",
         [](PluginFile& p)
         {
             p.actionSize = 1 << 28;
             p.writeActionBlock = false;
         },
         true},
        {"negative action size", [](PluginFile& p) { p.actionSize = -4; }, true},
        {"pixel count past the end", [](PluginFile& p) { p.pixelCount = 0x7fffffff; }, true},
        {"mask count past the end", [](PluginFile& p) { p.maskCount = 1 << 30; }, true},
        {"negative pixel count", [](PluginFile& p) { p.pixelCount = -5; }, true},
        {"rows longer than the block", [](PluginFile& p) { p.record.rowBytes = 4000; }, false},
        {"rows shorter than a pixel row", [](PluginFile& p) { p.record.rowBytes = 2; }, false},
        // The painting would go back in a block of 1.6 GB of rows.
        {"one row longer than the block",
         [](PluginFile& p)
         {
             p.record.bottom = int16_t(p.record.top + 1);
             // The last row needs no padding, so a single row needs just its 6 bytes and the block
             // of 12 would do. The row length therefore has to be refused in its own right.
             p.record.rowBytes = 1600000000;
         },
         false},
        {"negative rectangle", [](PluginFile& p) { p.record.right = -9; }, false},
        {"huge rectangle",
         [](PluginFile& p)
         {
             // The sides are 65535 each, too large for int16_t, and their product, 4294836225, is
             // too large for a signed 32-bit int. The size has to be worked out in wider types
             // before it is judged.
             p.record.left = -32768;
             p.record.right = 32767;
             p.record.top = -32768;
             p.record.bottom = 32767;
         },
         false},
        {"mask rows past the mask block",
         [](PluginFile& p)
         {
             p.record.hasMask = 1;
             // Two rows at this distance need at least 50 + 2 bytes, and the mask block has 3. The
             // pixels are valid here, so the refusal must come from the mask conversion.
             p.record.maskRowBytes = 50;
             p.mask = {1, 2, 3};
         },
         false},
    };
    for (const Case& c : cases)
    {
        PluginFile plugin;
        // The valid starting point: 2 x 2 pixels of 3 bytes, rows of 6 without padding, 12 bytes
        // in all.
        plugin.record = record(3, 3, 2, 2, 6);
        plugin.pixels.assign(12, 7);
        c.spoil(plugin);
        const Read read = readBack(plugin.write(file));
        if (c.readFails)
        {
            EXPECT_FALSE(read.error.isEmpty()) << c.what;
            continue;
        }
        ASSERT_TRUE(read.error.isEmpty()) << c.what << ": " << read.error;
        juce::String reason;
        SxRef<SxImageRgbaBytes> image = hostPixelsToImage(read.image, reason);
        // The mask is converted only when the image was, so that the reason of a failed image is
        // not overwritten. Either refusal satisfies the case.
        SxRef<SxImageAlphaByte> mask = image ? hostSelectionToMask(read.image, reason) : SxRef<SxImageAlphaByte>();
        EXPECT_FALSE(image && mask) << c.what;
        EXPECT_FALSE(reason.isEmpty()) << c.what;
    }

    // A file cut short anywhere is refused.
    PluginFile plugin;
    plugin.record = record(3, 3, 2, 2, 6);
    plugin.pixels.assign(12, 7);
    plugin.write(file);
    // The full contents are kept in memory because each round below replaces the file.
    juce::MemoryBlock whole;
    file.loadFileAsData(whole);
    // Steps of 3 let the cuts fall at differing places inside the 4-byte numbers as well as
    // between fields. The full length is never reached, so every round has something missing.
    for (size_t cut = 0; cut < whole.getSize(); cut += 3)
    {
        file.replaceWithData(whole.getData(), cut);
        EXPECT_FALSE(readBack(file).error.isEmpty()) << "cut at " << cut;
    }
}

TEST(ResolveRelativePath, DotsSlashesAndBackslashes)
{
    // Backslashes count as slashes, repeated ones collapse, and each ".." takes one folder off the
    // base: "..\d\e.jpg" on /a/b/c drops c and gives /a/b/d/e.jpg. A leading slash does not make
    // the path absolute: "/x" on /a/ gives /a/x.
    struct Case
    {
        const char *relative, *base, *expected;
    } cases[] = {
        {"..\\d\\e.jpg", "/a/b/c", "/a/b/d/e.jpg"},
        {"../d", "/a/b/c//", "/a/b/d"},
        {".\\x", "/a/b", "/a/b/x"},
        {"x\\\\y", "/a", "/a/x/y"},
        {"/x", "/a/", "/a/x"},
        {"x", "/a/", "/a/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveRelativePath(c.relative, c.base), c.expected) << c.relative << " on " << c.base;
}
