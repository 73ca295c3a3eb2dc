#include "imaging/ExifForImage.h"

#include "ExifFixtures.h"
#include "imaging/ImageCodecProperties.h"
#include "support/CameraExif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using Bytes = std::vector<uint8_t>;

// A thumbnail of odd length, so that a pad byte follows it.
const Bytes smallThumbnail = {0xFF, 0xD8, 0xFF, 0xDB, 1, 2, 3, 0xFF, 0xD9};

// What the camera's block becomes for a w x h image: the same block stating
// that size (as LONG where a SHORT cannot hold it) and the upright
// orientation (as a SHORT, whatever the photo's was), without the link to the
// thumbnail directory, the directory and its thumbnail cut off at the end or
// cleared where they lie between kept bytes.
Bytes fitted(const CameraExif::Camera& photo, uint32_t w, uint32_t h)
{
    CameraExif::Camera painted = photo;
    painted.width = w;
    painted.height = h;
    painted.sizesAsLong = photo.sizesAsLong || w > 0xFFFF || h > 0xFFFF; // the table grows both at once
    painted.orientation = 1;
    painted.orientationAsLong = false;
    CameraExif::Block b = CameraExif::block(painted);
    if (photo.thumbnail.empty())
        return b.payload;
    std::fill_n(b.payload.begin() + std::ptrdiff_t(b.nextLinkAt), 4, 0);
    if (photo.thumbnailInTheMiddle)
        std::fill(b.payload.begin() + std::ptrdiff_t(b.thumbnailDirectoryAt),
                  b.payload.begin() + std::ptrdiff_t(b.exifDirectoryAt), 0);
    else
        b.payload.resize(b.thumbnailDirectoryAt);
    return b.payload;
}

bool holds(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

void put32(Bytes& b, size_t at, uint32_t v, bool motorola)
{
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * (motorola ? 3 - i : i)));
}
} // namespace

// The bytes of a small Intel-order block before and after: the thumbnail
// directory and the thumbnail at the end go, the link to them is 0, the Exif
// directory states 800 x 600, every other byte stays.
TEST(ExifForImage, GoldenBytesOfASmallBlock)
{
    // clang-format off
    Bytes block = {'E', 'x', 'i', 'f', 0, 0,
        'I', 'I', 42, 0, 8, 0, 0, 0,
        2, 0,                                          // first directory, at 8
        0x0F, 0x01, 2, 0, 4, 0, 0, 0, 'C', 'a', 'm', 0, // Make "Cam"
        0x69, 0x87, 4, 0, 1, 0, 0, 0, 38, 0, 0, 0,    // the Exif directory at 38
        68, 0, 0, 0,                                   // the thumbnail directory at 68
        2, 0,                                          // Exif directory
        0x02, 0xA0, 3, 0, 1, 0, 0, 0, 0xA0, 0x0F, 0, 0, // 4000
        0x03, 0xA0, 3, 0, 1, 0, 0, 0, 0xB8, 0x0B, 0, 0, // 3000
        0, 0, 0, 0,
        2, 0,                                          // thumbnail directory
        0x01, 0x02, 4, 0, 1, 0, 0, 0, 98, 0, 0, 0,    // the thumbnail at 98
        0x02, 0x02, 4, 0, 1, 0, 0, 0, 4, 0, 0, 0,     // 4 bytes long
        0, 0, 0, 0,
        0xFF, 0xD8, 0xFF, 0xD9};
    const Bytes expected = {'E', 'x', 'i', 'f', 0, 0,
        'I', 'I', 42, 0, 8, 0, 0, 0,
        2, 0,
        0x0F, 0x01, 2, 0, 4, 0, 0, 0, 'C', 'a', 'm', 0,
        0x69, 0x87, 4, 0, 1, 0, 0, 0, 38, 0, 0, 0,
        0, 0, 0, 0,
        2, 0,
        0x02, 0xA0, 3, 0, 1, 0, 0, 0, 0x20, 0x03, 0, 0, // 800
        0x03, 0xA0, 3, 0, 1, 0, 0, 0, 0x58, 0x02, 0, 0, // 600
        0, 0, 0, 0};
    // clang-format on
    ASSERT_TRUE(fitExifToImage(block, 800, 600));
    EXPECT_EQ(block, expected);
}

// Camera blocks in both byte orders and layouts: the result is the camera's
// own block for the image's size, less the thumbnail.
TEST(ExifForImage, CameraBlocksLoseTheThumbnailAndStateTheImageSize)
{
    struct Case
    {
        const char* what;
        CameraExif::Camera photo;
        uint32_t width, height;
    };
    CameraExif::Camera intel;
    intel.width = 4000;
    intel.height = 3000;
    intel.thumbnail = smallThumbnail;
    CameraExif::Camera motorolaTurned = intel;
    motorolaTurned.motorola = true;
    motorolaTurned.orientation = 6;
    motorolaTurned.sizesAsLong = true;
    motorolaTurned.mainStatesSize = true;
    CameraExif::Camera middle = intel;
    middle.thumbnailInTheMiddle = true;
    middle.mainStatesSize = true;
    CameraExif::Camera motorolaShort = intel;
    motorolaShort.motorola = true;
    CameraExif::Camera noThumbnail = intel;
    noThumbnail.thumbnail.clear();
    CameraExif::Camera turnedLong = intel;
    turnedLong.orientation = 6;
    turnedLong.orientationAsLong = true;
    CameraExif::Camera motorolaTurnedLong = turnedLong;
    motorolaTurnedLong.motorola = true;
    CameraExif::Camera thumbnailTurned = intel;
    thumbnailTurned.orientation = 6;
    thumbnailTurned.orientationOfTheThumbnailOnly = true;
    const Case cases[] = {
        {"Intel, SHORT sizes, thumbnail at the end", intel, 800, 600},
        {"Motorola, LONG sizes in both directories", motorolaTurned, 600, 800},
        {"thumbnail between the directories", middle, 512, 512},
        {"a SHORT that cannot hold the size becomes a LONG", motorolaShort, 70000, 68000},
        {"no thumbnail: only the size changes", noThumbnail, 800, 600},
        {"no thumbnail and the same size: not a byte changes", noThumbnail, 4000, 3000},
        {"Intel, orientation 6 as a LONG", turnedLong, 3000, 4000},
        {"Motorola, orientation 6 as a LONG", motorolaTurnedLong, 3000, 4000},
        {"orientation in the thumbnail directory only", thumbnailTurned, 800, 600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes block = CameraExif::block(c.photo).payload;
        ASSERT_TRUE(fitExifToImage(block, c.width, c.height));
        EXPECT_EQ(block, fitted(c.photo, c.width, c.height));
        if (!c.photo.thumbnail.empty())
        {
            EXPECT_FALSE(holds(block, smallThumbnail));
        }
        const CameraExif::View view = CameraExif::read(block);
        ASSERT_TRUE(view.readable);
        EXPECT_EQ(view.nextLink, 0u);
        EXPECT_EQ(view.exif.at(0xA002).number(), c.width);
        EXPECT_EQ(view.exif.at(0xA003).number(), c.height);
        EXPECT_EQ(view.main.at(0x0110).text(), CameraExif::model);
        if (c.photo.orientationOfTheThumbnailOnly)
        {
            EXPECT_EQ(view.main.count(0x0112), 0u) << "an orientation appeared";
        }
        else
        {
            EXPECT_EQ(view.main.at(0x0112).type, 3u);
            EXPECT_EQ(view.main.at(0x0112).number(), 1u) << "the image is upright";
        }
        EXPECT_EQ(view.exif.at(0x9003).text(), CameraExif::dateTimeOriginal);
    }
}

// Damaged blocks: no read or write outside the block (the sanitizer build and
// the fuzz target watch that), a block whose first directory cannot be read
// is refused, and one that can loses its thumbnail however its links lie.
TEST(ExifForImage, DamagedBlocksAreRefusedOrFittedWithinTheirBytes)
{
    CameraExif::Camera camera;
    camera.width = 4000;
    camera.height = 3000;
    camera.thumbnail = smallThumbnail;
    const CameraExif::Block good = CameraExif::block(camera);
    const size_t thumbnailEntries = good.thumbnailDirectoryAt + 2;
    struct Case
    {
        const char* what;
        Bytes block;
        bool readable;
        size_t longest; // the most the fitted block may keep
    };
    auto with = [&](size_t at, uint32_t value)
    {
        Bytes b = good.payload;
        put32(b, at, value, false);
        return b;
    };
    Bytes shortHeader(good.payload.begin(), good.payload.begin() + 12);
    Bytes badOrder = good.payload;
    badOrder[7] = 'M';
    Bytes noMeaning = good.payload;
    noMeaning[8] = 41;
    Bytes manyEntries = good.payload;
    manyEntries[14] = 0xFF;
    manyEntries[15] = 0x7F;
    Bytes cutInTheExifDirectory(good.payload.begin(), good.payload.begin() + std::ptrdiff_t(good.exifDirectoryAt + 20));
    Bytes unknownType = good.payload;
    unknownType[good.exifDirectoryAt + 2 + 2] = 99; // the first Exif entry's type
    Bytes exifLinksBack = with(good.nextLinkAt - 4, 8);
    const size_t all = good.payload.size();
    const Case cases[] = {
        {"cut inside the TIFF header", shortHeader, false, 0},
        {"byte order neither Intel nor Motorola", badOrder, false, 0},
        {"not 42", noMeaning, false, 0},
        {"first directory past the end", with(10, 0xFFFFFFF0), false, 0},
        {"first directory in the header", with(10, 2), false, 0},
        {"first directory with more entries than bytes", manyEntries, false, 0},
        {"thumbnail directory past the end", with(good.nextLinkAt, 0xFFFFFF00), true, good.thumbnailDirectoryAt},
        {"thumbnail directory just before the end", with(good.nextLinkAt, uint32_t(all - 6 - 3)), true,
         good.thumbnailDirectoryAt},
        {"thumbnail offset past the end", with(thumbnailEntries + 4 * 12 + 8, 0xFFFFFFF0), true,
         good.thumbnailDirectoryAt},
        {"thumbnail length past the end", with(thumbnailEntries + 5 * 12 + 8, 0xFFFFFFFF), true,
         good.thumbnailDirectoryAt},
        {"thumbnail over the first directory", with(thumbnailEntries + 4 * 12 + 8, 8), true, good.thumbnailDirectoryAt},
        {"thumbnail directory is the first directory", with(good.nextLinkAt, 8), true, good.thumbnailDirectoryAt},
        {"Exif directory links back to the first", exifLinksBack, true, good.thumbnailDirectoryAt},
        {"cut inside the Exif directory", cutInTheExifDirectory, true, cutInTheExifDirectory.size()},
        {"a type no reader knows", unknownType, true, good.thumbnailDirectoryAt},
        {"an Exif directory link counting four billion values", with(good.nextLinkAt - 12 + 4, 0xFFFFFFFF), true,
         good.thumbnailDirectoryAt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A copy of exactly its size, so that the sanitizer sees any step past it.
        Bytes block = c.block;
        block.shrink_to_fit();
        const bool readable = fitExifToImage(block, 800, 600);
        EXPECT_EQ(readable, c.readable);
        if (!readable)
            continue;
        EXPECT_LE(block.size(), c.longest);
        EXPECT_FALSE(holds(block, smallThumbnail));
        const CameraExif::View view = CameraExif::read(block);
        ASSERT_TRUE(view.readable);
        EXPECT_EQ(view.nextLink, 0u);
        EXPECT_EQ(view.main.at(0x010F).text(), CameraExif::make);
    }
}

namespace
{
// The first directory's XResolution and YResolution as "X x Y", each as its
// numerator (the fixtures' denominators are 1), "-" for one not stated.
std::string statedResolution(const Bytes& payload)
{
    const CameraExif::View view = CameraExif::read(payload);
    const auto numerator = [&](uint16_t tag)
    {
        const auto found = view.main.find(tag);
        if (found == view.main.end() || found->second.bytes.size() != 8)
            return std::string("-");
        CameraExif::Tag first = found->second;
        first.type = 4;
        first.bytes.resize(4);
        return std::to_string(first.number());
    };
    return numerator(0x011A) + " x " + numerator(0x011B);
}
} // namespace

// A photo turned upright by a quarter (orientations 5 to 8) measures across
// what it measured down: where the orientation becomes 1 the X and Y
// resolution swap, whether fitted for the painting or marked upright when the
// photo was turned, and only once. A half turn or a mirror swaps nothing.
TEST(ExifForImage, AQuarterTurnSwapsTheResolution)
{
    const struct
    {
        const char* what;
        uint16_t orientation;
        bool onlyX;
        const char* fitted;
    } cases[] = {
        {"turned a quarter", 6, false, "150 x 300"},
        {"turned and mirrored", 5, false, "150 x 300"},
        {"turned back a quarter", 8, false, "150 x 300"},
        {"turned a half", 3, false, "300 x 150"},
        {"mirrored", 2, false, "300 x 150"},
        {"upright", 1, false, "300 x 150"},
        {"turned, X alone", 7, true, "- x 300"},
    };
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (motorola ? ", Motorola order" : ", Intel order"));
            ExifFixtures::Builder b(motorola);
            ExifFixtures::Directory first{{b.shortEntry(0x0112, c.orientation), b.rationalEntry(0x011A, 300, 1)}};
            if (!c.onlyX)
                first.entries.push_back(b.rationalEntry(0x011B, 150, 1));
            first.entries.push_back(b.shortEntry(0x0128, 2));
            const Bytes section = b.section({first});
            const Bytes photo(section.begin() + 2, section.end());

            Bytes fitted = photo;
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30));
            EXPECT_EQ(statedResolution(fitted), c.fitted);
            EXPECT_EQ(CameraExif::read(fitted).main.at(0x0112).number(), 1u);

            // Marked upright where the photo is turned, then fitted when the
            // painting is saved: the same, not swapped back.
            Bytes marked = photo;
            EXPECT_EQ(ImageCodecProperties::markExifUpright(marked.data(), marked.size()), true);
            EXPECT_EQ(statedResolution(marked), c.fitted);
            ASSERT_TRUE(fitExifToImage(marked, 40, 30));
            EXPECT_EQ(marked, fitted);
        }
}

// A resolution of no size copied from the photo (1/0, 0/0, 0/n, a zero SHORT,
// a value outside the block) would state it in the painting: such an entry
// is left out, with the unit once neither number is left, and the entries
// after it, the link to the Exif directory among them, still read. Sound
// numbers stay as they were.
TEST(ExifForImage, AResolutionOfNoSizeIsLeftOut)
{
    const auto outside = [](const ExifFixtures::Builder& b)
    {
        ExifFixtures::Entry e{0x011B, ExifFixtures::kRational, 1, b.u32(0xFFF0)};
        e.rawValueField = true;
        return e;
    };
    const struct
    {
        const char* what;
        std::function<ExifFixtures::Entry(const ExifFixtures::Builder&)> x, y;
        const char* fitted;
        bool unitKept;
    } cases[] = {
        {"1/0 both", [](auto& b) { return b.rationalEntry(0x011A, 1, 0); },
         [](auto& b) { return b.rationalEntry(0x011B, 1, 0); }, "- x -", false},
        {"0/0 across, 300 down", [](auto& b) { return b.rationalEntry(0x011A, 0, 0); },
         [](auto& b) { return b.rationalEntry(0x011B, 300, 1); }, "- x 300", true},
        {"0/5 down", [](auto& b) { return b.rationalEntry(0x011A, 300, 1); },
         [](auto& b) { return b.rationalEntry(0x011B, 0, 5); }, "300 x -", true},
        {"a zero SHORT and 1/0", [](auto& b) { return b.shortEntry(0x011A, 0); },
         [](auto& b) { return b.rationalEntry(0x011B, 1, 0); }, "- x -", false},
        {"a value outside the block", [](auto& b) { return b.rationalEntry(0x011A, 300, 1); }, outside, "300 x -",
         true},
        {"sound numbers", [](auto& b) { return b.rationalEntry(0x011A, 300, 1); },
         [](auto& b) { return b.rationalEntry(0x011B, 150, 1); }, "300 x 150", true},
    };
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (motorola ? ", Motorola order" : ", Intel order"));
            ExifFixtures::Builder b(motorola);
            const ExifFixtures::Directory first{{b.asciiEntry(0x010F, "Corpus Camera Works"), b.shortEntry(0x0112, 1),
                                                 c.x(b), c.y(b), b.shortEntry(0x0128, 2), b.link(0x8769, 1)},
                                                2};
            const ExifFixtures::Directory exif{{b.longEntry(0xA002, 4000), b.longEntry(0xA003, 3000)}};
            const ExifFixtures::Directory thumbnail{{b.longEntry(0x0201, 0), b.longEntry(0x0202, 0)}};
            const Bytes section = b.section({first, exif, thumbnail});
            Bytes fitted(section.begin() + 2, section.end());
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30));
            EXPECT_EQ(statedResolution(fitted), c.fitted);
            const CameraExif::View view = CameraExif::read(fitted);
            EXPECT_EQ(view.main.count(0x0128) == 1, c.unitKept);
            EXPECT_EQ(view.main.at(0x010F).text(), "Corpus Camera Works");
            EXPECT_EQ(view.exif.at(0xA002).number(), 40u);
            EXPECT_EQ(view.exif.at(0xA003).number(), 30u);
            EXPECT_EQ(view.nextLink, 0u);
        }
}
