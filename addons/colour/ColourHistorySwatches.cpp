/*
 * Shows the colour history as a grid of swatches with buttons beside it, for a panel that supplies
 * the parent component and the click listener. The swatches and buttons are made with new and
 * handed to that panel as children, so the pointers kept here are for access, not ownership.
 * addSwatches has to run before showHistory has anything to colour, and addButtons before
 * openPaletteMenu, which anchors the menu to the load button.
 */
#include "addons/colour/ColourHistorySwatches.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/WidgetHost.h"

SxArgbColor historyEntry(const ColorHistoryAddon* history, int index)
{
    if (history == nullptr || index < 0 || index >= int(history->getColors().size()))
        return SxArgbColor();
    return history->getColors()[size_t(index)];
}

HalfSizeImageButton* makeColourPanelButton(const juce::String& name, const juce::String& image,
                                           const juce::String& downImage)
{
    auto* button = new HalfSizeImageButton(name);
    const juce::Image normal = loadInterfaceImage(image);
    // The first flag keeps the button from taking the image's size; the bounds set later decide
    // it, and the image is scaled to fit in proportion.
    button->setImages(false, true, true, normal, 1.0f, juce::Colours::transparentBlack, normal, 1.0f,
                      juce::Colours::transparentBlack, loadInterfaceImage(downImage), 1.0f,
                      juce::Colours::transparentBlack);
    button->setTooltip({});
    return button;
}

void ColourHistorySwatches::addSwatches(juce::Component& panel, juce::Button::Listener& listener, int left, int top)
{
    for (int i = 0; i < 14; ++i)
    {
        auto* swatch = new SxColorButton("colorButton" + juce::String(i), juce::Colour(), juce::Colours::black, true);
        swatches.push_back(swatch);
        panel.addAndMakeVisible(swatch);
        // Columns are 26 apart and rows 28. With left 10 and top 40, swatch 9 is in column 2 of
        // row 1 and gets "62, 68, left + 23, top + 23", where the remaining left and top are the
        // swatch's own.
        swatch->setBounds(
            juce::String::formatted("%d, %d, left + 23, top + 23", left + (i % 7) * 26, top + (i / 7) * 28));
        swatch->addListener(&listener);
    }
}

void ColourHistorySwatches::addButtons(juce::Component& panel, juce::Button::Listener& listener,
                                       const juce::String& addBounds, const juce::String& removeBounds,
                                       const juce::String& loadBounds)
{
    addButton = makeColourPanelButton("addColorButton", "tool_M_add", "tool_M_add_down");
    removeButton = makeColourPanelButton("removeColorButton", "tool_M_delete", "tool_M_delete_down");
    loadButton = makeColourPanelButton("loadColorButton", "tool_M_layer_duplicate", "tool_M_layer_duplicate_down");
    const juce::String* bounds[] = {&addBounds, &removeBounds, &loadBounds};
    HalfSizeImageButton* buttons[] = {addButton, removeButton, loadButton};
    for (int i = 0; i < 3; ++i)
    {
        panel.addAndMakeVisible(buttons[i]);
        buttons[i]->setBounds(*bounds[i]);
        buttons[i]->addListener(&listener);
    }
    removeButton->setEnabled(false);
}

void ColourHistorySwatches::showHistory(const ColorHistoryAddon* history)
{
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        // Swatch i shows entry i; with no history, or past its end, the entry's zero alpha makes
        // the swatch colour transparent.
        const SxArgbColor entry = historyEntry(history, int(i));
        swatches[i]->colour = juce::Colour(entry.red, entry.green, entry.blue, entry.alpha);
        swatches[i]->repaint();
    }
}

void ColourHistorySwatches::openPaletteMenu(SxPopoverComboBoxCallback& callback)
{
    // Assigning the new menu destroys the one from an earlier opening.
    popover = std::make_unique<SxPopoverComboBox>("popoverBox", 125, 200, true);
    popover->callback = &callback;
    popover->addItem("Load Palette");
    popover->addItem("Save Palette");
    popover->showPopover(loadButton);
}

void openSavePaletteDialog(SxNamingDialogCallback& callback)
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    new SxNamingDialog("saveDialog", &callback, "Save Color Palette",
                       main != nullptr ? main->findChildWithID("topBar") : nullptr); // deletes itself
}
