/*
 * Makes texture planes by arithmetic alone: gradient and cellular noise, box blurs, relief shading
 * and the sample-by-sample operations that combine them. Randomness comes from one integer hash of
 * lattice coordinates and a seed, so equal arguments repeat the same pattern. The noise tiles
 * because lattice indices are wrapped by their period before they are hashed; blurs and shading
 * tile only when asked to wrap. The one shared object is a constant gradient table, built at first
 * use.
 */
#include "assets/ArtworkCore.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{
constexpr float kTwoPi = 6.28318530718f;

// 256 unit vectors as interleaved x, y pairs: entry h sits at 2h and 2h + 1. The half step puts
// entry 0 at about 0.7 degrees and keeps all of them off the axes.
struct GradientTable
{
    std::array<float, 512> xy{};
    GradientTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            const float a = kTwoPi * (float(i) + 0.5f) / 256.0f;
            xy[size_t(i) * 2] = std::cos(a);
            xy[size_t(i) * 2 + 1] = std::sin(a);
        }
    }
};

const GradientTable& gradients()
{
    static const GradientTable table;
    return table;
}

// The arithmetic is unsigned so that products wrap modulo 2^32; signed overflow would be
// undefined. Changing a constant changes every pattern drawn from the hash.
uint32_t hashInts(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u + 0x27d4eb2fu;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

// The % operator keeps the sign of i, so negatives are lifted by one period: -1 with period 8
// becomes 7. The period must be positive.
int wrapIndex(int i, int period)
{
    i %= period;
    return i < 0 ? i + period : i;
}

// Slope and curvature are zero at 0 and 1, so neighbouring noise cells join without a visible
// crease.
float quintic(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// One pass of a running box sum of width 2r+1 along a line of n samples.
void boxLine(const float* in, float* out, int n, int stride, int r, bool wrap)
{
    const float scale = 1.0f / float(2 * r + 1);
    auto read = [&](int i) -> float
    {
        if (wrap)
            i = wrapIndex(i, n);
        else
            i = std::clamp(i, 0, n - 1);
        return in[size_t(i) * size_t(stride)];
    };
    float sum = 0.0f;
    for (int i = -r; i <= r; ++i)
        sum += read(i);
    // The window slides by adding the sample that enters and subtracting the one that leaves, so
    // the cost does not grow with r. Input and output must be separate buffers, because samples
    // already passed are read again.
    for (int i = 0; i < n; ++i)
    {
        out[size_t(i) * size_t(stride)] = sum * scale;
        sum += read(i + r + 1) - read(i - r);
    }
}
} // namespace

// Bilinear, with whole coordinates falling exactly on samples. Using floor rather than truncation
// keeps the fraction right below zero: x = -0.25 gives column -1 and fraction 0.75.
float Plane::sampleWrapped(float x, float y) const
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = int(fx), y0 = int(fy);
    const float tx = x - fx, ty = y - fy;
    const float a = atWrapped(x0, y0), b = atWrapped(x0 + 1, y0);
    const float c = atWrapped(x0, y0 + 1), d = atWrapped(x0 + 1, y0 + 1);
    return mixf(mixf(a, b, tx), mixf(c, d, tx), ty);
}

float Plane::sampleClamped(float x, float y) const
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = int(fx), y0 = int(fy);
    const float tx = x - fx, ty = y - fy;
    const float a = atClamped(x0, y0), b = atClamped(x0 + 1, y0);
    const float c = atClamped(x0, y0 + 1), d = atClamped(x0 + 1, y0 + 1);
    return mixf(mixf(a, b, tx), mixf(c, d, tx), ty);
}

// Samples are paired by index over this plane's length, so the other plane must have the same
// dimensions.
void Plane::add(const Plane& other, float weight)
{
    for (size_t i = 0; i < v.size(); ++i)
        v[i] += other.v[i] * weight;
}

void Plane::multiply(const Plane& other)
{
    for (size_t i = 0; i < v.size(); ++i)
        v[i] *= other.v[i];
}

void Plane::scaleOffset(float scale, float offset)
{
    for (float& x : v)
        x = x * scale + offset;
}

void Plane::normalise(float lo, float hi)
{
    if (v.empty())
        return;
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    // Copied out before the loop, since the iterators point at samples that the loop overwrites. A
    // constant plane gets s = 0 and becomes lo throughout.
    const float a = *mn, b = *mx;
    const float s = b > a ? (hi - lo) / (b - a) : 0.0f;
    for (float& x : v)
        x = lo + (x - a) * s;
}

void Plane::clamp(float lo, float hi)
{
    for (float& x : v)
        x = std::clamp(x, lo, hi);
}

float Plane::mean() const
{
    // Summed in double, because a float total would drop small samples once it grew large.
    double sum = 0.0;
    for (float x : v)
        sum += x;
    return v.empty() ? 0.0f : float(sum / double(v.size()));
}

float smoothStep(float edge0, float edge1, float x)
{
    // Equal edges make a hard step instead of dividing by zero.
    if (edge1 == edge0)
        return x < edge0 ? 0.0f : 1.0f;
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float latticeHash(int x, int y, uint32_t seed)
{
    // Keeps the upper 24 bits, which a float holds exactly, so the result stays below 1 and cannot
    // round up to it.
    return float(hashInts(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Blends the four corner gradients' dot products with the offsets to the point, so the value is
// zero at lattice points. Only the corner indices wrap; the offsets come from the unwrapped
// position.
float periodicGradientNoise(float x, float y, int periodX, int periodY, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float dx = x - fx, dy = y - fy;
    const auto& g = gradients().xy;
    auto dot = [&](int cx, int cy, float ox, float oy)
    {
        const uint32_t h = hashInts(wrapIndex(cx, periodX), wrapIndex(cy, periodY), seed) & 255u;
        return g[h * 2] * ox + g[h * 2 + 1] * oy;
    };
    const float n00 = dot(ix, iy, dx, dy);
    const float n10 = dot(ix + 1, iy, dx - 1.0f, dy);
    const float n01 = dot(ix, iy + 1, dx, dy - 1.0f);
    const float n11 = dot(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f);
    const float u = quintic(dx), w = quintic(dy);
    return mixf(mixf(n00, n10, u), mixf(n01, n11, u), w);
}

// Blends hashed values in [-1, 1) at whole positions, repeating after period steps.
float smoothNoise1D(float x, int period, uint32_t seed)
{
    const float fx = std::floor(x);
    const int i = int(fx);
    const float t = quintic(x - fx);
    const float a = latticeHash(wrapIndex(i, period), 0, seed) * 2.0f - 1.0f;
    const float b = latticeHash(wrapIndex(i + 1, period), 0, seed) * 2.0f - 1.0f;
    return mixf(a, b, t);
}

Plane tileableFractalNoise(int width, int height, int cellsX, int cellsY, int octaves, float persistence, uint32_t seed)
{
    Plane out(width, height);
    float amplitude = 1.0f;
    for (int o = 0; o < octaves; ++o)
    {
        // Cells double with each octave, and the wrapping period with them, so each octave still
        // tiles: 4 cells become 16 at octave 2.
        const int px = cellsX << o, py = cellsY << o;
        const float sx = float(px) / float(width), sy = float(py) / float(height);
        const uint32_t octaveSeed = seed + uint32_t(o) * 7919u;
        for (int y = 0; y < height; ++y)
        {
            float* row = &out.v[size_t(y) * size_t(width)];
            const float ny = (float(y) + 0.5f) * sy;
            for (int x = 0; x < width; ++x)
                row[x] += amplitude * periodicGradientNoise((float(x) + 0.5f) * sx, ny, px, py, octaveSeed);
        }
        amplitude *= persistence;
    }
    out.normalise();
    return out;
}

// f1 receives the distance in pixels to the nearest feature point, border the second nearest
// distance minus it, which is zero midway between two points.
void tileableCellular(int width, int height, int cellsX, int cellsY, uint32_t seed, Plane& f1, Plane& border)
{
    f1 = Plane(width, height);
    border = Plane(width, height);
    const float cw = float(width) / float(cellsX), ch = float(height) / float(cellsY);
    std::vector<float> fx(size_t(cellsX) * size_t(cellsY)), fy(fx.size());
    for (int cy = 0; cy < cellsY; ++cy)
        for (int cx = 0; cx < cellsX; ++cx)
        {
            const size_t i = size_t(cy) * size_t(cellsX) + size_t(cx);
            fx[i] = (float(cx) + 0.1f + 0.8f * latticeHash(cx, cy, seed)) * cw;
            fy[i] = (float(cy) + 0.1f + 0.8f * latticeHash(cx, cy, seed ^ 0x5bd1e995u)) * ch;
        }
    for (int y = 0; y < height; ++y)
    {
        const int cy = int(float(y) / ch);
        for (int x = 0; x < width; ++x)
        {
            const int cx = int(float(x) / cw);
            // Squared distances while searching; roots only of the two kept.
            float d1 = std::numeric_limits<float>::max(), d2 = d1;
            // Points lie between 0.1 and 0.9 of their cell, so one three columns away is at least
            // 2.1 cell widths off. With square cells, two rings therefore hold both nearest
            // points.
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox)
                {
                    const int nx = cx + ox, ny = cy + oy;
                    // With 4 columns, column -1 takes the point of column 3, shifted left by 4
                    // cells below.
                    const size_t i = size_t(wrapIndex(ny, cellsY)) * size_t(cellsX) + size_t(wrapIndex(nx, cellsX));
                    // Feature position moved by whole tiles so that distances wrap.
                    const float px = fx[i] + float(nx - wrapIndex(nx, cellsX)) * cw;
                    const float py = fy[i] + float(ny - wrapIndex(ny, cellsY)) * ch;
                    const float dx = px - (float(x) + 0.5f), dy = py - (float(y) + 0.5f);
                    const float d = dx * dx + dy * dy;
                    if (d < d1)
                    {
                        d2 = d1;
                        d1 = d;
                    }
                    else if (d < d2)
                        d2 = d;
                }
            d1 = std::sqrt(d1);
            d2 = std::sqrt(d2);
            f1.at(x, y) = d1;
            border.at(x, y) = d2 - d1;
        }
    }
}

void blurPlaneAxis(Plane& plane, float sigma, int axis, bool wrap)
{
    if (sigma <= 0.2f)
        return;
    // Three boxes of width w have a total variance of (w * w - 1) / 4; setting that to sigma
    // squared and solving for r = (w - 1) / 2 gives this. Sigma 2 gives 1.56, rounded to 2.
    const int r = std::max(1, int(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) * 0.5f)));
    const int n = axis == 0 ? plane.width : plane.height;
    const int lines = axis == 0 ? plane.height : plane.width;
    const int stride = axis == 0 ? 1 : plane.width;
    std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    for (int l = 0; l < lines; ++l)
    {
        float* base = axis == 0 ? &plane.v[size_t(l) * size_t(plane.width)] : &plane.v[size_t(l)];
        for (int i = 0; i < n; ++i)
            a[size_t(i)] = base[size_t(i) * size_t(stride)];
        // Three passes approximate a Gaussian. They alternate between the buffers, so the result
        // ends in b.
        boxLine(a.data(), b.data(), n, 1, r, wrap);
        boxLine(b.data(), a.data(), n, 1, r, wrap);
        boxLine(a.data(), b.data(), n, 1, r, wrap);
        for (int i = 0; i < n; ++i)
            base[size_t(i) * size_t(stride)] = b[size_t(i)];
    }
}

void blurPlane(Plane& plane, float sigma, bool wrap)
{
    blurPlaneAxis(plane, sigma, 0, wrap);
    blurPlaneAxis(plane, sigma, 1, wrap);
}

// Flat ground gives 0.5, and the result is not clamped: strength 1 with a rise of 0.2 from left to
// right neighbour gives 0.6. Wrap a height that tiles, or its edges will show a seam.
Plane shadeHeight(const Plane& height, float strength, bool wrap)
{
    Plane out(height.width, height.height);
    for (int y = 0; y < height.height; ++y)
        for (int x = 0; x < height.width; ++x)
        {
            const float l = wrap ? height.atWrapped(x - 1, y) : height.atClamped(x - 1, y);
            const float r = wrap ? height.atWrapped(x + 1, y) : height.atClamped(x + 1, y);
            const float u = wrap ? height.atWrapped(x, y - 1) : height.atClamped(x, y - 1);
            const float d = wrap ? height.atWrapped(x, y + 1) : height.atClamped(x, y + 1);
            // Light from the upper left: slopes rising to the right or down face it.
            out.at(x, y) = 0.5f + strength * ((r - l) + (d - u)) * 0.5f;
        }
    return out;
}
