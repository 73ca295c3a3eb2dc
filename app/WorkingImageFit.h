#pragma once

#include "imaging/PixelBox.h"

#include <juce_graphics/juce_graphics.h>

// The size of the working copy of a photo: the photo's box scaled, up or down,
// so that it just fits the target box (its longer span becomes the target's
// span). A photo one pixel wide or high keeps its size.
juce::Point<int> fitPhotoIntoWorkingBox(int width, int height, const PixelBox& target);

// The shortest side a photo can be painted with. The painting is saved at the
// photo's size, with strokes sized from its longer side: on a 16 x 16 photo the
// base strokes of the finest brush set are 1.6 pixels long (150 x 0.7 x 16 /
// 1024) and still cover every pixel; at 14 x 14 the canvas shows through white
// in places, and below 12 x 12 no stroke reaches a pixel's centre and the
// painting is white.
constexpr int kSmallestPaintableSide = 16;

// Why a photo of this size cannot be painted, as one sentence; empty when it can.
juce::String paintableSizeProblem(int width, int height);

// The size of the working copy that is painted for the preview: the photo
// fitted into the target box, except that a photo much longer than high (or
// the reverse) keeps kSmallestPaintableSide pixels across (or its own, when
// it has fewer), its length following; a strip fitted into the box would be
// one or two pixels high, too thin to paint. Never larger than the photo then.
juce::Point<int> workingImageSize(int width, int height, const PixelBox& target);
