#pragma once

#include "addons/colour/ColorHistoryAddon.h"
#include "widgets/controls/SxColorPicker.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkImages.h"

#include <memory>
#include <vector>

// The history entry of an index, or the empty colour (all bytes 0) past the
// end of the list: a palette may hold fewer colours than there are swatches.
SxArgbColor historyEntry(const ColorHistoryAddon* history, int index);

// An image button of the colour panels: the named image for the normal and
// over states, its "_down" form (or the given down name) when pressed,
// rescaled to the button, opacities 1, no overlays.
HalfSizeImageButton* makeColourPanelButton(const juce::String& name, const juce::String& image,
                                           const juce::String& downImage);

// What the colour panels with a history show of it: 14 swatches in two rows
// of seven ("colorButton0" to "colorButton13"), the add, remove and load
// buttons ("addColorButton", "removeColorButton", "loadColorButton"; remove
// starts disabled) and the load button's menu of "Load Palette" and "Save
// Palette". The panel places them and handles their clicks.
class ColourHistorySwatches
{
public:
    SxColorButton* getSwatch(int index) const { return swatches[size_t(index)]; }
    juce::Button* getAddButton() const { return addButton; }
    juce::Button* getRemoveButton() const { return removeButton; }
    juce::Button* getLoadButton() const { return loadButton; }
    SxPopoverComboBox* getPopover() const { return popover.get(); }

protected:
    // The swatches as children of panel, the first one's top left at (left, top).
    void addSwatches(juce::Component& panel, juce::Button::Listener& listener, int left, int top);
    // The three buttons as children of panel, at those bounds.
    void addButtons(juce::Component& panel, juce::Button::Listener& listener, const juce::String& addBounds,
                    const juce::String& removeBounds, const juce::String& loadBounds);
    // Each swatch takes the colour of its history entry.
    void showHistory(const ColorHistoryAddon* history);
    // The load button's menu, reporting to callback.
    void openPaletteMenu(SxPopoverComboBoxCallback& callback);

    std::vector<SxColorButton*> swatches;        // children of the panel
    HalfSizeImageButton* addButton = nullptr;    // child of the panel
    HalfSizeImageButton* removeButton = nullptr; // child of the panel
    HalfSizeImageButton* loadButton = nullptr;   // child of the panel
    std::unique_ptr<SxPopoverComboBox> popover;
};

// The palette menu's "Save Palette": the naming dialog under the top bar,
// reporting to callback; it deletes itself.
void openSavePaletteDialog(SxNamingDialogCallback& callback);
