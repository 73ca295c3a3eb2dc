// The photo and painting files, each photo given on the command line in turn:
// decoding a JPEG photo into our image (and, beside it, through a framework
// image as the loader used to), encoding it as JPEG at the save's quality, as
// PNG at zlib's default level and at the paintings' level, and writing the
// saved painting's uncompressed TIFF to a file.
//
// Every figure is a ratio to a reference measured in the same run: the codecs
// against a plain memcpy of the same pixels, the TIFF file against writing
// the same bytes to a file the same safe way (beside it, synced, renamed),
// and the fast PNG's size against zlib's default. The codecs run on one core
// and are timed in the thread's own processor time (on a machine shared with
// other jobs the wall clock mostly measures the waiting); the PNG encoder and
// the file writes are timed on the wall clock too. Best of three each.
//
//   bench_files [photo.jpg ...]     (default: the large sample photo)

#include "bench/BenchTiming.h"
#include "imaging/FileReplacement.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace
{
constexpr int rounds = 3;

double clockSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1.0e-9;
}

struct Timing
{
    double cpu = -1.0;  // the thread's (or, for work on several threads, the process's) processor time
    double wall = -1.0; // the wall clock
    bool failed() const { return cpu < 0.0; }
};

template <typename Work> Timing best(int count, bool severalThreads, Work work)
{
    const clockid_t clock = severalThreads ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID;
    Timing result{1.0e30, 1.0e30};
    for (int i = 0; i < count; ++i)
    {
        const double cpuStart = clockSeconds(clock);
        const auto wallStart = std::chrono::steady_clock::now();
        if (!work())
            return {};
        result.cpu = std::min(result.cpu, clockSeconds(clock) - cpuStart);
        result.wall = std::min(
            result.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    return result;
}

struct Goal
{
    const char* stage;
    double target; // megapixels per second, or 0 when the goal is a ratio
    double ours;   // megapixels per second, or the ratio
    const char* reference;
    double ratio;
    juce::String note;
};

void printStage(const char* name, double megapixels, const Timing& t, double reference, const char* referenceName,
                bool wallToo, size_t bytes = 0)
{
    if (t.failed())
    {
        std::printf("  %-38s failed\n", name);
        return;
    }
    std::printf("  %-38s %8.1f ms cpu %7.1f MP/s  %6.1fx %s", name, t.cpu * 1e3, megapixels / t.cpu,
                t.cpu / reference, referenceName);
    if (wallToo)
        std::printf("  (wall %.1f ms, %.1f MP/s)", t.wall * 1e3, megapixels / t.wall);
    if (bytes > 0)
        std::printf("  %.2f MB", double(bytes) / 1.0e6);
    std::printf("\n");
}

size_t encodedSize(const SxImageRgbaBytes& image, ImageFileType type, const ImageWriteOptions& options)
{
    juce::MemoryOutputStream out;
    encodeImage(image, type, out, options);
    return out.getDataSize();
}

bool benchPhoto(const juce::File& photoFile, const juce::File& folder)
{
    SxRef<SxImageRgbaBytes> photo = loadSxImageFromFile(photoFile);
    if (!photo)
    {
        std::fprintf(stderr, "bench_files: cannot read %s\n", photoFile.getFullPathName().toRawUTF8());
        return false;
    }
    const double mp = double(photo->width) * double(photo->height) / 1.0e6;
    SxImageRgbaBytes copy(photo->width, photo->height);
    const Timing copyTime = best(rounds * 3, false,
                                 [&]
                                 {
                                     std::memcpy(copy.pixels, photo->pixels, photo->byteCount());
                                     return true;
                                 });
    const double reference = copyTime.cpu;
    std::printf("\n%s, %d x %d (%.1f MP); the copy: %.1f ms\n", photoFile.getFileName().toRawUTF8(), photo->width,
                photo->height, mp, reference * 1e3);
    std::vector<Goal> goals;

    const Timing decode = best(rounds, false,
                               [&]
                               {
                                   SxRef<SxImageRgbaBytes> image =
                                       loadSxImageFromFile(photoFile);
                                   return image.get() != nullptr;
                               });
    printStage("JPEG decode into our image", mp, decode, reference, "the copy", false);
    goals.push_back({"JPEG decode", 150.0, mp / decode.cpu, "memcpy", decode.cpu / reference, {}});
    printStage("JPEG decode through a framework image", mp,
               best(rounds, false,
                    [&]
                    {
                        const juce::Image decoded = loadImageWithDefaultFormats(photoFile);
                        SxImageRgbaBytes image(decoded);
                        return image.pixels != nullptr;
                    }),
               reference, "the copy", false);

    ImageWriteOptions jpeg;
    jpeg.jpegQuality = 85;
    const Timing jpegEncode = best(rounds, false,
                                   [&]
                                   {
                                       juce::MemoryOutputStream out;
                                       return encodeImage(*photo, ImageFileType::jpeg, out, jpeg);
                                   });
    printStage("JPEG encode, quality 85", mp, jpegEncode, reference, "the copy", false,
               encodedSize(*photo, ImageFileType::jpeg, jpeg));
    goals.push_back({"JPEG encode", 150.0, mp / jpegEncode.cpu, "memcpy", jpegEncode.cpu / reference, {}});

    ImageWriteOptions pngDefault;
    const size_t defaultSize = encodedSize(*photo, ImageFileType::png, pngDefault);
    printStage("PNG encode, zlib's default", mp,
               best(rounds, false,
                    [&]
                    {
                        juce::MemoryOutputStream out;
                        return encodeImage(*photo, ImageFileType::png, out, pngDefault);
                    }),
               reference, "the copy", false, defaultSize);
    ImageWriteOptions pngPainting;
    pngPainting.pngCompressionLevel = paintingPngCompressionLevel;
    const size_t paintingSize = encodedSize(*photo, ImageFileType::png, pngPainting);
    const Timing png = best(rounds, true,
                            [&]
                            {
                                juce::MemoryOutputStream out;
                                return encodeImage(*photo, ImageFileType::png, out, pngPainting);
                            });
    printStage("PNG encode, the paintings' level", mp, png, reference, "the copy", true, paintingSize);
    goals.push_back({"PNG encode (wall)", 40.0, mp / png.wall, "memcpy", png.wall / reference,
                     juce::String::formatted("%.1f MP/s per core; size %.2fx zlib's default", mp / png.cpu,
                                             double(paintingSize) / double(std::max<size_t>(1, defaultSize)))});

    // The saved painting's TIFF into a file, against the same bytes written
    // to a file the same way.
    ImageWriteOptions tiff;
    tiff.tiffAlwaysAlpha = true;
    tiff.tiffCompressed = false;
    juce::MemoryOutputStream tiffBytes;
    encodeImage(*photo, ImageFileType::tiff, tiffBytes, tiff);
    const juce::File tiffFile = folder.getChildFile("painting.tif");
    const juce::File plainFile = folder.getChildFile("plain.bin");
    const Timing plainWrite = best(rounds, true,
                                   [&]
                                   {
                                       return replaceFileContents(plainFile,
                                                                  [&](juce::OutputStream& out, juce::String&) {
                                                                      return out.write(tiffBytes.getData(),
                                                                                       tiffBytes.getDataSize());
                                                                  });
                                   });
    const Timing tiffWrite =
        best(rounds, true, [&] { return writeImageFile(*photo, tiffFile, tiff); });
    std::printf("  %-38s %8.1f ms cpu  (wall %.1f ms)  %.2f MB\n", "plain write of the TIFF's bytes",
                plainWrite.cpu * 1e3, plainWrite.wall * 1e3, double(tiffBytes.getDataSize()) / 1.0e6);
    printStage("TIFF written to a file, uncompressed", mp, tiffWrite, plainWrite.cpu, "the plain write", true,
               size_t(tiffFile.getSize()));
    goals.push_back({"TIFF file (wall)", 0.0, tiffWrite.wall / plainWrite.wall, "plain write of the bytes",
                     tiffWrite.wall / plainWrite.wall,
                     juce::String::formatted("cpu %.2fx", tiffWrite.cpu / plainWrite.cpu)});
    tiffFile.deleteFile();
    plainFile.deleteFile();

    std::printf("  goals:\n");
    for (const Goal& g : goals)
    {
        if (g.target > 0.0)
            std::printf("    %-18s %7.1f MP/s (goal %.0f: %s)  %6.1fx %s  %s\n", g.stage, g.ours, g.target,
                        g.ours >= g.target ? "met" : "not met", g.ratio, g.reference, g.note.toRawUTF8());
        else
            std::printf("    %-18s %7.2fx %s  %s\n", g.stage, g.ratio, g.reference, g.note.toRawUTF8());
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::Array<juce::File> photos = photoArguments(argc, argv, juce::File(ZOV_SOURCE_DIR).getChildFile("samples"),
                                                          {"seeding_by_Clements_Engelhardt.jpg"});
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("bench_files-" + juce::String(int(getpid())));
    folder.createDirectory();
    bool ok = true;
    for (const juce::File& photo : photos)
        ok = benchPhoto(photo, folder) && ok;
    folder.deleteRecursively();
    return ok ? 0 : 1;
}
