/*
 * Stacks items down a column, measures the column and animates items in and out. Adding and
 * inserting only edit the items array; layoutItems later attaches the items as children and places
 * them. Visibility runs in two steps: setItemShown collects wishes, then applyVisibilityChanges
 * carries them out at once or through a chain of one-shot timers that ends in timerCallback's
 * finishTimer case. Both ways place items through animateItemsToLayout, which consults the show
 * and hide lists. Gaps and keep flags sit in side tables keyed by the item's address.
 */
#include "widgets/core/SxLayoutController.h"

#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxLayoutComponent.h"

#include <algorithm>

namespace
{
constexpr int emptyItemHeight = 45;
constexpr int rowWidth = 253;
constexpr int backIn = 9;
constexpr int backOut = 10;

// JUCE components own their positioner, so passing null deletes the present one and leaves the
// item with plain bounds.
void takeOffExpression(juce::Component& item)
{
    item.setPositioner(nullptr);
}

// Items of height 0 that follow the list's width get a usable height.
void giveEmptyItemAHeight(juce::Component& item)
{
    if (item.getHeight() == 0)
        item.setSize(item.getWidth(), emptyItemHeight);
}
} // namespace

SxLayoutControllerCombinedComponent::SxLayoutControllerCombinedComponent() : SxComponent()
{
}

SxLayoutControllerCombinedComponent::~SxLayoutControllerCombinedComponent()
{
    deleteAllChildren();
}

SxLayoutController::SxLayoutController(int spacingBelowItems) : spacing(spacingBelowItems)
{
}

SxLayoutController::~SxLayoutController()
{
    // Timers and animations both work on the items, so they stop before the children are deleted.
    // Ownership follows the child list, not the items array.
    for (int id : {unusedTimer, showTimer, fadeInTimer, glideTimer, finishTimer})
        stopTimer(id);
    animator.cancelAllAnimations(true);
    deleteAllChildren();
}

// A missing entry and a stale one both read as 0, which means no gap in the gap tables and
// "follows the list's width" in the keep table.
int SxLayoutController::readItemValue(const ItemTable& table, juce::Component* item)
{
    const auto found = table.find(item);
    if (found == table.end() || found->second.item.getComponent() != item)
        return 0;
    return found->second.value;
}

void SxLayoutController::writeItemValue(ItemTable& table, juce::Component* item, int value)
{
    table[item] = ItemValue{item, value};
}

int SxLayoutController::getItemTopGap(juce::Component* item) const
{
    return readItemValue(topGaps, item);
}

int SxLayoutController::getItemBottomGap(juce::Component* item) const
{
    return readItemValue(bottomGaps, item);
}

bool SxLayoutController::keepsOwnBounds(juce::Component* item) const
{
    return readItemValue(keepFlags, item) != 0;
}

void SxLayoutController::noteKeepOwnBounds(juce::Component* item, bool keepOwnBounds)
{
    // Only ever set: a flag once given stays with the item.
    if (keepOwnBounds)
        writeItemValue(keepFlags, item, 1);
}

void SxLayoutController::appendItem(juce::Component* item)
{
    items.add(item);
}

void SxLayoutController::addItem(juce::Component* item, bool keepOwnBounds)
{
    items.add(item);
    noteKeepOwnBounds(item, keepOwnBounds);
}

// Takes out every occurrence but deletes nothing. The item stays a child until the next
// layoutItems detaches it, and its gaps and keep flag remain for a later re-adding.
void SxLayoutController::removeItem(juce::Component* item)
{
    items.removeAllInstancesOf(item);
}

void SxLayoutController::addFullWidthItem(juce::Component* item, bool keepOwnBounds)
{
    takeOffExpression(*item);
    // The height is settled first because the setSize below passes it on: an item of height 0 ends
    // up 45 high.
    giveEmptyItemAHeight(*item);
    item->setSize(getWidth(), item->getHeight());
    addItem(item, keepOwnBounds);
}

// The row is as tall as its tallest item: heights 40 and 60 give a row of 253 by 60. Call it
// before expressions are applied to the items, since those change the heights read here. The width
// is only a start value; layoutItems stretches a row that does not keep its own bounds.
SxLayoutControllerCombinedComponent* SxLayoutController::makeRow(std::initializer_list<juce::Component*> rowItems)
{
    auto* row = new SxLayoutControllerCombinedComponent();
    int height = 0;
    for (juce::Component* item : rowItems)
        height = juce::jmax(height, item->getHeight());
    row->setSize(rowWidth, height);
    return row;
}

void SxLayoutController::addItemPair(juce::Component* left, juce::Component* right, bool keepOwnBounds)
{
    const int leftHeight = left->getHeight();
    const int rightHeight = right->getHeight();
    auto* row = makeRow({left, right});
    row->addAndMakeVisible(left);
    // The halves leave 10 pixels between them: in a row 260 wide the left item spans 0 to 125 and
    // the right one 135 to 260. Each keeps the height it had before.
    SxBounds::apply(*left, juce::String::formatted("0, 0, left + (parent.width/2) - 5, top + %d", leftHeight));
    row->addAndMakeVisible(right);
    SxBounds::apply(
        *right, juce::String::formatted("(parent.width/2) + 5, 0, left + parent.width - left, top + %d", rightHeight));
    addItem(row, keepOwnBounds);
}

void SxLayoutController::addItemTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                                       bool keepOwnBounds)
{
    auto* row = makeRow({first, second, third});
    row->addAndMakeVisible(first);
    // In a row 300 wide the items span 0 to 105, 105 to 200 and 200 to 300. All three start 10
    // pixels down and become 34 high, whatever height they came with.
    SxBounds::apply(*first, "0, 10, left + parent.width - (parent.width / 3 * 2) + 5, top + 34");
    row->addAndMakeVisible(second);
    SxBounds::apply(*second, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    row->addAndMakeVisible(third);
    SxBounds::apply(*third, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    addItem(row, keepOwnBounds);
}

void SxLayoutController::insertItemAfter(juce::Component* item, juce::Component* reference, bool keepOwnBounds)
{
    const int index = items.indexOf(reference);
    // A reference that is not in the list gives -1, and the item goes to the end instead.
    if (index < 0)
        items.add(item);
    else
        items.insert(index + 1, item);
    noteKeepOwnBounds(item, keepOwnBounds);
}

void SxLayoutController::insertItemBefore(juce::Component* item, juce::Component* reference, bool keepOwnBounds)
{
    // With A, B, C in the list, inserting X before C gives A, X, B, C, and before B gives X, A, B,
    // C. An unknown reference appends.
    const int index = items.indexOf(reference);
    if (index < 0)
        items.add(item);
    else
        items.insert(juce::jmax(0, index - 1), item);
    noteKeepOwnBounds(item, keepOwnBounds);
}

void SxLayoutController::insertItemAtTop(juce::Component* item, bool keepOwnBounds)
{
    items.insert(0, item);
    noteKeepOwnBounds(item, keepOwnBounds);
}

void SxLayoutController::clearItems()
{
    items.clear();
    items.minimiseStorageOverheads();
    topGaps.clear();
    bottomGaps.clear();
}

void SxLayoutController::setItemTopGap(juce::Component* item, int pixels)
{
    writeItemValue(topGaps, item, pixels);
}

void SxLayoutController::setItemBottomGap(juce::Component* item, int pixels)
{
    writeItemValue(bottomGaps, item, pixels);
}

// Only the list's own entries are searched. Items added as a pair or triple sit inside a row, and
// the row is the entry, so they are not found here.
SxSlider* SxLayoutController::findSliderByName(const juce::String& name) const
{
    for (juce::Component* item : items)
        if (item->getName() == name)
            if (auto* slider = dynamic_cast<SxSlider*>(item))
                return slider;
    return nullptr;
}

juce::Component* SxLayoutController::findItemByName(const juce::String& name) const
{
    for (juce::Component* item : items)
        if (item->getName() == name)
            return item;
    return nullptr;
}

bool SxLayoutController::isHideRequested(const juce::Component* item) const
{
    return std::find(hideRequests.begin(), hideRequests.end(), item) != hideRequests.end();
}

// A nested list counts with the height of its content, not its present bounds. One without a
// controller or without items falls back to its component height.
int SxLayoutController::itemHeightForMeasure(juce::Component* item)
{
    if (auto* list = dynamic_cast<SxLayoutComponent*>(item))
    {
        SxLayoutController* inner = list->getController();
        if (inner == nullptr || inner->getItems().isEmpty())
            return item->getHeight();
        list->updateContentSize();
        return inner->getContentHeight();
    }
    if (auto* nested = dynamic_cast<SxLayoutController*>(item))
        return nested->measureContentHeight(true);
    return item->getHeight();
}

// Example: top margin 10, spacing 5, an item 45 high and one 20 high with a top gap of 3 give 10 +
// 50 + 28 = 88. The result is also stored as contentHeight, so calling this is not a pure query.
// Skipping goes by the hide requests, not by alpha.
int SxLayoutController::measureContentHeight(bool skipHidden)
{
    int height = topMargin;
    for (juce::Component* item : items)
    {
        if (skipHidden && isHideRequested(item))
            continue;
        height += getItemTopGap(item) + itemHeightForMeasure(item) + getItemBottomGap(item) + spacing;
    }
    contentHeight = height;
    return contentHeight;
}

void SxLayoutController::layoutItems()
{
    // Detaches without deleting, so items taken off the list drop out here and the child order
    // matches the list order again.
    removeAllChildren();
    // Measuring also has nested lists update their content size, which must happen before their
    // heights are read below. The stored total is replaced at the end.
    measureContentHeight(true);

    int y = topMargin;
    for (juce::Component* item : items)
    {
        const int start = y;
        // The item needs its parent before the expression is applied, because that refers to
        // parent.width.
        addAndMakeVisible(item);
        const int topGap = getItemTopGap(item);
        const int itemY = y + topGap;
        item->setTopLeftPosition(0, itemY);

        if (!keepsOwnBounds(item) || SxBounds::getExpression(*item).isEmpty())
        {
            takeOffExpression(*item);
            giveEmptyItemAHeight(*item);
            SxBounds::apply(*item,
                            juce::String::formatted("0, %d, left + parent.width, top + %d", itemY, item->getHeight()));
        }
        else
        {
            // An expression of another shape stays as it is, at the place above.
            SxBounds::rewriteTop(*item, itemY);
        }

        y += topGap + item->getHeight() + getItemBottomGap(item) + spacing;
        // Going back to the start gives the next item the same place: with a hidden item at 60,
        // the one after it also starts from 60.
        if (item->getAlpha() == 0.0f)
            y = start;
    }
    contentHeight = y;
}

// An item in the middle of a fade still counts as shown, since its alpha is above 0.
bool SxLayoutController::isShown(const juce::Component* item)
{
    return item->isVisible() && item->getAlpha() > 0.0f;
}

// Starts nothing by itself. Items are tracked by raw pointer, so they must stay alive until the
// tracked entries are cleared.
void SxLayoutController::setItemShown(juce::Component* item, bool shown)
{
    if (!shown)
        hideRequests.push_back(item);
    else // a later wish to show it overrides an earlier one to hide it
        hideRequests.erase(std::remove(hideRequests.begin(), hideRequests.end(), item), hideRequests.end());
    // An item already in the wanted state adds no entry and so causes no fade.
    if (isShown(item) != shown)
        trackedItems.push_back(std::make_unique<TrackedItem>(TrackedItem{item, shown}));
}

// The wait between steps of the sequence: 200 gives 200, while 300 gives 50 and 400 gives 150.
int SxLayoutController::visibilityDelay() const
{
    return animationTime < 300 ? animationTime : animationTime - 250;
}

void SxLayoutController::applyVisibilityChanges(int milliseconds, bool relayoutAnyway)
{
    // A sequence still running is cut off here; its tracked entries remain and join the new one,
    // as they are cleared only when a sequence finishes.
    for (int id : {unusedTimer, showTimer, fadeInTimer, glideTimer, finishTimer})
        stopTimer(id);
    animationTime = milliseconds;
    const int delay = visibilityDelay();

    if (trackedItems.empty())
    {
        if (relayoutAnyway)
            startTimer(glideTimer, delay);
        return;
    }

    // Both lists point into trackedItems, so they are rebuilt on each run and must be emptied
    // whenever the entries are freed.
    showList.clear();
    hideList.clear();
    for (auto& tracked : trackedItems)
    {
        const bool shown = isShown(tracked->item);
        if (tracked->wantedShown && !shown)
        {
            showList.push_back(tracked.get());
            // Starts from fully transparent, so the item can take its new place unseen before it
            // fades in.
            tracked->item->setAlpha(0.0f);
        }
        else if (!tracked->wantedShown && shown)
        {
            hideList.push_back(tracked.get());
        }
    }

    if (milliseconds <= 5)
    {
        for (auto& tracked : trackedItems)
            tracked->item->setAlpha(tracked->wantedShown ? 1.0f : 0.0f);
        // The lists must still be filled here, because the placement asks them which items take
        // part.
        animateItemsToLayout(0, backIn);
        // Done: wishes already carried out must not be carried out again by
        // the next sequence (the hide requests stay, for the list's height).
        showList.clear();
        hideList.clear();
        trackedItems.clear();
        return;
    }

    if (!hideList.empty())
        for (auto& tracked : trackedItems)
            if (!tracked->wantedShown)
                animator.fadeOut(tracked->item, milliseconds);

    // With items to hide as well, showing waits until the fade-out is nearly over: at 300 ms it
    // starts after 250. With nothing to show, the remaining items close up after delay + 5, which
    // is 55 ms.
    if (!showList.empty())
        startTimer(showTimer, hideList.empty() ? 1 : milliseconds - 50);
    else
        startTimer(glideTimer, delay + 5);
}

// Decides who gets a place in the new stack: items about to appear already do, items fading out no
// longer do.
bool SxLayoutController::takesPartInAnimation(juce::Component* item) const
{
    const auto onList = [](const std::vector<TrackedItem*>& list, const juce::Component* c)
    { return std::any_of(list.begin(), list.end(), [c](const TrackedItem* t) { return t->item == c; }); };

    if (dynamic_cast<SxLayoutControllerCombinedComponent*>(item) != nullptr)
    {
        bool childShowing = false, childOnShowList = false, childOnHideList = false;
        for (juce::Component* child : item->getChildren())
        {
            childOnShowList = childOnShowList || onList(showList, child);
            childOnHideList = childOnHideList || onList(hideList, child);
            childShowing = childShowing || isShown(child);
        }
        // A row is judged by its children. It takes part if one is about to appear, or if one is
        // showing and none is fading out.
        if (!childOnShowList && !(childShowing && !childOnHideList))
            return false;
    }

    if (onList(hideList, item))
        return false;
    if (onList(showList, item))
        return true;
    return isShown(item);
}

void SxLayoutController::animateItemsToLayout(int milliseconds, int easingCurve)
{
    measureContentHeight(true);

    int y = topMargin;
    for (juce::Component* item : items)
    {
        // A skipped item keeps its old position and takes no room, so the others close up over it
        // while it fades.
        if (!takesPartInAnimation(item))
            continue;

        const int topGap = getItemTopGap(item);
        const int itemY = y + topGap;
        juce::Rectangle<int> target;
        if (!keepsOwnBounds(item) || SxBounds::getExpression(*item).isEmpty())
        {
            // The glide works on plain bounds. The item gets an expression again at the next
            // layoutItems.
            takeOffExpression(*item);
            giveEmptyItemAHeight(*item);
            const juce::Component* parent = item->getParentComponent();
            target = {0, itemY, parent != nullptr ? parent->getWidth() : getWidth(), item->getHeight()};
        }
        else
        {
            // An item with its own expression moves only vertically; x, width and height stay.
            target = {item->getX(), itemY, item->getWidth(), item->getHeight()};
        }

        if (milliseconds > 5)
            animator.animateComponent(item, target, item->getAlpha(), milliseconds, false, 0.5, 0.5, easingCurve);
        else
            item->setBounds(target);

        // The target has the item's present height, so y can advance before the glide has moved
        // anything.
        y += topGap + item->getHeight() + getItemBottomGap(item) + spacing;
    }
    contentHeight = y;
}

void SxLayoutController::clearTrackedItems()
{
    // The lists go first because they hold pointers to the entries freed after them.
    showList.clear();
    hideList.clear();
    trackedItems.clear();
    hideRequests.clear();
}

// With items to show, the chain is showTimer, fadeInTimer, finishTimer; otherwise it is
// glideTimer, finishTimer. At 300 ms each link waits 50 ms, so steps overlap the 300 ms animations
// they follow.
void SxLayoutController::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped, so this makes each step run once.
    stopTimer(timerId);
    const int delay = visibilityDelay();
    switch (timerId)
    {
    case showTimer:
        // Room is made first; the new items fade in only at the next step.
        animateItemsToLayout(animationTime, backOut);
        startTimer(fadeInTimer, delay);
        break;
    case fadeInTimer:
        for (auto& tracked : trackedItems)
        {
            if (!tracked->wantedShown)
                continue;
            if (animationTime <= 0)
                tracked->item->setAlpha(1.0f);
            else
                animator.fadeIn(tracked->item, animationTime);
        }
        startTimer(finishTimer, delay);
        break;
    case glideTimer:
        animateItemsToLayout(animationTime, backIn);
        startTimer(finishTimer, delay);
        break;
    case finishTimer:
        clearTrackedItems();
        break;
    default:
        break;
    }
}
