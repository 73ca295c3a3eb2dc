#pragma once

#include "gpu/GPUImageFilter.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

// Every GPU test starts and ends with the shared context detached, so that a
// failing test cannot leave it current for the next one (or another thread).
class GpuTest : public ::testing::Test
{
protected:
    void SetUp() override { forceReleaseSharedGLContext(); }
    void TearDown() override
    {
        forceReleaseSharedGLContext();
        EXPECT_FALSE(GPUImageOpenGLESContext::sharedInstance().isCurrentOnThisThread());
    }
};

inline SxRef<SxImageRgbaBytes> makeRandomImage(int width, int height, unsigned seed)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    std::mt19937 random(seed);
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        words[i] = uint32_t(random());
    return image;
}

inline std::unique_ptr<GPUImageFilter> makeFilterFromFragment(const juce::String& fragment, bool cached = true)
{
    auto filter = std::make_unique<GPUImageFilter>();
    filter->setUsesProgramCache(cached);
    filter->setProgramKey("test:" + juce::String::toHexString(fragment.hashCode64()));
    filter->initWithFragmentShader(fragment);
    return filter;
}

inline FilterMaker passThroughMaker()
{
    return [](const PixelBox&) { return makeFilterFromFragment(kGPUImageSwizzlePassthroughFragmentShaderString); };
}

inline int maxByteDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.byteCount(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}
