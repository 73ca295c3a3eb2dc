#pragma once

#include "widgets/core/SxComponent.h"

class SxCheckbox;
class SxLabelColorPicker;

// The content of the preferences dialog: where paintings are saved, tooltips,
// the colour behind the picture and the rebuilding of the built-in presets.
// Every change is written to the settings file at once and takes effect at
// once; "Done" only asks the main component to close the panel.
class SxPreferenceComponent : public SxComponent,
                              public juce::Button::Listener,
                              public SxControlChangedCallback,
                              public SxColorPickerCallback
{
public:
    SxPreferenceComponent();
    ~SxPreferenceComponent() override;

    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component* source) override;
    void colorChanged(juce::Component*, SxArgbColor) override {}

    SxCheckbox* getImageLocationBox() const { return imageLocationBox; }
    SxCheckbox* getSaveLocationBox() const { return saveLocationBox; }
    SxCheckbox* getTooltipsBox() const { return tooltipsBox; }
    SxLabelColorPicker* getColorRow() const { return colorRow; }

    SxArgbColor backgroundColor;

private:
    SxCheckbox* imageLocationBox = nullptr; // child
    SxCheckbox* saveLocationBox = nullptr;  // child
    SxCheckbox* tooltipsBox = nullptr;      // child
    SxLabelColorPicker* colorRow = nullptr; // child
};
