#include "imaging/CieLabToSrgb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// The Lab colours of a known white, grey and primary come out as sRGB
// shows them, against the white they are stated with; a white no real
// colour has is taken as D50, and lightness beyond 0 to 100 is clipped.
TEST(CieLabToSrgb, ColoursAreShownAgainstTheirWhite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float whiteX, whiteY;
        float lightness, a, b;
        int red, green, blue;
    };
    const Case cases[] = {
        {"D50 white", CieLabToSrgb::d50X, CieLabToSrgb::d50Y, 100.0f, 0.0f, 0.0f, 255, 255, 255},
        {"D50 grey", CieLabToSrgb::d50X, CieLabToSrgb::d50Y, 53.59f, 0.0f, 0.0f, 128, 128, 128},
        {"D50 red", CieLabToSrgb::d50X, CieLabToSrgb::d50Y, 54.29f, 80.80f, 69.89f, 255, 0, 0},
        {"D50 blue", CieLabToSrgb::d50X, CieLabToSrgb::d50Y, 29.57f, 68.29f, -112.03f, 0, 0, 255},
        {"D65 white", 0.3127f, 0.3290f, 100.0f, 0.0f, 0.0f, 255, 255, 255},
        {"D65 green", 0.3127f, 0.3290f, 87.73f, -86.18f, 83.18f, 0, 255, 0},
        {"illuminant A grey", 0.4476f, 0.4074f, 53.59f, 0.0f, 0.0f, 128, 128, 128},
        {"no white: D50", 0.0f, 0.0f, 53.59f, 0.0f, 0.0f, 128, 128, 128},
        {"white beyond the spectrum: D50", 0.7f, 0.5f, 100.0f, 0.0f, 0.0f, 255, 255, 255},
        {"white not a number: D50", nan, nan, 100.0f, 0.0f, 0.0f, 255, 255, 255},
        {"lighter than white", CieLabToSrgb::d50X, CieLabToSrgb::d50Y, 180.0f, 0.0f, 0.0f, 255, 255, 255},
        {"darker than black", CieLabToSrgb::d50X, CieLabToSrgb::d50Y, -20.0f, 0.0f, 0.0f, 0, 0, 0},
        {"beyond sRGB", CieLabToSrgb::d50X, CieLabToSrgb::d50Y, 50.0f, 127.0f, 0.0f, 255, 0, 126},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CieLabToSrgb convert(c.whiteX, c.whiteY);
        uint8_t rgb[3] = {};
        convert.toSrgb(c.lightness, c.a, c.b, rgb);
        EXPECT_LE(std::abs(rgb[0] - c.red), 1) << int(rgb[0]);
        EXPECT_LE(std::abs(rgb[1] - c.green), 1) << int(rgb[1]);
        EXPECT_LE(std::abs(rgb[2] - c.blue), 1) << int(rgb[2]);
    }
}
