#pragma once

#include "imaging/SxPoint.h"

#include <juce_core/juce_core.h>

#include <vector>

class SxPropertySet;

// A polyline in image pixels together with the size of the image on which it
// was recorded (0 × 0 when unknown), so that it can be mapped to another size.
struct SxPointList
{
    std::vector<SxPoint> points;
    float referenceWidth = 0.0f;
    float referenceHeight = 0.0f;

    // Maps every point from an image of oldSize to one of newSize with
    // rescalePointBetweenSizes (fit mode 1 scales each axis by its own ratio);
    // the reference size becomes newSize.
    void rescale(const SxSize& newSize, const SxSize& oldSize, int fitMode);

    // The stored form is a little-endian block written as the framework's
    // memory-block text: int32 count, a float32 pair per point, then the
    // reference width and height when either is not 0.
    void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Empties the points, then reads the block form, or the XML form ("Count"
    // and "Item=<i>ValueX"/"Item=<i>ValueY", no reference size). Text of
    // outside origin: only the pairs the block holds are read, and the XML
    // form reads at most one point per stored pair, whatever count it claims.
    void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);
};
