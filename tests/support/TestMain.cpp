#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// Every test process gets its own XDG folders so that tests never touch the
// user's settings, and they are removed at the end.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const juce::File root = TestEnvironment::setUpPrivateFolders();
    const int result = RUN_ALL_TESTS();
    root.deleteRecursively();
    return result;
}
