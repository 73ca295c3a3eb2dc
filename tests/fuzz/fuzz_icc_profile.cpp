// Feeds arbitrary bytes to the colour-profile joiner and checks, and writes
// the profile they make into a painting of every format. Bytes that start as
// a JPEG are its header segments, kept as the JPEG reader keeps them, whose
// APP2 chunks are joined; any other bytes are a profile kept whole, as a PNG's
// iCCP chunk or a TIFF's tag gives it. A painting carries the profile byte
// for byte when it describes RGB numbers, and none otherwise. The seeds in
// corpus/icc_profile/ are made by make-icc-profile-seeds.
#include "imaging/IccProfile.h"
#include "imaging/ImageCodecProperties.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SafePngImageFormat.h"
#include "imaging/SxImageRgbaBytes.h"

#include <tiffio.h>

#include <cstdint>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const juce::MemoryBlock* block)
{
    if (block == nullptr)
        return {};
    const auto* data = static_cast<const uint8_t*>(block->getData());
    return Bytes(data, data + block->getSize());
}

// A painting the writers made must read back.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const SxImageRgbaBytes& painting()
{
    static const SxImageRgbaBytes image = []
    {
        SxImageRgbaBytes made(3, 2);
        for (int32_t y = 0; y < made.height; ++y)
            for (int32_t x = 0; x < made.width; ++x)
            {
                uint8_t* p = made.getRow(y) + x * 4;
                p[0] = 255;
                p[1] = uint8_t(40 * x);
                p[2] = uint8_t(90 * y);
                p[3] = 200;
            }
        return made;
    }();
    return image;
}

juce::MemoryBlock written(ImageFileType type, const Bytes& profile, int pngLevel = -1)
{
    ImageWriteOptions options;
    options.iccProfile = profile;
    options.pngCompressionLevel = pngLevel;
    juce::MemoryOutputStream out;
    check(encodeImage(painting(), type, out, options));
    return out.getMemoryBlock();
}

Bytes pngProfile(const juce::MemoryBlock& png)
{
    static SafePngImageFormat format;
    juce::MemoryInputStream in(png, false);
    ImageDecodeReport report;
    const juce::Image image = format.decodeReporting(in, report);
    check(image.isValid());
    return bytesOf((*image.getProperties())[IccProfile::propertyName].getBinaryData());
}

Bytes jpegProfile(const juce::MemoryBlock& jpeg)
{
    juce::NamedValueSet properties;
    ImageCodecProperties::readJpegProperties(static_cast<const uint8_t*>(jpeg.getData()), jpeg.getSize(), properties);
    return IccProfile::joinJpegChunks(properties);
}

Bytes tiffProfile(const juce::MemoryBlock& tiffBytes)
{
    static const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                       .getChildFile("fuzz_icc_profile_" + juce::String(getpid()) + ".tif");
    check(file.replaceWithData(tiffBytes.getData(), tiffBytes.getSize()));
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "r");
    check(tiff != nullptr);
    uint32_t size = 0;
    void* data = nullptr;
    Bytes profile;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) == 1 && data != nullptr)
        profile.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    TIFFClose(tiff);
    return profile;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;

    juce::NamedValueSet photo;
    Bytes offered;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
    {
        ImageCodecProperties::readJpegProperties(data, size, photo);
        offered = IccProfile::joinJpegChunks(photo);
    }
    else
    {
        photo.set(IccProfile::propertyName, juce::MemoryBlock(data, size));
        offered.assign(data, data + size);
    }
    const bool rgb = IccProfile::describesRgb(offered.data(), offered.size());
    const Bytes carried = IccProfile::rgbProfileOfPhoto(photo);
    check(carried == (rgb ? offered : Bytes()));

    // The writers take any profile and write only one of RGB numbers: the
    // JPEG and TIFF ones byte for byte, the PNG ones unless libpng finds
    // fault with it (then the painting goes without).
    const Bytes expected = rgb ? offered : Bytes();
    // JPEG chunks count themselves in one byte.
    if (offered.size() <= size_t(255) * 65519)
        check(jpegProfile(written(ImageFileType::jpeg, offered)) == expected);
    check(tiffProfile(written(ImageFileType::tiff, offered)) == expected);
    for (int pngLevel : {-1, paintingPngCompressionLevel})
    {
        const Bytes png = pngProfile(written(ImageFileType::png, offered, pngLevel));
        check(png == expected || png.empty());
    }
    return 0;
}
