/*
 * Reads and writes the raw JRA image, and picks and runs the decoder for image bytes of unknown
 * format. Loading a file opens and buffers it, then continues as a stream load: the listed formats
 * test the leading bytes in turn, and the first that accepts them decodes from the same position.
 * The JRA reader and writer both take their row length from rowStride, so a change there alters
 * the stored layout on both sides. A failed load gives a null image, with the reason passed
 * through the report.
 */
#include "imaging/RAWJuceImageFormat.h"

#include "imaging/ImageLimits.h"
#include "imaging/SafeGifImageFormat.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SafePngImageFormat.h"

namespace juce
{
namespace
{
constexpr char kMagic[3] = {'J', 'R', 'A'};
// Three magic bytes and three 4-byte integers: 3 + 3 * 4 = 15.
constexpr int64 kHeaderBytes = 15;
} // namespace

String RAWJuceImageFormat::getFormatName()
{
    return "JRA";
}

bool RAWJuceImageFormat::canUnderstand(InputStream& input)
{
    char magic[3] = {};
    return input.read(magic, 3) == 3 && magic[0] == kMagic[0] && magic[1] == kMagic[1] && magic[2] == kMagic[2];
}

bool RAWJuceImageFormat::usesFileExtension(const File& possibleFile)
{
    return possibleFile.hasFileExtension("jra");
}

// Rounds up to a multiple of four: 5 RGB pixels take 15 bytes, and (15 + 3) & ~3 = 16. A width
// below 1 counts as 1.
int RAWJuceImageFormat::rowStride(int bytesPerPixel, int width)
{
    return (bytesPerPixel * jmax(1, width) + 3) & ~3;
}

Image RAWJuceImageFormat::decodeImage(InputStream& input)
{
    ImageDecodeReport report;
    return decodeReporting(input, report);
}

Image RAWJuceImageFormat::decodeReporting(InputStream& input, ImageDecodeReport& report)
{
    // The stream must stand at the magic, which is skipped here without a second test. Keeping the
    // start lets the length check work for an image that begins further into a stream.
    const int64 start = input.getPosition();
    input.skipNextBytes(3);
    const int width = input.readInt();
    const int height = input.readInt();
    const int alphaFlag = input.readInt();
    // The size comes from the file: check it, and that the file holds every
    // row, before allocating anything.
    report.failure = imageSizeProblem(width, height);
    if (report.failure.isNotEmpty())
        return {};
    const bool hasAlpha = alphaFlag != 0;
    const int stride = rowStride(hasAlpha ? 4 : 3, width);
    // A negative length means unknown and is refused. A 5 x 2 RGB image needs 15 + 16 * 2 = 47
    // bytes from the start; the product is formed in int64 so that it cannot overflow an int.
    const int64 total = input.getTotalLength();
    if (total < 0 || total - start - kHeaderBytes < int64(stride) * height)
    {
        report.failure =
            "The JRA file is cut short: it cannot hold " + String(width) + " x " + String(height) + " pixels.";
        return {};
    }

    // Left uncleared because every row is overwritten or the image is dropped. Rows are read with
    // their padding straight into the lines, which relies on the software image's line stride
    // matching rowStride.
    Image image(hasAlpha ? Image::ARGB : Image::RGB, width, height, false, SoftwareImageType());
    {
        Image::BitmapData bitmap(image, Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            if (input.read(bitmap.getLinePointer(y), stride) != stride)
            {
                report.failure = "The JRA file could not be read to its end.";
                return {};
            }
    }
    return image;
}

bool RAWJuceImageFormat::writeImageToStream(const Image& sourceImage, OutputStream& destStream)
{
    if (!sourceImage.isValid())
        return false;
    // Single-channel images are stored as ARGB so that the reader, which
    // knows only the two four- and three-byte layouts, reads them back.
    const Image image =
        sourceImage.getFormat() == Image::SingleChannel ? sourceImage.convertedToFormat(Image::ARGB) : sourceImage;
    const bool hasAlpha = image.getFormat() != Image::RGB;
    if (!destStream.writeByte(kMagic[0]) || !destStream.writeByte(kMagic[1]) || !destStream.writeByte(kMagic[2]))
        return false;
    if (!destStream.writeInt(image.getWidth()) || !destStream.writeInt(image.getHeight()) ||
        !destStream.writeInt(hasAlpha ? 1 : 0))
        return false;

    const Image::BitmapData bitmap(image, Image::BitmapData::readOnly);
    const int stride = rowStride(hasAlpha ? 4 : 3, image.getWidth());
    // Zeroed so that padding is written as zeros: a 5-pixel RGB row is 15 pixel bytes and one 0.
    HeapBlock<uint8> row(size_t(stride), true);
    const int rowBytes = image.getWidth() * bitmap.pixelStride;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        // Rows go out with the software image's stride, whatever stride the
        // pixel data at hand has.
        memcpy(row.get(), bitmap.getLinePointer(y), size_t(jmin(rowBytes, stride, bitmap.lineStride)));
        if (!destStream.write(row.get(), size_t(stride)))
            return false;
    }
    return true;
}
} // namespace juce

juce::ImageFileFormat* const* defaultImageFormatList()
{
    // Built on the first call and owned here, so callers must not delete them. The order decides
    // which format wins when several accept a file, and both searches below stop at the null
    // entry.
    static SafePngImageFormat png;
    static SafeJpegImageFormat jpeg;
    static SafeGifImageFormat gif;
    static juce::RAWJuceImageFormat jra;
    static juce::ImageFileFormat* const formats[] = {&png, &jpeg, &gif, &jra, nullptr};
    return formats;
}

juce::ImageFileFormat* findImageFormatForStream(juce::InputStream& input)
{
    const juce::int64 start = input.getPosition();
    for (juce::ImageFileFormat* const* f = defaultImageFormatList(); *f != nullptr; ++f)
    {
        const bool understood = (*f)->canUnderstand(input);
        // Rewinds before looking at the answer, so the next test, or the decoder after a match,
        // starts at the first byte again.
        input.setPosition(start);
        if (understood)
            return *f;
    }
    return nullptr;
}

juce::ImageFileFormat* findImageFormatForFileExtension(const juce::File& file)
{
    for (juce::ImageFileFormat* const* f = defaultImageFormatList(); *f != nullptr; ++f)
        if ((*f)->usesFileExtension(file))
            return *f;
    return nullptr;
}

juce::Image loadImageWithDefaultFormats(juce::InputStream& input, ImageDecodeReport* report)
{
    ImageDecodeReport unused;
    ImageDecodeReport& out = report != nullptr ? *report : unused;
    juce::ImageFileFormat* format = findImageFormatForStream(input);
    if (format == nullptr)
    {
        out.failure = "The file is not a PNG, JPEG, TIFF or GIF image.";
        return {};
    }
    // Every format of the list is one of ours and can say what went wrong.
    auto* reporting = dynamic_cast<ReportingImageDecoder*>(format);
    // Stops only in debug builds; in release a format without the interface gives a null image.
    jassert(reporting != nullptr);
    return reporting != nullptr ? reporting->decodeReporting(input, out) : juce::Image();
}

juce::Image loadImageWithDefaultFormats(const juce::File& file, ImageDecodeReport* report)
{
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
    {
        if (report != nullptr)
            report->failure = "The file could not be opened (" + stream.getStatus().getErrorMessage() + ").";
        return {};
    }
    // Must be declared after the file stream it reads from, so that it is destroyed first.
    juce::BufferedInputStream buffered(stream, 16384);
    return loadImageWithDefaultFormats(buffered, report);
}
