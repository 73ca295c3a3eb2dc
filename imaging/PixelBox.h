#pragma once

namespace juce
{
template <typename ValueType> class Point;
} // namespace juce
class SxSegment;

// A rectangle of four floats with inclusive edges that limits an image
// operation. The marker (50000, 50000, -50000, -50000) and the all-zero box
// are both empty; an empty or absent box means "the whole image".
struct PixelBox
{
    float left = 50000.0f;
    float top = 50000.0f;
    float right = -50000.0f;
    float bottom = -50000.0f;

    PixelBox() = default;
    PixelBox(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    bool isEmpty() const;

    // Clamps this box into other. An empty box becomes other and the result is
    // true; otherwise the edges are clamped (a box wholly outside collapses onto
    // the nearest edge rather than becoming empty) and the result is false.
    bool clipTo(const PixelBox& other);

    bool contains(float x, float y) const;

    // Whether the segment crosses a side of the box (top, right, bottom, left
    // in that order); the first crossing found is written out.
    bool intersectsSegment(const SxSegment& segment, juce::Point<float>& crossing) const;

    // The point of the box's edges nearest the point (taken clamped into the
    // box); ties prefer top, bottom, left, right in that order.
    juce::Point<float> nearestEdgePoint(juce::Point<float> p) const;

    // Grows the box to contain the point; the empty marker becomes the
    // one-point box.
    void includePoint(juce::Point<float> p);

    // Replaces this box by the smallest box of its own aspect ratio that covers
    // other, centred on other.
    void fitAspectAround(const PixelBox& other);

    // Grows the box to cover other. Exactly the empty marker takes other whole;
    // any other box (the all-zero one too) is united edge by edge, so uniting
    // with the marker changes nothing.
    void unite(const PixelBox& other);

    bool operator==(const PixelBox& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const PixelBox& o) const { return !(*this == o); }
};

extern const PixelBox emptyPixelBox;

// Scales rect to the largest size of its own aspect ratio that fits the size of
// bounds and centres it in a box of that size at the origin (bounds' own left
// and top are not added). Sizes are right - left and bottom - top truncated to
// integers, with integer arithmetic throughout; a rect of zero width or height
// is left unchanged.
void fitAspectRectCentred(PixelBox& rect, const PixelBox& bounds);
