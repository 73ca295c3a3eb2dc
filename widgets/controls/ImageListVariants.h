#pragma once

#include "widgets/controls/GenericImageList.h"

class SxLabelColorPicker;

// A thumbnail list whose panel starts with a colour row, so that one panel
// chooses an image and a colour. Every way of closing it reports the chosen
// index (unchanged or not), so that the owner re-reads the colour then. Used
// in opener or pop-over mode: an inline list has no panel for the row.
class SxColorPickerImageList : public GenericImageList
{
public:
    SxColorPickerImageList(const juce::String& name, const juce::String& colourRowText, SxArgbColor* colour,
                           bool fullWindow, bool popOver, const juce::String& contentBounds);
    ~SxColorPickerImageList() override;

    // Slides out, then reports 350 ms later.
    void dismissList() override;
    void buildList(bool withoutThumbnails) override;
    void clearList() override;
    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component* source) override;
    // The colour row re-reads the bound colour.
    void update() override;

    // Null until built and after clearList.
    SxLabelColorPicker* getColourRow() const { return picker; }

private:
    juce::String colourRowText;
    SxArgbColor* colour;                  // not owned
    SxLabelColorPicker* picker = nullptr; // child of the panel
};

// A thumbnail list in which any number of thumbnails are toggled on and off.
// It keeps the names of the toggled items in the order they were switched on;
// a toggle reports nothing, moves no frame and leaves the panel open, which
// has no auto-close box.
class MultiSelectionImageList : public GenericImageList
{
public:
    MultiSelectionImageList(const juce::String& name, bool fullWindow, bool popOver, const juce::String& contentBounds);
    ~MultiSelectionImageList() override;

    void buildList(bool withoutThumbnails) override;
    void buttonClicked(juce::Button* button) override;

    const juce::StringArray& getSelectedNames() const { return selectedNames; }

private:
    juce::StringArray selectedNames;
};

// A thumbnail list laid out in one horizontal row, opened as a strip across
// the bottom of the main window (10 units above its edge) and closed at once,
// without animation. Each thumbnail (image, shadow, number badge) is drawn
// once into one picture. Its images come from the embedded arrays only.
class SxHorizontalMobileImageList : public GenericImageList
{
public:
    explicit SxHorizontalMobileImageList(const juce::String& name);
    ~SxHorizontalMobileImageList() override;

    void buildList(bool withoutThumbnails) override;
    void buttonClicked(juce::Button* button) override;
    // Takes the strip out of the window at once.
    void slideList() override;
};
