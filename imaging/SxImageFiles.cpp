#include "imaging/SxImageFiles.h"
#include "imaging/SxImageGeometry.h"

#include "imaging/CieLabToSrgb.h"
#include "imaging/EmbeddedResources.h"
#include "imaging/ImageCodecProperties.h"
#include "imaging/ImageDecodeReport.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegExifReader.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include "imaging/TiffHandles.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace
{
// A decoded framework image as a new image of ours.
SxRef<SxImageRgbaBytes> fromFrameworkImage(const juce::Image& image)
{
    if (!image.isValid() || !isSaneImageSize(image.getWidth(), image.getHeight()))
        return nullptr;
    return SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image));
}

void setReason(juce::String* reason, const juce::String& text)
{
    if (reason != nullptr)
        *reason = text;
}

// ---- TIFF ----------------------------------------------------------------------

uint8_t unpremultiplied(uint8_t c, uint8_t a)
{
    return uint8_t(juce::jmin(255, c * 255 / a));
}

// An 8 or 16-bit sample as a byte, as libtiff's RGBA reader narrows 16 bits.
template <typename Sample> uint8_t narrowed(uint32_t v)
{
    return uint8_t(sizeof(Sample) == 1 ? v : (v + 128) / 257);
}

// A half float (IEEE 754 binary16) as a 16-bit sample: 0 is black and 1
// white, as for the integers and as the tools that write half floats mean
// them; beyond that clipped, and NaN black.
uint16_t unitFromHalf(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1f;
    const int mantissa = half & 0x3ff;
    if ((half & 0x8000) != 0 || (exponent == 0x1f && mantissa != 0))
        return 0;
    const float value =
        exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return value >= 1.0f ? uint16_t(65535) : uint16_t(value * 65535.0f + 0.5f);
}

// A TIFF image's layout in words: "CMYK images at 16 bits a sample". Extra
// samples (alpha) are named apart from the colours they go with.
juce::String layoutOf(uint16_t photometric, uint16_t bitsPerSample, uint16_t samplesPerPixel, uint16_t planar,
                      uint16_t extraCount, const uint16_t* extraTypes)
{
    const int colours = int(samplesPerPixel) - int(extraCount);
    juce::String kind;
    switch (photometric)
    {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        kind = "grey";
        break;
    case PHOTOMETRIC_RGB:
        kind = "RGB";
        break;
    case PHOTOMETRIC_PALETTE:
        kind = "palette";
        break;
    case PHOTOMETRIC_SEPARATED:
        kind = colours == 4 ? "CMYK" : "separated";
        break;
    case PHOTOMETRIC_YCBCR:
        kind = "YCbCr";
        break;
    case PHOTOMETRIC_CIELAB:
        kind = "CIELab";
        break;
    default:
        kind = "PhotometricInterpretation " + juce::String(photometric);
    }
    kind << " images";
    if (extraCount > 0 && colours > 0)
        kind << (extraTypes != nullptr &&
                         (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)
                     ? " with alpha"
                     : " with extra samples");
    kind << " at " << int(bitsPerSample) << (bitsPerSample == 1 ? " bit" : " bits") << " a sample";
    if (samplesPerPixel > 1 && planar == PLANARCONFIG_SEPARATE)
        kind << ", in separate planes,";
    return kind;
}

// The strips or tiles a TIFF lists must lie in the file and hold the claimed
// pixels: uncompressed ones byte for byte, compressed ones at no better than
// the best ratio of any TIFF compression. Checked before the image is
// allocated, so a tiny file claiming a huge image fails at once. Empty when
// the data can hold the image.
juce::String checkTiffPixelData(TIFF* tiff, int64_t fileSize, uint32_t width, uint32_t height)
{
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    if (TIFFGetField(tiff, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) == 0 ||
        TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) == 0 ||
        offsets == nullptr || counts == nullptr || pieces == 0)
        return "The TIFF file is damaged: it lists no pixel data.";

    int64_t available = 0;
    for (uint32_t i = 0; i < pieces; ++i)
        if (offsets[i] < uint64_t(fileSize))
            available += int64_t(std::min<uint64_t>(counts[i], uint64_t(fileSize) - offsets[i]));

    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const int64_t rowBytes = int64_t(TIFFScanlineSize64(tiff)) * (planar == PLANARCONFIG_SEPARATE ? samples : 1);
    const int64_t needed = rowBytes * height;
    // PackBits doubles at best 64-fold; LZW, Deflate, JPEG and fax codes are
    // bounded generously.
    const int64_t bestRatio = compression == COMPRESSION_NONE ? 1 : (compression == COMPRESSION_PACKBITS ? 64 : 4096);
    if (needed > 0 && couldHoldPixelData(available, needed, bestRatio))
        return {};
    return "The TIFF file is damaged or cut short: its " + juce::String(available) +
           " bytes of pixel data cannot hold " + juce::String(width) + " x " + juce::String(height) + " pixels.";
}

// The current directory's image, upright by the orientation given; null,
// with the reason, when it cannot be read. Messages holds what libtiff said.
SxRef<SxImageRgbaBytes> decodeTiffImage(TIFF* tiff, int64_t fileSize, uint16_t orientation, juce::String& messages,
                                        juce::String* reason)
{
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!isSaneImageSize(width, height))
    {
        setReason(reason, imageSizeProblem(width, height));
        return nullptr;
    }
    const juce::String shortData = checkTiffPixelData(tiff, fileSize, width, height);
    if (shortData.isNotEmpty())
    {
        setReason(reason, shortData);
        return nullptr;
    }

    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const bool associatedAlpha = extraCount >= 1 && extraTypes != nullptr && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;

    SxRef<SxImageRgbaBytes> image =
        SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(int32_t(width), int32_t(height)));
    if (image->pixels == nullptr)
    {
        setReason(reason, "There is not enough memory to open the TIFF image.");
        return nullptr;
    }

    // RGB(A), grey with alpha, CIELab and half floats, 8 or 16 bits a sample,
    // are read as stored, by scanlines or by tiles: the whole-image RGBA
    // reader would premultiply the colours and lose them where alpha is 0;
    // it hands 8-bit grey with alpha back as stored, premultiplied or not,
    // so that its result cannot tell the two alphas apart, and drops the
    // alpha of 16-bit grey; it takes half floats for integers, and turns Lab
    // into RGB without adapting its white, which paints D50 white yellow.
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    const bool halfFloat = sampleFormat == SAMPLEFORMAT_IEEEFP && bitsPerSample == 16;
    const bool contiguous = (bitsPerSample == 8 || bitsPerSample == 16) && planar == PLANARCONFIG_CONTIG &&
                            (sampleFormat == SAMPLEFORMAT_UINT || halfFloat);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool greyWithAlpha = contiguous && grey && samplesPerPixel == 2 && extraCount >= 1 && extraTypes != nullptr &&
                               (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
    const bool lab =
        contiguous && !halfFloat && photometric == PHOTOMETRIC_CIELAB && (samplesPerPixel == 3 || samplesPerPixel == 4);
    const bool readAsStored =
        greyWithAlpha || lab || (contiguous && halfFloat && grey && samplesPerPixel == 1) ||
        (contiguous && photometric == PHOTOMETRIC_RGB && (samplesPerPixel == 3 || samplesPerPixel == 4));
    const int colourSamples = grey ? 1 : 3;
    const bool whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    const size_t pixelBytes = size_t(samplesPerPixel) * (bitsPerSample / 8);
    std::unique_ptr<CieLabToSrgb> labToSrgb;
    if (lab)
    {
        float* white = nullptr;
        const bool stated = TIFFGetField(tiff, TIFFTAG_WHITEPOINT, &white) == 1 && white != nullptr;
        labToSrgb = std::make_unique<CieLabToSrgb>(stated ? white[0] : CieLabToSrgb::d50X,
                                                   stated ? white[1] : CieLabToSrgb::d50Y);
    }
    // One pixel's samples, 8 or 16 bits each in the machine's order as libtiff
    // hands them over; premultiplied colours are divided at their own depth.
    auto putSamples = [samplesPerPixel, colourSamples, whiteIsZero, associatedAlpha](uint8_t* out, const auto* q)
    {
        using Sample = std::remove_cv_t<std::remove_pointer_t<decltype(q)>>;
        constexpr uint32_t full = std::numeric_limits<Sample>::max();
        const uint32_t a = samplesPerPixel > colourSamples ? q[colourSamples] : full;
        out[0] = narrowed<Sample>(a);
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t stored = q[colourSamples == 1 ? 0 : c];
            const uint32_t v = whiteIsZero ? full - stored : stored;
            out[1 + c] =
                narrowed<Sample>((associatedAlpha && a != full) ? (a == 0 ? 0 : std::min(full, v * full / a)) : v);
        }
    };
    // L* over the sample's range to 100; a* and b* signed, in steps of 1 at
    // 8 bits and of 1/256 at 16.
    auto putLab = [&labToSrgb, samplesPerPixel, associatedAlpha](uint8_t* out, const auto* q)
    {
        using Sample = std::remove_cv_t<std::remove_pointer_t<decltype(q)>>;
        using Signed = std::make_signed_t<Sample>;
        constexpr uint32_t full = std::numeric_limits<Sample>::max();
        constexpr float step = full == 255 ? 1.0f : 1.0f / 256.0f;
        const uint32_t a = samplesPerPixel > 3 ? q[3] : full;
        out[0] = narrowed<Sample>(a);
        const float unpremultiplied = (associatedAlpha && a != 0) ? float(full) / float(a) : 1.0f;
        const float lightness = float(q[0]) * 100.0f / float(full) * unpremultiplied;
        labToSrgb->toSrgb(a == 0 && associatedAlpha ? 0.0f : lightness, float(Signed(q[1])) * step * unpremultiplied,
                          float(Signed(q[2])) * step * unpremultiplied, out + 1);
    };
    auto putPixel = [&putSamples, &putLab, lab, halfFloat, pixelBytes, sixteen = bitsPerSample == 16](uint8_t* out,
                                                                                                      const uint8_t* q)
    {
        if (!sixteen)
            return lab ? putLab(out, q) : putSamples(out, q);
        uint16_t wide[4] = {};
        std::memcpy(wide, q, pixelBytes);
        if (halfFloat)
            for (uint16_t& sample : wide)
                sample = unitFromHalf(sample);
        const uint16_t* samples = wide;
        lab ? putLab(out, samples) : putSamples(out, samples);
    };
    auto failed = [&]
    {
        setReason(reason, "The TIFF image could not be decoded" +
                              (messages.isNotEmpty() ? " (" + messages + ")." : juce::String(".")));
        return nullptr;
    };
    if (readAsStored && TIFFIsTiled(tiff))
    {
        uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
        // A tile may be larger than a small image, but not without bound.
        if (!isSaneImageSize(tileWidth, tileLength) ||
            int64_t(tileWidth) * tileLength > std::max<int64_t>(int64_t(width) * height, int64_t(1) << 20) ||
            TIFFTileRowSize64(tiff) < uint64_t(tileWidth) * pixelBytes)
        {
            setReason(reason, "The TIFF file is damaged: its tiles are " + juce::String(tileWidth) + " x " +
                                  juce::String(tileLength) + " pixels.");
            return nullptr;
        }
        const size_t tileRowBytes = size_t(TIFFTileRowSize64(tiff));
        std::unique_ptr<uint8_t[]> tile(new (std::nothrow) uint8_t[size_t(TIFFTileSize64(tiff))]);
        if (tile == nullptr)
        {
            setReason(reason, "There is not enough memory to open the TIFF image.");
            return nullptr;
        }
        for (uint32_t top = 0; top < height; top += tileLength)
            for (uint32_t left = 0; left < width; left += tileWidth)
            {
                if (TIFFReadTile(tiff, tile.get(), left, top, 0, 0) < 0)
                    return failed();
                const uint32_t rows = std::min(tileLength, height - top);
                const uint32_t columns = std::min(tileWidth, width - left);
                for (uint32_t r = 0; r < rows; ++r)
                {
                    const uint8_t* q = tile.get() + r * tileRowBytes;
                    uint8_t* out = image->getRow(int32_t(top + r)) + size_t(left) * 4;
                    for (uint32_t x = 0; x < columns; ++x, out += 4, q += pixelBytes)
                        putPixel(out, q);
                }
            }
    }
    else if (readAsStored && TIFFScanlineSize64(tiff) >= uint64_t(width) * pixelBytes)
    {
        std::vector<uint8_t> row(size_t(TIFFScanlineSize64(tiff)));
        for (uint32_t y = 0; y < height; ++y)
        {
            if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
                return failed();
            uint8_t* out = image->getRow(int32_t(y));
            const uint8_t* q = row.data();
            for (uint32_t x = 0; x < width; ++x, out += 4, q += pixelBytes)
                putPixel(out, q);
        }
    }
    else
    {
        // Every other layout goes through libtiff's RGBA reader, as stored.
        std::unique_ptr<uint32_t, void (*)(void*)> raster(
            static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(width) * tmsize_t(height) * 4)), _TIFFfree);
        if (raster == nullptr)
        {
            setReason(reason, "There is not enough memory to open the TIFF image.");
            return nullptr;
        }
        char refusal[1024] = {};
        TIFFRGBAImage reader;
        if (TIFFRGBAImageOK(tiff, refusal) == 0 || TIFFRGBAImageBegin(&reader, tiff, 1, refusal) == 0)
        {
            // Past its first checks the reader refuses a layout it has no
            // routine for without naming it.
            if (juce::String(refusal) == "Sorry, can not handle image")
            {
                setReason(reason,
                          "The TIFF image could not be decoded: " +
                              layoutOf(photometric, bitsPerSample, samplesPerPixel, planar, extraCount, extraTypes) +
                              " cannot be read.");
                return nullptr;
            }
            if (messages.isEmpty())
                messages = juce::String(TIFFFileName(tiff)) + ": " + juce::String(refusal);
            return failed();
        }
        // The reader would only flip by the orientation, never turn: it is
        // told the rows are upright and the orientation is applied below,
        // for every layout alike.
        reader.orientation = ORIENTATION_TOPLEFT;
        reader.req_orientation = ORIENTATION_TOPLEFT;
        const int read = TIFFRGBAImageGet(&reader, raster.get(), width, height);
        TIFFRGBAImageEnd(&reader);
        if (read == 0)
            return failed();
        for (uint32_t y = 0; y < height; ++y)
        {
            uint8_t* out = image->getRow(int32_t(y));
            const uint32_t* in = raster.get() + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x, out += 4)
            {
                const uint32_t p = in[x];
                const uint8_t a = uint8_t(TIFFGetA(p));
                out[0] = a;
                const uint8_t rgb[3] = {uint8_t(TIFFGetR(p)), uint8_t(TIFFGetG(p)), uint8_t(TIFFGetB(p))};
                for (int c = 0; c < 3; ++c)
                    out[1 + c] = a == 255 ? rgb[c] : (a == 0 ? 0 : unpremultiplied(rgb[c], a));
            }
        }
    }
    image = orientedUpright(image, orientation);
    if (image->pixels == nullptr)
    {
        setReason(reason, "There is not enough memory to open the TIFF image.");
        return nullptr;
    }
    return image;
}

// One of the file's images decoded upright; null with the reason when it
// cannot be.
SxRef<SxImageRgbaBytes> decodeCandidate(TIFF* tiff, int64_t fileSize, const TiffHandles::Image& candidate,
                                        juce::String& messages, juce::String& why)
{
    messages.clear();
    if (!TiffHandles::toImage(tiff, candidate))
    {
        why = "The TIFF file is damaged" + (messages.isNotEmpty() ? " (" + messages + ")." : juce::String("."));
        return nullptr;
    }
    return decodeTiffImage(tiff, fileSize, candidate.orientation, messages, &why);
}

bool hasSideShorterThan(const TiffHandles::Image& image, int smallestSide)
{
    return int64_t(std::min(image.width, image.height)) < smallestSide;
}

// The candidates in the order they are tried: those with a side shorter
// than smallestSide after all the others, each part in the order given.
std::vector<size_t> tryingOrder(const std::vector<TiffHandles::Image>& candidates, int smallestSide)
{
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_partition(order.begin(), order.end(),
                          [&candidates, smallestSide](size_t i)
                          { return !hasSideShorterThan(candidates[i], smallestSide); });
    return order;
}

SxRef<SxImageRgbaBytes> loadTiff(const juce::File& file, juce::String* reason, TiffHandles::Image* painted,
                                 int smallestSide)
{
    juce::String messages;
    const auto options = TiffHandles::openOptions(messages);
    TiffHandles::Owned tiff(TIFFOpenExt(file.getFullPathName().toRawUTF8(), "r", options.get()));
    if (tiff == nullptr)
    {
        setReason(reason, messages.isNotEmpty() ? "The TIFF file is damaged or not a TIFF (" + messages + ")."
                                                : juce::String("The TIFF file is damaged or not a TIFF."));
        return nullptr;
    }
    // An image that cannot be read gives way to the next a viewer would
    // show, and so does one too small to paint (a thumbnail or an icon
    // before the photo) until only such are left. The reason said is the
    // first one's tried: of the photo rather than of an icon before it. An
    // icon is read only from a file with no larger image: once a larger one
    // has been refused for what it is, the icon would only have the file
    // refused as too small, which says nothing of the photo. A file of many
    // images that each decode at length before failing is no photo: only so
    // many are tried.
    constexpr size_t kMostTries = 8;
    const std::vector<TiffHandles::Image> candidates = TiffHandles::paintedImageCandidates(tiff.get());
    const std::vector<size_t> order = tryingOrder(candidates, smallestSide);
    juce::String firstReason;
    for (size_t t = 0; t < order.size() && t < kMostTries; ++t)
    {
        const size_t i = order[t];
        if (t > 0 && hasSideShorterThan(candidates[i], smallestSide) &&
            !hasSideShorterThan(candidates[order[0]], smallestSide))
            break;
        juce::String why;
        if (SxRef<SxImageRgbaBytes> image = decodeCandidate(tiff.get(), file.getSize(), candidates[i], messages, why))
        {
            if (painted != nullptr)
                *painted = candidates[i];
            return image;
        }
        if (t == 0)
            firstReason = why;
    }
    setReason(reason, firstReason);
    return nullptr;
}

bool nameEndsWith(const juce::String& name, std::initializer_list<const char*> endings)
{
    for (const char* ending : endings)
        if (name.endsWithIgnoreCase(ending))
            return true;
    return false;
}

// A name taken as a path; a relative one from the working folder.
juce::File fileAtPath(const juce::String& path)
{
    if (path.isEmpty())
        return {};
    return juce::File::isAbsolutePath(path) ? juce::File(path)
                                            : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// True when the file starts as a JPEG does; its bytes are then in `data`.
bool isJpegFile(const juce::File& file, juce::MemoryBlock& data)
{
    {
        juce::FileInputStream stream(file);
        uint8_t start[3] = {};
        if (!stream.openedOk() || stream.read(start, 3) != 3 || start[0] != 0xFF || start[1] != 0xD8 ||
            start[2] != 0xFF)
            return false;
    }
    // The framework's JPEG test reads 24 bytes; shorter files go its way.
    return file.loadFileAsData(data) && data.getSize() >= 24;
}

juce::Image decodeFramework(const void* data, size_t byteCount, juce::InputStream* stream)
{
    if (stream != nullptr)
        return loadImageWithDefaultFormats(*stream);
    if (data == nullptr || byteCount <= 4)
        return {};
    juce::MemoryInputStream memory(data, byteCount, false);
    return loadImageWithDefaultFormats(memory);
}
} // namespace

SxRef<SxImageRgbaBytes> loadSxImageFromFile(const juce::File& file, juce::String* failureReason, juce::String* warning,
                                            juce::NamedValueSet* properties)
{
    if (properties != nullptr)
        properties->clear();
    const juce::String name = file.getFileName();
    if (file.isDirectory())
    {
        setReason(failureReason, "\"" + name + "\" is a folder, not an image file.");
        return nullptr;
    }
    if (!file.existsAsFile())
    {
        setReason(failureReason, "The file could not be found.");
        return nullptr;
    }
    setReason(warning, {});
    if (nameEndsWith(name, {"TIF", "TIFF"}))
        return loadTiff(file, failureReason, nullptr, 1);

    ImageDecodeReport report;
    juce::NamedValueSet decodedProperties;
    SxRef<SxImageRgbaBytes> image;
    juce::MemoryBlock jpegData;
    if (isJpegFile(file, jpegData))
    {
        // Photos are mostly JPEGs: decoded straight into our image.
        image = decodeJpegToImage(jpegData.getData(), jpegData.getSize(), report, &decodedProperties);
        jpegData.reset();
        if (image.get() == nullptr)
        {
            setReason(failureReason, report.failure);
            return nullptr;
        }
    }
    else
    {
        const juce::Image decoded = loadImageWithDefaultFormats(file, &report);
        if (!decoded.isValid())
        {
            setReason(failureReason,
                      report.failure.isNotEmpty()
                          ? report.failure
                          : juce::String("The file is not an image that can be opened, or it is damaged."));
            return nullptr;
        }
        image = fromFrameworkImage(decoded);
        if (image.get() == nullptr)
        {
            setReason(failureReason, "There is not enough memory to open the image.");
            return nullptr;
        }
        decodedProperties = *decoded.getProperties();
    }
    setReason(warning, report.warning);

    // A PNG states its orientation in an eXIf chunk, which its decoder
    // reads; a JPEG in its Exif segment.
    int orientation = ImageCodecProperties::takeExifOrientation(decodedProperties);
    if (orientation == 1 && nameEndsWith(name, {"JPG", "JPEG"}))
    {
        resetJpegSections();
        readJpegFile(file.getFullPathName().toRawUTF8(), kJpegReadForLoading);
        orientation = getJpegImageInfo().exifOrientation;
    }
    image = orientedUpright(image, orientation);
    if (image->pixels == nullptr)
    {
        setReason(failureReason, "There is not enough memory to open the image.");
        return nullptr;
    }
    if (properties != nullptr)
    {
        *properties = decodedProperties;
        // The pixels stand upright now: a copy saved with the kept Exif must
        // not ask viewers to turn them a second time.
        if (orientation >= 2 && orientation <= 8)
            ImageCodecProperties::markKeptMetadataUpright(*properties, orientation);
    }
    return image;
}

namespace
{
std::function<juce::String()>& imageFileDialog()
{
    static std::function<juce::String()> dialog;
    return dialog;
}
} // namespace

void installImageFileDialog(std::function<juce::String()> dialog)
{
    imageFileDialog() = std::move(dialog);
}

juce::String chooseImageFile()
{
    return imageFileDialog() ? imageFileDialog()() : juce::String();
}

SxRef<SxImageRgbaBytes> chooseAndLoadSxImage()
{
    const juce::String path = chooseImageFile();
    if (path.isEmpty())
        return nullptr;
    return loadSxImageFromFile(juce::File(path));
}

SxRef<SxImageRgbaBytes> loadSxImageByName(const juce::String& name)
{
    if (auto image = findEmbeddedColourImage(getEmbeddedResourceRegistry(), name))
        return image;
    int32_t size = 0;
    if (const uint8_t* data = getNamedResource(name.toRawUTF8(), size))
        if (auto image = loadSxImageFromMemory(data, size_t(size), nullptr))
            return image;
    return loadSxImageFromFile(fileAtPath(name));
}

SxRef<SxImageAlphaByte> loadSxAlphaImageByName(const juce::String& name)
{
    if (auto image = findEmbeddedAlphaImage(getEmbeddedResourceRegistry(), name))
        return image;
    juce::FileInputStream stream(fileAtPath(name));
    if (!stream.openedOk())
        return nullptr;
    return loadSxAlphaImageFromMemory(nullptr, 0, &stream);
}

SxRef<SxImageRgbaBytes> loadSxImageFromMemory(const void* data, size_t byteCount, juce::InputStream* stream)
{
    return fromFrameworkImage(decodeFramework(data, byteCount, stream));
}

SxRef<SxImageAlphaByte> loadSxAlphaImageFromMemory(const void* data, size_t byteCount, juce::InputStream* stream)
{
    SxRef<SxImageRgbaBytes> colour = loadSxImageFromMemory(data, byteCount, stream);
    if (colour.get() == nullptr)
        return nullptr;
    return SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(*colour));
}

namespace
{
int registryIndexOf(const EmbeddedResourceRegistry& registry, const juce::String& name)
{
    for (int i = 0; i < registry.names.size(); ++i)
        if (registry.names[i].equalsIgnoreCase(name))
            return i;
    return -1;
}
} // namespace

SxRef<SxImageRgbaBytes> findEmbeddedColourImage(const EmbeddedResourceRegistry& registry, const juce::String& name)
{
    const int i = registryIndexOf(registry, name);
    if (i < 0 || registry.sizes[size_t(i)] <= 0 || registry.data[size_t(i)] == nullptr)
        return nullptr;
    return loadSxImageFromMemory(registry.data[size_t(i)], size_t(registry.sizes[size_t(i)]), nullptr);
}

SxRef<SxImageAlphaByte> findEmbeddedAlphaImage(const EmbeddedResourceRegistry& registry, const juce::String& name)
{
    const int i = registryIndexOf(registry, name);
    if (i < 0 || registry.sizes[size_t(i)] <= 0 || registry.data[size_t(i)] == nullptr)
        return nullptr;
    return loadSxAlphaImageFromMemory(registry.data[size_t(i)], size_t(registry.sizes[size_t(i)]), nullptr);
}

SxRef<SxImageRgbaBytes> loadSxImageFromTiffFile(const juce::File& file, juce::String* failureReason,
                                                TiffHandles::Image* painted, int smallestSide)
{
    return loadTiff(file, failureReason, painted, smallestSide);
}
