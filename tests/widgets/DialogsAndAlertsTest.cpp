/*
 * Opens the naming and text dialogs, the alerts, the fading message and the preference panel in a
 * real window and answers them by click or key. Dialogs and alerts add themselves to the host's
 * main component, slide in, and delete themselves after the answer, so tests watch them through a
 * SafePointer and wait instead of deleting. Recorders keep what owner, listener and host were
 * told, which shows both the number and the order of the calls. The preference tests share a
 * fixture that keeps the settings in a temporary folder and reads them back from the file.
 */
#include "WidgetInput.h"
#include "WindowTestSupport.h"

#include "imaging/PropertiesFiles.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxPreferenceComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// A host that records what the dialogs asked of the main component.
struct DialogHost : RecordingHost
{
    void restoreDefaultPresets() override { calls.add("restore"); }
    void showToolTipsIfEnabled() override { calls.add("show tips"); }
    void hideToolTips() override { calls.add("hide tips"); }
    void setUsesImageLocation(bool use) override { calls.add(use ? "image location" : "saved location"); }
    void focusImageView() override { calls.add("focus view"); }
    juce::StringArray calls;
};

// The dialog pointers are kept for comparison by address; by the time a test reads them the dialog
// may have deleted itself.
struct Names : SxNamingDialogCallback
{
    void nameEntered(const juce::String& text, juce::Component* dialog) override
    {
        texts.add(text);
        dialogs.push_back(dialog);
    }
    juce::StringArray texts;
    std::vector<juce::Component*> dialogs;
};

struct Changes : SxControlChangedCallback
{
    void controlChanged(juce::Component* source) override
    {
        sources.push_back(source);
        // The name is copied during the call, because an alert that reports itself is gone when
        // the test compares names.
        names.add(source->getName());
    }
    std::vector<juce::Component*> sources;
    juce::StringArray names;
};

template <class Kind> Kind* findChild(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
        if (auto* found = dynamic_cast<Kind*>(child))
            return found;
    return nullptr;
}

juce::Point<int> centreOf(juce::Component& c)
{
    return c.getLocalBounds().getCentre();
}

// A dialog looks for its parent while it is being constructed, so this has to exist first, with
// the main component set and the window on screen.
struct DialogWindow
{
    DialogWindow(int width = 800, int height = 500) : window(width, height, juce::Colour(20, 20, 20))
    {
        host.mainComponent = &window.content();
        window.waitUntilShown();
    }
    Window window;
    DialogHost host;
};

TEST(SxNamingDialog, dropsInTakesOnlyAllowedCharactersAndTellsTheOwnerOnceAfterTheSlide)
{
    DialogWindow shown;
    Names owner;
    // Not deleted here: the dialog removes itself after its slide out, and alive turns null at
    // that moment.
    auto* dialog = new SxNamingDialog("PresetSaveDialog", &owner, "Save Preset", nullptr);
    juce::Component::SafePointer<juce::Component> alive(dialog);
    EXPECT_EQ(dialog->getParentComponent(), &shown.window.content());
    // Centred at (800 - 400) / 2 = 200, and starting one pixel above the window's top edge: -151
    // for a height of 150.
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>(200, -151, 400, 150));
    // Cancel ends at 124 + 71 = 195 and Ok starts 10 pixels later. The pair spans 124 to 276,
    // centred on 200, half the dialog's width.
    EXPECT_EQ(dialog->getOkButton()->getBounds(), juce::Rectangle<int>(205, 97, 71, 22));
    EXPECT_EQ(dialog->getCancelButton()->getBounds(), juce::Rectangle<int>(124, 97, 71, 22));
    EXPECT_EQ(shown.host.modalCalls, std::vector<juce::String>{"enter PresetSaveDialog beep"});
    ASSERT_TRUE(pumpUntil([&] { return !dialog->animator.isAnimating(); }));
    // Landed, the dialog still has its top 25 pixels above the window's edge.
    EXPECT_EQ(dialog->getY(), -25);
    EXPECT_TRUE(dialog->getNameBox()->hasKeyboardFocus(true));
    saveScreenshot(shown.window.snapshot(), "naming-dialog");

    // Typed as the keyboard types: "!" is refused, the 21st character too.
    for (const char* typed : {"a!b", "cdefghijklmnopqrstuv"})
        for (const char* c = typed; *c != 0; ++c)
            WidgetInput::pressKey(*dialog, juce::KeyPress(*c, {}, juce::juce_wchar(*c)));
    // The first string leaves "ab" and the second offers 20 letters, c to v. Only 18 of them fit
    // into the limit of 20, so the text ends at t.
    EXPECT_EQ(dialog->getNameBox()->getText(), "abcdefghijklmnopqrst");
    dialog->getNameBox()->setText("Test");

    // Ok twice quickly: the second press lands during the slide.
    click(*dialog->getOkButton(), centreOf(*dialog->getOkButton()));
    click(*dialog->getOkButton(), centreOf(*dialog->getOkButton()));
    // A direct call reaches the handler even if the second click no longer met the button, so the
    // dialog itself has to ignore repeats.
    dialog->buttonClicked(dialog->getOkButton());
    EXPECT_TRUE(owner.texts.isEmpty()) << "told only once the slide has ended";
    // This dialog leaves the modal state at the press, before the owner is told.
    EXPECT_EQ(shown.host.modalCalls.back(), "exit PresetSaveDialog");
    ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; }));
    EXPECT_EQ(owner.texts, juce::StringArray("Test"));
    ASSERT_EQ(owner.dialogs.size(), 1u);
    // An address comparison only: the dialog has been deleted by now and must not be followed.
    EXPECT_EQ(owner.dialogs[0], dialog);
    EXPECT_TRUE(shown.host.calls.contains("focus view"));
    // Leaves time for a second report from the repeated presses to arrive, if there were one.
    pump(600);
    EXPECT_EQ(owner.texts.size(), 1);
}

TEST(SxNamingDialog, cancelAndEscapeCloseWithoutTellingTheOwner)
{
    DialogWindow shown;
    Names owner;
    // Pass 0 clicks Cancel, pass 1 presses Escape. Text is entered in both, so an empty list of
    // reports cannot come from an empty box.
    for (int way = 0; way < 2; ++way)
    {
        auto* dialog = new SxNamingDialog("PresetSaveDialog", &owner, "Save Preset", nullptr);
        juce::Component::SafePointer<juce::Component> alive(dialog);
        ASSERT_TRUE(pumpUntil([&] { return !dialog->animator.isAnimating(); }));
        dialog->getNameBox()->setText("Kept");
        if (way == 0)
            click(*dialog->getCancelButton(), centreOf(*dialog->getCancelButton()));
        else
        {
            // Escape with the focus outside the name box (the box keeps it for itself).
            dialog->getCancelButton()->setWantsKeyboardFocus(true);
            dialog->getCancelButton()->grabKeyboardFocus();
            // The result tells that the key was handled within the dialog.
            EXPECT_TRUE(WidgetInput::pressKey(*dialog, juce::KeyPress(juce::KeyPress::escapeKey)));
        }
        ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; })) << way;
        pump(100);
    }
    EXPECT_TRUE(owner.texts.isEmpty());
    // A dialog that went without leaving its modal state would block input to the rest of the
    // window.
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST(SxTextEditSimpleDialog, tellsItsOwnerAtTheClickAndLeavesTheModalStateAtTheEnd)
{
    DialogWindow shown;
    Names owner;
    auto* dialog = new SxTextEditSimpleDialog("textDialog", &owner, "Hello", juce::Font(14.0f), true);
    juce::Component::SafePointer<juce::Component> alive(dialog);
    // As with the naming dialog, it starts one pixel above the edge: -201 for a height of 200.
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>(200, -201, 400, 200));
    EXPECT_EQ(dialog->getOkButton()->getY(), 148);
    ASSERT_TRUE(pumpUntil([&] { return !dialog->animator.isAnimating(); }));
    EXPECT_EQ(dialog->getY(), -25);
    click(*dialog->getOkButton(), centreOf(*dialog->getOkButton()));
    // Unlike the naming dialog, this one tells its owner inside the click, while the last modal
    // event is still the entry; the exit follows after the slide.
    EXPECT_EQ(owner.texts, juce::StringArray("Hello"));
    EXPECT_EQ(shown.host.modalCalls.back(), "enter textDialog beep");
    ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; }));
    EXPECT_EQ(shown.host.modalCalls.back(), "exit textDialog");
    EXPECT_EQ(owner.texts.size(), 1);
}

TEST(SxAlertComponent, okTellsTheListenerOnceAndTheAlertStaysCentredWhileShown)
{
    DialogWindow shown;
    Changes listener;
    auto* alert = new SxAlertComponent("saveAlert", "Cannot Save Preset", "The folder is read-only.", &listener);
    juce::Component::SafePointer<juce::Component> alive(alert);
    // The alert is 600 wide, so it starts at x (800 - 600) / 2 = 100.
    EXPECT_EQ(alert->getBounds(), juce::Rectangle<int>(100, -201, 600, 200));
    EXPECT_EQ(shown.host.modalCalls, std::vector<juce::String>{"enter saveAlert beep"});
    // The slide has to end before the resize below, because the centring is expected of a landed
    // alert.
    ASSERT_TRUE(WaitFor::state("the alert's slide in ended", [&] { return !alert->animator.isAnimating(); }));
    EXPECT_EQ(alert->getY(), -25);
    saveScreenshot(shown.window.snapshot(), "alert");

    // A resized window keeps it centred once it has landed.
    shown.window.content().setSize(1000, 500);
    // In the wider window the centre puts it at (1000 - 600) / 2 = 200.
    EXPECT_TRUE(WaitFor::state("the alert centred in the wider window at x 200", [&] { return alert->getX() == 200; }));

    juce::Button* ok = alert->getDoneButton();
    click(*ok, centreOf(*ok));
    alert->buttonClicked(ok); // again, during the slide
    // The listener hears nothing during the slide, so neither press has reported yet.
    EXPECT_TRUE(listener.sources.empty());
    ASSERT_TRUE(pumpUntil([&] { return !listener.sources.empty(); }));
    EXPECT_EQ(listener.sources, std::vector<juce::Component*>{alert});
    // By the time the listener has been told, the modal state has ended, so it could open another
    // dialog from the call.
    EXPECT_EQ(shown.host.modalCalls.back(), "exit saveAlert");
    ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; }));
    pump(100);
    // The wait before this would let a second report through; one shows that the repeated press
    // was dropped.
    EXPECT_EQ(listener.sources.size(), 1u);
}

TEST(SxPluginAlertComponent, eachAnswerReachesTheListenerAndTheAlertGoes)
{
    struct Case
    {
        const char* button;
        const char* told; // the name of what the listener receives
        // 0 means the case is played by mouse. Apply and Quit report the button itself, Cancel and
        // Escape the alert, which the listener tells apart by name.
        int key = 0;      // pressed at once, while the alert drops in, instead of the click
    } cases[] = {{"pluginQuitAlertApplyButton", "pluginQuitAlertApplyButton"},
                 {"pluginQuitAlertQuitButton", "pluginQuitAlertQuitButton"},
                 {"pluginQuitAlertCancelButton", "quitAlert"},
                 // Return is the blue default button's, Escape the Cancel button's.
                 {"Return", "pluginQuitAlertApplyButton", juce::KeyPress::returnKey},
                 {"Escape", "quitAlert", juce::KeyPress::escapeKey}};
    DialogWindow shown;
    for (const Case& c : cases)
    {
        // A new listener for each case, so its list holds that answer alone.
        Changes listener;
        auto* alert = new SxPluginAlertComponent("quitAlert", "Quit or Apply?", "Apply the painting?", &listener);
        juce::Component::SafePointer<juce::Component> alive(alert);
        if (c.key != 0)
        {
            // Sent without waiting for the slide in, so an alert that is still moving has to
            // accept the key as well.
            EXPECT_TRUE(WidgetInput::pressKey(*alert, juce::KeyPress(c.key)));
            ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; })) << c.button;
            EXPECT_EQ(listener.names, juce::StringArray(c.told)) << c.button;
            continue;
        }
        EXPECT_EQ(alert->getQuitButton()->getX(), 600 - 234);
        EXPECT_EQ(alert->getCancelButton()->getX(), 194);
        EXPECT_EQ(alert->getApplyButton()->getRight(), 600 - 30);
        // The click comes after the landing, when the buttons have stopped moving.
        ASSERT_TRUE(WaitFor::state("the alert's slide in ended", [&] { return !alert->animator.isAnimating(); }));
        // The button is chosen by its name; whatever is neither Apply nor Quit falls to Cancel.
        juce::Button* button = juce::String(c.button) == alert->getApplyButton()->getName()  ? alert->getApplyButton()
                               : juce::String(c.button) == alert->getQuitButton()->getName() ? alert->getQuitButton()
                                                                                             : alert->getCancelButton();
        click(*button, centreOf(*button));
        ASSERT_TRUE(pumpUntil([&] { return alive == nullptr; })) << c.button;
        EXPECT_EQ(listener.names, juce::StringArray(c.told)) << c.button;
    }
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST(SxAlertFadeMessage, goesAfterItsFadesAndHoldOrAtTheFirstPress)
{
    DialogWindow shown;
    auto* message = new SxAlertFadeMessage("fade", "Saved", nullptr, 500, nullptr);
    juce::Component::SafePointer<juce::Component> alive(message);
    EXPECT_EQ(message->getBounds(), shown.window.content().getLocalBounds());
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    // Fully shown during its hold.
    EXPECT_TRUE(WaitFor::state("the message faded in", [&] { return alive == nullptr || message->getAlpha() > 0.9f; }));
    // The wait above also ends when the message has gone, so that a message that disappears early
    // fails here instead of being followed through a dead pointer.
    EXPECT_NE(alive, nullptr) << "gone before it had shown";
    ASSERT_TRUE(WaitFor::state("the message gone after its fade out", [&] { return alive == nullptr; }));
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings.
    const juce::uint32 elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_GE(elapsed, 2300u);
    EXPECT_LE(elapsed, 3300u);

    // Pressed while it fades in: it hides at the press, without waiting
    // for its fades, and goes.
    auto* pressed = new SxAlertFadeMessage("fade", "Saved", nullptr, 500, nullptr);
    juce::Component::SafePointer<juce::Component> pressedAlive(pressed);
    ASSERT_TRUE(WaitFor::state("the second message fading in", [&] { return pressed->getAlpha() > 0.0f; }));
    click(*pressed, centreOf(*pressed));
    // Gone at once or merely hidden are both accepted, as the deletion may come later than the
    // press.
    EXPECT_TRUE(pressedAlive == nullptr || !pressedAlive->isVisible()) << "still shown after the press";
    ASSERT_TRUE(WaitFor::state("the pressed message gone", [&] { return pressedAlive == nullptr; }));
}

// Each test gets its own settings file, window and host. The panel is declared last and is
// therefore destroyed first, while the window that holds it still exists.
struct PreferenceFixture : ::testing::Test
{
    void SetUp() override
    {
        settingsFile = folder.getChildFile("settings.plist");
        openSettings();
    }
    void TearDown() override
    {
        // The settings object is destroyed before the host, so the host's pointer is cleared while
        // both are alive.
        shown.host.settings = nullptr;
        folder.deleteRecursively();
    }
    void openSettings()
    {
        // Cleared first, because the assignment below destroys the previous settings object that
        // the host still points to.
        shown.host.settings = nullptr;
        // Opened as the program opens its settings: written at the end of the
        // pass of the message loop that changed them.
        settings = PropertiesFiles::open(settingsFile, {});
        shown.host.settings = settings.get();
    }
    // Replaces the panel of an earlier call, so references obtained from that call must not be
    // used afterwards. The new panel is built with the settings the host has at that moment.
    SxPreferenceComponent& openPanel()
    {
        panel = std::make_unique<SxPreferenceComponent>();
        shown.window.content().addAndMakeVisible(*panel);
        panel->setBounds(175, 0, 450, 235);
        pump(30);
        return *panel;
    }
    void clickBox(SxCheckbox* box) { click(*box->getBox(), {6, 7}); }

    juce::File folder = juce::File::createTempFile("prefs");
    juce::File settingsFile;
    DialogWindow shown;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<SxPreferenceComponent> panel;
};

TEST_F(PreferenceFixture, freshSettingsShowTheDefaults)
{
    SxPreferenceComponent& p = openPanel();
    EXPECT_TRUE(p.getImageLocationBox()->isChecked());
    EXPECT_FALSE(p.getSaveLocationBox()->isChecked());
    EXPECT_TRUE(p.getTooltipsBox()->isChecked());
    // Without stored values the background is white with alpha 0; comparing whole words includes
    // the alpha byte.
    EXPECT_EQ(p.backgroundColor.toWord(), SxArgbColor(0, 255, 255, 255).toWord());
    EXPECT_EQ(p.getColorRow()->getPicker()->getColor().toWord(), SxArgbColor(0, 255, 255, 255).toWord());
    saveScreenshot(shown.window.snapshot(), "preferences");
}

TEST_F(PreferenceFixture, locationChoiceIsStoredAtOnceAndTheClickedBoxStaysChecked)
{
    SxPreferenceComponent& p = openPanel();
    clickBox(p.getSaveLocationBox());
    EXPECT_TRUE(p.getSaveLocationBox()->isChecked());
    EXPECT_FALSE(p.getImageLocationBox()->isChecked());
    // The file is written at the end of the message loop's pass, so reading it before this wait
    // could find the old content.
    ASSERT_TRUE(WaitFor::messagesHandled());
    // Read through a second object, so the value comes from the disk and not from the panel's own
    // settings. The default "missing" tells a key that was not written from one that was.
    EXPECT_EQ(juce::PropertiesFile(settingsFile, {}).getValue("useImageLocation", "missing"), "");
    EXPECT_TRUE(shown.host.calls.contains("saved location"));

    // Settings first, panel second: the reopened panel has to take its state from the file.
    openSettings();
    SxPreferenceComponent& reopened = openPanel();
    EXPECT_TRUE(reopened.getSaveLocationBox()->isChecked());
    EXPECT_FALSE(reopened.getImageLocationBox()->isChecked());

    clickBox(reopened.getImageLocationBox());
    // The two boxes act as a pair of which one stays on, so a click on the checked one must not
    // leave both empty.
    clickBox(reopened.getImageLocationBox()); // clicked while checked: stays checked
    EXPECT_TRUE(reopened.getImageLocationBox()->isChecked());
    EXPECT_FALSE(reopened.getSaveLocationBox()->isChecked());
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_TRUE(juce::PropertiesFile(settingsFile, {}).getBoolValue("useImageLocation", false));
}

TEST_F(PreferenceFixture, tooltipsColourRebuildAndDoneReachTheMainComponent)
{
    SxPreferenceComponent& p = openPanel();
    clickBox(p.getTooltipsBox());
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_FALSE(juce::PropertiesFile(settingsFile, {}).getBoolValue("showToolTips", true));
    // The whole list is compared, so an additional call to the host would fail as well as a wrong
    // one.
    EXPECT_EQ(shown.host.calls.joinIntoString(","), "hide tips");
    clickBox(p.getTooltipsBox());
    EXPECT_EQ(shown.host.calls.joinIntoString(","), "hide tips,show tips");

    // The chip reports a half-transparent blue.
    p.getColorRow()->colorChanged(p.getColorRow()->getPicker(), SxArgbColor(128, 10, 20, 200));
    ASSERT_TRUE(WaitFor::messagesHandled());
    juce::PropertiesFile stored(settingsFile, {});
    // The colour is stored as four separate integers, one key for each channel.
    EXPECT_EQ(stored.getIntValue("backgroundColor.red"), 10);
    EXPECT_EQ(stored.getIntValue("backgroundColor.green"), 20);
    EXPECT_EQ(stored.getIntValue("backgroundColor.blue"), 200);
    EXPECT_EQ(stored.getIntValue("backgroundColor.alpha"), 128);

    auto* rebuild = dynamic_cast<juce::Button*>(p.findChildWithID("rebuildButton"));
    // A JUCE component's ID and its name are separate; this loop finds the button by name even
    // when the lookup by ID gave null.
    for (juce::Component* child : p.getChildren())
        if (child->getName() == "rebuildButton")
            rebuild = dynamic_cast<juce::Button*>(child);
    ASSERT_NE(rebuild, nullptr);
    // Centred in the panel, (450 - 193) / 2 = 128 in whole pixels, with its top at 235 - 72 = 163.
    EXPECT_EQ(rebuild->getBounds(), juce::Rectangle<int>(128, 235 - 72, 193, 31));
    click(*rebuild, centreOf(*rebuild));
    EXPECT_TRUE(shown.host.calls.contains("restore"));
    for (juce::Component* child : p.getChildren())
        if (child->getName() == "savePreferenceDoneButton")
            click(*child, centreOf(*child));
    // One entry in all: of the controls used in this test, only "Done" reports to the host as a
    // changed control; the others use their own host calls or the settings.
    ASSERT_EQ(shown.host.changed.size(), 1u);
    EXPECT_EQ(shown.host.changed[0]->getName(), "savePreferenceDoneButton");
}
} // namespace
