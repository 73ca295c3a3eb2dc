#pragma once

#include "imaging/PixelBox.h"
#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"

class CropInsideComponent;
class SxImageRgbaBytes;
class SxScrollingSegmentController;

// The crop panel shown in a pop-over at the crop button: the unedited photo
// with its crop rectangle, "Custom" / "Square", and "Apply". It never
// changes the photo: Apply hands the rectangle (fractions of the photo) and
// the shape to its owner, which crops; Escape cancels.
class CropController : public SxComponent,
                       public juce::Button::Listener,
                       public SxControlChangedCallback,
                       public SegmentControllerCallback
{
public:
    CropController();
    ~CropController() override;

    // Builds the panel for its present size; call after owner, photo and size.
    void createControls();

    // Restores a rectangle and shape: the given rectangle wins over the
    // centred one the shape would place.
    virtual void setAspectMode(const PixelBox& rectangle, int mode);
    virtual PixelBox getCropRectangle(int& mode) const;

    void buttonClicked(juce::Button* button) override;
    void segmentSelected(int segmentIndex, juce::Component* control) override;
    void controlChanged(juce::Component*) override {}
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override {}

    // Reports a cancel to the owner: the controller itself comes as the
    // control (Escape, or "Crop Image?" declined).
    void reportCancel();

    juce::Button* getApplyButton() const { return applyButton; }
    CropInsideComponent* getCropArea() const { return cropArea; }
    SxScrollingSegmentController* getAspectBar() const { return aspectBar; }

    SxControlChangedCallback* owner = nullptr; // not owned
    SxImageRgbaBytes* photo = nullptr;         // not owned: the owner deletes it
    // Set by owners whose crop clears the layers: Apply asks "Crop Image?" first.
    bool confirmsBeforeCropping = false;

private:
    CropInsideComponent* cropArea = nullptr;
    juce::Button* applyButton = nullptr;
    SxScrollingSegmentController* aspectBar = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CropController)
};

// The pixels of a photo that a rectangle of the panel (fractions of the photo,
// within 0..1) covers. The panel draws the photo with sides of whole units, never
// exactly in the photo's proportion, so a shape fixed there is a few pixels off
// in the photo (a square came out 3 pixels taller than wide). Given the shape's
// width / height (0 for a free one), the region is the largest of exactly that
// shape inside the rectangle, centred in it.
juce::Rectangle<int> photoRegion(const PixelBox& rectangle, float ratio, int photoWidth, int photoHeight);
