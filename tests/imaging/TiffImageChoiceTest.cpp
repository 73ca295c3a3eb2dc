// Which image of a TIFF file a photo is read from: a file of nothing but a
// transparency mask is read upright by the mask's own orientation.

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
void expectSamePixels(const SxImageRgbaBytes* read, const SxImageRgbaBytes& expected)
{
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->width, expected.width);
    ASSERT_EQ(read->height, expected.height);
    EXPECT_EQ(std::memcmp(read->pixels, expected.pixels, expected.byteCount()), 0);
}
} // namespace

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
            const SxRef<SxImageRgbaBytes> image = loadSxImageFromTiffFile(file, &reason, &painted);
            SCOPED_TRACE(reason.toStdString());
            expectSamePixels(image.get(), *photo);
            EXPECT_EQ(painted.directory, 0);
            EXPECT_EQ(painted.orientation, stated ? orientation : ORIENTATION_TOPLEFT);
        }
    }
}
