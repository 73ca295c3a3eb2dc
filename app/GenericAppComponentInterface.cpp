// The main interface: the build of the window's content, the top-bar and arrow
// actions, the keys, tooltips, enabling the controls and the active canvas tool.

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/HeldModifierKeys.h"
#include "app/MainComponentPresetHost.h"
#include "app/SxMainLookAndFeel.h"
#include "effects/layers/Layer.h"
#include "effects/layers/SxTool.h"
#include "panels/PresetManagerCategory.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxMainMenuButton.h"
#include "widgets/core/SxMainTabController.h"
#include "widgets/core/SxTabSegmentController.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/SxToolTabController.h"

namespace
{
const char* const panelArrowBounds = "parent.width - 256 - 33, 33, left + 41, top + 30";
const char* const showArrowBounds = "parent.width - 35, 33, left + 41, top + 30";

SxArgbColor opaque(uint32_t rgb)
{
    return SxArgbColor(255, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// An arrow of the effect panel: one picture for every state, at half its size.
SxImageButton* makeArrowButton(const juce::String& name, const char* imageName, const juce::String& tooltip)
{
    auto* button = new SxImageButton(name);
    const juce::Image image = loadInterfaceImage(imageName);
    button->setImages(true, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
    button->setTooltip(tooltip);
    return button;
}
} // namespace

void GenericAppComponent::buildInterface()
{
    // 1. Size, settings, tooltips.
    setSize(1024, 768);
    if (settings != nullptr)
        settings->setValue("freshProject", true);
    if (settings == nullptr || settings->getBoolValue("showToolTips", true))
        showToolTipsIfEnabled();
    else
        hideToolTips();

    // 2-3. Top bar and its shadow.
    topBar = new SxColorComponent();
    topBar->setColor(opaque(0x414141));
    topBar->setComponentID("topBar");
    addAndMakeVisible(topBar);
    SxBounds::apply(*topBar, "0, 0, left+parent.width, top+33");

    topBarShadow = new juce::ImageComponent();
    topBarShadow->setImage(loadInterfaceImage("bar_top-shadow"), juce::RectanglePlacement::stretchToFit);
    topBarShadow->setComponentID("topBarShadow");
    addAndMakeVisible(topBarShadow);
    SxBounds::apply(*topBarShadow, "0, " + juce::String(topBar->getHeight()) + ", topBar.width, top+8");
    topBarShadow->toBehind(topBar);
    topBarShadow->setEnabled(false);

    // 4. Top-bar buttons.
    const bool standaloneOrTouch = isHostKind(0) || isHostKind(7);
    const juce::String middle = "(parent.width - 256 - 130)/2";
    struct ButtonEntry
    {
        juce::Button** member;
        const char* name;
        const char* icon;
        juce::String bounds;
        const char* tooltip;
        bool shown;
        bool listenedByView;
    };
    const ButtonEntry entries[] = {
        {&getPhotoButton, "getPhotoButton", "tool_get-photo", "16, 1, left + 50, top + 30",
         "Load a photo from your hard drive. ", standaloneOrTouch, false},
        {&savePhotoButton, "savePhotoButton", "tool_save", "82, 1, left + 50, top + 30",
         "Save your image to your hard drive.", !isHostKind(1), false},
        {&cropButton, "cropButton", "tool_crop", middle + " - 188 + 135, 1, left + 50, top + 30",
         "Cut off unwanted areas around the image.", standaloneOrTouch && hasCropButton(), false},
        {&undoButton, "undoButton", "tool_undo", middle + " - 146 + 135 + 20, 1, left + 50, top + 30",
         "Undo the last edit", true, false},
        {&zoomInButton, "zoomInButton", "tool_zoom-in", middle + " - 104 + 135 + 40, 1, left + 50, top + 30",
         "Zoom in to examine small details.", true, true},
        {&zoomOutButton, "zoomOutButton", "tool_zoom-out", middle + " - 20 + 135 + 80, 1, left + 50, top + 30",
         "Zoom Out to view a larger proportion of your image.", true, true},
        {&redoButton, "redoButton", "tool_redo", middle + " + 22 + 135 + 100, 1, left + 50, top + 30",
         "Redo the last edit that was undone.", true, false},
        {&originalButton, "originalButton", "tool_original", middle + " + 64 + 135 + 120, 1, left + 50, top + 30",
         "Hold down to view the original image for a quick comparison.", hasOriginalButton(), false},
        {&infoButton, "infoButton", "tool_info", "parent.width - 180, 1, left + 50, top + 30",
         "Opens the Info Page for this product. Internet connection required to view Info Page using web browser.",
         true, false},
        {&productsButton, "productsButton", "tool_products", "parent.width - 126, 1, left + 50, top + 30",
         "Takes you to our website.", true, false},
        {&randomizeButton, "randomizeButton", "tool_randomize", "parent.width - 68, 1, left + 50, top + 30",
         "Randomizes the Styles. This feature creates thousands of variations by switching 'Styles' and adjusting "
         "their settings.",
         true, false},
    };
    for (const ButtonEntry& entry : entries)
    {
        auto* button = new SxMainMenuButton(entry.name, loadInterfaceImage(entry.icon), entry.tooltip);
        button->setTooltip(entry.tooltip);
        if (entry.listenedByView && imageView != nullptr)
            button->addListener(imageView);
        else
            button->addListener(this);
        SxBounds::apply(*button, entry.bounds);
        *entry.member = button;
        if (entry.shown)
            addAndMakeVisible(button);
        else
            unshownControls.emplace_back(button);
    }
    cropButton->setEnabled(false);
    if (auto* original = dynamic_cast<SxMainMenuButton*>(originalButton))
        original->reportsMouse = true;

    // 5. A plug-in host applies the painting back instead of saving it.
    if (isHostKind(1))
    {
        const juce::String host = getHostDisplayName();
        const juce::String tooltip = host.isEmpty() ? juce::String() : "Apply your image back to " + host + ".";
        const int radius = host == "Host" ? 0 : 1;
        auto* apply = new SxRoundRectangleButton("savePhotoButton", "Apply to Photo", {}, radius, opaque(0x4fc3d4),
                                                 opaque(0x818181), opaque(0x272727), opaque(0x313131));
        apply->setTooltip(tooltip);
        apply->addListener(this);
        addAndMakeVisible(apply);
        apply->setBounds("15, 5, left + 130, top + 24");
        savePhotoButton = apply;
    }

    // 6. The alternate top bar puts the middle group in one centred row.
    if (usesAlternateTopBar())
    {
        const std::pair<juce::Button*, int> row[] = {{cropButton, 320}, {zoomInButton, 260}, {undoButton, 200},
                                                     {redoButton, 140}, {zoomOutButton, 80}, {originalButton, 20}};
        for (const auto& [button, shift] : row)
            SxBounds::apply(*button,
                            "(parent.width / 2 - 25) - " + juce::String(shift) + " + 70, 1, left + 50, top + 30");
    }

    // 7. The preset panel, parked below the visible area; it slides itself in.
    presetPanel = usesPresetCategories() ? new PresetManagerCategory() : new PresetManager();
    addAndMakeVisible(presetPanel);
    presetPanel->callback = &mainComponentPresetCallback();
    const bool tallPresetPanel = effectCategories.size() > 1 && !isHostKind(2) && !isHostKind(9) && !isHostKind(10);
    SxBounds::apply(*presetPanel, tallPresetPanel ? "0, parent.height, left + parent.width, top + 170"
                                                  : "0, parent.height, left + parent.width, top + 140");
    presetPanel->setComponentID("presetControlComponent");
    presetPanel->buildPanel();
    if (effectCategories.size() > 1)
    {
        presetPanel->setTitleText(getCurrentCategory().name);
        presetPanel->selectCategory(currentCategoryIndex);
    }

    // 8-9. The effect control panel, parked right of the visible area.
    effectControlComponent = new SxColorComponent();
    effectControlComponent->setColor(opaque(0x343434));
    addAndMakeVisible(effectControlComponent);
    SxBounds::apply(*effectControlComponent, "parent.width, topBar.height, left + 256, presetControlComponent.top");
    effectControlComponent->setComponentID("effectControlComponent");
    effectTitleBar = new SxColorComponent();
    effectTitleBar->setColor(opaque(0x4d4d4d));
    effectControlComponent->addAndMakeVisible(effectTitleBar);
    SxBounds::apply(*effectTitleBar, "0,0,parent.width, 30");

    if (isLayerMode())
        buildLayerModePanels();
    else
    {
        effectTitleLabel = new SxLabel({}, {});
        effectTitleLabel->setFont(juce::Font(13.0f, juce::Font::plain));
        effectTitleLabel->setJustificationType(juce::Justification::centred);
        effectTitleLabel->setColour(juce::Label::textColourId, juce::Colours::white);
        effectTitleBar->addAndMakeVisible(effectTitleLabel);
        SxBounds::apply(*effectTitleLabel, "0,5, parent.width, top + 23");
        effectTabStrip = new SxTabSegmentController();
        effectTabStrip->centred = false;
        effectTitleBar->addAndMakeVisible(effectTabStrip);
        SxBounds::apply(*effectTabStrip, "40, 0, parent.width, parent.height");
        mainTabController = new SxMainTabController();
        effectControlComponent->addAndMakeVisible(mainTabController);
        SxBounds::apply(*mainTabController, "0, 30, left + parent.width, parent.height");
        mainTabController->tabStrip = effectTabStrip;
        effectTabStrip->owner = mainTabController;
        effectControlComponent->setComponentID("effectControlComponent");
    }
    if (isLayerMode() && randomizeButton != nullptr)
        randomizeButton->setVisible(false);

    // 11. The arrows that slide the effect panel out and back.
    arrowRightButton = makeArrowButton("arrowRightButton", "ui_arrow-right", "Click to hide the Adjust Tab.");
    arrowRightButton->setAlpha(0.0f);
    addAndMakeVisible(arrowRightButton);
    arrowRightButton->addListener(this);
    SxBounds::apply(*arrowRightButton, panelArrowBounds);
    leftArrowButton = makeArrowButton("leftArrowButton", "ui_arrow-left", "Click to show the Adjust Tab.");
    leftArrowButton->setAlpha(1.0f);
    leftArrowButton->setEnabled(true);
    addAndMakeVisible(leftArrowButton);
    leftArrowButton->addListener(this);
    SxBounds::apply(*leftArrowButton, showArrowBounds);
    presetPanel->toFront(false);

    // 12. The tool bar, hidden behind the top bar until an effect has options.
    const juce::String topBarHeight(topBar->getHeight());
    subToolBarComp = new SxColorComponent();
    subToolBarComp->setColor(opaque(0x4d4d4d));
    subToolBarComp->setComponentID("subToolBarComp");
    addAndMakeVisible(subToolBarComp);
    SxBounds::apply(*subToolBarComp, "0, " + topBarHeight + ", effectControlComponent.left, top+30");
    subToolBarComp->toBehind(topBar);
    SxBounds::apply(*subToolBarComp, "0, 0, effectControlComponent.left, top+30");
    subToolInsideControlComponent = new juce::Component("subToolInsideControlComponent");
    addAndMakeVisible(subToolInsideControlComponent);
    SxBounds::apply(*subToolInsideControlComponent,
                    "0, 1+" + topBarHeight + ", left + effectControlComponent.left - left, top+29");
    subToolInsideControlComponent->toBehind(topBar);

    // 13. The alternate top bar shows its tool strip in the tool bar.
    if (usesAlternateTopBar())
    {
        SxBounds::apply(*subToolBarComp, "0, " + topBarHeight + ", effectControlComponent.left, top+30");
        subToolBarComp->setVisible(true);
        subToolInsideControlComponent->setVisible(true);
        SxBounds::apply(*subToolInsideControlComponent,
                        "50, " + topBarHeight + ", left + effectControlComponent.left - left, top+30");
        toolTabController = new SxToolTabController(this);
        subToolInsideControlComponent->addAndMakeVisible(toolTabController);
        SxBounds::apply(*toolTabController, "4, 0, left + parent.width, top + parent.height");
    }

    // 14. The image view fills the rest, one pixel under both panels.
    if (imageView != nullptr)
        SxBounds::apply(*imageView, "0, subToolBarComp.height + subToolBarComp.top, left + effectControlComponent.left "
                                    "- left + 1, top + presetControlComponent.top - top + 1");
    topBarShadow->toFront(false);

    // 15. The notification component: it shows its content in a call-out box.
    notificationComponent = new SxAdvertisementClass();
    addAndMakeVisible(notificationComponent);
    notificationComponent->callback = this;
    SxBounds::apply(*notificationComponent, "0, 0, 0, 0");

    // 16. The pan tool (canvas tools).
    addPanTool();

    // 17. Pan tool active, controls off until a photo arrives, focus on the view.
    activateTool(getPanTool(), false);
    disableControls();
    if (isShowing())
    {
        grabKeyboardFocus();
        if (imageView != nullptr)
            imageView->grabKeyboardFocus();
    }
    startTimer(9000, 600);
}

juce::String GenericAppComponent::getHostDisplayName() const
{
    if (isHostKind(2) || isHostKind(9) || isHostKind(10))
        return "Host";
    if (isHostKind(4))
        return "Lightroom";
    if (isHostKind(3))
        return "Aperture";
    if (isHostKind(8))
        return "Photos";
    return {};
}

// ---- dispatch ---------------------------------------------------------------------

void GenericAppComponent::buttonClicked(juce::Button* button)
{
    controlChanged(button);
}

void GenericAppComponent::controlChanged(juce::Component* source)
{
    if (source == nullptr)
        return;
    if (handleCropControl(source))
        return;

    const juce::String name = source->getName();
    if (name == "randomizeEffectButton")
        clickPresetPanelButton(name);
    else if (name == "getPhotoButton")
        getPhoto();
    else if (name == "arrowRightButton")
        hideEffectPanel();
    else if (name == "leftArrowButton")
        showEffectPanel();
    else if (name == "cancelPreferenceButton" || name == "savePreferenceDoneButton")
        closePreferencesPanel();
    else if (name == "savePhotoButton")
        savePhoto();
    else if (name == "originalButton")
    {
        // The view shows the photo exactly while the button is held.
        if (fullSizeImage && (fullSizeImage->width != 0 || fullSizeImage->height != 0))
        {
            // It reports its press, its release and leaving while held.
            auto* button = dynamic_cast<juce::Button*>(source);
            showOriginalImage(button != nullptr && button->isDown());
        }
    }
    else if (name == "randomizeButton")
        randomizeStyle();
    else if (name == "undoButton")
        undo();
    else if (name == "redoButton")
        redo();
    else if (name == "infoButton")
    {
        if (hasProductTips())
            showProductTips();
        else
            openInfoPage();
    }
    else if (name == "productsButton")
        openProductsPage();

    if (isHostKind(1))
    {
        if (name == "pluginQuitAlertApplyButton")
            savePhoto();
        else if (name == "pluginQuitAlertQuitButton")
            juce::JUCEApplicationBase::quit();
        else if (name == "pluginQuitAlert")
            // Cancelled: the run goes on, and call-out boxes close again as usual.
            quitRequested = false;
    }
}

void GenericAppComponent::showOriginalImage(bool show)
{
    if (imageView == nullptr)
        return;
    if (show)
    {
        imageView->setImage(workingImage.get());
        showingOriginal = true;
        return;
    }
    displayedResult = layerManager->renderLayers(nullptr, false, false);
    imageView->setImage(displayedResult.get());
    showingOriginal = false;
}

void GenericAppComponent::openInfoPage()
{
    const juce::String address = getInfoPageUrl();
    if (address.isNotEmpty())
        openWebPage(address);
}

void GenericAppComponent::showPendingNotification()
{
    if (notificationComponent != nullptr)
        notificationComponent->showNextNotification();
}

void GenericAppComponent::quitApplication()
{
    if (juce::JUCEApplicationBase* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// ---- panels -----------------------------------------------------------------------

void GenericAppComponent::hideEffectPanel()
{
    if (effectControlComponent == nullptr || linkedAnimator.isAnimating(effectControlComponent))
        return;
    effectControlComponent->setPositioner(nullptr);
    const juce::Rectangle<int> bounds = effectControlComponent->getBounds();
    linkedAnimator.animateLinkedComponents(effectControlComponent, bounds.translated(bounds.getWidth(), 0), 1.0f, 150,
                                           false, 0.5, 0.5, 0, presetPanel);
    animator.fadeOut(arrowRightButton, 150);
    SxBounds::apply(*arrowRightButton, panelArrowBounds);
    startTimer(100, 150);
    arrowRightButton->setEnabled(false);
    if (settings != nullptr)
        settings->setValue("effectControlComponentOpened", juce::var());
}

void GenericAppComponent::showEffectPanel()
{
    if (effectControlComponent == nullptr || linkedAnimator.isAnimating(effectControlComponent))
        return;
    effectControlComponent->setPositioner(nullptr);
    const juce::Rectangle<int> bounds = effectControlComponent->getBounds();
    linkedAnimator.animateLinkedComponents(effectControlComponent, bounds.translated(-bounds.getWidth(), 0), 1.0f, 150,
                                           false, 0.5, 0.5, 1, presetPanel);
    animator.fadeIn(arrowRightButton, 150);
    if (settings != nullptr)
        settings->setValue("effectControlComponentOpened", true);
    SxBounds::apply(*arrowRightButton, panelArrowBounds);
    startTimer(101, 150);
    arrowRightButton->setEnabled(true);
    leftArrowButton->setAlpha(0.0f);
    leftArrowButton->setEnabled(false);
    SxBounds::apply(*leftArrowButton, showArrowBounds);
}

void GenericAppComponent::closePreferencesPanel()
{
    if (preferencesPanel == nullptr || animator.isAnimating(preferencesPanel))
        return;
    preferencesPanel->setPositioner(nullptr);
    const juce::Rectangle<int> bounds = preferencesPanel->getBounds();
    animator.animateComponent(preferencesPanel, bounds.withY(bounds.getY() - bounds.getHeight() - 47), 1.0f, 300, false,
                              0.5, 0.5, 9);
    startTimer(601, 300);
}

bool GenericAppComponent::isPresetPanelHidden() const
{
    return presetPanel == nullptr || presetPanel->getY() >= getHeight();
}

bool GenericAppComponent::isEffectPanelHidden() const
{
    return effectControlComponent == nullptr || effectControlComponent->getX() >= getWidth();
}

void GenericAppComponent::togglePanels()
{
    if (isPresetPanelHidden() && isEffectPanelHidden())
    {
        clickPresetPanelButton("upArrowButton");
        if (leftArrowButton != nullptr)
            buttonClicked(leftArrowButton);
        return;
    }
    if (!isPresetPanelHidden())
        clickPresetPanelButton("presetArrowDownButton");
    if (!isEffectPanelHidden() && arrowRightButton != nullptr)
        buttonClicked(arrowRightButton);
}

void GenericAppComponent::clickPresetPanelButton(const juce::String& name)
{
    if (presetPanel == nullptr)
        return;
    // The panel goes by the button's name alone; the button lives only for the click.
    SxImageButton button(name);
    presetPanel->buttonClicked(&button);
}

// ---- enabling the controls ----------------------------------------------------------

void GenericAppComponent::enableControls()
{
    if (!workingImage || controlsLocked)
        return;
    controlsEnabled = true;
    for (juce::Component* control :
         {static_cast<juce::Component*>(getPhotoButton), static_cast<juce::Component*>(savePhotoButton),
          static_cast<juce::Component*>(zoomInButton), static_cast<juce::Component*>(undoButton),
          static_cast<juce::Component*>(cropButton), static_cast<juce::Component*>(zoomOutButton),
          static_cast<juce::Component*>(redoButton), static_cast<juce::Component*>(originalButton),
          static_cast<juce::Component*>(randomizeButton), static_cast<juce::Component*>(randomizeEffectButton),
          static_cast<juce::Component*>(presetPanel), static_cast<juce::Component*>(toolTabController)})
        if (control != nullptr)
            control->setEnabled(true);
    menuItemsChanged();
}

void GenericAppComponent::disableControls()
{
    controlsEnabled = false;
    // The get-photo button stays usable.
    for (juce::Component* control :
         {static_cast<juce::Component*>(savePhotoButton), static_cast<juce::Component*>(zoomInButton),
          static_cast<juce::Component*>(undoButton), static_cast<juce::Component*>(cropButton),
          static_cast<juce::Component*>(zoomOutButton), static_cast<juce::Component*>(redoButton),
          static_cast<juce::Component*>(originalButton), static_cast<juce::Component*>(randomizeButton),
          static_cast<juce::Component*>(randomizeEffectButton), static_cast<juce::Component*>(presetPanel),
          static_cast<juce::Component*>(toolTabController)})
        if (control != nullptr)
            control->setEnabled(false);
    menuItemsChanged();
}

// ---- tooltips -----------------------------------------------------------------------

void GenericAppComponent::hideToolTips()
{
    tooltipWindow.reset();
}

void GenericAppComponent::showToolTipsIfEnabled()
{
    if ((settings != nullptr && !settings->getBoolValue("showToolTips", true)) || tooltipWindow != nullptr)
        return;
    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    tooltipWindow->setMillisecondsBeforeTipAppears(800);
    tooltipWindow->setLookAndFeel(mainLookAndFeel.get());
}

// ---- the active canvas tool ----------------------------------------------------------

bool GenericAppComponent::activateTool(SxTool* tool, bool flag)
{
    (void)flag;
    if (tool == activeTool)
        return false;
    Layer* permission = isLayerMode() ? layerManager->getSelectedLayer() : layerManager->getEffectLayer();
    if (permission != nullptr && !permission->canActivateTool())
        return false;
    if (activeTool != nullptr)
        activeTool->setSelected(false);
    if (imageView != nullptr)
        imageView->setCurrentTool(nullptr);
    activeTool = tool;
    if (tool != nullptr)
    {
        if (imageView != nullptr)
        {
            tool->setView(imageView);
            imageView->setCurrentTool(tool);
        }
        tool->setSelected(true);
    }
    else if (imageView != nullptr)
        imageView->setMouseCursor(juce::MouseCursor::NormalCursor);
    if (imageView != nullptr)
        imageView->repaint();
    return true;
}

bool GenericAppComponent::hasSingleSelectedLayer()
{
    return layerManager != nullptr && layerManager->getSelectedLayers().size() == 1;
}

std::vector<SxTool*> GenericAppComponent::getSelectedLayerTools()
{
    if (!hasSingleSelectedLayer())
        return {};
    return layerManager->getSelectedLayers().front()->getTools();
}

SxTool* GenericAppComponent::getSelectedLayerActiveTool()
{
    if (!hasSingleSelectedLayer())
        return nullptr;
    return layerManager->getSelectedLayers().front()->getActiveTool();
}

juce::Component* GenericAppComponent::getToolButton(SxTool* tool)
{
    return dynamic_cast<juce::Component*>(tool);
}

bool GenericAppComponent::isToolSelected(SxTool* tool)
{
    return tool != nullptr && tool->isSelected();
}

juce::Component* GenericAppComponent::getToolOptions(SxTool* tool)
{
    return tool != nullptr ? tool->getToolUIComponent() : nullptr;
}

void GenericAppComponent::setToolCallback(SxTool* tool, SxToolCallback* callback)
{
    if (tool != nullptr)
        tool->toolStripListener = callback;
}

// ---- keys ---------------------------------------------------------------------------

bool GenericAppComponent::keyPressed(const juce::KeyPress& key)
{
    if (imageView == nullptr || imageView->getImage() == nullptr ||
        juce::Component::getNumCurrentlyModalComponents() > 0)
        return false;
    // The space bar's work happens in keyStateChanged.
    if (key.getKeyCode() == juce::KeyPress::spaceKey && !key.getModifiers().isAnyModifierKeyDown())
        return true;
    Layer* layer = isLayerMode() ? layerManager->getSelectedLayer() : layerManager->getEffectLayer();
    if (layer == nullptr)
        return false;
    if (layer->keyPressed(key))
        return true;
    if (activeTool != nullptr && activeTool->isSelected() && !isFullResolutionRenderRunning())
        return activeTool->toolKeyPressed(key);
    return false;
}

void GenericAppComponent::replayKey(const juce::KeyPress& key, bool repeat)
{
    // A press of its own: a Tab toggles the panels once more; a held Tab's
    // repeats, kept while the window worked, toggle nothing, as at rest.
    tabPressToggled = repeat;
    // A key kept after a dialog's answer while the X server had not yet
    // handed the keys back: they are here by now, or are taken again.
    if (!hasKeyboardFocus(true) && juce::Component::getNumCurrentlyModalComponents() == 0)
        grabKeyboardFocus();
    // The painter went to another application while the window worked, and
    // the window may not take the keys from it: the framework then knows no
    // component with the keys, hands the key to the window frame, which drops
    // it, and finds no target for its command (a Ctrl+S kept through a render
    // opened no save dialog). The key was typed here and acts here, as at
    // rest; what it opens opens without the keys, until the painter is back.
    if (!hasKeyboardFocus(true) && juce::Component::getNumCurrentlyModalComponents() == 0)
    {
        if (const juce::CommandID id = commandManager->getKeyMappings()->findCommandForKeyPress(key); id != 0)
        {
            InvocationInfo info(id);
            info.invocationMethod = InvocationInfo::fromKeyPress;
            info.keyPress = key;
            info.isKeyDown = true;
            info.originatingComponent = this;
            if (invoke(info, false))
                return;
        }
        keyPressed(key);
        return;
    }
    if (juce::ComponentPeer* peer = getPeer())
        peer->handleKeyPress(key);
}

void GenericAppComponent::focusGained(FocusChangeType)
{
    noteTabHeldAsTheKeysArrive(HeldModifierKeys::heldAsTheKeysArrive(juce::KeyPress::tabKey));
}

void GenericAppComponent::focusOfChildComponentChanged(FocusChangeType)
{
    if (hasKeyboardFocus(true))
        noteTabHeldAsTheKeysArrive(HeldModifierKeys::heldAsTheKeysArrive(juce::KeyPress::tabKey));
}

void GenericAppComponent::noteTabHeldAsTheKeysArrive(std::optional<bool> held)
{
    // A Tab held as the window gets the keys went down while another window
    // had them (Alt+Tab back with Tab still down): its repeats and its
    // release here are not a press of the window's and toggle nothing.
    if (!held.has_value() || *held == tabKeyDown)
        return;
    tabKeyDown = *held;
    tabPressToggled = *held;
}

bool GenericAppComponent::keyStateChanged(bool isKeyDown)
{
    return handleKeyState(isKeyDown, juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::tabKey));
}

bool GenericAppComponent::handleKeyState(bool isKeyDown, bool tabDown)
{
    // One press of Tab toggles once: key repeats, other keys going down while
    // it is held and the "Hide Panels" command of the same press do not.
    const bool tabWentDown = tabDown && !tabKeyDown;
    if (tabWentDown || !tabDown)
        tabPressToggled = false;
    // A Tab first found held as a key goes up was pressed while another
    // window had the keys: the window manager's Alt+Tab that brought them
    // back (the framework learns the held keys as the window gets the keys,
    // and Tab's release then reaches the window). That press is not the
    // window's; only its own press, a key going down, toggles.
    if (tabWentDown && !isKeyDown)
        tabPressToggled = true;
    tabKeyDown = tabDown;
    tabPressRepeats = tabDown && !tabWentDown;
    // Keys kept while the window works act on it only once it is at rest.
    if (juce::Component::getNumCurrentlyModalComponents() > 0 || keysTypedAhead.isHolding())
        return false;
    if (tabDown)
    {
        if (!controlsEnabled)
            return false;
        if (!tabPressToggled)
        {
            togglePanels();
            tabPressToggled = true;
        }
    }
    if (imageView == nullptr || imageView->getImage() == nullptr || !(controlsEnabled || exclusivePanel != nullptr))
        return true;
    if (handleTemporaryPan(isKeyDown))
        return true;
    Layer* layer = isLayerMode() ? layerManager->getSelectedLayer() : layerManager->getEffectLayer();
    if (layer == nullptr)
        return false;
    if (layer->keyStateChanged(isKeyDown))
        return true;
    if (activeTool != nullptr && activeTool->isSelected() && !isFullResolutionRenderRunning())
        (void)activeTool->toolKeyStateChanged(isKeyDown);
    return true;
}
