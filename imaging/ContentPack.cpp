#include "imaging/ContentPack.h"

#include "imaging/RAWJuceImageFormat.h"

#include "imaging/BuildSettings.h"
#include "imaging/SxColorImageCache.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"
#include "platform/ApplicationIdentity.h"
#include "platform/ProblemLog.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <mutex>
#include <utility>

std::vector<TextureCatalogueEntry> textureCatalogue;
int32_t contentPackVersion = 0;

namespace
{
struct PackLocation
{
    std::mutex lock;
    juce::File folder;            // empty: the executable's folder
    juce::String reportedProblem; // the last problem written to the log
};

PackLocation& packLocation()
{
    static PackLocation location;
    return location;
}

// Writes a problem with the pack to the log once, however many lookups meet it.
void reportProblem(const juce::File& file, const juce::String& problem)
{
    auto& location = packLocation();
    const juce::String text = file.getFullPathName() + ": " + problem;
    {
        std::lock_guard<std::mutex> guard(location.lock);
        if (location.reportedProblem == text)
            return;
        location.reportedProblem = text;
    }
    logProblem("Content pack", text);
}

// The 8-byte fields hold 64-bit integers of which the low 32 bits count, as a
// signed value; fewer than 8 bytes read as 0.
int32_t readLow32(juce::InputStream& in)
{
    uint8_t bytes[8] = {};
    if (in.read(bytes, 8) != 8)
        return 0;
    return int32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                   (uint32_t(bytes[3]) << 24));
}

bool nameMatches(const std::string& stored, const juce::String& requested)
{
    const juce::String storedText = juce::String::fromUTF8(stored.c_str());
    return requested == storedText || requested == reduceContentPackEntryName(storedText);
}

const TextureCatalogueEntry* findPack(const juce::String& pack)
{
    for (const auto& entry : textureCatalogue)
        if (entry.packName == pack)
            return &entry;
    return nullptr;
}

// Guards the catalogue and the pack version: the brushes and canvases are
// read on a start-up thread while the window's own lookups go on.
std::mutex& catalogueLock()
{
    static std::mutex lock;
    return lock;
}

void loadCatalogueLocked();

// Call with catalogueLock held.
void loadCatalogueWhenEmpty()
{
    if (textureCatalogue.empty())
        loadCatalogueLocked();
}

// The two process-wide caches of the cached loaders. They live until the
// process ends (never destroyed, so no timer is touched at exit); a lock
// keeps lookups from two threads apart.
template <typename Cache> struct LockedCache
{
    std::mutex lock;
    Cache cache;
};

template <typename Cache> LockedCache<Cache>& processCache()
{
    static auto* cache = new LockedCache<Cache>();
    return *cache;
}

// The handle the process-wide Cache keeps under pack + name, loaded and added
// on first use; a failed load is not kept and gives a shared null handle.
template <typename Cache, typename Image>
const SxRef<Image>& loadCached(juce::String pack, juce::String name, SxRef<Image> (*load)(juce::String, juce::String))
{
    static const SxRef<Image> none;
    auto& cached = processCache<Cache>();
    const juce::String key = pack + name;
    std::lock_guard<std::mutex> guard(cached.lock);
    if (const SxRef<Image>* held = cached.cache.findHeld(key))
        return *held;
    SxRef<Image> image = load(pack, name);
    if (!image)
        return none;
    cached.cache.add(image.detach(), key);
    return *cached.cache.findHeld(key);
}
} // namespace

void setContentPackFolder(const juce::File& folder)
{
    {
        auto& location = packLocation();
        std::lock_guard<std::mutex> guard(location.lock);
        location.folder = folder;
        location.reportedProblem.clear();
    }
    resetTextureCatalogue();
}

juce::File getContentPackFolder()
{
    auto& location = packLocation();
    std::lock_guard<std::mutex> guard(location.lock);
    if (location.folder != juce::File())
        return location.folder;
    return UserFolders::programFolder();
}

juce::File getContentPackFile()
{
    return getContentPackFolder().getChildFile(ApplicationIdentity::current().getDataFolderName() + ".bin");
}

void resetTextureCatalogue()
{
    const std::lock_guard<std::mutex> guard(catalogueLock());
    textureCatalogue.clear();
    contentPackVersion = 0;
}

uint8_t contentPackScrambleByte()
{
    return uint8_t(ZOV_PACK_SCRAMBLE_BYTE_VALUE);
}

juce::String reduceContentPackEntryName(const juce::String& storedName)
{
    const juce::String tail = storedName.substring(storedName.lastIndexOfChar('\\') + 1);
    const int dot = tail.lastIndexOfChar('.');
    return dot >= 0 ? tail.substring(0, dot) : tail;
}

void loadTextureCatalogue()
{
    const std::lock_guard<std::mutex> guard(catalogueLock());
    loadCatalogueLocked();
}

namespace
{
void loadCatalogueLocked()
{
    const juce::File file = getContentPackFile();
    juce::FileInputStream in(file);
    if (!in.openedOk())
    {
        reportProblem(file, "missing or unreadable; brushes, canvases and finishes are unavailable");
        return;
    }
    const int64_t fileSize = in.getTotalLength();
    const int32_t indexOffset = readLow32(in);
    // The index must lie after the offset field and leave room for its length.
    if (indexOffset < 8 || int64_t(indexOffset) + 8 > fileSize || !in.setPosition(indexOffset))
    {
        reportProblem(file, "broken: the index offset " + juce::String(indexOffset) + " lies outside the file");
        return;
    }
    const int32_t indexLength = readLow32(in);
    const int64_t available = fileSize - in.getPosition();
    int64_t toRead = indexLength < 0 ? available : int64_t(indexLength);
    if (toRead > available)
    {
        reportProblem(file, "broken: the index runs past the end of the file");
        toRead = available;
    }
    juce::MemoryBlock indexBytes;
    in.readIntoMemoryBlock(indexBytes, toRead);

    SxPropertySet index;
    juce::MemoryInputStream indexStream(indexBytes, false);
    index.readFromStream(indexStream);
    const auto& pairs = index.getAllProperties();

    textureCatalogue.clear();
    contentPackVersion = 0;
    for (int i = 0; i < pairs.size(); ++i)
    {
        TextureCatalogueEntry entry;
        entry.packName = pairs.getAllKeys()[i];
        const juce::String value = pairs.getAllValues()[i];
        if (entry.packName == "binaryFileVersion")
            contentPackVersion = value.getIntValue();
        auto xml = parsePlistText(value);
        // A property list the bounded reader refuses (text the framework's
        // parser could hang on) leaves its pack without entries, as a pack
        // whose images do not decode.
        if (xml == nullptr && value.trimStart().startsWithChar('<'))
            reportProblem(file, "broken: the index of pack " + entry.packName + " cannot be read");
        if (xml != nullptr)
        {
            SxPropertySet pack;
            restoreFromPlistXml(pack, *xml);
            // Each image has its own entries in the list, so a count beyond
            // them names no images: a damaged count of two billion would only
            // fill the catalogue with empty names for minutes.
            const int32_t count =
                std::clamp(pack.getIntValue("Count", 0), 0, pack.getAllProperties().size());
            for (int32_t j = 0; j < count; ++j)
            {
                const juce::String n(j);
                entry.imageNames.push_back(pack.getValue("Name" + n, {}).toStdString());
                entry.imageLocations.push_back(pack.getIntValue("Location" + n, 0));
                entry.imageSizes.push_back(pack.getIntValue("Size" + n, 0));
            }
            entry.imageCount = count;
        }
        else if (value.isNotEmpty())
            entry.optionText = value;
        textureCatalogue.push_back(std::move(entry));
    }
    if (textureCatalogue.empty())
        reportProblem(file, "broken: its index is empty");
}
} // namespace

bool findContentPackEntry(juce::String pack, juce::String name, std::unique_ptr<uint8_t[]>& data, int32_t& size)
{
    // The entry's place is looked up under the lock; the file is read outside it.
    int32_t location = 0, length = 0, version = 0;
    bool found = false;
    {
        const std::lock_guard<std::mutex> guard(catalogueLock());
        loadCatalogueWhenEmpty();
        version = contentPackVersion;
        for (const auto& entry : textureCatalogue)
        {
            if (entry.packName != pack)
                continue;
            for (size_t j = 0; j < entry.imageNames.size() && !found; ++j)
                if (nameMatches(entry.imageNames[j], name))
                {
                    location = entry.imageLocations[j];
                    length = entry.imageSizes[j];
                    found = true;
                }
            if (found)
                break;
        }
    }
    if (!found)
        return false;
    const juce::File file = getContentPackFile();
    juce::FileInputStream in(file);
    // An entry that does not lie wholly inside the file is not found:
    // reading past the end would hand garbage to the decoders.
    if (!in.openedOk() || location < 0 || length < 0 || int64_t(location) + int64_t(length) > in.getTotalLength() ||
        !in.setPosition(location))
    {
        reportProblem(file, "broken: entry " + name + " of " + pack + " lies outside the file");
        return false;
    }
    auto bytes = std::make_unique<uint8_t[]>(size_t(length) + 1);
    if (in.read(bytes.get(), length) != length)
    {
        reportProblem(file, "broken: entry " + name + " of " + pack + " cannot be read");
        return false;
    }
    if (version > 0)
        xorBytes(contentPackScrambleByte(), bytes.get(), size_t(length));
    data = std::move(bytes);
    size = length;
    return true;
}

int32_t getContentPackImageCount(juce::String pack)
{
    const std::lock_guard<std::mutex> guard(catalogueLock());
    loadCatalogueWhenEmpty();
    const auto* entry = findPack(pack);
    return entry != nullptr ? entry->imageCount : 0;
}

juce::StringArray getContentPackImageNames(juce::String pack, bool asStored)
{
    const std::lock_guard<std::mutex> guard(catalogueLock());
    loadCatalogueWhenEmpty();
    juce::StringArray names;
    if (const auto* entry = findPack(pack))
        for (const auto& stored : entry->imageNames)
        {
            const juce::String text = juce::String::fromUTF8(stored.c_str());
            names.add(asStored ? text : reduceContentPackEntryName(text));
        }
    return names;
}

juce::Image loadContentPackImage(juce::String pack, juce::String name)
{
    std::unique_ptr<uint8_t[]> data;
    int32_t size = 0;
    if (!findContentPackEntry(pack, name, data, size) || size <= 4)
        return {};
    // Entries are outside bytes like any file: decoded by the safe formats.
    juce::MemoryInputStream input(data.get(), size_t(size), false);
    return loadImageWithDefaultFormats(input);
}

SxRef<SxImageRgbaBytes> loadContentPackColourImage(juce::String pack, juce::String name)
{
    const juce::Image image = loadContentPackImage(pack, name);
    if (!image.isValid())
        return nullptr;
    // Without memory for the pixels there is no image: one without them
    // would be cached for the process and drawn from.
    auto colour = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image));
    return colour->pixels != nullptr ? colour : nullptr;
}

SxRef<SxImageAlphaByte> loadContentPackAlphaImage(juce::String pack, juce::String name)
{
    SxRef<SxImageRgbaBytes> colour = loadContentPackColourImage(pack, name);
    if (colour.get() == nullptr)
        return nullptr;
    auto alpha = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(colour->width, colour->height));
    if (alpha->pixels == nullptr)
        return nullptr;
    alpha->setGreyFrom(*colour);
    return alpha;
}

const SxRef<SxImageRgbaBytes>& loadCachedContentPackColourImage(juce::String pack, juce::String name)
{
    return loadCached<SxColorImageCache>(pack, name, &loadContentPackColourImage);
}

const SxRef<SxImageAlphaByte>& loadCachedContentPackAlphaImage(juce::String pack, juce::String name)
{
    return loadCached<SxGrayImageCache>(pack, name, &loadContentPackAlphaImage);
}

void loadContentPackData(juce::String pack, juce::String name, juce::MemoryBlock& block)
{
    std::unique_ptr<uint8_t[]> data;
    int32_t size = 0;
    if (findContentPackEntry(pack, name, data, size))
        block.append(data.get(), size_t(size));
}

juce::String getContentPackOptionData(juce::String pack, juce::String key)
{
    const std::lock_guard<std::mutex> guard(catalogueLock());
    loadCatalogueWhenEmpty();
    const juce::String optionPack = pack + "_optionData";
    for (const auto& entry : textureCatalogue)
    {
        if (entry.packName != optionPack)
            continue;
        juce::StringArray tokens;
        tokens.addTokens(entry.optionText, " \n\r\t", "\"");
        tokens.removeEmptyStrings(false);
        const int at = tokens.indexOf(key);
        if (at >= 0)
            return at + 1 < tokens.size() ? tokens[at + 1] : juce::String();
    }
    return {};
}

void xorBytes(uint8_t byte, uint8_t* buffer, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        buffer[i] ^= byte;
}
