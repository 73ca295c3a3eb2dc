#pragma once

class SxImageRgbaBytes;

// Whole-image conversions between colour and the Lab of the colour filters,
// in place, tile by tile (4000 pixels, 2000 on one processor, never more
// than the GPU takes; no overlap, each pixel converts alone). False, logged,
// when a GPU step failed, with the image unchanged.
bool gpuRgbToLabTiled(SxImageRgbaBytes& image);
bool gpuLabToRgbTiled(SxImageRgbaBytes& image);
