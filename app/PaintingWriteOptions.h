#pragma once

#include "imaging/ImageFileWriter.h"
#include "imaging/ImageResolution.h"

#include <juce_core/juce_core.h>

// How a painting of a photo is written: the photo's resolution and colour
// profile, and for JPEG its header segments fitted to the painting of width x
// height, in the form the program saves paintings in. The photo's properties
// are those its decoding gave (see app/PhotoDecoding.h).
ImageWriteOptions paintingWriteOptions(const juce::NamedValueSet& photoMetadata, const ImageResolution& resolution,
                                       ImageFileType type, int width, int height);
