#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// Pieces the blurs and filters of this folder share.
namespace blur
{
// A rectangle of whole pixels with inclusive edges.
struct Area
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = -1;
    int32_t y1 = -1;
    bool isEmpty() const { return x1 < x0 || y1 < y0; }
};

// The number of positions p - r .. p + r that lie in 0 .. n - 1.
inline int32_t spanCount(int32_t p, int32_t r, int32_t n)
{
    return std::min(p + r, n - 1) - std::max(p - r, 0) + 1;
}

// The image to read while the destination is written: a copy when the two
// are one image, the source itself otherwise.
template <typename Image> class SourceForReading
{
public:
    SourceForReading(const Image& source, const Image& destination)
    {
        if (&source == &destination)
            copy.emplace(source);
        else
            original = &source;
    }
    const Image& image() const { return copy ? *copy : *original; }

private:
    std::optional<Image> copy;
    const Image* original = nullptr;
};

// Box means of radius r over a width x height image with running sums, so the
// cost per pixel does not depend on r. load(x, y, values) gives the N values
// of a pixel; emit(x, y, sums, 1 / count) receives each pixel of the area with
// the sums of its window clipped to the image.
template <int N, typename Load, typename Emit>
void runningBoxMean(int32_t width, int32_t height, int32_t r, const Area& area, Load load, Emit emit)
{
    if (area.isEmpty())
        return;
    const int32_t cx0 = std::max(area.x0 - r, 0);
    const int32_t cx1 = std::min(area.x1 + r, width - 1);
    std::vector<uint64_t> columns(size_t(width) * N, 0);
    uint64_t values[N];
    auto addRow = [&](int32_t y, bool add)
    {
        for (int32_t x = cx0; x <= cx1; ++x)
        {
            load(x, y, values);
            uint64_t* column = columns.data() + size_t(x) * N;
            for (int c = 0; c < N; ++c)
                column[c] = add ? column[c] + values[c] : column[c] - values[c];
        }
    };
    std::vector<double> columnReciprocal(static_cast<size_t>(width));
    for (int32_t x = area.x0; x <= area.x1; ++x)
        columnReciprocal[size_t(x)] = 1.0 / double(spanCount(x, r, width));

    for (int32_t y = std::max(area.y0 - r, 0); y < std::min(area.y0 + r, height); ++y)
        addRow(y, true);
    for (int32_t y = area.y0; y <= area.y1; ++y)
    {
        if (y + r < height)
            addRow(y + r, true);
        if (y > area.y0 && y - r - 1 >= 0)
            addRow(y - r - 1, false);
        const double rowReciprocal = 1.0 / double(spanCount(y, r, height));
        uint64_t sums[N] = {};
        for (int32_t x = cx0; x < std::min(area.x0 + r, width); ++x)
            for (int c = 0; c < N; ++c)
                sums[c] += columns[size_t(x) * N + size_t(c)];
        for (int32_t x = area.x0; x <= area.x1; ++x)
        {
            if (x + r < width)
                for (int c = 0; c < N; ++c)
                    sums[c] += columns[size_t(x + r) * N + size_t(c)];
            if (x > area.x0 && x - r - 1 >= 0)
                for (int c = 0; c < N; ++c)
                    sums[c] -= columns[size_t(x - r - 1) * N + size_t(c)];
            emit(x, y, sums, rowReciprocal * columnReciprocal[size_t(x)]);
        }
    }
}
} // namespace blur
