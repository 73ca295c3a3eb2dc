/*
 * Keeps a node's output texture and the list of inputs that texture feeds. The two target lists
 * run in parallel: the same position holds a target and the texture index it was given. Attaching
 * a target hands it the texture name at once, so initialize has to come first. Processing and
 * pixel reading are left to derived classes; the read functions here deliver nothing.
 */
#include "gpu/GPUImageOutput.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <algorithm>

void GPUImageOutput::fail(const juce::String& message)
{
    logGPUFailure(message);
    failed = true;
}

bool GPUImageOutput::initialize()
{
    // A second call creates nothing and just reports whether the node has failed so far.
    if (outputTextureHandle == 0)
        return createOutputTexture();
    return !failed;
}

void GPUImageOutput::teardown()
{
    removeAllTargets();
    deleteOutputTexture();
}

bool GPUImageOutput::createOutputTexture()
{
    bool ok = useSharedGLContext();
    if (ok)
    {
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &outputTextureHandle);
        glBindTexture(GL_TEXTURE_2D, outputTextureHandle);
        setClampedTextureSampling(GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The name can be non-zero although a GL call failed, so both are tested.
        ok = outputTextureHandle != 0 && checkGLError("create output texture");
    }
    releaseSharedGLContext();
    if (!ok)
        fail("no output texture");
    return ok;
}

void GPUImageOutput::passOutputTextureToTarget(GPUImageInput* target, int index)
{
    target->setInputTexture(outputTextureHandle, index);
}

void GPUImageOutput::addTargetAtIndex(GPUImageInput* target, int index)
{
    if (target == nullptr || std::find(targets.begin(), targets.end(), target) != targets.end())
        return;
    passOutputTextureToTarget(target, index);
    targets.push_back(target);
    targetIndices.push_back(index);
}

void GPUImageOutput::addTarget(GPUImageInput* target)
{
    if (target == nullptr)
        return;
    addTargetAtIndex(target, target->nextAvailableTextureIndex());
    if (target->ignoresUpdates())
        ignoredTarget = target;
}

void GPUImageOutput::removeTarget(GPUImageInput* target)
{
    const auto it = std::find(targets.begin(), targets.end(), target);
    if (it == targets.end())
        return;
    if (ignoredTarget == target)
        ignoredTarget = nullptr;
    const auto position = size_t(it - targets.begin());
    const int index = targetIndices[position];
    // The target is cleared at its own index while it still exists; then its GL objects go in
    // teardown, because the destructor of this class frees none.
    target->setInputSize({}, index);
    target->setInputTexture(0, index);
    targets.erase(it);
    targetIndices.erase(targetIndices.begin() + long(position));
    if (auto* node = dynamic_cast<GPUImageOutput*>(target))
        node->teardown();
    delete target;
}

void GPUImageOutput::removeAllTargets()
{
    targets.clear();
    targetIndices.clear();
}

void GPUImageOutput::deleteOutputTexture()
{
    useSharedGLContext();
    if (outputTextureHandle != 0)
    {
        glDeleteTextures(1, &outputTextureHandle);
        outputTextureHandle = 0;
    }
}

void GPUImageOutput::forceProcessingAtSize(GPUImageSize size)
{
    // Only 0 x 0 ends the forced size and keeps the stored one; 640 x 0 would still be taken as a
    // size.
    if (size.width == 0.0f && size.height == 0.0f)
    {
        forced = false;
        return;
    }
    forced = true;
    frameSizeValue = size;
}

void GPUImageOutput::forceProcessingAtMaximumSize(GPUImageSize size)
{
    if (size.width == 0.0f && size.height == 0.0f)
    {
        forced = false;
        return;
    }
    forced = true;
    maximumSize = size;
}

const uint8_t* GPUImageOutput::readOutputPixels(int& rowPitch)
{
    rowPitch = 0;
    return nullptr;
}

void GPUImageOutput::releaseOutputPixels()
{
}

bool GPUImageOutput::readOutputIntoImage(SxImageRgbaBytes&)
{
    return false;
}
