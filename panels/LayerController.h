#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxOpensOnOthers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Layer;
class LayerItem;
class LayerManager;
class SxCallOutBox;
class SxImageButton;
class SxLabel;
class SxNamingDialog;
class SxPopoverComboBox;
class SxScroller;

// What the layer panel tells its owner and asks of it.
class LayerControllerDelegate
{
public:
    virtual ~LayerControllerDelegate() = default;

    // Unused by the panel; owners answer null.
    virtual juce::Component* getLayerPanelAccessory() { return nullptr; }
    // A new layer of the prototype's class, ready for the stack.
    virtual std::unique_ptr<Layer> createLayer(Layer& prototype) = 0;
    // The single selected layer, or null when none or several are selected.
    virtual void layerSelectionChanged(Layer* layer) = 0;
    // One item per layer style, in the owner's order.
    virtual void fillLayerStyleMenu(SxPopoverComboBox* menu) = 0;
    // Creates a layer of that style, adds it through addLayerItem (index -1)
    // and asks for its render.
    virtual void addLayerOfStyle(SxPopoverComboBox* menu, int itemIndex) = 0;
    // Opens the owner's dialog that saves the selected layers as a layer preset.
    virtual SxNamingDialog* saveSelectedLayersAsPreset() = 0;
};

// Told after selections, additions and removals.
class LayerSelectionListener
{
public:
    virtual ~LayerSelectionListener() = default;
    virtual void layerSelected(Layer* layer) = 0;
};

// The layer panel: the layers of the document's stack as rows, the top of the
// stack at the top, with selection, adding a layer of a style, duplicating,
// removing, resetting, saving the selection as a layer preset, sub-layers and
// reordering by dragging. The layers, their order, names, visibility and
// selection belong to the layer manager; the panel keeps its rows in step and
// tells its delegate which single layer is selected.
class LayerController : public SxColorComponent,
                        public juce::Button::Listener,
                        public SxControlChangedCallback,
                        public juce::MultiTimer,
                        public SxPopoverComboBoxCallback,
                        public SxOpensOnOthers
{
public:
    // The grip strip above the top row's name (row container coordinates,
    // edges included): a drag step there arms the drag at once.
    static inline const juce::Rectangle<int> gripBox{88, 2, 76, 9};

    LayerController();
    ~LayerController() override;
    void closeWhatItOpened() override { closeSubLayerMenu(); }

    virtual LayerItem* getSelectedItem();
    // Adds the layer to the stack (index -1: directly above the selection,
    // else on top) and its row to the panel; returns the row.
    virtual LayerItem* addLayerItem(std::unique_ptr<Layer> layer, int index);
    virtual void selectAllItems();
    virtual void selectLayer(Layer* layer, bool toggle);
    virtual void selectItem(LayerItem* item, bool toggle, bool noScroll);
    virtual void removeItem(LayerItem* item);
    virtual void removeItemAt(int index);
    virtual void removeLayer(Layer* layer);
    virtual void layoutItemsAnimated();
    virtual LayerItem* findItemForLayer(Layer* layer);
    virtual void updateAddButtons();
    virtual int findDropIndex(LayerItem* row);
    virtual void addLayerListener(LayerSelectionListener* listener);
    virtual void removeLayerListener(LayerSelectionListener* listener);
    virtual void scrollToSelected();
    // Deletes every row and builds them again from the layer manager.
    virtual void layoutItems();
    virtual void buildPanel();

    // Builds the panel on the first call, then rebuilds the rows.
    void update() override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void controlChanged(juce::Component* control) override;
    void buttonClicked(juce::Button* button) override { controlChanged(button); }
    void timerCallback(int timerId) override;
    void popoverItemChosen(SxPopoverComboBox* box, int itemIndex) override;

    // Drag reordering.
    void dropDraggedItems(int target, std::vector<LayerItem*> moving, LayerItem* pressed);
    std::vector<LayerItem*> collectSelectedItems();
    std::vector<LayerItem*> collectSelectedItemsBelow();
    void regroupDraggedItems(const std::vector<LayerItem*>& moving, LayerItem* pressed);

    const std::vector<LayerItem*>& getRows() const { return rows; }
    SxScroller* getScroller() const { return scroller; }
    juce::Component* getRowContainer() const { return rowContainer; }
    SxPopoverComboBox* getOpenPopover() const { return popover.get(); }

    LayerControllerDelegate* delegate = nullptr; // not owned
    LayerManager* layerManager = nullptr;        // not owned
    EaseComponentAnimator animator;              // moves and fades the rows

    SxImageButton* addSubLayerButton = nullptr; // made, never shown (owned)
    SxImageButton* addButton = nullptr;
    SxImageButton* duplicateButton = nullptr;
    SxImageButton* removeButton = nullptr;

    // Drag state.
    bool dragInProgress = false;
    bool dragArmed = false;
    int lastMouseY = 0;
    LayerItem* pressedRow = nullptr;
    int lowestMovedIndex = -1;

private:
    int maximumLayerCount() const;
    bool belowMaximum() const;
    void tellListeners(Layer* layer);
    void bringRowsToFront();
    // The manager's layers in the order of the rows, bottom first.
    void stackLayersAsRows();
    void openSubLayerMenu();
    void chooseSubLayer(juce::Component* entry);
    void closeSubLayerMenu();
    void removeSelected();
    void duplicateSelected();
    LayerItem* makeRow(Layer& layer);
    void sizeRowContainer(int total);
    int rowIndex(const LayerItem* row) const;
    void glide(LayerItem* row, int y);

    int maximumLayers = -1;
    std::vector<LayerItem*> rows; // bottom first; children of the container
    std::vector<LayerSelectionListener*> listeners;
    SxCallOutBox* subLayerMenu = nullptr;
    std::unique_ptr<juce::Component> subLayerMenuContent;
    std::unique_ptr<SxImageButton> ownedAddSubLayerButton;
    std::unique_ptr<SxPopoverComboBox> popover; // the last one opened
    std::unique_ptr<juce::Component> dragImage;
    SxColorComponent* titleBar = nullptr;
    SxLabel* title = nullptr;
    SxColorComponent* listBackground = nullptr;
    SxScroller* scroller = nullptr;
    juce::Component* rowContainer = nullptr; // owned by the scroller
};
