// Per-pixel operations of the colour image: composites, masked fills, alpha
// scaling, mixing, premultiplication and the byte-order rotations.

#include "imaging/SxImagePixelOps.h"
#include "imaging/PixelBlend.h"
#include "imaging/RowBands.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
// Truncates towards zero, so 2.9 gives 2 and -0.5 gives 0. The value must fit in an int32_t, since
// the cast is undefined otherwise.
inline int32_t trunc32(float v)
{
    return static_cast<int32_t>(v);
}

// The rows and columns an operation visits: from trunc(top) while ≤ bottom,
// from trunc(left) while ≤ right.
struct Area
{
    // All four edges are inclusive; a last value below its first one means that nothing is
    // visited.
    int32_t firstRow;
    int32_t lastRow;
    int32_t firstCol;
    int32_t lastCol;
};

// Turns a box into whole rows and columns without clipping it, so callers either clip first or
// promise that the box lies inside. A box from top 2.7 to bottom 9.7 gives rows 2 to 9.
Area areaOf(const PixelBox& box, int32_t width, int32_t height)
{
    // For an image of zero width or height this gives a last index of -1, so the loops do not run.
    if (box.isEmpty())
        return {0, height - 1, 0, width - 1};
    const int32_t firstRow = trunc32(box.top);
    const int32_t firstCol = trunc32(box.left);
    // floor differs from truncation only below zero: a bottom of -0.5 gives -1, so no row is
    // visited, where truncation would give row 0.
    const int32_t lastRow = static_cast<int32_t>(std::floor(box.bottom));
    const int32_t lastCol = static_cast<int32_t>(std::floor(box.right));
    return {firstRow, lastRow, firstCol, lastCol};
}

// Unclipped areas are our own callers' promise; check it where it is cheap.
[[maybe_unused]] bool areaInside(const Area& a, int32_t width, int32_t height)
{
    // An area without rows or columns passes wherever it lies, because no pixel of it is touched.
    return a.firstRow > a.lastRow || a.firstCol > a.lastCol ||
           (a.firstRow >= 0 && a.firstCol >= 0 && a.lastRow < height && a.lastCol < width);
}

// The edges are inclusive, so a width of 100 gives a right edge of 99.
PixelBox wholeBox(int32_t width, int32_t height)
{
    return PixelBox(0.0f, 0.0f, float(width - 1), float(height - 1));
}

// Source-over of a source colour with coverage c (1..255) as the masked
// composites do it: in double precision with rounding of the colour bytes.
inline void compositeWithCoverage(uint8_t* d, const uint8_t* s, int32_t c)
{
    // The coverage must be at least 1: with a transparent destination the new alpha equals c, and
    // c = 0 would make the reciprocal a division by zero.
    const double newAlpha = double(c) * double(255 - d[0]) / 255.0 + double(d[0]);
    const double reciprocal = 1.0 / newAlpha;
    // The destination's share, newAlpha - c, is its alpha times (1 - c / 255). With c = 128, d[0]
    // = 128, s[b] = 200 and d[b] = 100, newAlpha is about 191.75 and the colour is 31974.9 /
    // 191.75 = 166.75, stored as 167.
    for (int b = 1; b < 4; ++b)
        d[b] = static_cast<uint8_t>(static_cast<int32_t>(
            (double(c) * double(s[b]) + double(d[b]) * (newAlpha - double(c))) * reciprocal + 0.5));
    // The alpha is truncated while the colours are rounded, so 191.75 is stored as 191.
    d[0] = static_cast<uint8_t>(static_cast<int32_t>(newAlpha));
}

// Alpha is the low byte of a colour word; masking the new value keeps it from spilling into the
// colour bytes above.
inline uint32_t withAlpha(uint32_t colour, int32_t alpha)
{
    return (colour & 0xFFFFFF00u) | uint32_t(alpha & 255);
}

// The colour with its alpha replaced by trunc(alpha / 255 × m), for every mask byte m.
std::array<uint32_t, 256> maskedColours(uint32_t colour)
{
    std::array<uint32_t, 256> words{};
    const float colourAlpha = float(colour & 255) / 255.0f;
    for (int m = 0; m < 256; ++m)
        words[size_t(m)] = withAlpha(colour, trunc32(colourAlpha * float(m)));
    return words;
}

// Walks the pixels as one unbroken run of four-byte pixels, row after row. The index i therefore
// matches another image's pixel only when both have the same width. Pixels must be in memory
// unless the image is empty.
template <typename PerPixel> void forEachPixel(SxImageRgbaBytes& image, PerPixel&& f)
{
    // Widening before the multiplication keeps a large image's pixel count from overflowing
    // int32_t.
    const size_t count = size_t(image.width) * size_t(image.height);
    uint8_t* p = image.pixels;
    for (size_t i = 0; i < count; ++i, p += 4)
        f(p, i);
}
} // namespace

// Leaves every byte zero, alpha included, so the image becomes transparent black; an image without
// pixels is left alone.
void clear(SxImageRgbaBytes& img)
{
    if (img.pixels != nullptr)
        std::memset(img.pixels, 0, img.byteCount());
}

// Overwrites each pixel with the colour and its alpha; nothing is blended, so a translucent colour
// makes the image translucent.
void fill(SxImageRgbaBytes& img, uint32_t colour)
{
    if (img.pixels == nullptr)
        return;
    const size_t count = size_t(img.width) * size_t(img.height);
    uint8_t* p = img.pixels;
    for (size_t i = 0; i < count; ++i, p += 4)
        ColourWord::store(p, colour);
}

void fillRect(SxImageRgbaBytes& img, const PixelBox& box, uint32_t colour)
{
    // The box is clipped as floats and then clamped again as whole pixels, which keeps the row and
    // column indices inside the image. A range that ends up reversed runs no iterations.
    PixelBox clipped = box;
    clipped.clipTo(wholeBox(img.width, img.height));
    const int32_t firstCol = std::max(trunc32(clipped.left), 0);
    const int32_t lastCol = std::min(trunc32(clipped.right), img.width - 1);
    const int32_t firstRow = std::max(trunc32(clipped.top), 0);
    const int32_t lastRow = std::min(trunc32(clipped.bottom), img.height - 1);
    for (int32_t y = firstRow; y <= lastRow; ++y)
    {
        uint8_t* p = img.getRow(y) + size_t(firstCol) * 4;
        for (int32_t x = firstCol; x <= lastCol; ++x, p += 4)
            ColourWord::store(p, colour);
    }
}

void clearRect(SxImageRgbaBytes& img, const PixelBox& box)
{
    const Area a = areaOf(box, img.width, img.height);
    jassert(areaInside(a, img.width, img.height));
    // Without this test a reversed column range would give a negative count, which becomes a huge
    // size once cast for memset.
    if (a.firstCol > a.lastCol)
        return;
    for (int32_t y = a.firstRow; y <= a.lastRow; ++y)
        std::memset(img.getRow(y) + size_t(a.firstCol) * 4, 0, size_t(a.lastCol - a.firstCol + 1) * 4);
}

// Alpha in byte 0 stays as it is, and a second call restores the original colours.
void invertColours(SxImageRgbaBytes& img)
{
    forEachPixel(img,
                 [](uint8_t* p, size_t)
                 {
                     p[1] = uint8_t(255 - p[1]);
                     p[2] = uint8_t(255 - p[2]);
                     p[3] = uint8_t(255 - p[3]);
                 });
}

namespace
{
// Visits the area of this image with the source pixel and the mask byte at the
// same position (the mask may be null).
template <typename PerPixel>
void forEachInArea(SxImageRgbaBytes& image, const Area& a, const SxImageRgbaBytes* source, const SxImageAlphaByte* mask,
                   PerPixel&& f)
{
    // Source and mask are read at the image's own coordinates, so each must cover the whole area;
    // nothing here checks it.
    for (int32_t y = a.firstRow; y <= a.lastRow; ++y)
    {
        uint8_t* d = image.getRow(y) + size_t(a.firstCol) * 4;
        const uint8_t* s = source != nullptr ? source->getRow(y) + size_t(a.firstCol) * 4 : nullptr;
        const uint8_t* m = mask != nullptr ? mask->getRow(y) + a.firstCol : nullptr;
        for (int32_t x = a.firstCol; x <= a.lastCol; ++x, d += 4)
        {
            // Without a mask the callback gets 0, and without a source it gets a null pointer, so
            // a callback must ignore whichever argument its caller did not supply.
            f(d, s, m != nullptr ? *m : uint8_t(0));
            if (s != nullptr)
                s += 4;
            if (m != nullptr)
                ++m;
        }
    }
}
} // namespace

void compositeOver(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const PixelBox& box)
{
    // With an empty box the area comes from the destination's size, so the source must be at least
    // that large.
    const Area a = areaOf(box, img.width, img.height);
    jassert(areaInside(a, img.width, img.height) && areaInside(a, source.width, source.height));
    forEachInArea(img, a, &source, nullptr,
                  [](uint8_t* d, const uint8_t* s, uint8_t) { blendColourOver(d, ColourWord::load(s)); });
}

void compositeOverWithOpacity(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, float opacity, const PixelBox& box)
{
    const Area a = areaOf(box, img.width, img.height);
    jassert(areaInside(a, img.width, img.height) && areaInside(a, source.width, source.height));
    // The opacity is turned into a whole number once for all pixels: 0.5 gives 127.5, truncated to
    // 127.
    const int32_t o = trunc32(opacity * 255.0f);
    forEachInArea(img, a, &source, nullptr,
                  [o](uint8_t* d, const uint8_t* s, uint8_t) { blendPixelOverWithOpacity(d, s, o); });
}

void compositeThroughMask(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                          const PixelBox& box)
{
    const Area a = areaOf(box, img.width, img.height);
    jassert(areaInside(a, img.width, img.height) && areaInside(a, source.width, source.height) &&
            areaInside(a, mask.width, mask.height));
    forEachInArea(img, a, &source, &mask,
                  [](uint8_t* d, const uint8_t* s, uint8_t m)
                  {
                      // Coverage is the mask byte times the source alpha, scaled back to 0..255
                      // with integer truncation: 128 × 128 / 255 gives 64.
                      const int32_t c = int32_t(m) * int32_t(s[0]) / 255;
                      // Zero coverage would change nothing, and over a transparent pixel it would
                      // divide by zero in compositeWithCoverage.
                      if (c > 0)
                          compositeWithCoverage(d, s, c);
                  });
}

void compositeThroughMaskWithOpacity(SxImageRgbaBytes& img, const SxImageRgbaBytes& source,
                                     const SxImageAlphaByte& mask, float opacity, const PixelBox& box)
{
    // The limits come from the source here, not from the destination, so the destination and the
    // mask must cover whatever part of the source the box leaves.
    PixelBox clipped = box;
    clipped.clipTo(wholeBox(source.width, source.height));
    const Area a = areaOf(clipped, source.width, source.height);
    jassert(areaInside(a, img.width, img.height) && areaInside(a, mask.width, mask.height));
    forEachInArea(img, a, &source, &mask,
                  [opacity](uint8_t* d, const uint8_t* s, uint8_t m)
                  {
                      // Opacity must lie in 0..1 to keep the coverage within 255. Mask 200,
                      // opacity 0.5 and source alpha 128 give 50.196, truncated to 50.
                      const int32_t c = trunc32(float(m) * opacity * float(s[0]) / 255.0f);
                      if (c > 0)
                          compositeWithCoverage(d, s, c);
                  });
}

void compositeThroughInverseMask(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                 const PixelBox& box)
{
    const Area a = areaOf(box, img.width, img.height);
    jassert(areaInside(a, img.width, img.height) && areaInside(a, source.width, source.height) &&
            areaInside(a, mask.width, mask.height));
    forEachInArea(img, a, &source, &mask,
                  [](uint8_t* d, const uint8_t* s, uint8_t m)
                  {
                      // The mask works the other way round: 255 protects the destination
                      // completely, and 0 lets the source through with its own alpha.
                      const int32_t c = (255 - int32_t(m)) * int32_t(s[0]) / 255;
                      if (c > 0)
                          compositeWithCoverage(d, s, c);
                  });
}

void fillColourThroughMask(SxImageRgbaBytes& img, uint32_t colour, const SxImageAlphaByte& mask, const PixelBox& box)
{
    const Area a = areaOf(box, img.width, img.height);
    jassert(areaInside(a, img.width, img.height) && areaInside(a, mask.width, mask.height));
    // Built once before the loop, so that each pixel needs just a lookup by its mask byte.
    const auto words = maskedColours(colour);
    forEachInArea(img, a, nullptr, &mask,
                  [&words](uint8_t* d, const uint8_t*, uint8_t m) { blendColourOver(d, words[m]); });
}

void fillColourThroughMaskAt(SxImageRgbaBytes& img, uint32_t colour, const SxImageAlphaByte& mask, int32_t offsetX,
                             int32_t offsetY, const PixelBox& box)
{
    // The box is in mask coordinates, so it is clipped to the mask, which may
    // be smaller than this image.
    const Area a = areaOf(box, mask.width, mask.height);
    const auto words = maskedColours(colour);
    for (int32_t y = a.firstRow; y <= a.lastRow; ++y)
    {
        const int32_t ty = y + offsetY;
        // Destination rows and columns are tested one by one because the offsets may be negative:
        // with offsetX = -3, mask column 2 lands on -1 and is skipped, while column 3 lands on 0.
        if (ty < 0 || ty >= img.height)
            continue;
        const uint8_t* m = mask.getRow(y);
        for (int32_t x = a.firstCol; x <= a.lastCol; ++x)
        {
            const int32_t tx = x + offsetX;
            if (tx < 0 || tx >= img.width)
                continue;
            blendColourOver(img.getRow(ty) + size_t(tx) * 4, words[m[x]]);
        }
    }
}

void fillColourThroughInverseMask(SxImageRgbaBytes& img, uint32_t colour, const SxImageAlphaByte& mask)
{
    // The whole image is visited and the mask is read at the same positions, so a larger mask is
    // fine and its excess is ignored.
    jassert(mask.width >= img.width && mask.height >= img.height);
    const float colourAlpha = float(colour & 255) / 255.0f;
    // The entries line up with the pixel's bytes 1 to 3; entry 0 is a filler, since the alpha is
    // worked out separately.
    const uint32_t sC[4] = {0, (colour >> 8) & 255, (colour >> 16) & 255, colour >> 24};
    for (int32_t y = 0; y < img.height; ++y)
    {
        uint8_t* d = img.getRow(y);
        const uint8_t* m = mask.getRow(y);
        for (int32_t x = 0; x < img.width; ++x, d += 4)
        {
            const int32_t a = trunc32(colourAlpha * float(255 - m[x]));
            if (a <= 0)
                continue;
            // Reached only by an opaque colour where the mask byte is 0; the colour then replaces
            // the pixel without a blend.
            if (a >= 255)
            {
                ColourWord::store(d, withAlpha(colour, 255));
                continue;
            }
            // These two lines divide by 255 with rounding, using shifts. With a = 100 and d[0] =
            // 128, e starts as 19968 and becomes 78, and the new alpha is 178. As e never exceeds
            // 255 - a, the sum stays within a byte.
            uint32_t e = uint32_t(255 - a) * d[0] + 128;
            e = (e + (e >> 8)) >> 8;
            const uint32_t newAlpha = uint32_t(a) + e;
            const float reciprocal = 1.0f / float(newAlpha);
            // Each colour is weighted by its share of the new alpha: with a = 100, e = 78, colour
            // 200 over 50 gives 23900 / 178, truncated to 134.
            for (int b = 1; b < 4; ++b)
                d[b] = static_cast<uint8_t>(trunc32(float(sC[b] * uint32_t(a) + e * d[b]) * reciprocal));
            d[0] = static_cast<uint8_t>(newAlpha);
        }
    }
}

void flattenOntoColour(SxImageRgbaBytes& img, uint32_t colour)
{
    const uint32_t kA = colour & 255;
    const uint32_t kC[4] = {0, (colour >> 8) & 255, (colour >> 16) & 255, colour >> 24};
    forEachPixel(img,
                 [&](uint8_t* p, size_t)
                 {
                     const uint32_t e = p[0];
                     // A fully transparent pixel takes the colour whole, whatever its own colour
                     // bytes hold. This also keeps g from being zero when the colour's alpha is 0.
                     if (e == 0)
                     {
                         ColourWord::store(p, colour);
                         return;
                     }
                     if (e == 255)
                         return;
                     // f is the colour's share behind the pixel, (255 - e) × kA / 255 rounded. For
                     // an opaque colour it is exactly 255 - e, so the result is opaque everywhere.
                     // With e = 128 over opaque white, f is 127 and a colour byte of 100 becomes
                     // 45185 / 255, truncated to 177.
                     uint32_t f = (255 - e) * kA;
                     f = (((f + 128) >> 8) + f + 128) >> 8;
                     const uint32_t g = e + f;
                     const float reciprocal = 1.0f / float(g);
                     for (int b = 1; b < 4; ++b)
                         p[b] = static_cast<uint8_t>(trunc32(float(f * kC[b] + p[b] * e) * reciprocal));
                     p[0] = static_cast<uint8_t>(g);
                 });
}

void multiplyAlphaBy(SxImageRgbaBytes& img, const SxImageRgbaBytes& source, const PixelBox& box)
{
    PixelBox clipped = box;
    clipped.clipTo(wholeBox(img.width, img.height));
    const Area a = areaOf(clipped, img.width, img.height);
    jassert(areaInside(a, source.width, source.height));
    // Returns before a row or column count of zero or less can reach the band splitter.
    if (a.firstRow > a.lastRow || a.firstCol > a.lastCol)
        return;
    // trunc(s / 255 × d) in floats is the premultiply table's [s][d]; an
    // opaque source (s = 255) leaves the byte as it is, so the pixels of an
    // opaque photo are only read. Rows are independent: bands on all cores.
    const PremultiplyTable& scaled = premultiplyTable();
    const int32_t columns = a.lastCol - a.firstCol + 1;
    forEachRowBand(a.lastRow - a.firstRow + 1, columns,
                   [&](int32_t first, int32_t end)
                   {
                       // The band's limits count from the area's first row and exclude the end:
                       // with firstRow = 10, a band of 0 to 16 covers rows 10 to 25.
                       for (int32_t y = a.firstRow + first; y < a.firstRow + end; ++y)
                       {
                           uint8_t* d = img.getRow(y) + size_t(a.firstCol) * 4;
                           const uint8_t* s = source.getRow(y) + size_t(a.firstCol) * 4;
                           int32_t x = 0;
                           // Four pixels at a time while all four sources are opaque.
                           constexpr uint64_t alphas = 0x000000FF000000FFull;
                           for (; x + 4 <= columns; x += 4)
                           {
                               uint64_t pairs[2];
                               // Copying avoids an unaligned 64-bit read, as a row's start column
                               // need not fall on an eight-byte boundary.
                               std::memcpy(pairs, s + size_t(x) * 4, 16);
                               // The AND keeps a full alpha byte only where both words have one,
                               // so a single source alpha of 254 sends the group to the table.
                               if ((pairs[0] & pairs[1] & alphas) == alphas)
                                   continue;
                               for (int32_t k = x; k < x + 4; ++k)
                                   d[size_t(k) * 4] = scaled[s[size_t(k) * 4]][d[size_t(k) * 4]];
                           }
                           // Handles the up to three columns left over: with 10 columns, two
                           // groups cover 8 and this loop does the last 2.
                           for (; x < columns; ++x)
                               d[size_t(x) * 4] = scaled[s[size_t(x) * 4]][d[size_t(x) * 4]];
                       }
                   });
}

void multiplyAlphaByMask(SxImageRgbaBytes& img, const SxImageAlphaByte& mask)
{
    // The sizes must match exactly, because one running index addresses both the image and the
    // mask.
    jassert(mask.width == img.width && mask.height == img.height);
    // Only the alpha changes, as the colours are not premultiplied. Mask 128 on alpha 200 gives
    // 100.39, stored as 100; mask 255 leaves it as it is.
    forEachPixel(img, [&mask](uint8_t* p, size_t i)
                 { p[0] = static_cast<uint8_t>(trunc32(float(mask.pixels[i]) / 255.0f * float(p[0]))); });
}

void blendTowards(SxImageRgbaBytes& img, const SxImageRgbaBytes& other, float amount)
{
    // The same index is used in both images, so a merely larger one would be read at the wrong
    // positions.
    jassert(other.width == img.width && other.height == img.height);
    forEachPixel(img, [&other, amount](uint8_t* p, size_t i)
                 { blendPixelBytes(p, ColourWord::load(other.pixels + i * 4), amount); });
}

void blendTowardsThroughMask(SxImageRgbaBytes& img, const SxImageRgbaBytes& other, const SxImageAlphaByte& mask,
                             float amount)
{
    jassert(other.width == img.width && other.height == img.height && mask.width == img.width &&
            mask.height == img.height);
    // The mask scales the amount pixel by pixel: an amount of 0.5 at mask byte 51 becomes 0.1, and
    // at mask byte 0 it becomes 0.
    forEachPixel(
        img, [&other, &mask, amount](uint8_t* p, size_t i)
        { blendPixelBytes(p, ColourWord::load(other.pixels + i * 4), amount * float(mask.pixels[i]) / 255.0f); });
}

void blendTowardsColour(SxImageRgbaBytes& img, uint32_t colour, float amount)
{
    forEachPixel(img, [colour, amount](uint8_t* p, size_t) { blendPixelBytes(p, colour, amount); });
}

void fadeAlpha(SxImageRgbaBytes& img, float amount, const PixelBox& box)
{
    const Area a = areaOf(box, img.width, img.height);
    jassert(areaInside(a, img.width, img.height));
    // The amount must lie in 0..1 so that the result fits a byte. An amount of 0.25 turns alpha
    // 200 into 150, and 1 makes the area transparent without touching its colours.
    const float keep = 1.0f - amount;
    forEachInArea(img, a, nullptr, nullptr,
                  [keep](uint8_t* d, const uint8_t*, uint8_t)
                  { d[0] = static_cast<uint8_t>(trunc32(float(d[0]) * keep)); });
}

void fadeAlphaTowardsOpaque(SxImageRgbaBytes& img, float amount)
{
    const float keep = 1.0f - amount;
    // Moves the alpha along the line from its value to 255: alpha 100 with an amount of 0.5 gives
    // 177.5, truncated to 177.
    forEachPixel(img, [keep, amount](uint8_t* p, size_t)
                 { p[0] = static_cast<uint8_t>(trunc32(float(p[0]) * keep + 255.0f * amount)); });
}

void premultiplyInPlace(SxImageRgbaBytes& img)
{
    const PremultiplyTable& table = premultiplyTable();
    forEachPixel(img,
                 [&table](uint8_t* p, size_t)
                 {
                     // The row is picked once by the pixel's alpha and then serves its three
                     // colours. Alpha 0 turns them all to zero, so unpremultiplyInPlace cannot
                     // bring them back.
                     const auto& scale = table[p[0]];
                     p[1] = scale[p[1]];
                     p[2] = scale[p[2]];
                     p[3] = scale[p[3]];
                 });
}

// Undoes premultiplyInPlace up to truncation: colour 200 at alpha 128 is stored as 100 and comes
// back as 199.
void unpremultiplyInPlace(SxImageRgbaBytes& img)
{
    forEachPixel(img,
                 [](uint8_t* p, size_t)
                 {
                     const uint32_t a = p[0];
                     // A transparent pixel has no colour to recover and would divide by zero, so
                     // it becomes all zero.
                     if (a == 0)
                     {
                         ColourWord::store(p, 0);
                         return;
                     }
                     // The cap matters where a colour byte exceeds its alpha: 200 at alpha 100
                     // would give 510, which would wrap when cast to a byte.
                     for (int b = 1; b < 4; ++b)
                         p[b] = static_cast<uint8_t>(std::min(255u, p[b] * 255u / a));
                 });
}

void unpremultiplyReversedInPlace(SxImageRgbaBytes& img)
{
    forEachPixel(img,
                 [](uint8_t* p, size_t)
                 {
                     const uint32_t a = p[0];
                     if (a == 0)
                     {
                         ColourWord::store(p, 0);
                         return;
                     }
                     // All three colours are read before any is written, because the first and
                     // third change places.
                     const uint32_t blue = p[1];
                     const uint32_t green = p[2];
                     const uint32_t red = p[3];
                     p[1] = static_cast<uint8_t>(std::min(255u, red * 255u / a));
                     p[2] = static_cast<uint8_t>(std::min(255u, green * 255u / a));
                     p[3] = static_cast<uint8_t>(std::min(255u, blue * 255u / a));
                 });
}

// Rotates the word right by one byte, so 0x332211FF becomes 0xFF332211 and alpha moves from the
// first byte to the last. The other operations here take byte 0 as alpha, so they must run before
// this or after swapToArgbOrder.
void swapToRgbaOrder(SxImageRgbaBytes& img)
{
    forEachPixel(img,
                 [](uint8_t* p, size_t)
                 {
                     const uint32_t w = ColourWord::load(p);
                     ColourWord::store(p, (w << 24) | (w >> 8));
                 });
}

// Rotates the word left by one byte, the exact inverse of swapToRgbaOrder: 0xFF332211 becomes
// 0x332211FF again.
void swapToArgbOrder(SxImageRgbaBytes& img)
{
    forEachPixel(img,
                 [](uint8_t* p, size_t)
                 {
                     const uint32_t w = ColourWord::load(p);
                     ColourWord::store(p, (w << 8) | (w >> 24));
                 });
}
