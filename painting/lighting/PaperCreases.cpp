/*
 * Adds crease profiles to height maps by measuring each pixel against a line: how far along it and
 * how far to which side. renderCreases divides the rows into bands, and renderCreaseBand works
 * through the lines for its box, handing ridges to addRidge, which renderCreaseRidge also uses.
 * Folds take a separate path on the calling thread and rewrite the images as well. Heights are
 * accumulated, so crossing creases sum and bands must not share a row. Noise coordinates are
 * divided by the longer side over 1024, which keeps patterns the same size relative to the map.
 */
#include "painting/lighting/PaperCreases.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"
#include "painting/lighting/RowBands.h"

#include <algorithm>
#include <cmath>

namespace
{
float& at(FloatGrayImage& map, int x, int y)
{
    return map.pixels[size_t(y) * size_t(map.width) + size_t(x)];
}

float textureAt(const SxImageAlphaByte& texture, int x, int y, int W, int H)
{
    // The cap keeps the sample inside the texture: 512 texels over 1024 pixels put x = 1023 at
    // 511.5, which becomes 511.
    const float u = std::min(float(x) * float(texture.width) / float(W), float(texture.width - 1));
    const float v = std::min(float(y) * float(texture.height) / float(H), float(texture.height - 1));
    return float(sampleAt(texture, u, v, ResampleMode::bilinear));
}

bool usableTexture(const SxImageAlphaByte* texture)
{
    return texture != nullptr && texture->pixels != nullptr && texture->width > 0 && texture->height > 0;
}

// The geometry of one line in doubles: ends, length and unit direction.
struct LineFrame
{
    double x1, y1, x2, y2, len, ex, ey;

    explicit LineFrame(const SxSegment& line)
    {
        x1 = line.mPt1.x;
        y1 = line.mPt1.y;
        float fx2 = line.mPt2.x, fy2 = line.mPt2.y;
        // An end that shares a coordinate with the start is moved by 0.01, so a single-point
        // segment gets a length of about 0.014 and the divisions by len stay defined. Horizontal
        // and vertical lines tilt very slightly as a result.
        if (fx2 == line.mPt1.x)
            fx2 += 0.01f;
        if (fy2 == line.mPt1.y)
            fy2 += 0.01f;
        x2 = fx2;
        y2 = fy2;
        const double dx = x2 - x1, dy = y2 - y1;
        len = std::sqrt(dx * dx + dy * dy);
        ex = dx / len;
        ey = dy / len;
    }
    // Projection onto the direction, in pixels from the first end: negative before the line, above
    // len past it.
    double along(double x, double y) const { return ey * (y - y1) + ex * (x - x1); }
    // Signed distance from the endless line. For a line running right it is positive at larger y;
    // swapping the ends flips the sign and with it the side a step is drawn on.
    double across(double x, double y) const { return ex * (y - y1) - ey * (x - x1); }
};

struct RidgeShape
{
    float D;      // height on the line
    float dPrime; // depth of the bumps
    int R;        // reach in pixels
};

// Adds one ridge over the columns and rows given (inclusive).
void addRidge(FloatGrayImage& heightMap, FloatGrayImage* secondMap, const LineFrame& line, const SxCreaseData& crease,
              const SxImageAlphaByte* texture, const RidgeShape& shape, int c0, int c1, int r0, int r1)
{
    const int W = heightMap.width, H = heightMap.height;
    const float s = float(std::max(W, H)) / 1024.0f;
    // Squared radius of the falloff, three quarters of the reach: R = 40 gives 30 pixels, so u =
    // 900. A reach of 0 makes u zero and returns before either is used as a divisor.
    const float u = (float(shape.R) * 0.75f) * (float(shape.R) * 0.75f);
    if (!(u > 0.0f))
        return;
    // In units of r this is a strip of 2.25 x s pixels on each side of the line; at R = 40 and s =
    // 1 it is 0.075.
    const float core = s * 3.0f / float(shape.R);
    const float sg = crease.sideSign;
    const bool textured = crease.unevenness != 0.0f && usableTexture(texture);
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x)
        {
            const double along = line.along(x, y), across = line.across(x, y);
            // Past either end the distance is taken to the end point, which rounds the ridge off.
            double d2;
            if (along < 0.0)
                d2 = (x - line.x1) * (x - line.x1) + (y - line.y1) * (y - line.y1);
            else if (along > line.len)
                d2 = (x - line.x2) * (x - line.x2) + (y - line.y2) * (y - line.y2);
            else
                d2 = across * across;
            if (d2 >= double(u))
                continue;
            float r = float(std::sqrt(d2 / double(u)));
            if (r < core)
            {
                const float p = r / core;
                // Bumps go into the first map alone and fade to zero at the strip's edge, so they
                // leave no seam there.
                if (crease.bumps != 0.0f)
                    at(heightMap, x, y) -= (crease.noise.noise2D(float(x) * 0.15f / s, float(y) * 0.15f / s) - 0.5f) *
                                           (1.0f - p) * (1.0f - p) * sg * crease.bumps * shape.dPrime;
                // Blunts the crest: p = 0 maps to half of core and p = 1 to core itself, so the
                // profile stays continuous. With core 0.075 the line has r = 0.0375 and a height
                // of about 0.89 x D.
                r = (p * p * 0.5f + 0.5f) * core;
            }
            if (textured && r < 1.0f)
            {
                const float t = textureAt(*texture, x, y, W, H);
                // With positive unevenness, bright texels pull r toward 0 and lift the ridge. The
                // seventh power confines this to the crest: at r = 0.5 it is already below 0.01.
                r *= 1.0f - std::clamp(t / 255.0f * crease.unevenness * std::pow(1.0f - r, 7.0f), 0.0f, 1.0f);
            }
            float P = 1.0f - r;
            if (crease.unevenness != 0.0f)
                P *= 1.0f - crease.unevenness * 0.25f *
                                ((crease.noise.noise2D(float(x) * 0.0085f / s, float(y) * 0.0085f / s) - 0.5f) * 0.5f);
            const float add = P * P * P * sg * shape.D;
            at(heightMap, x, y) += add;
            if (secondMap != nullptr)
                at(*secondMap, x, y) += add;
        }
}

bool sameSize(const FloatGrayImage& a, const FloatGrayImage* b)
{
    // A missing second map counts as a match. A present one is indexed with the first map's
    // limits, so a smaller one would be written outside its pixels.
    return b == nullptr || (b->pixels != nullptr && b->width == a.width && b->height == a.height);
}
} // namespace

float creaseFoldFalloff(float x)
{
    // The sum equals t * t * (1 + t) * (1 + t * t), hence the zeros at both ends. After scaling it
    // peaks at about 0.99 near x = 0.27, so the clamp matters for arguments outside 0..1.
    const float t = x - 1.0f;
    return std::clamp((t * t * t + t * t + t * t * t * t + t * t * t * t * t) * 4.5f, 0.0f, 1.0f);
}

void renderCreaseBand(FloatGrayImage& heightMap, FloatGrayImage* secondMap, const std::vector<SxSegment>& lines,
                      const std::vector<SxCreaseData>& creases, const SxImageAlphaByte* texture, const PixelBox& box)
{
    const int W = heightMap.width, H = heightMap.height;
    if (heightMap.pixels == nullptr || W <= 0 || H <= 0 || !sameSize(heightMap, secondMap))
        return;
    const float s = float(std::max(W, H)) / 1024.0f;
    const size_t count = std::min(lines.size(), creases.size());
    for (size_t i = 0; i < count; ++i)
    {
        const LineFrame line(lines[i]);
        // Prepared as a local copy, since the list is const and bands may run at the same time.
        // Every band passes the same seed, and sideSign is read after the preparation.
        SxCreaseData crease = creases[i];
        prepareCrease(crease, lines[i], crease.seed);
        const float sg = crease.sideSign;
        const double minX = std::min(line.x1, line.x2), maxX = std::max(line.x1, line.x2);
        const double minY = std::min(line.y1, line.y2), maxY = std::max(line.y1, line.y2);
        const int type = crease.creaseType;

        if (type == SxCreaseData::narrowRidge || type == SxCreaseData::broadRidge)
        {
            float dPrime, wPrime;
            if (type == SxCreaseData::narrowRidge)
            {
                // Depth 0.5 and width 0.5 give dPrime 0.0625 and wPrime 0.20625; on a 1024-pixel
                // map that makes D 0.4375 and R 105.
                dPrime = crease.depth * 0.1f + 0.0125f;
                wPrime = crease.width * 0.2f + 0.1f + dPrime * 0.1f;
            }
            else
            {
                // The same inputs give a D of about 3.0 and an R of 192; here the width raises the
                // height too.
                dPrime = (crease.depth * 0.85f + 0.15f) * ((crease.width + 1.0f) * 0.5f);
                wPrime = crease.width * 0.5f + 0.125f;
            }
            const RidgeShape shape{dPrime * 7.0f, dPrime, int(float(std::max(W, H)) * 0.5f * wPrime)};
            const int c0 = std::max(int(minX - shape.R), int(box.left));
            const int c1 = std::min({W - 2, int(box.right), int(maxX + shape.R)});
            const int r0 = std::max(int(minY - shape.R), int(box.top));
            const int r1 = std::min({H - 2, int(box.bottom), int(maxY + shape.R)});
            addRidge(heightMap, secondMap, line, crease, texture, shape, std::max(c0, 0), c1, std::max(r0, 0), r1);
        }
        else if (type == SxCreaseData::step || type == SxCreaseData::groove)
        {
            // A width below one pixel would divide by zero: it counts as one.
            const int o = std::max(int(crease.width), 1);
            // Width counts pixels here, unlike for ridges. The loop never tests the line's ends,
            // so this grown box is what limits the crease lengthwise.
            const int c0 = std::max({int(minX - o), int(box.left), 0});
            const int c1 = std::min({W - 1, int(box.right), int(maxX + o)});
            const int r0 = std::max({int(minY - o), int(box.top), 0});
            const int r1 = std::min({H - 1, int(box.bottom), int(maxY + o)});
            const float F = (crease.depth * 0.5f + 0.5f) * 7.0f;
            for (int y = r0; y <= r1; ++y)
                for (int x = c0; x <= c1; ++x)
                {
                    const double across = line.across(x, y);
                    // 0 on the line and 1 from o pixels outward: the height changes away from the
                    // line, then stays level to the edge of the box.
                    const float b = std::min(float(std::fabs(across / o)), 1.0f);
                    if (type == SxCreaseData::step)
                    {
                        if (!(across < 0.0))
                            continue;
                        // With o = 4, across = -2 and no unevenness, b is 0.5 and v is 0.125. At
                        // depth 0.5, F is 5.25, so the map changes by 0.656 x sg and the second
                        // map by a quarter of that, the other way.
                        float v = std::min(b * b * b, 1.0f);
                        if (crease.unevenness != 0.0f)
                        {
                            const double along = line.along(x, y);
                            v *= 1.45f -
                                 std::max(1.0f - b, 0.0f) * crease.unevenness * 0.4f *
                                     (crease.noise.noise2D(float(along * 0.0075 / s), float(across * 0.0075 / s)) *
                                      1.75f);
                        }
                        at(heightMap, x, y) += v * F * sg;
                        if (secondMap != nullptr)
                            at(*secondMap, x, y) -= v * F * sg * 0.25f;
                    }
                    else
                    {
                        // Both sides move while the line keeps its level, which leaves a channel
                        // when sg is positive. Depth 0 adds nothing, whereas a step keeps half its
                        // full height.
                        const float v = b * b * b * 1.45f * crease.depth * 7.0f * sg;
                        at(heightMap, x, y) += v;
                        if (secondMap != nullptr)
                            at(*secondMap, x, y) -= v * 0.25f;
                    }
                }
        }
    }
}

void renderCreaseRidge(SxSegment& line, FloatGrayImage& heightMap, const SxCreaseData& crease,
                       const SxImageAlphaByte* texture)
{
    const int W = heightMap.width, H = heightMap.height;
    if (heightMap.pixels == nullptr || W <= 0 || H <= 0)
        return;
    line.updateCache();
    const LineFrame frame(line);
    // Here depth is the height itself, and dividing by 7 keeps renderCreaseBand's ratio between D
    // and dPrime. Width 0.05 on a 1000-pixel map gives R = 50 and a ridge that ends 37.5 pixels
    // out.
    const RidgeShape shape{crease.depth, crease.depth / 7.0f, int(float(std::max(W, H)) * crease.width)};
    const int c0 = std::clamp(int(std::min(frame.x1, frame.x2) - shape.R), 0, W - 1);
    const int c1 = std::clamp(int(std::max(frame.x1, frame.x2) + shape.R), 0, W - 1);
    const int r0 = std::clamp(int(std::min(frame.y1, frame.y2) - shape.R), 0, H - 1);
    const int r1 = std::clamp(int(std::max(frame.y1, frame.y2) + shape.R), 0, H - 1);
    addRidge(heightMap, nullptr, frame, crease, texture, shape, c0, c1, r0, r1);
}

void renderCreases(FloatGrayImage& heightMap, FloatGrayImage* secondMap, const std::vector<SxSegment>& lines,
                   const std::vector<SxCreaseData>& creases, const SxImageAlphaByte* texture)
{
    if (heightMap.pixels == nullptr || heightMap.width <= 0 || !sameSize(heightMap, secondMap))
        return;
    const float right = float(heightMap.width - 1);
    // The first callback builds a thread for a band, the second renders a band directly. Both
    // write to the shared maps without a lock, which relies on bands keeping to their own rows.
    runRowBands(
        heightMap.height,
        [&](const RowBand& band)
        {
            return std::make_unique<PaperCreaseThread>(heightMap, secondMap, lines, creases, texture,
                                                       PixelBox(0.0f, float(band.top), right, float(band.bottom)));
        },
        [&](const RowBand& band)
        {
            renderCreaseBand(heightMap, secondMap, lines, creases, texture,
                             PixelBox(0.0f, float(band.top), right, float(band.bottom)));
        });
}

// The lists are taken by value and moved in, but the maps and the texture are only referred to, so
// they must outlive the thread.
PaperCreaseThread::PaperCreaseThread(FloatGrayImage& map, FloatGrayImage* second, std::vector<SxSegment> lineList,
                                     std::vector<SxCreaseData> creaseList, const SxImageAlphaByte* paper,
                                     const PixelBox& band)
    : juce::Thread("PaperCreaseThread"), heightMap(map), secondMap(second), lines(std::move(lineList)),
      creases(std::move(creaseList)), texture(paper), box(band)
{
}

PaperCreaseThread::~PaperCreaseThread()
{
    // A negative timeout waits without limit. run does not check for an exit request, so this
    // lasts until the band is done, while the members it uses still exist.
    stopThread(-1);
}

void PaperCreaseThread::run()
{
    renderCreaseBand(heightMap, secondMap, lines, creases, texture, box);
}

void renderCreaseFolds(SxImageRgbaBytes& image, SxImageRgbaBytes& flapImage, FloatGrayImage& heightMap,
                       const std::vector<SxSegment>& lines, const std::vector<SxCreaseData>& creases,
                       const SxImageAlphaByte* texture, float reachScale)
{
    const int W = image.width, H = image.height;
    if (W <= 0 || H <= 0 || flapImage.width != W || flapImage.height != H || heightMap.pixels == nullptr ||
        heightMap.width != W || heightMap.height != H)
        return;
    const size_t count = std::min(lines.size(), creases.size());
    SxRef<SxImageRgbaBytes> copy;
    const float s = float(std::max(heightMap.width, heightMap.height)) / 1024.0f;
    for (size_t i = 0; i < count; ++i)
    {
        if (creases[i].creaseType != SxCreaseData::foldOver)
            continue;
        // Made at the first fold, so lists without folds cost no copy; nothing has been cleared
        // yet at that point.
        if (!copy)
            copy = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image));
        SxSegment line = lines[i];
        SxCreaseData crease = creases[i];
        const int reach = creaseReach(crease, line, W, H);
        const int g = int(float(reach) * reachScale);
        // The added 0.2 lets the texture act even on a crease with zero unevenness.
        const float u2 = crease.unevenness + 0.2f;
        const float F = (crease.depth * 0.65f + 0.25f) * 7.0f;
        // These are the segment's stored values, not a LineFrame's; the mirroring below relies on
        // a unit direction that fits the end points.
        const double x1 = line.mPt1.x, y1 = line.mPt1.y, ex = line.directionX, ey = line.directionY;
        const double len = line.length;
        const int c0 = std::max(int(std::min(line.mPt1.x, line.mPt2.x) - float(g)), 0);
        const int c1 = std::min(int(std::max(line.mPt1.x, line.mPt2.x) + float(g)), W - 1);
        const int r0 = std::max(int(std::min(line.mPt1.y, line.mPt2.y) - float(g)), 0);
        const int r1 = std::min(int(std::max(line.mPt1.y, line.mPt2.y) + float(g)), H - 1);
        const bool textured = u2 != 0.0f && usableTexture(texture);

        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
            {
                const double along = ey * (y - y1) + ex * (x - x1);
                const double across = ex * (y - y1) - ey * (x - x1);
                // The flap lies on the positive side, less than g pixels from the line and within
                // its length. Testing g first avoids dividing by zero.
                if (!(g > 0 && std::fabs(across / g) < 1.0 && across > 0.0 && along >= 0.0 && along < len))
                    continue;
                // Mirrors the pixel across the line to find the paper that lands on it. For a line
                // running right along y = 100, pixel (30, 110) has across 10 and reads (30, 90).
                const float mx = float(x1 + along * ex + across * ey);
                const float my = float(y1 + along * ey - across * ex);
                if (!(mx >= 0.0f && my >= 0.0f && mx <= float(W - 1) && my <= float(H - 1)))
                    continue;
                const uint32_t sample = sampleAt(*copy, mx, my, ResampleMode::bilinear);
                ColourWord::store(flapImage.getRow(y) + size_t(x) * 4,
                                  ColourWord::make(ColourWord::alpha(sample), 255, 0, 0));
                const float r = float(std::fabs(across / g));
                float v = std::min(creaseFoldFalloff(r), 1.0f);
                if (crease.unevenness != 0.0f)
                    v *= 1.45f -
                         std::max(1.0f - r, 0.0f) * crease.unevenness * 0.4f *
                             (crease.noise.noise2D(float(along * 0.0075 / s), float(across * 0.0075 / s)) * 1.75f);
                if (textured && r < 1.0f)
                {
                    const float t = textureAt(*texture, x, y, W, H);
                    // Mid-grey adds almost nothing, while darker and brighter texels both add
                    // height, at most 0.1 before F.
                    v += std::clamp(std::fabs(0.5f - t / 255.0f) * u2 * std::pow(1.0f - r, 7.0f), 0.0f, 1.0f) * 0.1f;
                }
                at(heightMap, x, y) += v * F;
            }
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
            {
                const double along = ey * (y - y1) + ex * (x - x1);
                const double across = ex * (y - y1) - ey * (x - x1);
                // Clears the side opposite the flap and the line itself, within the same grown
                // box. Later folds sample copy, so this makes no holes in their flaps.
                if (across <= 0.0 && along >= 0.0 && along < len)
                    ColourWord::store(image.getRow(y) + size_t(x) * 4, 0);
            }
    }
}
