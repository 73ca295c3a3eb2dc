#pragma once

#include "gpu/GPUImageFilter.h"
#include "imaging/PixelBox.h"
#include "imaging/SxSmartPtr.h"

#include <cstdint>
#include <functional>
#include <memory>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// A GPU filter cannot take an image larger than the maximum texture size, so
// every routine that runs GPU work over a whole image feeds it in padded tiles
// (one pass when it fits one tile) and pastes back only the unpadded part of
// each result: tiles meet without seams. Rectangles are PixelBox values with
// inclusive edges; tile (i, j) is column i, row j.

struct TileCount
{
    int across = 0;
    int down = 0;
};

// Left, top, right and bottom padding of a padded tile; 0 at the image border.
struct TileMargins
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

TileCount countTiles(GPUImageSize size, int edge);
PixelBox tileRect(GPUImageSize size, int edge, int i, int j);
// The tile grown by the overlap on every side, clipped to the image.
PixelBox paddedTileRect(GPUImageSize size, int edge, int i, int j, int overlap, TileMargins& margins);

// Writes the unpadded part of a padded tile's result (buffer rows of rowPitch
// bytes, 4 bytes a pixel) into its place in the destination.
void pasteTileResult(SxImageRgbaBytes& destination, const uint8_t* buffer, int rowPitch, const PixelBox& padded,
                     const TileMargins& margins);
// Copies consecutive buffer rows into the rectangle of the destination.
void copyBufferIntoImageRect(SxImageRgbaBytes& destination, const uint8_t* buffer, int rowPitch, const PixelBox& rect);
// The same walks into a one-byte image, taking the second byte of every buffer
// pixel (red in the image byte order).
void pasteTileResultAlpha(SxImageAlphaByte& destination, const uint8_t* buffer, int rowPitch, const PixelBox& padded,
                          const TileMargins& margins);
void copyBufferByteIntoAlphaRect(SxImageAlphaByte& destination, const uint8_t* buffer, int rowPitch,
                                 const PixelBox& rect);

// Settings through which tests make tiled runs (and the CPU paths for small
// GPUs) happen on small images; 0 keeps the real value.
struct GPUTilingSettings
{
    int maxTextureSize = 0;
    int processorCount = 0;
    // Caps every tiled routine's tile edge.
    int tileLimit = 0;
};
GPUTilingSettings& gpuTilingSettings();
// GL_MAX_TEXTURE_SIZE, or the setting; the context must be in use.
int gpuTextureLimit();
int gpuProcessorCount();

// True when the GPU takes textures of n pixels a side.
bool gpuTextureSizeSupported(int n);

// The tile-edge rules of the tiled routines.
enum class TileEdgeRule
{
    standard,             // min(2000, maximum texture size)
    ninetyFivePercent,    // min(2000, 0.95 x maximum)
    full,                 // the maximum
    singleProcessorSmall, // 768 on one processor, else the routine's own edge
    processorCountOnly    // 2000 on one processor, else 4000
};

// The edge of a rule, kept small enough that a tile with its overlap on both
// sides still fits the GPU's maximum texture size. routineEdge is the edge a
// singleProcessorSmall routine names for machines with more processors (0:
// the standard edge). At least 1 while the maximum exceeds twice the overlap;
// 0 when no tile can fit.
int tileEdgeForRule(TileEdgeRule rule, int maxTextureSize, int processorCount, int overlap, int routineEdge = 0);

// Makes the filter for one pass: construct, set the use-cache flag if wanted,
// initialize, set parameters. region is the part of the source image the pass
// works on (the padded tile), for filters that take the matching part of a
// second image. Null, or a filter with hasFailed(), stops the run.
// The node may be a group (GPUImageFilterGroup): it is fed and read as one.
using FilterMaker = std::function<std::unique_ptr<GPUImageOutput>(const PixelBox& region)>;

// One pass: uploads the image, lets the filter render it and reads the result
// into output (of the image's size). False, logged, when a GPU step failed.
bool runFilterPass(const SxImageRgbaBytes& image, SxImageRgbaBytes& output, const PixelBox& region,
                   const FilterMaker& makeFilter);

// Renders one tile (or the whole image) into result, of the tile's size;
// region is the tile's padded rectangle in the image. False stops the run.
using TileRunner = std::function<bool(const SxImageRgbaBytes& tile, SxImageRgbaBytes& result, const PixelBox& region)>;
// The tile walk of applyFilterTiled with any way of rendering a tile.
SxRef<SxImageRgbaBytes> applyTileRunner(const SxImageRgbaBytes& image, const TileRunner& runTile, int tileEdge,
                                        int overlap = 0);

// Runs a filter over an image of any size and gives the result back as a new
// image: one pass when it fits one tile of tileEdge pixels, else padded tiles
// (overlap pixels on each side) read from the untouched source. The edge is
// lowered to what the GPU's maximum texture size allows. Null, logged, when
// a GPU step failed; an empty image gives an empty image and no GPU work.
SxRef<SxImageRgbaBytes> applyFilterTiled(const SxImageRgbaBytes& image, const FilterMaker& makeFilter, int tileEdge,
                                         int overlap = 0);
// The same, writing the result over the image; the image is left unchanged
// when it fails.
bool applyFilterTiledInPlace(SxImageRgbaBytes& image, const FilterMaker& makeFilter, int tileEdge, int overlap = 0);
