#pragma once

// The plain value types of the shared geometry code: a 2-D float point in
// image pixels (x to the right, y down), a size of two floats, and a 3-D
// vector. Held and passed by value.
struct SxPoint
{
    float x = 0.0f;
    float y = 0.0f;

    SxPoint() = default;
    SxPoint(float px, float py) : x(px), y(py) {}

    bool operator==(const SxPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SxPoint& o) const { return !(*this == o); }
};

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
