#include "algorithms/PaintingMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
int greyOf(const uint8_t* p)
{
    // Bytes A, R, G, B; integer Rec. 601 weights.
    return (int(p[1]) * 299 + int(p[2]) * 587 + int(p[3]) * 114 + 500) / 1000;
}

// Mean of each channel over the box [x0, x1) x [y0, y1).
void boxMean(const SxImageRgbaBytes& image, int x0, int y0, int x1, int y1, double mean[3])
{
    double sum[3] = {0.0, 0.0, 0.0};
    for (int y = y0; y < y1; ++y)
    {
        const uint8_t* p = image.getRow(y) + size_t(x0) * 4;
        for (int x = x0; x < x1; ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c + 1];
    }
    const double n = std::max(1.0, double(x1 - x0) * double(y1 - y0));
    for (int c = 0; c < 3; ++c)
        mean[c] = sum[c] / n / 255.0;
}
} // namespace

double reliefOutlierShare(const SxImageRgbaBytes& image, const ReliefOutlierOptions& options)
{
    const int w = image.width, h = image.height;
    const int b = std::max(0, options.border);
    if (image.pixels == nullptr || w - 2 * b <= 0 || h - 2 * b <= 0)
        return 0.0;
    // Summed-area table of the grey levels; the window is clipped at the image.
    std::vector<int> grey(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* p = image.getRow(y);
        for (int x = 0; x < w; ++x, p += 4)
            grey[size_t(y) * size_t(w) + size_t(x)] = greyOf(p);
    }
    std::vector<int64_t> table(size_t(w + 1) * size_t(h + 1), 0);
    for (int y = 0; y < h; ++y)
    {
        int64_t row = 0;
        for (int x = 0; x < w; ++x)
        {
            row += grey[size_t(y) * size_t(w) + size_t(x)];
            table[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
                table[size_t(y) * size_t(w + 1) + size_t(x + 1)] + row;
        }
    }
    const int r = std::max(1, options.window) / 2;
    int64_t outliers = 0;
    for (int y = b; y < h - b; ++y)
    {
        const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
        for (int x = b; x < w - b; ++x)
        {
            const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
            const int64_t sum =
                table[size_t(y1) * size_t(w + 1) + size_t(x1)] - table[size_t(y0) * size_t(w + 1) + size_t(x1)] -
                table[size_t(y1) * size_t(w + 1) + size_t(x0)] + table[size_t(y0) * size_t(w + 1) + size_t(x0)];
            const double mean = double(sum) / double((x1 - x0) * (y1 - y0));
            if (std::fabs(double(grey[size_t(y) * size_t(w) + size_t(x)]) - mean) > double(options.threshold))
                ++outliers;
        }
    }
    return double(outliers) / (double(w - 2 * b) * double(h - 2 * b));
}

double lowFrequencyColourError(const SxImageRgbaBytes& painting, const SxImageRgbaBytes& photo, int border, int grid)
{
    const int w = painting.width, h = painting.height;
    const int b = std::max(0, border);
    if (painting.pixels == nullptr || photo.pixels == nullptr || photo.width != w || photo.height != h ||
        w - 2 * b < grid || h - 2 * b < grid || grid <= 0)
        return 0.0;
    double squares = 0.0;
    for (int gy = 0; gy < grid; ++gy)
    {
        const int y0 = b + (h - 2 * b) * gy / grid, y1 = b + (h - 2 * b) * (gy + 1) / grid;
        for (int gx = 0; gx < grid; ++gx)
        {
            const int x0 = b + (w - 2 * b) * gx / grid, x1 = b + (w - 2 * b) * (gx + 1) / grid;
            double a[3], p[3];
            boxMean(painting, x0, y0, x1, y1, a);
            boxMean(photo, x0, y0, x1, y1, p);
            for (int c = 0; c < 3; ++c)
                squares += (a[c] - p[c]) * (a[c] - p[c]);
        }
    }
    return std::sqrt(squares / (double(grid) * double(grid) * 3.0));
}
