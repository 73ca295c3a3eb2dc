#include "app/PhotoDecoding.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include "support/OrientedPhotos.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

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
        EXPECT_TRUE(photo.metadata == properties);
        EXPECT_EQ(photo.resolutionX, float(double(properties.getWithDefault("resX", 72.0))));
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
// JPEG's Exif and of a TIFF's tag, in strips, in tiles (with alpha) and at
// 16 bits. TIFF colours come back exact, clear pixels keeping theirs.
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
    for (const Form form : {Form::jpeg, Form::tiffStrips, Form::tiffTiles, Form::tiff16BitRgb})
        for (int orientation = 1; orientation <= 8; ++orientation)
        {
            SCOPED_TRACE(testing::Message() << formName(form) << ", orientation " << orientation);
            const SxImageRgbaBytes& upright = form == Form::tiffTiles ? *withClear : *opaque;
            const juce::File file =
                writeOriented(upright, orientation, form, folder.getChildFile("photo" + juce::String(orientation)));
            const DecodedPhoto windows = decodePhotoFile(file);
            {
                SCOPED_TRACE("window's reader: " + windows.failureReason.toStdString());
                checkUpright(windows.image.get(), upright, form);
            }
            juce::String reason;
            const SxRef<SxImageRgbaBytes> shared = loadSxImageFromFile(file, &reason);
            SCOPED_TRACE("shared reader: " + reason.toStdString());
            checkUpright(shared.get(), upright, form);
        }
}
