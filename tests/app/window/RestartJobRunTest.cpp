#include "AppTestSupport.h"

#include "app/PhotoDecoding.h"
#include "app/ZovuviruAppComponent.h"
#include "imaging/JpegExifReader.h"
#include "imaging/Resampling.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageSampling.h"

#include <tiffio.h>

#include <cstdlib>

using namespace AppTest;

namespace
{
// A 4000 x 3000 photo made from the large sample, stored turned as a camera
// held upright stores it: Exif orientation 6.
juce::File largeTurnedPhoto(const juce::File& folder)
{
    const juce::File file = folder.getChildFile("camera.JPG");
    if (file.existsAsFile())
        return file;
    SxRef<SxImageRgbaBytes> sample =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/seeding_by_Clements_Engelhardt.jpg"));
    EXPECT_TRUE(sample);
    scaleToCoverInPlace(*sample, PixelBox(0.0f, 0.0f, 3999.0f, 2999.0f), ResampleMode::areaAverage);
    ImageWriteOptions options;
    options.jpegMarkers.push_back(exifOrientation(6));
    return writePhoto(*sample, file, options);
}

// Runs the -r job in this process, as the program's start does, until it ends.
int runJob(const juce::String& source, const juce::String& destination)
{
    AppWindow<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    int status = -1;
    app.restartJobFinished = [&status](int code) { status = code; };
    app.restartJobPending = true;
    app.restartSourcePath = source;
    app.restartDestinationPath = destination;
    app.initialisationComplete();
    EXPECT_TRUE(pumpUntil([&status] { return status >= 0; }, 120000)) << "the job never ended";
    // A render request during the job starts nothing.
    app.requestFullRender();
    EXPECT_EQ(app.runningRenderThread, nullptr);
    return status;
}

uint16_t tiffTag16(TIFF* tiff, ttag_t tag)
{
    uint16_t value = 0;
    TIFFGetField(tiff, tag, &value);
    return value;
}

juce::StringArray folderListing(const juce::File& folder)
{
    juce::StringArray names;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true))
        names.add(f.getRelativePathFrom(folder));
    names.sort(false);
    return names;
}
} // namespace

TEST(RestartJobRun, PaintsTheTurnedPhotoUprightAndNeverOverwrites)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-png");
    const juce::File photo = largeTurnedPhoto(folder);
    const juce::File out = folder.getChildFile("out.png");

    ASSERT_EQ(runJob(photo.getFullPathName(), out.getFullPathName()), 0);
    SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
    ASSERT_TRUE(painting);
    EXPECT_EQ(painting->width, 3000);
    EXPECT_EQ(painting->height, 4000);
    const DecodedPhoto upright = decodePhotoFile(photo);
    ASSERT_EQ(upright.image->width, 3000);
    int differing = 0;
    for (int y = 0; y < 4000; y += 97)
        for (int x = 0; x < 3000; x += 89)
            differing += painting->getPixel(x, y) != upright.image->getPixel(x, y);
    EXPECT_GT(differing, 1000) << "the painting is not the photo";

    const juce::MemoryBlock first = [&]
    {
        juce::MemoryBlock b;
        out.loadFileAsData(b);
        return b;
    }();
    ASSERT_EQ(runJob(photo.getFullPathName(), out.getFullPathName()), 0);
    EXPECT_TRUE(folder.getChildFile("out (1).png").existsAsFile());
    juce::MemoryBlock again;
    out.loadFileAsData(again);
    EXPECT_TRUE(again == first) << "out.png is left as it was";
}

TEST(RestartJobRun, TiffAndJpegDestinations)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-formats");
    SxRef<SxImageRgbaBytes> photo = gradientPhoto(640, 480);
    ImageWriteOptions turned;
    turned.jpegMarkers.push_back(exifOrientation(6));
    const juce::File source = writePhoto(*photo, folder.getChildFile("small.jpg"), turned);

    const juce::File tif = folder.getChildFile("out.tif");
    ASSERT_EQ(runJob(source.getFullPathName(), tif.getFullPathName()), 0);
    TIFF* tiff = TIFFOpen(tif.getFullPathName().toRawUTF8(), "r");
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(tiffTag16(tiff, TIFFTAG_PHOTOMETRIC), 2);
    EXPECT_EQ(tiffTag16(tiff, TIFFTAG_BITSPERSAMPLE), 8);
    EXPECT_EQ(tiffTag16(tiff, TIFFTAG_SAMPLESPERPIXEL), 4);
    EXPECT_EQ(tiffTag16(tiff, TIFFTAG_COMPRESSION), 1);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra), 1);
    ASSERT_EQ(extraCount, 1);
    EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
    uint32_t width = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    EXPECT_EQ(width, 480u);
    TIFFClose(tiff);

    const juce::File jpg = folder.getChildFile("out.jpg");
    ASSERT_EQ(runJob(source.getFullPathName(), jpg.getFullPathName()), 0);
    const DecodedPhoto written = decodePhotoFile(jpg);
    ASSERT_TRUE(written.image);
    EXPECT_EQ(written.image->width, 480) << "not turned a second time";
    resetJpegSections();
    readJpegFile(jpg.getFullPathName().toRawUTF8(), kJpegReadForLoading);
    EXPECT_EQ(getJpegImageInfo().exifOrientation, 1) << "the kept Exif says upright";
    resetJpegSections();
    bool opaque = true;
    for (int y = 0; y < written.image->height; y += 7)
        for (int x = 0; x < written.image->width; x += 7)
            opaque = opaque && ColourWord::alpha(written.image->getPixel(x, y)) == 255;
    EXPECT_TRUE(opaque);
}

// Through the program itself: every failure is one line on standard error, a
// non-zero exit, nothing written and no window left behind.
TEST(RestartJobRun, FailuresEndTheProgramAtOnce)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-failures");
    const juce::File photo = writePhoto(*gradientPhoto(64, 48), folder.getChildFile("photo.png"));
    const juce::File text = folder.getChildFile("x.jpg");
    text.replaceWithText("not a photo");
    const juce::File err = folder.getParentDirectory().getChildFile("job-failures.err");
    struct Case
    {
        juce::String arguments;
        juce::String mentions;
    };
    const juce::String out = folder.getChildFile("out.png").getFullPathName();
    const Case cases[] = {
        {folder.getChildFile("missing.jpg").getFullPathName() + "," + out, "missing.jpg"},
        {text.getFullPathName() + "," + out, "x.jpg"},
        {photo.getFullPathName() + "," + folder.getChildFile("out.bmp").getFullPathName(), "out.bmp"},
        {photo.getFullPathName(), "destination"},
        {photo.getFullPathName() + "," + folder.getChildFile("nowhere/out.png").getFullPathName(), "nowhere"},
    };
    const juce::StringArray before = folderListing(folder);
    for (const Case& c : cases)
    {
        const juce::String command = "timeout 60 '" + juce::String(ZOV_PROGRAM) + "' -r '" + c.arguments + "' 2>'" +
                                     err.getFullPathName() + "' >/dev/null";
        const int status = std::system(command.toRawUTF8());
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_NE(WEXITSTATUS(status), 0) << c.arguments;
        EXPECT_NE(WEXITSTATUS(status), 124) << "timed out: " << c.arguments;
        const juce::StringArray lines = juce::StringArray::fromLines(err.loadFileAsString().trimEnd());
        EXPECT_EQ(lines.size(), 1) << err.loadFileAsString();
        EXPECT_TRUE(lines[0].contains(c.mentions)) << lines[0];
        EXPECT_EQ(folderListing(folder), before) << c.arguments;
    }
}
