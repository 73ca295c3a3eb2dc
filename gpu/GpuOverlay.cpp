/*
 * Blends a stretched overlay into an image in place by running a composite filter over it tile by
 * tile. The public functions differ in the filter class and the tile edge they hand to one shared
 * routine. That routine checks both images and supplies a maker that builds a fresh filter for
 * each pass, loaded with the piece of overlay lying under that tile.
 */
#include "gpu/GpuOverlay.h"

#include "gpu/GPUImageComposite.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiling.h"

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

// Edges are inclusive, so right and bottom are scaled as exclusive edges (plus 1) and then brought
// back (minus 1). For an image 1024 wide, an overlay 512 wide and a tile from 256 to 767, left is
// 128 and right is 768 / 1024 * 512 - 1 = 383. The image sizes must not be zero.
PixelBox overlayPartForTile(const PixelBox& tile, int imageWidth, int imageHeight, int overlayWidth, int overlayHeight)
{
    const float w = float(imageWidth), h = float(imageHeight);
    const float ow = float(overlayWidth), oh = float(overlayHeight);
    PixelBox part(tile.left / w * ow, tile.top / h * oh, (tile.right + 1.0f) / w * ow - 1.0f,
                  (tile.bottom + 1.0f) / h * oh - 1.0f);
    part.clipTo(PixelBox(0.0f, 0.0f, ow - 1.0f, oh - 1.0f));
    part.left = float(int(part.left));
    part.top = float(int(part.top));
    // A tile may cover less than one pixel of a small overlay, which puts right below left; for
    // example left 1 and right 0.5. The maximum keeps the part at least one pixel wide, and the
    // next line does the same for its height.
    part.right = float(std::max(int(part.right), int(part.left)));
    part.bottom = float(std::max(int(part.bottom), int(part.top)));
    return part;
}

namespace
{
using CompositeFactory = std::function<std::unique_ptr<GPUImageComposite>()>;

// The part must lie inside the source and have whole-number edges, as overlayPartForTile gives
// them. Inclusive edges make 128 to 383 a copy 256 pixels wide.
SxRef<SxImageRgbaBytes> copyPart(const SxImageRgbaBytes& source, const PixelBox& part)
{
    const int left = int(part.left), top = int(part.top);
    const int width = int(part.right) - left + 1, height = int(part.bottom) - top + 1;
    auto copy = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
        std::memcpy(copy->getRow(y), source.getRow(top + y) + size_t(left) * 4, size_t(width) * 4);
    return copy;
}

bool applyComposite(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength, int tileEdge,
                    const CompositeFactory& create, const char* name)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return true;
    if (overlay.width <= 0 || overlay.height <= 0 || overlay.pixels == nullptr)
    {
        logGPUFailure(juce::String(name) + ": the overlay image has no pixels");
        return false;
    }
    const int imageWidth = image.width, imageHeight = image.height;
    // Capturing by reference works because the maker is used only during the tiled run below,
    // while the arguments are still alive.
    const FilterMaker maker = [&](const PixelBox& region) -> std::unique_ptr<GPUImageFilter>
    {
        auto filter = create();
        filter->setUsesProgramCache(true);
        // The filter is returned even when set-up fails, so that the run can see hasFailed() and
        // stop.
        if (!filter->initialize())
            return filter;
        const PixelBox part = overlayPartForTile(region, imageWidth, imageHeight, overlay.width, overlay.height);
        // When one tile covers the whole image the overlay is used directly, which saves a copy.
        const bool whole = part == PixelBox(0.0f, 0.0f, float(overlay.width - 1), float(overlay.height - 1));
        // The filter holds the overlay part until it is done with it.
        filter->setSourceImage(whole ? const_cast<SxImageRgbaBytes*>(&overlay) : copyPart(overlay, part).get());
        filter->setStrength(strength);
        return filter;
    };
    return applyFilterTiledInPlace(image, maker, tileEdge, 0);
}

// Wraps a filter class as a factory, so applyComposite can stay an ordinary function.
template <typename Filter> CompositeFactory factoryOf()
{
    return [] { return std::make_unique<Filter>(); };
}
} // namespace

bool applyGpuOverlay(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength)
{
    return applyComposite(image, overlay, strength, 2000, factoryOf<GPUImageOverlay>(), "overlay");
}

bool applyGpuOverlayMultiply(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength)
{
    // The tiled run lowers the edge to the GPU's maximum.
    return applyComposite(image, overlay, strength, INT_MAX, factoryOf<GPUImageOverlayMultiply>(), "overlay multiply");
}

bool applyGpuLightenMode(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength)
{
    // With a maximum of 4096, 95 percent is about 3891 and the cap of 2000 wins; with 2048 it is
    // about 1945. The processor count of 1 plays no part in this rule.
    const int edge = tileEdgeForRule(TileEdgeRule::ninetyFivePercent, queryMaxTextureSize(), 1, 0);
    if (edge < 1)
    {
        logGPUFailure("lighten mode: no GPU texture size");
        return false;
    }
    return applyComposite(image, overlay, strength, edge, factoryOf<GPUImageLightenMode>(), "lighten mode");
}

bool applyGpuVividLightColorBurn(SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength)
{
    // The same edges as TileEdgeRule::processorCountOnly; the tiled run lowers them where the GPU
    // takes less.
    const int edge = juce::SystemStats::getNumCpus() < 2 ? 2000 : 4000;
    return applyComposite(image, overlay, strength, edge, factoryOf<GPUImageVividLightColorBurn>(),
                          "vivid light colour burn");
}
