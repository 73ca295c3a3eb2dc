#pragma once

#include <juce_core/juce_core.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

// What the TIFF reader and writer share: libtiff's messages for one file kept
// for the failure reason instead of going to standard error, and an owning
// handle.
namespace TiffHandles
{
inline int collectMessage(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    auto* messages = static_cast<juce::String*>(userData);
    if (messages->isEmpty())
        *messages = juce::String(module != nullptr ? module : "libtiff") + ": " + juce::String(text);
    return 1;
}

struct Closer
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Owned = std::unique_ptr<TIFF, Closer>;

// Open options that send errors into messages and drop warnings.
inline std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> openOptions(juce::String& messages)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), collectMessage, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(
        options.get(), [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
    return options;
}

// One image of a file that a painting may be made of.
struct Image
{
    int directory = -1;  // a top-level directory's index, or -1 for a SubIFD
    uint64_t offset = 0; // where its directory lies
    uint32_t width = 0;  // as stored, before any turn
    uint32_t height = 0;
    bool reduced = false;
    // As stated, or inherited from the directory that lists a SubIFD when it
    // states none; upright when neither does.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    // For a SubIFD, where the directory that lists it lies: the TIFF-EP
    // layout states the resolution there too, for the file as a whole.
    uint64_t listedByOffset = 0;

    uint64_t pixels() const { return uint64_t(width) * height; }
};

// The images of the file a painting may be made of, the one a viewer shows
// first: the first directory that is no reduced-resolution image, or in
// place of a directory its full-resolution SubIFDs when they are larger (the
// TIFF-EP layout puts the full image in a SubIFD behind a thumbnail, which
// states the orientation for it), the larger of those first; then the
// directories after it in turn, and last the reduced-resolution images,
// largest first, for a file that holds no other or none that can be read.
// Transparency masks and raw sensor data are no photo and are left out.
// Only so many directories are looked at; a file whose directories cannot
// all be walked lists those read. A file of none of these has its first
// directory as the one candidate, described as the others are. Leaves the
// file at any directory.
std::vector<Image> paintedImageCandidates(TIFF* tiff);

// Makes the image the current directory; false when it cannot be read back.
inline bool toImage(TIFF* tiff, const Image& image)
{
    if (image.directory >= 0)
        return TIFFSetDirectory(tiff, tdir_t(image.directory)) != 0;
    return TIFFSetSubDirectory(tiff, image.offset) != 0;
}
} // namespace TiffHandles
