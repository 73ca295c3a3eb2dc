#include "GpuTestSupport.h"

#include "gpu/GPUImagePassRoutines.h"

namespace
{
class PassRoutines : public GpuTest
{
protected:
    void TearDown() override
    {
        gpuTilingSettings() = GPUTilingSettings();
        GpuTest::TearDown();
    }
};
} // namespace

TEST_F(PassRoutines, LabAndBackIsTheImageAgainTiledOrNot)
{
    auto source = makeRandomImage(130, 90, 4);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 130; ++x)
            source->getRow(y)[x * 4] = 255;
    auto whole = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuRgbToLabTiled(*whole));
    EXPECT_GT(maxByteDifference(*whole, *source), 20) << "Lab bytes differ from colour bytes";
    gpuTilingSettings().tileLimit = 40;
    auto tiled = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuRgbToLabTiled(*tiled));
    EXPECT_EQ(maxByteDifference(*whole, *tiled), 0) << "each pixel converts alone";
    ASSERT_TRUE(gpuLabToRgbTiled(*tiled));
    gpuTilingSettings().tileLimit = 0;
    EXPECT_LE(maxByteDifference(*tiled, *source), 2);
}
