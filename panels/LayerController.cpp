/*
 * Builds and runs a panel of rows, one per stack layer that supplies a row, and keeps rows and
 * stack in the same order through selection, adding, duplicating, removing and drag reordering.
 * Rows are stored bottom to top: row index k stands for stack layer k + 1, as stack layer 0 gets
 * no row, while the screen shows the highest index first. The first update() builds the widgets;
 * each update() then discards the rows and makes new ones from the layer manager, so row pointers
 * don't survive it. Selection runs through selectItem, which changes the manager first and then
 * informs delegate, rows and listeners. Dragging reorders rows and stack while the pointer moves,
 * and one-shot timers handle hold-to-drag, fading in and the delayed render.
 */
#include "panels/LayerController.h"

#include "effects/layers/EffectRegistry.h"
#include "effects/layers/Layer.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/SubLayer.h"
#include "panels/LayerItem.h"
#include "panels/LayerPanelHost.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/WidgetHost.h"

#include <algorithm>

namespace
{
// A timer id, not a duration. The delay of 175 ms is given where the timer is started.
constexpr int fadeTimer = 150;
// Shared prefix of the sub-layer menu's entry names. openSubLayerMenu appends the entry's number,
// controlChanged recognises the prefix and chooseSubLayer reads the number back, so the three
// depend on the same text.
const char* const subLayerEntryName = "gSubLayerEffectRegistry";

SxArgbColor greyColour(uint8_t level)
{
    return SxArgbColor(255, level, level, level);
}

// Loads the image twice, plain and with "_down" appended for the pressed state; hovering shows the
// plain one. The caller must give the returned button an owner, either a parent component or a
// smart pointer.
SxImageButton* makePanelButton(const juce::String& name, const char* image, const juce::String& tooltip,
                               bool keepProportions)
{
    auto* button = new SxImageButton(name);
    const juce::Image normal = loadInterfaceImage(image);
    const juce::Image down = loadInterfaceImage(juce::String(image) + "_down");
    const juce::Colour clear = juce::Colours::transparentBlack;
    button->setImages(false, true, keepProportions, normal, 1.0f, clear, normal, 1.0f, clear, down, 1.0f, clear);
    button->setTooltip(tooltip);
    return button;
}
} // namespace

// Creates no child widgets yet; they wait for the first update(), so other methods must cope with
// null pointers until then. The layer limit is read once here, and a negative value means no
// limit.
LayerController::LayerController()
{
    installLayerItemFactory();
    setColor(greyColour(65));
    setOpaque(true);
    setWantsKeyboardFocus(true);
    maximumLayers = LayerPanelHost::current().getMaximumLayerCount();
}

// Timers and animations stop before anything is destroyed, because their callbacks work on the
// rows.
LayerController::~LayerController()
{
    stopTimer(100);
    stopTimer(fadeTimer);
    stopTimer(1000);
    animator.cancelAllAnimations(false);
    closeSubLayerMenu();
    popover.reset();
    // The drag image is a child of the row container but is owned by this pointer. It has to go
    // before the container deletes its children, or it would be deleted twice.
    dragImage.reset();
    if (scroller != nullptr)
        scroller->removeMouseListener(this);
    // The rows, buttons, title and scroller are children (SxComponent deletes them).
}

int LayerController::maximumLayerCount() const
{
    return maximumLayers;
}

// Counts rows, so sub-rows and stack layer 0 don't use up the limit. With a limit of 5, four rows
// give true and five give false.
bool LayerController::belowMaximum() const
{
    return maximumLayers < 0 || rows.size() < size_t(maximumLayers);
}

// Compares pointers, so null and sub-rows give -1. Several callers rely on that to reject items
// that aren't rows of the list.
int LayerController::rowIndex(const LayerItem* row) const
{
    const auto found = std::find(rows.begin(), rows.end(), row);
    return found == rows.end() ? -1 : int(found - rows.begin());
}

void LayerController::tellListeners(Layer* layer)
{
    // Loops over a copy, so a listener may add or remove listeners during its call without
    // invalidating the iteration.
    const auto current = listeners;
    for (LayerSelectionListener* listener : current)
        listener->layerSelected(layer);
}

// ---- building --------------------------------------------------------------------------

void LayerController::update()
{
    // A null scroller is the sign that the widgets don't exist yet, so they are built once and
    // later calls just refresh the rows.
    if (scroller == nullptr)
        buildPanel();
    layoutItems();
}

// The order matters: position expressions refer to "titleBar.bottom", so the title bar and its
// component ID come before the list that hangs below it.
void LayerController::buildPanel()
{
    titleBar = new SxColorComponent();
    titleBar->setColor(greyColour(65));
    titleBar->setOpaque(true);
    titleBar->setComponentID("titleBar");
    addAndMakeVisible(titleBar);
    SxBounds::apply(*titleBar, "0,0,parent.width,30");

    title = new SxLabel({}, {});
    title->setText("LAYERS", juce::dontSendNotification);
    title->setFont(juce::Font(15.0f, juce::Font::plain));
    title->setJustificationType(juce::Justification::centredLeft);
    title->setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(title);
    SxBounds::apply(*title, "4, 1, 95, top + 30");

    // Made for products that offer sub-layers; this panel never shows it.
    addSubLayerButton = makePanelButton("addSubLayerButton", "tool_M_layer_fx", {}, false);
    // This button gets no parent component, so unlike the other buttons it needs an owner here.
    ownedAddSubLayerButton.reset(addSubLayerButton);
    SxBounds::apply(*addSubLayerButton, "parent.width - 150, -6, left + 35, top + 44");
    addSubLayerButton->addListener(this);

    addButton =
        makePanelButton("addLayerButton", "tool_M_add", "Add a layer using one of the included layer styles", false);
    addAndMakeVisible(addButton);
    // The expressions give left, top, right and bottom. Each button is 35 wide and 44 high, and
    // the offsets 115, 80 and 45 place them side by side: in a panel 300 wide they start at 185,
    // 220 and 255.
    SxBounds::apply(*addButton, "parent.width - 115, -6, left + 35, top + 44");
    addButton->addListener(this);

    removeButton = makePanelButton("removeLayerButton", "tool_M_delete", "Delete the selected layer", true);
    addAndMakeVisible(removeButton);
    SxBounds::apply(*removeButton, "parent.width - 80, -6, left + 35, top + 44");
    removeButton->addListener(this);

    duplicateButton = makePanelButton("duplicateLayerButton", "tool_M_layer_duplicate",
                                      "Duplicate the chosen layer or reset layers to default", true);
    addAndMakeVisible(duplicateButton);
    SxBounds::apply(*duplicateButton, "parent.width - 45, -6, left + 35, top + 44");
    duplicateButton->addListener(this);

    listBackground = new SxColorComponent();
    listBackground->setName("layerColorComponent");
    listBackground->setColor(greyColour(77));
    listBackground->setOpaque(true);
    addAndMakeVisible(listBackground);
    SxBounds::apply(*listBackground, "1, titleBar.bottom, parent.width-1, parent.height-1");

    auto* container = new SxComponent("layerContainer");
    container->setComponentID("layerContainer");
    // The height is provisional. sizeRowContainer replaces it once the rows have been laid out and
    // their total is known.
    container->setSize(getWidth(), 1000);
    rowContainer = container;

    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    addAndMakeVisible(scroller);
    SxBounds::apply(*scroller, "1, titleBar.bottom, parent.width-1, parent.height-1");
    // Presses and drags on the rows come here (the drag handlers), and the
    // scroller's own drag scrolling is driven from there.
    scroller->addMouseListener(this, true);
    scroller->setInterceptsMouseClicks(true, true);
    scroller->horizontal = false;
    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(10);
    scroller->setViewedComponent(container, true);
    // The buttons reach from -6 to 38 but the list starts at 30, so the list, added later, would
    // cover their lowest 8 units and take the clicks there.
    addButton->toFront(false);
    removeButton->toFront(false);
    duplicateButton->toFront(false);
}

// The layer chooses its own kind of row, and null means it has none; callers must allow for that.
// The panel pointer is set here, before the caller adds the row to the container and calls
// buildRow.
LayerItem* LayerController::makeRow(Layer& layer)
{
    LayerItem* row = layer.createLayerItem();
    if (row == nullptr)
        return nullptr;
    row->panel = this;
    return row;
}

// Rebuilds the list from the stack. It ends a drag in progress and invalidates every row pointer
// held elsewhere, so callers must fetch rows again afterwards.
void LayerController::layoutItems()
{
    // Everything that refers to the old rows is dropped first: the drag image, which
    // deleteAllChildren would otherwise delete behind its owner's back, the pressed row and the
    // running animations.
    dragImage.reset();
    pressedRow = nullptr;
    animator.cancelAllAnimations(false);
    if (rowContainer != nullptr)
        rowContainer->deleteAllChildren();
    rows.clear();
    // Without a manager the list stays empty and the buttons keep their state.
    if (layerManager == nullptr || scroller == nullptr)
        return;

    int y = 0;
    // Walks from the top layer down, because y grows downwards. With 4 stack layers, i runs 2, 1,
    // 0 and takes layers 3, 2, 1; at 60 units a row they land at y 0, 61 and 122, and the total is
    // 183.
    for (int i = layerManager->getLayerCount() - 2; i >= 0; --i)
    {
        Layer* layer = layerManager->getLayer(i + 1);
        LayerItem* row = makeRow(*layer);
        // A layer without a row takes no space, and the next one moves up into its place.
        if (row == nullptr)
            continue;
        row->setName("Layer" + juce::String(i));
        SxBounds::apply(*row, "0, " + juce::String(y) + ", left + parent.width, top + " +
                                  juce::String(row->getTotalHeight()));
        rowContainer->addAndMakeVisible(row);
        row->buildRow();
        row->refreshFromModel();
        rows.push_back(row);
        // The extra unit is the gap between rows. The same + 1 appears wherever rows are
        // positioned or measured, and the sums must agree.
        y += row->getTotalHeight() + 1;
    }
    // The rows were collected top first; the rest of the class expects index 0 to be the bottom
    // row.
    std::reverse(rows.begin(), rows.end());
    sizeRowContainer(y);

    // Duplicate and remove follow the selection: a selected pinned layer
    // alone can be neither.
    bool enable = true;
    if (!rows.empty())
    {
        bool anySelected = false, unpinnedSelected = false;
        for (LayerItem* row : rows)
            if (row->layer->isSelected())
            {
                anySelected = true;
                if (!row->layer->isPinned())
                {
                    unpinnedSelected = true;
                    break;
                }
            }
        // No selection leaves both buttons enabled, as does a pinned layer selected together with
        // an ordinary one. The layer limit plays no part here; duplicateSelected tests it itself.
        enable = !anySelected || unpinnedSelected;
    }
    duplicateButton->setEnabled(enable);
    removeButton->setEnabled(enable);

    // A count of 1 means there is just the layer without a row, so there is nothing to scroll to.
    if (layerManager->getLayerCount() > 1)
        scrollToSelected();
    else
        scroller->setViewPosition(0, 0);
}

// Fits the container to the rows, but makes it no shorter than the scroller. In a scroller 400
// high, a total of 183 gives a container that follows the scroller's height, and a total of 610
// gives a fixed height of 610 that can be scrolled.
void LayerController::sizeRowContainer(int total)
{
    if (rowContainer == nullptr || scroller == nullptr)
        return;
    if (total < scroller->getHeight())
        SxBounds::apply(*rowContainer, "0, 0, left + parent.width, top + parent.height");
    else
    {
        // The expression from the short-list case has to be removed, or it would set the container
        // back to the scroller's height at the next layout.
        rowContainer->setPositioner(nullptr);
        rowContainer->setSize(scroller->getWidth(), total);
    }
}

void LayerController::resized()
{
    SxColorComponent::resized();
    // The panel can get its size before the first update(). buildPanel sets rowContainer before
    // scroller, so this test covers both pointers.
    if (scroller == nullptr)
        return;
    // The heights are summed afresh because sub-rows may have come or gone. Other methods call
    // resized() directly after changing the rows, to refit the container by the same rule as
    // sizeRowContainer.
    int total = 0;
    for (LayerItem* row : rows)
        total += row->getTotalHeight() + 1;
    if (total < scroller->getHeight())
        SxBounds::apply(*rowContainer, "0, 0, left + parent.width, top + parent.height");
    else
    {
        rowContainer->setPositioner(nullptr);
        rowContainer->setSize(scroller->getWidth(), total);
    }
}

// ---- selection ----------------------------------------------------------------------------

LayerItem* LayerController::getSelectedItem()
{
    // Searches from the bottom row up and looks at a row's sub-rows before the row itself, so a
    // selected sub-layer wins over its own parent. Null means nothing is selected.
    for (LayerItem* row : rows)
    {
        for (SubLayerItem* subRow : row->subRows)
            if (subRow->layer->isSelected())
                return subRow;
        if (row->layer->isSelected())
            return row;
    }
    return nullptr;
}

// Adds the rows to the selection one by one. The delegate gets null each time, as it does for
// other selections of more than one layer, and the listeners hear once, with the bottom layer.
void LayerController::selectAllItems()
{
    for (LayerItem* row : rows)
    {
        layerManager->selectLayer(row->layer, false);
        if (delegate != nullptr)
            delegate->layerSelectionChanged(nullptr);
        row->refreshFromModel();
    }
    if (!rows.empty())
        tellListeners(rows.front()->layer);
}

// Null clears the selection. A layer without a row in the list, such as a sub-layer, is ignored,
// because the search covers top-level rows only.
void LayerController::selectLayer(Layer* layer, bool toggle)
{
    if (layer == nullptr)
    {
        selectItem(nullptr, toggle, false);
        return;
    }
    if (LayerItem* row = findItemForLayer(layer))
        selectItem(row, toggle, false);
}

// Without toggle the item becomes the only selection; with toggle it is added to or taken out of
// the current one. Set noScroll to leave the view where it is.
void LayerController::selectItem(LayerItem* item, bool toggle, bool noScroll)
{
    if (layerManager == nullptr)
        return;
    if (item == nullptr)
    {
        // Clearing informs the delegate and the rows but not the listeners, so the removal methods
        // send the listeners null themselves.
        layerManager->selectLayer(nullptr, true);
        if (delegate != nullptr)
            delegate->layerSelectionChanged(nullptr);
        for (LayerItem* row : rows)
            row->refreshFromModel();
        return;
    }

    Layer* layer = item->layer;
    if (!toggle)
    {
        const std::vector<Layer*> selected = layerManager->getSelectedLayers();
        // The layer is already the sole selection, so nobody is notified and the list doesn't
        // scroll. A caller that needs the listeners told in this case must do it itself.
        if (selected.size() == 1 && selected.front() == layer)
            return;
        layerManager->selectLayer(layer, true);
        if (delegate != nullptr)
            delegate->layerSelectionChanged(layer);
        // All rows are refreshed, since those that lost the selection have to redraw as well.
        for (LayerItem* row : rows)
            row->refreshFromModel();
        if (duplicateButton != nullptr && removeButton != nullptr)
        {
            // A pinned layer can be neither duplicated nor removed. For other layers, remove is
            // enabled, while duplicate is enabled only below the limit and otherwise keeps its
            // state.
            if (item->pinned)
            {
                duplicateButton->setEnabled(false);
                removeButton->setEnabled(false);
            }
            else
            {
                if (belowMaximum())
                    duplicateButton->setEnabled(true);
                removeButton->setEnabled(true);
            }
        }
    }
    else
    {
        if (layer->isSelected())
            layerManager->deselectLayers(layer, false);
        else
            layerManager->selectLayer(layer, false);
        const std::vector<Layer*> selected = layerManager->getSelectedLayers();
        // The delegate gets a layer only when exactly one is selected. With A selected, toggling B
        // gives null, and toggling B again gives A.
        if (delegate != nullptr)
            delegate->layerSelectionChanged(selected.size() == 1 ? selected.front() : nullptr);
        for (LayerItem* row : rows)
            row->refreshFromModel();
    }
    // After a toggle the listeners get the layer that was toggled, even if it has just been
    // deselected.
    tellListeners(layer);
    if (!noScroll)
        scrollToSelected();
}

LayerItem* LayerController::findItemForLayer(Layer* layer)
{
    for (LayerItem* row : rows)
        if (row->layer == layer)
            return row;
    return nullptr;
}

// Looks for the lowest selected row and moves the view only if that row's centre is out of sight.
// For a row 60 high at y 610 the centre is 640; with a view 370 high at the top and a panel 400
// high, the view moves to 640 + 30 - 200 = 470.
void LayerController::scrollToSelected()
{
    if (scroller == nullptr)
        return;
    const int panelHeight = getHeight();
    int height = 0, centre = 0;
    for (LayerItem* row : rows)
        if (row->layer->isSelected())
        {
            height = row->getHeight();
            centre = row->getY() + row->getHeight() / 2;
            break;
        }
    const int top = scroller->getViewPositionY();
    if (centre < top || centre > top + scroller->getViewHeight())
        scroller->setViewPosition(0, centre + height / 2 - panelHeight / 2);
}

void LayerController::addLayerListener(LayerSelectionListener* listener)
{
    // Removing first keeps a listener from being registered twice; adding it again moves it to the
    // end. Listeners aren't owned and must unregister before they are destroyed.
    removeLayerListener(listener);
    if (listener != nullptr)
        listeners.push_back(listener);
}

void LayerController::removeLayerListener(LayerSelectionListener* listener)
{
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

// Sets both buttons from the row count alone, whatever is selected. Without a limit they are left
// as they are.
void LayerController::updateAddButtons()
{
    if (maximumLayers < 0 || addButton == nullptr || duplicateButton == nullptr)
        return;
    const bool enable = belowMaximum();
    addButton->setEnabled(enable);
    duplicateButton->setEnabled(enable);
}

// ---- adding and removing -------------------------------------------------------------------

void LayerController::bringRowsToFront()
{
    // Goes from the top row to the bottom one, so the bottom row ends up in front. A new row
    // therefore starts out behind the row below it and appears as the two glide apart.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        (*row)->toFront(false);
}

// Takes over the layer, gives it a row, selects it and pushes an undo state. An index of -1 places
// it by the selection; any other value puts it on top. The result is null if the layer has no row,
// though the layer is then still in the stack.
LayerItem* LayerController::addLayerItem(std::unique_ptr<Layer> layer, int index)
{
    if (layer == nullptr || layerManager == nullptr || rowContainer == nullptr)
        return nullptr;
    // The raw pointer is taken now because the unique pointer is moved into the manager further
    // down.
    Layer* added = layer.get();
    LayerItem* row = makeRow(*added);
    if (row != nullptr)
    {
        row->setName("Layer" + juce::String(int(rows.size()) - 1));
        SxBounds::apply(*row, "0, 1, left + parent.width, top + " + juce::String(row->getRowHeight()));
        rowContainer->addAndMakeVisible(row);
        row->buildRow();
        // The row stays invisible while the others make room; the fade timer started by
        // layoutItemsAnimated brings it in.
        row->setAlpha(0.0f);
    }

    if (index == -1)
    {
        layerManager->insertLayerAfterSelection(std::move(layer));
        // The row goes directly above the lowest selected one, or on top if none is selected: with
        // rows[1] selected it becomes rows[2]. Row and layer must end up in matching places, since
        // later code turns row index k into stack layer k + 1.
        int below = -1;
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k]->layer->isSelected())
            {
                below = int(k);
                break;
            }
        if (row != nullptr)
        {
            if (below >= 0)
            {
                // Starts at the selected row's own position, so the new row seems to come out of
                // it.
                SxBounds::apply(*row, "0, " + juce::String(rows[size_t(below)]->getY()) +
                                          ", left + parent.width, top + " + juce::String(row->getRowHeight()));
                rows.insert(rows.begin() + below + 1, row);
            }
            else
                rows.push_back(row);
        }
    }
    else
    {
        layerManager->appendLayer(std::move(layer));
        if (row != nullptr)
            rows.push_back(row);
    }

    bringRowsToFront();
    layoutItemsAnimated();
    // Selecting has to wait until the row is in the list, because selectItem refreshes and scrolls
    // by going through the rows.
    if (row != nullptr)
        selectItem(row, false, false);
    resized();
    tellListeners(added);
    // The row just added may have used up the limit: with a limit of 5, the fifth row disables
    // both buttons.
    if (maximumLayers >= 0 && rows.size() >= size_t(maximumLayers))
    {
        addButton->setEnabled(false);
        duplicateButton->setEnabled(false);
    }
    LayerPanelHost::current().pushUndoState();
    return row;
}

// Removes a row or sub-row together with its layer and selects a neighbour. The final update()
// replaces the rows, so no row pointer may be used after the call. It pushes no undo state;
// removeSelected does that for a removed row.
void LayerController::removeItem(LayerItem* item)
{
    if (item == nullptr || layerManager == nullptr)
        return;
    if (auto* subRow = dynamic_cast<SubLayerItem*>(item))
    {
        LayerItem* parentRow = subRow->parentRow;
        if (parentRow == nullptr)
            return;
        auto& siblings = parentRow->subRows;
        const auto found = std::find(siblings.begin(), siblings.end(), subRow);
        if (found == siblings.end())
            return;
        const int position = int(found - siblings.begin());
        siblings.erase(found);
        // Selects the sub-row that moves into the gap, or the last one. From A, B, C, removing B
        // gives position 1 and selects C; removing C gives min(2, 1) = 1 and selects B. With none
        // left, the parent row is selected.
        if (!siblings.empty())
            selectItem(siblings[size_t(std::min(position, int(siblings.size()) - 1))], false, false);
        else
            selectItem(parentRow, false, false);
        // The panel deletes a sub-layer it removes, after its row.
        std::unique_ptr<Layer> subLayer = parentRow->layer->removeSubLayer(subRow->layer);
        delete subRow;
        subLayer.reset();
        layerManager->invalidateFrom(parentRow->layer, true);
    }
    else
    {
        const int index = rowIndex(item);
        if (index < 0)
            return;
        // The layer pointer is saved because the row is deleted first, while the layer it refers
        // to still exists; the manager removes the layer after that.
        Layer* layer = item->layer;
        layer->deleteEffectUI();
        rows.erase(rows.begin() + index);
        delete item;
        layerManager->removeLayer(layer, true);
        // Selects the row below the removed one. Removing index 2 selects index 1, and removing
        // index 0 is clamped to 0, which is now the row that was above it.
        if (!rows.empty())
            selectItem(rows[size_t(std::clamp(index - 1, 0, int(rows.size()) - 1))], false, false);
        else
            selectItem(nullptr, false, false);
        layerManager->requestRender(nullptr);
    }
    update();
    // The listeners may have heard of the neighbour's selection above; null is the last thing they
    // are told.
    tellListeners(nullptr);
}

// The index counts from the bottom row, and values out of range are ignored.
void LayerController::removeItemAt(int index)
{
    if (index >= 0 && index < int(rows.size()))
        removeItem(rows[size_t(index)]);
}

void LayerController::removeLayer(Layer* layer)
{
    if (layer == nullptr)
        return;
    if (LayerItem* row = findItemForLayer(layer))
        removeItem(row);
}

void LayerController::removeSelected()
{
    // A selected sub-layer takes precedence, and then it is the only thing removed, even if rows
    // are selected too.
    for (LayerItem* row : rows)
        for (SubLayerItem* subRow : row->subRows)
            if (subRow->layer->isSelected())
            {
                removeItem(subRow);
                // removeItem has replaced the rows, so neither loop may continue.
                return;
            }

    // The rows are gathered first, since removing them while looping over the list would
    // invalidate the iteration.
    std::vector<LayerItem*> selected;
    for (LayerItem* row : rows)
        if (row->layer->isSelected())
            selected.push_back(row);
    // Several rows are removed in one go here, not through removeItem, so there is one new
    // selection, one render request and one rebuild for the whole group.
    if (selected.size() >= 2)
    {
        for (LayerItem* row : selected)
        {
            Layer* layer = row->layer;
            layer->deleteEffectUI();
            rows.erase(rows.begin() + rowIndex(row));
            delete row;
            layerManager->removeLayer(layer, true);
        }
        // The top remaining row becomes the selection, or it is cleared when the list is empty.
        selectItem(rows.empty() ? nullptr : rows.back(), false, false);
        layerManager->requestRender(nullptr);
        update();
        tellListeners(nullptr);
    }
    else if (selected.size() == 1)
        removeItem(selected.front());

    resized();
    // Removing may have brought the count back under the limit, so adding becomes possible again.
    if (maximumLayers >= 0 && belowMaximum())
    {
        addButton->setEnabled(true);
        duplicateButton->setEnabled(true);
    }
    // A press with nothing selected removes nothing: pushing a snapshot then
    // would only push the oldest real step out of the history.
    if (!selected.empty())
        LayerPanelHost::current().pushUndoState();
}

// Duplicates one layer right above the original, or a group of layers as a block. Pinned layers
// are left out, and copies stop at the layer limit.
void LayerController::duplicateSelected()
{
    const std::vector<Layer*> selectedLayers = layerManager->getSelectedLayers();
    if (selectedLayers.size() <= 1)
    {
        LayerItem* item = getSelectedItem();
        if (item == nullptr || item->layer->isPinned() || !belowMaximum())
            return;
        // getSelectedItem may have returned a sub-row, which has no entry in the list. If no
        // top-level row is selected, k stays -1 and nothing is duplicated.
        int k = -1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->layer->isSelected())
            {
                k = int(i);
                break;
            }
        if (k < 0)
            return;
        Layer* original = rows[size_t(k)]->layer;
        std::unique_ptr<Layer> copy = original->createInstance();
        copy->copySettingsFrom(*original);
        // The name is set after the settings are copied, so the " copy" name stands whatever the
        // settings bring along.
        copy->name = original->getLayerName() + " copy";
        Layer* added = copy.get();
        layerManager->insertLayerAt(std::move(copy), k + 1);
        if (LayerItem* row = makeRow(*added))
        {
            row->setName("Layer" + juce::String(int(rows.size()) - 1));
            SxBounds::apply(*row, "0, 1, left + parent.width, top + " + juce::String(row->getRowHeight()));
            rowContainer->addAndMakeVisible(row);
            row->buildRow();
            row->setAlpha(0.0f);
            // Index k + 1 is directly above the original, both in the list and on screen.
            rows.insert(rows.begin() + k + 1, row);
            bringRowsToFront();
            layoutItemsAnimated();
            selectItem(row, false, false);
        }
        resized();
        added->requestRender(nullptr);
        if (maximumLayers >= 0 && !belowMaximum())
        {
            addButton->setEnabled(false);
            duplicateButton->setEnabled(false);
        }
        LayerPanelHost::current().pushUndoState();
        LayerPanelHost::current().focusImageView();
        return;
    }

    std::vector<LayerItem*> collected;
    for (LayerItem* row : rows)
        if (row->layer->isSelected() && !row->layer->isPinned())
            collected.push_back(row);
    // The layers are remembered and deselected before copying, because addLayerItem places each
    // copy by the selection. With rows A, B, C and A, B selected, the copy of A goes on top and
    // becomes the selection, and the copy of B goes above it: A, B, C, A copy, B copy.
    std::vector<Layer*> originals;
    for (LayerItem* row : collected)
    {
        originals.push_back(row->layer);
        layerManager->deselectLayers(row->layer, false);
    }
    for (Layer* original : originals)
    {
        // Copies stop at the maximum, as a single duplicate does.
        if (!belowMaximum())
            break;
        std::unique_ptr<Layer> copy = original->createInstance();
        copy->copySettingsFrom(*original);
        copy->name = original->getLayerName() + " copy";
        addLayerItem(std::move(copy), -1);
    }
    // The originals were gathered from the bottom up, so the front one is the lowest.
    if (!originals.empty())
        layerManager->invalidateAbove(originals.front(), true);
    layoutItemsAnimated();
    resized();
    if (maximumLayers >= 0 && !belowMaximum())
    {
        addButton->setEnabled(false);
        duplicateButton->setEnabled(false);
    }
    LayerPanelHost::current().pushUndoState();
    LayerPanelHost::current().focusImageView();
}

// ---- animation ---------------------------------------------------------------------------------

void LayerController::glide(LayerItem* row, int y)
{
    animator.animateComponent(row, {0, y, row->getWidth(), row->getTotalHeight()}, row->getAlpha(), 150, false, 0.5,
                              0.5, 0);
}

void LayerController::layoutItemsAnimated()
{
    // Moves the rows to their places from the top down, using the same heights and gap as
    // layoutItems. The row objects are kept, so this is safe to use where row pointers must
    // survive.
    int y = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        LayerItem* row = *it;
        row->layoutSubRowsAnimated();
        // A position expression left on the row could put it back in its old place, so it is
        // removed before the row glides.
        row->setPositioner(nullptr);
        glide(row, y);
        y += row->getTotalHeight() + 1;
    }
    // The glide takes 150 ms, so at 175 ms the rows have arrived and the fade can start.
    startTimer(fadeTimer, 175);
}

void LayerController::timerCallback(int timerId)
{
    // Stopping the timer makes each one fire once per start. Id 100 means the press was held long
    // enough to drag rows, and id 1000 means a finished drag should now be rendered.
    stopTimer(timerId);
    if (timerId == fadeTimer)
    {
        // All rows are faded in, as there is no record of which ones are new.
        for (LayerItem* row : rows)
            animator.fadeIn(row, 150);
    }
    else if (timerId == 100)
        dragArmed = true;
    else if (timerId == 1000 && layerManager != nullptr)
    {
        // The index counts rows, so + 1 gives the stack layer. If row 1 was the lowest to change,
        // rendering restarts at stack layer 2 and the layers below are kept; if row 0 changed,
        // everything is redone.
        if (lowestMovedIndex != 0)
            layerManager->invalidateFrom(layerManager->getLayer(lowestMovedIndex + 1), true);
        else
        {
            layerManager->invalidateAll();
            layerManager->requestRender(nullptr);
        }
        // One undo state covers the whole drag, however many places the row passed through.
        LayerPanelHost::current().pushUndoState();
    }
}

// ---- buttons and menus -------------------------------------------------------------------------------

void LayerController::controlChanged(juce::Component* control)
{
    // This is the menu itself reporting, not one of its entries, so it just has to be closed. The
    // test comes before the image check, so that the menu can be closed without a working image
    // too.
    if (control != nullptr && control == subLayerMenu)
    {
        closeSubLayerMenu();
        return;
    }
    if (control == nullptr || LayerPanelHost::current().getWorkingImage() == nullptr || layerManager == nullptr)
        return;
    const juce::String name = control->getName();
    // Controls are told apart by name, so these strings must match the names given in buildPanel
    // and openSubLayerMenu.
    if (name == "addLayerButton")
    {
        // Replacing the pointer destroys the previous popover. The choice comes back later through
        // popoverItemChosen, which tells the popovers apart by the name given here.
        popover = std::make_unique<SxPopoverComboBox>("addLayerButtonComboBox", 125, 500, true);
        popover->callback = this;
        if (delegate != nullptr)
            delegate->fillLayerStyleMenu(popover.get());
        popover->showPopover(addButton);
    }
    else if (name == "duplicateLayerButton")
    {
        popover = std::make_unique<SxPopoverComboBox>("duplicateLayerPopoverBox", 150, 150, false);
        popover->callback = this;
        popover->addItem("Duplicate Layer");
        popover->addItem("Reset Layers");
        popover->addItem("Save Layer Preset");
        popover->showPopover(duplicateButton);
    }
    else if (name == "removeLayerButton")
        removeSelected();
    else if (name.contains(subLayerEntryName))
        chooseSubLayer(control);
    else if (name == "addSubLayerButton")
        openSubLayerMenu();
}

void LayerController::popoverItemChosen(SxPopoverComboBox* box, int itemIndex)
{
    if (box == nullptr)
        return;
    const juce::String name = box->getName();
    if (name == "addLayerButtonComboBox")
    {
        if (delegate != nullptr)
            delegate->addLayerOfStyle(box, itemIndex);
    }
    else if (name == "duplicateLayerPopoverBox")
    {
        // The index follows the order of the addItem calls in controlChanged: 0 duplicates, 1
        // resets and 2 saves a preset. Changing that order means changing these numbers too.
        if (itemIndex == 1)
        {
            // The answer may come much later, so the callback captures nothing and doesn't depend
            // on this panel still existing.
            LayerPanelHost::current().confirm("Reset Layers?",
                                              "This will clear your layers and set them to the defaults",
                                              [](bool ok)
                                              {
                                                  if (ok)
                                                      LayerPanelHost::current().resetLayers();
                                              });
        }
        else if (itemIndex == 2)
        {
            if (delegate != nullptr)
                delegate->saveSelectedLayersAsPreset();
        }
        else if (itemIndex == 0)
            duplicateSelected();
    }
}

void LayerController::openSubLayerMenu()
{
    // One menu at a time: a second request while it is open does nothing.
    if (subLayerMenu != nullptr || addSubLayerButton == nullptr)
        return;
    const juce::Array<Layer*> prototypes = getSubLayerPrototypes();
    const int count = prototypes.size();
    auto content = std::make_unique<SxComponent>(juce::String());
    content->setSize(150, std::max(35 * count, 50));
    for (int j = 0; j < count; ++j)
    {
        // Entries are 32 high and 37 apart. For j = 1 the entry covers 37 to 69, and its separator
        // lies at 37 + 32 + 5 = 74, where the next entry starts.
        const int y = 37 * j;
        auto* entry = new SxImageButton(subLayerEntryName + juce::String(j));
        entry->setBounds(0, y, content->getWidth(), 32);
        entry->setEnabled(true);
        const juce::Image lit = loadInterfaceImage("ShareTableButton_Down");
        const juce::Colour clear = juce::Colours::transparentBlack;
        // One image serves all three states through its opacity: invisible at rest, 0.9 when
        // hovered and full when pressed. The text is a separate label on top.
        entry->setImages(false, true, false, lit, 0.0f, clear, lit, 0.9f, clear, lit, 1.0f, clear);
        entry->addListener(this);
        content->addAndMakeVisible(entry);

        auto* label =
            new SxLabel(subLayerEntryName + juce::String("Label") + juce::String(j), prototypes[j]->getDisplayName());
        label->setFont(juce::Font(14.0f, juce::Font::plain));
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setJustificationType(juce::Justification::centred);
        // Clicks on the label have to reach the entry below it, which is the one that reports to
        // the panel.
        label->setInterceptsMouseClicks(false, false);
        entry->addAndMakeVisible(label);
        SxBounds::apply(*label, "0, 0, left + parent.width, top + parent.height");

        auto* separator = new SxImageComponent();
        separator->showImageStretched("breaker-bar_share");
        separator->setInterceptsMouseClicks(false, false);
        const juce::Image bar = loadInterfaceImage("breaker-bar_share");
        separator->setBounds(3, y + 32 + 5, content->getWidth(), bar.getHeight() / 2);
        content->addAndMakeVisible(separator);
    }
    juce::Component* main = WidgetHost::current().getMainComponent();
    juce::Component* window = (main != nullptr ? main : this)->getTopLevelComponent();
    // The panel keeps the content alive because the box is given just a reference to it. Both are
    // released together in closeSubLayerMenu.
    subLayerMenuContent = std::move(content);
    subLayerMenu =
        new SxCallOutBox(*subLayerMenuContent,
                         window->getLocalArea(addSubLayerButton, addSubLayerButton->getLocalBounds()), window, false);
    subLayerMenu->owner = this;
    WidgetHost::current().enterModalComponent(subLayerMenu, false);
    resized();
}

void LayerController::closeSubLayerMenu()
{
    if (subLayerMenu == nullptr)
        return;
    // Clearing the member first makes a nested call return at once, and clearing the owner cuts
    // the box's link to this panel before it is dismissed.
    SxCallOutBox* box = std::exchange(subLayerMenu, nullptr);
    box->owner = nullptr;
    if (!box->isDismissed())
        WidgetHost::current().exitModalComponent(box);
    // The content belongs to subLayerMenuContent, so it is taken out of the box before the box is
    // deleted.
    box->removeAllChildren();
    delete box;
    subLayerMenuContent.reset();
}

void LayerController::chooseSubLayer(juce::Component* entry)
{
    // A name that ends in "Registry2" gives 2, the position in the prototype list when the menu
    // was built.
    const int j = entry->getName().fromFirstOccurrenceOf(subLayerEntryName, false, false).getIntValue();
    // The entry belongs to the menu: let the click finish before the menu goes.
    juce::Component::SafePointer<LayerController> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            // The pointer has become null if the panel was destroyed before this message was
            // handled.
            if (self != nullptr)
                self->closeSubLayerMenu();
        });
    if (subLayerMenu != nullptr)
    {
        // The menu disappears at once, while its deletion waits for the message posted above.
        WidgetHost::current().exitModalComponent(subLayerMenu);
        subLayerMenu->setVisible(false);
    }
    if (rows.empty())
        return;
    // The list is fetched again, so its order must be the same as when the menu opened. The range
    // check covers a list that has become shorter.
    const juce::Array<Layer*> prototypes = getSubLayerPrototypes();
    if (j < 0 || j >= prototypes.size())
        return;
    std::unique_ptr<Layer> instance = prototypes[j]->createInstance();
    auto* subLayer = dynamic_cast<SubLayer*>(instance.get());
    // If the prototype made something other than a sub-layer, the unique pointer disposes of it
    // here.
    if (subLayer == nullptr)
        return;
    // The new sub-layer goes to the lowest row that is selected or contains a selected sub-layer,
    // so it can be added beside a selected sibling.
    LayerItem* target = nullptr;
    for (LayerItem* row : rows)
        if (row->layer->isSelected() || row->hasSelectedSubLayer())
        {
            target = row;
            break;
        }
    if (target == nullptr)
        return;
    // The row takes over the instance; the plain subLayer pointer taken above is what the rest of
    // the method uses.
    SubLayerItem* subRow = target->addSubLayer(std::move(instance), -1);
    selectItem(subRow, false, false);
    subLayer->subLayerChanged();
    resized();
    LayerPanelHost::current().pushUndoState();
}

// ---- drag reordering ----------------------------------------------------------------------------------

void LayerController::mouseDown(const juce::MouseEvent& e)
{
    dragImage.reset();
    if (LayerPanelHost::current().getWorkingImage() == nullptr || rowContainer == nullptr)
        return;
    // 1000 means that no row has moved yet. mouseDrag lowers it with std::min, and mouseUp takes
    // any smaller value as a sign of a real change.
    lowestMovedIndex = 1000;

    LayerItem* row = nullptr;
    juce::Component* source = e.eventComponent;
    juce::Component* parent = source != nullptr ? source->getParentComponent() : nullptr;
    // A press may hit a part of a row, so the row is looked for through the component's parent and
    // then the component itself, first as a centre item and then as a row. Anything else leaves
    // the row null.
    if (auto* centre = dynamic_cast<LayerCenterItem*>(parent))
        row = centre->owningRow;
    else if (auto* centreItself = dynamic_cast<LayerCenterItem*>(source))
        row = centreItself->owningRow;
    else if (auto* parentRow = dynamic_cast<LayerItem*>(parent))
        row = parentRow;
    else
        row = dynamic_cast<LayerItem*>(source);

    dragInProgress = false;
    // Rows of the list only: a sub-row is not one, and moving it as one
    // would tear the list and the stack apart.
    if (row != nullptr && rowIndex(row) < 0)
        row = nullptr;
    pressedRow = row;
    // Pinned rows can't be dragged, so pressing one counts as pressing nothing.
    if (row != nullptr && !row->layer->isPinned())
    {
        row->dragging = false;
        dragArmed = false;
        // Positions are measured in the container, not on the pressed component, because the
        // component moves during the drag.
        lastMouseY = e.getEventRelativeTo(rowContainer).getPosition().y;
        // Holding for 400 ms arms the drag. Until then the scroller, which gets the press as well,
        // treats movement as scrolling.
        startTimer(100, 400);
        if (scroller != nullptr)
            scroller->mouseDown(e);
    }
    else
        pressedRow = nullptr;
}

void LayerController::mouseDrag(const juce::MouseEvent& e)
{
    if (LayerPanelHost::current().getWorkingImage() == nullptr || rowContainer == nullptr || scroller == nullptr)
        return;
    const juce::Point<int> p = e.getEventRelativeTo(rowContainer).getPosition();
    bool armedByGrip = false;
    if (!dragInProgress && !dragArmed)
    {
        // A drag inside the grip area needs no waiting and no minimum distance.
        dragArmed = gripBox.contains(p);
        armedByGrip = dragArmed;
    }
    // Movements of up to 8 units count as a shaky click, unless a drag is already running or began
    // at the grip.
    if (pressedRow == nullptr || !(e.getDistanceFromDragStart() > 8 || dragInProgress || armedByGrip))
        return;
    // Each movement restarts the 400 ms, so steady scrolling doesn't turn into a row drag, but a
    // pause with the button held does.
    startTimer(100, 400);

    if (!dragArmed)
    {
        pressedRow->dragging = true;
        scroller->mouseDrag(e);
        return;
    }

    // Dragging an unselected row moves that row alone and drops anything gathered so far; dragging
    // a selected one moves the whole selection. The loop runs from the top, so moving is ordered
    // top to bottom.
    std::vector<LayerItem*> moving;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        LayerItem* row = *it;
        if (row == pressedRow && !row->layer->isSelected())
        {
            moving = {pressedRow};
            pressedRow->dragging = true;
            break;
        }
        if (row->layer->isSelected())
        {
            row->dragging = true;
            moving.push_back(row);
        }
    }
    if (moving.empty())
        return;

    if (dragImage == nullptr)
    {
        // Made once per drag: a piece as wide as the row and 15 units higher, kept behind the row
        // so that the shadow shows just below its lower edge.
        auto image = std::make_unique<SxComponent>(juce::String());
        image->setSize(pressedRow->getWidth(), pressedRow->getHeight() + 15);
        image->setInterceptsMouseClicks(false, false);
        auto* shadow = new SxImageComponent();
        shadow->showImageStretched("bar_top-shadow");
        shadow->setComponentID("topBarShadow");
        image->addAndMakeVisible(shadow);
        SxBounds::apply(*shadow, "0, parent.height - 15, left + parent.width, top + 15");
        rowContainer->addAndMakeVisible(image.get());
        dragImage = std::move(image);
    }
    dragInProgress = true;
    const int dy = p.y - lastMouseY;

    // A group is measured by its lowest row, which is the last one gathered.
    LayerItem* measured = moving.size() == 1 ? pressedRow : moving.back();
    if (moving.size() > 1)
        for (LayerItem* row : moving)
            row->toFront(false);
    // A running animation or a position expression would pull the row away from the pointer.
    animator.cancelAnimation(pressedRow, false);
    pressedRow->setPositioner(nullptr);
    pressedRow->setTopLeftPosition(pressedRow->getX(), pressedRow->getY() + dy);
    // The order puts the image above the other rows and the dragged row above the image.
    dragImage->toFront(false);
    pressedRow->toFront(false);
    dragImage->setTopLeftPosition(pressedRow->getPosition());
    const int target = findDropIndex(measured);
    const int index = rowIndex(measured);
    // Layers below the lowest row touched stay valid, so the minimum over the whole drag is kept.
    // Going from 4 to 2 and back to 3 leaves 2.
    if (index != target)
        lowestMovedIndex = std::min({lowestMovedIndex, index, target});
    lastMouseY = p.y;

    dropDraggedItems(target, moving, pressedRow);

    const juce::Point<int> inScroller = e.getEventRelativeTo(scroller).getPosition();
    // When the pointer is near an edge and the list scrolls, drag events repeat every 50 ms, so
    // scrolling goes on while the pointer rests.
    if (scroller->autoScroll(inScroller.x, inScroller.y, 15, 30))
        juce::Desktop::getInstance().beginDragAutoRepeat(50);
}

// Finds the slot whose centre is nearest to the row's centre. With three rows 60 high the slot
// centres are 31, 92 and 153 for indices 2, 1 and 0; a row dragged to y 50 has its centre at 80,
// which is nearest to 92, so the result is 1. On a tie the upper slot wins, and null gives -1.
int LayerController::findDropIndex(LayerItem* row)
{
    int best = rowIndex(row);
    if (row == nullptr)
        return best;
    const int centre = row->getY() + row->getHeight() / 2;
    int bestDistance = 10000, offset = 0;
    for (int i = int(rows.size()) - 1; i >= 0; --i)
    {
        const int height = rows[size_t(i)]->getTotalHeight();
        const int place = offset + height / 2 + 1;
        const int distance = std::abs(place - centre);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
        offset += height + 1;
    }
    return best;
}

// Runs on each drag event, so list and stack follow the pointer before the button is released. A
// single row is moved to target; a group ignores target and is placed by regroupDraggedItems.
void LayerController::dropDraggedItems(int target, std::vector<LayerItem*> moving, LayerItem* pressed)
{
    if (moving.empty() || layerManager == nullptr)
        return;
    if (moving.size() == 1)
    {
        LayerItem* row = moving.front();
        const int index = rowIndex(row);
        if (index < 0 || index == target || target < 0)
            return;
        // The list is changed only after the manager has handed the layer over, so a failure here
        // leaves both orders as they were.
        std::unique_ptr<Layer> layer = layerManager->detachLayer(row->layer);
        if (layer == nullptr)
            return;
        rows.erase(rows.begin() + index);
        // The target counts in the list without the row. With A, B, C, D, moving A to 2 leaves B,
        // C, D; stack layer 3 is then D, and A goes below it in both orders: B, C, A, D.
        if (target < int(rows.size()))
        {
            // Stack layer target + 1 is the place of row index target.
            layer = layerManager->insertLayerBefore(std::move(layer), layerManager->getLayer(target + 1));
            // A layer handed back wasn't placed, so it goes on top and isn't lost.
            if (layer != nullptr)
                layerManager->appendLayer(std::move(layer));
            rows.insert(rows.begin() + target, row);
        }
        else
        {
            layerManager->appendLayer(std::move(layer));
            rows.push_back(row);
        }
        int y = 0;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        {
            // The dragged row follows the pointer and isn't animated, but its height still counts,
            // which leaves a gap where it would land.
            if (*it != row)
            {
                animator.animateComponent(*it, {0, y, (*it)->getWidth(), (*it)->getTotalHeight()}, 1.0f, 150, false,
                                          0.5, 0.5, 0);
            }
            y += (*it)->getTotalHeight() + 1;
        }
        return;
    }

    for (LayerItem* row : rows)
        row->setComponentID({});
    // The other selected rows are positioned relative to this ID, so it must belong to one row at
    // a time; that is why the IDs were cleared first.
    pressed->setComponentID("draggingLayer");
    regroupDraggedItems(moving, pressed);

    const std::vector<LayerItem*> above = collectSelectedItems();
    // Offsets for the selected rows above the pressed one. With two of them, all 60 high, they
    // start at 122 and 61 above it; rows below it get 61 and 122.
    int aboveOffset = int(above.size()) * (pressed->getTotalHeight() + 1);
    int belowOffset = 0;
    bool pastPressed = false;
    int y = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        LayerItem* row = *it;
        if (!row->layer->isSelected())
        {
            animator.animateComponent(row, {0, y, row->getWidth(), row->getTotalHeight()}, 1.0f, 150, false, 0.5, 0.5,
                                      0);
        }
        else if (row == pressed)
            pastPressed = true;
        else
        {
            // From here on the expression moves the row along with the pressed one, and a running
            // animation would work against it.
            animator.cancelAnimation(row, false);
            const juce::String size =
                ", left + " + juce::String(row->getWidth()) + ", top + " + juce::String(row->getHeight());
            if (!pastPressed)
            {
                SxBounds::apply(*row, "0, draggingLayer.top - " + juce::String(aboveOffset) + size);
                aboveOffset -= row->getTotalHeight() + 1;
            }
            else
            {
                belowOffset += row->getTotalHeight() + 1;
                SxBounds::apply(*row, "0, draggingLayer.top + " + juce::String(belowOffset) + size);
            }
        }
        y += row->getTotalHeight() + 1;
    }
}

std::vector<LayerItem*> LayerController::collectSelectedItems()
{
    // Gathers the selected rows above the pressed one, from top to bottom. It stops at pressedRow,
    // which isn't included.
    std::vector<LayerItem*> found;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        if (*it == pressedRow)
            break;
        if ((*it)->layer->isSelected())
            found.push_back(*it);
    }
    return found;
}

std::vector<LayerItem*> LayerController::collectSelectedItemsBelow()
{
    // The counterpart of collectSelectedItems: selected rows below the pressed one, again from top
    // to bottom.
    std::vector<LayerItem*> found;
    bool past = false;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        if (*it == pressedRow)
        {
            past = true;
            continue;
        }
        if (past && (*it)->layer->isSelected())
            found.push_back(*it);
    }
    return found;
}

// Gathers the selected rows into one block near the dragged position. Selected and unselected rows
// each keep their order among themselves.
void LayerController::regroupDraggedItems(const std::vector<LayerItem*>& moving, LayerItem* pressed)
{
    (void)moving;
    if (pressed == nullptr || layerManager == nullptr)
        return;
    // At least 1, because it is used as a divisor below.
    const int height = std::max(1, pressed->getTotalHeight());
    const std::vector<LayerItem*> above = collectSelectedItems();
    const int groupTop = pressed->getY() - int(above.size()) * (above.empty() ? 0 : above.front()->getTotalHeight());
    // The number of unselected rows that stay above the block, counted in rows of the pressed
    // one's height. With the pressed row at 130, a height of 60 and one selected row above, the
    // group starts at 70 and (70 + 30) / 60 gives 1. Dragging beyond the top gives 0.
    const int place = std::max(0, int(float(groupTop + height / 2) / float(height)));

    std::vector<LayerItem*> unselected, selected;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        ((*it)->layer->isSelected() ? selected : unselected).push_back(*it);
    std::vector<LayerItem*> order;
    // Dragging far below the end can give more places than there are unselected rows; the block
    // then goes last.
    const size_t lead = std::min(unselected.size(), size_t(place));
    order.insert(order.end(), unselected.begin(), unselected.begin() + long(lead));
    order.insert(order.end(), selected.begin(), selected.end());
    order.insert(order.end(), unselected.begin() + long(lead), unselected.end());
    // Most drag events don't change the order, and stopping here spares taking the whole stack
    // apart each time.
    if (order == std::vector<LayerItem*>(rows.rbegin(), rows.rend()))
        return;
    // The order was built from the top down, while rows are stored from the bottom up.
    rows.assign(order.rbegin(), order.rend());

    stackLayersAsRows();
}

void LayerController::stackLayersAsRows()
{
    // Takes the layers out of the manager and appends them again in row order, which makes the
    // stack match the list. Ownership rests in this vector in between, so whatever isn't put back
    // would be destroyed.
    std::vector<std::unique_ptr<Layer>> taken = layerManager->removeLayers(false, false);
    for (LayerItem* row : rows)
        for (auto& layer : taken)
            if (layer.get() == row->layer)
            {
                // Moving leaves a null entry behind, which is how the last loop recognises the
                // layers that had no row.
                layerManager->appendLayer(std::move(layer));
                break;
            }
    // A layer without a row keeps its place on top rather than being lost.
    for (auto& layer : taken)
        if (layer != nullptr)
            layerManager->appendLayer(std::move(layer));
}

void LayerController::mouseUp(const juce::MouseEvent& e)
{
    dragImage.reset();
    // The auto-scroll's repeated drags end with the drag, not at the next press.
    juce::Desktop::getInstance().beginDragAutoRepeat(0);
    if (scroller == nullptr || LayerPanelHost::current().getWorkingImage() == nullptr || layerManager == nullptr)
        return;
    juce::Component* source = e.eventComponent;
    auto* sub = source != nullptr ? dynamic_cast<SubLayerItem*>(source->getParentComponent()) : nullptr;
    for (LayerItem* row : rows)
        row->dragging = false;
    scroller->mouseUp(e);

    // A plain click or a scroll has changed no order, so the steps below apply only to a real row
    // drag.
    if (dragInProgress && pressedRow != nullptr)
    {
        // Brings the stack in line with the final row order before the pinned layer is handled.
        stackLayersAsRows();

        Layer* pinned = layerManager->findPinnedLayer();
        if (pinned != nullptr && pinned != layerManager->getEffectLayer())
        {
            layerManager->keepPinnedLayerFirst();
            // With the pinned layer back at row 0, row 1 is the lowest that can differ, so
            // rendering restarts at stack layer 2.
            lowestMovedIndex = 1;
            if (LayerItem* row = findItemForLayer(pinned))
            {
                // The manager has moved the layer; the row has to follow, or row indices and stack
                // positions would no longer match.
                rows.erase(rows.begin() + rowIndex(row));
                rows.insert(rows.begin(), row);
            }
        }
        // Waits 160 ms, just longer than the 150 ms glide, so that rendering doesn't start while
        // the rows are still moving.
        if (lowestMovedIndex < 1000)
            startTimer(1000, 160);
        // The "draggingLayer" ID is released now that the drag is over, so that the next drag can
        // give it to another row.
        for (LayerItem* row : rows)
            row->setComponentID({});
        if (sub != nullptr && sub->parentRow != nullptr)
            sub->parentRow->layoutSubRowsAnimated();
        else
            layoutItemsAnimated();
    }
    // A release on an image inside a sub-row is passed on to the sub-row, converted to its own
    // coordinates.
    if (sub != nullptr && dynamic_cast<juce::ImageComponent*>(source) != nullptr)
        sub->mouseUp(e.getEventRelativeTo(sub));
}
