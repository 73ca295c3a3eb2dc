/*
 * Clips, unites and tests float boxes, and fits one box's aspect ratio around or inside another.
 * The empty marker has its edges inverted, so a minimum or maximum against it yields to ordinary
 * coordinates. Sizes are counted in two ways: fitting around takes edges as inclusive and adds 1,
 * fitting inside takes plain differences.
 */
#include "imaging/PixelBox.h"

#include <algorithm>
#include <cstdint>

const PixelBox emptyPixelBox{50000.0f, 50000.0f, -50000.0f, -50000.0f};

bool PixelBox::isEmpty() const
{
    return *this == emptyPixelBox || (left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f);
}

bool PixelBox::clipTo(const PixelBox& other)
{
    if (isEmpty())
    {
        *this = other;
        return true;
    }
    // Both edges are held within other's range: 10..20 clipped to 0..5 gives 5..5.
    left = std::min(std::max(left, other.left), other.right);
    right = std::max(std::min(right, other.right), other.left);
    top = std::min(std::max(top, other.top), other.bottom);
    bottom = std::max(std::min(bottom, other.bottom), other.top);
    return false;
}

bool PixelBox::contains(float x, float y) const
{
    // Needed for the all-zero box, which would otherwise contain the point (0, 0).
    if (isEmpty())
        return false;
    return left <= x && x <= right && top <= y && y <= bottom;
}

void PixelBox::fitAspectAround(const PixelBox& other)
{
    const double w0 = static_cast<int>(right - left + 1.0f);
    const double h0 = static_cast<int>(bottom - top + 1.0f);
    if (w0 == 0.0 || h0 == 0.0)
        return;
    const double ow = static_cast<int>(other.right - other.left + 1.0f);
    const double oh = static_cast<int>(other.bottom - other.top + 1.0f);
    const double aspect = w0 / h0;
    double h = ow / aspect;
    double w;
    if (oh > h)
    {
        h = oh;
        w = aspect * oh;
    }
    else
    {
        w = ow;
    }
    // Half the excess goes on each side. A 4 by 2 box around 0..9 by 0..9 becomes 20 by 10, with
    // left -5 and right 14; the - 1 below restores inclusive edges.
    const double newTop = other.top - (h - oh) / 2.0;
    const double newLeft = other.left - (w - ow) / 2.0;
    left = static_cast<float>(newLeft);
    top = static_cast<float>(newTop);
    right = static_cast<float>(newLeft + w - 1.0);
    bottom = static_cast<float>(newTop + h - 1.0);
}

void fitAspectRectCentred(PixelBox& rect, const PixelBox& bounds)
{
    // 64-bit products: the sizes are image sizes, but their products need not
    // fit 32 bits.
    const int64_t w = int64_t(rect.right - rect.left);
    const int64_t h = int64_t(rect.bottom - rect.top);
    if (w == 0 || h == 0)
        return;
    const int64_t bw = int64_t(bounds.right - bounds.left);
    const int64_t bh = int64_t(bounds.bottom - bounds.top);
    // Full width is tried first, multiplying before dividing to limit truncation: 400 by 200 in
    // 100 by 100 gives 100 by 50, with top at 25.
    int64_t fittedH = h * bw / w;
    int64_t fittedW = bw;
    if (bh < fittedH)
    {
        fittedH = bh;
        fittedW = bh * w / h;
    }
    const int64_t left = (bw - fittedW) / 2;
    const int64_t top = (bh - fittedH) / 2;
    rect.left = float(left);
    rect.top = float(top);
    rect.right = float(left + fittedW);
    rect.bottom = float(top + fittedH);
}

void PixelBox::unite(const PixelBox& other)
{
    // Compares with the marker rather than calling isEmpty, so the all-zero box keeps its origin:
    // united with 10..20 it spans 0..20.
    if (*this == emptyPixelBox)
    {
        *this = other;
        return;
    }
    left = std::min(other.left, left);
    top = std::min(other.top, top);
    right = std::max(other.right, right);
    bottom = std::max(other.bottom, bottom);
}
