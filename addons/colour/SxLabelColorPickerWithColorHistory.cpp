/*
 * Shows a palette of 27 swatches beside a colour picker and keeps both in step with one bound
 * colour. Swatch clicks and the picker's colorChanged() write the bound colour and tell the owner,
 * while update() copies that colour to the picker and the history's entries to the swatches.
 * Loading and saving go through dialogs that call back into paletteChosen() and nameEntered(). The
 * panel becomes the history's listener when built and withdraws when destroyed, so the history
 * must outlive it.
 */
#include "addons/colour/SxLabelColorPickerWithColorHistory.h"

#include "addons/colour/ColorPaletteFiles.h"
#include "addons/colour/SxColorPaletteList.h"
#include "addons/colour/SxColorSelectorPro.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/WidgetHost.h"

namespace
{
const juce::String paletteLabelText = "Color Palette : ";

juce::Label* makePlainLabel(const juce::String& name, const juce::String& text)
{
    auto* label = new juce::Label(name, text);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::left);
    label->setInterceptsMouseClicks(false, false);
    return label;
}

// Null if the host has no main component or that component has no child with this ID; the save
// dialog is handed whatever comes back.
juce::Component* topBar()
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    return main != nullptr ? main->findChildWithID("topBar") : nullptr;
}
} // namespace

SxLabelColorPickerWithColorHistory::SxLabelColorPickerWithColorHistory(const juce::String& name,
                                                                       const juce::String& labelText,
                                                                       ColorHistoryAddon* colorHistory,
                                                                       SxArgbColor* bound, bool, bool panelMode)
    : SxComponent(name), history(colorHistory), boundColor(bound)
{
    setBounds("0, 0, left + parent.width, top + 200");

    // Holds the palette name and the swatches so that paletteChosen() can hide and fade them as
    // one.
    container = new SxComponent("colorButtonContainerComp");
    addAndMakeVisible(container);
    container->setBounds("0, 0, left + parent.width, top + parent.height");
    container->setInterceptsMouseClicks(false, true);

    auto* caption = makePlainLabel("SxLabelColorPickerWithColorHistoryLabel", labelText);
    addAndMakeVisible(caption);
    SxBounds::apply(*caption, "0, 0, left + 150, top + 23");

    auto* paletteCaption = makePlainLabel("SxLabelColorPickerWithColorHistoryPaletteLabel", "Color Palettes");
    addAndMakeVisible(paletteCaption);
    SxBounds::apply(*paletteCaption, "100, 0, left + 150, top + 23");

    picker = new SxColorPicker(name + "Color", juce::Colours::black, juce::Colours::black, panelMode);
    addAndMakeVisible(picker);
    picker->setBounds("10, 23, left + 35, top + 35");
    picker->owner = this;
    if (boundColor != nullptr)
        picker->setColor(*boundColor);
    selectorLink.link(picker->getSelector());

    nameLabel = new SxLabel("brushSize", paletteLabelText);
    nameLabel->setFont(juce::Font(12.0f, juce::Font::plain));
    nameLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    nameLabel->setJustificationType(juce::Justification::left);
    nameLabel->setInterceptsMouseClicks(false, false);
    container->addAndMakeVisible(nameLabel);
    nameLabel->setSize(190, 23);
    nameLabel->setBounds("0, 64, left + 190, top + 23");

    for (int i = 0; i < 27; ++i)
    {
        // buttonClicked() reads the history index back out of this name after its first 11
        // letters, so the number must directly follow colorButton.
        auto* swatch = new SxColorButton("colorButton" + juce::String(i), juce::Colours::transparentBlack,
                                         juce::Colours::black, true);
        swatches.push_back(swatch);
        container->addAndMakeVisible(swatch);
        // Nine swatches to a row, 24 pixels apart, with rows 28 apart: index 13 is column 4 of row
        // 1, at x = 10 + 96 = 106 and y = 90 + 28 = 118.
        swatch->setBounds(juce::String::formatted("%d, %d, left + 20, top + 20", 10 + (i % 9) * 24, 90 + (i / 9) * 28));
        swatch->addListener(this);
    }

    addButton = makeColourPanelButton("addColorButton", "tool_M_add_lessSpace", "tool_M_add_lessSpace_down");
    addAndMakeVisible(addButton);
    addButton->setBounds("55, 17, left + 22, top + 28");
    addButton->setTooltip("Add the chosen color to the color palette");
    addButton->addListener(this);

    removeButton =
        makeColourPanelButton("removeColorButton", "tool_M_delete_lessSpace", "tool_M_delete_lessSpace_down");
    addAndMakeVisible(removeButton);
    removeButton->setBounds("55, 40, left + 22, top + 22");
    removeButton->setTooltip("Erase the selected color from the palette");
    removeButton->addListener(this);
    removeButton->setEnabled(false);

    loadButton = new SxThreeImageButton("loadButton", "Load", false);
    addAndMakeVisible(loadButton);
    loadButton->setBounds("90, 29, left + 50, top + 23");
    loadButton->setTooltip("Load in a color palette");
    loadButton->addListener(this);

    saveButton = new SxThreeImageButton("saveButton", "Save", false);
    addAndMakeVisible(saveButton);
    saveButton->setBounds("150, 29, left + 50, top + 23");
    saveButton->setTooltip("Save a color palette to use later");
    saveButton->addListener(this);

    resetButton = new SxImageButton("resetToolButton");
    const juce::Image reset = loadInterfaceImage("icon_Mtab_reset");
    resetButton->setSimpleImages(reset, reset, loadInterfaceImage("icon_Mtab_reset_active"), true);
    addAndMakeVisible(resetButton);
    resetButton->setBounds("210, 27, left + 24, top + 24");
    resetButton->setTooltip(
        "Reset the color palette. This removes the palette to allow for a new one to be created.");
    resetButton->addListener(this);

    marker = new SxImageComponent();
    marker->showImageStretched("ImageListBorder");
    marker->setInterceptsMouseClicks(false, false);
    // One pixel larger than a 20 pixel swatch on each side; placeMarkerOn() shifts it by that
    // pixel. It stays hidden until a swatch is marked.
    marker->setBounds(0, 0, 22, 22);
    addChildComponent(marker);

    if (history != nullptr)
        history->setListener(this);
    refreshSwatches();
}

SxLabelColorPickerWithColorHistory::~SxLabelColorPickerWithColorHistory()
{
    // Another object may have become the listener since, and its registration must survive this
    // panel.
    if (history != nullptr && history->getListener() == this)
        history->setListener(nullptr);
    selectorLink.unlink();
    // A fade started by paletteChosen() may still be running on the container that is about to be
    // deleted.
    animator.cancelAllAnimations(false);
    deleteAllChildren();
}

void SxLabelColorPickerWithColorHistory::tellOwner()
{
    if (owner != nullptr)
        owner->controlChanged(this);
}

void SxLabelColorPickerWithColorHistory::refreshSwatches()
{
    bool anyColour = false;
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        const SxArgbColor entry = historyEntry(history, int(i));
        // An entry with alpha 0 stands for an empty place: it is drawn without colour or frame,
        // and buttonClicked() ignores a click on it.
        const bool empty = entry.alpha == 0;
        anyColour = anyColour || !empty;
        swatches[i]->colour = empty ? juce::Colours::transparentBlack
                                    : juce::Colour(entry.red, entry.green, entry.blue, entry.alpha);
        swatches[i]->frameColour = empty ? juce::Colours::transparentBlack : juce::Colours::black;
        swatches[i]->repaint();
    }
    nameLabel->setVisible(anyColour);
    repaint();
}

void SxLabelColorPickerWithColorHistory::update()
{
    // Covers a call made while the constructor is still building the panel. The picker and the
    // name label are created before the first swatch, so a filled list means both exist.
    if (swatches.empty())
        return;
    if (boundColor != nullptr)
        picker->setColor(*boundColor);
    picker->repaint();
    selectorLink.link(picker->getSelector());
    refreshSwatches();
}

void SxLabelColorPickerWithColorHistory::placeMarkerOn(int index)
{
    // Swatch positions are relative to the container and the marker's to this panel, so the two
    // are added. The index must be from 0 to 26. With the container at 0, 0, swatch 13 at 106, 118
    // puts the marker at 105, 117.
    const juce::Point<int> at = swatches[size_t(index)]->getPosition() + container->getPosition();
    marker->setTopLeftPosition(at.x - 1, at.y - 1);
    marker->setVisible(true);
    marker->toFront(false);
}

void SxLabelColorPickerWithColorHistory::buttonClicked(juce::Button* button)
{
    const juce::String name = button->getName();
    if (name.startsWith("colorButton"))
    {
        const int index = name.substring(11).getIntValue();
        const SxArgbColor entry = historyEntry(history, index);
        if (entry.alpha == 0)
            return;
        // The bound colour must be written before update(), which copies it into the picker, and
        // before the owner is told.
        if (boundColor != nullptr)
            *boundColor = entry;
        placeMarkerOn(index);
        update();
        tellOwner();
        removeButton->setEnabled(true);
    }
    else if (name == "addColorButton")
    {
        if (history != nullptr && boundColor != nullptr)
            history->addColor(*boundColor);
        placeMarkerOn(0);
        removeButton->setEnabled(true);
    }
    else if (name == "removeColorButton")
    {
        if (history != nullptr && boundColor != nullptr)
            history->removeColor(*boundColor);
        marker->setVisible(false);
        removeButton->setEnabled(false);
    }
    else if (name == "loadButton")
    {
        showPaletteList();
    }
    else if (name == "saveButton")
    {
        new SxNamingDialog("saveDialog", this, "Save Color Palette", topBar()); // deletes itself
    }
    else if (name == "resetToolButton")
    {
        // The question is answered later, when this panel may be gone, so the callback holds a
        // pointer that turns null on deletion.
        juce::Component::SafePointer<SxLabelColorPickerWithColorHistory> self(this);
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                         .withTitle("Reset Color Palettes?")
                                         .withMessage("This will clear your current color palette selection")
                                         .withButton("OK")
                                         .withButton("Cancel"),
                                     [self](int result) {
                                         // Only an answer of 1 goes on to the reset; anything else
                                         // leaves palette and marker as they are.
                                         if (result != 1 || self == nullptr)
                                             return;
                                         self->marker->setVisible(false);
                                         if (self->history != nullptr)
                                             self->history->resetColors();
                                     });
    }
}

void SxLabelColorPickerWithColorHistory::colorChanged(juce::Component*, SxArgbColor colour)
{
    // An equal colour is dropped, so if the picker reports back a colour that update() gave it,
    // the owner is not told again.
    if (boundColor == nullptr || *boundColor == colour)
        return;
    *boundColor = colour;
    // The new colour did not come from a swatch, so there is no longer a chosen one to mark or
    // remove.
    marker->setVisible(false);
    removeButton->setEnabled(false);
    tellOwner();
    update();
}

void SxLabelColorPickerWithColorHistory::colorHistoryChanged(std::vector<SxArgbColor> colors, bool userEdit)
{
    if (history != nullptr)
        history->setColors(std::move(colors));
    // After an edit by the user the swatches no longer match the palette named on the label, so
    // the text goes back to the bare prefix and the owner hears of it. Other changes only refresh
    // the display.
    if (userEdit)
    {
        nameLabel->setText(paletteLabelText, juce::dontSendNotification);
        tellOwner();
    }
    update();
}

void SxLabelColorPickerWithColorHistory::showPaletteList()
{
    SxColorPaletteList::open(this);
}

void SxLabelColorPickerWithColorHistory::savePalette(juce::String name)
{
    std::vector<uint32_t> words;
    if (history != nullptr)
        for (const auto& c : history->getColors())
            words.push_back(c.toWord());
    juce::Component::SafePointer<SxLabelColorPickerWithColorHistory> self(this);
    // The label takes the new name and the owner is told only if the file was written and the
    // panel still exists by then.
    ColorPalettes::savePalette(ColorPalettes::folder(), name, words, [self, name](bool written) {
        if (!written || self == nullptr)
            return;
        self->nameLabel->setText(paletteLabelText + name, juce::dontSendNotification);
        self->tellOwner();
    });
}

void SxLabelColorPickerWithColorHistory::nameEntered(const juce::String& text, juce::Component*)
{
    savePalette(text);
}

void SxLabelColorPickerWithColorHistory::paletteChosen(juce::String name, std::vector<SxArgbColor> colors)
{
    marker->setVisible(false);
    // fadeIn() does nothing on a component that is already fully visible, so the container is
    // hidden first. The swatches take their new colours in update() below, at the very start of
    // the 600 millisecond fade.
    container->setVisible(false);
    animator.fadeIn(container, 600);
    nameLabel->setText(paletteLabelText + name, juce::dontSendNotification);
    if (history != nullptr)
        history->setColors(std::move(colors));
    update();
    tellOwner();
}

void SxLabelColorPickerWithColorHistory::colourSelectorInputAttempted(SxColorSelector*, juce::Slider*)
{
    // Passes the attempt on to whatever currently holds the selector: the call-out box if there is
    // one, otherwise the dialog panel. With neither, nothing happens.
    if (auto* box = picker->getCallOutBox())
        box->inputAttemptWhenModal();
    else if (auto* panel = picker->getDialogPanel())
        panel->inputAttemptWhenModal();
}
