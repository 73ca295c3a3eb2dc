/*
 * Changes the colours of byte images pixel by pixel: hue shift, gamma, solarising, and weighted
 * greys. Hue and gamma work in place on the whole image. The two weighted-grey functions write to
 * a destination area worked out by areaOf and read the source at the same coordinates, while
 * solarizeRgba covers the pixels both images share. Colour pixels are four bytes: alpha, red,
 * green, blue.
 */
#include "algorithms/HlsPixels.h"

#include "algorithms/HsvHsl.h"
#include "algorithms/SharedPixels.h"

#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Edges are inclusive, so the default right and bottom of -1 describe an empty area and the row
// loops do not run.
struct Area
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// The image extent, or the caller's box clipped to it and written back. A box
// lying wholly outside the image covers nothing (clipping alone would collapse
// it onto the nearest edge and change that row or column).
Area areaOf(int32_t width, int32_t height, PixelBox* box)
{
    Area area;
    if (width <= 0 || height <= 0)
        return area;
    const PixelBox extent(0.0f, 0.0f, float(width - 1), float(height - 1));
    if (box == nullptr)
        return {0, 0, width - 1, height - 1};
    // Copied before clipTo changes the box, because the test below needs the edges as the caller
    // gave them. In an image 100 wide, a box from 120 to 130 is recognised by 120 > 99 and covers
    // nothing.
    const PixelBox given = *box;
    const bool wasEmpty = box->clipTo(extent);
    if (!wasEmpty && (given.right < extent.left || given.left > extent.right || given.bottom < extent.top ||
                      given.top > extent.bottom))
        return area;
    // The casts drop fractions: a left edge of 10.9 starts at pixel 10.
    area.left = static_cast<int32_t>(box->left);
    area.top = static_cast<int32_t>(box->top);
    area.right = static_cast<int32_t>(box->right);
    area.bottom = static_cast<int32_t>(box->bottom);
    return area;
}

// One power per byte value instead of one per pixel byte. With gamma 2, 128 becomes 64.25 and is
// stored as 64; for a positive gamma, 0 and 255 stay fixed.
void gammaTable(float gamma, uint8_t table[256])
{
    for (int c = 0; c < 256; ++c)
    {
        const float v = std::pow(c / 255.0f, gamma) * 255.0f;
        table[c] = truncatedByte(v);
    }
}

// The weights are used as given and not normalised, so a sum other than 1 changes the overall
// brightness.
double weightedGrey(uint32_t word, float wR, float wG, float wB)
{
    return double(ColourWord::red(word)) * wR + double(ColourWord::green(word)) * wG +
           double(ColourWord::blue(word)) * wB;
}
} // namespace

void shiftHue(SxImageRgbaBytes& image, float amount)
{
    if (image.pixels == nullptr)
        return;
    // An amount of 1 is 100 steps on a hue circle of 256. With 0.5, hue 230 goes to 280 and wraps
    // to 24; with -0.5, hue 20 goes to -30 and wraps to 226.
    const float steps = amount * 100.0f;
    uint8_t* p = image.pixels;
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, p += 4)
    {
        rgbToHlsPixel(p);
        // Truncated, then wrapped round the byte circle (negative shifts too).
        double hue = std::fmod(std::trunc(p[1] + steps), 256.0);
        if (hue < 0.0)
            hue += 256.0;
        p[1] = static_cast<uint8_t>(hue);
        hlsToRgbPixel(p);
    }
}

void applyGammaRgba(SxImageRgbaBytes& image, float gamma)
{
    if (image.pixels == nullptr)
        return;
    uint8_t table[256];
    gammaTable(gamma, table);
    uint8_t* p = image.pixels;
    // Starts at p[1] within each pixel, leaving alpha as it is.
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, p += 4)
    {
        p[1] = table[p[1]];
        p[2] = table[p[2]];
        p[3] = table[p[3]];
    }
}

void applyGammaAlpha(SxImageAlphaByte& image, float gamma)
{
    if (image.pixels == nullptr)
        return;
    uint8_t table[256];
    gammaTable(gamma, table);
    uint8_t* p = image.pixels;
    // One channel only, so the bytes are treated as a single run without regard to rows.
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
        p[i] = table[p[i]];
}

void solarizeRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
{
    forEachSharedPixel<4, 4>(source, destination,
                             [](const uint8_t* in, uint8_t* out)
                             {
                                 out[0] = in[0];
                                 // Values from 128 up are inverted, so 200 becomes 55 while 127
                                 // stays. No colour byte in the result exceeds 127.
                                 for (int c = 1; c < 4; ++c)
                                     out[c] = in[c] >= 128 ? uint8_t(255 - in[c]) : in[c];
                             });
}

// Mixes each colour byte with the pixel's grey: amount 0 keeps the colour and 1 gives pure grey.
// Red 200 with grey 100 and amount 0.5 becomes 150.
void desaturateWeighted(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float weightRed,
                        float weightGreen, float weightBlue, float amount, PixelBox* box)
{
    if (destination.pixels == nullptr)
        return;
    const Area area = areaOf(destination.width, destination.height, box);
    // Double precision keeps alpha (mixed with itself) exactly as it was.
    const double keep = 1.0 - double(amount);
    for (int32_t y = area.top; y <= area.bottom; ++y)
    {
        uint8_t* out = destination.getRow(y) + size_t(area.left) * 4;
        for (int32_t x = area.left; x <= area.right; ++x, out += 4)
        {
            // Reset for each pixel so that no value carries over from the previous one.
            uint32_t word = 0;
            source.getPixelIfInside(x, y, word);
            // The grey is cut to a whole byte before mixing, so all three channels move towards
            // the same integer.
            const double grey = truncatedByte(weightedGrey(word, weightRed, weightGreen, weightBlue));
            out[0] = truncatedByte(ColourWord::alpha(word) * double(amount) + ColourWord::alpha(word) * keep);
            out[1] = truncatedByte(ColourWord::red(word) * keep + grey * amount);
            out[2] = truncatedByte(ColourWord::green(word) * keep + grey * amount);
            out[3] = truncatedByte(ColourWord::blue(word) * keep + grey * amount);
        }
    }
}

void weightedGreyToAlpha(SxImageAlphaByte& destination, const SxImageRgbaBytes& source, float weightRed,
                         float weightGreen, float weightBlue, PixelBox* box)
{
    if (destination.pixels == nullptr)
        return;
    const Area area = areaOf(destination.width, destination.height, box);
    for (int32_t y = area.top; y <= area.bottom; ++y)
    {
        // Points at the start of the row and is indexed by x, unlike desaturateWeighted, which
        // advances its pointer from the left edge.
        uint8_t* out = destination.getRow(y);
        for (int32_t x = area.left; x <= area.right; ++x)
        {
            uint32_t word = 0;
            source.getPixelIfInside(x, y, word);
            out[x] = truncatedByte(weightedGrey(word, weightRed, weightGreen, weightBlue));
        }
    }
}

// Returns the first bin at which the running total reaches count, which is a number of samples and
// not a percentage. With 5 in bin 0 and 10 in bin 1, a count of 12 gives 1. A count above the
// total is reached by no bin and gives 0.
int histogramPercentile(const int counts[256], int count)
{
    // Wider than int so that adding up 256 large bins cannot overflow.
    long long sum = 0;
    for (int i = 0; i < 256; ++i)
    {
        sum += counts[i];
        if (sum >= count)
            return i;
    }
    return 0;
}
