/*
 * Keeps a fixed row of snapshots with two indices: the current one and the newest redo may reach.
 */
#include "app/SxUndo.h"

SxUndo::SxUndo() : snapshots(capacity)
{
}

SxUndo::~SxUndo() = default;

void SxUndo::push(const SxPropertySet& set)
{
    const int next = current + 1;
    if (next >= capacity)
    {
        // Erasing shifts the rest down and the appended slot restores the size, so indices stay
        // below capacity.
        snapshots.erase(snapshots.begin());
        snapshots.emplace_back();
        current = capacity - 1;
    }
    else
        current = next;
    top = current;
    snapshots[size_t(current)] = set;
}

SxPropertySet SxUndo::undo()
{
    --current;
    if (current < 0)
    {
        // The oldest snapshot stays current: after two pushes, undo returns the first, then an
        // empty set.
        current = top < 0 ? -1 : 0;
        return {};
    }
    return snapshots[size_t(current)];
}

SxPropertySet SxUndo::redo()
{
    current = std::min(current + 1, capacity - 1);
    if (top < current)
    {
        current = top;
        return {};
    }
    return snapshots[size_t(current)];
}

void SxUndo::clear()
{
    snapshots.assign(capacity, SxPropertySet());
    current = -1;
    top = -1;
    releaseSnapshots();
}

void SxUndo::releaseSnapshots()
{
    keptImages.clear();
    keptImagePaths.clear();
    keptMasks.clear();
    keptMaskPaths.clear();
}
