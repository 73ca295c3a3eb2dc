// The photo files of the photo-to-painting path, on one core: decoding a JPEG
// photo into our image (and, beside it, through a framework image as the
// loader used to), encoding it as JPEG at the save's quality, as PNG at zlib's
// default level and at the level paintings are saved at, and as the saved
// painting's uncompressed TIFF. Each figure is also given as a ratio to a
// plain memcpy of the same pixels measured in the same run. The times are the
// thread's own processor time, best of three: the work is single-threaded,
// and on a machine shared with other jobs the wall clock mostly measures
// the waiting.
//
//   bench_files [photo.jpg]     (default: the large sample photo)

#include "imaging/ImageFileWriter.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
constexpr int rounds = 3;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1.0e-9;
}

template <typename Work> double bestCpuSeconds(int count, Work work)
{
    double best = 1.0e30;
    for (int i = 0; i < count; ++i)
    {
        const double start = threadSeconds();
        if (!work())
            return -1.0;
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

struct Row
{
    double megapixels = 0.0;
    double reference = 0.0;

    void print(const char* name, double seconds, size_t bytes = 0) const
    {
        if (seconds < 0.0)
        {
            std::printf("  %-40s failed\n", name);
            return;
        }
        std::printf("  %-40s %8.1f ms  %7.1f MP/s  %6.1fx the copy", name, seconds * 1e3, megapixels / seconds,
                    seconds / reference);
        if (bytes > 0)
            std::printf("  %6.1f MB", double(bytes) / 1.0e6);
        std::printf("\n");
    }
};

size_t encodedSize(const SxImageRgbaBytes& image, ImageFileType type, const ImageWriteOptions& options)
{
    juce::MemoryOutputStream out;
    encodeImage(image, type, out, options);
    return out.getDataSize();
}
} // namespace

int main(int argc, char** argv)
{
    const juce::File photoFile =
        argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                 : juce::File(ZOV_SOURCE_DIR).getChildFile("samples/seeding_by_Clements_Engelhardt.jpg");
    SxRef<SxImageRgbaBytes> photo = SxRef<SxImageRgbaBytes>::adopt(loadSxImageFromFile(photoFile));
    if (!photo)
    {
        std::fprintf(stderr, "bench_files: cannot read %s\n", photoFile.getFullPathName().toRawUTF8());
        return 1;
    }
    Row row;
    row.megapixels = double(photo->width) * double(photo->height) / 1.0e6;
    SxImageRgbaBytes copy(photo->width, photo->height);
    row.reference = bestCpuSeconds(rounds * 3,
                                   [&]
                                   {
                                       std::memcpy(copy.pixels, photo->pixels, photo->byteCount());
                                       return true;
                                   });
    std::printf("%s, %d x %d (%.1f MP); the copy: %.1f ms\n", photoFile.getFileName().toRawUTF8(), photo->width,
                photo->height, row.megapixels, row.reference * 1e3);

    row.print("JPEG decode into our image",
              bestCpuSeconds(rounds,
                             [&]
                             {
                                 SxRef<SxImageRgbaBytes> image =
                                     SxRef<SxImageRgbaBytes>::adopt(loadSxImageFromFile(photoFile));
                                 return image.get() != nullptr;
                             }));
    row.print("JPEG decode through a framework image", bestCpuSeconds(rounds,
                                                                      [&]
                                                                      {
                                                                          const juce::Image decoded =
                                                                              loadImageWithDefaultFormats(photoFile);
                                                                          SxImageRgbaBytes image(decoded);
                                                                          return image.pixels != nullptr;
                                                                      }));

    ImageWriteOptions jpeg;
    jpeg.jpegQuality = 85;
    row.print("JPEG encode, quality 85",
              bestCpuSeconds(rounds,
                             [&]
                             {
                                 juce::MemoryOutputStream out;
                                 return encodeImage(*photo, ImageFileType::jpeg, out, jpeg);
                             }),
              encodedSize(*photo, ImageFileType::jpeg, jpeg));

    ImageWriteOptions pngDefault;
    ImageWriteOptions pngPainting;
    pngPainting.pngCompressionLevel = paintingPngCompressionLevel;
    for (const auto& [name, options] :
         {std::pair<const char*, ImageWriteOptions*>{"PNG encode, zlib's default", &pngDefault},
          {"PNG encode, the paintings' level", &pngPainting}})
        row.print(name,
                  bestCpuSeconds(rounds,
                                 [&]
                                 {
                                     juce::MemoryOutputStream out;
                                     return encodeImage(*photo, ImageFileType::png, out, *options);
                                 }),
                  encodedSize(*photo, ImageFileType::png, *options));

    ImageWriteOptions tiff;
    tiff.tiffAlwaysAlpha = true;
    tiff.tiffCompressed = false;
    row.print("TIFF encode, uncompressed",
              bestCpuSeconds(rounds,
                             [&]
                             {
                                 juce::MemoryOutputStream out;
                                 return encodeImage(*photo, ImageFileType::tiff, out, tiff);
                             }),
              encodedSize(*photo, ImageFileType::tiff, tiff));
    return 0;
}
