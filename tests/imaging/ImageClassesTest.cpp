/*
 * Checks the byte, alpha and float image classes, the conversions between them, their reference
 * counting and the box type used for bounds. Small images are filled with known values, converted
 * or copied, and read back pixel by pixel. Pixel words and channel numbers run alpha, red, green,
 * blue, and operations on images of different sizes touch only the area both share.
 */
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(SxImageRgbaBytes, IdsAreNewForEveryImageAndNeverCopied)
{
    SxImageRgbaBytes a(2, 2);
    SxImageRgbaBytes b(2, 2);
    // Holds only while no other image is created between the two, so ids come from one counter for
    // the process.
    EXPECT_EQ(b.imageId.getIntValue(), a.imageId.getIntValue() + 1);

    auto copy = a.clone();
    EXPECT_NE(copy->imageId, a.imageId);
    SxImageRgbaBytes fromPointer(&a);
    EXPECT_NE(fromPointer.imageId, a.imageId);
    EXPECT_NE(fromPointer.imageId, copy->imageId);
}

TEST(SxImageRgbaBytes, IdsStayUniqueAcrossThreads)
{
    // One list per thread, so the threads share nothing but the id counter. The outer vector never
    // grows, which keeps the captured references valid until the joins.
    std::vector<std::vector<int>> ids(4);
    std::vector<std::thread> threads;
    for (auto& list : ids)
        threads.emplace_back(
            [&list]
            {
                for (int i = 0; i < 500; ++i)
                    list.push_back(SxImageRgbaBytes().imageId.getIntValue());
            });
    for (auto& t : threads)
        t.join();
    std::vector<int> all;
    for (auto& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    // Sorting puts equal ids side by side, so finding no adjacent pair means all 2000 differ.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(SxImageRgbaBytes, PixelAccessOutsideTheImage)
{
    SxImageRgbaBytes empty(0, 0);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.getPixel(0, 0), 0u);

    SxImageRgbaBytes image(3, 2);
    const uint32_t word = ColourWord::make(255, 10, 20, 30);
    image.setPixel(word, 2, 1);
    EXPECT_EQ(image.getPixel(2, 1), word);
    // Pixel 2 starts at byte 2 * 4 = 8 of its row.
    EXPECT_EQ(image.getRow(1)[8], 255); // alpha first in memory
    EXPECT_EQ(image.getRow(1)[9], 10);
    EXPECT_EQ(image.getPixel(-1, 0), 0u);

    uint32_t out = 0xdeadbeef;
    // getPixel returns 0 outside, which is also a valid transparent pixel; this call leaves the
    // output untouched instead.
    image.getPixelIfInside(-1, 0, out);
    EXPECT_EQ(out, 0xdeadbeefu);
    image.getPixelIfInside(2, 1, out);
    EXPECT_EQ(out, word);

    const PixelBox bounds = image.getBounds();
    // The far corner is the width and height (3, 2), not the last pixel (2, 1).
    EXPECT_EQ(bounds, PixelBox(0, 0, 3, 2));
}

TEST(SxImageRgbaBytes, CopyIntoLargerImageKeepsStrides)
{
    SxImageRgbaBytes small(2, 2);
    small.setPixel(ColourWord::make(1, 2, 3, 4), 1, 1);
    SxImageRgbaBytes large(4, 3);
    // Rows are 8 bytes in one image and 16 in the other. One flat copy would move pixel (1, 1), at
    // byte 12, to (3, 0).
    large.copyPixelsFrom(small);
    EXPECT_EQ(large.getPixel(1, 1), ColourWord::make(1, 2, 3, 4));
    EXPECT_EQ(large.getPixel(3, 2), 0u);
}

TEST(SxImageConversions, GreyAlphaAndChannels)
{
    SxImageRgbaBytes colour(2, 1);
    colour.setPixel(ColourWord::make(200, 10, 20, 31), 0, 0);
    colour.setPixel(ColourWord::make(7, 255, 255, 254), 1, 0);

    // Grey is the plain average, rounded down, without alpha: 61 / 3 gives 20, and 764 / 3 gives
    // 254. The sum does not fit in a byte.
    SxImageAlphaByte grey(colour);
    EXPECT_EQ(grey.pixels[0], (10 + 20 + 31) / 3);
    EXPECT_EQ(grey.pixels[1], (255 + 255 + 254) / 3);

    SxImageAlphaByte alpha;
    alpha.copyAlphaFrom(colour);
    EXPECT_EQ(alpha.pixels[0], 200);
    EXPECT_EQ(alpha.pixels[1], 7);

    struct Case
    {
        int channel;
        uint8_t expected;
    };
    // Channel 9 does not exist and reads as blue, like 3.
    for (const Case c : {Case{0, 200}, Case{1, 10}, Case{2, 20}, Case{3, 31}, Case{9, 31}})
    {
        SxImageAlphaByte out(2, 1);
        colour.copyChannelTo(out, c.channel);
        EXPECT_EQ(out.pixels[0], c.expected) << "channel " << c.channel;
    }

    SxImageAlphaByte ones(2, 1);
    ones.pixels[0] = ones.pixels[1] = 99;
    colour.setChannelFrom(ones, 2);
    EXPECT_EQ(ColourWord::green(colour.getPixel(1, 0)), 99);

    SxImageRgbaBytes target(3, 1);
    target.setPixel(0x12345678, 2, 0);
    target.setGreyFromAlpha(ones);
    EXPECT_EQ(target.getPixel(0, 0), ColourWord::make(255, 99, 99, 99));
    EXPECT_EQ(target.getPixel(2, 0), 0x12345678u); // outside the common extent
}

TEST(SxImageConversions, FloatGreyClampsAndTruncates)
{
    float values[4] = {-0.5f, 0.5f, 1.0f, 2.0f};
    // Points at the local array, which must outlive it.
    FloatGrayImage grey{values, 4, 1};
    SxImageAlphaByte bytes(4, 1);
    // 0.5 * 255 = 127.5 is cut to 127, while -0.5 and 2.0 are clamped to 0 and 255.
    bytes.setFromFloatGray(grey);
    EXPECT_EQ(bytes.pixels[0], 0);
    EXPECT_EQ(bytes.pixels[1], 127);
    EXPECT_EQ(bytes.pixels[2], 255);
    EXPECT_EQ(bytes.pixels[3], 255);

    const auto range = grey.getRange();
    EXPECT_EQ(range.minimum, -0.5f);
    EXPECT_EQ(range.maximum, 2.0f);
    const auto emptyRange = FloatGrayImage{}.getRange();
    // With no values the minimum stays above the maximum, so callers can recognise an empty range.
    EXPECT_EQ(emptyRange.minimum, 65535.0f);
    EXPECT_EQ(emptyRange.maximum, -65535.0f);
}

TEST(SxSmartPtr, LastReleaseDeletesAndRefHandlesCount)
{
    // adopt takes over the reference a new object starts with; counting another would leave 2 and
    // the image would never be deleted.
    auto image = SxRef<SxImageRgbaFloat>::adopt(new SxImageRgbaFloat(2, 2));
    EXPECT_EQ(image->getReferenceCount(), 1);
    {
        SxRef<SxImageRgbaFloat> second = image;
        EXPECT_EQ(image->getReferenceCount(), 2);
    }
    EXPECT_EQ(image->getReferenceCount(), 1);
    SxImageRgbaFloat::Pixel p{{1, 2, 3, 4}};
    image->setPixel(p, 1, 1);
    EXPECT_EQ(image->getPixel(1, 1).c[3], 4.0f);
    EXPECT_EQ(image->getPixel(5, 5).c[0], 0.0f);
    image->clear();
    EXPECT_EQ(image->getPixel(1, 1).c[3], 0.0f);
}

TEST(PixelBox, EmptinessClippingAndAspect)
{
    EXPECT_TRUE(PixelBox(0, 0, 0, 0).isEmpty());
    EXPECT_TRUE(emptyPixelBox.isEmpty());
    // No height alone does not make a box empty.
    EXPECT_FALSE(PixelBox(0, 0, 1, 0).isEmpty());
    EXPECT_FALSE(PixelBox(0, 0, 0, 0).contains(0, 0));

    PixelBox zero(0, 0, 0, 0);
    // An empty box takes on the whole clip box instead of staying empty.
    EXPECT_TRUE(zero.clipTo(PixelBox(0, 0, 99, 49)));
    EXPECT_EQ(zero, PixelBox(0, 0, 99, 49));

    PixelBox outside(150, 10, 200, 20);
    EXPECT_FALSE(outside.clipTo(PixelBox(0, 0, 99, 49)));
    // Both x edges are pulled to 99 and y is kept, so the box changes even when the result is
    // false.
    EXPECT_EQ(outside, PixelBox(99, 10, 99, 20));

    PixelBox wide(0, 0, 799, 599);
    // Edges are inclusive, so this is 800 x 600 around 300 x 300. Height 300 needs width 400, and
    // the extra 100 is split evenly: -50 to 349.
    wide.fitAspectAround(PixelBox(0, 0, 299, 299));
    EXPECT_EQ(wide, PixelBox(-50, 0, 349, 299));

    EXPECT_TRUE(PixelBox(1, 1, 3, 3).contains(3, 1));
    // The edge 3 is inside but 3.5 is not, so the coordinate must not be cut to an integer first.
    EXPECT_FALSE(PixelBox(1, 1, 3, 3).contains(3.5f, 1));
}
