/*
 * Lights a colour image by the slopes of a grey texture, in two independent ways. shadeMap brings
 * the texture to the image's size, then runs shadeMapRows on the whole image or on two halves, one
 * of them on a ShadeMapImageThread; shadeMapRows builds a normal from the 3 x 3 texture window at
 * each pixel and shadeMapPixel applies the light. embossWithTexture works alone on the calling
 * thread, in integer arithmetic, and multiplies the colours instead of adding to them.
 */
#include "painting/lighting/ShadeMap.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "painting/lighting/RowBands.h"

#include <algorithm>
#include <cmath>

namespace
{
// The texture at the image's size: the given one when it already is and the
// scale is 1, else a tiled copy owned by the holder.
struct SizedTexture
{
    // Points either at the caller's texture or at tiled below, so the caller's texture must
    // outlive this holder.
    const SxImageAlphaByte* texture = nullptr;
    SxRef<SxImageAlphaByte> tiled;

    SizedTexture(const SxImageAlphaByte& given, const SxImageRgbaBytes& image, float scale)
    {
        if (given.width == image.width && given.height == image.height && scale == 1.0f)
        {
            texture = &given;
            return;
        }
        tiled = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(image.width, image.height));
        if (given.width > 0 && given.height > 0)
            fillTiledFrom(*tiled, given, scale, juce::Point<float>(0.0f, 0.0f));
        texture = tiled.get();
    }
};
} // namespace

void shadeMapPixel(uint8_t* pixel, const SxVector3& n, float k, const SxLight& light, float brightness, float specular)
{
    const auto& L = light.directionVector;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The cosine between normal and light. A zero-length normal takes the value of a flat surface,
    // L.z, and so adds no light or shade.
    const float f = length > 0.0f ? (n.x * L.x + n.y * L.y + n.z * L.z) / length : L.z;
    const float z = L.z;
    const uint8_t lc[3] = {light.lightColour.red, light.lightColour.green, light.lightColour.blue};
    for (int c = 0; c < 3; ++c)
    {
        // The brightness offset is added in full; k scales just the light terms that follow.
        float v = float(pixel[c + 1]) + brightness * 255.0f;
        if (f > z)
        {
            const float d = f - z;
            v += float(lc[c]) * d * k;
            // The highlight grows with the square of the excess over flat. For a white light, k =
            // 1, f = 0.7, z = 0.5 and specular 0.5, a channel of 100 gains 51 from the line above
            // and 81.6 here, ending at 232.
            if (specular > 0.0f)
                v += float(lc[c]) * (d * d * 16.0f * specular) * k;
        }
        else
        {
            v -= float(lc[c]) * (z - f) * k;
        }
        pixel[c + 1] = uint8_t(std::clamp(int(v), 0, 255));
    }
}

void shadeMapRows(SxImageRgbaBytes& image, const SxImageAlphaByte& heightTexture, const SxImageAlphaByte* mask,
                  float scale, float azimuth, float elevation, float depth, float brightness, float specular,
                  const PixelBox* box)
{
    const int W = image.width, H = image.height;
    if (W <= 0 || H <= 0 || (mask != nullptr && (mask->width != W || mask->height != H)))
        return;
    const SizedTexture sized(heightTexture, image, scale);
    const SxImageAlphaByte& T = *sized.texture;
    // The fixed z part of each normal: a larger value means a flatter relief. A larger side of
    // 1024 and a depth of 1 give 2550 / 0.4 = 6375. The floor of 0.001 keeps a zero depth from
    // dividing by zero and leaves the surface almost flat.
    const float Nz = 2550.0f / std::max(depth * ((float(std::max(W, H)) / 1024.0f + 1.0f) * 0.5f) * 0.4f, 0.001f);
    const SxLight light = SxLight::fromDegrees(azimuth, elevation, SxArgbColor(255, 255, 255, 255));

    int left = 0, top = 0, right = W - 1, bottom = H - 1;
    if (box != nullptr)
    {
        left = std::max(int(box->left), 0);
        top = std::max(int(box->top), 0);
        right = std::min(int(box->right), W - 1);
        bottom = std::min(int(box->bottom), H - 1);
    }
    for (int y = top; y <= bottom; ++y)
    {
        // Neighbour rows are held at the image's edges, not the box's, so a band reads texture
        // rows across its seam and the halves join without a visible line.
        const uint8_t* ra = T.getRow(std::max(y - 1, 0));
        const uint8_t* ry = T.getRow(y);
        const uint8_t* rb = T.getRow(std::min(y + 1, H - 1));
        uint8_t* row = image.getRow(y);
        for (int x = left; x <= right; ++x)
        {
            // The window starts at x and is held at the right edge.
            const int toRight = W - 1 - x;
            const int m = toRight > 1 ? 1 : 0;
            // For W = 10, x = 6 reads columns 6, 7 and 8, x = 7 reads 7, 8 and 8, and x = 8 reads
            // column 8 three times, which makes its horizontal slope zero.
            const int r = toRight > 2 ? 2 : (toRight == 2 ? 1 : 0);
            // Left column minus right column, so the normal leans away from rising ground: 10s on
            // the left and 20s on the right give 30 - 60 = -30.
            const float vx = float(int(ra[x]) + ry[x] + rb[x] - (int(ra[x + r]) + ry[x + r] + rb[x + r]));
            const float vy = float(int(ra[x]) + ra[x + m] + ra[x + r] - (int(rb[x]) + rb[x + m] + rb[x + r]));
            const float k = mask != nullptr ? 1.0f - float(mask->getRow(y)[std::min(x + 1, W - 1)]) / 255.0f : 1.0f;
            shadeMapPixel(row + size_t(x) * 4, SxVector3{vx, vy, Nz}, k, light, brightness, specular);
        }
    }
}

void shadeMap(SxImageRgbaBytes& image, const SxImageAlphaByte& heightTexture, const SxImageAlphaByte* mask, float scale,
              float azimuth, float elevation, float depth, float brightness, float specular, const PixelBox* box)
{
    const int H = image.height;
    // The split needs at least two rows, since the upper half would otherwise end at row -1. It is
    // also kept to scale 1, so that shadeMapRows takes the prepared texture as it is and does not
    // tile it again.
    if (box != nullptr || lightingProcessorCount() < 2 || scale != 1.0f || H < 2)
    {
        shadeMapRows(image, heightTexture, mask, scale, azimuth, elevation, depth, brightness, specular, box);
        return;
    }
    // The tiled texture (when one is needed) is made once, before the split.
    const SizedTexture sized(heightTexture, image, scale);
    // Five rows split into 0..1 and 2..4. The halves write different rows and only read the
    // texture and the mask.
    const PixelBox upper(0.0f, 0.0f, float(image.width - 1), float(H / 2 - 1));
    const PixelBox lower(0.0f, float(H / 2), float(image.width - 1), float(H - 1));
    // Declared after sized, so it is destroyed first and the texture outlives the thread that
    // reads it.
    ShadeMapImageThread worker(image, *sized.texture, mask, scale, azimuth, elevation, depth, brightness, specular,
                               upper);
    worker.startThread();
    shadeMapRows(image, *sized.texture, mask, scale, azimuth, elevation, depth, brightness, specular, &lower);
    // Waits for the worker however long it takes: deleting it while it runs
    // would leave it writing into an image it no longer may touch.
    worker.waitForThreadToExit(-1);
}

// Keeps references to the image and the texture and a bare mask pointer, all of which must outlive
// the thread. The box is copied, so run() can pass its address.
ShadeMapImageThread::ShadeMapImageThread(SxImageRgbaBytes& img, const SxImageAlphaByte& texture,
                                         const SxImageAlphaByte* m, float s, float az, float el, float d, float b,
                                         float specularAmount, const PixelBox& band)
    : juce::Thread("ShadeMapImageThread"), image(img), heightTexture(texture), mask(m), scale(s), azimuth(az),
      elevation(el), depth(d), brightness(b), specular(specularAmount), box(band)
{
}

ShadeMapImageThread::~ShadeMapImageThread()
{
    // run() has no early exit, so this waits until the rows are finished.
    stopThread(-1);
}

void ShadeMapImageThread::run()
{
    shadeMapRows(image, heightTexture, mask, scale, azimuth, elevation, depth, brightness, specular, &box);
}

void embossWithTexture(SxImageRgbaBytes& image, const SxImageAlphaByte& bumpTexture, float scale, float azimuth,
                       float elevation, float depth, float ambient)
{
    const int W = image.width, H = image.height;
    if (W < 3 || H < 3)
        return;
    SxImageAlphaByte T(W, H);
    if (bumpTexture.width > 0 && bumpTexture.height > 0)
        fillTiledFrom(T, bumpTexture, scale, juce::Point<float>(0.0f, 0.0f));
    const double az = double(azimuth) * 3.141592653589793 / 180.0;
    const double el = double(elevation) * 3.141592653589793 / 180.0;
    // The light direction as integers, 255.9 standing for 1 before truncation: an elevation of 30
    // degrees gives Lz = 127.
    const int64_t Lx = int64_t(std::cos(az) * std::cos(el) * 255.9);
    const int64_t Ly = int64_t(std::sin(az) * std::cos(el) * 255.9);
    const int64_t Lz = int64_t(std::sin(el) * 255.9);
    const float s = float(std::sin(el));
    // A larger side of 1024 and a depth of 3 give 595. At the 0.001 floor the value is 1785000,
    // whose square is far beyond 32 bits, hence the 64-bit integers.
    const int64_t Nz = int64_t(1785.0f / std::max(float(std::max(W, H)) / 1024.0f * depth, 0.001f));
    const int64_t Nz2 = Nz * Nz, NzLz = Nz * Lz;
    // The window covers rows y to y + 2 and columns x to x + 2. Row 0, the last two rows and the
    // last two columns keep their colours.
    for (int y = 1; y < H - 2; ++y)
    {
        const uint8_t* t0 = T.getRow(y);
        const uint8_t* t1 = T.getRow(y + 1);
        const uint8_t* t2 = T.getRow(y + 2);
        uint8_t* row = image.getRow(y);
        for (int x = 0; x <= W - 3; ++x)
        {
            const int64_t Nx = (int64_t(t0[x]) + t1[x] + t2[x]) - (int64_t(t0[x + 2]) + t1[x + 2] + t2[x + 2]);
            const int64_t Ny = (int64_t(t2[x]) + t2[x + 1] + t2[x + 2]) - (int64_t(t0[x]) + t0[x + 1] + t0[x + 2]);
            int64_t shade;
            // Flat ground takes Lz directly, which leaves colours nearly unchanged: at 30 degrees
            // the factor is 127 / 127.5, and 200 becomes 199.
            if (Nx == 0 && Ny == 0)
                shade = Lz;
            else
            {
                const int64_t dot = Nx * Lx + Ny * Ly + NzLz;
                // A slope turned away from the light gets a fixed shade set by ambient; the others
                // get the dot product divided by the normal's length.
                shade =
                    dot < 0 ? int64_t(s * ambient) : int64_t(double(dot) / std::sqrt(double(Nx * Nx + Ny * Ny + Nz2)));
            }
            const float factor = float(shade & 0xff) / (s * 255.0f);
            uint8_t* p = row + size_t(x) * 4;
            for (int c = 1; c < 4; ++c)
            {
                const float v = float(p[c]) * factor;
                // At elevation 0 the divisor s is 0, so the factor is infinite or NaN. Converting
                // that to int would be undefined, so the channel becomes 0.
                p[c] = uint8_t(std::clamp(std::isfinite(v) ? int(v) : 0, 0, 255));
            }
        }
    }
}
