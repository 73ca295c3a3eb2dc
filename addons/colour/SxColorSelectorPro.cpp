/*
 * Keeps one bound colour, a colour selector and three channel sliders in step. A slider move
 * writes the bound colour and passes it to the selector, whose change message comes back to
 * changeListenerCallback(); that copies the selector's colour into the bound colour and the slider
 * values, redraws and tells the owner. A swatch click writes the bound colour itself and reports
 * directly as well. update() pushes the bound colour out to the controls, so the colour must be
 * written before it runs.
 */
#include "addons/colour/SxColorSelectorPro.h"

#include "addons/colour/SxColorPaletteList.h"

namespace
{
juce::Colour juceColour(SxArgbColor c)
{
    // juce::Colour takes alpha last, while the SxArgbColor constructor used in
    // changeListenerCallback() takes it first.
    return juce::Colour(c.red, c.green, c.blue, c.alpha);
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
    // With this set, even the dontSendNotification calls below broadcast when the colour changes.
    // sliderValueChanged() relies on that to reach the owner.
    selector->alwaysNotify = true;

    addSwatches(*this, *this, 10, 160);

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

    addButtons(*this, *this, "parent.width - 50, 149, left + 35, top + 44",
               "parent.width - 27, 147, left + 35, top + 44", "parent.width - 35, 176, left + 35, top + 44");

    if (boundColor != nullptr)
    {
        red = boundColor->red;
        green = boundColor->green;
        blue = boundColor->blue;
    }
    // The selector starts out opaque white, so any other bound colour queues a change message
    // here, and the owner is told once the message loop runs.
    update();
}

SxColorSelectorPro::~SxColorSelectorPro()
{
    // The selector's destructor delivers a pending change message at once, so the panel must stop
    // listening before deleteAllChildren(). The selector must also let go of the look that
    // selectorLook owns.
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
    showHistory(history);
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
    // This passes the same colour back to the selector, which ignores a colour equal to its own,
    // so the exchange ends here.
    update();
    // A swatch choice comes back through here too. Its flag keeps the remove button enabled,
    // whereas a colour picked in the selector disables it.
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
        // The fraction is cut off: a slider at 127.9 stores 127.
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
        // The digits after the 11 letters of colorButton are the history index, so colorButton7
        // gives 7.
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
        openPaletteMenu(*this);
    }
}

void SxColorSelectorPro::popoverItemChosen(SxPopoverComboBox*, int itemIndex)
{
    if (itemIndex == 0)
        SxColorPaletteList::open(this);
    else if (itemIndex == 1)
        openSavePaletteDialog(*this);
}
