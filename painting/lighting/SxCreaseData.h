#pragma once

#include "imaging/CoherentNoise.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxPropertySet;
class SxSegment;

// The fold or groove a crease line leaves in a paper's relief: its kind, depth,
// width, side, noise frequency, seed, unevenness and bumps, plus the values
// prepareCrease derives from the line. Copied by value, every field included.
class SxCreaseData
{
public:
    enum Type
    {
        narrowRidge = 0,
        broadRidge = 1,
        step = 2,
        foldOver = 3,
        groove = 9
    };

    SxCreaseData();
    virtual ~SxCreaseData() = default;
    SxCreaseData(const SxCreaseData&) = default;
    SxCreaseData& operator=(const SxCreaseData&) = default;

    // "mCreaseType", "mDepth", "mWidth", "mWayup", "mFrequency", "mSeed",
    // "mUneven", "mBumps" as a nested property list under key.
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Every key defaults to 0; a set without the key changes nothing.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    int32_t creaseType = broadRidge;
    float depth = 0.5f;
    float width = 0.25f;
    int32_t wayUp = 0;
    float frequency = 50.0f;
    int32_t seed = 5;
    float unevenness = 0.25f;
    float bumps = 0.65f;
    CoherentNoise noise;
    // Derived by prepareCrease.
    float inverseLength = 0.0f;
    float length = 0.0f;
    float sideSign = -1.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;
};

// Length, side sign and unit normal of the line, and the crease's noise set
// to seed + 33 x its own seed, scale frequency / 50 and 7 octaves.
void prepareCrease(SxCreaseData& crease, const SxSegment& segment, int seed);

// Extends the segment to the image's edges, orients it so that the far side
// of the image lies to its right-hand side (cross product 0 or less) and
// prepares the crease; returns how far the image reaches beyond the line on
// that side, in whole pixels.
int creaseReach(SxCreaseData& crease, SxSegment& segment, int width, int height);
