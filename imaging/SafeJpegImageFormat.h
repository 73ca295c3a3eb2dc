#pragma once

#include "imaging/ImageDecodeReport.h"
#include "imaging/SxSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

// The framework's JPEG format with a decoder that survives damaged files.
// The framework's own error handler returns to libjpeg, which then goes on
// with a broken state (a header cut short ends in a division by zero); this
// decoder leaves libjpeg through longjmp on its first error and gives a null
// image. libjpeg's warnings are counted too: a file that ends before its last
// row or whose scan data are corrupt is damaged and gives no image (libjpeg
// would paint the rest grey or with garbage); a few warnings in the last rows
// give the image with a warning. Sizes are checked before any pixel memory is
// allocated. The decoded image keeps the file's comment and APPn segments
// (or, without any, a resolution of 72) in its properties, and writing goes
// through the program's one image writer, which writes them back (see
// ImageCodecProperties.h).
class SafeJpegImageFormat : public juce::JPEGImageFormat, public ReportingImageDecoder
{
public:
    juce::Image decodeImage(juce::InputStream& input) override;
    juce::Image decodeReporting(juce::InputStream& input, ImageDecodeReport& report) override;
    bool writeImageToStream(const juce::Image& image, juce::OutputStream& out) override;

    // 0 to 1; a negative value is the default, 0.85.
    void setQuality(float newQuality) { quality = newQuality; }

private:
    float quality = -1.0f;
};

class SxImageRgbaBytes;

// Decodes JPEG bytes for showing in a square of the given side: libjpeg
// scales while it decodes (by 1/8 to 8/8) and gives the smallest image that
// still covers the square, so a photo-sized picture costs a few hundred
// pixels a side. A file claiming more than maxClaimedPixels is refused before
// anything is decoded, and one whose scans times claimed pixels pass
// maxScanPixels when it starts the scan too many: each scan costs a pass over
// the whole image, however small it is shown. Null, with report.failure set,
// when there is no image.
juce::Image decodeJpegToCover(const void* data, size_t size, int side, juce::int64 maxClaimedPixels,
                              juce::int64 maxScanPixels, ImageDecodeReport& report);

// Decodes JPEG bytes straight into a new image of ours, with the checks and
// the report of SafeJpegImageFormat: the photo loader's path, which skips the
// framework image and its conversion (libjpeg-turbo writes the alpha, red,
// green, blue rows itself). `properties`, when given, receives the segments
// the writer keeps. Null with report.failure set when there is no image.
SxRef<SxImageRgbaBytes> decodeJpegToImage(const void* data, size_t size, ImageDecodeReport& report,
                                          juce::NamedValueSet* properties);
