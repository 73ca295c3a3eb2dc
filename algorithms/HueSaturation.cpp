#include "algorithms/HueSaturation.h"

#include "algorithms/SharedPixels.h"

#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>

namespace
{
int roundHalfAway(double v)
{
    return static_cast<int>(std::lround(v));
}

// Hue of an RGB triple in units of one sixth of the circle, before scaling;
// r, g, b are the components and max, delta those of the triple (delta > 0).
double hueSixths(double r, double g, double b, double max, double delta)
{
    if (r == max)
        return (g - b) / delta;
    if (g == max)
        return (b - r) / delta + 2.0;
    return (r - g) / delta + 4.0;
}

// The HSL forward step shared by the degree and the 0..255 forms.
void rgbToHslScaled(int& r, int& g, int& b, double sixth, double wrap)
{
    double h;
    double s;
    double l;
    hslComponents(r, g, b, sixth, wrap, h, s, l);
    r = static_cast<int>(h + 0.5);
    g = static_cast<int>(s + 0.5);
    b = static_cast<int>(l + 0.5);
}

int channelValueScaled(double m1, double m2, double hue, double sixth)
{
    const double wrap = sixth * 6.0;
    if (hue > wrap)
        hue -= wrap;
    else if (hue < 0.0)
        hue += wrap;
    double value;
    if (hue < sixth)
        value = m1 + (m2 - m1) * hue / sixth;
    else if (hue < sixth * 3.0)
        value = m2;
    else if (hue < sixth * 4.0)
        value = m1 + (m2 - m1) * (sixth * 4.0 - hue) / sixth;
    else
        value = m1;
    const float rounded = static_cast<float>(value);
    return static_cast<int>(rounded * 255.0 + 0.5);
}

constexpr int sectorThresholds[7] = {21, 64, 106, 149, 192, 234, 255};

uint8_t clampByte(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void adjustPixel(const HueSaturationSettings& settings, float overlapWidth, const uint8_t* in, uint8_t* out)
{
    int h = in[1];
    int s = in[2];
    int l = in[3];
    rgbToHsl255(h, s, l);

    // The 0..255 form can give 255 for hues just below the wrap; the tables
    // hold 256 entries, so every component indexes safely.
    const float w = overlapWidth;
    int sector = -1;
    int second = -1;
    float secondWeight = 0.0f;
    for (int k = 0; k < 7; ++k)
    {
        if (h < sectorThresholds[k] + w)
        {
            sector = k;
            if (w > 1.0f && h > sectorThresholds[k] - w)
            {
                second = k + 1;
                secondWeight = (h - sectorThresholds[k] + w) / (2.0f * w);
            }
            break;
        }
    }
    if (sector < 0)
        sector = (h + 21) / 6;
    if (sector >= 6)
    {
        sector = 0;
        second = -1;
    }
    if (second == 6)
        second = 0;

    int hOut;
    int sOut;
    int lOut;
    if (second < 0)
    {
        hOut = settings.hueTransfer[sector][h];
        sOut = settings.saturationTransfer[sector][s];
        lOut = settings.lightnessTransfer[sector][l];
    }
    else
    {
        const float sw = secondWeight;
        const float pw = 1.0f - sw;
        const int p = settings.hueTransfer[sector][h];
        const int q = settings.hueTransfer[second][h];
        // Hues on either side of the wrap are blended the short way round the
        // circle, whichever of the two lies below it.
        if (p - q > 127)
            hOut = static_cast<int>((q + 255) * sw + p * pw) % 255;
        else if (p - q < -127)
            hOut = static_cast<int>(q * sw + (p + 255) * pw) % 255;
        else
            hOut = static_cast<int>(q * sw + p * pw);
        sOut =
            static_cast<int>(settings.saturationTransfer[second][s] * sw + settings.saturationTransfer[sector][s] * pw);
        lOut =
            static_cast<int>(settings.lightnessTransfer[second][l] * sw + settings.lightnessTransfer[sector][l] * pw);
    }

    if (sOut == 0)
    {
        out[1] = out[2] = out[3] = clampByte(lOut);
    }
    else
    {
        double m1;
        double m2;
        hslMiddles(lOut, sOut, m1, m2);
        out[1] = clampByte(hslChannelValue255(m1, m2, hOut + 85));
        out[2] = clampByte(hslChannelValue255(m1, m2, hOut));
        out[3] = clampByte(hslChannelValue255(m1, m2, hOut - 85));
    }
    out[0] = in[0];
}

void fillSaturationOnly(HueSaturationSettings& settings, float amount)
{
    resetHueSaturation(settings);
    settings.saturation[0] = amount * 100.0;
}
} // namespace

void hslComponents(int r, int g, int b, double sixth, double wrap, double& h, double& s, double& l)
{
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    l = (max + min) * 0.5;
    h = 0.0;
    s = 0.0;
    if (max != min)
    {
        const double delta = max - min;
        s = l < 128.0 ? delta * 255.0 / (max + min) : delta * 255.0 / (511 - max - min);
        h = hueSixths(r, g, b, max, delta) * sixth;
        if (h < 0.0)
            h += wrap;
        else if (h > wrap)
            h -= wrap;
    }
}

void hslMiddles(int l, int s, double& m1, double& m2)
{
    if (l < 128)
        m2 = l * (255.0 + s) / 65025.0;
    else
        m2 = (l + s - l * s / 255.0) / 255.0;
    m1 = l / 127.5 - m2;
}

void rgbToHsv(int& r, int& g, int& b)
{
    const float max = static_cast<float>(std::max({r, g, b}));
    const float min = static_cast<float>(std::min({r, g, b}));
    const float delta = max - min;
    float hue = 0.0f;
    float s = 0.0f;
    if (max != 0.0f)
    {
        s = delta / max;
        if (s != 0.0f)
        {
            double h;
            if (r == max)
                h = (g - b) * 60.0 / delta;
            else if (g == max)
                h = (b - r) * 60.0 / delta + 120.0;
            else
                h = (r - g) * 60.0 / delta + 240.0;
            hue = static_cast<float>(h);
            if (hue < 0.0f)
                hue += 360.0f;
            else if (hue > 360.0f)
                hue -= 360.0f;
        }
    }
    int h = roundHalfAway(hue);
    if (h == 360)
        h = 0;
    const int v = static_cast<int>(max);
    r = h;
    g = roundHalfAway(s * 255.0f);
    b = v;
}

void hsvToRgb(int& h, int& s, int& v)
{
    if (s == 0)
    {
        h = v;
        s = v;
        return;
    }
    const float sf = s / 255.0f;
    const float vf = v / 255.0f;
    const float hue = h == 360 ? 0.0f : static_cast<float>(h);
    const float h6 = hue / 60.0f;
    const float i = std::floor(h6);
    const float f = h6 - i;
    const float p = (1.0f - sf) * vf;
    const float q = (1.0f - f * sf) * vf;
    const float t = (1.0f - (1.0f - f) * sf) * vf;
    float r;
    float g;
    float b;
    switch (static_cast<int>(i))
    {
    case 0:
        r = vf, g = t, b = p;
        break;
    case 1:
        r = q, g = vf, b = p;
        break;
    case 2:
        r = p, g = vf, b = t;
        break;
    case 3:
        r = p, g = q, b = vf;
        break;
    case 4:
        r = t, g = p, b = vf;
        break;
    case 5:
        r = vf, g = p, b = q;
        break;
    default:
        return; // a hue outside 0..360 leaves the three as they were
    }
    h = roundHalfAway(r * 255.0f);
    s = roundHalfAway(g * 255.0f);
    v = roundHalfAway(b * 255.0f);
}

void rgbToHsl(int& r, int& g, int& b)
{
    rgbToHslScaled(r, g, b, 60.0, 360.0);
}

void hslToRgb(int& h, int& s, int& l)
{
    if (s == 0)
    {
        h = l;
        s = l;
        return;
    }
    double m1;
    double m2;
    hslMiddles(l, s, m1, m2);
    const int hue = h;
    h = hslChannelValue(m1, m2, hue + 120);
    s = hslChannelValue(m1, m2, hue);
    l = hslChannelValue(m1, m2, hue - 120);
}

int hslChannelValue(double m1, double m2, double hue)
{
    return channelValueScaled(m1, m2, hue, 60.0);
}

void rgbToHsl255(int& r, int& g, int& b)
{
    rgbToHslScaled(r, g, b, 42.5, 255.0);
}

int hslChannelValue255(double m1, double m2, double hue)
{
    return channelValueScaled(m1, m2, hue, 42.5);
}

int rgbLightness(int r, int g, int b)
{
    return roundHalfAway((std::max({r, g, b}) + std::min({r, g, b})) * 0.5);
}

void rgbToCmyk(int& r, int& g, int& b, int& pullout)
{
    const int c = 255 - r;
    const int m = 255 - g;
    const int y = 255 - b;
    if (pullout == 0)
    {
        r = c;
        g = m;
        b = y;
        return;
    }
    const int k = std::min({c, m, y, 255}) * std::clamp(pullout, 0, 100) / 100;
    r = ((c - k) * 256) / (256 - k);
    g = ((m - k) * 256) / (256 - k);
    b = ((y - k) * 256) / (256 - k);
    pullout = k;
}

int cmykToRgb(int& c, int& m, int& y, int k)
{
    if (k != 0)
    {
        c = ((c * (256 - k)) >> 8) + k;
        m = ((m * (256 - k)) >> 8) + k;
        y = ((y * (256 - k)) >> 8) + k;
    }
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    return m;
}

void resetHueSaturation(HueSaturationSettings& settings)
{
    for (int i = 0; i < 7; ++i)
    {
        settings.hue[i] = 0.0;
        settings.lightness[i] = 0.0;
        settings.saturation[i] = 0.0;
    }
    settings.overlap = 0.0;
}

void computeHueSaturationTransfers(HueSaturationSettings& settings)
{
    for (int s = 0; s < 6; ++s)
    {
        const int hueShift = static_cast<int>((settings.hue[0] + settings.hue[s + 1]) * 255.0 / 360.0);
        const int a = std::clamp(static_cast<int>((settings.lightness[0] + settings.lightness[s + 1]) * 127.0 / 100.0),
                                 -255, 255);
        const int c = std::clamp(
            static_cast<int>((settings.saturation[0] + settings.saturation[s + 1]) * 255.0 / 100.0), -255, 255);
        for (int i = 0; i < 256; ++i)
        {
            int v = i + hueShift;
            if (v < 0)
                v += 255;
            else if (v > 255)
                v -= 255;
            settings.hueTransfer[s][i] = v;
            settings.lightnessTransfer[s][i] = a < 0 ? i * (255 + a) / 255 : i + (255 - i) * a / 255;
            settings.saturationTransfer[s][i] = std::min(255, i * (255 + c) / 255);
        }
    }
}

void applyHueSaturation(HueSaturationSettings& settings, const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
{
    computeHueSaturationTransfers(settings);
    const float w = static_cast<float>(settings.overlap / 100.0 * 21.0);
    // Only where both images have pixels: a smaller destination is not overrun.
    const HueSaturationSettings& tables = settings;
    forEachSharedPixelOnAllCores<4, 4>(
        source, destination, [&tables, w](const uint8_t* in, uint8_t* out) { adjustPixel(tables, w, in, out); });
}

void applyHueSaturationPixel(const HueSaturationSettings& settings, uint8_t* pixel)
{
    adjustPixel(settings, static_cast<float>(settings.overlap / 100.0 * 21.0), pixel, pixel);
}

void adjustSaturation(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount)
{
    HueSaturationSettings settings;
    fillSaturationOnly(settings, amount);
    applyHueSaturation(settings, source, destination);
}

void adjustSaturationPixels(uint8_t* pixel, float amount)
{
    static HueSaturationSettings settings;
    static float cachedAmount = 0.0f;
    static bool valid = false;
    if (!valid || amount != cachedAmount)
    {
        fillSaturationOnly(settings, amount);
        computeHueSaturationTransfers(settings);
        cachedAmount = amount;
        valid = true;
    }
    applyHueSaturationPixel(settings, pixel);
}
