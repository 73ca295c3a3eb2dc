/*
 * Runs a panel that slides up from the bottom of its parent and offers effects, optionally effect
 * categories, and a strip of preset thumbnails. The controls are made on the first buildPanel
 * call, and later calls refresh the thumbnail strip. Effects, modes and settings come from
 * PresetPanelHost, while the user's choices go out through callback. That pointer should be set
 * before the first build, because the category controls depend on it. Slides, and choices that
 * first scroll their segment into view, are finished in timerCallback.
 */
#include "panels/PresetManager.h"

#include "effects/layers/Layer.h"
#include "panels/PresetPanelHost.h"
#include "platform/UserFolders.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/WidgetHost.h"

namespace
{
constexpr int barHeight = 28;
// Used both for the slide animation and for the timer that settles the panel afterwards, so the
// two end together.
constexpr int slideMilliseconds = 150;
// The four parts are left, top, right and bottom. In a main component 600 high the button spans
// 567 to 597, leaving 3 pixels below it.
const juce::String upArrowBounds = "0, parent.height - 33, left + 41, top + 30";

// One choice waits for its scroll at a time, for every panel of the program.
int pendingEffectIndex = 0;
// Both indexes are written by segmentSelected and read by timerCallback when the matching timer
// fires. A newer choice overwrites a waiting one.
int pendingCategoryIndex = 0;

juce::String height(int h)
{
    return juce::String(h);
}
} // namespace

PresetManager::PresetManager()
{
    setName("PresetManager");
}

// The scrollers are members and so are still alive while this body runs. Their callback is cleared
// so that nothing they report during teardown reaches a panel that is already being destroyed.
PresetManager::~PresetManager()
{
    stopTimer(closedTimer);
    stopTimer(openedTimer);
    stopTimer(effectChosenTimer);
    stopTimer(categoryChosenTimer);
    animator.cancelAllAnimations(false);
    if (presetScroller != nullptr)
        presetScroller->callback = nullptr;
    if (appSelectionScroller != nullptr)
        appSelectionScroller->callback = nullptr;
}

bool PresetManager::touchMode()
{
    return PresetPanelHost::current().isHostKind(7);
}

// Decides between the two layouts: a 30 pixel category strip above the effect bar, or the effect
// bar alone. Without a callback, or with fewer than two categories, it is the single bar, even if
// a callback is set after the build.
bool PresetManager::isAppSwitchOffered()
{
    if (touchMode() || callback == nullptr)
        return false;
    PresetPanelHost& host = PresetPanelHost::current();
    return callback->getCategoryNames().size() >= 2 && !host.isHostKind(2) && !host.isHostKind(9) &&
           !host.isHostKind(10);
}

// The same picture serves for the normal and the hovered state. The name matters beyond display:
// buttonClicked chooses its action by comparing it, so renaming a button here cuts it off from its
// action. The caller adds the button to a parent and registers the listener.
std::unique_ptr<SxImageButton> PresetManager::makeButton(const juce::String& name, const juce::String& normal,
                                                         const juce::String& down, const juce::String& tooltip)
{
    auto button = std::make_unique<SxImageButton>(name);
    const juce::Image normalImage = loadInterfaceImage(normal);
    const juce::Image downImage = loadInterfaceImage(down);
    // Drawn at half their pixel size, centred in the button.
    button->setImages(false, false, true, normalImage, 1.0f, {}, normalImage, 1.0f, {}, downImage, 1.0f, {});
    if (tooltip.isNotEmpty())
        button->setTooltip(tooltip);
    return button;
}

juce::StringArray PresetManager::getEffectNames()
{
    juce::StringArray names;
    for (Layer* effect : PresetPanelHost::current().getCurrentCategoryEffects())
        if (effect != nullptr)
            names.add(effect->getDisplayName());
    return names;
}

// In layer mode, or when the host has no effect layer, the result is the EffectPresets folder
// itself rather than one effect's subfolder.
juce::File PresetManager::getEffectPresetsFolder()
{
    PresetPanelHost& host = PresetPanelHost::current();
    juce::File folder =
        UserFolders::localApplicationData().getChildFile(host.getApplicationName()).getChildFile("EffectPresets");
    if (!host.isLayerMode())
        if (Layer* effect = host.getEffectLayer())
            folder = folder.getChildFile(effect->getPresetFolderName());
    return folder;
}

juce::File PresetManager::getLayerPresetsFolder()
{
    return UserFolders::localApplicationData()
        .getChildFile(PresetPanelHost::current().getApplicationName())
        .getChildFile("Layer_Presets");
}

// Content narrower than its holder gets a scroller of exactly its own width, centred: 300 in a
// holder of 500 starts at 100. Wider or equally wide content gets a scroller that fills the holder
// and scrolls inside it. Does nothing when one of the three is missing.
void PresetManager::centreScroller(juce::Component* scroller, juce::Component* viewed, juce::Component* holder)
{
    auto* placed = dynamic_cast<SxScroller*>(scroller);
    if (placed == nullptr || viewed == nullptr || holder == nullptr)
        return;
    // A scroller that has no height yet takes that of its content.
    const juce::String h = height(placed->getHeight() > 0 ? placed->getHeight() : viewed->getHeight());
    if (viewed->getWidth() < holder->getWidth())
        placed->setBounds("(parent.width / 2) - (width / 2), 0, left + " + juce::String(viewed->getWidth()) +
                          ", top + " + h);
    else
        placed->setBounds("0, 0, left + parent.width, top + " + h);
}

// Needs the containers, scroller and arrow buttons from buildControls, since it fills the first
// and may hide the last. The new bar takes over panelEnabled, so a rebuilt bar keeps the panel's
// enabled state.
void PresetManager::createEffectBar(const juce::StringArray& titles)
{
    const bool categories = isAppSwitchOffered();
    const juce::String suffix = touchMode() ? juce::String() : categories ? "_mac_multi" : "_mac";
    effectBar = std::make_unique<PresetSegmentController>(true);
    effectBar->setName("presetSegmentController");
    segmentContainer->addAndMakeVisible(effectBar.get());
    effectBar->setBounds("0, 0, left + parent.width, top + parent.height");
    effectBar->callback = this;
    const juce::Image left = loadInterfaceImage("butn-style-bar-l" + suffix);
    const juce::Image leftActive = loadInterfaceImage("butn-style-bar-l-active" + suffix);
    const juce::Image last = loadInterfaceImage("butn-style-bar" + suffix);
    const juce::Image lastActive = loadInterfaceImage("butn-style-bar-active" + suffix);
    for (int i = 0; i < titles.size(); ++i)
    {
        // The last segment uses a different picture from the ones before it; with a single title
        // that one segment is the last.
        const bool isLast = i == titles.size() - 1;
        effectBar->addSegment(isLast ? last : left, isLast ? last : left, isLast ? lastActive : leftActive, titles[i]);
    }
    effectBar->layoutSegments();
    effectBar->setAlwaysOnTop(true);
    effectBar->setEnabled(panelEnabled);
    // Sized only after layoutSegments, from the bar's segment width: four titles at 90 pixels make
    // 360. The minimum of 1 keeps the container from having no width when there are no titles.
    segmentContainer->setSize(juce::jmax(1, effectBar->segmentWidth * titles.size()), barHeight);
    // Everything fits, so there is nothing to scroll to and both arrows go. For a wider bar their
    // visibility is left to scrollerVisibleAreaChanged.
    if (segmentContainer->getWidth() < scrollerParent->getWidth())
    {
        centreScroller(presetScroller.get(), segmentContainer.get(), scrollerParent.get());
        leftArrowButton->setVisible(false);
        rightArrowButton->setVisible(false);
    }
}

// The first call creates the controls. Every later call only points the thumbnail strip at the
// selected effect's folder and rebuilds it, so it is cheap on controls but reads the folder again.
void PresetManager::buildPanel()
{
    if (isBuilt())
    {
        if (SxImageButton* selected = effectBar->getSegmentButton(effectBar->getSelectedIndex()))
        {
            // The segment button's name is parsed as its index into the category's effects. The
            // range check covers a category that now has fewer effects; the strip then keeps its
            // former folder.
            const int index = selected->getName().getIntValue();
            const std::vector<Layer*> effects = PresetPanelHost::current().getCurrentCategoryEffects();
            if (juce::isPositiveAndBelow(index, int(effects.size())) && effects[size_t(index)] != nullptr)
                presetImageList->folderName = effects[size_t(index)]->getPresetFolderName();
        }
        presetImageList->buildScroller();
        return;
    }
    // Has to exist before buildControls, which sets its callback, places it and builds its strip.
    presetImageList = std::make_unique<PresetImageList>("presetImageList", false);
    buildControls(isAppSwitchOffered());
    createEffectBar(getEffectNames());
    viewSegmentContainer();
}

void PresetManager::viewSegmentContainer()
{
    presetScroller->setViewedComponent(segmentContainer.get(), false);
    presetScroller->setAlwaysOnTop(true);
    scrollerParent->setAlwaysOnTop(true);
    // With no scroll bar thickness the bar shows no handle, so moving it is left to the arrow
    // buttons, drags and the centring of a chosen segment.
    presetScroller->setScrollBarThickness(0);
    // Drags over the segments scroll the bar.
    segmentContainer->addMouseListener(presetScroller.get(), true);
}

// Lays the panel out from top to bottom: the optional 30 pixel category strip, the 28 pixel effect
// bar, then 113 pixels of thumbnails. That makes 171 pixels with categories and 141 without. Later
// children lie in front of earlier ones, so the order of the calls is also the stacking order.
void PresetManager::buildControls(bool categories)
{
    PresetPanelHost& host = PresetPanelHost::current();
    const bool touch = touchMode();

    background = std::make_unique<SxColorComponent>();
    background->setName("presetBackground");
    background->setColor(touch ? SxArgbColor{255, 52, 52, 52} : SxArgbColor{255, 77, 77, 77});
    addAndMakeVisible(background.get());
    background->setBounds("0, 0, left + parent.width, top + parent.height");
    if (!touch && categories)
    {
        categoryStrip = std::make_unique<SxColorComponent>();
        categoryStrip->setColor(SxArgbColor{255, 65, 65, 65});
        addAndMakeVisible(categoryStrip.get());
        categoryStrip->setBounds("0, 0, left + parent.width, top + 30");
    }

    mainInsideComponent = std::make_unique<PresetPanelContainer>();
    mainInsideComponent->setComponentID("mainInsideComponent");
    mainInsideComponent->setName("mainInsideComponent");
    addAndMakeVisible(mainInsideComponent.get());
    mainInsideComponent->setBounds(categories ? "0, 30, left + parent.width, top + parent.height"
                                              : "0, 0, left + parent.width, top + parent.height");

    scrollerParent = std::make_unique<PresetPanelContainer>();
    // The arrow buttons' bounds refer to scrollerParent by this ID, which is how JUCE's relative
    // coordinates find a sibling. Changing it here means changing those expressions too.
    scrollerParent->setComponentID("scrollerParent");
    scrollerParent->setName("scrollerParent");
    mainInsideComponent->addAndMakeVisible(scrollerParent.get());
    // Without categories the effect bar shares its row with the buttons at both ends. In a panel
    // 1000 wide it spans 60 to 790, the right arrow takes 790 to 820, and the tool buttons start
    // at 850.
    scrollerParent->setBounds(categories ? "0, 0, left + parent.width, top + " + height(barHeight)
                                         : "60, 0, left + parent.width-60-210, top + " + height(barHeight));

    presetScroller = std::make_unique<SxScroller>("PresetScroller");
    presetScroller->setComponentID("PresetScrollerComponent");
    scrollerParent->addAndMakeVisible(presetScroller.get());
    presetScroller->setBounds("0, 0, left + parent.width, top + " + height(barHeight));
    presetScroller->setScrollBarsShown(false, true);
    presetScroller->horizontal = true;
    presetScroller->callback = this;
    presetScroller->addMouseListener(this, false);

    segmentContainer = std::make_unique<PresetPanelContainer>();
    segmentContainer->setName("segmentContainer");
    segmentContainer->setSize(32, barHeight);
    segmentContainer->setVisible(true);

    barBackground = std::make_unique<SxImageComponent>("presetBarBackground");
    mainInsideComponent->addAndMakeVisible(barBackground.get());
    barBackground->setBounds("0, 0, left + parent.width, top + " + height(barHeight));
    barBackground->showImageStretched(touch        ? "butn-style-bar-stretch"
                                      : categories ? "butn-style-bar-stretch_mac_multiApps"
                                                   : "butn-style-bar-stretch_mac");
    // It was added after scrollerParent and would otherwise be drawn over the segments.
    barBackground->toBack();

    leftArrowButton = makeButton("leftArrowButton", "tool_arrowL", "tool_arrowL-down", {});
    // Added hidden, unlike the right arrow, because the bar starts at its left end and there is
    // nothing to go back to.
    mainInsideComponent->addChildComponent(leftArrowButton.get());
    leftArrowButton->setBounds("scrollerParent.left - 30, 0, left + 30, top + " + height(barHeight));
    leftArrowButton->addListener(this);
    rightArrowButton = makeButton("rightArrowButton", "tool_arrowR", "tool_arrowR-down", {});
    mainInsideComponent->addAndMakeVisible(rightArrowButton.get());
    rightArrowButton->setBounds("scrollerParent.right, 0, left + 30, top + " + height(barHeight));
    rightArrowButton->addListener(this);

    presetImageList->setOpaque(true);
    presetImageList->callback = this;
    mainInsideComponent->addAndMakeVisible(presetImageList.get());
    presetImageList->setBounds("0, " + height(barHeight) + ", left + parent.width, top + 113");
    // Builds the strip for whatever folder the list starts with; showEffectPresets later sets the
    // effect's folder and builds it again.
    presetImageList->buildScroller();

    if (host.isLayerMode())
    {
        // Layer presets do not belong to one effect of the category, so the segments are hidden
        // and a centred title takes their place.
        scrollerParent->setVisible(false);
        presetsLabel = std::make_unique<SxLabel>("presetsLabel", "PRESETS");
        presetsLabel->setFont(juce::Font(15.0f));
        presetsLabel->setJustificationType(juce::Justification::centred);
        presetsLabel->setColour(juce::Label::textColourId, juce::Colour(67, 67, 67));
        mainInsideComponent->addAndMakeVisible(presetsLabel.get());
        presetsLabel->setBounds("parent.width / 2 - 40, 0, left + 80, 30");
    }

    const juce::String downImage = categories ? "ui_arrow-down" : "ui_arrow_down_grey";
    presetArrowDownButton =
        makeButton("presetArrowDownButton", downImage, downImage, "Click to hide the Style Browser.");
    addAndMakeVisible(presetArrowDownButton.get());
    presetArrowDownButton->setBounds(categories ? "0, 0, left + 41, top + 30" : "0, -1, left + 41, top + 30");
    presetArrowDownButton->addListener(this);

    if (categories && callback != nullptr)
    {
        const juce::StringArray names = callback->getCategoryNames();
        appSelectionScrollerParent = std::make_unique<SxColorComponent>();
        appSelectionScrollerParent->setName("appSelectionScrollerParent");
        appSelectionScrollerParent->setComponentID("appSelectionScrollerParent");
        appSelectionScrollerParent->setColor(SxArgbColor{255, 77, 77, 77});
        addAndMakeVisible(appSelectionScrollerParent.get());
        appSelectionScrollerParent->setBounds("60, 0, left + parent.width-60-200, top + 30");

        appSelectionScroller = std::make_unique<SxScroller>("appSelectionScroller");
        appSelectionScroller->setComponentID("appSelectionScroller");
        appSelectionScrollerParent->addAndMakeVisible(appSelectionScroller.get());
        appSelectionScroller->setBounds("0, 0, left + parent.width, top + 30");
        appSelectionScroller->setScrollBarsShown(false, true);
        appSelectionScroller->horizontal = true;
        appSelectionScroller->callback = this;
        appSelectionScroller->addMouseListener(this, false);

        categoryBar = std::make_unique<PresetSegmentController>(true);
        categoryBar->setName("appSelectionSegmentController");
        // Each tab is given 89 pixels, so three categories make a bar 267 wide, which
        // centreScroller then centres or lets scroll.
        categoryBar->setSize(names.size() * 89, 30);
        categoryBar->selectedLabelColour = juce::Colour(72, 72, 72);
        categoryBar->normalLabelColour = juce::Colours::white;
        categoryBar->callback = this;
        const juce::Image left = loadInterfaceImage("tab-app-name-l");
        const juce::Image leftActive = loadInterfaceImage("tab-app-name-l-active");
        const juce::Image right = loadInterfaceImage("tab-app-name-r");
        const juce::Image rightActive = loadInterfaceImage("tab-app-name-r-active");
        for (int i = 0; i < names.size(); ++i)
        {
            const bool isLast = i == names.size() - 1;
            categoryBar->addSegment(isLast ? right : left, isLast ? right : left, isLast ? rightActive : leftActive,
                                    names[i]);
        }
        categoryBar->layoutSegments();
        categoryBar->setAlwaysOnTop(true);
        categoryBar->setEnabled(panelEnabled);
        appSelectionScroller->setViewedComponent(categoryBar.get(), false);
        appSelectionScroller->setScrollBarThickness(0);
        categoryBar->addMouseListener(appSelectionScroller.get(), true);
        centreScroller(appSelectionScroller.get(), categoryBar.get(), appSelectionScrollerParent.get());
    }

    if (juce::Component* main = WidgetHost::current().getMainComponent())
    {
        // The button is a child of the main component, not of this panel, so it stays in view when
        // the panel has slid out below. Without a main component it is never made here, which is
        // why its other uses check for null.
        upArrowButton = makeButton("upArrowButton", "ui_arrow-up", "ui_arrow-up", "Click to show the Style Browser.");
        upArrowButton->setAlpha(1.0f);
        upArrowButton->addListener(this);
        main->addAndMakeVisible(upArrowButton.get());
        upArrowButton->setBounds(upArrowBounds);
    }

    // With categories the two pictures trade places: the "-down" one is shown at rest and the
    // plain one while pressed. The two buttons below do the same.
    addPresetButton = makeButton("addPresetButton", categories ? "tool_save-preset-down" : "tool_save-preset",
                                 categories ? "tool_save-preset" : "tool_save-preset-down",
                                 "Save Preset. This saves the current settings to a file located in the 'Style "
                                 "Browser' and allows you to apply the settings to future projects.");
    addAndMakeVisible(addPresetButton.get());
    addPresetButton->setBounds("parent.width - 103, -8, left + 44, top + 44");
    addPresetButton->addListener(this);

    removePresetButton =
        makeButton("removePresetButton", categories ? "tool_delete-preset-down" : "tool_delete-preset",
                   categories ? "tool_delete-preset" : "tool_delete-preset-down",
                   "Blue delete icons will appear on the preset thumbnails in the 'Style Browser'- use them to delete. "
                   "If you delete a default preset (one that came with the app), go to the File menu in Preferences "
                   "and choose 'Rebuild Default Presets'.");
    addAndMakeVisible(removePresetButton.get());
    removePresetButton->setBounds("parent.width - 55, -8, left + 44, top + 44");
    removePresetButton->addListener(this);

    randomizeEffectButton =
        makeButton("randomizeEffectButton", categories ? "tool_random-style-down" : "tool_random-style",
                   categories ? "tool_random-style" : "tool_random-style-down",
                   "Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    addAndMakeVisible(randomizeEffectButton.get());
    randomizeEffectButton->setBounds("parent.width - 150, -8, left + 44, top + 44");
    randomizeEffectButton->setAlwaysOnTop(true);
    randomizeEffectButton->addListener(this);
    // Also hidden when the category has just one effect.
    if (host.isLayerMode() || host.getCurrentCategoryEffects().size() == 1)
        randomizeEffectButton->setVisible(false);

    // setEnabled may have been called before these buttons existed, so the remembered state is
    // applied now.
    for (juce::Button* button : {addPresetButton.get(), removePresetButton.get(), randomizeEffectButton.get()})
        button->setEnabled(panelEnabled);
}

// Replaces the effect bar with one for the host's current effects. The new bar must be in place
// before buildPanel, which reads the selected segment from it to choose the thumbnail folder.
void PresetManager::rebuildEffectSegments()
{
    if (segmentContainer == nullptr)
        return;
    effectBar.reset();
    createEffectBar(getEffectNames());
    buildPanel();
}

// Selects the segment and shows that effect's presets, building the panel first if needed. For an
// index outside the category the folder stays as it was, but the strip is still rebuilt.
void PresetManager::showEffectPresets(int effectIndex)
{
    if (!isBuilt())
        buildPanel();
    effectBar->setSelectedSegment(effectIndex);
    const std::vector<Layer*> effects = PresetPanelHost::current().getCurrentCategoryEffects();
    if (juce::isPositiveAndBelow(effectIndex, int(effects.size())) && effects[size_t(effectIndex)] != nullptr)
        presetImageList->folderName = effects[size_t(effectIndex)]->getPresetFolderName();
    presetImageList->buildScroller();
}

// An unknown name changes no selection, though the panel gets built. If several effects share the
// name, each is shown in turn and the last one stays.
void PresetManager::selectEffectByName(const juce::String& displayName)
{
    if (!isBuilt())
        buildPanel();
    const juce::StringArray names = getEffectNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == displayName)
            showEffectPresets(i);
}

// Follows a category change but does not report one to the callback. The segments are made from
// the host's current effects, so the host must already have switched to this category.
void PresetManager::selectCategory(int categoryIndex)
{
    if (categoryBar == nullptr || callback == nullptr)
        return;
    categoryBar->setSelectedSegment(categoryIndex);
    setTitleText(callback->getCategoryNames()[categoryIndex]);
    rebuildEffectSegments();
    // Brings the middle of the tab to the middle of the view: a tab at 178, 89 wide, in a view of
    // 200 gives 178 + 44 - 100 = 122.
    if (SxImageButton* tab = categoryBar->getSegmentButton(categoryIndex))
        appSelectionScroller->scrollToAnimated(
            {tab->getX() + tab->getWidth() / 2 - appSelectionScroller->getViewWidth() / 2, 0}, false, true);
}

// Before the first build there is no list, and the picture is dropped, not kept for later. The
// forwarding methods below likewise do nothing, or answer false, without a list.
void PresetManager::setRenderedPreview(const juce::File& preset, const juce::Image& image)
{
    if (presetImageList != nullptr)
        presetImageList->setRenderedPreview(preset, image);
}

void PresetManager::clearPresets()
{
    if (presetImageList != nullptr)
        presetImageList->clearPresets();
}

void PresetManager::toggleBadges()
{
    if (presetImageList != nullptr)
        presetImageList->toggleBadges();
}

bool PresetManager::isShowingBadges() const
{
    return presetImageList != nullptr && presetImageList->isShowingBadges();
}

bool PresetManager::isSelectionFrameShown() const
{
    return presetImageList != nullptr && presetImageList->isSelectionFrameShown();
}

void PresetManager::hideSelectionFrame()
{
    if (presetImageList != nullptr)
        presetImageList->hideSelectionFrame();
}

bool PresetManager::isSliding() const
{
    return animator.isAnimating(const_cast<PresetManager*>(this));
}

// The state is remembered as well as applied, because controls made later read panelEnabled. The
// scroll arrows, the show and hide arrows and the thumbnail strip are not affected.
void PresetManager::setEnabled(bool enabled)
{
    panelEnabled = enabled;
    for (juce::Component* control :
         {static_cast<juce::Component*>(effectBar.get()), static_cast<juce::Component*>(addPresetButton.get()),
          static_cast<juce::Component*>(removePresetButton.get()),
          static_cast<juce::Component*>(randomizeEffectButton.get()),
          static_cast<juce::Component*>(changeAppButton.get()), static_cast<juce::Component*>(categoryBar.get())})
    {
        // juce::Component::setEnabled is not virtual, so a bar has to be called through its own
        // type for its own version to run. Controls not made yet are null, fail the cast and are
        // skipped by the second test.
        if (auto* bar = dynamic_cast<PresetSegmentController*>(control))
            bar->setEnabled(enabled);
        else if (control != nullptr)
            control->setEnabled(enabled);
    }
}

// Whether the content is narrower than its holder can change with the panel's width, so the choice
// between centring and filling is made again for both bars.
void PresetManager::resized()
{
    if (segmentContainer != nullptr && scrollerParent != nullptr)
        centreScroller(presetScroller.get(), segmentContainer.get(), scrollerParent.get());
    if (categoryBar != nullptr && appSelectionScrollerParent != nullptr)
        centreScroller(appSelectionScroller.get(), categoryBar.get(), appSelectionScrollerParent.get());
}

// openPanel makes the panel modal in touch mode, so a tap outside it closes it.
void PresetManager::releaseAttemptWhenModal()
{
    closePanel();
}

// Expects the closed panel, since the move is relative to where it is now. With a parent 600 high
// and a panel of 141, the top goes from 600 to 458, and timerCallback then settles it at 459. A
// call during a slide is ignored, as it would start from a halfway position.
void PresetManager::openPanel()
{
    if (isSliding())
        return;
    const juce::Rectangle<int> bounds = getBounds();
    // Kept from before the slide, because timerCallback restores the panel to this height.
    slideHeight = bounds.getHeight();
    animator.animateComponent(this, bounds.withY(bounds.getY() - bounds.getHeight() - 1), 1.0f, slideMilliseconds,
                              false, 0.5, 0.5, 1);
    startTimer(openedTimer, slideMilliseconds);
    if (upArrowButton != nullptr)
        if (juce::Component* main = WidgetHost::current().getMainComponent())
        {
            // Made transparent at once, so the arrow does not show over the opening panel; it
            // fades back in after closing.
            upArrowButton->setAlpha(0.0f);
            main->addAndMakeVisible(upArrowButton.get());
            upArrowButton->setBounds(upArrowBounds);
        }
    if (touchMode())
        WidgetHost::current().enterModalComponent(this, true);
}

// The reverse of openPanel: with the same sizes the top goes from 459 to 601 and is then settled
// at 600, just below the parent's visible area. In touch mode the modal state ends as the slide
// starts, not when it is over.
void PresetManager::closePanel()
{
    if (isSliding())
        return;
    const juce::Rectangle<int> bounds = getBounds();
    slideHeight = bounds.getHeight();
    animator.animateComponent(this, bounds.withY(bounds.getY() + bounds.getHeight() + 1), 1.0f, slideMilliseconds,
                              false, 0.5, 0.5, 0);
    startTimer(closedTimer, slideMilliseconds);
    if (touchMode())
        WidgetHost::current().exitModalComponent(this);
}

void PresetManager::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped. Each one here is meant to fire once, and a choice would
    // otherwise be reported again every 400 milliseconds.
    stopTimer(timerId);
    juce::PropertiesFile* settings = PresetPanelHost::current().getSettings();
    // The slide ends here whatever its last step was; its rounded steps may
    // have changed the height by a pixel.
    if (timerId == closedTimer || timerId == openedTimer)
        animator.cancelAnimation(this, false);
    const juce::String h = height(slideHeight);
    switch (timerId)
    {
    case closedTimer:
        // Setting the bounds as an expression, not as numbers, ties the panel to the parent's
        // lower edge, so it stays hidden there when the window is resized. The opened case ties it
        // in the same way.
        setBounds("0, parent.height, left + parent.width, top + " + h);
        if (upArrowButton != nullptr)
        {
            animator.fadeIn(upArrowButton.get(), 300);
            if (juce::Component* main = WidgetHost::current().getMainComponent())
            {
                main->addAndMakeVisible(upArrowButton.get());
                upArrowButton->setBounds(upArrowBounds);
            }
        }
        if (settings != nullptr)
            settings->setValue("PresetManagerOpened", juce::String());
        break;
    case openedTimer:
        setBounds("0, parent.height - " + h + ", left + parent.width, top + " + h);
        if (settings != nullptr)
            settings->setValue("PresetManagerOpened", true);
        break;
    case effectChosenTimer:
        // Checked again here, as the callback may have been taken away while the scroll was
        // running.
        if (callback != nullptr)
            callback->effectChosen(pendingEffectIndex);
        break;
    case categoryChosenTimer:
        if (callback != nullptr)
            callback->categoryChosen(pendingCategoryIndex, 0, true);
        break;
    default:
        break;
    }
}

void PresetManager::buttonClicked(juce::Button* button)
{
    const juce::String name = button->getName();
    if (name == "changeAppButton" && callback != nullptr)
    {
        juce::PopupMenu menu;
        if (juce::LookAndFeel* look = PresetPanelHost::current().getMainWindowLookAndFeel())
            menu.setLookAndFeel(look);
        const juce::StringArray names = callback->getCategoryNames();
        // Item IDs start at 1 because JUCE returns 0 for a dismissed menu. The category at index 2
        // has ID 3, and categoryMenuFinished takes the 1 off again.
        for (int i = 0; i < names.size(); ++i)
            menu.addItem(i + 1, names[i]);
        // The menu returns at once and answers later, by which time the panel may have been
        // deleted; the safe pointer is then null.
        juce::Component::SafePointer<PresetManager> self(this);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(button),
                           [self](int result)
                           {
                               if (self != nullptr)
                                   self->categoryMenuFinished(result);
                           });
    }
    else if (name == "presetArrowDownButton")
        closePanel();
    else if (name == "upArrowButton")
        openPanel();
    else if (name == "addPresetButton")
        PresetPanelHost::current().showSavePresetDialog();
    else if (name == "removePresetButton")
    {
        if (presetImageList != nullptr)
        {
            // Set first, so that the flag already holds when toggleBadges runs.
            presetImageList->deleteOnlyMode = true;
            presetImageList->toggleBadges();
        }
    }
    else if (name == "randomizeEffectButton")
    {
        if (callback != nullptr)
            callback->randomizeEffect();
    }
    else if (name == "leftArrowButton")
        presetScroller->scrollToAnimated({0, 0}, false, true);
    else if (name == "rightArrowButton")
        presetScroller->scrollToAnimated({segmentContainer->getWidth(), 0}, false, true);
}

void PresetManager::categoryMenuFinished(int result)
{
    // A dismissed menu chooses nothing.
    if (result > 0 && callback != nullptr)
        callback->categoryChosen(result - 1, 0, true);
}

void PresetManager::presetChosen(const juce::File& preset)
{
    if (callback != nullptr)
        callback->presetChosen(preset);
}

void PresetManager::presetListChanged(const juce::File& removed)
{
    if (callback != nullptr)
        callback->presetListChanged(removed);
}

// Centres the chosen segment before reporting it. If no scroll starts, the choice is reported at
// once; otherwise it waits 400 milliseconds for the scroll. Another choice from the same bar in
// that time replaces the index and restarts the timer, so just the last one is reported.
void PresetManager::segmentSelected(int index, PresetSegmentController* bar, juce::Button* button)
{
    if (callback == nullptr)
        return;
    SxScroller* scroller = bar == categoryBar.get() ? appSelectionScroller.get() : presetScroller.get();
    // Without categories categoryBar is null, and a null bar would compare equal to it; the second
    // test keeps that from counting as a category choice.
    const bool categories = bar == categoryBar.get() && bar != nullptr;
    bool scrolls = false;
    if (scroller != nullptr && button != nullptr)
        scrolls = scroller->scrollToAnimated(
            {button->getX() + button->getWidth() / 2 - scroller->getViewWidth() / 2, 0}, false, true);
    if (!scrolls)
    {
        if (categories)
            callback->categoryChosen(index, 0, true);
        else
            callback->effectChosen(index);
        return;
    }
    if (categories)
    {
        pendingCategoryIndex = index;
        startTimer(categoryChosenTimer, 400);
    }
    else
    {
        pendingEffectIndex = index;
        startTimer(effectChosenTimer, 400);
    }
}

// Keeps the arrows in step with the effect bar's position; the category scroller reports here too
// and is ignored. buildControls sizes the scroller before the container and arrows exist, so a
// report from that moment has to return early.
void PresetManager::scrollerVisibleAreaChanged(SxScroller* scroller, juce::Rectangle<int> visibleArea)
{
    if (scroller != presetScroller.get() || segmentContainer == nullptr)
        return;
    // For a bar 900 wide in a view of 500, position 0 shows just the right arrow, position 400
    // just the left one, and positions between show both.
    rightArrowButton->setVisible(visibleArea.getRight() < segmentContainer->getWidth());
    leftArrowButton->setVisible(visibleArea.getX() != 0);
}
