#pragma once

#include <juce_graphics/juce_graphics.h>

// The plain value types of the shared geometry code, held and passed by
// value. A point is the framework's float point (the colour image's drawing
// takes the same type), in image pixels, x to the right and y down.
using SxPoint = juce::Point<float>;

struct SxSize
{
    float width = 0.0f;
    float height = 0.0f;

    SxSize() = default;
    SxSize(float w, float h) : width(w), height(h) {}
};

struct SxVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
