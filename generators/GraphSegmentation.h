#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SxImageRgbaBytes;

// Graph-based segmentation into regions of like colour: the image is
// smoothed, neighbouring pixels are joined by edges weighted by their colour
// distance, and edges from the lightest merge two regions when the edge is no
// heavier than either region's own threshold (its heaviest inner edge plus
// k / its size); regions below a minimum size are merged afterwards.

// Regions as sets of pixel numbers y × width + x, joined by rank.
struct DisjointSetForest
{
    struct Element
    {
        int32_t rank = 0;
        int32_t parent = 0;
        int32_t size = 1;
        // A colour word (alpha 255, red, green, blue), written at roots.
        uint32_t colour = 0;
    };

    explicit DisjointSetForest(int32_t elementCount);

    std::vector<Element> elements;
    int32_t setCount = 0;
    int32_t elementCount = 0;
};

// The root of the element's set; the element (only it) is hung on the root.
int32_t findSet(DisjointSetForest& forest, int32_t element);
// Joins two roots by rank; one fewer set.
void joinSets(DisjointSetForest& forest, int32_t x, int32_t y);

struct SegmentationEdge
{
    float weight = 0.0f;
    int32_t a = 0;
    int32_t b = 0;
};

// Red, green, blue bytes per pixel in rows, zeroed.
struct RgbByteImage
{
    RgbByteImage(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h) * 3, 0), width(w), height(h) {}
    uint8_t* row(int32_t y) { return pixels.data() + size_t(y) * size_t(width) * 3; }
    const uint8_t* row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width) * 3; }

    std::vector<uint8_t> pixels;
    int32_t width;
    int32_t height;
};

// One float per pixel in rows, zeroed.
struct FloatImage
{
    FloatImage(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h), 0.0f), width(w), height(h) {}
    float* row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
    const float* row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }

    std::vector<float> pixels;
    int32_t width;
    int32_t height;
};

// The one-sided Gaussian taps of the smoothing, normalised so that the
// symmetric mask sums to 1; sigma below 0.01 counts as 0.01.
std::vector<float> segmentationSmoothingMask(float sigma);
// Smooths the plane in both directions with that mask (the edge pixel repeats).
void smoothSegmentationPlane(FloatImage& plane, float sigma);

// Merges the vertices over the edges, which are sorted in place by weight.
std::unique_ptr<DisjointSetForest> segmentGraph(int32_t vertexCount, std::vector<SegmentationEdge>& edges, float k);

// The regions of the image with a colour at each root: a random one (from the
// C library's generator), or the mean of the region's pixels.
std::unique_ptr<DisjointSetForest> segmentImage(const RgbByteImage& image, float sigma, float k, int32_t minSize,
                                                int32_t& componentCount, bool randomColours);
// A new image with every pixel in its region's colour.
std::unique_ptr<RgbByteImage> segmentToColourImage(const RgbByteImage& image, float sigma, float k, int32_t minSize,
                                                   int32_t& componentCount, bool randomColours);
// A new image with each region in a colour drawn from the palette (colour
// words) by the shared random generator. An empty palette has nothing to
// draw: the result is null and the count 0.
std::unique_ptr<RgbByteImage> segmentToPaletteImage(const RgbByteImage& image, float sigma, float k, int32_t minSize,
                                                    int32_t& componentCount, const std::vector<uint32_t>& palette);

// The same on the colour bytes of an RGBA image; its alpha bytes never change.
std::unique_ptr<DisjointSetForest> segmentRgbaImage(const SxImageRgbaBytes& image, float sigma, float k,
                                                    int32_t minSize);
// In place: every pixel in its region's random colour.
void segmentRgbaRandomColours(SxImageRgbaBytes& image, float sigma, float k, int32_t minSize);
// In place: each region in a palette colour; an empty palette leaves the
// image as it is.
void segmentRgbaPaletteColours(SxImageRgbaBytes& image, float sigma, float k, int32_t minSize,
                               const std::vector<uint32_t>& palette);
