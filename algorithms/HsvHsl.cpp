/*
 * Converts colours between RGB and hue-based models in rounded ints, truncated pixel bytes and
 * floats. The int and byte HSL forms share one route: hslComponents on the way in, then hslMiddles
 * and one hslChannelLevel lookup per channel on the way back, with the hue scale and the rounding
 * chosen by the caller. hueSixths supplies the hue to both these and the float forms, which
 * rebuild RGB through hexconeToRgb instead. No state is kept between calls; several functions
 * overwrite their inputs, so the order of reads and writes inside them matters.
 */
#include "algorithms/HsvHsl.h"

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

// The HSL forward step of the two rounded int forms.
void rgbToHslRounded(int& r, int& g, int& b, double sixth, double wrap)
{
    double h;
    double s;
    double l;
    hslComponents(r, g, b, sixth, wrap, h, s, l);
    // Adding 0.5 and truncating rounds to nearest because none of the three is negative. A hue
    // just under the wrap can round up to the wrap itself: 255, 0, 1 in degrees gives 359.76,
    // which becomes 360.
    r = static_cast<int>(h + 0.5);
    g = static_cast<int>(s + 0.5);
    b = static_cast<int>(l + 0.5);
}

// The rounded int forms round the level to float first, then to the nearest
// byte value.
int roundedChannelValue(double m1, double m2, double hue, double sixth)
{
    const float level = static_cast<float>(hslChannelLevel(m1, m2, hue, sixth));
    return static_cast<int>(level * 255.0 + 0.5);
}

// Hue in degrees 0..360 from the chroma triple of the float forms.
double hexconeHue(double r, double g, double b, double max, double chroma)
{
    double sixths = hueSixths(r, g, b, max, chroma);
    // Only the red case goes below zero, when blue exceeds green: 1, 0, 1 gives -1, which becomes
    // 5 sixths or 300 degrees.
    if (sixths < 0.0)
        sixths += 6.0;
    return 60.0 * sixths;
}

// The sixth that the hue falls in decides which channel takes top, which takes bottom and which
// takes the ramp x between them. Callers pass a top that equals bottom plus chroma.
void hexconeToRgb(float& r, float& g, float& b, double hue, double chroma, double top, double bottom)
{
    // Whole turns are removed first, so -60 becomes 300 and h is 5.
    const double h = (hue - 360.0 * std::floor(hue / 360.0)) / 60.0;
    // The factor on chroma is a triangle wave, 0 at even h and 1 at odd h. At h = 0.5 it is 0.5,
    // so x lies halfway between bottom and top.
    const double x = chroma * (1.0 - std::abs(h - 2.0 * std::floor(h / 2.0) - 1.0)) + bottom;
    double rr = 0.0;
    double gg = 0.0;
    double bb = 0.0;
    switch (static_cast<int>(std::floor(h)))
    {
    case 0:
        rr = top, gg = x, bb = bottom;
        break;
    case 1:
        rr = x, gg = top, bb = bottom;
        break;
    case 2:
        rr = bottom, gg = top, bb = x;
        break;
    case 3:
        rr = bottom, gg = x, bb = top;
        break;
    case 4:
        rr = x, gg = bottom, bb = top;
        break;
    case 5:
        rr = top, gg = bottom, bb = x;
        break;
    default:
        break;
    }
    r = static_cast<float>(rr);
    g = static_cast<float>(gg);
    b = static_cast<float>(bb);
}
} // namespace

double hueSixths(double r, double g, double b, double max, double delta)
{
    // The exact comparison works because max is one of the three values, unscaled. Ties go to red,
    // then green: 255, 255, 0 takes this case and gives 1 sixth.
    if (r == max)
        return (g - b) / delta;
    if (g == max)
        return (b - r) / delta + 2.0;
    return (r - g) / delta + 4.0;
}

void hslComponents(int r, int g, int b, double sixth, double wrap, double& h, double& s, double& l)
{
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    l = (max + min) * 0.5;
    // Greys keep hue and saturation 0, since a delta of 0 must not reach the divisions below.
    h = 0.0;
    s = 0.0;
    if (max != min)
    {
        const double delta = max - min;
        // The divisor follows the largest spread possible at this lightness. Pure red has l 127.5
        // and reaches 255 * 255 / 255 = 255; from 128 up the 511 leaves the result just short of
        // that, so 255, 100, 100 gives 155 * 255 / 156, about 253.4.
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
    // m2 is the upper level and m1 the lower, placed so that their mean is l / 255. For l 100 and
    // s 255 both terms are 0.784, so m1 is 0.
    m1 = l / 127.5 - m2;
}

double hslChannelLevel(double m1, double m2, double hue, double sixth)
{
    const double wrap = sixth * 6.0;
    // One wrap suffices for a hue within the circle that was offset by a third of it: 300 + 120
    // becomes 60.
    if (hue > wrap)
        hue -= wrap;
    else if (hue < 0.0)
        hue += wrap;
    // Around the circle the level climbs for one sixth, holds m2 for two, falls for one and rests
    // at m1 for two. Each channel reads this same curve a third of a turn apart: for hue 0 in
    // degrees, red reads at 120 and gets m2, green at 0 and blue at 240 get m1.
    if (hue < sixth)
        return m1 + (m2 - m1) * hue / sixth;
    if (hue < sixth * 3.0)
        return m2;
    if (hue < sixth * 4.0)
        return m1 + (m2 - m1) * (sixth * 4.0 - hue) / sixth;
    return m1;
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
        // A grey has a delta of 0, which hueSixths can't divide by, so its hue stays 0.
        if (s != 0.0f)
        {
            hue = static_cast<float>(hueSixths(r, g, b, max, delta) * 60.0);
            if (hue < 0.0f)
                hue += 360.0f;
            else if (hue > 360.0f)
                hue -= 360.0f;
        }
    }
    // Hues from 359.5 up round to 360, which is folded to 0 so that the result lies in 0..359.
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
        // The third int already holds the grey level.
        h = v;
        s = v;
        return;
    }
    // Single precision throughout, unlike the float form below: the palette
    // jitter and the texture generators were tuned on these roundings.
    const float sf = s / 255.0f;
    const float vf = v / 255.0f;
    // 360 would select a seventh sector and fall into the default case, so it is read as 0.
    const float hue = h == 360 ? 0.0f : static_cast<float>(h);
    const float h6 = hue / 60.0f;
    const float i = std::floor(h6);
    const float f = h6 - i;
    // p is the low level; across a sector q falls from vf to p and t rises from p to vf. Hue 30
    // with full saturation and value has f = 0.5 and t = 0.5, giving 255, 128, 0.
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
    rgbToHslRounded(r, g, b, 60.0, 360.0);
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
    // The first result overwrites h, so the hue is kept for the other two channels.
    const int hue = h;
    h = hslChannelValue(m1, m2, hue + 120);
    s = hslChannelValue(m1, m2, hue);
    l = hslChannelValue(m1, m2, hue - 120);
}

int hslChannelValue(double m1, double m2, double hue)
{
    return roundedChannelValue(m1, m2, hue, 60.0);
}

void rgbToHsl255(int& r, int& g, int& b)
{
    rgbToHslRounded(r, g, b, 42.5, 255.0);
}

int hslChannelValue255(double m1, double m2, double hue)
{
    return roundedChannelValue(m1, m2, hue, 42.5);
}

int rgbLightness(int r, int g, int b)
{
    // Halves round up here, while hlsLightness drops them: 255 and 0 give 128 here and 127 there.
    return roundHalfAway((std::max({r, g, b}) + std::min({r, g, b})) * 0.5);
}

void rgbToHlsPixel(uint8_t* pixel)
{
    double h;
    double s;
    double l;
    hslComponents(pixel[1], pixel[2], pixel[3], 42.5, 255.0, h, s, l);
    // Fractions are cut off, so a hue of 254.8 is stored as 254. Lightness goes before saturation
    // in the bytes, the reverse of the order hslComponents returns them in.
    pixel[1] = static_cast<uint8_t>(h);
    pixel[2] = static_cast<uint8_t>(l);
    pixel[3] = static_cast<uint8_t>(s);
}

void hlsToRgbPixel(uint8_t* pixel)
{
    const int h = pixel[1];
    const int l = pixel[2];
    const int s = pixel[3];
    if (s == 0)
    {
        pixel[1] = pixel[2] = pixel[3] = static_cast<uint8_t>(l);
        return;
    }
    double m1;
    double m2;
    hslMiddles(l, s, m1, m2);
    // 85 is a third of the 255-step circle. The offsets stay within -85..340, which the single
    // wrap in hslChannelLevel covers.
    pixel[1] = truncatedByte(hlsChannelValue(m1, m2, h + 85));
    pixel[2] = truncatedByte(hlsChannelValue(m1, m2, h));
    pixel[3] = truncatedByte(hlsChannelValue(m1, m2, h - 85));
}

int hlsChannelValue(double m1, double m2, double hue)
{
    return static_cast<int>(hslChannelLevel(m1, m2, hue, 42.5) * 255.0);
}

int hlsLightness(uint32_t pixel)
{
    const int r = ColourWord::red(pixel);
    const int g = ColourWord::green(pixel);
    const int b = ColourWord::blue(pixel);
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

void rgbToHsvFloat(float& h, float& s, float& v, float r, float g, float b)
{
    const double max = std::max({r, g, b});
    const double chroma = max - std::min({r, g, b});
    v = static_cast<float>(max);
    // With components in 0..1, a chroma above 0 also means max is above 0, so black never reaches
    // the division by max.
    if (chroma <= 0.0)
    {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    h = static_cast<float>(hexconeHue(r, g, b, max, chroma));
    s = static_cast<float>(chroma / max);
}

void hsvFloatToRgb(float& r, float& g, float& b, float h, float s, float v)
{
    const double chroma = double(s) * v;
    hexconeToRgb(r, g, b, h, chroma, v, v - chroma);
}

void rgbToHslFloat(float& h, float& s, float& l, float r, float g, float b)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double lightness = (max + min) / 2.0;
    const double chroma = max - min;
    l = static_cast<float>(lightness);
    if (chroma <= 0.0)
    {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    h = static_cast<float>(hexconeHue(r, g, b, max, chroma));
    // Each divisor is the largest chroma possible at that lightness. For components in 0..1
    // neither can be 0 here, as lightness 0 or 1 implies no chroma.
    s = static_cast<float>(lightness <= 0.5 ? chroma / (2.0 * lightness) : chroma / (2.0 - 2.0 * lightness));
}

void hslFloatToRgb(float& r, float& g, float& b, float h, float s, float l)
{
    // Undoes the division in rgbToHslFloat. Lightness lies midway between bottom and top, so l
    // 0.25 with s 1 gives chroma 0.5, bottom 0 and top 0.5.
    const double chroma = (l <= 0.5f ? 2.0 * l : 2.0 - 2.0 * l) * s;
    const double bottom = l - chroma / 2.0;
    hexconeToRgb(r, g, b, h, chroma, chroma + bottom, bottom);
}
