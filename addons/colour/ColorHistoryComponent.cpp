#include "addons/colour/ColorHistoryComponent.h"

#include "addons/colour/SxColorPaletteList.h"
#include "addons/colour/SxColorSelectorPro.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/WidgetHost.h"

ColorHistoryComponent::ColorHistoryComponent(const juce::String& name, ColorHistoryAddon* colorHistory,
                                             ColorHistoryComponentOwner* componentOwner)
    : SxComponent(name), history(colorHistory), owner(componentOwner)
{
    setBounds("0, 0, parent.width, top + 198");
    for (int i = 0; i < 14; ++i)
    {
        const SxArgbColor entry = historyEntry(history, i);
        auto* swatch = new SxColorButton("colorButton" + juce::String(i),
                                         juce::Colour(entry.red, entry.green, entry.blue, entry.alpha),
                                         juce::Colours::black, true);
        swatches.push_back(swatch);
        addAndMakeVisible(swatch);
        swatch->setBounds(juce::String::formatted("%d, %d, left + 23, top + 23", (i % 7) * 26, (i / 7) * 28));
        swatch->addListener(this);
    }

    addButton = makeColourPanelButton("addColorButton", "tool_M_add", "tool_M_add_down");
    addAndMakeVisible(addButton);
    addButton->setBounds("parent.width - 55, -10, left + 35, top + 44");
    addButton->addListener(this);

    removeButton = makeColourPanelButton("removeColorButton", "tool_M_delete", "tool_M_delete_down");
    addAndMakeVisible(removeButton);
    removeButton->setBounds("parent.width - 27, -10, left + 35, top + 44");
    removeButton->addListener(this);
    removeButton->setEnabled(false);

    loadButton = makeColourPanelButton("loadColorButton", "tool_M_layer_duplicate", "tool_M_layer_duplicate_down");
    addAndMakeVisible(loadButton);
    loadButton->setBounds("parent.width - 37, 19, left + 35, top + 44");
    loadButton->addListener(this);

    if (history != nullptr)
        history->setListener(this);
}

ColorHistoryComponent::~ColorHistoryComponent()
{
    if (history != nullptr && history->getListener() == this)
        history->setListener(nullptr);
    popover.reset();
    deleteAllChildren();
}

void ColorHistoryComponent::setColors(std::vector<SxArgbColor> colors)
{
    if (history != nullptr)
        history->setColors(std::move(colors));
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
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        const SxArgbColor entry = historyEntry(history, int(i));
        swatches[i]->colour = juce::Colour(entry.red, entry.green, entry.blue, entry.alpha);
        swatches[i]->repaint();
    }
    repaint();
}

void ColorHistoryComponent::buttonClicked(juce::Button* button)
{
    const juce::String name = button->getName();
    if (name.startsWith("colorButton"))
    {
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
        removeButton->setEnabled(false);
    }
    else if (name == "loadColorButton")
    {
        popover = std::make_unique<SxPopoverComboBox>("popoverBox", 125, 200, true);
        popover->callback = this;
        popover->addItem("Load Palette");
        popover->addItem("Save Palette");
        popover->showPopover(loadButton);
    }
}

void ColorHistoryComponent::popoverItemChosen(SxPopoverComboBox*, int itemIndex)
{
    if (itemIndex == 0)
    {
        showPaletteList();
    }
    else if (itemIndex == 1)
    {
        juce::Component* main = WidgetHost::current().getMainComponent();
        new SxNamingDialog("saveDialog", this, "Save Color Palette",
                           main != nullptr ? main->findChildWithID("topBar") : nullptr); // deletes itself
    }
}

void ColorHistoryComponent::nameEntered(const juce::String& text, juce::Component*)
{
    savePalette(text);
}
