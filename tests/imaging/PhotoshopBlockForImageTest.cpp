#include "imaging/PhotoshopBlockForImage.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes header()
{
    return {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
}

// One image resource as Photoshop writes it: signature, identifier, the name
// as a length byte and its characters made even, the size, the data made even.
Bytes resource(uint16_t id, const std::string& name, const Bytes& data, const char* signature = "8BIM")
{
    Bytes out(signature, signature + 4);
    out.insert(out.end(), {uint8_t(id >> 8), uint8_t(id), uint8_t(name.size())});
    out.insert(out.end(), name.begin(), name.end());
    if (name.size() % 2 == 0)
        out.push_back(0);
    const uint32_t n = uint32_t(data.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), data.begin(), data.end());
    if (n % 2 == 1)
        out.push_back(0);
    return out;
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A painting's resolution, for blocks that state none.
const ImageResolution anyResolution{ImageResolution::Unit::inch, 300, 300};

// IPTC: a caption, 2:120 "Harbour".
const Bytes iptc = {0x1C, 2, 120, 0, 7, 'H', 'a', 'r', 'b', 'o', 'u', 'r'};
// The start of a thumbnail resource: format 1 (JPEG), 160 x 107, then JPEG bytes.
const Bytes thumbnail = {0, 0, 0, 1, 0, 0, 0, 160, 0, 0, 0, 107, 0xFF, 0xD8, 0xFF, 0xDB, 1, 2, 3, 0xFF, 0xD9};
} // namespace

// The bytes before and after: both thumbnail resources go, the caption and
// the resolution resource (with a name and an odd data length) stay as they
// were, in order.
TEST(PhotoshopBlockForImage, GoldenBytesLoseTheThumbnailsAndKeepTheRest)
{
    // clang-format off
    Bytes block = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0,
        '8', 'B', 'I', 'M', 0x04, 0x0C, 0, 0, 0, 0, 0, 5, 0, 1, 0xFF, 0xD8, 0xD9, 0, // thumbnail, 5 bytes, pad
        '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 3, 0x1C, 2, 0, 0,               // IPTC, 3 bytes, pad
        '8', 'B', 'I', 'M', 0x03, 0xED, 1, 'r', 0, 0, 0, 2, 0, 72,                     // named "r", 2 bytes
        '8', 'B', 'I', 'M', 0x04, 0x09, 0, 0, 0, 0, 0, 2, 0xFF, 0xD8};                 // old thumbnail
    const Bytes expected = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0,
        '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 3, 0x1C, 2, 0, 0,
        '8', 'B', 'I', 'M', 0x03, 0xED, 1, 'r', 0, 0, 0, 2, 0, 72};
    // clang-format on
    ASSERT_TRUE(fitPhotoshopBlockToImage(block, anyResolution));
    EXPECT_EQ(block, expected);
}

// Blocks as writers make them and as damage leaves them: resources of every
// signature the format allows are kept; where a resource does not lie whole
// inside the block, the whole resources before it stay and it and all after
// it go (what follows damage cannot be found again); a block left with
// nothing, or with nothing but thumbnails, is left out. No size is trusted
// (the sanitizer build watches).
TEST(PhotoshopBlockForImage, ResourcesBeforeDamageAreKeptAndTheRestLeftOut)
{
    const Bytes caption = resource(0x0404, "", iptc);
    const Bytes named = resource(0x0425, "digest", Bytes(16, 0xAB));
    const Bytes photoshopThumbnail = resource(0x040C, "", thumbnail);
    Bytes lastPadMissing = joined({header(), caption, resource(0x0401, "", {7, 7, 7})});
    lastPadMissing.pop_back();
    Bytes sizePastTheEnd = joined({header(), caption, photoshopThumbnail});
    sizePastTheEnd[header().size() + caption.size() + 8] = 0x7F; // the thumbnail's size, high byte
    Bytes namePastTheEnd = joined({header(), caption});
    namePastTheEnd.insert(namePastTheEnd.end(), {'8', 'B', 'I', 'M', 0x04, 0x0C, 200, 'a', 'b'});
    Bytes cutInTheSize = joined({header(), caption});
    cutInTheSize.insert(cutInTheSize.end(), {'8', 'B', 'I', 'M', 0x04, 0x0C, 0, 0, 0, 0});
    Bytes badSignature = joined({header(), photoshopThumbnail, caption});
    badSignature[header().size() + photoshopThumbnail.size()] = 'X';
    Bytes damagedInTheMiddle = joined({header(), caption, resource(0x0401, "", Bytes(40, 2)), named});
    damagedInTheMiddle[header().size() + caption.size() + 11] = 0xFF; // the middle one's size, low byte
    const Bytes headerBytes = header();
    const Bytes imageReady = resource(0x0404, "", iptc, "MeSa");
    struct Case
    {
        const char* what;
        Bytes block;
        bool fitted;
        Bytes expected;
    };
    const Case cases[] = {
        {"caption and thumbnail", joined({header(), caption, photoshopThumbnail}), true, joined({header(), caption})},
        {"thumbnail first, named resource last", joined({header(), photoshopThumbnail, caption, named}), true,
         joined({header(), caption, named})},
        {"Photoshop 4 thumbnail", joined({header(), resource(0x0409, "", thumbnail), caption}), true,
         joined({header(), caption})},
        {"every signature the format allows",
         joined({header(), resource(0x0404, "", iptc, "PHUT"), imageReady, resource(0x0401, "", {1}, "AgHg"),
                 resource(0x0402, "", {2}, "DCSR"), photoshopThumbnail, named}),
         true,
         joined({header(), resource(0x0404, "", iptc, "PHUT"), imageReady, resource(0x0401, "", {1}, "AgHg"),
                 resource(0x0402, "", {2}, "DCSR"), named})},
        {"ImageReady's resource between two of Photoshop's",
         joined({header(), caption, resource(0x7FFF, "", Bytes(9, 3), "MeSa"), photoshopThumbnail, named}), true,
         joined({header(), caption, resource(0x7FFF, "", Bytes(9, 3), "MeSa"), named})},
        {"no thumbnail: not a byte changes", joined({header(), caption, named}), true,
         joined({header(), caption, named})},
        {"zero padding after the last resource", joined({header(), caption, photoshopThumbnail, Bytes(5, 0)}), true,
         joined({header(), caption})},
        {"the last resource's pad byte missing", lastPadMissing, true, lastPadMissing},
        {"a size past the end", sizePastTheEnd, true, joined({header(), caption})},
        {"a name past the end", namePastTheEnd, true, joined({header(), caption})},
        {"cut inside a size", cutInTheSize, true, joined({header(), caption})},
        {"trailing bytes that are no resource", joined({header(), caption, Bytes{'8', 'B'}}), true,
         joined({header(), caption})},
        {"a size in the middle that points astray", damagedInTheMiddle, true, joined({header(), caption})},
        {"nothing but a thumbnail", joined({header(), photoshopThumbnail}), false, {}},
        {"no resources", header(), false, {}},
        {"a signature no writer uses after a thumbnail", badSignature, false, {}},
        {"damage at once", joined({header(), Bytes{'8', 'B', 'I', 'M', 4, 4, 0, 0, 0xFF}, caption}), false, {}},
        {"not a Photoshop block", joined({Bytes{'A', 'd', 'o', 'b', 'e', '_', 'C', 'M', 0}, caption}), false, {}},
        {"header cut short", Bytes(headerBytes.begin(), headerBytes.end() - 1), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes block = c.block;
        block.shrink_to_fit(); // so that the sanitizer sees a step past it
        const Bytes before = block;
        ASSERT_EQ(fitPhotoshopBlockToImage(block, anyResolution), c.fitted);
        EXPECT_EQ(block, c.fitted ? c.expected : before);
    }
}

namespace
{
// IPTC keywords (2:25) enough to pass 64 KB, as a photo library writes them.
Bytes manyKeywords(size_t count)
{
    Bytes out = iptc;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string word = "keyword number " + std::to_string(i);
        out.insert(out.end(), {0x1C, 2, 25, 0, uint8_t(word.size())});
        out.insert(out.end(), word.begin(), word.end());
    }
    return out;
}

// A block spread over APP13 segments as Photoshop spreads it: each segment
// begins with the header and goes on with the resources where the one before
// stopped, at most 65533 bytes a segment.
std::vector<JpegMarkerSegment> spread(const Bytes& block, size_t perSegment = 65533)
{
    const size_t h = header().size();
    std::vector<JpegMarkerSegment> out;
    for (size_t at = h; at < block.size(); at += perSegment - h)
    {
        Bytes payload = header();
        payload.insert(payload.end(), block.begin() + std::ptrdiff_t(at),
                       block.begin() + std::ptrdiff_t(std::min(block.size(), at + perSegment - h)));
        out.push_back({0xED, payload});
    }
    return out;
}

std::vector<JpegMarkerSegment> around(std::vector<JpegMarkerSegment> middle)
{
    std::vector<JpegMarkerSegment> out = {{0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0}}};
    out.insert(out.end(), middle.begin(), middle.end());
    out.push_back({0xFE, Bytes{'m', 'a', 'd', 'e'}});
    return out;
}
} // namespace

// A block over 64 KB lies in several segments: joined it loses its
// thumbnails and keeps the rest byte for byte, split again into as many
// segments as it needs where the first stood; the other segments keep their
// places. Blocks a writer put whole into each segment are fitted each alone.
TEST(PhotoshopBlockForImage, ABlockOverSeveralSegmentsIsFittedAsOne)
{
    const Bytes keywords = resource(0x0404, "", manyKeywords(3000));
    ASSERT_GT(keywords.size(), size_t(65536));
    const Bytes named = resource(0x0425, "digest", Bytes(16, 0xAB));
    const Bytes photoshopThumbnail = resource(0x040C, "", joined({thumbnail, Bytes(30000, 7)}));
    const Bytes big = joined({header(), photoshopThumbnail, keywords, named});
    const Bytes bigFitted = joined({header(), keywords, named});
    // Exactly two full segments once the thumbnail is gone.
    const size_t twoFull = 2 * (65533 - header().size());
    const Bytes filler = resource(0x0401, "", Bytes(twoFull - keywords.size() - 12, 1));
    Bytes cut = joined({header(), keywords, photoshopThumbnail});
    cut.resize(cut.size() - 100);
    Bytes padded = joined({header(), resource(0x0404, "", iptc), Bytes(4, 0)});
    const Bytes otherApp13 = {'A', 'd', 'o', 'b', 'e', '_', 'C', 'M', 0, 1};
    // A by-line and keywords, then a large resource and one more, over three
    // segments; the middle segment cut short by 100 bytes. The large resource
    // runs over the cut: what it would end on belongs to the one after.
    const Bytes byLine = resource(
        0x0404, "", joined({iptc, {0x1C, 2, 80, 0, 4, 'M', 'a', 'r', 'a'}, {0x1C, 2, 25, 0, 4, 'p', 'o', 'r', 't'}}));
    const Bytes large = resource(0x0424, "", Bytes(70000, 'x'));
    std::vector<JpegMarkerSegment> middleCut =
        spread(joined({header(), byLine, large, resource(0x0401, "", Bytes(400, '8'))}), 30000);
    ASSERT_EQ(middleCut.size(), 3u);
    middleCut[1].payload.resize(middleCut[1].payload.size() - 100);
    // The same with the cut inside the resource after the by-line's segment.
    std::vector<JpegMarkerSegment> middleCutAfterTwo = spread(joined({header(), byLine, named, large, named}), 30000);
    middleCutAfterTwo[1].payload.resize(middleCutAfterTwo[1].payload.size() - 1);
    Bytes damagedBlock = joined({header(), resource(0x0404, "", iptc), named});
    damagedBlock.resize(damagedBlock.size() - 3);
    struct Case
    {
        const char* what;
        std::vector<JpegMarkerSegment> segments;
        std::vector<JpegMarkerSegment> expected;
    };
    const Case cases[] = {
        {"a 100 KB block over two segments", around(spread(big)), around(spread(bigFitted))},
        {"split in small steps (a resource over three segments)", around(spread(big, 20000)),
         around(spread(bigFitted))},
        {"two full segments once fitted", spread(joined({header(), keywords, filler, photoshopThumbnail})),
         spread(joined({header(), keywords, filler}))},
        {"one segment, as before", around(spread(joined({header(), resource(0x0404, "", iptc), photoshopThumbnail}))),
         around({{0xED, joined({header(), resource(0x0404, "", iptc)})}})},
        {"a whole block in each segment, one padded",
         {{0xED, padded}, {0xFE, {'x'}}, {0xED, joined({header(), named})}},
         {{0xED, joined({header(), resource(0x0404, "", iptc)})}, {0xFE, {'x'}}, {0xED, joined({header(), named})}}},
        {"the last segment cut short: the keywords before the damage stay", around(spread(cut)),
         around(spread(joined({header(), keywords})))},
        {"a middle segment cut short: the by-line and keywords before it stay", around(middleCut),
         around({{0xED, joined({header(), byLine})}})},
        {"a middle segment cut by one byte", around(middleCutAfterTwo),
         around({{0xED, joined({header(), byLine, named})}})},
        {"a whole block in each segment, one damaged",
         {{0xED, damagedBlock}, {0xED, joined({header(), named})}},
         {{0xED, joined({header(), resource(0x0404, "", iptc)})}, {0xED, joined({header(), named})}}},
        {"ImageReady's resources over two segments",
         around(spread(joined({header(), resource(0x0404, "", manyKeywords(3000), "MeSa"), photoshopThumbnail}))),
         around(spread(joined({header(), resource(0x0404, "", manyKeywords(3000), "MeSa")})))},
        {"nothing but thumbnails", around(spread(joined({header(), photoshopThumbnail, photoshopThumbnail}))),
         around({})},
        {"another APP13 stays where it is",
         {{0xED, otherApp13}, {0xED, joined({header(), photoshopThumbnail, named})}},
         {{0xED, otherApp13}, {0xED, joined({header(), named})}}},
        {"no Photoshop block", around({}), around({})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<JpegMarkerSegment> segments = c.segments;
        fitPhotoshopSegmentsToImage(segments, anyResolution);
        ASSERT_EQ(segments.size(), c.expected.size());
        for (size_t i = 0; i < segments.size(); ++i)
        {
            EXPECT_EQ(segments[i].marker, c.expected[i].marker) << "segment " << i;
            EXPECT_EQ(segments[i].payload, c.expected[i].payload) << "segment " << i;
            EXPECT_LE(segments[i].payload.size(), size_t(65533));
        }
    }
}

namespace
{
// ResolutionInfo: across and down in pixels per inch (16.16 fixed), each with
// the unit it is shown in and the unit its length is shown in.
Bytes resolutionInfo(double across, uint16_t acrossUnit, double down, uint16_t downUnit, size_t extra = 0)
{
    Bytes data;
    for (const auto& [value, unit, lengthUnit] :
         {std::tuple{across, acrossUnit, uint16_t(1)}, std::tuple{down, downUnit, uint16_t(2)}})
    {
        const uint32_t fixed = uint32_t(value * 65536.0 + 0.5);
        data.insert(data.end(), {uint8_t(fixed >> 24), uint8_t(fixed >> 16), uint8_t(fixed >> 8), uint8_t(fixed),
                                 uint8_t(unit >> 8), uint8_t(unit), uint8_t(lengthUnit >> 8), uint8_t(lengthUnit)});
    }
    data.resize(data.size() + extra, 0);
    return resource(0x03ED, "", data);
}
} // namespace

// ResolutionInfo states the painting's resolution (of its upright pixels) in
// pixels per inch, with the units the photo chose to show it in, wherever the
// block lies (in one segment, over several, a block in each). Where the
// painting states none, only a ratio, or more than the resource holds, the
// resource goes. Every other byte stays.
TEST(PhotoshopBlockForImage, ResolutionInfoStatesThePaintingsResolution)
{
    using Unit = ImageResolution::Unit;
    const Bytes caption = resource(0x0404, "", iptc);
    const Bytes stored = resolutionInfo(300, 1, 150, 2);
    const Bytes upright = resolutionInfo(150, 1, 300, 2);
    const ImageResolution painting{Unit::inch, 150, 300};
    // A longer resource (a later version's) keeps what follows the numbers.
    const Bytes longer = resolutionInfo(300, 1, 150, 2, 6);
    const Bytes keywords = resource(0x0404, "", manyKeywords(3000));
    const Bytes photoshopThumbnail = resource(0x040C, "", thumbnail);
    const Bytes tooShort = resource(0x03ED, "", Bytes(12, 1));
    const struct
    {
        const char* what;
        std::vector<JpegMarkerSegment> segments;
        ImageResolution resolution;
        std::vector<JpegMarkerSegment> expected;
    } cases[] = {
        {"one segment",
         {{0xED, joined({header(), caption, stored, photoshopThumbnail})}},
         painting,
         {{0xED, joined({header(), caption, upright})}}},
        {"a resource of more bytes",
         {{0xED, joined({header(), longer})}},
         painting,
         {{0xED, joined({header(), resolutionInfo(150, 1, 300, 2, 6)})}}},
        {"over two segments, after 64 KB of keywords", spread(joined({header(), keywords, stored})), painting,
         spread(joined({header(), keywords, upright}))},
        {"a block in each segment, one damaged",
         {{0xED, joined({header(), stored, Bytes{'8', 'B'}})}, {0xED, joined({header(), caption})}},
         painting,
         {{0xED, joined({header(), upright})}, {0xED, joined({header(), caption})}}},
        {"the same resolution: not a byte changes",
         {{0xED, joined({header(), caption, stored})}},
         ImageResolution{Unit::inch, 300, 150},
         {{0xED, joined({header(), caption, stored})}}},
        {"per centimetre, in pixels per inch",
         {{0xED, joined({header(), stored})}},
         ImageResolution{Unit::centimetre, 100, 50},
         {{0xED, joined({header(), resolutionInfo(254, 1, 127, 2)})}}},
        {"under one and fractions",
         {{0xED, joined({header(), stored})}},
         ImageResolution{Unit::inch, 0.5, 72.25},
         {{0xED, joined({header(), resolutionInfo(0.5, 1, 72.25, 2)})}}},
        {"units to show it in that no writer uses give way to the painting's",
         {{0xED, joined({header(), resolutionInfo(300, 0, 150, 7)})}},
         ImageResolution{Unit::centimetre, 100, 50},
         {{0xED, joined({header(), resolutionInfo(254, 2, 127, 2)})}}},
        {"too short to hold the numbers",
         {{0xED, joined({header(), tooShort})}},
         painting,
         {{0xED, joined({header(), tooShort})}}},
        {"a painting that states none",
         {{0xED, joined({header(), stored, caption})}},
         ImageResolution{},
         {{0xED, joined({header(), caption})}}},
        {"a painting that states only a ratio",
         {{0xED, joined({header(), caption, stored})}},
         ImageResolution{Unit::none, 2, 1},
         {{0xED, joined({header(), caption})}}},
        {"more than 16.16 fixed point holds",
         {{0xED, joined({header(), caption, stored})}},
         ImageResolution{Unit::inch, 70000, 300},
         {{0xED, joined({header(), caption})}}},
        {"nothing left", {{0xED, joined({header(), stored, photoshopThumbnail})}}, ImageResolution{}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<JpegMarkerSegment> segments = c.segments;
        fitPhotoshopSegmentsToImage(segments, c.resolution);
        ASSERT_EQ(segments.size(), c.expected.size());
        for (size_t i = 0; i < segments.size(); ++i)
            EXPECT_EQ(segments[i].payload, c.expected[i].payload) << "segment " << i;
        // What the block states now is the painting's, where it states one.
        const ImageResolution read = resolutionStatedInPhotoshop(segments);
        if (read.isStated())
        {
            EXPECT_NEAR(read.x, c.resolution.dotsPerInchX(), 1.0 / 65536);
            EXPECT_NEAR(read.y, c.resolution.dotsPerInchY(), 1.0 / 65536);
        }
    }
}

// The resolution a block states, in pixels per inch whichever unit it is
// shown in, read where fitting finds whole resources: never past damage,
// never from bytes a size points outside the block, and nothing where a
// number is 0.
TEST(PhotoshopBlockForImage, TheResolutionIsReadWhereTheBlockIsWhole)
{
    using Unit = ImageResolution::Unit;
    const Bytes caption = resource(0x0404, "", iptc);
    const Bytes keywords = resource(0x0404, "", manyKeywords(3000));
    Bytes sizePastTheEnd = joined({header(), caption, resolutionInfo(300, 1, 300, 1)});
    sizePastTheEnd[header().size() + caption.size() + 11] = 17; // the data's size, low byte: one past the end
    std::vector<JpegMarkerSegment> middleCut = spread(joined({header(), keywords, resolutionInfo(300, 1, 300, 1)}));
    middleCut[0].payload.resize(middleCut[0].payload.size() - 10);
    const struct
    {
        const char* what;
        std::vector<JpegMarkerSegment> segments;
        ImageResolution expected;
    } cases[] = {
        {"after a caption",
         {{0xED, joined({header(), caption, resolutionInfo(300, 1, 150, 1)})}},
         {Unit::inch, 300, 150}},
        {"shown per cm, stated per inch",
         {{0xED, joined({header(), resolutionInfo(299.9994, 2, 299.9994, 2)})}},
         {Unit::inch, 19660761 / 65536.0, 19660761 / 65536.0}},
        {"under one", {{0xED, joined({header(), resolutionInfo(0.5, 1, 0.25, 1)})}}, {Unit::inch, 0.5, 0.25}},
        {"over two segments", spread(joined({header(), keywords, resolutionInfo(72, 1, 72, 1)})), {Unit::inch, 72, 72}},
        {"the first of two",
         {{0xED, joined({header(), resolutionInfo(200, 1, 100, 1), resolutionInfo(72, 1, 72, 1)})}},
         {Unit::inch, 200, 100}},
        {"behind a segment cut short", middleCut, {}},
        {"its size past the block", {{0xED, sizePastTheEnd}}, {}},
        {"a zero", {{0xED, joined({header(), resolutionInfo(0, 1, 300, 1)})}}, {}},
        {"too short", {{0xED, joined({header(), resource(0x03ED, "", Bytes(12, 1))})}}, {}},
        {"no block", {{0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0}}}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ImageResolution read = resolutionStatedInPhotoshop(c.segments);
        EXPECT_TRUE(read == c.expected) << int(read.unit) << " " << read.x << " x " << read.y;
    }
}
