#include "generators/EdgeDetection.h"

#include "algorithms/BoxBlurs.h"
#include "algorithms/Levels.h"
#include "algorithms/MaskGrowing.h"
#include "algorithms/MedianFilters.h"
#include "generators/AlphaMaskScreen.h"
#include "generators/Photocopy.h"
#include "generators/ToneCurves.h"
#include "imaging/BrightnessContrastAlpha.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// When source and destination are one image the source is read from a copy.
template <typename Image> class ReadableSource
{
public:
    ReadableSource(const Image& source, const Image& destination)
    {
        if (&source == &destination)
            copy = std::make_unique<Image>(source);
        image = copy ? copy.get() : &source;
    }
    const Image& get() const { return *image; }

private:
    std::unique_ptr<Image> copy;
    const Image* image = nullptr;
};

uint8_t clampByte(float v)
{
    // Truncation towards zero first, then the range.
    const float t = std::trunc(v);
    return uint8_t(t < 0.0f ? 0.0f : (t > 255.0f ? 255.0f : t));
}

// Sobel magnitude of one channel at an inner pixel; p is the pixel, step the
// distance between neighbouring pixels of a row and rowStep between rows.
int32_t sobelAt(const uint8_t* p, ptrdiff_t step, ptrdiff_t rowStep)
{
    const uint8_t* up = p - rowStep;
    const uint8_t* down = p + rowStep;
    const int32_t gx = -up[-step] + up[step] - 2 * p[-step] + 2 * p[step] - down[-step] + down[step];
    const int32_t gy = up[-step] + 2 * up[0] + up[step] - down[-step] - 2 * down[0] - down[step];
    return std::min(std::abs(gx) + std::abs(gy), 255);
}

// Every byte that is not 0 multiplied by gain × 5 and held to 0..255.
void applyEdgeGain(SxImageAlphaByte& image, float gain)
{
    const float factor = gain * 5.0f;
    uint8_t* p = image.pixels;
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
        if (p[i] != 0)
            p[i] = clampByte(factor * float(p[i]));
}

// The working image: the source fitted into workingSize x workingSize with
// its aspect kept, resampled by the automatic mode.
SxImageAlphaByte makeWorkingImage(const SxImageAlphaByte& source, int32_t workingSize)
{
    PixelBox fitted(0.0f, 0.0f, float(source.width - 1), float(source.height - 1));
    fitAspectRectCentred(fitted, PixelBox(0.0f, 0.0f, float(workingSize - 1), float(workingSize - 1)));
    const float factor = float(int32_t(fitted.right - fitted.left)) / float(source.width);
    // A source one pixel wide or high fits to nothing; keep at least one pixel.
    const int32_t w = std::max(int32_t(float(source.width) * factor), 1);
    const int32_t h = std::max(int32_t(float(source.height) * factor), 1);
    SxImageAlphaByte working(w, h);
    resampleFrom(working, source, PixelBox(0.0f, 0.0f, float(source.width), float(source.height)),
                 PixelBox(0.0f, 0.0f, float(w), float(h)), ResampleMode::automatic);
    return working;
}

void resampleWhole(const SxImageAlphaByte& source, SxImageAlphaByte& destination, ResampleMode mode)
{
    resampleFrom(destination, source, PixelBox(0.0f, 0.0f, float(source.width), float(source.height)),
                 PixelBox(0.0f, 0.0f, float(destination.width), float(destination.height)), mode);
}

// The 512 entries of the thinning table, 64 per string.
const char* const thinningRows[8] = {
    "0000000000000000000100110111001100000000000000000011101100110011",
    "0000000000000000000000001111001100000000000000000000000000110011",
    "0000000000000000000000001111001100000000000000001011101111111111",
    "0000000000000000100000001111001100000000000000001011101111111111",
    "0000000000000000000000000000000000000000000000001011101100110011",
    "0000000000000000000000000000000000000000000000000000000000110011",
    "0000000000000000100000001111001100000000000000001011101111111111",
    "0000000000000000100000001111001100000000000000001011101111111111",
};
} // namespace

void detectLines3x3(const SxImageAlphaByte& source, SxImageAlphaByte& destination)
{
    const ReadableSource<SxImageAlphaByte> reading(source, destination);
    const SxImageAlphaByte& in = reading.get();
    const int32_t w = in.width, h = in.height;
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* out = destination.getRow(y);
        if (y == 0 || y == h - 1)
        {
            std::fill(out, out + w, uint8_t(0));
            continue;
        }
        const uint8_t* row = in.getRow(y);
        out[0] = 0;
        for (int32_t x = 1; x < w - 1; ++x)
            out[x] = uint8_t(sobelAt(row + x, 1, w));
        out[w - 1] = 0;
    }
}

void detectLinesRgba3x3(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
{
    const ReadableSource<SxImageRgbaBytes> reading(source, destination);
    const SxImageRgbaBytes& in = reading.get();
    const int32_t w = in.width, h = in.height;
    const ptrdiff_t rowStep = ptrdiff_t(w) * 4;
    for (int32_t y = 0; y < h; ++y)
    {
        const uint8_t* row = in.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int32_t x = 0; x < w; ++x)
        {
            const bool border = y == 0 || y == h - 1 || x == 0 || x == w - 1;
            for (int c = 1; c < 4; ++c)
                out[x * 4 + c] = border ? 0 : uint8_t(sobelAt(row + x * 4 + c, 4, rowStep));
        }
    }
}

void edgeMapAtSize(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float gain, int32_t workingSize)
{
    SxImageAlphaByte working = makeWorkingImage(source, workingSize);
    SxImageAlphaByte edges(working.width, working.height);
    detectLines3x3(working, edges);
    applyEdgeGain(edges, gain);
    const float radius = float(std::max(working.width, working.height)) / (float(workingSize) * 0.93f) * 1.5f;
    const SxImageAlphaByte unblurred(edges);
    blurAlphaFractional(unblurred, edges, radius);
    resampleWhole(edges, destination, ResampleMode::bilinear);
}

void buildLineMask(SxImageAlphaByte& source, SxImageAlphaByte& destination, float gain, float detail, float darkness,
                   bool keepPolarity, float scale)
{
    // The source is rewritten half way through while the destination still
    // has to be read: one image for both would read what is no longer there.
    jassert(&source != &destination);
    if (&source == &destination)
        return;

    // Dark areas of the source count as lines too: bytes below 27 × darkness
    // become 255, the rest 0, softened before they are screened in.
    std::unique_ptr<SxImageAlphaByte> darkAreas;
    if (darkness > 0.0f)
    {
        darkAreas = std::make_unique<SxImageAlphaByte>(source);
        thresholdAlphaBand(*darkAreas, 0, int32_t(27.0f * darkness), 255);
        gaussianBlurAlphaRle(*darkAreas, 1.75 * double(scale));
    }

    medianFilterAlpha(source, destination, int32_t((detail * 9.0f + 3.0f) * scale));
    source.copyPixelsFrom(destination);
    if (!keepPolarity)
        source.invert();

    detectLines3x3(source, destination);
    applyEdgeGain(destination, gain);
    brightnessContrastAlpha(destination, destination, 0.0f, std::min(gain * 0.1f + 0.85f, 1.0f));

    const SxImageAlphaByte sharp(destination);
    blurAlphaInterpolated(sharp, destination, 1.75f * scale);

    if (darkAreas)
        screenAlphaMask(destination, *darkAreas);
}

void buildLineMaskAtSize(SxImageAlphaByte& image, float gain, float detail, int32_t workingSize)
{
    SxImageAlphaByte working = makeWorkingImage(image, workingSize);
    SxImageAlphaByte lines(working);
    const float scale = float(std::max(lines.width, lines.height)) / (float(workingSize) * 0.93f);
    buildLineMask(working, lines, gain, 1.0f - detail * 0.85f, 0.0f, true, scale);
    resampleWhole(lines, image, ResampleMode::automatic);
}

void divideByBlur(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float level)
{
    SxImageAlphaByte blurred(source.width, source.height);
    blurAlphaFractional(source, blurred, radius);
    for (size_t i = 0, n = source.byteCount(); i < n; ++i)
    {
        const float s = float(source.pixels[i]);
        const float b = float(blurred.pixels[i]);
        // 0 / 0 is 0; anything else over a blur of 0 is as bright as it gets.
        const float ratio = s == 0.0f ? 0.0f : std::min(s / b, 1.0f);
        destination.pixels[i] = uint8_t(ratio * 255.0f);
    }
    levelsAlpha(destination, 120, 255, level * 0.5f - 0.1f, 1.0f);
}

void divideByBlurSketch(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float /*unused*/,
                        float level)
{
    divideByBlur(source, destination, radius, level);
}

void thresholdAgainstBlur(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float level)
{
    SxImageAlphaByte blurred(source.width, source.height);
    blurAlphaFractional(source, blurred, radius);
    const float margin = (1.0f - std::clamp(level, 0.0f, 1.0f)) * 12.75f;
    for (size_t i = 0, n = source.byteCount(); i < n; ++i)
        destination.pixels[i] = float(source.pixels[i]) < float(blurred.pixels[i]) - margin ? 0 : 255;
}

void thresholdAgainstBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float level)
{
    SxImageRgbaBytes blurred(source.width, source.height);
    blurRgbaFractional(source, blurred, radius);
    const float margin = (1.0f - std::clamp(level, 0.0f, 1.0f)) * 12.75f;
    auto luminance = [](const uint8_t* p)
    { return 0.218f * float(p[1]) + 0.718f * float(p[2]) + 0.064f * float(p[3]); };
    for (size_t i = 0, n = size_t(source.width) * size_t(source.height); i < n; ++i)
    {
        const uint8_t* s = source.pixels + i * 4;
        uint8_t* d = destination.pixels + i * 4;
        const uint8_t value = luminance(s) < luminance(blurred.pixels + i * 4) - margin ? 0 : 255;
        d[0] = s[0];
        d[1] = d[2] = d[3] = value;
    }
}

bool thinningTableEntry(int32_t code)
{
    if (code < 0 || code > 511)
        return false;
    return thinningRows[code / 64][code % 64] == '1';
}

void thinAlphaMask(SxImageAlphaByte& image)
{
    const int32_t w = image.width, h = image.height;
    if (w <= 0 || h <= 0)
        return;
    bool table[512];
    for (int32_t i = 0; i < 512; ++i)
        table[i] = thinningTableEntry(i);

    // The set pixels of the image as it was when a pass began, with a
    // cleared frame so that the pixels outside count as clear.
    const int32_t fw = w + 2;
    std::vector<uint8_t> set(size_t(fw) * size_t(h + 2), 0);
    const int32_t passMasks[4] = {128, 2, 32, 8};
    bool clearedAny = true;
    while (clearedAny)
    {
        clearedAny = false;
        for (int32_t mask : passMasks)
        {
            for (int32_t y = 0; y < h; ++y)
            {
                const uint8_t* row = image.getRow(y);
                uint8_t* s = set.data() + size_t(y + 1) * size_t(fw) + 1;
                for (int32_t x = 0; x < w; ++x)
                    s[x] = row[x] >= 200 ? 1 : 0;
            }
            for (int32_t y = 0; y < h; ++y)
            {
                const uint8_t* up = set.data() + size_t(y) * size_t(fw);
                const uint8_t* mid = up + fw;
                const uint8_t* down = mid + fw;
                uint8_t* row = image.getRow(y);
                // The code moves along the row by shifts: the centre column
                // becomes the left one, the right one the centre, and the
                // next column comes in on the right. Before x = 0 the centre
                // column is the frame and the right one is x = 0.
                int32_t code = (up[0] << 7) | (mid[0] << 4) | (down[0] << 1) | (up[1] << 6) | (mid[1] << 3) | down[1];
                for (int32_t x = 0; x < w; ++x)
                {
                    code = ((code << 1) & 0x1B6) | (up[x + 2] << 6) | (mid[x + 2] << 3) | down[x + 2];
                    if ((code & 16) != 0 && (code & mask) == 0 && table[code])
                    {
                        row[x] = 0;
                        clearedAny = true;
                    }
                }
            }
        }
    }
}

void photocopyMask(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float maskRadius)
{
    photocopyAlpha(source, destination, maskRadius, 1.0f, 0.25f);
}
