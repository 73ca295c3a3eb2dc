/*
 * Runs the anisotropic diffusion the effects apply to masks and, channel by channel, to colour
 * images. smoothRgbaAlongOwnTensors works out one field from the grey image and hands it to
 * smoothMaskAlongTensors for the three colours, so their edges move together. That function takes
 * its pass count from tensorDiffusionIterations and works on a widened copy, which goes back to
 * the mask after the last pass.
 */
#include "effects/layers/TensorDiffusion.h"

#include "effects/layers/TensorBridge.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <vector>

int32_t tensorDiffusionIterations(int32_t width, int32_t height, float amount)
{
    // The cast drops the fraction: 6.9 gives 7 passes, and a product between -1 and 0 still gives
    // one.
    const int32_t n = int32_t(amount * 12.0f * tensorScaleOf(width, height));
    return n < 0 ? 0 : n + 1;
}

void smoothMaskAlongTensors(SxImageAlphaByte& mask, float amount, bool /*ignored*/, const TensorField* field)
{
    const int32_t w = mask.width, h = mask.height;
    if (mask.pixels == nullptr || w <= 0 || h <= 0)
        return;
    const int32_t iterations = tensorDiffusionIterations(w, h, amount);
    if (iterations == 0)
        return;
    TensorField own;
    if (field == nullptr)
    {
        // own lives to the end of the function because field points into it.
        own = computeMaskDiffusionTensors(mask);
        field = &own;
    }
    if (field->isEmpty() || field->values.size() < field->planeSize() * 3)
        return;

    // Field positions of every column and row (the field may be smaller).
    std::vector<int32_t> fieldColumn(static_cast<size_t>(w)), fieldRow(static_cast<size_t>(h));
    // The product is taken in 64 bits so large sizes cannot overflow. Column 1399 of a 1400 wide
    // mask reads column 699 of a 700 wide field.
    for (int32_t x = 0; x < w; ++x)
        fieldColumn[size_t(x)] = std::min(int32_t(int64_t(x) * field->width / w), field->width - 1);
    for (int32_t y = 0; y < h; ++y)
        fieldRow[size_t(y)] = std::min(int32_t(int64_t(y) * field->height / h), field->height - 1);

    std::vector<int32_t> work(mask.byteCount());
    // With the low byte full, an unchanged value shifts back to the same byte: 100 becomes 25855
    // and returns as 100.
    for (size_t i = 0; i < work.size(); ++i)
        work[i] = int32_t(mask.pixels[i]) * 256 + 255;
    auto at = [&work, w](int32_t x, int32_t y) { return float(work[size_t(y) * size_t(w) + size_t(x)]); };
    for (int32_t pass = 0; pass < iterations; ++pass)
        for (int32_t y = 0; y < h; ++y)
        {
            const int32_t up = std::max(y - 1, 0), down = std::min(y + 1, h - 1);
            for (int32_t x = 0; x < w; ++x)
            {
                const int32_t left = std::max(x - 1, 0), right = std::min(x + 1, w - 1);
                const float centre = at(x, y);
                const float ixx = at(right, y) + at(left, y) - 2.0f * centre;
                const float iyy = at(x, down) + at(x, up) - 2.0f * centre;
                const float ixy = (at(right, down) + at(left, up) - at(right, up) - at(left, down)) * 0.25f;
                const int32_t fx = fieldColumn[size_t(x)], fy = fieldRow[size_t(y)];
                const float change =
                    (field->txx(fx, fy) * ixx + 2.0f * field->txy(fx, fy) * ixy + field->tyy(fx, fy) * iyy) * 0.3f;
                // The result goes straight into the buffer being read, so the left and upper
                // neighbours already hold this pass's values; running rows in parallel would
                // change the picture. A lone 65535 among 255s with txx 1 and the other tensors 0
                // changes by -39168 to 26367, byte 102.
                work[size_t(y) * size_t(w) + size_t(x)] = std::clamp(int32_t(centre + change), 0, 65535);
            }
        }
    for (size_t i = 0; i < work.size(); ++i)
        mask.pixels[i] = uint8_t(work[i] >> 8);
}

void smoothRgbaAlongOwnTensors(SxImageRgbaBytes& image, float amount, bool ignored)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    SxImageAlphaByte grey(image.width, image.height);
    grey.setGreyFrom(image);
    // The field must exist before the loop, which reuses grey as its channel buffer.
    const TensorField field = computeDiffusionTensors(grey);
    for (int channel = 1; channel <= 3; ++channel)
    {
        image.copyChannelTo(grey, channel);
        smoothMaskAlongTensors(grey, amount, ignored, &field);
        image.setChannelFrom(grey, channel);
    }
}
