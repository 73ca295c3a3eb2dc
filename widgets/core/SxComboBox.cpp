/*
 * Gives the framework's combo box a look of its own and matches the label's font to an item chosen
 * by id. The look is owned here while the framework only points to it, so it has to outlive its
 * use by the box.
 */
#include "widgets/core/SxComboBox.h"

SxComboBox::SxComboBox(const juce::String& name, int, bool fontList)
    : SxFrameworkComponent<juce::ComboBox>(name), fontListMode(fontList),
      look(std::make_unique<SxComboBoxLookAndFeel>())
{
    look->fontListMode = fontList;
    setLookAndFeel(look.get());

    setColour(juce::ComboBox::backgroundColourId, juce::Colour(65, 65, 65));
    setColour(juce::ComboBox::textColourId, juce::Colour(255, 255, 255));
    setColour(juce::BubbleComponent::backgroundColourId, juce::Colour(65, 65, 65));

    // The menu is drawn with colours looked up in the look itself, so they are set there. The
    // arrow colour is asked of the box, which falls back to its look.
    look->setColour(juce::PopupMenu::backgroundColourId, juce::Colour(65, 65, 65));
    look->setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(119, 119, 119));
    look->setColour(juce::PopupMenu::textColourId, juce::Colour(255, 255, 255));
    look->setColour(juce::ComboBox::arrowColourId, juce::Colour(180, 180, 180));
}

SxComboBox::~SxComboBox()
{
    // The framework combo box owns its label and arrow; the look is ours and
    // is detached before it goes.
    setLookAndFeel(nullptr);
}

namespace
{
// The framework keeps its text label private, so it is searched for among the children; null if
// there is none.
juce::Label* shownLabel(juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}
} // namespace

void SxComboBox::setSelectedId(int itemId, juce::NotificationType notification)
{
    const juce::String text = getItemText(indexOfItemId(itemId));
    juce::Label* label = shownLabel(*this);
    if (label == nullptr || (getSelectedId() == itemId && label->getText() == text))
        return juce::ComboBox::setSelectedId(itemId, notification);
    // The item's text serves as both typeface name and style, whatever fontListMode says. The
    // framework's own method is not virtual, so a choice made in the menu does not pass through
    // here.
    label->setFont(juce::Font(text, text, 17.0f));
    juce::ComboBox::setSelectedId(itemId, notification);
}
