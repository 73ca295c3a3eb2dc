#pragma once

#include "widgets/controls/SxScaleToFillImageButton.h"
#include "widgets/controls/WhiteTurquoiseBorderComponent.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxOpensOnOthers.h"
#include "widgets/core/SxScroller.h"

#include <memory>
#include <vector>

class PresetImageList;
class SxCallOutBox;
class SxImageRgbaBytes;

// Told what the user did in a preset thumbnail list.
class PresetImageListCallback
{
public:
    virtual void presetChosen(const juce::File& preset) = 0;
    // The preset that was deleted.
    virtual void presetListChanged(const juce::File& removed) = 0;

protected:
    ~PresetImageListCallback() = default;
};

// A rendered preview of one preset, shown in place of its thumbnail.
class PresetRenderedCacheImage
{
public:
    virtual ~PresetRenderedCacheImage() = default;
    juce::Image image;
    juce::File presetFile;
};

class PresetImageListButton;

// The enlarged preview of one thumbnail: the picture with the preset's name above it.
class PresetImageButtonHoverOverComponent : public SxColorComponent
{
public:
    explicit PresetImageButtonHoverOverComponent(PresetImageListButton& button);
    PresetImageListButton& button;
};

// One thumbnail of the strip. Its name is its index in the list's preset
// files; hovering it opens the enlarged preview (one at a time). Its picture
// is read from the preset's files when it is first painted or previewed:
// preset files come from other painters, and a strip of many presets, or a
// window that never shows the strip, reads none it does not show.
class PresetImageListButton : public SxScaleToFillImageButton, public juce::MultiTimer, public SxOpensOnOthers
{
public:
    PresetImageListButton(PresetImageList& owner, int index, const juce::File& preset);
    ~PresetImageListButton() override;
    // Closes this thumbnail's preview when it is open.
    void closeWhatItOpened() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent& e) override;
    void timerCallback(int timerId) override;
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Reads the picture unless it has one: the preset's thumbnail, or the
    // rendered preview that replaced it.
    void loadThumbnail();
    // Shows this picture from now on, scaled to fill the button (a rendered
    // preview is stretched to it).
    void showPicture(const juce::Image& image, bool keepProportions = true);
    bool hasPicture() const { return pictureSet; }

    // Opens this thumbnail's preview, closing any other.
    void openHoverPreview();
    // Closes the preview open anywhere in the program.
    static void closeHoverPreview();
    // The thumbnail whose preview is open, or null.
    static PresetImageListButton* getHoverPreviewButton();
    static SxCallOutBox* getHoverPreviewBox();

    PresetImageList& owner;
    SxLabel* label = nullptr; // in the strip, beside the button
    std::unique_ptr<PresetImageButtonHoverOverComponent> hoverComponent;
    // The call-out showing hoverComponent while the preview is open; declared
    // after it, so that it goes first.
    std::unique_ptr<SxCallOutBox> hoverBox;
    juce::File presetFile;

private:
    bool pictureSet = false;
};

// The strip of preset thumbnails of one preset folder: favourites first, a
// frame on the chosen one, delete and favourite badges on each (shown by a
// long press or the panel's remove button, when the list is the main
// component's modal component), an enlarged preview on hover, and a cache of
// rendered previews that replace the thumbnails.
class PresetImageList : public SxFrameworkComponent<juce::Component>,
                        public juce::Button::Listener,
                        public juce::MultiTimer
{
public:
    PresetImageList(const juce::String& name, bool verticalLayout);
    ~PresetImageList() override;

    // The preset files in the folder presetFolderFor gives for the name:
    // ".pre" and ".prel"; empty when the folder does not exist.
    virtual juce::Array<juce::File> findPresetFiles(const juce::String& name);
    virtual juce::Array<juce::File> findPresetThumbnails(const juce::String& name);
    virtual juce::Array<juce::File> findLayerPresetFiles(const juce::String& name);
    virtual juce::Array<juce::File> findLayerPresetThumbnails(const juce::String& name);
    // The presets the strip shows, sorted; read by the preview renderer.
    virtual juce::Array<juce::File> collectPresetFiles();
    virtual void setRenderedPreview(const juce::File& preset, const juce::Image& image);
    void setRenderedPreview(const juce::File& preset, const SxImageRgbaBytes& image);
    virtual void toggleBadges();
    // Rebuilds the whole strip from the folder.
    virtual void buildScroller();
    virtual void createPresetButton(int index, int x, int y);
    // <data>/<application>/EffectPresets/<folder name>/<name>.
    virtual juce::File presetFolderFor(const juce::String& name);
    // <data>/<application>/Layer_Presets/<name>.
    virtual juce::File layerPresetFolderFor(const juce::String& name);

    // Forgets the rendered previews and fades the selection frame out.
    void clearPresets();
    void saveFavourites();
    bool isLayerPreset(const juce::File& file) const;
    bool isShowingBadges() const;
    bool isSelectionFrameShown() const;
    void hideSelectionFrame();
    // Forgets the rendered preview of one preset (one that is rewritten).
    void removeRenderedPreview(const juce::File& preset);
    // Copies of the rendered previews, for the preview renderer.
    std::vector<juce::File> getRenderedPreviewFiles() const;

    void resized() override;
    void paint(juce::Graphics&) override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // A click released outside the list while its badges are shown hides them.
    void releaseAttemptWhenModal() override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerId) override;

    juce::String folderName;
    PresetImageListCallback* callback = nullptr; // not owned
    bool verticalLayout;
    int columns = 1;

    juce::Array<juce::File> presetFiles, thumbnailFiles, layerPresetFiles, layerThumbnailFiles;
    juce::StringArray favouriteNames;
    std::vector<PresetImageListButton*> thumbnailButtons;
    std::vector<juce::Component*> deleteBadges, favouriteBadges, layerMarkers;
    std::vector<std::unique_ptr<PresetRenderedCacheImage>> renderedPreviews;
    std::unique_ptr<SxScroller> scroller;
    SxComponent* insideComponent = nullptr;                       // viewed by the scroller, owned by it
    WhiteTurquoiseThickBorderComponent* selectionFrame = nullptr; // in insideComponent
    float thumbnailSize = 100.0f;
    int labelHeight = 0;
    juce::ComponentAnimator animator;

    bool badgesShownBuild = false;
    bool badgesShown = false;
    bool deleteOnlyMode = false;
    bool rebuildAfterHiding = false;
    bool swallowNextMouseUp = false;
    bool gestureConsumed = false;
    bool longPressArmed = false;
    const bool hoverPreviewsOn = true;
    const bool frameInList = true;

    enum TimerIds
    {
        longPressTimer = 100,
        endOfHidingTimer = 200
    };

    // The image a thumbnail shows: a rendered preview of the preset, else
    // the paired ".jpg", else the embedded one, else none. Thumbnails are
    // decoded at the largest size they are shown at (the hover preview).
    juce::Image thumbnailImageFor(const juce::File& preset) const;
    // The rendered preview kept for the preset; null when there is none.
    PresetRenderedCacheImage* renderedPreviewOf(const juce::File& preset) const;
    // The side of the hover preview's picture.
    static constexpr int hoverPreviewSide = 300;

protected:
    void placeScroller();
    void fade(juce::Component* component, float alpha);

private:
    static juce::Array<juce::File> filesIn(const juce::File& folder, const juce::StringArray& extensions);
};

// Sorts files ascending by full path, ignoring case.
void sortFilesIgnoringCase(juce::Array<juce::File>& files);
