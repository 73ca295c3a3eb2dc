/*
 * Turns an image into mosaic tiles in place. renderMosaic fills the shared settings, measures how
 * strongly the picture changes at each pixel, lays out a grid of vertices, lets localizeGrid pull
 * them toward strong edges and has renderGrid build polygons from neighbouring vertices. Each
 * polygon goes through processTile, which draws it whole or cuts it in two along the edge that
 * runs through it, and then shrinks, lights and fills it. The gradients have to be found before
 * the first tile is drawn, because tiles overwrite the pixels they are computed from. Settings and
 * the random counter are globals, so two runs must not overlap.
 */
#include "generators/Mosaic.h"

#include "generators/SelectionMasks.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

// Read directly by the grid, tile and lighting functions, not just through the context. A change
// in the middle of a run would therefore disagree with the scale and light direction that
// MosaicContext has already derived from it.
MosaicSettings mosaicSettings;
int32_t mosaicDrawCounter = 0;

// The counter is the only state: the first call hashes 1, the next 2, and so on. Results thus
// depend on how many draws came before, and adding or removing a call anywhere shifts each later
// one. Nothing here sets the counter back between runs.
float nextMosaicRandom()
{
    return hashedRandomFloat(++mosaicDrawCounter, 0);
}

// ---- Polygon and grid ------------------------------------------------------

void MosaicPolygon::add(float x, float y)
{
    // Points past the capacity are dropped silently, so count stays a valid bound for the array
    // and the outline closes from the last kept point to the first.
    if (count >= maxPoints)
        return;
    points[size_t(count++)] = {x, y};
}

void MosaicPolygon::translate(float dx, float dy)
{
    for (int32_t i = 0; i < count; ++i)
    {
        points[size_t(i)].x += dx;
        points[size_t(i)].y += dy;
    }
}

void MosaicPolygon::scaleAbout(float factor, MosaicPoint c)
{
    for (int32_t i = 0; i < count; ++i)
    {
        auto& p = points[size_t(i)];
        p.x = c.x + (p.x - c.x) * factor;
        p.y = c.y + (p.y - c.y) * factor;
    }
}

// The mean of the corner points, not the centre of the area, so several corners close together
// pull it their way. An empty polygon returns before the division.
MosaicPoint MosaicPolygon::centre() const
{
    MosaicPoint c;
    if (count == 0)
        return c;
    for (int32_t i = 0; i < count; ++i)
    {
        c.x += points[size_t(i)].x;
        c.y += points[size_t(i)].y;
    }
    c.x /= float(count);
    c.y /= float(count);
    return c;
}

void MosaicPolygon::extents(float& minX, float& minY, float& maxX, float& maxY) const
{
    // The start values lie outside any usable coordinate. An empty polygon leaves the minimum
    // above the maximum, which scanTile turns into a size of zero, and their difference of two
    // billion still fits 32 bits.
    minX = minY = 1.0e9f;
    maxX = maxY = -1.0e9f;
    for (int32_t i = 0; i < count; ++i)
    {
        minX = std::min(minX, points[size_t(i)].x);
        maxX = std::max(maxX, points[size_t(i)].x);
        minY = std::min(minY, points[size_t(i)].y);
        maxY = std::max(maxY, points[size_t(i)].y);
    }
}

void MosaicGrid::allocate(int32_t rowCount, int32_t colCount, int32_t perCell)
{
    rows = rowCount;
    cols = colCount;
    verticesPerCell = perCell;
    // One extra cell on each side, so that indices -1 to rows and -1 to cols are valid. renderGrid
    // relies on this when it reaches from a cell into the next row and column. A grid of 3 x 4
    // cells with one vertex each holds 5 x 6 = 30 vertices.
    rowSize = (cols + 2) * perCell;
    vertices.assign(size_t(rows + 2) * size_t(rowSize), MosaicPoint{});
}

// ---- Context and gradients ------------------------------------------------

MosaicContext::MosaicContext(const MosaicSettings& settings)
{
    const float pi = 3.14159265f;
    const float a = settings.lightDirection * pi / 180.0f;
    // A unit vector with y growing downwards: 0 degrees gives (-1, 0) and 90 degrees gives (0, 1).
    lightX = -std::cos(a);
    lightY = std::sin(a);
    // The share of its size a tile keeps, so that the spacing is left over as a gap: size 20 with
    // spacing 2 gives 0.9, an 18 pixel tile. Wide spacings stop at 0.5, which is also what the
    // formula gives at exactly half the size, so there is no jump. tileSize must not be zero.
    scale = settings.tileSpacing > settings.tileSize / 2.0f ? 0.5f : 1.0f - settings.tileSpacing / settings.tileSize;
}

// Integer taps of a Gaussian and its slope, three to each side. For a deviation of 1 the smoothing
// taps from the middle outwards are 255, 154, 34 and 2 with sum 635, and the slope taps are 0,
// 154, 69 and 8. The deviation must not be zero.
MosaicKernels makeMosaicKernels(float deviation)
{
    MosaicKernels k;
    const double s2 = double(deviation) * double(deviation);
    for (int32_t i = 0; i <= 3; ++i)
    {
        const double e = std::exp(-double(i * i) / (2.0 * s2));
        const int32_t g = int32_t(255.0 * e);
        const int32_t d = i == 0 ? 0 : int32_t(255.0 * double(i) / s2 * e);
        k.smooth[size_t(3 + i)] = k.smooth[size_t(3 - i)] = g;
        k.derivative[size_t(3 + i)] = d;
        k.derivative[size_t(3 - i)] = -d;
    }
    for (int32_t i = 0; i < 7; ++i)
    {
        k.smoothSum += k.smooth[size_t(i)];
        // Twice the positive half, 2 x 231 = 462 for a deviation of 1. A full step from 0 to 255
        // then yields 231 x 255 / 462 = 127, which just fits a byte once filterPass has added 128.
        if (k.derivative[size_t(i)] > 0)
            k.derivativeSum += 2 * k.derivative[size_t(i)];
    }
    return k;
}

namespace
{
uint8_t clampToByte(int32_t v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// One separable pass over all four bytes of every pixel, along columns
// (vertical) or rows; taps beyond the image take the edge pixel.
void filterPass(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int32_t w, int32_t h, bool vertical,
                const std::array<int32_t, 7>& taps, bool derivative, int32_t normaliser)
{
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 4; ++c)
            {
                int32_t sum = 0;
                for (int32_t t = -3; t <= 3; ++t)
                {
                    const int32_t sx = vertical ? x : std::clamp(x + t, 0, w - 1);
                    const int32_t sy = vertical ? std::clamp(y + t, 0, h - 1) : y;
                    sum += taps[size_t(t + 3)] * in[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(c)];
                }
                out[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                    derivative ? clampToByte(sum / normaliser + 128) : clampToByte(sum / normaliser);
            }
}

// Per pixel the byte of the four farthest from 128 (the earlier on ties).
void strongestBytes(const std::vector<uint8_t>& filtered, std::vector<uint8_t>& plane)
{
    // Picks one channel instead of averaging, so an edge visible in a single channel keeps its
    // full strength. Bytes 100, 128, 150, 120 lie 28, 0, 22 and 8 away from 128, and 100 is taken.
    for (size_t i = 0; i < plane.size(); ++i)
    {
        const uint8_t* p = &filtered[i * 4];
        uint8_t best = p[0];
        for (int c = 1; c < 4; ++c)
            if (std::abs(int32_t(p[c]) - 128) > std::abs(int32_t(best) - 128))
                best = p[c];
        plane[i] = best;
    }
}

// The polygon's scanlines at a supersampling of k, relative to its truncated
// extents: per row, covered sample columns from minimum up to maximum.
struct TileScan
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t k = 1;
    std::vector<int32_t> minimum, maximum;
};

TileScan scanTile(const MosaicPolygon& polygon, int32_t k)
{
    TileScan scan;
    scan.k = k;
    float minX, minY, maxX, maxY;
    polygon.extents(minX, minY, maxX, maxY);
    scan.left = int32_t(minX);
    scan.top = int32_t(minY);
    scan.right = int32_t(maxX);
    scan.bottom = int32_t(maxY);
    const int32_t sizeX = std::max(scan.right - scan.left, 0) * k;
    const int32_t sizeY = std::max(scan.bottom - scan.top, 0) * k;
    // Each row starts out empty, with the minimum at the right end and the maximum at 0. Rows that
    // no edge crosses stay that way and the loops over them do nothing.
    scan.minimum.assign(size_t(sizeY), sizeX);
    scan.maximum.assign(size_t(sizeY), 0);
    for (int32_t i = 0; i < polygon.count; ++i)
    {
        const MosaicPoint& a = polygon.points[size_t(i == 0 ? polygon.count - 1 : i - 1)];
        const MosaicPoint& b = polygon.points[size_t(i)];
        // The offset is removed and the factor k applied before truncation, so with k = 3 the
        // corners are placed to a third of a pixel. Only the outermost crossings of a row are
        // kept, so a dent in the side of a polygon is filled in.
        scanConvertEdge(int32_t((a.x - float(scan.left)) * float(k)), int32_t((a.y - float(scan.top)) * float(k)),
                        int32_t((b.x - float(scan.left)) * float(k)), int32_t((b.y - float(scan.top)) * float(k)),
                        scan.minimum, scan.maximum);
    }
    return scan;
}

// The right and bottom limits are exclusive. The outer cells of a grid reach beyond the image, and
// this test is what keeps their pixels from being read or written.
bool insideRegion(const MosaicContext& c, int32_t x, int32_t y)
{
    return x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
}

// Calls visit(x, y) for every pixel of the polygon (no supersampling) inside
// the region.
template <typename Visit> void forEachTilePixel(const MosaicContext& c, const MosaicPolygon& polygon, Visit visit)
{
    const TileScan scan = scanTile(polygon, 1);
    for (size_t r = 0; r < scan.minimum.size(); ++r)
    {
        const int32_t y = scan.top + int32_t(r);
        for (int32_t col = scan.minimum[r]; col < scan.maximum[r]; ++col)
        {
            const int32_t x = scan.left + col;
            if (insideRegion(c, x, y))
                visit(x, y);
        }
    }
}

// Must run for the polygon about to be filled, since lightContribution reads the list it leaves in
// the context. There is one entry per edge, so lights needs room for as many entries as a polygon
// has points.
void computeEdgeLights(MosaicContext& c, const MosaicPolygon& polygon)
{
    c.lightCount = 0;
    for (int32_t i = 0; i < polygon.count; ++i)
    {
        const MosaicPoint& a = polygon.points[size_t(i == 0 ? polygon.count - 1 : i - 1)];
        const MosaicPoint& b = polygon.points[size_t(i)];
        const int32_t ax = int32_t(a.x), ay = int32_t(a.y), bx = int32_t(b.x), by = int32_t(b.y);
        MosaicEdgeLight& e = c.lights[size_t(c.lightCount++)];
        e.baseX = float(ax);
        e.baseY = float(ay);
        const float r = std::sqrt(float((bx - ax) * (bx - ax) + (by - ay) * (by - ay)));
        // The edge direction turned by a quarter. For corners listed clockwise on screen it points
        // into the tile: an edge running straight down gives (-1, 0). An edge of no length gets a
        // zero normal and so adds no light, instead of dividing by zero.
        e.normalX = r == 0.0f ? 0.0f : -float(by - ay) / r;
        e.normalY = r == 0.0f ? 0.0f : float(bx - ax) / r;
        e.light = c.lightX * e.normalX + c.lightY * e.normalY;
    }
}

// Positive light moves the value toward fore, negative light toward back. With v = 100 and fore =
// 255, a contribution of 0.5 gives 100 + 77 = 177; with back = 0, a contribution of -0.5 gives 50.
uint8_t shade(int32_t v, float contribution, uint8_t fore, uint8_t back)
{
    const int32_t s = contribution >= 0.0f ? v + int32_t(float(fore - v) * contribution)
                                           : v + int32_t(float(v - back) * contribution);
    return clampToByte(s);
}

// Coverage (0..255) and the light of each covered pixel of the tile inside
// the region.
template <typename Write> void fillTile(MosaicContext& c, const MosaicPolygon& polygon, Write write)
{
    computeEdgeLights(c, polygon);
    const int32_t k = mosaicSettings.antialiasing ? 3 : 1;
    const TileScan scan = scanTile(polygon, k);
    const int32_t pixelsX = scan.right - scan.left, pixelsY = scan.bottom - scan.top;
    for (int32_t py = 0; py < pixelsY; ++py)
    {
        const int32_t y = scan.top + py;
        for (int32_t px = 0; px < pixelsX; ++px)
        {
            const int32_t x = scan.left + px;
            if (!insideRegion(c, x, y))
                continue;
            int32_t covered = 0;
            for (int32_t j = 0; j < k; ++j)
            {
                const size_t row = size_t(py * k + j);
                for (int32_t i = 0; i < k; ++i)
                {
                    const int32_t col = px * k + i;
                    if (col >= scan.minimum[row] && col < scan.maximum[row])
                        ++covered;
                }
            }
            // The covered samples as a share of 255: 4 of 9 give 113. Without antialiasing there
            // is one sample, so the result is 0 or 255. Uncovered pixels are never passed to
            // write, so this function leaves the gaps between tiles as they were.
            const int32_t m = 255 * covered / (k * k);
            if (m <= 0)
                continue;
            const float contribution = lightContribution(c, float(px * k) / float(k) + float(scan.left),
                                                         float(py * k) / float(k) + float(scan.top));
            write(x, y, m, contribution);
        }
    }
}
} // namespace

// Each gradient is smoothed along one axis and differentiated along the other. The pixels are
// copied as one block of width x height x 4 bytes, so the rows must follow each other without
// padding.
void findMosaicGradients(MosaicContext& c, const SxImageRgbaBytes& image)
{
    const int32_t w = image.width, h = image.height;
    c.width = w;
    c.height = h;
    const size_t n = size_t(w) * size_t(h);
    const MosaicKernels k = makeMosaicKernels(1.0f);
    const std::vector<uint8_t> source(image.pixels, image.pixels + n * 4);
    std::vector<uint8_t> pass1(n * 4), pass2(n * 4);
    c.gradientX.assign(n, 128);
    c.gradientY.assign(n, 128);
    c.magnitude.assign(n, 0);

    filterPass(source, pass1, w, h, true, k.smooth, false, k.smoothSum);
    filterPass(pass1, pass2, w, h, false, k.derivative, true, k.derivativeSum);
    strongestBytes(pass2, c.gradientX);
    // Here the derivative comes first, so the smoothing pass works on values already centred on
    // 128. Its taps are divided by their own sum, which leaves a flat 128 at 128.
    filterPass(source, pass1, w, h, true, k.derivative, true, k.derivativeSum);
    filterPass(pass1, pass2, w, h, false, k.smooth, false, k.smoothSum);
    strongestBytes(pass2, c.gradientY);

    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            {
                // The outermost pixels get a fixed weak value. It stays below the 5.5 that
                // findTileDirection asks for, so the image border never counts as an edge that
                // could split a tile.
                c.magnitude[i] = 5;
                continue;
            }
            const float gx = float(c.gradientX[i]) - 128.0f, gy = float(c.gradientY[i]) - 128.0f;
            c.magnitude[i] = clampToByte(int32_t(std::sqrt(gy * gy + gx * gx)));
        }
}

// ---- Grids -------------------------------------------------------------------

void createSquareGrid(MosaicContext& c)
{
    const int32_t step = int32_t(mosaicSettings.tileSize);
    const int32_t w = c.x2 - c.x1, h = c.y2 - c.y1;
    c.grid.allocate((h + step - 1) / step, (w + step - 1) / step, 1);
    for (int32_t i = -1; i <= c.grid.rows; ++i)
        for (int32_t j = -1; j <= c.grid.cols; ++j)
        {
            MosaicPoint& p = c.grid.vertices[size_t(c.grid.cellStart(i, j))];
            p.x = float(c.x1 + j * step + step / 2);
            p.y = float(c.y1 + i * step + step / 2);
        }
}

// tileSize is the height between the flat top and bottom, and cw the side length. A cell is 3 cw
// wide and stores four vertices; renderGrid takes the other corners of its two hexagons from the
// cells to the right and below.
void createHexagonGrid(MosaicContext& c)
{
    const float t = mosaicSettings.tileSize;
    const float cw = t / std::sqrt(3.0f);
    const float stepX = 3.0f * cw;
    const float w = float(c.x2 - c.x1), h = float(c.y2 - c.y1);
    c.grid.allocate(int32_t((h + t - 1.0f) / t), int32_t((w + 2.0f * stepX - 1.0f) / stepX), 4);
    for (int32_t i = -1; i <= c.grid.rows; ++i)
        for (int32_t j = -1; j <= c.grid.cols; ++j)
        {
            const float x = float(c.x1) + float(j) * stepX, y = float(c.y1) + float(i) * t;
            MosaicPoint* p = &c.grid.vertices[size_t(c.grid.cellStart(i, j))];
            p[0] = {x + cw / 2.0f, y};
            p[1] = {x + 3.0f * cw / 2.0f, y};
            p[2] = {x + 2.0f * cw, y + t / 2.0f};
            p[3] = {x, y + t / 2.0f};
        }
}

// tileSize is the width across opposite flat sides, made up of one side and two legs of the cut
// corners: for 24.14 the side is 10 and each leg 7.07. Cells are one side further apart than that,
// which leaves room for the small squares between octagons.
void createOctagonGrid(MosaicContext& c)
{
    const float t = mosaicSettings.tileSize;
    const float side = t / (std::sqrt(2.0f) + 1.0f);
    const float leg = side * std::sqrt(2.0f) / 2.0f;
    const float step = t + side;
    const float w = float(c.x2 - c.x1), h = float(c.y2 - c.y1);
    c.grid.allocate(int32_t((h + step - 1.0f) / step), int32_t((w + 2.0f * step - 1.0f) / step), 8);
    for (int32_t i = -1; i <= c.grid.rows; ++i)
        for (int32_t j = -1; j <= c.grid.cols; ++j)
        {
            const float x = float(c.x1) + float(j) * step, y = float(c.y1) + float(i) * step;
            MosaicPoint* p = &c.grid.vertices[size_t(c.grid.cellStart(i, j))];
            p[0] = {x, y};
            p[1] = {x + side, y};
            p[2] = {x + side + leg, y + leg};
            p[3] = {x + side + leg, y + leg + side};
            p[4] = {x + side, y + 2.0f * leg + side};
            p[5] = {x, y + 2.0f * leg + side};
            p[6] = {x - leg, y + leg + side};
            p[7] = {x - leg, y + leg};
        }
}

// Equilateral triangles with sides of tileSize. A cell is two triangle heights tall and stores its
// top left corner and the point half a side across and one height down, where its four triangles
// meet.
void createTriangleGrid(MosaicContext& c)
{
    const float t = mosaicSettings.tileSize;
    const float th = t * std::sqrt(3.0f) / 2.0f;
    const float w = float(c.x2 - c.x1), h = float(c.y2 - c.y1);
    c.grid.allocate(int32_t((h + 2.0f * th - 1.0f) / (2.0f * th)), int32_t((w + t - 1.0f) / t), 2);
    for (int32_t i = -1; i <= c.grid.rows; ++i)
        for (int32_t j = -1; j <= c.grid.cols; ++j)
        {
            const float x = float(c.x1) + float(j) * t, y = float(c.y1) + float(i) * 2.0f * th;
            MosaicPoint* p = &c.grid.vertices[size_t(c.grid.cellStart(i, j))];
            p[0] = {x, y};
            p[1] = {x + t / 2.0f, y + th};
        }
}

// Moves each vertex to the strongest gradient in a square around it. The less neat the tiles, the
// larger the square: tile size 20 with neatness 0.5 gives r = 10 and a search over 11 x 11 pixels,
// while neatness 1 leaves a single pixel.
void localizeGrid(MosaicContext& c)
{
    const float r = (1.0f - mosaicSettings.tileNeatness) * std::trunc(mosaicSettings.tileSize);
    const int32_t half = int32_t(r / 2.0f);
    const int32_t size = int32_t(r);
    for (MosaicPoint& p : c.grid.vertices)
    {
        // Both numbers are drawn even when the search replaces the position they lead to, so each
        // vertex uses up two draws whatever the image holds.
        const float u1 = nextMosaicRandom();
        const float u2 = nextMosaicRandom();
        int32_t bestX = int32_t(float(int32_t(u1 - r / 2.0f)) + p.x);
        int32_t bestY = int32_t(float(int32_t(u2 - r / 2.0f)) + p.y);
        // Vertices of the outer ring can lie outside the region; clamping all four bounds keeps
        // the lookups in magnitude valid and leaves at least one pixel to search.
        const int32_t left = std::clamp(int32_t(p.x - float(half)), c.x1, c.x2 - 1);
        const int32_t top = std::clamp(int32_t(p.y - float(half)), c.y1, c.y2 - 1);
        const int32_t right = std::clamp(int32_t(p.x - float(half)) + size, c.x1, c.x2 - 1);
        const int32_t bottom = std::clamp(int32_t(p.y - float(half)) + size, c.y1, c.y2 - 1);
        int32_t best = c.magnitude[size_t(top) * size_t(c.width) + size_t(left)];
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x)
            {
                const int32_t m = c.magnitude[size_t(y) * size_t(c.width) + size_t(x)];
                // Strictly greater, so among equals the first in reading order wins. In a flat
                // area nothing beats the starting value and the randomly derived position stays.
                if (m > best)
                {
                    best = m;
                    bestX = x;
                    bestY = y;
                }
            }
        p.x = float(bestX);
        p.y = float(bestY);
    }
}

void renderGrid(MosaicContext& c)
{
    const MosaicGrid& g = c.grid;
    const int32_t m = g.verticesPerCell, R = g.rowSize;
    const int32_t cells = (g.rows + 1) * (g.cols + 1);
    const bool split = mosaicSettings.allowSplit;
    int32_t cellNumber = 0;
    for (int32_t i = -1; i < g.rows; ++i)
        for (int32_t j = -1; j < g.cols; ++j)
        {
            // Hashed from the cell number and not from the shared counter, so the choice of varied
            // cells does not depend on earlier draws. With 100 cells and a variation of 0.25, a
            // cell varies when u is below 0.25.
            const float u = hashedRandomFloat(++cellNumber, 0);
            const bool varies = float(int32_t(float(cells) * mosaicSettings.colourVariation)) > u * float(cells);
            const int32_t p = g.cellStart(i, j);
            // Indices are relative to the cell's first vertex p: + m is the same vertex one cell
            // to the right, + R one cell below. The corners are listed in outline order, which the
            // scan conversion, clipping and edge normals depend on.
            auto tile = [&](std::initializer_list<int32_t> indices, bool allowSplit)
            {
                MosaicPolygon polygon;
                for (int32_t v : indices)
                    polygon.add(g.vertices[size_t(v)].x, g.vertices[size_t(v)].y);
                processTile(c, polygon, allowSplit, varies);
            };
            switch (mosaicSettings.gridType)
            {
            case squareGrid:
                tile({p, p + m, p + R + m, p + R}, split);
                break;
            case hexagonGrid:
                tile({p, p + 1, p + 2, p + R + 1, p + R, p + 3}, split);
                // The lower right hexagon, half a tile down. p + 2 * m - 1 is the last vertex of
                // the cell to the right, so this one tile joins corners of four cells.
                tile({p + 2, p + 2 * m - 1, p + R + m, p + R + m + 3, p + R + 2, p + R + 1}, split);
                break;
            case octagonGrid:
                tile({p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7}, split);
                tile({p + 3, p + 2 * m - 2, p + 2 * m - 3, p + R + m, p + R + 2 * m - 1, p + R + 2, p + R + 1, p + 4},
                     split);
                // The two small squares that fill the holes between octagons. They are never
                // split, whatever the setting says.
                tile({p + 2, p + 2 * m - 1, p + 2 * m - 2, p + 3}, false);
                tile({p + 5, p + 4, p + R + 1, p + R}, false);
                break;
            case triangleGrid:
                tile({p, p + m, p + 1}, split);
                tile({p + 1, p + m, p + m + 1}, split);
                tile({p + 1, p + m + R, p + R}, split);
                tile({p + 1, p + m + 1, p + m + R}, split);
                break;
            default:
                break;
            }
        }
}

// ---- Tiles -------------------------------------------------------------------

void processTile(MosaicContext& c, const MosaicPolygon& polygon, bool allowSplit, bool varies)
{
    // The amount is drawn only for varied tiles, the second number for each tile. The resulting
    // offset is 0 for the others and has to be set before rendering, since both ways of filling
    // add it.
    const float amount = varies ? nextMosaicRandom() : 0.0f;
    const float sign = nextMosaicRandom();
    c.variation = 127.0f * amount * (sign == 0.0f ? -1.0f : 1.0f);

    findTileDirection(c, polygon);
    const float dx = c.directionX - 128.0f, dy = c.directionY - 128.0f;
    const MosaicPoint centre = polygon.centre();
    const float distance = std::sqrt((centre.x - c.locationX) * (centre.x - c.locationX) +
                                     (centre.y - c.locationY) * (centre.y - c.locationY));
    // Splitting needs a clear direction and an edge that passes near the middle, closer than a
    // quarter of the tile size: under 5 pixels for tiles of 20. An edge near the rim would leave a
    // sliver.
    if (std::sqrt(dx * dx + dy * dy) > 5.5f && 2.0f * distance / mosaicSettings.tileSize < 0.5f && allowSplit)
        splitTile(c, polygon);
    else
        renderTile(c, polygon);
}

// Averages the gradient and the position of the pixels on an edge inside the tile. Both come from
// the planes made before drawing began, so tiles already painted do not influence the result.
void findTileDirection(MosaicContext& c, const MosaicPolygon& polygon)
{
    int32_t all = 0, strong = 0;
    double sumX = 0, sumY = 0, sumPX = 0, sumPY = 0;
    forEachTilePixel(c, polygon,
                     [&](int32_t x, int32_t y)
                     {
                         ++all;
                         const size_t i = size_t(y) * size_t(c.width) + size_t(x);
                         if (float(c.magnitude[i]) > 5.5f)
                         {
                             ++strong;
                             sumX += c.gradientX[i];
                             sumY += c.gradientY[i];
                             sumPX += x;
                             sumPY += y;
                         }
                     });
    c.directionX = c.directionY = c.locationX = c.locationY = 0.0f;
    if (all == 0)
        return;
    // More than a tenth of the pixels must lie on an edge: 11 of 100 are enough, 10 are not.
    // Otherwise the direction becomes the neutral 128, which processTile reads as length zero and
    // does not split.
    if (float(strong) > float(all) / 10.0f)
    {
        c.directionX = float(sumX / strong);
        c.directionY = float(sumY / strong);
        c.locationX = float(sumPX / strong);
        c.locationY = float(sumPY / strong);
    }
    else
    {
        c.directionX = c.directionY = 128.0f;
    }
}

// Reads the image that is being painted, so it must run before the tile is filled. A tile with no
// pixel in the region leaves tileColour unchanged. The variation is included here and is not added
// again during filling.
void findTileColour(MosaicContext& c, const MosaicPolygon& polygon)
{
    int64_t sums[4] = {0, 0, 0, 0};
    int64_t count = 0;
    forEachTilePixel(c, polygon,
                     [&](int32_t x, int32_t y)
                     {
                         const uint8_t* p = c.image->getRow(y) + size_t(x) * 4;
                         for (int k = 0; k < 4; ++k)
                             sums[k] += p[k];
                         ++count;
                     });
    if (count == 0)
        return;
    for (int k = 0; k < 4; ++k)
        c.tileColour[size_t(k)] = clampToByte(int32_t(float(sums[k] / count) + c.variation));
}

void renderTile(MosaicContext& c, const MosaicPolygon& polygon)
{
    // The colour is taken from the full polygon before it shrinks, so pixels that will fall into
    // the gap still count toward the average.
    if (mosaicSettings.colourAveraging)
        findTileColour(c, polygon);
    MosaicPolygon scaled = polygon;
    scaled.scaleAbout(c.scale, polygon.centre());
    if (mosaicSettings.colourAveraging)
        fillTileWithColour(c, scaled);
    else
        fillTileFromImage(c, scaled);
}

void splitTile(MosaicContext& c, const MosaicPolygon& polygon)
{
    // Each half starts this far from the centre, so the cut removes a strip twice as wide. With
    // tileSpacing 2 and scale 0.9 that is 1.11 on each side; the later shrinking of each half
    // widens the gap further.
    const float spacing = mosaicSettings.tileSpacing / (2.0f * c.scale);
    const MosaicPoint centre = polygon.centre();
    MosaicPolygon moved = polygon;
    moved.translate(-centre.x, -centre.y);

    const float dx = c.directionX - 128.0f, dy = c.directionY - 128.0f;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The length cannot be zero here, because processTile splits only when it is above 5.5.
    const float nx = dx / length, ny = dy / length;
    // The cut runs at right angles to the gradient, that is, along the edge in the picture. For a
    // gradient of (1, 0) v is (0, 1) and p is (-spacing, 0), and the first half keeps the points
    // with x up to -spacing.
    MosaicPoint v{-ny, nx};
    const float vLength = std::sqrt(v.x * v.x + v.y * v.y);
    v.x /= vLength;
    v.y /= vLength;
    MosaicPoint p{-v.y * spacing, v.x * spacing};

    for (int half = 0; half < 2; ++half)
    {
        MosaicPolygon part = clipPolygonByLine(moved, v, p);
        if (part.count > 0)
        {
            part.translate(centre.x, centre.y);
            if (mosaicSettings.colourAveraging)
                findTileColour(c, part);
            part.scaleAbout(c.scale, part.centre());
            if (mosaicSettings.colourAveraging)
                fillTileWithColour(c, part);
            else
                fillTileFromImage(c, part);
        }
        // Turning the line round and moving it to the other side of the centre makes the same
        // clipping call keep the opposite half.
        v = {-v.x, -v.y};
        p = {-p.x, -p.y};
    }
}

// Keeps the part of the polygon on the side where the function below is zero or more, walking the
// edges in order so that the outline order survives. Points exactly on the line are kept; a
// polygon wholly on the other side comes back empty.
MosaicPolygon clipPolygonByLine(const MosaicPolygon& polygon, MosaicPoint v, MosaicPoint point)
{
    MosaicPolygon result;
    if (polygon.count == 0)
        return result;
    auto side = [&](const MosaicPoint& q) { return (q.x - point.x) * -v.y + (q.y - point.y) * v.x; };
    for (int32_t i = 0; i < polygon.count; ++i)
    {
        const MosaicPoint& a = polygon.points[size_t(i == 0 ? polygon.count - 1 : i - 1)];
        const MosaicPoint& b = polygon.points[size_t(i)];
        const float sa = side(a), sb = side(b);
        if (sa < 0.0f && sb < 0.0f)
            continue;
        if (sa >= 0.0f && sb >= 0.0f)
        {
            result.add(b.x, b.y);
            continue;
        }
        // point + s v = a + t (b − a): solve the 2 × 2 system for t.
        const float ex = b.x - a.x, ey = b.y - a.y;
        // Apart from rounding, this is side(a) - side(b), so it differs from zero when the ends
        // lie on different sides. t is then the share of the edge before the crossing: for sides
        // -2 and 6 it is 2 / 8 = 0.25.
        const float determinant = v.x * -ey - v.y * -ex;
        if (determinant == 0.0f)
        {
            result.add(b.x, b.y);
            continue;
        }
        const float rx = a.x - point.x, ry = a.y - point.y;
        const float t = (v.x * -ry + v.y * rx) / -determinant;
        const float ix = a.x + t * ex, iy = a.y + t * ey;
        // Coming in needs the crossing and the end point. If the end lies exactly on the line, the
        // crossing is that end, and the other branch adds it just once.
        if (sa < 0.0f && sb > 0.0f)
        {
            result.add(ix, iy);
            result.add(b.x, b.y);
        }
        else
        {
            result.add(ix, iy);
        }
    }
    return result;
}

void scanConvertEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<int32_t>& minimum,
                     std::vector<int32_t>& maximum)
{
    if (y1 > y2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Horizontal edges add nothing, as the edges meeting them bound the same rows. The loop below
    // leaves out the last row for a similar reason: it belongs to the next edge down.
    if (y1 == y2)
        return;
    const float step = float(x2 - x1) / float(y2 - y1);
    // Samples the edge at the middle of each row. From (0, 0) to (8, 4) the step is 2 and the
    // columns are 1, 3, 5 and 7. x also advances on rows that are skipped, so the later ones stay
    // correct.
    float x = float(x1) + step / 2.0f;
    const int32_t rows = int32_t(minimum.size());
    for (int32_t y = y1; y < y2; ++y, x += step)
    {
        if (y < 0 || y >= rows)
            continue;
        const int32_t xi = int32_t(x);
        minimum[size_t(y)] = std::min(minimum[size_t(y)], xi);
        maximum[size_t(y)] = std::max(maximum[size_t(y)], xi);
    }
}

// Sums the light of the edges near a point. Distance is measured to the endless line through an
// edge, and light fades with it: full below 1, then falling to nothing at tileHeight. With a
// height of 4, a distance of 3 gives a quarter. Opposite edges of a square have opposite light and
// cancel where both are equally near.
float lightContribution(const MosaicContext& c, float x, float y)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < c.lightCount; ++i)
    {
        const MosaicEdgeLight& e = c.lights[size_t(i)];
        float d = std::fabs((x - e.baseX) * e.normalX + (y - e.baseY) * e.normalY);
        // Shortens the distance by a random share, one draw per edge and pixel, which gives the
        // bevel a grain.
        if (mosaicSettings.roughSurface)
            d -= d * nextMosaicRandom();
        // Tested first so that a tileHeight below 1, zero included, never reaches the division.
        if (d < 1.0f)
            sum += e.light;
        else if (d <= mosaicSettings.tileHeight)
            sum += e.light * (1.0f - d / mosaicSettings.tileHeight);
    }
    return sum / 4.0f;
}

void fillTileWithColour(MosaicContext& c, const MosaicPolygon& polygon)
{
    // The mask is optional. It receives the outline of the shrunken tile whether or not blackTiles
    // is set.
    if (c.mask != nullptr)
    {
        std::vector<SxPoint> points;
        for (int32_t i = 0; i < polygon.count; ++i)
            points.emplace_back(polygon.points[size_t(i)].x, polygon.points[size_t(i)].y);
        fillPolygonAlpha(*c.mask, points, 255.0f);
    }
    fillTile(c, polygon,
             [&c](int32_t x, int32_t y, int32_t m, float contribution)
             {
                 uint8_t* p = c.image->getRow(y) + size_t(x) * 4;
                 if (mosaicSettings.blackTiles)
                 {
                     ColourWord::store(p, 255u);
                     return;
                 }
                 for (size_t k = 0; k < 4; ++k)
                 {
                     const int32_t shaded = shade(c.tileColour[k], contribution, c.fore[k], c.back[k]);
                     // Partly covered pixels mix with the back colour, not with what the image
                     // held. Full coverage gives exactly the shaded value.
                     p[k] = uint8_t((m * shaded + c.back[k] * (255 - m)) / 255);
                 }
             });
}

void fillTileFromImage(MosaicContext& c, const MosaicPolygon& polygon)
{
    fillTile(c, polygon,
             [&c](int32_t x, int32_t y, int32_t m, float contribution)
             {
                 uint8_t* p = c.image->getRow(y) + size_t(x) * 4;
                 for (size_t k = 0; k < 4; ++k)
                 {
                     // Starts from the pixel's own value, so a pixel reached by two overlapping
                     // tiles is shaded twice. Unlike the averaged colour, the variation has not
                     // been applied yet and is added here.
                     const int32_t shaded = shade(p[k], contribution, c.fore[k], c.back[k]);
                     const int32_t varied = std::clamp(int32_t(float(shaded) + c.variation), 0, 255);
                     // The shift divides by 256 while m goes up to 255, so full coverage can fall
                     // one short: a difference of 200 becomes 199. The result still lies between
                     // the back colour and the varied value.
                     p[k] = uint8_t(c.back[k] + ((m * (varied - c.back[k])) >> 8));
                 }
             });
}

void renderMosaic(SxImageRgbaBytes& image, SxImageAlphaByte* mask, int32_t tileSize, int32_t tileSpacing,
                  int32_t /*unused1*/, float neatness, int32_t /*unused2*/, bool blackTiles)
{
    // Done before the check for an empty image, so the mask is cleared even when nothing is drawn.
    if (mask != nullptr)
        std::fill(mask->pixels, mask->pixels + mask->byteCount(), uint8_t(0));
    mosaicSettings.gridType = squareGrid;
    // The lower limit keeps the grid step and the divisions by tileSize away from zero. Settings
    // not assigned here, such as colourAveraging, allowSplit, tileHeight and lightDirection, keep
    // what they held before the call.
    mosaicSettings.tileSize = std::max(float(tileSize), 4.0f);
    mosaicSettings.tileSpacing = float(tileSpacing);
    mosaicSettings.tileNeatness = neatness;
    mosaicSettings.colourVariation = 0.0f;
    mosaicSettings.antialiasing = false;
    mosaicSettings.blackTiles = blackTiles;
    if (image.width <= 0 || image.height <= 0)
        return;

    // Built only after the settings are final, because the constructor computes scale and light
    // direction once: size 2 with spacing 1 is raised to size 4 first and gives a scale of 0.75.
    MosaicContext context(mosaicSettings);
    context.image = &image;
    context.mask = mask;
    context.x1 = 0;
    context.y1 = 0;
    context.x2 = image.width;
    context.y2 = image.height;
    findMosaicGradients(context, image);
    switch (mosaicSettings.gridType)
    {
    case hexagonGrid:
        createHexagonGrid(context);
        break;
    case octagonGrid:
        createOctagonGrid(context);
        break;
    case triangleGrid:
        createTriangleGrid(context);
        break;
    default:
        createSquareGrid(context);
        break;
    }
    // Needs both the magnitudes and the vertices, and has to finish before drawing, since
    // neighbouring tiles share vertices and would no longer meet if one moved in between.
    localizeGrid(context);
    renderGrid(context);
}
