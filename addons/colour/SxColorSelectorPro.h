#pragma once

#include "addons/colour/ColorHistoryAddon.h"
#include "addons/colour/ColourHistorySwatches.h"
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
                           public SxColorPaletteListCallback,
                           public ColourHistorySwatches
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
    SxLabelSliderPro* getChannelSlider(int channel) const { return channelSliders[channel]; }

private:
    ColorHistoryAddon* history;      // not owned
    SxColourSelectorBase* selector;  // child
    SxControlChangedCallback* owner; // not owned
    SxArgbColor* boundColor;         // not owned
    SxLabelSliderPro* channelSliders[3] = {};      // children: red, green, blue
    float red = 0.0f, green = 0.0f, blue = 0.0f;   // what the sliders are bound to
    bool swatchChosen = false;
    std::unique_ptr<SxSliderLookAndFeel> selectorLook;

    void tellOwner();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColorSelectorPro)
};
