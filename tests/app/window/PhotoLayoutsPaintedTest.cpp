// Photos whose layout once misled the painting, painted through the program's
// "-r" job: a grey TIFF with straight alpha, strips far longer than high, a
// PNG stored turned with its orientation in an eXIf chunk, and TIFFs of half
// floats, of CIELab, of several images. Each painting must follow the photo
// as a viewer shows it.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "support/TiffLayouts.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace AppTest;

namespace
{
// Runs "-r photo,painting.png" and reads the painting back; null, after a
// failure that names why, when the job did not paint.
SxRef<SxImageRgbaBytes> paintThroughTheJob(const juce::File& photo)
{
    const juce::File out = photo.getSiblingFile("painting.png");
    out.deleteFile();
    const juce::File err = photo.getSiblingFile("job.err");
    const ProgramRun run =
        runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + out.getFullPathName(), err);
    EXPECT_EQ(run.exitCode, 0) << err.loadFileAsString();
    if (run.exitCode != 0)
        return nullptr;
    SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
    EXPECT_TRUE(painting) << "the painting " << out.getFullPathName() << " could not be read";
    return painting;
}

// The mean of each channel over the pixels of a box.
std::array<double, 4> meanOf(const SxImageRgbaBytes& image, int left, int top, int width, int height)
{
    std::array<double, 4> sum = {};
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
        {
            const uint32_t p = image.getPixel(x, y);
            sum[0] += ColourWord::alpha(p);
            sum[1] += ColourWord::red(p);
            sum[2] += ColourWord::green(p);
            sum[3] += ColourWord::blue(p);
        }
    for (double& s : sum)
        s /= double(width) * double(height);
    return sum;
}

// The colours of the bands across a strip, one a fifth of its short side.
constexpr std::array<uint32_t, 5> kBandColours = {
    ColourWord::make(255, 200, 40, 40), ColourWord::make(255, 40, 170, 60), ColourWord::make(255, 40, 60, 200),
    ColourWord::make(255, 230, 210, 40), ColourWord::make(255, 30, 30, 30)};

// The strip with its bands running along its length.
SxRef<SxImageRgbaBytes> bandedStrip(int width, int height)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    const bool wide = width >= height;
    const int across = wide ? height : width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(kBandColours[size_t((wide ? y : x) * 5 / across)], x, y);
    return image;
}

// The mean colour of the middle half of each band along the strip.
std::array<juce::Colour, 5> bandMeans(const SxImageRgbaBytes& image)
{
    std::array<juce::Colour, 5> means;
    const bool wide = image.width >= image.height;
    const int across = wide ? image.height : image.width;
    const int length = wide ? image.width : image.height;
    for (int band = 0; band < 5; ++band)
    {
        const int first = band * across / 5, end = (band + 1) * across / 5;
        const int from = first + (end - first) / 4, lines = std::max(1, (end - first) / 2);
        const auto mean = wide ? meanOf(image, 0, from, length, lines) : meanOf(image, from, 0, lines, length);
        means[size_t(band)] = juce::Colour(uint8_t(mean[1] + 0.5), uint8_t(mean[2] + 0.5), uint8_t(mean[3] + 0.5));
    }
    return means;
}

int distance(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}
} // namespace

// Five coloured bands across a strip survive its painting however long the
// strip is: at 20000 x 20 (once one muddy colour for all five) as at
// 4000 x 60.
TEST(PhotoLayoutsPainted, StripsKeepTheirBandsAcross)
{
    const juce::Point<int> sizes[] = {{20000, 20}, {20, 20000}, {4000, 20}, {4000, 60}};
    const juce::File folder = TestEnvironment::makeTempFolder("strip-bands");
    for (const juce::Point<int> size : sizes)
    {
        SCOPED_TRACE(juce::String(size.x) + " x " + juce::String(size.y));
        const SxRef<SxImageRgbaBytes> photo = bandedStrip(size.x, size.y);
        const SxRef<SxImageRgbaBytes> painting =
            paintThroughTheJob(writePhoto(*photo, folder.getChildFile("strip.png")));
        ASSERT_TRUE(painting);
        ASSERT_EQ(painting->width, size.x);
        ASSERT_EQ(painting->height, size.y);
        // The job paints in a random style, which may shift the hues, lower
        // the saturation and lay its painted edge over the outer bands: the
        // three inner bands must stay apart (each pair differs by 130 to 190
        // in the photo, still 50 to 130 in grey; one muddy colour for all
        // differs by less than 50).
        const auto means = bandMeans(*painting);
        const int apart = distance(means[1], means[2]) + distance(means[2], means[3]) + distance(means[1], means[3]);
        EXPECT_GT(apart, 160) << "the inner bands are painted " << means[1].toDisplayString(false) << ", "
                              << means[2].toDisplayString(false) << " and " << means[3].toDisplayString(false);
    }
}

namespace
{
constexpr int kBandsWidth = 400, kBandsHeight = 100;

// The grey of the band (of four, across the photo) that column x lies in:
// 0.2, 0.4, 0.6 and 0.8.
int bandGrey(int x)
{
    return 51 * (1 + x * 4 / kBandsWidth);
}

// The style is random: its hues and saturation do not touch greys, its
// finish and canvas may lighten or darken them a little. Each band must stay
// a step darker than the next (51 levels in the photo); with neutral, the
// painting must be as grey as the photo (a painting of greys comes out with
// red and blue within 5 of each other; greys read with a yellow cast, 30 to
// 45 apart).
void expectGreyBands(const SxImageRgbaBytes& painting, bool neutral)
{
    ASSERT_EQ(painting.width, kBandsWidth);
    ASSERT_EQ(painting.height, kBandsHeight);
    double previous = 0.0;
    for (int band = 0; band < 4; ++band)
    {
        // The middle half of the band, away from the strokes that cross its edges.
        const auto mean = meanOf(painting, band * kBandsWidth / 4 + kBandsWidth / 16, kBandsHeight / 4, kBandsWidth / 8,
                                 kBandsHeight / 2);
        const double grey = (mean[1] + mean[2] + mean[3]) / 3.0;
        EXPECT_NEAR(grey, 51.0 * (band + 1), 40.0) << "band " << band;
        if (band > 0)
        {
            EXPECT_GT(grey - previous, 25.0) << "band " << band << " against the band before";
        }
        previous = grey;
    }
    if (neutral)
    {
        const auto mean = meanOf(painting, 0, 0, painting.width, painting.height);
        EXPECT_LT(std::abs(mean[1] - mean[3]), 15.0)
            << "the greys are painted red " << mean[1] << ", green " << mean[2] << ", blue " << mean[3];
    }
}
} // namespace

// An 8-bit grey TIFF with straight (unassociated) alpha is painted in its
// greys: four bands of 0.2 to 0.8 at alpha 0.5 (once painted 0.4, 0.8, 1, 1,
// the two lighter bands divided by alpha).
TEST(PhotoLayoutsPainted, GreyTiffWithStraightAlphaKeepsItsGreys)
{
    const juce::File photo = TestEnvironment::makeTempFolder("grey-alpha-tiff").getChildFile("grey.tif");
    {
        TIFF* tiff = TIFFOpen(photo.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kBandsWidth));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kBandsHeight));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 2);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        std::vector<uint8_t> row(size_t(kBandsWidth) * 2);
        for (int x = 0; x < kBandsWidth; ++x)
        {
            row[size_t(x) * 2] = uint8_t(bandGrey(x));
            row[size_t(x) * 2 + 1] = 128;
        }
        for (int y = 0; y < kBandsHeight; ++y)
            ASSERT_GE(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 0);
        TIFFClose(tiff);
    }
    const SxRef<SxImageRgbaBytes> painting = paintThroughTheJob(photo);
    ASSERT_TRUE(painting);
    expectGreyBands(*painting, false);
}

// Kinds of TIFF once painted wrong or refused are painted as the photo they
// hold, four grey bands: half floats (once dark grey noise), CIELab (once
// with a yellow cast), behind a transparency mask (once refused), in a SubIFD
// behind a thumbnail (once painted at the thumbnail's size), on its side in
// that SubIFD with the orientation stated by the thumbnail (once painted on
// its side), behind a page too small to paint (once refused for it), a
// transparency mask alone on its side (once painted on its side), on the
// first page before a larger one cut short, in 16-bit CMYK or of one bit
// (once refused for the larger page, or painted from it). One the reader
// cannot read is refused in words that say why (once "Sorry, can not handle
// image"; CMYK with alpha once "separated images"), a file of no readable
// page for its first, a file of pages too small to paint for its first, and
// one whose photo cannot be read for the photo, not for a page too small to
// paint before it (once "20 x 10 pixels, which is too small").
TEST(PhotoLayoutsPainted, TiffKindsArePaintedAsTheirPhotos)
{
    using TiffLayouts::Page;
    auto bands = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(kBandsWidth, kBandsHeight));
    for (int y = 0; y < kBandsHeight; ++y)
        for (int x = 0; x < kBandsWidth; ++x)
            bands->setPixel(ColourWord::make(255, uint8_t(bandGrey(x)), uint8_t(bandGrey(x)), uint8_t(bandGrey(x))), x,
                            y);
    auto thumbnail = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(160, 40));
    fill(*thumbnail, ColourWord::make(255, 200, 200, 200));
    // A camera's: 80 x 60, for the photo stored on its side.
    auto sideThumbnail = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(80, 60));
    fill(*sideThumbnail, ColourWord::make(255, 200, 200, 200));
    const SxRef<SxImageRgbaBytes> bandsOnSide = OrientedPhotos::storedPicture(*bands, 6);
    // Too small to paint.
    auto icon = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(20, 10));
    fill(*icon, ColourWord::make(255, 255, 255, 255));
    // A second page larger than the photo, white.
    auto largerPage = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(800, 600));
    fill(*largerPage, ColourWord::make(255, 255, 255, 255));
    const Page photoPage{bands.get(), Page::photo, 72.0f, {}};
    auto photoBefore = [&](Page::Storage storage)
    {
        return [&, storage](const juce::File& file) {
            return TiffLayouts::writePages(file, false,
                                           {photoPage, Page{largerPage.get(), Page::photo, 72.0f, {}, storage}});
        };
    };
    TiffLayouts::Samples halfFloats;
    halfFloats.bits = 16;
    halfFloats.format = SAMPLEFORMAT_IEEEFP;
    TiffLayouts::Samples lab;
    lab.photometric = PHOTOMETRIC_CIELAB;
    TiffLayouts::Samples cmyk16;
    cmyk16.photometric = PHOTOMETRIC_SEPARATED;
    cmyk16.bits = 16;
    cmyk16.perPixel = 4;
    TiffLayouts::Samples cmykAlpha16 = cmyk16;
    cmykAlpha16.perPixel = 5;
    // The lightness of an sRGB grey.
    auto lightness = [](int grey)
    {
        const double v = grey / 255.0;
        const double y = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        return float(y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0);
    };
    struct Case
    {
        const char* name;
        std::function<bool(const juce::File&)> write;
        const char* refusal; // null when the photo is painted
    };
    const Case cases[] = {
        {"half floats",
         [&](const juce::File& file)
         {
             return TiffLayouts::write(file, halfFloats, kBandsWidth, kBandsHeight,
                                       [](int x, int)
                                       { return std::vector<uint16_t>(3, TiffLayouts::half(bandGrey(x) / 255.0f)); });
         },
         nullptr},
        {"CIELab",
         [&](const juce::File& file)
         {
             return TiffLayouts::write(file, lab, kBandsWidth, kBandsHeight,
                                       [&](int x, int) { return TiffLayouts::lab(8, lightness(bandGrey(x)), 0, 0); });
         },
         nullptr},
        {"behind a transparency mask",
         [&](const juce::File& file)
         {
             return TiffLayouts::writePages(
                 file, false, {Page{bands.get(), Page::mask, 72.0f, {}}, Page{bands.get(), Page::photo, 72.0f, {}}});
         },
         nullptr},
        {"in a SubIFD behind a thumbnail",
         [&](const juce::File& file)
         {
             return TiffLayouts::writePages(
                 file, false,
                 {Page{thumbnail.get(), Page::preview, 72.0f, {Page{bands.get(), Page::photo, 72.0f, {}}}}});
         },
         nullptr},
        {"on its side in a SubIFD behind a thumbnail that states the orientation",
         [&](const juce::File& file)
         {
             return TiffLayouts::writePages(file, false,
                                            {Page{sideThumbnail.get(),
                                                  Page::preview,
                                                  72.0f,
                                                  {Page{bandsOnSide.get(), Page::photo, 72.0f, {}}},
                                                  Page::rgb,
                                                  6}});
         },
         nullptr},
        {"behind a 20 x 10 page",
         [&](const juce::File& file) {
             return TiffLayouts::writePages(file, false, {Page{icon.get(), Page::photo, 72.0f, {}}, photoPage});
         },
         nullptr},
        {"a transparency mask alone, on its side",
         [&](const juce::File& file) {
             return TiffLayouts::writePages(file, false,
                                            {Page{bandsOnSide.get(), Page::markedMask, 72.0f, {}, Page::rgb, 6}});
         },
         nullptr},
        {"of pages too small to paint only",
         [&](const juce::File& file)
         {
             return TiffLayouts::writePages(
                 file, false, {Page{icon.get(), Page::photo, 72.0f, {}}, Page{icon.get(), Page::preview, 72.0f, {}}});
         },
         "The photo is 20 x 10 pixels, which is too small to paint (at least 16 x 16 pixels)."},
        {"before a larger page cut short", photoBefore(Page::cutShort), nullptr},
        {"before a larger 16-bit CMYK page", photoBefore(Page::cmyk16), nullptr},
        {"before a larger 1-bit page", photoBefore(Page::oneBit), nullptr},
        {"16-bit CMYK",
         [&](const juce::File& file)
         {
             return TiffLayouts::write(file, cmyk16, kBandsWidth, kBandsHeight,
                                       [](int, int) { return std::vector<uint16_t>(4, 0); });
         },
         "The TIFF image could not be decoded: CMYK images at 16 bits a sample cannot be read."},
        {"16-bit CMYK with alpha",
         [&](const juce::File& file)
         {
             return TiffLayouts::write(file, cmykAlpha16, kBandsWidth, kBandsHeight,
                                       [](int, int) { return std::vector<uint16_t>(5, 0); });
         },
         "The TIFF image could not be decoded: CMYK images with alpha at 16 bits a sample cannot be read."},
        {"16-bit CMYK behind a 20 x 10 page",
         [&](const juce::File& file)
         {
             return TiffLayouts::writePages(file, false,
                                            {Page{icon.get(), Page::photo, 72.0f, {}},
                                             Page{largerPage.get(), Page::photo, 72.0f, {}, Page::cmyk16}});
         },
         "The TIFF image could not be decoded: CMYK images at 16 bits a sample cannot be read."},
        {"cut short before a 16-bit CMYK page",
         [&](const juce::File& file)
         {
             return TiffLayouts::writePages(file, false,
                                            {Page{bands.get(), Page::photo, 72.0f, {}, Page::cutShort},
                                             Page{largerPage.get(), Page::photo, 72.0f, {}, Page::cmyk16}});
         },
         "bytes of pixel data cannot hold 400 x 100 pixels."},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("tiff-kinds");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File photo = folder.getChildFile("photo.tif");
        ASSERT_TRUE(c.write(photo));
        if (c.refusal == nullptr)
        {
            // The job's failure has been told; the next case is tried all the same.
            if (const SxRef<SxImageRgbaBytes> painting = paintThroughTheJob(photo))
                expectGreyBands(*painting, true);
            continue;
        }
        const juce::File painting = folder.getChildFile("refused.png");
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + painting.getFullPathName(),
                       folder.getChildFile("job.err"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
        EXPECT_TRUE(run.errorLines[run.errorLines.size() - 1].endsWith(c.refusal))
            << run.errorLines.joinIntoString("\n");
        EXPECT_FALSE(painting.existsAsFile());
    }
}

// A PNG stored on its side, whose eXIf chunk says so (orientation 6), is
// painted upright, as browsers show it: at the upright photo's size (its
// colours, in a random style, are not the photo's; the decoding tests check
// the pixels).
TEST(PhotoLayoutsPainted, PngTurnedByItsExifChunkIsPaintedUpright)
{
    using namespace OrientedPhotos;
    const SxRef<SxImageRgbaBytes> upright = uprightPhoto(160, 96);
    const juce::File photo =
        writeOriented(*upright, 6, Form::png, TestEnvironment::makeTempFolder("turned-png").getChildFile("turned"));
    const SxRef<SxImageRgbaBytes> painting = paintThroughTheJob(photo);
    ASSERT_TRUE(painting);
    ASSERT_EQ(painting->width, upright->width);
    ASSERT_EQ(painting->height, upright->height);
}
