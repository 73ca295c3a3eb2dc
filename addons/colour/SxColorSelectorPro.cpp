#include "addons/colour/SxColorSelectorPro.h"

#include "addons/colour/SxColorPaletteList.h"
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
    button->setImages(false, true, true, normal, 1.0f, juce::Colours::transparentBlack, normal, 1.0f,
                      juce::Colours::transparentBlack, loadInterfaceImage(downImage), 1.0f,
                      juce::Colours::transparentBlack);
    button->setTooltip({});
    return button;
}

namespace
{
juce::Colour juceColour(SxArgbColor c)
{
    return juce::Colour(c.red, c.green, c.blue, c.alpha);
}

juce::Component* topBar()
{
    if (auto* main = WidgetHost::current().getMainComponent())
        return main->findChildWithID("topBar");
    return nullptr;
}
} // namespace

SxColorSelectorPro::SxColorSelectorPro(const juce::String& name, ColorHistoryAddon* colorHistory,
                                       SxControlChangedCallback* panelOwner, SxArgbColor* bound, int selectorFlags,
                                       int edgeGap, int gapAroundColourSpace)
    : SxComponent(name), history(colorHistory), owner(panelOwner), boundColor(bound)
{
    setBounds("0, 0, parent.width, top + 298");

    selector = new SxColourSelectorBase(selectorFlags, edgeGap, gapAroundColourSpace);
    selectorLook = std::make_unique<SxSliderLookAndFeel>();
    selector->setLookAndFeel(selectorLook.get());
    addAndMakeVisible(selector);
    SxBounds::apply(*selector, "10, 0, parent.width, top + 200");
    selector->addChangeListener(this);
    selector->alwaysNotify = true;

    for (int i = 0; i < 14; ++i)
    {
        auto* swatch = new SxColorButton("colorButton" + juce::String(i), juce::Colour(), juce::Colours::black, true);
        swatches.push_back(swatch);
        addAndMakeVisible(swatch);
        swatch->setBounds(juce::String::formatted("%d, %d, left + 23, top + 23", 10 + (i % 7) * 26, 160 + (i / 7) * 28));
        swatch->addListener(this);
    }

    const char* names[3] = {"redSlider", "greenSlider", "blueSlider"};
    const char* labels[3] = {"Red", "Green", "Blue"};
    float* values[3] = {&red, &green, &blue};
    for (int c = 0; c < 3; ++c)
    {
        auto* row = new SxLabelSliderPro(names[c], nullptr, labels[c]);
        channelSliders[c] = row;
        addAndMakeVisible(row);
        row->setBounds("0, " + juce::String(220 + c * 28) + ", parent.width, top + 23");
        row->bindValue(values[c]);
        row->setSliderRange(0.0, 255.0, 0.0);
        row->addListener(this);
        row->getSlider()->setTooltip({});
    }

    addButton = makeColourPanelButton("addColorButton", "tool_M_add", "tool_M_add_down");
    addAndMakeVisible(addButton);
    addButton->setBounds("parent.width - 50, 149, left + 35, top + 44");
    addButton->addListener(this);

    removeButton = makeColourPanelButton("removeColorButton", "tool_M_delete", "tool_M_delete_down");
    addAndMakeVisible(removeButton);
    removeButton->setBounds("parent.width - 27, 147, left + 35, top + 44");
    removeButton->addListener(this);
    removeButton->setEnabled(false);

    loadButton = makeColourPanelButton("loadColorButton", "tool_M_layer_duplicate", "tool_M_layer_duplicate_down");
    addAndMakeVisible(loadButton);
    loadButton->setBounds("parent.width - 35, 176, left + 35, top + 44");
    loadButton->addListener(this);

    if (boundColor != nullptr)
    {
        red = boundColor->red;
        green = boundColor->green;
        blue = boundColor->blue;
    }
    update();
}

SxColorSelectorPro::~SxColorSelectorPro()
{
    selector->removeChangeListener(this);
    selector->setLookAndFeel(nullptr);
    popover.reset();
    deleteAllChildren();
}

void SxColorSelectorPro::setColors(std::vector<SxArgbColor> colors)
{
    if (history != nullptr)
        history->setColors(std::move(colors));
    update();
}

void SxColorSelectorPro::update()
{
    if (boundColor != nullptr)
        selector->setCurrentColour(juceColour(*boundColor), juce::dontSendNotification);
    for (auto* row : channelSliders)
        row->update();
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        swatches[i]->colour = juceColour(historyEntry(history, int(i)));
        swatches[i]->repaint();
    }
    repaint();
}

void SxColorSelectorPro::tellOwner()
{
    if (owner != nullptr)
        owner->controlChanged(this);
}

void SxColorSelectorPro::changeListenerCallback(juce::ChangeBroadcaster*)
{
    const juce::Colour c = selector->getCurrentColour();
    if (boundColor != nullptr)
        *boundColor = SxArgbColor(uint8_t(c.getFloatAlpha() * 255.0f), uint8_t(c.getFloatRed() * 255.0f),
                                  uint8_t(c.getFloatGreen() * 255.0f), uint8_t(c.getFloatBlue() * 255.0f));
    red = float(uint8_t(c.getFloatRed() * 255.0f));
    green = float(uint8_t(c.getFloatGreen() * 255.0f));
    blue = float(uint8_t(c.getFloatBlue() * 255.0f));
    update();
    if (!swatchChosen)
        removeButton->setEnabled(false);
    tellOwner();
    swatchChosen = false;
}

void SxColorSelectorPro::sliderValueChanged(juce::Slider*)
{
    red = float(channelSliders[0]->getSlider()->getValue());
    green = float(channelSliders[1]->getSlider()->getValue());
    blue = float(channelSliders[2]->getSlider()->getValue());
    if (boundColor != nullptr)
    {
        boundColor->red = uint8_t(int(red));
        boundColor->green = uint8_t(int(green));
        boundColor->blue = uint8_t(int(blue));
        removeButton->setEnabled(false);
        // The owner hears of it through the selector's change message.
        selector->setCurrentColour(juceColour(*boundColor), juce::dontSendNotification);
    }
}

void SxColorSelectorPro::buttonClicked(juce::Button* button)
{
    const juce::String name = button->getName();
    if (name.startsWith("colorButton"))
    {
        swatchChosen = true;
        if (boundColor != nullptr)
            *boundColor = historyEntry(history, name.substring(11).getIntValue());
        update();
        tellOwner();
        removeButton->setEnabled(true);
    }
    else if (name == "addColorButton")
    {
        if (history != nullptr && boundColor != nullptr)
            history->addColor(*boundColor);
        removeButton->setEnabled(true);
    }
    else if (name == "removeColorButton")
    {
        if (history != nullptr && boundColor != nullptr)
            history->removeColor(*boundColor);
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

void SxColorSelectorPro::popoverItemChosen(SxPopoverComboBox*, int itemIndex)
{
    if (itemIndex == 0)
        SxColorPaletteList::open(this);
    else if (itemIndex == 1)
        new SxNamingDialog("saveDialog", this, "Save Color Palette", topBar()); // deletes itself
}
