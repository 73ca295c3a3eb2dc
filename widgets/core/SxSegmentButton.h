#pragma once

#include "widgets/core/SxFrameworkComponent.h"

// One segment of a segmented control, drawn from a middle image and two end
// caps: the "seg_phone_" artwork from 27 pixels high, "seg_small_" below.
// Named by its index; drawn at opacity 0.4 while its control is disabled.
class SxSegmentButton : public SxFrameworkButton<juce::Button>
{
public:
    explicit SxSegmentButton(const juce::String& name);
    ~SxSegmentButton() override;

    // Drawn in the active state while set.
    bool selected = false;
    // The control that made the button; not owned.
    juce::Component* ownerControl = nullptr;

protected:
    // The image names of a variant without their "seg_phone_" or
    // "seg_small_" prefix.
    struct Artwork
    {
        const char* left;
        const char* right;
        const char* leftActive;
        const char* rightActive;
    };
    void paintSegment(juce::Graphics& g, bool isButtonDown, const Artwork& artwork, bool opaqueWhenSelected);
};

class SxSegmentLeftButton : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};

class SxSegmentCenterButton : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};

// The last segment; when selected it stays fully opaque in a disabled control.
class SxSegmentRightButton : public SxSegmentButton
{
public:
    using SxSegmentButton::SxSegmentButton;
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};

// Makes the button for segment index of count (left end first, right end
// last when there are two or more, centre otherwise), with its title label.
SxSegmentButton* makeSegmentButton(int index, int count, const juce::String& title, int width, int height,
                                   int fontHeight, juce::Component* ownerControl);

// Moves the selection mark to newButton: the old button loses it, the new one
// gains it; nothing changes for null or a button already selected.
void markSelectedSegment(SxSegmentButton*& selectedButton, SxSegmentButton* newButton);
