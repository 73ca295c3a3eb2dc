#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkComponent.h"

// The framework combo box as a widget of the library, with an overridable
// selection by id.
class SxComboBox : public SxFrameworkComponent<juce::ComboBox>, public SxUpdateComponent
{
public:
    SxComboBox(const juce::String& name, int flags = 0, bool fontListMode = false);
    ~SxComboBox() override;

    virtual void setSelectedId(int itemId, juce::NotificationType notification = juce::sendNotificationAsync);

    const bool fontListMode;
};
