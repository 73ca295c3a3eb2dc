#pragma once

#include "addons/addons/StrokeListAddon.h"
#include "addons/addons/SxHandTintStroke.h"
#include "addons/tools/SxBrushTool.h"
#include "addons/tools/SxEyeDropperTool.h"
#include "imaging/SxArgbColor.h"
#include "widgets/core/SxCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SxImageAlphaByte;
class SxLabelColorPickerWithColorHistory;
class SxLayoutComponent;
class SxTabController;
class SxThreeImageButton;

// Told what the hand-tint tools do, besides the add-on itself: each segment
// and stroke end, and each colour pick of the colour-selection tool.
class HandTintStrokeListener : public SxBrushLineToolCallback
{
public:
    virtual void colourPicked(SxEyeDropperTool* tool, SxPoint imagePoint, bool shiftHeld)
    {
        (void)tool, (void)imagePoint, (void)shiftHeld;
    }
};

// Hand tinting of a layer: "brushOnTool" records strokes that paint in the
// chosen colour, "brushOffTool" strokes that erase, and "eyeDropperTool"
// reports colour picks for a colour-selection mask. The strokes keep a
// diameter per point; the owner draws them into a mask with renderStrokes.
// The panel puts the tools in a strip and one page of options per tool in a
// tab controller. The strokes are kept as StrokeListAddon keeps them.
class HandTintBrushPointListAddon : public SxBrushLineToolCallback,
                                    public StrokeListAddon<SxHandTintStroke>,
                                    public SxColorPickerCallback,
                                    public SxToolCallback,
                                    public juce::Button::Listener,
                                    public juce::Slider::Listener,
                                    public SxEyeDropperToolCallback
{
public:
    HandTintBrushPointListAddon(Layer& ownerLayer, bool fill);
    ~HandTintBrushPointListAddon() override;

    // SxBrushLineToolCallback.
    void strokeSegmentAdded(SxBrushLineTool* tool, SxPoint point, SxPoint previous, SxBrush& brush,
                            bool erase) override;
    void strokeEnded(SxBrushLineTool* tool, const std::vector<SxPoint>& points) override;
    bool shouldRepaintStrokeArea() override { return false; }

    virtual bool isPaintToolActive() const;
    virtual bool isEraseToolActive() const;
    // Draws into mask: 0 every finished stroke; 1 the points added to the
    // stroke under way since the last such call; 2 the stroke under way;
    // 3 everything. Modes 1 and 2 empty the collected points. May run on the
    // render thread.
    virtual void renderStrokes(SxImageAlphaByte& mask, int mode);
    // 'B'/'O', 'E' and 'I' choose a tool (not consumed); '[' and ']' step the
    // size by 6 below 50 and by 12 from 50, within 5 to 250.
    virtual bool keyPressed(int keyCode);
    virtual void activateSelectedTool(bool flag);
    virtual void refreshSelectedToolCursor();
    // The strip, the tab controller and its three pages, into the panel.
    virtual void buildToolStrip(SxLayoutComponent& container);

    // AddonCallback.
    void updateControls() override;
    bool controlChanged(juce::Component* control) override;
    void createToolButtons(Layer& ownerLayer) override;
    void createControls(Layer& ownerLayer) override;
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override;
    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override;
    void prepareForImage(SxImageRgbaBytes* image, bool freshProject) override;
    void releaseTools() override;

    // Listener roles: every control goes to controlChanged.
    void buttonClicked(juce::Button* button) override { controlChanged(button); }
    void sliderValueChanged(juce::Slider* slider) override { controlChanged(slider); }
    void toolChanged(SxTool* tool) override { controlChanged(tool); }
    void toolSelected(SxTool* tool, bool selected) override;
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    void colourPicked(SxEyeDropperTool* tool, SxPoint imagePoint, bool shiftHeld) override;

    SxBrushLineTool* getPaintTool() const { return paintTool; }
    SxBrushLineTool* getEraseTool() const { return eraseTool; }
    SxEyeDropperTool* getColourSelectionTool() const { return colourSelectionTool; }
    SxTabController* getTabController() const { return tabController; }
    SxThreeImageButton* getClearSelectionButton() const { return clearSelectionButton; }
    SxLabelColorPickerWithColorHistory* getColourPicker() const { return colourPicker; }
    bool isReady() const { return ready; }

    SxArgbColor paintColour;
    juce::String paletteName = "Color Palette : ";
    HandTintStrokeListener* strokeListener = nullptr; // not owned

    // The add-on's role as the owner of its colour picker (SxControlChangedCallback
    // and AddonCallback name their operations alike): passes to controlChanged.
    struct PickerOwner final : SxControlChangedCallback
    {
        explicit PickerOwner(HandTintBrushPointListAddon& a) : addon(a) {}
        void controlChanged(juce::Component* source) override { addon.controlChanged(source); }
        HandTintBrushPointListAddon& addon;
    } pickerOwner{*this};

    // One value for every hand-tint add-on of the process.
    static float brushSize;
    static float brushOpacity;
    static float toolSoftness;
    static float hueVariance;
    static int selectedTool; // -1 none, 0 paint, 1 erase, 2 colour selection

protected:
    int styleOf(const SxBrushLineTool* tool) const;
    void activate(SxTool* tool, bool flag);
    void writeColourToSettings();
    virtual juce::String paintToolImage() const { return "icon_Mtab_brush_paint"; }
    virtual juce::String paintToolTooltip() const { return "Paint using a custom color : keyboard ( B )"; }

    SxBrushLineTool* paintTool = nullptr; // owned; also in the owner's tool list
    SxBrushLineTool* eraseTool = nullptr;
    SxEyeDropperTool* colourSelectionTool = nullptr;
    SxThreeImageButton* clearSelectionButton = nullptr; // owned by the panel
    SxLayoutComponent* container = nullptr;             // not owned
    SxLabelColorPickerWithColorHistory* colourPicker = nullptr; // owned by the panel
    SxTabController* tabController = nullptr;           // owned by the panel
    bool ready = false;

private:
    void deleteTools();
    // Takes the picker off the main component's colour history.
    void detachColourPicker();
};

// The hand-tint add-on whose brush paints with the image's own colours
// (style 2); it has no colour picker.
class HandTintColorizeBrushPointListAddon : public HandTintBrushPointListAddon
{
public:
    using HandTintBrushPointListAddon::HandTintBrushPointListAddon;
    int getPaintStyle() const override { return 2; }

protected:
    juce::String paintToolImage() const override { return "icon_Mtab_brush_orig"; }
    juce::String paintToolTooltip() const override { return "Paint using the original color : keyboard ( B )"; }
};
