// The main component as the framework's command target and menu-bar model:
// every menu item is a command, and the same commands carry the keys.

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "effects/layers/SxTool.h"

namespace
{
// Describes each command once, in a table, and serves that table to the JUCE command manager,
// which calls back here for names, keys, enabled state and execution. Registration asks for the
// ids and then for the details of each; later the manager asks for the details again before it
// shows a menu item or runs a command, so names and enabled state follow the component's current
// state. Running a command ends in the switch in perform, which does not check the enabled state
// itself. A new command needs an id, a table row, a place in getAllCommands and, if it is to do
// anything, a case in perform.
enum CommandIds : juce::CommandID
{
    getPhotoCommand = 0x2011,
    savePhotoCommand = 0x2001,
    savePresetCommand = 0x2000,
    preferencesCommand = 0x2010,
    printCommand = 0x2012,
    undoCommand = 0x2002,
    redoCommand = 0x2003,
    cutCommand = 0x2004,
    copyCommand = 0x2005,
    pasteCommand = 0x2006,
    pasteAndMatchStyleCommand = 0x2007,
    deleteCommand = 0x2008,
    selectAllCommand = 0x2009,
    zoomInCommand = 0x3001,
    zoomOutCommand = 0x3002,
    fitInWindowCommand = 0x3003,
    actualSizeCommand = 0x3004,
    hidePanelsCommand = 0x3005,
    aboutCommand = 0x4008,
    infoCommand = 0x4001,
    productsCommand = 0x4002,
    productTipsCommand = 0x4004,
    updatesCommand = 0x4005,
    openProjectCommand = 0x5000,
    saveProjectCommand = 0x5001,
    newProjectCommand = 0x5002,
};

// When a command may run.
enum class Enabled
{
    controls,         // while the controls are enabled
    controlsOrLocked, // also while an exclusive panel holds them
    always,
    special // decided by the command itself
};

// One row of the table. The texts are plain pointers to string literals, so rows own nothing and
// can be constant.
struct CommandEntry
{
    juce::CommandID id;
    const char* name;
    const char* description;
    // A letter, or one of JUCE's special key codes such as Tab or F1. With 0 the modifiers are not
    // read either.
    int keyCode; // 0: no key
    int modifiers;
    Enabled enabled;
};

// JUCE maps this modifier to Command on macOS and to Ctrl elsewhere, so one row serves every
// platform.
constexpr int command = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
const char* const applyBack = "This will Apply your last change back";

// The texts are the program's own, odd ones included.
const CommandEntry commandTable[] = {
    {getPhotoCommand, "Get Photo...", "Saves your current effect into a preset", 'o', command, Enabled::special},
    {savePhotoCommand, "Save Photo...", "Saves your current photo", 's', command, Enabled::controls},
    {savePresetCommand, "Save Preset", "Saves your current effect into a preset", 's', command | shift,
     Enabled::controls},
    {preferencesCommand, "Preferences", "Preferences", 0, 0, Enabled::always},
    {printCommand, "Print", "Print", 'p', command, Enabled::controls},
    {undoCommand, "Undo", "This will revert your last change", 'z', command, Enabled::controls},
    {redoCommand, "Redo", "This will Apply your last change back", 'z', command | shift, Enabled::controls},
    {cutCommand, "Cut", applyBack, 'x', command, Enabled::controls},
    {copyCommand, "Copy", applyBack, 'c', command, Enabled::controls},
    {pasteCommand, "Paste", applyBack, 'v', command, Enabled::controls},
    {pasteAndMatchStyleCommand, "Past and Match Style", applyBack, 'v', command | shift | alt, Enabled::controls},
    {deleteCommand, "Delete", applyBack, 0, 0, Enabled::controls},
    {selectAllCommand, "Select All", "Selects All", 'a', command, Enabled::controls},
    {zoomInCommand, "Zoom In", applyBack, '=', command, Enabled::controlsOrLocked},
    {zoomOutCommand, "Zoom Out", applyBack, '-', command, Enabled::controlsOrLocked},
    {fitInWindowCommand, "Fit In Window", applyBack, '0', command, Enabled::controlsOrLocked},
    {actualSizeCommand, "Actual Size", applyBack, '1', command, Enabled::controlsOrLocked},
    {hidePanelsCommand, "Hide Panels", applyBack, juce::KeyPress::tabKey, 0, Enabled::always},
    {aboutCommand, "About ", "", juce::KeyPress::F1Key, 0, Enabled::always},
    {infoCommand, "QvelTon Info", "", 0, 0, Enabled::always},
    {productsCommand, "QvelTon Products", "", 0, 0, Enabled::always},
    {productTipsCommand, "Product Tips", "", 0, 0, Enabled::controls},
    {updatesCommand, "Check for Updates", "", 0, 0, Enabled::always},
    {openProjectCommand, "Open Project", "Opens a Project File", 0, 0, Enabled::special},
    {saveProjectCommand, "Save Project", "Saves your current effect into a project", 0, 0, Enabled::special},
    {newProjectCommand, "New Project", "Start a new workspace", 'n', command, Enabled::special},
};

// A linear search by id that returns a pointer into the static table, so the result stays valid
// for the life of the program. An id without a row gives null, which callers use to recognise
// commands that are not theirs.
const CommandEntry* findCommand(juce::CommandID id)
{
    // Inside this loop the name hides the modifier constant of the same name.
    for (const CommandEntry& command : commandTable)
        if (command.id == id)
            return &command;
    return nullptr;
}
} // namespace

// Needs commandManager to exist already. Registering this target makes the manager call
// getAllCommands and then getCommandInfo for each id. The application is registered as well
// because Quit in the File menu is its command: JUCE adds no menu item for an id the manager does
// not know.
void GenericAppComponent::registerCommands()
{
    commandManager->registerAllCommandsForTarget(this);
    if (auto* app = juce::JUCEApplication::getInstance())
        commandManager->registerAllCommandsForTarget(app);
}

// Commands this component does not handle go on to the nearest parent component that is a command
// target.
juce::ApplicationCommandTarget* GenericAppComponent::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void GenericAppComponent::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray({getPhotoCommand, openProjectCommand, savePresetCommand, savePhotoCommand, saveProjectCommand,
                       newProjectCommand, preferencesCommand, printCommand});
    // Counts through the ids, so the values from undo to select all must stay without gaps: 0x2002
    // to 0x2009 gives eight commands. A gap would register an id with no table row, and
    // getCommandInfo would leave its details unset.
    for (juce::CommandID id = undoCommand; id <= selectAllCommand; ++id)
        commands.add(id);
    // The same holds here: 0x3001 to 0x3005 gives the four zoom commands and Hide Panels.
    for (juce::CommandID id = zoomInCommand; id <= hidePanelsCommand; ++id)
        commands.add(id);
    commands.addArray({aboutCommand, infoCommand, productTipsCommand, productsCommand, updatesCommand});
}

// Starts from the table row, adjusts the texts for two commands and works out whether the command
// may run now. It is called repeatedly, not just at registration, so it must stay cheap and free
// of side effects.
void GenericAppComponent::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const CommandEntry* command = findCommand(id);
    if (command == nullptr)
        return;
    juce::String name = command->name;
    juce::String description = command->description;
    // The table text ends in a space, so the application's name can be appended directly.
    if (id == aboutCommand)
        name += getApplicationName();
    // With host kind 1, saving hands the result back to the host, so the texts change. If the
    // host's name is empty, the new name is still used but the description stays the one from the
    // table.
    if (id == savePhotoCommand && isHostKind(1))
    {
        name = "Apply to Photo...";
        const juce::String host = getHostDisplayName();
        if (host.isNotEmpty())
            description = "Save your changes and go back to " + host + ".";
    }
    // Must come before setActive: setInfo overwrites the flags, including the one that marks a
    // command as disabled.
    info.setInfo(name, description, "General", 0);
    if (command->keyCode != 0)
        info.addDefaultKeypress(command->keyCode, juce::ModifierKeys(command->modifiers));

    // Open Project and New Project depend on this starting value, since outside host kind 1 no
    // branch below sets it for them.
    bool enabled = true;
    switch (command->enabled)
    {
    case Enabled::controls:
        enabled = controlsEnabled;
        break;
    case Enabled::controlsOrLocked:
        // Zooming thus keeps working while a panel holds the controls, when the commands that need
        // the controls alone are off.
        enabled = controlsEnabled || controlsLocked;
        break;
    case Enabled::always:
        enabled = true;
        break;
    // Host kind 1 turns off all four special commands: Get Photo and the three project ones.
    // Otherwise Get Photo is refused only when an image is shown and the controls are disabled.
    // With no image yet it stays available despite disabled controls, so a first photo can be
    // opened.
    case Enabled::special:
        if (isHostKind(1))
            enabled = false;
        else if (id == getPhotoCommand)
            enabled = !(imageView != nullptr && imageView->getImage() != nullptr && !controlsEnabled);
        else if (id == saveProjectCommand)
            enabled = controlsEnabled;
        break;
    }
    info.setActive(enabled);
}

// Returning true tells JUCE the command was consumed; false lets it try the next target. The zoom
// commands return true even without an image view, so they are swallowed rather than passed on.
bool GenericAppComponent::perform(const InvocationInfo& info)
{
    switch (info.commandID)
    {
    case getPhotoCommand:
        getPhoto();
        return true;
    case savePhotoCommand:
        savePhoto();
        return true;
    case savePresetCommand:
        showSavePresetDialog();
        return true;
    case preferencesCommand:
        showPreferences();
        return true;
    case undoCommand:
        undo();
        return true;
    case redoCommand:
        redo();
        return true;
    case selectAllCommand:
        selectAll();
        return true;
    case zoomInCommand:
        if (imageView != nullptr)
            imageView->zoomIn();
        return true;
    case zoomOutCommand:
        if (imageView != nullptr)
            imageView->zoomOut();
        return true;
    case fitInWindowCommand:
        if (imageView != nullptr)
            imageView->zoomToFit(false);
        return true;
    case actualSizeCommand:
        if (imageView != nullptr)
            imageView->zoomToActualSize();
        return true;
    case hidePanelsCommand:
        // A Tab press toggles once, however often it reaches here and the
        // key-state handler.
        if (info.invocationMethod != InvocationInfo::fromKeyPress)
            togglePanels();
        else if (!tabPressToggled)
        {
            togglePanels();
            // Set only for key presses. While it stays set, further Tab presses are consumed
            // without toggling, whereas a menu choice toggles each time.
            tabPressToggled = true;
        }
        return true;
    case aboutCommand:
        showAboutBox();
        return true;
    case infoCommand:
        openInfoPage();
        return true;
    case productsCommand:
        openProductsPage();
        return true;
    case productTipsCommand:
        showProductTips();
        return true;
    case openProjectCommand:
        openProject();
        return true;
    case saveProjectCommand:
        saveProject(false);
        return true;
    case newProjectCommand:
        newProject(true);
        return true;
    default:
        // Print, cut, copy, paste, delete and updates are consumed and do nothing.
        return findCommand(info.commandID) != nullptr;
    }
}

// The order matters: getMenuForIndex receives the position in this list, so File is 0 and Help is
// 3.
juce::StringArray GenericAppComponent::getMenuBarNames()
{
    return {"File", "Edit", "Window", "Help"};
}

// Builds the menu afresh on each call, so the conditional items follow the current mode. An index
// outside 0 to 3 gives an empty menu.
juce::PopupMenu GenericAppComponent::getMenuForIndex(int index, const juce::String& name)
{
    (void)name;
    juce::PopupMenu menu;
    // The items keep this pointer without owning it, so the manager must outlive the menu.
    juce::ApplicationCommandManager* commands = commandManager.get();
    switch (index)
    {
    case 0:
        menu.addCommandItem(commands, getPhotoCommand);
        menu.addCommandItem(commands, savePhotoCommand);
        menu.addSeparator();
        if (showsProjectMenuItems())
        {
            menu.addCommandItem(commands, openProjectCommand);
            menu.addCommandItem(commands, saveProjectCommand);
        }
        if (showsNewProjectMenuItem())
            menu.addCommandItem(commands, newProjectCommand);
        // JUCE ignores a separator that directly follows another, so when the project items and
        // New Project are both left out, a single line remains here.
        menu.addSeparator();
        menu.addCommandItem(commands, savePresetCommand);
        menu.addSeparator();
        menu.addCommandItem(commands, preferencesCommand);
        menu.addSeparator();
        menu.addCommandItem(commands, juce::StandardApplicationCommandIDs::quit);
        break;
    case 1:
        menu.addCommandItem(commands, undoCommand);
        menu.addCommandItem(commands, redoCommand);
        menu.addSeparator();
        // Cut, copy, paste and deselect use JUCE's standard ids, not the ones in the table.
        // perform finds no row for them and returns false, leaving them to another target.
        menu.addCommandItem(commands, juce::StandardApplicationCommandIDs::cut);
        menu.addCommandItem(commands, juce::StandardApplicationCommandIDs::copy);
        menu.addCommandItem(commands, juce::StandardApplicationCommandIDs::paste);
        // Only the menu item depends on layer mode; the key stays registered in either mode.
        if (isLayerMode())
            menu.addCommandItem(commands, selectAllCommand);
        menu.addCommandItem(commands, juce::StandardApplicationCommandIDs::deselectAll);
        break;
    case 2:
        menu.addCommandItem(commands, zoomInCommand);
        menu.addCommandItem(commands, zoomOutCommand);
        menu.addCommandItem(commands, fitInWindowCommand);
        menu.addCommandItem(commands, actualSizeCommand);
        menu.addSeparator();
        menu.addCommandItem(commands, hidePanelsCommand);
        break;
    case 3:
        menu.addCommandItem(commands, aboutCommand);
        menu.addSeparator();
        menu.addCommandItem(commands, infoCommand);
        if (hasProductTips())
            menu.addCommandItem(commands, productTipsCommand);
        menu.addCommandItem(commands, productsCommand);
        break;
    default:
        break;
    }
    return menu;
}

// Select All belongs to the active tool, so it is passed on as the key press the tool would get
// from the keyboard. Nothing happens without an image or a selected active tool, during a
// full-resolution render, or while a modal component is open.
void GenericAppComponent::selectAll()
{
    if (imageView == nullptr || imageView->getImage() == nullptr || activeTool == nullptr ||
        !activeTool->isSelected() || isFullResolutionRenderRunning() ||
        juce::Component::getNumCurrentlyModalComponents() > 0)
        return;
    activeTool->toolKeyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
}
