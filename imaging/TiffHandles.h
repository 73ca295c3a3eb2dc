#pragma once

#include <juce_core/juce_core.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>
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
    uint64_t pixels = 0;
    bool reduced = false;
    // As stated, or inherited from the directory that lists a SubIFD when it
    // states none; upright when neither does.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    // For a SubIFD, where the directory that lists it lies: the TIFF-EP
    // layout states the resolution there too, for the file as a whole.
    uint64_t listedByOffset = 0;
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
// all be walked lists those read. With no image listed the file's first
// directory is the one candidate. Leaves the file at any directory.
inline std::vector<Image> paintedImageCandidates(TIFF* tiff)
{
    // Past this many the file is no photo anyone wrote.
    constexpr int kMostDirectories = 64;
    constexpr size_t kMostSubImages = 64;
    constexpr uint16_t kLinearRaw = 34892;
    // The current directory's orientation; 0 when it states none it may have.
    auto statedOrientation = [tiff]
    {
        uint16_t orientation = 0;
        if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 0 || orientation < ORIENTATION_TOPLEFT ||
            orientation > ORIENTATION_LEFTBOT)
            return uint16_t(0);
        return orientation;
    };
    // The current directory as an image; none when it is no photo.
    auto describe = [tiff, &statedOrientation](int directory, uint64_t offset, uint16_t listedBy,
                                               uint64_t listedByOffset) -> std::optional<Image>
    {
        uint32_t kind = 0, width = 0, height = 0;
        uint16_t photometric = PHOTOMETRIC_RGB;
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 0 ||
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 0 || (kind & FILETYPE_MASK) != 0 ||
            photometric == PHOTOMETRIC_MASK || photometric == PHOTOMETRIC_CFA || photometric == kLinearRaw)
            return std::nullopt;
        const uint16_t orientation = statedOrientation();
        return Image{directory,
                     offset,
                     uint64_t(width) * height,
                     (kind & FILETYPE_REDUCEDIMAGE) != 0,
                     orientation != 0 ? orientation : listedBy,
                     listedByOffset};
    };

    struct Listed
    {
        std::optional<Image> image;
        uint16_t orientation; // stated, for its SubIFDs
        uint64_t offset;
        std::vector<uint64_t> subImages;
    };
    std::vector<Listed> directories;
    size_t subImageCount = 0;
    for (int i = 0; i < kMostDirectories; ++i)
    {
        const uint64_t offset = TIFFCurrentDirOffset(tiff);
        Listed listed{describe(i, offset, 0, 0), statedOrientation(), offset, {}};
        uint16_t count = 0;
        uint64_t* offsets = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) == 1 && offsets != nullptr)
            for (uint16_t s = 0; s < count && subImageCount < kMostSubImages; ++s, ++subImageCount)
                listed.subImages.push_back(offsets[s]);
        directories.push_back(std::move(listed));
        if (TIFFReadDirectory(tiff) == 0)
            break;
    }

    std::vector<Image> candidates, reduced;
    // A directory listed twice (a loop of SubIFDs, or one shared) is tried once.
    std::vector<uint64_t> seen;
    auto add = [&](const Image& image)
    {
        if (std::find(seen.begin(), seen.end(), image.offset) != seen.end())
            return;
        seen.push_back(image.offset);
        (image.reduced ? reduced : candidates).push_back(image);
    };
    auto larger = [](const Image& a, const Image& b) { return a.pixels > b.pixels; };
    for (const Listed& listed : directories)
    {
        std::vector<Image> group;
        if (listed.image)
            group.push_back(*listed.image);
        for (const uint64_t offset : listed.subImages)
            if (TIFFSetSubDirectory(tiff, offset) != 0)
                if (const std::optional<Image> sub = describe(-1, offset, listed.orientation, listed.offset))
                    group.push_back(*sub);
        // The directory first among its SubIFDs as large as it.
        std::stable_sort(group.begin(), group.end(), larger);
        for (const Image& image : group)
            add(image);
    }
    std::stable_sort(reduced.begin(), reduced.end(), larger);
    candidates.insert(candidates.end(), reduced.begin(), reduced.end());
    for (Image& image : candidates)
        if (image.orientation == 0)
            image.orientation = ORIENTATION_TOPLEFT;
    if (candidates.empty())
        candidates.push_back(Image{0, 0, 0, false, ORIENTATION_TOPLEFT, 0});
    return candidates;
}

// Makes the image the current directory; false when it cannot be read back.
inline bool toImage(TIFF* tiff, const Image& image)
{
    if (image.directory >= 0)
        return TIFFSetDirectory(tiff, tdir_t(image.directory)) != 0;
    return TIFFSetSubDirectory(tiff, image.offset) != 0;
}
} // namespace TiffHandles
