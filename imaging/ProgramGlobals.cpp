/*
 * Keeps one set-up and one tear-down step per slot and runs the table forwards once, then
 * backwards once. Two flags under one mutex record the progress; neither is ever cleared, so
 * createAll() does nothing after destroyAll().
 */
#include "imaging/ProgramGlobals.h"

#include "imaging/EmbeddedResources.h"

#include <array>
#include <mutex>

namespace ProgramGlobals
{
namespace
{
struct Step
{
    std::function<void()> create;
    std::function<void()> destroy;
};

constexpr size_t kSlotCount = static_cast<size_t>(Slot::count);

// The table is built at the first call, so it is ready whenever installStep() first needs it.
std::array<Step, kSlotCount>& steps()
{
    // The steps of this layer; the others are hooks that higher layers fill.
    static std::array<Step, kSlotCount> table = []
    {
        std::array<Step, kSlotCount> t{};
        t[size_t(Slot::embeddedResourceRegistry)].create = []
        {
            EmbeddedResourceRegistry& registry = getEmbeddedResourceRegistry();
            registry = EmbeddedResourceRegistry{};
            buildEmbeddedImageNameList();
        };
        return t;
    }();
    return table;
}

std::mutex stateLock;
bool created = false;
bool destroyed = false;
} // namespace

void installStep(Slot slot, std::function<void()> create, std::function<void()> destroy)
{
    const std::lock_guard<std::mutex> guard(stateLock);
    jassert(!created);
    steps()[size_t(slot)] = Step{std::move(create), std::move(destroy)};
}

void createAll()
{
    // Held while the steps run, and the mutex is not recursive: a step must not call this
    // namespace's public functions.
    const std::lock_guard<std::mutex> guard(stateLock);
    if (created)
        return;
    created = true;
    for (Step& step : steps())
        if (step.create)
            step.create();
}

void destroyAll()
{
    const std::lock_guard<std::mutex> guard(stateLock);
    // A call before createAll() leaves the flag clear, so a later one can still tear down.
    if (!created || destroyed)
        return;
    destroyed = true;
    for (auto step = steps().rbegin(); step != steps().rend(); ++step)
        if (step->destroy)
            step->destroy();
}

bool isCreated()
{
    const std::lock_guard<std::mutex> guard(stateLock);
    return created;
}
} // namespace ProgramGlobals
