/*
 * Shows the preset files of one or two folders as a scrolling list of thumbnails and turns clicks
 * into a chosen, deleted or favoured preset. buildScroller reads the folders and names each
 * thumbnail and badge after its index in the sorted presetFiles; buttonClicked turns that name
 * back into a file. The list also listens to the mouse for everything inside the scroller, and
 * hears an event after the component under the pointer has handled it. So gestureConsumed can stop
 * a click before mouseUp clears it. The raw pointers to thumbnails and badges hold only until the
 * next build.
 */
#include "panels/PresetImageList.h"

#include "imaging/PresetFileHeader.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageRgbaBytes.h"
#include "panels/PresetPanelHost.h"
#include "platform/UserFolders.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/WidgetHost.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int fadeMilliseconds = 300;
constexpr int hoverPreviewMilliseconds = 10000;
constexpr int hoverTimer = 1;

// The thumbnail whose preview is open: the one hover preview of the program.
// The thumbnail owns that preview, so it never outlives the window.
PresetImageListButton* hoverButton = nullptr;

juce::String baseName(const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}
} // namespace

// Compares full paths, so files of one folder stay together when two folders are merged, and names
// that differ only in case compare as equal.
void sortFilesIgnoringCase(juce::Array<juce::File>& files)
{
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              { return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0; });
}

// ---- hover preview -------------------------------------------------------------

PresetImageButtonHoverOverComponent::PresetImageButtonHoverOverComponent(PresetImageListButton& shown) : button(shown)
{
    setName("hoverOverComponent");
    setColor(SxArgbColor{255, 52, 52, 52});
    setSize(PresetImageList::hoverPreviewSide, PresetImageList::hoverPreviewSide);
    setInterceptsMouseClicks(false, false);

    auto* picture = new SxImageComponent("presetHoverOverImage");
    addAndMakeVisible(picture);
    picture->setBounds("0, 22, parent.width, parent.height");
    // The thumbnail may not have been painted yet, so its picture is loaded here before
    // getNormalImage reads it.
    button.loadThumbnail();
    picture->setImage(button.getNormalImage(), juce::RectanglePlacement::stretchToFit);

    // Thumbnails of a vertical list have no label, so their preview has an empty title.
    auto* title =
        new SxLabel("presetHoverOverLabel", button.label != nullptr ? button.label->getText() : juce::String());
    addAndMakeVisible(title);
    title->setFont(juce::Font(17.0f));
    title->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    title->setJustificationType(juce::Justification::centredTop);
    title->setMinimumHorizontalScale(1.0f);
    title->setInterceptsMouseClicks(false, false);
    title->setBounds("(parent.width / 2) - (250 / 2), 3, left + 250, top + 45");
}

// ---- thumbnail -----------------------------------------------------------------

PresetImageListButton::PresetImageListButton(PresetImageList& list, int index, const juce::File& preset)
    : SxScaleToFillImageButton(juce::String(index), nullptr, false), owner(list), presetFile(preset)
{
}

PresetImageListButton::~PresetImageListButton()
{
    // Quitting or not: the preview goes with its thumbnail, while the window
    // and the framework are still there.
    if (hoverButton == this)
        closeHoverPreview();
}

// Closes only a preview that belongs to this thumbnail; one opened by another thumbnail stays.
void PresetImageListButton::closeWhatItOpened()
{
    if (hoverButton == this)
        closeHoverPreview();
}

PresetImageListButton* PresetImageListButton::getHoverPreviewButton()
{
    return hoverButton;
}

SxCallOutBox* PresetImageListButton::getHoverPreviewBox()
{
    return hoverButton != nullptr ? hoverButton->hoverBox.get() : nullptr;
}

// Works on whichever thumbnail has the open preview and does nothing when there is none. The
// shared pointer is cleared before the box and its content are destroyed, so a nested call during
// the teardown finds nothing left to close.
void PresetImageListButton::closeHoverPreview()
{
    PresetImageListButton* shown = std::exchange(hoverButton, nullptr);
    if (shown == nullptr)
        return;
    shown->stopTimer(hoverTimer);
    // The box goes before its content, so it does not see the content leave.
    if (shown->hoverBox != nullptr)
    {
        shown->hoverBox->owner = nullptr;
        shown->hoverBox.reset();
    }
    shown->hoverComponent.reset();
}

// Closing first keeps the preview unique. Without a main component, or while this thumbnail is not
// on screen, the old preview is gone and no new one opens.
void PresetImageListButton::openHoverPreview()
{
    closeHoverPreview();
    juce::Component* main = WidgetHost::current().getMainComponent();
    if (main == nullptr || !isShowing())
        return;
    if (hoverComponent == nullptr)
        hoverComponent = std::make_unique<PresetImageButtonHoverOverComponent>(*this);
    // The thumbnail's bounds are relative to its parent, while the box is placed in the main
    // component, so the area is converted to the main component's coordinates.
    const juce::Rectangle<int> area = main->getLocalArea(getParentComponent(), getBounds());
    hoverBox = std::make_unique<SxCallOutBox>(*hoverComponent, area, main, false);
    // The preview must not take the pointer from the thumbnail under it.
    hoverBox->setInterceptsMouseClicks(false, false);
    hoverButton = this;
    // A pointer that stays on the thumbnail does not keep the preview open: it closes after ten
    // seconds.
    startTimer(hoverTimer, hoverPreviewMilliseconds);
}

void PresetImageListButton::mouseEnter(const juce::MouseEvent& e)
{
    SxScaleToFillImageButton::mouseEnter(e);
    if (owner.hoverPreviewsOn)
        openHoverPreview();
}

// Moving to a neighbour may already have opened that one's preview, so only this thumbnail's own
// is closed.
void PresetImageListButton::mouseExit(const juce::MouseEvent& e)
{
    SxScaleToFillImageButton::mouseExit(e);
    if (hoverButton == this)
        closeHoverPreview();
}

void PresetImageListButton::mouseDown(const juce::MouseEvent& e)
{
    SxScaleToFillImageButton::mouseDown(e);
}

void PresetImageListButton::mouseUp(const juce::MouseEvent& e)
{
    // A drag, a long press or a badge toggle took this press: no click.
    if (owner.gestureConsumed)
    {
        // The base class does not see this release, so the pressed look is taken back by hand.
        setState(juce::Button::buttonNormal);
        return;
    }
    if (hoverButton == this)
        closeHoverPreview();
    // The base class sends the click from here, so this comes last, after the preview is gone.
    SxScaleToFillImageButton::mouseUp(e);
}

// Loading at the first paint means that thumbnails which are never scrolled into view cost no file
// reading.
void PresetImageListButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                        bool shouldDrawButtonAsDown)
{
    loadThumbnail();
    SxScaleToFillImageButton::paintButton(g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void PresetImageListButton::loadThumbnail()
{
    if (!pictureSet)
        showPicture(owner.thumbnailImageFor(presetFile));
}

// Marks the picture as set even when the image is invalid, so a preset without a readable
// thumbnail is not read again at every paint. The picture is drawn at 0.9 opacity, and at full
// opacity under the pointer or when pressed.
void PresetImageListButton::showPicture(const juce::Image& image, bool keepProportions)
{
    pictureSet = true;
    // The button keeps its place and size.
    setImages(false, true, keepProportions, image, 0.9f, {}, image, 1.0f, {}, image, 1.0f, {});
}

// Timers repeat until stopped, so stopping first makes this a single shot.
void PresetImageListButton::timerCallback(int timerId)
{
    stopTimer(timerId);
    if (timerId == hoverTimer && hoverButton == this)
        closeHoverPreview();
}

// ---- list ----------------------------------------------------------------------

PresetImageList::PresetImageList(const juce::String& name, bool vertical) : verticalLayout(vertical)
{
    setName(name);
    if (juce::PropertiesFile* settings = PresetPanelHost::current().getSettings())
    {
        // An absent or blank setting leaves favouriteNames as it is; any other text replaces it.
        // For example "A;B;" gives A and B, "A;B" gives only A, and text without a semicolon gives
        // no names.
        const juce::String stored = settings->getValue("presetFavString").trim();
        if (stored.isNotEmpty())
        {
            favouriteNames.clear();
            // Every non-empty piece before a ";"; text after the last one is not a name.
            const juce::String complete = stored.substring(0, juce::jmax(0, stored.lastIndexOfChar(';')));
            for (const juce::String& piece : juce::StringArray::fromTokens(complete, ";", {}))
                if (piece.isNotEmpty())
                    favouriteNames.add(piece);
        }
    }
}

// The thumbnails hold a reference to this list and the scroller reports mouse events to it, so the
// scroller is destroyed here, while the list's members still exist. Timers, fades and the modal
// state end before that.
PresetImageList::~PresetImageList()
{
    stopTimer(longPressTimer);
    stopTimer(endOfHidingTimer);
    animator.cancelAllAnimations(false);
    if (isCurrentlyModal())
        WidgetHost::current().exitModalComponent(this);
    scroller.reset();
}

// An empty name gives the folder itself. The folderName level applies only outside layer mode; in
// layer mode the presets come straight from EffectPresets.
juce::File PresetImageList::presetFolderFor(const juce::String& name)
{
    juce::File folder = UserFolders::localApplicationData()
                            .getChildFile(PresetPanelHost::current().getApplicationName())
                            .getChildFile("EffectPresets");
    if (!PresetPanelHost::current().isLayerMode() && folderName.isNotEmpty())
        folder = folder.getChildFile(folderName);
    return name.isNotEmpty() ? folder.getChildFile(name) : folder;
}

juce::File PresetImageList::layerPresetFolderFor(const juce::String& name)
{
    const juce::File folder = UserFolders::localApplicationData()
                                  .getChildFile(PresetPanelHost::current().getApplicationName())
                                  .getChildFile("Layer_Presets");
    return name.isNotEmpty() ? folder.getChildFile(name) : folder;
}

// Looks only at the folder itself, not at its subfolders, and gives an empty list when the folder
// does not exist. Extensions match in any case, so ".JPG" counts as ".jpg".
juce::Array<juce::File> PresetImageList::filesIn(const juce::File& folder, const juce::StringArray& extensions)
{
    juce::Array<juce::File> files;
    if (!folder.isDirectory())
        return files;
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
        for (const juce::String& extension : extensions)
            if (file.getFileExtension().equalsIgnoreCase(extension))
            {
                files.add(file);
                break;
            }
    return files;
}

juce::Array<juce::File> PresetImageList::findPresetFiles(const juce::String& name)
{
    return filesIn(presetFolderFor(name), {".pre", ".prel"});
}

juce::Array<juce::File> PresetImageList::findPresetThumbnails(const juce::String& name)
{
    return filesIn(presetFolderFor(name), {".jpg"});
}

juce::Array<juce::File> PresetImageList::findLayerPresetFiles(const juce::String& name)
{
    return filesIn(layerPresetFolderFor(name), {".pre", ".prel"});
}

juce::Array<juce::File> PresetImageList::findLayerPresetThumbnails(const juce::String& name)
{
    return filesIn(layerPresetFolderFor(name), {".jpg"});
}

// Gathers and sorts the files the way buildScroller does, but leaves the list's members and
// components alone, so it can be called between builds.
juce::Array<juce::File> PresetImageList::collectPresetFiles()
{
    juce::Array<juce::File> files = findPresetFiles({});
    if (PresetPanelHost::current().isLayerMode())
        files.addArray(findLayerPresetFiles({}));
    sortFilesIgnoringCase(files);
    return files;
}

// Either sign is enough: a ".prel" file counts wherever it lies, and a ".pre" file counts when it
// was found in the layer folder at the last build.
bool PresetImageList::isLayerPreset(const juce::File& file) const
{
    return file.getFileExtension().equalsIgnoreCase(".prel") || layerPresetFiles.contains(file);
}

bool PresetImageList::isShowingBadges() const
{
    // Followed as a state rather than read from the first badge's alpha,
    // which lags behind a fade that has just begun.
    return !deleteBadges.empty() && badgesShown;
}

// A faded-out frame stays a visible component with alpha 0, so isVisible would not tell; the alpha
// does.
bool PresetImageList::isSelectionFrameShown() const
{
    return selectionFrame != nullptr && selectionFrame->getAlpha() > 0.0f;
}

// The target bounds are the current ones, so only the opacity changes and a component must be
// moved before it is faded. After a fade to 0 the component is still visible to the framework and
// could take clicks, which is why callers switch mouse interception separately.
void PresetImageList::fade(juce::Component* component, float alpha)
{
    if (alpha > 0.0f)
        component->setVisible(true);
    animator.animateComponent(component, component->getBounds(), alpha, fadeMilliseconds, false, 1.0, 1.0);
}

void PresetImageList::hideSelectionFrame()
{
    if (selectionFrame != nullptr)
        fade(selectionFrame, 0.0f);
}

PresetRenderedCacheImage* PresetImageList::renderedPreviewOf(const juce::File& preset) const
{
    for (const auto& cached : renderedPreviews)
        if (cached->presetFile == preset)
            return cached.get();
    return nullptr;
}

// Tries three sources in order: the rendered preview, a ".jpg" with the preset's name beside it,
// then the preset file itself. The result can be invalid if none of them gives an image.
juce::Image PresetImageList::thumbnailImageFor(const juce::File& preset) const
{
    if (const PresetRenderedCacheImage* cached = renderedPreviewOf(preset))
        return cached->image;
    // The same image also fills the hover preview, so it is loaded for the larger of the two
    // sizes. A thumbnail of 95 with a preview side of 200, for instance, would load at 200.
    const int side = std::max(int(thumbnailSize), hoverPreviewSide);
    const juce::String name = baseName(preset);
    juce::Image image;
    // In layer mode both folders can hold a preset of the same name, so the folder must match as
    // well as the name.
    for (const juce::File& thumbnail : thumbnailFiles)
        if (baseName(thumbnail) == name && thumbnail.getParentDirectory() == preset.getParentDirectory())
        {
            image = loadPresetThumbnailFile(thumbnail, side);
            break;
        }
    if (!image.isValid())
        image = loadPresetThumbnail(preset, side);
    return image;
}

// Replaces everything in the list with what is on disk now. Pointers to its thumbnails, badges,
// markers or frame are invalid afterwards, including the button whose click led here.
void PresetImageList::buildScroller()
{
    if (scroller != nullptr)
    {
        // Running fades refer to components that are about to be deleted, so they are stopped
        // first. The badge and marker lists are emptied for the same reason.
        animator.cancelAllAnimations(false);
        deleteBadges.clear();
        favouriteBadges.clear();
        layerMarkers.clear();
        // Only one preview is open in the whole program and it may belong to another list, which
        // must keep it.
        if (PresetImageListButton* shown = PresetImageListButton::getHoverPreviewButton();
            shown != nullptr && &shown->owner == this)
            PresetImageListButton::closeHoverPreview();
        scroller.reset();
        insideComponent = nullptr;
    }
    selectionFrame = nullptr;
    thumbnailButtons.clear();

    const bool layers = PresetPanelHost::current().isLayerMode();
    presetFiles = findPresetFiles({});
    thumbnailFiles = findPresetThumbnails({});
    layerPresetFiles.clear();
    layerThumbnailFiles.clear();
    if (layers)
    {
        layerPresetFiles = findLayerPresetFiles({});
        layerThumbnailFiles = findLayerPresetThumbnails({});
        presetFiles.addArray(layerPresetFiles);
        thumbnailFiles.addArray(layerThumbnailFiles);
    }
    // Sorted after both folders are merged, because a position in this order becomes the name of a
    // thumbnail and its badges. Sorting or changing presetFiles later without a rebuild would make
    // clicks act on the wrong file.
    sortFilesIgnoringCase(presetFiles);
    sortFilesIgnoringCase(thumbnailFiles);

    scroller = std::make_unique<SxScroller>("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    // With nested events on, the list hears presses on thumbnails and badges too; the long press
    // and drag detection depend on it.
    scroller->addMouseListener(this, true);
    scroller->setInterceptsMouseClicks(true, true);
    scroller->horizontal = !verticalLayout;
    addAndMakeVisible(scroller.get());
    scroller->setBounds("0, 0, parent.width, parent.height");

    // An ordinary build starts with the badges hidden; a build after a deletion starts with them
    // shown.
    badgesShown = badgesShownBuild;
    const int count = presetFiles.size();
    if (count == 0)
        return;

    labelHeight = 24;
    // A vertical list fits its columns into the width: 312 wide with 3 columns gives 300 / 3 - 5 =
    // 95. A horizontal one uses the height left by the labels: 137 high gives 137 - 24 - 13 = 100.
    thumbnailSize = verticalLayout ? float((getWidth() - 12) / columns - 5) : float(getHeight() - labelHeight - 13);
    const int size = int(thumbnailSize);

    // In a vertical list this height is provisional and is replaced once the last row is known.
    // The width must be right now, because the placing below wraps against it.
    insideComponent = new SxComponent("insideComponent");
    if (verticalLayout)
        insideComponent->setSize(getWidth(), count * size * 2);
    else
        insideComponent->setSize(count * size + count * 5 + 5, getHeight());
    insideComponent->setVisible(true);

    int x = 5, y = 5;
    // Steps to the next place and wraps when another thumbnail would not fit. At width 312 and
    // size 95, thumbnails go to x 5, 105 and 205; the next would end at 400, so it starts a row at
    // y 105. A horizontal strip is as wide as its thumbnails need: four of size 100 take 425, so
    // it wraps only after the last.
    auto place = [&](int index)
    {
        createPresetButton(index, x, y);
        x += size + 5;
        if (x + size > insideComponent->getWidth())
        {
            x = 5;
            y += size + 5;
        }
    };
    // Two passes put the favourites first, each group in sorted order. The index passed on is
    // still the one in presetFiles, so the place on screen does not affect which file a click
    // means. The badge and thumbnail lists follow the placing order, not the index.
    for (int i = 0; i < count; ++i)
        if (favouriteNames.contains(baseName(presetFiles[i])))
            place(i);
    for (int i = 0; i < count; ++i)
        if (!favouriteNames.contains(baseName(presetFiles[i])))
            place(i);

    if (verticalLayout)
    {
        scroller->setScrollBarsShown(true, false);
        insideComponent->setSize(scroller->getWidth(), y + size + 5);
    }
    else
        scroller->setScrollBarsShown(false, true);
    scroller->setScrollBarThickness(10);
    scroller->setViewedComponent(insideComponent, true);
    insideComponent->addMouseListener(scroller.get(), true);
    placeScroller();
    // The request to start with badges shown holds for one build.
    badgesShownBuild = false;
}

// Centres a horizontal strip that is more than 60 pixels narrower than the list; a wider one gets
// the full width and scrolls. In a list 600 wide, five thumbnails of size 100 take 530 and are
// centred, while six take 635 and are not.
void PresetImageList::placeScroller()
{
    if (scroller == nullptr || insideComponent == nullptr || verticalLayout)
        return;
    const int insideWidth = insideComponent->getWidth();
    if (insideWidth < getWidth() - 60)
        scroller->setBounds("(parent.width / 2) - (width / 2), 0, left + " + juce::String(insideWidth) + ", top + " +
                            juce::String(scroller->getHeight()));
    else
        scroller->setBounds("0, 0, parent.width, parent.height");
}

// Adds one preset's components to insideComponent. The order of adding is the stacking order:
// shadow below, then the thumbnail, then the badges on top, where they can be clicked.
void PresetImageList::createPresetButton(int index, int x, int y)
{
    const int size = int(thumbnailSize);
    const juce::File preset = presetFiles[index];

    auto* shadow = new SxImageComponent("presetShadow");
    shadow->showImageStretched("shadow-preset");
    shadow->setBounds(x, y, size + 6, size + 6);
    shadow->setInterceptsMouseClicks(false, false);
    insideComponent->addAndMakeVisible(shadow);

    // A rendered preview is at hand; a thumbnail is read from the preset's
    // files when the button is first painted.
    auto* button = new PresetImageListButton(*this, index, preset);
    // Starts with empty images and leaves pictureSet false, which is what makes the first paint
    // load the real picture.
    button->setImages(true, true, true, {}, 0.9f, {}, {}, 1.0f, {}, {}, 1.0f, {});
    if (const PresetRenderedCacheImage* cached = renderedPreviewOf(preset))
        button->showPicture(cached->image);
    button->setBounds(x, y, size, size);
    button->addListener(this);
    button->setBufferedToImage(true);
    insideComponent->addAndMakeVisible(button);

    if (!verticalLayout)
    {
        auto* label = new SxLabel("presetLabel", baseName(preset));
        label->setFont(juce::Font(9.0f));
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setSize(75, labelHeight);
        label->setJustificationType(juce::Justification::centred);
        label->setMinimumHorizontalScale(1.0f);
        label->setInterceptsMouseClicks(false, false);
        label->setCentrePosition(button->getBounds().getCentreX(), y + size + 12);
        insideComponent->addAndMakeVisible(label);
        button->label = label;
    }

    // Index 0 occurs once per build, so there is one frame for the whole list. It starts
    // transparent and moves to a thumbnail when that is clicked.
    if (index == 0 && frameInList)
    {
        selectionFrame = new WhiteTurquoiseThickBorderComponent("borderImageComp");
        selectionFrame->setBounds(x, y, size, size);
        selectionFrame->setInterceptsMouseClicks(false, false);
        selectionFrame->setAlpha(0.0f);
        insideComponent->addChildComponent(selectionFrame);
    }

    const bool favourite = favouriteNames.contains(baseName(preset));
    const float bx = float(button->getX()), by = float(button->getY()), bw = float(button->getWidth());

    auto* deleteBadge = new SxImageButton(juce::String(index));
    const juce::Image close = loadInterfaceImage("butn_close");
    deleteBadge->setSimpleImages(close, close, close, true);
    deleteBadge->setBounds(int(bx + 0.05f * bw), int(by + 2.0f), 29, 29);
    deleteBadge->setTooltip("Permanently deletes this preset");
    // A transparent badge would still catch clicks meant for the thumbnail below, so interception
    // follows the opacity.
    deleteBadge->setAlpha(badgesShownBuild ? 1.0f : 0.0f);
    deleteBadge->setInterceptsMouseClicks(badgesShownBuild, false);
    deleteBadge->addListener(this);
    insideComponent->addAndMakeVisible(deleteBadge);
    deleteBadges.push_back(deleteBadge);

    auto* favouriteBadge = new SxImageButton(juce::String(index));
    favouriteBadge->setNormalImageName(favourite ? "butn_favorite_active" : "butn_favorite");
    const juce::Image star = loadInterfaceImage(favouriteBadge->normalImageName);
    favouriteBadge->setSimpleImages(star, star, star, true);
    favouriteBadge->setBounds(int(bx + 0.65f * bw), int(by + 5.0f), 23, 23);
    favouriteBadge->setTooltip("Moves this preset to the beginning");
    // The star of a favourite stays visible as a mark while the badges are hidden, but it takes
    // clicks only while they are shown. In delete-only mode no star is shown.
    favouriteBadge->setAlpha(!deleteOnlyMode && (badgesShownBuild || favourite) ? 1.0f : 0.0f);
    favouriteBadge->setInterceptsMouseClicks(badgesShownBuild && !deleteOnlyMode, false);
    favouriteBadge->addListener(this);
    insideComponent->addAndMakeVisible(favouriteBadge);
    favouriteBadges.push_back(favouriteBadge);

    // The marker shares its corner with the delete badge, so the two are shown in turn.
    if (isLayerPreset(preset))
    {
        auto* marker = new SxImageComponent("layerMarker");
        marker->showImageStretched("icon_Mtab_append_preset_active");
        marker->setBounds(int(bx + 0.05f * bw + 2.0f), int(by + 5.0f), 23, 23);
        marker->setAlpha(badgesShownBuild ? 0.0f : 1.0f);
        marker->setInterceptsMouseClicks(false, false);
        insideComponent->addAndMakeVisible(marker);
        layerMarkers.push_back(marker);
    }

    thumbnailButtons.push_back(button);
}

// Shows or hides the badges and keeps the modal state in step: the list is modal while they are
// shown. An empty list has nothing to toggle. Marking the gesture as consumed keeps the release of
// the current press from counting as a click or toggling back.
void PresetImageList::toggleBadges()
{
    if (deleteBadges.empty())
        return;
    gestureConsumed = true;
    if (isShowingBadges())
    {
        badgesShown = false;
        WidgetHost::current().exitModalComponent(this);
        for (juce::Component* badge : deleteBadges)
        {
            fade(badge, 0.0f);
            badge->setInterceptsMouseClicks(false, false);
        }
        for (juce::Component* marker : layerMarkers)
            fade(marker, 1.0f);
        for (juce::Component* badge : favouriteBadges)
        {
            badge->setInterceptsMouseClicks(false, false);
            // The image name tells whether the star is a favourite's; such a star stays visible.
            if (static_cast<SxImageButton*>(badge)->normalImageName != "butn_favorite_active")
                fade(badge, 0.0f);
        }
        deleteOnlyMode = false;
        // Slightly longer than the 300 millisecond fade, so a rebuild does not cut the fade short.
        startTimer(endOfHidingTimer, 350);
        return;
    }
    badgesShown = true;
    WidgetHost::current().enterModalComponent(this, false);
    for (juce::Component* badge : deleteBadges)
    {
        fade(badge, 1.0f);
        badge->setInterceptsMouseClicks(true, false);
    }
    for (juce::Component* marker : layerMarkers)
        fade(marker, 0.0f);
    if (!deleteOnlyMode)
        for (juce::Component* badge : favouriteBadges)
        {
            fade(badge, 1.0f);
            badge->setInterceptsMouseClicks(true, false);
        }
}

// Each press starts a new gesture. Held for one second without being disarmed, it becomes a long
// press.
void PresetImageList::mouseDown(const juce::MouseEvent&)
{
    gestureConsumed = false;
    longPressArmed = true;
    startTimer(longPressTimer, 1000);
}

void PresetImageList::mouseDrag(const juce::MouseEvent& e)
{
    // Small movements still count as a click: 8 pixels do, 9 do not. The timer keeps running after
    // a drag, but finds the long press disarmed.
    if (e.getDistanceFromDragStart() > 8)
    {
        gestureConsumed = true;
        longPressArmed = false;
    }
}

void PresetImageList::mouseUp(const juce::MouseEvent&)
{
    // Set by a click on a star. Without it, this release would reach the last branch and hide the
    // badges after a single star was changed.
    if (swallowNextMouseUp)
    {
        stopTimer(longPressTimer);
        swallowNextMouseUp = false;
    }
    else if (gestureConsumed)
    {
        // The thumbnail or badge has already seen the flag by now, so it can be cleared for the
        // next press.
        gestureConsumed = false;
        longPressArmed = false;
    }
    else
    {
        // A press that moved more than 8 pixels was consumed above, so the
        // scroller did not drag-scroll during this one.
        longPressArmed = false;
        if (PresetPanelHost::current().viewShowsImage() && isShowingBadges())
            toggleBadges();
    }
}

// The list is modal only while its badges are shown, so toggling here hides them.
void PresetImageList::releaseAttemptWhenModal()
{
    toggleBadges();
}

void PresetImageList::timerCallback(int timerId)
{
    stopTimer(timerId);
    if (timerId == longPressTimer)
    {
        // The release may have come before the second was over, so the timer alone does not prove
        // a long press; longPressArmed does.
        if (PresetPanelHost::current().hasWorkingImage() && longPressArmed)
        {
            longPressArmed = false;
            gestureConsumed = true;
            toggleBadges();
        }
    }
    else if (timerId == endOfHidingTimer)
    {
        // A newly favoured preset moves to the front.
        if (rebuildAfterHiding)
            buildScroller();
    }
}

// Serves delete badges, stars and thumbnails alike, told apart by looking the button up in the
// badge lists. Thumbnails drop a consumed gesture in their own mouseUp; badges rely on the check
// here.
void PresetImageList::buttonClicked(juce::Button* button)
{
    if (!PresetPanelHost::current().hasWorkingImage() || gestureConsumed)
        return;
    const int index = button->getName().getIntValue();
    if (!juce::isPositiveAndBelow(index, presetFiles.size()))
        return;
    // A copy, because a rebuild replaces presetFiles while this preset may still be in use.
    const juce::File preset = presetFiles[index];

    if (std::find(deleteBadges.begin(), deleteBadges.end(), button) != deleteBadges.end())
    {
        // If the file cannot be deleted, the favourites, previews and thumbnails stay as they
        // were.
        if (!preset.deleteFile())
            return;
        favouriteNames.removeString(baseName(preset));
        removeRenderedPreview(preset);
        if (callback != nullptr)
            callback->presetListChanged(preset);
        for (const juce::File& thumbnail : thumbnailFiles)
            if (baseName(thumbnail) == baseName(preset))
                thumbnail.deleteFile();
        // The rebuilt list shows its badges at once, so further presets can be deleted without
        // another long press.
        badgesShownBuild = true;
        // The timer started by this press may still be running; disarmed, it does not toggle the
        // new badges.
        longPressArmed = false;
        // Deletes the badge that was clicked: nothing of it is used below.
        buildScroller();
        // With no badges left, toggleBadges returns early and could not end the modal state, so it
        // is ended here.
        if (deleteBadges.empty())
            WidgetHost::current().exitModalComponent(this);
        return;
    }

    if (std::find(favouriteBadges.begin(), favouriteBadges.end(), button) != favouriteBadges.end())
    {
        if (!isShowingBadges())
            return;
        auto* badge = static_cast<SxImageButton*>(button);
        const juce::String name = baseName(preset);
        const bool becomesFavourite = !favouriteNames.contains(name);
        if (becomesFavourite)
            favouriteNames.add(name);
        else
            favouriteNames.removeString(name);
        // Only the star changes for now. The thumbnail moves when the list is rebuilt after the
        // badges are hidden, so it does not jump away under the pointer.
        badge->normalImageName = becomesFavourite ? "butn_favorite_active" : "butn_favorite";
        const juce::Image star = loadInterfaceImage(badge->normalImageName);
        badge->setSimpleImages(star, star, star, true);
        rebuildAfterHiding = true;
        swallowNextMouseUp = true;
        saveFavourites();
        return;
    }

    // A thumbnail.
    if (isShowingBadges())
        toggleBadges();
    if (selectionFrame != nullptr)
    {
        // Moved before the fade, which takes the frame's current bounds as its target.
        selectionFrame->setTopLeftPosition(button->getPosition());
        selectionFrame->toFront(false);
        fade(selectionFrame, 1.0f);
    }
    if (callback != nullptr)
        callback->presetChosen(preset);
}

// Ends every name with a semicolon, the last one too, because the constructor ignores text after
// the last semicolon. Two names A and B are stored as "A;B;".
void PresetImageList::saveFavourites()
{
    juce::String text;
    for (const juce::String& name : favouriteNames)
        text << name << ";";
    if (juce::PropertiesFile* settings = PresetPanelHost::current().getSettings())
        settings->setValue("presetFavString", text);
}

// Keeps one entry per preset: a second image for the same file replaces the first. Thumbnails
// already in the list change at once, and later builds take the image from the entry.
void PresetImageList::setRenderedPreview(const juce::File& preset, const juce::Image& image)
{
    PresetRenderedCacheImage* entry = renderedPreviewOf(preset);
    if (entry == nullptr)
    {
        renderedPreviews.push_back(std::make_unique<PresetRenderedCacheImage>());
        entry = renderedPreviews.back().get();
        entry->presetFile = preset;
    }
    entry->image = image;
    for (PresetImageListButton* button : thumbnailButtons)
        if (button->presetFile == preset)
        {
            // Drops the buffered drawing, which still holds the old picture; the button paints
            // directly from then on.
            button->setBufferedToImage(false);
            button->showPicture(image, false);
        }
}

void PresetImageList::setRenderedPreview(const juce::File& preset, const SxImageRgbaBytes& image)
{
    setRenderedPreview(preset, toJuceImage(image));
}

// Does nothing when the preset has no entry. A thumbnail already showing the image keeps it until
// the next build.
void PresetImageList::removeRenderedPreview(const juce::File& preset)
{
    renderedPreviews.erase(std::remove_if(renderedPreviews.begin(), renderedPreviews.end(),
                                          [&](const auto& cached) { return cached->presetFile == preset; }),
                           renderedPreviews.end());
}

std::vector<juce::File> PresetImageList::getRenderedPreviewFiles() const
{
    std::vector<juce::File> files;
    for (const auto& cached : renderedPreviews)
        files.push_back(cached->presetFile);
    return files;
}

// Forgets the rendered previews and fades out the frame. Files and thumbnails stay, and pictures
// already shown change only with a rebuild.
void PresetImageList::clearPresets()
{
    renderedPreviews.clear();
    hideSelectionFrame();
}

// Only the position of a horizontal strip is worked out again; thumbnails keep the size of the
// last build.
void PresetImageList::resized()
{
    if (insideComponent != nullptr && !verticalLayout)
        placeScroller();
}
