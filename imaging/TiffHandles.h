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

// Makes the image a painting is made of the current directory: the largest
// image of the file, among its directories and the SubIFDs they list (the
// TIFF-EP layout puts the full image in a SubIFD behind a thumbnail); of two
// the same size the full-resolution one, then the first. Transparency masks
// and raw sensor data are no photo and are passed over. Only so many
// directories are looked at; a file whose directories cannot all be walked
// chooses among those read. With no image to choose the file stays at its
// first directory. False when the one chosen cannot be read back.
inline bool toPaintedImage(TIFF* tiff)
{
    // Past this many the file is no photo anyone wrote.
    constexpr int kMostDirectories = 64;
    constexpr size_t kMostSubImages = 64;
    constexpr uint16_t kLinearRaw = 34892;
    struct Image
    {
        int directory = -1; // a top-level directory's index, or -1 for a SubIFD
        uint64_t offset = 0;
        uint64_t pixels = 0;
        bool reduced = false;
    };
    // The current directory as a candidate; none when it is no photo.
    auto describe = [tiff](int directory, uint64_t offset, std::vector<Image>& images)
    {
        uint32_t kind = 0, width = 0, height = 0;
        uint16_t photometric = PHOTOMETRIC_RGB;
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 0 ||
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 0 || (kind & FILETYPE_MASK) != 0 ||
            photometric == PHOTOMETRIC_MASK || photometric == PHOTOMETRIC_CFA || photometric == kLinearRaw)
            return;
        images.push_back({directory, offset, uint64_t(width) * height, (kind & FILETYPE_REDUCEDIMAGE) != 0});
    };

    std::vector<Image> images;
    std::vector<uint64_t> subImages;
    for (int i = 0; i < kMostDirectories; ++i)
    {
        describe(i, TIFFCurrentDirOffset(tiff), images);
        uint16_t count = 0;
        uint64_t* offsets = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) == 1 && offsets != nullptr)
            for (uint16_t s = 0; s < count && subImages.size() < kMostSubImages; ++s)
                subImages.push_back(offsets[s]);
        if (TIFFReadDirectory(tiff) == 0)
            break;
    }
    for (const uint64_t offset : subImages)
        if (TIFFSetSubDirectory(tiff, offset) != 0)
            describe(-1, offset, images);

    const Image* chosen = nullptr;
    for (const Image& image : images)
        if (chosen == nullptr || image.pixels > chosen->pixels ||
            (image.pixels == chosen->pixels && chosen->reduced && !image.reduced))
            chosen = &image;
    if (chosen == nullptr || chosen->directory >= 0)
        return TIFFSetDirectory(tiff, tdir_t(chosen != nullptr ? chosen->directory : 0)) != 0;
    return TIFFSetSubDirectory(tiff, chosen->offset) != 0;
}
} // namespace TiffHandles
