#include "app/PhotoDecoding.h"

#include "effects/painting/ZovuviruRender.h"
#include "imaging/IccProfile.h"
#include "imaging/ImageCodecProperties.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegExifReader.h"
#include "imaging/PhotoshopBlockForImage.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/TiffHandles.h"
#include "imaging/XmpForImage.h"

#include <tiffio.h>

#include <sys/stat.h>

namespace
{
enum class Content
{
    unknown,
    tiff,
    jpeg
};

Content sniff(const juce::File& file)
{
    juce::FileInputStream in(file);
    uint8_t head[4] = {};
    if (!in.openedOk() || in.read(head, 4) != 4)
        return Content::unknown;
    // Classic TIFF (42) and BigTIFF (43), whose offsets are 64 bits wide.
    if ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
        (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)))
        return Content::tiff;
    if (head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff)
        return Content::jpeg;
    return Content::unknown;
}

void readTiffResolution(const juce::File& file, const TiffHandles::Image& painted, DecodedPhoto& photo)
{
    TIFFSetWarningHandler(nullptr);
    TIFFErrorHandler previous = TIFFSetErrorHandler(nullptr);
    if (TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "r"))
    {
        // The resolution of the image that is painted, not of a preview.
        TiffHandles::toImage(tiff, painted);
        const auto readResolution = [tiff, &photo]
        {
            float x = 0.0f, y = 0.0f;
            uint16_t unit = RESUNIT_INCH;
            const bool hasX = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) == 1;
            const bool hasY = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) == 1;
            TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
            if (hasX || hasY)
                photo.resolution = ImageResolution::fromTiffUnit(unit, hasX ? x : y, hasY ? y : x);
        };
        readResolution();
        // A SubIFD that states none takes the resolution of the directory
        // that lists it, as it takes its orientation.
        uint32_t width = 0, height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        if (!photo.resolution.isStated() && painted.directory < 0 && painted.listedByOffset != 0 &&
            TIFFSetSubDirectory(tiff, painted.listedByOffset) != 0)
        {
            readResolution();
            TiffHandles::toImage(tiff, painted);
        }
        // The resolution is of the stored rows; a quarter turn upright swaps
        // it. The turn the reader made shows in the image's size; a square
        // one can only say it through its orientation, which a SubIFD may
        // take from the directory that lists it.
        if (width != height ? uint32_t(photo.image->width) == height : painted.orientation >= ORIENTATION_LEFTTOP)
            photo.resolution = photo.resolution.uprightFor(ORIENTATION_LEFTTOP);
        uint32_t profileSize = 0;
        void* profile = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileSize, &profile) == 1 && profile != nullptr)
            photo.metadata.set(IccProfile::propertyName, juce::MemoryBlock(profile, profileSize));
        TIFFClose(tiff);
    }
    TIFFSetErrorHandler(previous);
}

// The header segments as the framework's JPEG decoder keeps them, when it did
// not: application segments and comments, in file order.
void keepJpegSegments(DecodedPhoto& photo)
{
    if (!ImageCodecProperties::jpegSegmentsOf(photo.metadata).empty())
        return;
    ImageCodecProperties::JpegSegmentKeeper kept;
    for (const JpegSection& section : getJpegSections())
        if (((section.type >= 0xe0 && section.type <= 0xef) || section.type == 0xfe) && section.data.size() >= 2)
            kept.add(section.type, section.data.data() + 2, section.data.size() - 2);
    kept.storeIn(photo.metadata);
}

// The resolution the photo's XMP packet states, from its kept segments: the
// first packet that reads, the one its painting keeps.
ImageResolution resolutionStatedInXmpOf(const juce::NamedValueSet& metadata)
{
    for (const JpegMarkerSegment& s : ImageCodecProperties::jpegSegmentsOf(metadata))
        if (s.marker == 0xe1 && isReadableXmpPacket(s.payload.data(), s.payload.size()))
            return resolutionStatedInXmp(s.payload.data(), s.payload.size());
    return {};
}
} // namespace

DecodedPhoto decodePhotoFile(const juce::File& file)
{
    DecodedPhoto photo;
    if (!file.existsAsFile())
    {
        photo.failureReason = "The file could not be found.";
        return photo;
    }
    // A FIFO, a device or a socket would block the read or never end.
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        photo.failureReason = "The file is not a regular file.";
        return photo;
    }
    const Content content = sniff(file);
    if (content == Content::tiff)
    {
        TiffHandles::Image painted;
        // A page too small to paint gives way to the photo behind it.
        photo.image = loadSxImageFromTiffFile(file, &photo.failureReason, &painted, kSmallestPaintableSide);
        if (photo.image)
            readTiffResolution(file, painted, photo);
        return photo;
    }

    juce::FileInputStream fileStream(file);
    if (!fileStream.openedOk())
    {
        photo.failureReason = "The file could not be opened.";
        return photo;
    }
    const char* const notAPhoto = "The file is not a photo that can be opened, or it is damaged.";
    if (content == Content::jpeg)
    {
        // Straight into our image with the same checked decoder: no framework
        // image and no copy of a photo's worth of pixels on the way.
        juce::MemoryBlock bytes;
        fileStream.readIntoMemoryBlock(bytes);
        ImageDecodeReport report;
        photo.image = decodeJpegToImage(bytes.getData(), bytes.getSize(), report, &photo.metadata);
        if (!photo.image)
        {
            photo.failureReason = report.failure.containsIgnoreCase("memory")
                                      ? juce::String("There is not enough memory to open the photo.")
                                  : report.failure.contains("too large") ? report.failure
                                                                         : juce::String(notAPhoto);
            return photo;
        }
        if (!isSaneImageSize(photo.image->width, photo.image->height))
        {
            photo.image.reset();
            photo.failureReason = "The photo is too large to open.";
            return photo;
        }
    }
    else
    {
        juce::BufferedInputStream buffered(fileStream, 8192);
        ImageDecodeReport report;
        const juce::Image decoded = loadImageWithDefaultFormats(buffered, &report);
        if (!decoded.isValid())
        {
            // The size claimed by the file is said as the TIFF reader says it.
            photo.failureReason = report.failure.contains("too large") ? report.failure : juce::String(notAPhoto);
            return photo;
        }
        if (!isSaneImageSize(decoded.getWidth(), decoded.getHeight()))
        {
            photo.failureReason = "The photo is too large to open.";
            return photo;
        }
        if (const juce::NamedValueSet* properties = decoded.getProperties())
            photo.metadata = *properties;
        photo.image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(decoded));
    }
    photo.resolution = ImageResolution::fromProperties(photo.metadata);
    if (photo.image->pixels == nullptr)
    {
        photo.image.reset();
        photo.failureReason = "There is not enough memory to open the photo.";
        return photo;
    }

    // A PNG states its orientation in an eXIf chunk, which its decoder reads.
    if (const int orientation = ImageCodecProperties::takeExifOrientation(photo.metadata); orientation != 1)
    {
        photo.image = orientedUpright(photo.image, orientation);
        photo.resolution = photo.resolution.uprightFor(orientation);
        if (photo.image->pixels == nullptr)
        {
            photo.image.reset();
            photo.failureReason = "There is not enough memory to open the photo.";
            return photo;
        }
    }
    else if (content == Content::jpeg)
    {
        resetJpegSections();
        readJpegFile(file.getFullPathName().toRawUTF8(), kJpegReadForLoading);
        const JpegImageInfo& info = getJpegImageInfo();
        const SxRef<SxImageRgbaBytes> turned = orientedUpright(photo.image, info.exifOrientation);
        keepJpegSegments(photo);
        // Every place a JPEG states its resolution, in the order viewers
        // mostly take them: Exif before the JFIF header, then Photoshop's
        // block, then the XMP packet. A size per unit before a bare aspect ratio, whichever place
        // states it. Exif without a unit entry means inches.
        const ImageResolution jfif = photo.resolution;
        photo.resolution = {};
        const auto consider = [&photo](const ImageResolution& place)
        {
            if ((place.hasUnit() && !photo.resolution.hasUnit()) || (place.isStated() && !photo.resolution.isStated()))
                photo.resolution = place;
        };
        consider(ImageResolution::fromTiffUnit(info.resolutionUnit == 0 ? int(ImageResolution::Unit::inch)
                                                                        : info.resolutionUnit,
                                               info.xResolution, info.yResolution));
        consider(jfif);
        consider(resolutionStatedInPhotoshop(ImageCodecProperties::jpegSegmentsOf(photo.metadata)));
        consider(resolutionStatedInXmpOf(photo.metadata));
        // All state the stored rows, which are turned upright below.
        photo.resolution = photo.resolution.uprightFor(info.exifOrientation);
        resetJpegSections();
        if (turned.get() != photo.image.get())
        {
            photo.image = turned;
            if (photo.image->pixels == nullptr)
            {
                photo.image.reset();
                photo.failureReason = "There is not enough memory to open the photo.";
                return photo;
            }
            // The pixels are upright now: a saved JPEG must not be turned again.
            ImageCodecProperties::markKeptMetadataUpright(photo.metadata, info.exifOrientation);
        }
    }
    return photo;
}
