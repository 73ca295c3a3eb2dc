#include "generators/ColourLists.h"

#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Fills the inclusive rectangle, clipped to the picture. (The image's own
// fillRect reads a box of all zeros as "the whole image", which a one-pixel
// cell at the origin would be.)
void fillCell(SxImageRgbaBytes& picture, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture.width - 1);
    bottom = std::min(bottom, picture.height - 1);
    for (int32_t y = top; y <= bottom; ++y)
    {
        uint8_t* p = picture.getRow(y) + size_t(left) * 4;
        for (int32_t x = left; x <= right; ++x, p += 4)
            ColourWord::store(p, colour);
    }
}
} // namespace

int nearestHueInList(const std::vector<int>& hues, int hue)
{
    int best = hue;
    int bestDistance = 720;
    for (int entry : hues)
    {
        const int d = hue - entry;
        const int distance = std::min({std::abs(d), std::abs(d - 360), std::abs(d + 360)});
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = entry;
        }
    }
    return best;
}

void drawColorSwatches(SxImageRgbaBytes& picture, std::vector<uint32_t> colours)
{
    if (picture.pixels == nullptr)
        return;
    picture.fill(ColourWord::make(255, 0, 0, 0));
    const int32_t n = int32_t(colours.size());
    if (n == 0)
        return;
    int32_t rows = int32_t(std::sqrt(double(n)));
    const int32_t columns = n / rows;
    if (rows * columns < n)
        ++rows;
    const int32_t cellHeight = picture.height / rows;
    const int32_t cellWidth = picture.width / columns;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t k = column + row * columns;
            if (k >= n)
                continue;
            fillCell(picture, column * cellWidth, row * cellHeight, (column + 1) * cellWidth - 1,
                     row * cellHeight + cellHeight - 1, colours[size_t(k)]);
        }
}

void drawColourSwatchColumns(SxImageRgbaBytes& picture, const std::vector<uint32_t>& colours)
{
    if (picture.pixels == nullptr)
        return;
    const int32_t side = picture.width / 20;
    for (size_t j = 0; j < colours.size(); ++j)
    {
        const int32_t column = int32_t(j / 11);
        const int32_t row = int32_t(j % 11);
        fillCell(picture, column * side, row * side, column * side + side, (row + 1) * side, colours[j]);
    }
}
