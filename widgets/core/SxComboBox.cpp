#include "widgets/core/SxComboBox.h"

SxComboBox::SxComboBox(const juce::String& name, int, bool fontList)
    : SxFrameworkComponent<juce::ComboBox>(name), fontListMode(fontList)
{
}

SxComboBox::~SxComboBox()
{
    // The framework combo box owns its label and arrow: they are not ours to
    // delete.
}

void SxComboBox::setSelectedId(int itemId, juce::NotificationType notification)
{
    juce::ComboBox::setSelectedId(itemId, notification);
}
