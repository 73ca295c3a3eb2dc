/*
 * Checks an in-memory image cache, the store that expires its entries, a cache that also writes
 * images to disk, and a loader for cached files. Images go in under string keys and are looked up
 * again, while expiry runs on times passed in, so no test has to wait. The first two caches are
 * reached through static calls and outlive a test, so keys must not clash between tests.
 */
#include "imaging/ImageCacheFile.h"
#include "imaging/RAWJuceImageFormat.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

namespace
{
juce::Image solid(juce::Colour colour, int w = 6, int h = 4)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    image.clear(image.getBounds(), colour);
    return image;
}
} // namespace

TEST(ImageCacheKeys, NewestEntryOfAKeyWinsAndEmptyKeysFindNothing)
{
    const juce::Image first = solid(juce::Colours::red), second = solid(juce::Colours::blue);
    ImageCache::addImageToCache(first, "thumb");
    ImageCache::addImageToCache(second, "thumb");
    ImageCache::addImageToCache(juce::Image(), "null");
    // juce::Image compares the shared pixel data, not pixel values, so a copy of the second image
    // would fail here.
    EXPECT_EQ(ImageCache::getFromKey("thumb"), second);
    EXPECT_FALSE(ImageCache::getFromKey("null").isValid());
    EXPECT_FALSE(ImageCache::getFromKey("").isValid());
    ImageCache::addImageToCache(solid(juce::Colours::green), "");
    EXPECT_FALSE(ImageCache::getFromKey("").isValid());
}

TEST(ImageCacheKeys, ExpiryDropsOnlyImagesNobodyHolds)
{
    KeyedImageStore store(5000);
    // Read before the adds, so no entry is older than t0.
    const juce::uint32 t0 = juce::Time::getApproximateMillisecondCounter();
    juce::Image held = solid(juce::Colours::red);
    store.add(held, "held");
    store.add(solid(juce::Colours::blue), "loose");

    store.expire(t0 + 3000); // not yet expired
    EXPECT_EQ(store.size(), 2);
    EXPECT_TRUE(store.find("loose").isValid()); // a lookup does not renew it
    // 7100 ms after t0: past the 5000 ms limit, with 2100 ms to spare for entries added slightly
    // after t0.
    store.expire(t0 + 5000 + 2000 + 100);
    EXPECT_FALSE(store.find("loose").isValid());
    EXPECT_TRUE(store.find("held").isValid());

    // The held one was seen in use at that pass: it stays for another 5000 ms
    // after it is let go.
    held = juce::Image();
    // 11100 is far more than 5000 ms after the add but only 4000 after the pass at 7100, which
    // restarted the count.
    store.expire(t0 + 7100 + 4000);
    EXPECT_EQ(store.size(), 1);
    store.expire(t0 + 7100 + 5100);
    EXPECT_EQ(store.size(), 0);

    // A counter that went backwards (wrapped) drops unused entries too.
    store.add(solid(juce::Colours::green), "wrapped");
    store.expire(t0 - 5000);
    EXPECT_EQ(store.size(), 0);
}

TEST(ImageCacheFileTest, KeepsImagesOnDiskUnderSafeNamesAndStartsEmpty)
{
    // A folder left from an earlier run is removed when the cache starts.
    const juce::File folder = juce::ImageCacheFile::getCacheFolder();
    ASSERT_TRUE(folder.createDirectory());
    // Must be written before the first lookup, because the folder is emptied only when the cache
    // starts.
    const juce::File stale = folder.getChildFile("stale.jpg");
    ASSERT_TRUE(stale.replaceWithText("old"));
    EXPECT_FALSE(juce::ImageCacheFile::getFromKey("nothing yet").isValid());
    EXPECT_FALSE(stale.exists());
    EXPECT_TRUE(folder.isAChildOf(UserFolders::localApplicationFolder()));

    juce::Image image(juce::Image::ARGB, 5, 3, true);
    // ARGB pixels are stored premultiplied, so a half transparent colour may read back slightly
    // changed. The comparison below therefore uses the value read from the image.
    image.setPixelAt(2, 1, juce::Colour(0x80402010));
    const juce::String key = "../../escape/Thumbnail: 1/2";
    juce::ImageCacheFile::addImageToCache(image, key);

    const juce::File file = juce::ImageCacheFile::getCacheFile(key);
    EXPECT_EQ(file.getParentDirectory(), folder);
    EXPECT_FALSE(file.getFileName().containsAnyOf("/\\"));
    EXPECT_FALSE(file.getFileName().contains(".."));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getFileExtension(), ".jpg");
    // Despite the .jpg name the content is not JPEG, which could keep neither the alpha nor the
    // exact pixels checked below.
    EXPECT_TRUE(file.loadFileAsString().startsWith("JRA"));
    // Replacing each unsafe character with an underscore would give both keys one file.
    EXPECT_NE(juce::ImageCacheFile::getCacheFile("a/b"), juce::ImageCacheFile::getCacheFile("a_b"));
    // The escape character needs escaping too, or a key that already looks escaped would meet the
    // escaped form of another.
    EXPECT_NE(juce::ImageCacheFile::getCacheFile("a%2Fb"), juce::ImageCacheFile::getCacheFile("a/b"));
    EXPECT_TRUE(juce::ImageCacheFile::getCacheFile(juce::String::repeatedString("x", 500)).getFileName().length() <
                255);

    // Dropped from memory, it comes back from its file with the same bytes.
    const juce::Colour stored = image.getPixelAt(2, 1);
    // The local handle goes first, as an image still held is not unused.
    image = juce::Image();
    juce::ImageCacheFile::releaseUnusedImages();
    const juce::Image back = juce::ImageCacheFile::getFromKey(key);
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.getWidth(), 5);
    EXPECT_EQ(back.getPixelAt(2, 1), stored);
    EXPECT_EQ(back.getPixelAt(0, 0), juce::Colour(0x00000000));
}

TEST(ImageCacheFileTest, AppDataLoaderTakesPlainFileNamesOnly)
{
    const juce::File png = UserFolders::applicationFolder().getChildFile("cached.png");
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(solid(juce::Colours::orange), out);
    ASSERT_TRUE(png.replaceWithData(out.getData(), out.getDataSize()));
    EXPECT_TRUE(loadImageFromAppDataCache("cached.png").isValid());
    EXPECT_FALSE(loadImageFromAppDataCache("../cached.png").isValid());
    EXPECT_FALSE(loadImageFromAppDataCache("sub/cached.png").isValid());
    EXPECT_FALSE(loadImageFromAppDataCache("").isValid());
}
