#pragma once

#include "widgets/core/SxComponent.h"

class ActivityIndicator;
class SxLabel;

// The busy overlay: a background picture, a message line and a spinner.
class SxActivityContainer : public SxComponent
{
public:
    SxActivityContainer();
    ~SxActivityContainer() override;

    void setMessage(const juce::String& message);
    juce::String getMessage() const;
    void startSpinning();
    void stopSpinning();
    // false: the turning drawing, true: the still one.
    void setSpinnerVariant(bool still);
    void hideSpinner();
    void showSpinner();

    SxLabel* getMessageLabel() const { return messageLabel; }
    ActivityIndicator* getSpinner() const { return spinner; }

    // Modal while the window works, it keeps the window's controls from input
    // but not the window's own close button: quitting then ends the program,
    // as the window manager's close request and Ctrl+Q do.
    bool canModalEventBeSentToComponent(const juce::Component* target) override;

private:
    SxLabel* messageLabel;
    ActivityIndicator* spinner;
};

class SxImageComponent;

// A row of dots marking which of several pages is shown.
class SxCircleTabsComponent : public SxComponent
{
public:
    explicit SxCircleTabsComponent(int tabCount);
    ~SxCircleTabsComponent() override;

    // The index must lie within the tabs (the caller's duty).
    virtual void selectTab(int index);
    // Nothing while the component is 0 wide.
    virtual void buildTabs();
    virtual void setTabCount(int count);

    const juce::Array<SxImageComponent*>& getTabs() const { return tabs; }

private:
    int tabCount;
    SxComponent* holder = nullptr;
    juce::Array<SxImageComponent*> tabs;
};
