#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"

#include <map>
#include <memory>
#include <vector>

class SxSlider;

// A row of two or three items side by side, added to a list as one item.
// Deleting it deletes the items in it.
class SxLayoutControllerCombinedComponent : public SxComponent
{
public:
    SxLayoutControllerCombinedComponent();
    ~SxLayoutControllerCombinedComponent() override;
};

// The engine of every vertical list of controls: stacks its items from the
// top with per-item gaps and a fixed spacing below each, makes each item as
// wide as the list unless it keeps its own bounds expression, measures the
// stack (looking into nested lists), and shows or hides items with fades
// while the others glide to their new places. Attached items are children of
// the controller and are deleted with it; adding and removing never lays
// anything out: the owner calls layoutItems afterwards.
class SxLayoutController : public SxFrameworkComponent<juce::Component>, public juce::MultiTimer
{
public:
    explicit SxLayoutController(int spacing);
    ~SxLayoutController() override;

    virtual void appendItem(juce::Component* item);
    virtual void addItem(juce::Component* item, bool keepOwnBounds);
    virtual void removeItem(juce::Component* item);
    virtual void addFullWidthItem(juce::Component* item, bool keepOwnBounds);
    virtual void addItemPair(juce::Component* left, juce::Component* right, bool keepOwnBounds);
    virtual void addItemTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                               bool keepOwnBounds);
    virtual void insertItemAfter(juce::Component* item, juce::Component* reference, bool keepOwnBounds);
    // Inserts one place above the item that precedes the reference (index of
    // the reference - 1, at least 0), not directly before the reference:
    // panels built on this list place their items by that rule.
    virtual void insertItemBefore(juce::Component* item, juce::Component* reference, bool keepOwnBounds);
    virtual void insertItemAtTop(juce::Component* item, bool keepOwnBounds);
    // Empties the list and forgets the gaps; keep-own-bounds flags stay.
    virtual void clearItems();
    virtual void setItemTopGap(juce::Component* item, int pixels);
    virtual void setItemBottomGap(juce::Component* item, int pixels);
    // The first slider row of that name; items of the name that are not
    // slider rows are passed over.
    virtual SxSlider* findSliderByName(const juce::String& name) const;
    virtual juce::Component* findItemByName(const juce::String& name) const;
    // Places every item; hidden items (alpha 0) keep a place but take no room.
    virtual void layoutItems();
    // The height of the stack, top margin and the spacing after the last item
    // included; with skipHidden, items asked to hide add nothing.
    virtual int measureContentHeight(bool skipHidden);

    // Records a wanted visibility for the next applyVisibilityChanges.
    void setItemShown(juce::Component* item, bool shown);
    // Fades out the items asked to hide, lets the others glide to their new
    // places, then fades in the items asked to show, over t milliseconds.
    void applyVisibilityChanges(int milliseconds, bool relayoutAnyway);
    // The placement of layoutItems, glided over t milliseconds with the curve.
    void animateItemsToLayout(int milliseconds, int easingCurve);
    void clearTrackedItems();

    void paint(juce::Graphics&) override {}
    void timerCallback(int timerId) override;

    int getTopMargin() const { return topMargin; }
    void setTopMargin(int margin) { topMargin = margin; }
    int getSpacing() const { return spacing; }
    int getContentHeight() const { return contentHeight; }
    const juce::Array<juce::Component*>& getItems() const { return items; }
    int getItemTopGap(juce::Component* item) const;
    int getItemBottomGap(juce::Component* item) const;
    bool keepsOwnBounds(juce::Component* item) const;

    enum TimerIds
    {
        unusedTimer = 100,
        showTimer = 105,
        fadeInTimer = 106,
        glideTimer = 110,
        finishTimer = 120
    };

private:
    // Per-item values, found again by the item itself. The weak reference
    // tells a live item from a new one that reuses a freed item's address.
    struct ItemValue
    {
        juce::Component::SafePointer<juce::Component> item;
        int value = 0;
    };
    using ItemTable = std::map<const juce::Component*, ItemValue>;
    static int readItemValue(const ItemTable& table, juce::Component* item);
    static void writeItemValue(ItemTable& table, juce::Component* item, int value);
    void noteKeepOwnBounds(juce::Component* item, bool keepOwnBounds);

    struct TrackedItem
    {
        juce::Component* item;
        bool wantedShown;
    };
    static bool isShown(const juce::Component* item);
    bool isHideRequested(const juce::Component* item) const;
    bool takesPartInAnimation(juce::Component* item) const;
    int visibilityDelay() const;
    int itemHeightForMeasure(juce::Component* item);
    SxLayoutControllerCombinedComponent* makeRow(std::initializer_list<juce::Component*> rowItems);

    int topMargin = 0;
    int spacing;
    int contentHeight = 0;
    juce::Array<juce::Component*> items;
    ItemTable topGaps, bottomGaps, keepFlags;
    EaseComponentAnimator animator;
    std::vector<std::unique_ptr<TrackedItem>> trackedItems;
    int animationTime = 300;
    std::vector<TrackedItem*> showList, hideList;
    std::vector<juce::Component*> hideRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLayoutController)
};
