// Which image of a TIFF file of several a photo is read from: thumbnails and
// icons too small to paint give way to the photo behind them, and a file of
// nothing but a transparency mask is read upright by the mask's own
// orientation.

#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/TiffHandles.h"

#include "support/OrientedPhotos.h"
#include "support/TestEnvironment.h"
#include "support/TiffLayouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The painter's: it paints nothing with a side shorter.
constexpr int kSmallestSide = 16;

SxRef<SxImageRgbaBytes> filled(int width, int height, uint32_t colour)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    fill(*image, colour);
    return image;
}

void expectSamePixels(const SxImageRgbaBytes* read, const SxImageRgbaBytes& expected)
{
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->width, expected.width);
    ASSERT_EQ(read->height, expected.height);
    EXPECT_EQ(std::memcmp(read->pixels, expected.pixels, expected.byteCount()), 0);
}
} // namespace

// A page too small to paint before the photo (20 x 10, 8 x 8, a strip
// 15 pixels across; marked reduced or not) gives way to the next image as
// one that cannot be read would, a thumbnail before a SubIFD layout too;
// 16 pixels a side is enough. Only when every image that can be read is too
// small is the first of them read, for the caller to refuse. A reader that
// takes any size reads the first page as before.
TEST(TiffImageChoice, ImagesTooSmallToPaintGiveWayToTheNext)
{
    using TiffLayouts::Page;
    const SxRef<SxImageRgbaBytes> photo = OrientedPhotos::uprightPhoto(48, 32);
    const SxRef<SxImageRgbaBytes> wide = filled(20, 10, ColourWord::make(255, 250, 20, 20));
    const SxRef<SxImageRgbaBytes> tiny = filled(8, 8, ColourWord::make(255, 20, 250, 20));
    const SxRef<SxImageRgbaBytes> strip = filled(15, 100, ColourWord::make(255, 20, 20, 250));
    const SxRef<SxImageRgbaBytes> justEnough = filled(16, 16, ColourWord::make(255, 250, 250, 20));
    const SxRef<SxImageRgbaBytes> preview = filled(24, 16, ColourWord::make(255, 20, 250, 250));
    const Page full{photo.get(), Page::photo, 300.0f, {}};
    auto page = [](const SxRef<SxImageRgbaBytes>& image, Page::Kind kind = Page::photo,
                   Page::Storage storage = Page::rgb) {
        return Page{image.get(), kind, 72.0f, {}, storage};
    };
    struct Case
    {
        const char* name;
        std::vector<Page> pages;
        int smallestSide;
        const SxImageRgbaBytes* read;
    };
    const Case cases[] = {
        {"a 20 x 10 page first", {page(wide), full}, kSmallestSide, photo.get()},
        {"an 8 x 8 page first", {page(tiny), full}, kSmallestSide, photo.get()},
        {"an 8 x 8 preview first", {page(tiny, Page::preview), full}, kSmallestSide, photo.get()},
        {"a strip 15 pixels across first", {page(strip), full}, kSmallestSide, photo.get()},
        {"two small pages first", {page(wide), page(tiny), full}, kSmallestSide, photo.get()},
        {"a 16 x 16 page first", {page(justEnough), full}, kSmallestSide, justEnough.get()},
        {"a 20 x 10 page before a thumbnail with the photo in a SubIFD",
         {page(wide), Page{preview.get(), Page::preview, 72.0f, {full}}},
         kSmallestSide,
         photo.get()},
        {"an 8 x 8 page before a photo cut short and a preview",
         {page(tiny), Page{photo.get(), Page::photo, 300.0f, {}, Page::cutShort}, page(preview, Page::preview)},
         kSmallestSide,
         preview.get()},
        {"small pages only", {page(wide), page(tiny)}, kSmallestSide, wide.get()},
        {"small pages only, the first cut short",
         {page(wide, Page::photo, Page::cutShort), page(tiny)},
         kSmallestSide,
         tiny.get()},
        {"a small preview and a smaller page", {page(tiny, Page::preview), page(strip)}, kSmallestSide, strip.get()},
        {"a 20 x 10 page first, read at any size", {page(wide), full}, 1, wide.get()},
        {"a 20 x 10 page before a 16-bit CMYK photo, read at any size",
         {page(wide), Page{photo.get(), Page::photo, 300.0f, {}, Page::cmyk16}},
         1,
         wide.get()},
    };
    const juce::File file = TestEnvironment::makeTempFolder("tiff-small-pages").getChildFile("pages.tif");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TiffLayouts::writePages(file, false, c.pages));
        juce::String reason;
        TiffHandles::Image painted;
        const SxRef<SxImageRgbaBytes> image = loadSxImageFromTiffFile(file, &reason, &painted, c.smallestSide);
        SCOPED_TRACE(reason.toStdString());
        expectSamePixels(image.get(), *c.read);
        EXPECT_EQ(painted.width, uint32_t(c.read->width));
        EXPECT_EQ(painted.height, uint32_t(c.read->height));
    }
}

// A file none of whose images can be painted is refused for the first image
// tried: the photo's reason, not that of a small page before or after it,
// whether that page can be read (it would only have the file refused as too
// small) or not.
TEST(TiffImageChoice, AFileOfNoReadablePhotoIsRefusedForThePhotoNotAnIcon)
{
    using TiffLayouts::Page;
    const SxRef<SxImageRgbaBytes> photo = OrientedPhotos::uprightPhoto(48, 32);
    const SxRef<SxImageRgbaBytes> wide = filled(20, 10, ColourWord::make(255, 250, 20, 20));
    const SxRef<SxImageRgbaBytes> tiny = filled(8, 8, ColourWord::make(255, 20, 250, 20));
    const Page cmykPhoto{photo.get(), Page::photo, 300.0f, {}, Page::cmyk16};
    const Page photoCutShort{photo.get(), Page::photo, 300.0f, {}, Page::cutShort};
    const char* cmykReason = "CMYK images at 16 bits a sample cannot be read.";
    const char* cutShortReason = "cannot hold 48 x 32 pixels.";
    struct Case
    {
        const char* name;
        std::vector<Page> pages;
        const char* reasonEnd;
    };
    const Case cases[] = {
        {"a 20 x 10 page cut short before",
         {Page{wide.get(), Page::photo, 72.0f, {}, Page::cutShort}, cmykPhoto},
         cmykReason},
        {"a 20 x 10 page before", {Page{wide.get(), Page::photo, 72.0f, {}}, cmykPhoto}, cmykReason},
        {"a 20 x 10 page after", {cmykPhoto, Page{wide.get(), Page::photo, 72.0f, {}}}, cmykReason},
        {"an 8 x 8 preview before", {Page{tiny.get(), Page::preview, 72.0f, {}}, cmykPhoto}, cmykReason},
        {"a 20 x 10 page before a photo cut short",
         {Page{wide.get(), Page::photo, 72.0f, {}}, photoCutShort},
         cutShortReason},
        {"a photo cut short before a 16-bit CMYK one and a 20 x 10 page",
         {photoCutShort, cmykPhoto, Page{wide.get(), Page::photo, 72.0f, {}}},
         cutShortReason},
    };
    const juce::File file = TestEnvironment::makeTempFolder("tiff-no-photo").getChildFile("pages.tif");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TiffLayouts::writePages(file, false, c.pages));
        juce::String reason;
        EXPECT_FALSE(loadSxImageFromTiffFile(file, &reason, nullptr, kSmallestSide));
        EXPECT_TRUE(reason.endsWith(c.reasonEnd)) << reason;
    }
}

// A file whose only image is marked as a transparency mask is read as it
// is, upright by its own orientation, whichever it is; with none stated as
// stored. The same when it lists another mask in a SubIFD.
TEST(TiffImageChoice, AMaskAloneIsReadUprightByItsOwnOrientation)
{
    using TiffLayouts::Page;
    const SxRef<SxImageRgbaBytes> photo = OrientedPhotos::uprightPhoto(48, 32);
    const juce::File file = TestEnvironment::makeTempFolder("tiff-mask-alone").getChildFile("mask.tif");
    for (const uint16_t orientation : {0, 1, 2, 3, 4, 5, 6, 7, 8})
    {
        const bool stated = orientation != 0;
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const SxRef<SxImageRgbaBytes> stored = OrientedPhotos::storedPicture(*photo, stated ? orientation : 1);
        const Page mask{stored.get(), Page::markedMask, 72.0f, {}, Page::rgb, orientation};
        const Page maskListingAMask{stored.get(), Page::markedMask, 72.0f, {mask}, Page::rgb, orientation};
        for (const Page& first : {mask, maskListingAMask})
        {
            ASSERT_TRUE(TiffLayouts::writePages(file, false, {first}));
            juce::String reason;
            TiffHandles::Image painted;
            const SxRef<SxImageRgbaBytes> image = loadSxImageFromTiffFile(file, &reason, &painted, kSmallestSide);
            SCOPED_TRACE(reason.toStdString());
            expectSamePixels(image.get(), *photo);
            EXPECT_EQ(painted.directory, 0);
            EXPECT_EQ(painted.orientation, stated ? orientation : ORIENTATION_TOPLEFT);
        }
    }
}
