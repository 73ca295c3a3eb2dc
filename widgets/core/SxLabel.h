#pragma once

#include "widgets/core/SxFrameworkComponent.h"

// The label of the widget library.
class SxLabel : public SxFrameworkComponent<juce::Label>
{
public:
    // Text set without a change notification.
    SxLabel(const juce::String& name, const juce::String& text);
    ~SxLabel() override;

    virtual void reservedHook() {}

    // The width of the text on one line in the label's font (whitespace
    // included, truncated) plus the label's left border once.
    virtual int getTextWidth();
};

// A caption label in the widgets' shared look: plain font of height 12, text
// colour RGB (250, 250, 250), taking no mouse clicks. The caller owns it.
SxLabel* makeCaptionLabel(const juce::String& name, const juce::String& text);
