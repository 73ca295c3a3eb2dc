/*
 * Smooths an image along the local directions of a tensor field, so that colours blend along edges
 * more than across them. The field comes from the caller or is computed by CImg from a grey
 * version of the image. For each of a series of angles it is turned into a map of directions, and
 * each pixel receives its share of the mean colour along a line followed through that map. Both
 * public smoothing methods end in smoothPlanes, which works on planar bytes, so interleaved pixels
 * are split into planes first and joined again afterwards.
 */
#include "imaging/DiffusionTensors.h"

#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <CImg.h>

#include <algorithm>
#include <cmath>

using cimg_library::CImg;

namespace
{
// Quantised unit directions of one angle: value * 64 + 128 per byte, scaled
// by 1.1, one pair per field pixel.
void directionImage(const TensorField& field, double theta, std::vector<uint8_t>& directions)
{
    const float c = float(std::cos(theta));
    const float s = float(std::sin(theta));
    const size_t plane = field.planeSize();
    directions.resize(plane * 2);
    // The field holds three planes one after the other: xx, xy and yy. The tensor is symmetric, so
    // xy serves both rows of the product below.
    const float* txx = field.values.data();
    const float* txy = txx + plane;
    const float* tyy = txy + plane;
    for (size_t i = 0; i < plane; ++i)
    {
        const float u = txx[i] * c + txy[i] * s;
        const float v = txy[i] * c + tyy[i] * s;
        // The small constant keeps a zero tensor from dividing by zero; its direction becomes 128,
        // 128, which stands for no movement.
        const float n = std::sqrt(u * u + v * v + 0.00001f);
        // The scaled component stays within ±1.1, so the byte lies between 57 and 198. A component
        // of 1 is stored as 198 and read back as about 1.09.
        directions[i * 2] = uint8_t(int32_t(1.1f * u / n * 64.0f + 128.0f));
        directions[i * 2 + 1] = uint8_t(int32_t(1.1f * v / n * 64.0f + 128.0f));
    }
}

// The streamline smoothing on planar bytes (channel c of pixel (x, y) at
// x + (y + c * height) * width), over the area when one is given.
void smoothPlanes(uint8_t* planes, int32_t width, int32_t height, int32_t channels, const TensorField& field,
                  float amplitude, float step, float angleStep, float lengthFactor, const SxImageAlphaByte* weight,
                  const PixelBox* area)
{
    // A step or angle step that is not above 0 would keep the loops below from ending; the negated
    // comparisons also turn away NaN.
    if (planes == nullptr || width <= 0 || height <= 0 || channels <= 0 || field.isEmpty() ||
        field.values.size() < field.planeSize() * 3 || !(step > 0.0f) || !(angleStep > 0.0f) || angleStep > 360.0f)
        return;
    int32_t x0 = 0, y0 = 0, x1 = width - 1, y1 = height - 1;
    // A null or empty area means the whole image. Its right and bottom are inclusive.
    if (area != nullptr && !area->isEmpty())
    {
        x0 = std::max(int32_t(area->left), 0);
        y0 = std::max(int32_t(area->top), 0);
        x1 = std::min(int32_t(area->right), x1);
        y1 = std::min(int32_t(area->bottom), y1);
        if (x1 < x0 || y1 < y0)
            return;
    }
    // A weight image smaller than the picture is ignored, as its rows would be read past their
    // end.
    const bool weighted = weight != nullptr && weight->width >= width && weight->height >= height;
    const size_t plane = size_t(width) * size_t(height);
    // Lines read neighbours that may already have been written, so colours are taken from this
    // copy.
    const std::vector<uint8_t> source(planes, planes + plane * size_t(channels));
    // The result is added up angle by angle in the planes themselves, so the area must start at 0.
    // Pixels outside it keep their colours.
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t c = 0; c < channels; ++c)
            std::fill_n(planes + size_t(c) * plane + size_t(y) * size_t(width) + size_t(x0), size_t(x1 - x0 + 1), 0);

    // The field may have another size than the image: with 512 against 2048 columns, pixel 1000
    // reads column 250. The limit in fieldIndex keeps rounding from passing the last column or
    // row.
    const float gx = float(field.width) / float(width);
    const float gy = float(field.height) / float(height);
    auto fieldIndex = [&](int32_t x, int32_t y)
    {
        const int32_t fx = std::min(int32_t(float(x) * gx), field.width - 1);
        const int32_t fy = std::min(int32_t(float(y) * gy), field.height - 1);
        return (size_t(fy) * size_t(field.width) + size_t(fx)) * 2;
    };
    const float baseLength = std::sqrt(2.0f * amplitude);
    const float angleCount = 360.0f / angleStep;
    std::vector<uint8_t> directions;
    std::vector<double> sums(static_cast<size_t>(channels));
    // An angle step of 60 visits 0, 60 and so on up to 300, six passes for an angleCount of 6. A
    // whole-number remainder is halved to set the start, so a step of 50 begins at 5.
    for (float theta = float(int32_t(std::fmod(360.0f, angleStep))) * 0.5f; theta < 360.0f; theta += angleStep)
    {
        directionImage(field, double(theta) * juce::MathConstants<double>::pi / 180.0, directions);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
            {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                const uint8_t* d = directions.data() + fieldIndex(x, y);
                const float dx = (float(d[0]) - 128.0f) / 64.0f;
                const float dy = (float(d[1]) - 128.0f) / 64.0f;
                float length = std::sqrt(dx * dx + dy * dy + 0.00001f) * baseLength * lengthFactor;
                if (weighted)
                    length *= float(weight->getRow(y)[x]) / 255.0f;
                // Reached with weight 0 or amplitude 0, and with the NaN of a negative amplitude.
                // None of these depends on the angle, so each pass writes the same bytes.
                if (!(length > 0.0f))
                {
                    // No streamline to average over: the pixel keeps its colour.
                    for (int32_t c = 0; c < channels; ++c)
                        planes[size_t(c) * plane + at] = source[size_t(c) * plane + at];
                    continue;
                }
                std::fill(sums.begin(), sums.end(), 0.0);
                float px = float(x), py = float(y), travelled = 0.0f;
                uint32_t count = 0;
                // The line starts on a pixel of the image, so at least one sample is taken and
                // count is never 0 in the division below. It ends early at the border.
                while (px >= 0.0f && py >= 0.0f && px <= float(width - 1) && py <= float(height - 1))
                {
                    const int32_t nx = int32_t(px + 0.5f), ny = int32_t(py + 0.5f);
                    const size_t near = size_t(ny) * size_t(width) + size_t(nx);
                    for (int32_t c = 0; c < channels; ++c)
                        sums[size_t(c)] += source[size_t(c) * plane + near];
                    // The step is the length charged per sample and does not scale the movement: a
                    // length of 10 with a step of 2 takes 5 samples.
                    travelled += step;
                    ++count;
                    // The direction is read anew at each sample, which lets the line bend with the
                    // field.
                    const uint8_t* move = directions.data() + fieldIndex(nx, ny);
                    px += (float(move[0]) - 128.0f) / 64.0f;
                    py += (float(move[1]) - 128.0f) / 64.0f;
                    if (travelled >= length)
                        break;
                }
                for (int32_t c = 0; c < channels; ++c)
                {
                    uint8_t& out = planes[size_t(c) * plane + at];
                    // Adds this angle's share to the earlier ones: a mean of 120 with six angles
                    // adds 20 per pass.
                    const double v = double(out) + sums[size_t(c)] / double(count) / double(angleCount);
                    out = uint8_t(std::clamp(int32_t(v), 0, 255));
                }
            }
    }
}
} // namespace

float tensorScaleOf(int32_t width, int32_t height)
{
    // A longer side of 2048 gives 2.
    return float(std::max(width, height)) / 1024.0f;
}

void tensorWorkingSize(int32_t width, int32_t height, int32_t& workingWidth, int32_t& workingHeight, float bound)
{
    PixelBox rect(0.0f, 0.0f, float(width), float(height));
    fitAspectRectCentred(rect, PixelBox(0.0f, 0.0f, bound, bound));
    workingWidth = int32_t(rect.right - rect.left) + 1;
    // The + 1 counts the last pixel and keeps a very thin image from coming out with a side of 0.
    workingHeight = int32_t(rect.bottom - rect.top) + 1;
}

void tensorFieldToCImg(const TensorField& field, CImg<float>& destination)
{
    // The assignment below reads three full planes, so a field with fewer values clears the
    // destination instead.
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

TensorField computeDiffusionTensors(const SxImageAlphaByte& mask)
{
    TensorField result;
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return result;
    try
    {
        // Both blur widths grow with the image, so the field follows features of the same relative
        // size: 1024 pixels use 1 and 1.1, 2048 use 2 and 2.2.
        const float s = tensorScaleOf(mask.width, mask.height);
        CImg<float> values(unsigned(mask.width), unsigned(mask.height), 1, 1);
        std::copy(mask.pixels, mask.pixels + mask.byteCount(), values.data());
        // Replaces the single grey channel with the three tensor channels that tensorFieldFromCImg
        // expects.
        values.diffusion_tensors(0.0f, 1.0f, s, 1.1f * s, false);
        result = tensorFieldFromCImg(values);
    }
    catch (...)
    {
        // CImg reports misuse and lack of memory by exceptions: no field then.
    }
    return result;
}

void smoothAlongTensorField(CImg<unsigned char>& image, const TensorField& field, float amplitude, float step,
                            float angleStep, float lengthFactor, const SxImageAlphaByte* weight)
{
    if (image.is_empty() || image.depth() != 1)
        return;
    // CImg stores channels as separate planes, so its buffer can be smoothed in place without
    // conversion.
    smoothPlanes(image.data(), int32_t(image.width()), int32_t(image.height()), int32_t(image.spectrum()), field,
                 amplitude, step, angleStep, lengthFactor, weight, nullptr);
}

void SxImageRgbaBytes::smoothAlongMask(float amplitude, float step, float angleStep, float lengthFactor,
                                       const TensorField* field, const SxImageAlphaByte* weight, const PixelBox* area)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Declared outside the branch because field points to it until the smoothing is done. If no
    // field could be computed it stays empty, and smoothPlanes leaves the colours alone.
    TensorField own;
    if (field == nullptr)
    {
        SxImageAlphaByte grey(width, height);
        grey.setGreyFrom(*this);
        own = computeDiffusionTensors(grey);
        field = &own;
    }
    const size_t plane = size_t(width) * size_t(height);
    std::vector<uint8_t> planes(plane * 3);
    // Byte 0 of each pixel is left out here and below, so it keeps its value.
    for (size_t i = 0; i < plane; ++i)
        for (size_t c = 0; c < 3; ++c)
            planes[c * plane + i] = pixels[i * 4 + 1 + c];
    smoothPlanes(planes.data(), width, height, 3, *field, amplitude, step, angleStep, lengthFactor, weight, area);
    // Copying all pixels back is right even with an area, as the planes still hold the original
    // colours outside it.
    for (size_t i = 0; i < plane; ++i)
        for (size_t c = 0; c < 3; ++c)
            pixels[i * 4 + 1 + c] = planes[c * plane + i];
}
