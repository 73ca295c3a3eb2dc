/*
 * Finds small palettes with libimagequant and maps pictures onto them. Pixels are copied into the
 * quantizer's byte order, wrapped in a library image and searched under a set of attributes; the
 * result is then either read out as a list or applied to a picture. Posterizing searches a sample
 * but remaps the whole picture, while remapping to a given list feeds its colours in as fixed
 * ones. A step that fails ends the call early, and pixels are written only once the library has
 * nothing left to refuse.
 */
#include "effects/painting/PaletteExtraction.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxSmartPtr.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>

namespace
{
constexpr double kQuantizerGamma = 0.45455;
constexpr int kSampleThreshold = 500;
constexpr int kSampleSize = 250;
constexpr int kPosterizeSpeed = 6;

// The library returns raw handles, each with its own destroy function. These deleters let
// unique_ptr free them on every early return.
struct AttrDeleter
{
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct ImageDeleter
{
    void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultDeleter
{
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};
using AttrPtr = std::unique_ptr<liq_attr, AttrDeleter>;
using LiqImagePtr = std::unique_ptr<liq_image, ImageDeleter>;
using ResultPtr = std::unique_ptr<liq_result, ResultDeleter>;

bool hasPixels(const SxImageRgbaBytes& image)
{
    return image.pixels != nullptr && image.width > 0 && image.height > 0;
}

// Large images are reduced to a fixed square sample (aspect not kept) so the
// palette search costs the same for any photo; smaller ones are used whole.
SxRef<SxImageRgbaBytes> makeSample(const SxImageRgbaBytes& source, int testWidth, int testHeight, ResampleMode mode)
{
    // One long side is enough: 600 x 300 is reduced, 499 x 499 is not. The size tested is the one
    // the caller passes, which in posterizing is that of the picture to remap, not of the palette
    // source.
    if (testWidth >= kSampleThreshold || testHeight >= kSampleThreshold)
    {
        auto sample = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(kSampleSize, kSampleSize));
        // The boxes are given by first and last pixel position, hence 0 to 249 for a side of 250.
        resampleFrom(*sample, source, PixelBox(0.0f, 0.0f, float(source.width - 1), float(source.height - 1)),
                     PixelBox(0.0f, 0.0f, float(kSampleSize - 1), float(kSampleSize - 1)), mode);
        return sample;
    }
    return source.clone();
}

// The quantizer's row layout: R,G,B,A bytes per pixel.
std::vector<uint8_t> toQuantizerRows(const SxImageRgbaBytes& image)
{
    // Widened before multiplying, so the product is not computed in 32-bit int.
    const size_t count = size_t(image.width) * size_t(image.height);
    std::vector<uint8_t> rows(count * 4);
    const uint8_t* src = image.pixels;
    uint8_t* dst = rows.data();
    for (size_t i = 0; i < count; ++i, src += 4, dst += 4)
    {
        // Alpha moves from the first byte to the last: A,R,G,B = 255,10,20,30 becomes
        // 10,20,30,255.
        dst[0] = src[1];
        dst[1] = src[2];
        dst[2] = src[3];
        dst[3] = src[0];
    }
    return rows;
}

// Target error 0 and a minimum quality of 0 (maximum error unbounded): the
// search never rejects a palette.
AttrPtr makeAttributes(int colourCount, int speed)
{
    AttrPtr attr(liq_attr_create());
    if (!attr)
        return attr;
    // The library accepts 2 to 256 colours, so a request for one searches for two and the caller
    // has to cut the list itself.
    liq_set_max_colors(attr.get(), std::clamp(colourCount, 2, 256));
    liq_set_speed(attr.get(), std::clamp(speed, 1, 10));
    liq_set_quality(attr.get(), 0, 100);
    liq_set_min_opacity(attr.get(), 255);
    return attr;
}

// The library image refers to the rows without copying them. The vector must therefore stay alive
// and unchanged for as long as the handle; callers declare it first so that it is destroyed last.
LiqImagePtr makeLiqImage(const liq_attr* attr, const std::vector<uint8_t>& rows, int width, int height)
{
    return LiqImagePtr(liq_image_create_rgba(attr, rows.data(), width, height, kQuantizerGamma));
}

ResultPtr quantize(liq_attr* attr, liq_image* image)
{
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK)
        return nullptr;
    return ResultPtr(result);
}

// Remaps target (A,R,G,B) through the result; each pixel keeps its alpha and
// takes the rounded colour of its palette entry. False leaves target as it was.
bool remapInto(SxImageRgbaBytes& target, liq_attr* attr, liq_result* result, bool dither, SxImageAlphaByte* indexImage,
               PaletteList* paletteOut)
{
    // The rows come from the target, not from the picture the palette was searched in, so a
    // palette found in a small sample can be applied at full size.
    const std::vector<uint8_t> rows = toQuantizerRows(target);
    LiqImagePtr liqImage = makeLiqImage(attr, rows, target.width, target.height);
    if (!liqImage)
        return false;
    // Has to be set before the remap below, which reads it.
    liq_set_dithering_level(result, dither ? 1.0f : 0.0f);
    const size_t count = size_t(target.width) * size_t(target.height);
    // One byte per pixel is enough, as a palette holds at most 256 entries.
    std::vector<uint8_t> indices(count);
    if (liq_write_remapped_image(result, liqImage.get(), indices.data(), indices.size()) != LIQ_OK)
        return false;
    // Fetched after the remap, because remapping may still refine the palette; read earlier, its
    // colours might not match the indices.
    const liq_palette* palette = liq_get_palette(result);
    if (palette == nullptr || palette->count == 0)
        return false;

    // From here on nothing can fail, which is what leaves the target untouched whenever false is
    // returned.
    uint8_t* px = target.pixels;
    for (size_t i = 0; i < count; ++i, px += 4)
    {
        // The minimum keeps the lookup inside the palette. Byte 0 of the pixel, its alpha, is not
        // written.
        const liq_color& c = palette->entries[std::min<unsigned>(indices[i], palette->count - 1)];
        px[1] = c.r;
        px[2] = c.g;
        px[3] = c.b;
    }
    // An index image of another size is skipped without an error; the remap itself still counts as
    // done.
    if (indexImage != nullptr && indexImage->pixels != nullptr && indexImage->width == target.width &&
        indexImage->height == target.height)
        std::copy(indices.begin(), indices.end(), indexImage->pixels);
    if (paletteOut != nullptr)
        for (unsigned k = 0; k < palette->count; ++k)
            paletteOut->push_back(
                SxArgbColor(255, palette->entries[k].r, palette->entries[k].g, palette->entries[k].b));
    return true;
}

// The image may be its own source: the sample is a separate copy taken before any pixel changes.
// Callers can take a non-empty list as proof that the image was remapped.
PaletteList posterizeFromSample(SxImageRgbaBytes& image, int colourCount, bool dither, const SxImageRgbaBytes& source,
                                SxImageAlphaByte* indexImage)
{
    PaletteList palette;
    if (!hasPixels(image) || !hasPixels(source) || colourCount < 1)
        return palette;
    SxRef<SxImageRgbaBytes> sample = makeSample(source, image.width, image.height, ResampleMode::bilinear);
    const std::vector<uint8_t> sampleRows = toQuantizerRows(*sample);
    AttrPtr attr = makeAttributes(colourCount, kPosterizeSpeed);
    if (!attr)
        return palette;
    LiqImagePtr sampleImage = makeLiqImage(attr.get(), sampleRows, sample->width, sample->height);
    if (!sampleImage)
        return palette;
    ResultPtr result = quantize(attr.get(), sampleImage.get());
    if (!result)
        return palette;
    if (!remapInto(image, attr.get(), result.get(), dither, indexImage, &palette))
        palette.clear();
    return palette;
}
} // namespace

// Each position is exchanged with any later, darker entry: sums 300, 200, 100 become 200, 300,
// 100, then 100, 300, 200, and the next position gives 100, 200, 300. The cost is quadratic, which
// suits lists of at most 256 colours.
void sortPaletteByBrightness(PaletteList& palette)
{
    auto sum = [](const SxArgbColor& c) { return int(c.red) + int(c.green) + int(c.blue); };
    for (size_t i = 0; i < palette.size(); ++i)
        for (size_t j = i + 1; j < palette.size(); ++j)
            if (sum(palette[j]) < sum(palette[i]))
                std::swap(palette[i], palette[j]);
}

PaletteList extractPalette(const SxImageRgbaBytes& image, int colourCount, bool sort, int speed)
{
    PaletteList palette;
    if (!hasPixels(image) || colourCount < 1)
        return palette;
    // Nearest sampling picks existing pixels, where bilinear would blend neighbours into colours
    // the photo does not contain.
    SxRef<SxImageRgbaBytes> sample = makeSample(image, image.width, image.height, ResampleMode::nearest);
    const std::vector<uint8_t> rows = toQuantizerRows(*sample);
    AttrPtr attr = makeAttributes(colourCount, speed);
    if (!attr)
        return palette;
    LiqImagePtr liqImage = makeLiqImage(attr.get(), rows, sample->width, sample->height);
    if (!liqImage)
        return palette;
    ResultPtr result = quantize(attr.get(), liqImage.get());
    if (!result)
        return palette;

    // The rounded palette: the colours as they appear in the photo, not the
    // quantizer's internal (gamma-shifted, darker) values.
    const liq_palette* found = liq_get_palette(result.get());
    // The palette belongs to the result handle, so its entries are copied out before that handle
    // is released on return.
    if (found == nullptr)
        return palette;
    // The quantizer's smallest palette is two colours; a request for one keeps
    // the first.
    const unsigned count = std::min<unsigned>(found->count, unsigned(colourCount));
    for (unsigned k = 0; k < count; ++k)
        palette.push_back(SxArgbColor(255, found->entries[k].r, found->entries[k].g, found->entries[k].b));
    if (sort)
        sortPaletteByBrightness(palette);
    return palette;
}

PaletteList posterizeRgba(SxImageRgbaBytes& image, int colourCount, bool dither, SxImageAlphaByte* indexImage)
{
    return posterizeFromSample(image, colourCount, dither, image, indexImage);
}

PaletteList posterizeRgbaWithSample(SxImageRgbaBytes& image, int colourCount, bool dither,
                                    const SxImageRgbaBytes& sampleSource)
{
    return posterizeFromSample(image, colourCount, dither, sampleSource, nullptr);
}

// Works on a grey RGBA copy, which is written back only if a palette was found; otherwise the mask
// keeps its values.
void posterizeGrey(SxImageAlphaByte& mask, int colourCount, bool dither)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    SxRef<SxImageRgbaBytes> grey = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(mask.width, mask.height));
    grey->setGreyFromAlpha(mask);
    if (!posterizeRgba(*grey, colourCount, dither, nullptr).empty())
        mask.setGreyFrom(*grey);
}

void remapToPalette(SxImageRgbaBytes& image, const PaletteList& palette, bool dither)
{
    if (!hasPixels(image) || palette.empty())
        return;
    if (palette.size() == 1)
    {
        // The quantizer cannot hold a one-colour palette; every pixel simply
        // takes the colour.
        const SxArgbColor c = palette.front();
        uint8_t* px = image.pixels;
        for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, px += 4)
        {
            // Only the colour bytes are set, so transparency survives here as it does in the
            // quantizer path.
            px[1] = c.red;
            px[2] = c.green;
            px[3] = c.blue;
        }
        return;
    }
    // Of a longer list only the first 256 colours are used. The same count is the palette's size
    // limit, leaving no room for colours beyond the fixed ones.
    const int count = int(std::min<size_t>(palette.size(), 256));
    AttrPtr attr = makeAttributes(count, kPosterizeSpeed);
    if (!attr)
        return;
    // Fixed colours stay exactly as given through the search and the remap;
    // with as many fixed colours as the palette holds, the palette is the list.
    const std::vector<uint8_t> rows = toQuantizerRows(image);
    LiqImagePtr liqImage = makeLiqImage(attr.get(), rows, image.width, image.height);
    if (!liqImage)
        return;
    for (int k = 0; k < count; ++k)
    {
        const SxArgbColor& c = palette[size_t(k)];
        // Fixed colours must be added before the search. They go in opaque whatever alpha the list
        // holds, and a refused one ends the call with the image unchanged.
        if (liq_image_add_fixed_color(liqImage.get(), liq_color{c.red, c.green, c.blue, 255}) != LIQ_OK)
            return;
    }
    ResultPtr result = quantize(attr.get(), liqImage.get());
    if (!result)
        return;
    remapInto(image, attr.get(), result.get(), dither, nullptr, nullptr);
}
