#pragma once

#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxFrameworkComponent.h"
#include "widgets/core/SxImageButton.h"

#include <memory>
#include <vector>

class PresetSegmentController;

// Told which segment of a preset segment bar the user chose.
class PresetSegmentControllerCallback
{
public:
    virtual void segmentSelected(int index, PresetSegmentController* bar, juce::Button* button) = 0;

protected:
    ~PresetSegmentControllerCallback() = default;
};

// A row of image segments with a title on each: the effect bar and the
// category bar of the preset panel. The selected segment is drawn pressed and
// ignores clicks. The owner sets name, bounds and callback, adds the
// segments, then calls layoutSegments.
class PresetSegmentController : public SxFrameworkComponent<juce::Component>, public juce::Button::Listener
{
public:
    explicit PresetSegmentController(bool centred);
    ~PresetSegmentController() override;

    void addSegment(const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                    const juce::String& title);
    // Builds the container, places the segments with their titles and selects the first.
    void layoutSegments();
    // An index outside the bar changes nothing.
    void setSelectedSegment(int index);

    void buttonClicked(juce::Button* button) override;
    void setEnabled(bool enabled) override;
    void paint(juce::Graphics&) override {}

    int getNumSegments() const { return int(buttons.size()); }
    int getSelectedIndex() const { return selectedIndex; }
    SxImageButton* getSegmentButton(int index) const;
    juce::Component* getContainer() const { return container.get(); }
    bool isBarEnabled() const { return enabledFlag; }

    int segmentWidth = 50;
    int segmentHeight = 0;
    juce::Colour selectedLabelColour{255, 255, 255};
    juce::Colour normalLabelColour{72, 72, 72};
    PresetSegmentControllerCallback* callback = nullptr; // not owned

private:
    struct SegmentImages
    {
        juce::Image normal, over, down;
    };
    static void applyImages(SxImageButton& button, const SegmentImages& images);
    static void setLabelColour(SxImageButton& button, juce::Colour colour);

    bool centred;
    bool enabledFlag = true;
    std::vector<std::unique_ptr<SxImageButton>> buttons;
    std::vector<SegmentImages> images;
    juce::StringArray titles;
    std::unique_ptr<SxColorComponent> container;
    int selectedIndex = -1;
};
