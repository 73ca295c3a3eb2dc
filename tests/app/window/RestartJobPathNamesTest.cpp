#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/SxImageFiles.h"

using namespace AppTest;

namespace
{
juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}
} // namespace

// Paths are taken as the desktop and the shell give them, in UTF-8, whatever
// their script and wherever it stands: the job paints a photo from such a
// folder or file into such a folder or file, and a path it refuses is shown
// in its one line exactly as it was given.
TEST(RestartJobRun, PathsInAnyScriptArePaintedAndShownAsGiven)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-path-names");
    const SxRef<SxImageRgbaBytes> pixels = gradientPhoto(96, 64);
    const juce::File err = folder.getChildFile("err.txt");
    struct Painted
    {
        const char* photoFolder;
        const char* photoName;
        const char* paintingFolder;
        const char* paintingName;
    };
    const Painted painted[] = {
        {"München Fotos", "Straße im Schnee.jpg", "Ausgabe ü", "Gemälde.png"},
        {"фотографии", "photo.png", "out", "картина.jpg"},
        {"photos", "夏の写真.jpeg", "絵画", "painting.tif"},
        {"🎨 art", "🌅 sunset.png", "🖼️ paintings", "😀.png"},
    };
    for (const Painted& c : painted)
    {
        const juce::File photo = folder.getChildFile(utf8(c.photoFolder)).getChildFile(utf8(c.photoName));
        const juce::File out = folder.getChildFile(utf8(c.paintingFolder)).getChildFile(utf8(c.paintingName));
        SCOPED_TRACE(photo.getFullPathName() + " -> " + out.getFullPathName());
        ASSERT_TRUE(photo.getParentDirectory().createDirectory() && out.getParentDirectory().createDirectory());
        writePhoto(*pixels, photo);

        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + out.getFullPathName(), err);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errorLines.joinIntoString("\n"), juce::String());
        const SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
        EXPECT_TRUE(painting && painting->width == 96 && painting->height == 64)
            << "no painting of the photo's size under the destination's name";
        EXPECT_EQ(folderListing(out.getParentDirectory()), juce::StringArray(out.getFileName()));
    }

    const juce::File photo = folder.getChildFile(utf8(painted[0].photoFolder)).getChildFile(utf8(painted[0].photoName));
    const juce::String missingPhoto =
        folder.getChildFile(utf8("München Fotos")).getChildFile(utf8("Fehlt – 写真 🌅.jpg")).getFullPathName();
    const juce::File missingFolder = folder.getChildFile(utf8("Ausgabe fehlt ü"));
    const juce::String intoMissingFolder = missingFolder.getChildFile(utf8("Gemälde.png")).getFullPathName();
    const juce::String out = folder.getChildFile(utf8("Ausgabe ü")).getChildFile("another.png").getFullPathName();
    struct Refused
    {
        juce::String arguments;
        juce::String line;
    };
    const Refused refused[] = {
        {missingPhoto + "," + out, "Zovuviru: -r " + missingPhoto + ": the file does not exist"},
        {photo.getFullPathName() + "," + intoMissingFolder,
         "Zovuviru: -r " + intoMissingFolder + ": the folder " + missingFolder.getFullPathName() + " does not exist"},
    };
    const juce::StringArray before = folderListing(folder);
    for (const Refused& c : refused)
    {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = runProgram(juce::File(ZOV_PROGRAM), c.arguments, err);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errorLines.joinIntoString("\n"), c.line);
        EXPECT_EQ(folderListing(folder), before);
    }
}
