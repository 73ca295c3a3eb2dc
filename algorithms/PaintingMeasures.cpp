/*
 * Measures how a painting looks, alone or against its photo, from local averages.
 * reliefOutlierShare and countSpecks take window means from summed-area tables, so the work per
 * pixel does not grow with the window; lowFrequencyColourError adds up its grid cells directly
 * through boxMean. countSpecks needs three sets of means, marks bright spots in flat places and
 * then gathers them into groups with a flood fill. The images are only read, and input that fails
 * the opening checks gives a zero result.
 */
#include "algorithms/PaintingMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The weights add up to 1000 and the 500 rounds to nearest, so white gives 255500 / 1000 = 255.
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
    // Entry (y, x) holds the sum of the grey levels above row y and left of column x. The extra
    // first row and column stay 0, so windows touching the top or left edge need no special case.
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
    // Windows of 14 and 15 both give r = 7 and a side of 15.
    const int r = std::max(1, options.window) / 2;
    int64_t outliers = 0;
    // Border pixels are not judged, but they still count in the means of windows that reach them.
    for (int y = b; y < h - b; ++y)
    {
        const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
        for (int x = b; x < w - b; ++x)
        {
            const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
            const int64_t sum =
                table[size_t(y1) * size_t(w + 1) + size_t(x1)] - table[size_t(y0) * size_t(w + 1) + size_t(x1)] -
                table[size_t(y1) * size_t(w + 1) + size_t(x0)] + table[size_t(y0) * size_t(w + 1) + size_t(x0)];
            // The divisor is the clipped window's own size: at the corner of a large image, r = 7
            // leaves 8 * 8 = 64 pixels.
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
    // Having at least grid pixels along each inner side means that every cell holds at least one
    // pixel.
    if (painting.pixels == nullptr || photo.pixels == nullptr || photo.width != w || photo.height != h ||
        w - 2 * b < grid || h - 2 * b < grid || grid <= 0)
        return 0.0;
    double squares = 0.0;
    for (int gy = 0; gy < grid; ++gy)
    {
        // Neighbouring cells share their bound, so none overlap and no inner pixel is missed. With
        // 100 inner pixels and 32 cells, cell 0 runs from 0 up to but not including 3, and cell 7
        // from 21 to 25, one pixel wider.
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
    // If only red differs, by 0.3 in every cell, this gives sqrt(0.09 / 3), about 0.17.
    return std::sqrt(squares / (double(grid) * double(grid) * 3.0));
}

namespace
{
// Luma as a float, unrounded, so that thresholds of a few levels are judged
// on the true value.
std::vector<double> lumaPlane(const SxImageRgbaBytes& image)
{
    std::vector<double> luma(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* p = image.getRow(y);
        for (int x = 0; x < image.width; ++x, p += 4)
            luma[size_t(y) * size_t(image.width) + size_t(x)] = 0.299 * p[1] + 0.587 * p[2] + 0.114 * p[3];
    }
    return luma;
}

// Window means of a plane (the window clipped at the picture's edges).
std::vector<double> windowMeans(const std::vector<double>& plane, int w, int h, int window)
{
    // The same table scheme as in reliefOutlierShare, but in double because fractional luma and
    // its squares are passed in.
    std::vector<double> table(size_t(w + 1) * size_t(h + 1), 0.0);
    for (int y = 0; y < h; ++y)
    {
        double row = 0.0;
        for (int x = 0; x < w; ++x)
        {
            row += plane[size_t(y) * size_t(w) + size_t(x)];
            table[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
                table[size_t(y) * size_t(w + 1) + size_t(x + 1)] + row;
        }
    }
    const int r = std::max(1, window) / 2;
    std::vector<double> means(plane.size());
    for (int y = 0; y < h; ++y)
    {
        const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
        for (int x = 0; x < w; ++x)
        {
            const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
            const double sum =
                table[size_t(y1) * size_t(w + 1) + size_t(x1)] - table[size_t(y0) * size_t(w + 1) + size_t(x1)] -
                table[size_t(y1) * size_t(w + 1) + size_t(x0)] + table[size_t(y0) * size_t(w + 1) + size_t(x0)];
            means[size_t(y) * size_t(w) + size_t(x)] = sum / double((x1 - x0) * (y1 - y0));
        }
    }
    return means;
}
} // namespace

SpeckCount countSpecks(const SxImageRgbaBytes& painting, const SxImageRgbaBytes& photo, const SpeckOptions& options)
{
    SpeckCount result;
    const int w = painting.width, h = painting.height;
    if (painting.pixels == nullptr || photo.pixels == nullptr || photo.width != w || photo.height != h || w <= 0 ||
        h <= 0)
        return result;
    const int my = int(std::nearbyint(double(h) * options.marginShare));
    const int mx = int(std::nearbyint(double(w) * options.marginShare));
    if (w - 2 * mx <= 0 || h - 2 * my <= 0)
        return result;

    const std::vector<double> paintLuma = lumaPlane(painting);
    const std::vector<double> paintMean = windowMeans(paintLuma, w, h, options.window);
    std::vector<double> photoLuma = lumaPlane(photo);
    const std::vector<double> photoMean = windowMeans(photoLuma, w, h, options.window);
    // Squared in place only after photoMean is taken: the variance below is the mean of the
    // squares minus the square of the mean.
    for (double& v : photoLuma)
        v *= v;
    const std::vector<double> photoSquares = windowMeans(photoLuma, w, h, options.window);

    // Spots: bright and in a flat place, inside the margins.
    const int iw = w - 2 * mx, ih = h - 2 * my;
    std::vector<uint8_t> spot(size_t(iw) * size_t(ih), 0);
    int64_t flat = 0;
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x)
        {
            const size_t i = size_t(y + my) * size_t(w) + size_t(x + mx);
            // A window half 10 and half 20 has mean 15 and mean square 250, so the deviation is
            // sqrt(250 - 225) = 5, which is not below a limit of 5. Rounding can bring the
            // difference slightly under 0; without the max the root would be NaN and a flat pixel
            // would be skipped.
            const double deviation = std::sqrt(std::max(0.0, photoSquares[i] - photoMean[i] * photoMean[i]));
            if (!(deviation < options.flatDeviation))
                continue;
            // Counted before the brightness test, so flatMegapixels covers flat pixels whether or
            // not they are spots.
            ++flat;
            if (paintLuma[i] - paintMean[i] > options.threshold)
                spot[size_t(y) * size_t(iw) + size_t(x)] = 1;
        }
    result.flatMegapixels = double(flat) / 1e6;

    // 8-connected groups, small ones counted.
    std::vector<int> stack;
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x)
        {
            if (spot[size_t(y) * size_t(iw) + size_t(x)] != 1)
                continue;
            int size = 0;
            // 2 marks a pixel already taken. Marking at the push rather than at the pop puts each
            // pixel on the stack once, so size counts it once.
            spot[size_t(y) * size_t(iw) + size_t(x)] = 2;
            stack.assign(1, y * iw + x);
            while (!stack.empty())
            {
                const int at = stack.back();
                stack.pop_back();
                ++size;
                const int cx = at % iw, cy = at / iw;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= iw || ny >= ih)
                            continue;
                        uint8_t& s = spot[size_t(ny) * size_t(iw) + size_t(nx)];
                        if (s == 1)
                        {
                            s = 2;
                            stack.push_back(ny * iw + nx);
                        }
                    }
            }
            // Larger groups are used up without being counted. Margin pixels were never marked, so
            // a group that crosses into the margin is judged by its inner part alone.
            if (size <= options.maxPixels)
                ++result.specks;
        }
    return result;
}
