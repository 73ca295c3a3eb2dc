#pragma once

#include "addons/colour/ColorHistoryAddon.h"
#include "addons/colour/SxColorPaletteListCallback.h"
#include "addons/colour/SxColourSelectorBase.h"
#include "addons/controls/SxLabelSliderPro.h"
#include "widgets/controls/SxColorPicker.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/controls/SxSliderLookAndFeel.h"
#include "widgets/core/SxFrameworkImages.h"

#include <memory>
#include <vector>

// A colour panel bound to one colour of its owner: the program's colour
// selector, 14 swatches of the colour history with add, remove and load
// buttons, and "Red", "Green", "Blue" pro sliders. Every finished change is
// written into the bound colour and reported to the owner. The panel does not
// listen to the history and ignores palette choices: its swatches show the
// history as it is at each update().
class SxColorSelectorPro : public SxComponent,
                           public juce::ChangeListener,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public ColorHistoryChangedCallback,
                           public SxPopoverComboBoxCallback,
                           public SxNamingDialogCallback,
                           public SxColorPaletteListCallback
{
public:
    // history, owner and boundColor are not owned; the last three go to the
    // selector.
    SxColorSelectorPro(const juce::String& name, ColorHistoryAddon* history, SxControlChangedCallback* owner,
                       SxArgbColor* boundColor, int selectorFlags, int edgeGap, int gapAroundColourSpace);
    ~SxColorSelectorPro() override;

    // Replaces the history's list and shows it.
    virtual void setColors(std::vector<SxArgbColor> colors);

    void update() override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void popoverItemChosen(SxPopoverComboBox* box, int itemIndex) override;

    SxColourSelectorBase* getSelector() const { return selector; }
    SxColorButton* getSwatch(int index) const { return swatches[size_t(index)]; }
    SxLabelSliderPro* getChannelSlider(int channel) const { return channelSliders[channel]; }
    juce::Button* getAddButton() const { return addButton; }
    juce::Button* getRemoveButton() const { return removeButton; }
    juce::Button* getLoadButton() const { return loadButton; }
    SxPopoverComboBox* getPopover() const { return popover.get(); }

private:
    ColorHistoryAddon* history;      // not owned
    SxColourSelectorBase* selector;  // child
    SxControlChangedCallback* owner; // not owned
    SxArgbColor* boundColor;         // not owned
    std::vector<SxColorButton*> swatches;          // children
    HalfSizeImageButton* addButton = nullptr;      // child
    HalfSizeImageButton* removeButton = nullptr;   // child
    HalfSizeImageButton* loadButton = nullptr;     // child
    SxLabelSliderPro* channelSliders[3] = {};      // children: red, green, blue
    float red = 0.0f, green = 0.0f, blue = 0.0f;   // what the sliders are bound to
    bool swatchChosen = false;
    std::unique_ptr<SxSliderLookAndFeel> selectorLook;
    std::unique_ptr<SxPopoverComboBox> popover;

    void tellOwner();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColorSelectorPro)
};

// The history entry of an index, or the empty colour (all bytes 0) past the
// end of the list: a palette may hold fewer colours than there are swatches.
SxArgbColor historyEntry(const ColorHistoryAddon* history, int index);

// An image button of the colour panels: the named image for the normal and
// over states, its "_down" form (or the given down name) when pressed,
// rescaled to the button, opacities 1, no overlays.
HalfSizeImageButton* makeColourPanelButton(const juce::String& name, const juce::String& image,
                                           const juce::String& downImage);
