#pragma once

#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// The content pack: brush images, atlas descriptions, canvases and finishing
// textures are not compiled in; they come from one file beside the executable,
// named after the data folder ("<data folder name>.bin"). Its layout, all
// integers little-endian:
//
//   0             8 bytes   offset of the index (low 32 bits used, signed)
//   ...                     entry data, at the offsets the index records
//   index offset  8 bytes   index length
//   + 8           length    the index: a binary pair stream of property sets
//
// Each index pair is either "binaryFileVersion" (above 0: every entry is
// XORed with the build's scramble byte), a pack name whose value is the XML
// property list of its entries ("Count", "Name<j>", "Location<j>",
// "Size<j>"), or plain option text (for example "<pack>_optionData").
//
// The first lookup of any kind loads the index into the process-wide
// catalogue; later lookups search it and read the entry from the file anew.
// Offsets and sizes from the file are checked against the file's length: an
// entry that does not lie inside the file is not found. A missing or broken
// pack is reported once in the log, naming the file looked for.

struct TextureCatalogueEntry
{
    int32_t imageCount = 0;              // entries of the pack; 0 for a pair that is not a property list
    juce::String packName;               // the index key
    std::vector<std::string> imageNames; // stored entry names (UTF-8), in pack order
    std::vector<int32_t> imageSizes;     // "Size<j>"
    std::vector<int32_t> imageLocations; // "Location<j>"
    juce::String optionText;             // the raw value when it is not a property list
};

// Process-wide state, written only by loadTextureCatalogue and
// resetTextureCatalogue. The lookups below take a lock around it, so threads
// may look up at once, also before the first load; reading these two directly
// is for a single thread (tests).
extern std::vector<TextureCatalogueEntry> textureCatalogue;
extern int32_t contentPackVersion;

// The folder the pack file is looked for in: the running executable's folder
// unless another one was set. Setting a folder (an empty File returns to the
// executable's folder) forgets the loaded catalogue, so the next lookup reads
// the pack found there.
void setContentPackFolder(const juce::File& folder);
juce::File getContentPackFolder();
// The pack file: the folder above and the data-folder name with ".bin".
juce::File getContentPackFile();
// Forgets the loaded catalogue; the next lookup loads it again.
void resetTextureCatalogue();

// The build's one-byte scramble constant of pack files of a version above 0.
uint8_t contentPackScrambleByte();

// A stored entry name reduced to the part after its last backslash and
// before its last dot.
juce::String reduceContentPackEntryName(const juce::String& storedName);

void loadTextureCatalogue();

// On success a new byte array and its size; on failure the outputs are left
// as they were.
bool findContentPackEntry(juce::String pack, juce::String name, std::unique_ptr<uint8_t[]>& data, int32_t& size);

int32_t getContentPackImageCount(juce::String pack);
juce::StringArray getContentPackImageNames(juce::String pack, bool asStored);

// The entry decoded by the framework's image formats; a null image when it is
// missing or does not decode.
juce::Image loadContentPackImage(juce::String pack, juce::String name);
// New images, or null.
SxRef<SxImageRgbaBytes> loadContentPackColourImage(juce::String pack, juce::String name);
SxRef<SxImageAlphaByte> loadContentPackAlphaImage(juce::String pack, juce::String name);
// Images kept by one process-wide cache each (key: pack name followed by the
// entry name), lent as the cache's own handle, which stays valid for the
// process; a null handle when there is no such image. Copying the handle
// retains the image.
const SxRef<SxImageRgbaBytes>& loadCachedContentPackColourImage(juce::String pack, juce::String name);
const SxRef<SxImageAlphaByte>& loadCachedContentPackAlphaImage(juce::String pack, juce::String name);

// Appends the entry's bytes to the block (which is not cleared first).
void loadContentPackData(juce::String pack, juce::String name, juce::MemoryBlock& block);

// The token after `key` in the option text of "<pack>_optionData"; tokens are
// split at white space, a double-quoted run staying one token with its quotes.
juce::String getContentPackOptionData(juce::String pack, juce::String key);

// XORs every byte of the buffer with the byte, in place.
void xorBytes(uint8_t byte, uint8_t* buffer, size_t length);
