#include "app/GenericAppComponent.h"
#include "panels/LayerItem.h"

#include "app/CommandLine.h"
#include "app/GenericAppDocument.h"
#include "app/GenericApplication.h"
#include "app/HeldModifierKeys.h"
#include "app/MainComponentPresetHost.h"
#include "app/RenderPresetImagePreviewsThread.h"
#include "app/RenderThread.h"
#include "app/SettingsKeys.h"
#include "app/SxMainLookAndFeel.h"
#include "app/ThreadedActivityWindow.h"
#include "app/XEventQueueWatch.h"
#include "effects/layers/EffectRegistry.h"
#include "effects/layers/Layer.h"
#include "imaging/PropertiesFiles.h"
#include "imaging/SxImageFiles.h"
#include "platform/UserFolders.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxFileChooser.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxMainTabController.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxOpensOnOthers.h"
#include "widgets/core/WindowManagerGrabs.h"
#include "widgets/core/WindowOwner.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace
{
GenericAppComponent* theMainComponent = nullptr;

// Whether one of the program's alerts is the modal component: it holds the keys.
bool alertIsUp()
{
    juce::Component* modal = juce::Component::getCurrentlyModalComponent();
    return dynamic_cast<SxAlertComponent*>(modal) != nullptr || dynamic_cast<SxPluginAlertComponent*>(modal) != nullptr;
}
} // namespace

// The window's shortcuts. An alert answers Return and Escape itself; the other
// keys typed while it is up reach this component, behind it, and must not act
// on the window (Tab hid the panels, F1 opened About over the alert). Quit
// alone still works: the program ends from any state.
bool GenericAppComponent::ShortcutKeys::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (alertIsUp() && mappings.findCommandForKeyPress(key) != juce::StandardApplicationCommandIDs::quit)
        return true;
    return mappings.keyPressed(key, origin);
}

bool GenericAppComponent::ShortcutKeys::keyStateChanged(bool isKeyDown, juce::Component* origin)
{
    return !alertIsUp() && mappings.keyStateChanged(isKeyDown, origin);
}

GenericAppComponent* getMainComponent()
{
    return theMainComponent;
}

GenericAppComponent::GenericAppComponent()
{
    theMainComponent = this;
    PresetPanelHost::install(&mainComponentPresetHost());
    installMainComponentLayerPanelHost();
    installLayerItemFactory();
    // The commands are registered once the product's name and host are known
    // (end of initialiseComponent).
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    shortcutKeys = std::make_unique<ShortcutKeys>(*commandManager->getKeyMappings());
    addKeyListener(shortcutKeys.get());
    // After the shortcuts' listener: the listener added last hears a key first.
    addKeyListener(&keysTypedAhead);
    setApplicationCommandManagerToWatch(commandManager.get());
    mainLookAndFeel = std::make_unique<SxMainLookAndFeel>();
    setLookAndFeel(mainLookAndFeel.get());
    addMouseListener(this, true);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    installImageFileDialog(&SxFileChooser::choosePhotoToOpen);
    // A closed file dialog leaves the keys with this component, so that the
    // shortcuts work at once. A render that ended behind the dialog left the
    // controls off (the dialog was still modal): they come back with it. The
    // keys typed after the one that closed the dialog wait for its answer to
    // be acted on (the photo opened, the painting written).
    SxFileChooser::setFocusReturn(
        [self = juce::Component::SafePointer<GenericAppComponent>(this)]
        {
            if (self == nullptr)
                return;
            self->keysTypedAhead.holdForAnswer();
            if (!self->controlsEnabled && juce::Component::getNumCurrentlyModalComponents() == 0)
                self->enableControls();
            // Keys the program did not have stay where they are (another
            // application's, the dialog closed by the window manager).
            if (!self->isShowing() || anotherApplicationHasTheKeys())
                return;
            giveKeysNowTo(*self);
            // Made the active window only where the keys did not go straight
            // to it: asked while the dialog, or the prompt over it, is still
            // up (it leaves the screen a moment later), a window manager gives
            // the keys to that child instead, and the keys typed meanwhile
            // go with it.
            juce::ComponentPeer* peer = self->getPeer();
            if (peer == nullptr || !peer->isFocused())
                self->getTopLevelComponent()->toFront(true);
            self->grabKeyboardFocus();
        });
    // Keys that reach the dialog after its answer wait for it here as well.
    SxFileChooser::setKeysAfterAnswer(
        [self = juce::Component::SafePointer<GenericAppComponent>(this)](const juce::KeyPress& key)
        { return self != nullptr && self->keysTypedAhead.keyPressed(key, self.getComponent()); });
}

GenericAppComponent::~GenericAppComponent()
{
    // The last write comes as the settings go with the members: a failure
    // then can only be printed.
    if (settings != nullptr)
        PropertiesFiles::onWriteFailure(*settings,
                                        [name = programNameForNotes](const juce::String& reason) {
                                            std::fprintf(stderr, "%s: The settings could not be saved. %s\n",
                                                         name.toRawUTF8(), reason.toRawUTF8());
                                        });
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    if (theMainComponent == this)
    {
        SxFileChooser::setFocusReturn(nullptr);
        SxFileChooser::setKeysAfterAnswer(nullptr);
    }
    stopPresetPreviewThread();
    waitForUneditedPhoto();
    // Background work first: it uses the stack and the images. A render is
    // asked to stop and waited for, never killed: it ends at its next step
    // (a painting at full size took 8 to 12 s to finish behind "Saving...").
    if (activityWindow != nullptr)
        activityWindow->stopThread(-1);
    activityWindow.reset();
    if (runningRenderThread != nullptr)
    {
        runningRenderThread->stopThread(-1);
        delete runningRenderThread;
        runningRenderThread = nullptr;
    }
    hideActivityOverlay();
    // The announcement download is stopped before anything else goes.
    if (notificationComponent != nullptr)
    {
        removeChildComponent(notificationComponent);
        delete std::exchange(notificationComponent, nullptr);
    }
    if (imageView != nullptr)
    {
        removeChildComponent(imageView);
        delete imageView;
        imageView = nullptr;
    }
    // What the widgets opened on this component or on a panel (a preset
    // preview, an image list's panel, a pop-over menu) is theirs: closed by
    // them before the components it lies in delete their children.
    SxOpensOnOthers::closeAllOpenedWithin(*this);
    // The effect's pages belong to their layer: detached before the panels
    // that show them are deleted. The tool options are ours; the view their
    // tool would be deselected in is gone, so the tool is only forgotten.
    if (mainTabController != nullptr)
        mainTabController->clearPages();
    activeTool = nullptr;
    dropToolOptions();
    // The plain inset holding the tool strip (alternate top bar) does not delete it.
    if (subToolInsideControlComponent != nullptr)
        subToolInsideControlComponent->deleteAllChildren();
    // The crop box is ours, and so is the panel in it, which the box does not own.
    if (cropCallOutBox != nullptr)
    {
        cropCallOutBox->deleteAllChildren();
        delete std::exchange(cropCallOutBox, nullptr);
        cropPanel = nullptr;
    }
    deleteAllChildren();
    removeMouseListener(this);
    setApplicationCommandManagerToWatch(nullptr);
    removeKeyListener(&keysTypedAhead);
    removeKeyListener(shortcutKeys.get());
    setLookAndFeel(nullptr);
    for (EffectCategory& category : effectCategories)
        for (Layer* effect : category.effects)
            unregisterLayerClass(effect);
    // The layers hold pointers to this component as their callback; the
    // stack deletes the effect it holds, the categories the others.
    layerManager.reset();
    effectCategories.clear();
    // Nothing may reach a main component that is gone.
    if (theMainComponent == this)
        theMainComponent = nullptr;
}

juce::File GenericAppComponent::getSettingsFile() const
{
    return UserFolders::applicationData()
        .getChildFile(getApplicationName())
        .getChildFile(getApplicationName() + ".plist");
}

void GenericAppComponent::globalFocusChanged(juce::Component* focusedComponent)
{
    juce::Component* window = getTopLevelComponent();
    // A naming box that dropped in while the painter was in another
    // application could not take the keys; when they come back to the
    // window, the framework hands them to what had them before: the box
    // takes them.
    if (focusedComponent != nullptr && (focusedComponent == window || window->isParentOf(focusedComponent)))
        for (juce::Component* dialog : {savePresetDialog.getComponent(), saveLayersPresetDialog.getComponent()})
            if (auto* naming = dynamic_cast<SxNamingDialog*>(dialog); naming != nullptr && naming->isCurrentlyModal() &&
                                                                      naming->getNameBox() != nullptr &&
                                                                      !naming->isParentOf(focusedComponent))
                naming->getNameBox()->grabKeyboardFocus();
    if (focusedComponent != nullptr && focusedComponent == window)
        takeKeysFromWindow();
}

void GenericAppComponent::takeKeysFromWindow()
{
    juce::Component* window = getTopLevelComponent();
    if (juce::Component::getCurrentlyFocusedComponent() != window || window == this || !isShowing() ||
        !getWantsKeyboardFocus())
        return;
    // While the window works, the only thing over it is its busy overlay: the
    // keys must still come here to be kept (a control that had them, disabled
    // for the work, hands them to the frame).
    if (isCurrentlyBlockedByAnotherModalComponent() && !keysTypedAhead.isHolding())
        return;
    grabKeyboardFocus();
}

void GenericAppComponent::initialiseComponent()
{
    // Without it, what closes over the window (menus, dialogs, tooltips) can
    // stay on screen until the pointer moves.
    XEventQueueWatch::start();
    // A modifier let go while no window of the program had the keys (Alt+F4
    // on a dialog) would ride on every later key.
    HeldModifierKeys::start();
    // A key typed behind a window manager's shortcut (Alt+F4 on a dialog)
    // can reach a window before the shortcut's outcome.
    WindowManagerGrabs::start();

    // Host detection is switched off in every standalone product.
    if (isLaunchedByHost())
        detectHost();

    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = "plist";
    options.folderName = getApplicationName();
    options.osxLibrarySubFolder = "Application Support";
    // A damaged file would be overwritten with defaults at the first save (or,
    // with text the framework's parser hangs on, never let the program start):
    // it is kept aside for the user, and the start says so once.
    PropertiesFiles::Damage damage;
    settings = PropertiesFiles::open(getSettingsFile(), options, &damage, isProgramSettingsKey);
    // A job is not the window: it shares the file with a window that may be
    // open, and writes only the version that tells later starts that this
    // one's data resets and preset refreshes are done.
    if (GenericApplication* app = GenericApplication::getInstance())
        startedForRestartJob = CommandLine::parseRestartJob(app->getCommandLine()).isRestartJob;
    if (startedForRestartJob)
        PropertiesFiles::writeOnly(*settings, [](const juce::String& key) { return key == "lastVersionNumber"; });
    PropertiesFiles::onWriteFailure(*settings, [this](const juce::String& reason) { settingsWriteFailed(reason); });
    programNameForNotes = getApplicationName();
    if (damage.found)
    {
        const juce::File damaged = getSettingsFile();
        // Kept beside the file, or beside its link's target elsewhere.
        const juce::String keptAs = damage.keptAs.getParentDirectory() == damaged.getParentDirectory()
                                        ? damage.keptAs.getFileName()
                                        : damage.keptAs.getFullPathName();
        if (damage.keptAs != juce::File())
            settingsDamageNote = "The settings file \"" + damaged.getFullPathName() +
                                 "\" could not be read; it is kept as \"" + keptAs +
                                 "\" and the default settings are used.";
        else if (damage.why.isNotEmpty())
            settingsDamageNote = "The settings file \"" + damaged.getFullPathName() + "\" could not be read (" +
                                 damage.why + "); it is left as it is and the default settings are used.";
        else
            settingsDamageNote = "The settings file \"" + damaged.getFullPathName() +
                                 "\" could not be read; the default settings are used.";
    }

    usesImageLocation = settings->getBoolValue("useImageLocation", true);
    lastVersionNumber = settings->getIntValue("lastVersionNumber", 0);
    currentVersionNumber = kZovuviruVersionNumber;
    settings->setValue("lastVersionNumber", currentVersionNumber);

    layerManager = std::make_unique<LayerManager>();
    layerManager->callback = this;

    createEffects();

    imageView = new GenericAppDocument();
    addAndMakeVisible(imageView);

    loadFromSettings();

    if (getDataResetVersion() != -1 && lastVersionNumber < getDataResetVersion())
        clearApplicationDataFolder();

    installBuiltInPresets();

    setupExchangeFilePaths();
    openHostExchangeFiles();
    registerCommands();
}

void GenericAppComponent::settingsWriteFailed(const juce::String& reason)
{
    const juce::String text = "The settings could not be saved. " + reason;
    if (startedForRestartJob || restartJobPending)
        std::fprintf(stderr, "%s: %s\n", getApplicationName().toRawUTF8(), text.toRawUTF8());
    else if (!startUpNotesSaid)
        settingsWriteNote = reason;
    else
        showAlert("Settings Not Saved", text);
}

void GenericAppComponent::installBuiltInPresets()
{
    const int refresh = getPresetRefreshVersion();
    const bool refreshDue = refresh != -1 && lastVersionNumber < refresh && lastVersionNumber < currentVersionNumber;
    if (isLayerMode())
    {
        installLayerPresets(refreshDue);
        return;
    }
    for (EffectCategory& category : effectCategories)
        for (Layer* effect : category.effects)
            if (effect->builtInPresetsDue() || refreshDue)
                effect->installBuiltInPresets();
}

bool GenericAppComponent::isHostKind(int kind) const
{
    return hostKindMatches(hostKind, kind);
}

bool GenericAppComponent::hostKindMatches(uint32_t hostKind, int kind)
{
    if (kind == 1)
        return (hostKind >= 2 && hostKind <= 4) || (hostKind >= 8 && hostKind <= 10);
    if (kind == 7)
        return hostKind == 5 || hostKind == 6;
    return hostKind == uint32_t(kind);
}

void GenericAppComponent::setupExchangeFilePaths()
{
    if (!isHostKind(1))
        return;
    juce::Thread::sleep(500);
    const juce::File folder = UserFolders::localApplicationData();
    flagExchangePath = folder.getChildFile(".QvelFlag.dat").getFullPathName();
    imageExchangePath = folder.getChildFile(".QvelImg.dat").getFullPathName();
    dataExchangePath = folder.getChildFile(".QvelData.dat").getFullPathName();
    actionDataExchangePath = folder.getChildFile(".QvelActionData.dat").getFullPathName();
}

bool GenericAppComponent::confirmQuit()
{
    quitRequested = true;
    if (!isHostKind(1))
        return true;
    // In a host the user chooses: the painting back to the host, quit
    // without it, or stay. A second request while it asks asks nothing more.
    if (pluginQuitAlert == nullptr)
        pluginQuitAlert = new SxPluginAlertComponent("pluginQuitAlert", "Quit or Apply?",
                                                     "Plugin is active, would you like to Quit or Apply?", this);
    return false;
}

void GenericAppComponent::initialisationComplete()
{
    setWantsKeyboardFocus(true);
    if (isShowing())
    {
        grabKeyboardFocus();
        if (auto* window = getTopLevelComponent())
            window->toFront(true);
    }
    // The panels open as the user left them. A -r job's window shows its
    // progress only: its preset strip stays closed, and so no preset's
    // thumbnail (files shared by other painters) is ever read by a job.
    const bool presetsOpened = settings == nullptr || settings->getBoolValue("PresetManagerOpened", true);
    const bool effectPanelOpened = settings == nullptr || settings->getBoolValue("effectControlComponentOpened", true);
    if (presetsOpened && !restartJobPending && presetPanel != nullptr && isPresetPanelHidden())
        clickPresetPanelButton("upArrowButton");
    if (effectPanelOpened && effectControlComponent != nullptr && isEffectPanelHidden() && leftArrowButton != nullptr)
        buttonClicked(leftArrowButton);
    if (settingsDamageNote.isNotEmpty())
    {
        if (restartJobPending)
            std::fprintf(stderr, "%s: %s\n", getApplicationName().toRawUTF8(), settingsDamageNote.toRawUTF8());
        else
            showAlert("Settings Reset", settingsDamageNote);
        settingsDamageNote.clear();
    }
    startUpNotesSaid = true;
    if (settingsWriteNote.isNotEmpty())
        settingsWriteFailed(std::exchange(settingsWriteNote, {}));
    // A "-r" start runs its job in its own process and ends with the job's
    // status; the job quits when it is done.
    if (restartJobPending)
    {
        runRestartJob();
        return;
    }
    startRenderWarmUp();
    // A host's plug-in started the program: its image arrives shortly.
    if (isHostKind(1))
    {
        if (usesExchangeFiles())
        {
            readHostExchangeImage(imageExchangePath, true);
            if (!isLayerMode())
                categoryChosenByName(categoryName, 0, false);
        }
        startTimer(8300, 325);
    }
    startStartupTimer();
}

void GenericAppComponent::startStartupTimer()
{
    // Timer 8100 does nothing when it runs out: while it runs, the first
    // seconds after start-up (more in a host) are not over.
    startTimer(8100, isHostKind(1) ? 10000 : 3000);
    lastNotifyValue = uint32_t(settings != nullptr ? settings->getIntValue("lastNotifyValue", 0) : 0);
}

void GenericAppComponent::repaintDocument()
{
    if (imageView != nullptr)
        imageView->repaint();
}

void GenericAppComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff787878));
}

uint32_t GenericAppComponent::hostKindFromText(const juce::String& hostText)
{
    if (hostText.isEmpty())
        return 0;
    if (hostText.containsIgnoreCase("lightroom"))
        return 4;
    if (hostText.contains("photoshop"))
        return 2;
    if (hostText.contains("paintShop"))
        return 9;
    if (juce::File::createFileWithoutCheckingPath(hostText).getFileNameWithoutExtension() == "Photo" ||
        hostText.contains("Affinity"))
        return 10;
    return 0;
}

void GenericAppComponent::detectHost()
{
    GenericApplication* app = GenericApplication::getInstance();
    const juce::String commandLine = app != nullptr ? app->getCommandLine() : juce::String();
    juce::String hostText;
    if (commandLine == "photoshop ")
    {
        hostText = commandLine;
    }
    else
    {
        // The parent process's executable, read through /proc.
        const int pid = int(getpid());
        const int parent = int(getppid());
        std::printf("PID: %i; PPID: %i\n", pid, parent);
        hostText = juce::File("/proc/" + juce::String(parent) + "/exe").getLinkedTarget().getFullPathName();
        if (hostText.isEmpty() || hostText.startsWith("/proc/"))
            hostText = commandLine;
    }
    hostKind = hostKindFromText(hostText);
}
