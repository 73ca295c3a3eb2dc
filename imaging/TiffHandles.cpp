#include "imaging/TiffHandles.h"

#include <algorithm>
#include <optional>

namespace TiffHandles
{
std::vector<Image> paintedImageCandidates(TIFF* tiff)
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
} // namespace TiffHandles
