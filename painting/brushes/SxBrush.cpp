/*
 * Paints a soft round alpha tip pixel by pixel and serves it at other sizes. buildTip passes a
 * fall-off profile to buildRoundTip, scaledTip builds the tip on demand and caches one resized
 * copy, and sampleTip reads whichever image scaledTip handed out last. Once a tip exists, changes
 * to the diameter, softness, level or shape show only after another buildTip.
 */
#include "painting/brushes/SxBrush.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <cmath>

SxBrush::SxBrush(float brushDiameter, float brushSoftness, float brushLevel)
    : diameter(std::trunc(brushDiameter)), softness(brushSoftness), level(brushLevel)
{
}

SxBrush::~SxBrush() = default;

namespace
{
float smoothstepFalloff(float s)
{
    return (3.0f - 2.0f * s) * s * s;
}
} // namespace

void SxBrush::buildTip()
{
    buildRoundTip(smoothstepFalloff);
}

void SxBrush::buildRoundTip(float (*falloff)(float s))
{
    // Both images go, so lastScaled, which may point at either, is cleared with them.
    tip.reset();
    scaledTipCache.reset();
    lastScaled = nullptr;

    // Rounds up a fractional diameter set directly on the member: 7.3 gives 8, while 7 stays 7 and
    // 0 still gives one pixel.
    const int w = std::max(int(diameter + 0.99f), 1);
    const bool shaped = shape && shape->width > 0 && shape->height > 0;
    // Keeps the shape's proportions: a 200 × 100 shape at w = 40 gives h = 20.
    const int h = shaped ? std::max(w * shape->height / shape->width, 1) : w;
    tip = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    lastScaled = tip.get();

    // The centre lies on a pixel corner for even sizes: pixels are addressed
    // by their integer coordinates, not their centres.
    const float cx = float(w) * 0.5f;
    const float cy = float(h) * 0.5f;
    const float radius = diameter * 0.5f;
    const float inner = radius - radius * softness;
    // With softness 0 this divides by zero, but inner then equals radius and the branch that uses
    // k is never entered.
    const float k = 1.0f / (radius - inner);
    float sx = 0.0f, sy = 0.0f;
    if (shaped)
    {
        // Maps the first and last tip pixels to the first and last shape pixels. For a one-pixel
        // side the only coordinate is 0, so the large factor still gives index 0.
        sx = float(shape->width - 1) / (w > 1 ? float(w - 1) : 0.0001f);
        sy = float(shape->height - 1) / (h > 1 ? float(h - 1) : 0.0001f);
    }
    for (int y = 0; y < h; ++y)
    {
        uint8_t* row = tip->getRow(y);
        for (int x = 0; x < w; ++x)
        {
            const float d = std::sqrt((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy));
            float v = 0.0f;
            if (d < inner)
            {
                v = level;
            }
            else if (d < radius)
            {
                // With diameter 40 and softness 0.25, inner is 15; at d = 18, s is 0.4, the
                // smoothstep gives 0.352 and level 1 stores 89.
                const float s = (radius - d) * k;
                v = (shaped ? smoothstepFalloff(s) : falloff(s)) * level;
            }
            if (!shaped)
            {
                row[x] = uint8_t(int(v * 255.0f));
                continue;
            }
            const int shapeX = std::min(int(float(x) * sx), shape->width - 1);
            const int shapeY = std::min(int(float(y) * sy), shape->height - 1);
            row[x] = uint8_t(int(float(shape->getRow(shapeY)[shapeX]) * v));
        }
    }
}

SxImageAlphaByte* SxBrush::scaledTip(float factor, float)
{
    if (!tip)
        buildTip();
    const int nw = std::max(int(float(tip->width) * factor), 1);
    const int nh = std::max(int(float(tip->height) * factor), 1);
    if (tip->width == nw && tip->height == nh)
    {
        lastScaled = tip.get();
        return tip.get();
    }
    // The cache is keyed by size alone, so two factors that truncate to the same size share one
    // copy.
    if (!scaledTipCache || scaledTipCache->width != nw || scaledTipCache->height != nh)
    {
        scaledTipCache = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(nw, nh));
        resampleFrom(*scaledTipCache, *tip, PixelBox(0.0f, 0.0f, float(tip->width - 1), float(tip->height - 1)),
                     PixelBox(0.0f, 0.0f, float(nw - 1), float(nh - 1)), ResampleMode::bilinear);
    }
    lastScaled = scaledTipCache.get();
    return scaledTipCache.get();
}

uint8_t SxBrush::sampleTip(float x, float y) const
{
    const SxImageAlphaByte* image = lastScaled != nullptr ? lastScaled : tip.get();
    if (image == nullptr)
        return 0;
    return image->getRow(int(y))[int(x)];
}

void SxBrush::releaseScaledTip()
{
    // Has to come before the reset, or sampleTip would read through a pointer to the released
    // copy.
    if (lastScaled == scaledTipCache.get())
        lastScaled = tip.get();
    scaledTipCache.reset();
}
