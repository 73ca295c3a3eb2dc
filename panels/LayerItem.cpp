/*
 * Builds the rows of the layer panel and carries clicks, name edits and control changes from them
 * to the layer model and the panel. A row shows one layer, which it points to but doesn't create,
 * and holds one sub-row per sub-layer. The panel pointer has to be set before buildRow, which
 * hands it down to the sub-rows. Changes go to the layer first, and refreshFromModel then redraws
 * from it. Sub-rows are kept in the order of the layer's sub-layers, bottom first, so index 0 is
 * drawn lowest.
 */
#include "panels/LayerItem.h"

#include "effects/layers/Layer.h"
#include "effects/layers/LayerItemFactory.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/SubLayer.h"
#include "panels/LayerController.h"
#include "panels/LayerPanelHost.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/controls/SxSliderLookAndFeel.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"

#include <algorithm>

namespace
{
// Shared by the name editor and the opacity slider's text box, so selected text looks the same in
// both.
const juce::Colour highlight(142, 210, 219);

// Expects 0 to 255; the cast wraps larger levels, so 256 would give black.
juce::Colour grey(int level)
{
    return juce::Colour(uint8_t(level), uint8_t(level), uint8_t(level));
}

// May be null for a layer that has no manager yet, so callers test the result.
LayerManager* managerOf(const Layer& layer)
{
    return layer.owner;
}

// Lets code that knows only the LayerItemFactory interface create panel rows. The row it returns
// is bare: it still needs its panel pointer and a call to buildRow.
class PanelLayerItemFactory final : public LayerItemFactory
{
public:
    LayerItem* createLayerItem(Layer& layer) override { return new LayerItem(&layer); }
};
} // namespace

// The factory is a function-local static, so the installed pointer stays valid until the program
// exits, and calling this again installs the same object.
void installLayerItemFactory()
{
    static PanelLayerItemFactory factory;
    LayerItemFactory::install(&factory);
}

// ---- centre items -------------------------------------------------------------------

LayerCenterItem::LayerCenterItem(const juce::String& text, LayerCenterItemCallback* centreCallback)
    : SxComponent(juce::String()), callback(centreCallback), nameText(text)
{
}

// The children are made with plain new, and JUCE parents don't delete their children by
// themselves, so they are deleted here. This covers the sub-layer variant's label too.
LayerCenterItem::~LayerCenterItem()
{
    deleteAllChildren();
}

void LayerCenterItem::buildContents()
{
    auto* backdrop = new SxImageComponent();
    backdrop->showImageStretched("layer_name_bkgnd");
    // Clicks pass through the picture to this item, whose mouseUp selects the row.
    backdrop->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(backdrop);
    SxBounds::apply(*backdrop, "0, 0, left + parent.width, top + parent.height");

    nameLabel = new SxLabel({}, {});
    nameLabel->setText(nameText, juce::dontSendNotification);
    addAndMakeVisible(nameLabel);
    SxBounds::apply(*nameLabel, "3, -1, left + 95, top + 22");
    // Reports finished edits to labelTextChanged. The mouse listener added further down is
    // separate and brings clicks on the label to mouseUp; without it the label would keep them to
    // itself.
    nameLabel->addListener(this);
    nameLabel->setFont(juce::Font(12.0f, juce::Font::plain));
    nameLabel->setJustificationType(juce::Justification::centred);
    nameLabel->addMouseListener(this, true);
    // Fully transparent, so the backdrop picture stays visible behind the name both at rest and
    // while it is being edited.
    const juce::Colour clear = juce::Colours::white.withAlpha(0.0f);
    nameLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    nameLabel->setColour(juce::Label::backgroundColourId, clear);
    nameLabel->setColour(juce::Label::outlineColourId, clear);
    nameLabel->setColour(juce::Label::backgroundWhenEditingColourId, clear);
    nameLabel->setColour(juce::Label::textWhenEditingColourId, juce::Colours::white);
    nameLabel->setColour(juce::Label::outlineWhenEditingColourId, clear);
    nameLabel->setColour(juce::TextEditor::backgroundColourId, clear);
    nameLabel->setColour(juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel->setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    nameLabel->setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
    nameLabel->setColour(juce::TextEditor::highlightColourId, highlight);
    nameLabel->setColour(juce::TextEditor::focusedOutlineColourId, clear);
    nameLabel->setColour(juce::TextEditor::shadowColourId, clear);
}

void LayerCenterItem::mouseUp(const juce::MouseEvent&)
{
    // A click on the selected row's name belongs to the label, which edits it.
    if (owningRow == nullptr || owningRow->dragging || owningRow->layer->isSelected() || owningRow->panel == nullptr)
        return;
    owningRow->panel->selectItem(owningRow, false, false);
}

// The callback is the row itself, passed in by buildRow, so the text ends up in
// LayerItem::layerNameChanged and from there in the layer's name.
void LayerCenterItem::labelTextChanged(juce::Label* label)
{
    if (callback != nullptr && label != nullptr)
        callback->layerNameChanged(label->getText());
}

// Unlike a layer's name, this one has no backdrop and isn't registered for text changes, so
// nothing typed here would reach the layer. The mouse listener is still needed for clicks on the
// name to select the sub-row.
void SubLayerCenterItem::buildContents()
{
    nameLabel = new SxLabel({}, {});
    nameLabel->setText(nameText, juce::dontSendNotification);
    addAndMakeVisible(nameLabel);
    SxBounds::apply(*nameLabel, "0, 0, left + 95, top + 20");
    nameLabel->setFont(juce::Font(12.0f, juce::Font::plain));
    nameLabel->setJustificationType(juce::Justification::centred);
    nameLabel->setColour(juce::Label::textColourId, grey(52));
    nameLabel->addMouseListener(this, true);
}

void SubLayerCenterItem::mouseUp(const juce::MouseEvent&)
{
    if (owningRow == nullptr || owningRow->layer->isSelected() || owningRow->panel == nullptr)
        return;
    owningRow->panel->selectItem(owningRow, false, false);
}

// ---- rows ---------------------------------------------------------------------------

LayerItem::LayerItem(Layer* shownLayer)
    : SxComponent(juce::String()), layer(shownLayer), pinned(shownLayer != nullptr && shownLayer->isPinned())
{
    setWantsKeyboardFocus(true);
}

// Animations and both timers are stopped first, because timerCallback uses the sub-rows, the panel
// and the layer.
LayerItem::~LayerItem()
{
    animator.cancelAllAnimations(false);
    stopTimer(150);
    stopTimer(1000);
}

// A collapsed row counts only its own height. Expanded with three sub-layers, it is getRowHeight()
// plus 3 * subRowHeight. The count comes from the layer, not from the sub-rows, so the result is
// already right once the model has changed, even before the new sub-row exists.
int LayerItem::getTotalHeight() const
{
    if (layer == nullptr || !layer->expanded)
        return getRowHeight();
    return getRowHeight() + subRowHeight * getSubLayerCount();
}

// Looks only at sub-rows that have been built, so the answer is false before buildRow.
bool LayerItem::hasSelectedSubLayer() const
{
    return std::any_of(subRows.begin(), subRows.end(),
                       [](const SubLayerItem* row) { return row->layer != nullptr && row->layer->isSelected(); });
}

juce::Image LayerItem::getBackgroundImage(bool selected) const
{
    return loadInterfaceImage(selected ? "layer_layer_selected" : "layer_layer_inactive");
}

int LayerItem::getSubLayerCount() const
{
    return layer != nullptr ? int(layer->subLayers.size()) : 0;
}

// The normal picture also serves for mouse-over. The pressed picture is the one for the state the
// click leads to, so callers pass the pair swapped for a hidden layer. Does nothing while there is
// no checkbox.
void LayerItem::setCheckboxImages(const juce::String& normal, const juce::String& pressed)
{
    if (visibleCheckbox == nullptr)
        return;
    const juce::Image up = loadInterfaceImage(normal), down = loadInterfaceImage(pressed);
    visibleCheckbox->setImages(false, true, true, up, 1.0f, juce::Colours::transparentBlack, up, 1.0f,
                               juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack);
}

// Rewrites only the height in the row's bounds expression and keeps left and width. With
// keepCurrentTop the present y replaces the stored top, so a row that has been moved doesn't jump
// back: "0, 40, left + parent.width, top + 30" at y 75 with a total height of 70 becomes "0, 75,
// left + parent.width, top + 70". An expression without exactly four comma-separated parts is left
// alone.
void LayerItem::applyTotalHeight(bool keepCurrentTop)
{
    const juce::StringArray parts = juce::StringArray::fromTokens(SxBounds::getExpression(*this), ",", "");
    if (parts.size() != 4)
        return;
    const juce::String top = keepCurrentTop ? juce::String(getY()) : parts[1].trim();
    SxBounds::apply(*this, parts[0].trim() + ", " + top + ", " + parts[2].trim() + ", top + " +
                               juce::String(getTotalHeight()));
}

// Has to run again whenever the number of sub-layers changes, since the height is written into the
// expression as a fixed number.
void LayerItem::placeSubRowContainer()
{
    if (subRowContainer == nullptr)
        return;
    // One pixel into the row, so the first sub-row meets the row's edge.
    SxBounds::apply(*subRowContainer, "0, " + juce::String(getRowHeight() - 1) + ", left + parent.width, top + " +
                                          juce::String(subRowHeight * getSubLayerCount()));
}

// Call once, with the layer set and the panel pointer already assigned. A second call would create
// another set of children and append the sub-rows again. Children added later lie in front, which
// is why the background comes first.
void LayerItem::buildRow()
{
    background = new SxImageComponent();
    SxBounds::apply(*background, "0, 0, left + parent.width, top + " + juce::String(getRowHeight()));
    background->addMouseListener(this, true);
    background->setImage(getBackgroundImage(layer->isSelected()), juce::RectanglePlacement::stretchToFit);
    background->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(background);

    centerItem = new LayerCenterItem(layer->getLayerName(), this);
    centerItem->buildContents();
    centerItem->setSize(100, 20);
    addAndMakeVisible(centerItem);
    // The centre is converted to a corner using the current size, so setSize has to come before
    // it: 130 - 50 = 80 and 22 - 10 = 12 give the top left.
    centerItem->setCentrePosition(130, 22);
    centerItem->owningRow = this;

    if (layer->showsOpacitySlider())
    {
        opacitySlider = new SxSliderBase("layerOpacitySlider");
        // A drag then reports one change on release, so the layer's controlChanged doesn't run for
        // each step of the mouse.
        opacitySlider->setChangeNotificationOnlyOnRelease(true);
        opacitySlider->setLookAndFeel(getSharedSliderLookAndFeel());
        opacitySlider->setBounds(192, 15, 33, 14);
        opacitySlider->setRange(0.0, 1.0, 0.01);
        opacitySlider->setSliderSnapsToMousePosition(false);
        opacitySlider->setValue(layer->opacity, juce::dontSendNotification);
        opacitySlider->addListener(this);
        opacitySlider->setPopupDisplayEnabled(false, false, nullptr);
        opacitySlider->setSliderStyle(juce::Slider::LinearBar);
        opacitySlider->setTextValueSuffix("%");
        opacitySlider->setColour(juce::Slider::thumbColourId, grey(65));
        opacitySlider->setColour(juce::Slider::backgroundColourId, grey(109));
        opacitySlider->setColour(juce::Slider::textBoxTextColourId, juce::Colours::white);
        opacitySlider->setColour(juce::Slider::textBoxBackgroundColourId, grey(109));
        opacitySlider->setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::black);
        opacitySlider->setColour(juce::Slider::textBoxHighlightColourId, highlight);
        opacitySlider->setTooltip(
            "Change the layers opacity click then drag left or right or click in the box then type the number.");
        // The slider is given the address of the layer's own opacity, so the layer has to outlive
        // its use by the slider.
        opacitySlider->bindFloatValue(&layer->opacity);
        opacitySlider->loadBoundValue();
        addAndMakeVisible(opacitySlider);
    }

    if (pinned)
    {
        lockIcon = new SxImageComponent();
        const juce::Image lock = loadInterfaceImage("layer_lock");
        lockIcon->setImage(lock, juce::RectanglePlacement::stretchToFit);
        // Drawn at half the picture's pixel size, so a 24 by 30 image would take 12 by 15.
        lockIcon->setBounds(190, 10, lock.getWidth() / 2, lock.getHeight() / 2);
        lockIcon->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(lockIcon);
    }

    // controlChanged chooses its branch by this name, and sub-rows give their checkbox the same
    // one, so a rename has to be made in all those places.
    visibleCheckbox = new SxImageButton("layerVisibleCheckbox");
    SxBounds::apply(*visibleCheckbox, "6, 11, left + 20, top + 20");
    if (layer->isVisible())
        setCheckboxImages("layer_show", "layer_hide");
    else
        setCheckboxImages("layer_hide", "layer_show");
    visibleCheckbox->addListener(this);
    addAndMakeVisible(visibleCheckbox);
    // Must follow addAndMakeVisible, which would show the checkbox again.
    if (layer->isAlwaysVisible())
        hideAttachedComponent();

    // Keeps the top from the stored expression. It has an effect only if the row was given its
    // four-part bounds before being built.
    applyTotalHeight(false);

    subRowContainer = new SxComponent("ItemLayerContainer");
    addAndMakeVisible(subRowContainer);
    placeSubRowContainer();

    const int count = getSubLayerCount();
    // Sub-layers run bottom first while y grows downwards, so the position is mirrored. With
    // three, index 0 starts at 2 * subRowHeight, index 1 at subRowHeight and index 2 at 0.
    for (int index = 0; index < count; ++index)
    {
        Layer* subLayer = layer->subLayers[size_t(index)].get();
        auto* subRow = new SubLayerItem(subLayer);
        subRow->setName("SubLayer" + juce::String(index));
        subRow->panel = panel;
        subRow->parentRow = this;
        SxBounds::apply(*subRow, "0, " + juce::String(subRowHeight * (count - 1 - index)) +
                                     ", left + parent.width, top + " + juce::String(subRowHeight));
        subRowContainer->addAndMakeVisible(subRow);
        subRow->buildRow();
        // The position here must match the one in layer->subLayers, since moving, dropping and
        // layout treat both lists as sharing one index.
        subRows.push_back(subRow);
    }
    layoutSubRowsAnimated();
}

void LayerItem::hideAttachedComponent()
{
    if (visibleCheckbox != nullptr)
        visibleCheckbox->setVisible(false);
}

// Also refreshes the sub-rows, because their checkbox pictures depend on whether this layer is
// visible.
void LayerItem::refreshFromModel()
{
    if (layer == nullptr)
        return;
    if (layer->isVisible())
        setCheckboxImages("layer_show", "layer_hide");
    else
        setCheckboxImages("layer_hide", "layer_show");
    if (background != nullptr)
        background->setImage(getBackgroundImage(layer->isSelected()), juce::RectanglePlacement::stretchToFit);
    for (SubLayerItem* subRow : subRows)
        subRow->refreshFromModel();
    // Only a selected row's name opens for editing on a single click. The first click therefore
    // selects the row and a later one edits. Losing focus keeps the typed text.
    if (centerItem != nullptr && centerItem->nameLabel != nullptr)
        centerItem->nameLabel->setEditable(layer->isSelected(), false, false);
}

// The release that ends a drag doesn't change the selection. The command key toggles the row in
// the selection, and noScroll is true because the clicked row is already under the mouse.
void LayerItem::mouseUp(const juce::MouseEvent& e)
{
    if (dragging || panel == nullptr)
        return;
    panel->selectItem(this, e.mods.isCommandDown(), true);
}

// Handles the visibility checkbox completely and returns. Other controls go on to the layer
// itself, after the opacity has been stored if the slider was the one that changed.
void LayerItem::controlChanged(juce::Component* control)
{
    if (control == nullptr || layer == nullptr)
        return;
    const juce::String name = control->getName();
    if (name == "layerVisibleCheckbox")
    {
        // Flipped first, because the tests below read the new state.
        layer->setVisible(!layer->isVisible());
        LayerManager* manager = managerOf(*layer);
        // Without a manager, nothing above counts as needing a render.
        const bool aboveNeedsRender = manager != nullptr && manager->invalidateAbove(layer, false);
        // Nothing to paint again: the stack's cached pictures show at once.
        if (!aboveNeedsRender && (!layer->isVisible() || !layer->needsRender()))
            LayerPanelHost::current().suppressNextRenderOverlay();
        // Follows the overlay decision, which applies to the next render and so has to be made
        // before that render is requested.
        if (panel != nullptr && panel->layerManager != nullptr)
            panel->layerManager->requestRender(nullptr);
        refreshFromModel();
        LayerPanelHost::current().pushUndoState();
        return;
    }
    if (name == "layerOpacitySlider")
        if (auto* slider = dynamic_cast<juce::Slider*>(control))
            layer->opacity = float(slider->getValue());
    layer->controlChanged(control);
}

void LayerItem::layerNameChanged(const juce::String& newName)
{
    if (layer != nullptr)
        layer->name = newName;
}

// Glides the sub-rows to their places, keeping their present opacity, and then starts the timer
// that fades them in. Width and height are read from each sub-row, so its bounds must be applied
// beforehand.
void LayerItem::layoutSubRowsAnimated()
{
    const int count = int(subRows.size());
    for (int i = 0; i < count; ++i)
    {
        SubLayerItem* subRow = subRows[size_t(i)];
        animator.animateComponent(subRow,
                                  {0, 1 + subRowHeight * (count - 1 - i), subRow->getWidth(), subRow->getHeight()},
                                  subRow->getAlpha(), 150, false, 0.5, 0.5, 0);
    }
    // The first number is the timer's id and the second its delay: 175 ms, shortly after the 150
    // ms glide has ended. Starting it again restarts the wait, so several quick layouts lead to
    // one fade.
    if (count > 0)
        startTimer(150, 175);
}

// Puts the sub-layer into the model first and then builds its row, as the heights and the sub-row
// container are sized from the model's count. Index -1 adds on top. Returns null, changing
// nothing, when there is no layer to add or to add to.
SubLayerItem* LayerItem::addSubLayer(std::unique_ptr<Layer> added, int index)
{
    if (added == nullptr || layer == nullptr)
        return nullptr;
    Layer* subLayer =
        index == -1 ? layer->addSubLayer(std::move(added)) : layer->insertSubLayer(std::move(added), index);
    subLayer->parent = layer;
    subLayer->owner = layer->owner;
    applyTotalHeight(true);

    auto* subRow = new SubLayerItem(subLayer);
    subRow->panel = panel;
    subRow->parentRow = this;
    // Numbered by the new count, not by position: the fourth sub-layer is named "SubLayer3" even
    // when it is inserted low in the list.
    subRow->setName("SubLayer" + juce::String(getSubLayerCount() - 1));
    SxBounds::apply(*subRow, "0, 0, left + parent.width, top + " + juce::String(subRowHeight));
    if (subRowContainer != nullptr)
        subRowContainer->addAndMakeVisible(subRow);
    subRow->buildRow();
    // The row goes directly after the entry at index, and no further than the end. With three
    // rows, index 0 gives position 1 and index 5 gives position 3.
    const size_t at = index == -1 ? subRows.size() : std::min(subRows.size(), size_t(index + 1));
    subRows.insert(subRows.begin() + long(at), subRow);
    placeSubRowContainer();
    layoutSubRowsAnimated();
    // This row may have grown, so the panel has to move the rows around it.
    if (panel != nullptr)
        panel->layoutItemsAnimated();
    return subRow;
}

// Moves a sub-layer in the model and its row in the list together, so both keep the same order. An
// unknown row or an unchanged index does nothing.
void LayerItem::moveSubLayer(int newIndex, SubLayerItem* subRow)
{
    const auto found = std::find(subRows.begin(), subRows.end(), subRow);
    if (found == subRows.end() || layer == nullptr)
        return;
    const int count = int(subRows.size());
    const int current = int(found - subRows.begin());
    if (current == newIndex)
        return;
    subRows.erase(found);
    // The layer is owned by this local pointer until it is put back below; the row keeps pointing
    // to it throughout.
    std::unique_ptr<Layer> moved = layer->removeSubLayer(subRow->layer);
    if (newIndex >= count - 1)
    {
        layer->addSubLayer(std::move(moved));
        subRows.push_back(subRow);
    }
    else
    {
        const int at = std::max(0, newIndex);
        // The index refers to the list after the removal. Moving A from 0 to 2 in A, B, C, D
        // leaves B, C, D; entry 2 is D, so A goes before it and the result is B, C, A, D.
        layer->insertSubLayerBefore(std::move(moved), layer->subLayers[size_t(at)].get());
        subRows.insert(subRows.begin() + at, subRow);
    }
    for (int i = 0; i < count; ++i)
    {
        SubLayerItem* other = subRows[size_t(i)];
        // The moved row is left where it is, and only the others glide to make room for it. The
        // count taken before the removal is valid again, as the row is back in the list.
        if (other != subRow)
            animator.animateComponent(other,
                                      {0, 1 + subRowHeight * (count - 1 - i), other->getWidth(), other->getHeight()},
                                      1.0f, 150, false, 0.5, 0.5, 0);
    }
}

// Finds the index whose place is nearest to the row's vertical centre. Without a closer place the
// result is the row's present index, or -1 if it isn't in the list.
int LayerItem::findSubDropIndex(SubLayerItem* subRow)
{
    const auto found = std::find(subRows.begin(), subRows.end(), subRow);
    int best = found != subRows.end() ? int(found - subRows.begin()) : -1;
    if (subRow == nullptr)
        return best;
    const int centre = subRow->getY() + subRow->getHeight() / 2;
    int bestDistance = 10000, offset = 0;
    // Runs from the last index, which is the top place, downwards. With three sub-rows, indices 2,
    // 1 and 0 have offsets 0, subRowHeight and 2 * subRowHeight. Only a strictly smaller distance
    // wins, so a centre exactly between two places keeps the upper one.
    for (int i = int(subRows.size()) - 1; i >= 0; --i)
    {
        const int place = offset + subRows[size_t(i)]->getTotalHeight() / 2 + 1;
        const int distance = std::abs(place - centre);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
        offset += subRowHeight;
    }
    return best;
}

void LayerItem::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped, so this makes each start fire once.
    stopTimer(timerId);
    if (timerId == 150)
    {
        for (SubLayerItem* subRow : subRows)
            animator.fadeIn(subRow, 150);
    }
    else if (timerId == 1000 && panel != nullptr && panel->layerManager != nullptr)
        panel->layerManager->invalidateFrom(layer, true);
}

// ---- sub-rows -------------------------------------------------------------------------

SubLayerItem::SubLayerItem(Layer* shownSubLayer) : LayerItem(shownSubLayer), subLayer(shownSubLayer)
{
}

SubLayerItem::~SubLayerItem() = default;

// Replaces the layer row's version completely: a sub-row has no opacity slider, lock icon or
// sub-row container of its own.
void SubLayerItem::buildRow()
{
    background = new SxImageComponent();
    SxBounds::apply(*background, "0, 0, left + parent.width, top + " + juce::String(subRowHeight));
    background->setImage(loadInterfaceImage(subLayer->isSelected() ? "sublayer_fx_selected" : "sublayer_fx_inactive"),
                         juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible(background);

    centerItem = new SubLayerCenterItem(subLayer->getLayerName(), this);
    centerItem->buildContents();
    centerItem->setSize(100, 20);
    addAndMakeVisible(centerItem);
    centerItem->setCentrePosition(130, 14);
    centerItem->owningRow = this;

    visibleCheckbox = new SxImageButton("layerVisibleCheckbox");
    SxBounds::apply(*visibleCheckbox, "43, 3, left + 20, top + 20");
    visibleCheckbox->setTooltip("Click to hide or show the chosen layer");
    visibleCheckbox->addListener(this);
    addAndMakeVisible(visibleCheckbox);
    // Comes last because it gives the checkbox its pictures, which setCheckboxImages skips while
    // the button doesn't exist.
    refreshFromModel();
}

void SubLayerItem::refreshFromModel()
{
    if (background != nullptr)
        background->setImage(
            loadInterfaceImage(subLayer->isSelected() ? "sublayer_fx_selected" : "sublayer_fx_inactive"),
            juce::RectanglePlacement::stretchToFit);
    const bool parentVisible = parentRow == nullptr || parentRow->layer == nullptr || parentRow->layer->isVisible();
    const bool visible = subLayer->isVisible();
    // A visible sub-layer under a hidden parent shows the dimmed picture, telling "on, but hidden
    // by its parent" apart from "off". A hidden sub-layer looks the same in both cases.
    if (parentVisible)
        setCheckboxImages(visible ? "layer_show" : "layer_hide", visible ? "layer_hide" : "layer_show");
    else
        setCheckboxImages(visible ? "layer_dim" : "layer_hide", visible ? "layer_hide" : "layer_dim");
}

// Reports the change through the sub-layer's own subLayerChanged instead of the manager calls used
// for a whole layer.
void SubLayerItem::controlChanged(juce::Component* control)
{
    if (control != nullptr && control->getName() == "layerVisibleCheckbox")
    {
        subLayer->setVisible(!subLayer->isVisible());
        if (auto* changed = dynamic_cast<SubLayer*>(subLayer))
            changed->subLayerChanged();
        refreshFromModel();
        // Falling through would reach the base class, which knows the same checkbox name and would
        // flip the visibility back.
        return;
    }
    LayerItem::controlChanged(control);
}

// Selects on press, so the sub-row is already selected when a drag begins. The command key isn't
// looked at, so a sub-row always replaces the selection instead of toggling.
void SubLayerItem::mouseDown(const juce::MouseEvent&)
{
    if (!dragging && panel != nullptr)
        panel->selectItem(this, false, false);
}

// Repeats the selection after a plain click and leaves it alone when the release ends a drag.
void SubLayerItem::mouseUp(const juce::MouseEvent&)
{
    if (!dragging && panel != nullptr)
        panel->selectItem(this, false, false);
}
