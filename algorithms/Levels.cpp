/*
 * Stretches the tones between a black and a white point over the full byte range, for colour and
 * alpha images. levelsRgba and levelsAlpha clip the box first, return if nothing is left, and
 * otherwise run the bytes through one table from levelsTable. autoLevelsRgba finds its points in a
 * histogram of a small copy of the image and then calls levelsRgba. That histogram covers the
 * whole image even when a box limits where the result is applied.
 */
#include "algorithms/Levels.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <cmath>

namespace
{
// The box as whole pixel bounds clipped to a width × height image; false when
// nothing of it is inside.
bool clippedArea(const PixelBox* box, int width, int height, int& x0, int& y0, int& x1, int& y1)
{
    x0 = 0, y0 = 0, x1 = width - 1, y1 = height - 1;
    // An empty box counts as no box and selects the whole image.
    if (box != nullptr && !box->isEmpty())
    {
        // Limiting the float first keeps the conversion to int in range. The limits lie one step
        // beyond the image, so a box far to the right still gives x0 > x1 and is rejected.
        const auto inside = [](float v, int hi) { return int(std::clamp(v, -1.0f, float(hi) + 1.0f)); };
        x0 = std::max(x0, inside(box->left, width));
        y0 = std::max(y0, inside(box->top, height));
        x1 = std::min(x1, inside(box->right, width));
        y1 = std::min(y1, inside(box->bottom, height));
    }
    return x0 <= x1 && y0 <= y1;
}
} // namespace

std::array<uint8_t, 256> levelsTable(int black, int white, float gamma, float amount)
{
    // 0.5 gives exponent 1 and 0 gives 0.5, but just above 0.5 it jumps to about 1.15 and reaches
    // 8.65 at 1.
    const float e = gamma > 0.5f ? (gamma - 0.49f) * 15.0f + 1.0f : gamma + 0.5f;
    const double span = double(float(white) / 255.0f) - double(float(black) / 255.0f);
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        int v;
        // Testing white before black also settles points that meet or cross: every i then takes
        // one of these two cases, so the division below only sees a positive span.
        if (i >= white)
        {
            v = 255;
        }
        else if (i <= black)
        {
            v = 0;
        }
        else
        {
            // Span is a fraction of the full range, so dividing by it scales to 0..255: black 50
            // and white 200 turn 125 into 75 / 0.588, or 127.
            v = int(std::clamp(double(i - black) / span, 0.0, 255.0));
            if (e != 0.0f)
                v = int(std::pow(float(v) / 255.0f, e) * 255.0f);
        }
        // An amount outside 0..1 extrapolates past the table value, which the clamp below then
        // limits.
        if (amount != 1.0f)
            v = int((1.0f - amount) * float(i) + float(v) * amount);
        table[size_t(i)] = uint8_t(std::clamp(v, 0, 255));
    }
    return table;
}

void levelsRgba(SxImageRgbaBytes& image, int black, int white, float gamma, float amount, const PixelBox* box)
{
    int x0, y0, x1, y1;
    if (image.pixels == nullptr || !clippedArea(box, image.width, image.height, x0, y0, x1, y1))
        return;
    const auto table = levelsTable(black, white, gamma, amount);
    for (int y = y0; y <= y1; ++y)
    {
        uint8_t* p = image.getRow(y) + size_t(x0) * 4;
        for (int x = x0; x <= x1; ++x, p += 4)
            if (p[0] != 0)
                for (int c = 1; c < 4; ++c)
                    p[c] = table[p[c]];
    }
}

void levelsAlpha(SxImageAlphaByte& image, int black, int white, float gamma, float amount, const PixelBox* box)
{
    int x0, y0, x1, y1;
    if (image.pixels == nullptr || !clippedArea(box, image.width, image.height, x0, y0, x1, y1))
        return;
    const auto table = levelsTable(black, white, gamma, amount);
    for (int y = y0; y <= y1; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = x0; x <= x1; ++x)
            if (p[x] != 0)
                p[x] = table[p[x]];
    }
}

std::vector<int> swatchLuminanceHistogram(const SxImageRgbaBytes& image)
{
    std::vector<int> bins(256, 0);
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return bins;
    SxImageRgbaBytes swatch(100, 100);
    resampleFrom(swatch, image, PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1)),
                 PixelBox(0.0f, 0.0f, 99.0f, 99.0f), ResampleMode::nearest);
    for (size_t i = 0; i < swatch.byteCount(); i += 4)
    {
        const uint8_t* p = swatch.pixels + i;
        // The largest sum, 765, lands in the last bin, 255.
        if (p[0] != 0)
            ++bins[size_t((p[1] + p[2] + p[3]) / 3.0)];
    }
    return bins;
}

void autoLevelsRgba(SxImageRgbaBytes& image, float amount, const PixelBox* box)
{
    const std::vector<int> h = swatchLuminanceHistogram(image);
    int white = 0;
    for (int i = 255; i >= 0; --i)
        if (h[size_t(i)] > 10)
        {
            white = std::min(i + 1, 255);
            break;
        }
    int black = 255;
    for (int i = 0; i < 256; ++i)
        if (h[size_t(i)] >= 10)
        {
            black = std::max(i - 1, 0);
            break;
        }
    // The full range gives the neutral 0.5. A narrower one gives an exponent below 1 that lifts
    // the middle tones: points 50 and 200 give gamma 0.294 and exponent 0.794.
    levelsRgba(image, black, white, float(white - black) * 0.5f / 255.0f, amount, box);
}
