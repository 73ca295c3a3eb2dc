/*
 * Checks how pixels cross between the program's images and the framework's, and how the image
 * caches hold what they are given. The program stores straight alpha, red, green, blue, while the
 * framework's ARGB images store premultiplied blue, green, red, alpha, so most tests write or read
 * raw bytes to pin both order and rounding. Copies must be independent of their source, whereas
 * the in-place form shares its memory. The cache tests follow reference counts to show who owns an
 * image after it is added, refused or cleared.
 */
#include "ImageTestHelpers.h"
#include "imaging/RAWJuceImageFormat.h"

#include "imaging/ImageRGBAPixelData.h"
#include "imaging/SxColorImageCache.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageSampling.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

using namespace ImageTestHelpers;

namespace
{
// Writes raw framework bytes (memory order as the format stores them).
void setRaw(juce::Image& image, int x, int y, std::initializer_list<int> bytes)
{
    // The bytes are written on from the given pixel with no range check, so the caller must pass
    // no more than fit there.
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    uint8_t* q = data.getPixelPointer(x, y);
    for (int b : bytes)
        *q++ = uint8_t(b);
}

std::vector<int> getRaw(const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    const uint8_t* q = data.getPixelPointer(x, y);
    // The result has as many bytes as the format uses per pixel: four for ARGB, three for RGB.
    return std::vector<int>(q, q + data.pixelStride);
}
} // namespace

TEST(FrameworkBridge, FromFrameworkImagesOfEachFormat)
{
    juce::Image argbImage(juce::Image::ARGB, 4, 1, true);
    setRaw(argbImage, 0, 0, {64, 64, 64, 128});   // premultiplied grey at half alpha
    setRaw(argbImage, 1, 0, {10, 20, 30, 0});     // transparent with stray colour bytes
    setRaw(argbImage, 2, 0, {10, 20, 30, 255});   // opaque: blue, green, red
    setRaw(argbImage, 3, 0, {200, 100, 50, 100}); // over-bright colour is capped
    SxImageRgbaBytes colour(argbImage);
    // Undoing the premultiplication rounds down: 64 · 255 / 128 = 127.5 gives 127.
    EXPECT_EQ(colour.getPixel(0, 0), argb(128, 127, 127, 127));
    EXPECT_EQ(colour.getPixel(1, 0), 0u);
    EXPECT_EQ(colour.getPixel(2, 0), argb(255, 30, 20, 10));
    // Red is 50 · 255 / 100 = 127.5, so 127. Green reaches 255 exactly, and blue, stored above its
    // alpha, would reach 510 and is held at 255.
    EXPECT_EQ(colour.getPixel(3, 0), argb(100, 127, 255, 255));
    SxImageAlphaByte grey(argbImage);
    // Grey is the mean of the stored bytes, rounded down and not divided by alpha: (200 + 100 +
    // 50) / 3 gives 116, and the first pixel stays 64 rather than 127. A fully transparent pixel
    // gives 0, although its stray bytes average 20.
    EXPECT_EQ(bytesOf(grey), (std::vector<uint8_t>{64, 0, 20, 116}));

    juce::Image rgbImage(juce::Image::RGB, 3, 2, true);
    // The mean is 61 / 3, which rounds down to 20 in the grey image.
    setRaw(rgbImage, 2, 1, {10, 20, 31});
    SxImageRgbaBytes fromRgb(rgbImage);
    EXPECT_EQ(fromRgb.getPixel(2, 1), argb(255, 31, 20, 10));
    // RGB has no alpha, so an untouched pixel becomes opaque black and not transparent.
    EXPECT_EQ(fromRgb.getPixel(0, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(SxImageAlphaByte(rgbImage).getRow(1)[2], 20);

    juce::Image single(juce::Image::SingleChannel, 2, 1, true);
    setRaw(single, 1, 0, {77});
    EXPECT_EQ(SxImageRgbaBytes(single).getPixel(1, 0), argb(255, 77, 77, 77));
    EXPECT_EQ(SxImageAlphaByte(single).pixels[1], 77);

    SxImageRgbaBytes fromNull{juce::Image()};
    // A null framework image leaves an image without pixel memory; callers have to check for that.
    EXPECT_EQ(fromNull.pixels, nullptr);
}

TEST(FrameworkBridge, ToFrameworkImagesPremultiplies)
{
    auto image = makeImage(2, 1, {argb(128, 255, 255, 255), argb(255, 1, 2, 3)});
    const juce::Image copy = toJuceImage(*image);
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.getFormat(), juce::Image::ARGB);
    EXPECT_EQ(getRaw(copy, 0, 0), (std::vector<int>{128, 128, 128, 128}));
    EXPECT_EQ(getRaw(copy, 1, 0), (std::vector<int>{3, 2, 1, 255}));

    // The write-back form rounds differently: (255·128 + 127) >> 8 = 127.
    juce::Image target(juce::Image::ARGB, 2, 1, true);
    // An empty box stands for the whole image here, as both pixels are written.
    copyToJuceImage(*image, target, emptyPixelBox, true);
    EXPECT_EQ(getRaw(target, 0, 0), (std::vector<int>{127, 127, 127, 128}));
    EXPECT_EQ(getRaw(target, 1, 0), (std::vector<int>{3, 2, 1, 255}));

    SxImageAlphaByte grey(2, 1);
    grey.pixels[1] = 90;
    const juce::Image fromGrey = toJuceImage(grey);
    // Grey images come out opaque, so a value of 0 is black and not transparent.
    EXPECT_EQ(getRaw(fromGrey, 0, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(getRaw(fromGrey, 1, 0), (std::vector<int>{90, 90, 90, 255}));
}

TEST(FrameworkBridge, DrawingOnTheCopyLeavesTheImageAlone)
{
    auto image = makeFilled(8, 8, argb(255, 10, 20, 30));
    const auto before = bytesOf(*image);
    juce::Image copy = toJuceImage(*image);
    {
        // The block ends the drawing context before the pixels are read.
        juce::Graphics g(copy);
        g.fillAll(juce::Colours::red);
    }
    EXPECT_EQ(bytesOf(*image), before);
    EXPECT_EQ(copy.getPixelAt(3, 3), juce::Colours::red);

    // A clone copies the picture as it is, drawing and write-backs included,
    // whatever became of the image it was first made from.
    fill(*image, argb(255, 0, 255, 0));
    const juce::Image cloned = copy.createCopy();
    EXPECT_EQ(cloned.getPixelAt(3, 3), juce::Colours::red);
    auto later = makeFilled(8, 8, argb(255, 0, 0, 200));
    copyToJuceImage(*later, copy, PixelBox(0.0f, 0.0f, 1.0f, 1.0f), true);
    // With the first image gone, the next clone can take its pixels only from the copy.
    image.reset();
    const juce::Image again = copy.createCopy();
    // Compared with the copy rather than a fixed colour, since the write-back may have changed
    // this corner; (3, 3) lies outside the box and must still be red.
    EXPECT_EQ(again.getPixelAt(1, 1), copy.getPixelAt(1, 1));
    EXPECT_EQ(again.getPixelAt(3, 3), juce::Colours::red);
    {
        juce::Graphics g(again);
        g.fillAll(juce::Colours::white);
    }
    EXPECT_EQ(copy.getPixelAt(3, 3), juce::Colours::red) << "the clone has pixels of its own";
}

TEST(FrameworkBridge, InPlaceConversionSharesTheImagesMemory)
{
    auto image = makeFilled(4, 4, argb(128, 255, 255, 255));
    // The view uses the image's own memory, so the image must stay alive as long as the view is
    // drawn on.
    juce::Image view = toJuceImageInPlace(*image);
    EXPECT_EQ(bytesOf(*image)[0], 128); // now blue, green, red, alpha, premultiplied
    // getPixel still reads the bytes as alpha, red, green, blue. Until the order is restored, its
    // answer is right only for colours that read the same both ways, like this one.
    EXPECT_EQ(image->getPixel(0, 0), argb(128, 128, 128, 128));
    {
        juce::Graphics g(view);
        g.fillAll(juce::Colour(0, 0, 255)); // opaque blue
    }
    EXPECT_EQ(image->getPixel(2, 2), argb(255, 0, 0, 255)); // memory order 255, 0, 0, 255
    // Blue, green, red, alpha rotates to alpha, blue, green, red, which the
    // reversed form turns back into straight alpha, red, green, blue.
    swapToArgbOrder(*image);
    // This expects the rotated order, so it has to follow the swap. The bytes 255, 0, 0, 255
    // rotate to 255, 255, 0, 0, and reversing the last three gives alpha 255, red 0, green 0, blue
    // 255.
    unpremultiplyReversedInPlace(*image);
    EXPECT_EQ(image->getPixel(2, 2), argb(255, 0, 0, 255));
}

TEST(FrameworkBridge, RoundTripKeepsColourWithinOnePremultipliedStep)
{
    auto image = makeRandom(32, 32, 21);
    const SxImageRgbaBytes back(toJuceImage(*image));
    for (size_t i = 0; i < image->byteCount(); i += 4)
    {
        const int a = image->pixels[i];
        ASSERT_EQ(back.pixels[i], a);
        // One premultiplied step is worth 255 / alpha in straight colour, plus one for rounding:
        // at alpha 100 a channel may be off by 3, at 255 by 2. At alpha 0 the colour is lost, so
        // any difference passes.
        for (int b = 1; b < 4; ++b)
            ASSERT_LE(std::abs(int(image->pixels[i + size_t(b)]) - int(a == 0 ? 0 : back.pixels[i + size_t(b)])),
                      a == 0 ? 255 : 255 / a + 1);
    }
}

TEST(FrameworkBridge, BoxCopiesAreClippedToBothImages)
{
    auto image = makeFilled(6, 6, argb(255, 1, 2, 3));
    juce::Image small(juce::Image::ARGB, 3, 2, true);
    // The box reaches past both images. It starts at column 1, so column 0 of the target stays
    // clear, and the target's own size ends the copy at (2, 1).
    copyToJuceImage(*image, small, PixelBox(1, 0, 10, 10), false);
    EXPECT_EQ(getRaw(small, 0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(getRaw(small, 2, 1), (std::vector<int>{3, 2, 1, 255}));

    juce::Image rgb(juce::Image::RGB, 6, 6, true);
    copyToJuceImage(*image, rgb, emptyPixelBox, false); // only ARGB is written
    EXPECT_EQ(getRaw(rgb, 1, 1), (std::vector<int>{0, 0, 0}));

    juce::Image source(juce::Image::ARGB, 2, 3, true);
    setRaw(source, 1, 2, {30, 20, 10, 255});
    auto target = makeFilled(6, 6, argb(9, 9, 9, 9));
    copyFromJuceImage(*target, source, emptyPixelBox); // a smaller framework image is clipped
    EXPECT_EQ(target->width, 6);
    EXPECT_EQ(target->getPixel(1, 2), argb(255, 10, 20, 30));
    // Inside the 2 × 3 source area a transparent pixel replaces the old one and is not blended
    // over it; from column 2 on the target keeps its 9s.
    EXPECT_EQ(target->getPixel(0, 0), 0u);
    EXPECT_EQ(target->getPixel(2, 0), argb(9, 9, 9, 9));
    EXPECT_EQ(target->getPixel(5, 5), argb(9, 9, 9, 9));
}

TEST(FrameworkBridge, RealPhotoHalvedWithAutomaticMode)
{
    const juce::File file = TestEnvironment::sourceDir().getChildFile("samples/astronaut.png");
    ASSERT_TRUE(file.existsAsFile());
    const juce::Image photo = loadImageWithDefaultFormats(file);
    ASSERT_TRUE(photo.isValid());
    ASSERT_EQ(photo.getWidth(), 512);

    SxImageRgbaBytes image(photo);
    // For an exact halving the automatic mode must give the plain average of each 2 × 2 block,
    // which the loop below works out independently.
    resizeInPlace(image, 256, 256, ResampleMode::automatic);
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    // The reference averages the framework's own colours of each 2 × 2 block.
    int64_t differing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            int sum[4] = {0, 0, 0, 0};
            // Bit 0 of k picks the column and bit 1 the row, which visits the four pixels of the
            // block. The sums are then divided with the fraction dropped, and the resize must
            // round the same way.
            for (int k = 0; k < 4; ++k)
            {
                const juce::Colour c = photo.getPixelAt(2 * x + (k & 1), 2 * y + (k >> 1));
                sum[0] += c.getAlpha();
                sum[1] += c.getRed();
                sum[2] += c.getGreen();
                sum[3] += c.getBlue();
            }
            const uint32_t expected = argb(sum[0] / 4, sum[1] / 4, sum[2] / 4, sum[3] / 4);
            // Differences are counted, so a wrong rule gives one failure with its extent instead
            // of up to 65536 messages.
            differing += image.getPixel(x, y) != expected;
        }
    EXPECT_EQ(differing, 0);
}

TEST(ImageCaches, FindAddAndKeepTheFirst)
{
    SxColorImageCache cache;
    EXPECT_EQ(cache.find("a"), nullptr);
    auto* first = new SxImageRgbaBytes(1, 1);
    // An accepted image passes its first reference to the cache, so the test does not release it.
    EXPECT_TRUE(cache.add(first, "packA"));
    auto* second = new SxImageRgbaBytes(1, 1);
    EXPECT_FALSE(cache.add(second, "packA")); // the caller keeps its image
    EXPECT_EQ(cache.find("packA"), first);
    EXPECT_EQ(cache.find("packa"), nullptr); // names are case-sensitive
    // The refused image still belongs to the test, which must release it or leak it.
    second->release();

    SxGrayImageCache greys;
    auto* grey = new SxImageAlphaByte(2, 2);
    EXPECT_TRUE(greys.add(grey, "g"));
    EXPECT_EQ(greys.find("g"), grey);
    // Called directly, so the test need not wait for a timer.
    greys.timerCallback(0); // expiry empties the cache
    EXPECT_EQ(greys.find("g"), nullptr);
    EXPECT_EQ(greys.size(), 0u);
}

TEST(ImageCaches, HandlesStayInPlaceWhileEntriesAreAdded)
{
    SxColorImageCache cache;
    cache.add(new SxImageRgbaBytes(1, 1), "first");
    const SxRef<SxImageRgbaBytes>* held = cache.findHeld("first");
    ASSERT_NE(held, nullptr);
    SxImageRgbaBytes* image = held->get();
    // Two hundred entries make the container grow well past its first size. The handle's address
    // must survive that, because callers keep the pointer.
    for (int i = 0; i < 200; ++i)
        cache.add(new SxImageRgbaBytes(1, 1), "more" + juce::String(i));
    EXPECT_EQ(cache.findHeld("first"), held);
    EXPECT_EQ(held->get(), image);
    EXPECT_EQ(cache.findHeld("absent"), nullptr);
}

TEST(ImageCaches, ClearingDoesNotDeleteAnImageSomeoneHolds)
{
    SxColorImageCache cache;
    auto* held = new SxImageRgbaBytes(2, 2);
    cache.add(held, "held");
    auto keep = SxRef<SxImageRgbaBytes>::share(cache.find("held"));
    // One reference belongs to the cache and one to keep.
    EXPECT_EQ(held->getReferenceCount(), 2);
    cache.clear();
    EXPECT_EQ(cache.find("held"), nullptr);
    EXPECT_EQ(keep->getReferenceCount(), 1); // still alive, now ours alone
    // Writing and reading back shows that the pixel memory outlived the cache entry. From here on
    // the raw pointer is valid only through keep.
    fill(*keep, argb(1, 2, 3, 4));
    EXPECT_EQ(keep->getPixel(1, 1), argb(1, 2, 3, 4));
}
