/*
 * Pins down the stored forms of an image: plain and compact text in a property set, entries of a
 * property list, a tagged stream chunk, and temporary or spill files. The helpers layout and zlib
 * build the expected bytes without the image code, so writer and reader are each checked against a
 * fixed format and not only against each other. Golden tests fix the bytes, and reader cases feed
 * damaged sizes, counts and data that must be refused before memory is allocated or read. The
 * spill tests follow the pixels of one image to disk and back, guided by onDisk and ownsPixels.
 */
#include "imaging/MemoryBlockText.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePersistence.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> bytesOf(const void* data, size_t size)
{
    // Copying into a vector lets EXPECT_EQ compare the length together with the bytes and print
    // both on a mismatch.
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

std::vector<uint8_t> bytesOf(const juce::MemoryBlock& block)
{
    return bytesOf(block.getData(), block.getSize());
}

SxRef<SxImageRgbaBytes> makeColourImage(int32_t width, int32_t height)
{
    // adopt takes over the reference that the new image starts with, so the returned SxRef is its
    // only owner.
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    // The steps of 7 wrap at 256 without repeating inside a run of 256 bytes: byte 36 is 253 and
    // byte 37 is 4. A shifted or swapped byte therefore shows up in a comparison.
    for (size_t i = 0; i < image->byteCount(); ++i)
        image->pixels[i] = uint8_t(i * 7 + 1);
    return image;
}

// The uncompressed layout of the compact form and the chunk.
std::vector<uint8_t> layout(uint8_t flag, int16_t width, int16_t height, const std::vector<uint8_t>& pixels)
{
    // Both sizes are stored with the low byte first, so 3 becomes 3, 0. The cast to unsigned
    // before the shift keeps negative sizes well defined: -1 becomes 0xFF, 0xFF, which the reader
    // cases use.
    std::vector<uint8_t> bytes{flag, uint8_t(width), uint8_t(uint16_t(width) >> 8), uint8_t(height),
                               uint8_t(uint16_t(height) >> 8)};
    for (const uint8_t byte : pixels)
        bytes.push_back(byte);
    return bytes;
}

juce::MemoryBlock zlib(const std::vector<uint8_t>& bytes, int level = 9)
{
    juce::MemoryOutputStream out;
    {
        // The inner scope matters: the compressor writes its last bytes when it is destroyed, and
        // a block taken before that would be cut short.
        juce::GZIPCompressorOutputStream zipped(out, level);
        zipped.write(bytes.data(), bytes.size());
    }
    return out.getMemoryBlock();
}

std::vector<uint8_t> unzlib(const juce::MemoryBlock& block)
{
    juce::MemoryInputStream source(block, false);
    // The data has a zlib header and not a gzip one, so the format must be named. The source lives
    // on the stack, hence the false that keeps the inflater from deleting it.
    juce::GZIPDecompressorInputStream inflating(&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock out;
    inflating.readIntoMemoryBlock(out);
    return bytesOf(out);
}

// Turns a handmade layout into the text of the compact form, so tests can store flags and sizes
// that the image writer itself would not produce.
juce::String compactText(const std::vector<uint8_t>& layoutBytes)
{
    const auto compressed = zlib(layoutBytes);
    return MemoryBlockText::encode(compressed.getData(), compressed.getSize());
}
} // namespace

TEST(MemoryBlockText, GoldenTextAndDamagedCounts)
{
    const uint8_t bytes[] = {0x00, 0x01, 0x02};
    // The number before the first dot is the byte count. The four characters behind it carry six
    // bits each, 24 bits for the three bytes.
    EXPECT_EQ(MemoryBlockText::encode(bytes, 3), "3..Df.");
    EXPECT_EQ(MemoryBlockText::encode(nullptr, 0), "0.");

    juce::MemoryBlock block;
    ASSERT_TRUE(MemoryBlockText::decode("3..Df.", block));
    EXPECT_EQ(bytesOf(block), bytesOf(bytes, 3));

    // A count beyond the characters never allocates more than they carry; the
    // framework would allocate the full count first.
    ASSERT_TRUE(MemoryBlockText::decode("2000000000..Df.", block));
    EXPECT_EQ(bytesOf(block), bytesOf(bytes, 3));
    // A count below what the characters carry wins, so only the first two bytes come back.
    ASSERT_TRUE(MemoryBlockText::decode("2..Df.", block));
    EXPECT_EQ(bytesOf(block), bytesOf(bytes, 2));
    EXPECT_FALSE(MemoryBlockText::decode("-5..Df.", block));
    EXPECT_FALSE(MemoryBlockText::decode("no dot", block));
    // This count is too large for a 64-bit integer and must be refused, not wrapped into some
    // smaller number.
    EXPECT_FALSE(MemoryBlockText::decode("99999999999999999999..Df.", block));
    // A refused text leaves the block empty. The two bytes from the last successful call must not
    // survive, or a caller could take them for the result.
    EXPECT_EQ(block.getSize(), 0u);
}

TEST(ImagePropertySetForms, PlainFormGoldenPairs)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(2, 1));
    const uint8_t pixels[] = {0xff, 0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03};
    std::memcpy(image->pixels, pixels, 8);
    SxPropertySet set;
    // The last argument selects the plain form with readable width and height pairs; false selects
    // the compact one.
    image->saveToPropertySet(set, "img", true);
    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({"img_width", "img_height", "img_data"}));
    EXPECT_EQ(set.getValue("img_width"), "2");
    EXPECT_EQ(set.getValue("img_height"), "1");
    EXPECT_EQ(set.getValue("img_data"), MemoryBlockText::encode(pixels, 8));
    // The count is 2 * 1 pixels of four bytes each.
    EXPECT_TRUE(set.getValue("img_data").startsWith("8."));

    auto back = SxImageRgbaBytes::loadFromPropertySet(set, "img", true);
    ASSERT_TRUE(back);
    // The loaded image has its own copy of the pixels and frees it, so it does not depend on the
    // property set.
    EXPECT_TRUE(back->ownsPixels);
    EXPECT_EQ(bytesOf(back->pixels, back->byteCount()), bytesOf(pixels, 8));

    SxImageAlphaByte alpha(3, 2);
    for (int i = 0; i < 6; ++i)
        alpha.pixels[i] = uint8_t(i * 40);
    // The same set takes a second image because the name goes in front of each key. An alpha image
    // has one byte per pixel, six for 3 x 2.
    alpha.saveToPropertySet(set, "mask", true);
    auto alphaBack = SxImageAlphaByte::loadFromPropertySet(set, "mask", true);
    ASSERT_TRUE(alphaBack);
    EXPECT_EQ(alphaBack->width, 3);
    EXPECT_EQ(bytesOf(alphaBack->pixels, 6), bytesOf(alpha.pixels, 6));
}

TEST(ImagePropertySetForms, PlainFormRefusesSizesItsDataCannotHold)
{
    struct Case
    {
        const char* width;
        const char* height;
        bool loads;
    };
    // The data is always 8 bytes, which fits 2 x 1 exactly, while 2 x 2 would need 16. The
    // exponent forms stand for sizes that overflow when converted or multiplied. A size of 0 x 0
    // needs no data and still loads.
    const Case cases[] = {{"2", "1", true},      {"2", "2", false},           {"-1", "1", false},
                          {"1e9", "1e9", false}, {"1e777777797", "1", false}, {"0", "0", true}};
    const uint8_t pixels[8] = {};
    for (const auto& c : cases)
    {
        SxPropertySet set;
        set.setStringValue("img_width", c.width);
        set.setStringValue("img_height", c.height);
        set.setStringValue("img_data", MemoryBlockText::encode(pixels, 8));
        auto image = SxImageRgbaBytes::loadFromPropertySet(set, "img", true);
        EXPECT_EQ(bool(image), c.loads) << c.width << " x " << c.height;
    }
}

TEST(ImagePropertySetForms, CompactFormGoldenLayout)
{
    auto image = makeColourImage(3, 2);
    SxPropertySet set;
    image->saveToPropertySet(set, "img", false);
    // The size travels inside the compressed block, so there are no width and height keys in this
    // form.
    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({"img_data"}));

    juce::MemoryBlock compressed;
    ASSERT_TRUE(MemoryBlockText::decode(set.getValue("img_data"), compressed));
    EXPECT_EQ(set.getValue("img_data").upToFirstOccurrenceOf(".", false, false), juce::String(compressed.getSize()));
    ASSERT_GE(compressed.getSize(), 2u);
    EXPECT_EQ(static_cast<const uint8_t*>(compressed.getData())[0], 0x78); // zlib, best compression
    EXPECT_EQ(static_cast<const uint8_t*>(compressed.getData())[1], 0xda);
    // The contents are compared after inflating, since the compressed bytes may differ between
    // zlib builds while the layout must not.
    EXPECT_EQ(unzlib(compressed), layout(0, 3, 2, bytesOf(image->pixels, image->byteCount())));

    auto back = SxImageRgbaBytes::loadFromPropertySet(set, "img", false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_TRUE(back->ownsPixels);
    // The id is not part of the stored form, so a loaded image gets one of its own and the two
    // cannot share a spill file.
    EXPECT_NE(back->imageId, image->imageId);
    EXPECT_EQ(bytesOf(back->pixels, back->byteCount()), bytesOf(image->pixels, image->byteCount()));

    SxImageAlphaByte alpha(2, 2);
    alpha.pixels[3] = 9;
    alpha.saveToPropertySet(set, "mask", false);
    ASSERT_TRUE(MemoryBlockText::decode(set.getValue("mask_data"), compressed));
    EXPECT_EQ(unzlib(compressed), layout(0, 2, 2, {0, 0, 0, 9}));
}

TEST(ImagePropertySetForms, CompactFormReaderCases)
{
    const std::vector<uint8_t> pixel{1, 2, 3, 4};
    struct Case
    {
        const char* what;
        juce::String text;
        bool loads;
        int32_t width;
        int32_t height;
        std::vector<uint8_t> pixels;
    };
    // A zero width also resets the height, 0 x 5 becoming 0 x 0, but a zero height keeps the width
    // of 4. The huge case asks for 32767 * 32767 * 4 = 4294705156 bytes, which a signed 32-bit
    // size cannot hold, and it has four.
    const Case cases[] = {
        {"flag reverses every pixel", compactText(layout(1, 1, 1, pixel)), true, 1, 1, {4, 3, 2, 1}},
        {"zero width: no pixels", compactText(layout(0, 0, 5, {})), true, 0, 0, {}},
        {"zero height: no pixels", compactText(layout(0, 4, 0, {})), true, 4, 0, {}},
        {"missing value", {}, false, 0, 0, {}},
        {"negative width", compactText(layout(0, -1, 1, pixel)), false, 0, 0, {}},
        {"negative height", compactText(layout(0, 1, -3, pixel)), false, 0, 0, {}},
        {"pixels cut short", compactText(layout(0, 2, 1, pixel)), false, 0, 0, {}},
        {"huge size, few bytes", compactText(layout(0, 32767, 32767, pixel)), false, 0, 0, {}},
        {"not a block", "garbage", false, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        SxPropertySet set;
        // The empty text stands for a key that is absent, not for a key with an empty value.
        if (c.text.isNotEmpty())
            set.setStringValue("img_data", c.text);
        auto image = SxImageRgbaBytes::loadFromPropertySet(set, "img", false);
        ASSERT_EQ(bool(image), c.loads) << c.what;
        // The expected and the actual result agree at this point, so a null image is a passed case
        // with nothing more to look at.
        if (!image)
            continue;
        EXPECT_EQ(image->width, c.width) << c.what;
        EXPECT_EQ(image->height, c.height) << c.what;
        // Images without pixels have a null pointer and not an empty allocation, so code that
        // reads pixels has to test for it.
        EXPECT_EQ(image->pixels == nullptr, c.pixels.empty()) << c.what;
        if (image->pixels != nullptr)
        {
            EXPECT_EQ(bytesOf(image->pixels, image->byteCount()), c.pixels) << c.what;
        }
    }

    // The alpha image ignores the flag.
    SxPropertySet set;
    // The flag is set, but the four one-byte pixels must come back in the order they were stored.
    set.setStringValue("m_data", compactText(layout(1, 2, 2, pixel)));
    auto alpha = SxImageAlphaByte::loadFromPropertySet(set, "m", false);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(bytesOf(alpha->pixels, 4), pixel);
}

TEST(ImagePropertySetForms, ImagesTooLargeForSixteenBitsAreNotStored)
{
    // The stored width is a signed 16-bit number with a maximum of 32767. One more would come back
    // as -32768, so nothing is written at all.
    SxImageAlphaByte alpha(32768, 1);
    SxPropertySet set;
    alpha.saveToPropertySet(set, "m", false);
    EXPECT_FALSE(set.containsKey("m_data"));
}

TEST(ImagePropertySetForms, ImagesRoundTripThroughThePropertyList)
{
    auto colour = makeColourImage(5, 3);
    auto alpha = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(4, 4));
    alpha->pixels[5] = 200;
    SxPropertySet set;
    set.setStringValue("name", "value");
    set.addImage(colour.get(), "brushes/a.png");
    set.addAlphaImage(alpha.get(), "masks/m");

    // Going through text and a fresh parse checks the XML that would stand in a file, and not just
    // the element tree in memory.
    const auto text = createPlistXml(set)->toString();
    const auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    SxPropertySet back;
    restoreFromPlistXml(back, *root);

    ASSERT_EQ(back.images.size(), 1u);
    EXPECT_EQ(back.imagePaths, juce::StringArray({"brushes/a.png"}));
    // The restored set holds the only reference, so the image is released with it.
    EXPECT_EQ(back.images[0]->getReferenceCount(), 1);
    EXPECT_EQ(bytesOf(back.images[0]->pixels, back.images[0]->byteCount()),
              bytesOf(colour->pixels, colour->byteCount()));
    ASSERT_EQ(back.alphaImages.size(), 1u);
    EXPECT_EQ(back.alphaImagePaths, juce::StringArray({"masks/m"}));
    EXPECT_EQ(bytesOf(back.alphaImages[0]->pixels, 16), bytesOf(alpha->pixels, 16));

    // The data and count pairs stay; the path pairs are gone.
    EXPECT_EQ(back.getAllProperties().getAllKeys(),
              juce::StringArray({"name", "propertyImageCount", "propertyImage0_data", "propertyAlphaImageCount",
                                 "propertyAlphaImage0_data"}));

    // Writing the set that was read keeps the data pairs where they are.
    const auto again = createPlistXml(back);
    // Keys and values alternate as children of the dictionary, so pair n has its key at index 2n.
    // The count is pair 1 at 2, the data is pair 2 at 4, and the path is added anew behind the
    // five kept pairs at 10.
    const auto* dict = again->getFirstChildElement();
    EXPECT_EQ(dict->getChildElement(2)->getAllSubText(), "propertyImageCount");
    EXPECT_EQ(dict->getChildElement(4)->getAllSubText(), "propertyImage0_data");
    EXPECT_EQ(dict->getChildElement(10)->getAllSubText(), "propertyPath0");
}

TEST(ImageStreamChunk, GoldenHeaderAndRoundTrip)
{
    auto image = makeColourImage(2, 3);
    juce::MemoryOutputStream out;
    writeToStream(*image, out);
    // Text right behind the chunk shows later whether the reader stops at the end of its own data.
    out << "after";
    const auto* bytes = static_cast<const uint8_t*>(out.getData());
    ASSERT_GT(out.getDataSize(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "IMAG");
    const uint32_t count =
        uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
    // The count covers only the compressed bytes. The rest is 8 bytes of tag and count, and the
    // five letters of the trailing text.
    ASSERT_EQ(count + 8 + 5, out.getDataSize());
    EXPECT_EQ(bytes[8], 0x78); // zlib, fastest compression
    EXPECT_EQ(bytes[9], 0x01);
    EXPECT_EQ(unzlib(juce::MemoryBlock(bytes + 8, count)), layout(0, 2, 3, bytesOf(image->pixels, image->byteCount())));

    juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
    auto back = readSxImageFromStream(in);
    ASSERT_TRUE(back);
    EXPECT_EQ(bytesOf(back->pixels, back->byteCount()), bytesOf(image->pixels, image->byteCount()));
    // The stream has to stand exactly behind the chunk, or whatever is stored next would be read
    // from the wrong place.
    EXPECT_EQ(in.readString(), "after");
}

TEST(ImageStreamChunk, ReaderCases)
{
    const std::vector<uint8_t> pixel{1, 2, 3, 4};
    // Builds a tagged chunk whose count may differ from the data behind it. writeInt puts the low
    // byte first, so 0x47414d49 comes out as the letters IMAG.
    auto chunk = [](const juce::MemoryBlock& compressed, int32_t count)
    {
        juce::MemoryOutputStream out;
        out.writeInt(0x47414d49);
        out.writeInt(count);
        out.write(compressed.getData(), compressed.getSize());
        return out.getMemoryBlock();
    };
    const auto good = zlib(layout(1, 1, 1, pixel), 1);
    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool loads;
        int32_t width;
        bool hasPixels;
    };
    // The two forms treat empty sizes differently: a tagged chunk without pixels is refused, while
    // an untagged stream with zero height gives an image with a width and no pixels. Even empty
    // input gives an image, of width 0. A count of 1 << 30 must fail without such a block being
    // allocated.
    const Case cases[] = {
        {"tagged; the flag is not acted on", chunk(good, int32_t(good.getSize())), true, 1, true},
        {"tagged, zero width", chunk(zlib(layout(0, 0, 1, {})), 100), false, 0, false},
        {"tagged, count beyond the data", chunk(good, 1 << 30), false, 0, false},
        {"tagged, negative count", chunk(good, -8), false, 0, false},
        {"tagged, pixels short", chunk(zlib(layout(0, 9, 9, pixel)), 100), false, 0, false},
        {"untagged stream", zlib(layout(0, 1, 1, pixel)), true, 1, true},
        {"untagged, zero height", zlib(layout(0, 3, 0, {})), true, 3, false},
        {"untagged, negative width", zlib(layout(0, -3, 1, pixel)), false, 0, false},
        {"empty", juce::MemoryBlock(), true, 0, false},
    };
    for (const auto& c : cases)
    {
        juce::MemoryInputStream in(c.data, false);
        auto image = readSxImageFromStream(in);
        ASSERT_EQ(bool(image), c.loads) << c.what;
        if (!image)
            continue;
        EXPECT_EQ(image->width, c.width) << c.what;
        EXPECT_EQ(image->pixels != nullptr, c.hasPixels) << c.what;
        if (c.hasPixels)
        {
            EXPECT_EQ(bytesOf(image->pixels, 4), pixel) << c.what;
        }
    }
}

// ---- Temporary and spill files -------------------------------------------------------

TEST(ImageTemporaryFiles, GoldenLayoutAndRoundTrip)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(2, 1));
    const uint8_t pixels[] = {0xff, 0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03};
    std::memcpy(image->pixels, pixels, 8);
    ASSERT_TRUE(writeTempFile(*image, "origBeforeEdit.tmp"));
    // Writing a named temporary file leaves the state of the image alone; only a spill marks it as
    // being on disk.
    EXPECT_FALSE(image->onDisk);

    const juce::File file = getTemporaryFolder().getChildFile("origBeforeEdit.tmp");
    juce::MemoryBlock stored;
    ASSERT_TRUE(file.loadFileAsData(stored));
    // Width and height come first as 16-bit values, low byte first, and the pixels follow
    // uncompressed and without a flag: 4 + 8 = 12 bytes.
    const uint8_t expected[] = {2, 0, 1, 0, 0xff, 0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03};
    EXPECT_EQ(bytesOf(stored), bytesOf(expected, 12));

    SxImageRgbaBytes back;
    ASSERT_TRUE(readTempFile(back, "origBeforeEdit.tmp", false));
    // An image filled from a named file has no id, so it is not tied to a spill file.
    EXPECT_TRUE(back.imageId.isEmpty());
    EXPECT_TRUE(back.ownsPixels);
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(bytesOf(back.pixels, 8), bytesOf(pixels, 8));
    EXPECT_TRUE(file.existsAsFile());
    // The last argument asks for the file to be deleted after a successful read. The image already
    // has pixels from the first read, and they are replaced.
    ASSERT_TRUE(readTempFile(back, "origBeforeEdit.tmp", true));
    EXPECT_FALSE(file.existsAsFile());
}

TEST(ImageTemporaryFiles, ReadingRefusesMissingDamagedAndOutsideFiles)
{
    const juce::File folder = getTemporaryFolder();
    struct Case
    {
        const char* what;
        const char* name;
        std::vector<uint8_t> bytes; // empty: no file
    };
    // The short case claims 2 x 1 pixels, which need 8 bytes, and has 4. The huge one claims 32767
    // on both sides. The last name climbs out of the folder and must be refused for that alone.
    const Case cases[] = {
        {"missing", "missing.tmp", {}},
        {"zero width", "zero.tmp", {0, 0, 1, 0, 1, 2, 3, 4}},
        {"negative height", "neg.tmp", {1, 0, 0xff, 0xff, 1, 2, 3, 4}},
        {"short pixels", "short.tmp", {2, 0, 1, 0, 1, 2, 3, 4}},
        {"huge size", "huge.tmp", {0xff, 0x7f, 0xff, 0x7f, 1, 2, 3, 4}},
        {"outside the folder", "../outside.tmp", {}},
    };
    for (const auto& c : cases)
    {
        if (!c.bytes.empty())
            folder.getChildFile(c.name).replaceWithData(c.bytes.data(), c.bytes.size());
        // Starts with a filled image, so the checks below prove that a failed read clears the old
        // pixels, size and id and does not leave them looking like a result.
        auto image = makeColourImage(2, 2);
        EXPECT_FALSE(readTempFile(*image, c.name, true)) << c.what;
        EXPECT_EQ(image->pixels, nullptr) << c.what;
        EXPECT_EQ(image->width, 0) << c.what;
        EXPECT_TRUE(image->imageId.isEmpty()) << c.what;
    }

    auto image = makeColourImage(1, 1);
    EXPECT_FALSE(writeTempFile(*image, "../escape.tmp"));
    EXPECT_FALSE(writeTempFile(*image, ""));
    // A false result alone would not show that nothing was written, so the place the name points
    // to is checked as well.
    EXPECT_FALSE(folder.getParentDirectory().getChildFile("escape.tmp").exists());
}

TEST(ImageTemporaryFiles, SpillFreeAndReload)
{
    auto image = makeColourImage(3, 2);
    const auto original = bytesOf(image->pixels, image->byteCount());
    // The spill file is named after the id, so the path has to be taken while the image still
    // exists.
    const juce::File file = getTemporaryFolder().getChildFile(image->imageId + ".tmp");

    // The second argument forces a write even when the image is on disk already, and the third
    // frees the pixels afterwards. Here neither is asked for, so the memory stays.
    ASSERT_TRUE(spillToDisk(*image, false, false));
    EXPECT_TRUE(image->onDisk);
    // Four bytes of size and 3 * 2 * 4 = 24 bytes of pixels.
    EXPECT_EQ(file.getSize(), 4 + 24);
    EXPECT_NE(image->pixels, nullptr);

    // Already on disk: a spill without force only frees the memory.
    EXPECT_FALSE(spillToDisk(*image, false, true));
    // The false result means that nothing was written, not that nothing happened: the pixels are
    // gone from memory and the file is now the only copy.
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_FALSE(spillToDisk(*image, true, true)); // nothing to write

    ASSERT_TRUE(reloadFromDisk(*image, false));
    EXPECT_EQ(bytesOf(image->pixels, image->byteCount()), original);
    // Without the delete flag the file stays, so the image counts as being on disk and in memory
    // at once, and its pixels can be freed again without another write.
    EXPECT_TRUE(image->onDisk);
    EXPECT_FALSE(reloadFromDisk(*image, false)); // pixels are in memory
    freeSpilledPixels(*image);
    // Reloading with the flag set deletes the file and clears onDisk, which makes memory the only
    // copy again.
    ASSERT_TRUE(reloadFromDisk(*image, true));
    EXPECT_FALSE(image->onDisk);
    EXPECT_FALSE(file.exists());

    // The destructor deletes the spill file of an image that is on disk.
    ASSERT_TRUE(spillToDisk(*image, false, false));
    EXPECT_TRUE(file.exists());
    // Drops the last reference and so runs the destructor.
    image.reset();
    EXPECT_FALSE(file.exists());

    // Borrowed pixels are not the image's to spill.
    uint8_t memory[4] = {};
    // The image only points at the array on the stack and does not own it. Spilling with both
    // flags set would free memory that was never allocated, so the call has to refuse.
    SxImageRgbaBytes wrapper(1, 1, memory);
    EXPECT_FALSE(spillToDisk(wrapper, true, true));
}

TEST(ImageTemporaryFiles, DamagedSpillFileIsNotReloaded)
{
    auto image = makeColourImage(2, 2);
    // The pixels are freed here, so the spill file that is damaged next is the only copy.
    ASSERT_TRUE(spillToDisk(*image, false, true));
    const juce::File file = getTemporaryFolder().getChildFile(image->imageId + ".tmp");
    // The header promises 2 x 2 pixels, or 16 bytes, and only three follow.
    const uint8_t truncated[] = {2, 0, 2, 0, 1, 2, 3};
    file.replaceWithData(truncated, sizeof(truncated));
    EXPECT_FALSE(reloadFromDisk(*image, false));
    // A failed reload leaves no partly filled pixels behind.
    EXPECT_EQ(image->pixels, nullptr);
}
