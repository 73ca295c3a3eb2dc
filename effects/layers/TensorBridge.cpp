#include "effects/layers/TensorBridge.h"

#include "algorithms/MedianFilters.h"
#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <CImg.h>

#include <algorithm>
#include <cmath>

using cimg_library::CImg;

namespace
{
// Every resize of the bridge is nearest-neighbour; -100 keeps depth and
// spectrum.
constexpr int nearestNeighbour = 1;
constexpr int keepSize = -100;

// The blurs are CImg's recursive Deriche filter, boundary values repeated.
constexpr unsigned int repeatEdges = 1;
constexpr bool dericheBlur = false;

bool sameSize(const CImg<unsigned char>& image, int32_t width, int32_t height)
{
    return int32_t(image.width()) == width && int32_t(image.height()) == height && image.depth() == 1;
}

bool sameSize(const CImg<float>& image, int32_t width, int32_t height)
{
    return int32_t(image.width()) == width && int32_t(image.height()) == height && image.depth() == 1;
}

uint8_t unitToByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(scaled);
}

// CImg reports misuse and lack of memory with exceptions; the bridge's
// operations report nothing, so they end without a result instead.
template <typename Work> void runGuarded(Work work)
{
    try
    {
        work();
    }
    catch (...)
    {
    }
}

// The mask's byte in all three channels.
void copyMaskToThreeChannels(const SxImageAlphaByte& mask, CImg<unsigned char>& destination)
{
    destination.assign(unsigned(mask.width), unsigned(mask.height), 1, 3);
    const size_t plane = mask.byteCount();
    for (int c = 0; c < 3; ++c)
        std::copy(mask.pixels, mask.pixels + plane, destination.data() + size_t(c) * plane);
}

// Steps 3 to 6 of the effects' tensor field, from the colour channels at the
// image's size.
CImg<float> tensorsFromColourChannels(const CImg<unsigned char>& channels, float a, float b, bool resizeBack,
                                      bool fullSize)
{
    const int32_t width = int32_t(channels.width());
    const int32_t height = int32_t(channels.height());
    const float s = tensorScaleOf(width, height);
    CImg<float> field(channels);
    if (!fullSize)
    {
        int32_t workingWidth = 0;
        int32_t workingHeight = 0;
        tensorWorkingSize(width, height, workingWidth, workingHeight);
        field.resize(workingWidth, workingHeight, keepSize, keepSize, nearestNeighbour);
    }
    field.diffusion_tensors(0.0f, 1.0f, b, a + 1.0f, false);
    field *= s;
    if (resizeBack)
        field.resize(width, height, keepSize, keepSize, nearestNeighbour);
    return field;
}

// Tensors of a one-channel image at the working size, scaled and resized back
// when the working size is smaller; at full size and unscaled otherwise.
CImg<float> structureTensorsOfMask(const CImg<unsigned char>& image, float a)
{
    const int32_t width = int32_t(image.width());
    const int32_t height = int32_t(image.height());
    int32_t workingWidth = 0;
    int32_t workingHeight = 0;
    tensorWorkingSize(width, height, workingWidth, workingHeight);
    if (workingWidth < width)
    {
        CImg<float> field = image.get_resize(workingWidth, workingHeight, keepSize, keepSize, nearestNeighbour)
                                .get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
        field *= tensorScaleOf(width, height);
        field.resize(width, height, keepSize, keepSize, nearestNeighbour);
        return field;
    }
    return image.get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
}

void blurAndSharpen(CImg<unsigned char>& image, float s)
{
    const float sigma = 0.3f * s;
    image.blur(sigma, sigma, sigma, repeatEdges, dericheBlur);
    image.sharpen(4000.0f, false, 1.0f, 0.0f, 0.0f);
}
} // namespace

float tensorScaleOf(int32_t width, int32_t height)
{
    return float(std::max(width, height)) / 1024.0f;
}

void tensorWorkingSize(int32_t width, int32_t height, int32_t& workingWidth, int32_t& workingHeight)
{
    PixelBox rect(0.0f, 0.0f, float(width), float(height));
    fitAspectRectCentred(rect, PixelBox(0.0f, 0.0f, 1000.0f, 1000.0f));
    workingWidth = int32_t(rect.right - rect.left) + 1;
    workingHeight = int32_t(rect.bottom - rect.top) + 1;
}

// ---- Copies ----------------------------------------------------------------------------

void copyAlphaToCImgBytes(const SxImageAlphaByte& source, CImg<unsigned char>& destination)
{
    destination.assign(unsigned(source.width), unsigned(source.height), 1, 1);
    if (source.pixels != nullptr && !destination.is_empty())
        std::copy(source.pixels, source.pixels + source.byteCount(), destination.data());
}

void copyCImgBytesToAlpha(const CImg<unsigned char>& source, SxImageAlphaByte& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 1 ||
        destination.pixels == nullptr)
        return;
    std::copy(source.data(), source.data() + destination.byteCount(), destination.pixels);
}

void copyAlphaToCImgFloat(const SxImageAlphaByte& source, CImg<float>& destination)
{
    destination.assign(unsigned(source.width), unsigned(source.height), 1, 1);
    if (source.pixels == nullptr || destination.is_empty())
        return;
    float* out = destination.data();
    for (size_t i = 0; i < source.byteCount(); ++i)
        out[i] = float(source.pixels[i]) / 255.0f;
}

void copyCImgFloatToAlpha(const CImg<float>& source, SxImageAlphaByte& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 1 ||
        destination.pixels == nullptr)
        return;
    const float* in = source.data();
    for (size_t i = 0; i < destination.byteCount(); ++i)
        destination.pixels[i] = unitToByte(in[i]);
}

void copyRgbaToCImgBytes(const SxImageRgbaBytes& source, CImg<unsigned char>& destination)
{
    destination.assign(unsigned(source.width), unsigned(source.height), 1, 3);
    if (source.pixels == nullptr || destination.is_empty())
        return;
    const size_t plane = size_t(source.width) * size_t(source.height);
    unsigned char* red = destination.data();
    unsigned char* green = red + plane;
    unsigned char* blue = green + plane;
    const uint8_t* p = source.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
    {
        red[i] = p[1];
        green[i] = p[2];
        blue[i] = p[3];
    }
}

void copyCImgBytesToRgba(const CImg<unsigned char>& source, SxImageRgbaBytes& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 3 ||
        destination.pixels == nullptr)
        return;
    const size_t plane = size_t(destination.width) * size_t(destination.height);
    const unsigned char* red = source.data();
    const unsigned char* green = red + plane;
    const unsigned char* blue = green + plane;
    uint8_t* p = destination.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
    {
        p[1] = red[i];
        p[2] = green[i];
        p[3] = blue[i];
    }
}

void copyCImgFloatToRgba(const CImg<float>& source, SxImageRgbaBytes& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 3 ||
        destination.pixels == nullptr)
        return;
    const size_t plane = size_t(destination.width) * size_t(destination.height);
    const float* red = source.data();
    const float* green = red + plane;
    const float* blue = green + plane;
    uint8_t* p = destination.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
    {
        p[0] = 255;
        p[1] = unitToByte(red[i]);
        p[2] = unitToByte(green[i]);
        p[3] = unitToByte(blue[i]);
    }
}

void tensorFieldToCImg(const TensorField& field, CImg<float>& destination)
{
    if (field.isEmpty() || field.values.size() < field.planeSize() * 3)
    {
        destination.assign();
        return;
    }
    destination.assign(field.values.data(), unsigned(field.width), unsigned(field.height), 1, 3);
}

TensorField tensorFieldFromCImg(const CImg<float>& source)
{
    TensorField field;
    if (source.is_empty() || source.spectrum() < 3 || source.depth() != 1)
        return field;
    field.width = int32_t(source.width());
    field.height = int32_t(source.height());
    field.values.assign(source.data(), source.data() + field.planeSize() * 3);
    return field;
}

// ---- Wrappers ------------------------------------------------------------------------------

void cimgBlurRgba(SxImageRgbaBytes& image, float sigma)
{
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            if (channels.is_empty())
                return;
            const float longest = float(std::max({channels.width(), channels.height(), channels.depth()}));
            const float s = sigma >= 0.0f ? sigma : longest * sigma / -100.0f;
            channels.blur(s, s, s, repeatEdges, dericheBlur);
            copyCImgBytesToRgba(channels, image);
        });
}

void cimgQuantizeRgba(SxImageRgbaBytes& image, uint32_t levels)
{
    if (levels == 0)
        return;
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            if (channels.is_empty())
                return;
            channels.quantize(levels, true);
            copyCImgBytesToRgba(channels, image);
        });
}

// ---- Tensor fields ---------------------------------------------------------------------------

TensorField computeDiffusionTensorsRgba(const SxImageRgbaBytes& image, float a, float b, bool resizeBack, bool fullSize)
{
    TensorField result;
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return result;
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            result = tensorFieldFromCImg(tensorsFromColourChannels(channels, a, b, resizeBack, fullSize));
        });
    return result;
}

TensorField computeDiffusionTensorsMask(const SxImageAlphaByte& mask, float a, float b, bool resizeBack, bool fullSize)
{
    TensorField result;
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return result;
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyMaskToThreeChannels(mask, channels);
            result = tensorFieldFromCImg(tensorsFromColourChannels(channels, a, b, resizeBack, fullSize));
        });
    return result;
}

TensorField computeDiffusionTensors(const SxImageAlphaByte& mask)
{
    TensorField result;
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return result;
    runGuarded(
        [&]
        {
            const float s = tensorScaleOf(mask.width, mask.height);
            CImg<float> values(unsigned(mask.width), unsigned(mask.height), 1, 1);
            std::copy(mask.pixels, mask.pixels + mask.byteCount(), values.data());
            values.diffusion_tensors(0.0f, 1.0f, s, 1.1f * s, false);
            result = tensorFieldFromCImg(values);
        });
    return result;
}

// ---- Anisotropic smoothing ---------------------------------------------------------------

void smoothAnisotropicInPlace(SxImageRgbaBytes& image, float a, float b, int32_t passes)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            const CImg<float> field = tensorsFromColourChannels(channels, a, b, true, false);
            for (int32_t pass = 0; pass < std::max(passes, 1); ++pass)
                channels.blur_anisotropic(field, 60.0f, 0.8f, 30.0f, 1.1f, 0, true);
            copyCImgBytesToRgba(channels, image);
        });
}

void smoothAnisotropicInPlace(SxImageAlphaByte& mask, float a, float b, int32_t passes)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyMaskToThreeChannels(mask, channels);
            const CImg<float> field = tensorsFromColourChannels(channels, a, b, true, false);
            CImg<unsigned char> image;
            copyAlphaToCImgBytes(mask, image);
            image.blur_anisotropic(field, 30.0f, 1.1f, 75.0f, 1.1f, 0, true);
            for (int32_t pass = 1; pass < passes; ++pass)
                image.blur_anisotropic(field, 30.0f, 2.0f, 135.0f, 0.65f, 0, true);
            copyCImgBytesToAlpha(image, mask);
        });
}

void smoothAnisotropic(SxImageAlphaByte& mask, float a, float /*b*/, bool preFilter, int32_t kind, int32_t passes)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    const float s = tensorScaleOf(mask.width, mask.height);
    if (preFilter)
        medianFilterAlpha(mask, mask, int32_t(s));
    runGuarded(
        [&]
        {
            CImg<unsigned char> image;
            copyAlphaToCImgBytes(mask, image);
            CImg<float> field = structureTensorsOfMask(image, a);

            float angularStep = 130.0f;
            float precision = 0.65f;
            if (kind == 2)
            {
                angularStep = 70.0f;
                precision = 1.1f;
            }
            else if (kind == 1)
            {
                angularStep = 95.0f;
                precision = 1.1f;
            }

            image.blur_anisotropic(field, 30.0f, 2.0f, angularStep, precision, 0, true);
            for (int32_t pass = 1; pass < passes; ++pass)
            {
                field = image.get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
                image.blur_anisotropic(field, 30.0f, 2.0f, angularStep, precision, 0, true);
            }
            copyCImgBytesToAlpha(image, mask);
        });
}

void smoothAlongStructure(SxImageAlphaByte& mask, float a, float /*ignored*/, bool equalize)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    const float s = tensorScaleOf(mask.width, mask.height);
    medianFilterAlpha(mask, mask, int32_t((s + 1.0f) * 0.5f));
    runGuarded(
        [&]
        {
            CImg<unsigned char> image;
            copyAlphaToCImgBytes(mask, image);
            blurAndSharpen(image, s);

            int32_t workingWidth = 0;
            int32_t workingHeight = 0;
            tensorWorkingSize(mask.width, mask.height, workingWidth, workingHeight);
            image.resize(workingWidth, workingHeight, keepSize, keepSize, nearestNeighbour);
            CImg<float> field = image.get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
            field *= s;
            field.resize(mask.width, mask.height, keepSize, keepSize, nearestNeighbour);

            copyAlphaToCImgBytes(mask, image);
            blurAndSharpen(image, s);
            image.blur_anisotropic(field, 30.0f, 0.8f, 30.0f, 1.1f, 0, true);
            if (equalize)
            {
                image.equalize(256);
                image.normalize(0, 255);
            }
            copyCImgBytesToAlpha(image, mask);
        });
}
