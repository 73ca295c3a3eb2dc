#pragma once

#include "imaging/PixelBox.h"

#include <juce_graphics/juce_graphics.h>

// The size of the working copy of a photo: the photo's box scaled, up or down,
// so that it just fits the target box (its longer span becomes the target's
// span). A photo one pixel wide or high keeps its size.
juce::Point<int> fitPhotoIntoWorkingBox(int width, int height, const PixelBox& target);
