#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Three small filters: a window median of the colour, a band-pass edge image
// from two blurs of a grey image, and the light and heights of a bump map.

// The median of red, green and blue over the square of side 2 round(radius)
// + 1 around each pixel (edge pixels repeated beyond the image); alpha comes
// from the source. A radius of 0 or less, or three radii wider or higher than
// the image, copies the source. Source and destination may be one image;
// otherwise images of different sizes are left alone.
void medianFilterRgbaWindow(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

// Where the narrow blur (radius) is brighter than the wide one (radius + 2),
// their difference, stretched so that the strongest is 255; elsewhere 0. A
// flat image gives 0 everywhere. The blur radii are held to 1..20. Source and
// destination may be one image; different sizes leave the destination alone.
void differenceOfGaussiansAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius);

// The light over a bump map: its direction as whole numbers scaled to 255,
// the normal's z terms for the depth, and the table that maps a sample's
// level to a height.
struct BumpMapLight
{
    int32_t lightX = 0;
    int32_t lightY = 0;
    int32_t normalZSquared = 0;
    int32_t normalZTimesLightZ = 0;
    int32_t background = 0;
    double compensation = 0.0;
    uint8_t heightTable[256] = {};
};

// Azimuth and elevation in degrees; a depth below 1 counts as 1. The height
// table is the identity.
void setupBumpLight(BumpMapLight& light, float azimuth, float elevation, float depth);

// Turns the first count samples of the row into heights, written to the row's
// first count bytes. Below three channels a sample is one grey byte, above
// that red, green and blue; either is followed by an alpha byte when the row
// has alpha, which scales the level before the table.
void bumpHeightRow(uint8_t* row, int32_t count, int32_t channels, bool hasAlpha, const uint8_t* heightTable);
