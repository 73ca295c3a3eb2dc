#pragma once

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxSmartPtr.h"

#include <cstdint>

// The round brush tip of the CPU painting code: an alpha image built from a
// diameter, a softness and a peak level, optionally shaped by a second alpha
// image, with one cached copy at another scale. Dab painters and stampers
// read the tip through scaledTip and sampleTip; a subclass may draw its own
// tip or turn it by the angle.
class SxBrush
{
public:
    // The diameter is kept as a whole number; the tip is built by buildTip.
    SxBrush(float diameter, float softness, float level);
    virtual ~SxBrush();

    SxBrush(const SxBrush&) = delete;
    SxBrush& operator=(const SxBrush&) = delete;

    // A smoothstep fall-off over the outer softness fraction of the radius,
    // level at the centre (1 gives 255). Replaces the tip and drops the
    // scaled copy.
    virtual void buildTip();
    // The tip scaled by factor (bilinear), built first when there is none. A
    // factor that keeps the size returns the tip itself; another size is
    // cached until a call with a different size or the next buildTip. The
    // image belongs to the brush. The base brush ignores the angle.
    virtual SxImageAlphaByte* scaledTip(float factor, float angle = 0.0f);
    // The byte at (trunc x, trunc y) of the image the last scaledTip call
    // returned (the tip when there was none since buildTip); the caller keeps
    // the position inside it.
    virtual uint8_t sampleTip(float x, float y) const;

    // Drops the scaled copy (not the tip itself).
    void releaseScaledTip();

    SxImageAlphaByte* getTip() const { return tip.get(); }

    // The brush owns the shape image handed to it; null for a round tip.
    SxRef<SxImageAlphaByte> shape;
    float diameter = 0.0f;
    float softness = 1.0f;
    float level = 1.0f;

protected:
    // The steps every round tip shares; falloff(s) gives the profile between
    // the inner and the outer radius (s runs from 0 at the rim to 1) when
    // there is no shape image. A shape image keeps the smoothstep.
    void buildRoundTip(float (*falloff)(float s));

    SxRef<SxImageAlphaByte> tip;
    SxRef<SxImageAlphaByte> scaledTipCache;
    const SxImageAlphaByte* lastScaled = nullptr;
};
