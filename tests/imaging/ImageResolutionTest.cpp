#include "imaging/ImageResolution.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageRgbaBytes.h"

#include "support/StatedResolution.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <cstring>

namespace
{
using Unit = ImageResolution::Unit;

SxImageRgbaBytes smallImage()
{
    SxImageRgbaBytes image(6, 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.setPixel(ColourWord::make(255, uint8_t(40 * x), uint8_t(60 * y), 90), x, y);
    return image;
}

using StatedResolution::Rational;
} // namespace

// What each format states for a resolution, read back from the written
// file's own bytes. Each field holds whole numbers of a fixed width (JFIF 16
// bits, pHYs 31, a TIFF rational 32 over 32): an aspect ratio keeps its
// ratio in whole numbers, the nearest one where the field cannot hold it; a
// size per unit past a field moves to a unit where it fits, else both numbers
// shrink alike so that the pixels keep their shape.
TEST(ImageResolution, EachFormatStatesWhatItsFieldsCanHold)
{
    const struct
    {
        const char* name;
        ImageResolution resolution;
        const char* tif;
        const char* jpg;
        const char* png;
    } cases[] = {
        {"aspect of halves", {Unit::none, 1.5, 1}, "none 1.5x1", "aspect 3x2", "aspect 3x2"},
        {"aspect below one", {Unit::none, 0.5, 1}, "none 0.5x1", "aspect 1x2", "aspect 1x2"},
        {"aspect as whole numbers, kept", {Unit::none, 4, 6}, "none 4x6", "aspect 4x6", "aspect 4x6"},
        {"aspect past 16 bits",
         {Unit::none, 100000, 200000},
         "none 100000x200000",
         "aspect 1x2",
         "aspect 100000x200000"},
        {"aspect of a float's third",
         {Unit::none, double(1.0f / 3.0f), 1},
         "none 0.333333x1",
         "aspect 1x3",
         "aspect 1x3"},
        {"aspect nearest in 16 bits",
         {Unit::none, 65536, 65535},
         "none 65536x65535",
         "aspect 65535x65534",
         "aspect 65536x65535"},
        {"aspect past every field",
         {Unit::none, 1.0e12, 1},
         "none 4.29497e+09x0.00429497",
         "aspect 65535x1",
         "aspect 2147483647x1"},
        {"aspect the other way",
         {Unit::none, 1, 1.0e12},
         "none 0.00429497x4.29497e+09",
         "aspect 1x65535",
         "aspect 1x2147483647"},
        {"per inch", {Unit::inch, 300, 150}, "inch 300x150", "dpi 300x150", "per metre 11811x5906"},
        {"per inch past 16 bits, per cm fits",
         {Unit::inch, 100000, 70000},
         "inch 100000x70000",
         "dpcm 39370x27559",
         "per metre 3937008x2755906"},
        {"per inch past every field",
         {Unit::inch, 4294967295.0, 4294967295.0},
         "inch 4.29497e+09x4.29497e+09",
         "dpcm 65535x65535",
         "per metre 2147483647x2147483647"},
        {"per inch past 16 bits per cm, shape kept",
         {Unit::inch, 300000, 100000},
         "inch 300000x100000",
         "dpcm 65535x21845",
         "per metre 11811024x3937008"},
        {"whole per cm past 16 bits",
         {Unit::centimetre, 70000, 70000},
         "cm 70000x70000",
         "dpcm 65535x65535",
         "per metre 7000000x7000000"},
        {"below one per inch, shape kept", {Unit::inch, 0.4, 0.8}, "inch 0.4x0.8", "dpi 1x2", "per metre 16x32"},
        {"below one, a shape rounding loses", {Unit::inch, 0.4, 0.6}, "inch 0.4x0.6", "dpi 2x3", "per metre 16x24"},
        {"a density is never 0", {Unit::centimetre, 0.0004, 5}, "cm 0.0004x5", "dpi 1x12500", "per metre 1x12500"},
        {"the other way", {Unit::centimetre, 5, 0.0004}, "cm 5x0.0004", "dpi 12500x1", "per metre 12500x1"},
        {"small numbers, a shape rounding loses", {Unit::inch, 1.4, 1.6}, "inch 1.4x1.6", "dpi 7x8", "per metre 55x63"},
        {"near whole, shape within rounding",
         {Unit::inch, 72.3, 150},
         "inch 72.3x150",
         "dpi 72x150",
         "per metre 2846x5906"},
        // Rounding loses the shape, the exact ratio (145 x 144) twice the
        // size: whole numbers within 1.5 % of the size, nearest in shape.
        {"a half per inch", {Unit::inch, 72.5, 72}, "inch 72.5x72", "dpi 73x72", "per metre 2854x2835"},
        {"a half per inch, larger", {Unit::inch, 96.5, 96}, "inch 96.5x96", "dpi 97x96", "per metre 3799x3780"},
        {"a half down", {Unit::inch, 72, 72.5}, "inch 72x72.5", "dpi 72x73", "per metre 2835x2854"},
        // No whole number within 1.5 %: rounded where the shape stays near
        // (1.6 % off), the exact ratio where rounding loses it (1.4 x 1.6).
        {"a half of a small size", {Unit::inch, 30.5, 30}, "inch 30.5x30", "dpi 31x30", "per metre 1201x1181"},
        {"pixels per metre of 72.5 x 72 dpi",
         {Unit::centimetre, 28.54, 28.35},
         "cm 28.54x28.35",
         "dpi 72x72",
         "per metre 2854x2835"},
        {"below one past every field",
         {Unit::inch, 1.0e-12, 300},
         "inch 1e-09x300000",
         "dpi 1x65535",
         "per metre 1x2147483647"},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("image-resolution");
    const SxImageRgbaBytes image = smallImage();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageWriteOptions options;
        options.resolution = c.resolution;
        for (const auto& [ending, expected] : {std::pair{".tif", c.tif}, {".jpg", c.jpg}, {".png", c.png}})
        {
            const juce::File file = folder.getChildFile(juce::String("painting") + ending);
            ASSERT_TRUE(writeImageFile(image, file, options));
            EXPECT_EQ(StatedResolution::of(file), expected) << "in " << ending;
        }
    }
}

// libtiff writes a float of 2^32 or more as n/0 and a tiny one as 0/n: the
// numbers are kept within what a rational holds, the pixels' shape with them.
TEST(ImageResolution, TiffRationalsHaveNoZeroTerm)
{
    const struct
    {
        ImageResolution resolution;
        double x, y; // the values the rationals state
    } cases[] = {
        {{Unit::inch, 4294967295.0, 4294967295.0}, 4294967040.0, 4294967040.0},
        {{Unit::inch, 1.0e12, 1.0e12}, 4294967040.0, 4294967040.0},
        {{Unit::inch, 4294967295.0 * 2, 4294967295.0}, 4294967040.0, 2147483520.0},
        {{Unit::none, 1.0e-12, 2.0e-12}, 1.0e-9, 2.0e-9},
        {{Unit::centimetre, 118.11, 118.11}, 118.11, 118.11},
        {{Unit::none, 1.5, 1}, 1.5, 1},
    };
    const juce::File file = TestEnvironment::makeTempFolder("tiff-rationals").getChildFile("painting.tif");
    const SxImageRgbaBytes image = smallImage();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.resolution.x) + " x " + juce::String(c.resolution.y));
        ImageWriteOptions options;
        options.resolution = c.resolution;
        ASSERT_TRUE(writeImageFile(image, file, options));
        Rational x, y;
        ASSERT_TRUE(StatedResolution::tiffRationals(file, x, y));
        for (const auto& [stated, expected] : {std::pair{x, c.x}, {y, c.y}})
        {
            ASSERT_NE(stated.numerator, 0u);
            ASSERT_NE(stated.denominator, 0u);
            EXPECT_NEAR(stated.value(), expected, expected * 1.0e-6);
        }
    }
}

// Orientations 5 to 8 turn the stored rows a quarter: what a pixel measures
// across becomes what it measures down.
TEST(ImageResolution, AQuarterTurnSwapsAcrossAndDown)
{
    const ImageResolution stored{Unit::inch, 300, 150};
    for (int orientation = 0; orientation <= 9; ++orientation)
    {
        const bool quarter = orientation >= 5 && orientation <= 8;
        EXPECT_TRUE(stored.uprightFor(orientation) ==
                    (quarter ? ImageResolution{Unit::inch, 150, 300} : ImageResolution{Unit::inch, 300, 150}))
            << orientation;
    }
}

// What a JPEG painting states in its JFIF header, read back: the numbers its
// Exif, XMP and Photoshop block are given, so that every place says the same.
// Reading it back and writing it again changes nothing.
TEST(ImageResolution, TheJfifHeadersNumbersReadBack)
{
    const struct
    {
        ImageResolution photo;
        ImageResolution header;
    } cases[] = {
        {{Unit::inch, 72.5, 72}, {Unit::inch, 73, 72}},
        {{Unit::inch, 2.5, 2}, {Unit::inch, 5, 4}},
        {{Unit::inch, 0.5, 0.5}, {Unit::inch, 1, 1}},
        {{Unit::inch, 300, 150}, {Unit::inch, 300, 150}},
        {{Unit::centimetre, 118, 59}, {Unit::centimetre, 118, 59}},
        {{Unit::centimetre, 118.11, 118.11}, {Unit::inch, 300, 300}},
        {{Unit::none, 1.5, 1}, {Unit::none, 3, 2}},
        {{}, {Unit::none, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(int(c.photo.unit)) + " " + juce::String(c.photo.x) + " x " + juce::String(c.photo.y));
        const ImageResolution header = c.photo.asJfifStatesIt();
        EXPECT_TRUE(header == c.header) << int(header.unit) << " " << header.x << " x " << header.y;
        EXPECT_EQ(header.isStated(), c.photo.isStated());
        EXPECT_TRUE(header.asJfifStatesIt() == header);
    }
}
