// Layer mode: the layer panel above the effect controls with the splitter bar
// between them, the panel's delegate, and the main component as the panel's host.

#include "app/GenericAppComponent.h"
#include "app/GenericAppComponentStretchableLayoutResizerBar.h"
#include "app/GenericAppDocument.h"
#include "app/PresetFiles.h"
#include "app/RenderPresetImagePreviewsThread.h"
#include "effects/layers/Layer.h"
#include "imaging/PresetFileHeader.h"
#include "panels/LayerPanelHost.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxMainTabController.h"
#include "widgets/core/SxTabSegmentController.h"
#include "widgets/core/SxToolTabController.h"
#include "widgets/core/WindowOwner.h"

namespace
{
// Takes the colour as 0xRRGGBB with alpha fixed at 255, so a top byte in the argument is ignored.
// Each cast keeps the low eight bits after its shift: 0x4d4d4d gives 77 for red, green and blue.
SxArgbColor opaqueColour(uint32_t rgb)
{
    return SxArgbColor(255, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// The layer panel's way to the main component.
class MainComponentLayerPanelHost final : public LayerPanelHost
{
public:
    // Each override asks for the main component again instead of keeping a pointer, because the
    // host object outlives any one component. Callers must expect null here when there is no main
    // component.
    SxImageRgbaBytes* getWorkingImage() override
    {
        GenericAppComponent* main = getMainComponent();
        return main != nullptr ? main->getWorkingImage() : nullptr;
    }
    void pushUndoState() override
    {
        if (GenericAppComponent* main = getMainComponent())
            main->pushUndoState();
    }
    void resetLayers() override
    {
        if (GenericAppComponent* main = getMainComponent())
            main->installLoadedImage(true);
    }
    // -1 means there is no main component to ask, so callers must not use it as a real limit.
    int getMaximumLayerCount() const override
    {
        GenericAppComponent* main = getMainComponent();
        return main != nullptr ? main->getMaximumLayerCount() : -1;
    }
    void suppressNextRenderOverlay() override
    {
        if (GenericAppComponent* main = getMainComponent())
            main->suppressNextRenderOverlay = true;
    }
    void focusImageView() override
    {
        // A component that is not showing cannot take the keyboard focus, and JUCE asserts on the
        // attempt, hence the isShowing() test.
        GenericAppComponent* main = getMainComponent();
        if (main != nullptr && main->imageView != nullptr && main->imageView->isShowing())
            main->imageView->grabKeyboardFocus();
    }
    // The callback still gets an answer when no main component exists: it counts as a refusal, so
    // a caller that waits for the reply is not left hanging. An empty callback is allowed.
    void confirm(const juce::String& title, const juce::String& text, std::function<void(bool)> answered) override
    {
        if (GenericAppComponent* main = getMainComponent())
            main->showConfirmation(title, text, std::move(answered));
        else if (answered)
            answered(false);
    }
};
} // namespace

void installMainComponentLayerPanelHost()
{
    // Built on the first call and kept until the program exits, so the installed pointer stays
    // valid. Calling again installs the same object.
    static MainComponentLayerPanelHost host;
    LayerPanelHost::install(&host);
}

// ---- the splitter bar ----------------------------------------------------------------------

GenericAppComponentStretchableLayoutResizerBar::GenericAppComponentStretchableLayoutResizerBar(
    juce::StretchableLayoutManager* layout, int itemIndex, bool vertical)
    : juce::StretchableLayoutResizerBar(layout, itemIndex, vertical),
      gradient(loadInterfaceImage("tab_breaker_bar_gradient")), dot(loadInterfaceImage("tab_breaker_bar_dot"))
{
}

void GenericAppComponentStretchableLayoutResizerBar::paint(juce::Graphics& g)
{
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    if (gradient.isValid())
        g.drawImage(gradient, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    // The dot is a 6 by 6 square centred across the bar, one pixel down. A bar 300 wide puts it at
    // x 147 to 153, and the bar's height of 8 leaves one pixel above and below.
    if (dot.isValid())
        g.drawImage(dot, juce::Rectangle<float>(float(getWidth() / 2 - 3), 1.0f, 6.0f, 6.0f),
                    juce::RectanglePlacement::stretchToFit);
}

// Replaces the JUCE default, which calls resized() on the bar's parent. Going to the owner instead
// means a drag runs layOutLayerSplit(true), which moves the panels and saves the new proportions.
void GenericAppComponentStretchableLayoutResizerBar::hasBeenMoved()
{
    if (owner != nullptr)
        owner->resized();
}

// ---- building the split -----------------------------------------------------------------------

void GenericAppComponent::buildLayerModePanels()
{
    // Resizing this component reaches componentMovedOrResized(), which lays out the split again.
    effectControlComponent->addComponentListener(this);

    layerPanel = new LayerController();
    layerPanel->delegate = this;
    layerPanel->layerManager = layerManager.get();
    layerPanel->setComponentID("layerContainer");
    effectControlComponent->addAndMakeVisible(layerPanel);
    // Starting bounds, given as left, top, right, bottom. In a parent 400 high the panel covers 0
    // to 196, the bar 196 to 204 and the container 204 to 400. They hold until layOutLayerSplit()
    // takes over.
    SxBounds::apply(*layerPanel, "0, 0, parent.width, parent.height/2 - 4");
    layerPanel->update();

    auto* container = new SxComponent(juce::String());
    container->setComponentID("effectControlComponent");
    effectControlComponent->addAndMakeVisible(container);
    SxBounds::apply(*container, "0, parent.height/2 + 4, left + parent.width, parent.height");
    effectContainer = container;

    auto* tabTitleBar = new SxColorComponent();
    tabTitleBar->setColor(opaqueColour(0x4d4d4d));
    tabTitleBar->setComponentID("effectTabSegmentTitleBar");
    container->addAndMakeVisible(tabTitleBar);
    SxBounds::apply(*tabTitleBar, "0,0,parent.width,30");

    effectTabStrip = new SxTabSegmentController();
    effectTabStrip->centred = false;
    container->addAndMakeVisible(effectTabStrip);
    // The left edge is 62, so "left + parent.width - 62" ends exactly at the parent's right edge:
    // a parent 400 wide gives 62 to 400.
    SxBounds::apply(*effectTabStrip, "62, 0, left + parent.width - 62, 30");

    effectTitleLabel = new SxLabel({}, {});
    effectTitleLabel->setFont(juce::Font(14.0f, juce::Font::plain));
    effectTitleLabel->setJustificationType(juce::Justification::centredLeft);
    effectTitleLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    effectTitleLabel->setText("ADJUST", juce::dontSendNotification);
    // The label reaches to x 300 and is added after the tab strip, which starts at 62, so it lies
    // over the tabs. It has to let mouse clicks through or those tabs could not be clicked.
    effectTitleLabel->setInterceptsMouseClicks(false, false);
    container->addAndMakeVisible(effectTitleLabel);
    SxBounds::apply(*effectTitleLabel, "2,3, 300, top + 23");

    auto* randomEffect = new SxImageButton("randomizeEffectButton");
    const juce::Colour clear = juce::Colours::transparentBlack;
    randomEffect->setImages(false, true, true, loadInterfaceImage("tool_random-style_light"), 1.0f, clear,
                            loadInterfaceImage("tool_random-style-hover_light"), 1.0f, clear,
                            loadInterfaceImage("tool_random-style-hover"), 1.0f, clear);
    randomEffect->setTooltip(
        "Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    // The button reaches down to y 37 while the tab controller, added later, starts at 35. Without
    // this the controller would cover the button's lower edge.
    randomEffect->setAlwaysOnTop(true);
    randomEffect->addListener(this);
    container->addAndMakeVisible(randomEffect);
    SxBounds::apply(*randomEffect, "parent.width - 50, -7, left + 44, top + 44");
    // The button is hidden when the current category holds a single effect. The emptiness test
    // must come first, as it guards the category lookup.
    if (!effectCategories.empty() && getCurrentCategory().effects.size() == 1)
        randomEffect->setVisible(false);
    randomizeEffectButton = randomEffect;

    mainTabController = new SxMainTabController();
    container->addAndMakeVisible(mainTabController);
    SxBounds::apply(*mainTabController, "0, 35, left + parent.width, parent.height");
    // The strip and the controller point at each other, so both must exist before they are linked.
    mainTabController->tabStrip = effectTabStrip;
    effectTabStrip->owner = mainTabController;

    // Index 1 is the bar's place among the three layout items and must match its position in the
    // array in layOutLayerSplit(). False makes it a horizontal bar that is dragged up and down.
    splitterBar = new GenericAppComponentStretchableLayoutResizerBar(&splitterLayout, 1, false);
    splitterBar->owner = this;
    effectControlComponent->addAndMakeVisible(splitterBar);
    SxBounds::apply(*splitterBar, "0, parent.height / 2 -4, parent.width, top + 8");

    // Negative sizes are fractions of the total height to the layout manager, so -0.25 asks for a
    // quarter. The defaults also apply when there is no settings object.
    const double layerSize =
        settings != nullptr ? double(float(double(settings->getDoubleValue("layerSplitterBarSize", -0.25)))) : -0.25;
    const double controlSize =
        settings != nullptr ? double(float(double(settings->getDoubleValue("controlSplitterBarSize", -0.75)))) : -0.75;
    // Arguments are minimum, maximum and preferred size. At a height of 400 the outer panels may
    // range from 100 to 320, while the bar is fixed at 8 pixels.
    splitterLayout.setItemLayout(0, -0.25, -0.8, layerSize);
    splitterLayout.setItemLayout(1, 8, 8, 8);
    splitterLayout.setItemLayout(2, -0.25, -0.8, controlSize);
}

// Returns early until layer mode is on and all the pieces are built, because resized() can arrive
// before that. Pass true to save the proportions as well.
void GenericAppComponent::layOutLayerSplit(bool storeProportions)
{
    if (!isLayerMode() || effectControlComponent == nullptr || effectContainer == nullptr || layerPanel == nullptr ||
        splitterBar == nullptr)
        return;
    // The layout manager owns these bounds from now on.
    layerPanel->setPositioner(nullptr);
    // A positioner left in place would reapply its relative bounds and undo the split.
    splitterBar->setPositioner(nullptr);
    effectContainer->setPositioner(nullptr);
    // The order must match the item indices set in buildLayerModePanels(): panel 0, bar 1,
    // container 2.
    juce::Component* pieces[] = {layerPanel, splitterBar, effectContainer};
    // True stacks the pieces vertically. The final false leaves each piece's x and width alone, so
    // only tops and heights are set here.
    splitterLayout.layOutComponents(pieces, 3, 0, 0, effectControlComponent->getWidth(),
                                    effectControlComponent->getHeight(), true, false);
    if (storeProportions && settings != nullptr)
    {
        // The relative size comes back as a negative fraction, for example -0.25 for 100 of 400
        // pixels, which is the form setItemLayout() takes when the value is read at the next
        // build.
        settings->setValue("layerSplitterBarSize", double(float(splitterLayout.getItemCurrentRelativeSize(0))));
        settings->setValue("controlSplitterBarSize", double(float(splitterLayout.getItemCurrentRelativeSize(2))));
    }
}

void GenericAppComponent::resized()
{
    juce::ImageComponent::resized();
    layOutLayerSplit(true);
}

void GenericAppComponent::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // Plain moves are ignored. The proportions are not saved on this path, unlike in resized().
    if (wasResized && component.getComponentID() == "effectControlComponent")
        layOutLayerSplit(false);
}

// ---- the panel's delegate -------------------------------------------------------------------------

std::unique_ptr<Layer> GenericAppComponent::createLayer(Layer& prototype)
{
    // The prototype only supplies the new instance. The layer gets plain pointers to the manager
    // and this component, while the caller receives ownership of the layer itself.
    std::unique_ptr<Layer> layer = prototype.createInstance();
    layer->randomize();
    layer->owner = layerManager.get();
    layer->callback = this;
    layer->sourceImageChanged(workingImage.get(), false);
    layer->setNeedsRender(true);
    return layer;
}

void GenericAppComponent::fillLayerStyleMenu(SxPopoverComboBox* menu)
{
    if (menu == nullptr || effectCategories.empty())
        return;
    // addLayerOfStyle() uses the menu index directly on this same list, so the items must be added
    // in this order with none left out.
    for (Layer* effect : effectCategories.front().effects)
        menu->addItem(effect->getDisplayName());
}

void GenericAppComponent::addLayerOfStyle(SxPopoverComboBox*, int itemIndex)
{
    if (effectCategories.empty() || layerPanel == nullptr)
        return;
    const std::vector<Layer*>& styles = effectCategories.front().effects;
    if (itemIndex < 0 || itemIndex >= int(styles.size()))
        return;
    std::unique_ptr<Layer> layer = createLayer(*styles[size_t(itemIndex)]);
    // The plain pointer has to be taken before the move, since the unique_ptr is null afterwards.
    Layer* added = layer.get();
    layerPanel->addLayerItem(std::move(layer), -1);
    // Inserted above the selection, so the layers above it paint again too.
    added->requestRender(nullptr);
    repaint();
}

void GenericAppComponent::dropLayerControlPanels()
{
    // The pages are detached before their layers delete them.
    if (mainTabController != nullptr)
        mainTabController->clearPages();
    // Starts at 1, so layer 0 is left out; showLayerStackChange() treats that layer apart as well.
    for (int i = 1; i < layerManager->getLayerCount(); ++i)
        layerManager->getLayer(i)->deleteEffectUI();
}

void GenericAppComponent::layerSelectionChanged(Layer* layer)
{
    // The old pages go first, so the new layer's pages do not pile up beside them. With a null
    // layer, clearing the panels and rebuilding the tool strip is all that happens.
    dropLayerControlPanels();
    if (layer == nullptr)
    {
        if (toolTabController != nullptr)
            toolTabController->rebuildToolStrip(true, true);
        return;
    }
    layer->layerActivated();
    if (effectTitleLabel != nullptr)
        effectTitleLabel->setText(isLayerMode() ? "ADJUST : " + layer->getDisplayName() : layer->getDisplayName(),
                                  juce::dontSendNotification);
    // Must run before getTabComponents() is read below, so that the pages it builds can be added.
    layer->buildControlPanel();
    if (mainTabController != nullptr)
    {
        // Null when the layer is not an SxTabLayer. Likewise, tab components that are not
        // SxMainTabComponent are skipped in the loop.
        mainTabController->currentLayer = dynamic_cast<SxTabLayer*>(layer);
        for (juce::Component* page : layer->getTabComponents())
            if (auto* tabPage = dynamic_cast<SxMainTabComponent*>(page))
                mainTabController->addPage(tabPage);
        mainTabController->layoutTabs();
        // Comes after all pages are added and laid out, so that the layer's selected tab has a
        // page to show.
        mainTabController->selectPage(layer->getSelectedTab(), false);
    }
    if (usesAlternateTopBar())
    {
        (void)renewToolOptions(*layer);
        if (toolTabController != nullptr)
            toolTabController->rebuildToolStrip(true, true);
    }
    else if (subToolInsideControlComponent != nullptr)
    {
        if (juce::Component* options = renewToolOptions(*layer))
        {
            subToolInsideControlComponent->addAndMakeVisible(options);
            const int width = options->getWidth();
            // Centres the options at their own width. For 120 in a parent 400 wide, left is 200 -
            // 60 = 140 and right is 260; an odd width of 121 halves to 60 and gives 140 to 261.
            SxBounds::apply(*options, "((parent.width / 2) - " + juce::String(width / 2) + "), 0, left + " +
                                          juce::String(width) + ", top+parent.height");
        }
    }
    if (!isLayerMode() && effectTitleLabel != nullptr)
        effectTitleLabel->setText(layer->getDisplayName(), juce::dontSendNotification);
    layer->controlPanelShown();
}

// ---- questions -----------------------------------------------------------------------------------------

void GenericAppComponent::showConfirmation(const juce::String& title, const juce::String& text,
                                           std::function<void(bool)> answered)
{
    auto* alert = new juce::AlertWindow(title, text, juce::MessageBoxIconType::QuestionIcon, this);
    alert->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    alert->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    alert->setDescription(text);
    tieToOwnerWindow(*alert);
    // This returns at once and the answer comes later, so the callback is captured by value. Only
    // result 1, the OK button or Return, counts as yes. The last argument makes JUCE delete the
    // window on dismissal, so nothing here keeps or frees it.
    alert->enterModalState(true,
                           juce::ModalCallbackFunction::create(
                               [answered](int result)
                               {
                                   if (answered)
                                       answered(result == 1);
                               }),
                           true);
}

// ---- presets in layer mode ------------------------------------------------------------------

void GenericAppComponent::showLayerStackChange()
{
    if (layerPanel != nullptr)
    {
        layerPanel->update();
        layerPanel->scrollToSelected();
    }
    // Pages were dropped before the stack changed, so they are built again here for the selected
    // layer. Nothing is rebuilt for no selection or for layer 0.
    Layer* selected = layerManager->getSelectedLayer();
    if (selected != nullptr && selected != layerManager->getLayer(0))
        layerSelectionChanged(selected);
}

void GenericAppComponent::applyLayerModePreset(const juce::File& file)
{
    // The tool and the control pages are let go before the stack changes, so that no page still
    // refers to a layer that loading may replace.
    activateTool(nullptr, false);
    dropLayerControlPanels();

    bool applied = false, tooMany = false, tooLarge = false;
    if (RenderPresetImagePreviewsThread::isLayerPresetPath(file))
    {
        // Layer presets are only ever written in the binary form.
        SxPropertySet set;
        // A file in another form is not read, so the set stays empty and the case ends in the
        // failure report at the bottom.
        if (readPresetFileHeader(file).isBinary())
            tooLarge = readPresetFile(file, set) == PresetReading::tooLarge;
        if (set.getAllProperties().size() > 0)
        {
            applied = layerManager->appendLayersFromPropertySet(set, this);
            // A false result from appending is taken as exceeding the layer limit. An empty set
            // never gets here, which keeps the two failures apart.
            tooMany = !applied;
        }
        showLayerStackChange();
        if (applied)
        {
            // Pushed after the layers were added, so the recorded state includes the preset.
            pushUndoState();
            requestFullRender();
        }
        else if (tooMany)
        {
            // The overlay is hidden here because the closing check skips the tooMany case, which
            // has its own message.
            hideActivityOverlay();
            new SxAlertComponent("ExceededLayers", "Too Many Layers",
                                 "Cannot add this as it will exceed the maximum number of layers.", this);
        }
    }
    else
    {
        SxPropertySet set;
        // Unlike the layer preset branch, this one reads the file without first checking for the
        // binary form.
        tooLarge = readPresetFile(file, set) == PresetReading::tooLarge;
        if (set.getAllProperties().size() > 0)
        {
            layerManager->loadFromPropertySet(set, this, LayerSettingsOptions());
            showLayerStackChange();
            pushUndoState();
            requestFullRender();
            applied = true;
        }
    }
    // Runs on every outcome, since the number of layers may have changed.
    if (layerPanel != nullptr)
        layerPanel->updateAddButtons();

    // A preset with nothing to apply must not leave "Loading Preset" up.
    if (!applied && !tooMany && activityOverlay != nullptr && activityOverlay->getMessage() == "Loading Preset")
    {
        hideActivityOverlay();
        reportPresetFailure(file, tooLarge);
    }
}
