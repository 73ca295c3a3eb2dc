/*
 * Covers the small free functions of the imaging code: minima and maxima, text and byte prefixes,
 * the timing log and the fitting of one box into another. Most checks are tables of inputs and
 * expected results. The timing log is different: it works through JUCE's process-wide current
 * logger, so that test depends on call order and puts the logger back to null.
 */
#include "imaging/SmallHelpers.h"
#include "imaging/PixelBox.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SmallHelpers, MinimaAndMaximaGiveTheSecondArgumentForNaN)
{
    // Every comparison with NaN is false, so the helpers fall through to their second argument.
    // Argument order therefore matters: minFloat(nan, 1) is 1, but minFloat(1, nan) is NaN.
    const float nan = std::nanf("");
    EXPECT_EQ(minFloat(nan, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(minFloat(1.0f, nan)));
    EXPECT_EQ(maxFloat(nan, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(maxFloat(1.0f, nan)));
    EXPECT_EQ(minDouble(std::nan(""), 2.0), 2.0);
    EXPECT_TRUE(std::isnan(maxDouble(2.0, std::nan(""))));
    EXPECT_EQ(maxInt(3, 3), 3);
    EXPECT_EQ(minInt(3, 3), 3);
    EXPECT_EQ(minInt(-4, 2), -4);
    EXPECT_EQ(maxInt(-4, 2), 2);
    EXPECT_GE(getCachedCpuCount(), 1);
    EXPECT_EQ(getCachedCpuCount(), juce::SystemStats::getNumCpus());
}

TEST(SmallHelpers, StripClassPrefix)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // The match is "class" plus a space, in either case and at any position, even inside a word:
    // "Subclass Foo" loses "class " and becomes "SubFoo", while "classic" has no space and stays.
    const Case cases[] = {{"class LayerManager", "LayerManager"}, {"CLASS Foo", "Foo"},   {"class A<class B>", "A<B>"},
                          {"LayerManager", "LayerManager"},       {"classic", "classic"}, {"Subclass Foo", "SubFoo"}};
    for (const auto& c : cases)
        EXPECT_EQ(stripClassPrefix(c.in), c.out) << c.in;
}

// Segment signatures hold zero bytes, and a payload may be shorter than the
// signature it is tested for.
TEST(SmallHelpers, PrefixTestsCountEveryByteAndReadNoFurtherThanTheSize)
{
    const uint8_t payload[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M'};
    EXPECT_TRUE(startsWith(payload, sizeof(payload), "Exif\0\0"));
    EXPECT_TRUE(startsWith(payload, sizeof(payload), std::string_view("Exif\0\0", 6)));
    EXPECT_FALSE(startsWith(payload, 5, "Exif\0\0")); // cut before its second zero
    // Differs only in the byte after the first zero, so a comparison that stopped at a zero would
    // wrongly match.
    EXPECT_FALSE(startsWith(payload, sizeof(payload), "Exif\0\1"));
    EXPECT_FALSE(startsWith(payload, sizeof(payload), "Exif\0\0MM!"));
    EXPECT_TRUE(startsWith(payload, 0, ""));
    EXPECT_TRUE(startsWith(std::string("JFIF\0", 5), "JFIF\0"));
    EXPECT_FALSE(startsWith("JFIF", "JFIF\0"));
    EXPECT_TRUE(startsWith("xmlns:tiff", "xmlns:"));
    EXPECT_FALSE(startsWith("xmlns", "xmlns:"));
    EXPECT_FALSE(startsWith(" xmlns:", "xmlns:"));
    EXPECT_TRUE(startsWith("MicroVideo", ""));
}

TEST(SmallHelpers, TimingLogWritesOnlyWhileOpen)
{
    struct Capture : juce::Logger
    {
        juce::StringArray lines;
        void logMessage(const juce::String& message) override { lines.add(message); }
    } capture;
    juce::Logger::setCurrentLogger(&capture);
    logElapsedSinceOpen("early");
    markStartTime();
    logElapsedTotal("render ");
    // "early" left no line because no timing log was open, whereas the total goes to whichever
    // logger is current.
    ASSERT_EQ(capture.lines.size(), 1);
    EXPECT_TRUE(capture.lines[0].startsWith("render Total : "));
    // The capture lives on this stack frame, so it must be unregistered before the test returns.
    juce::Logger::setCurrentLogger(nullptr);

    const juce::File file = TestEnvironment::makeTempFolder("timing").getChildFile("timing.log");
    openTimingLog(file.getFullPathName());
    logElapsedSinceOpen("step");
    // Closing writes its own last line and then clears the current logger, which is why "after"
    // reaches nothing.
    closeTimingLog("end");
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);
    logElapsedSinceOpen("after");
    const juce::String text = file.loadFileAsString();
    EXPECT_TRUE(text.contains("step:"));
    EXPECT_TRUE(text.contains("end:"));
    EXPECT_FALSE(text.contains("after"));
    EXPECT_FALSE(isSmallRenderPlatform() || isMediumRenderPlatform() || isRotatableDevice());
}

TEST(PixelBox, FitAspectRectCentredWorksFromTheOrigin)
{
    struct Case
    {
        PixelBox rect;
        PixelBox bounds;
        PixelBox expected;
    };
    // The scaled box keeps its shape and is centred within the size of the bounds, ignoring their
    // position. In the second case 200 × 400 shrinks to 50 × 100 inside a 100 × 100 area, leaving
    // 25 at each side; the bounds' own offset of 10 is not added. A box of zero width is left
    // unchanged.
    const Case cases[] = {
        {{0, 0, 400, 200}, {0, 0, 100, 100}, {0, 25, 100, 75}},
        {{0, 0, 200, 400}, {10, 10, 110, 110}, {25, 0, 75, 100}},
        {{5, 5, 8, 8}, {0, 0, 99, 51}, {24, 0, 75, 51}},
        {{0, 0, 0, 50}, {0, 0, 100, 100}, {0, 0, 0, 50}},
    };
    for (const auto& c : cases)
    {
        PixelBox rect = c.rect;
        fitAspectRectCentred(rect, c.bounds);
        EXPECT_EQ(rect, c.expected) << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
    }
}
