#pragma once

#include "addons/colour/ColorHistoryAddon.h"
#include "addons/colour/SxColorPaletteListCallback.h"
#include "widgets/controls/SxColorPicker.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/core/SxFrameworkImages.h"

#include <memory>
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
                              public SxColorPaletteListCallback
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

    SxColorButton* getSwatch(int index) const { return swatches[size_t(index)]; }
    juce::Button* getAddButton() const { return addButton; }
    juce::Button* getRemoveButton() const { return removeButton; }
    juce::Button* getLoadButton() const { return loadButton; }
    SxPopoverComboBox* getPopover() const { return popover.get(); }

private:
    ColorHistoryAddon* history;        // not owned
    ColorHistoryComponentOwner* owner; // not owned
    std::vector<SxColorButton*> swatches; // children
    HalfSizeImageButton* addButton = nullptr;    // child
    HalfSizeImageButton* removeButton = nullptr; // child
    HalfSizeImageButton* loadButton = nullptr;   // child
    std::unique_ptr<SxPopoverComboBox> popover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorHistoryComponent)
};
