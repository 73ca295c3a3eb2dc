#pragma once

#include "gpu/GPUImageSamplingFilters.h"

// Pixel-by-pixel colour filters. Each class shares one cached program among
// its instances.

// A copy of the input; the base of the colour-space conversions.
class GPUImageColorConversion : public GPUImageFilter
{
public:
    GPUImageColorConversion() { useCache = true; }
    juce::String className() const override { return "GPUImageColorConversion"; }
    bool initialize() override;
};

// The Lab of these conversions is a lightness and two opponent axes of the
// stored (gamma-encoded) colour, each fitting 0..1 so that it keeps in a byte
// texture, and alpha kept:
//   L = (r + 2g + b) / 4
//   a = (r - g) / 2 + n            green (low) to red (high)
//   b = (r + g) / 4 - b / 2 + n    blue (low) to yellow (high)
// with the neutral n = 128 / 255: a grey holds 128 in a and b.
// Its inverse is exact, so colour to Lab and back through byte textures
// returns every colour within one step of rounding. (CIE L*a*b* held in bytes
// cannot do that: colours near the edge of the gamut come back up to 22 steps
// off.) Filters that work on lightness and colour apart from each other sit
// between the pair.
class GPUImageRGBToLabColorConversion : public GPUImageColorConversion
{
public:
    juce::String className() const override { return "GPUImageRGBToLabColorConversion"; }
    bool initialize() override;
};

class GPUImageLabToRGBColorConversion : public GPUImageColorConversion
{
public:
    juce::String className() const override { return "GPUImageLabToRGBColorConversion"; }
    bool initialize() override;
};

// Saturation (a factor on the HSL saturation), contrast about middle grey and
// gamma (above 1 brightens) in one pass. Contrast and gamma are given as
// offsets, 0 leaving the image as it is; saturation as the factor itself.
// The values reach the program at the next draw.
class GPUImageSaturateContrastGamma : public GPUImageTextureSamplingFilter
{
public:
    GPUImageSaturateContrastGamma() { useCache = true; }
    juce::String className() const override { return "GPUImageSaturateContrastGamma"; }
    bool initialize() override;

    virtual void setSaturation(float value);
    virtual void setContrast(float offset);
    virtual void setGamma(float offset);

protected:
    int saturateUniform = -1;
    int contrastUniform = -1;
    int gammaUniform = -1;
};
