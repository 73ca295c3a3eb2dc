#pragma once

#include "imaging/PixelBox.h"

#include <juce_graphics/juce_graphics.h>

// The size of the working copy of a photo: the photo's box scaled, up or down,
// so that it just fits the target box (its longer span becomes the target's
// span). A photo one pixel wide or high keeps its size.
juce::Point<int> fitPhotoIntoWorkingBox(int width, int height, const PixelBox& target);

// Why a photo of this size cannot be painted when no side may be shorter than
// smallestSide, as one sentence naming the smallest size; empty when it can.
juce::String paintableSizeProblem(int width, int height, int smallestSide);

// The size of the working copy that is painted for the preview: the photo
// fitted into the target box, except that a photo much longer than high (or
// the reverse) keeps smallestSide pixels across (or its own, when it has
// fewer), its length following: a strip fitted into the box would be one or
// two pixels high, too thin to paint. Never larger than the photo then.
juce::Point<int> workingImageSize(int width, int height, const PixelBox& target, int smallestSide);
