#include "AppTestSupport.h"
#include "RestartJobProcess.h"
#include "RunningProgram.h"

#include "app/PhotoDecoding.h"
#include "app/ZovuviruAppComponent.h"
#include "imaging/ContentPack.h"
#include "imaging/ContentPackWriter.h"
#include "imaging/JpegExifReader.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePersistence.h"
#include "imaging/SxPropertySet.h"
#include "support/PngBytes.h"

#include <tiffio.h>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(4000, 3000);
    if (!sample)
        return file;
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

// The program in a folder of its own, where it looks for its content pack
// beside itself: a hard link, or a copy where the folder is on another disk.
juce::File programIn(const juce::File& folder)
{
    const juce::File program(ZOV_PROGRAM);
    EXPECT_TRUE(folder.createDirectory());
    const juce::File copy = folder.getChildFile("Zovuviru");
    if (::link(program.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) != 0)
    {
        EXPECT_TRUE(program.copyFileTo(copy) && copy.setExecutePermission(true));
    }
    return copy;
}

// The program beside a copy of its content pack whose brush images of
// "Brushes_02" each have 16 bytes flipped, as a bad disk does: the program
// finds its pack beside itself, so a hard link (or copy) of it runs on this one.
juce::File programWithDamagedBrushes(const juce::File& folder)
{
    const juce::File program(ZOV_PROGRAM);
    const juce::File copy = programIn(folder);
    const juce::File pack = program.getSiblingFile("PennaroZovuviru.bin");
    juce::MemoryBlock bytes;
    EXPECT_TRUE(pack.loadFileAsData(bytes));
    auto* raw = static_cast<uint8_t*>(bytes.getData());

    setContentPackFolder(program.getParentDirectory());
    int damaged = 0;
    for (const juce::String& stored : getContentPackImageNames("Brushes_02", true))
    {
        if (!stored.endsWithIgnoreCase(".png"))
            continue;
        std::unique_ptr<uint8_t[]> entry;
        int32_t size = 0;
        if (!findContentPackEntry("Brushes_02", reduceContentPackEntryName(stored), entry, size) || size < 256)
            continue;
        // The entry as stored: scrambled or plain, found by its first bytes.
        for (const uint8_t scramble : {contentPackScrambleByte(), uint8_t(0)})
        {
            std::vector<uint8_t> head(entry.get(), entry.get() + 64);
            xorBytes(scramble, head.data(), head.size());
            const auto* end = raw + bytes.getSize();
            const auto* at = std::search(raw, const_cast<uint8_t*>(end), head.begin(), head.end());
            if (at == end)
                continue;
            for (int i = 0; i < 16; ++i)
                raw[(at - raw) + size / 2 + i] ^= 0x5A;
            ++damaged;
            break;
        }
    }
    setContentPackFolder({});
    EXPECT_GE(damaged, 3) << "every brush sheet of the pack";
    EXPECT_TRUE(folder.getChildFile("PennaroZovuviru.bin").replaceWithData(bytes.getData(), bytes.getSize()));
    return copy;
}

// The Exif segment of a camera that puts its first directory at offset 32
// (legal TIFF, but the Exif reader finds it suspicious) and stores its
// picture turned: orientation 6.
JpegMarkerSegment exifFirstDirectoryAt32()
{
    std::vector<uint8_t> bytes = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 32, 0, 0, 0};
    bytes.resize(6 + 32);
    const uint8_t directory[] = {1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(directory), std::end(directory));
    return {0xe1, bytes};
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
    const juce::File uneditedCopy = getTemporaryFolder().getChildFile("origBeforeEdit.tmp");
    uneditedCopy.deleteFile();
    ASSERT_EQ(runJob(source.getFullPathName(), tif.getFullPathName()), 0);
    EXPECT_FALSE(uneditedCopy.exists()) << "a batch job keeps no copy of its photo";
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

// A pack whose brushes cannot be decoded gives no painting: the job fails
// with one line and writes nothing, instead of saving a white picture. The
// line names the photo that could not be painted and the damaged pack, not
// the destination, which was never tried.
TEST(RestartJobRun, DamagedBrushesFailTheJobWithoutWriting)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-damaged-pack");
    const juce::File program = programWithDamagedBrushes(folder.getChildFile("bin").getNonexistentSibling());
    const juce::File work = folder.getChildFile("work");
    ASSERT_TRUE(work.createDirectory());
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), work.getChildFile("photo.png"));
    const juce::StringArray before = folderListing(work);

    const ProgramRun run =
        runProgram(program, photo.getFullPathName() + "," + work.getChildFile("out.png").getFullPathName(),
                   folder.getChildFile("err.txt"));
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
    EXPECT_TRUE(run.errorLines[0].startsWith("Zovuviru: cannot paint " + photo.getFullPathName() + ": "))
        << run.errorLines[0];
    EXPECT_TRUE(run.errorLines[0].contains("Brushes_0")) << run.errorLines[0];
    EXPECT_TRUE(run.errorLines[0].contains(program.getSiblingFile("PennaroZovuviru.bin").getFullPathName()))
        << run.errorLines[0];
    EXPECT_FALSE(run.errorLines[0].contains("out.png")) << run.errorLines[0];
    EXPECT_EQ(folderListing(work), before) << "nothing written, nothing half-written";
}

// A photo whose Exif makes the reader warn is still a good photo: the job
// paints it upright (the Exif was read) and its standard error stays empty.
TEST(RestartJobRun, AnExifWarningLeavesStandardErrorEmpty)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-exif-warning");
    ImageWriteOptions options;
    options.jpegMarkers.push_back(exifFirstDirectoryAt32());
    const juce::File photo = writePhoto(*gradientPhoto(64, 48), folder.getChildFile("photo.jpg"), options);
    const juce::File out = folder.getChildFile("out.png");
    const juce::File err = folder.getChildFile("err.txt");

    const ProgramRun run =
        runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + out.getFullPathName(), err);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(err.loadFileAsString(), juce::String());
    SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
    ASSERT_TRUE(painting);
    EXPECT_EQ(painting->width, 48);
    EXPECT_EQ(painting->height, 64);
}

// A photo stored turned or mirrored is painted upright through the program
// itself: the painting has the size of the photo as shown, landscape, each
// quadrant in its own colour. A TIFF turned a quarter (scanner LZW strips), a
// tiled TIFF as it is and mirrored about the diagonal, a JPEG mirrored about
// the other diagonal.
TEST(RestartJobRun, TurnedAndMirroredPhotosArePaintedUpright)
{
    using namespace OrientedPhotos;
    const juce::File folder = TestEnvironment::makeTempFolder("job-orientations");
    const SxRef<SxImageRgbaBytes> upright = uprightPhoto(480, 320);
    struct Case
    {
        Form form;
        int orientation;
    };
    const Case cases[] = {{Form::tiffStrips, 6}, {Form::tiffTiles, 1}, {Form::tiffTiles, 5}, {Form::jpeg, 7}};
    auto paintUpright = [&](const Case& c)
    {
        const juce::String name =
            juce::String(formName(c.form)).replaceCharacter(' ', '-') + juce::String(c.orientation);
        const juce::File photo = writeOriented(*upright, c.orientation, c.form, folder.getChildFile(name));
        const juce::File out = folder.getChildFile(name + "-painting.png");
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + out.getFullPathName(),
                       folder.getChildFile("err.txt"));
        ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
        const SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
        ASSERT_TRUE(painting);
        ASSERT_EQ(painting->width, 480);
        ASSERT_EQ(painting->height, 320);
        // The random style shifts every colour, so one quadrant alone may
        // come nearer another's colour; a wrong turn or mirror moves whole
        // quadrants, so of all the ways to pair the painted quadrants with
        // the photo's colours the upright one must fit best.
        const auto means = quadrantMeans(*painting);
        auto misfit = [&](const std::array<size_t, 4>& colourOf)
        {
            int sum = 0;
            for (size_t q = 0; q < 4; ++q)
                sum += channelDistance(means[q], quadrantColours[colourOf[q]]);
            return sum;
        };
        const std::array<size_t, 4> upright = {0, 1, 2, 3};
        std::array<size_t, 4> pairing = upright;
        while (std::next_permutation(pairing.begin(), pairing.end()))
            EXPECT_LT(misfit(upright), misfit(pairing))
                << "quadrants painted " << means[0].toDisplayString(false) << " " << means[1].toDisplayString(false)
                << " " << means[2].toDisplayString(false) << " " << means[3].toDisplayString(false)
                << " fit the colours better as " << pairing[0] << pairing[1] << pairing[2] << pairing[3];
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << formName(c.form) << ", orientation " << c.orientation);
        paintUpright(c);
    }
}

namespace
{
struct TimedRun
{
    int exitCode = -1; // -1: ended by a signal, 124: still running after the time limit
    juce::StringArray errorLines;
};

// Runs "program -r arguments" with the settings and data folders below
// `home`, stopped after a time limit: a start that hangs must not hang the test.
// `limits` are shell commands run before it, such as a ulimit.
TimedRun runWithin(int seconds, const juce::File& program, const juce::String& arguments, const juce::File& home,
                   const juce::String& limits = {})
{
    const juce::File err = home.getChildFile("err.txt");
    const juce::String command = limits + "timeout -s KILL " + juce::String(seconds) + " env XDG_CONFIG_HOME='" +
                                 home.getChildFile("config").getFullPathName() + "' XDG_DATA_HOME='" +
                                 home.getChildFile("data").getFullPathName() + "' '" + program.getFullPathName() +
                                 "' -r '" + arguments + "' 2>'" + err.getFullPathName() + "' >/dev/null";
    const int status = std::system(command.toRawUTF8());
    TimedRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (run.exitCode == 137)
        run.exitCode = 124; // killed by timeout
    run.errorLines = juce::StringArray::fromLines(err.loadFileAsString().trimEnd());
    run.errorLines.removeEmptyStrings();
    return run;
}

// The program beside a copy of its content pack whose index gives the pack
// "Brushes_02" a property list that begins with text the framework's XML
// parser loops on.
juce::File programWithDamagedIndex(const juce::File& folder)
{
    const juce::File program(ZOV_PROGRAM);
    const juce::File copy = programIn(folder);
    juce::MemoryBlock bytes;
    EXPECT_TRUE(program.getSiblingFile("PennaroZovuviru.bin").loadFileAsData(bytes));
    juce::MemoryInputStream in(bytes, false);
    const int64_t indexOffset = in.readInt64();
    in.setPosition(indexOffset);
    in.readInt64();
    SxPropertySet index;
    index.readFromStream(in);
    EXPECT_TRUE(index.containsKey("Brushes_02"));
    index.setStringValue("Brushes_02", "<plist>x<?p?>y" + index.getValue("Brushes_02"));
    juce::MemoryOutputStream indexBytes;
    index.writeToStream(indexBytes);
    juce::MemoryOutputStream pack;
    pack.write(bytes.getData(), size_t(indexOffset));
    pack.writeInt64(int64_t(indexBytes.getDataSize()));
    pack << indexBytes.getMemoryBlock();
    EXPECT_TRUE(folder.getChildFile("PennaroZovuviru.bin").replaceWithData(pack.getData(), pack.getDataSize()));
    return copy;
}
} // namespace

// A settings file whose text the framework's XML parser loops on: the start
// ends, keeps the file aside, says so, and the job paints with the defaults.
TEST(RestartJobRun, SettingsTheParserWouldHangOnAreKeptAsideAndTheJobPaints)
{
    const juce::File home = TestEnvironment::makeTempFolder("job-hanging-settings");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"lastVersionNumber\" val=\"66049\"/>x<?p?>y\n</PROPERTIES>\n";
    ASSERT_EQ(text.getNumBytesAsUTF8(), 121u);
    ASSERT_TRUE(settings.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));
    const juce::File out = home.getChildFile("out.png");

    const TimedRun run =
        runWithin(90, juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + out.getFullPathName(), home);
    ASSERT_NE(run.exitCode, 124) << "the program hung";
    EXPECT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
    ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
    EXPECT_TRUE(run.errorLines[0].contains("Zovuviru.plist.damaged")) << run.errorLines[0];
    EXPECT_EQ(settings.getSiblingFile("Zovuviru.plist.damaged").loadFileAsString(), text);
    EXPECT_TRUE(settings.loadFileAsString().contains("lastVersionNumber")) << "a fresh file";
    const SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
    ASSERT_TRUE(painting);
    EXPECT_EQ(painting->width, 320);
}

// A pack index that the framework's XML parser loops on is refused like a
// pack whose brushes do not decode: the job ends at once with one line and
// writes nothing.
TEST(RestartJobRun, APackIndexTheParserWouldHangOnFailsTheJobWithoutWriting)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-hanging-index");
    const juce::File program = programWithDamagedIndex(folder.getChildFile("bin"));
    const juce::File work = folder.getChildFile("work");
    ASSERT_TRUE(work.createDirectory());
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), work.getChildFile("photo.png"));
    const juce::StringArray before = folderListing(work);

    const TimedRun run =
        runWithin(90, program, photo.getFullPathName() + "," + work.getChildFile("out.png").getFullPathName(), folder);
    ASSERT_NE(run.exitCode, 124) << "the program hung";
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
    EXPECT_TRUE(run.errorLines[0].startsWith("Zovuviru: cannot paint " + photo.getFullPathName() + ": "))
        << run.errorLines[0];
    EXPECT_TRUE(run.errorLines[0].contains("Brushes_0")) << run.errorLines[0];
    EXPECT_TRUE(run.errorLines[0].contains(program.getSiblingFile("PennaroZovuviru.bin").getFullPathName()))
        << run.errorLines[0];
    EXPECT_FALSE(run.errorLines[0].contains("out.png")) << run.errorLines[0];
    EXPECT_EQ(folderListing(work), before) << "nothing written, nothing half-written";
}

namespace
{
// An RGB PNG of width x height whose rows run from orange at the top to blue
// at the bottom, compressed a row at a time: a photo of a quarter of a
// gigapixel in well under a megabyte, made without holding its pixels.
juce::File writeLargeGradientPng(const juce::File& file, uint32_t width, uint32_t height)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 6), Z_OK);
    std::vector<uint8_t> packed;
    std::vector<uint8_t> row(1 + size_t(width) * 3, 0);
    std::vector<uint8_t> buffer(1 << 16);
    auto pump = [&](int flush)
    {
        do
        {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            packed.insert(packed.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    row[0] = 1; // each byte after the first pixel repeats the pixel before it
    for (uint32_t y = 0; y < height; ++y)
    {
        row[1] = uint8_t(255 - y * 255 / height);
        row[2] = 128;
        row[3] = uint8_t(y * 255 / height);
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&stream);

    const std::vector<uint8_t> png = PngBytes::file(width, height, 8, 2, packed);
    EXPECT_TRUE(file.replaceWithData(png.data(), png.size()));
    return file;
}
} // namespace

// A photo whose painting the memory cannot hold (16384 x 16384 pixels, whose
// painting needs about 7 GB, under limits on the address space that run out
// at different steps) fails the job with its one line saying so of the photo,
// and nothing is written: no step goes on with an image it could not have.
TEST(RestartJobRun, APhotoTooLargeForTheMemoryIsRefusedWithItsReason)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address checker reserves terabytes of address space: a limit on it ends the program at once";
#endif
    const juce::File folder = TestEnvironment::makeTempFolder("job-out-of-memory");
    const juce::File work = folder.getChildFile("work");
    ASSERT_TRUE(work.createDirectory());
    const juce::File photo = writeLargeGradientPng(work.getChildFile("huge.png"), 16384, 16384);
    const juce::StringArray before = folderListing(work);

    for (const char* limitKilobytes : {"4000000", "6000000"})
    {
        const TimedRun run = runWithin(600, juce::File(ZOV_PROGRAM),
                                       photo.getFullPathName() + "," + work.getChildFile("out.jpg").getFullPathName(),
                                       folder, "ulimit -v " + juce::String(limitKilobytes) + "; ");
        SCOPED_TRACE(juce::String("limit ") + limitKilobytes + " KB");
        ASSERT_NE(run.exitCode, 124) << "the program hung";
        EXPECT_EQ(run.exitCode, 1) << run.errorLines.joinIntoString("\n");
        ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
        // Said of the photo: the destination was never tried.
        EXPECT_EQ(run.errorLines[0], "Zovuviru: cannot paint " + photo.getFullPathName() +
                                         ": the photo is too large to paint with the memory available.");
        EXPECT_EQ(folderListing(work), before) << "nothing written, nothing half-written";
    }
}

namespace
{
// A baseline JPEG of width x height pixels (multiples of 16), colour with
// chroma halved both ways, every block mid grey: its Huffman tables hold one
// code each (a DC difference of 0, an end of block), so every block is two
// zero bits and a photo of a quarter of a gigapixel takes 1.5 MB.
juce::File writeGreyHugeJpeg(const juce::File& file, uint16_t width, uint16_t height)
{
    juce::MemoryOutputStream out;
    auto segment = [&out](uint8_t marker, const std::vector<uint8_t>& payload)
    {
        out.writeByte(char(0xFF));
        out.writeByte(char(marker));
        out.writeShortBigEndian(short(payload.size() + 2));
        out.write(payload.data(), payload.size());
    };
    out.writeShortBigEndian(short(0xFFD8));
    std::vector<uint8_t> quantisation(65, 1);
    quantisation[0] = 0;
    segment(0xDB, quantisation);
    segment(0xC0, {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 3, 1, 0x22, 0, 2,
                   0x11, 0, 3, 0x11, 0});
    std::vector<uint8_t> oneCode(17, 0);
    oneCode[1] = 1; // one code of one bit, for the symbol 0 after the counts
    oneCode.push_back(0);
    oneCode[0] = 0x00; // DC table 0
    segment(0xC4, oneCode);
    oneCode[0] = 0x10; // AC table 0
    segment(0xC4, oneCode);
    segment(0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});
    // Four luma and two chroma blocks a 16 x 16 unit, two bits each.
    const size_t bits = size_t(width / 16) * size_t(height / 16) * 12;
    const std::vector<uint8_t> zeros((bits + 7) / 8, 0);
    out.write(zeros.data(), zeros.size());
    out.writeShortBigEndian(short(0xFFD9));
    EXPECT_TRUE(file.replaceWithData(out.getData(), out.getDataSize()));
    return file;
}
} // namespace

// The same in a JPEG of 1.5 MB claiming 16384 x 16384 pixels, under an
// address space of 3 GB: the render warm-up that runs beside the painting
// ran out of memory too, and drew into a copy without pixels (a crash in some
// runs after the job had said its line). Every run ends with the one line
// (which also shows the photo was read) and status 1, no signal, nothing
// written.
TEST(RestartJobRun, AHugeJpegUnderAnAddressSpaceLimitEndsEveryRunWithItsReason)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address checker reserves terabytes of address space: a limit on it ends the program at once";
#endif
    const juce::File folder = TestEnvironment::makeTempFolder("job-huge-jpeg");
    const juce::File work = folder.getChildFile("work");
    ASSERT_TRUE(work.createDirectory());
    const juce::File photo = writeGreyHugeJpeg(work.getChildFile("huge.jpg"), 16384, 16384);
    ASSERT_LT(photo.getSize(), 1600000);
    const juce::StringArray before = folderListing(work);

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE(testing::Message() << "run " << round + 1);
        const TimedRun run = runWithin(600, juce::File(ZOV_PROGRAM),
                                       photo.getFullPathName() + "," + work.getChildFile("out.png").getFullPathName(),
                                       folder, "ulimit -v 3145728; ");
        ASSERT_NE(run.exitCode, 124) << "the program hung";
        EXPECT_EQ(run.exitCode, 1) << "no signal, no other status: " << run.errorLines.joinIntoString("\n");
        ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
        EXPECT_EQ(run.errorLines[0], "Zovuviru: cannot paint " + photo.getFullPathName() +
                                         ": the photo is too large to paint with the memory available.");
        EXPECT_EQ(folderListing(work), before) << "nothing written, nothing half-written";
    }
}

namespace
{
// The program in its window with a photo, under an address space of 3 GB
// (prlimit sets the limit and becomes the program).
class ProgramShortOfMemory : public RunningProgram
{
public:
    ProgramShortOfMemory(const juce::File& homeFolder, const juce::File& photo)
        : RunningProgram(homeFolder, startLimited(homeFolder, photo))
    {
    }

    // Another start with the same folders hands its photo to this one and
    // ends; false when it did not end by itself within 20 s.
    bool handOver(const juce::File& photo) const
    {
        const pid_t second = start(photo);
        int status = 0;
        return second > 0 && waitForChild(second, 20000, status, 10) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static pid_t startLimited(const juce::File& home, const juce::File& photo)
    {
        std::vector<std::string> environment = environmentIn(home, {"ZOV_CHOOSER_ANSWER="});
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> texts = {"prlimit", "--as=3221225472", ZOV_PROGRAM,
                                          photo.getFullPathName().toStdString()};
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        const std::string errors = home.getChildFile("err.txt").getFullPathName().toStdString();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t started = -1;
        if (posix_spawnp(&started, "prlimit", &files, nullptr, argv.data(), envp.data()) != 0)
            started = -1;
        posix_spawn_file_actions_destroy(&files);
        return started;
    }
};
} // namespace

// The same photo opened in the window under the same limit: the window kept
// it, the render ran short beside it, and the framework's own paint buffer was
// refused and written through (a crash in most runs). The photo is refused
// with an alert, the window does not take its name, takes the alert's answer, a
// photo of a usual size opens after it, and the program quits with status 0,
// no crash dump.
TEST(PhotoTooLargeInTheWindow, IsRefusedWithAnAlertAndTheWindowGoesOn)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address checker reserves terabytes of address space: a limit on it ends the program at once";
#endif
    const juce::File folder = TestEnvironment::makeTempFolder("window-huge-jpeg");
    const juce::File photo = writeGreyHugeJpeg(folder.getChildFile("huge.jpg"), 16384, 16384);
    const juce::File portrait = TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg");

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(testing::Message() << "run " << round + 1);
        ProgramShortOfMemory program(folder.getChildFile("home" + juce::String(round)), photo);
        ASSERT_GT(program.pid, 0);
        ASSERT_TRUE(program.waitForStillWindow()) << program.crashDumps().joinIntoString("\n");
        EXPECT_NE(program.title(), "huge.jpg") << "the photo was kept";

        // The alert over the top of the window goes with its answer.
        const juce::Rectangle<int> alertArea(program.area.getX() + 250, program.area.getY() + 40, 500, 120);
        const juce::Image withAlert = readScreen(alertArea);
        xdotoolWithin(10, {"key", "Return"});
        EXPECT_TRUE(
            comesAbout(20, 100, [&] { return visiblyDifferingShare(withAlert, readScreen(alertArea), 12) > 0.3; }))
            << "no alert was answered";

        ASSERT_TRUE(program.handOver(portrait));
        EXPECT_TRUE(comesAbout(120, 200, [&] { return program.title() == "grace_hopper.jpg"; }))
            << "a later photo did not open: " << program.title();
        EXPECT_TRUE(program.waitUntilStill());
        xdotoolWithin(10, {"key", "ctrl+q"});
        EXPECT_EQ(program.waitForEnd(90), 0) << "-1: ended by a signal, -2: still running";
        EXPECT_EQ(program.crashDumps().joinIntoString("\n"), juce::String());
    }
}

// A photo that cannot be read is refused before the GPU, the window and the
// render warm-up start: with its one line, and at the cost of reading it
// (the warm-up alone held 188 MB).
TEST(RestartJobRun, UnreadablePhotosAreRefusedBeforeThePaintingStarts)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-refusals");
    const juce::File corpus = TestEnvironment::sourceDir().getChildFile("tests/fuzz/corpus/load_image_file");
    const juce::File wide = corpus.getChildFile("claims-2147483647x1.png");
    const juce::File tall = corpus.getChildFile("frame-claims-65500x65500.jpg");
    const juce::File fifo = folder.getChildFile("pipe.jpg");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    struct Case
    {
        juce::File photo;
        const char* says;
    };
    const Case cases[] = {
        {wide, "2147483647 x 1 pixels, which is too large"},
        {tall, "65500 x 65500 pixels, which is too large"},
        {fifo, "not a regular file"},
    };
    const juce::File out = folder.getChildFile("out.png");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.photo.getFileName());
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), c.photo.getFullPathName() + "," + out.getFullPathName(),
                       folder.getChildFile("err.txt"));
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
        EXPECT_TRUE(run.errorLines[0].contains(c.says)) << run.errorLines[0];
        EXPECT_GT(run.peakBytes, 0);
#ifndef __SANITIZE_ADDRESS__ // the address checker's own shadow memory alone passes the bound
        EXPECT_LT(run.peakBytes, 100L << 20);
#endif
        EXPECT_FALSE(out.exists());
    }
}

// In the window, a render that cannot get its brushes says so in an alert
// and the view goes on showing the last painting, pixel for pixel, with that
// painting (not the white render) as its image.
TEST(DamagedPack, TheWindowSaysSoAndKeepsTheLastPainting)
{
    const juce::File folder = TestEnvironment::makeTempFolder("window-damaged-pack");
    const juce::File photo = writePhoto(*gradientPhoto(400, 300), folder.getChildFile("photo.png"));
    AppWindow<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    ASSERT_TRUE(app.loadImageFile(photo, false));
    ASSERT_TRUE(pumpUntil([&app] { return idle(app); }, 60000));
    ASSERT_NE(app.layerManager->getEffectLayer(), nullptr);
    // A painting with the good pack is the last good picture.
    app.layerManager->getEffectLayer()->setNeedsRender(true);
    app.requestFullRender();
    ASSERT_TRUE(pumpUntil([&app] { return idle(app); }, 60000));
    ASSERT_TRUE(app.layerManager->getRenderProblems().isEmpty());
    ASSERT_TRUE(AppWindow<ZovuviruAppComponent>::closeAlerts().isEmpty());
    ASSERT_NE(app.imageView->getImage(), nullptr);
    const std::vector<uint8_t> goodPicture = pictureBytes(app.imageView->getPicture());
    const SxRef<SxImageRgbaBytes> goodImage = app.imageView->getImage()->clone();
    // The framework's copy of the picture is the picture (not the photo the
    // view first showed).
    EXPECT_EQ(pictureBytes(app.imageView->getPicture().createCopy()), goodPicture);

    // A pack without the brush descriptions: no brush set can be built.
    ContentPackWriter writer;
    writer.addEntry("Brushes_02", "Brushes_05.png", juce::MemoryBlock(16, true));
    ASSERT_TRUE(writer.writeTo(folder.getChildFile("PennaroZovuviru.bin"), 1, contentPackScrambleByte()));
    setContentPackFolder(folder);
    app.layerManager->getEffectLayer()->setNeedsRender(true);
    app.requestFullRender();
    ASSERT_TRUE(pumpUntil([&app] { return idle(app); }, 60000));
    setContentPackFolder({});

    const juce::StringArray alerts = AppWindow<ZovuviruAppComponent>::closeAlerts();
    ASSERT_EQ(alerts.size(), 1) << alerts.joinIntoString("\n");
    EXPECT_TRUE(alerts[0].contains("could not be made")) << alerts[0];
    const juce::Image& shownNow = app.imageView->getPicture();
    ASSERT_EQ(shownNow.getWidth(), goodImage->width);
    ASSERT_EQ(shownNow.getHeight(), goodImage->height);
    const std::vector<uint8_t> nowPicture = pictureBytes(shownNow);
    int differing = 0;
    for (size_t i = 0; i < nowPicture.size(); ++i)
        differing += nowPicture[i] != goodPicture[i];
    EXPECT_EQ(differing, 0) << "bytes of the shown picture changed by the failed render";
    SxImageRgbaBytes* image = app.imageView->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::memcmp(image->pixels, goodImage->pixels, goodImage->byteCount()), 0)
        << "the view's image is the last painting, which a save would stand on";
}

namespace
{

// A PNG written to its end (the IEND chunk closes it) that decodes whole.
bool isWholePng(const juce::File& file, int width, int height)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 12)
        return false;
    static const uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (std::memcmp(static_cast<const uint8_t*>(bytes.getData()) + bytes.getSize() - 12, iend, 12) != 0)
        return false;
    SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(file);
    return image && image->width == width && image->height == height;
}
} // namespace

// A signal that ends a -r job while it writes leaves nothing under the
// destination's name and no half-written file beside it; a signal the job
// was started with ignored (nohup's SIGHUP) lets it finish its painting.
// The job is started by its bare name from another folder, as a launcher
// does. When the job happens to be done before the signal lands, its
// painting must be whole.
TEST(RestartJobRun, ASignalWhileWritingLeavesNothingHalfWritten)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-signalled");
    constexpr int width = 2400;
    constexpr int height = 1350;
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(width, height);
    ASSERT_TRUE(sample);
    const juce::File photo = writePhoto(*sample, folder.getChildFile("photo.jpg"));
    const juce::File launcherFolder = folder.getChildFile("launcher");
    const juce::File paintings = folder.getChildFile("paintings");
    ASSERT_TRUE(launcherFolder.createDirectory() && paintings.createDirectory());
    const juce::File out = paintings.getChildFile("out.png");
    const juce::File err = folder.getChildFile("err.txt");

    struct Case
    {
        int signal;
        bool ignored;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, true}})
    {
        SCOPED_TRACE(juce::String("signal ") + juce::String(strsignal(c.signal)) + (c.ignored ? " (ignored)" : ""));
        bool signalledWhileWriting = false;
        // The signal may land after the painting is in place; a few tries
        // then give the interesting moment.
        for (int attempt = 0; attempt < 3 && !signalledWhileWriting; ++attempt)
        {
            for (const juce::File& f : paintings.findChildFiles(juce::File::findFiles, false))
                f.deleteFile();
            const pid_t job = startJobAsLauncher(photo.getFullPathName() + "," + out.getFullPathName(), launcherFolder,
                                                 err, c.ignored ? std::vector<int>{c.signal} : std::vector<int>{});
            ASSERT_GT(job, 0);
            int status = 0;
            bool ended = false;
            const juce::uint32 end = juce::Time::getMillisecondCounter() + 60000;
            while (!ended)
            {
                if (::waitpid(job, &status, WNOHANG) == job)
                    ended = true;
                else if (holdsPartFile(paintings))
                {
                    ::kill(job, c.signal);
                    signalledWhileWriting = true;
                    ASSERT_TRUE(waitForChild(job, jobTimeLimitMilliseconds, status))
                        << "the job never ended after the signal";
                    ended = true;
                }
                else if (juce::Time::getMillisecondCounter() > end)
                {
                    waitForChild(job, 0, status);
                    FAIL() << "the job never ended";
                }
                else
                    ::usleep(500);
            }
            const juce::String errors = err.loadFileAsString().trim();
            juce::StringArray names;
            for (const juce::File& f : paintings.findChildFiles(juce::File::findFilesAndDirectories, false))
                names.add(f.getFileName());
            if (WIFSIGNALED(status))
            {
                EXPECT_FALSE(c.ignored) << "an ignored signal ended the job";
                EXPECT_EQ(WTERMSIG(status), c.signal) << "ended by the signal itself";
                // Killed while writing: nothing at all; killed just after the
                // painting was put in place: that whole painting.
                if (!names.isEmpty())
                {
                    EXPECT_EQ(names, juce::StringArray("out.png"));
                    EXPECT_TRUE(isWholePng(out, width, height));
                    signalledWhileWriting = false;
                }
            }
            else
            {
                // Done before the signal, or the signal was ignored.
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
                EXPECT_EQ(names, juce::StringArray("out.png")) << errors;
                EXPECT_TRUE(isWholePng(out, width, height));
                if (!c.ignored)
                    signalledWhileWriting = false;
            }
            if (::testing::Test::HasFailure())
                return;
        }
        EXPECT_TRUE(signalledWhileWriting) << "the signal never came while the painting was written";
    }
}

namespace
{
// Stands where an X server would, on 127.0.0.1: counts the connections made
// to it and closes each at once, so a client finds no display behind it.
class CountingDisplay
{
public:
    CountingDisplay()
    {
        for (int n = 47; n < 100 && listener < 0; ++n)
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(6000 + n));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 8) == 0)
            {
                listener = fd;
                number = n;
            }
            else
                ::close(fd);
        }
        if (listener >= 0)
            thread = std::thread([this] { serve(); });
    }
    ~CountingDisplay()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        if (listener >= 0)
            ::close(listener);
    }
    bool listening() const { return listener >= 0; }
    std::string name() const { return "127.0.0.1:" + std::to_string(number); }
    int connections() const { return accepted; }

private:
    void serve()
    {
        while (!stopping)
        {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 20) == 1)
            {
                const int client = ::accept(listener, nullptr, nullptr);
                if (client >= 0)
                {
                    ::close(client);
                    ++accepted;
                }
            }
        }
    }

    int listener = -1;
    int number = 0;
    std::atomic<int> accepted{0};
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// This process's environment without the named variables, plus those added;
// made before fork, where the child may no longer allocate.
class ChildEnvironment
{
public:
    explicit ChildEnvironment(std::initializer_list<const char*> dropped)
    {
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::none_of(dropped.begin(), dropped.end(), [&name](const char* d) { return name == d; }))
                entries.push_back(entry);
        }
    }
    void add(const std::string& name, const std::string& value) { entries.push_back(name + "=" + value); }
    char** get()
    {
        pointers.clear();
        for (std::string& entry : entries)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }

private:
    std::vector<std::string> entries;
    std::vector<char*> pointers;
};

struct RefusedRun
{
    int exitCode = -1; // -1: not a normal exit
    juce::StringArray errorLines;
    juce::String name; // the process's name as it ended: "exe" once it restarted itself
};

// Runs "Zovuviru -r arguments" with the given DISPLAY (none when empty),
// without OMP_WAIT_POLICY (so that a good job restarts itself) and with its
// own empty user folders.
RefusedRun runRefusedJob(const juce::String& arguments, const std::string& display, const juce::File& userFolder,
                         const juce::File& errorFile)
{
    // Everything the child needs is made before fork.
    ChildEnvironment environment({"DISPLAY", "OMP_WAIT_POLICY", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
    if (!display.empty())
        environment.add("DISPLAY", display);
    environment.add("XDG_CONFIG_HOME", userFolder.getChildFile("config").getFullPathName().toStdString());
    environment.add("XDG_DATA_HOME", userFolder.getChildFile("data").getFullPathName().toStdString());
    char** envp = environment.get();
    JobCommandLine command(arguments);
    const std::string err = errorFile.getFullPathName().toStdString();

    const pid_t child = forkProgram(command.program.c_str(), command.argv, envp, err.c_str(), false);
    RefusedRun run;
    // The ended process stays until it is reaped: its name is read first. A
    // refusal takes a fraction of a second; one that has not come within a
    // minute never comes, and the process is killed.
    siginfo_t info{};
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 60000;
    while (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == 0 &&
           juce::Time::getMillisecondCounter() < end)
        ::usleep(1000);
    const bool ended = info.si_pid == child;
    if (ended)
        run.name = juce::File("/proc/" + juce::String(child) + "/comm").loadFileAsString().trim();
    int status = 0;
    waitForChild(child, ended ? 10000 : 0, status);
    run.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errorLines = juce::StringArray::fromLines(errorFile.loadFileAsString().trimEnd());
    run.errorLines.removeEmptyStrings();
    if (!ended)
        run.errorLines.add("(still running after 60 s: killed)");
    return run;
}
} // namespace

// A job that cannot run is refused before everything that costs: no X
// connection (it needs no display at all), no start of the program again, no
// application (which would make its user folders): its one line and status 1,
// as with a display. A cut-off photo is found by reading it.
TEST(RestartJobRun, RefusalsComeBeforeTheDisplayAndTheRestart)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-quick-refusals");
    const juce::File photo = writePhoto(*gradientPhoto(640, 480), folder.getChildFile("photo.jpg"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(photo.loadFileAsData(bytes));
    const juce::File cut = folder.getChildFile("cut.jpg");
    ASSERT_TRUE(cut.replaceWithData(bytes.getData(), bytes.getSize() / 2));
    const juce::File text = folder.getChildFile("x.jpg");
    ASSERT_TRUE(text.replaceWithText("not a photo"));
    const juce::String missing = folder.getChildFile("missing.jpg").getFullPathName();
    const juce::String out = folder.getChildFile("out.png").getFullPathName();
    const juce::String nowhere = folder.getChildFile("nowhere/out.png").getFullPathName();
    const juce::String bmp = folder.getChildFile("out.bmp").getFullPathName();
    const juce::String notAPhoto = ": The file is not a photo that can be opened, or it is damaged.";
    struct Case
    {
        juce::String arguments;
        juce::String line;
    };
    const Case cases[] = {
        {missing + "," + out, "Zovuviru: -r " + missing + ": the file does not exist"},
        {text.getFullPathName() + "," + out, "Zovuviru: cannot read " + text.getFullPathName() + notAPhoto},
        {cut.getFullPathName() + "," + out, "Zovuviru: cannot read " + cut.getFullPathName() + notAPhoto},
        {photo.getFullPathName() + "," + nowhere, "Zovuviru: -r " + nowhere + ": the folder " +
                                                      folder.getChildFile("nowhere").getFullPathName() +
                                                      " does not exist"},
        {photo.getFullPathName() + "," + bmp,
         "Zovuviru: -r " + bmp + ": the destination must end in .png, .jpg, .jpeg, .tif or .tiff"},
    };
    CountingDisplay display;
    ASSERT_TRUE(display.listening());
    const juce::File user = folder.getParentDirectory().getChildFile("job-quick-refusals-user");
    const juce::File err = folder.getParentDirectory().getChildFile("job-quick-refusals.err");
    const juce::StringArray before = folderListing(folder);
    for (const Case& c : cases)
        for (const std::string& shown : {display.name(), std::string()})
        {
            SCOPED_TRACE(c.arguments + (shown.empty() ? " without DISPLAY" : " with DISPLAY=" + shown));
            user.deleteRecursively();
            ASSERT_TRUE(user.createDirectory());
            const int connectionsBefore = display.connections();
            const RefusedRun run = runRefusedJob(c.arguments, shown, user, err);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.errorLines.joinIntoString("\n"), c.line);
            EXPECT_EQ(run.name, "Zovuviru") << "it started itself again";
            EXPECT_EQ(display.connections(), connectionsBefore) << "it connected to the display";
            EXPECT_EQ(folderListing(user), juce::StringArray()) << "the application started";
            EXPECT_EQ(folderListing(folder), before);
        }
}

// A job on an X server of its own (as xvfb-run gives it) keeps the server
// from resetting while it starts: the connection that finds the display is
// closed only once the framework's own is open. A server resets when its
// last client leaves, and the next connection waits for the reset.
TEST(RestartJobRun, TheDisplayIsNotResetWhileTheJobStarts)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-own-display");
    const juce::File photo = writePhoto(*gradientPhoto(64, 48), folder.getChildFile("photo.png"));
    const juce::File out = folder.getChildFile("out.png");
    const juce::File serverLog = folder.getChildFile("server.log");

    // The server says which display it took on a pipe, and logs every client
    // that connects and leaves.
    int numberPipe[2];
    ASSERT_EQ(::pipe(numberPipe), 0);
    const std::string log = serverLog.getFullPathName().toStdString();
    const std::string numberFd = std::to_string(numberPipe[1]);
    const pid_t server = fork();
    if (server == 0)
    {
        ::close(numberPipe[0]);
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(logFd, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", numberFd.c_str(), "-audit", "4", "-nolisten", "tcp", "-screen", "0",
                 "1280x1024x24", nullptr);
        _exit(127);
    }
    ::close(numberPipe[1]);
    // The server writes the number and its line end apart, and ends itself
    // when the second write finds the pipe closed: read up to the line end.
    char number[16] = {};
    size_t got = 0;
    while (got < sizeof(number) - 1 && std::strchr(number, '\n') == nullptr)
    {
        const ssize_t part = ::read(numberPipe[0], number + got, sizeof(number) - 1 - got);
        if (part <= 0)
            break;
        got += size_t(part);
    }
    ::close(numberPipe[0]);
    ASSERT_GT(got, 0u) << "the X server did not start";
    const std::string display = ":" + juce::String(number).trim().toStdString();

    ChildEnvironment environment({"DISPLAY"});
    environment.add("DISPLAY", display);
    char** envp = environment.get();
    JobCommandLine command(photo.getFullPathName() + "," + out.getFullPathName());
    const pid_t child = fork();
    if (child == 0)
    {
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, 1);
        ::execve(command.program.c_str(), command.argv, envp);
        _exit(127);
    }
    int status = 0;
    const bool ended = waitForChild(child, jobTimeLimitMilliseconds, status, 5);
    ::kill(server, SIGTERM);
    int serverStatus = 0;
    waitForChild(server, 10000, serverStatus, 5);
    ASSERT_TRUE(ended) << "the job never ended";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(out.existsAsFile());

    // "AUDIT: <time>: <server pid>: client <n> connected from ... pid=<pid> )"
    // and "... client <n> disconnected".
    int open = 0;
    int connections = 0;
    bool emptiedBeforeTheEnd = false;
    juce::StringArray lines = juce::StringArray::fromLines(serverLog.loadFileAsString());
    lines.removeEmptyStrings();
    for (const juce::String& line : lines)
    {
        if (line.contains(" connected from "))
        {
            emptiedBeforeTheEnd = emptiedBeforeTheEnd || (connections > 0 && open == 0);
            ++open;
            ++connections;
        }
        else if (line.endsWith(" disconnected"))
            --open;
    }
    EXPECT_GT(connections, 0) << serverLog.loadFileAsString();
    EXPECT_EQ(open, 0) << serverLog.loadFileAsString();
    EXPECT_FALSE(emptiedBeforeTheEnd) << "the server reset while the job started:\n" << serverLog.loadFileAsString();
}
