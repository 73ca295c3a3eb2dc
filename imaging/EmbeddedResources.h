#pragma once

#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Files compiled into the program as byte arrays (interface images, built-in
// presets, the application icon) and their lookups by name. The bytes are the
// files as they were (PNG, JPEG, XML text). Names are compared ignoring ASCII
// letter case. The tables are read-only once installed and may be read from
// any thread.

// Three parallel tables: names (file names without extension), data, sizes.
struct EmbeddedResourceTable
{
    int32_t count = 0;
    const char* const* names = nullptr;
    const uint8_t* const* data = nullptr;
    const int32_t* sizes = nullptr;
};

// The interface images. The program's artwork library installs its table at
// start-up (before the registry is built); until then the table is empty.
void installEmbeddedImageTable(const EmbeddedResourceTable* table);
const EmbeddedResourceTable& getEmbeddedImageTable();

// The names, sizes and data of the interface images as framework lists,
// filled at start-up in table order and only read afterwards.
struct EmbeddedResourceRegistry
{
    juce::StringArray names;
    std::vector<int32_t> sizes;
    std::vector<const uint8_t*> data;
};

// The registry, created empty on first use (thread-safe).
EmbeddedResourceRegistry& getEmbeddedResourceRegistry();

// Appends every interface image, in table order, to the registry's lists.
void buildEmbeddedImageNameList();

// The first interface image whose name equals the given one ignoring case;
// false with null and 0 when there is none.
bool findEmbeddedImage(const char* name, const uint8_t*& data, int32_t& size);
SxRef<SxImageRgbaBytes> loadEmbeddedImage(const char* name);
SxRef<SxImageAlphaByte> loadEmbeddedAlphaImage(const char* name);

// The built-in presets of the two painting effects: pairs of a thumbnail
// "<name>.jpg" and a preset "<name>.pre", sorted by preset name. The effects
// install their tables; until then they are empty.
enum class BuiltInPresetEffect
{
    zovuviru,
    gardenZovuviru,
};
void installBuiltInPresetTable(BuiltInPresetEffect effect, const EmbeddedResourceTable* table);
const EmbeddedResourceTable& getBuiltInPresetTable(BuiltInPresetEffect effect);

bool findBuiltInPresetResource(const EmbeddedResourceTable& table, const char* fileName, const uint8_t*& data,
                               int32_t& size);
SxRef<SxImageRgbaBytes> loadBuiltInPresetImage(const EmbeddedResourceTable& table, const char* fileName);
SxRef<SxImageAlphaByte> loadBuiltInPresetAlphaImage(const EmbeddedResourceTable& table, const char* fileName);

// Further files found by exact name ("icon_png", the application icon).
struct NamedResource
{
    const char* name;
    const uint8_t* data;
    int32_t size;
};
void installNamedResources(const NamedResource* resources, int32_t count);

// The resource whose name has the same 31-multiplier hash as the given one;
// null and 0 for a null, empty or unknown name.
const uint8_t* getNamedResource(const char* name, int32_t& size);

// The name hash of getNamedResource: h = h * 31 + c over the signed bytes.
int32_t namedResourceHash(const char* name);
