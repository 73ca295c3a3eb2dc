// Feeds arbitrary bytes to the JPEG section reader (as a file) and to the
// Exif parser (as one APP1 section), then runs the listings, the orientation
// write-back and the thumbnail functions over what was read, and fits each
// Exif block, XMP packet and Photoshop block to an image as a saved
// painting's are, the Photoshop segments also joined as one block and read
// for their resolution, each packet with the file's extended XMP, stating
// each of a few resolutions (the joined Photoshop block the one the last byte
// chooses), each Exif block stating no resolution, its own and others, and
// reads each payload as a PNG's eXIf chunk. None of them may read
// or write outside the sections.
#include "imaging/ExifForImage.h"
#include "imaging/ImageCodecProperties.h"
#include "imaging/JpegExifReader.h"
#include "imaging/JpegInfoPrinters.h"
#include "imaging/JpegWriteBack.h"
#include "imaging/PhotoshopBlockForImage.h"
#include "imaging/XmpForImage.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

namespace
{
// None, one per inch, and one per centimetre with fractions.
const std::vector<ImageResolution>& resolutionsStated()
{
    using Unit = ImageResolution::Unit;
    static const std::vector<ImageResolution> resolutions = {
        {}, {Unit::inch, 300, 150}, {Unit::centimetre, 118.11, 59.055}};
    return resolutions;
}

void listSections(std::ostream& out)
{
    printJpegImageInfo(out);
    printConciseJpegImageInfo(out);
    for (const JpegSection& s : getJpegSections())
    {
        const auto* data = s.data.data();
        const auto length = uint32_t(s.data.size());
        switch (s.type)
        {
        case 0xC4:
            printDhtTables(out, data, length);
            break;
        case 0xDB:
            printDqtTables(out, data, length);
            break;
        case 0xE1:
            printExifListing(out, data, length, true);
            break;
        case 0xED:
            printIptcSection(out, data, length, true);
            break;
        case kJpegSectionXmp:
            printXmpSection(out, data, length);
            break;
        default:
            break;
        }
    }
}

// What the painting's writer does with a segment's payload, in a buffer of
// exactly its size.
void fitToImage(const uint8_t* data, size_t size, uint32_t width, uint32_t height)
{
    // Stating no resolution, the one the block states (as the block was
    // read), and ones of other numbers, units and shapes.
    const ImageResolution own =
        size > 6 ? ImageCodecProperties::readExifResolution(data + 6, size - 6) : ImageResolution{};
    std::vector<uint8_t> payload;
    for (const ImageResolution& resolution :
         {ImageResolution{}, own, ImageResolution{ImageResolution::Unit::inch, 72.5, 72},
          ImageResolution{ImageResolution::Unit::centimetre, 118.11, 1.0e12},
          ImageResolution{ImageResolution::Unit::none, 3, 2}})
    {
        payload.assign(data, data + size);
        payload.shrink_to_fit();
        // The fitting adds at most the two numbers their places could not
        // hold, on a word, and never past what a segment holds.
        if (fitExifToImage(payload, width, height, resolution) &&
            (payload.size() > size + 17 || (payload.size() > size && payload.size() > 65533)))
            __builtin_trap();
    }
    payload.assign(data, data + size);
    payload.shrink_to_fit();
    (void)isExtendedXmp(payload.data(), payload.size());
    for (const ImageResolution& resolution : resolutionsStated())
    {
        payload.assign(data, data + size);
        payload.shrink_to_fit();
        if (fitXmpToImage(payload, width, height, resolution) && payload.size() > 65533)
            __builtin_trap(); // a fitted packet must still fit in its segment
    }
    (void)resolutionStatedInXmp(data, size);
    payload.assign(data, data + size);
    payload.shrink_to_fit();
    // The block's resolution stated anew in place.
    (void)fitPhotoshopBlockToImage(payload, resolutionsStated()[1]);
    // The same bytes as a PNG's eXIf chunk, from the TIFF header on.
    (void)ImageCodecProperties::readExifResolution(data, size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setExifMessagesSuppressed(true);
    std::ostream nowhere(nullptr);
    const ImageResolution& resolution = resolutionsStated()[size > 0 ? data[size - 1] % 3 : 0];

    if (size > 0)
    {
        std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (file != nullptr)
        {
            resetJpegSections();
            readJpegSections(file, kJpegReadMetadata | kJpegReadImageData);
            std::fclose(file);
            listSections(nowhere);
            std::vector<JpegMarkerSegment> segments;
            std::vector<std::vector<uint8_t>> extension;
            for (const JpegSection& s : getJpegSections())
                if ((s.type == 0xE1 || s.type == kJpegSectionXmp || s.type == 0xED) && s.data.size() >= 2)
                {
                    fitToImage(s.data.data() + 2, s.data.size() - 2, 640, 70000);
                    segments.push_back({s.type, std::vector<uint8_t>(s.data.begin() + 2, s.data.end())});
                    if (isExtendedXmp(s.data.data() + 2, s.data.size() - 2))
                        extension.emplace_back(s.data.begin() + 2, s.data.end());
                }
            std::vector<JpegMarkerSegment> fittedXmp;
            for (const JpegMarkerSegment& s : segments)
                if (isXmpPacket(s.payload.data(), s.payload.size()))
                    for (const ImageResolution& stated : resolutionsStated())
                    {
                        std::vector<uint8_t> payload = s.payload;
                        std::vector<std::vector<uint8_t>> parts = extension;
                        if (fitXmpToImage(payload, parts, 640, 70000, stated))
                            for (std::vector<uint8_t>& part : parts)
                                fittedXmp.push_back({0xE1, std::move(part)});
                    }
            (void)resolutionStatedInPhotoshop(segments);
            fitPhotoshopSegmentsToImage(segments, resolution);
            segments.insert(segments.end(), fittedXmp.begin(), fittedXmp.end());
            for (const JpegMarkerSegment& s : segments)
                if (s.payload.size() > 65533)
                    __builtin_trap(); // each fitted part must fit in its segment
            (void)clearExifOrientation();
            const juce::File thumbnail =
                juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("fuzz_jpeg_exif_thumbnail.jpg");
            if (saveExifThumbnail(thumbnail.getFullPathName(), nowhere))
                thumbnail.deleteFile();
            (void)replaceExifThumbnail(nullptr, nowhere);
            listSections(nowhere);
        }
    }

    // The same bytes as the payload of an APP1 section, exactly as long as
    // the section says, in a buffer of their own so that any read past the
    // end is caught.
    if (size <= 65533)
    {
        std::vector<uint8_t> section(size + 2);
        section[0] = uint8_t((size + 2) >> 8);
        section[1] = uint8_t(size + 2);
        std::copy(data, data + size, section.begin() + 2);
        processExifSection(section.data(), uint32_t(section.size()));
        printExifListing(nowhere, section.data(), uint32_t(section.size()), true);
        printIptcSection(nowhere, section.data(), uint32_t(section.size()), true);
        printDhtTables(nowhere, section.data(), uint32_t(section.size()));
        printDqtTables(nowhere, section.data(), uint32_t(section.size()));
        printXmpSection(nowhere, section.data(), uint32_t(section.size()));
        fitToImage(data, size, 800, 600);
    }
    discardJpegSections();
    return 0;
}
