#include "app/PhotoDecoding.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SxImageRgbaBytes.h"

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
