#pragma once

#include "app/ColorHistoryAddon.h"
#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerManager.h"
#include "imaging/PixelBox.h"
#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class Layer;
class SxMainLookAndFeel;
class SxTool;

// The effects of one category in the order they were registered; the index of
// an effect here is the one the rest of the frame uses.
struct EffectCategory
{
    juce::String name;
    std::vector<std::unique_ptr<Layer>> effects;
};

// The one main component of the application: the window's content, owner of
// the document (photo, layer stack, undo history), of the panels and of the
// background work, and the hub that the rest of the program calls. Products
// subclass it and switch features through the small virtual operations that
// return constants.
class GenericAppComponent : public juce::ImageComponent,
                            public LayerManagerCallback,
                            public LayerCallback,
                            public juce::MultiTimer,
                            public juce::MenuBarModel,
                            public juce::ApplicationCommandTarget,
                            public SxControlChangedCallback,
                            public ColorHistoryAddon
{
public:
    GenericAppComponent();
    ~GenericAppComponent() override;

    // ---- set-up and identity ------------------------------------------------------
    // Settings, layer manager, effects, image view, colour history, presets;
    // once, before the interface is built.
    virtual void initialiseComponent();
    virtual void createEffects() {}
    virtual void buildInterface() {}
    virtual void interfaceBuilt() {}
    virtual void initialisationComplete();
    virtual void applicationNotified() {}
    virtual void applicationResumed() {}
    virtual void stopPresetPreviewThread() {}

    virtual juce::String getApplicationName() const { return "Orlin Vast"; }
    virtual juce::String getDataFolderName() const { return getApplicationName(); }
    virtual juce::String getMakerName() const { return "QvelTon"; }
    virtual juce::String getHashtag() const { return {}; }
    virtual juce::String getProjectExtension() const { return "xqj"; }
    virtual juce::String getBundleIdentifier() const { return "com.qvelton.orlinvast"; }
    virtual juce::String getIdentityExtraA() const { return {}; }
    virtual juce::String getIdentityExtraB() const { return {}; }
    virtual juce::String getIdentityExtraC() const { return {}; }
    virtual juce::String getInfoPageUrl() const { return {}; }

    // ---- product switches ---------------------------------------------------------
    virtual bool isLaunchedByHost() const { return false; }
    virtual bool isHostKind(int kind) const;
    virtual bool isLayerMode() const { return false; }
    virtual bool supportsProjectFiles() const { return false; }
    virtual bool showsProjectMenuItems() const { return supportsProjectFiles(); }
    virtual bool showsNewProjectMenuItem() const { return false; }
    virtual bool usesPresetCategories() const { return false; }
    virtual bool hasCropButton() const { return true; }
    virtual bool hasOriginalButton() const { return true; }
    virtual bool usesAlternateTopBar() const { return false; }
    virtual bool rendersPresetPreviews() const { return false; }
    virtual bool showRenderOverlayAfterRestore() const { return true; }
    virtual bool limitsImageToTextureSize() const { return false; }
    virtual bool sharpensWorkingImage() const { return false; }
    virtual bool usesHighQualityDownscale() const { return false; }
    virtual bool hasProductTips() const { return false; }
    virtual bool keepsFullResolutionResult() const { return true; }
    virtual bool cropClearsLayers() const { return isLayerMode(); }
    virtual PixelBox getWorkingImageSize() const { return PixelBox(0.0f, 0.0f, 1024.0f, 1024.0f); }
    virtual PixelBox getMaximumRenderSize() const { return PixelBox(0.0f, 0.0f, 3199.0f, 3199.0f); }
    virtual int getPresetRefreshVersion() const { return -1; }
    virtual int getDataResetVersion() const { return -1; }
    virtual int getMaximumLayerCount() const { return -1; }

    // ---- host exchange (never reached standalone) ---------------------------------
    virtual void setupExchangeFilePaths();
    virtual void openHostExchangeFiles();
    virtual void installLayerPresets(bool forced) { (void)forced; }
    virtual void clearApplicationDataFolder() {}

    // ---- quitting ----------------------------------------------------------------
    // Standalone the program always agrees to quit.
    virtual bool confirmQuit();

    // ---- files from the command line and the desktop ----------------------------------
    virtual void openFiles(const juce::StringArray& files) { (void)files; }
    virtual void loadImageFile(const juce::File& file, bool flag) { (void)file, (void)flag; }
    virtual void openProjectFile(const juce::File& file) { (void)file; }
    // The "-r" job: renders the source with a random style into the
    // destination, then ends the program with the job's exit status.
    virtual void runRestartJob();

    // ---- tools and rendering as the layer host sees them ------------------------------
    virtual SxTool* getPanTool() { return nullptr; }
    virtual SxTool* getActiveTool() { return nullptr; }
    virtual void clearActiveTool() {}
    virtual void renderRegionNow(const PixelBox& region, bool flag) { (void)region, (void)flag; }

    // ---- LayerCallback / LayerManagerCallback ---------------------------------------
    SxImageRgbaBytes* getWorkingImage() override { return nullptr; }
    SxImageRgbaBytes* getOriginalImage() override { return nullptr; }
    void repaintDocument() override { repaint(); }
    void pushUndoState() override {}
    bool activateTool(SxTool* tool, bool flag) override;
    void renderRequested(bool showOverlay, const PixelBox* region) override;

    // ---- SxControlChangedCallback: the main controls report here ---------------------
    void controlChanged(juce::Component* source) override { (void)source; }

    // ---- framework interfaces ------------------------------------------------------
    void paint(juce::Graphics& g) override;
    void timerCallback(int timerId) override;
    juce::StringArray getMenuBarNames() override { return {}; }
    juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
    void menuItemSelected(int, int) override {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo&) override { return false; }

    // ---- modal services, about box, web pages ------------------------------------------
    // Puts the component into the modal state and disables the main controls;
    // beep tells whether clicks outside it sound the alert.
    virtual void enterModalComponent(juce::Component* component, bool beep);
    // Takes the component (may be null) out of the modal state; the controls
    // come back only when nothing else is modal.
    virtual void exitModalComponent(juce::Component* component);
    // A panel that keeps the controls locked until it closes.
    virtual void openExclusivePanel(juce::Component* panel);
    virtual void closeExclusivePanel();
    virtual void enableControls();
    virtual void disableControls();
    // The about box: icon, name, maker and version in a rounded box; it closes
    // on a click outside it.
    virtual void showAboutBox();
    virtual void showPreferences();
    virtual void openProductsPage();
    virtual void openInfoPage() {}
    virtual void showProductTips() {}
    // Opens an http or https address in the browser; anything else is refused.
    virtual bool openWebPage(const juce::String& address);
    virtual void noOpHookA() {}

    // ---- effects -----------------------------------------------------------------
    // Registers a created effect in the current category (the first
    // registration creates the category named after the application).
    void registerEffect(std::unique_ptr<Layer> effect);
    const std::vector<EffectCategory>& getEffectCategories() const { return effectCategories; }

    // ---- settings ------------------------------------------------------------------
    juce::PropertiesFile* getSettings() const { return settings.get(); }
    // The settings file: <config>/<name>/<name>.plist.
    juce::File getSettingsFile() const;

    // The host kind that a host text (the parent process's path or the
    // command line) names; 0 when it names none.
    static uint32_t hostKindFromText(const juce::String& hostText);
    // isHostKind for a given host kind: 1 asks for any plug-in host, 7 for
    // kinds 5 and 6, anything else for that kind.
    static bool hostKindMatches(uint32_t hostKind, int kind);

    // ---- members ------------------------------------------------------------------
    uint32_t hostKind = 0;
    bool quitRequested = false;
    int32_t lastVersionNumber = 0;
    int32_t currentVersionNumber = 0;
    bool usesImageLocation = true;
    bool restartJobPending = false;
    juce::String restartSourcePath, restartDestinationPath;
    bool controlsEnabled = false;
    bool controlsLocked = false;
    bool alertSoundEnabled = true;
    juce::Component* exclusivePanel = nullptr;
    juce::Component* preferencesPanel = nullptr;
    // Panel slides and fades.
    EaseComponentAnimator animator;
    EaseComponentAnimatorLinkedBottomToTopComponent linkedAnimator;

    std::unique_ptr<LayerManager> layerManager;
    std::unique_ptr<juce::PropertiesFile> settings;

    // Exchange files with a host application; relative names until set up.
    juce::String imageExchangePath = "./.QvelImg.dat";
    juce::String flagExchangePath = "./.QvelFlag.dat";
    juce::String dataExchangePath = "./.QvelData.dat";
    juce::String actionDataExchangePath = "./.QvelActionData.dat";

protected:
    std::vector<EffectCategory> effectCategories;
    int currentCategoryIndex = 0;

    // The preferences panel of the program; none until one is built.
    virtual juce::Component* createPreferencesPanel() { return nullptr; }
    // Slides a preferences panel down from above the top edge, modal.
    void presentPreferencesPanel(juce::Component* panel);

private:
    void installBuiltInPresets();
    void detectHost();

    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<SxMainLookAndFeel> mainLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenericAppComponent)
};

// The one main component: set by its constructor, never cleared.
GenericAppComponent* getMainComponent();

// 1.2.1 packed as major * 65536 + minor * 256 + patch.
constexpr int32_t kZovuviruVersionNumber = 1 * 65536 + 2 * 256 + 1;
