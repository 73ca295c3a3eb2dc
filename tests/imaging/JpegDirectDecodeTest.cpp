#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include "SampleFiles.h"

#include <gtest/gtest.h>

#include <cstring>

// Photos are decoded straight into our image; the pixels, the kept segments
// and the report are those of the decoder through a framework image.
TEST(JpegDirectDecode, SameAsThroughAFrameworkImage)
{
    for (const char* name : {"grace_hopper.jpg", "seeding_by_Clements_Engelhardt.jpg"})
    {
        const juce::File file = SampleFiles::sample(name);
        juce::NamedValueSet properties;
        juce::String reason;
        SxRef<SxImageRgbaBytes> direct =
            SxRef<SxImageRgbaBytes>::adopt(loadSxImageFromFile(file, &reason, nullptr, &properties));
        ASSERT_TRUE(direct) << name << ": " << reason;

        ImageDecodeReport report;
        const juce::Image framework = loadImageWithDefaultFormats(file, &report);
        ASSERT_TRUE(framework.isValid()) << name;
        const SxImageRgbaBytes expected(framework);
        ASSERT_EQ(direct->width, expected.width);
        ASSERT_EQ(direct->height, expected.height);
        EXPECT_EQ(std::memcmp(direct->pixels, expected.pixels, expected.byteCount()), 0) << name;
        EXPECT_TRUE(properties == *framework.getProperties()) << name;
    }
}

// Damaged and foreign bytes give the same failure sentences both ways.
TEST(JpegDirectDecode, FailuresReportedAsBefore)
{
    std::vector<uint8_t> photo = SampleFiles::bytesOf(SampleFiles::sample("grace_hopper.jpg"));
    const std::vector<uint8_t> cases[] = {
        std::vector<uint8_t>(photo.begin(), photo.begin() + 200),              // cut inside the header
        std::vector<uint8_t>(photo.begin(), photo.begin() + photo.size() / 2), // cut inside the scan
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xD9},                      // a header and nothing else
    };
    for (const std::vector<uint8_t>& bytes : cases)
    {
        ImageDecodeReport direct;
        SxRef<SxImageRgbaBytes> image =
            SxRef<SxImageRgbaBytes>::adopt(decodeJpegToImage(bytes.data(), bytes.size(), direct, nullptr));
        ImageDecodeReport framework;
        juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
        SafeJpegImageFormat format;
        const juce::Image decoded = format.decodeReporting(stream, framework);
        EXPECT_EQ(image.get() != nullptr, decoded.isValid()) << bytes.size();
        EXPECT_EQ(direct.failure, framework.failure) << bytes.size();
        EXPECT_EQ(direct.warning, framework.warning) << bytes.size();
        EXPECT_TRUE(direct.failure.isNotEmpty()) << bytes.size();
    }
}
