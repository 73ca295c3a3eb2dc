/*
 * Makes film grain and noise textures, applies grain to colour and grey images, erodes mask edges
 * by noise depths and scatters points over a grid. Grain bytes are centred on 127, so the code
 * that applies them subtracts 127 to get a signed offset. When a caller supplies no grain image,
 * one is generated in two bands on two threads, blurred, and then read pixel by pixel. The noise
 * functions seed a CoherentNoise of their own, while the point grid reseeds the shared random
 * generator.
 */
#include "generators/NoiseGrain.h"

#include "algorithms/BoxBlurs.h"
#include "algorithms/SharedPixels.h"
#include "generators/GenerateGrainThread.h"
#include "imaging/CoherentNoise.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "platform/ProblemLog.h"

#include <algorithm>
#include <memory>

namespace
{
// An image object over some rows of another image's buffer. It never owns
// the memory: the pointer is dropped before the object goes away.
struct BandView
{
    BandView(SxImageAlphaByte& owner, int32_t firstRow, int32_t rowCount)
    {
        view.width = owner.width;
        view.height = rowCount;
        // Row 0 of the view is firstRow of the owner. An empty band gets a null pointer, so getRow
        // is not asked for a row the band does not have.
        view.pixels = rowCount > 0 ? owner.getRow(firstRow) : nullptr;
    }
    // Runs before the view member is destroyed, so the view's own destructor finds no buffer and
    // the owner keeps its memory.
    ~BandView() { view.pixels = nullptr; }
    BandView(const BandView&) = delete;
    BandView& operator=(const BandView&) = delete;

    SxImageAlphaByte view;
};

// The grain to apply: the caller's, or a new blurred one of the image's size.
SxRef<SxImageAlphaByte> grainFor(const SxImageAlphaByte* given, int32_t width, int32_t height, float amount,
                                 float scale, int32_t seed)
{
    // The const_cast is only there to fit the reference type; both callers hold the result as a
    // reference to a const image and just read it.
    if (given != nullptr)
        return SxRef<SxImageAlphaByte>::share(const_cast<SxImageAlphaByte*>(given));
    auto grain = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(width, height));
    generateGrainThreaded(*grain, amount, scale, seed);
    // Source and destination are the same image, so the blur works in place. A grain supplied by
    // the caller skips this step and is used as it stands.
    blurAlphaInterpolated(*grain, *grain, scale * 1.5f);
    return grain;
}

// The grain byte at (x, y); neutral where the grain does not reach.
inline int grainAt(const SxImageAlphaByte& grain, int32_t x, int32_t y)
{
    return grain.pixels != nullptr && grain.isInside(x, y) ? grain.getRow(y)[x] : 127;
}

uint8_t clampToByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// The noise depth of roughenMaskEdges at a pixel.
struct EdgeDepth
{
    CoherentNoise noise;
    float scale = 1.0f;
    double depth = 0.0;
    double current = 0.0;

    double draw(int32_t x, int32_t y)
    {
        // The depth is also kept in current, because the scans of roughenMaskEdges use the latest
        // depth to decide how far to go and where to probe.
        current = double(noise.noise2D(float(x) / scale, float(y) / scale)) * depth;
        return current;
    }
};

// Clears count pixels from `start` in steps of `step` (1 or -1, along a row
// or a column of `stride`) while k < d / 2 and start + 2k stays inside.
void clearInward(SxImageAlphaByte& destination, int32_t start, int32_t fixed, bool alongRow, int32_t step, double d)
{
    // The cleared run is half the depth long, while the bound is tested at twice the distance
    // walked. With d = 5 and start 10 going forward, pixels 10, 11 and 12 are cleared; if the
    // limit is 14, k = 2 gives far = 14 and only 10 and 11 are. A depth of zero or less clears
    // nothing.
    const int32_t limit = alongRow ? destination.width : destination.height;
    for (int32_t k = 0; double(k) < d / 2.0; ++k)
    {
        const int32_t far = start + 2 * k * step;
        if (step > 0 ? far >= limit : far <= 0)
            break;
        const int32_t at = start + k * step;
        if (alongRow)
            destination.getRow(fixed)[at] = 0;
        else
            destination.getRow(at)[fixed] = 0;
    }
}
} // namespace

void generateGrain(SxImageAlphaByte& band, float amount, float scale, int32_t seed, float originX, float originY)
{
    // The generator is local to the call, so the two threads of generateGrainThreaded each have
    // their own, and the same seed gives both the same field.
    CoherentNoise noise;
    noise.init(seed);
    noise.setScale(5.0f);
    noise.setPeriod(20.0f);
    noise.setOctaves(7);
    noise.setPersistence(0.75f);
    // The feature length grows with both arguments: amount 30 and scale 2 give 30 / 15 * 2 = 4.
    fillValueNoiseRows(band, noise, double(amount / 15.0f * scale), SxPoint(originX, originY));
}

void generateGrainThreaded(SxImageAlphaByte& image, float amount, float scale, int32_t seed)
{
    if (image.pixels == nullptr)
        return;
    // The odd row goes to the lower band: height 5 splits into 2 and 3, height 1 into 0 and 1. The
    // bands share no row, so the threads write to the buffer without a lock.
    const int32_t upperRows = image.height / 2;
    // Both views are declared before the worker and therefore destroyed after it, which the worker
    // needs since it holds a reference to the upper one.
    BandView upper(image, 0, upperRows);
    BandView lower(image, upperRows, image.height - upperRows);

    // An image of one row leaves the worker nothing to do.
    std::unique_ptr<GenerateGrainThread> worker;
    if (upperRows > 0)
    {
        // The parameters must be in place before startThread, as the thread may begin reading them
        // at once.
        worker = std::make_unique<GenerateGrainThread>(upper.view);
        worker->amount = amount;
        worker->scale = scale;
        worker->seed = seed;
        worker->originX = 0.0f;
        worker->originY = 0.0f;
        if (!worker->startThread())
        {
            // If the thread cannot start, the upper band is made here with the same arguments, so
            // the result is the same, only slower.
            worker.reset();
            generateGrain(upper.view, amount, scale, seed, 0.0f, 0.0f);
        }
    }

    // The origin is the band's first row in the whole image; with 0 here the lower half would
    // repeat the upper one and show a seam.
    generateGrain(lower.view, amount, scale, seed, 0.0f, float(upperRows));

    if (worker != nullptr && !worker->waitForThreadToExit(500000))
    {
        // The worker still writes into the upper rows: neither it nor the
        // band it reads may go before it ends.
        logProblem("Grain", "GenerateGrainThread is slow to finish; waiting for it");
        worker->waitForThreadToExit(-1);
    }
}

void renderValueNoiseRows(SxImageAlphaByte& image, float amount, float scale, int octaves, float persistence,
                          int32_t seed)
{
    CoherentNoise noise;
    noise.init(seed);
    noise.setScale(20.0f);
    noise.setPeriod(10.0f);
    noise.setOctaves(octaves);
    noise.setPersistence(persistence);
    fillValueNoiseRows(image, noise, double(amount / 15.0f * scale), SxPoint(0.0f, 0.0f));
}

void renderNoiseTexture(SxImageAlphaByte& image, int32_t seed, float scale, float period, float octaves,
                        float scaleFactor)
{
    if (image.pixels == nullptr)
        return;
    CoherentNoise noise;
    noise.init(seed);
    noise.setScale(scale * scaleFactor);
    noise.setPeriod(period);
    // The octave count is cut to a whole number, so 4.9 gives 4.
    noise.setOctaves(int(octaves));
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.getRow(y);
        for (int32_t x = 0; x < image.width; ++x)
            row[x] = truncatedByte(double(noise.noise2D(float(x), float(y)) * 255.0f));
    }
}

void applyGrainRgba(SxImageRgbaBytes& image, const SxImageAlphaByte* grain, float amount, float scale, int32_t seed,
                    float strength, const PixelBox* box)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    PixelBox area = box != nullptr ? *box : emptyPixelBox;
    // The box edges are inclusive, hence the minus 1 here and the <= in the loops: a width of 100
    // gives columns 0 to 99. Fractional edges are truncated, so a left edge of 2.7 starts at
    // column 2.
    area.clipTo(PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1)));
    const SxRef<SxImageAlphaByte> texture = grainFor(grain, image.width, image.height, amount, scale, seed);
    for (int32_t y = int32_t(area.top); y <= int32_t(area.bottom); ++y)
    {
        uint8_t* p = image.getRow(y) + size_t(int32_t(area.left)) * 4;
        for (int32_t x = int32_t(area.left); x <= int32_t(area.right); ++x, p += 4)
        {
            // A grain byte of 147 at strength 0.5 adds 10 to each colour channel. Byte 0 of the
            // pixel is alpha, so the channel loop starts at 1.
            const float h = float(grainAt(*texture, x, y) - 127) * strength;
            for (int c = 1; c < 4; ++c)
                p[c] = truncatedByte(double(float(p[c]) + h));
        }
    }
}

void applyGrainAlpha(SxImageAlphaByte& image, const SxImageAlphaByte* grain, float amount, float scale, int32_t seed,
                     float strength)
{
    if (image.pixels == nullptr)
        return;
    const SxRef<SxImageAlphaByte> texture = grainFor(grain, image.width, image.height, amount, scale, seed);
    // Weight of the original value in 256ths. At strength 0.25 it is 192: v = 100 with grain 147
    // gives m = 120, and (120 * 64 + 100 * 192 + 127) >> 8 = 105.
    const int o = int((1.0f - strength) * 256.0f);
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.getRow(y);
        for (int32_t x = 0; x < image.width; ++x)
        {
            const int v = row[x];
            // The sum is clamped before mixing, so at partial strength an overshoot beyond 0 or
            // 255 does not count towards the result.
            const int m = clampToByte(grainAt(*texture, x, y) - 127 + v);
            row[x] = clampToByte((m * (256 - o) + v * o + 127) >> 8);
        }
    }
}

void addTextureToPixel(uint8_t* pixel, uint8_t texture, float amount)
{
    // The pixel must be saved before the loop overwrites it, since the blend at the end mixes it
    // back in.
    const uint32_t original = ColourWord::load(pixel);
    const int t = int(texture) - 127;
    for (int c = 1; c < 4; ++c)
        pixel[c] = clampToByte(int(pixel[c]) + t);
    blendPixelBytes(pixel, original, 1.0f - amount);
}

void addChannelTexturesToPixel(uint8_t* pixel, uint8_t redTexture, uint8_t greenTexture, uint8_t blueTexture,
                               float amount)
{
    const uint32_t original = ColourWord::load(pixel);
    const uint8_t textures[3] = {redTexture, greenTexture, blueTexture};
    // Texture c - 1 belongs to pixel byte c, because byte 0 holds alpha.
    for (int c = 1; c < 4; ++c)
        pixel[c] = clampToByte(int(pixel[c]) + int(textures[c - 1]) - 127);
    blendPixelBytes(pixel, original, 1.0f - amount);
}

void roughenMaskEdges(const SxImageAlphaByte& sourceImage, SxImageAlphaByte& destination, int scale, int32_t seed,
                      double depth)
{
    if (sourceImage.pixels == nullptr || destination.pixels == nullptr)
        return;
    SxRef<SxImageAlphaByte> copy;
    // Edges must be found in the untouched shape. Without the copy, pixels cleared by one scan
    // would look like new edges to the next ones and the erosion would spread.
    if (&sourceImage == &destination)
        copy = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(sourceImage));
    const SxImageAlphaByte& source = copy ? *copy : sourceImage;
    // Both images are read and written only where both have pixels.
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    // Does no bounds check; the loops below keep x and y inside the common size.
    const auto at = [&](int32_t x, int32_t y) { return source.getRow(y)[x]; };

    // One depth state serves all four scans. Its current value carries over from edge to edge, row
    // to row and scan to scan, and limits the loops: with width 100 and a current depth of 12, the
    // first scan stops after x = 88. Reordering the scans or adding a draw therefore changes the
    // result.
    EdgeDepth d;
    d.noise.init(seed);
    d.scale = float(std::max(scale, 1)); // no noise at infinite coordinates
    d.depth = depth;

    // Rows, left to right: left edges at x >= 2 while x <= width - d.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 2; x < width && double(x) <= double(width) - d.current; ++x)
            if (at(x - 1, y) != 255 && at(x, y) == 255)
                clearInward(destination, x, y, true, 1, d.draw(x, y));
    // Rows, right to left: right edges while x > d.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = width - 3; x >= 0 && double(x) > d.current; --x)
            if (at(x + 1, y) != 255 && at(x, y) == 255)
                clearInward(destination, x, y, true, -1, d.draw(x, y));
    // Columns, top to bottom. Below an edge, rows whose pixel d rows further
    // down is outside the shape are edges too, so a shape thinner than d
    // erodes along its whole run.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 2; y < height && double(y) <= double(height) - d.current; ++y)
            if (at(x, y - 1) != 255 && at(x, y) == 255)
            {
                clearInward(destination, y, x, false, 1, d.draw(x, y));
                // Follows the shape down from the edge, and y is the outer loop's counter, so the
                // rows handled here are not visited again.
                while (y + 1 < height && at(x, y + 1) == 255)
                {
                    // With y = 10 and a depth of 4.5 the probe is int(11 + 4.5) = 15. If that
                    // pixel is still in the shape, the shape is thick enough here and the run
                    // ends.
                    const int32_t probe = int32_t(double(y + 1) + d.current);
                    if (probe >= height || at(x, probe) == 255)
                        break;
                    ++y;
                    // Each row of the run draws a new depth, which also sets the distance of the
                    // next probe.
                    clearInward(destination, y, x, false, 1, d.draw(x, y));
                }
            }
    // Columns, bottom to top, the mirror image.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = height - 3; y >= 0 && double(y) >= d.current; --y)
            if (at(x, y + 1) != 255 && at(x, y) == 255)
            {
                clearInward(destination, y, x, false, -1, d.draw(x, y));
                while (y - 1 >= 0 && at(x, y - 1) == 255)
                {
                    // Truncation moves this probe away from the edge, unlike the downward one:
                    // from row 19 a depth of 4.5 probes row 14, five rows off rather than four.
                    const int32_t probe = int32_t(double(y - 1) - d.current);
                    if (probe < 0 || at(x, probe) == 255)
                        break;
                    --y;
                    clearInward(destination, y, x, false, -1, d.draw(x, y));
                }
            }
}

std::vector<SxPoint> jitteredGridPoints(int width, int height, int spacing, int32_t seed)
{
    std::vector<SxPoint> points;
    if (spacing <= 0)
        return points; // no grid without a spacing
    // Makes the points repeatable, but also restarts the sequence for other users of the shared
    // generator.
    setRandomSeed(seed);
    const float s = float(spacing);
    // The added 2 gives the margin past the far edge: height 100 and spacing 30 give int(3.33 + 2)
    // = 5 rows.
    const int rows = int(float(height) / s + 2.0f);
    const int columns = int(float(width) / s + 2.0f);
    // Negative counts become 0 first, as converting them to size_t would ask for an enormous
    // reservation.
    points.reserve(size_t(std::max(rows, 0)) * size_t(std::max(columns, 0)));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            // Separate statements fix the order, x before y; drawn inside the call below, the
            // order would be up to the compiler and the points could differ between builds.
            const float r1 = seededRandomFloat();
            const float r2 = seededRandomFloat();
            // With spacing 30 and j = 2, x falls between 45 and 75, around the grid position 60,
            // and is cut to a whole number.
            points.emplace_back(float(int(r1 * s - s / 2.0f + float(j) * s)),
                                float(int(r2 * s - s / 2.0f + float(i) * s)));
        }
    return points;
}
