/*
 * Keeps pointers to tables of compiled-in files and finds entries in them by name. Install
 * functions store a table's address; the lookups scan that table from the start, and the loaders
 * hand the bytes found to an image decoder. Tables that were not installed read as one shared
 * empty table, so lookups simply find nothing. Named resources use a separate array, matched by
 * hash instead of by text.
 */
#include "imaging/EmbeddedResources.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include <atomic>

namespace
{
const EmbeddedResourceTable emptyTable;

// Only the address is kept, so an installed table must outlive every lookup. The atomic store also
// makes the table's earlier writes visible to a thread that loads the new pointer.
std::atomic<const EmbeddedResourceTable*> imageTable{nullptr};
// Indexed by the numeric value of BuiltInPresetEffect, so a new enumerator needs another slot
// here.
std::atomic<const EmbeddedResourceTable*> presetTables[2] = {nullptr, nullptr};

const NamedResource* namedResources = nullptr;
int32_t namedResourceCount = 0;

// Folds only A to Z, so 'Q' (81) becomes 113 and equals 'q', while bytes of 128 and above must
// match exactly. A shorter name fails at its terminating zero.
bool equalsIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char x = static_cast<unsigned char>(*a);
        const unsigned char y = static_cast<unsigned char>(*b);
        const unsigned char lx = (x >= 'A' && x <= 'Z') ? static_cast<unsigned char>(x + 32) : x;
        const unsigned char ly = (y >= 'A' && y <= 'Z') ? static_cast<unsigned char>(y + 32) : y;
        if (lx != ly)
            return false;
        if (x == 0)
            return true;
    }
}

// Clears both outputs before searching, so a failed lookup leaves no stale values. With duplicate
// names the lowest index wins.
bool findInTable(const EmbeddedResourceTable& table, const char* name, const uint8_t*& data, int32_t& size)
{
    data = nullptr;
    size = 0;
    if (name == nullptr)
        return false;
    for (int32_t i = 0; i < table.count; ++i)
    {
        if (equalsIgnoringAsciiCase(table.names[i], name))
        {
            data = table.data[i];
            size = table.sizes[i];
            return true;
        }
    }
    return false;
}

template <typename Decode>
auto decodeFromTable(const EmbeddedResourceTable& table, const char* name, Decode decode)
    -> decltype(decode(nullptr, size_t(0), nullptr))
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // The size is tested while still signed: a negative one cast to size_t would become a huge
    // length.
    if (!findInTable(table, name, data, size) || size <= 0 || data == nullptr)
        return nullptr;
    return decode(data, size_t(size), nullptr);
}
} // namespace

void installEmbeddedImageTable(const EmbeddedResourceTable* table)
{
    imageTable = table;
}

const EmbeddedResourceTable& getEmbeddedImageTable()
{
    const EmbeddedResourceTable* table = imageTable.load();
    return table != nullptr ? *table : emptyTable;
}

EmbeddedResourceRegistry& getEmbeddedResourceRegistry()
{
    static EmbeddedResourceRegistry registry;
    return registry;
}

// Appends without clearing, so a second call would list every image twice. The image table must be
// installed first.
void buildEmbeddedImageNameList()
{
    const EmbeddedResourceTable& table = getEmbeddedImageTable();
    EmbeddedResourceRegistry& registry = getEmbeddedResourceRegistry();
    for (int32_t i = 0; i < table.count; ++i)
    {
        registry.names.add(juce::String::fromUTF8(table.names[i]));
        registry.sizes.push_back(table.sizes[i]);
        registry.data.push_back(table.data[i]);
    }
}

bool findEmbeddedImage(const char* name, const uint8_t*& data, int32_t& size)
{
    return findInTable(getEmbeddedImageTable(), name, data, size);
}

SxRef<SxImageRgbaBytes> loadEmbeddedImage(const char* name)
{
    return decodeFromTable(getEmbeddedImageTable(), name, loadSxImageFromMemory);
}

SxRef<SxImageAlphaByte> loadEmbeddedAlphaImage(const char* name)
{
    return decodeFromTable(getEmbeddedImageTable(), name, loadSxAlphaImageFromMemory);
}

void installBuiltInPresetTable(BuiltInPresetEffect effect, const EmbeddedResourceTable* table)
{
    presetTables[static_cast<int>(effect)] = table;
}

const EmbeddedResourceTable& getBuiltInPresetTable(BuiltInPresetEffect effect)
{
    const EmbeddedResourceTable* table = presetTables[static_cast<int>(effect)].load();
    return table != nullptr ? *table : emptyTable;
}

bool findBuiltInPresetResource(const EmbeddedResourceTable& table, const char* fileName, const uint8_t*& data,
                               int32_t& size)
{
    return findInTable(table, fileName, data, size);
}

SxRef<SxImageRgbaBytes> loadBuiltInPresetImage(const EmbeddedResourceTable& table, const char* fileName)
{
    return decodeFromTable(table, fileName, loadSxImageFromMemory);
}

SxRef<SxImageAlphaByte> loadBuiltInPresetAlphaImage(const EmbeddedResourceTable& table, const char* fileName)
{
    return decodeFromTable(table, fileName, loadSxAlphaImageFromMemory);
}

void installNamedResources(const NamedResource* resources, int32_t count)
{
    namedResources = resources;
    // A null array forces the count to zero, which keeps the lookup loop from dereferencing it.
    namedResourceCount = resources != nullptr ? count : 0;
}

// Case matters here: "ab" gives 97 * 31 + 98 = 3105, "Ab" 2113. Unsigned arithmetic lets long
// names wrap without signed overflow.
int32_t namedResourceHash(const char* name)
{
    uint32_t h = 0;
    for (const char* c = name; *c != 0; ++c)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
    return static_cast<int32_t>(h);
}

// Compares hashes alone, so among entries with equal hashes the first is returned.
const uint8_t* getNamedResource(const char* name, int32_t& size)
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;
    const int32_t hash = namedResourceHash(name);
    for (int32_t i = 0; i < namedResourceCount; ++i)
    {
        if (namedResourceHash(namedResources[i].name) == hash)
        {
            size = namedResources[i].size;
            return namedResources[i].data;
        }
    }
    return nullptr;
}
