#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "support/JpegBytes.h"
#include "support/PresetBytes.h"

#include <cstdint>
#include <cstdio>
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
