#pragma once

#include "addons/addons/BrushPointListAddon.h"
#include "widgets/core/SxCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxBrushSizeSlider;
class SxLabelSliderPro;
class SxLayoutComponent;

// The stroke-list add-on for an effect's own control panel: its two tools
// sit in a "Brushes" tool strip with a reset button, its brush size and
// opacity are slider rows of the panel, and it saves the brush settings (not
// the strokes) with the effect's settings.
class BrushPointListAddonEffectUI : public BrushPointListAddon,
                                    public juce::Slider::Listener,
                                    public juce::Button::Listener,
                                    public SxToolCallback
{
public:
    BrushPointListAddonEffectUI(Layer& ownerLayer, bool fill);
    ~BrushPointListAddonEffectUI() override;

    // The tool strip, the size and the opacity rows, added to the panel's
    // layout; the tool chosen last becomes the owner's active tool.
    void buildToolStrip(SxLayoutComponent& container);

    void createToolButtons(Layer& ownerLayer) override;
    void createControls(Layer& ownerLayer) override;
    bool controlChanged(juce::Component* control) override;
    // The size and opacity rows show the class-wide values again.
    void updateControls() override;
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override;
    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override;
    void releaseTools() override;
    // 'B' or 'O' select the paint tool and 'E' the erase tool (not consumed,
    // so others see the key too); '[' and ']' change the size by 25 within
    // 5 to 250, not consumed at the ends.
    bool keyPressed(int keyCode) override;

    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void toolSelected(SxTool* tool, bool selected) override;

    int getSelectedTool() const { return selectedTool; }
    bool isReady() const { return ready; }
    SxBrushSizeSlider* getSizeRow() const { return sizeRow; }
    SxLabelSliderPro* getOpacityRow() const { return opacityRow; }

private:
    void activate(SxTool* tool);

    int selectedTool = 0;                   // 0 the paint tool, 1 the erase tool
    SxBrushSizeSlider* sizeRow = nullptr;   // owned by the panel
    SxLabelSliderPro* opacityRow = nullptr; // owned by the panel
    bool ready = false;
};
