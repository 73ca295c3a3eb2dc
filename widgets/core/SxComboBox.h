#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComboBoxLookAndFeel.h"
#include "widgets/core/SxFrameworkComponent.h"

#include <memory>

// The framework combo box in the library's dark look, with an overridable
// selection by id. In font-list mode the menu shows each item in the font it
// names.
class SxComboBox : public SxFrameworkComponent<juce::ComboBox>, public SxUpdateComponent
{
public:
    SxComboBox(const juce::String& name, int flags = 0, bool fontListMode = false);
    ~SxComboBox() override;

    // As the framework's, but the shown text takes the font the item names
    // (height 17) before it changes.
    virtual void setSelectedId(int itemId, juce::NotificationType notification = juce::sendNotificationAsync);

    SxComboBoxLookAndFeel& getComboLook() { return *look; }

    const bool fontListMode;

private:
    std::unique_ptr<SxComboBoxLookAndFeel> look;
};
