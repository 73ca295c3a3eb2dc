#include "imaging/PixelMemory.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include "SampleFiles.h"
#include "support/JpegBytes.h"
#include "support/PhotoProperties.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

// Photos are decoded straight into our image; the pixels, the kept segments
// and the report are those of the decoder through a framework image.
TEST(JpegDirectDecode, SameAsThroughAFrameworkImage)
{
    for (const char* name : {"grace_hopper.jpg", "seeding_by_Clements_Engelhardt.jpg"})
    {
        const juce::File file = SampleFiles::sample(name);
        juce::NamedValueSet properties;
        juce::String reason;
        SxRef<SxImageRgbaBytes> direct = loadSxImageFromFile(file, &reason, nullptr, &properties);
        ASSERT_TRUE(direct) << name << ": " << reason;

        ImageDecodeReport report;
        const juce::Image framework = loadImageWithDefaultFormats(file, &report);
        ASSERT_TRUE(framework.isValid()) << name;
        const SxImageRgbaBytes expected(framework);
        ASSERT_EQ(direct->width, expected.width);
        ASSERT_EQ(direct->height, expected.height);
        EXPECT_EQ(std::memcmp(direct->pixels, expected.pixels, expected.byteCount()), 0) << name;
        EXPECT_TRUE(samePhotoProperties(properties, *framework.getProperties())) << name;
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
        SxRef<SxImageRgbaBytes> image = decodeJpegToImage(bytes.data(), bytes.size(), direct, nullptr);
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

namespace
{
// A JPEG made here: progressive (libjpeg's standard scan script) or
// sequential, colour (chroma halved both ways) or grey.
std::vector<uint8_t> encodeTestJpeg(int width, int height, bool grey, bool progressive)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * (grey ? 1 : 3));
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        noise = noise * 1103515245u + 12345u;
        const size_t x = (i / (grey ? 1 : 3)) % size_t(width), y = i / (size_t(width) * (grey ? 1 : 3));
        pixels[i] = uint8_t((x * 255 / size_t(width) + y * 7 + (i % 3) * 60 + (noise >> 28)) & 255);
    }
    return jpegBytes(width, height, grey, 90, progressive,
                     [&](int y) { return pixels.data() + size_t(y) * size_t(width) * (grey ? 1 : 3); });
}

// libjpeg on its own, with its own memory: alpha, red, green, blue rows.
std::vector<uint8_t> decodeWithLibjpegAlone(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> pixels(size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels.data() + size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}
} // namespace

// A progressive file's coefficients live in the pixel buffers' memory: the
// pixels are libjpeg's own, also when that memory held another image before.
TEST(JpegDirectDecode, ProgressiveFilesDecodeAsLibjpegAloneDoes)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"sample photo", SampleFiles::bytesOf(SampleFiles::sample("seeding_by_Clements_Engelhardt.jpg"))},
        {"progressive colour", encodeTestJpeg(2000, 1400, false, true)},
        {"progressive grey", encodeTestJpeg(97, 61, true, true)},
        {"sequential colour", encodeTestJpeg(97, 61, false, false)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> expected = decodeWithLibjpegAlone(c.bytes);
        for (int round = 0; round < 2; ++round)
        {
            if (round == 1)
            {
                // Leave a large buffer full of other bytes to be reused.
                uint8_t* other = allocatePixelMemory(size_t(16) << 20);
                ASSERT_NE(other, nullptr);
                std::memset(other, 0x5A, size_t(16) << 20);
                releasePixelMemory(other);
            }
            ImageDecodeReport report;
            SxRef<SxImageRgbaBytes> image = decodeJpegToImage(c.bytes.data(), c.bytes.size(), report, nullptr);
            ASSERT_TRUE(image) << report.failure;
            ASSERT_EQ(image->byteCount(), expected.size());
            EXPECT_EQ(std::memcmp(image->pixels, expected.data(), expected.size()), 0) << "round " << round;
            EXPECT_TRUE(report.warning.isEmpty()) << report.warning;
        }
    }

    // Cut short, a progressive file still fails as damaged.
    const std::vector<uint8_t>& whole = cases[1].bytes;
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 3 / 4);
    ImageDecodeReport report;
    EXPECT_FALSE(decodeJpegToImage(cut.data(), cut.size(), report, nullptr));
    EXPECT_TRUE(report.failure.startsWith("The JPEG file is damaged")) << report.failure;
}
