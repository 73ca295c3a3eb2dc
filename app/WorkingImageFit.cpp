#include "app/WorkingImageFit.h"

juce::Point<int> fitPhotoIntoWorkingBox(int width, int height, const PixelBox& target)
{
    PixelBox box(0.0f, 0.0f, float(width - 1), float(height - 1));
    fitAspectRectCentred(box, target);
    return {int(box.right - box.left) + 1, int(box.bottom - box.top) + 1};
}
