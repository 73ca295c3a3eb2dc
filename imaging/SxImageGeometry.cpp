// Quarter-turn rotations, mirroring, two small analyses and the drawing
// primitives of the colour image.

#include "imaging/SxImageGeometry.h"
#include "imaging/ImageByteScans.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
inline int32_t trunc32(float v)
{
    return static_cast<int32_t>(v);
}

inline void copyPixel(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 4);
}

// Sets a pixel when it lies inside: circles are drawn around positions that
// users drag, so they may reach past the edges.
inline void plotIfInside(SxImageRgbaBytes& image, int32_t x, int32_t y, uint32_t colour)
{
    if (image.isInside(x, y))
        image.setPixel(colour, x, y);
}

// A new image (the same size when sameSides, else width and height swapped)
// with each pixel (x, y) of the image copied to target(result, x, y).
template <typename Target> SxImageRgbaBytes* turnedCopy(const SxImageRgbaBytes& image, bool sameSides, Target target)
{
    auto* result =
        sameSides ? new SxImageRgbaBytes(image.width, image.height) : new SxImageRgbaBytes(image.height, image.width);
    if (result->pixels == nullptr)
        return result; // no memory for the copy: the caller sees an image without pixels
    for (int32_t y = 0; y < image.height; ++y)
    {
        const uint8_t* in = image.getRow(y);
        for (int32_t x = 0; x < image.width; ++x, in += 4)
            copyPixel(target(*result, x, y), in);
    }
    return result;
}

// The midpoint circle walk: visit(a, b) for each step of one octant, a counting
// up from 1 and b down from the radius; the caller mirrors it into the others.
template <typename Visit> void forEachCircleStep(float radius, Visit visit)
{
    int32_t err = trunc32(1.0f - radius);
    int32_t step = trunc32(-2.0f * radius);
    int32_t y = trunc32(radius);
    for (int32_t i = 0; i < y; ++i)
    {
        if (err >= 0)
        {
            --y;
            err += step + 2;
            step += 2;
        }
        err += 2 * i + 3;
        visit(float(i + 1), float(y));
    }
}
} // namespace

namespace
{
// A copy of the stored picture as an Exif or TIFF orientation code (1 to 8)
// says it is shown. The code names the sides of the picture on which the
// stored first row and first column lie; where stored pixel (x, y) lands, for
// a stored picture of w x h pixels:
SxImageRgbaBytes* orientedCopy(const SxImageRgbaBytes& img, int orientation)
{
    const int32_t w = img.width, h = img.height;
    auto at = [](SxImageRgbaBytes& r, int32_t x, int32_t y) { return r.getRow(y) + size_t(x) * 4; };
    switch (orientation)
    {
    case 2: // mirrored left to right
        return turnedCopy(img, true, [&](SxImageRgbaBytes& r, int32_t x, int32_t y) { return at(r, w - 1 - x, y); });
    case 3: // half a turn
        return turnedCopy(img, true,
                          [&](SxImageRgbaBytes& r, int32_t x, int32_t y) { return at(r, w - 1 - x, h - 1 - y); });
    case 4: // mirrored top to bottom
        return turnedCopy(img, true, [&](SxImageRgbaBytes& r, int32_t x, int32_t y) { return at(r, x, h - 1 - y); });
    case 5: // rows become columns: mirrored about the main diagonal
        return turnedCopy(img, false, [&](SxImageRgbaBytes& r, int32_t x, int32_t y) { return at(r, y, x); });
    case 6: // a quarter turn clockwise
        return turnedCopy(img, false, [&](SxImageRgbaBytes& r, int32_t x, int32_t y) { return at(r, h - 1 - y, x); });
    case 7: // mirrored about the other diagonal
        return turnedCopy(img, false,
                          [&](SxImageRgbaBytes& r, int32_t x, int32_t y) { return at(r, h - 1 - y, w - 1 - x); });
    case 8: // a quarter turn counter-clockwise
        return turnedCopy(img, false, [&](SxImageRgbaBytes& r, int32_t x, int32_t y) { return at(r, y, w - 1 - x); });
    default:
        return turnedCopy(img, true, at);
    }
}
} // namespace

SxRef<SxImageRgbaBytes> rotated90(const SxImageRgbaBytes& img)
{
    return SxRef<SxImageRgbaBytes>::adopt(orientedCopy(img, 6));
}

SxRef<SxImageRgbaBytes> rotated270(const SxImageRgbaBytes& img)
{
    return SxRef<SxImageRgbaBytes>::adopt(orientedCopy(img, 8));
}

SxRef<SxImageRgbaBytes> rotated180(const SxImageRgbaBytes& img)
{
    return SxRef<SxImageRgbaBytes>::adopt(orientedCopy(img, 3));
}

SxRef<SxImageRgbaBytes> orientedUpright(const SxRef<SxImageRgbaBytes>& stored, int orientation)
{
    if (!stored || orientation < 2 || orientation > 8)
        return stored;
    return SxRef<SxImageRgbaBytes>::adopt(orientedCopy(*stored, orientation));
}

void flipInPlace(SxImageRgbaBytes& img, bool horizontal)
{
    if (img.pixels == nullptr)
        return;
    if (horizontal)
    {
        for (int32_t y = 0; y < img.height; ++y)
        {
            uint8_t* row = img.getRow(y);
            for (int32_t j = 0; j < img.width / 2; ++j)
                std::swap_ranges(row + size_t(j) * 4, row + size_t(j) * 4 + 4, row + size_t(img.width - 1 - j) * 4);
        }
        return;
    }
    for (int32_t i = 0; i < img.height / 2; ++i)
        std::swap_ranges(img.getRow(i), img.getRow(i) + img.getRowBytes(), img.getRow(img.height - 1 - i));
}

PixelBox getBoundsAbove(const SxImageRgbaBytes& img, uint8_t threshold)
{
    return boundsOfFirstByteAbove<4>(img, threshold);
}

double getPixelDirection(const SxImageRgbaBytes& img, float x, float y)
{
    const uint32_t word = img.getPixel(trunc32(x), trunc32(y));
    const double u = double(ColourWord::red(word)) - double(ColourWord::blue(word));
    const double v = double(ColourWord::green(word)) - double(ColourWord::alpha(word));
    const double n = std::sqrt(u * u + v * v);
    return std::atan2(v / n, u / n);
}

void drawLine(SxImageRgbaBytes& img, juce::Point<float> from, juce::Point<float> to, uint32_t colour)
{
    const int32_t x0 = trunc32(from.x), y0 = trunc32(from.y);
    const int32_t x1 = trunc32(to.x), y1 = trunc32(to.y);
    if (x0 == x1 && y0 == y1)
    {
        if (from.x >= 0.0f && from.y >= 0.0f && from.x < float(img.width) && from.y < float(img.height))
            img.setPixel(colour, x0, y0);
        return;
    }
    const int32_t firstCol = std::max(std::min(x0, x1), 0);
    const int32_t lastCol = std::min(std::max(x0, x1), img.width - 1);
    const int32_t firstRow = std::max(std::min(y0, y1), 0);
    const int32_t lastRow = std::min(std::max(y0, y1), img.height - 1);
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    if (std::llabs(dx) < std::llabs(dy))
    {
        for (int32_t y = firstRow; y <= lastRow; ++y)
        {
            const int64_t x = x0 + (int64_t(y) - y0) * dx / dy;
            if (x >= firstCol && x <= lastCol)
                img.setPixel(colour, int32_t(x), y);
        }
        return;
    }
    for (int32_t x = firstCol; x <= lastCol; ++x)
    {
        const int64_t y = y0 + (int64_t(x) - x0) * dy / dx;
        if (y >= firstRow && y <= lastRow)
            img.setPixel(colour, x, int32_t(y));
    }
}

void drawCircle(SxImageRgbaBytes& img, juce::Point<float> centre, float radius, uint32_t colour)
{
    const float cx = centre.x, cy = centre.y;
    plotIfInside(img, trunc32(cx), trunc32(cy + radius), colour);
    plotIfInside(img, trunc32(cx), trunc32(cy - radius), colour);
    plotIfInside(img, trunc32(cx + radius), trunc32(cy), colour);
    plotIfInside(img, trunc32(cx - radius), trunc32(cy), colour);
    forEachCircleStep(radius,
                      [&](float a, float b)
                      {
                          plotIfInside(img, trunc32(cx + a), trunc32(cy + b), colour);
                          plotIfInside(img, trunc32(cx - a), trunc32(cy + b), colour);
                          plotIfInside(img, trunc32(cx + a), trunc32(cy - b), colour);
                          plotIfInside(img, trunc32(cx - a), trunc32(cy - b), colour);
                          plotIfInside(img, trunc32(cx + b), trunc32(cy + a), colour);
                          plotIfInside(img, trunc32(cx - b), trunc32(cy + a), colour);
                          plotIfInside(img, trunc32(cx + b), trunc32(cy - a), colour);
                          plotIfInside(img, trunc32(cx - b), trunc32(cy - a), colour);
                      });
}

void fillCircle(SxImageRgbaBytes& img, juce::Point<float> centre, float radius, uint32_t colour)
{
    const float cx = centre.x, cy = centre.y;
    using P = juce::Point<float>;
    drawLine(img, P(cx, cy - radius), P(cx, cy + radius), colour);
    drawLine(img, P(cx - radius, cy), P(cx + radius, cy), colour);
    forEachCircleStep(radius,
                      [&](float a, float b)
                      {
                          drawLine(img, P(cx - a, cy + b), P(cx + a, cy + b), colour);
                          drawLine(img, P(cx - a, cy - b), P(cx + a, cy - b), colour);
                          drawLine(img, P(cx - b, cy + a), P(cx + b, cy + a), colour);
                          drawLine(img, P(cx - b, cy - a), P(cx + b, cy - a), colour);
                      });
}

void drawRectangle(SxImageRgbaBytes& img, const PixelBox& box, uint32_t fillColour, uint32_t outlineColour,
                   float cornerSize, float lineThickness)
{
    if (img.width <= 0 || img.height <= 0 || img.pixels == nullptr)
        return;
    auto toColour = [](uint32_t w)
    { return juce::Colour(ColourWord::red(w), ColourWord::green(w), ColourWord::blue(w), ColourWord::alpha(w)); };
    juce::Image canvas = toJuceImage(img);
    {
        juce::Graphics g(canvas);
        g.setOpacity(1.0f);
        const float w = std::trunc(box.right - box.left + 1.0f);
        const float h = std::trunc(box.bottom - box.top + 1.0f);
        const float t = lineThickness;
        if (cornerSize > 0.0f)
        {
            const juce::Rectangle<float> r(box.left + t / 2.0f, box.top + t / 2.0f, w - t, h - t);
            g.setColour(toColour(fillColour));
            g.fillRoundedRectangle(r, cornerSize);
            g.setColour(toColour(outlineColour));
            g.drawRoundedRectangle(r, cornerSize, t);
        }
        else
        {
            const juce::Rectangle<float> r(box.left, box.top, w, h);
            g.setColour(toColour(fillColour));
            g.fillRect(r);
            g.setColour(toColour(outlineColour));
            g.drawRect(r, t);
        }
    }
    copyFromJuceImage(img, canvas, emptyPixelBox);
}
