#include "generators/AlphaMaskScreen.h"

#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"

#include <algorithm>
#include <cmath>

void screenAlphaMask(SxImageAlphaByte& target, const SxImageAlphaByte& source, const PixelBox* box)
{
    if (target.pixels == nullptr || source.pixels == nullptr)
        return;
    // Each mask is read with its own row length, so the loop must stay inside both.
    const int32_t lastColumn = std::min(target.width, source.width) - 1;
    const int32_t lastRow = std::min(target.height, source.height) - 1;
    int32_t left = 0, top = 0, right = lastColumn, bottom = lastRow;
    if (box != nullptr)
    {
        // Floor and ceiling bounds first, so that huge float edges cannot overflow the integers.
        left = static_cast<int32_t>(std::clamp(box->left, 0.0f, float(lastColumn) + 1.0f));
        top = static_cast<int32_t>(std::clamp(box->top, 0.0f, float(lastRow) + 1.0f));
        right = static_cast<int32_t>(std::clamp(box->right, -1.0f, float(lastColumn)));
        bottom = static_cast<int32_t>(std::clamp(box->bottom, -1.0f, float(lastRow)));
    }
    for (int32_t y = top; y <= bottom; ++y)
    {
        uint8_t* d = target.getRow(y);
        const uint8_t* s = source.getRow(y);
        for (int32_t x = left; x <= right; ++x)
            d[x] = uint8_t(d[x] + (255 - d[x]) * s[x] / 255);
    }
}
