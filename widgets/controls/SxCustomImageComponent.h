#pragma once

#include "imaging/SxImageRgbaBytes.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxImageButton.h"

// Hears what happens in an SxCustomImageComponent. The image handed to
// imageChosen lives only for the duration of the call.
class SxCustomImageListener
{
public:
    virtual ~SxCustomImageListener() = default;
    // Whether the listener wants the loaded pixels (otherwise it gets only the path).
    virtual bool wantsLoadedImage() = 0;
    virtual void imageChosen(SxImageRgbaBytes* image, const juce::String& path) = 0;
    virtual void chooserCancelled() = 0;
    virtual void imageRemoved() = 0;
};

// A row with a caption and a 50 x 50 image button: a click opens the
// "Image Selection" dialog, a dropped JPEG, PNG or TIFF file does the same
// without it; the picture becomes the button's thumbnail and the listeners
// receive it; the close button in the corner clears it again.
class SxCustomImageComponent : public SxComponent,
                               public SxControlChangedCallback,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget
{
public:
    SxCustomImageComponent(const juce::String& name, const juce::String& captionText);
    ~SxCustomImageComponent() override;

    void addListener(SxCustomImageListener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeListener(SxCustomImageListener* listener) { listeners.removeFirstMatchingValue(listener); }

    void controlChanged(juce::Component*) override {}
    void buttonClicked(juce::Button* button) override;

    // Opens the dialog; a chosen file is loaded, a cancel tells the listeners.
    void chooseImage();
    // Loads the file when it exists, else clears the row.
    void setImageFile(const juce::String& path, bool notify);
    // A file that does not load leaves the row as it was.
    void loadImageFile(const juce::String& path, bool notify);
    void clearImage();
    // With an image: a 200 x 200 picture covered by it becomes the button's
    // images. Without: the placeholder again.
    void setThumbnail(SxImageRgbaBytes* image);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    bool hasImage() const { return holdsImage; }
    SxImageButton* getImageButton() const { return imageButton; }
    SxImageButton* getCloseButton() const { return closeButton; }
    juce::Label* getCaption() const { return caption; }

private:
    void showImages(const juce::Image& image);

    juce::Array<SxCustomImageListener*> listeners; // not owned
    bool holdsImage = false;
    SxImageButton* closeButton = nullptr; // child of the image button
    juce::Label* caption = nullptr;       // child
    SxImageButton* imageButton = nullptr; // child
};
