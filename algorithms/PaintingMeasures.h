#pragma once

#include "imaging/SxImageRgbaBytes.h"

#include <cstdint>

// Two figures that tell how a painting of a photo reads, without a person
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
