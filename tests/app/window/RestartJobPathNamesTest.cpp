#include "AppTestSupport.h"
#include "RestartJobProcess.h"
#include "RunningProgram.h"

#include "imaging/SxImageFiles.h"

#include <string>
#include <vector>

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

// Paths are taken as a painter types them in a shell: a photo in a folder
// whose name holds a comma is painted; where two photos could be meant the
// job says how to quote the one meant, and the quoted form is painted; a
// painting's name keeps its blanks (a trailing one makes it end in no image
// ending, which is refused rather than dropped); "-r" glued to a job is one,
// while "-rose.jpg" is a photo that opens in the window.
TEST(RestartJobRun, CommasBlanksAndDashesInPathsAreTakenAsMeant)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-commas");
    const juce::File home = TestEnvironment::makeTempFolder("job-commas-home");
    const SxRef<SxImageRgbaBytes> pixels = gradientPhoto(96, 64);
    for (const char* name : {"Paris, 2024/photo.jpg", "photo.jpg", "photo.jpg,2.jpg", "-rose.jpg"})
    {
        ASSERT_TRUE(folder.getChildFile(name).getParentDirectory().createDirectory());
        writePhoto(*pixels, folder.getChildFile(name));
    }
    ASSERT_TRUE(folder.getChildFile("out").createDirectory());
    struct Case
    {
        juce::StringArray arguments;
        const char* painting; // written under out/, or nullptr for a refusal
        const char* line;     // the one line on standard error
    };
    const Case cases[] = {
        {{"-r", "Paris, 2024/photo.jpg,out/Paris.png"}, "Paris.png", ""},
        {{"-r", "photo.jpg,2.jpg,out/which.png"},
         nullptr,
         "Zovuviru: -r photo.jpg,2.jpg,out/which.png: the photo could be \"photo.jpg\" or \"photo.jpg,2.jpg\" (each "
         "names a file); put the photo in double quotes to say which: -r '\"photo.jpg\",2.jpg,out/which.png' or -r "
         "'\"photo.jpg,2.jpg\",out/which.png'"},
        {{"-r", "\"photo.jpg,2.jpg\",out/quoted.png"}, "quoted.png", ""},
        {{"-r", "photo.jpg,\"out/my painting .png\""}, "my painting .png", ""},
        {{"-r", "photo.jpg,out/blank.png "},
         nullptr,
         "Zovuviru: -r out/blank.png : the destination must end in .png, .jpg, .jpeg, .tif or .tiff"},
        {{"-rphoto.jpg,out/glued.png"}, "glued.png", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" | "));
        const juce::StringArray before = folderListing(folder);
        const int status =
            waitForEnd(startProgramIn(home, c.arguments, false, {}, folder), jobTimeLimitMilliseconds / 1000);
        EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), juce::String(c.line));
        if (c.painting == nullptr)
        {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(folderListing(folder), before);
            continue;
        }
        EXPECT_EQ(status, 0);
        const SxRef<SxImageRgbaBytes> painting =
            loadSxImageFromFile(folder.getChildFile("out").getChildFile(c.painting));
        EXPECT_TRUE(painting && painting->width == 96 && painting->height == 64)
            << "no painting of the photo's size under the destination's name";
    }

    // Not a job: the window opens the photo, whose name is its title.
    const pid_t window = startProgramIn(home, {"-rose.jpg"}, false, {}, folder);
    ASSERT_GT(window, 0);
    ProcessWindow shown;
    const bool opened =
        comesAbout(240, 200,
                   [&]
                   {
                       if (!shown.isShown())
                           shown = lookForWindowOf(window);
                       return shown.isShown() && xdotoolWithin(20, {"getwindowname", shown.id}) == "-rose.jpg";
                   });
    int status = 0;
    const bool ended = waitForChild(window, 0, status);
    EXPECT_TRUE(opened) << (ended ? "the program ended: " + home.getChildFile("err.txt").loadFileAsString()
                                  : juce::String("the window never showed the photo"));
}
