#pragma once

#include "gpu/GPUImageFilter.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/GPUImageTiling.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Feeds the image to a node (a filter or a group) as the one target of a raw
// data input and reads the node's result back; null when a step failed. The
// node keeps its GL objects: the caller tears it down.
inline SxRef<SxImageRgbaBytes> renderNode(const SxImageRgbaBytes& image, GPUImageOutput& node)
{
    ScopedSharedGLContext scope;
    if (!scope.isActive())
        return nullptr;
    GPUImageRawDataInput input;
    auto output = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, image.height));
    bool ok = input.uploadBytes(image.pixels, {float(image.width), float(image.height)});
    if (ok)
    {
        input.addTarget(&node);
        input.processData();
        ok = !node.hasFailed() && node.readOutputIntoImage(*output);
    }
    input.teardown();
    return ok ? output : nullptr;
}

// The value a program holds for a float uniform; NaN when it has none.
inline float programFloat(GLProgram* program, const char* name)
{
    if (program == nullptr)
        return std::nanf("");
    useSharedGLContext();
    const int location = program->uniformIndex(name);
    if (location < 0)
        return std::nanf("");
    GLfloat value = 0.0f;
    glGetUniformfv(program->programHandle(), location, &value);
    return value;
}

inline SxRef<SxImageRgbaBytes> makeConstantImage(int width, int height, uint32_t word)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    std::fill(words, words + size_t(width) * size_t(height), word);
    return image;
}
