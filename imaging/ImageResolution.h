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

    // The resolution of the image turned upright by a TIFF/Exif orientation:
    // the turns by a quarter (5 to 8) swap across and down.
    ImageResolution uprightFor(int orientation) const;

    // Each format holds numbers of a fixed range, whole ones but in a TIFF.
    // Where the stated numbers do not fit, the pixels' shape (x against y) is
    // kept before their size: both numbers are scaled alike until the larger
    // fits or the smaller reaches the field's least (a density is never 0).
    // Where rounding to whole numbers would lose the shape, a size per unit
    // keeps its size before its exact shape: the whole numbers within 1.5 %
    // of it nearest to its shape (72.5 x 72 as 73 x 72, not 145 x 144); where
    // none lie that near, the rounded numbers of a size that needed no
    // scaling while their shape is within 3 % (30.5 x 30 as 31 x 30, not
    // 61 x 60), else (0.4 x 0.6 as 1 x 2) the simplest ratio that keeps the
    // shape (2 x 3), scaled near the stated size; only a shape
    // beyond the field's range is clamped. An aspect ratio
    // is written as the smallest whole numbers of the same ratio (1.5 : 1 as
    // 3 : 2), or the nearest ratio the field can hold; whole numbers that fit
    // are written as the photo states them.

    // What a JFIF header states (16-bit numbers): units 0 and 1 × 1 when
    // nothing is stated; per centimetre where both numbers are whole, else
    // converted to per inch, which rounds to a whole number with less loss;
    // per centimetre again where the inches do not fit in 16 bits.
    struct Jfif
    {
        int units = 0;
        int x = 1;
        int y = 1;
    };
    Jfif toJfif() const;
    // The resolution a JFIF header written from this one states, read back:
    // what a JPEG painting says in its own header, and so in its other places.
    ImageResolution asJfifStatesIt() const;

    // What a pHYs chunk states (unit 1 metre, 0 aspect ratio; numbers of at
    // most 2^31 - 1); call only where isStated().
    struct PngPhys
    {
        uint32_t x = 0;
        uint32_t y = 0;
        int unit = 0;
    };
    PngPhys toPngPhys() const;

    // What a TIFF states, as libtiff turns it into rationals: it writes a
    // float of 2^32 or more as n/0 and one below about 3e-10 as 0/n, so the
    // numbers are kept within what it writes true. Call only where
    // isStated().
    struct Tiff
    {
        int unit = 2; // ResolutionUnit
        float x = 0.0f;
        float y = 0.0f;
    };
    Tiff toTiff() const;

    // What the XResolution, YResolution and ResolutionUnit of an Exif block
    // state: RATIONALs of 32-bit terms, the simplest that state the numbers
    // exactly where such terms can, else the nearest; numbers past what they
    // hold are scaled alike, as for a TIFF. Call only where isStated().
    struct ExifRationals
    {
        int unit = 2; // ResolutionUnit
        uint32_t xNumerator = 0, xDenominator = 1;
        uint32_t yNumerator = 0, yDenominator = 1;
    };
    ExifRationals toExif() const;

    // The image properties that carry it (see ImageCodecProperties.h):
    // "resX", "resY" and "resUnit" (1, 2 or 3 as above; absent means inches).
    // Storing a resolution that states nothing removes them.
    static ImageResolution fromProperties(const juce::NamedValueSet& properties);
    void storeIn(juce::NamedValueSet& properties) const;

    bool operator==(const ImageResolution& other) const;
};
