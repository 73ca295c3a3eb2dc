#pragma once

#include "imaging/PixelBox.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;

namespace juce
{
class Image;
} // namespace juce

// The images' way into the framework's images; the way back is each image
// class's constructor from a framework image.

// A framework image over a premultiplied copy: drawing on it leaves the image
// alone. An invalid image when there is no memory for the copy.
juce::Image toJuceImage(const SxImageRgbaBytes& image);
// A new ARGB framework image of opaque grey pixels.
juce::Image toJuceImage(const SxImageAlphaByte& image);
// Converts the image's own pixels to the framework's premultiplied order and
// wraps them without copying. Afterwards the image's pixels are no longer
// alpha, red, green, blue; it must outlive the framework image.
juce::Image toJuceImageInPlace(SxImageRgbaBytes& image);
// Writes the box of the image into an ARGB framework image at the same
// coordinates, clipped to both; other formats are left alone.
void copyToJuceImage(SxImageRgbaBytes& image, juce::Image& target, const PixelBox& box, bool notify);
// Reads the box of an ARGB framework image into the image at the same
// coordinates, clipped to both.
void copyFromJuceImage(SxImageRgbaBytes& image, const juce::Image& source, const PixelBox& box);
