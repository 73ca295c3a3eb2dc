#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"

#include <algorithm>
#include <vector>

class SxLayoutController;
class SxScroller;

// The scrolling vertical list on which control panels are built: a layout
// controller inside a scroller, kept in size with its content, with update()
// passed on to the items and children that take updates. Adding items lays
// nothing out: the owner calls relayout (or animateLayout) when done.
class SxLayoutComponent : public SxComponent
{
public:
    SxLayoutComponent(bool fullWidth, bool scrollable);
    ~SxLayoutComponent() override;

    // Sizes the inner component and the controller to the content.
    virtual void layoutContent();
    // Applies pending show and hide requests; a growing list changes size at
    // once, a shrinking one glides to its new height over t + 400 ms.
    virtual void animateLayout(int milliseconds, bool relayoutAnyway);
    // Throws the whole list away, items included, and starts empty.
    virtual void rebuildScroller(int spacing, int topMargin);
    virtual void relayout();
    virtual void updateContentSize();
    virtual void addItem(juce::Component* item, bool keepOwnBounds);
    virtual void removeItem(juce::Component* item);
    virtual void addFullWidthItem(SxComponent* item, bool keepOwnBounds);
    virtual void addItemPair(juce::Component* left, juce::Component* right, bool keepOwnBounds);
    virtual void insertItemAfter(juce::Component* item, juce::Component* reference, bool keepOwnBounds);
    virtual void insertItemBefore(juce::Component* item, juce::Component* reference, bool keepOwnBounds);
    virtual void insertItemAtTop(juce::Component* item, bool keepOwnBounds);
    // Empties the list; the items stay recorded for updates.
    virtual void clearItems();
    virtual void setItemTopGap(juce::Component* item, int pixels);
    virtual void setItemBottomGap(juce::Component* item, int pixels);

    using SxComponent::addAndMakeVisible;
    void addAndMakeVisible(juce::Component* child, int zOrder = -1) override;
    void update() override;

    void paint(juce::Graphics&) override {}
    void resized() override {}
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}

    SxLayoutController* getController() const { return controller; }
    SxScroller* getScroller() const { return scroller; }
    SxComponent* getInnerComponent() const { return inner; }
    bool isFullWidth() const { return fullWidth; }

protected:
    // Records a component that takes updates (a second record updates it twice).
    void recordForUpdates(juce::Component* component);
    void forgetForUpdates(juce::Component* component);
    void forgetAllForUpdates() { updatableChildren.clear(); }

    bool fullWidth;

private:
    // Weakly held: an item taken out of the list may be deleted by its owner.
    struct Updatable
    {
        juce::Component::SafePointer<juce::Component> component;
        SxUpdateComponent* updatable;
    };
    std::vector<Updatable> updatableChildren;
    EaseComponentAnimator animator;
    SxLayoutController* controller = nullptr;
    SxScroller* scroller = nullptr;
    SxComponent* inner = nullptr;
    bool scrollable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLayoutComponent)
};
