#pragma once

#include "imaging/SxImageRgbaBytes.h"

// Blend a texture image over a whole image in place, on the GPU, in tiles when
// the image is larger than one texture. The overlay image is stretched over the
// image (it need not have its size), the same way whatever the tiling. strength
// runs from 0 (the image unchanged) to 1 (the pure blend).
//
// Each returns false, logged, when the GPU work failed or the overlay has no
// pixels; the image is then unchanged. An empty image succeeds with no work.
// They make the GPU context current themselves; during an effect render the
// caller holds gpuRenderLock.

// The finishing overlay of the painting effects (GPUImageOverlay).
bool applyGpuOverlay(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength);
// Overlay, then multiplied by the overlay (GPUImageOverlayMultiply); tiles as
// large as the GPU takes.
bool applyGpuOverlayMultiply(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength);
// Lighten by the overlay (GPUImageLightenMode); tiles of at most 95 percent of
// the GPU's maximum texture size.
bool applyGpuLightenMode(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength);
// Vivid light and colour burn (GPUImageVividLightColorBurn); tiles of 4000
// pixels (2000 on one processor), within what the GPU takes.
bool applyGpuVividLightColorBurn(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength);

// The part of the overlay that lies under the tile when the overlay is
// stretched over an image of imageWidth x imageHeight: the tile's edges scaled
// by the size ratio, clipped to the overlay and truncated to whole pixels.
PixelBox overlayPartForTile(const PixelBox& tile, int imageWidth, int imageHeight, int overlayWidth, int overlayHeight);
