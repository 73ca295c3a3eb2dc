#pragma once

#include "imaging/SxImageRgbaBytes.h"

#include <cstdint>

// Three figures that tell how a painting of a photo reads, without a person
// looking at it.
//
// Relief outliers: the share of pixels whose grey level lies more than a
// threshold away from the mean of the window around them. Photos and calm
// paintings have almost none; a relief that embosses every stroke outline or a
// canvas lattice that swamps the picture makes many.
//
// Low-frequency colour error: painting and photo both reduced to a small grid
// by area average and compared; it grows when the painting shifts colours over
// whole areas (blotches, wrong hues, an edge that covers too much), not with
// the brushwork.

struct ReliefOutlierOptions
{
    int window = 15;    // odd side of the square window
    int threshold = 70; // grey levels
    int border = 0;     // pixels along each side left out of the count
};

// Share (0..1) of the pixels inside the border that are relief outliers.
double reliefOutlierShare(const SxImageRgbaBytes& image, const ReliefOutlierOptions& options);

// Root mean square difference (0..1, over red, green and blue) between the
// grid reductions of the painting and of the photo, both left out the border
// first. The two images must have the same size.
double lowFrequencyColourError(const SxImageRgbaBytes& painting, const SxImageRgbaBytes& photo, int border,
                               int grid = 32);

// Specks: small pale spots that a painting adds where its photo is flat (a
// dark background, a sky), which read as dust on the canvas. A speck is an
// 8-connected group of at most maxPixels pixels whose luma lies more than
// threshold levels above the mean of the window around it, in a place where
// the photo's luma deviation over the same window is below flatDeviation.
// Counted inside an inner part of the picture (marginShare of each side left
// out, so the painted edge is not looked at), per megapixel of the flat area
// there.
struct SpeckOptions
{
    int window = 15;
    double threshold = 40.0;
    double flatDeviation = 5.0;
    int maxPixels = 80;
    double marginShare = 0.06;
};

struct SpeckCount
{
    int specks = 0;
    double flatMegapixels = 0.0;
    double perMegapixel() const { return specks / (flatMegapixels > 0.0 ? flatMegapixels : 1e-9); }
};

// The two images must have the same size; otherwise nothing is counted.
SpeckCount countSpecks(const SxImageRgbaBytes& painting, const SxImageRgbaBytes& photo,
                       const SpeckOptions& options = SpeckOptions());
