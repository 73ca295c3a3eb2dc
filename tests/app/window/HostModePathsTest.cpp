// The paths of the main component that only a host run or another product's
// switches reach: the "Quit or Apply?" question, the host's selection in the
// preview, the sharpened working copy, the Photos host's button and the
// start-up timer. Each runs in a real window with a test product that turns
// its switch on.

#include "AppTestSupport.h"

#include "algorithms/UnsharpMask.h"
#include "imaging/SxImageAlphaByte.h"
#include "support/RealPointer.h"
#include "support/ScreenPixels.h"

using namespace AppTest;

namespace
{
// A host run as far as the main component sees it: the kind is set, saving
// and quitting are recorded instead of ending the test program.
class HostRunComponent : public ShadeAppComponent
{
public:
    void savePhoto(std::function<void(bool)> done) override
    {
        ++saves;
        if (done)
            done(false);
    }
    void controlChanged(juce::Component* source) override
    {
        if (source != nullptr && source->getName() == "pluginQuitAlertQuitButton")
        {
            ++quits; // the base quits the application at once
            return;
        }
        ShadeAppComponent::controlChanged(source);
    }
    bool sharpensWorkingImage() const override { return sharpens; }

    int saves = 0, quits = 0;
    bool sharpens = false;
};

std::vector<SxPluginAlertComponent*> quitAlerts(GenericAppComponent& app)
{
    std::vector<SxPluginAlertComponent*> found;
    for (juce::Component* child : app.getChildren())
        if (auto* alert = dynamic_cast<SxPluginAlertComponent*>(child); alert != nullptr && alert->isVisible())
            found.push_back(alert);
    return found;
}

juce::Button* buttonNamed(juce::Component& parent, const juce::String& name)
{
    for (juce::Component* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && child->getName() == name)
            return button;
    return nullptr;
}
} // namespace

// Standalone the program agrees at once; in a host it asks, once however
// often it is asked, and each answer does what its button says.
TEST(HostQuit, AskingInAHostAndEachAnswer)
{
    {
        AppWindow<HostRunComponent> shown;
        EXPECT_TRUE(shown.app->confirmQuit());
        EXPECT_TRUE(shown.app->quitRequested);
        ASSERT_TRUE(handleMessagesPostedSoFar());
        EXPECT_TRUE(quitAlerts(*shown.app).empty());
    }

    AppWindow<HostRunComponent> shown;
    HostRunComponent& app = *shown.app;
    app.hostKind = 2;
    const auto ask = [&]() -> SxPluginAlertComponent*
    {
        EXPECT_FALSE(app.confirmQuit());
        EXPECT_TRUE(app.quitRequested);
        std::vector<SxPluginAlertComponent*> alerts;
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                alerts = quitAlerts(app);
                return !alerts.empty() && !alerts.front()->animator.isAnimating(alerts.front());
            },
            20000))
            << "the question never came to rest";
        pump(400);
        return alerts.empty() ? nullptr : alerts.front();
    };

    SxPluginAlertComponent* alert = ask();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "pluginQuitAlert");
    EXPECT_TRUE(alert->isCurrentlyModal());
    EXPECT_FALSE(app.confirmQuit()) << "asked again while the question is up";
    ASSERT_TRUE(handleMessagesPostedSoFar());
    EXPECT_EQ(quitAlerts(app).size(), 1u);
    saveScreenshot("quit-or-apply");

    // Cancel: the question goes, the run goes on.
    clickCentre(*alert->getCancelButton());
    ASSERT_TRUE(pumpUntil([&] { return quitAlerts(app).empty() && app.pluginQuitAlert == nullptr; }, 20000));
    EXPECT_FALSE(app.quitRequested);
    EXPECT_EQ(app.saves + app.quits, 0);

    // Apply: the painting goes back to the host.
    alert = ask();
    ASSERT_NE(alert, nullptr);
    clickCentre(*alert->getApplyButton());
    ASSERT_TRUE(pumpUntil([&] { return app.saves == 1; }, 20000));
    EXPECT_EQ(app.quits, 0);
    ASSERT_TRUE(pumpUntil([&] { return app.pluginQuitAlert == nullptr; }, 20000));

    // Quit: the run ends without the painting.
    alert = ask();
    ASSERT_NE(alert, nullptr);
    clickCentre(*alert->getQuitButton());
    ASSERT_TRUE(pumpUntil([&] { return app.quits == 1; }, 20000));
    EXPECT_EQ(app.saves, 1);
}

// The host's selection at the working size: the preview shows the painting
// where the host selected and the photo elsewhere, for whole and region
// renders, and the layers' own output is never blended.
TEST(HostSelection, ThePreviewShowsThePhotoOutsideTheSelection)
{
    AppWindow<HostRunComponent> shown;
    HostRunComponent& app = *shown.app;
    app.hostKind = 2;
    // 40 x 30: the left half selected (the mask brings the photo back on the right).
    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            mask->getRow(y)[x] = 255;
    app.hostMask = mask;
    app.fullSizeImage = gradientPhoto(40, 30);
    app.installLoadedImage(false);
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
    ASSERT_NE(app.workingHostMask.get(), nullptr);
    EXPECT_EQ(app.workingHostMask->width, app.workingImage->width);
    EXPECT_EQ(app.workingHostMask->height, app.workingImage->height);

    const int y = app.workingImage->height / 2, left = 100, right = app.workingImage->width - 100;
    const auto blueShown = [&](int x) { return int(ColourWord::blue(app.imageView->getImage()->getPixel(x, y))); };
    app.current()->change(9);
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
    EXPECT_EQ(blueShown(left), 9);
    EXPECT_EQ(blueShown(right), 40) << "the photo's own blue";
    ASSERT_NE(app.current()->outputImage.get(), nullptr);
    EXPECT_EQ(ColourWord::blue(app.current()->outputImage->getPixel(right, y)), 9u) << "the painting stays whole";

    // A region render changes only its region of the preview, with the selection applied.
    app.current()->shade = 120;
    app.current()->setNeedsRender(true);
    const PixelBox region(float(right - 10), float(y - 10), float(right + 10), float(y + 10));
    app.renderRegionNow(region, false);
    EXPECT_EQ(blueShown(right), 40);
    EXPECT_EQ(blueShown(left), 9) << "outside the region";

    // Standalone nothing is blended.
    app.hostKind = 0;
    app.installLoadedImage(false);
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
    EXPECT_EQ(app.workingHostMask.get(), nullptr);
    EXPECT_EQ(blueShown(right), 120);
}

// The switch sharpens the working copy with the unsharp mask after scaling.
TEST(WorkingCopy, SharpenedOnlyWhenTheProductAsks)
{
    AppWindow<HostRunComponent> shown;
    HostRunComponent& app = *shown.app;
    const juce::File file =
        writePhoto(*gradientPhoto(300, 200), TestEnvironment::makeTempFolder("sharpen").getChildFile("photo.png"));
    ASSERT_TRUE(app.loadImageFile(file, false));
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
    SxRef<SxImageRgbaBytes> expected = app.workingImage->clone();
    unsharpMaskRgba(*expected, *expected, 0.65, 0.65);

    app.sharpens = true;
    ASSERT_TRUE(app.loadImageFile(file, false));
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
    ASSERT_EQ(app.workingImage->byteCount(), expected->byteCount());
    EXPECT_EQ(std::memcmp(app.workingImage->pixels, expected->pixels, expected->byteCount()), 0);
}

// The Photos host: its kind, and an "Apply to Photo" button that saves.
TEST(PhotosHost, TheApplyButtonIsPlacedAndSaves)
{
    AppWindow<HostRunComponent> shown;
    HostRunComponent& app = *shown.app;
    app.setupPhotosHostMode();
    EXPECT_EQ(app.hostKind, 8u);
    EXPECT_TRUE(app.isHostKind(1));
    juce::Button* button = buttonNamed(app, "savePhotoButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, app.photosApplyButton);
    EXPECT_TRUE(button->isShowing());
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(15, 5, 130, 24));
    EXPECT_EQ(button->getTooltip(), "Apply your image back to Photos.");
    // The window takes its first clicks once it is on the screen and its
    // first paint is through, as a painter's would: the button shows there,
    // on the window's black.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            const juce::Image shot = readScreen(button->getScreenBounds());
            return visiblyDifferingShare(shot, juce::Image(juce::Image::RGB, shot.getWidth(), shot.getHeight(), true),
                                         12) > 0.3;
        },
        20000, 20))
        << "the button never showed on the screen";
    saveScreenshot("photos-apply-button");
    // The button takes a release as a click only where the X server has the
    // pointer: a stray pointer elsewhere loses the click on a busy machine.
    const juce::Point<int> centre = button->getScreenBounds().getCentre();
    moveRealPointer(centre.x, centre.y);
    clickCentre(*button);
    EXPECT_TRUE(pumpUntil([&] { return app.saves == 1; }, 20000));
}

// Start-up completes with timer 8100 running (longer in a host) and the
// stored "lastNotifyValue" read.
TEST(HostStartUp, TimerAndLastNotifyValue)
{
    // The Photos host (8) reads no exchange file at start-up.
    for (const uint32_t kind : {0u, 8u})
    {
        AppWindow<HostRunComponent> shown;
        HostRunComponent& app = *shown.app;
        app.getSettings()->setValue("lastNotifyValue", 7);
        app.hostKind = kind;
        app.initialisationComplete();
        EXPECT_TRUE(app.isTimerRunning(8100)) << kind;
        EXPECT_EQ(app.getTimerInterval(8100), kind == 0 ? 3000 : 10000) << kind;
        EXPECT_EQ(app.lastNotifyValue, 7u) << kind;
        app.stopTimer(8100);
        app.stopTimer(8300);
        app.getSettings()->removeValue("lastNotifyValue");
    }
}
