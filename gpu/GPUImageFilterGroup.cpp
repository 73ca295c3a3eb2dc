/*
 * Forwards what one node of the filter chain is told or asked to the filters it holds, and builds
 * a blur on top of that. Input calls run down the initial filters, while targets and pixel reads
 * go to the terminal filter, so these lists and pointers must be set before the group can pass a
 * frame on. The lists hold raw pointers into the owned members and are emptied together with them.
 * The blur picks its chain by radius and rebuilds it from nothing at each change, which also drops
 * the targets added before.
 */
#include "gpu/GPUImageFilterGroup.h"

#include "gpu/GPUImageBoxBlur.h"

#include <cmath>

// ---- GPUImageInput --------------------------------------------------------------------------

void GPUImageFilterGroup::newFrameReady()
{
    // The skipped filter draws when another member hands it a frame. Calling it here too would
    // make it draw before that input has arrived. A null updateIgnoredInput matches no filter, so
    // none is skipped.
    for (auto* filter : initialFilters)
        if (filter != updateIgnoredInput)
            filter->newFrameReady();
}

void GPUImageFilterGroup::setInputTexture(GLuint texture, int index)
{
    // Unlike newFrameReady, this skips nothing: the update-ignored filter may still take the
    // group's input as one of its images.
    for (auto* filter : initialFilters)
        filter->setInputTexture(texture, index);
}

int GPUImageFilterGroup::nextAvailableTextureIndex()
{
    return initialFilters.empty() ? 0 : initialFilters.front()->nextAvailableTextureIndex();
}

void GPUImageFilterGroup::setInputSize(GPUImageSize size, int index)
{
    for (auto* filter : initialFilters)
        filter->setInputSize(size, index);
}

void GPUImageFilterGroup::setInputRotation(int mode, int index)
{
    for (auto* filter : initialFilters)
        filter->setInputRotation(mode, index);
}

void GPUImageFilterGroup::endProcessing()
{
    for (auto* filter : initialFilters)
        filter->endProcessing();
}

// ---- GPUImageOutput -------------------------------------------------------------------------

void GPUImageFilterGroup::teardown()
{
    teardownMembers();
    removeAllTargets();
    deleteOutputTexture();
}

void GPUImageFilterGroup::addTargetAtIndex(GPUImageInput* target, int index)
{
    // Targets are stored in the terminal filter, not in the group. Without one the target is
    // dropped silently, and a terminal filter set later does not inherit targets added to the
    // previous one.
    if (terminalFilter != nullptr)
        terminalFilter->addTargetAtIndex(target, index);
}

void GPUImageFilterGroup::addTarget(GPUImageInput* target)
{
    if (terminalFilter != nullptr)
        terminalFilter->addTarget(target);
}

void GPUImageFilterGroup::removeTarget(GPUImageInput* target)
{
    if (terminalFilter != nullptr)
        terminalFilter->removeTarget(target);
}

void GPUImageFilterGroup::removeAllTargets()
{
    if (terminalFilter != nullptr)
        terminalFilter->removeAllTargets();
}

void GPUImageFilterGroup::forceProcessingAtSize(GPUImageSize size)
{
    for (auto& member : members)
        member->forceProcessingAtSize(size);
}

const uint8_t* GPUImageFilterGroup::readOutputPixels(int& rowPitch)
{
    // Cleared first so that a group without a terminal filter reports a pitch of 0 along with the
    // null pointer.
    rowPitch = 0;
    return terminalFilter != nullptr ? terminalFilter->readOutputPixels(rowPitch) : nullptr;
}

void GPUImageFilterGroup::releaseOutputPixels()
{
    // Goes to the current terminal filter, so pixels that were read must be released before the
    // chain is rebuilt or the terminal filter replaced.
    if (terminalFilter != nullptr)
        terminalFilter->releaseOutputPixels();
}

bool GPUImageFilterGroup::readOutputIntoImage(SxImageRgbaBytes& image)
{
    return terminalFilter != nullptr && terminalFilter->readOutputIntoImage(image);
}

bool GPUImageFilterGroup::hasFailed() const
{
    if (failed)
        return true;
    // A member that is itself a group answers for its own members in turn, so a failure deep in a
    // nested chain shows up here.
    for (const auto& member : members)
        if (member->hasFailed())
            return true;
    return false;
}

// ---- Members ----------------------------------------------------------------------------------

void GPUImageFilterGroup::teardownMembers()
{
    // Members can be targets of one another, so links are cut in all of them before the first one
    // is torn down.
    for (auto& member : members)
    {
        member->removeAllTargets();
        member->deleteOutputTexture();
    }
    // Reaches through terminalFilter, so it has to run while that pointer is still set and the
    // member alive.
    removeAllTargets();
    GPUImageOutput::deleteOutputTexture();
    for (auto& member : members)
        member->teardown();
    // This deletes the members; the raw pointers in initialFilters dangle until the next line
    // drops them.
    members.clear();
    initialFilters.clear();
    // The deleted members must not stay reachable through these.
    terminalFilter = nullptr;
    updateIgnoredInput = nullptr;
}

GPUImageOutput* GPUImageFilterGroup::setTargetToIgnore(GPUImageInput* target)
{
    if (terminalFilter != nullptr)
        terminalFilter->setIgnoredTarget(target);
    return terminalFilter;
}

GPUImageOutput* GPUImageFilterGroup::addMember(std::unique_ptr<GPUImageOutput> member)
{
    members.push_back(std::move(member));
    // The pointer stays valid when the vector grows, since only the unique_ptr moves and not the
    // filter it owns.
    return members.back().get();
}

// ---- GPUImageGaussianBlur -----------------------------------------------------------------------

void GPUImageGaussianBlur::setBlurRadius(float radius, int passCount)
{
    if (outputTextureHandle == 0)
        createOutputTexture();
    buildBlurChain(radius, passCount);
}

void GPUImageGaussianBlur::buildBlurChain(float radius, int passCount)
{
    const float size = radius * 0.5f;
    blurSizeValue = size;
    teardownMembers();

    // Radius 3 gives size 1.5 and still lands here, as does zero or a negative radius.
    if (size <= 1.5f)
    {
        auto filter = std::make_unique<GPUImageFractionalBoxBlurFilter>();
        filter->setUsesProgramCache(true);
        filter->initialize();
        filter->setBlurSize(size);
        filter->setPassCount(passCount);
        terminalFilter = addMember(std::move(filter));
        initialFilters = {terminalFilter};
        return;
    }
    if (size <= 12.0f)
    {
        auto filter = std::make_unique<GPUImageBoxBlur>();
        // The key grows with each level of nesting: a group key "A" becomes "AGPUImageBoxBlur" for
        // this member.
        if (programKey.isNotEmpty())
        {
            filter->setUsesProgramCache(true);
            filter->setProgramKey(programKey + "GPUImageBoxBlur");
        }
        filter->setupBoxBlur(size, 1.0f, passCount);
        terminalFilter = addMember(std::move(filter));
        initialFilters = {terminalFilter};
        return;
    }

    // Two fixed-tap stages: the first carries the reach in its spread, the
    // second (spread 1) smooths away the gaps between the first one's taps.
    // A NaN radius fails every comparison and lands in the widest case.
    const bool widest = !(2.0f * size <= 175.0f);
    // Radius 100 gives size 50, spread 5 and passCount passes in both stages. Radius 200 gives
    // size 100, spread 10 x 0.7 = 7 and fixed passes of 4 and 3, so passCount has no effect there.
    auto first = std::make_unique<GPUImageBox8BlurFilter>();
    first->setUsesProgramCache(true);
    first->initialize();
    first->setPassCount(widest ? 4 : passCount);
    first->setBlurSpread(widest ? size / 10.0f * 0.7f : size / 10.0f);
    std::unique_ptr<GPUImageBox4BlurFilter> second;
    if (widest)
        second = std::make_unique<GPUImageBox12BlurFilter>();
    else
        second = std::make_unique<GPUImageBox8BlurFilter>();
    second->setUsesProgramCache(true);
    second->initialize();
    second->setPassCount(widest ? 3 : passCount);

    // Taken before the moves below, which leave both unique_ptrs null.
    auto* firstRaw = first.get();
    auto* secondRaw = second.get();
    addMember(std::move(first));
    addMember(std::move(second));
    firstRaw->addTarget(secondRaw);
    updateIgnoredInput = secondRaw;
    initialFilters = {firstRaw};
    terminalFilter = secondRaw;
}
