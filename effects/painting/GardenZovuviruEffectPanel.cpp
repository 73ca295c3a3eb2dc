// The landscape effect's page: the portrait page without the finish, then the
// palette mode, the palette strength, the eight built-in palettes, the five
// palette colours and the button that picks a new palette from the photo.

#include "effects/painting/EffectPanelItems.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "widgets/controls/SxChipAndListSliders.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxTextButtons.h"

namespace
{
// Marks a chip whose palette entry does not exist: a grey checkerboard
// crossed by a red line, the usual sign of "no colour".
class EmptyChipMark : public juce::Component
{
public:
    EmptyChipMark()
    {
        setName("emptyChipMark");
        setInterceptsMouseClicks(false, false);
    }

    // Covers the chip whenever the chip is placed or resized.
    void parentHierarchyChanged() override { parentSizeChanged(); }
    void parentSizeChanged() override
    {
        if (auto* chip = getParentComponent())
            setBounds(chip->getLocalBounds());
    }

    void paint(juce::Graphics& g) override
    {
        const auto area = getLocalBounds().reduced(2);
        g.setColour(juce::Colour(0xffd0d0d0));
        g.fillRect(area);
        g.setColour(juce::Colour(0xff9a9a9a));
        const int cell = 4;
        for (int y = area.getY(); y < area.getBottom(); y += cell)
            for (int x = area.getX() + ((y - area.getY()) / cell % 2) * cell; x < area.getRight(); x += 2 * cell)
                g.fillRect(juce::Rectangle<int>(x, y, cell, cell).getIntersection(area));
        g.setColour(juce::Colour(0xffd03030));
        g.drawLine(float(area.getX()), float(area.getBottom()), float(area.getRight()), float(area.getY()), 1.5f);
    }
};

const SxArgbColor emptyChipColor{};
} // namespace

void GardenZovuviruEffect::buildControlPanel()
{
    using namespace EffectPanelItems;

    ZovuviruEffect::buildControlPanel();
    SxMainTabComponent& page = *getAdjustPage();

    // The palette takes the finish's place: its strength is the palette's.
    if (finishControl != nullptr)
    {
        page.removeItem(finishControl);
        delete finishControl.getComponent();
    }

    paletteModeSegment = addSegments(page, this, "effectStyleSegment", "Artist Palettes", &paletteSettings.effectStyle,
                                     {"Limited", "Full"}, {});
    SxLabelSlider* strength =
        addSlider(page, this, "overlayStrengthSlider", "Strength", &settings.overlayStrength,
                  "Use this with Artist Palettes to increase how much palette color is applied to the painting.");
    page.setItemBottomGap(strength, -5);
    paletteStyleSegment = addSegments(page, this, "colorPaletteStyleSegment", paletteSettings.paletteStyleLabel(),
                                      &paletteSettings.colorPalette, {"0", "1", "2", "3", "4", "5", "6", "7"},
                                      "Choose the Artist Palette style.");
    page.setItemTopGap(paletteStyleSegment, -5);

    showPaletteInChips();
    auto* chips = new SxLabelFiveColorPickers("colorPickersComponent", "Palette Colors", &chipColors[0], &chipColors[1],
                                              &chipColors[2], &chipColors[3], &chipColors[4], false);
    chips->setName("colorPickersComponent");
    chips->owner = this;
    page.addItem(chips, false);
    page.setItemBottomGap(chips, 10);
    colorPickers = chips;

    auto* row = new SxComponent();
    row->setSize(page.getWidth(), 33);
    auto* button = new SxThreeImageButton("randomButton", "Randomize Colors", false);
    row->addAndMakeVisible(button);
    button->setBounds(5, 2, page.getController()->getWidth() - 5, 31);
    button->setTooltip("Randomizes the six color boxes by choosing colors found in your image.");
    button->addListener(this);
    page.addItem(row, false);
    randomButton = button;

    chips->update();
    page.relayout();
    updateControls();
}

void GardenZovuviruEffect::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;
    if (control == randomButton.getComponent())
    {
        pickPaletteFromImage();
        settingChanged();
        return;
    }
    if (control == paletteStyleSegment.getComponent())
    {
        // The row has written the chosen index already.
        paletteSettings.choosePaletteStyle(paletteSettings.colorPalette);
        updateControls();
    }
    else if (control == paletteModeSegment.getComponent())
        namePaletteStyleRow();
    else if (control == colorPickers.getComponent())
        takePaletteFromChips();
    ZovuviruEffect::controlChanged(control);
}

void GardenZovuviruEffect::updateControls()
{
    showPaletteInChips();
    namePaletteStyleRow();
    ZovuviruEffect::updateControls();
}

void GardenZovuviruEffect::deleteEffectUI()
{
    ZovuviruEffect::deleteEffectUI();
    for (auto& mark : emptyChipMarks)
        mark.reset();
}

void GardenZovuviruEffect::showPaletteInChips()
{
    const std::vector<SxArgbColor>& palette = paletteSettings.palette;
    for (size_t k = 0; k < chipColors.size(); ++k)
    {
        const bool present = k < palette.size();
        chipColors[k] = present ? palette[k] : emptyChipColor;
        if (colorPickers == nullptr || int(k) >= colorPickers->getNumChips())
            continue;
        auto& mark = emptyChipMarks[k];
        if (mark == nullptr)
        {
            mark = std::make_unique<EmptyChipMark>();
            SxColorPicker* chip = colorPickers->getChip(int(k));
            chip->addChildComponent(mark.get());
        }
        mark->setVisible(!present);
    }
}

void GardenZovuviruEffect::takePaletteFromChips()
{
    // Chip k stands for palette entry k. A colour chosen beyond the end makes
    // the palette that long; entries it skips stay empty, as a preset without
    // their keys loads them.
    std::vector<SxArgbColor>& palette = paletteSettings.palette;
    size_t length = std::min(palette.size(), chipColors.size());
    for (size_t k = length; k < chipColors.size(); ++k)
        if (chipColors[k] != emptyChipColor)
            length = k + 1;
    palette.assign(chipColors.begin(), chipColors.begin() + std::ptrdiff_t(length));
}

void GardenZovuviruEffect::namePaletteStyleRow()
{
    if (paletteStyleSegment != nullptr)
        paletteStyleSegment->getLabel()->setText(paletteSettings.paletteStyleLabel(), juce::dontSendNotification);
}
