/*
 * Keeps decoded images in memory under keys, and for one cache also on disk, so that repeated
 * requests need no new decode. KeyedImageStore does the memory part: its timer runs from the first
 * entry until an expiry pass leaves it empty, and its lock guards the entries. ImageCache wraps
 * one such store, and ImageCacheFile wraps another that is backed by a folder: a lookup tries
 * memory, then the file, and puts what it decodes back in memory. The
 * loadImageThroughFrameworkCache functions use JUCE's own cache instead and fill it with images
 * from loadImageWithDefaultFormats.
 */
#include "imaging/ImageCacheFile.h"

#include "imaging/RAWJuceImageFormat.h"
#include "platform/UserFolders.h"

KeyedImageStore::KeyedImageStore(juce::uint32 expiryMilliseconds) : expiryTime(expiryMilliseconds)
{
}

KeyedImageStore::~KeyedImageStore()
{
    // Stopped while the entries and the lock still exist, as the callback uses both.
    stopTimer();
}

juce::Image KeyedImageStore::find(const juce::String& key)
{
    if (key.isEmpty())
        return {};
    const juce::ScopedLock guard(lock);
    // Searching from the back finds the newest entry; an older one with the same key stays until
    // it expires. The returned image shares the entry's pixels, and that extra reference is what
    // expire takes as use.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->key == key)
            return entry->image;
    return {};
}

void KeyedImageStore::add(const juce::Image& image, const juce::String& key)
{
    if (!image.isValid())
        return;
    const juce::ScopedLock guard(lock);
    if (!isTimerRunning())
        startTimer(2000);
    // The time of adding counts as the first use, so an image that is released at once still gets
    // its full expiry time.
    entries.push_back(Entry{image, 0, juce::Time::getApproximateMillisecondCounter(), key});
}

void KeyedImageStore::setExpiryTime(juce::uint32 milliseconds)
{
    const juce::ScopedLock guard(lock);
    // Applies to entries already stored as well, from the next pass on.
    expiryTime = milliseconds;
}

void KeyedImageStore::releaseUnused()
{
    const juce::ScopedLock guard(lock);
    // A count of 1 is the store's own reference. The timer is left running; the next pass stops it
    // if nothing remains.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.image.getReferenceCount() <= 1; }),
        entries.end());
}

void KeyedImageStore::expire(juce::uint32 now)
{
    const juce::ScopedLock guard(lock);
    // Going backwards, an erase moves only entries that were already visited.
    for (size_t i = entries.size(); i-- > 0;)
    {
        Entry& entry = entries[i];
        // Use is noticed at passes, not when it ends. With an expiry of 5000 and a last use seen
        // at 10000, passes at 12000 and 14000 keep the entry and one at 16000 drops it. An entry
        // also goes when the counter has moved back by more than 1000 ms.
        if (entry.image.getReferenceCount() > 1)
            entry.lastUseTime = now;
        else if (now > entry.lastUseTime + expiryTime || now < entry.lastUseTime - 1000)
            entries.erase(entries.begin() + long(i));
    }
    if (entries.empty())
        stopTimer();
}

int KeyedImageStore::size()
{
    const juce::ScopedLock guard(lock);
    return int(entries.size());
}

void KeyedImageStore::timerCallback()
{
    expire(juce::Time::getApproximateMillisecondCounter());
}

// ---- The string-keyed image cache ------------------------------------------------

namespace
{
// JUCE deletes DeletedAtShutdown objects when it shuts down, so the pointer below is not an owner.
class StringKeyedCache : public KeyedImageStore, private juce::DeletedAtShutdown
{
public:
    StringKeyedCache() : KeyedImageStore(5000) {}
};
StringKeyedCache* stringKeyedCache = nullptr;
} // namespace

KeyedImageStore& ImageCache::store()
{
    // Created by the first use, which must come from one thread (the
    // image-list widgets use it on the message thread).
    if (stringKeyedCache == nullptr)
        stringKeyedCache = new StringKeyedCache();
    return *stringKeyedCache;
}

juce::Image ImageCache::getFromKey(const juce::String& key)
{
    // Answered before store(), so that an empty key does not create the cache.
    if (key.isEmpty())
        return {};
    return store().find(key);
}

void ImageCache::addImageToCache(const juce::Image& image, const juce::String& key)
{
    store().add(image, key);
}

juce::Image loadImageFromAppDataCache(const juce::String& fileName)
{
    // Two dots are refused anywhere in the name, so "a..b.png" gives a null image too.
    if (fileName.isEmpty() || fileName.containsAnyOf("/\\") || fileName == "." || fileName == ".." ||
        fileName.contains(".."))
        return {};
    return loadImageThroughFrameworkCache(UserFolders::applicationFolder().getChildFile(fileName));
}

// The framework cache's own loaders decode with the framework's decoders:
// these keep its entries, keyed as it keys them, filled by ours.
juce::Image loadImageThroughFrameworkCache(const juce::File& file)
{
    // The modification time is part of the key, so a file that was rewritten is decoded anew
    // instead of being served from its old entry.
    const juce::int64 key = file.hashCode64() + file.getLastModificationTime().toMilliseconds();
    juce::Image image = juce::ImageCache::getFromHashCode(key);
    if (image.isNull())
    {
        // A failed decode is not cached, so the next call tries the file again.
        image = loadImageWithDefaultFormats(file);
        if (image.isValid())
            juce::ImageCache::addImageToCache(image, key);
    }
    return image;
}

juce::Image loadImageThroughFrameworkCache(const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    // The address alone identifies the data. While an entry lives, other bytes at the same address
    // would get its image, so the data should stay in place unchanged, as embedded resources do.
    const auto key = juce::int64(reinterpret_cast<juce::pointer_sized_int>(data));
    juce::Image image = juce::ImageCache::getFromHashCode(key);
    if (image.isNull())
    {
        // The stream reads the caller's bytes without copying them, which suffices because it
        // lives only for the decode.
        juce::MemoryInputStream input(data, size_t(size), false);
        image = loadImageWithDefaultFormats(input);
        if (image.isValid())
            juce::ImageCache::addImageToCache(image, key);
    }
    return image;
}

// ---- The disk-backed cache ----------------------------------------------------------

namespace juce
{
class ImageCacheFile::Pimpl : public KeyedImageStore, private DeletedAtShutdown
{
public:
    Pimpl() : KeyedImageStore(2000)
    {
        // Files of an earlier run are stale: start with an empty folder.
        ImageCacheFile::getCacheFolder().deleteRecursively();
    }

    ~Pimpl() override
    {
        ImageCacheFile::getCacheFolder().deleteRecursively();
        // Cleared so that a later get() makes a new cache instead of returning a deleted one.
        if (instance == this)
            instance = nullptr;
    }

    static Pimpl& get()
    {
        // Creation takes no lock, so the first use must come from one thread.
        if (instance == nullptr)
            instance = new Pimpl();
        return *instance;
    }

    static Pimpl* instance;
};

ImageCacheFile::Pimpl* ImageCacheFile::Pimpl::instance = nullptr;

File ImageCacheFile::getCacheFolder()
{
    return UserFolders::localApplicationFolder().getChildFile("ImageCache");
}

File ImageCacheFile::getCacheFile(const String& key)
{
    // Keys come from callers and item names: made into one safe file name,
    // the same key always giving the same name and different keys different
    // ones.
    String name;
    const char* utf8 = key.toRawUTF8();
    for (const char* c = utf8; *c != 0; ++c)
    {
        // Works on UTF-8 bytes, not characters: "a b" becomes "a%20b" and "é" becomes "%C3%A9". A
        // "%" in the key is itself written as "%25", so it cannot be mistaken for an escape.
        const auto byte = static_cast<unsigned char>(*c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_')
            name << String::charToString(juce_wchar(byte));
        else
            name << "%" << String::toHexString(int(byte)).paddedLeft('0', 2).toUpperCase();
    }
    // Keeps names within file system limits: 160 characters, "~" and up to 16 hash digits make at
    // most 177. An unshortened name holds no "~", so the two forms cannot meet; long keys with the
    // same beginning rely on the hash to differ.
    if (name.length() > 200)
        name = name.substring(0, 160) + "~" + String::toHexString(key.hashCode64());

    const File folder = getCacheFolder();
    folder.createDirectory();
    return folder.getChildFile(name + ".jpg");
}

Image ImageCacheFile::getFromKey(const String& key)
{
    if (key.isEmpty())
        return {};
    Pimpl& cache = Pimpl::get();
    // Held from the lookup to the add, so two threads asking for one key do not both decode its
    // file. find and add take the lock again, which a juce::CriticalSection allows on the same
    // thread.
    const ScopedLock guard(cache.lock);
    Image image = cache.find(key);
    if (image.isValid())
        return image;
    const File file = getCacheFile(key);
    if (!file.existsAsFile())
        return {};
    image = loadImageWithDefaultFormats(file);
    if (image.isValid())
        cache.add(image, key);
    return image;
}

void ImageCacheFile::addImageToCache(const Image& image, const String& key)
{
    if (!image.isValid())
        return;
    Pimpl& cache = Pimpl::get();
    const File file = getCacheFile(key);
    // A FileOutputStream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    {
        // The inner block closes the file before the image is added. If the file cannot be opened,
        // the image is still kept in memory.
        FileOutputStream out(file, 16384);
        if (out.openedOk())
            RAWJuceImageFormat().writeImageToStream(image, out);
    }
    cache.add(image, key);
}

void ImageCacheFile::setCacheTimeout(int milliseconds)
{
    // A negative time would turn into a huge unsigned one, so it counts as 0.
    Pimpl::get().setExpiryTime(uint32(jmax(0, milliseconds)));
}

void ImageCacheFile::releaseUnusedImages()
{
    // The files stay, so a released image can be read back by getFromKey.
    Pimpl::get().releaseUnused();
}
} // namespace juce
