/*
 * Splits a picture into regions of similar colour and paints each region in one colour. The
 * channels are blurred as float planes, neighbouring pixels are linked by edges weighted with
 * their RGB distance, and a union-find forest joins pixels along those edges from the lightest up.
 * A second walk over the sorted edges absorbs regions that are too small. Forest elements and
 * colour tables share one numbering, y * width + x, and a region is known by the number of its
 * root.
 */
#include "generators/GraphSegmentation.h"

#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

DisjointSetForest::DisjointSetForest(int32_t count)
    : elements(size_t(std::max(count, 0))), setCount(std::max(count, 0)), elementCount(std::max(count, 0))
{
    for (int32_t i = 0; i < elementCount; ++i)
        elements[size_t(i)].parent = i;
}

// Climbs the parent links to the element that is its own parent. Only the queried element is then
// hung directly below the root, which shortens later climbs, so even a lookup writes to the
// forest.
int32_t findSet(DisjointSetForest& forest, int32_t element)
{
    int32_t root = element;
    while (root != forest.elements[size_t(root)].parent)
        root = forest.elements[size_t(root)].parent;
    forest.elements[size_t(element)].parent = root;
    return root;
}

// Both arguments must be roots, and different ones: sizes are added and the set count drops
// without a check. The root of higher rank stays on top to keep the trees shallow; at equal rank y
// wins, so callers must not assume x is still a root.
void joinSets(DisjointSetForest& forest, int32_t x, int32_t y)
{
    auto& ex = forest.elements[size_t(x)];
    auto& ey = forest.elements[size_t(y)];
    if (ey.rank < ex.rank)
    {
        ey.parent = x;
        ex.size += ey.size;
    }
    else
    {
        ex.parent = y;
        ey.size += ex.size;
        if (ex.rank == ey.rank)
            ey.rank++;
    }
    forest.setCount--;
}

std::vector<float> segmentationSmoothingMask(float sigma)
{
    // The lower limit keeps the division below finite; at 0.01 the mask is 1 followed by 0, which
    // leaves a plane as it was.
    const float s = std::max(sigma, 0.01f);
    const int32_t length = int32_t(std::ceil(s * 4.0f)) + 1;
    std::vector<float> mask(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
    {
        const float t = float(i) / s;
        mask[size_t(i)] = std::exp(-0.5f * t * t);
    }
    float sum = 0.0f;
    // The mask holds the centre and one side only, so the side counts twice in the total. For
    // sigma 0.5 the weights 1, 0.135 and 0.0003 become about 0.787, 0.106 and 0.0003.
    for (int32_t i = 1; i < length; ++i)
        sum += std::fabs(mask[size_t(i)]);
    const float total = 2.0f * sum + std::fabs(mask[0]);
    for (float& m : mask)
        m /= total;
    return mask;
}

namespace
{
// Convolves each row with the symmetric mask and writes the result transposed.
void convolveRowsTransposed(const FloatImage& source, FloatImage& destination, const std::vector<float>& mask)
{
    const int32_t w = source.width, h = source.height;
    const int32_t length = int32_t(mask.size());
    for (int32_t y = 0; y < h; ++y)
    {
        const float* row = source.row(y);
        for (int32_t x = 0; x < w; ++x)
        {
            float sum = mask[0] * row[x];
            // Positions past either end of the row read its first or last pixel, so flat areas
            // keep their value up to the border.
            for (int32_t i = 1; i < length; ++i)
                sum += mask[size_t(i)] * (row[std::max(x - i, 0)] + row[std::min(x + i, w - 1)]);
            destination.row(x)[y] = sum;
        }
    }
}

RgbByteImage rgbFromRgba(const SxImageRgbaBytes& image)
{
    RgbByteImage rgb(image.width, image.height);
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i)
        std::copy(image.pixels + i * 4 + 1, image.pixels + i * 4 + 4, rgb.pixels.data() + i * 3);
    return rgb;
}

void copyRgbIntoRgba(const RgbByteImage& rgb, SxImageRgbaBytes& image)
{
    // Alpha, the first byte of each pixel, keeps its value.
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i)
        std::copy(rgb.pixels.data() + i * 3, rgb.pixels.data() + i * 3 + 3, image.pixels + i * 4 + 1);
}

// A colour word of three low bytes from the C library's generator.
uint32_t randomColourWord()
{
    // Three statements fix the order of the draws, which would be unspecified for arguments of one
    // call; each keeps the low eight bits.
    const uint8_t r = uint8_t(std::rand());
    const uint8_t g = uint8_t(std::rand());
    const uint8_t b = uint8_t(std::rand());
    return ColourWord::make(255, r, g, b);
}

std::vector<uint32_t> randomColourTable(size_t count)
{
    std::vector<uint32_t> colours(count);
    for (auto& c : colours)
        c = randomColourWord();
    return colours;
}

// Smoothing, edges, the graph merge and the small-region merge: the forest
// without colours.
std::unique_ptr<DisjointSetForest> segmentRegions(const RgbByteImage& image, float sigma, float k, int32_t minSize,
                                                  int32_t& componentCount)
{
    const int32_t w = image.width, h = image.height;
    FloatImage planes[3] = {FloatImage(w, h), FloatImage(w, h), FloatImage(w, h)};
    for (int c = 0; c < 3; ++c)
    {
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
            planes[c].pixels[i] = float(image.pixels[i * 3 + size_t(c)]);
        smoothSegmentationPlane(planes[c], sigma);
    }

    auto difference = [&planes, w](int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        float sum = 0.0f;
        for (const FloatImage& p : planes)
        {
            const float d =
                p.pixels[size_t(y1) * size_t(w) + size_t(x1)] - p.pixels[size_t(y2) * size_t(w) + size_t(x2)];
            sum += d * d;
        }
        return std::sqrt(sum);
    };
    std::vector<SegmentationEdge> edges;
    edges.reserve(size_t(w) * size_t(h) * 4);
    auto addEdge = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        edges.push_back({difference(x1, y1, x2, y2), y1 * w + x1, y2 * w + x2});
    };
    // Four of the eight neighbours are enough, since the other four add the same pairs from their
    // side. A 2 x 2 picture gives 6 edges, one for each pair of its pixels.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            if (x < w - 1)
                addEdge(x, y, x + 1, y);
            if (y < h - 1)
                addEdge(x, y, x, y + 1);
            if (x < w - 1 && y < h - 1)
                addEdge(x, y, x + 1, y + 1);
            if (x < w - 1 && y > 0)
                addEdge(x, y, x + 1, y - 1);
        }

    auto forest = segmentGraph(w * h, edges, k);
    // segmentGraph left the edges sorted, so a region of fewer than minSize pixels joins across
    // its lightest border first. Roots are looked up afresh for every edge because earlier joins
    // move them.
    for (const SegmentationEdge& e : edges)
    {
        const int32_t a = findSet(*forest, e.a);
        const int32_t b = findSet(*forest, e.b);
        if (a != b && (forest->elements[size_t(a)].size < minSize || forest->elements[size_t(b)].size < minSize))
            joinSets(*forest, a, b);
    }
    componentCount = forest->setCount;
    return forest;
}
} // namespace

void smoothSegmentationPlane(FloatImage& plane, float sigma)
{
    const std::vector<float> mask = segmentationSmoothingMask(sigma);
    FloatImage transposed(plane.height, plane.width);
    // The two passes blur rows and then columns, and the second transposition turns the plane
    // upright again.
    convolveRowsTransposed(plane, transposed, mask);
    convolveRowsTransposed(transposed, plane, mask);
}

std::unique_ptr<DisjointSetForest> segmentGraph(int32_t vertexCount, std::vector<SegmentationEdge>& edges, float k)
{
    std::sort(edges.begin(), edges.end(),
              [](const SegmentationEdge& a, const SegmentationEdge& b) { return a.weight < b.weight; });
    auto forest = std::make_unique<DisjointSetForest>(vertexCount);
    // The entry at a root is the heaviest edge that region still accepts; a single pixel accepts
    // up to k.
    std::vector<float> threshold(size_t(std::max(vertexCount, 0)), k);
    for (const SegmentationEdge& e : edges)
    {
        int32_t a = findSet(*forest, e.a);
        const int32_t b = findSet(*forest, e.b);
        if (a != b && e.weight <= threshold[size_t(a)] && e.weight <= threshold[size_t(b)])
        {
            joinSets(*forest, a, b);
            // Either root may have survived the join, and the new limit must be stored at the one
            // that did.
            a = findSet(*forest, a);
            // Edges arrive in rising weight, so this one is the heaviest used in the joined
            // region, and k / size is the slack on top. With k = 300 an edge of 5 joining two
            // pixels gives 5 + 150 = 155; the slack shrinks with growth, so a larger k favours
            // larger regions.
            threshold[size_t(a)] = e.weight + k / float(forest->elements[size_t(a)].size);
        }
    }
    return forest;
}

std::unique_ptr<DisjointSetForest> segmentImage(const RgbByteImage& image, float sigma, float k, int32_t minSize,
                                                int32_t& componentCount, bool randomColours)
{
    auto forest = segmentRegions(image, sigma, k, minSize, componentCount);
    const int32_t n = image.width * image.height;
    if (randomColours)
    {
        const std::vector<uint32_t> colours = randomColourTable(size_t(n));
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t root = findSet(*forest, i);
            forest->elements[size_t(root)].colour = colours[size_t(root)];
        }
        return forest;
    }

    // 64-bit sums, as 255 per pixel could overflow 32 bits beyond about 8.4 million pixels.
    std::vector<int64_t> sums(size_t(n) * 3, 0);
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t root = findSet(*forest, i);
        for (int c = 0; c < 3; ++c)
            sums[size_t(root) * 3 + size_t(c)] += image.pixels[size_t(i) * 3 + size_t(c)];
    }
    for (int32_t i = 0; i < n; ++i)
    {
        // Only roots hold a region's full size and receive its colour; the average is truncated,
        // so 10 and 11 give 10.
        auto& e = forest->elements[size_t(i)];
        if (e.parent != i)
            continue;
        const int64_t* s = &sums[size_t(i) * 3];
        e.colour = ColourWord::make(255, uint8_t(s[0] / e.size), uint8_t(s[1] / e.size), uint8_t(s[2] / e.size));
    }
    return forest;
}

std::unique_ptr<RgbByteImage> segmentToColourImage(const RgbByteImage& image, float sigma, float k, int32_t minSize,
                                                   int32_t& componentCount, bool randomColours)
{
    auto forest = segmentImage(image, sigma, k, minSize, componentCount, randomColours);
    auto result = std::make_unique<RgbByteImage>(image.width, image.height);
    const int32_t n = image.width * image.height;
    std::vector<uint32_t> fresh;
    if (randomColours)
        fresh = randomColourTable(size_t(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t root = findSet(*forest, i);
        const uint32_t c = randomColours ? fresh[size_t(root)] : forest->elements[size_t(root)].colour;
        uint8_t* p = result->pixels.data() + size_t(i) * 3;
        p[0] = ColourWord::red(c);
        p[1] = ColourWord::green(c);
        p[2] = ColourWord::blue(c);
    }
    return result;
}

std::unique_ptr<RgbByteImage> segmentToPaletteImage(const RgbByteImage& image, float sigma, float k, int32_t minSize,
                                                    int32_t& componentCount, const std::vector<uint32_t>& palette)
{
    // With no colour to draw every pick would read past the list.
    jassert(!palette.empty());
    if (palette.empty())
    {
        componentCount = 0;
        return nullptr;
    }
    auto forest = segmentRegions(image, sigma, k, minSize, componentCount);
    const int32_t n = image.width * image.height;
    std::vector<uint32_t> picks(static_cast<size_t>(n));
    const size_t last = palette.size() - 1;
    // One pick per pixel number, not per region, so the count of draws depends on the picture's
    // size alone. With five colours a draw of 0.5 gives 2.5, entry 2; the limit covers a product
    // that reaches the palette's size.
    for (auto& pick : picks)
        pick = palette[std::min(size_t(seededRandomFloat() * float(palette.size())), last)];
    auto result = std::make_unique<RgbByteImage>(image.width, image.height);
    for (int32_t i = 0; i < n; ++i)
    {
        const uint32_t c = picks[size_t(findSet(*forest, i))];
        uint8_t* p = result->pixels.data() + size_t(i) * 3;
        p[0] = ColourWord::red(c);
        p[1] = ColourWord::green(c);
        p[2] = ColourWord::blue(c);
    }
    return result;
}

std::unique_ptr<DisjointSetForest> segmentRgbaImage(const SxImageRgbaBytes& image, float sigma, float k,
                                                    int32_t minSize)
{
    int32_t count = 0;
    return segmentImage(rgbFromRgba(image), sigma, k, minSize, count, false);
}

void segmentRgbaRandomColours(SxImageRgbaBytes& image, float sigma, float k, int32_t minSize)
{
    int32_t count = 0;
    const auto coloured = segmentToColourImage(rgbFromRgba(image), sigma, k, minSize, count, true);
    copyRgbIntoRgba(*coloured, image);
}

void segmentRgbaPaletteColours(SxImageRgbaBytes& image, float sigma, float k, int32_t minSize,
                               const std::vector<uint32_t>& palette)
{
    int32_t count = 0;
    const auto coloured = segmentToPaletteImage(rgbFromRgba(image), sigma, k, minSize, count, palette);
    // An empty palette gives no picture, and the image then stays as it was.
    if (coloured)
        copyRgbIntoRgba(*coloured, image);
}
