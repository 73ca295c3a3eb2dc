// The main interface as it is built, enabled, switched and driven by the
// commands, menus, arrows and keys, in a real window.

#include "AppTestSupport.h"

#include "app/MainComponentWidgetHost.h"
#include "app/QvelMainWindow.h"
#include "app/ZovuviruAppComponent.h"
#include "effects/layers/SxTool.h"
#include "imaging/SxImagePixelOps.h"
#include "panels/PresetImageList.h"
#include "panels/PresetManager.h"
#include "support/ScreenPixels.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxFileChooser.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxMainMenuButton.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxTextButtons.h"

using namespace AppTest;

namespace
{
// A main component built as the main window builds it, in a real window.
template <typename Component> struct Interface
{
    // The window and app references below point into this member, so it has to be initialised
    // before them and stay first.
    BuiltWindow<Component> shown;
    juce::DocumentWindow& window = shown.window;
    Component* app = shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("interface");

    // Loads a photo and waits for its first render.
    void load(int width = 300, int height = 200)
    {
        // The photo goes through a real file and loadImageFile(), the program's own loading path.
        // An ASSERT that fails here leaves only load(), because it returns from the function it
        // stands in; the calling test carries on.
        const juce::File file = writePhoto(*gradientPhoto(width, height), folder.getChildFile("photo.png"));
        ASSERT_TRUE(app->loadImageFile(file, false));
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
    }

    // Looks at direct children only and takes the first whose name or component ID matches. The
    // result is null when there is none, which the host variant test relies on to show that a
    // button was not made.
    juce::Component* child(const juce::String& name)
    {
        for (juce::Component* c : app->getChildren())
            if (c->getName() == name || c->getComponentID() == name)
                return c;
        return nullptr;
    }

    // Starts from an empty record that carries only the id and lets the component fill it, as the
    // command manager would.
    juce::ApplicationCommandInfo info(juce::CommandID id)
    {
        juce::ApplicationCommandInfo result(id);
        app->getCommandInfo(id, result);
        return result;
    }
    // Tests the disabled bit alone. A fresh record has no flags, so a command the component says
    // nothing about counts as enabled.
    bool commandEnabled(juce::CommandID id) { return (info(id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }

    // At the main window's size, with both panels slid in as at start-up.
    void openPanels()
    {
        // The size comes before the slide, so the open panels rest at x = 1024 - 256 = 768 and y =
        // 768 - 140 = 628, the positions the tests compute with.
        app->setSize(1024, 768);
        app->initialisationComplete();
        waitForPanels();
        pump(300);
    }

    // Until the panels and the arrows that fade in at the end of a slide are still.
    void waitForPanels()
    {
        // Two animators are in play, and both have to be at rest before any position or alpha is
        // read.
        const auto still = [this] { return !app->linkedAnimator.isAnimating() && !app->animator.isAnimating(); };
        ASSERT_TRUE(pumpUntil(still)) << "the panels never came to rest";
        // The end of a slide can start the arrows' fade through a posted message. Running the
        // queue and then waiting a second time catches that; a single wait could return in the gap
        // between the two.
        ASSERT_TRUE(handleMessagesPostedSoFar());
        ASSERT_TRUE(pumpUntil(still)) << "the panels never came to rest";
    }
};

// The switches this product has off, on for the tests.
class AlternateBarComponent : public ShadeAppComponent
{
public:
    // Chosen by a virtual function, so the derived class alone is enough to get the other layout
    // when Interface builds it.
    bool usesAlternateTopBar() const override { return true; }
};

class CountingComponent : public ShadeAppComponent
{
public:
    // Counts and then forwards, so the panels behave as usual while the test can tell one toggle
    // from two. Looking at the panels would not do, since two toggles in a row can look like none.
    void togglePanels() override
    {
        ++toggles;
        ShadeAppComponent::togglePanels();
    }
    int toggles = 0;
};

class LightroomComponent : public ShadeAppComponent
{
public:
    // Set in the constructor so that the value is in place before the interface is built, when the
    // buttons are chosen from it.
    LightroomComponent() { hostKind = 4; }
};

// Press and release through the window's peer, as X delivers them.
void mouseAt(juce::Component& component, juce::Point<int> point, bool down)
{
    juce::ComponentPeer* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    // The peer takes positions relative to its own top-level component, so the point is converted
    // from the target component first.
    const juce::Point<float> at = peer->getComponent().getLocalPoint(&component, point).toFloat();
    const juce::ModifierKeys mods =
        down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    // The framework also reads this global state, so it has to agree with the modifiers passed in
    // the event. A release is an event that carries no button flag.
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
    // Lets the press or release take effect before the caller looks at the result.
    pump(20);
}

// The order counts: the command table test compares the announced list with this one element by
// element.
const juce::CommandID allCommands[] = {0x2011, 0x5000, 0x2000, 0x2001, 0x5001, 0x5002, 0x2010, 0x2012, 0x2002,
                                       0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x3001, 0x3002,
                                       0x3003, 0x3004, 0x3005, 0x4008, 0x4001, 0x4004, 0x4002, 0x4005};
} // namespace

// Pins the layout in pixels for a 1024 x 768 component, first with the panels as built and then
// with both slid open.
TEST(MainInterface, StandaloneTopBarAndPanelsInTheirPlaces)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    app.setSize(1024, 768);
    pump(20);

    // Middle group 62 pixels apart (the pan tool's place between zoom in and zoom out).
    const std::pair<const char*, int> buttons[] = {{"getPhotoButton", 16},        {"savePhotoButton", 82},
                                                   {"cropButton", 266},           {"undoButton", 328},
                                                   {"zoomInButton", 390},         {"zoomOutButton", 514},
                                                   {"redoButton", 576},           {"originalButton", 638},
                                                   {"infoButton", 1024 - 180},    {"productsButton", 1024 - 126},
                                                   {"randomizeButton", 1024 - 68}};
    // In the middle group the steps run 266, 328, 390, 514, 576, 638, which leaves 452 empty. The
    // last three buttons hang on the right edge, at 844, 898 and 956 for this width.
    for (const auto& [name, x] : buttons)
    {
        juce::Component* button = shown.child(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_NE(dynamic_cast<SxMainMenuButton*>(button), nullptr) << name;
        EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(x, 1, 50, 30)) << name;
    }
    // The save button has a different class inside a host, so the cast must fail in the standalone
    // program.
    EXPECT_EQ(dynamic_cast<SxRoundRectangleButton*>(app.savePhotoButton), nullptr) << "no \"Apply to Photo\"";
    EXPECT_EQ(app.savePhotoButton->getTooltip(), "Save your image to your hard drive.");

    EXPECT_EQ(shown.child("topBar")->getBounds(), juce::Rectangle<int>(0, 0, 1024, 33));
    EXPECT_EQ(shown.child("topBarShadow")->getBounds(), juce::Rectangle<int>(0, 33, 1024, 8));
    EXPECT_EQ(app.presetPanel->getHeight(), 140) << "one category";
    EXPECT_EQ(app.effectControlComponent->getWidth(), 256);

    // Open both panels; the view overlaps each by one pixel.
    app.initialisationComplete();
    shown.waitForPanels();
    pump(400);
    EXPECT_EQ(app.effectControlComponent->getX(), 1024 - 256);
    EXPECT_EQ(app.presetPanel->getY(), 768 - 140);
    // With the panels at x = 768 and y = 628 the view has to end at 769 and 629.
    const juce::Rectangle<int> view = app.imageView->getBounds();
    EXPECT_EQ(view.getRight(), app.effectControlComponent->getX() + 1);
    EXPECT_EQ(view.getBottom(), app.presetPanel->getY() + 1);
    EXPECT_EQ(view.getY(), 30) << "from the tool bar's bottom, tucked behind the top bar";
    // The arrow starts at 735 and is 41 wide, so it ends at 776 and reaches 8 pixels over the
    // panel's left edge at 768.
    EXPECT_EQ(app.arrowRightButton->getBounds(), juce::Rectangle<int>(1024 - 256 - 33, 33, 41, 30));
}

// Nothing has been loaded here, so this is the state right after the interface is built. Controls
// that work on a photo are off, and those that get one or need none are on.
TEST(MainInterface, BeforeAnyPhotoOnlyTheWaysInAreEnabled)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    for (juce::Button* off : {app.savePhotoButton, app.cropButton, app.undoButton, app.redoButton, app.zoomInButton,
                              app.zoomOutButton, app.originalButton, app.randomizeButton})
        EXPECT_FALSE(off->isEnabled()) << off->getName();
    EXPECT_FALSE(app.presetPanel->isEnabled());
    // The casts give the differing button types one common type, without which the braced list
    // cannot be deduced.
    for (juce::Component* on :
         {static_cast<juce::Component*>(app.getPhotoButton), static_cast<juce::Component*>(app.infoButton),
          static_cast<juce::Component*>(app.productsButton), static_cast<juce::Component*>(app.arrowRightButton),
          static_cast<juce::Component*>(app.leftArrowButton)})
        EXPECT_TRUE(on->isEnabled()) << on->getName();

    // Get Photo, Preferences, Hide Panels, About and the Help items; the
    // project commands stay available as the command table says.
    const juce::Array<juce::CommandID> enabled = {0x2011, 0x2010, 0x3005, 0x4008, 0x4001,
                                                  0x4002, 0x4005, 0x5000, 0x5002};
    // Goes through the whole command list, not just the enabled ids, so a command that is wrongly
    // on fails as surely as one that is wrongly off.
    for (juce::CommandID id : allCommands)
        EXPECT_EQ(shown.commandEnabled(id), enabled.contains(id)) << juce::String::toHexString(id);
}

// Compares command states before, during and after an exclusive panel, with a photo loaded so that
// the photo commands have a reason to be on.
TEST(MainInterface, ExclusivePanelKeepsOnlyTheZoomCommands)
{
    Interface<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    shown.load();
    EXPECT_TRUE(app.controlsEnabled);
    EXPECT_TRUE(app.savePhotoButton->isEnabled());
    EXPECT_TRUE(shown.commandEnabled(0x2001));

    // The panel lives on the stack and is destroyed before the window, so closeExclusivePanel()
    // has to run before the test ends, or the component would be left with a dead pointer.
    juce::Component panel;
    app.openExclusivePanel(&panel);
    for (juce::CommandID id : {0x3001, 0x3002, 0x3003, 0x3004})
        EXPECT_TRUE(shown.commandEnabled(id)) << juce::String::toHexString(id);
    for (juce::CommandID id : {0x2001, 0x2000, 0x2002, 0x2003, 0x2009, 0x2012})
        EXPECT_FALSE(shown.commandEnabled(id)) << juce::String::toHexString(id);
    // Get Photo is on before any photo is there, as the previous test shows, so it is the shown
    // image together with the controls being off that disables it.
    EXPECT_FALSE(shown.commandEnabled(0x2011)) << "an image is shown and the controls are off";
    // A plain request to enable has no effect while the lock holds; only closing the panel
    // releases it.
    app.enableControls();
    EXPECT_FALSE(app.controlsEnabled) << "locked while the panel is open";
    app.closeExclusivePanel();
    EXPECT_TRUE(shown.commandEnabled(0x2001));
}

// Checks the command table three ways: the order in which ids are announced, the texts and default
// key of selected commands, and which ids perform() accepts.
TEST(MainInterface, CommandTableNamesDescriptionsKeysAndPerform)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    juce::Array<juce::CommandID> announced;
    app.getAllCommands(announced);
    EXPECT_EQ(announced, juce::Array<juce::CommandID>(allCommands, juce::numElementsInArray(allCommands)));

    struct Row
    {
        juce::CommandID id;
        const char* name;
        const char* description;
        juce::KeyPress key;
    };
    // The command modifier is Ctrl on Linux and Windows and the Command key on macOS.
    const int cmd = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    // Several commands share this one wording, so it is written once. The test holds the texts
    // exactly as the program gives them.
    const char* const odd = "This will Apply your last change back";
    const Row rows[] = {
        {0x2011, "Get Photo...", "Saves your current effect into a preset", juce::KeyPress('o', cmd, 0)},
        {0x2001, "Save Photo...", "Saves your current photo", juce::KeyPress('s', cmd, 0)},
        {0x2000, "Save Preset", "Saves your current effect into a preset", juce::KeyPress('s', cmd | shift, 0)},
        {0x2010, "Preferences", "Preferences", {}},
        {0x2002, "Undo", "This will revert your last change", juce::KeyPress('z', cmd, 0)},
        {0x2003, "Redo", odd, juce::KeyPress('z', cmd | shift, 0)},
        {0x2007, "Past and Match Style", odd, juce::KeyPress('v', cmd | shift | juce::ModifierKeys::altModifier, 0)},
        {0x2008, "Delete", odd, {}},
        {0x2009, "Select All", "Selects All", juce::KeyPress('a', cmd, 0)},
        {0x3001, "Zoom In", odd, juce::KeyPress('=', cmd, 0)},
        {0x3003, "Fit In Window", odd, juce::KeyPress('0', cmd, 0)},
        {0x3004, "Actual Size", odd, juce::KeyPress('1', cmd, 0)},
        {0x3005, "Hide Panels", odd, juce::KeyPress(juce::KeyPress::tabKey)},
        {0x4008, "About Zovuviru", "", juce::KeyPress(juce::KeyPress::F1Key)},
        {0x4001, "QvelTon Info", "", {}},
        {0x4004, "Product Tips", "", {}},
        {0x5002, "New Project", "Start a new workspace", juce::KeyPress('n', cmd, 0)},
    };
    for (const Row& row : rows)
    {
        const juce::ApplicationCommandInfo info = shown.info(row.id);
        EXPECT_EQ(info.shortName, row.name);
        EXPECT_EQ(info.description, row.description) << row.name;
        EXPECT_EQ(info.categoryName, "General");
        // An empty key in the table stands for a command with no default key, which must then
        // announce none at all; the others must announce exactly one.
        if (row.key.isValid())
        {
            ASSERT_EQ(info.defaultKeypresses.size(), 1) << row.name;
            EXPECT_EQ(info.defaultKeypresses[0], row.key) << row.name;
        }
        else
            EXPECT_TRUE(info.defaultKeypresses.isEmpty()) << row.name;
    }

    // Every id of the table is performed (the ones without action too); others not.
    for (juce::CommandID id : {0x2012, 0x2004, 0x2005, 0x2006, 0x2008, 0x4005, 0x5000, 0x5001, 0x3001})
        EXPECT_TRUE(app.perform(juce::ApplicationCommandTarget::InvocationInfo(id))) << juce::String::toHexString(id);
    // The refused ids are zero, the ids just past a run (0x2013, 0x3006, 0x5003) and a gap inside
    // one (0x4003). Returning false tells the framework that this target did not handle the
    // command, so it can look for another.
    for (juce::CommandID id : {0, 0x2013, 0x3006, 0x4003, 0x5003})
        EXPECT_FALSE(app.perform(juce::ApplicationCommandTarget::InvocationInfo(id))) << juce::String::toHexString(id);
}

// Reads the menus as text and checks both what they offer and what they leave out.
TEST(MainInterface, FourMenusWithThisProductsSwitches)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    EXPECT_EQ(app.getMenuBarNames(), juce::StringArray({"File", "Edit", "Window", "Help"}));
    // Turns a menu into a list of its item texts, with "-" for a separator, so a whole menu can be
    // compared in one line.
    const auto texts = [&app](int index)
    {
        juce::StringArray items;
        // The menu is kept in a named variable because the iterator walks the object it was given;
        // a temporary would be gone before the first step.
        const juce::PopupMenu menu = app.getMenuForIndex(index, {});
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.add(it.getItem().isSeparator ? juce::String("-") : it.getItem().text);
        return items;
    };
    const juce::StringArray file = texts(0);
    EXPECT_EQ(file[0], "Get Photo...");
    EXPECT_EQ(file[1], "Save Photo...");
    EXPECT_TRUE(file.contains("Save Preset"));
    EXPECT_TRUE(file.contains("Preferences"));
    // The project commands exist in the command table, and New Project is even enabled before a
    // photo, but this product's File menu does not list them.
    EXPECT_FALSE(file.contains("Open Project"));
    EXPECT_FALSE(file.contains("New Project"));
    // The same holds for Select All, which has a name and a key but no place in the Edit menu.
    EXPECT_FALSE(texts(1).contains("Select All"));
    EXPECT_EQ(texts(1)[0], "Undo");
    EXPECT_EQ(texts(2), juce::StringArray({"Zoom In", "Zoom Out", "Fit In Window", "Actual Size", "-", "Hide Panels"}));
    EXPECT_EQ(texts(3), juce::StringArray({"About Zovuviru", "-", "QvelTon Info", "QvelTon Products"}));
    // Index 4 is one past the last menu and must give an empty one.
    EXPECT_TRUE(texts(4).isEmpty());
}

// Follows the effect panel out and back again, checking the stored setting at the click and the
// positions once the slide is over.
TEST(MainInterface, ArrowsSlideTheEffectPanelAndRememberIt)
{
    Interface<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    shown.openPanels();
    ASSERT_EQ(app.effectControlComponent->getX(), 1024 - 256);
    EXPECT_EQ(app.arrowRightButton->getAlpha(), 1.0f);

    // Were the second click taken as well, it would turn the panel round and flip the setting
    // back, and the checks below would fail.
    app.buttonClicked(app.arrowRightButton);
    app.buttonClicked(app.arrowRightButton); // ignored while the panel moves
    // The fallbacks are picked to differ from the expected results, "unset" for the text and true
    // for the flag, so a click that stored nothing fails both checks. They come before the wait
    // because the setting is written at the click, not at the end of the slide.
    EXPECT_EQ(app.getSettings()->getValue("effectControlComponentOpened", "unset"), "");
    EXPECT_FALSE(app.getSettings()->getBoolValue("effectControlComponentOpened", true));
    shown.waitForPanels();
    pump(500);
    // A hidden panel rests just beyond the right edge, with its left side at the component's
    // width.
    EXPECT_EQ(app.effectControlComponent->getX(), 1024);
    EXPECT_TRUE(app.isEffectPanelHidden());
    EXPECT_TRUE(app.leftArrowButton->isEnabled());
    EXPECT_GT(app.leftArrowButton->getAlpha(), 0.9f);
    // The one-pixel overlap holds here too: the panel's x of 1024 plus 1.
    EXPECT_EQ(app.imageView->getRight(), 1025) << "the view follows the panel";

    app.buttonClicked(app.leftArrowButton);
    EXPECT_TRUE(app.getSettings()->getBoolValue("effectControlComponentOpened", false));
    shown.waitForPanels();
    pump(300);
    EXPECT_EQ(app.effectControlComponent->getX(), 1024 - 256);
    EXPECT_FALSE(app.leftArrowButton->isEnabled());
}

// The command works from what is on screen: with any panel shown it hides, and only with none
// shown does it bring both back. The test goes through both shown, none shown and just one shown.
TEST(MainInterface, HidePanelsHidesWhatIsShownAndShowsBothWhenNone)
{
    Interface<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    shown.openPanels();
    // Performs the command and waits for the slide to end, since a panel still moving could ignore
    // the next step.
    const auto hidePanels = [&]
    {
        app.perform(juce::ApplicationCommandTarget::InvocationInfo(0x3005));
        shown.waitForPanels();
        pump(300);
    };
    hidePanels();
    EXPECT_TRUE(app.isPresetPanelHidden());
    EXPECT_TRUE(app.isEffectPanelHidden());
    hidePanels();
    EXPECT_FALSE(app.isPresetPanelHidden());
    EXPECT_FALSE(app.isEffectPanelHidden());

    // Only the effect panel shown: it is hidden, the preset panel stays out.
    app.buttonClicked(app.arrowRightButton);
    // The effect panel is sent out and brought back by its arrows first, so the command is also
    // tried after the arrows have been used.
    shown.waitForPanels();
    pump(300);
    app.buttonClicked(app.leftArrowButton);
    shown.waitForPanels();
    pump(300);
    hidePanels(); // both hidden
    // From both hidden, the left arrow brings back the effect panel alone, which is the mixed
    // state the rest of the test needs.
    app.buttonClicked(app.leftArrowButton);
    shown.waitForPanels();
    pump(300);
    ASSERT_TRUE(app.isPresetPanelHidden());
    ASSERT_FALSE(app.isEffectPanelHidden());
    // Had the command simply flipped each panel, the preset panel would now slide in. It has to
    // stay out while the effect panel goes.
    hidePanels();
    EXPECT_TRUE(app.isPresetPanelHidden());
    EXPECT_TRUE(app.isEffectPanelHidden());
}

// Uses separate press and release events, because the photo is to be shown for as long as the
// button is down and a finished click would pass over that state.
TEST(MainInterface, OriginalButtonShowsThePhotoExactlyWhileHeld)
{
    Interface<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    app.setSize(1024, 768);
    pump(20);
    // With no photo nothing happens.
    mouseAt(*app.originalButton, {25, 15}, true);
    EXPECT_FALSE(app.isShowingOriginal());
    mouseAt(*app.originalButton, {25, 15}, false);

    shown.load();
    ASSERT_TRUE(app.originalButton->isEnabled());
    // The view must not already hold the photo itself, or the comparisons below could not tell the
    // original from the result.
    SxImageRgbaBytes* painting = app.imageView->getImage();
    ASSERT_NE(painting, app.workingImage.get());
    mouseAt(*app.originalButton, {25, 15}, true);
    EXPECT_TRUE(app.isShowingOriginal());
    EXPECT_EQ(app.imageView->getImage(), app.workingImage.get());
    mouseAt(*app.originalButton, {25, 15}, false);
    EXPECT_FALSE(app.isShowingOriginal());
    // Compared with the current result and not with the pointer kept above, so the check does not
    // depend on the same image object still being in use.
    EXPECT_EQ(app.imageView->getImage(), app.displayedResult.get());
    EXPECT_NE(app.imageView->getImage(), app.workingImage.get());
}

// Effect 0 is shown after loading, then effect 1 is shown twice; the title must follow the change,
// and the repeat must cause no work.
TEST(MainInterface, ShowEffectTitlesItsPanelOnceAndTucksAwayTheToolBar)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    shown.load(160, 120);
    EXPECT_EQ(app.effectTitleLabel->getText(), "Riro Verir");

    app.showEffect(1, true);
    EXPECT_EQ(app.effectTitleLabel->getText(), "Di Razov Eve");
    // The first render has to be finished here. Otherwise its thread would still be running below,
    // and the null check could not tell it from a newly requested one.
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
    app.showEffect(1, true);
    EXPECT_EQ(app.runningRenderThread, nullptr) << "the current effect again requests no render";

    // The landscape effect's tool options show in the tool bar under the top bar.
    EXPECT_TRUE(app.subToolBarComp->isVisible());
    // The bar starts at 33, where the top bar ends, is 30 high and reaches to the effect panel's
    // left edge, so it narrows and widens as that panel slides.
    EXPECT_EQ(SxBounds::getExpression(*app.subToolBarComp), "0, 33, effectControlComponent.left, top+30");
}

// Each effect's detail tool bar replaces the one before it and goes with the
// window; the active tool never points at a bar that is gone.
TEST(MainInterface, EachToolBarReplacesTheLastAndGoesWithTheWindow)
{
    // Declared outside the inner block so that it outlives the window and can show whether the
    // last bar was deleted with it.
    juce::Component::SafePointer<juce::Component> bar;
    {
        Interface<ZovuviruAppComponent> shown;
        ZovuviruAppComponent& app = *shown.app;
        shown.load(160, 120);
        // Gives the bar only when there is exactly one child. A leftover beside the new bar and a
        // missing bar both come back as null and fail the same checks.
        const auto currentBar = [&app]() -> juce::Component*
        {
            return app.subToolInsideControlComponent->getNumChildComponents() == 1
                       ? app.subToolInsideControlComponent->getChildComponent(0)
                       : nullptr;
        };
        ASSERT_NE(currentBar(), nullptr);
        // Loading shows effect 0, so each of these three steps is a real change of effect and must
        // build a new bar.
        for (int effect : {1, 0, 1})
        {
            bar = currentBar();
            ASSERT_TRUE(bar->isParentOf(app.getActiveTool())) << "the bar's ellipse tool is the active tool";
            app.showEffect(effect, true);
            // Checked straight after the call with no messages run in between, so the old bar has
            // to be deleted within showEffect() itself.
            EXPECT_EQ(bar.getComponent(), nullptr) << "the bar of the effect before is deleted";
            ASSERT_NE(currentBar(), nullptr) << "one bar, the new effect's";
            EXPECT_TRUE(currentBar()->isParentOf(app.getActiveTool()));
            // The view and the component each hold the active tool, and both must have moved on to
            // the new bar's.
            EXPECT_EQ(app.imageView->getCurrentTool(), app.getActiveTool());
            // Lets the render of this effect finish before the next change.
            ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
        }
        bar = currentBar();
    }
    EXPECT_EQ(bar.getComponent(), nullptr) << "the last bar goes with the main component";
}

// Adds a second category to see how a choice by index or by name moves between the two, and what
// becomes of a choice that names nothing.
TEST(MainInterface, CategoryChoiceGuardsItsIndexAndFindsNamesWithoutCase)
{
    Interface<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    app.addCategory("Second", {});
    app.registerEffect(std::make_unique<ShadeEffect>("Shade C"));
    shown.load();
    EXPECT_EQ(app.getCategoryNames(), juce::StringArray({"ZovuviruTests", "Second"}));
    EXPECT_EQ(app.getCategoryIcons().size(), 2);

    // These effects have no tool options: the tool bar stays behind the top bar.
    EXPECT_FALSE(app.subToolBarComp->isVisible());
    // The top is the top bar's bottom less 30, which is 3 for a bar of 33, and the height is 30.
    // The bar so ends level with the top bar and is hidden behind it.
    EXPECT_EQ(SxBounds::getExpression(*app.subToolBarComp),
              "0, topBar.bottom - 30, effectControlComponent.left, top+30");
    EXPECT_EQ(app.subToolBarComp->getBottom(), app.topBar->getBottom());
    EXPECT_TRUE(app.getCategoryIcons()[0].isValid()) << "the program's icon";

    // One index lies past the end of the two categories and one is negative, so both bounds of the
    // guard are tried.
    app.categoryChosen(5, 0, false);
    app.categoryChosen(-1, 0, false);
    EXPECT_EQ(app.getCurrentCategoryIndex(), 1) << "an index outside the list changes nothing";

    // The name is given in capitals although the category is called "ZovuviruTests". The second
    // argument picks the effect within it, here effect 1.
    app.categoryChosenByName("ZOVUVIRUTESTS", 1, false);
    EXPECT_EQ(app.getCurrentCategoryIndex(), 0);
    EXPECT_EQ(app.getSettings()->getIntValue("LastCategory", -1), 0);
    EXPECT_EQ(app.layerManager->getEffectLayer(), &app.effect(1));

    // An unknown name falls back to category 0. That is the current one already, so the effect
    // index 0 passed along is not applied and effect 1 stays.
    app.categoryChosenByName("nowhere", 0, false);
    EXPECT_EQ(app.layerManager->getEffectLayer(), &app.effect(1)) << "category 0 again: not re-shown";
}

TEST(MainInterface, BackgroundColourOverTheCheckerboard)
{
    Interface<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    SxRef<SxImageRgbaBytes> clear = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(200, 200));
    // Alpha 0 everywhere lets whatever the view paints behind the image come through.
    fill(*clear, ColourWord::make(0, 0, 0, 0));
    app.imageView->setImage(clear.get());
    // At actual size one image pixel covers one view pixel, so the view's centre and the point 8
    // to its right both fall inside the 200 x 200 image.
    app.imageView->zoomToActualSize();
    const juce::Point<int> inside = app.imageView->getLocalBounds().getCentre();
    // Draws the view afresh at each call, so a changed setting shows up without waiting for a
    // repaint.
    const auto seen = [&](juce::Point<int> at)
    { return app.imageView->createComponentSnapshot(app.imageView->getLocalBounds()).getPixelAt(at.x, at.y); };
    // The offset of 8 has to land in a square of the other shade. With one even colour the two
    // points would be equal, which is what the last check uses.
    EXPECT_NE(seen(inside), seen(inside + juce::Point<int>(8, 0))) << "alpha 0: the checkerboard shows";

    app.getSettings()->setValue("backgroundColor.red", 10);
    app.getSettings()->setValue("backgroundColor.green", 200);
    app.getSettings()->setValue("backgroundColor.blue", 30);
    app.getSettings()->setValue("backgroundColor.alpha", 255);
    // An alpha of 255 hides the checkerboard fully, so the pixel is exactly the three values set
    // above with nothing mixed in.
    EXPECT_EQ(seen(inside), juce::Colour(10, 200, 30));
    EXPECT_EQ(seen(inside + juce::Point<int>(8, 0)), juce::Colour(10, 200, 30)) << "only the colour";
    // Takes the image off the view before the local reference to it is released; the reference is
    // destroyed ahead of the window.
    app.imageView->setImage(nullptr);
}

// Builds two other interfaces, one as started from a host and one with the alternate top bar, each
// in its own block so that the first window is gone before the second is made.
TEST(MainInterface, HostAndAlternateTopBarVariants)
{
    {
        Interface<LightroomComponent> shown;
        // Inside a host the same member holds a button of another class with its own text, tooltip
        // and bounds; in the standalone layout this cast gives null.
        auto* apply = dynamic_cast<SxRoundRectangleButton*>(shown.app->savePhotoButton);
        ASSERT_NE(apply, nullptr);
        EXPECT_TRUE(apply->isVisible());
        EXPECT_EQ(apply->text, "Apply to Photo");
        EXPECT_EQ(apply->getTooltip(), "Apply your image back to Lightroom.");
        EXPECT_EQ(apply->getBounds(), juce::Rectangle<int>(15, 5, 130, 24));
        EXPECT_EQ(shown.child("getPhotoButton"), nullptr);
        EXPECT_EQ(shown.child("cropButton"), nullptr);
        // The command keeps its id and changes only its name and description, so menu and button
        // agree on the wording.
        EXPECT_EQ(shown.info(0x2001).shortName, "Apply to Photo...");
        EXPECT_EQ(shown.info(0x2001).description, "Save your changes and go back to Lightroom.");
        EXPECT_FALSE(shown.commandEnabled(0x2011)) << "no Get Photo inside a host";
    }
    {
        Interface<AlternateBarComponent> shown;
        AlternateBarComponent& app = *shown.app;
        app.setSize(1024, 768);
        pump(20);
        // Counted from the middle of the window: 512 less half a button is 487, which gives 237
        // for the crop button here and 537 for the original button on the next line.
        EXPECT_EQ(app.cropButton->getX(), 512 - 25 - 320 + 70);
        EXPECT_EQ(app.originalButton->getX(), 512 - 25 - 20 + 70);
        EXPECT_TRUE(app.subToolBarComp->isVisible());
        // In this layout the tool bar lies below the top bar and is visible from the start, where
        // the usual layout tucks it away for effects without tool options.
        EXPECT_EQ(app.subToolBarComp->getY(), 33);
        EXPECT_NE(app.toolTabController, nullptr);
    }
}

// The same key reaches the component by two routes, and together they may toggle only once per
// press. The first argument of handleKeyState() says whether a key is going down, the second
// whether Tab is held.
TEST(MainInterface, OneTabPressTogglesThePanelsOnce)
{
    // A Tab press reaches the key-state handler (once per key going down,
    // repeats included) and then the "Hide Panels" command bound to Tab.
    Interface<CountingComponent> shown;
    CountingComponent& app = *shown.app;
    shown.load();
    // Built by a lambda called on the spot so that the record can stay const and be reused for
    // each press.
    const juce::ApplicationCommandTarget::InvocationInfo fromTab = []
    {
        juce::ApplicationCommandTarget::InvocationInfo info(0x3005);
        // Marks the command as coming from a key. The menu's call further down has no such mark,
        // and it has to toggle regardless of what the key state says.
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
        info.keyPress = juce::KeyPress(juce::KeyPress::tabKey);
        return info;
    }();

    // The result true means that the handler took the key. After the command that follows, the
    // count must be 1, so only one of the two routes has toggled.
    EXPECT_TRUE(app.handleKeyState(true, true));
    app.perform(fromTab);
    EXPECT_EQ(app.toggles, 1);
    app.handleKeyState(true, true); // auto-repeat while held
    app.perform(fromTab);
    EXPECT_EQ(app.toggles, 1);
    // The release ends the press; until then further key-downs count as repeats.
    app.handleKeyState(false, false);

    app.handleKeyState(true, true);
    app.perform(fromTab);
    app.handleKeyState(false, false);
    EXPECT_EQ(app.toggles, 2) << "the next press toggles again";

    // Tab first found held as a key goes up (Tab's own release, after the
    // window manager's Alt+Tab gave the window the keys with Tab down) was
    // not pressed in the window: no toggle, and none while it stays held.
    app.handleKeyState(false, true);
    // Tab was already held before this key-down, so it counts as a continuation and not as a new
    // press.
    app.handleKeyState(true, true);
    app.handleKeyState(false, false);
    EXPECT_EQ(app.toggles, 2) << "a Tab pressed elsewhere toggled";

    app.perform(juce::ApplicationCommandTarget::InvocationInfo(0x3005)); // from the menu
    EXPECT_EQ(app.toggles, 3);

    // Controls off (before a photo): the key-state handler leaves Tab to the command.
    app.disableControls();
    // The handler declines the key, so the command that follows has to do the toggle itself. The
    // count therefore goes from 3 to 4.
    EXPECT_FALSE(app.handleKeyState(true, true));
    app.perform(fromTab);
    app.handleKeyState(false, false);
    EXPECT_EQ(app.toggles, 4);
}

namespace
{
// The share of an area of the main component where the screen does not show
// what the component draws there now: 0 once the area is repainted.
double staleShare(juce::Component& content, juce::Rectangle<int> area)
{
    // Draws the area anew, off screen, so it shows what should be visible whatever the window
    // holds at the moment.
    const juce::Image drawn = content.createComponentSnapshot(area, true, 1.0f);
    const juce::Image shown = readScreen(content.localAreaToGlobal(area));
    // A screen that could not be read counts as wholly stale, so it can never pass for a repainted
    // area.
    return shown.isNull() ? 1.0 : visiblyDifferingShare(drawn, shown, 24);
}
} // namespace

// Opens something over the window, proves that the comparison notices it, closes it and then waits
// for the window to repaint. Both halves use the same area and the same measure.
TEST(MainInterface, WhatClosesOverTheWindowIsRepaintedAway)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    app.setSize(1024, 700);
    shown.window.setTopLeftPosition(0, 0);
    pump(300);
    SxFileChooser::clearTestAnswer();

    // A window of the program's opens over the main component and closes
    // again; nothing moves the pointer afterwards.
    struct Case
    {
        const char* what;
        // Functions, because the menu and the dialog are opened and closed by different calls
        // while the checks around them are shared.
        std::function<void()> open, close;
    };
    const Case cases[] = {
        {"File menu",
         [&]
         {
             // Returns at once with the menu still to appear, which is why the loop waits for a
             // window after opening. The target lies inside the component, so the menu covers part
             // of it.
             app.getMenuForIndex(0, "File").showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(
                 app.localAreaToGlobal(juce::Rectangle<int>(20, 40, 1, 1))));
         },
         [] { juce::PopupMenu::dismissAllActiveMenus(); }},
        {"photo dialog", [&] { app.getPhoto(); },
         [&]
         {
             // The cast gives null for a window of another kind, and then nothing is closed and
             // the wait further down fails.
             if (auto* dialog = dynamic_cast<juce::DialogWindow*>(windowOtherThan(shown.window)))
                 dialog->exitModalState(0);
         }},
    };
    for (const Case& c : cases)
    {
        c.open();
        ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(shown.window) != nullptr; })) << c.what;
        juce::Component* over = windowOtherThan(shown.window);
        ASSERT_TRUE(pumpUntil([&] { return over->isShowing(); })) << c.what;
        // Taken while the other window still exists, since its pointer must not be used after
        // closing. The null source means that the rectangle is in screen coordinates, and the
        // intersection drops any part outside the component.
        const juce::Rectangle<int> area =
            app.getLocalArea(nullptr, over->getScreenBounds()).getIntersection(app.getLocalBounds());
        ASSERT_FALSE(area.isEmpty()) << c.what;
        // Guards against an empty success: unless more than a fifth of the area differs while the
        // window is open, a low share afterwards would prove nothing.
        EXPECT_TRUE(pumpUntil([&] { return staleShare(app, area) > 0.2; }, 20000, 20))
            << c.what << ": the check never saw the window over the area";

        c.close();
        ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(shown.window) == nullptr; })) << c.what;
        // Repainting takes time, so this waits for the share to fall below 2 percent and does not
        // judge the first picture.
        EXPECT_TRUE(pumpUntil([&] { return staleShare(app, area) < 0.02; }, 20000, 20))
            << c.what << ": " << staleShare(app, area) << " of the area still shows what closed";
    }
}

// For two desktop widths and both effects, finds the lowest control of the effect's page. It must
// be in view already or be reachable with the mouse wheel over the scroll bar.
TEST(MainInterface, EveryAdjustControlCanBeScrolledIntoViewAtTheSmallestAndALargeSize)
{
    // The smallest content the program gives its window (any desktop up to
    // 3413 pixels wide; the window's resize limit keeps it about as high)
    // and the one on a 3840-pixel desktop.
    for (const int desktopWidth : {1280, 3840})
        for (const int effectIndex : {0, 1})
        {
            const juce::Point<int> size = QvelMainWindow::contentSizeForDesktopWidth(desktopWidth);
            // Adds the size and the effect to any failure inside the loops, which would otherwise
            // not tell which of the four passes it came from.
            SCOPED_TRACE(juce::String(size.x) + " x " + juce::String(size.y) + ", effect " + juce::String(effectIndex));
            Interface<ZovuviruAppComponent> shown;
            ZovuviruAppComponent& app = *shown.app;
            app.setSize(size.x, size.y);
            app.initialisationComplete();
            shown.waitForPanels();
            shown.load(160, 120);
            app.showEffect(effectIndex, true);
            ASSERT_TRUE(pumpUntil([&] { return idle(app); }));
            pump(300);

            Layer* effect = app.layerManager->getEffectLayer();
            ASSERT_NE(effect, nullptr);
            SxMainTabComponent* page = effect->getTabComponents().front();
            ASSERT_TRUE(page->isShowing());
            // The last control: the lowest item of the page.
            juce::Component* last = nullptr;
            // Compares bottom edges among the visible items and does not trust the order of the
            // list.
            for (juce::Component* item : page->getController()->getItems())
                if (item->isVisible() && (last == nullptr || item->getBottom() > last->getBottom()))
                    last = item;
            ASSERT_NE(last, nullptr);
            // What of the page shows: inside the page, its panel and the window.
            const juce::Rectangle<int> visible =
                app.getLocalArea(page, page->getLocalBounds())
                    .getIntersection(
                        app.getLocalArea(app.effectControlComponent, app.effectControlComponent->getLocalBounds()))
                    .getIntersection(app.getLocalBounds())
                    .getIntersection({0, 0, app.getWidth(), app.presetPanel->getY()});
            // Converts the control's bounds anew at each call, because scrolling moves the control
            // while the visible area stays where it is.
            auto lastInView = [&] { return visible.contains(app.getLocalArea(last, last->getLocalBounds())); };
            // A page that fits needs no scroll bar, so the rest is skipped for this size and
            // effect.
            if (lastInView())
                continue;

            // Out of view: the page must scroll, with a scroll bar; the wheel
            // turned over it, as a painter does, brings the end into view.
            SxScroller* scroller = page->getScroller();
            ASSERT_NE(scroller, nullptr);
            juce::ScrollBar& bar = scroller->getVerticalScrollBar();
            ASSERT_TRUE(bar.isShowing()) << "\"" << last->getName() << "\" is cut off and the page does not scroll";
            juce::ComponentPeer* peer = bar.getPeer();
            // The event enters through the window's peer at the middle of the bar, so it finds its
            // target by position as a real one would.
            const juce::Point<float> onBar =
                peer->getComponent().getLocalPoint(&bar, bar.getLocalBounds().getCentre()).toFloat();
            // Value-initialised so that the other fields start as zero or false; a negative
            // vertical delta scrolls towards the end.
            juce::MouseWheelDetails down{};
            down.deltaY = -1.0f;
            for (int notch = 0; notch < 20; ++notch)
                peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, onBar,
                                       juce::Time::currentTimeMillis(), down);
            // The result is not used because the next line asks the same question again and adds
            // the positions to the message.
            pumpUntil(lastInView, 20000);
            EXPECT_TRUE(lastInView()) << "\"" << last->getName() << "\" at "
                                      << app.getLocalArea(last, last->getLocalBounds()).toString()
                                      << " after scrolling; the page shows " << visible.toString();
        }
}

// Measures the pixels that the buttons draw, not their bounds: a button may be taller than its bar
// as long as nothing visible goes beyond it.
TEST(MainInterface, PresetBarToolButtonsDrawInsideTheirBar)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    shown.openPanels();
    juce::Component* bar = nullptr;
    std::vector<juce::Component*> buttons;
    // A std::function, since the lambda has to call itself by name to go down through the nested
    // children.
    std::function<void(juce::Component&)> collect = [&](juce::Component& parent)
    {
        for (juce::Component* child : parent.getChildren())
        {
            if (child->getName() == "presetBarBackground")
                bar = child;
            for (const char* name : {"addPresetButton", "removePresetButton", "randomizeEffectButton"})
                if (child->getName() == name && child->isVisible())
                    buttons.push_back(child);
            collect(*child);
        }
    };
    collect(*app.presetPanel);
    ASSERT_NE(bar, nullptr);
    // The search collects by name at any depth, so this catches a button that is missing or hidden
    // as well as one that is there twice.
    ASSERT_EQ(buttons.size(), 3u);
    const juce::Rectangle<int> barArea = app.getLocalArea(bar, bar->getLocalBounds());
    for (juce::Component* button : buttons)
    {
        // The rows where the button draws anything, in the main component.
        const juce::Image drawn = button->createComponentSnapshot(button->getLocalBounds(), false, 1.0f);
        // The starting values are the wrong way round on purpose: if no pixel is drawn, bottom
        // stays at -1, below top, and the check after the loops fails.
        int top = drawn.getHeight(), bottom = -1;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (drawn.getPixelAt(x, y).getAlpha() > 16)
                {
                    top = juce::jmin(top, y);
                    bottom = juce::jmax(bottom, y);
                }
        ASSERT_GE(bottom, top) << button->getName() << " draws nothing";
        // The button's row 0 in the main component's coordinates, so its rows can be compared with
        // the bar's area.
        const int offset = app.getLocalPoint(button, juce::Point<int>()).y;
        EXPECT_GE(top + offset, barArea.getY()) << button->getName() << " reaches above its bar";
        // Strictly less, because bottom is the last row drawn while getBottom() is the first row
        // past the bar. A bar over rows 10 to 39 has a bottom of 40, and row 39 still passes.
        EXPECT_LT(bottom + offset, barArea.getBottom()) << button->getName() << " reaches into the thumbnails";
    }
}

namespace
{
// Moves the real pointer with real events, as a painter's hand does.
void movePointerTo(juce::Point<int> screen)
{
    // With --sync the tool returns only after the pointer has moved; timeout ends it after 20
    // seconds, which gives a non-zero status and fails the check below. The message loop stands
    // still meanwhile, so the program sees the events when it is next pumped.
    const juce::String command =
        "timeout 20 xdotool mousemove --sync " + juce::String(screen.x) + " " + juce::String(screen.y);
    ASSERT_EQ(std::system(command.toRawUTF8()), 0);
}

// Tooltips are windows of their own on the desktop, not children of the main component, so they
// are looked for there. A tooltip window that exists but is hidden does not count.
juce::TooltipWindow* shownTooltip()
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* tip = dynamic_cast<juce::TooltipWindow*>(desktop.getComponent(i)); tip != nullptr && tip->isVisible())
            return tip;
    return nullptr;
}

// Searches depth first and returns the first match, or null. It asks isShowing() and not
// isVisible(), so a match inside a hidden parent is passed over.
template <class Kind> Kind* findVisible(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*>(child); found != nullptr && found->isShowing())
            return found;
        if (Kind* deeper = findVisible<Kind>(*child))
            return deeper;
    }
    return nullptr;
}
} // namespace

// The framework notices that the pointer left only from the X events that
// say so. Its own requests (the tooltip's look at the pointer, several times
// a second) can read those events off the connection before it looks for
// them; the window must handle them all the same.
TEST(MainInterface, PointerLeavingTakesTheTooltipAndTheHoverPreviewAway)
{
    Interface<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    shown.window.setTopLeftPosition(0, 0);
    shown.openPanels();
    shown.load(160, 120);
    const juce::Point<int> away(1500, 1100); // the bare screen, outside the window
    // Starts with the pointer outside, so that the move onto the button is a real entry into the
    // window.
    movePointerTo(away);
    pump(200);

    // A tooltip: the pointer rests on the save button, then leaves the window.
    movePointerTo(app.savePhotoButton->getScreenBounds().getCentre());
    ASSERT_TRUE(pumpUntil([] { return shownTooltip() != nullptr; }, 10000)) << "no tooltip to begin with";
    movePointerTo(away);
    (void)juce::Desktop::getMousePosition(); // a look at the pointer, as the tooltip makes
    // The pointer is not moved again while this waits, so the one leaving event has to be enough.
    EXPECT_TRUE(pumpUntil([] { return shownTooltip() == nullptr; }, 10000)) << "the tooltip stays";

    // A preset's preview: the pointer on a thumbnail, then off the strip. The
    // preview's own 10-second limit is taken out, so only the leaving counts.
    ASSERT_TRUE(app.writePresetFiles("Hover", false));
    // Has the panel show effect 0's presets after the file has been written, so that there is a
    // thumbnail to point at.
    app.presetPanel->showEffectPresets(0);
    PresetImageListButton* thumbnail = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (thumbnail = findVisible<PresetImageListButton>(*app.presetPanel)) != nullptr; }))
        << "no preset thumbnail";
    movePointerTo(thumbnail->getScreenBounds().getCentre());
    // An ASSERT because the next line uses the button without a null check.
    ASSERT_TRUE(pumpUntil([] { return PresetImageListButton::getHoverPreviewButton() != nullptr; }, 10000));
    // From here no timeout can take the preview away, so the last check passes only if the leaving
    // itself was handled.
    PresetImageListButton::getHoverPreviewButton()->stopTimer(1);
    movePointerTo(away);
    (void)juce::Desktop::getMousePosition();
    EXPECT_TRUE(pumpUntil([] { return PresetImageListButton::getHoverPreviewButton() == nullptr; }, 10000))
        << "the preview stays after the pointer left";
}
