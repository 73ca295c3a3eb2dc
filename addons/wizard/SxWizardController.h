#pragma once

#include "widgets/core/SxComponent.h"

// A help picture shown once over the whole main window the first time a
// feature is used: a dark veil, the picture at half size in the middle in a
// grey rounded frame, modal until a click anywhere closes it. Whether it is
// due is kept per feature key in the application's settings.
class SxWizardController : public SxComponent
{
public:
    // Opens the overlay over the main component when the key's setting reads
    // true (absent counts as true) or force is set, and clears the setting;
    // returns the overlay (it deletes itself when clicked), or null when
    // nothing was shown.
    static SxWizardController* showIfDue(const juce::Image& picture, const juce::String& key, bool force);

    // The settings key of a feature.
    static juce::String settingKey(const juce::String& key) { return "SxWizardControllerShouldOpen_" + key; }

    // Where the picture is drawn inside an overlay of this size.
    static juce::Rectangle<int> pictureArea(juce::Rectangle<int> overlay, const juce::Image& picture);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    SxWizardController();

    juce::Image picture;
};
