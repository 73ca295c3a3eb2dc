/*
 * Builds a scroller holding an inner component, which holds the layout controller, and keeps the
 * last two sized to the controller's content. Item calls are forwarded to the controller, and
 * added items that take updates are also recorded here so that update() reaches them. Sizing has
 * two steps: the controller measures its content, then layoutContent applies the result. After a
 * change to the items, relayout or animateLayout has to run for the sizes to follow.
 */
#include "widgets/core/SxLayoutComponent.h"

#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxScroller.h"

namespace
{
constexpr int contentExtra = 5;  // below the last item
constexpr int scrollBarRoom = 8; // inner component narrower than the scroller
constexpr int controllerX = 5;
constexpr int controllerRoom = 13; // controller narrower than the inner component
constexpr int backIn = 9;
} // namespace

SxLayoutComponent::SxLayoutComponent(bool isFullWidth, bool isScrollable)
    : SxComponent(), fullWidth(isFullWidth), scrollable(isScrollable)
{
    // A virtual call in a constructor runs this class's version, so a derived rebuildScroller is
    // not used here.
    rebuildScroller(10, 10);
}

SxLayoutComponent::~SxLayoutComponent()
{
    // The animator lets go of the inner component and the controller before they are deleted.
    animator.cancelAllAnimations(false);
    deleteAllChildren();
}

void SxLayoutComponent::recordForUpdates(juce::Component* component)
{
    // Null and components that take no updates are skipped. Both pointers are kept: the weak one
    // tells whether the component still lives, the other is the one to call.
    if (auto* updatable = dynamic_cast<SxUpdateComponent*>(component))
        updatableChildren.push_back({component, updatable});
}

void SxLayoutComponent::forgetForUpdates(juce::Component* component)
{
    // Removes every record of the component, duplicates included.
    updatableChildren.erase(std::remove_if(updatableChildren.begin(), updatableChildren.end(),
                                           [component](const Updatable& u) { return u.component == component; }),
                            updatableChildren.end());
}

void SxLayoutComponent::addAndMakeVisible(juce::Component* child, int zOrder)
{
    recordForUpdates(child);
    SxComponent::addAndMakeVisible(child, zOrder);
}

void SxLayoutComponent::update()
{
    // A copy: an update may change the list.
    const std::vector<Updatable> children = updatableChildren;
    // The weak pointers in the copy also turn null when an earlier update deletes a later
    // component, which is then skipped. A component added meanwhile waits for the next call.
    for (const Updatable& child : children)
        if (child.component != nullptr)
            child.updatable->update();
}

void SxLayoutComponent::rebuildScroller(int spacing, int topMargin)
{
    // The order matters: the animations stop while their targets exist, and the controller goes
    // before the scroller that holds it. The inner component was handed to the scroller, so its
    // pointer is only cleared.
    animator.cancelAllAnimations(false);
    delete controller;
    controller = nullptr;
    delete scroller;
    scroller = nullptr;
    inner = nullptr;
    updatableChildren.clear();

    scroller = new SxScroller("SxLayoutComponentScroller");
    scroller->setInterceptsMouseClicks(true, true);
    addAndMakeVisible(scroller);
    // The expression makes the scroller follow this component's size, although resized() does
    // nothing.
    scroller->setBounds("0, 0, left + parent.width, top +parent.height");
    scroller->horizontal = false;
    if (scrollable)
    {
        scroller->setScrollBarsShown(true, false);
    }
    else
    {
        scroller->setScrollBarsShown(false, false);
        scroller->dragScrolling = false;
    }
    scroller->setScrollBarThickness(10);

    inner = new SxComponent("SxLayoutComponentScrollerInsideComponent");
    scroller->setViewedComponent(inner, true);
    // Drags anywhere on the items reach the scroller.
    inner->addMouseListener(scroller, true);

    controller = new SxLayoutController(spacing);
    controller->setTopMargin(topMargin);
    inner->addAndMakeVisible(controller);

    updateContentSize();
}

void SxLayoutComponent::layoutContent()
{
    if (scroller == nullptr)
        return;
    // A positioner left in place could later re-apply an old expression over these numeric bounds.
    inner->setPositioner(nullptr);
    controller->setPositioner(nullptr);
    // Uses the last measured height, so measureContentHeight must have run; updateContentSize sees
    // to that. Measured content of 200 gives 205.
    const int height = controller->getContentHeight() + contentExtra;
    if (fullWidth)
    {
        inner->setSize(scroller->getWidth(), height);
        controller->setBounds(0, 0, inner->getWidth(), inner->getHeight());
    }
    else
    {
        // With a scroller 300 wide the inner component is 292 and the controller 279 wide from x =
        // 5, which leaves 8 free at its right.
        inner->setSize(scroller->getWidth() - scrollBarRoom, height);
        controller->setBounds(controllerX, 0, inner->getWidth() - controllerRoom, inner->getHeight());
    }
}

void SxLayoutComponent::animateLayout(int milliseconds, bool relayoutAnyway)
{
    animator.cancelAllAnimations(true);
    controller->applyVisibilityChanges(milliseconds, relayoutAnyway);
    if (scroller == nullptr)
        return;

    // Measured after the visibility changes, so that the height counts them.
    controller->measureContentHeight(true);
    inner->setPositioner(nullptr);
    controller->setPositioner(nullptr);

    const int height = controller->getContentHeight() + contentExtra;
    // From an inner height of 205, content of 300 needs 305 and is sized at once. Content of 100
    // needs 105 and glides, over 650 ms when milliseconds is 250. An equal height takes the
    // gliding path too.
    if (inner->getHeight() < height || milliseconds == 0)
    {
        updateContentSize();
        return;
    }

    // Shrinking: the widths follow at once, the heights glide.
    if (fullWidth)
    {
        inner->setSize(scroller->getWidth(), inner->getHeight());
        controller->setBounds(0, 0, inner->getWidth(), controller->getHeight());
    }
    else
    {
        inner->setSize(scroller->getWidth() - scrollBarRoom, inner->getHeight());
        controller->setBounds(controllerX, 0, inner->getWidth() - controllerRoom, controller->getHeight());
    }

    const int time = milliseconds + 400;
    // Reached only with milliseconds at -395 or below, since 0 has returned above; the heights are
    // then set without a glide.
    if (time <= 5)
    {
        inner->setSize(inner->getWidth(), height);
        controller->setSize(controller->getWidth(), height);
        return;
    }
    // The targets start from the present bounds, so the widths must already be set. Both
    // components get the same height and time, which keeps them matched during the glide.
    for (juce::Component* component : {static_cast<juce::Component*>(inner), static_cast<juce::Component*>(controller)})
        animator.animateComponent(component, component->getBounds().withHeight(height), 1.0f, time, false, 0.5, 0.5,
                                  backIn);
}

void SxLayoutComponent::relayout()
{
    // Items are placed first and measured afterwards; updateContentSize alone does not call
    // layoutItems.
    controller->layoutItems();
    updateContentSize();
}

void SxLayoutComponent::updateContentSize()
{
    controller->measureContentHeight(true);
    layoutContent();
}

void SxLayoutComponent::addItem(juce::Component* item, bool keepOwnBounds)
{
    // Items go to the controller and not through addAndMakeVisible, so they are recorded here.
    recordForUpdates(item);
    controller->addItem(item, keepOwnBounds);
}

void SxLayoutComponent::removeItem(juce::Component* item)
{
    // Done while the item is alive: once it is deleted its weak pointer is null and no longer
    // matches.
    forgetForUpdates(item);
    controller->removeItem(item);
}

void SxLayoutComponent::addFullWidthItem(SxComponent* item, bool keepOwnBounds)
{
    recordForUpdates(item);
    controller->addFullWidthItem(item, keepOwnBounds);
}

void SxLayoutComponent::addItemPair(juce::Component* left, juce::Component* right, bool keepOwnBounds)
{
    recordForUpdates(left);
    recordForUpdates(right);
    controller->addItemPair(left, right, keepOwnBounds);
}

void SxLayoutComponent::insertItemAfter(juce::Component* item, juce::Component* reference, bool keepOwnBounds)
{
    recordForUpdates(item);
    controller->insertItemAfter(item, reference, keepOwnBounds);
}

void SxLayoutComponent::insertItemBefore(juce::Component* item, juce::Component* reference, bool keepOwnBounds)
{
    recordForUpdates(item);
    controller->insertItemBefore(item, reference, keepOwnBounds);
}

void SxLayoutComponent::insertItemAtTop(juce::Component* item, bool keepOwnBounds)
{
    // Updates run in the order of recording, not of the list: an item inserted at the top is
    // updated after those recorded earlier.
    recordForUpdates(item);
    controller->insertItemAtTop(item, keepOwnBounds);
}

void SxLayoutComponent::clearItems()
{
    // Adding a still recorded item again gives it a second record; a derived class can call
    // forgetAllForUpdates first.
    controller->clearItems();
}

void SxLayoutComponent::setItemTopGap(juce::Component* item, int pixels)
{
    // Only the controller is told; the inner component keeps its height until the next relayout.
    controller->setItemTopGap(item, pixels);
}

void SxLayoutComponent::setItemBottomGap(juce::Component* item, int pixels)
{
    controller->setItemBottomGap(item, pixels);
}
