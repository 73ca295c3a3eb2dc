#include "app/PaintingWriteOptions.h"

#include "imaging/ExifForImage.h"
#include "imaging/IccProfile.h"
#include "imaging/ImageCodecProperties.h"
#include "imaging/PhotoshopBlockForImage.h"
#include "imaging/SmallHelpers.h"
#include "imaging/XmpForImage.h"

namespace
{
// The header segments kept from the loaded JPEG, for the writer of a painting
// of width x height; the writer writes its own JFIF and Adobe headers. What
// the photo's segments say about its own pixels does not travel: the Exif and
// the XMP lose the photo's embedded images and state the painting's size and
// orientation, the Photoshop block loses its thumbnails, and the multi-picture
// index (its previews lie past the photo's end) and the FlashPix preview
// segments are left out. The extended XMP follows its packet, fitted with it;
// a packet after the one kept is left out (a JPEG has one: the first that
// reads, which the photo's resolution was read from; one that cannot be read
// is left out and gives way to the next). The Exif, the XMP and the Photoshop
// block state `resolution`, the one the painting states in its own header.
std::vector<JpegMarkerSegment> keptJpegSegments(const juce::NamedValueSet& metadata, const ImageResolution& resolution,
                                                int width, int height)
{
    const std::vector<JpegMarkerSegment>& photoSegments = ImageCodecProperties::jpegSegmentsOf(metadata);
    std::vector<std::vector<uint8_t>> extension;
    for (const JpegMarkerSegment& segment : photoSegments)
        if (segment.marker == 0xe1 && isExtendedXmp(segment.payload.data(), segment.payload.size()))
            extension.push_back(segment.payload);
    bool packetKept = false;
    std::vector<JpegMarkerSegment> segments;
    for (const JpegMarkerSegment& segment : photoSegments)
    {
        const int marker = segment.marker;
        const uint8_t* bytes = segment.payload.data();
        const size_t size = segment.payload.size();
        if (size > 65533)
            continue;
        if (marker == 0xe0 && size > 4 && (startsWith(bytes, size, "JFIF\0") || startsWith(bytes, size, "Adobe")))
            continue;
        if ((marker < 0xe1 || marker > 0xef) && marker != 0xfe)
            continue;
        if (marker == 0xe2 && (startsWith(bytes, size, "MPF\0") || startsWith(bytes, size, "FPXR\0")))
            continue;
        if (IccProfile::isJpegChunk(marker, bytes, size))
            continue; // the writer writes the profile where it describes the painting
        if (marker == 0xe1 && isExtendedXmp(bytes, size))
            continue; // written after the packet that names it
        std::vector<uint8_t> payload = segment.payload;
        if (marker == 0xe1 && startsWith(bytes, size, "Exif\0\0") &&
            !fitExifToImage(payload, uint32_t(width), uint32_t(height), resolution))
            continue; // unreadable: it could only mislead
        if (marker == 0xe1 && isXmpPacket(bytes, size))
        {
            if (packetKept)
                continue;
            std::vector<std::vector<uint8_t>> fitted = extension;
            if (!fitXmpToImage(payload, fitted, uint32_t(width), uint32_t(height), resolution))
                continue;
            packetKept = true;
            segments.push_back({marker, std::move(payload)});
            for (std::vector<uint8_t>& part : fitted)
                segments.push_back({marker, std::move(part)});
            continue;
        }
        segments.push_back({marker, std::move(payload)});
    }
    // A block over 64 KB spans several segments: fitted as one.
    fitPhotoshopSegmentsToImage(segments, resolution);
    return segments;
}
} // namespace

ImageWriteOptions paintingWriteOptions(const juce::NamedValueSet& photoMetadata, const ImageResolution& resolution,
                                       ImageFileType type, int width, int height)
{
    ImageWriteOptions options;
    options.jpegQuality = 85;
    options.resolution = resolution;
    options.tiffAlwaysAlpha = true;
    options.tiffCompressed = false;
    options.pngCompressionLevel = paintingPngCompressionLevel;
    // The painting's numbers are the photo's RGB numbers: the photo's RGB
    // profile says what colours they are, in whichever format is written.
    options.iccProfile = IccProfile::rgbProfileOfPhoto(photoMetadata);
    // The Exif, XMP and Photoshop block state the numbers of the painting's
    // own JFIF header (73 x 72 for a photo's 72.5 x 72), not the photo's.
    if (type == ImageFileType::jpeg)
        options.jpegMarkers = keptJpegSegments(photoMetadata, resolution.asJfifStatesIt(), width, height);
    return options;
}
