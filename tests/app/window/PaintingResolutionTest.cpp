// A painting the program saves states the resolution its photo states: a TIFF
// at 118.11 pixels per centimetre (300 dpi, as scanners and programs set to
// metric units write it) gives a TIFF painting in centimetres and a JPEG one
// of 300 dpi; a JPEG whose JFIF header counts per centimetre keeps its
// centimetres; one whose Exif states only square pixels, and a PNG that states
// nothing, give paintings that state nothing. Through the -r job of the
// program itself.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "support/StatedResolution.h"

using namespace AppTest;

TEST(PaintingResolution, ThePhotosResolutionTravelsIntoEveryFormatThroughTheJob)
{
    using Case = StatedResolution::Case;
    const char* nothing = StatedResolution::nothing;
    const Case cases[] = {
        {{"metric-tiff", ".tif", 3, 118.11, 118.11}, "cm 118.11x118.11", "dpi 300x300", "per metre 11811x11811"},
        {{"jfif-per-cm", ".jpg", 2, 118, 118}, "cm 118x118", "dpcm 118x118", "per metre 11800x11800"},
        {{"exif-square-no-unit", ".jpg", 0, 1, 1, 1, 1, 1}, nothing, nothing, nothing},
        {{"png-without-phys", ".png", -1, 0, 0}, nothing, nothing, nothing},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("painting-resolution-job");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(sample);
    for (const Case& c : cases)
    {
        const juce::File file = folder.getChildFile(juce::String(c.photo.name) + c.photo.ending);
        ASSERT_TRUE(StatedResolution::writePhoto(*sample, c.photo, file)) << c.photo.name;
        for (const auto& [ending, expected] : {std::pair{".tif", c.tif}, {".jpg", c.jpg}, {".png", c.png}})
        {
            SCOPED_TRACE(juce::String(c.photo.name) + " to " + ending);
            const juce::File painting = folder.getChildFile(juce::String(c.photo.name) + "-painting" + ending);
            const ProgramRun run =
                runProgram(juce::File(ZOV_PROGRAM), file.getFullPathName() + "," + painting.getFullPathName(),
                           folder.getChildFile(juce::String(c.photo.name) + "-err.txt"));
            ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
            EXPECT_EQ(StatedResolution::of(painting), expected);
        }
    }
}
