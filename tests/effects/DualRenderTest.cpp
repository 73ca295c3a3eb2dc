/*
 * Renders tiny images through LayerManager::renderLayerInTwoHalves and checks where the two halves
 * join. Each input row carries its own number in green, so a half can tell whether it was handed
 * the right rows. The halves answer with their own mark, and the test then reads the joined image
 * to see which half supplied each row.
 */
#include "LayerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Marks every row of its copy with the half (alpha 1 top, 2 bottom) and the
// image row it stands for (red), after checking that the copy starts as the
// image's own rows.
class SplitLayer : public Layer
{
public:
    void prepareDualRender(LayerRenderRequest& request) override { copyInputIntoDualImage(request); }
    SxImageRgbaBytes* getDualRenderImage() override { return outputImage.get(); }
    float getDualRenderOverlap() const override { return overlap; }

    void renderTopHalf(const LayerRenderRequest&, SxImageRgbaBytes& copy, SxImageRgbaBytes& view) override
    {
        mark(copy, view, 1, 0);
        topRows = copy.height;
    }
    void renderBottomHalf(const LayerRenderRequest&, SxImageRgbaBytes& copy, SxImageRgbaBytes& view) override
    {
        // The bottom copy ends at the image's last row, so its start follows from its height: with
        // 10 rows and a copy of 8 it starts at row 2.
        const int firstRow = outputImage->height - copy.height;
        mark(copy, view, 2, firstRow);
        bottomRows = copy.height;
    }

    void mark(SxImageRgbaBytes& copy, const SxImageRgbaBytes& view, uint8_t half, int firstRow)
    {
        for (int y = 0; y < copy.height; ++y)
        {
            // The view must share the output image's row storage, while the copy need only hold
            // equal pixels. This check has to come before the writes below, which set green to 0.
            if (view.getRow(y) != outputImage->getRow(firstRow + y) ||
                ColourWord::green(copy.getPixel(0, y)) != uint8_t(firstRow + y))
                ++mismatches;
            for (int x = 0; x < copy.width; ++x)
                copy.setPixel(ColourWord::make(half, uint8_t(firstRow + y), 0, 0), x, y);
        }
    }

    float overlap = 0.0f;
    int topRows = 0;
    int bottomRows = 0;
    // Atomic because both halves add to it, so the count stays right even if they run at the same
    // time.
    std::atomic<int> mismatches{0};
};

TEST(DualRender, HalvesMeetAtTheMiddleRowWithTheirContextDropped)
{
    struct Case
    {
        int height;
        float overlap;
        float scale;
        int topRows;
        int bottomRows;
    };
    // Rows expected are the half plus its context, capped at the image height: 10 / 2 + 3 = 8,
    // while 9 rows without context split into 4 and 5.
    const Case cases[] = {
        {10, 1.5f, 2.0f, 8, 8}, // f = 3
        {9, 0.0f, 1.0f, 4, 5},
        {6, 40.0f, 1.0f, 6, 6}, // context no further than the other half
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        auto input = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(3, c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 3; ++x)
                input->setPixel(ColourWord::make(255, 0, uint8_t(y), 0), x, y);
        SplitLayer layer;
        layer.overlap = c.overlap;
        LayerRenderRequest request;
        request.inputImage = input.get();
        request.previewScale = c.scale;

        LayerManager::renderLayerInTwoHalves(layer, request);
        EXPECT_EQ(layer.topRows, c.topRows);
        EXPECT_EQ(layer.bottomRows, c.bottomRows);
        EXPECT_EQ(layer.mismatches.load(), 0);
        ASSERT_TRUE(layer.outputImage);
        for (int y = 0; y < c.height; ++y)
        {
            const uint32_t p = layer.outputImage->getPixel(2, y);
            // With 10 rows both halves paint rows 2 to 7, yet rows 2 to 4 must come from the top
            // and 5 to 7 from the bottom.
            EXPECT_EQ(ColourWord::alpha(p), y < c.height / 2 ? 1 : 2) << y;
            EXPECT_EQ(ColourWord::red(p), y) << y;
        }
    }
}
} // namespace
