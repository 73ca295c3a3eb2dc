#pragma once

// The product's real main component with its whole interface in a window,
// installed as the widgets' and layers' host as the program does, for the
// add-ons that act on it.
#include "app/MainComponentLayerHost.h"
#include "app/MainComponentWidgetHost.h"
#include "app/ZovuviruAppComponent.h"
#include "app/window/AppTestSupport.h"
#include "platform/ApplicationIdentity.h"
#include "support/TestEnvironment.h"
#include "widgets/WindowTestSupport.h"

#include <gtest/gtest.h>

struct AddonMainWindow
{
    // The program's own names while the window exists, so that its preset
    // panel finds the presets its effects install.
    struct Identity final : ApplicationIdentity
    {
        const ApplicationIdentity* previous = &ApplicationIdentity::current();
        Identity() { ApplicationIdentity::install(this); }
        ~Identity() override { ApplicationIdentity::install(previous); }
        juce::String getApplicationName() const override { return "Zovuviru"; }
        juce::String getDataFolderName() const override { return previous->getDataFolderName(); }
    } identity;
    MainComponentWidgetHost widgetHost;
    MainComponentLayerHost layerHost;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    ZovuviruAppComponent* app = new ZovuviruAppComponent();

    AddonMainWindow()
    {
        WidgetHost::install(&widgetHost);
        LayerHost::install(&layerHost);
        AppTest::buildAsContent(window, *app);
        window.setSize(1200, 900);
        window.setTopLeftPosition(0, 0);
        window.setVisible(true);
        AppTest::pump(100);
        EXPECT_TRUE(WindowTest::waitUntilUnderPointer(*app));
    }
    ~AddonMainWindow()
    {
        app->activateTool(nullptr, false);
        AppTest::pumpUntil([this] { return AppTest::idle(*app); });
        AppTest::AppWindow<ZovuviruAppComponent>::closeAlerts();
        window.clearContentComponent();
        // A dialog left up would hold the next test's window: fail the test
        // that left it, and close it.
        bool closed = false;
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            {
                ADD_FAILURE() << "the dialog \"" << dialog->getName() << "\" was left up";
                dialog->exitModalState(0);
                closed = true;
            }
        if (closed)
            AppTest::pump(50);
        LayerHost::install(nullptr);
        WidgetHost::install(nullptr);
    }

    bool loadPortrait()
    {
        const juce::File photo = TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg");
        return app->loadImageFile(photo, false) &&
               WaitFor::state(
                   "the portrait loaded and shown",
                   [this] { return AppTest::idle(*app) && app->imageView->getImage() != nullptr; }, 120000);
    }

    GenericAppDocument& view() { return *app->imageView; }
    juce::Image snapshot() { return app->createComponentSnapshot(app->getLocalBounds(), true, 1.0f); }
    juce::Point<int> inApp(juce::Point<int> viewPoint) { return app->getLocalPoint(&view(), viewPoint); }

    // Written into ./screenshots (the test's working folder).
    static void saveScreenshot(const juce::Image& image, const juce::String& name)
    {
        const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
        folder.createDirectory();
        const juce::File file = folder.getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
};
