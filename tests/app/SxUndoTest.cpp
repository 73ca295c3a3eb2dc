/*
 * Checks the undo history purely by what comes back: each test pushes snapshots numbered through
 * "n", then reads which number undo and redo return. The newest push is the current state, so the
 * first undo gives the one before it.
 */
#include "app/SxUndo.h"

#include <gtest/gtest.h>

namespace
{
SxPropertySet snapshot(int n)
{
    SxPropertySet set;
    set.setIntValue("n", n);
    return set;
}

int valueOf(const SxPropertySet& set)
{
    // No "n" means the history had nothing to give. Pushed numbers are never negative, so -1 can't
    // be mistaken for a snapshot.
    return set.containsKey("n") ? set.getIntValue("n", -99) : -1;
}
} // namespace

// The document's story: a load pushes snapshot 0, each change one more.
TEST(SxUndo, UndoWalksBackToTheLoadAndStops)
{
    SxUndo history;
    for (int n = 0; n <= 3; ++n)
        history.push(snapshot(n));
    EXPECT_EQ(valueOf(history.undo()), 2);
    EXPECT_EQ(valueOf(history.undo()), 1);
    EXPECT_EQ(valueOf(history.undo()), 0);
    EXPECT_EQ(valueOf(history.undo()), -1) << "a fourth undo has nothing to restore";
    // Repeated on purpose: a refused undo must not move the position below the oldest snapshot, or
    // the redo that follows would give 0 instead of 1.
    EXPECT_EQ(valueOf(history.undo()), -1);
    // After bottoming out, redo still walks forward through everything kept.
    EXPECT_EQ(valueOf(history.redo()), 1);
    EXPECT_EQ(valueOf(history.redo()), 2);
    EXPECT_EQ(valueOf(history.redo()), 3);
    EXPECT_EQ(valueOf(history.redo()), -1);
    EXPECT_EQ(valueOf(history.undo()), 2) << "a refused redo leaves the position at the newest";
}

TEST(SxUndo, KeepsOnlyTheLastFiveSnapshots)
{
    SxUndo history;
    for (int n = 0; n <= 6; ++n) // a load and six changes
        history.push(snapshot(n));
    std::vector<int> restored;
    for (int step = 0; step < 5; ++step)
        restored.push_back(valueOf(history.undo()));
    // Seven pushes leave 2 to 6. With 6 current, four undos succeed and the fifth is refused.
    EXPECT_EQ(restored, (std::vector<int>{5, 4, 3, 2, -1}));
}

TEST(SxUndo, APushAfterUndoEndsTheRedoBranch)
{
    SxUndo history;
    for (int n = 0; n <= 3; ++n)
        history.push(snapshot(n));
    history.undo();
    history.undo();
    // The two undos stand at 1, so this push drops 2 and 3 and leaves 0, 1, 10.
    history.push(snapshot(10));
    EXPECT_EQ(valueOf(history.redo()), -1);
    EXPECT_EQ(valueOf(history.undo()), 1);
    EXPECT_EQ(valueOf(history.redo()), 10);
}

TEST(SxUndo, EmptyAndClearedHistoriesGiveNothing)
{
    SxUndo history;
    EXPECT_EQ(valueOf(history.undo()), -1);
    EXPECT_EQ(valueOf(history.redo()), -1);
    history.push(snapshot(0));
    EXPECT_EQ(valueOf(history.redo()), -1) << "redo right after a push";
    history.push(snapshot(1));
    history.clear();
    EXPECT_EQ(valueOf(history.undo()), -1);
    EXPECT_EQ(valueOf(history.redo()), -1);
    // A fresh photo after clear starts its own history from index 0.
    history.push(snapshot(7));
    history.push(snapshot(8));
    EXPECT_EQ(valueOf(history.undo()), 7);
    EXPECT_EQ(history.getTopIndex(), 1);
}

TEST(SxUndo, SnapshotsAreCopies)
{
    SxUndo history;
    SxPropertySet set = snapshot(1);
    history.push(set);
    set.setIntValue("n", 2);
    history.push(set);
    // Never pushed: a history sharing this set would return 3 from both calls below.
    set.setIntValue("n", 3);
    EXPECT_EQ(valueOf(history.undo()), 1);
    EXPECT_EQ(valueOf(history.redo()), 2);
}
