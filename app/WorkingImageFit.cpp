/*
 * Works out the pixel size of a photo's working copy and words the refusal of a photo too small to
 * paint. workingImageSize starts from the plain fit and departs from it only where the shorter
 * side comes out too thin.
 */
#include "app/WorkingImageFit.h"

#include <algorithm>

juce::Point<int> fitPhotoIntoWorkingBox(int width, int height, const PixelBox& target)
{
    PixelBox box(0.0f, 0.0f, float(width - 1), float(height - 1));
    fitAspectRectCentred(box, target);
    return {int(box.right - box.left) + 1, int(box.bottom - box.top) + 1};
}

juce::String paintableSizeProblem(int width, int height, int smallestSide)
{
    if (width >= smallestSide && height >= smallestSide)
        return {};
    const juce::String smallest = juce::String(smallestSide);
    return "The photo is " + juce::String(width) + " x " + juce::String(height) +
           " pixels, which is too small to paint (at least " + smallest + " x " + smallest + " pixels).";
}

juce::Point<int> workingImageSize(int width, int height, const PixelBox& target, int smallestSide)
{
    const juce::Point<int> fitted = fitPhotoIntoWorkingBox(width, height, target);
    const int shorter = std::min(width, height);
    const int across = std::min(smallestSide, shorter);
    if (std::min(fitted.x, fitted.y) >= across || across <= 1)
        return fitted;
    // The same proportion in spans (size - 1), as the fit keeps it.
    const int longer = std::max(width, height);
    // Needs shorter > 1, which across > 1 guarantees; 64 bits keep the product from overflowing. A
    // 6001 x 101 photo with smallestSide 51 gives 6000 * 50 / 100 + 1 = 3001 along.
    const int along = int(int64_t(longer - 1) * (across - 1) / (shorter - 1)) + 1;
    return width >= height ? juce::Point<int>(along, across) : juce::Point<int>(across, along);
}
