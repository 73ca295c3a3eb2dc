/*
 * Turns a photo into pencil strokes or into grey tone and line images. The drawing functions first
 * build a complete stroke list from the photo, then hand a copy of it to the shared brush painter,
 * so painting does not feed back into stroke making. Line strokes are worked out on a resampled
 * copy and scaled back. The sketch functions all go through sketchFromGrey, which works in a
 * buffer of its own and writes its destination last. preparePencilDrawing also works on a
 * resampled copy, and overwrites the photo only once the line mask is finished.
 */
#include "painting/strokes/PencilDrawing.h"

#include "algorithms/BoxBlurs.h"
#include "algorithms/MaskGrowing.h"
#include "algorithms/OilPaint.h"
#include "algorithms/PixelSpread.h"
#include "generators/EdgeDetection.h"
#include "imaging/BrightnessContrastAlpha.h"
#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "painting/brushes/SxPencilBrush.h"
#include "painting/strokes/HatchStrokes.h"
#include "painting/strokes/PatternStrokes.h"
#include "painting/strokes/StrokePainters.h"
#include "painting/strokes/SxStroke.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
bool isEmpty(const SxImageRgbaBytes& image)
{
    return image.width <= 0 || image.height <= 0 || image.pixels == nullptr;
}

PixelBox wholeOf(int32_t width, int32_t height)
{
    return PixelBox(0.0f, 0.0f, float(width), float(height));
}

void paintWithPencil(SxImageRgbaBytes& destination, const std::vector<SxStroke>& strokes, SxPencilBrush& brush,
                     float textureStrength, const SxImageAlphaByte* texture, float textureScale)
{
    // The painter shuffles, resamples and finally clears the list it is given, so it gets a copy
    // and the caller's strokes stay as they were.
    std::vector<SxStroke> consumed(strokes);
    paintStrokesWithBrush(destination, consumed, brush, textureStrength, texture, textureScale, true);
}

void drawHatching(const SxImageRgbaBytes& photo, SxImageRgbaBytes& destination, bool withPattern, int count, int seed,
                  float size, float variation, float diameter, float angleOffset, float textureStrength,
                  const SxImageAlphaByte* texture, float textureScale)
{
    if (isEmpty(photo))
        return;
    // Painting into the photo itself must not change what the strokes are made from.
    std::unique_ptr<SxImageRgbaBytes> copy;
    if (&photo == &destination)
        copy = std::make_unique<SxImageRgbaBytes>(photo);
    const SxImageRgbaBytes& source = copy ? *copy : photo;

    // The fraction of the diameter is cut off here, 7.8 becoming 7. With the pattern, the first
    // placement sets the brush to the full 7.8 before the hatching uses it.
    SxPencilBrush brush(float(int(diameter)), 1.0f, 1.0f);
    brush.buildTip();
    std::vector<SxStroke> strokes;
    // This must run before the hatching because it clears the list. Its seed is fixed at 0, so the
    // seed parameter changes the hatching only. With no mask and maskOpacity off each stroke has
    // opacity 1, and the white is unused because colours come from the photo.
    if (withPattern)
        generatePatternStrokes(source, nullptr, 0, count, 0, size, variation, diameter, angleOffset, brush, strokes,
                               360.0f, false, true, SxArgbColor{255, 255, 255, 255});
    generateHatchStrokes(source, strokes, count, seed, 10.0f, brush);
    paintWithPencil(destination, strokes, brush, textureStrength, texture, textureScale);
}
} // namespace

void drawPencilSketch(const SxImageRgbaBytes& photo, SxImageRgbaBytes& destination, int count, int seed, float size,
                      float variation, float diameter, float angleOffset, float textureStrength,
                      const SxImageAlphaByte* texture, float textureScale)
{
    drawHatching(photo, destination, true, count, seed, size, variation, diameter, angleOffset, textureStrength,
                 texture, textureScale);
}

void drawPencilHatching(const SxImageRgbaBytes& photo, SxImageRgbaBytes& destination, int density, int seed,
                        float diameter, float textureStrength, const SxImageAlphaByte* texture, float textureScale)
{
    drawHatching(photo, destination, false, density, seed, 0.0f, 0.0f, diameter, 0.0f, textureStrength, texture,
                 textureScale);
}

void makePencilLineStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, int density, int seed,
                           float diameter, uint32_t colour, float lineStrength)
{
    if (isEmpty(photo))
        return;
    PixelBox fitted = wholeOf(photo.width, photo.height);
    fitAspectRectCentred(fitted, PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f));
    // The fitted size is truncated before the extra pixel is added: a 3000 × 2000 photo fits as
    // 1500 × 1000 and is worked at 1501 × 1001.
    const int32_t reducedWidth = int32_t(fitted.right - fitted.left) + 1;
    const int32_t reducedHeight = int32_t(fitted.bottom - fitted.top) + 1;
    SxImageRgbaBytes reduced(reducedWidth, reducedHeight);
    resampleFrom(reduced, photo, wholeOf(photo.width, photo.height), wholeOf(reducedWidth, reducedHeight),
                 ResampleMode::bilinear);

    // Collected apart from the caller's list, so that the rescaling and recolouring below touch
    // only the new strokes.
    std::vector<SxStroke> made;
    {
        SxPencilBrush brush(float(int(diameter)), 1.0f, 1.0f);
        generateLineHatchStrokes(reduced, made, density, seed, brush, lineStrength);
    }
    const SxSize photoSize{float(photo.width), float(photo.height)};
    const SxSize reducedSize{float(reducedWidth), float(reducedHeight)};
    for (auto& stroke : made)
    {
        // The target size goes first, the size the strokes were made at second. The latter
        // includes the extra pixel, so in the example above x = 1501 lands on 3000.
        stroke.rescale(photoSize, reducedSize);
        stroke.setColour(colour);
        strokes.push_back(std::move(stroke));
    }
}

void drawPencilLines(const SxImageRgbaBytes& photo, SxImageRgbaBytes& destination, int density, int seed,
                     float diameter, float textureStrength, const SxImageAlphaByte* texture, float textureScale,
                     uint32_t colour, float lineStrength)
{
    std::vector<SxStroke> strokes;
    makePencilLineStrokes(photo, strokes, density, seed, diameter, colour, lineStrength);
    SxPencilBrush brush(float(int(diameter)), 1.0f, 1.0f);
    brush.buildTip();
    paintWithPencil(destination, strokes, brush, textureStrength, texture, textureScale);
}

void sketchFromGrey(const SxImageAlphaByte& grey, SxImageAlphaByte& destination, const SxImageAlphaByte* mask,
                    float radius, float blur, float toneControl)
{
    const bool sameSize = grey.width == destination.width && grey.height == destination.height;
    const bool maskFits = mask == nullptr || (mask->width == destination.width && mask->height == destination.height);
    if (!sameSize || !maskFits)
    {
        juce::Logger::writeToLog("sketchFromGrey: the grey image or the mask is not the destination's size; "
                                 "nothing drawn");
        return;
    }
    if (destination.byteCount() == 0)
        return;
    // Every step works on this buffer, so the destination may be the same image as the grey or the
    // mask.
    SxImageAlphaByte tone(destination.width, destination.height);
    divideByBlur(grey, tone, radius, toneControl);
    tone.invert();
    brightnessContrastAlpha(tone, tone, 0.4f, 0.985f);
    if (blur > 0.0f)
    {
        const SxImageAlphaByte sharp(tone);
        blurAlphaFractional(sharp, tone, blur);
    }
    // Masking follows the blur so that blurred tone cannot spill past the edge of the mask.
    if (mask != nullptr)
        multiplyMaskByMask(tone, *mask);
    destination.copyPixelsFrom(tone);
}

void sketchRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                float radius, float blur, float toneControl)
{
    // The tone image below gets the source's size, so sketchFromGrey would not notice a
    // destination of another size; it has to be compared here.
    if (source.width != destination.width || source.height != destination.height)
    {
        juce::Logger::writeToLog("sketchRgba: source and destination differ in size; nothing drawn");
        return;
    }
    const SxImageAlphaByte grey(source);
    SxImageAlphaByte tone(source.width, source.height);
    sketchFromGrey(grey, tone, mask, radius, blur, toneControl);
    destination.setGreyFromAlpha(tone);
}

void sketchRgbaToAlpha(const SxImageRgbaBytes& source, SxImageAlphaByte& destination, const SxImageAlphaByte* mask,
                       float radius, float blur, float toneControl)
{
    const SxImageAlphaByte grey(source);
    sketchFromGrey(grey, destination, mask, radius, blur, toneControl);
}

std::unique_ptr<SxImageAlphaByte> preparePencilDrawing(SxImageRgbaBytes& photo, const SxImageAlphaByte& weightMask,
                                                       float detail, float lineStrength, float smoothness,
                                                       float spread, bool limitSize)
{
    if (isEmpty(photo))
        return std::make_unique<SxImageAlphaByte>(photo.width > 0 ? photo.width : 0,
                                                  photo.height > 0 ? photo.height : 0);
    const int32_t w = photo.width, h = photo.height;
    // Without the limit the box is a square as wide as the photo, so a tall photo is still
    // reduced: 1000 × 2000 fits as 500 × 1000 and is worked at about 501 × 1002.
    const float limit = limitSize ? 1500.0f : float(w);
    PixelBox fitted = wholeOf(w, h);
    fitAspectRectCentred(fitted, PixelBox(0.0f, 0.0f, limit, limit));
    const float fittedWidth = float(int32_t(fitted.right - fitted.left));
    const float g = float(int32_t(fittedWidth + 1.0f)) / float(w);
    // The lower bound matters for very flat photos: 5000 × 2 with the limit gives g of about 0.3,
    // and a height of 0.6 would truncate to 0.
    const int32_t workWidth = std::max(int32_t(float(w) * g), 1);
    const int32_t workHeight = std::max(int32_t(float(h) * g), 1);

    SxImageRgbaBytes work(workWidth, workHeight);
    resampleFrom(work, photo, wholeOf(w, h), wholeOf(workWidth, workHeight), ResampleMode::bilinear);
    {
        // Transparent parts of the photo become mid grey.
        const SxImageRgbaBytes picture(work);
        fill(work, ColourWord::make(255, 127, 127, 127));
        compositeOver(work, picture);
    }
    // t is the longer working side relative to the limit, and ties the filter and the line mask to
    // the working size. Smoothness 0 gives the filter 19 × t, smoothness 1 gives 9 × t.
    const float t = float(std::max(workWidth, workHeight)) / limit;
    applyWeightedMaskThreaded(work, weightMask, ((1.0f - smoothness) * 10.0f + 9.0f) * t);

    SxImageAlphaByte grey(work);
    auto lineMask = std::make_unique<SxImageAlphaByte>(grey);
    // A lineStrength from 0 to 1 maps to 0.1 to 0.55, and a detail from 0 to 1 maps to 1.0 down to
    // 0.1, so neither argument reaches zero within that range.
    buildLineMask(grey, *lineMask, lineStrength * 0.45f + 0.1f, (1.0f - detail) * 0.9f + 0.1f, 0.0f, true, t);
    // Resizing precedes the spread so that the spread is measured in photo pixels, whatever the
    // working size was.
    resizeInPlace(*lineMask, w, h, ResampleMode::bilinear);
    spreadAlphaPixels(*lineMask, (1.0f - smoothness) * spread, 0);

    resampleFrom(photo, work, wholeOf(workWidth, workHeight), wholeOf(w, h), ResampleMode::bilinear);
    return lineMask;
}
