#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Framework images kept under string keys, with the framework cache's expiry:
// every 2000 ms an entry whose image nobody else holds is dropped once it has
// been unused for the expiry time. Entries are only appended; a lookup finds
// the newest entry of a key. Operations may come from any thread; the expiry
// timer runs on the message thread.
class KeyedImageStore : private juce::Timer
{
public:
    explicit KeyedImageStore(juce::uint32 expiryMilliseconds);
    ~KeyedImageStore() override;

    // The image of the newest entry with the key; null for an empty key.
    juce::Image find(const juce::String& key);
    // Appends an entry for a valid image (null images are ignored).
    void add(const juce::Image& image, const juce::String& key);
    void setExpiryTime(juce::uint32 milliseconds);
    // Removes every entry whose image only the store holds.
    void releaseUnused();
    // One expiry pass as of the given approximate millisecond count.
    void expire(juce::uint32 now);
    int size();

    juce::CriticalSection lock;

private:
    struct Entry
    {
        juce::Image image;
        juce::int64 hashCode = 0;
        juce::uint32 lastUseTime = 0;
        juce::String key;
    };

    void timerCallback() override;

    std::vector<Entry> entries;
    juce::uint32 expiryTime;
};

// The string-keyed entries of the image cache (the image-list widgets keep
// their thumbnails here by item name). The framework's own cache cannot be
// extended, so these live in a cache of their own with its rules: 5000 ms.
class ImageCache
{
public:
    static juce::Image getFromKey(const juce::String& key);
    static void addImageToCache(const juce::Image& image, const juce::String& key);
    static KeyedImageStore& store();
};

// The framework cache's load-from-file of a file in the application's folder
// (under the user's application-data folder). Only a plain file name is
// accepted: a name with a path separator or ".." gives a null image.
juce::Image loadImageFromAppDataCache(const juce::String& fileName);

// The framework cache's load-from-file (keyed by the file's path and time)
// and load-from-memory (keyed by the data's address), decoding through the
// safe formats instead of the framework's.
juce::Image loadImageThroughFrameworkCache(const juce::File& file);
juce::Image loadImageThroughFrameworkCache(const void* data, int size);

namespace juce
{
// Images kept under string keys in memory and, in the JRA format, as files in
// the "ImageCache" folder of the application's local data folder. The folder
// is emptied when the cache is created and removed when it is destroyed.
class ImageCacheFile
{
public:
    static Image getFromKey(const String& key);
    static void addImageToCache(const Image& image, const String& key);
    static void setCacheTimeout(int milliseconds);
    static void releaseUnusedImages();

    // The cache file of a key: the key made safe as a file name (letters,
    // digits, '-' and '_' kept, every other byte written as %XX, overlong
    // names shortened with a hash), followed by ".jpg".
    static File getCacheFile(const String& key);
    static File getCacheFolder();

    class Pimpl;
};
} // namespace juce
