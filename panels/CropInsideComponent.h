#pragma once

#include "imaging/PixelBox.h"
#include "widgets/core/SxComponent.h"

class CropController;

// The shapes of crop rectangle the panel offers (width / height).
namespace CropAspectMode
{
constexpr int free = 0;   // "Custom"
constexpr int square = 1; // "Square"
// Modes 2..6 (2/3, 3/2, 3/4, 5/4, 16/9) are kept for stored settings.
} // namespace CropAspectMode

// The crop panel's interactive area: the photo, darkened outside the crop
// rectangle, with the rectangle's edges and corner handles. Corners resize
// (the opposite corner stays), the inside moves the rectangle. Rectangles
// have inclusive right and bottom edges, in this component's coordinates.
class CropInsideComponent : public SxComponent
{
public:
    CropInsideComponent();
    ~CropInsideComponent() override;

    // Fractions 0..1 of the photo's area.
    virtual void setNormalisedRectangle(float left, float top, float right, float bottom);
    virtual PixelBox getNormalisedRectangle() const;
    // Places a centred rectangle of the mode's shape (free mode keeps the
    // current one).
    virtual void setAspectMode(int mode);
    virtual int getAspectMode() const { return aspectMode; }
    // 1 for modes it does not know.
    virtual float getAspectRatio() const;
    // The largest size of the mode's shape that fits inside the given one.
    virtual juce::Point<float> constrainSize(juce::Point<float> size) const;
    virtual juce::Point<float> constrainHeight(juce::Point<float> size) const;

    // Lays the photo out in the component once it has its size; later calls
    // do nothing.
    void resetToImage();

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    const PixelBox& getImageArea() const { return imageArea; }
    const PixelBox& getCropRectangle() const { return cropRectangle; }
    int getDragMode() const { return dragMode; }

    // Corners within this many units of the pointer are grabbed; a corner
    // drag stops this far short of the opposite corner.
    static constexpr float cornerReach = 20.0f;
    static constexpr float minimumSize = 20.0f;
    // Repaints reach this far around a moved edge (the handles overhang).
    static constexpr int repaintMargin = 45;

    CropController* controller = nullptr; // not owned; gives the photo

private:
    enum DragMode
    {
        none = 0,
        topLeft,
        topRight,
        bottomLeft,
        bottomRight,
        move
    };
    float areaWidth() const { return float(int(imageArea.right - imageArea.left + 1.0f)); }
    float areaHeight() const { return float(int(imageArea.bottom - imageArea.top + 1.0f)); }
    void dragCorner(float x, float y);
    void dragMove(float x, float y);
    void repaintCornerBands(const PixelBox& before);
    void repaintMoveBands(const PixelBox& before);

    juce::Image displayImage;
    PixelBox imageArea{0.0f, 0.0f, 0.0f, 0.0f};
    PixelBox cropRectangle{0.0f, 0.0f, 0.0f, 0.0f};
    int dragMode = none;
    int aspectMode = CropAspectMode::free;
    juce::Image cornerImages[4];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CropInsideComponent)
};
