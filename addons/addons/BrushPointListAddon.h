#pragma once

#include "addons/addons/StrokeListAddon.h"
#include "addons/tools/SxBrushTool.h"
#include "painting/strokes/SxStroke.h"

#include <vector>

class SxImageAlphaByte;
class SxSlider;

// Gives a layer a mask kept as recorded strokes (see StrokeListAddon):
// "brushOnTool" records strokes that paint, "brushOffTool" strokes that
// erase. Each new point renders the square it touches at once; the owner
// draws the strokes into its mask with renderStrokes.
class BrushPointListAddon : public SxBrushLineToolCallback, public StrokeListAddon<SxStroke>
{
public:
    BrushPointListAddon(Layer& ownerLayer, bool fill);
    ~BrushPointListAddon() override;

    // SxBrushLineToolCallback.
    void strokeSegmentAdded(SxBrushLineTool* tool, SxPoint point, SxPoint previous, SxBrush& brush,
                            bool erase) override;
    void strokeEnded(SxBrushLineTool* tool, const std::vector<SxPoint>& points) override;
    // The add-on renders the touched squares itself.
    bool shouldRepaintStrokeArea() override { return false; }

    // Draws into mask: 0 every finished stroke; 1 only the points added to the
    // stroke under way since the last such call; 2 the stroke under way;
    // 3 everything, the stroke under way included. Modes 1 and 2 empty the
    // collected points. May run on the render thread.
    void renderStrokes(SxImageAlphaByte& mask, int mode);
    // '[' and ']' change the brush size by a tenth of the size slider's
    // maximum; false while a stroke is drawn, at the ends of the range, for
    // other keys and without controls.
    virtual bool keyPressed(int keyCode);

    bool controlChanged(juce::Component* control) override;
    void createControls(Layer& ownerLayer) override;
    void loadSettings(const SxPropertySet&, const LayerSettingsOptions&) override {}
    void saveSettings(SxPropertySet&, const LayerSettingsOptions&) override {}
    void prepareForImage(SxImageRgbaBytes* image, bool freshProject) override;
    void releaseTools() override;

    SxBrushLineTool* getPaintTool() const { return paintTool; }
    SxBrushLineTool* getEraseTool() const { return eraseTool; }
    SxSlider* getSizeSlider(int index) const { return index == 0 ? sizeSlider1 : sizeSlider2; }

    // A finished stroke asks the owner for a whole-image render.
    bool renderAfterStroke = false;
    // Told every segment and stroke end as well (not owned).
    SxBrushLineToolCallback* strokeListener = nullptr;

    // One value for every stroke-list add-on of the process.
    static float brushSize;
    static float brushOpacity;
    static float toolSoftness;
    static uint32_t strokeColour;

protected:
    // Removes every stroke and empties both tools' point lists.
    void removeAllStrokes(bool alsoToolPoints);
    // Both tools take the brush size (and opacity when asked).
    void applyBrushToTools(bool withOpacity);

    SxBrushLineTool* paintTool = nullptr; // owned; also in the owner's tool list
    SxBrushLineTool* eraseTool = nullptr;
    SxSlider* sizeSlider1 = nullptr; // owned by the tools' option components
    SxSlider* sizeSlider2 = nullptr;

private:
    void deleteTools();
};
