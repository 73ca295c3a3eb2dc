#include "algorithms/HsvHsl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// The HSV, HSL and HLS forms used to live in three modules, each with its own
// hue formula and back step. They now share one of each; these tests hold the
// shared code to the earlier formulas, written out below as they were, on every
// colour, so that no image changes by a single step.
namespace
{
namespace earlier
{
int roundHalfAway(double v)
{
    return static_cast<int>(std::lround(v));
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
    r = h;
    g = roundHalfAway(s * 255.0f);
    b = static_cast<int>(max);
}

// The 0..255 pixel form truncated its channels in double precision...
int hlsChannelValue(double m1, double m2, double hue)
{
    if (hue > 255.0)
        hue -= 255.0;
    else if (hue < 0.0)
        hue += 255.0;
    double value;
    if (hue < 42.5)
        value = m1 + (m2 - m1) * hue / 42.5;
    else if (hue < 127.5)
        value = m2;
    else if (hue < 170.0)
        value = m1 + (m2 - m1) * (170.0 - hue) / 42.5;
    else
        value = m1;
    return static_cast<int>(value * 255.0);
}

// ... the int forms rounded theirs through a float.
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

double hexconeHue(double r, double g, double b, double max, double chroma)
{
    if (r == max)
        return 60.0 * ((g - b) / chroma + (g < b ? 6.0 : 0.0));
    if (g == max)
        return 60.0 * ((b - r) / chroma + 2.0);
    return 60.0 * ((r - g) / chroma + 4.0);
}

void rgbToHsvFloat(float& h, float& s, float& v, float r, float g, float b)
{
    const double max = std::max({r, g, b});
    const double chroma = max - std::min({r, g, b});
    v = static_cast<float>(max);
    if (chroma <= 0.0)
    {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    h = static_cast<float>(hexconeHue(r, g, b, max, chroma));
    s = static_cast<float>(chroma / max);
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
    s = static_cast<float>(lightness <= 0.5 ? chroma / (2.0 * lightness) : chroma / (2.0 - 2.0 * lightness));
}
} // namespace earlier

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Calls check(r, g, b) for every 24-bit colour and stops at the first that
// fails, so a fault reports one colour rather than millions.
template <typename Check> void forEveryColour(Check check)
{
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                if (!check(r, g, b))
                {
                    ADD_FAILURE() << "first difference at colour " << r << ", " << g << ", " << b;
                    return;
                }
}
} // namespace

TEST(HsvHsl, DegreeHsvMatchesTheEarlierHueFormulaOnEveryColour)
{
    forEveryColour(
        [](int r, int g, int b)
        {
            int h1 = r, s1 = g, v1 = b;
            int h2 = r, s2 = g, v2 = b;
            rgbToHsv(h1, s1, v1);
            earlier::rgbToHsv(h2, s2, v2);
            return h1 == h2 && s1 == s2 && v1 == v2;
        });
}

TEST(HsvHsl, FloatFormsMatchTheEarlierHexconeHueOnEveryColour)
{
    forEveryColour(
        [](int r, int g, int b)
        {
            const float rf = r / 255.0f, gf = g / 255.0f, bf = b / 255.0f;
            float a[3], e[3];
            rgbToHsvFloat(a[0], a[1], a[2], rf, gf, bf);
            earlier::rgbToHsvFloat(e[0], e[1], e[2], rf, gf, bf);
            bool same = sameBits(a[0], e[0]) && sameBits(a[1], e[1]) && sameBits(a[2], e[2]);
            rgbToHslFloat(a[0], a[1], a[2], rf, gf, bf);
            earlier::rgbToHslFloat(e[0], e[1], e[2], rf, gf, bf);
            return same && sameBits(a[0], e[0]) && sameBits(a[1], e[1]) && sameBits(a[2], e[2]);
        });
}

// The back steps share one channel level and keep their own rounding: every
// (hue, lightness, saturation) byte triple through the pixel form and the
// 0..255 int form, every whole-degree hue through the degree form.
TEST(HsvHsl, BackStepsMatchTheEarlierChannelValuesEverywhere)
{
    forEveryColour(
        [](int h, int l, int s)
        {
            double m1;
            double m2;
            hslMiddles(l, s, m1, m2);
            for (int offset : {85, 0, -85})
            {
                if (hlsChannelValue(m1, m2, h + offset) != earlier::hlsChannelValue(m1, m2, h + offset))
                    return false;
                if (hslChannelValue255(m1, m2, h + offset) != earlier::channelValueScaled(m1, m2, h + offset, 42.5))
                    return false;
            }
            if (h >= 90)
                return true;
            for (int hue : {h, h + 90, h + 180, h + 270, 360})
                for (int offset : {120, 0, -120})
                    if (hslChannelValue(m1, m2, hue + offset) !=
                        earlier::channelValueScaled(m1, m2, hue + offset, 60.0))
                        return false;
            return true;
        });
}
