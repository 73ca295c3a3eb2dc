#pragma once

#include "gpu/GPUImageOutput.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// A node that looks like one filter from outside and holds member filters
// inside: what it is given as input goes to its initial filters, and its
// targets and read-backs are those of its terminal filter. The group owns its
// members; teardownMembers (or teardown) tears them down and deletes them.
class GPUImageFilterGroup : public GPUImageOutput
{
public:
    GPUImageFilterGroup() = default;
    ~GPUImageFilterGroup() override = default;

    // ---- GPUImageInput: passed on to the initial filters
    // Every initial filter but the update-ignored input, in list order.
    void newFrameReady() override;
    void setInputTexture(GLuint texture, int index) override;
    // That of the first initial filter; 0 when there is none.
    int nextAvailableTextureIndex() override;
    void setInputSize(GPUImageSize size, int index) override;
    void setInputRotation(int mode, int index) override;
    GPUImageSize maximumOutputSize() override { return {}; }
    void endProcessing() override;

    // ---- GPUImageOutput: targets and read-backs are the terminal filter's
    // teardownMembers, then an empty group.
    void teardown() override;
    void addTargetAtIndex(GPUImageInput* target, int index) override;
    void addTarget(GPUImageInput* target) override;
    void removeTarget(GPUImageInput* target) override;
    void removeAllTargets() override;
    // Every member.
    void forceProcessingAtSize(GPUImageSize size) override;
    void forceProcessingAtMaximumSize(GPUImageSize) override {}
    const uint8_t* readOutputPixels(int& rowPitch) override;
    void releaseOutputPixels() override;
    bool readOutputIntoImage(SxImageRgbaBytes& image) override;
    // Also when a member failed.
    bool hasFailed() const override;

    // Detaches, tears down and deletes every member (and the group's own
    // output texture) and empties the member and initial-filter lists.
    virtual void teardownMembers();
    // The terminal filter skips the target when it passes new frames on;
    // returns the terminal filter (null, doing nothing, when there is none).
    virtual GPUImageOutput* setTargetToIgnore(GPUImageInput* target);

    // Takes the member; it is not an initial filter until added as one.
    GPUImageOutput* addMember(std::unique_ptr<GPUImageOutput> member);
    GPUImageOutput* memberAt(int index) const { return members[size_t(index)].get(); }
    int memberCount() const { return int(members.size()); }
    void addInitialFilter(GPUImageOutput* member) { initialFilters.push_back(member); }
    const std::vector<GPUImageOutput*>& getInitialFilters() const { return initialFilters; }
    void setTerminalFilter(GPUImageOutput* member) { terminalFilter = member; }
    GPUImageOutput* getTerminalFilter() const { return terminalFilter; }
    void setUpdateIgnoredInput(GPUImageInput* member) { updateIgnoredInput = member; }
    GPUImageInput* getUpdateIgnoredInput() const { return updateIgnoredInput; }

    // When not empty, the prefix of the program keys of members the group
    // makes, so that their generated programs can be cached.
    void setProgramKey(const juce::String& key) { programKey = key; }
    const juce::String& getProgramKey() const { return programKey; }

protected:
    std::vector<std::unique_ptr<GPUImageOutput>> members;
    std::vector<GPUImageOutput*> initialFilters;
    juce::String programKey;
    GPUImageOutput* terminalFilter = nullptr;
    GPUImageInput* updateIgnoredInput = nullptr;
};

// A Gaussian-like blur built from box blurs, whose cost does not grow with
// the radius (at most 13 samples a pixel and stage; the reach comes from the
// tap spread and repeated passes). The blur size is half the radius R:
//   R <= 3       a fractional box blur of that size, n passes;
//   R <= 24      a box blur with texts generated for the size, n passes;
//   R <= 175     a Box8 blur spread size / 10 feeding a Box8 blur, n passes each;
//   larger (NaN) a Box8 blur spread size / 10 x 0.7, 4 passes, feeding a
//                Box12 blur, 3 passes.
class GPUImageGaussianBlur : public GPUImageFilterGroup
{
public:
    // Makes the group's output texture when missing, then (re)builds the chain.
    virtual void setBlurRadius(float radius, int passCount);
    virtual void buildBlurChain(float radius, int passCount);

    float blurSize() const { return blurSizeValue; }

protected:
    float blurSizeValue = 0.0f;
};
