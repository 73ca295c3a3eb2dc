#pragma once

#include <cstdint>

// Three 256 × 256 byte tables that let the smudge blends composite without a
// division per pixel, addressed [row][column]. Built once per process (under
// a once-only guard) by buildCompositingTables or the first blend.
struct CompositingTables
{
    uint8_t multiply[256][256];  // [i][j] = round(i × j / 255)
    uint8_t divide[256][256];    // [i][j] = round(i / j × 255) clamped; column 0 holds 0
    uint8_t alphaOver[256][256]; // [i][j] = alpha of alpha j laid over alpha i
};

// Builds the tables when they do not exist yet and returns them.
const CompositingTables& buildCompositingTables();

// Table blends of one pixel (bytes alpha, red, green, blue) into another.
// pickUpColour takes a weight of 0..255, depositColour one of 0..65025
// (larger weights count as the largest). The source's alpha times the weight
// gives the laid-on alpha a; a = 255 copies the source, a source alpha or
// weight of 0 (or a product too small for a) leaves the destination alone.
void pickUpColour(uint8_t* destination, const uint8_t* source, int weight);
void depositColour(uint8_t* destination, const uint8_t* source, int weight);
