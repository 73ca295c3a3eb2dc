#pragma once

#include "imaging/ImageResolution.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

// A photo file decoded into a new image, upright, with what the saved painting
// carries over from it: the resolution, the JPEG header segments and the
// colour profile. The decoder follows the file's content, not its name.
struct DecodedPhoto
{
    SxRef<SxImageRgbaBytes> image; // null when the file could not be decoded
    juce::String failureReason;
    // As the file states it; nothing where it states none.
    ImageResolution resolution;
    // The decoded image's properties: "resX"/"resY"/"resUnit", and for JPEG photos
    // "jpegSegments" (the header segments, see imaging/ImageCodecProperties.h),
    // and for PNG and TIFF photos "iccProfile" (see imaging/IccProfile.h).
    juce::NamedValueSet metadata;
};

DecodedPhoto decodePhotoFile(const juce::File& file);
