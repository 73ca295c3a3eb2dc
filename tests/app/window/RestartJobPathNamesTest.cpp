#include "AppTestSupport.h"
#include "RestartJobProcess.h"
#include "RunningProgram.h"

#include "imaging/SxImageFiles.h"

#include <climits>
#include <string>
#include <unistd.h>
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
    // Longer than the system takes: a name of 100 characters of 3 bytes, a
    // path past PATH_MAX through folders that do not exist.
    const juce::String longName = juce::String::repeatedString(utf8("写"), 100);
    const juce::String photoOfLongName = folder.getChildFile(longName + ".jpg").getFullPathName();
    const juce::String paintingOfLongName = folder.getChildFile(longName + ".png").getFullPathName();
    juce::String deepFolder = missingFolder.getFullPathName();
    while (deepFolder.getNumBytesAsUTF8() < PATH_MAX)
        deepFolder << "/" << juce::String::repeatedString(utf8("ü"), 100);
    const juce::String deepPhoto = deepFolder + "/photo.jpg";
    const juce::String deepPainting = deepFolder + "/painting.png";
    auto tooLongPath = [](const juce::String& path)
    {
        return "Zovuviru: -r " + path + ": the full path is " + juce::String(int(path.getNumBytesAsUTF8())) +
               " bytes long, longer than the system allows (" + juce::String(PATH_MAX - 1) + ")";
    };
    const juce::String tooLongName = ": the name is 304 bytes long, longer than the file system allows (" +
                                     juce::String(::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX)) + ")";
    const Refused refused[] = {
        {missingPhoto + "," + out, "Zovuviru: -r " + missingPhoto + ": the file does not exist"},
        {photo.getFullPathName() + "," + intoMissingFolder,
         "Zovuviru: -r " + intoMissingFolder + ": the folder " + missingFolder.getFullPathName() + " does not exist"},
        {photoOfLongName + "," + out, "Zovuviru: -r " + photoOfLongName + tooLongName},
        {photo.getFullPathName() + "," + paintingOfLongName, "Zovuviru: -r " + paintingOfLongName + tooLongName},
        {deepPhoto + "," + out, tooLongPath(deepPhoto)},
        {photo.getFullPathName() + "," + deepPainting, tooLongPath(deepPainting)},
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
// ending, which is refused rather than dropped); quotes go in pairs only, a
// lone one is the name's; quotes around both paths go before the split, so
// that one path in quotes alone is a photo without a painting only where no
// comma in it follows a photo's name, and an empty pair is no photo; "-r"
// glued to a job is one, while "-rose.jpg" is a photo that opens in the
// window.
TEST(RestartJobRun, CommasBlanksAndDashesInPathsAreTakenAsMeant)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-commas");
    const juce::File home = TestEnvironment::makeTempFolder("job-commas-home");
    const SxRef<SxImageRgbaBytes> pixels = gradientPhoto(96, 64);
    for (const char* name : {"Paris, 2024/photo.jpg", "photo.jpg", "photo.jpg,2.jpg", "-rose.jpg", "x,y.jpg"})
    {
        ASSERT_TRUE(folder.getChildFile(name).getParentDirectory().createDirectory());
        writePhoto(*pixels, folder.getChildFile(name));
    }
    ASSERT_TRUE(folder.getChildFile("out").createDirectory());
    ASSERT_TRUE(folder.getChildFile("\"out").createDirectory());
    struct Case
    {
        juce::StringArray arguments;
        const char* painting; // written in the folder, or nullptr for a refusal
        const char* line;     // the one line on standard error
    };
    const char* noPainting = "Zovuviru: -r : no destination was named (expected -r photo,painting.png)";
    const Case cases[] = {
        {{"-r", "Paris, 2024/photo.jpg,out/Paris.png"}, "out/Paris.png", ""},
        {{"-r", "photo.jpg,2.jpg,out/which.png"},
         nullptr,
         "Zovuviru: -r photo.jpg,2.jpg,out/which.png: the photo could be \"photo.jpg\" or \"photo.jpg,2.jpg\" (each "
         "names a file); put the photo in double quotes to say which: -r '\"photo.jpg\",2.jpg,out/which.png' or -r "
         "'\"photo.jpg,2.jpg\",out/which.png'"},
        {{"-r", "\"photo.jpg,2.jpg\",out/quoted.png"}, "out/quoted.png", ""},
        {{"-r", "photo.jpg,\"out/my painting .png\""}, "out/my painting .png", ""},
        {{"-r", "photo.jpg,out/blank.png "},
         nullptr,
         "Zovuviru: -r out/blank.png : the destination must end in .png, .jpg, .jpeg, .tif or .tiff"},
        {{"-rphoto.jpg,out/glued.png"}, "out/glued.png", ""},
        {{"-r", "photo.jpg,out/\"my painting\".png"}, "out/\"my painting\".png", ""},
        {{"-r", "photo.jpg,\"out/lone quote.png"}, "\"out/lone quote.png", ""},
        {{"-r", "photo.jpg,out/lone quote.png\""}, "out/lone quote.png", ""},
        {{"-r", "\"photo.jpg,out/lone opening quote.png"}, "out/lone opening quote.png", ""},
        {{"-r", "\",out/lone.png"}, nullptr, "Zovuviru: -r : no photo was named"},
        {{"-r", "\"x,y.jpg\""}, nullptr, noPainting},
        {{"-r", "\"photo.jpg,2.jpg\","}, nullptr, noPainting},
        {{"-r", "\"Paris, 2024/photo.jpg,out/x.png\""}, "out/x.png", ""},
        {{"-r", "\"photo.jpg,out/both quoted.png\""}, "out/both quoted.png", ""},
        {{"-r", "\"" + folder.getChildFile("photo.jpg").getFullPathName() + "," +
                    folder.getChildFile("out/absolute.png").getFullPathName() + "\""},
         "out/absolute.png",
         ""},
        {{"-r", folder.getChildFile("photo.jpg").getFullPathName() + "," +
                    folder.getChildFile("out/plain.png").getFullPathName()},
         "out/plain.png",
         ""},
        {{"-r", "\"\",out/nothing.png"}, nullptr, "Zovuviru: -r : no photo was named"},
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
        const SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(folder.getChildFile(c.painting));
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
