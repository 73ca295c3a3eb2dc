#pragma once

#include "effects/layers/SxPointer.h"
#include "effects/layers/SxToolView.h"
#include "imaging/PixelBox.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxTool;

// The central view of the main window: shows the current picture at a zoom
// factor and pan offset, or a substitute picture instead of it, with an
// optional overlay over it. The main component hands it images; render threads
// may hand them over too, so the hand-over operations take the message-manager
// lock.
class GenericAppDocument : public juce::Component,
                           public juce::Button::Listener,
                           public juce::MultiTimer,
                           public SxToolView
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
    SxPoint getImageSize() const override;
    virtual void setImage(SxImageRgbaBytes* image);
    // Copies the box of the shown image into the picture and repaints only it.
    virtual void refreshRegion(const PixelBox& region);

    // ---- Zoom and pan -----------------------------------------------------------
    // One step of the fixed zoom table, keeping the image point under the view
    // centre in place; no animation.
    virtual void zoomOut();
    virtual void zoomIn();
    // The zoom-in step above factor (not above the current zoom): animated to
    // the picture centred, or at once keeping the centre with the pan limits.
    void zoomStepUpFrom(float factor, bool animate) override;
    // The offsets that keep the view centre on the same image point at the target zoom.
    virtual juce::Point<float> getOffsetForZoom(float targetZoom) const;
    // Animated: to exactly factor, moving the view point towards the centre.
    void animateZoomTo(float factor, SxPoint viewPoint, bool animate) override;
    void zoomToFit(bool animate) override;
    // The fit of a newly installed photo: it is made again whenever the view
    // changes size (the panels slide in, the window is maximised) until the
    // painter zooms or pans; after that a resize keeps the picture's place.
    void zoomToFitFollowingLayout();
    bool isFitFollowingLayout() const { return fitFollowsLayout; }
    virtual void zoomToActualSize();
    // Applies a pan step, keeping at least 45 pixels of the picture in view
    // on each side; the step is changed in place when a limit stops it.
    void constrainPan(SxPoint& step) override;

    // The zoom the table steps to from z.
    static float zoomInStep(float z);
    static float zoomOutStep(float z);

    // ---- Coordinates ------------------------------------------------------------
    SxPoint imageToView(SxPoint point) const override;
    SxPoint viewToImage(SxPoint point) const override;
    PixelBox imageBoxToView(const PixelBox& box) const;
    PixelBox viewBoxToImage(const PixelBox& box) const;

    // ---- Canvas tool --------------------------------------------------------------
    // The tool that gets the pointer and paints its marks (not owned).
    void setCurrentTool(SxTool* tool) override { activeTool = tool; }
    SxTool* getCurrentTool() const override { return activeTool; }
    juce::Component& getViewComponent() override { return *this; }
    // One record per pointer currently pressed on the view, the first pressed first.
    std::vector<SxPointer> getActivePointers() const override { return activePointers; }
    bool isTouchMode() const override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // What the three above do with the framework's event: also the way in for
    // pointers the framework does not deliver on its own (a second finger).
    void pointerDown(const SxPointer& pointer);
    void pointerDrag(const SxPointer& pointer);
    void pointerUp(const SxPointer& pointer);

    // During a full-size render the tools paint nothing. The tools' marks
    // reach beyond the painting: the whole view is drawn again.
    void setToolsSuppressed(bool suppressed)
    {
        if (suppressed == toolsSuppressed)
            return;
        toolsSuppressed = suppressed;
        repaint();
    }
    // Set when a paint should happen at once at the next timer 5000.
    void setRepaintPending(bool pending) { repaintPending = pending; }
    bool areToolsSuppressed() const { return toolsSuppressed; }

    SxImageRgbaBytes* getImage() const { return image; }
    SxImageRgbaBytes* getSubstituteImage() const { return substituteImage.get(); }
    SxImageRgbaBytes* getOverlayImage() const { return overlayImage.get(); }
    const juce::Image& getPicture() const { return picture; }
    bool hasPlaceholder() const { return placeholder != nullptr; }
    float getZoom() const override { return zoom; }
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
    // Sets the zoom keeping the image point under the view centre.
    void setZoomKeepingCentre(float newZoom);
    // The offsets that centre the picture at a zoom.
    juce::Point<float> centredOffset(float atZoom) const;
    void zoomChanged();
    // Whether pointer events go to the active tool.
    bool routesToTool();

    bool toolsSuppressed = false;
    bool fitFollowsLayout = false;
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
    std::vector<SxPointer> activePointers;
};
