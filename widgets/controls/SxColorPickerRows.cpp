/*
 * Builds captioned rows of colour chips and connects each chip to a colour in the model by its
 * position in the row. A chip's report is stored in the bound colour of the same index, then the
 * row's owner is told, then all chips are read again from their bound values. Positions are
 * recomputed from the row's width on each resize. The row of seven plain swatches stands apart: it
 * shows colours and forwards clicks but writes nothing.
 */
#include "widgets/controls/SxColorPickerRows.h"

namespace
{
// Alpha comes first: an opaque light blue. The rows of five and six show it until update() reads
// the bound colours.
constexpr SxArgbColor initialChipColor(255, 135, 206, 250);
}

SxColorPickerRow::SxColorPickerRow(const juce::String& name, int chipCount)
    : SxComponent(name), boundColors(size_t(chipCount), nullptr)
{
}

SxLabel* SxColorPickerRow::addCaption(const juce::String& name, const juce::String& text,
                                      juce::Justification justification)
{
    SxLabel* caption = makeCaptionLabel(name, text);
    addAndMakeVisible(caption);
    caption->setSize(190, 23);
    caption->setJustificationType(justification);
    return caption;
}

SxColorPicker* SxColorPickerRow::addChip(const juce::String& name, bool panelMode)
{
    auto* chip = new SxColorPicker(name + "Color", juce::Colours::white, juce::Colours::white, panelMode);
    addAndMakeVisible(chip);
    chip->owner = this;
    // The order of adding is the chip's index, which pairs it with its bound colour and its x
    // position.
    chips.push_back(chip);
    return chip;
}

void SxColorPickerRow::placeChips(const std::vector<int>& xs)
{
    // Resizing can happen before the chips exist or before the row has a width; the spacing
    // formulas would then give negative gaps, such as (0 - 125) / 4 = -31.
    if (chips.empty() || getWidth() == 0)
        return;
    for (size_t i = 0; i < chips.size() && i < xs.size(); ++i)
        chips[i]->setBounds(xs[i], 25, 23, 23);
}

void SxColorPickerRow::colorChanged(juce::Component* source, SxArgbColor colour)
{
    for (size_t i = 0; i < chips.size(); ++i)
    {
        if (chips[i] != source)
            continue;
        // Stopping on an unchanged or unbound colour keeps the owner from being notified without a
        // new value.
        if (!storeReportedColor(boundColors[i], colour))
            return;
        if (owner != nullptr)
            owner->controlChanged(this);
        // Runs after the owner, so changes it made to any of the bound colours appear at once.
        update();
        return;
    }
}

void SxColorPickerRow::update()
{
    for (size_t i = 0; i < chips.size(); ++i)
    {
        if (boundColors[i] != nullptr)
            chips[i]->setColor(*boundColors[i]);
        chips[i]->repaint();
    }
}

void SxColorPickerRow::buttonClicked(juce::Button*)
{
    if (owner != nullptr)
        owner->controlChanged(this);
}

SxLabelColorPicker::SxLabelColorPicker(const juce::String& name, const juce::String& caption, SxArgbColor* bound,
                                       bool large, bool panelMode)
    : SxColorPickerRow(name, 1), largeLayout(large)
{
    setBounds(large ? "0, 0, left + parent.width, top + 60" : "0, 0, left + parent.width, top + 35");
    boundColors[0] = bound;
    label = addCaption("SxLabelColorPickerLabel", caption, juce::Justification::right);
    // In a small row 300 wide the label spans 83 to 273 and the chip 276 to 299; in a large one
    // they span 90 to 240 and 249 to 299. Right-justified text thus ends next to the chip.
    label->setBounds(large ? "parent.width - 50 - 10 - 150, (parent.height / 2) - 5, left + 150, top + 23"
                           : "parent.width - (23  - 1) - 5 - 190, 0, left + 190, top + 23");
    SxColorPicker* chip = addChip(name, panelMode);
    chip->setBounds(large ? "parent.width - 50 - 1, 10, left + 50, top + 50"
                          : "parent.width - 23 - 1, 0, left + 23, top + 23");
    if (bound != nullptr)
        chip->setColor(*bound);
}

SxLabelFiveColorPickers::SxLabelFiveColorPickers(const juce::String& name, const juce::String& caption, SxArgbColor* c1,
                                                 SxArgbColor* c2, SxArgbColor* c3, SxArgbColor* c4, SxArgbColor* c5,
                                                 bool panelMode)
    : SxColorPickerRow(juce::String(), 5)
{
    setBounds("0, 0, left + parent.width - 10, top + 50");
    boundColors = {c1, c2, c3, c4, c5};
    addCaption("SxLabelFiveColorPickersLabel", caption, juce::Justification::left)->setTopLeftPosition(0, 0);
    for (int i = 0; i < 5; ++i)
        addChip(name, panelMode)->setColor(initialChipColor);
    // Chips are placed by resized(), which had none to place while the bounds were being set
    // above.
    resized();
}

void SxLabelFiveColorPickers::resized()
{
    // A width of 305 gives b = 45 and a step of 67, so the chips start at 11, 78, 145, 212 and
    // 279, and the last ends at 302.
    const int b = (getWidth() - 125) / 4;
    std::vector<int> xs;
    for (int i = 0; i < 5; ++i)
        xs.push_back(11 + i * (b + 22));
    placeChips(xs);
}

SxLabelSixColorPickers::SxLabelSixColorPickers(const juce::String& name, const juce::String& caption, SxArgbColor* c1,
                                               SxArgbColor* c2, SxArgbColor* c3, SxArgbColor* c4, SxArgbColor* c5,
                                               SxArgbColor* c6, bool panelMode)
    : SxColorPickerRow(juce::String(), 6)
{
    setBounds("0, 0, left + parent.width - 6, top + 50");
    boundColors = {c1, c2, c3, c4, c5, c6};
    addCaption("SxLabelFiveColorPickersLabel", caption, juce::Justification::left)->setTopLeftPosition(0, 0);
    for (int i = 0; i < 6; ++i)
        addChip(name, panelMode)->setColor(initialChipColor);
    resized();
}

void SxLabelSixColorPickers::setPickerTooltips(const juce::String& text)
{
    for (SxColorPicker* chip : chips)
        chip->setTooltip(text);
}

void SxLabelSixColorPickers::resized()
{
    const int b = (getWidth() - 148) / 5;
    // A width of 298 gives b = 30 and starts at 11, 64, 117, 170, 223 and 274. The last step is 51
    // where the others are 53, and the last chip ends at 297.
    placeChips({11, b + 34, 2 * b + 57, 3 * b + 80, 4 * b + 103, 5 * b + 124});
}

SxLabelSevenColorButton::SxLabelSevenColorButton(const juce::String& name, const juce::String& caption,
                                                 SxArgbColor* array)
    : SxComponent(juce::String())
{
    setBounds("0, 0, left + parent.width - 10, top + 50");
    SxLabel* label = makeCaptionLabel("SxLabelSevenColorButtonsLabel", caption);
    addAndMakeVisible(label);
    label->setBounds(0, 0, 190, 23);
    label->setJustificationType(juce::Justification::left);
    for (int i = 0; i < 7; ++i)
    {
        // The array must hold at least seven colours and outlive the row, because pointers into it
        // are kept. The swatches themselves get opaque copies made at this moment.
        colors[i] = array + i;
        buttons[i] = new SxColorButton(name + juce::String(i), toColour(array[i]).withAlpha(juce::uint8(255)),
                                       juce::Colour(0xff000000), true);
        addAndMakeVisible(buttons[i]);
        buttons[i]->addListener(this);
    }
    resized();
}

void SxLabelSevenColorButton::buttonClicked(juce::Button* button)
{
    if (owner != nullptr)
        owner->controlChanged(button);
}

void SxLabelSevenColorButton::resized()
{
    // The bounds are set in the constructor before the swatches are made, so a resize may find
    // none.
    if (buttons[0] == nullptr || getWidth() == 0)
        return;
    // A width of 294 gives 123 / 6 = 20 after truncation, a step of 43, and starts running from 11
    // and 54 up to 269.
    const int b = (getWidth() - 171) / 6;
    for (int i = 0; i < 7; ++i)
        buttons[i]->setBounds(11 + i * (b + 23), 25, 23, 23);
}
