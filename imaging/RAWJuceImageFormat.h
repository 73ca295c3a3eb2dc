#pragma once

#include "imaging/ImageDecodeReport.h"

#include <juce_graphics/juce_graphics.h>

namespace juce
{
// The raw "JRA" image file: the magic 'J' 'R' 'A', width, height and an alpha
// flag as little-endian int32 values, then the framework image's rows as they
// lie in memory (B, G, R, A premultiplied, or B, G, R), each row padded to a
// multiple of four bytes. The disk image cache keeps its images in it.
class RAWJuceImageFormat : public ImageFileFormat, public ReportingImageDecoder
{
public:
    RAWJuceImageFormat() = default;
    ~RAWJuceImageFormat() override = default;

    String getFormatName() override;
    bool canUnderstand(InputStream& input) override;
    bool usesFileExtension(const File& possibleFile) override;
    // Every row must be in the file, which is checked against the claimed
    // size before the image is allocated.
    Image decodeImage(InputStream& input) override;
    Image decodeReporting(InputStream& input, ImageDecodeReport& report) override;
    bool writeImageToStream(const Image& sourceImage, OutputStream& destStream) override;

    // Bytes of one stored row: the framework's line stride for its software
    // images with the given bytes per pixel.
    static int rowStride(int bytesPerPixel, int width);
};
} // namespace juce

// PNG, JPEG and GIF (with decoders that survive damaged files), then JRA,
// closed by a null entry; built once. The
// framework's own search cannot be extended, so the program's loading walks
// this list itself.
juce::ImageFileFormat* const* defaultImageFormatList();

// The first format of the default list that understands the stream (its
// position is restored after each test), or null.
juce::ImageFileFormat* findImageFormatForStream(juce::InputStream& input);

// The first format of the default list that claims the file's extension.
juce::ImageFileFormat* findImageFormatForFileExtension(const juce::File& file);

// Decodes a stream, or a file by its content, through the default list; a
// null image when no format understands it or decoding fails, with the
// reason (or a warning about a recovered image) in the report when given.
// This is the one way outside image bytes are decoded: the framework's own
// decoders crash or misbehave on damaged files.
juce::Image loadImageWithDefaultFormats(juce::InputStream& input, ImageDecodeReport* report = nullptr);
juce::Image loadImageWithDefaultFormats(const juce::File& file, ImageDecodeReport* report = nullptr);
