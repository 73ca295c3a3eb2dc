#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The mosaic: a grid of tile corners laid over the image, each corner pulled
// to the strongest edge nearby, every tile filled with the mean colour under
// it (or the image itself) and shaded as a raised tile lit from one side;
// tiles across a strong edge are split along it. All four bytes of a pixel
// are treated alike. Runs on the calling thread; two runs must not overlap
// (the settings and the draw counter are shared by the whole process).

struct MosaicSettings
{
    float tileSize = 15.0f;
    float tileHeight = 4.0f; // width of the shaded bevel, pixels
    float tileSpacing = 1.0f;
    float tileNeatness = 0.65f;
    bool allowSplit = true;
    float lightDirection = 135.0f; // degrees
    float colourVariation = 0.2f;
    bool antialiasing = true;
    bool colourAveraging = true;
    int32_t gridType = 1; // MosaicGridType
    bool roughSurface = false;
    bool blackTiles = true;
};

enum MosaicGridType : int32_t
{
    squareGrid = 0,
    hexagonGrid = 1,
    octagonGrid = 2,
    triangleGrid = 3,
};

// The settings every step reads, and the counter behind every random value
// of the mosaic (never reset, so two runs give different jitter).
extern MosaicSettings mosaicSettings;
extern int32_t mosaicDrawCounter;
// The next value in [0, 1): the hashed draw of the incremented counter.
float nextMosaicRandom();

struct MosaicPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Up to 12 points; adding to a full polygon does nothing.
struct MosaicPolygon
{
    static constexpr int32_t maxPoints = 12;

    void add(float x, float y);
    void translate(float dx, float dy);
    void scaleAbout(float factor, MosaicPoint centre);
    MosaicPoint centre() const;
    // Least and greatest x and y of the points.
    void extents(float& minX, float& minY, float& maxX, float& maxY) const;

    int32_t count = 0;
    std::array<MosaicPoint, maxPoints> points{};
};

// Tile corners: cells -1..rows and -1..cols, verticesPerCell per cell.
struct MosaicGrid
{
    int32_t rows = 0;
    int32_t cols = 0;
    int32_t verticesPerCell = 0;
    int32_t rowSize = 0; // vertices per row
    std::vector<MosaicPoint> vertices;

    // The first vertex of cell (row, col), both from -1.
    int32_t cellStart(int32_t row, int32_t col) const { return (row + 1) * rowSize + (col + 1) * verticesPerCell; }
    void allocate(int32_t rowCount, int32_t colCount, int32_t perCell);
};

// The light of one polygon edge: where it starts, its unit normal and how
// much light it catches.
struct MosaicEdgeLight
{
    float baseX = 0.0f, baseY = 0.0f;
    float normalX = 0.0f, normalY = 0.0f;
    float light = 0.0f;
};

// The smoothing and derivative taps of the gradient filter (-3..3) and their
// normalisers.
struct MosaicKernels
{
    std::array<int32_t, 7> smooth{};
    std::array<int32_t, 7> derivative{};
    int32_t smoothSum = 0;
    int32_t derivativeSum = 0;
};
MosaicKernels makeMosaicKernels(float deviation);

// One run: the light, the tile scale, the gradients, the grid and the tile
// being drawn.
struct MosaicContext
{
    explicit MosaicContext(const MosaicSettings& settings);

    float lightX = 0.0f;
    float lightY = 0.0f;
    float scale = 1.0f;
    std::vector<uint8_t> gradientX;
    std::vector<uint8_t> gradientY;
    std::vector<uint8_t> magnitude;
    int32_t width = 0;
    int32_t height = 0;
    // The region drawn: left, top inclusive; right, bottom exclusive.
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    MosaicGrid grid;
    std::array<uint8_t, 4> back{0, 0, 0, 0};
    std::array<uint8_t, 4> fore{255, 255, 255, 255};
    std::array<MosaicEdgeLight, MosaicPolygon::maxPoints> lights{};
    int32_t lightCount = 0;

    SxImageRgbaBytes* image = nullptr;
    SxImageAlphaByte* mask = nullptr;
    std::array<uint8_t, 4> tileColour{0, 0, 0, 0};
    float variation = 0.0f;
    float directionX = 0.0f, directionY = 0.0f;
    float locationX = 0.0f, locationY = 0.0f;
};

// The mosaic of the whole image in squares, no anti-aliasing and no colour
// variation; the mask, when given, is cleared and receives 255 in the tiles.
// The fifth and seventh arguments are not used.
void renderMosaic(SxImageRgbaBytes& image, SxImageAlphaByte* mask, int32_t tileSize, int32_t tileSpacing,
                  int32_t unused1, float neatness, int32_t unused2, bool blackTiles);

// The steps.
void findMosaicGradients(MosaicContext& context, const SxImageRgbaBytes& image);
void createSquareGrid(MosaicContext& context);
void createHexagonGrid(MosaicContext& context);
void createOctagonGrid(MosaicContext& context);
void createTriangleGrid(MosaicContext& context);
void localizeGrid(MosaicContext& context);
void renderGrid(MosaicContext& context);
void processTile(MosaicContext& context, const MosaicPolygon& polygon, bool allowSplit, bool varies);
void findTileDirection(MosaicContext& context, const MosaicPolygon& polygon);
void findTileColour(MosaicContext& context, const MosaicPolygon& polygon);
void splitTile(MosaicContext& context, const MosaicPolygon& polygon);
void renderTile(MosaicContext& context, const MosaicPolygon& polygon);
void fillTileWithColour(MosaicContext& context, const MosaicPolygon& polygon);
void fillTileFromImage(MosaicContext& context, const MosaicPolygon& polygon);
// The part of the polygon on the non-negative side of the line through the
// point along the vector.
MosaicPolygon clipPolygonByLine(const MosaicPolygon& polygon, MosaicPoint vector, MosaicPoint point);
// Widens the scanlines' column ranges (min inclusive, max exclusive) by one
// edge; rows outside the tables are skipped, horizontal edges add nothing.
void scanConvertEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<int32_t>& minimum,
                     std::vector<int32_t>& maximum);
// The shading of the tile being drawn at a position, -1..1.
float lightContribution(const MosaicContext& context, float x, float y);
