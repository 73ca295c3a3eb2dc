#include "support/TestEnvironment.h"

#include "assets/InterfaceImages.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
// Never called: its presence makes the framework treat the process as a
// standalone application, which installs its tolerant X error handler.
// Without it a bare Xvfb (no window manager) ends the process with BadAtom.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

constexpr int skippedExitCode = 77;
} // namespace

// The main of every window-test executable: runs the tests on the main
// thread, outside any message callback; the tests pump the message loop
// themselves.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::puts("window tests skipped: no X display (run them under xvfb-run)");
        return skippedExitCode;
    }
    const juce::File root = TestEnvironment::setUpPrivateFolders();
    juce::JUCEApplicationBase::createInstance = &noApplication;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        installInterfaceImages();
        result = RUN_ALL_TESTS();
    }
    root.deleteRecursively();
    return result;
}
