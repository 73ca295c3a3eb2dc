/*
 * Words the refusal of an image's claimed size for the user, telling empty sizes from oversized
 * ones.
 */
#include "imaging/ImageDecodeReport.h"

#include "imaging/ImageLimits.h"

juce::String imageSizeProblem(int64_t width, int64_t height)
{
    if (isSaneImageSize(width, height))
        return {};
    const juce::String size = juce::String(width) + " x " + juce::String(height) + " pixels";
    // Tested first, so 0 x 90000 is called empty, not too large.
    if (width <= 0 || height <= 0)
        return "The image claims to be " + size + ", which is empty: the file is damaged.";
    // The division drops any remainder, so a limit of 2,500,000 would read as 2 million.
    return "The image is " + size + ", which is too large to open (at most " +
           juce::String(kMaxDecodedImagePixels / 1000000) + " million pixels).";
}
