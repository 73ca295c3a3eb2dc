#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxTool;

// The central view of the main window: shows the current picture at a zoom
// factor and pan offset, or a substitute picture instead of it, with an
// optional overlay over it. The main component hands it images; render threads
// may hand them over too, so the hand-over operations take the message-manager
// lock.
class GenericAppDocument : public juce::Component, public juce::Button::Listener, public juce::MultiTimer
{
public:
    GenericAppDocument();
    ~GenericAppDocument() override;

    // ---- Hand-over --------------------------------------------------------------
    // Draws this image from now on (null: nothing). The view does not keep a
    // reference: the image's owner keeps it alive while it is shown. Drops the
    // substitute and removes the placeholder.
    virtual void setSubstituteImage(SxImageRgbaBytes* image);
    // Drawn over the picture; a box limits the copy when the image is the one
    // already shown.
    virtual void setOverlayImage(SxImageRgbaBytes* image, const PixelBox* box = nullptr);
    virtual void setOverlaySource(SxSmartPtr* source);
    virtual PixelBox getImageBounds() const;
    virtual PixelBox getImageAreaInView() const;
    virtual float getImageScale() const;
    virtual juce::Point<float> getImageSize() const;
    virtual void setImage(SxImageRgbaBytes* image);
    // Copies the box of the shown image into the picture and repaints only it.
    virtual void refreshRegion(const PixelBox& region);
    virtual void zoomToFit(bool animate);

    // During a full-size render the tools paint nothing.
    void setToolsSuppressed(bool suppressed) { toolsSuppressed = suppressed; }
    bool areToolsSuppressed() const { return toolsSuppressed; }

    SxImageRgbaBytes* getImage() const { return image; }
    SxImageRgbaBytes* getSubstituteImage() const { return substituteImage.get(); }
    SxImageRgbaBytes* getOverlayImage() const { return overlayImage.get(); }
    const juce::Image& getPicture() const { return picture; }
    bool hasPlaceholder() const { return placeholder != nullptr; }
    float getZoom() const { return zoom; }
    juce::Point<float> getOffset() const { return {offsetX, offsetY}; }

    // The picture's box fitted into its zoomed size (not yet moved by the offset).
    PixelBox getDrawingBox() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerId) override;

    static constexpr int animationTimer = 100;
    static constexpr int repaintTimer = 5000;

private:
    // Converts into an existing picture of the same size, else into a new one.
    static void convertInto(juce::Image& target, SxImageRgbaBytes& source);
    void startAnimation(float targetZoom, float targetOffsetX, float targetOffsetY);

    bool toolsSuppressed = false;
    SxTool* activeTool = nullptr;
    float zoom = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    SxImageRgbaBytes* image = nullptr;
    juce::Image picture;
    std::unique_ptr<juce::ImageComponent> placeholder;
    bool repaintPending = false;
    SxRef<SxImageRgbaBytes> substituteImage;
    juce::Image substitutePicture;
    SxRef<SxImageRgbaBytes> overlayImage;
    juce::Image overlayPicture;
    SxRef<SxSmartPtr> overlaySource;
    juce::Image overlaySourcePicture;
    float startZoom = 0.0f, startOffsetX = 0.0f, startOffsetY = 0.0f;
    float zoomChange = 0.0f, offsetXChange = 0.0f, offsetYChange = 0.0f;
    juce::uint32 animationStart = 0;
    int animationElapsed = 0;
    int animationDuration = 0;
    juce::Point<float> previousSize;
};
