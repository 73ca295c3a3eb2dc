/*
 * Checks that the layer returns its source photo by the same pointer, along with a change mask
 * that it reuses between requests. The request works both ways: it brings a dirty region in and
 * takes the clipped region and the mask back out. The mask is replaced once the photo has another
 * size.
 */
#include "LayerTestSupport.h"
#include "imaging/SxImageAlphaOps.h"

#include <gtest/gtest.h>

namespace
{
TEST(StaticImageLayer, HandsOnThePhotoItselfAndKeepsItsMaskWhileTheSizeStays)
{
    auto photo = makePhoto(5, 4);
    StaticImageLayer layer;
    layer.sourceImage = photo.get();

    LayerRenderRequest first;
    EXPECT_EQ(layer.getRenderedImage(first), photo.get());
    EXPECT_FALSE(layer.needsRender());
    ASSERT_NE(first.changeMask, nullptr);
    SxImageAlphaByte* mask = first.changeMask;
    EXPECT_EQ(first.dirtyRegion, PixelBox(0, 0, 4, 3)); // empty region: the whole photo

    // The 9 marks pixels the layer has not cleared. Box corners are inclusive, so the next request
    // clears columns 0 to 2 of rows 1 to 3 and leaves row 0 and column 3 at 9.
    fillRect(*mask, PixelBox(0, 0, 4, 3), 9);
    LayerRenderRequest second;
    second.dirtyRegion = PixelBox(-3, 1, 2, 40); // clipped to the photo
    EXPECT_EQ(layer.getRenderedImage(second), photo.get());
    EXPECT_EQ(second.changeMask, mask);
    EXPECT_EQ(second.dirtyRegion, PixelBox(0, 1, 2, 3));
    EXPECT_EQ(mask->getRow(0)[0], 9); // outside the region
    EXPECT_EQ(mask->getRow(1)[2], 0);
    EXPECT_EQ(mask->getRow(1)[3], 9);

    auto other = makePhoto(3, 7);
    layer.sourceImage = other.get();
    LayerRenderRequest third;
    EXPECT_EQ(layer.getRenderedImage(third), other.get());
    ASSERT_NE(third.changeMask, nullptr);
    EXPECT_EQ(third.changeMask->width, 3);
    EXPECT_EQ(third.changeMask->height, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(third.changeMask->getRow(y)[x], 0);
}

TEST(StaticImageLayer, WithoutAPhotoHandsOnNothing)
{
    StaticImageLayer layer;
    LayerRenderRequest request;
    EXPECT_EQ(layer.getRenderedImage(request), nullptr);
    EXPECT_EQ(request.changeMask, nullptr);
    EXPECT_TRUE(request.dirtyRegion.isEmpty());
    EXPECT_EQ(layer.createInstance()->getClassName(), "StaticImageLayer");
}
} // namespace
