#pragma once

#include "gpu/GPUImageInput.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// A source of the filter chain: it owns an output texture and feeds a list of
// targets. Set up in two phases (construct, initialize) and released in two
// (teardown frees the GL objects, then delete). The GL-touching operations
// make the shared context current on the calling thread and leave the release
// to the outer routine (see GPUImageOpenGLESContext).
//
// A GL failure (context, texture, shader, framebuffer) marks the node failed
// and is logged; callers check hasFailed() rather than reading back a blank.
class GPUImageOutput : public GPUImageInput
{
public:
    GPUImageOutput() = default;
    ~GPUImageOutput() override = default;

    GPUImageOutput(const GPUImageOutput&) = delete;
    GPUImageOutput& operator=(const GPUImageOutput&) = delete;

    // Creates the output texture when there is none; filters set up their
    // program here. False when the node cannot work.
    virtual bool initialize();
    // Drops the targets (without telling them) and deletes the output texture.
    virtual void teardown();
    // Linear filtering, clamp to edge; brackets itself with use and release.
    virtual bool createOutputTexture();
    virtual void passOutputTextureToTarget(GPUImageInput* target, int index);
    // A target already in the list is ignored.
    virtual void addTargetAtIndex(GPUImageInput* target, int index);
    virtual void addTarget(GPUImageInput* target);
    // Detaches the target, tears it down and deletes it: the target must have
    // been created with new and belongs to this node from then on.
    virtual void removeTarget(GPUImageInput* target);
    // Empties the lists; the targets are neither told nor deleted.
    virtual void removeAllTargets();
    virtual void deleteOutputTexture();
    virtual void forceProcessingAtSize(GPUImageSize size);
    virtual void forceProcessingAtMaximumSize(GPUImageSize size);
    // The rendered frame as 4 bytes a pixel, rows packed, in the order of the
    // uploaded rows (top row first). Valid until releaseOutputPixels; while it
    // is held, rendering and size changes are ignored. Null when there is
    // nothing to read.
    virtual const uint8_t* readOutputPixels(int& rowPitch);
    virtual void releaseOutputPixels();
    // Reads the frame into an image of at least the frame size.
    virtual bool readOutputIntoImage(SxImageRgbaBytes& image);

    bool ignoresUpdates() override { return ignoresUpdatesFlag; }
    void setIgnoresUpdates(bool ignores) { ignoresUpdatesFlag = ignores; }

    GLuint outputTexture() const { return outputTextureHandle; }
    GPUImageSize frameSize() const { return frameSizeValue; }
    const std::vector<GPUImageInput*>& getTargets() const { return targets; }
    const std::vector<int>& getTargetIndices() const { return targetIndices; }
    GPUImageInput* getIgnoredTarget() const { return ignoredTarget; }
    // The target that new frames skip (it is fed another way).
    void setIgnoredTarget(GPUImageInput* target) { ignoredTarget = target; }
    bool isForcedSize() const { return forced; }

    // A group also reports the failure of a member.
    virtual bool hasFailed() const { return failed; }

protected:
    // Logs the message and marks the node failed.
    void fail(const juce::String& message);

    std::vector<GPUImageInput*> targets;
    std::vector<int> targetIndices;
    GLuint outputTextureHandle = 0;
    GPUImageSize frameSizeValue;
    GPUImageSize maximumSize;
    bool forced = false;
    bool ignoresUpdatesFlag = false;
    GPUImageInput* ignoredTarget = nullptr;
    bool failed = false;
};
