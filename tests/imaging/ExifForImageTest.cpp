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

// What the camera blocks state, and so the image made from them.
const ImageResolution cameraResolution{ImageResolution::Unit::inch, 72, 72};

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

uint32_t get32(const Bytes& b, size_t at, bool motorola)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= uint32_t(b[at + i]) << (8 * (motorola ? 3 - i : i));
    return v;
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
    ASSERT_TRUE(fitExifToImage(block, 800, 600, {}));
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
        ASSERT_TRUE(fitExifToImage(block, c.width, c.height, cameraResolution));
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
        const bool readable = fitExifToImage(block, 800, 600, cameraResolution);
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
// The first directory's resolution as "X x Y unit", each number as its
// rational's or whole number's value, "-" for one not stated.
std::string statedResolution(const Bytes& payload)
{
    const CameraExif::View view = CameraExif::read(payload);
    const auto value = [&](uint16_t tag)
    {
        const auto found = view.main.find(tag);
        if (found == view.main.end())
            return std::string("-");
        const CameraExif::Tag& t = found->second;
        if (t.type != 5 || t.bytes.size() != 8)
            return std::to_string(t.number());
        CameraExif::Tag word = t;
        word.type = 4;
        word.bytes.assign(t.bytes.begin(), t.bytes.begin() + 4);
        const uint32_t n = word.number();
        word.bytes.assign(t.bytes.begin() + 4, t.bytes.end());
        const uint32_t d = word.number();
        return d == 1 ? std::to_string(n) : std::to_string(n) + "/" + std::to_string(d);
    };
    return value(0x011A) + " x " + value(0x011B) + " " + value(0x0128);
}

using Unit = ImageResolution::Unit;
using EntryOf = std::function<ExifFixtures::Entry(const ExifFixtures::Builder&)>;

EntryOf rational(uint16_t tag, uint32_t n, uint32_t d)
{
    return [=](const ExifFixtures::Builder& b) { return b.rationalEntry(tag, n, d); };
}
EntryOf shortOf(uint16_t tag, uint16_t v)
{
    return [=](const ExifFixtures::Builder& b) { return b.shortEntry(tag, v); };
}

// A block whose first directory holds a make, an orientation, the given
// resolution entries (none where empty) and a link to the Exif directory,
// and which links to a thumbnail directory; as an APP1 payload.
Bytes blockWith(bool motorola, uint16_t orientation, const EntryOf& x, const EntryOf& y, const EntryOf& unit,
                const std::vector<ExifFixtures::Entry>& exifEntries = {})
{
    ExifFixtures::Builder b(motorola);
    ExifFixtures::Directory first{{b.asciiEntry(0x010F, "Corpus Camera Works"), b.shortEntry(0x0112, orientation)}, 2};
    for (const EntryOf& e : {x, y, unit})
        if (e)
            first.entries.push_back(e(b));
    first.entries.push_back(b.link(0x8769, 1));
    ExifFixtures::Directory exif{exifEntries};
    exif.entries.push_back(b.longEntry(0xA002, 4000));
    exif.entries.push_back(b.longEntry(0xA003, 3000));
    const ExifFixtures::Directory thumbnail{{b.longEntry(0x0201, 0), b.longEntry(0x0202, 0)}};
    const Bytes section = b.section({first, exif, thumbnail});
    return Bytes(section.begin() + 2, section.end());
}

// The rest of a fitted block reads as it should around the resolution.
void expectTheRestRead(const Bytes& fitted)
{
    const CameraExif::View view = CameraExif::read(fitted);
    ASSERT_TRUE(view.readable);
    EXPECT_EQ(view.main.at(0x010F).text(), "Corpus Camera Works");
    EXPECT_EQ(view.main.at(0x0112).number(), 1u);
    EXPECT_EQ(view.exif.at(0xA002).number(), 40u);
    EXPECT_EQ(view.exif.at(0xA003).number(), 30u);
    EXPECT_EQ(view.nextLink, 0u);
}
} // namespace

// The block states the image's resolution, the one its own header states:
// entries that state it already keep their bytes (whatever their form), the
// others take it, a quarter turn's swap reusing the photo's rationals.
TEST(ExifForImage, TheBlockStatesTheImagesResolution)
{
    const struct
    {
        const char* what;
        EntryOf x, y, unit;
        ImageResolution image;
        const char* fitted; // "X x Y unit"
        bool unchanged;     // not a byte of the resolution differs from the photo's
    } cases[] = {
        {"the same numbers",
         rational(0x011A, 300, 1),
         rational(0x011B, 150, 1),
         shortOf(0x0128, 2),
         {Unit::inch, 300, 150},
         "300 x 150 2",
         true},
        {"the same numbers as other fractions",
         rational(0x011A, 3000000, 10000),
         rational(0x011B, 720000, 10000),
         shortOf(0x0128, 2),
         {Unit::inch, 300, 72},
         "3000000/10000 x 720000/10000 2",
         true},
        {"as SHORTs, stating it",
         shortOf(0x011A, 72),
         shortOf(0x011B, 72),
         shortOf(0x0128, 2),
         {Unit::inch, 72, 72},
         "72 x 72 2",
         true},
        {"centimetres",
         rational(0x011A, 11811, 100),
         rational(0x011B, 11811, 100),
         shortOf(0x0128, 3),
         {Unit::centimetre, 118.11, 118.11},
         "11811/100 x 11811/100 3",
         true},
        {"swapped by a quarter turn",
         rational(0x011A, 3000000, 10000),
         rational(0x011B, 150, 1),
         shortOf(0x0128, 2),
         {Unit::inch, 150, 300},
         "150 x 3000000/10000 2",
         false},
        {"another place's numbers",
         rational(0x011A, 72, 1),
         rational(0x011B, 72, 1),
         shortOf(0x0128, 2),
         {Unit::inch, 72.5, 72},
         "145/2 x 72 2",
         false},
        {"another place's unit",
         rational(0x011A, 3, 1),
         rational(0x011B, 2, 1),
         shortOf(0x0128, 1),
         {Unit::centimetre, 118, 59},
         "118 x 59 3",
         false},
        {"a bare ratio",
         rational(0x011A, 72, 1),
         rational(0x011B, 72, 1),
         shortOf(0x0128, 2),
         {Unit::none, 1.5, 1},
         "3/2 x 1 1",
         false},
        {"no unit entry means inches",
         rational(0x011A, 72, 1),
         rational(0x011B, 72, 1),
         nullptr,
         {Unit::inch, 300, 300},
         "300 x 300 -",
         false},
        {"no unit entry, centimetres as inches",
         rational(0x011A, 72, 1),
         rational(0x011B, 72, 1),
         nullptr,
         {Unit::centimetre, 100, 50},
         "254 x 127 -",
         false},
        {"no unit entry cannot state a bare ratio",
         rational(0x011A, 72, 1),
         rational(0x011B, 72, 1),
         nullptr,
         {Unit::none, 3, 2},
         "- x - -",
         false},
        {"SHORTs take a whole number",
         shortOf(0x011A, 72),
         shortOf(0x011B, 72),
         shortOf(0x0128, 2),
         {Unit::inch, 300, 100000},
         "300 x 100000 2",
         false},
        {"a SHORT cannot hold a fraction: a rational past the end does",
         shortOf(0x011A, 72),
         shortOf(0x011B, 72),
         shortOf(0x0128, 2),
         {Unit::inch, 72.5, 72},
         "145/2 x 72 2",
         false},
        {"one alone stands for both",
         rational(0x011A, 72, 1),
         nullptr,
         shortOf(0x0128, 2),
         {Unit::inch, 300, 300},
         "300 x - 2",
         false},
        {"one alone cannot state two numbers",
         nullptr,
         rational(0x011B, 72, 1),
         shortOf(0x0128, 2),
         {Unit::inch, 300, 150},
         "- x - -",
         false},
        {"the image states none",
         rational(0x011A, 300, 1),
         rational(0x011B, 300, 1),
         shortOf(0x0128, 2),
         {},
         "- x - -",
         false},
        {"square pixels of no unit say none too",
         rational(0x011A, 1, 1),
         rational(0x011B, 1, 1),
         shortOf(0x0128, 1),
         {},
         "1 x 1 1",
         true},
        {"a unit no reader knows, and none stated",
         rational(0x011A, 300, 1),
         rational(0x011B, 300, 1),
         shortOf(0x0128, 7),
         {},
         "- x - -",
         false},
        {"a unit no reader knows, and one stated",
         rational(0x011A, 300, 1),
         rational(0x011B, 300, 1),
         shortOf(0x0128, 7),
         {Unit::inch, 300, 300},
         "300 x 300 2",
         false},
        {"a unit of 0 means inches, stated as such",
         rational(0x011A, 300, 1),
         rational(0x011B, 300, 1),
         shortOf(0x0128, 0),
         {Unit::inch, 300, 300},
         "300 x 300 2",
         false},
        {"a unit of 0 means inches, and none stated",
         rational(0x011A, 300, 1),
         rational(0x011B, 300, 1),
         shortOf(0x0128, 0),
         {},
         "- x - -",
         false},
        {"a unit alone states nothing", nullptr, nullptr, shortOf(0x0128, 3), {Unit::inch, 300, 300}, "- x - 3", true},
        {"past 32-bit terms, the shape kept",
         rational(0x011A, 72, 1),
         rational(0x011B, 72, 1),
         shortOf(0x0128, 2),
         {Unit::inch, 1.0e12, 1.0e11},
         "4294967295 x 858993459/2 2",
         false},
    };
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (motorola ? ", Motorola order" : ", Intel order"));
            const Bytes photo = blockWith(motorola, 1, c.x, c.y, c.unit);
            Bytes fitted = photo;
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30, c.image));
            EXPECT_EQ(statedResolution(fitted), c.fitted);
            expectTheRestRead(fitted);
            if (c.unchanged)
            {
                const CameraExif::View before = CameraExif::read(photo), after = CameraExif::read(fitted);
                for (const uint16_t tag : {0x011A, 0x011B, 0x0128})
                {
                    ASSERT_EQ(before.main.count(tag), after.main.count(tag)) << tag;
                    if (before.main.count(tag) == 0)
                        continue;
                    EXPECT_EQ(before.main.at(tag).type, after.main.at(tag).type) << tag;
                    EXPECT_EQ(before.main.at(tag).count, after.main.at(tag).count) << tag;
                    EXPECT_EQ(before.main.at(tag).bytes, after.main.at(tag).bytes) << tag;
                }
            }
            // A painting of the painting states the same again.
            Bytes again = fitted;
            ASSERT_TRUE(fitExifToImage(again, 40, 30, c.image));
            EXPECT_EQ(again, fitted);
        }
}

// A photo turned upright by a quarter (orientations 5 to 8) measures across
// what it measured down. Its kept block is marked upright, its resolution
// swapped, when the photo is turned; fitted for the painting, with the
// resolution the program took (upright), it states that once, not swapped
// back; a block fitted without being marked first says the same. A half turn
// or a mirror swaps nothing.
TEST(ExifForImage, AQuarterTurnUprightIsStatedOnce)
{
    const ImageResolution stored{Unit::inch, 300, 150};
    for (const bool motorola : {false, true})
        for (uint16_t orientation = 1; orientation <= 8; ++orientation)
            for (const bool onlyX : {false, true})
            {
                SCOPED_TRACE(std::to_string(orientation) + (onlyX ? ", X alone" : "") +
                             (motorola ? ", Motorola order" : ", Intel order"));
                const Bytes photo = blockWith(motorola, orientation, rational(0x011A, 300, 1),
                                              onlyX ? EntryOf() : rational(0x011B, 150, 1), shortOf(0x0128, 2));
                // What the photo's places state, upright: one alone stands for both.
                const ImageResolution upright =
                    (onlyX ? ImageResolution{Unit::inch, 300, 300} : stored).uprightFor(orientation);
                const ImageResolution read =
                    ImageCodecProperties::readExifResolution(photo.data() + 6, photo.size() - 6);
                EXPECT_TRUE(read.uprightFor(orientation) == upright);

                Bytes fitted = photo;
                ASSERT_TRUE(fitExifToImage(fitted, 40, 30, upright));
                const bool quarter = orientation >= 5;
                EXPECT_EQ(statedResolution(fitted), onlyX ? "300 x - 2" : quarter ? "150 x 300 2" : "300 x 150 2");
                EXPECT_EQ(CameraExif::read(fitted).main.at(0x0112).number(), 1u);

                Bytes marked = photo;
                EXPECT_TRUE(ImageCodecProperties::markExifUpright(marked.data(), marked.size()));
                ASSERT_TRUE(fitExifToImage(marked, 40, 30, upright));
                EXPECT_TRUE(ImageCodecProperties::readExifResolution(marked.data() + 6, marked.size() - 6) == upright);
                if (!onlyX)
                {
                    EXPECT_EQ(marked, fitted);
                }
            }
}

// Any X or Y of no size (1/0, 0/0, 0/n, a zero, below zero, a value outside
// the block) means the block states no resolution, as every reader of it
// reads it. Where the painting states one of its own, the entries take it
// (a JPEG's Exif is to state one), in their places where these can hold it,
// else past the end; where it states none, neither number nor the unit is
// kept. The entries after them, the link to the Exif directory among them,
// still read. Sound numbers stay as they were.
TEST(ExifForImage, AResolutionOfNoSizeTakesTheImagesOwn)
{
    const auto outside = [](const ExifFixtures::Builder& b)
    {
        ExifFixtures::Entry e{0x011B, ExifFixtures::kRational, 1, b.u32(0xFFF0)};
        e.rawValueField = true;
        return e;
    };
    const auto negative = [](const ExifFixtures::Builder& b) {
        return ExifFixtures::Entry{0x011B, ExifFixtures::kSRational, 1, b.rationals({{uint32_t(-300), 1}})};
    };
    const ImageResolution jfif72{Unit::inch, 72, 72};
    const struct
    {
        const char* what;
        EntryOf x, y;
        ImageResolution image;
        const char* fitted;
    } cases[] = {
        {"1/0 both", rational(0x011A, 1, 0), rational(0x011B, 1, 0), jfif72, "72 x 72 2"},
        {"0/0 across, 300 down", rational(0x011A, 0, 0), rational(0x011B, 300, 1), jfif72, "72 x 72 2"},
        {"300 across, 1/0 down", rational(0x011A, 300, 1), rational(0x011B, 1, 0), jfif72, "72 x 72 2"},
        {"0/5 down", rational(0x011A, 300, 1), rational(0x011B, 0, 5), jfif72, "72 x 72 2"},
        {"a zero SHORT and 1/0", shortOf(0x011A, 0), rational(0x011B, 1, 0), jfif72, "72 x 72 2"},
        {"a zero SHORT and a fraction",
         shortOf(0x011A, 0),
         rational(0x011B, 1, 0),
         {Unit::inch, 72.5, 72},
         "145/2 x 72 2"},
        {"a value outside the block", rational(0x011A, 300, 1), outside, jfif72, "72 x 72 2"},
        {"below zero", rational(0x011A, 300, 1), negative, jfif72, "72 x 72 2"},
        {"1/0 alone", rational(0x011A, 1, 0), nullptr, jfif72, "72 x - 2"},
        {"1/0 alone, two numbers", rational(0x011A, 1, 0), nullptr, {Unit::inch, 300, 150}, "- x - -"},
        {"1/0 and an image stating none", rational(0x011A, 300, 1), rational(0x011B, 1, 0), {}, "- x - -"},
        {"sound numbers", rational(0x011A, 300, 1), rational(0x011B, 150, 1), {Unit::inch, 300, 150}, "300 x 150 2"},
    };
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (motorola ? ", Motorola order" : ", Intel order"));
            const Bytes photo = blockWith(motorola, 1, c.x, c.y, shortOf(0x0128, 2));
            if (std::string(c.fitted) == "- x - -")
            {
                EXPECT_FALSE(ImageCodecProperties::readExifResolution(photo.data() + 6, photo.size() - 6).isStated())
                    << "read as stating one";
            }
            Bytes fitted = photo;
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30, c.image));
            EXPECT_EQ(statedResolution(fitted), c.fitted);
            expectTheRestRead(fitted);
            Bytes again = fitted;
            ASSERT_TRUE(fitExifToImage(again, 40, 30, c.image));
            EXPECT_EQ(again, fitted);
        }
}

// The image is upright: an orientation the photo's block put in its Exif
// directory, where some readers still take it, is left out there, the
// entries around it kept.
TEST(ExifForImage, AnOrientationInTheExifDirectoryIsLeftOut)
{
    for (const bool motorola : {false, true})
        for (const uint16_t orientation : {1, 6})
        {
            SCOPED_TRACE(std::to_string(orientation) + (motorola ? ", Motorola order" : ", Intel order"));
            ExifFixtures::Builder b(motorola);
            const Bytes photo = blockWith(motorola, 1, nullptr, nullptr, nullptr,
                                          {b.shortEntry(0x0112, orientation), b.asciiEntry(0x9003, "2024:05:06")});
            ASSERT_EQ(CameraExif::read(photo).exif.count(0x0112), 1u);
            Bytes fitted = photo;
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30, {}));
            const CameraExif::View view = CameraExif::read(fitted);
            EXPECT_EQ(view.exif.count(0x0112), 0u);
            EXPECT_EQ(view.exif.at(0x9003).text(), "2024:05:06");
            expectTheRestRead(fitted);
        }
}

// Writers that store one number for both may point X and Y at the same
// rational: it states a square resolution as it is, or a new square one; two
// numbers cannot both lie there, rewriting one would change the other, so
// the second goes past the end.
TEST(ExifForImage, EntriesSharingOneValueStateOneNumber)
{
    const struct
    {
        ImageResolution image;
        const char* fitted;
    } cases[] = {
        {{Unit::inch, 300, 300}, "300 x 300 2"},
        {{Unit::inch, 150, 150}, "150 x 150 2"},
        {{Unit::inch, 300, 150}, "300 x 150 2"},
        {{Unit::inch, 72, 150}, "72 x 150 2"},
    };
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.fitted) + (motorola ? ", Motorola order" : ", Intel order"));
            Bytes photo = blockWith(motorola, 1, rational(0x011A, 300, 1), rational(0x011B, 1, 1), shortOf(0x0128, 2));
            // Y's value offset becomes X's: entries 2 and 3 of the first directory, at 8 in the TIFF bytes.
            const size_t xEntry = 6 + 8 + 2 + 2 * 12, yEntry = xEntry + 12;
            std::copy_n(photo.begin() + std::ptrdiff_t(xEntry + 8), 4, photo.begin() + std::ptrdiff_t(yEntry + 8));
            ASSERT_EQ(statedResolution(photo), "300 x 300 2");
            Bytes fitted = photo;
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30, c.image));
            EXPECT_EQ(statedResolution(fitted), c.fitted);
            expectTheRestRead(fitted);
        }
}

// A value that lies over the header or the first directory (a damaged or
// hostile block) is no place to write a new number: it goes past the end
// instead, and the directory still reads.
TEST(ExifForImage, AValueOverTheDirectoryIsNotWrittenInto)
{
    for (const bool motorola : {false, true})
        for (const uint32_t at : {1u, 8u, 8u + 2 + 12})
        {
            SCOPED_TRACE(std::to_string(at) + (motorola ? ", Motorola order" : ", Intel order"));
            Bytes photo =
                blockWith(motorola, 1, rational(0x011A, 300, 1), rational(0x011B, 300, 1), shortOf(0x0128, 2));
            const size_t yEntry = 6 + 8 + 2 + 3 * 12;
            put32(photo, yEntry + 8, at, motorola);
            Bytes fitted = photo;
            fitted.shrink_to_fit();
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30, {Unit::inch, 72, 72}));
            EXPECT_EQ(statedResolution(fitted), "72 x 72 2");
            expectTheRestRead(fitted);
        }
}

// A resolution's value may point anywhere: into the Exif directory, over the
// other number, over another entry's value or the link after the first
// directory. Its new number is never written over anything the painting's
// block keeps (which lost the photo's date, or read X 1 beside Y 72); it
// goes past the end, and everything around it reads as before.
TEST(ExifForImage, ANumberIsNeverWrittenOverWhatTheBlockKeeps)
{
    // Entries of the first directory: make, orientation, X, Y, unit, link.
    const auto entryAt = [](size_t index) { return 6 + 8 + 2 + 12 * index; };
    const struct
    {
        const char* what;
        size_t entry;                                         // whose value offset moves
        std::function<uint32_t(const Bytes&, bool)> pointsAt; // in the TIFF bytes
    } cases[] = {
        {"Y into the Exif directory", 3, [&](const Bytes& b, bool m) { return get32(b, entryAt(5) + 8, m); }},
        {"Y into the Exif directory's second entry", 3,
         [&](const Bytes& b, bool m) { return get32(b, entryAt(5) + 8, m) + 2 + 12 + 4; }},
        {"Y over X's second half", 3, [&](const Bytes& b, bool m) { return get32(b, entryAt(2) + 8, m) + 4; }},
        {"X over Y's second half", 2, [&](const Bytes& b, bool m) { return get32(b, entryAt(3) + 8, m) + 4; }},
        {"Y over the make", 3, [&](const Bytes& b, bool m) { return get32(b, entryAt(0) + 8, m); }},
        {"Y over the link after the first directory", 3, [&](const Bytes&, bool) { return uint32_t(8 + 2 + 6 * 12); }},
    };
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (motorola ? ", Motorola order" : ", Intel order"));
            ExifFixtures::Builder b(motorola);
            Bytes photo = blockWith(motorola, 6, rational(0x011A, 300, 1), rational(0x011B, 300, 1), shortOf(0x0128, 2),
                                    {b.asciiEntry(0x9003, "2024:05:06 07:08:09")});
            put32(photo, entryAt(c.entry) + 8, c.pointsAt(photo, motorola), motorola);
            // Turned upright by a quarter when the photo is opened: the swap
            // of X and Y writes over nothing either.
            Bytes marked = photo;
            ASSERT_TRUE(ImageCodecProperties::markExifUpright(marked.data(), marked.size()));
            ASSERT_TRUE(CameraExif::read(marked).readable);
            EXPECT_EQ(CameraExif::read(marked).exif.at(0x9003).text(), "2024:05:06 07:08:09");
            EXPECT_EQ(CameraExif::read(marked).main.at(0x010F).text(), "Corpus Camera Works");
            for (const auto& [opened, image] : {std::pair{photo, ImageResolution{Unit::inch, 72.5, 72}},
                                                std::pair{photo, ImageResolution{Unit::inch, 72, 72}},
                                                std::pair{marked, ImageResolution{Unit::inch, 72.5, 72}}})
            {
                Bytes fitted = opened;
                fitted.shrink_to_fit();
                ASSERT_TRUE(fitExifToImage(fitted, 40, 30, image));
                EXPECT_EQ(statedResolution(fitted), image.x == 72 ? "72 x 72 2" : "145/2 x 72 2");
                expectTheRestRead(fitted);
                EXPECT_EQ(CameraExif::read(fitted).exif.at(0x9003).text(), "2024:05:06 07:08:09");
                EXPECT_TRUE(ImageCodecProperties::readExifResolution(fitted.data() + 6, fitted.size() - 6) == image);
                Bytes again = fitted;
                ASSERT_TRUE(fitExifToImage(again, 40, 30, image));
                EXPECT_EQ(again, fitted);
            }
        }
}
