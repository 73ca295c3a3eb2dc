#include "imaging/TiffHandles.h"

#include <algorithm>

namespace TiffHandles
{
namespace
{
// Past this many the file is no photo anyone wrote.
constexpr int kMostDirectories = 64;
constexpr size_t kMostSubImages = 64;
constexpr uint16_t kLinearRaw = 34892;

// The current directory's orientation; 0 when it states none it may have.
uint16_t statedOrientation(TIFF* tiff)
{
    uint16_t orientation = 0;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 0 || orientation < ORIENTATION_TOPLEFT ||
        orientation > ORIENTATION_LEFTBOT)
        return 0;
    return orientation;
}

// The current directory as an image, photo or not. Its orientation is its
// own, or when it states none the one it inherits, or upright.
Image describe(TIFF* tiff, int directory, uint64_t offset, uint16_t inherited, uint64_t listedByOffset)
{
    uint32_t kind = 0, width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind);
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const uint16_t stated = statedOrientation(tiff);
    Image image;
    image.directory = directory;
    image.offset = offset;
    image.width = width;
    image.height = height;
    image.reduced = (kind & FILETYPE_REDUCEDIMAGE) != 0;
    image.orientation = stated != 0 ? stated : inherited != 0 ? inherited : uint16_t(ORIENTATION_TOPLEFT);
    image.listedByOffset = listedByOffset;
    return image;
}

// Whether the current directory states its size and is a photo: no
// transparency mask and no raw sensor data.
bool holdsPhoto(TIFF* tiff)
{
    uint32_t kind = 0, width = 0, height = 0;
    uint16_t photometric = PHOTOMETRIC_RGB;
    TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    return TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
           TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1 && (kind & FILETYPE_MASK) == 0 &&
           photometric != PHOTOMETRIC_MASK && photometric != PHOTOMETRIC_CFA && photometric != kLinearRaw;
}

// A top-level directory and where the SubIFDs it lists lie.
struct Listed
{
    Image image;
    bool photo = false;
    std::vector<uint64_t> subImages;
};

// The top-level directories in file order, as many as can be walked and
// only so many, with only so many SubIFDs among them all.
std::vector<Listed> walkDirectories(TIFF* tiff)
{
    std::vector<Listed> directories;
    size_t subImageCount = 0;
    for (int i = 0; i < kMostDirectories; ++i)
    {
        Listed listed{describe(tiff, i, TIFFCurrentDirOffset(tiff), 0, 0), holdsPhoto(tiff), {}};
        uint16_t count = 0;
        uint64_t* offsets = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) == 1 && offsets != nullptr)
            for (uint16_t s = 0; s < count && subImageCount < kMostSubImages; ++s, ++subImageCount)
                listed.subImages.push_back(offsets[s]);
        directories.push_back(std::move(listed));
        if (TIFFReadDirectory(tiff) == 0)
            break;
    }
    return directories;
}

bool larger(const Image& a, const Image& b)
{
    return a.pixels() > b.pixels();
}

// The photos among a directory and the SubIFDs it lists, larger first and
// the directory first among those as large as it. A SubIFD that states no
// orientation takes the directory's.
std::vector<Image> photosOf(TIFF* tiff, const Listed& listed)
{
    std::vector<Image> group;
    if (listed.photo)
        group.push_back(listed.image);
    for (const uint64_t offset : listed.subImages)
        if (TIFFSetSubDirectory(tiff, offset) != 0 && holdsPhoto(tiff))
            group.push_back(describe(tiff, -1, offset, listed.image.orientation, listed.image.offset));
    std::stable_sort(group.begin(), group.end(), larger);
    return group;
}

// The photos of the directories in turn, the reduced-resolution ones last
// and largest first. A directory listed twice (a loop of SubIFDs, or one
// shared) is listed once.
std::vector<Image> inViewingOrder(TIFF* tiff, const std::vector<Listed>& directories)
{
    std::vector<Image> candidates, reduced;
    std::vector<uint64_t> seen;
    for (const Listed& listed : directories)
        for (const Image& image : photosOf(tiff, listed))
            if (std::find(seen.begin(), seen.end(), image.offset) == seen.end())
            {
                seen.push_back(image.offset);
                (image.reduced ? reduced : candidates).push_back(image);
            }
    std::stable_sort(reduced.begin(), reduced.end(), larger);
    candidates.insert(candidates.end(), reduced.begin(), reduced.end());
    return candidates;
}
} // namespace

std::vector<Image> paintedImageCandidates(TIFF* tiff)
{
    const std::vector<Listed> directories = walkDirectories(tiff);
    std::vector<Image> candidates = inViewingOrder(tiff, directories);
    // A file of no photo (a transparency mask alone) is read for its first
    // image as it is, orientation and all.
    if (candidates.empty() && !directories.empty())
        candidates.push_back(directories.front().image);
    return candidates;
}
} // namespace TiffHandles
