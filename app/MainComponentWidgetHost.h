#pragma once

#include "widgets/core/WidgetHost.h"

// The widget host of the application: widgets reach the main component's
// modal services and control handling through it once the component exists.
class MainComponentWidgetHost final : public WidgetHost
{
public:
    juce::Component* getMainComponent() override;
    void enterModalComponent(juce::Component* component, bool beep) override;
    void exitModalComponent(juce::Component* component) override;
    void controlChanged(juce::Component* source) override;
    bool isQuitRequested() const override;
    juce::PropertiesFile* getSettings() override;
    void restoreDefaultPresets() override;
    void showToolTipsIfEnabled() override;
    void hideToolTips() override;
    void setUsesImageLocation(bool useImageLocation) override;
    void focusImageView() override;
};
