/*
 * Runs a picture slot: a click on the picture, a dropped file or a path set by code all lead to
 * loadImageFile, which decodes the file, redraws the button and tells the listeners. Removal goes
 * through clearImage, which brings back the placeholder and reports a null image. holdsImage and
 * the visibility of the close button describe the same state and have to change together. The row
 * listens to both of its buttons, so the destructor unregisters it from each.
 */
#include "widgets/controls/SxCustomImageComponent.h"

#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageSampling.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxFileChooser.h"
#include "widgets/core/SxImages.h"

namespace
{
const char* const closeButtonName = "SxCustomImageComponentCloseButton";

// Box edges are the first and last pixel, not the size: a 200 x 200 image gives 0 to 199 on both
// axes.
PixelBox wholeBox(const SxImageRgbaBytes& image)
{
    return PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1));
}
} // namespace

SxCustomImageComponent::SxCustomImageComponent(const juce::String&, const juce::String& captionText)
{
    setBounds("0, 0, left + parent.width, top + 60");

    caption = new juce::Label("SxLabelColorPickerLabel", captionText);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    caption->setInterceptsMouseClicks(false, false);
    caption->setJustificationType(juce::Justification::right);
    addAndMakeVisible(caption);
    SxBounds::apply(*caption, "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23");

    imageButton = new SxImageButton("SxCustomImageComponentButton");
    showImages(loadInterfaceImage("box_big_drag_here"));
    addAndMakeVisible(imageButton);
    imageButton->setBounds("parent.width - 50 - 5, 10, left + 50, top + 50");
    imageButton->addListener(this);

    // The close button sits in the image button's corner, so it is drawn over
    // the thumbnail and takes its clicks.
    closeButton = new SxImageButton(closeButtonName);
    const juce::Image close = loadInterfaceImage("butn_close");
    closeButton->setImages(false, true, true, close, 1.0f, {}, close, 1.0f, {}, close, 1.0f, {});
    // Added hidden, unlike the other children; it appears once a picture is loaded.
    imageButton->addChildComponent(closeButton);
    closeButton->setBounds("0, 0, left + 23, top + 23");
    closeButton->addListener(this);

    auto* border = new SxBorderComponent(juce::Colour(150, 150, 150));
    // The border covers the whole row in front of the children added before it, so it must let
    // clicks through or neither button would get any.
    border->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(border);
    border->setBounds("0, 0, left + parent.width, top + parent.height");
}

SxCustomImageComponent::~SxCustomImageComponent()
{
    closeButton->removeListener(this);
    imageButton->removeListener(this);
}

void SxCustomImageComponent::showImages(const juce::Image& image)
{
    imageButton->setImages(false, true, true, image, 0.9f, {}, image, 1.0f, {}, image, 1.0f, {}, 0.0f);
}

void SxCustomImageComponent::buttonClicked(juce::Button* button)
{
    if (button != nullptr && button->getName() == closeButtonName)
    {
        // Listeners hear imageRemoved first, while hasImage() is still true; clearImage then sends
        // them imageChosen with a null image as well.
        for (SxCustomImageListener* listener : listeners)
            listener->imageRemoved();
        clearImage();
        return;
    }
    chooseImage();
}

void SxCustomImageComponent::chooseImage()
{
    SxFileChooser chooser("Image Selection", juce::File(), "*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    // The row may be deleted while the dialog is open; the safe pointer then reads null and the
    // callback stops.
    juce::Component::SafePointer<SxCustomImageComponent> self(this);
    chooser.launchAsync(SxFileChooser::Purpose::openFile, false,
                        [self](const juce::Array<juce::File>& files)
                        {
                            if (self == nullptr)
                                return;
                            if (files.isEmpty())
                            {
                                for (SxCustomImageListener* listener : self->listeners)
                                    listener->chooserCancelled();
                                return;
                            }
                            self->loadImageFile(files.getFirst().getFullPathName(), true);
                        });
}

void SxCustomImageComponent::setImageFile(const juce::String& path, bool notify)
{
    // notify matters just for a file that exists, since clearImage reports to the listeners in
    // either case.
    const juce::File file(path);
    if (file.existsAsFile())
        loadImageFile(file.getFullPathName(), notify);
    else
        clearImage();
}

void SxCustomImageComponent::loadImageFile(const juce::String& path, bool notify)
{
    // The file is decoded before anything changes, so a file that is not a
    // picture leaves the row as it was.
    const juce::File file(path);
    SxRef<SxImageRgbaBytes> loaded = loadSxImageFromFile(file);
    if (!loaded)
        return;

    holdsImage = true;
    closeButton->setVisible(true);
    const juce::String chosenPath = file.existsAsFile() ? file.getFullPathName() : juce::String();
    for (SxCustomImageListener* listener : listeners)
    {
        // With notify set, a listener that wants no pixels gets the path as passed in, and its
        // turn ends without touching the thumbnail.
        if (!listener->wantsLoadedImage() && notify)
        {
            listener->imageChosen(nullptr, path);
            continue;
        }
        // The thumbnail comes from a copy reduced to fit 300 x 300.
        PixelBox fitted(0.0f, 0.0f, float(loaded->width), float(loaded->height));
        fitAspectRectCentred(fitted, PixelBox(0.0f, 0.0f, 300.0f, 300.0f));
        // The added 1 keeps both sides at least one pixel: a fitted box 300 wide and 0.5 high
        // gives 301 x 1, where plain truncation would give a height of 0.
        const int width = int(fitted.right - fitted.left) + 1, height = int(fitted.bottom - fitted.top) + 1;
        {
            SxRef<SxImageRgbaBytes> reduced = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
            resampleFrom(*reduced, *loaded, wholeBox(*loaded), wholeBox(*reduced), ResampleMode::bilinear);
            setThumbnail(reduced.get());
        }
        // The listener receives the full-size picture, not the reduced copy.
        if (notify)
            listener->imageChosen(loaded.get(), chosenPath);
    }
}

void SxCustomImageComponent::clearImage()
{
    holdsImage = false;
    closeButton->setVisible(false);
    setThumbnail(nullptr);
    // The state is reset before this loop, so hasImage() is already false inside imageChosen.
    for (SxCustomImageListener* listener : listeners)
        listener->imageChosen(nullptr, {});
}

void SxCustomImageComponent::setThumbnail(SxImageRgbaBytes* image)
{
    if (image == nullptr)
    {
        holdsImage = false;
        showImages(loadInterfaceImage("box_big_drag_here"));
        return;
    }
    holdsImage = true;
    SxRef<SxImageRgbaBytes> thumbnail = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(200, 200));
    PixelBox cover = wholeBox(*image);
    // The box keeps the picture's proportions and covers the whole square: a picture twice as wide
    // as high gets a box about 398 x 199, and what hangs over is cut off.
    cover.fitAspectAround(PixelBox(0.0f, 0.0f, 199.0f, 199.0f));
    resampleFrom(*thumbnail, *image, wholeBox(*image), cover, ResampleMode::areaAverage);
    showImages(toJuceImage(*thumbnail));
    closeButton->setVisible(holdsImage);
}

bool SxCustomImageComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Endings are compared without the dot and without regard to case, and one matching name is
    // enough to accept the drag.
    for (const juce::String& name : files)
        for (const char* ending : {"JPG", "PNG", "JPEG", "TIF", "TIFF"})
            if (name.endsWithIgnoreCase(ending))
                return true;
    return false;
}

void SxCustomImageComponent::filesDropped(const juce::StringArray& files, int, int)
{
    if (!files.isEmpty())
        loadImageFile(juce::File(files[0]).getFullPathName(), true);
}
