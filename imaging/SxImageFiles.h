#pragma once

#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

class SxImageRgbaBytes;
class SxImageAlphaByte;
namespace TiffHandles
{
struct Image;
}
struct EmbeddedResourceRegistry;

// Turning an image source into a new image: a file on disk (TIFF through
// libtiff, everything else through the image formats, JPEG photos turned
// upright by their Exif orientation), an open-file dialog, a name among the
// images compiled into the program, or encoded bytes. Each returns a new
// image, or null.

// When it gives null and failureReason is given, the reason is a sentence the
// caller can show ("... is a folder", "The image is ... too large", "The JPEG
// file is damaged (...)"). An image from a file with damage the decoder got
// past comes with a sentence in warning, which the caller shows. When
// properties is given it receives the decoded file's properties (resolution,
// kept JPEG segments; see ImageCodecProperties.h), with a kept Exif
// orientation marked upright when the pixels were turned by it.
SxRef<SxImageRgbaBytes> loadSxImageFromFile(const juce::File& file, juce::String* failureReason = nullptr,
                                            juce::String* warning = nullptr, juce::NamedValueSet* properties = nullptr);

// A TIFF or BigTIFF file through libtiff, whatever its name: the image a
// viewer shows, or the next that can be read when it cannot be (see
// TiffHandles::paintedImageCandidates); RGB(A), grey with alpha and CIELab
// at 8 or 16 bits, and RGB(A) and grey in half floats, by scanlines or tiles,
// other layouts through the RGBA reader; colours straight. A layout that
// cannot be read is named in the reason. An image with a side shorter than
// smallestSide gives way as one that cannot be read, and is read only from a
// file with no larger image: then the first of those that can be read is
// given, for the caller to refuse by its size. A file whose larger images
// all fail is refused for the first one's reason. When painted is given it
// receives the image read, for what else is read of it.
SxRef<SxImageRgbaBytes> loadSxImageFromTiffFile(const juce::File& file, juce::String* failureReason = nullptr,
                                                TiffHandles::Image* painted = nullptr, int smallestSide = 1);

// The open-file dialog for photos; the chosen path, or empty when cancelled.
// The dialogs are widgets, a layer above: the program installs the dialog at
// start-up; with none installed nothing is chosen.
juce::String chooseImageFile();
void installImageFileDialog(std::function<juce::String()> dialog);
SxRef<SxImageRgbaBytes> chooseAndLoadSxImage();

// An embedded interface image, then a named resource, then the file at the path.
SxRef<SxImageRgbaBytes> loadSxImageByName(const juce::String& name);
SxRef<SxImageAlphaByte> loadSxAlphaImageByName(const juce::String& name);

// Decodes the stream when one is given, else the bytes (more than 4 needed).
SxRef<SxImageRgbaBytes> loadSxImageFromMemory(const void* data, size_t byteCount, juce::InputStream* stream);
// The same, as grey: (red + green + blue) / 3.
SxRef<SxImageAlphaByte> loadSxAlphaImageFromMemory(const void* data, size_t byteCount, juce::InputStream* stream);

// The first registry entry whose name equals the given one ignoring case,
// decoded; null when missing, empty or undecodable.
SxRef<SxImageRgbaBytes> findEmbeddedColourImage(const EmbeddedResourceRegistry& registry, const juce::String& name);
SxRef<SxImageAlphaByte> findEmbeddedAlphaImage(const EmbeddedResourceRegistry& registry, const juce::String& name);
