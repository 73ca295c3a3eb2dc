/*
 * Cuts an image into a grid of tiles, runs a GPU pass on each and stitches the results into a new
 * image of the same size. Boxes hold inclusive pixel corners in whole-image coordinates, so a
 * width is right minus left plus one. Each tile is read with extra pixels around it, and the
 * margins recorded at that moment tell the paste which border to drop. The tile edge is bounded so
 * that edge plus padding fits one texture. The in-place form copies back only after the last tile
 * succeeds, so a failure leaves the caller's pixels as they were.
 */
#include "gpu/GPUImageTiling.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "imaging/SmallHelpers.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Rounds up so that a partial last tile is counted: 4500 x 2000 pixels with an edge of 2000 gives
// 3 across and 1 down.
TileCount countTiles(GPUImageSize size, int edge)
{
    if (edge <= 0 || size.isZero())
        return {};
    return {int(std::ceil(size.width / float(edge))), int(std::ceil(size.height / float(edge)))};
}

// The last tile of a row or column is cut at the image border. With a width of 4500 and an edge of
// 2000, tile 2 spans columns 4000 to 4499.
PixelBox tileRect(GPUImageSize size, int edge, int i, int j)
{
    const int right = std::min(edge * (i + 1) - 1, size.widthInt() - 1);
    const int bottom = std::min(edge * (j + 1) - 1, size.heightInt() - 1);
    return {float(edge * i), float(edge * j), float(right), float(bottom)};
}

// Padding stops at the image border, so margins can differ per side and may be smaller than the
// overlap. For width 4500, edge 2000 and overlap 20, tile 1 spans 1980 to 4019 with margins of 20
// on both sides, while tile 2 spans 3980 to 4499 with 20 on the left and 0 on the right.
PixelBox paddedTileRect(GPUImageSize size, int edge, int i, int j, int overlap, TileMargins& margins)
{
    const int left = std::max(edge * i - overlap, 0);
    const int top = std::max(edge * j - overlap, 0);
    const int right = std::min(edge * (i + 1) + overlap - 1, size.widthInt() - 1);
    const int bottom = std::min(edge * (j + 1) + overlap - 1, size.heightInt() - 1);
    const PixelBox tile = tileRect(size, edge, i, j);
    margins.left = tile.left - float(left);
    margins.top = tile.top - float(top);
    margins.right = float(right) - tile.right;
    margins.bottom = float(bottom) - tile.bottom;
    return {float(left), float(top), float(right), float(bottom)};
}

namespace
{
// Walks the destination rows and columns of a paste, clipped to the
// destination, calling copy(destinationX, destinationY, bufferRow, bufferColumn,
// pixelCount) once a row.
template <typename CopyRow>
void walkPaste(int destinationWidth, int destinationHeight, const PixelBox& padded, const TileMargins& margins,
               CopyRow copy)
{
    // Adding the margin to the padded corner gives the tile's own first row. The buffer starts at
    // the padded corner, so the same margin is also the first buffer row to read.
    const int firstRow = int(padded.top + margins.top);
    const int lastRow = std::min(int(padded.bottom - margins.bottom), destinationHeight - 1);
    const int firstColumn = int(padded.left + margins.left);
    const int lastColumn = std::min(int(padded.right - margins.right), destinationWidth - 1);
    // A negative start skips the whole paste instead of being clipped. The column test keeps a
    // negative pixel count from reaching the copy, where the conversion to size_t would make it
    // huge; an empty row range simply ends the loop.
    if (firstColumn < 0 || firstRow < 0 || lastColumn < firstColumn)
        return;
    for (int y = firstRow; y <= lastRow; ++y)
        copy(firstColumn, y, int(margins.top) + y - firstRow, int(margins.left), lastColumn - firstColumn + 1);
}
} // namespace

// The buffer holds four bytes per pixel and is stepped by rowPitch, which may be larger than the
// padded width times four.
void pasteTileResult(SxImageRgbaBytes& destination, const uint8_t* buffer, int rowPitch, const PixelBox& padded,
                     const TileMargins& margins)
{
    walkPaste(destination.width, destination.height, padded, margins,
              [&](int x, int y, int bufferRow, int bufferColumn, int count)
              {
                  std::memcpy(destination.getRow(y) + size_t(x) * 4,
                              buffer + size_t(bufferRow) * size_t(rowPitch) + size_t(bufferColumn) * 4,
                              size_t(count) * 4);
              });
}

void copyBufferIntoImageRect(SxImageRgbaBytes& destination, const uint8_t* buffer, int rowPitch, const PixelBox& rect)
{
    pasteTileResult(destination, buffer, rowPitch, rect, TileMargins());
}

void pasteTileResultAlpha(SxImageAlphaByte& destination, const uint8_t* buffer, int rowPitch, const PixelBox& padded,
                          const TileMargins& margins)
{
    walkPaste(destination.width, destination.height, padded, margins,
              [&](int x, int y, int bufferRow, int bufferColumn, int count)
              {
                  uint8_t* out = destination.getRow(y) + x;
                  // The mask takes the second byte of each four-byte pixel, hence the offset of 1
                  // and the stride of 4.
                  const uint8_t* in = buffer + size_t(bufferRow) * size_t(rowPitch) + size_t(bufferColumn) * 4 + 1;
                  for (int k = 0; k < count; ++k)
                      out[k] = in[size_t(k) * 4];
              });
}

void copyBufferByteIntoAlphaRect(SxImageAlphaByte& destination, const uint8_t* buffer, int rowPitch,
                                 const PixelBox& rect)
{
    pasteTileResultAlpha(destination, buffer, rowPitch, rect, TileMargins());
}

bool gpuTextureSizeSupported(int n)
{
    return queryMaxTextureSize() >= n;
}

// The routine edge matters only to singleProcessorSmall with two or more processors. Example for
// ninetyFivePercent: a limit of 2048 gives 1945, and an overlap of 60 then lowers it to 2048 - 120
// = 1928.
int tileEdgeForRule(TileEdgeRule rule, int maxTextureSize, int processorCount, int overlap, int routineEdge)
{
    const float maximum = float(maxTextureSize);
    const int standardEdge = int(std::min(2000.0f, maximum));
    int edge = standardEdge;
    switch (rule)
    {
    case TileEdgeRule::standard:
        edge = standardEdge;
        break;
    case TileEdgeRule::ninetyFivePercent:
        edge = int(std::min(2000.0f, 0.95f * maximum));
        break;
    case TileEdgeRule::full:
        edge = maxTextureSize;
        break;
    case TileEdgeRule::singleProcessorSmall:
        edge = processorCount < 2 ? 768 : (routineEdge > 0 ? routineEdge : standardEdge);
        break;
    case TileEdgeRule::processorCountOnly:
        // This choice ignores the texture limit, so 4000 relies on the cap after the switch to
        // come down to, say, 2048.
        edge = processorCount < 2 ? 2000 : 4000;
        break;
    }
    // A padded tile is the edge plus the overlap on both sides, and all of it
    // must fit one texture.
    edge = std::min(edge, maxTextureSize - 2 * std::max(overlap, 0));
    // Zero means the overlap alone uses up the texture, as with an overlap of 1100 and a limit of
    // 2048.
    return std::max(edge, 0);
}

GPUTilingSettings& gpuTilingSettings()
{
    // One instance serves the whole program and is handed out by reference, so a change affects
    // later tile calculations.
    static GPUTilingSettings settings;
    return settings;
}

int gpuTextureLimit()
{
    // A positive setting replaces the driver's answer and needs no GL call. Otherwise a context
    // must be current; the variable starts at 0, so a query that writes nothing leaves no room for
    // tiles.
    if (gpuTilingSettings().maxTextureSize > 0)
        return gpuTilingSettings().maxTextureSize;
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    return int(maximum);
}

int gpuProcessorCount()
{
    return gpuTilingSettings().processorCount > 0 ? gpuTilingSettings().processorCount : getCachedCpuCount();
}

// The region is only passed on to makeFilter; the pixels processed are the whole of the image
// given here.
bool runFilterPass(const SxImageRgbaBytes& image, SxImageRgbaBytes& output, const PixelBox& region,
                   const FilterMaker& makeFilter)
{
    // Declared before the nodes so that it is destroyed after them, keeping the context held while
    // they are released.
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return false;

    auto input = std::make_unique<GPUImageRawDataInput>();
    bool ok = input->uploadBytes(image.pixels, {float(image.width), float(image.height)});
    std::unique_ptr<GPUImageOutput> filter;
    if (ok)
    {
        filter = makeFilter(region);
        if (filter == nullptr)
            logGPUFailure("tiled pass: no filter was made");
        // A filter can be made and still have failed during its own set-up, so both cases stop the
        // pass before it is fed.
        ok = filter != nullptr && !filter->hasFailed();
    }
    if (ok)
    {
        // Neither node is removed from the other: removeTarget would delete
        // the filter, which the unique_ptr owns.
        input->addTarget(filter.get());
        input->processData();
        ok = !filter->hasFailed() && filter->readOutputIntoImage(output);
    }
    // Reached on failure as well as success, so the nodes are torn down whichever step went wrong.
    input->teardown();
    if (filter != nullptr)
        filter->teardown();
    return ok;
}

// makeFilter is called once per tile with that tile's padded box, which lets a filter that depends
// on position know where its pixels lie in the image.
SxRef<SxImageRgbaBytes> applyFilterTiled(const SxImageRgbaBytes& image, const FilterMaker& makeFilter, int tileEdge,
                                         int overlap)
{
    return applyTileRunner(
        image,
        [&](const SxImageRgbaBytes& tile, SxImageRgbaBytes& result, const PixelBox& region)
        { return runFilterPass(tile, result, region, makeFilter); },
        tileEdge, overlap);
}

// Returns null on failure but a default-constructed image for empty input, so callers can tell the
// two apart.
SxRef<SxImageRgbaBytes> applyTileRunner(const SxImageRgbaBytes& image, const TileRunner& runTile, int tileEdge,
                                        int overlap)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes());

    // Held across the whole loop, and needed already for the texture limit query below.
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return nullptr;
    const int maximum = gpuTextureLimit();
    int edge = std::min(tileEdge > 0 ? tileEdge : 2000, maximum - 2 * std::max(overlap, 0));
    // This caps the edge without its padding, so a padded tile can exceed the setting by up to
    // twice the overlap.
    if (gpuTilingSettings().tileLimit > 0)
        edge = std::min(edge, gpuTilingSettings().tileLimit);
    if (edge < 1)
    {
        logGPUFailure("tiled pass: an overlap of " + juce::String(overlap) + " leaves no room in textures of " +
                      juce::String(int(maximum)) + " pixels");
        return nullptr;
    }

    const GPUImageSize size(float(image.width), float(image.height));
    auto result = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, image.height));
    const TileCount count = countTiles(size, edge);
    // The source is passed directly, with no tile copy, padding or paste.
    if (count.across == 1 && count.down == 1)
        return runTile(image, *result, tileRect(size, edge, 0, 0)) ? result : nullptr;

    for (int i = 0; i < count.across; ++i)
    {
        for (int j = 0; j < count.down; ++j)
        {
            TileMargins margins;
            const PixelBox padded = paddedTileRect(size, edge, i, j, overlap, margins);
            const int left = int(padded.left);
            const int top = int(padded.top);
            const int width = int(padded.right) - left + 1;
            const int height = int(padded.bottom) - top + 1;

            // Every tile reads the untouched source, so padding never sees a
            // neighbour's result.
            SxImageRgbaBytes tile(width, height);
            // Copied row by row because a source row is usually wider than the tile.
            for (int y = 0; y < height; ++y)
                std::memcpy(tile.getRow(y), image.getRow(top + y) + size_t(left) * 4, size_t(width) * 4);
            SxImageRgbaBytes tileResult(width, height);
            if (!runTile(tile, tileResult, padded))
                return nullptr;
            // Without their margins the tiles do not overlap, so the order in which they are
            // pasted does not matter.
            pasteTileResult(*result, tileResult.pixels, tileResult.getRowBytes(), padded, margins);
        }
    }
    return result;
}

bool applyFilterTiledInPlace(SxImageRgbaBytes& image, const FilterMaker& makeFilter, int tileEdge, int overlap)
{
    auto result = applyFilterTiled(image, makeFilter, tileEdge, overlap);
    if (!result)
        return false;
    // The result has the image's width and height, which is what makes one block copy valid. The
    // test skips it when an empty image produced no pixels.
    if (result->pixels != nullptr)
        std::memcpy(image.pixels, result->pixels, image.byteCount());
    return true;
}
