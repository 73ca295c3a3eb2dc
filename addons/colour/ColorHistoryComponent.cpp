/*
 * Connects the swatches and buttons to the colour history and to the component's owner. Clicks are
 * told apart by the button's name: swatch, add and remove clicks are passed to the owner, which
 * decides what happens to the history, while the load button opens a menu. The swatches are
 * redrawn from the history by update(), so a change made elsewhere shows only once that is called.
 */
#include "addons/colour/ColorHistoryComponent.h"

#include "addons/colour/SxColorPaletteList.h"

ColorHistoryComponent::ColorHistoryComponent(const juce::String& name, ColorHistoryAddon* colorHistory,
                                             ColorHistoryComponentOwner* componentOwner)
    : SxComponent(name), history(colorHistory), owner(componentOwner)
{
    setBounds("0, 0, parent.width, top + 198");
    addSwatches(*this, *this, 0, 0);
    showHistory(history);
    addButtons(*this, *this, "parent.width - 55, -10, left + 35, top + 44",
               "parent.width - 27, -10, left + 35, top + 44", "parent.width - 37, 19, left + 35, top + 44");

    // The history has room for one listener, so this takes the place of any earlier one.
    if (history != nullptr)
        history->setListener(this);
}

ColorHistoryComponent::~ColorHistoryComponent()
{
    // Another component may have registered since, and its registration must survive this one's
    // destruction. The history itself has to outlive the component.
    if (history != nullptr && history->getListener() == this)
        history->setListener(nullptr);
    popover.reset();
    deleteAllChildren();
}

void ColorHistoryComponent::setColors(std::vector<SxArgbColor> colors)
{
    if (history != nullptr)
        history->setColors(std::move(colors));
    // The history does not report a list set this way, so the swatches are refreshed here.
    update();
}

void ColorHistoryComponent::showPaletteList()
{
    SxColorPaletteList::open(this);
}

void ColorHistoryComponent::savePalette(juce::String)
{
}

void ColorHistoryComponent::update()
{
    showHistory(history);
    repaint();
}

void ColorHistoryComponent::buttonClicked(juce::Button* button)
{
    const juce::String name = button->getName();
    if (name.startsWith("colorButton"))
    {
        // The prefix is 11 characters long, so "colorButton5" yields entry 5. The colour is copied
        // before the owner is called, so it stays the clicked one even if the owner changes the
        // history.
        const SxArgbColor entry = historyEntry(history, name.substring(11).getIntValue());
        update();
        if (owner != nullptr)
            owner->historyColorChosen(entry);
        removeButton->setEnabled(true);
    }
    else if (name == "addColorButton")
    {
        if (owner != nullptr)
            owner->addCurrentColor();
        removeButton->setEnabled(true);
    }
    else if (name == "removeColorButton")
    {
        if (owner != nullptr)
            owner->removeCurrentColor();
        // Removing stays disabled until a swatch is clicked or a colour is added, so a second
        // click cannot follow straight away.
        removeButton->setEnabled(false);
    }
    else if (name == "loadColorButton")
    {
        openPaletteMenu(*this);
    }
}

void ColorHistoryComponent::popoverItemChosen(SxPopoverComboBox*, int itemIndex)
{
    // Index 0 loads and 1 saves; other values, such as a negative one, do nothing.
    if (itemIndex == 0)
    {
        showPaletteList();
    }
    else if (itemIndex == 1)
    {
        openSavePaletteDialog(*this);
    }
}

void ColorHistoryComponent::nameEntered(const juce::String& text, juce::Component*)
{
    savePalette(text);
}
