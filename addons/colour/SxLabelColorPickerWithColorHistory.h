#pragma once

#include "addons/colour/ColorHistoryAddon.h"
#include "addons/colour/ColourSelectorDelegate.h"
#include "addons/colour/SxColorPaletteListCallback.h"
#include "widgets/controls/SxColorPicker.h"
#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxTextButtons.h"

#include <vector>

// A labelled colour picker with the colour history as 27 swatches in three
// rows: a click on a swatch takes its colour, add and remove edit the
// history, "Load" and "Save" read and write named palettes, reset empties the
// history after asking. A marker outlines the chosen swatch and a label names
// the current palette. The widget keeps a bound colour of its owner and tells
// the owner (when set) of every change.
class SxLabelColorPickerWithColorHistory : public SxComponent,
                                           public juce::Button::Listener,
                                           public SxColorPickerCallback,
                                           public ColorHistoryChangedCallback,
                                           public SxNamingDialogCallback,
                                           public SxColorPaletteListCallback,
                                           public ColourSelectorDelegate
{
public:
    // history and boundColor are not owned; the unnamed flag is not used;
    // panelMode goes to the picker.
    SxLabelColorPickerWithColorHistory(const juce::String& name, const juce::String& labelText,
                                       ColorHistoryAddon* history, SxArgbColor* boundColor, bool unused,
                                       bool panelMode);
    ~SxLabelColorPickerWithColorHistory() override;

    void setBoundColor(SxArgbColor* colour) { boundColor = colour; }

    virtual void showPaletteList();
    // Writes the history as the palette of that name, asking before an
    // existing one is replaced; the name label changes only when it was
    // written.
    virtual void savePalette(juce::String name);

    void update() override;
    void buttonClicked(juce::Button* button) override;
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    void colorHistoryChanged(std::vector<SxArgbColor> colors, bool userEdit) override;
    void nameEntered(const juce::String& text, juce::Component* dialog) override;
    void paletteChosen(juce::String name, std::vector<SxArgbColor> colors) override;
    // Passes the input on to the picker's open pop-up, which closes as after
    // a click outside it.
    void colourSelectorInputAttempted(SxColorSelector* selector, juce::Slider* slider) override;

    SxControlChangedCallback* owner = nullptr; // not owned; set by the creator

    SxColorPicker* getPicker() const { return picker; }
    SxColorButton* getSwatch(int index) const { return swatches[size_t(index)]; }
    juce::Component* getSwatchContainer() const { return container; }
    juce::Button* getAddButton() const { return addButton; }
    juce::Button* getRemoveButton() const { return removeButton; }
    juce::Button* getLoadButton() const { return loadButton; }
    juce::Button* getSaveButton() const { return saveButton; }
    juce::Button* getResetButton() const { return resetButton; }
    juce::Component* getMarker() const { return marker; }
    SxLabel* getNameLabel() const { return nameLabel; }

private:
    ColorHistoryAddon* history; // not owned
    SxArgbColor* boundColor;    // not owned
    SxColorPicker* picker = nullptr;      // child
    SxComponent* container = nullptr;     // child
    std::vector<SxColorButton*> swatches; // children of the container
    HalfSizeImageButton* addButton = nullptr;    // child
    HalfSizeImageButton* removeButton = nullptr; // child
    SxThreeImageButton* loadButton = nullptr;    // child
    SxThreeImageButton* saveButton = nullptr;    // child
    SxImageButton* resetButton = nullptr;        // child
    SxImageComponent* marker = nullptr;          // child
    SxLabel* nameLabel = nullptr;                // child of the container
    EaseComponentAnimator animator;
    ColourSelectorDelegateLink selectorLink{*this};

    void refreshSwatches();
    void placeMarkerOn(int index);
    void tellOwner();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLabelColorPickerWithColorHistory)
};
