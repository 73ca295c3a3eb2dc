#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// A photo's resolution as its file states it, so that a painting states the
// same: pixels per inch or per centimetre (scanners and programs set to
// metric units write centimetres), or, with no unit, only how wide a pixel is
// against its height. A photo that states none gives a painting that states
// none: a made-up 72 would print at a size nobody chose.
struct ImageResolution
{
    // The codes TIFF and Exif give the units (ResolutionUnit).
    enum class Unit
    {
        none = 1,
        inch = 2,
        centimetre = 3
    };

    Unit unit = Unit::inch;
    double x = 0.0; // pixels per unit across; 0 where nothing is stated
    double y = 0.0; // pixels per unit down

    // Both numbers positive and finite, and without a unit pixels that are
    // not square: square ones are what every format assumes, so a 1 × 1
    // aspect ratio says nothing.
    bool isStated() const;
    // Stated with a unit: a size the image prints at.
    bool hasUnit() const { return isStated() && unit != Unit::none; }
    // Pixels per inch; 0 without a unit.
    double dotsPerInchX() const;
    double dotsPerInchY() const;

    // TIFF tags and Exif entries (unit 1, 2 or 3, as ResolutionUnit states it;
    // a photo without the tag means inches). Another unit states nothing.
    static ImageResolution fromTiffUnit(int unit, double x, double y);
    // A JFIF header: units 0 (aspect ratio), 1 (per inch), 2 (per cm).
    static ImageResolution fromJfif(int units, int x, int y);
    // A PNG pHYs chunk: unit 1 pixels per metre, 0 aspect ratio. Metres are
    // read as the whole number of pixels per inch that most writers mean by
    // them, where rounding that number gives these metres; otherwise as per
    // centimetre, which states them exactly.
    static ImageResolution fromPngPhys(uint32_t x, uint32_t y, int unit);

    // What a JFIF header states: units 0 and 1 × 1 when nothing is stated; per
    // centimetre only where both numbers are whole, else converted to per
    // inch, which rounds to a whole number with less loss.
    struct Jfif
    {
        int units = 0;
        int x = 1;
        int y = 1;
    };
    Jfif toJfif() const;

    // What a pHYs chunk states (unit 1 metre, 0 aspect ratio); call only
    // where isStated().
    struct PngPhys
    {
        uint32_t x = 0;
        uint32_t y = 0;
        int unit = 0;
    };
    PngPhys toPngPhys() const;

    // The image properties that carry it (see ImageCodecProperties.h):
    // "resX", "resY" and "resUnit" (1, 2 or 3 as above; absent means inches).
    // Storing a resolution that states nothing removes them.
    static ImageResolution fromProperties(const juce::NamedValueSet& properties);
    void storeIn(juce::NamedValueSet& properties) const;

    bool operator==(const ImageResolution& other) const;
};
