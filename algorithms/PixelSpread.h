#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// A scatter filter: every pixel, in scan order, is copied to a random place
// at most `amount` pixels away in each direction, roughening edges. The image
// changes while it is scanned. The draws come from sharedRandom reseeded with
// the seed, three per pixel, so a seed repeats its scatter; no other thread
// may draw from sharedRandom meanwhile.
void spreadRgbaPixels(SxImageRgbaBytes& image, float amount, int32_t seed);
void spreadAlphaPixels(SxImageAlphaByte& image, float amount, int32_t seed);
