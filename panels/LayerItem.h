#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Layer;
class LayerController;
class LayerItem;
class SubLayerItem;
class SxImageButton;
class SxImageComponent;
class SxLabel;
class SxSliderBase;

// The middle of a layer row: the layer's name on its background, editable
// with one click once the row's layer is selected.
class LayerCenterItem : public SxComponent, public juce::Button::Listener, public juce::Label::Listener
{
public:
    LayerCenterItem(const juce::String& text, LayerCenterItemCallback* callback);
    ~LayerCenterItem() override;

    virtual void buttonHook() {}
    virtual void buildContents();

    void buttonClicked(juce::Button*) override { buttonHook(); }
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    // Also for clicks on the name label.
    void mouseUp(const juce::MouseEvent& e) override;
    void labelTextChanged(juce::Label* label) override;

    SxLabel* nameLabel = nullptr;      // a child
    LayerCenterItemCallback* callback; // not owned
    juce::String nameText;
    LayerItem* owningRow = nullptr; // not owned
};

// The middle of a sub-row: the sub-layer's name, never editable.
class SubLayerCenterItem : public LayerCenterItem
{
public:
    using LayerCenterItem::LayerCenterItem;

    void buildContents() override;
    void mouseUp(const juce::MouseEvent& e) override;
};

// One row of the layer panel: the selection background, the visibility box,
// the name, a lock for a pinned layer, an optional opacity slider and one
// sub-row per sub-layer. The layer creates the row (Layer::createLayerItem);
// the panel names, places and builds it. The row never owns its layer.
class LayerItem : public SxComponent,
                  public juce::Button::Listener,
                  public SxControlChangedCallback,
                  public juce::MultiTimer,
                  public LayerCenterItemCallback,
                  public juce::Slider::Listener,
                  public juce::ComboBox::Listener
{
public:
    static constexpr int rowHeight = 41;
    static constexpr int subRowHeight = 26;

    explicit LayerItem(Layer* shownLayer);
    ~LayerItem() override;

    virtual int getRowHeight() const { return rowHeight; }
    // The row and its sub-rows (when the layer shows them).
    virtual int getTotalHeight() const;
    virtual bool hasSelectedSubLayer() const;
    virtual void buildRow();
    virtual juce::Image getBackgroundImage(bool selected) const;
    virtual int getSubLayerCount() const;
    // Adds the sub-layer to the row's layer (index -1 appends, else after
    // position index) and its sub-row; returns the sub-row.
    virtual SubLayerItem* addSubLayer(std::unique_ptr<Layer> subLayer, int index);
    // Moves the sub-row and its sub-layer so both lists keep one order.
    virtual void moveSubLayer(int newIndex, SubLayerItem* subRow);
    virtual void layoutSubRowsAnimated();
    // The index of the sub-row place nearest to the dragged sub-row.
    virtual int findSubDropIndex(SubLayerItem* subRow);
    // Hides the visibility box (a layer that is always shown has none).
    virtual void hideAttachedComponent();
    // Re-reads visibility and selection (not the name, not the opacity).
    virtual void refreshFromModel();

    void update() override { refreshFromModel(); }
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent& e) override;
    void controlChanged(juce::Component* control) override;
    void timerCallback(int timerId) override;
    void layerNameChanged(const juce::String& newName) override;
    void buttonClicked(juce::Button* button) override { controlChanged(button); }
    void sliderValueChanged(juce::Slider* slider) override { controlChanged(slider); }
    void comboBoxChanged(juce::ComboBox* box) override { controlChanged(box); }

    Layer* layer;                     // not owned
    LayerController* panel = nullptr; // not owned
    EaseComponentAnimator animator;   // moves and fades the sub-rows
    bool dragging = false;            // part of the panel's drag under way
    bool pinned;                      // read once
    LayerCenterItem* centerItem = nullptr;
    SxSliderBase* opacitySlider = nullptr;
    std::vector<SubLayerItem*> subRows; // in the layer's sub-layer order, children of the container
    SxImageComponent* background = nullptr;
    SxImageButton* visibleCheckbox = nullptr;
    SxImageComponent* lockIcon = nullptr;
    SxComponent* subRowContainer = nullptr;

protected:
    void setCheckboxImages(const juce::String& normal, const juce::String& pressed);
    // Gives the kept expression a new height (and, when given, a new top).
    void applyTotalHeight(bool keepCurrentTop);
    void placeSubRowContainer();
};

// The row of a sub-layer, inside its parent row.
class SubLayerItem : public LayerItem
{
public:
    explicit SubLayerItem(Layer* subLayer);
    ~SubLayerItem() override;

    int getRowHeight() const override { return subRowHeight; }
    int getTotalHeight() const override { return subRowHeight; }
    void buildRow() override;
    void refreshFromModel() override;
    void controlChanged(juce::Component* control) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    Layer* subLayer;                // the same object as layer
    LayerItem* parentRow = nullptr; // not owned
};

// Installs the row factory through which layers make their rows.
void installLayerItemFactory();
