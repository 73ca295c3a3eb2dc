/*
 * Draws a button's image so that it can cover the whole button, and passes on the path of a file
 * dropped on it. Painting asks fillBoundsFor() for the target rectangle, clips to the button and
 * leaves the drawing to the inherited drawState(). The framework asks isInterestedInFileDrag()
 * first, so a refused drag does not reach filesDropped().
 */
#include "widgets/controls/SxScaleToFillImageButton.h"

SxScaleToFillImageButton::SxScaleToFillImageButton(const juce::String& name, SxFileDropCallback* callback, bool enabled)
    : SxImageButton(name), dropsEnabled(enabled), dropCallback(callback)
{
}

juce::Rectangle<int> SxScaleToFillImageButton::fillBoundsFor(const juce::Image& image) const
{
    const int w = juce::Component::getWidth(), h = juce::Component::getHeight();
    const int iw = image.getWidth(), ih = image.getHeight();
    // Unscaled, the image keeps its pixel size and is centred; its origin turns negative when it
    // is larger than the button.
    if (!scalesToFit())
        return {(w - iw) / 2, (h - ih) / 2, iw, ih};
    // Both widths are divisors below, so a zero falls back to the plain button rectangle.
    if (!keepsProportions() || iw <= 0 || w <= 0)
        return {0, 0, w, h};
    const double imageRatio = double(ih) / double(iw);
    const double buttonRatio = double(h) / double(w);
    // The larger of the two fits, so the image covers the button.
    const int drawnW = buttonRatio > imageRatio ? juce::roundToInt(double(h) / imageRatio) : w;
    // A 400 x 200 image on a 100 x 100 button has ratio 0.5 against 1, so it is drawn 200 x 100
    // from x = -50.
    const int drawnH = buttonRatio > imageRatio ? h : juce::roundToInt(double(w) * imageRatio);
    return {(w - drawnW) / 2, (h - drawnH) / 2, drawnW, drawnH};
}

void SxScaleToFillImageButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                           bool shouldDrawButtonAsDown)
{
    const juce::Image image = currentImage();
    if (!image.isValid())
        return;
    g.reduceClipRegion(juce::Component::getLocalBounds());
    drawState(g, image, fillBoundsFor(image), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

bool SxScaleToFillImageButton::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (!dropsEnabled)
        return false;
    // One matching name is enough. Case is ignored.
    for (const juce::String& file : files)
        for (const char* ending : {"JPG", "PNG", "JPEG", "TIF", "TIFF"})
            if (file.endsWithIgnoreCase(ending))
                return true;
    return false;
}

void SxScaleToFillImageButton::filesDropped(const juce::StringArray& files, int, int)
{
    if (dropCallback != nullptr && !files.isEmpty())
        dropCallback->fileDropped(juce::File(files[0]).getFullPathName());
}
