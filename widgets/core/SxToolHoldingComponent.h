#pragma once

#include "widgets/core/SxComponent.h"

class SxComboBox;

// A titled strip that holds one or two tool buttons on a divider.
class SxToolHoldingComponent : public SxComponent
{
public:
    // Without a first tool the strip stays empty. The tools become children.
    SxToolHoldingComponent(const juce::String& name, const juce::String& title, juce::Component* firstTool,
                           juce::Component* secondTool);
    ~SxToolHoldingComponent() override;

    virtual void toolHoldingHook() {}

    juce::Array<juce::Component*> tools;
};

// A caption with a combo box filling the rest of the row.
class SxLabelComboBox : public SxComponent, public juce::ComboBox::Listener
{
public:
    SxLabelComboBox(const juce::String& name, const juce::String& title, juce::ComboBox::Listener* listener);
    ~SxLabelComboBox() override;

    virtual void addItem(const juce::String& text, int itemId);
    virtual void selectItem(int itemId);
    virtual int getSelectedId();
    void comboBoxChanged(juce::ComboBox* box) override;

    SxComboBox* comboBox = nullptr;
    juce::ComboBox::Listener* changeListener;
};
