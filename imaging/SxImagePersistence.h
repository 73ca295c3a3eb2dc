#pragma once

#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// The colour image's stream chunk, temporary files and spill files. The
// property-set forms are the image classes' own saveToPropertySet and
// loadFromPropertySet.

// Writes the tagged "IMAG" chunk: the tag, a byte count and a zlib stream of
// the flag, width, height and pixels.
void writeToStream(const SxImageRgbaBytes& image, juce::OutputStream& stream);
// Reads the chunk writeToStream writes (or an untagged zlib stream of the
// same layout); null when it fails.
SxRef<SxImageRgbaBytes> readSxImageFromStream(juce::InputStream& stream);

// Writes the pixels to the image's spill file (its id and ".tmp" in the
// temporary folder) and frees them afterwards when asked.
bool spillToDisk(SxImageRgbaBytes& image, bool force, bool freeAfter);
void freeSpilledPixels(SxImageRgbaBytes& image);
bool reloadFromDisk(SxImageRgbaBytes& image, bool deleteAfter);
// A temporary file of the given plain name in the temporary folder.
bool writeTempFile(const SxImageRgbaBytes& image, const juce::String& name);
bool readTempFile(SxImageRgbaBytes& image, const juce::String& name, bool deleteAfter);

// The folder of temporary and spill files: the application's folder under
// the user's application-data folder.
juce::File getTemporaryFolder();
