#pragma once

#include "addons/colour/ColorHistoryAddon.h"
#include "addons/colour/ColourHistorySwatches.h"
#include "addons/colour/SxColorPaletteListCallback.h"
#include "widgets/controls/SxPopoverAndSegments.h"

#include <vector>

// The owner of a ColorHistoryComponent: adding, removing and picking colours
// are its business.
class ColorHistoryComponentOwner
{
public:
    virtual ~ColorHistoryComponentOwner() = default;
    virtual void addCurrentColor() {}
    virtual void removeCurrentColor() {}
    virtual void historyColorChosen(SxArgbColor color) { (void)color; }
};

// 14 swatches of the colour history in two rows of seven, with add, remove
// and load buttons. It shows the history at each update() and reports what
// the user does to its owner; its "Load Palette" and "Save Palette" items
// open the palette list and the naming dialog, whose results it ignores.
class ColorHistoryComponent : public SxComponent,
                              public juce::Button::Listener,
                              public SxPopoverComboBoxCallback,
                              public SxNamingDialogCallback,
                              public ColorHistoryChangedCallback,
                              public SxColorPaletteListCallback,
                              public ColourHistorySwatches
{
public:
    // history and owner are not owned.
    ColorHistoryComponent(const juce::String& name, ColorHistoryAddon* history, ColorHistoryComponentOwner* owner);
    ~ColorHistoryComponent() override;

    virtual void setColors(std::vector<SxArgbColor> colors);
    virtual void showPaletteList();
    virtual void savePalette(juce::String name);

    void update() override;
    void buttonClicked(juce::Button* button) override;
    void popoverItemChosen(SxPopoverComboBox* box, int itemIndex) override;
    void nameEntered(const juce::String& text, juce::Component* dialog) override;

private:
    ColorHistoryAddon* history;        // not owned
    ColorHistoryComponentOwner* owner; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorHistoryComponent)
};
