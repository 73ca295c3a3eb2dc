/*
 * Runs the image loaders on real sample photos and handmade files, written under chosen names to
 * temp folders and read back by path, memory block or stream. decodeUnturned supplies the
 * reference pixels, since it passes bytes without a name, and load is measured against it. Pixels
 * are four bytes, alpha first and then red, green and blue, and samePixels compares them all. JPEG
 * loads also leave a shared record behind, read through getJpegImageInfo, so the order of loads
 * matters where it is checked. The later tests cover the raw JRA format, the choice of a format by
 * content or extension, and a small GIF.
 */
#include "ExifFixtures.h"
#include "SampleFiles.h"
#include "imaging/EmbeddedResources.h"
#include "imaging/JpegExifReader.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>

using namespace ExifFixtures;

namespace
{
using ImageRef = SxRef<SxImageRgbaBytes>;

using SampleFiles::bytesOf;
using SampleFiles::sample;
using SampleFiles::writeBytes;

// A caller that passes a reason gets the text of a failure in it; without one a failure shows only
// as a null result.
ImageRef load(const juce::File& file, juce::String* reason = nullptr)
{
    return loadSxImageFromFile(file, reason);
}

// The photo as the image formats decode it, with no orientation applied.
ImageRef decodeUnturned(const juce::File& file)
{
    // The turning step depends on the file name, and the bytes are handed over without it, so the
    // rows and columns stay as the file stores them.
    const auto bytes = bytesOf(file);
    return loadSxImageFromMemory(bytes.data(), bytes.size(), nullptr);
}

// Builds an APP1 section with one directory of two entries: the orientation under test and a
// resolution of 180/1, which gives the tests a second value to look for. The motorola flag goes to
// the builder, so the same entries can be made in either byte order.
std::vector<uint8_t> orientationSection(bool motorola, uint16_t orientation)
{
    Builder b(motorola);
    return app1(b.section({Directory{{b.shortEntry(0x0112, orientation), b.rationalEntry(0x011A, 180, 1)}}}));
}

// Writes an 8-bit TIFF with the horizontal predictor and LZW, as a scanner
// would; libtiff rewrites the row it is given, so each row is copied first.
void writeTiff(const juce::File& file, const SxImageRgbaBytes& image, bool withAlpha)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
    // A fatal assertion needs a function that returns void, and it leaves only this helper. The
    // calling test goes on and then fails at its own load.
    ASSERT_NE(tiff, nullptr);
    const uint16_t samples = withAlpha ? 4 : 3;
    // TIFFSetField takes variable arguments, so the compiler converts nothing to the type of the
    // tag. Width and length are read as 32-bit unsigned values and must be passed as such.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The predictor belongs to the LZW codec, so the compression has to be set first or libtiff
    // does not know the tag. It stores each sample as the difference from the same channel of the
    // pixel to its left, which the reader must add up again.
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Several strips make the reader cross strip borders: 40 rows, for example, become strips of
    // 16, 16 and 8.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    if (withAlpha)
    {
        // Declares the fourth sample as alpha that is not multiplied into the colours. Without the
        // tag a reader could not tell what the extra channel is.
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint8_t> row(size_t(image.width) * samples);
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.getRow(y) + x * 4;
            uint8_t* q = row.data() + size_t(x) * samples;
            // Colour moves forward by one byte and alpha, when kept, goes last: the source bytes
            // 80 10 20 30 become 10 20 30 80, or just 10 20 30 without alpha.
            q[0] = p[1], q[1] = p[2], q[2] = p[3];
            if (withAlpha)
                q[3] = p[0];
        }
        // TIFFWriteScanline returns -1 on failure. Rows go in from top to bottom because a
        // compressed strip has to be filled in order.
        ASSERT_GE(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 0);
    }
    // Closing flushes the last strip and writes the directory, so the file can be read only after
    // this call.
    TIFFClose(tiff);
}

// The sizes are compared first, and the short circuit keeps memcmp from running past the smaller
// image. Alpha takes part, so two pictures with the same colours but different alpha are not
// equal.
bool samePixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    return a.width == b.width && a.height == b.height && std::memcmp(a.pixels, b.pixels, a.byteCount()) == 0;
}
} // namespace

TEST(ImageFiles, JpegPhotosAreTurnedUprightByTheirExifOrientation)
{
    const juce::File folder = TestEnvironment::makeTempFolder("orientation");
    const juce::File original = sample("grace_hopper.jpg");
    const ImageRef plain = decodeUnturned(original);
    ASSERT_NE(plain.get(), nullptr);
    const int w = plain->width, h = plain->height; // 512 x 600

    struct Case
    {
        uint16_t orientation;
        int expectedWidth;
        // Where the pixel at (x, y) of the result comes from in the decoded photo.
        std::function<std::pair<int, int>(int, int)> from;
    };
    // Orientations 5 to 8 swap the sides, so their expected width is h. For 6 the result pixel (0,
    // 0) comes from (0, 599), which brings the bottom left corner to the top left, a clockwise
    // quarter turn. For 8 it comes from (511, 0), the turn the other way. The lambdas hold w and h
    // by reference and must not outlive them.
    const Case cases[] = {
        {6, h, [&](int x, int y) { return std::make_pair(y, h - 1 - x); }},
        {3, w, [&](int x, int y) { return std::make_pair(w - 1 - x, h - 1 - y); }},
        {8, h, [&](int x, int y) { return std::make_pair(w - 1 - y, x); }},
        {1, w, [&](int x, int y) { return std::make_pair(x, y); }},
        {2, w, [&](int x, int y) { return std::make_pair(w - 1 - x, y); }},
        {4, w, [&](int x, int y) { return std::make_pair(x, h - 1 - y); }},
        {5, h, [&](int x, int y) { return std::make_pair(y, x); }},
        {7, h, [&](int x, int y) { return std::make_pair(w - 1 - y, h - 1 - x); }},
        {9, w, [&](int x, int y) { return std::make_pair(x, y); }}, // no orientation: kept as decoded
    };
    for (const bool motorola : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " motorola " << motorola);
            // The mixed-case name with the long extension has to count as a JPEG name too. Each
            // round overwrites the same file, so a result remembered by path would show up as a
            // wrong turn.
            const juce::File file =
                writeBytes(folder.getChildFile("IMAGE.Jpeg"),
                           insertAfterStart(bytesOf(original), orientationSection(motorola, c.orientation)));
            const ImageRef turned = load(file);
            ASSERT_NE(turned.get(), nullptr);
            // The photo is not square, so the width alone tells whether the sides were swapped.
            // The check is fatal because the points below rely on it: for orientation 6 an
            // unturned result would map (0, 599) to (599, 599), outside the 512 columns of the
            // source.
            ASSERT_EQ(turned->width, c.expectedWidth);
            // Three corners tell turns and mirrorings apart, and two inner points check the
            // mapping away from the edges. The fixed points lie inside both 512 x 600 and 600 x
            // 512.
            const int points[][2] = {{0, 0}, {turned->width - 1, 0}, {0, turned->height - 1}, {17, 203}, {301, 99}};
            for (const auto& p : points)
            {
                const auto [sx, sy] = c.from(p[0], p[1]);
                EXPECT_EQ(turned->getPixel(p[0], p[1]), plain->getPixel(sx, sy)) << p[0] << "," << p[1];
            }
        }
    }
    // The record describes the JPEG loaded last, here the final round of the loops, and 180/1
    // reads as 180.
    EXPECT_FLOAT_EQ(getJpegImageInfo().xResolution, 180.0f);
}

TEST(ImageFiles, OnlyJpegNamesGetTheOrientationStep)
{
    const juce::File folder = TestEnvironment::makeTempFolder("names");
    const auto turnedJpeg = insertAfterStart(bytesOf(sample("grace_hopper.jpg")), orientationSection(false, 6));
    const juce::File rotatedJpeg = writeBytes(folder.getChildFile("rotated.jpg"), turnedJpeg);
    // The width of 600 proves that these bytes do get turned under a JPEG name. This load also
    // leaves its orientation in the shared record, which the PNG check further down depends on.
    ASSERT_EQ(load(rotatedJpeg)->width, 600);

    // The same JPEG bytes under a name that is not a JPEG's: decoded, not turned.
    EXPECT_EQ(load(writeBytes(folder.getChildFile("rotated.jra"), turnedJpeg))->width, 512);

    // A PNG named .jpg right after a turned JPEG keeps its own orientation.
    const ImageRef png = decodeUnturned(sample("astronaut.png"));
    const ImageRef pngAsJpg = load(writeBytes(folder.getChildFile("photo.jpg"), bytesOf(sample("astronaut.png"))));
    ASSERT_NE(pngAsJpg.get(), nullptr);
    EXPECT_TRUE(samePixels(*pngAsJpg, *png));
    // The 6 read from rotated.jpg must be gone by now. If it stayed in the record, a PNG under a
    // JPEG name would be turned by another photo's orientation.
    EXPECT_EQ(getJpegImageInfo().exifOrientation, 0);

    // photo.tif.png is a PNG, read through the image formats.
    EXPECT_NE(load(writeBytes(folder.getChildFile("photo.tif.png"), bytesOf(sample("astronaut.png")))).get(), nullptr);
}

TEST(ImageFiles, TiffPhotosReadExactlyThroughLibtiff)
{
    const juce::File folder = TestEnvironment::makeTempFolder("tiff");
    const ImageRef photo = decodeUnturned(sample("astronaut.png"));
    ASSERT_NE(photo.get(), nullptr);

    const juce::File rgb = folder.getChildFile("scan.TIFF");
    // The file holds no alpha, yet the comparison includes it, so the reader has to fill in the
    // same alpha that the decoded photo has. LZW loses nothing, which is why exact equality can be
    // asked for.
    writeTiff(rgb, *photo, false);
    const ImageRef read = load(rgb);
    ASSERT_NE(read.get(), nullptr);
    EXPECT_TRUE(samePixels(*read, *photo));

    // With alpha, colour survives where alpha is 0 or partial.
    ImageRef withAlpha = photo->clone();
    // Only the alpha byte of the copy changes. At (0, 0) it becomes 0, at (1, 0) it is 7, and at
    // (40, 0) it is 280 & 0xFF = 24. A reader that multiplied colours by alpha would lose the
    // colour at the zeros.
    for (int y = 0; y < withAlpha->height; ++y)
        for (int x = 0; x < withAlpha->width; ++x)
            withAlpha->getRow(y)[x * 4] = uint8_t((x + y) % 3 == 0 ? 0 : (x * 7) & 0xFF);
    const juce::File rgba = folder.getChildFile("alpha.tif");
    writeTiff(rgba, *withAlpha, true);
    const ImageRef readAlpha = load(rgba);
    ASSERT_NE(readAlpha.get(), nullptr);
    EXPECT_TRUE(samePixels(*readAlpha, *withAlpha));

    // A 16-bit grey TIFF goes through the RGBA reader.
    const juce::File grey = folder.getChildFile("grey16.tif");
    {
        TIFF* tiff = TIFFOpen(grey.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 5u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 3u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        // The fifteen pixels count upward in steps of 4096, from 0 to 14 * 4096 = 57344, so they
        // span most of the 16-bit range without wrapping.
        for (uint32_t y = 0; y < 3; ++y)
        {
            uint16_t row[5];
            for (int x = 0; x < 5; ++x)
                row[x] = uint16_t((y * 5 + uint32_t(x)) * 4096);
            TIFFWriteScanline(tiff, row, y, 0);
        }
        TIFFClose(tiff);
    }
    const ImageRef readGrey = load(grey);
    ASSERT_NE(readGrey.get(), nullptr);
    EXPECT_EQ(readGrey->width, 5);
    EXPECT_EQ(readGrey->getPixel(0, 0), ColourWord::make(255, 0, 0, 0));
    // Column 1 of row 2 holds step 2 * 5 + 1 = 11. The RGBA reader of libtiff fills its raster
    // from the bottom row by default, so this also checks the row order: upside down, the value
    // here would be 4096 >> 8 = 16.
    EXPECT_EQ(readGrey->getPixel(1, 2), ColourWord::make(255, 176, 176, 176)); // (11 * 4096) >> 8
}

TEST(ImageFiles, OversizedTiffIsRefusedBeforeAllocating)
{
    // A TIFF header that claims 100000 x 100000 pixels over a few bytes.
    Builder b(false);
    // Entries stand in ascending tag order, as TIFF requires. Tags 256 and 257 are width and
    // length, and 279 gives the single strip 30 bytes, while the claimed size at four bytes per
    // pixel would need 40,000,000,000, far more than 32 bits can count.
    Directory d{{b.longEntry(256, 100000), b.longEntry(257, 100000), b.shortEntry(258, 8), b.shortEntry(259, 1),
                 b.shortEntry(262, 2), b.longEntry(273, 8), b.shortEntry(277, 3), b.longEntry(278, 100000),
                 b.longEntry(279, 30)}};
    const std::vector<uint8_t> section = b.section({d});
    // The first 8 bytes of the section come before the TIFF data and are dropped, so that the file
    // begins with the TIFF header.
    const std::vector<uint8_t> tiffBytes(section.begin() + 8, section.end());
    const juce::File file = writeBytes(TestEnvironment::makeTempFolder("huge").getChildFile("huge.tif"), tiffBytes);
    juce::String reason;
    EXPECT_EQ(load(file, &reason).get(), nullptr);
    // The size in the text shows that the size check refused the file, and not a later failure to
    // read the strip.
    EXPECT_TRUE(reason.contains("100000 x 100000")) << reason;
}

TEST(ImageFiles, DamagedEmptyAndForeignFilesGiveNullWithAReason)
{
    const juce::File folder = TestEnvironment::makeTempFolder("damaged");
    const ImageRef photo = decodeUnturned(sample("astronaut.png"));
    const juce::File tiff = folder.getChildFile("whole.tif");
    writeTiff(tiff, *photo, false);

    struct Source
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const auto jpeg = bytesOf(sample("grace_hopper.jpg"));
    const auto png = bytesOf(sample("astronaut.png"));
    const auto tif = bytesOf(tiff);
    // The cuts fall at telling places. A PNG signature and its first chunk take 8 + 25 = 33 bytes,
    // so 40 bytes keep the size but no complete chunk after it. Six bytes end inside the 8-byte
    // TIFF header. libtiff writes the directory behind the strips, so half of the TIFF has pixel
    // data but no directory.
    const std::vector<Source> sources = {
        {"empty.jpg", {}},
        {"empty.png", {}},
        {"empty.tif", {}},
        {"text.jpg", {'h', 'e', 'l', 'l', 'o'}},
        {"text.tiff", {'h', 'e', 'l', 'l', 'o'}},
        {"text.png", {'h', 'e', 'l', 'l', 'o'}},
        {"header.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 300)},
        {"header.png", std::vector<uint8_t>(png.begin(), png.begin() + 40)},
        {"header.tif", std::vector<uint8_t>(tif.begin(), tif.begin() + 6)},
        {"cut.tif", std::vector<uint8_t>(tif.begin(), tif.begin() + long(tif.size() / 2))},
    };
    for (const Source& s : sources)
    {
        // A fresh string for each source, so that the reason of an earlier failure cannot pass for
        // this one.
        juce::String reason;
        EXPECT_EQ(load(writeBytes(folder.getChildFile(s.name), s.bytes), &reason).get(), nullptr) << s.name;
        EXPECT_TRUE(reason.isNotEmpty()) << s.name;
    }

    // Photos cut in half decode as far as they go or not at all; never more.
    for (const auto& [name, bytes] : {std::make_pair("half.jpg", jpeg), std::make_pair("half.png", png)})
    {
        const ImageRef cut = load(writeBytes(
            folder.getChildFile(name), std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2))));
        if (cut.get() != nullptr)
        {
            // An image from half the data still has the full width given in its header; missing
            // rows must not shrink it.
            EXPECT_EQ(cut->width, 512) << name;
        }
    }

    juce::String reason;
    EXPECT_EQ(load(folder.getChildFile("missing.png"), &reason).get(), nullptr);
    EXPECT_TRUE(reason.isNotEmpty());
}

TEST(ImageFiles, MemoryAndNameLoaders)
{
    const auto png = bytesOf(sample("astronaut.png"));
    // Four bytes are less than the 8-byte PNG signature. The next line passes a size without data,
    // which must be refused before anything is read.
    EXPECT_FALSE(loadSxImageFromMemory(png.data(), 4, nullptr));
    EXPECT_FALSE(loadSxImageFromMemory(nullptr, 100, nullptr));
    const ImageRef fromBytes = loadSxImageFromMemory(png.data(), png.size(), nullptr);
    ASSERT_NE(fromBytes.get(), nullptr);
    // The stream refers to the vector instead of copying it, so png has to stay alive as long as
    // the stream. With null data the loader takes its bytes from the stream.
    juce::MemoryInputStream stream(png.data(), png.size(), false);
    const ImageRef fromStream = loadSxImageFromMemory(nullptr, 0, &stream);
    ASSERT_NE(fromStream.get(), nullptr);
    EXPECT_TRUE(samePixels(*fromBytes, *fromStream));

    SxRef<SxImageAlphaByte> grey = loadSxAlphaImageFromMemory(png.data(), png.size(), nullptr);
    ASSERT_NE(grey.get(), nullptr);
    const uint32_t p = fromBytes->getPixel(100, 200);
    // The index is row times width plus column, 200 * 512 + 100 = 102500. Grey is the plain
    // average rounded down: 10, 20 and 31 give 61 / 3 = 20.
    EXPECT_EQ(grey->pixels[200 * 512 + 100], (ColourWord::red(p) + ColourWord::green(p) + ColourWord::blue(p)) / 3);

    EXPECT_FALSE(loadSxImageByName("no such image anywhere"));
    EXPECT_FALSE(loadSxAlphaImageByName("no such image anywhere"));
    const ImageRef byPath = loadSxImageByName(sample("astronaut.png").getFullPathName());
    ASSERT_NE(byPath.get(), nullptr);
    EXPECT_TRUE(samePixels(*byPath, *fromBytes));
}

TEST(JraFormat, RoundTripsTheFrameworkImageBytes)
{
    juce::RAWJuceImageFormat format;
    for (const auto pixelFormat : {juce::Image::ARGB, juce::Image::RGB})
    {
        juce::Image image(pixelFormat, 7, 5, true);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                image.setPixelAt(x, y,
                                 juce::Colour::fromRGBA(uint8_t(x * 30), uint8_t(y * 50), 200, uint8_t(40 + x * 20)));
        juce::MemoryOutputStream out;
        ASSERT_TRUE(format.writeImageToStream(image, out));
        // The input stream reads the buffer of out in place, so out must not be written to or
        // destroyed before decoding is over.
        juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
        ASSERT_TRUE(format.canUnderstand(in));
        // Probing the header can move the stream, and decoding needs it at the first byte.
        in.setPosition(0);
        const juce::Image back = format.decodeImage(in);
        ASSERT_TRUE(back.isValid());
        EXPECT_EQ(back.getFormat(), pixelFormat);
        const juce::Image::BitmapData a(image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(back, juce::Image::BitmapData::readOnly);
        // Only the bytes of the seven pixels are compared; padding at the end of a row is not part
        // of the picture.
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(std::memcmp(a.getLinePointer(y), b.getLinePointer(y), size_t(7 * a.pixelStride)), 0);
    }

    // Golden bytes: a 3 x 1 RGB image is the header and one 12-byte row.
    juce::Image rgb(juce::Image::RGB, 3, 1, true);
    rgb.setPixelAt(0, 0, juce::Colour(0x10, 0x20, 0x30));
    // Pixel 1 is never set and stays cleared, which gives the three zeros between the two colours
    // in the expected bytes.
    rgb.setPixelAt(2, 0, juce::Colour(0xA0, 0xB0, 0xC0));
    juce::MemoryOutputStream out;
    ASSERT_TRUE(format.writeImageToStream(rgb, out));
    // The header takes 15 bytes: the three letters, width and height as 32-bit values with the low
    // byte first, and four zeros. Pixels follow as blue, green, red, and their 9 bytes are padded
    // to 12, which makes 27 in all.
    const std::vector<uint8_t> expected = {'J', 'R',  'A',  3,    0, 0, 0, 1,    0,    0,    0, 0, 0, 0,
                                           0,   0x30, 0x20, 0x10, 0, 0, 0, 0xC0, 0xB0, 0xA0, 0, 0, 0};
    ASSERT_EQ(out.getDataSize(), expected.size());
    EXPECT_EQ(std::memcmp(out.getData(), expected.data(), expected.size()), 0);

    // The header alone is no image; nor is an absurd size.
    juce::MemoryInputStream headerOnly(expected.data(), 15, false);
    EXPECT_FALSE(format.decodeImage(headerOnly).isValid());
    std::vector<uint8_t> huge = expected;
    // Both sides become 0x7FFFFFFF, or 2147483647, so a product computed in 32 bits would overflow
    // and could look small enough to allocate.
    huge[3] = huge[4] = huge[5] = 0xFF, huge[6] = 0x7F;
    huge[7] = huge[8] = huge[9] = 0xFF, huge[10] = 0x7F;
    juce::MemoryInputStream hugeIn(huge.data(), huge.size(), false);
    EXPECT_FALSE(format.decodeImage(hugeIn).isValid());
    // With its top byte at 0xFF the width reads as -1, while the height stays at its maximum.
    huge[6] = 0xFF; // negative
    juce::MemoryInputStream negativeIn(huge.data(), huge.size(), false);
    EXPECT_FALSE(format.decodeImage(negativeIn).isValid());
}

TEST(JraFormat, DefaultListPicksFormatsByContent)
{
    const juce::File folder = TestEnvironment::makeTempFolder("jra");
    // PNG and JPEG bytes under a .jra name are still read as what they are.
    for (const char* photo : {"astronaut.png", "grace_hopper.jpg"})
    {
        const juce::File file = writeBytes(folder.getChildFile(juce::String(photo) + ".jra"), bytesOf(sample(photo)));
        juce::FileInputStream in(file);
        juce::ImageFileFormat* format = findImageFormatForStream(in);
        ASSERT_NE(format, nullptr);
        EXPECT_NE(format->getFormatName(), "JRA");
        // The search has to put the stream back where it was, or the chosen format would start
        // decoding behind the signature.
        EXPECT_EQ(in.getPosition(), 0);
        // The lookup by extension goes by the name alone and answers JRA for the same file, which
        // is why loading cannot rely on it.
        EXPECT_EQ(findImageFormatForFileExtension(file)->getFormatName(), "JRA");
    }

    // A JRA file under any name is read as JRA.
    juce::Image image(juce::Image::ARGB, 4, 3, true);
    image.setPixelAt(1, 2, juce::Colour(0xFF336699));
    juce::MemoryOutputStream out;
    ASSERT_TRUE(juce::RAWJuceImageFormat().writeImageToStream(image, out));
    const juce::File jraAsPng = folder.getChildFile("thumb.png");
    jraAsPng.replaceWithData(out.getData(), out.getDataSize());
    const ImageRef loaded = load(jraAsPng);
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->getPixel(1, 2), ColourWord::make(255, 0x33, 0x66, 0x99));
    // A pixel that was never set is fully transparent and comes back as the word 0.
    EXPECT_EQ(loaded->getPixel(0, 0), 0u);

    const char* names[] = {"PNG", "JPEG", "GIF", "JRA"};
    juce::ImageFileFormat* const* list = defaultImageFormatList();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list[i]->getFormatName().startsWithIgnoreCase(names[i])) << list[i]->getFormatName();
    // The list ends with a null pointer, which is the only sign of its length for code that walks
    // it.
    EXPECT_EQ(list[4], nullptr);
}

TEST(GifFormat, DecodesTheFirstFrameAndSurvivesDamagedCodes)
{
    // 2 x 2 pixels, palette red and blue, LZW codes clear 0 1 1 0 end.
    std::vector<uint8_t> gif = {'G',  'I',  'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0xFF, 0,    0,    0, 0,
                                0xFF, 0x2C, 0,   0,   0,   0,   2, 0, 2, 0, 0,    2, 3, 0x44, 0x02, 0x05, 0, 0x3B};
    // Codes start at 3 bits and are packed from the low end of each byte: 0x44 holds clear (4),
    // then 0, then the low two bits of 1. The indices 0 1 1 0 fill the two rows as red blue, blue
    // red.
    const ImageRef image = loadSxImageFromMemory(gif.data(), gif.size(), nullptr);
    ASSERT_NE(image.get(), nullptr);
    const uint32_t red = ColourWord::make(255, 255, 0, 0), blue = ColourWord::make(255, 0, 0, 255);
    EXPECT_EQ(image->getPixel(0, 0), red);
    EXPECT_EQ(image->getPixel(1, 0), blue);
    EXPECT_EQ(image->getPixel(0, 1), blue);
    EXPECT_EQ(image->getPixel(1, 1), red);

    // Codes of 12 bits that point nowhere, an index past a two-colour palette
    // and data cut short: an image or none, never a read outside.
    gif[29] = 8;
    // Byte 29 is the minimum code size. At 8 the codes start 9 bits wide, and the 0xFF data bytes
    // make the first one 511, beyond a fresh table that ends at 257.
    gif[31] = 0xFF, gif[32] = 0xFF, gif[33] = 0xFF;
    const ImageRef damaged = loadSxImageFromMemory(gif.data(), gif.size(), nullptr);
    if (damaged.get() != nullptr)
    {
        EXPECT_EQ(damaged->width, 2);
    }
    // Cuts the damaged file at every length from inside the signature to one byte short of the
    // end. The results are ignored, since each call only has to return.
    for (size_t n = 5; n < gif.size(); ++n)
        loadSxImageFromMemory(gif.data(), n, nullptr);
}
