#include "AppTestSupport.h"
#include "RestartJobProcess.h"
#include "RunningProgram.h"

#include "support/JpegBytes.h"
#include "support/PresetBytes.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

using namespace AppTest;

namespace
{
// A grey JPEG of 16384 x 16384 pixels, all of them in its data (3 MB: one
// colour compresses to a few bits a block). Written row by row: libjpeg holds
// no more than a band of it at a time.
juce::MemoryBlock hugeGreyJpeg()
{
    constexpr int side = 16384;
    std::vector<uint8_t> row(side, 128);
    const std::vector<uint8_t> bytes = jpegBytes(side, side, true, 50, false, [&](int) { return row.data(); });
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

// A "VER3" preset with one setting and the JPEG as its thumbnail.
juce::MemoryBlock presetWithThumbnail(const juce::MemoryBlock& jpeg)
{
    SxPropertySet set;
    set.setFloatValue("mBrushSize", 0.5f);
    return ver3PresetBytes(set, jpeg);
}
// A "VER3" preset whose thumbnail is one colour throughout, so that the strip
// shows where it is.
juce::MemoryBlock presetInColour(uint8_t red, uint8_t green, uint8_t blue)
{
    constexpr int side = 400;
    std::vector<uint8_t> row;
    for (int x = 0; x < side; ++x)
        row.insert(row.end(), {red, green, blue});
    const std::vector<uint8_t> jpeg = jpegBytes(side, side, false, 90, false, [&](int) { return row.data(); });
    return presetWithThumbnail(juce::MemoryBlock(jpeg.data(), jpeg.size()));
}

bool isMagenta(juce::Colour colour)
{
    return colour.getRed() > 170 && colour.getBlue() > 170 && colour.getGreen() < 90;
}

// The area of the screen where the strip shows the magenta thumbnail, looked
// for in the lower half of the window.
std::optional<juce::Rectangle<int>> magentaThumbnail(juce::Rectangle<int> window)
{
    const juce::Rectangle<int> lower = window.withTrimmedTop(window.getHeight() / 2);
    const juce::Image screen = readScreen(lower);
    if (!screen.isValid())
        return {};
    juce::Rectangle<int> found;
    bool any = false;
    for (int y = 0; y < screen.getHeight(); ++y)
        for (int x = 0; x < screen.getWidth(); ++x)
            if (isMagenta(screen.getPixelAt(x, y)))
            {
                const juce::Rectangle<int> pixel(x, y, 1, 1);
                found = any ? found.getUnion(pixel) : pixel;
                any = true;
            }
    if (!any || found.getWidth() < 30 || found.getHeight() < 30)
        return {};
    return found + lower.getPosition();
}

// The share of the area's pixels that are magenta.
double magentaShare(juce::Rectangle<int> area)
{
    const juce::Image screen = readScreen(area);
    int magenta = 0;
    for (int y = 0; y < screen.getHeight(); ++y)
        for (int x = 0; x < screen.getWidth(); ++x)
            magenta += isMagenta(screen.getPixelAt(x, y)) ? 1 : 0;
    return double(magenta) / double(juce::jmax(1, screen.getWidth() * screen.getHeight()));
}

// The names of the files opened in the watched folders since the watch began.
struct OpenedFiles
{
    int watch = inotify_init1(IN_NONBLOCK);
    ~OpenedFiles() { ::close(watch); }

    void watchFolder(const juce::File& folder)
    {
        ASSERT_GE(inotify_add_watch(watch, folder.getFullPathName().toRawUTF8(), IN_OPEN), 0);
    }

    juce::StringArray names()
    {
        juce::StringArray opened;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof(buffer))) > 0;)
            for (char* at = buffer; at < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0)
                    opened.addIfNotAlreadyThere(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return opened;
    }
};
} // namespace

// Painters share presets, so their thumbnails come from anywhere. A -r job
// never shows the preset strip and opens no preset file: it paints as it
// does with the built-in thumbnails when every thumbnail, beside a preset or
// inside one, is a picture of 16384 x 16384 pixels (reading one took 0.8 GB
// and a second).
TEST(SharedPresetFiles, ARestartJobReadsNoThumbnail)
{
    const juce::File home = TestEnvironment::makeTempFolder("shared-presets");
    const juce::File photo = TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg");
    const juce::String job = photo.getFullPathName() + "," + home.getChildFile("painting.png").getFullPathName();

    // The first job installs the built-in presets: a thumbnail beside each.
    const ProgramRun first = runProgram(juce::File(ZOV_PROGRAM), job, home.getChildFile("err.txt"), home);
    ASSERT_EQ(first.exitCode, 0) << first.errorLines.joinIntoString("\n");
    const juce::Array<juce::File> thumbnails =
        home.getChildFile("data").findChildFiles(juce::File::findFiles, true, "*.jpg");
    ASSERT_GE(thumbnails.size(), 20) << "the built-in presets' thumbnails";

    const juce::MemoryBlock huge = hugeGreyJpeg();
    juce::StringArray folders;
    for (const juce::File& thumbnail : thumbnails)
    {
        ASSERT_TRUE(thumbnail.replaceWithData(huge.getData(), huge.getSize()));
        folders.addIfNotAlreadyThere(thumbnail.getParentDirectory().getFullPathName());
    }
    const juce::MemoryBlock inside = presetWithThumbnail(huge);
    for (const juce::String& folder : folders)
        ASSERT_TRUE(juce::File(folder).getChildFile("Shared.pre").replaceWithData(inside.getData(), inside.getSize()));

    OpenedFiles opened;
    for (const juce::String& folder : folders)
        opened.watchFolder(juce::File(folder));
    const ProgramRun planted = runProgram(juce::File(ZOV_PROGRAM), job, home.getChildFile("err.txt"), home);
    ASSERT_EQ(planted.exitCode, 0) << planted.errorLines.joinIntoString("\n");
    EXPECT_TRUE(home.getChildFile("painting (1).png").existsAsFile());
    const juce::StringArray openedNames = opened.names();
    EXPECT_TRUE(openedNames.isEmpty()) << "opened: " << openedNames.joinIntoString(", ");
    std::printf("peak memory of the job: %ld MB with the built-in thumbnails, %ld MB with huge ones\n",
                first.peakBytes >> 20, planted.peakBytes >> 20);
#ifndef __SANITIZE_ADDRESS__ // the address checker's shadow memory changes every figure
    // One such thumbnail decoded takes 0.8 GB; the styles drawn at random
    // differ by far less.
    EXPECT_LT(planted.peakBytes, first.peakBytes + (300L << 20));
#endif
}

// A preset shared under a name the framework's XML parser loops on, starred
// as a favourite with a long press and a click on its star: the window froze
// for good (the parser looping under saveFavourites, the main thread at
// 100 %). It answers on and quits on Ctrl+Q; the favourite is in the settings
// file, and the next start reads that file (no note of damage, nothing kept
// aside) and shows the star.
TEST(SharedPresetFiles, StarringAPresetNamedLikeXmlKeepsTheWindowAndTheSettings)
{
    const juce::File home = TestEnvironment::makeTempFolder("shared-preset-star");
    const juce::File photo = TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    const juce::String job = photo.getFullPathName() + "," + home.getChildFile("painting.png").getFullPathName();

    // The first start installs the built-in presets; each preset folder then
    // holds only the shared one, in magenta.
    const ProgramRun first = runProgram(juce::File(ZOV_PROGRAM), job, home.getChildFile("err.txt"), home);
    ASSERT_EQ(first.exitCode, 0) << first.errorLines.joinIntoString("\n");
    juce::StringArray folders;
    for (const juce::File& preset : home.getChildFile("data").findChildFiles(juce::File::findFiles, true, "*.pre"))
        folders.addIfNotAlreadyThere(preset.getParentDirectory().getFullPathName());
    ASSERT_FALSE(folders.isEmpty()) << "the built-in presets";
    const juce::MemoryBlock shared = presetInColour(255, 0, 255);
    for (const juce::String& folder : folders)
    {
        for (const juce::File& f : juce::File(folder).findChildFiles(juce::File::findFiles, false))
            ASSERT_TRUE(f.deleteFile());
        ASSERT_TRUE(
            juce::File(folder).getChildFile("<a><?p?>b.pre").replaceWithData(shared.getData(), shared.getSize()));
    }
    auto xdotool = [](const juce::StringArray& arguments) { return xdotoolWithin(10, arguments); };
    auto moveTo = [&xdotool](juce::Point<int> p) { xdotool({"mousemove", juce::String(p.x), juce::String(p.y)}); };
    // The star's place on a thumbnail (its top right) as the strip lays it out.
    auto starOn = [](juce::Rectangle<int> thumbnail)
    {
        return juce::Rectangle<int>(thumbnail.getX() + int(0.65f * float(thumbnail.getWidth())) + 4,
                                    thumbnail.getY() + 9, 15, 15);
    };

    juce::Rectangle<int> star;
    {
        RunningProgram program(home, photo);
        ASSERT_TRUE(program.waitForStillWindow()) << program.standardError();
        std::optional<juce::Rectangle<int>> thumbnail;
        ASSERT_TRUE(comesAbout(30, 200, [&] { return (thumbnail = magentaThumbnail(program.area)).has_value(); }))
            << "the shared preset's thumbnail in the strip";
        star = starOn(*thumbnail);
        EXPECT_GT(magentaShare(star), 0.9) << "no star before it is given";

        // A press held for a second shows the badges: the delete badge at the
        // thumbnail's top left, the star at its top right.
        const juce::Rectangle<int> deleteBadge(thumbnail->getX() + 6, thumbnail->getY() + 6, 15, 15);
        moveTo(thumbnail->getCentre());
        xdotool({"mousedown", "1"});
        const bool badgesShown = comesAbout(20, 100, [&] { return magentaShare(deleteBadge) < 0.8; });
        xdotool({"mouseup", "1"});
        ASSERT_TRUE(badgesShown) << "no badges after a long press";
        ASSERT_TRUE(comesToRest(*thumbnail, 20, 0.01));
        moveTo(star.getCentre());
        xdotool({"click", "1"});

        // The favourite reaches the file, and the window takes Ctrl+Q.
        const bool saved = comesAbout(
            30, 200, [&] { return juce::PropertiesFile(settings, {}).getValue("presetFavString") == "<a><?p?>b;"; });
        EXPECT_TRUE(saved) << "the favourite was not saved";
        saveScreenshot("shared-preset-starred");
        moveTo(program.area.getCentre());
        xdotool({"key", "ctrl+q"});
        ASSERT_EQ(program.waitForEnd(60), 0) << "the window did not quit on Ctrl+Q\n" << program.standardError();
    }

    {
        RunningProgram program(home, photo);
        ASSERT_TRUE(program.waitForStillWindow()) << program.standardError();
        std::optional<juce::Rectangle<int>> thumbnail;
        ASSERT_TRUE(comesAbout(30, 200, [&] { return (thumbnail = magentaThumbnail(program.area)).has_value(); }));
        EXPECT_LT(magentaShare(starOn(*thumbnail)), 0.85) << "the star shows at the next start";
        saveScreenshot("shared-preset-star-next-start");
        moveTo(program.area.getCentre());
        xdotool({"key", "ctrl+q"});
        EXPECT_EQ(program.waitForEnd(60), 0);
        EXPECT_FALSE(program.standardError().contains("could not be read")) << program.standardError();
    }
    EXPECT_FALSE(settings.getSiblingFile("Zovuviru.plist.damaged").exists());
    EXPECT_EQ(juce::PropertiesFile(settings, {}).getValue("presetFavString"), "<a><?p?>b;");
}
