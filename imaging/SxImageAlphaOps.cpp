#include "imaging/PixelMemory.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageBridge.h"

#include "imaging/CoherentNoise.h"
#include "imaging/GenerateRoughenImageThread.h"
#include "imaging/ImageByteScans.h"
#include "imaging/PixelCoordinates.h"
#include "imaging/SxPoint.h"
#include "imaging/SxRandom.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Moves every pixel (x, y) to index target(x, y) of a new buffer that then
// replaces the image's own; swapSides for quarter turns. False, with the image
// unchanged, when it has no pixels or the buffer cannot be had.
template <typename Target> bool turnInPlace(SxImageAlphaByte& image, bool swapSides, Target target)
{
    if (image.pixels == nullptr)
        return false;
    uint8_t* turned = allocatePixelMemory(image.byteCount());
    if (turned == nullptr)
        return false;
    for (int32_t y = 0; y < image.height; ++y)
    {
        const uint8_t* row = image.getRow(y);
        for (int32_t x = 0; x < image.width; ++x)
            turned[target(x, y)] = row[x];
    }
    releasePixelMemory(image.pixels);
    image.pixels = turned;
    if (swapSides)
        std::swap(image.width, image.height);
    return true;
}

// An image object over some rows of another image's buffer. It never owns
// the memory: the pointer is dropped before the object goes away.
struct BorrowedRows
{
    BorrowedRows(SxImageAlphaByte& owner, int32_t firstRow, int32_t rowCount)
    {
        view.width = owner.width;
        view.height = rowCount;
        view.pixels = rowCount > 0 ? owner.getRow(firstRow) : nullptr;
    }
    ~BorrowedRows() { view.pixels = nullptr; }
    BorrowedRows(const BorrowedRows&) = delete;
    BorrowedRows& operator=(const BorrowedRows&) = delete;

    SxImageAlphaByte view;
};
} // namespace

void drawLine(SxImageAlphaByte& img, SxPoint p0, SxPoint p1, uint8_t value)
{
    if (img.pixels == nullptr)
        return;
    const int32_t x0 = truncCoord(p0.x);
    const int32_t y0 = truncCoord(p0.y);
    const int32_t x1 = truncCoord(p1.x);
    const int32_t y1 = truncCoord(p1.y);
    if (x0 == x1 && y0 == y1)
    {
        if (p0.x >= 0.0f && p0.y >= 0.0f && p0.x < float(img.width) && p0.y < float(img.height))
            img.getRow(y0)[x0] = value;
        return;
    }
    const int32_t minX = std::min(x0, x1);
    const int32_t maxX = std::max(x0, x1);
    const int32_t minY = std::min(y0, y1);
    const int32_t maxY = std::max(y0, y1);
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    // Only the part of the range inside the image can set a pixel, so the
    // loops run over that part alone.
    if (std::llabs(dx) < std::llabs(dy))
    {
        for (int32_t y = std::max(minY, 0); y <= std::min(maxY, img.height - 1); ++y)
        {
            const int64_t x = x0 + (int64_t(y) - y0) * dx / dy;
            if (x >= minX && x <= maxX && x >= 0 && x < img.width)
                img.getRow(y)[x] = value;
        }
    }
    else
    {
        for (int32_t x = std::max(minX, 0); x <= std::min(maxX, img.width - 1); ++x)
        {
            const int64_t y = y0 + (int64_t(x) - x0) * dy / dx;
            if (y >= minY && y <= maxY && y >= 0 && y < img.height)
                img.getRow(int32_t(y))[x] = value;
        }
    }
}

void plotIfCovered(SxImageAlphaByte& img, uint8_t value, int32_t x, int32_t y, int32_t coverage)
{
    if (coverage == 255 || !img.isInside(x, y) || img.pixels == nullptr)
        return;
    img.getRow(y)[x] = value;
}

void drawThickLine(SxImageAlphaByte& img, SxPoint p0, SxPoint p1, uint8_t value, float lineWidth)
{
    if (lineWidth == 1.0f)
    {
        drawLine(img, p0, p1, value);
        return;
    }
    // Every pixel whose centre lies within half the width of the segment, and
    // not beyond its ends, is set solid. (The classic thick-line stepping paints its width on one side of
    // the line only; a line of width w belongs centred on its two points.)
    if (img.pixels == nullptr || !(lineWidth > 0.0f))
        return;
    const float x0 = float(truncCoord(p0.x));
    const float y0 = float(truncCoord(p0.y));
    const float x1 = float(truncCoord(p1.x));
    const float y1 = float(truncCoord(p1.y));
    const float reach = std::max(0.0f, (lineWidth - 1.0f) / 2.0f);
    const int32_t left = std::max(0, int32_t(std::floor(std::min(x0, x1) - reach)));
    const int32_t right = std::min(img.width - 1, int32_t(std::ceil(std::max(x0, x1) + reach)));
    const int32_t top = std::max(0, int32_t(std::floor(std::min(y0, y1) - reach)));
    const int32_t bottom = std::min(img.height - 1, int32_t(std::ceil(std::max(y0, y1) + reach)));
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    const float limit = reach * reach + 1.0e-3f;
    for (int32_t y = top; y <= bottom; ++y)
    {
        uint8_t* row = img.getRow(y);
        for (int32_t x = left; x <= right; ++x)
        {
            const float t = lengthSquared > 0.0f ? ((float(x) - x0) * dx + (float(y) - y0) * dy) / lengthSquared : 0.0f;
            if (t < -1.0e-4f || t > 1.0f + 1.0e-4f)
                continue;
            const float ex = float(x) - (x0 + t * dx);
            const float ey = float(y) - (y0 + t * dy);
            if (ex * ex + ey * ey <= limit)
                row[x] = value;
        }
    }
}

void fillRect(SxImageAlphaByte& img, const PixelBox& box, uint8_t value)
{
    if (img.pixels == nullptr)
        return;
    // Callers keep the box inside the image; clipping keeps a stray box from
    // writing outside the buffer.
    const int32_t left = std::max(truncCoord(box.left), 0);
    const int32_t right = std::min(truncCoord(box.right), img.width - 1);
    const int32_t top = std::max(truncCoord(box.top), 0);
    const int32_t bottom = std::min(truncCoord(box.bottom), img.height - 1);
    if (right < left)
        return;
    for (int32_t y = top; y <= bottom; ++y)
        std::memset(img.getRow(y) + left, value, size_t(right - left + 1));
}

PixelBox getBoundsAbove(const SxImageAlphaByte& img, uint8_t threshold)
{
    return boundsOfFirstByteAbove<1>(img, threshold);
}

bool rotate90InPlace(SxImageAlphaByte& img)
{
    // (x, y) goes to (height - 1 - y, x) of a height × width image.
    return turnInPlace(img, true,
                       [&img](int32_t x, int32_t y) { return size_t(x) * size_t(img.height) + size_t(img.height - 1 - y); });
}

bool rotate180InPlace(SxImageAlphaByte& img)
{
    return turnInPlace(img, false,
                       [&img](int32_t x, int32_t y)
                       { return size_t(img.height - 1 - y) * size_t(img.width) + size_t(img.width - 1 - x); });
}

bool rotate270InPlace(SxImageAlphaByte& img)
{
    // (x, y) goes to (y, width - 1 - x) of a height × width image.
    return turnInPlace(img, true,
                       [&img](int32_t x, int32_t y) { return size_t(img.width - 1 - x) * size_t(img.height) + size_t(y); });
}

void drawRectangle(SxImageAlphaByte& img, const PixelBox& box, uint8_t fillValue, uint8_t outlineValue, float cornerSize,
                                     float thickness)
{
    if (img.pixels == nullptr)
        return;
    // The bytes as an opaque grey framework image, drawn on and read back
    // through its red component.
    juce::Image canvas = toJuceImage(img);
    if (!canvas.isValid())
        return;
    {
        juce::Graphics g(canvas);
        g.setOpacity(1.0f);
        const float w = float(truncCoord(box.right - box.left + 1.0f));
        const float h = float(truncCoord(box.bottom - box.top + 1.0f));
        const juce::Colour fill(fillValue, fillValue, fillValue);
        const juce::Colour outline(outlineValue, outlineValue, outlineValue);
        if (cornerSize > 0.0f)
        {
            const juce::Rectangle<float> area(box.left + thickness / 2.0f, box.top + thickness / 2.0f, w - thickness,
                                              h - thickness);
            g.setColour(fill);
            g.fillRoundedRectangle(area, cornerSize);
            g.setColour(outline);
            g.drawRoundedRectangle(area, cornerSize, thickness);
        }
        else
        {
            const juce::Rectangle<float> area(box.left, box.top, w, h);
            g.setColour(fill);
            g.fillRect(area);
            g.setColour(outline);
            g.drawRect(area, thickness);
        }
    }
    const juce::Image::BitmapData data(canvas, juce::Image::BitmapData::readOnly);
    for (int32_t y = 0; y < img.height; ++y)
    {
        uint8_t* row = img.getRow(y);
        for (int32_t x = 0; x < img.width; ++x)
            row[x] = data.getPixelColour(x, y).getRed();
    }
}

void roughen(SxImageAlphaByte& img, float featureSize, float featureScale, int32_t seed)
{
    if (img.pixels == nullptr)
        return;
    const int32_t topRows = img.height / 2;
    BorrowedRows top(img, 0, topRows);
    BorrowedRows bottom(img, topRows, img.height - topRows);

    // An image of one row has nothing for a worker to do.
    std::unique_ptr<GenerateRoughenImageThread> worker;
    if (topRows > 0)
    {
        worker = std::make_unique<GenerateRoughenImageThread>(&top.view);
        worker->featureSize = featureSize;
        worker->featureScale = featureScale;
        worker->seed = seed;
        worker->offsetX = 0.0f;
        worker->offsetY = 0.0f;
        if (!worker->startThread())
        {
            worker.reset();
            roughenBand(top.view, featureSize, featureScale, seed, SxPoint(0.0f, 0.0f));
        }
    }

    roughenBand(bottom.view, featureSize, featureScale, seed, SxPoint(0.0f, float(topRows)));

    if (worker != nullptr && !worker->waitForThreadToExit(500000))
    {
        // The worker is still writing into these rows and cannot be asked to
        // stop half-way: it is neither deleted nor are the views dropped
        // before it ends.
        DBG("GenerateRoughenImageThread is slow to finish; waiting for it");
        worker->waitForThreadToExit(-1);
    }
}

void roughenBand(SxImageAlphaByte& img, float featureSize, float featureScale, int32_t seed, SxPoint offset)
{
    CoherentNoise noise;
    noise.init(seed);
    noise.setScale(5.0f);
    noise.setPeriod(20.0f);
    noise.setOctaves(4);
    noise.setPersistence(0.75f);
    fillValueNoiseRows(img, noise, double(featureSize / 15.0f * featureScale), offset);
}

void fillValueNoiseRows(SxImageAlphaByte& band, const CoherentNoise& noise, double g, SxPoint offset)
{
    const int32_t width = band.width;
    const int32_t height = band.height;
    if (band.pixels == nullptr || width <= 0 || height <= 0)
        return;

    // A feature size of zero (or less) has no noise to show; the band becomes
    // flat rather than sampling the lattice at infinite coordinates. So does
    // a noise without octaves.
    const double maxCell =
        noise.octaves > 0 ? (double(width) + std::abs(double(offset.x)) + double(height) + std::abs(double(offset.y))) *
                                double(noise.octaveFrequencies[noise.octaves - 1]) / g
                          : 0.0;
    if (!(g > 0.0) || !(maxCell < 1.0e9))
    {
        std::memset(band.pixels, 0, band.byteCount());
        return;
    }

    const int seedInt = int(noise.seed);
    std::vector<int32_t> accumulator(static_cast<size_t>(width));
    for (int32_t i = 0; i < height; ++i)
    {
        std::fill(accumulator.begin(), accumulator.end(), 0);
        for (int j = 0; j < noise.octaves; ++j)
        {
            const double f = double(noise.octaveFrequencies[j]);
            const double amp = double(noise.octaveAmplitudes[j]);
            const double ny = (double(i) + double(offset.y)) * f / g;
            const int iy = int(ny);
            const double fy = ny - iy;
            const double sy = fy * fy * (3.0 - 2.0 * fy);
            const int w0 = int(float(noiseHash16(iy, seedInt)) + noise.seed) & 0xffff;
            const int w1 = int(float(noiseHash16(iy + 1, seedInt)) + noise.seed) & 0xffff;
            // Corner values of the current lattice cell; they move on when the
            // next column enters the next cell (the offset's x is 0).
            int a = noiseHash16(0, w0);
            int c = noiseHash16(0, w1);
            for (int32_t k = 0; k < width; ++k)
            {
                const double nx = (double(k) + double(offset.x)) * f / g;
                const int ix = int(nx);
                const double fx = nx - ix;
                const double sx = fx * fx * (3.0 - 2.0 * fx);
                const int cornerI = noiseHash16((ix + 1) & 0xffff, w0);
                const int cornerJ = noiseHash16((ix + 1) & 0xffff, w1);
                const int topValue = int(sx * (cornerI - a) + a);
                const int bottomValue = int(sx * (cornerJ - c) + c);
                const double value = (bottomValue - topValue) * sy + topValue;
                accumulator[size_t(k)] = int32_t(value * amp + accumulator[size_t(k)]);
                if (ix < int(double(k + 1) * f / g))
                {
                    a = cornerI;
                    c = cornerJ;
                }
            }
        }
        uint8_t* row = band.getRow(i);
        for (int32_t k = 0; k < width; ++k)
        {
            const int v = int(accumulator[size_t(k)] / 257.0);
            row[k] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
}
