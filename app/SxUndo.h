#pragma once

#include "imaging/SxPropertySet.h"

#include <vector>

// The undo history: whole snapshots of the document's settings, the last five.
// Undo and redo only move through the list; a push after an undo drops the
// snapshots redo could have reached.
class SxUndo
{
public:
    static constexpr int capacity = 5;

    SxUndo();
    virtual ~SxUndo();

    // Stores a copy; a full history drops its oldest snapshot first.
    void push(const SxPropertySet& set);
    // The snapshot to restore, or an empty set when there is nothing to undo
    // (or redo).
    SxPropertySet undo();
    SxPropertySet redo();
    void clear();
    // Drops the images kept beside the snapshots.
    void releaseSnapshots();

    int getCurrentIndex() const { return current; }
    int getTopIndex() const { return top; }

private:
    std::vector<SxPropertySet> snapshots;
    int current = -1;
    int top = -1;
    // Images some products keep beside their snapshots, each with its path.
    std::vector<SxRef<SxImageRgbaBytes>> keptImages;
    juce::StringArray keptImagePaths;
    std::vector<SxRef<SxImageAlphaByte>> keptMasks;
    juce::StringArray keptMaskPaths;
};
