// The first-run wizard over the product's real main window: when it is due,
// how the picture is drawn, and that it holds the window until a click.
#include "AddonMainWindow.h"

#include "addons/wizard/SxWizardController.h"
#include "widgets/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
// 800 x 600: blue with a white band across the middle.
juce::Image helpPicture()
{
    juce::Image picture(juce::Image::ARGB, 800, 600, true);
    juce::Graphics g(picture);
    g.fillAll(juce::Colour(40, 90, 220));
    g.setColour(juce::Colours::white);
    g.fillRect(0, 280, 800, 40);
    return picture;
}

// Closes the overlay with a real click.
bool clickAway(AddonMainWindow& main, SxWizardController* overlay)
{
    juce::Component::SafePointer<juce::Component> watched(overlay);
    WindowTest::click(*main.app, {20, 20});
    return AppTest::pumpUntil([&] { return watched == nullptr; });
}
} // namespace

TEST(Wizard, ShownOncePerKeyUnlessForced)
{
    AddonMainWindow main;
    juce::PropertiesFile& settings = *main.widgetHost.getSettings();
    settings.removeValue(SxWizardController::settingKey("crop"));
    settings.removeValue(SxWizardController::settingKey("brush"));
    const juce::Image picture = helpPicture();

    const struct
    {
        const char* key;
        bool force, shown;
    } steps[] = {{"crop", false, true}, {"crop", false, false}, {"crop", true, true}, {"brush", false, true},
                 {"brush", false, false}};
    for (const auto& step : steps)
    {
        SxWizardController* overlay = SxWizardController::showIfDue(picture, step.key, step.force);
        EXPECT_EQ(overlay != nullptr, step.shown) << step.key << " force " << step.force;
        EXPECT_TRUE(settings.containsKey(SxWizardController::settingKey(step.key)));
        EXPECT_FALSE(settings.getBoolValue(SxWizardController::settingKey(step.key), true)) << "cleared when shown";
        if (overlay != nullptr)
        {
            ASSERT_TRUE(clickAway(main, overlay));
        }
    }
    // Stored in the settings file, so the next start does not show it either.
    juce::PropertiesFile reread(main.app->getSettingsFile(), juce::PropertiesFile::Options());
    EXPECT_EQ(reread.getValue(SxWizardController::settingKey("crop"), "absent"), "");
}

TEST(Wizard, HalfSizePictureInTheMiddleWithAGreyFrameHoldsTheWindowUntilAClick)
{
    AddonMainWindow main;
    ASSERT_TRUE(main.loadPortrait());
    const juce::Image before = main.snapshot();
    SxWizardController* overlay = SxWizardController::showIfDue(helpPicture(), "wizardLook", true);
    ASSERT_NE(overlay, nullptr);
    AppTest::pump(100);

    EXPECT_EQ(overlay->getBounds(), main.app->getLocalBounds());
    EXPECT_EQ(overlay->getBoundsExpression(), "0, 0, left + parent.width, top + parent.height");
    EXPECT_EQ(main.app->getChildren().getLast(), overlay) << "on top";
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), overlay);
    const juce::Rectangle<int> area = SxWizardController::pictureArea(overlay->getLocalBounds(), helpPicture());
    const juce::Rectangle<int> window = main.app->getLocalBounds();
    EXPECT_EQ(area, juce::Rectangle<int>(window.getWidth() / 2 - 200, window.getHeight() / 2 - 150, 400, 300));

    const juce::Image shown = main.snapshot();
    AddonMainWindow::saveScreenshot(shown, "wizard-over-main-window");
    // Inside: the picture at half size (the white band is 20 rows high now).
    EXPECT_EQ(shown.getPixelAt(area.getCentreX(), area.getY() + 100), juce::Colour(40, 90, 220));
    EXPECT_EQ(shown.getPixelAt(area.getCentreX(), area.getCentreY()), juce::Colours::white);
    EXPECT_EQ(shown.getPixelAt(area.getCentreX(), area.getY() + 139), juce::Colour(40, 90, 220));
    // On the edge: the grey frame, 5 pixels wide across the edge.
    for (int dx : {-2, 0, 1})
        EXPECT_EQ(shown.getPixelAt(area.getX() + dx, area.getCentreY()), juce::Colour(150, 150, 150)) << dx;
    EXPECT_EQ(shown.getPixelAt(area.getRight() - 1, area.getY() + 50), juce::Colour(150, 150, 150));
    // Outside: the window under a black veil at alpha 195 (a quarter of the light left).
    for (const juce::Point<int> p : {juce::Point<int>(50, 850), juce::Point<int>(area.getX() - 30, area.getCentreY())})
    {
        const juce::Colour under = before.getPixelAt(p.x, p.y), veiled = shown.getPixelAt(p.x, p.y);
        EXPECT_NEAR(veiled.getRed(), under.getRed() * 60 / 255, 2) << p.toString();
        EXPECT_NEAR(veiled.getGreen(), under.getGreen() * 60 / 255, 2) << p.toString();
    }

    // Held: the rest of the window takes no input until the click.
    EXPECT_TRUE(main.app->isCurrentlyBlockedByAnotherModalComponent());
    ASSERT_TRUE(clickAway(main, overlay));
    // A preview render that started meanwhile holds the window with its own
    // overlay until it completes, and a busy machine may start another one
    // behind it; the wizard must hold nothing once they are done, so a wizard
    // that kept the window would hold it until the wait runs out.
    const bool released = AppTest::pumpUntil(
        [&] { return AppTest::idle(*main.app) && juce::Component::getCurrentlyModalComponent() == nullptr; }, 120000);
    const juce::Component* holder = juce::Component::getCurrentlyModalComponent();
    ASSERT_TRUE(released) << "still held by " << (holder != nullptr ? typeid(*holder).name() : "nothing");
    EXPECT_FALSE(main.app->isCurrentlyBlockedByAnotherModalComponent());
}
