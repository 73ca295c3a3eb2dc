/*
 * Drives the application's main component in a real window and checks its set-up, modal dialogs,
 * exclusive panel, about box, web address filter, alert sound and settings file. Each test builds
 * a ShownMainComponent, which installs the widget host, initialises the component, gives it a
 * small photo and hands it to the window. Results that arrive through the message loop are waited
 * for by pumping it. The last two tests work on the real settings file, so they save its bytes
 * first and put them back at the end.
 */
#include "AppTestSupport.h"

#include "app/MainComponentWidgetHost.h"
#include "app/SxDefaultLookAndFeel.h"
#include "app/SxMainLookAndFeel.h"
#include "app/SxMainWindowLookAndFeel.h"
#include "app/ZovuviruAppComponent.h"
#include "effects/layers/Layer.h"
#include "platform/SystemBell.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/SxSliderLookAndFeel.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxComboBoxLookAndFeel.h"
#include "widgets/core/SxScroller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using AppTest::clickAt;
using AppTest::handleMessagesPostedSoFar;
using AppTest::pumpUntil;

namespace
{
// Runs the message loop for the full time given, so timers, repaints and posted messages get their
// turn; nothing ends it early. Use pumpUntil where there is a condition to wait for.
void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The product's main component, set up as at start-up, in a real window.
struct ShownMainComponent
{
    // Declared before the window, so it is destroyed after it; the installed pointer stays good
    // for as long as the component can use it.
    MainComponentWidgetHost host;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    // Made with new because the window takes ownership in setContentOwned(); nothing here may
    // delete it. As a member initialiser it is constructed before the constructor body installs
    // the host, and only initialiseComponent() runs with the host in place.
    ZovuviruAppComponent* main = new ZovuviruAppComponent();

    ShownMainComponent()
    {
        WidgetHost::install(&host);
        main->initialiseComponent();
        // The controls come on only once there is a photo to work on.
        main->workingImage = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(4, 4));
        // The size has to be set before setContentOwned(), whose second argument fits the window
        // to the content. The about box test computes its expected position from 1024 x 601.
        main->setSize(1024, 601);
        window.setUsingNativeTitleBar(false);
        window.setTitleBarHeight(0);
        window.setContentOwned(main, true);
        window.setVisible(true);
        pump(100);
    }
    ~ShownMainComponent()
    {
        // Deletes the main component now, while the host is still installed. Left to the window's
        // own destructor, that would happen after the host pointer had been cleared.
        window.clearContentComponent();
        WidgetHost::install(nullptr);
    }

    // Adds a plain child covering x 100 to 299 and y 100 to 199 to stand for a dialog. Clicks at
    // (900, 500) therefore fall outside it.
    juce::Component* dialog(const juce::String& name)
    {
        auto* d = new juce::Component(name);
        main->addAndMakeVisible(d);
        d->setBounds(100, 100, 200, 100);
        return d;
    }
};
} // namespace

// The two size checks are ASSERTs because the lines after them index into the lists; a shorter
// list must end the test, not read past its end.
TEST(MainComponent, SetUpCreatesBothEffectsInOrderAndKeepsTheVersion)
{
    ShownMainComponent shown;
    ZovuviruAppComponent& main = *shown.main;
    ASSERT_EQ(main.getEffectCategories().size(), 1u);
    const EffectCategory& category = main.getEffectCategories()[0];
    EXPECT_EQ(category.name, "Zovuviru");
    ASSERT_EQ(category.effects.size(), 2u);
    EXPECT_EQ(category.effects[0]->getClassName(), "ZovuviruEffect");
    EXPECT_EQ(category.effects[1]->getClassName(), "GardenZovuviruEffect");
    EXPECT_EQ(main.layerManager->callback, &main);
    EXPECT_EQ(main.getSettings()->getIntValue("lastVersionNumber"), 66049);
    EXPECT_EQ(main.getColors().size(), 27u) << "the colour history is read at set-up";
    EXPECT_EQ(main.getSettingsFile().getFileName(), "Zovuviru.plist");

    struct Case
    {
        const char* renderSize; // null: not set
        float side;
    };
    // Settings "0" and "1" select 850 and 1400; "2", an unset value and the out-of-range "5" and
    // "-1" share the largest side, 1999.
    const Case cases[] = {{nullptr, 1999.0f}, {"0", 850.0f},  {"1", 1400.0f},
                          {"2", 1999.0f},     {"5", 1999.0f}, {"-1", 1999.0f}};
    // Each row writes or removes the setting itself, so no row depends on what the one before it
    // left behind.
    for (const Case& c : cases)
    {
        if (c.renderSize == nullptr)
            main.getSettings()->removeValue("RenderSize");
        else
            main.getSettings()->setValue("RenderSize", c.renderSize);
        // A machine with a single processor is expected to get 1600 where others get 1999; the 850
        // and 1400 rows stay as they are. Comparing the floats with == is exact here because both
        // come from the same literal.
        const float side = juce::SystemStats::getNumCpus() < 2 && c.side == 1999.0f ? 1600.0f : c.side;
        EXPECT_EQ(main.getMaximumRenderSize(), PixelBox(0.0f, 0.0f, side, side)) << (c.renderSize ? c.renderSize : "-");
    }
}

// Walks one stack of two dialogs down to empty. The controls must stay off after the first exit
// and come back only after the second, and the beep follows its own rule on the way.
TEST(MainComponent, StackedModalDialogsKeepTheControlsOffUntilTheLastCloses)
{
    ShownMainComponent shown;
    GenericAppComponent& main = *shown.main;
    juce::Component* lower = shown.dialog("lower");
    juce::Component* upper = shown.dialog("upper");
    const juce::Point<int> outside(900, 500);

    // The second argument says whether a click outside the dialog beeps.
    main.enterModalComponent(lower, true);
    main.enterModalComponent(upper, true);
    EXPECT_FALSE(main.controlsEnabled);
    // The counter only means something as a difference, so it is read again before each click that
    // is checked.
    int beeps = SxMainLookAndFeel::getAlertSoundCount();
    clickAt(main, outside);
    EXPECT_EQ(SxMainLookAndFeel::getAlertSoundCount(), beeps + 1) << "a dialog entered with beeping on beeps";

    // The lower dialog was entered with beeping on, yet the sound is off once the upper one
    // leaves: the flag is not restored for the dialog that remains.
    main.exitModalComponent(upper);
    EXPECT_FALSE(main.controlsEnabled);
    EXPECT_FALSE(main.alertSoundEnabled);
    beeps = SxMainLookAndFeel::getAlertSoundCount();
    clickAt(main, outside);
    EXPECT_EQ(SxMainLookAndFeel::getAlertSoundCount(), beeps) << "silent while the lower dialog remains";

    main.exitModalComponent(lower);
    EXPECT_TRUE(main.controlsEnabled);
    EXPECT_TRUE(main.alertSoundEnabled);

    // A pop-over list enters without beeping.
    main.enterModalComponent(lower, false);
    beeps = SxMainLookAndFeel::getAlertSoundCount();
    clickAt(main, outside);
    EXPECT_EQ(SxMainLookAndFeel::getAlertSoundCount(), beeps);
    main.exitModalComponent(lower);
    EXPECT_TRUE(main.controlsEnabled);

    // With nothing modal, an exit of no component only re-evaluates.
    main.exitModalComponent(nullptr);
    EXPECT_TRUE(main.controlsEnabled);
}

// The lock and the modal count are separate reasons for the controls to be off. Leaving a dialog
// re-evaluates the controls, and the lock has to win over that.
TEST(MainComponent, ExclusivePanelLocksTheControlsUntilItCloses)
{
    ShownMainComponent shown;
    GenericAppComponent& main = *shown.main;
    juce::Component* panel = shown.dialog("crop panel");
    juce::Component* alert = shown.dialog("alert");
    main.enableControls();
    main.openExclusivePanel(panel);
    EXPECT_FALSE(main.controlsEnabled);
    main.enterModalComponent(alert, true);
    main.exitModalComponent(alert);
    EXPECT_FALSE(main.controlsEnabled) << "the dialog's exit does not undo the lock";
    // Closing the panel both clears the lock and turns the controls on again; no call to
    // enableControls() is needed after it.
    main.closeExclusivePanel();
    EXPECT_TRUE(main.controlsEnabled);
    EXPECT_FALSE(main.controlsLocked);
}

TEST(MainComponent, AboutBoxShowsTheProductAndClosesOnAClickOutside)
{
    ShownMainComponent shown;
    GenericAppComponent& main = *shown.main;
    // The two panels the box is placed against, where the main interface puts them.
    for (const char* id : {"effectControlComponent", "presetControlComponent"})
    {
        auto* panel = new juce::Component(id);
        panel->setComponentID(id);
        main.addAndMakeVisible(panel);
    }
    // A strip 300 wide on the right and one 150 high at the bottom leave a free area of 724 x 451
    // for the box.
    main.findChildWithID("effectControlComponent")->setBounds(main.getWidth() - 300, 0, 300, main.getHeight());
    main.findChildWithID("presetControlComponent")->setBounds(0, main.getHeight() - 150, main.getWidth() - 300, 150);

    main.showAboutBox();
    pump(100);
    juce::Component* box = nullptr;
    // The box is not returned by showAboutBox(), so it is found by name among the direct children.
    for (juce::Component* child : main.getChildren())
        if (child->getName() == "aboutBox")
            box = child;
    ASSERT_NE(box, nullptr);
    // With the 1024 x 601 window this is x = 724 / 2 - 200 = 162 and y = 451 / 2 - 98 = 127, the
    // halving of 451 rounding down to 225.
    EXPECT_EQ(box->getBounds(),
              juce::Rectangle<int>((main.getWidth() - 300) / 2 - 200, (main.getHeight() - 150) / 2 - 98, 400, 266));
    EXPECT_TRUE(box->isCurrentlyModal());
    EXPECT_FALSE(main.alertSoundEnabled) << "the box does not beep";

    juce::StringArray texts;
    for (juce::Component* child : box->getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            texts.add(label->getName() + "=" + label->getText());
    // The comparison includes order: the labels must be children of the box in this sequence.
    EXPECT_EQ(texts, juce::StringArray({"AboutBoxNameLabel=Zovuviru - x64", "AboutBoxCompanyLabel=QvelTon Software",
                                        "AboutBoxVersionLabel=Version : 1.2.1"}));

    // The snapshot covers the main component's local bounds, so the box's bounds, which are
    // relative to the same component, can be used directly as pixel positions in it.
    const juce::Image picture = main.createComponentSnapshot(main.getLocalBounds(), true, 1.0f);
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    if (folder.isNotEmpty())
    {
        const juce::File file = juce::File(folder).getChildFile("about-box.png");
        // FileOutputStream appends to a file that exists, so an earlier picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    // The icon fills its square: not the box's own background there.
    const juce::Rectangle<int> iconArea = box->getBounds().withTrimmedLeft(34).withTrimmedTop(33).withSize(130, 130);
    // The square starts at (34, 33) in the box and is 130 wide and high, so its centre is 65
    // further in, at (99, 98).
    const juce::Colour iconCentre = picture.getPixelAt(iconArea.getCentreX(), iconArea.getCentreY());
    // The box is 400 wide, so this point lies 20 pixels in from its right and bottom edges, clear
    // of the icon.
    const juce::Colour boxColour = picture.getPixelAt(box->getX() + 380, box->getBottom() - 20);
    EXPECT_NE(iconCentre, boxColour);

    // A SafePointer turns null when its component is deleted. From here on the box may only be
    // reached through it, as the raw pointer dangles once the box has closed.
    juce::Component::SafePointer<juce::Component> watched(box);
    clickAt(main, {5, 5});
    EXPECT_TRUE(pumpUntil([&] { return watched == nullptr; })) << "the box deletes itself on a release outside it";
    EXPECT_TRUE(main.controlsEnabled);

    // Escape closes it as well, through the window as the key arrives; other keys do not.
    main.showAboutBox();
    pump(50);
    // The pointer went null when the first box was deleted, so it is set here only if a second box
    // really appeared.
    for (juce::Component* child : main.getChildren())
        if (child->getName() == "aboutBox")
            watched = child;
    ASSERT_TRUE(watched != nullptr);
    juce::ComponentPeer* peer = main.getPeer();
    ASSERT_NE(peer, nullptr);
    // Messages already posted are run before the check, so a close that 'a' had set off through
    // the queue would show.
    peer->handleKeyPress(juce::KeyPress('a'));
    ASSERT_TRUE(handleMessagesPostedSoFar());
    EXPECT_TRUE(watched != nullptr);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([&] { return watched == nullptr; })) << "Escape closes the about box";
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE(main.controlsEnabled);
}

TEST(MainComponent, OnlyWebAddressesAreOpened)
{
    ShownMainComponent shown;
    GenericAppComponent& main = *shown.main;
    for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://host/x",
                                "smb://host/share", "http://"})
        EXPECT_FALSE(main.openWebPage(address)) << address;
    EXPECT_EQ(shown.main->getInfoPageUrl(), "") << "no address is configured by default";
    // The setting supplies the address up to and including its last slash, and the rest of the
    // path is added to it. The result is only compared as text, never opened.
    main.getSettings()->setValue("infoPageHost", "https://example.invalid/");
    EXPECT_EQ(shown.main->getInfoPageUrl(), "https://example.invalid/zovuviru/info-Desktop.html");
}

// Every look of the program sounds its alert on the display's bell and
// writes nothing to standard output (the framework's own Linux alert prints
// a BEL there, into whatever reads the program's output).
TEST(MainComponent, EveryLookRingsTheBellAndPrintsNothing)
{
    ShownMainComponent shown; // the main look sounds only for a main component that allows it
    ASSERT_TRUE(shown.main->alertSoundEnabled);
    SxDefaultLookAndFeel defaultLook;
    SxMainLookAndFeel mainLook;
    SxMainWindowLookAndFeel windowLook;
    SxScrollerLookAndFeel scrollerLook;
    SxComboBoxLookAndFeel comboLook;
    const std::pair<const char*, juce::LookAndFeel*> looks[] = {
        {"default", &defaultLook},   {"main", &mainLook},       {"window", &windowLook},
        {"scroller", &scrollerLook}, {"combo box", &comboLook}, {"slider", getSharedSliderLookAndFeel()}};

    const juce::File captured = TestEnvironment::makeTempFolder("bell").getChildFile("stdout");
    // Text still buffered from before would otherwise be written into the capture file at the next
    // flush and fail the size check.
    std::fflush(stdout);
    std::cout.flush();
    // Keeps the real standard output on a second descriptor, so that it can be put back after
    // number 1 has been pointed at the file.
    const int kept = dup(1);
    FILE* sink = std::fopen(captured.getFullPathName().toRawUTF8(), "w");
    ASSERT_NE(sink, nullptr);
    dup2(fileno(sink), 1);
    std::vector<int> rings;
    // The counts are collected and checked later: a failed expectation prints to standard output,
    // which inside this loop is the capture file.
    for (const auto& [name, look] : looks)
    {
        const int before = getSystemBellCount();
        look->playAlertSound();
        rings.push_back(getSystemBellCount() - before);
    }
    // Flushed while descriptor 1 still leads to the file, so anything a look printed lands there
    // and not in the test's own output.
    std::cout.flush();
    std::fflush(stdout);
    dup2(kept, 1);
    close(kept);
    std::fclose(sink);

    EXPECT_EQ(captured.getSize(), 0) << "standard output got: " << captured.loadFileAsString().quoted();
    for (size_t i = 0; i < rings.size(); ++i)
        EXPECT_EQ(rings[i], 1) << looks[i].first << " look";
}

// A settings file that cannot be read is kept aside, the defaults are used,
// and the start says so once in an alert; the next start finds a good file.
TEST(MainComponent, DamagedSettingsFileIsKeptAsideAndSaidOnce)
{
    // A temporary component is made only to ask for the path and is gone at the end of the
    // statement, before the file is touched.
    const juce::File file = ZovuviruAppComponent().getSettingsFile();
    const juce::File kept = file.getSiblingFile("Zovuviru.plist.damaged");
    juce::MemoryBlock original;
    const bool hadFile = file.loadFileAsData(original);
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // The text stops inside an attribute value, so it cannot be parsed as XML.
    ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"useImage"));
    // Removes a copy left by an earlier run, so the one found below must come from this start.
    kept.deleteFile();

    auto alertTexts = [](GenericAppComponent& main)
    {
        juce::StringArray texts;
        for (juce::Component* child : main.getChildren())
            if (auto* alert = dynamic_cast<SxAlertComponent*>(child))
                texts.add(alert->getTitle() + ": " + alert->getMessage());
        return texts;
    };
    {
        ShownMainComponent shown;
        EXPECT_EQ(kept.loadFileAsString(), "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"useImage");
        EXPECT_TRUE(shown.main->getSettings()->isValidFile());
        EXPECT_TRUE(shown.main->usesImageLocation) << "the default";
        EXPECT_TRUE(file.loadFileAsString().contains("lastVersionNumber")) << "a fresh file with the defaults";
        shown.main->initialisationComplete();
        pump(50);
        const juce::StringArray texts = alertTexts(*shown.main);
        ASSERT_EQ(texts.size(), 1) << texts.joinIntoString("\n");
        EXPECT_TRUE(texts[0].startsWith("Settings Reset: ")) << texts[0];
        EXPECT_TRUE(texts[0].contains("Zovuviru.plist.damaged")) << texts[0];
        // The alerts are gathered first because deleting a child changes the list that
        // getChildren() walks.
        std::vector<SxAlertComponent*> alerts;
        for (juce::Component* child : shown.main->getChildren())
            if (auto* alert = dynamic_cast<SxAlertComponent*>(child))
                alerts.push_back(alert);
        for (SxAlertComponent* alert : alerts)
        {
            // The modal state is left before the alert is deleted, so the main component is never
            // told of a component that no longer exists.
            shown.main->exitModalComponent(alert);
            delete alert;
        }
        pump(50);
    }
    {
        // This start reads the fresh file written by the first one, so it has nothing to report.
        ShownMainComponent again;
        again.main->initialisationComplete();
        pump(50);
        EXPECT_TRUE(alertTexts(*again.main).isEmpty()) << "said once";
    }
    EXPECT_TRUE(kept.existsAsFile()) << "the damaged file stays for the user";
    kept.deleteFile();
    // Done after both components are gone, so neither can write over the restored settings.
    if (hadFile)
        file.replaceWithData(original.getData(), original.getSize());
}

// Settings that cannot be written (a read-only file; a read-only folder or a
// full disk fail alike) were dropped without a word. The first failure is
// said once the start is complete, and not again while the writes keep
// failing.
TEST(MainComponent, AFailedSettingsWriteIsSaidOnce)
{
    const juce::File file = ZovuviruAppComponent().getSettingsFile();
    juce::MemoryBlock original;
    const bool hadFile = file.loadFileAsData(original);
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // The file is well formed, so the only trouble the start can meet is the failed write, not the
    // handling of damaged settings.
    ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"showToolTips\" val=\"1\"/>"
                                     "</PROPERTIES>"));
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0444), 0);
    {
        ShownMainComponent shown;
        shown.main->initialisationComplete();
        pump(50);
        // Searches again at each call, since the alerts come and go between the checks.
        auto alerts = [&shown]
        {
            std::vector<SxAlertComponent*> found;
            for (juce::Component* child : shown.main->getChildren())
                if (auto* alert = dynamic_cast<SxAlertComponent*>(child))
                    found.push_back(alert);
            return found;
        };
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->getTitle(), "Settings Not Saved");
        EXPECT_TRUE(alerts()[0]->getMessage().contains(file.getFullPathName() + "\" is read-only"))
            << alerts()[0]->getMessage();
        // Changes the stored "1", which gives the settings something new to write while the file
        // is still read-only.
        shown.main->getSettings()->setValue("showToolTips", false);
        pump(50);
        EXPECT_EQ(alerts().size(), 1u) << "said once";
        for (SxAlertComponent* alert : alerts())
        {
            shown.main->exitModalComponent(alert);
            delete alert;
        }
        pump(50);
    }
    ::chmod(file.getFullPathName().toRawUTF8(), 0644);
    // With no file beforehand, the one written by this test is removed so that later starts do not
    // find it.
    if (hadFile)
        file.replaceWithData(original.getData(), original.getSize());
    else
        file.deleteFile();
}
