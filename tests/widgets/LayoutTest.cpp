/*
 * Lays out lists of plain components and checks where the items end up and how high the scrolled
 * content becomes. Items go into the list or straight into its controller; relayout() then stacks
 * them at once, while animateLayout() moves to the new arrangement over time. Vertical positions
 * follow one sum: ten pixels at the top, then each shown item's height plus ten. Ownership matters
 * throughout, since items taken out by removing or clearing are not deleted and the test has to
 * put them back or delete them.
 */
#include "WindowTestSupport.h"

#include "widgets/core/SxLayoutComponent.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxScroller.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// Stands for a row that can be updated and counts how often it was reached. The width of 100 is
// only a start: relayout() gives an item the list's width unless it keeps its own bounds.
class Item : public juce::Component, public SxUpdateComponent
{
public:
    explicit Item(int height, const juce::String& name = {}) : juce::Component(name) { setSize(100, height); }
    void update() override { ++updates; }
    int updates = 0;
};

// A list of the given size whose items the test adds; the list owns them.
struct List
{
    explicit List(bool fullWidth = false, int width = 300, int height = 200) : list(fullWidth, true)
    {
        list.setSize(width, height);
    }
    // The returned pointer does not own the item. With keep set, the item holds on to its own
    // bounds instead of following the list's width.
    Item* add(int height, bool keep = false)
    {
        auto* item = new Item(height);
        list.addItem(item, keep);
        return item;
    }
    SxLayoutController& controller() { return *list.getController(); }
    int innerHeight() { return list.getInnerComponent()->getHeight(); }
    SxLayoutComponent list;
};

TEST(LayoutList, stacksItemsWithSpacingBelowEachAndSizesTheScrolledContent)
{
    // The vectors run in parallel with one entry per item, so they must have the same length; the
    // loops index them all by the position in heights.
    struct Case
    {
        std::vector<int> heights;
        std::vector<float> alphas;
        std::vector<int> expectedY;
        std::vector<int> expectedHeights;
        int expectedContent;
    };
    // One item of 30 gives 10 + 30 + 10 = 50. Three of 30, 20 and 30 give 10 + 40 + 30 + 40 = 120,
    // with the hidden middle one counted.
    const Case cases[] = {
        {{}, {}, {}, {}, 10},
        {{30}, {1}, {10}, {30}, 50},
        // An empty item that follows the list's width gets a usable height.
        {{0}, {1}, {10}, {45}, 65},
        // A hidden item keeps its place under the next one and takes no room
        // there; the measured height (what the list scrolls) still counts it.
        {{30, 20, 30}, {1, 0, 1}, {10, 50, 50}, {30, 20, 30}, 120},
    };
    for (const Case& c : cases)
    {
        List l;
        std::vector<Item*> items;
        for (size_t i = 0; i < c.heights.size(); ++i)
        {
            items.push_back(l.add(c.heights[i]));
            // Alpha 0 is what marks an item as hidden for the layout here; it remains in the list.
            items.back()->setAlpha(c.alphas[i]);
        }
        l.list.relayout();
        SCOPED_TRACE(juce::String(int(c.heights.size())) + " items");
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i]->getY(), c.expectedY[i]) << "item " << i;
            EXPECT_EQ(items[i]->getHeight(), c.expectedHeights[i]) << "item " << i;
            EXPECT_EQ(items[i]->getX(), 0);
            EXPECT_EQ(items[i]->getWidth(), l.controller().getWidth()) << "items span the list";
        }
        EXPECT_EQ(l.controller().getContentHeight(), c.expectedContent);
        // The scrolled component is five pixels higher than the measured content, so even an empty
        // list is 15 high.
        EXPECT_EQ(l.innerHeight(), c.expectedContent + 5);
    }
}

TEST(LayoutList, leavesRoomForTheScrollBarUnlessFullWidth)
{
    for (bool fullWidth : {false, true})
    {
        List l(fullWidth, 280);
        Item* item = l.add(30);
        l.list.relayout();
        const int scrollerWidth = l.list.getScroller()->getWidth();
        // The scroller itself spans the whole list in both modes, so the narrower numbers below
        // come from the inner component and the controller.
        ASSERT_EQ(scrollerWidth, 280);
        const juce::Component& inner = *l.list.getInnerComponent();
        // Without full width, 280 - 272 = 8 pixels are left for the bar. The controller then
        // starts at 5 and is 259 wide, so it ends at 264, eight pixels before the inner edge.
        EXPECT_EQ(inner.getWidth(), fullWidth ? 280 : 272);
        EXPECT_EQ(l.controller().getX(), fullWidth ? 0 : 5);
        EXPECT_EQ(l.controller().getWidth(), fullWidth ? 280 : 259);
        EXPECT_EQ(item->getWidth(), l.controller().getWidth());
    }
}

TEST(LayoutList, insertsBeforeOnePlaceAboveThePrecedingItemAndAppendsForAnAbsentReference)
{
    struct Case
    {
        int referenceIndex; // -1: a component not in the list
        int expectedIndex;
    };
    // Reference 3 puts the new item at index 2, above item 2 and not directly above item 3.
    // Reference 1 gives 0, reference 0 cannot go higher and stays at 0, and an absent one appends
    // at 5.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{-1, 5}})
    {
        SxLayoutController controller(10);
        juce::OwnedArray<juce::Component> owned;
        for (int i = 0; i < 5; ++i)
            controller.appendItem(owned.add(new juce::Component(juce::String(i))));
        juce::Component absent;
        juce::Component* reference = c.referenceIndex < 0 ? &absent : owned[c.referenceIndex];
        auto* added = owned.add(new juce::Component("new"));
        controller.insertItemBefore(added, reference, false);
        EXPECT_EQ(controller.getItems().indexOf(added), c.expectedIndex) << "reference " << c.referenceIndex;
        controller.clearItems(); // the owned array deletes them, not the controller
    }

    SxLayoutController controller(10);
    juce::Component a, b, absent, after, afterAbsent;
    controller.appendItem(&a);
    controller.appendItem(&b);
    // Unlike the insertion before an item, this one lands directly next to its reference: after
    // ends up between a and b.
    controller.insertItemAfter(&after, &a, false);
    controller.insertItemAfter(&afterAbsent, &absent, false);
    EXPECT_EQ(controller.getItems(), juce::Array<juce::Component*>({&a, &after, &b, &afterAbsent}));
    // The items are locals declared after the controller and so destroyed before it; clearing
    // first leaves it with no pointers to them.
    controller.clearItems();
}

TEST(LayoutList, itemKeepingItsOwnBoundsMovesDownWithItsExpressionRewritten)
{
    List l;
    l.add(30);
    auto* kept = new Item(0);
    SxBounds::apply(*kept, "210, 3, left + 90, top + 23");
    l.list.addItem(kept, true);
    auto* oddlyKept = new Item(0);
    const juce::String fivePieces = "210, 3, left + 90, top + 23, 7";
    SxBounds::apply(*oddlyKept, fivePieces);
    l.list.addItem(oddlyKept, true);
    l.list.relayout();

    EXPECT_EQ(kept->getBounds(), juce::Rectangle<int>(210, 50, 90, 23));
    // Only the second piece changes, from 3 to 50. The bottom stays relative to the top, so the
    // height is still 23. The text is compared exactly, including the double spaces the rewriting
    // leaves.
    EXPECT_EQ(SxBounds::getExpression(*kept), "210, 50,  left + 90,  top + 23");
    // An expression that is not four pieces is left alone; the item only moves.
    EXPECT_EQ(SxBounds::getExpression(*oddlyKept), fivePieces);
    // The item above starts at 50 and is 23 high, so this one goes to 50 + 23 + 10 = 83.
    EXPECT_EQ(oddlyKept->getPosition(), juce::Point<int>(0, 83));
    EXPECT_EQ(l.controller().getContentHeight(), 83 + 23 + 10);

    // The list's width does not stretch a kept item.
    l.list.setSize(400, 200);
    l.list.relayout();
    EXPECT_EQ(kept->getBounds(), juce::Rectangle<int>(210, 50, 90, 23));
}

TEST(LayoutList, pairRowIsAsHighAsItsHigherItemWithTwoHalvesTenPixelsApart)
{
    List l;
    auto* left = new Item(30);
    auto* right = new Item(44);
    l.list.addItemPair(left, right, false);
    // The pair is wrapped in a row component of its own, and that row is what the list stacks. Its
    // starting width of 253 lasts only until relayout() gives it the list's width.
    juce::Component* row = left->getParentComponent();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getWidth(), 253);
    EXPECT_EQ(row->getHeight(), 44);
    EXPECT_EQ(right->getParentComponent(), row);

    l.list.relayout();
    EXPECT_EQ(row->getWidth(), l.controller().getWidth());
    EXPECT_EQ(left->getX(), 0);
    EXPECT_EQ(left->getHeight(), 30);
    EXPECT_EQ(right->getHeight(), 44);
    EXPECT_EQ(right->getRight(), row->getWidth());
    // One pixel of tolerance allows for rounding when the row's width does not divide evenly into
    // two halves.
    EXPECT_NEAR(right->getX() - left->getRight(), 10, 1);
    EXPECT_EQ(l.controller().getContentHeight(), 10 + 44 + 10);
}

TEST(LayoutList, gapsFollowTheItemThroughRemovalUntilTheListIsCleared)
{
    List l;
    Item* first = l.add(30);
    Item* second = l.add(30);
    l.list.setItemTopGap(first, 7);
    l.list.setItemBottomGap(first, 3);
    l.list.relayout();
    EXPECT_EQ(first->getY(), 17);
    EXPECT_EQ(second->getY(), 10 + 7 + 30 + 3 + 10);

    // removeItem() does not delete the item, so it can be added again. It goes to the end and
    // brings its gaps along: second moves up to 10, and first lands at 10 + 40 + 7 = 57.
    l.list.removeItem(first);
    l.list.addItem(first, false);
    l.list.relayout();
    EXPECT_EQ(second->getY(), 10);
    EXPECT_EQ(first->getY(), 10 + 40 + 7);

    // Clearing forgets the gaps; a keep-own-bounds flag stays with its item.
    auto* kept = new Item(0);
    SxBounds::apply(*kept, "20, 0, left + 50, top + 20");
    l.list.addItem(kept, true);
    l.list.clearItems();
    l.list.addItem(first, false);
    // Added with false, yet it still keeps its bounds, because the flag from the earlier add
    // survived the clearing. Its y is 10 + 30 + 10 = 50, without the forgotten gaps of first.
    l.list.addItem(kept, false);
    l.list.relayout();
    EXPECT_EQ(first->getY(), 10);
    EXPECT_EQ(kept->getBounds(), juce::Rectangle<int>(20, 50, 50, 20));
    delete second; // taken out of the list by the clearing: ours now
}

TEST(LayoutList, measuresNestedListsByTheirContent)
{
    // A SafePointer turns null when its component is deleted, so the loop at the end deletes only
    // what is still alive.
    juce::Component::SafePointer<juce::Component> nestedItems[2];
    {
        List outer;
        auto* nested = new SxLayoutComponent(false, false);
        // The 500 is not used for measuring: two items of 30 make this list count as 90. The empty
        // list below has no content to measure and counts with its own height of 77.
        nested->setSize(200, 500);
        for (auto& item : nestedItems)
        {
            item = new Item(30);
            nested->addItem(item, false);
        }
        outer.list.addItem(nested, false);
        auto* emptyNested = new SxLayoutComponent(false, false);
        emptyNested->setSize(200, 77);
        outer.list.addItem(emptyNested, false);
        outer.list.relayout();
        // 10 + (10 + 40 + 40) + 10 + 77 + 10
        EXPECT_EQ(outer.controller().getContentHeight(), 197);
    }
    // The nested list was never laid out itself, so its items never became
    // its children and nothing else deletes them.
    for (auto& item : nestedItems)
        delete item.getComponent();
}

TEST(LayoutList, updateReachesItemsAndChildrenAsOftenAsRecordedAndSkipsDeletedOnes)
{
    List l;
    auto* twice = new Item(30);
    l.list.addItem(twice, false);
    l.list.addItem(twice, false);
    auto* child = new Item(10);
    // This one is made a child of the list directly, without being recorded as an item, and
    // update() must still reach it exactly once.
    l.list.addAndMakeVisible(child);
    auto* cleared = new Item(30);
    l.list.addItem(cleared, false);
    l.list.relayout();

    l.list.update();
    EXPECT_EQ(twice->updates, 2);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(cleared->updates, 1);

    // Items taken out by clearing stay recorded, but one that its owner
    // deleted must not be reached.
    l.list.clearItems();
    l.list.addItem(twice, false);
    l.list.relayout();
    delete cleared;
    l.list.update();
    // The third add brings the recorded entries for this item to three, since clearing did not
    // drop the first two: 2 + 3 = 5.
    EXPECT_EQ(twice->updates, 5);
}

TEST(LayoutList, animateLayoutSizesAtOnceWhenGrowingOrImmediateAndGlidesWhenShrinking)
{
    List l;
    std::vector<Item*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(l.add(30));
    l.list.relayout();
    ASSERT_EQ(l.innerHeight(), 135);

    // Immediate.
    l.controller().setItemShown(items[2], false);
    // A duration of 0 applies the new state at once: the height drops from 10 + 3 * 40 + 5 = 135
    // to 10 + 2 * 40 + 5 = 95.
    l.list.animateLayout(0, false);
    EXPECT_EQ(l.innerHeight(), 95);
    EXPECT_EQ(items[2]->getAlpha(), 0.0f);

    // Growing.
    l.controller().setItemShown(items[2], true);
    l.list.animateLayout(300, false);
    EXPECT_EQ(l.innerHeight(), 135);

    // Shrinking glides over 300 + 400 ms.
    ASSERT_TRUE(pumpUntil([&] { return items[2]->getAlpha() == 1.0f && !l.controller().isTimerRunning(120); }));
    // The wait above makes sure that the fade-in from the growing step is over, so the time
    // measured below belongs to this shrink alone.
    l.controller().setItemShown(items[1], false);
    l.list.animateLayout(300, false);
    EXPECT_EQ(l.innerHeight(), 135);
    // Timers never fire early: seen at its end before the 300 + 400 ms, it
    // did not glide.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    juce::uint32 endedAfter = 0;
    EXPECT_TRUE(WaitFor::state("the list shrunk to 95",
                               [&]
                               {
                                   // Taken on each poll before the height is read, so it ends up
                                   // holding the time of the poll that first saw 95.
                                   endedAfter = juce::Time::getMillisecondCounter() - start;
                                   return l.innerHeight() == 95;
                               }));
    // The start is read only after the animation has begun, so the measured time can fall a little
    // short of 700; 650 leaves room for that.
    EXPECT_GE(endedAfter, 650u) << "still gliding";
}

TEST(LayoutList, hidingAnItemFadesItAndLetsTheNextGlideIntoItsPlace)
{
    List l;
    Item* a = l.add(30);
    Item* b = l.add(20);
    Item* c = l.add(30);
    l.list.relayout();
    ASSERT_EQ(c->getY(), 80);

    l.controller().setItemShown(b, false);
    l.list.animateLayout(300, false);
    EXPECT_TRUE(pumpUntil([&] { return c->getY() == 50; }));
    // Either being invisible or being fully transparent counts as hidden.
    EXPECT_FALSE(b->isVisible() && b->getAlpha() > 0.0f);
    EXPECT_EQ(a->getY(), 10);
    ASSERT_TRUE(pumpUntil([&] { return !l.controller().isTimerRunning(120); }));

    l.controller().setItemShown(b, true);
    l.list.animateLayout(300, false);
    // The three conditions are awaited together because the glide and the fade need not finish at
    // the same moment.
    EXPECT_TRUE(pumpUntil([&] { return c->getY() == 80 && b->isVisible() && b->getAlpha() == 1.0f; }));
    EXPECT_EQ(b->getY(), 50);
}
} // namespace
