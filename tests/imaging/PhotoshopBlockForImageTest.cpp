#include "imaging/PhotoshopBlockForImage.h"

#include <gtest/gtest.h>

#include <string>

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
    ASSERT_TRUE(fitPhotoshopBlockToImage(block));
    EXPECT_EQ(block, expected);
}

// Blocks as writers make them and as damage leaves them: a block is fitted
// when every resource lies whole inside it, else left out, as is a block of
// nothing but thumbnails. No size is trusted (the sanitizer build watches).
TEST(PhotoshopBlockForImage, EveryResourceMustFitOrTheBlockIsLeftOut)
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
    const Bytes headerBytes = header();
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
        {"other signatures", joined({header(), resource(0x0404, "", iptc, "PHUT"), photoshopThumbnail}), true,
         joined({header(), resource(0x0404, "", iptc, "PHUT")})},
        {"no thumbnail: not a byte changes", joined({header(), caption, named}), true,
         joined({header(), caption, named})},
        {"zero padding after the last resource", joined({header(), caption, photoshopThumbnail, Bytes(5, 0)}), true,
         joined({header(), caption})},
        {"the last resource's pad byte missing", lastPadMissing, true, lastPadMissing},
        {"nothing but a thumbnail", joined({header(), photoshopThumbnail}), false, {}},
        {"no resources", header(), false, {}},
        {"a size past the end", sizePastTheEnd, false, {}},
        {"a name past the end", namePastTheEnd, false, {}},
        {"cut inside a size", cutInTheSize, false, {}},
        {"a signature no writer uses", badSignature, false, {}},
        {"trailing bytes that are no resource", joined({header(), caption, Bytes{'8', 'B'}}), false, {}},
        {"not a Photoshop block", joined({Bytes{'A', 'd', 'o', 'b', 'e', '_', 'C', 'M', 0}, caption}), false, {}},
        {"header cut short", Bytes(headerBytes.begin(), headerBytes.end() - 1), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes block = c.block;
        block.shrink_to_fit(); // so that the sanitizer sees a step past it
        const Bytes before = block;
        ASSERT_EQ(fitPhotoshopBlockToImage(block), c.fitted);
        EXPECT_EQ(block, c.fitted ? c.expected : before);
    }
}
