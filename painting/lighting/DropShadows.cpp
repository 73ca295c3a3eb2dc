/*
 * Lays soft shadows on an image along one shared route: coverage is copied into a working shape,
 * blurred there, and turned pixel by pixel into a shadow colour for blending. The caller's mask is
 * therefore never altered, and blurring is finished before the first image pixel is written. Boxes
 * have inclusive edges, so a side holds right - left + 1 pixels. Positions that fall outside the
 * image or the shape are skipped.
 */
#include "painting/lighting/DropShadows.h"

#include "algorithms/BoxBlurs.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>

namespace
{
void soften(SxImageAlphaByte& shape, float blur)
{
    // Two passes by way of scratch leave the result in the caller's shape; a blur of 8 runs as two
    // passes of 4.
    SxImageAlphaByte scratch(shape.width, shape.height);
    boxBlurAlpha(shape, scratch, blur * 0.5f);
    boxBlurAlpha(scratch, shape, blur * 0.5f);
}

uint32_t shadowWord(SxArgbColor colour, uint8_t coverage)
{
    SxArgbColor c = colour;
    // Coverage 128 with alpha 200 gives 25600 / 255, rounded to 100.
    c.alpha = uint8_t(divideBy255Rounded(uint32_t(coverage) * colour.alpha));
    return c.toWord();
}

PixelBox grownAndMoved(PixelBox box, float blur, int ox, int oy)
{
    if (!box.isEmpty())
    {
        // A blur of 8 adds 10 pixels on each side, room for the softened edge to fade out. An
        // empty box is not grown but is still moved.
        const float g = blur * 1.25f;
        box = PixelBox(box.left - g, box.top - g, box.right + g, box.bottom + g);
    }
    return PixelBox(box.left + float(ox), box.top + float(oy), box.right + float(ox), box.bottom + float(oy));
}

// The box ∩ the image's rectangle, as whole pixels; false when they miss.
bool clipWhole(const PixelBox& box, int width, int height, int& l, int& t, int& r, int& b)
{
    l = std::max(int(box.left), 0);
    t = std::max(int(box.top), 0);
    r = std::min(int(box.right), width - 1);
    b = std::min(int(box.bottom), height - 1);
    return l <= r && t <= b;
}
} // namespace

void dropShadowFromMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, SxArgbColor colour, float blur,
                        float offsetX, float offsetY, const PixelBox* box)
{
    PixelBox region = box != nullptr ? *box : PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1));
    if (region.left > region.right || region.top > region.bottom)
        return;
    const int ox = int(offsetX), oy = int(offsetY);
    // The shape is read where it is and written at the offset (reading the
    // moved region would cut off the shape's far side for long offsets).
    region = grownAndMoved(region, blur, 0, 0);
    int l, t, r, b;
    if (!clipWhole(region, mask.width, mask.height, l, t, r, b))
        return;
    // Shape pixel (0, 0) stands for mask pixel (l, t), which is why the loop reads at x - l and y
    // - t. With l = 10 and r = 50 the buffer is 41 wide.
    SxImageAlphaByte shape(r - l + 1, b - t + 1);
    blitFrom(shape, mask, PixelBox(float(l), float(t), float(r), float(b)), juce::Point<float>(0.0f, 0.0f));
    soften(shape, blur);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
        {
            const int tx = x + ox, ty = y + oy;
            if (!image.isInside(tx, ty))
                continue;
            blendColourOver(image.getRow(ty) + size_t(tx) * 4, shadowWord(colour, shape.getRow(y - t)[x - l]));
        }
}

void dropShadowBehind(SxImageRgbaBytes& image, SxArgbColor colour, float blur, float offsetX, float offsetY)
{
    if (image.width <= 0 || image.height <= 0)
        return;
    const int ox = int(offsetX), oy = int(offsetY);
    const PixelBox region =
        grownAndMoved(PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1)), blur, ox, oy);
    int l, t, r, b;
    if (!clipWhole(region, image.width, image.height, l, t, r, b))
        return;
    SxImageAlphaByte shape(image.width, image.height);
    // Taking the alpha before the loop keeps the shadow independent of the image pixels that the
    // loop overwrites.
    shape.copyAlphaFrom(image);
    soften(shape, blur);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
        {
            const int tx = x + ox, ty = y + oy;
            if (!image.isInside(tx, ty))
                continue;
            uint8_t* pixel = image.getRow(ty) + size_t(tx) * 4;
            // The shadow is stored as the backdrop and the image pixel blended over it, so opaque
            // pixels hide their shadow.
            uint8_t back[4];
            ColourWord::store(back, shadowWord(colour, shape.getRow(y)[x]));
            blendColourOver(back, ColourWord::load(pixel));
            std::copy(back, back + 4, pixel);
        }
}

void dropShadowAtPoint(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, SxArgbColor colour, float blur,
                       float offsetX, float offsetY, SxPoint point)
{
    SxImageAlphaByte shape(mask);
    soften(shape, blur);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            // The offset's fraction counts here because the cast follows the sum: x = 10, point 5
            // and offset 2.5 read mask column 12.
            const int mx = int(float(x) + point.x - offsetX), my = int(float(y) + point.y - offsetY);
            if (!shape.isInside(mx, my))
                continue;
            blendColourOver(image.getRow(y) + size_t(x) * 4, shadowWord(colour, shape.getRow(my)[mx]));
        }
}
