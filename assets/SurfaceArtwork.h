#pragma once

#include "assets/ArtworkCore.h"

#include <juce_core/juce_core.h>

#include <memory>

// Generated surfaces: canvas weaves (grey height maps that tile), the paper
// and watercolour textures of the texture drivers, and the colour finishing
// textures that are laid over a painting with an overlay blend (mid grey is
// neutral, lighter lightens, darker darkens).

struct WeaveSettings
{
    int size = 1024;     // the texture is size x size and tiles
    int threads = 40;    // threads across the tile, each direction
    float gap = 0.18f;   // part of a thread pitch left open between threads
    float slubs = 0.0f;  // thick and thin runs along a thread (linen)
    float wander = 0.6f; // how far threads wander sideways, in texels per pitch
    float fuzz = 0.12f;  // fibre fuzz on the threads
    uint32_t seed = 1;
};

// Height of a plain weave: thread crests bright, the holes between threads
// dark; most of the surface below mid grey.
Plane makeCanvasWeave(const WeaveSettings& settings);

// Tileable paper tooth with a few fibres.
Plane makePaperGrain(int size, float fibres, float tooth, uint32_t seed);
// Tileable newsprint: soft grey with dense short fibres.
Plane makeNewsprint(int size, uint32_t seed);
// Tileable paper fibres: a light, uneven pulp with long and short fibres
// lying every way, brighter than the pulp.
Plane makePaperFibres(int size, uint32_t seed);
// Tileable watercolour pigment noise: soft pools with granulation.
Plane makeWatercolourNoise(int size, uint32_t seed);

// Tileable gouache paint relief: overlapping short, thick brush dabs with
// ridged rims and bristle furrows. Variants 1 to 4 differ in dab size and
// direction.
Plane makeGouacheRelief(int size, int variant, uint32_t seed);
// Tileable paper relief: 1 hot-pressed, 2 cold-pressed, 3 rough watercolour
// paper, 4 laid paper.
Plane makeRealismRelief(int size, int variant, uint32_t seed);

struct RgbPlanes
{
    Plane r, g, b;
};

// The shared ingredients of the finishing textures, made once.
class FinishBank
{
public:
    explicit FinishBank(int size);
    ~FinishBank();

    int size() const { return finishSize; }
    // The number of distinct finishes; they are numbered from 1.
    static int finishCount();
    // The finish with the given number (1..finishCount) at the bank's size.
    RgbPlanes makeFinish(int number) const;
    // A short description of what the finish is made of.
    static juce::String describeFinish(int number);

private:
    struct Bank;
    int finishSize;
    std::unique_ptr<Bank> bank;
};
