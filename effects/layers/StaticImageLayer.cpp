/*
 * Passes the photo through by pointer and puts a change mask of the photo's size in the request,
 * cleared over the region about to be redrawn.
 */
#include "effects/layers/StaticImageLayer.h"
#include "imaging/SxImageAlphaOps.h"

std::unique_ptr<Layer> StaticImageLayer::createInstance() const
{
    return std::make_unique<StaticImageLayer>();
}

SxImageRgbaBytes* StaticImageLayer::getRenderedImage(LayerRenderRequest& request)
{
    dirty = false;
    // Without a photo there is nothing to hand on; the request stays as it was.
    if (sourceImage == nullptr)
        return nullptr;

    if (changeMask && (changeMask->width != sourceImage->width || changeMask->height != sourceImage->height))
        changeMask.reset();
    if (!changeMask)
        changeMask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(sourceImage->width, sourceImage->height));

    // The last pixel has index width - 1, so a photo 100 wide clips to 0..99, which keeps the fill
    // inside the mask.
    request.dirtyRegion.clipTo(PixelBox(0.0f, 0.0f, float(sourceImage->width - 1), float(sourceImage->height - 1)));
    fillRect(*changeMask, request.dirtyRegion, 0);
    request.changeMask = changeMask.get();
    return sourceImage;
}
