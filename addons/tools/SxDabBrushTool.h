#pragma once

#include "effects/layers/SxTool.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"
#include "painting/brushes/SxBrush.h"

#include <memory>

// What the canvas brush tools share: the brush built from size, softness and
// opacity, painting or erasing, the buttons that show the selected state, and
// the pointers down on the view. The tools derived from it paint the dabs.
class SxDabBrushTool : public SxTool
{
public:
    SxDabBrushTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                   const juce::Image& down, bool eraseMode);
    ~SxDabBrushTool() override;

    // Each rebuilds the brush and, while the tool is on a view, its cursor.
    virtual void setBrushOpacity(float opacity);
    virtual void setBrushSize(float size);
    virtual void setBrushSoftness(float softness);

    float getBrushOpacity() const { return brushOpacity; }
    float getBrushSize() const { return brushSize; }
    float getBrushSoftness() const { return brushSoftness; }
    bool isEraseMode() const { return eraseMode; }
    SxBrush& getBrush() { return *brush; }

    // Also refreshes the cursor and tells the companions.
    void setSelected(bool isNowSelected) override;

    // Told the selected state when it changes (not owned).
    juce::Button* companions[2] = {nullptr, nullptr};

protected:
    void rebuildBrush();
    // The active pointers of the view; two of them start a pinch.
    size_t pointerCount() const;
    void tellCompanions(bool isNowSelected);
    // A brush tip as a cursor picture: white where the tip is stronger than
    // `faint`, grey 150 elsewhere, the tip value as alpha.
    static SxRef<SxImageRgbaBytes> tipPicture(const SxImageAlphaByte& tip, uint8_t faint);

    std::unique_ptr<SxBrush> brush;
    SxPoint lastDabPoint;
    bool pinching = false;
    float brushOpacity = 0.5f;
    float brushSize = 40.0f;
    float brushSoftness = 1.0f;
    bool eraseMode;
    bool buttonDown = false;
    bool draggedSinceDown = false;
};
