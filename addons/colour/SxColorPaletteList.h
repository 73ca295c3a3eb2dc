#pragma once

#include "addons/colour/SxColorPaletteListCallback.h"
#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"

#include <vector>

class SxPanelComponent;
class SxScroller;

// "Color Palette Presets": a panel that slides in over the main component's
// effect control panel and shows every saved palette as a thumbnail with its
// name, two to a row. Choosing one hands its name and colours to the callback
// and closes the panel; "Close" or a click outside closes it too. While open
// it is the application's modal component. It deletes itself once closed:
// its creator keeps no pointer to it, and the callback must outlive it.
class SxColorPaletteList : public SxComponent, public juce::Button::Listener, public juce::MultiTimer
{
public:
    SxColorPaletteList();
    ~SxColorPaletteList() override;

    // Creates a list and opens it for the callback.
    static SxColorPaletteList* open(SxColorPaletteListCallback* callback);

    // The palette files of the palettes folder, in the folder's order.
    virtual void findPaletteFiles(juce::Array<juce::File>& files);
    // Reads every palette file into the three lists.
    virtual void buildList();
    // The colours of a palette file (see ColorPalettes::readPalette).
    virtual std::vector<SxArgbColor> readPalette(const juce::File& file);
    // Deletes the palette file of that index and its swatch picture, and
    // shows the list again when both are gone.
    virtual void deletePalette(int index);
    // Builds the panel and slides it in.
    virtual void buildPanel(SxColorPaletteListCallback* callback);
    // Builds the tiles again from the folder, keeping the scroll position.
    virtual void refresh();
    virtual void buildScroller();

    void closePanel();

    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerId) override;
    void releaseAttemptWhenModal() override;

    enum TimerIds
    {
        slideInTimer = 50,
        deleteTimer = 200,
        refreshTimer = 300
    };

    const std::vector<juce::String>& getNames() const { return names; }
    const std::vector<std::vector<SxArgbColor>>& getColors() const { return colors; }
    const std::vector<juce::Button*>& getThumbnails() const { return thumbnails; }
    const std::vector<juce::Button*>& getBadges() const { return badges; }
    SxScroller* getScroller() const { return scroller; }
    juce::Button* getCloseButton() const { return closeButton; }
    int getThumbnailSize() const { return thumbnailSize; }

private:
    SxColorPaletteListCallback* callback = nullptr; // not owned
    std::vector<std::vector<SxArgbColor>> colors;
    std::vector<juce::String> names;
    std::vector<juce::String> paths;
    std::vector<bool> readable;

    SxPanelComponent* frame = nullptr;   // child
    SxComponent* inside = nullptr;       // child "PanelInsideComponent"
    SxScroller* scroller = nullptr;      // child of inside
    juce::Button* closeButton = nullptr; // child
    std::vector<juce::Button*> thumbnails; // children of the scroller's content
    std::vector<juce::Button*> badges;     // children of the thumbnails
    int thumbnailSize = 0;
    int keptScrollY = 0;
    bool closing = false;
    EaseComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColorPaletteList)
};
