#pragma once

#include "widgets/core/SxImageButton.h"

// Told the path of the first file dropped on a scale-to-fill button.
class SxFileDropCallback
{
public:
    virtual void fileDropped(const juce::String& path) = 0;

protected:
    ~SxFileDropCallback() = default;
};

// An image button whose image, when it scales with the button and keeps its
// proportions, covers the whole button (centred, the overflow cut off)
// instead of fitting inside it; preset thumbnails are built on it. With drops
// enabled it takes a dropped JPEG, PNG or TIFF file and hands its path on.
class SxScaleToFillImageButton : public SxImageButton, public juce::FileDragAndDropTarget
{
public:
    SxScaleToFillImageButton(const juce::String& name, SxFileDropCallback* dropCallback, bool dropsEnabled);

    // Where an image is drawn in a button of the present size.
    juce::Rectangle<int> fillBoundsFor(const juce::Image& image) const;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    bool dropsEnabled;
    SxFileDropCallback* dropCallback; // not owned
};
