#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;

// The SUSAN edge detector: each pixel's response is how few of its
// neighbours share its brightness; edge points are the local maxima of the
// response across the edge direction, then thinned and drawn.

// Brightness similarity 100 × exp(−(d / t)^form) (form 6, or 2) for the
// differences d = −256..256, at index d + 256, truncated.
std::array<uint8_t, 513> makeSusanBrightnessTable(int32_t threshold, int32_t form);

// Working planes of one run: a response and a mark per pixel. Marks below 8
// are edge points (1 between pixels, 2 inside a pixel, 3 to 5 moved or added
// by thinning); 100 is none.
struct SusanPlanes
{
    SusanPlanes(int32_t w, int32_t h)
        : response(size_t(w) * size_t(h), 0), marks(size_t(w) * size_t(h), 100), width(w), height(h)
    {
    }
    int32_t& responseAt(int32_t x, int32_t y) { return response[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t& markAt(int32_t x, int32_t y) { return marks[size_t(y) * size_t(width) + size_t(x)]; }
    bool isEdge(int32_t x, int32_t y) const { return marks[size_t(y) * size_t(width) + size_t(x)] < 8; }

    std::vector<int32_t> response;
    std::vector<uint8_t> marks;
    int32_t width;
    int32_t height;
};

// The 3 × 3 detector with geometric threshold 730.
void susanEdgesSmall(const SxImageAlphaByte& image, SusanPlanes& planes, const std::array<uint8_t, 513>& table);
// The 37-pixel circular mask with the given geometric threshold.
void susanEdgesLarge(const SxImageAlphaByte& image, SusanPlanes& planes, const std::array<uint8_t, 513>& table,
                     int32_t geometricThreshold);
// Removes lone points and corner spurs, fills one-pixel gaps and moves
// diagonal steps onto the line.
void susanThin(SusanPlanes& planes);
// The image white with the edge points black.
void drawSusanEdges(SxImageAlphaByte& image, const SusanPlanes& planes);

// In place: a white image with the SUSAN edge points (threshold 20) black.
void susanEdges(SxImageAlphaByte& image);
