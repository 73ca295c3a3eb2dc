#include "app/PhotoDecoding.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include "support/OrientedPhotos.h"
#include "support/PhotoProperties.h"
#include "support/StatedResolution.h"
#include "support/TestEnvironment.h"
#include "support/TiffLayouts.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The photo as the framework's formats decode it, converted to our image.
SxRef<SxImageRgbaBytes> throughFrameworkImage(const juce::File& file, juce::NamedValueSet& properties)
{
    juce::FileInputStream in(file);
    const juce::Image decoded = loadImageWithDefaultFormats(in);
    if (!decoded.isValid())
        return nullptr;
    properties = *decoded.getProperties();
    return SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(decoded));
}

// The photo read by the window's reader and by the shared one.
struct ReadByBoth
{
    explicit ReadByBoth(const juce::File& file) : windows(decodePhotoFile(file))
    {
        shared = loadSxImageFromFile(file, &reason);
    }

    // Each reader's image (null when it failed) after what the reader said.
    std::vector<std::pair<std::string, const SxImageRgbaBytes*>> images() const
    {
        return {{"window's reader: " + windows.failureReason.toStdString(), windows.image.get()},
                {"shared reader: " + reason.toStdString(), shared.get()}};
    }

    DecodedPhoto windows;
    juce::String reason;
    SxRef<SxImageRgbaBytes> shared;
};
} // namespace

// JPEG photos are decoded straight into our image: the same pixels, segments
// and resolution as through the framework image, baseline and progressive.
TEST(PhotoDecoding, JpegPhotosMatchTheFrameworkRoute)
{
    for (const char* name : {"grace_hopper.jpg", "Storm.jpg", "sunset_by_Aitzol_Berasategi.jpg"})
    {
        SCOPED_TRACE(name);
        const juce::File file = TestEnvironment::sourceDir().getChildFile("samples").getChildFile(name);
        juce::NamedValueSet properties;
        const SxRef<SxImageRgbaBytes> expected = throughFrameworkImage(file, properties);
        ASSERT_TRUE(expected);
        const DecodedPhoto photo = decodePhotoFile(file);
        ASSERT_TRUE(photo.image) << photo.failureReason;
        ASSERT_EQ(photo.image->width, expected->width);
        ASSERT_EQ(photo.image->height, expected->height);
        EXPECT_EQ(
            std::memcmp(photo.image->pixels, expected->pixels, size_t(expected->width) * size_t(expected->height) * 4),
            0);
        EXPECT_TRUE(samePhotoProperties(photo.metadata, properties));
        EXPECT_TRUE(photo.resolution == ImageResolution::fromProperties(properties));
    }
}

// A JPEG cut short or broken after its first bytes is refused with the
// loader's own words, as before.
TEST(PhotoDecoding, DamagedJpegsAreRefused)
{
    const juce::File folder = TestEnvironment::makeTempFolder("photo-decoding");
    juce::MemoryBlock whole;
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").loadFileAsData(whole));
    struct Case
    {
        const char* name;
        size_t keep;       // bytes kept from the start
        bool scrambleRest; // the kept bytes after the first 3 overwritten
    };
    const Case cases[] = {
        {"half.jpg", whole.getSize() / 2, false}, {"header-only.jpg", 40, false}, {"noise.jpg", 4000, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::MemoryBlock bytes(whole.getData(), c.keep);
        if (c.scrambleRest)
            for (size_t i = 3; i < c.keep; ++i)
                static_cast<uint8_t*>(bytes.getData())[i] = uint8_t(i * 37);
        const juce::File file = folder.getChildFile(c.name);
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        const DecodedPhoto photo = decodePhotoFile(file);
        EXPECT_FALSE(photo.image);
        EXPECT_EQ(photo.failureReason, "The file is not a photo that can be opened, or it is damaged.");
    }
}

// A photo stored turned or mirrored is shown as every viewer shows it, by the
// window's reader and by the shared one: each of the eight orientations of a
// JPEG's Exif, of a PNG's eXIf chunk and of a TIFF's tag, in strips, in tiles
// (with alpha) and at 16 bits. PNG and TIFF colours come back exact, clear
// pixels keeping theirs.
TEST(PhotoDecoding, EveryOrientationIsShownUpright)
{
    using namespace OrientedPhotos;
    const juce::File folder = TestEnvironment::makeTempFolder("orientations");
    const SxRef<SxImageRgbaBytes> opaque = uprightPhoto(48, 32);
    // The tiled form keeps alpha: a clear pixel near one corner, its colour kept.
    const SxRef<SxImageRgbaBytes> withClear = uprightPhoto(48, 32);
    withClear->setPixel(ColourWord::make(0, 10, 20, 30), 3, 1);
    withClear->setPixel(ColourWord::make(128, 90, 100, 110), 44, 29);

    // The size and the quadrants of the photo shown; for a TIFF every byte.
    auto checkUpright = [](const SxImageRgbaBytes* image, const SxImageRgbaBytes& upright, Form form)
    {
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, upright.width);
        ASSERT_EQ(image->height, upright.height);
        if (form != Form::jpeg)
        {
            EXPECT_EQ(std::memcmp(image->pixels, upright.pixels, upright.byteCount()), 0);
            return;
        }
        const auto means = quadrantMeans(*image);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_LE(channelDistance(means[q], quadrantColours[q]), 12)
                << "quadrant " << q << " is " << means[q].toDisplayString(false);
    };
    for (const Form form : {Form::jpeg, Form::png, Form::tiffStrips, Form::tiffTiles, Form::tiff16BitRgb})
        for (int orientation = 1; orientation <= 8; ++orientation)
        {
            SCOPED_TRACE(testing::Message() << formName(form) << ", orientation " << orientation);
            const SxImageRgbaBytes& upright = form == Form::tiffTiles ? *withClear : *opaque;
            const juce::File file =
                writeOriented(upright, orientation, form, folder.getChildFile("photo" + juce::String(orientation)));
            const ReadByBoth read(file);
            for (const auto& [said, image] : read.images())
            {
                SCOPED_TRACE(said);
                checkUpright(image, upright, form);
            }
        }
}

namespace
{
// One way a TIFF stores grey bands with alpha: the samples of each pixel,
// 8 or 16 bits each, the alpha straight or premultiplied.
struct AlphaLayout
{
    const char* name;
    uint16_t photometric;
    uint16_t bits;
    uint16_t alphaKind; // EXTRASAMPLE_UNASSALPHA or EXTRASAMPLE_ASSOCALPHA
    bool tiled;
};

// Four bands of grey 0.2, 0.4, 0.6 and 0.8 at alpha 0.5, 32 x 16 pixels.
constexpr int kBandsWidth = 32, kBandsHeight = 16;
constexpr uint8_t kBandAlpha = 128;
uint8_t bandGrey(int x)
{
    return uint8_t(51 * (1 + x * 4 / kBandsWidth));
}

void writeAlphaBands(const AlphaLayout& layout, const juce::File& file)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
    ASSERT_NE(tiff, nullptr);
    const uint16_t colours = layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const uint16_t samples = uint16_t(colours + 1);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kBandsWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kBandsHeight));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    const uint16_t extra[] = {layout.alphaKind};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    const size_t sampleBytes = layout.bits / 8;
    // The samples of one pixel of column x as stored.
    auto store = [&](int x, uint8_t* to)
    {
        uint8_t grey = bandGrey(x);
        if (layout.alphaKind == EXTRASAMPLE_ASSOCALPHA)
            grey = uint8_t((grey * kBandAlpha + 127) / 255);
        if (layout.photometric == PHOTOMETRIC_MINISWHITE)
            grey = uint8_t(255 - grey);
        for (int i = 0; i < samples; ++i)
        {
            const uint8_t value = i < colours ? grey : kBandAlpha;
            if (layout.bits == 16)
            {
                const uint16_t wide = uint16_t(value * 257);
                std::memcpy(to + size_t(i) * 2, &wide, 2);
            }
            else
                to[i] = value;
        }
    };
    const size_t pixelBytes = samples * sampleBytes;
    if (layout.tiled)
    {
        const int side = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(side));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(side));
        for (int left = 0; left < kBandsWidth; left += side)
        {
            std::vector<uint8_t> tile(size_t(side * side) * pixelBytes);
            for (int r = 0; r < side; ++r)
                for (int c = 0; c < side; ++c)
                    store(left + c, tile.data() + (size_t(r) * side + size_t(c)) * pixelBytes);
            ASSERT_GE(TIFFWriteTile(tiff, tile.data(), uint32_t(left), 0, 0, 0), 0);
        }
    }
    else
    {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
        std::vector<uint8_t> row(size_t(kBandsWidth) * pixelBytes);
        for (int y = 0; y < kBandsHeight; ++y)
        {
            for (int x = 0; x < kBandsWidth; ++x)
                store(x, row.data() + size_t(x) * pixelBytes);
            ASSERT_GE(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 0);
        }
    }
    TIFFClose(tiff);
}
} // namespace

// Grey bands at half alpha come back in their own greys, whichever way the
// TIFF stores its alpha, through the window's reader and the shared one.
TEST(PhotoDecoding, TiffAlphaLayoutsKeepTheirColours)
{
    const AlphaLayout layouts[] = {
        {"8-bit grey, straight alpha", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_UNASSALPHA, false},
        {"8-bit grey, straight alpha, tiled", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_UNASSALPHA, true},
        {"8-bit white-is-zero grey, straight alpha", PHOTOMETRIC_MINISWHITE, 8, EXTRASAMPLE_UNASSALPHA, false},
        {"8-bit grey, premultiplied alpha", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_ASSOCALPHA, false},
        {"16-bit grey, straight alpha", PHOTOMETRIC_MINISBLACK, 16, EXTRASAMPLE_UNASSALPHA, false},
        {"16-bit grey, premultiplied alpha", PHOTOMETRIC_MINISBLACK, 16, EXTRASAMPLE_ASSOCALPHA, false},
        {"16-bit grey, premultiplied alpha, tiled", PHOTOMETRIC_MINISBLACK, 16, EXTRASAMPLE_ASSOCALPHA, true},
        {"8-bit RGB, straight alpha", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_UNASSALPHA, false},
        {"8-bit RGB, premultiplied alpha", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_ASSOCALPHA, false},
        {"16-bit RGB, straight alpha", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_UNASSALPHA, false},
        {"16-bit RGB, premultiplied alpha", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_ASSOCALPHA, false},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("tiff-alpha");
    for (const AlphaLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        const juce::File file = folder.getChildFile("bands.tif");
        writeAlphaBands(layout, file);
        const ReadByBoth read(file);
        for (const auto& [said, image] : read.images())
        {
            SCOPED_TRACE(said);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->width, kBandsWidth);
            ASSERT_EQ(image->height, kBandsHeight);
            int wrong = 0;
            for (int y = 0; y < kBandsHeight; ++y)
                for (int x = 0; x < kBandsWidth; ++x)
                {
                    const uint32_t p = image->getPixel(x, y);
                    const int grey = bandGrey(x);
                    const bool right = std::abs(ColourWord::red(p) - grey) <= 2 &&
                                       std::abs(ColourWord::green(p) - grey) <= 2 &&
                                       std::abs(ColourWord::blue(p) - grey) <= 2 && ColourWord::alpha(p) == kBandAlpha;
                    if (!right && wrong++ == 0)
                        ADD_FAILURE() << "at " << x << "," << y << " grey " << grey << " came back as alpha "
                                      << int(ColourWord::alpha(p)) << ", red " << int(ColourWord::red(p));
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A BigTIFF opens as a TIFF does, and a file of several images opens at the
// image a viewer shows, with that image's resolution: the first page that is
// no reduced-resolution preview nor transparency mask, however large the
// pages after it; behind a thumbnail its full image in a SubIFD (TIFF-EP),
// upright by the thumbnail's orientation and at its resolution when it
// states none; the largest of previews only. An image that cannot be read (cut short, 16-bit CMYK) gives
// way to the next. Through the window's reader and the shared one.
TEST(PhotoDecoding, TiffFilesOpenAtTheImageAViewerShows)
{
    using TiffLayouts::Page;
    const SxRef<SxImageRgbaBytes> photo = OrientedPhotos::uprightPhoto(48, 32);
    const SxRef<SxImageRgbaBytes> turned = OrientedPhotos::storedPicture(*photo, 6);
    auto preview = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(12, 8));
    fill(*preview, ColourWord::make(255, 250, 20, 20));
    auto largerPreview = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(24, 16));
    fill(*largerPreview, ColourWord::make(255, 20, 250, 20));
    // A second page four times the photo, half black and half white.
    auto page = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(96, 64));
    fill(*page, ColourWord::make(255, 255, 255, 255));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x)
            page->setPixel(ColourWord::make(255, 0, 0, 0), x, y);
    const Page full{photo.get(), Page::photo, 300.0f, {}};
    const Page reduced{preview.get(), Page::preview, 72.0f, {}};
    const Page largerReduced{largerPreview.get(), Page::preview, 150.0f, {}};
    const Page second{page.get(), Page::photo, 200.0f, {}};
    auto storedAs = [](Page p, Page::Storage storage)
    {
        p.storage = storage;
        return p;
    };
    // A mask as large as the photo: clear at one quadrant.
    const SxRef<SxImageRgbaBytes> maskImage = photo->clone();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            maskImage->setPixel(0, x, y);
    const Page mask{maskImage.get(), Page::mask, 600.0f, {}};
    // The camera's thumbnail states the orientation; the full image, stored
    // on its side as the sensor read it, states none or its own.
    const Page turnedThumbnail{
        preview.get(), Page::preview, 72.0f, {Page{turned.get(), Page::photo, 300.0f, {}}}, Page::rgb, 6};
    const Page turnedThumbnailUprightFull{
        preview.get(), Page::preview, 72.0f, {Page{photo.get(), Page::photo, 300.0f, {}, Page::rgb, 1}}, Page::rgb, 6};
    struct Case
    {
        const char* name;
        bool big;
        std::vector<Page> pages;
        const SxImageRgbaBytes* shown;
        float dpi;
    };
    const Case cases[] = {
        {"BigTIFF", true, {full}, photo.get(), 300.0f},
        {"preview first", false, {reduced, full}, photo.get(), 300.0f},
        {"BigTIFF, two previews first", true, {reduced, reduced, full}, photo.get(), 300.0f},
        {"previews only", false, {reduced, reduced}, preview.get(), 72.0f},
        {"previews only, the second larger", false, {reduced, largerReduced}, largerPreview.get(), 150.0f},
        {"transparency mask first", false, {mask, full}, photo.get(), 300.0f},
        {"photo before a larger page", false, {full, second}, photo.get(), 300.0f},
        {"photo before a larger page cut short", false, {full, storedAs(second, Page::cutShort)}, photo.get(), 300.0f},
        {"photo before a larger 16-bit CMYK page", false, {full, storedAs(second, Page::cmyk16)}, photo.get(), 300.0f},
        {"photo before a larger 1-bit page", false, {full, storedAs(second, Page::oneBit)}, photo.get(), 300.0f},
        {"a page cut short before the photo", false, {storedAs(second, Page::cutShort), full}, photo.get(), 300.0f},
        {"a 16-bit CMYK page before a preview",
         false,
         {storedAs(second, Page::cmyk16), largerReduced},
         largerPreview.get(),
         150.0f},
        {"photo in a SubIFD behind a thumbnail",
         false,
         {Page{preview.get(), Page::preview, 72.0f, {full}}},
         photo.get(),
         300.0f},
        {"photo in a SubIFD behind an unmarked thumbnail and a mask",
         false,
         {Page{preview.get(), Page::photo, 72.0f, {mask, full}}},
         photo.get(),
         300.0f},
        {"photo cut short in a SubIFD behind a thumbnail",
         false,
         {Page{largerPreview.get(), Page::preview, 150.0f, {storedAs(full, Page::cutShort)}}},
         largerPreview.get(),
         150.0f},
        {"preview in a SubIFD of the photo",
         false,
         {Page{photo.get(), Page::photo, 300.0f, {reduced}}},
         photo.get(),
         300.0f},
        {"BigTIFF, photo in the second SubIFD",
         true,
         {Page{preview.get(), Page::preview, 72.0f, {reduced, full}}},
         photo.get(),
         300.0f},
        {"photo on its side in a SubIFD behind a thumbnail that states the orientation",
         false,
         {turnedThumbnail},
         photo.get(),
         300.0f},
        {"photo in a SubIFD that states its own orientation", false, {turnedThumbnailUprightFull}, photo.get(), 300.0f},
        {"photo in a SubIFD that states no resolution, behind a thumbnail that does",
         false,
         {Page{preview.get(), Page::preview, 240.0f, {Page{turned.get(), Page::photo, 0.0f, {}}}, Page::rgb, 6}},
         photo.get(),
         240.0f},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("tiff-pages");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = folder.getChildFile("pages.tif");
        ASSERT_TRUE(TiffLayouts::writePages(file, c.big, c.pages));
        const SxImageRgbaBytes& expected = *c.shown;
        const ReadByBoth read(file);
        EXPECT_EQ(read.windows.resolution.x, c.dpi);
        EXPECT_EQ(read.windows.resolution.y, c.dpi);
        for (const auto& [said, image] : read.images())
        {
            SCOPED_TRACE(said);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->width, expected.width);
            ASSERT_EQ(image->height, expected.height);
            EXPECT_EQ(std::memcmp(image->pixels, expected.pixels, expected.byteCount()), 0);
        }
    }
}

// A file none of whose images can be read is refused for the first image a
// viewer would show, not for the last one tried. A preview too small to
// paint is no stand-in for a photo that cannot be read: the window's reader
// names the photo's reason (it once gave the preview, for the window to
// refuse as too small), while the shared reader, which takes any size,
// still reads the preview.
TEST(PhotoDecoding, TiffFilesOfNoReadableImageAreRefusedForTheFirst)
{
    using TiffLayouts::Page;
    const SxRef<SxImageRgbaBytes> photo = OrientedPhotos::uprightPhoto(48, 32);
    // Taller than the strip that is kept of it.
    auto preview = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(24, 16));
    fill(*preview, ColourWord::make(255, 250, 20, 20));
    const Page cutShort{photo.get(), Page::photo, 300.0f, {}, Page::cutShort};
    const Page cmyk{photo.get(), Page::photo, 300.0f, {}, Page::cmyk16};
    const Page cutShortPreview{preview.get(), Page::preview, 72.0f, {}, Page::cutShort};
    const char* const cmykWords = "CMYK images at 16 bits a sample cannot be read.";
    const char* const cutWords = "bytes of pixel data cannot hold 48 x 32 pixels.";
    const std::tuple<const char*, std::vector<Page>, const char*> cases[] = {
        {"cut short, then 16-bit CMYK", {cutShort, cmyk}, cutWords},
        {"16-bit CMYK, then cut short", {cmyk, cutShort}, cmykWords},
        {"16-bit CMYK behind a preview cut short", {cutShortPreview, cmyk}, cmykWords},
        {"16-bit CMYK in a SubIFD behind a preview cut short",
         {Page{preview.get(), Page::preview, 72.0f, {cmyk}, Page::cutShort}},
         cmykWords},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("tiff-unreadable-pages");
    for (const auto& [name, pages, words] : cases)
    {
        SCOPED_TRACE(name);
        const juce::File file = folder.getChildFile("pages.tif");
        ASSERT_TRUE(TiffLayouts::writePages(file, false, pages));
        const ReadByBoth read(file);
        EXPECT_FALSE(read.windows.image);
        EXPECT_FALSE(read.shared);
        EXPECT_TRUE(read.windows.failureReason.endsWith(words)) << read.windows.failureReason;
        EXPECT_TRUE(read.reason.endsWith(words)) << read.reason;
    }

    auto smallPreview = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(12, 8));
    fill(*smallPreview, ColourWord::make(255, 20, 250, 20));
    const Page small{smallPreview.get(), Page::preview, 72.0f, {}};
    const std::tuple<const char*, std::vector<Page>, const char*> behindSmallPreviews[] = {
        {"16-bit CMYK before a 12 x 8 preview", {cmyk, small}, cmykWords},
        {"a 12 x 8 preview before 16-bit CMYK", {small, cmyk}, cmykWords},
        {"cut short in a SubIFD behind a 12 x 8 thumbnail",
         {Page{smallPreview.get(), Page::preview, 72.0f, {cutShort}}},
         cutWords},
    };
    for (const auto& [name, pages, words] : behindSmallPreviews)
    {
        SCOPED_TRACE(name);
        const juce::File file = folder.getChildFile("pages.tif");
        ASSERT_TRUE(TiffLayouts::writePages(file, false, pages));
        const ReadByBoth read(file);
        EXPECT_FALSE(read.windows.image);
        EXPECT_TRUE(read.windows.failureReason.endsWith(words)) << read.windows.failureReason;
        ASSERT_TRUE(read.shared) << read.reason;
        EXPECT_EQ(read.shared->width, 12);
    }
}

// A painting states the resolution its photo states, in the photo's unit
// where its format has that unit and converted where it has not; a unit
// "none" is an aspect ratio, and a photo that states nothing (or only square
// pixels) gives paintings that state nothing. Exif speaks before the JFIF
// header, a size per unit before a bare aspect ratio. A photo turned upright
// by a quarter states its resolution swapped.
TEST(PhotoDecoding, PaintingsStateThePhotosResolutionInEveryFormat)
{
    using Case = StatedResolution::Case;
    const char* nothing = StatedResolution::nothing;
    const Case cases[] = {
        {{"TIFF per cm", ".tif", 3, 118.11, 118.11}, "cm 118.11x118.11", "dpi 300x300", "per metre 11811x11811"},
        {{"TIFF per whole cm", ".tif", 3, 40, 20}, "cm 40x20", "dpcm 40x20", "per metre 4000x2000"},
        {{"TIFF per inch", ".tif", 2, 300, 150}, "inch 300x150", "dpi 300x150", "per metre 11811x5906"},
        {{"TIFF aspect ratio", ".tif", 1, 2, 1}, "none 2x1", "aspect 2x1", "aspect 2x1"},
        {{"TIFF square pixels, no unit", ".tif", 1, 1, 1}, nothing, nothing, nothing},
        {{"TIFF without resolution", ".tif", 0, 0, 0}, nothing, nothing, nothing},
        {{"JFIF per cm", ".jpg", 2, 118, 118}, "cm 118x118", "dpcm 118x118", "per metre 11800x11800"},
        {{"JFIF per inch", ".jpg", 1, 72, 72}, "inch 72x72", "dpi 72x72", "per metre 2835x2835"},
        {{"JFIF aspect ratio", ".jpg", 0, 3, 2}, "none 3x2", "aspect 3x2", "aspect 3x2"},
        {{"JFIF without resolution", ".jpg", 0, 1, 1}, nothing, nothing, nothing},
        {{"Exif 1 x 1 without unit", ".jpg", 0, 1, 1, 1, 1, 1}, nothing, nothing, nothing},
        {{"Exif without unit beside JFIF per inch", ".jpg", 1, 300, 300, 1, 1, 1},
         "inch 300x300",
         "dpi 300x300",
         "per metre 11811x11811"},
        {{"Exif per cm over JFIF per inch", ".jpg", 1, 72, 72, 3, 11811, 100},
         "cm 118.11x118.11",
         "dpi 300x300",
         "per metre 11811x11811"},
        {{"Exif without unit entry", ".jpg", 0, 1, 1, 0, 240, 1}, "inch 240x240", "dpi 240x240", "per metre 9449x9449"},
        {{"pHYs of whole dpi", ".png", 1, 11811, 11811}, "inch 300x300", "dpi 300x300", "per metre 11811x11811"},
        {{"pHYs of other metres", ".png", 1, 11800, 3937}, "cm 118x39.37", "dpi 300x100", "per metre 11800x3937"},
        {{"pHYs aspect ratio", ".png", 0, 3, 2}, "none 3x2", "aspect 3x2", "aspect 3x2"},
        {{"PNG without pHYs", ".png", -1, 0, 0}, nothing, nothing, nothing},
        // Fractions and numbers past a field: the same ratio in whole numbers
        // that fit, not each number rounded or clamped on its own.
        {{"TIFF aspect ratio of halves", ".tif", 1, 1.5, 1}, "none 1.5x1", "aspect 3x2", "aspect 3x2"},
        {{"TIFF aspect ratio below one", ".tif", 1, 0.5, 1}, "none 0.5x1", "aspect 1x2", "aspect 1x2"},
        {{"pHYs aspect ratio past 16 bits", ".png", 0, 100000, 200000},
         "none 100000x200000",
         "aspect 1x2",
         "aspect 100000x200000"},
        {{"TIFF past 16 bits per inch", ".tif", 2, 100000, 50000},
         "inch 100000x50000",
         "dpcm 39370x19685",
         "per metre 3937008x1968504"},
        // The resolution is of the rows as stored: turned a quarter upright,
        // across and down swap; turned a half, they stay.
        {{"TIFF per inch turned a quarter", ".tif", 2, 300, 150, -1, 0, 1, 6},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"TIFF per inch turned a half", ".tif", 2, 300, 150, -1, 0, 1, 3},
         "inch 300x150",
         "dpi 300x150",
         "per metre 11811x5906"},
        {{"TIFF aspect ratio turned a quarter", ".tif", 1, 2, 1, -1, 0, 1, 8}, "none 1x2", "aspect 1x2", "aspect 1x2"},
        {{"JFIF per inch, Exif turned a quarter", ".jpg", 1, 300, 150, -1, 0, 1, 6},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"Exif per inch turned a quarter", ".jpg", 1, 72, 72, 2, 300, 1, 5, 150},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"JFIF aspect ratio turned a quarter", ".jpg", 0, 3, 2, -1, 0, 1, 7}, "none 2x3", "aspect 2x3", "aspect 2x3"},
        {{"pHYs turned a quarter by eXIf", ".png", 1, 11811, 5906, -1, 0, 1, 6},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        // Under one: never a density of 0, and the pixels keep their shape.
        {{"TIFF under one per cm", ".tif", 3, 0.0004, 5}, "cm 0.0004x5", "dpi 1x12500", "per metre 1x12500"},
        {{"TIFF under one per inch", ".tif", 2, 0.4, 0.6}, "inch 0.4x0.6", "dpi 2x3", "per metre 16x24"},
        // Every place a photo states it: a PNG's eXIf chunk (after a pHYs
        // with a unit, before a bare ratio), a JPEG's Photoshop block (after
        // Exif and JFIF, before a bare ratio); an Exif of no size says nothing.
        {{"eXIf alone, turned a quarter", ".png", -1, 0, 0, 2, 300, 1, 6, 150},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"eXIf per inch over a pHYs ratio", ".png", 0, 3, 2, 2, 300, 1, 1, 150},
         "inch 300x150",
         "dpi 300x150",
         "per metre 11811x5906"},
        {{"pHYs per metre over eXIf", ".png", 1, 11811, 11811, 2, 72, 1},
         "inch 300x300",
         "dpi 300x300",
         "per metre 11811x11811"},
        {{"Exif of 1/0 beside JFIF per inch", ".jpg", 1, 300, 150, 2, 1, 0},
         "inch 300x150",
         "dpi 300x150",
         "per metre 11811x5906"},
        {{"Photoshop alone, turned a quarter", ".jpg", 0, 1, 1, -1, 0, 1, 6, 0, 300, 150},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"Photoshop over a JFIF ratio", ".jpg", 0, 3, 2, -1, 0, 1, 1, 0, 300, 200},
         "inch 300x200",
         "dpi 300x200",
         "per metre 11811x7874"},
        {{"JFIF per inch over Photoshop", ".jpg", 1, 72, 72, -1, 0, 1, 1, 0, 300, 300},
         "inch 72x72",
         "dpi 72x72",
         "per metre 2835x2835"},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("photo-resolution");
    const SxRef<SxImageRgbaBytes> image = OrientedPhotos::uprightPhoto(24, 16);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.photo.name);
        const juce::File file = folder.getChildFile(juce::String("photo") + c.photo.ending);
        ASSERT_TRUE(StatedResolution::writePhoto(*image, c.photo, file));
        const DecodedPhoto photo = decodePhotoFile(file);
        ASSERT_TRUE(photo.image) << photo.failureReason;
        ImageWriteOptions options;
        options.resolution = photo.resolution;
        for (const auto& [ending, expected] : {std::pair{".tif", c.tif}, {".jpg", c.jpg}, {".png", c.png}})
        {
            const juce::File painting = folder.getChildFile(juce::String("painting") + ending);
            ASSERT_TRUE(writeImageFile(*image, painting, options));
            EXPECT_EQ(StatedResolution::of(painting), expected) << "in " << ending;
        }
    }
}

namespace
{
// A row of patches, 8 x 8 pixels each, stored as given.
struct PatchedTiff
{
    const char* name;
    TiffLayouts::Samples layout;
    std::vector<std::vector<uint16_t>> patches; // the stored samples of each
    std::vector<uint32_t> shown;                // each patch as it must be shown
    int tolerance;                              // in each channel, alpha exact
};

constexpr int kPatchSide = 8;

juce::File writePatches(const PatchedTiff& c, const juce::File& file)
{
    EXPECT_TRUE(TiffLayouts::write(file, c.layout, kPatchSide * int(c.patches.size()), kPatchSide,
                                   [&c](int x, int) { return c.patches[size_t(x / kPatchSide)]; }));
    return file;
}
} // namespace

// Half floats and CIELab are shown in their colours: half floats as numbers
// from 0 (black) to 1 (white), clipped beyond, through the floating-point
// predictor as ImageMagick writes them; Lab against its white, D50 as PIL
// and Photoshop write it or D65 as ImageMagick states it, adapted to sRGB's
// white: the sRGB primaries, a mid grey and white, within what the steps of
// 8-bit Lab allow (up to 10 levels near black; a D50 white taken for D65
// would be painted 255, 252, 222). Through the window's reader and the
// shared one.
TEST(PhotoDecoding, TiffSampleKindsAreShownInTheirColours)
{
    using TiffLayouts::half;
    using TiffLayouts::lab;
    constexpr uint32_t red = ColourWord::make(255, 255, 0, 0), green = ColourWord::make(255, 0, 255, 0),
                       blue = ColourWord::make(255, 0, 0, 255), grey = ColourWord::make(255, 128, 128, 128),
                       white = ColourWord::make(255, 255, 255, 255);
    const uint16_t one = half(1.0f), zero = 0, infinity = 0x7c00, notANumber = 0x7e00;
    const uint16_t mid = half(128.0f / 255.0f);
    TiffLayouts::Samples halfRgb;
    halfRgb.bits = 16;
    halfRgb.format = SAMPLEFORMAT_IEEEFP;
    halfRgb.compression = COMPRESSION_ADOBE_DEFLATE;
    halfRgb.predictor = PREDICTOR_FLOATINGPOINT;
    TiffLayouts::Samples halfRgba = halfRgb;
    halfRgba.perPixel = 4;
    TiffLayouts::Samples halfGrey = halfRgb;
    halfGrey.photometric = PHOTOMETRIC_MINISBLACK;
    halfGrey.perPixel = 1;
    TiffLayouts::Samples lab8;
    lab8.photometric = PHOTOMETRIC_CIELAB;
    TiffLayouts::Samples lab16 = lab8;
    lab16.bits = 16;
    TiffLayouts::Samples lab8D65 = lab8;
    lab8D65.whitePoint = {0.3127f, 0.3290f};
    // sRGB's primaries, its grey 128 and white in Lab against D50 (adapted
    // by the Bradford transform) and against D65.
    auto d50 = [](int bits)
    {
        return std::vector<std::vector<uint16_t>>{lab(bits, 54.29f, 80.80f, 69.89f), lab(bits, 87.82f, -79.29f, 80.99f),
                                                  lab(bits, 29.57f, 68.29f, -112.03f), lab(bits, 53.59f, 0.0f, 0.0f),
                                                  lab(bits, 100.0f, 0.0f, 0.0f)};
    };
    const std::vector<std::vector<uint16_t>> d65 = {lab(8, 53.24f, 80.09f, 67.20f), lab(8, 87.73f, -86.18f, 83.18f),
                                                    lab(8, 32.30f, 79.19f, -107.86f), lab(8, 53.59f, 0.0f, 0.0f),
                                                    lab(8, 100.0f, 0.0f, 0.0f)};
    const PatchedTiff cases[] = {
        {"half-float RGB",
         halfRgb,
         {{one, zero, zero},
          {zero, one, zero},
          {zero, zero, one},
          {mid, mid, mid},
          {half(2.0f), half(-0.5f), half(0.25f)},
          {infinity, notANumber, one}},
         {red, green, blue, grey, ColourWord::make(255, 255, 0, 64), ColourWord::make(255, 255, 0, 255)},
         1},
        {"half-float RGB with alpha",
         halfRgba,
         {{one, zero, zero, half(0.5f)}, {mid, mid, mid, one}, {one, one, one, zero}},
         {ColourWord::make(128, 255, 0, 0), grey, ColourWord::make(0, 255, 255, 255)},
         1},
        {"half-float grey",
         halfGrey,
         {{mid}, {one}, {half(0.2f)}},
         {grey, white, ColourWord::make(255, 51, 51, 51)},
         1},
        {"8-bit CIELab, D50", lab8, d50(8), {red, green, blue, grey, white}, 10},
        {"16-bit CIELab, D50", lab16, d50(16), {red, green, blue, grey, white}, 2},
        {"8-bit CIELab, D65 stated", lab8D65, d65, {red, green, blue, grey, white}, 10},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("tiff-sample-kinds");
    for (const PatchedTiff& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ReadByBoth read(writePatches(c, folder.getChildFile("patches.tif")));
        for (const auto& [said, image] : read.images())
        {
            SCOPED_TRACE(said);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->width, kPatchSide * int(c.patches.size()));
            for (size_t i = 0; i < c.shown.size(); ++i)
            {
                const uint32_t p = image->getPixel(int(i) * kPatchSide + kPatchSide / 2, kPatchSide / 2);
                const uint32_t want = c.shown[i];
                EXPECT_TRUE(ColourWord::alpha(p) == ColourWord::alpha(want) &&
                            std::abs(ColourWord::red(p) - ColourWord::red(want)) <= c.tolerance &&
                            std::abs(ColourWord::green(p) - ColourWord::green(want)) <= c.tolerance &&
                            std::abs(ColourWord::blue(p) - ColourWord::blue(want)) <= c.tolerance)
                    << "patch " << i << " is alpha " << int(ColourWord::alpha(p)) << ", "
                    << juce::Colour(ColourWord::red(p), ColourWord::green(p), ColourWord::blue(p))
                           .toDisplayString(false)
                    << " instead of "
                    << juce::Colour(ColourWord::red(want), ColourWord::green(want), ColourWord::blue(want))
                           .toDisplayString(false);
            }
        }
    }
}

// A layout the reader cannot read is refused with words that name it, as
// 32-bit floats are: CMYK with alpha is CMYK (once "separated images").
TEST(PhotoDecoding, UnreadableTiffLayoutsAreRefusedWithTheirLayout)
{
    TiffLayouts::Samples cmyk16;
    cmyk16.photometric = PHOTOMETRIC_SEPARATED;
    cmyk16.bits = 16;
    cmyk16.perPixel = 4;
    TiffLayouts::Samples cmykAlpha16 = cmyk16;
    cmykAlpha16.perPixel = 5;
    TiffLayouts::Samples float32;
    float32.bits = 32;
    float32.format = SAMPLEFORMAT_IEEEFP;
    const std::pair<TiffLayouts::Samples, const char*> cases[] = {
        {cmyk16, "The TIFF image could not be decoded: CMYK images at 16 bits a sample cannot be read."},
        {cmykAlpha16,
         "The TIFF image could not be decoded: CMYK images with alpha at 16 bits a sample cannot be read."},
        {float32, "Sorry, can not handle images with 32-bit samples"},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("tiff-refused");
    for (const auto& [layout, words] : cases)
    {
        SCOPED_TRACE(words);
        const juce::File file = folder.getChildFile("refused.tif");
        ASSERT_TRUE(TiffLayouts::write(file, layout, 8, 4, [](int, int) { return std::vector<uint16_t>(5, 0); }));
        const ReadByBoth read(file);
        EXPECT_FALSE(read.windows.image);
        EXPECT_FALSE(read.shared);
        EXPECT_TRUE(read.windows.failureReason.contains(words)) << read.windows.failureReason;
        EXPECT_TRUE(read.reason.contains(words)) << read.reason;
    }
}
