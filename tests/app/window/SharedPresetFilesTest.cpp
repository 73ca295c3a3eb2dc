#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include <cstdio>
#include <cstdlib>
#include <sys/inotify.h>
#include <unistd.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

using namespace AppTest;

namespace
{
// A grey JPEG of 16384 x 16384 pixels, all of them in its data (3 MB: one
// colour compresses to a few bits a block). Written row by row: libjpeg holds
// no more than a band of it at a time.
juce::MemoryBlock hugeGreyJpeg()
{
    constexpr int side = 16384;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = side;
    info.image_height = side;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(side, 128);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    juce::MemoryBlock bytes(out, outSize);
    std::free(out);
    return bytes;
}

// A "VER3" preset with one setting and the JPEG as its thumbnail.
juce::MemoryBlock presetWithThumbnail(const juce::MemoryBlock& jpeg)
{
    juce::MemoryOutputStream out;
    out.write("VER3", 4);
    out.writeInt(0);
    out.writeInt(0);
    SxPropertySet set;
    set.setFloatValue("mBrushSize", 0.5f);
    set.writeToStream(out);
    const int offset = int(out.getPosition());
    out << jpeg;
    juce::MemoryBlock bytes = out.getMemoryBlock();
    const int length = int(jpeg.getSize());
    bytes.copyFrom(&offset, 4, 4);
    bytes.copyFrom(&length, 8, 4);
    return bytes;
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
