#pragma once

#include "addons/colour/ColorHistoryAddon.h"
#include "app/HostExchange.h"
#include "app/KeysTypedAhead.h"
#include "app/PhotoDecoding.h"
#include "app/SxAdvertisementClass.h"
#include "app/SxUndo.h"
#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerManager.h"
#include "imaging/PixelBox.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxSmartPtr.h"
#include "panels/LayerController.h"
#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxActivityContainer.h"
#include "widgets/core/SxCallbacks.h"
#include "widgets/core/TabAndToolInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class GenericAppDocument;
class Layer;
class PresetManager;
class RenderPresetImagePreviewsThread;
class SxColorComponent;
class SxImageButton;
class SxLabel;
class SxMainTabController;
class SxTabSegmentController;
class SxToolTabController;
class RenderThread;
class ThreadedActivityWindow;
class SxMainLookAndFeel;
class SxTool;
class SxPanTool;
class CropController;
class SxCallOutBox;
class SxNamingDialog;
class GenericAppComponentStretchableLayoutResizerBar;
struct PresetContents;

// The effects of one category in the order they were registered; the index of
// an effect here is the one the rest of the frame uses.
struct EffectCategory
{
    juce::String name;
    juce::Image icon;
    // The effect prototypes in registration order. Each is held here while it
    // is not the stack's effect layer (heldEffects[i] is then null).
    std::vector<Layer*> effects;
    std::vector<std::unique_ptr<Layer>> heldEffects;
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
                            public juce::FileDragAndDropTarget,
                            public juce::MenuBarModel,
                            public juce::ApplicationCommandTarget,
                            public juce::Button::Listener,
                            public SxToolStripSource,
                            public SxControlChangedCallback,
                            public SxNamingDialogCallback,
                            public ColorHistoryAddon,
                            public LayerControllerDelegate,
                            public juce::ComponentListener,
                            public juce::FocusChangeListener,
                            public SxAdvertisementCallback
{
public:
    GenericAppComponent();
    ~GenericAppComponent() override;

    // ---- set-up and identity ------------------------------------------------------
    // Settings, layer manager, effects, image view, colour history, presets;
    // once, before the interface is built.
    virtual void initialiseComponent();
    virtual void createEffects() {}
    // The whole visible interface, once, after initialiseComponent
    // (GenericAppComponentInterface.cpp).
    virtual void buildInterface();
    virtual void interfaceBuilt() {}
    virtual void initialisationComplete();
    // The last step of initialisationComplete: timer 8100 and "lastNotifyValue".
    void startStartupTimer();
    // Starts preparing the first render on a thread (see PaintingWarmUp.h);
    // nothing here. Called once the window is up, and by a "-r" job before it
    // loads its photo, so that the decoding and the draw code overlap the load.
    virtual void startRenderWarmUp() {}
    virtual void applicationNotified() {}
    virtual void applicationResumed() {}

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
    // The host the painting goes back to, as the save button names it ("Host",
    // "Lightroom", "Aperture", "Photos"); empty standalone.
    juce::String getHostDisplayName() const;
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
    // The shortest side a photo can have for the product's effects to paint
    // it; a smaller photo is refused when it is opened or cropped.
    virtual int getSmallestPaintableSide() const { return 1; }
    virtual PixelBox getMaximumRenderSize() const { return PixelBox(0.0f, 0.0f, 3199.0f, 3199.0f); }
    virtual int getPresetRefreshVersion() const { return -1; }
    virtual int getDataResetVersion() const { return -1; }
    virtual int getMaximumLayerCount() const { return -1; }

    // ---- host exchange (never reached standalone; GenericAppComponentHostExchange.cpp) ----
    virtual void setupExchangeFilePaths();
    // Hosts 2, 9 and 10: the flag file and the image exchange file's header.
    virtual void openHostExchangeFiles();
    // Hosts that talk through exchange files (kinds 2, 9 and 10).
    bool usesExchangeFiles() const;
    // Reads the image exchange file (its header only, or everything, then
    // installs the host's image); a missing or bad file ends the run.
    virtual void readHostExchangeImage(const juce::String& path, bool headerOnly);
    // Timer 8300: the host's image, read and installed.
    virtual void loadHostImage();
    // Installs the host's image; a replayed action applies its stored
    // settings to the effect it names and saves at once.
    virtual void restoreEffectFromSettings();
    // Puts the photo back over the painting where the mask says (false standalone).
    virtual bool applyHostSelectionMask(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                        const SxImageAlphaByte& mask);
    // The full-size painting in the host's pixel layout, with the host's
    // selection applied to it; empty standalone.
    virtual juce::MemoryBlock convertToHostPixels(SxImageRgbaBytes& painting);
    // The effect's settings as the XML text the host stores with its action.
    juce::String createHostSettingsDocument();
    // The write-back: the image exchange file, then the completion file, then
    // the end of the run. False (and the run ended) when it fails.
    virtual bool writeHostExchangeResult(SxImageRgbaBytes& painting);
    // Hosts that hand over a file: the painting over the photo's own file.
    virtual bool writeHostFileResult(const SxImageRgbaBytes& painting);
    // A host run that cannot go on: the reason on stderr, exit code 174.
    virtual void endHostRun(const juce::String& reason);
    // A host run that is done: the application quits.
    virtual void finishHostRun();
    // The Photos host: its kind, and the "Apply to Photo" button that saves
    // the painting back over the photo.
    virtual void setupPhotosHostMode();
    juce::Button* photosApplyButton = nullptr; // a child once set up
    juce::String categoryName;
    HostImageRecord hostImageRecord;
    SxRef<SxImageAlphaByte> hostMask, workingHostMask;
    // The preview as the view shows it in a host that selected part of its
    // image: the painting with the photo back outside the selection. A copy,
    // so that the layers' own output is never blended twice.
    SxRef<SxImageRgbaBytes> hostSelectionPreview;
    // The result of a preview render, with the host's selection applied in
    // the hosts that send one (region: only that part changed).
    SxRef<SxImageRgbaBytes> withHostSelection(const SxRef<SxImageRgbaBytes>& painting, const PixelBox* region);
    virtual void installLayerPresets(bool forced) { (void)forced; }
    // Deletes the visible files and folders of the application's data folder.
    virtual void clearApplicationDataFolder();

    // ---- quitting ----------------------------------------------------------------
    // Standalone the program always agrees to quit.
    virtual bool confirmQuit();

    // ---- files from the command line and the desktop ----------------------------------
    virtual void openProjectFile(const juce::File& file) { (void)file; }

    // ---- tools and rendering as the layer host sees them ------------------------------
    virtual SxTool* getActiveTool() { return activeTool; }
    virtual void clearActiveTool() { activateTool(nullptr, false); }

    // ---- LayerCallback / LayerManagerCallback ---------------------------------------
    void repaintDocument() override;
    bool activateTool(SxTool* tool, bool flag) override;

    // ---- SxControlChangedCallback: the main controls report here ---------------------
    // Every top-bar button, arrow and reporting control (GenericAppComponentInterface.cpp).
    void controlChanged(juce::Component* source) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    // keyStateChanged with the Tab key's state as the keyboard reports it.
    bool handleKeyState(bool isKeyDown, bool tabDown);
    // The window got the keys: a Tab held then went down for another window.
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void noteTabHeldAsTheKeysArrive(std::optional<bool> held);
    void mouseUp(const juce::MouseEvent&) override {}
    virtual void hideToolTips();
    virtual void showToolTipsIfEnabled();
    // Shows the unprocessed working image (true) or the stack's result (false).
    virtual void showOriginalImage(bool show);
    bool isShowingOriginal() const { return showingOriginal; }
    // Starts the announcements (the notification component's next one).
    virtual void showPendingNotification();
    // Asks the running application to quit as the system would.
    virtual void quitApplication();
    // The effect panel's arrows and the preferences panel's way out.
    void hideEffectPanel();
    void showEffectPanel();
    void closePreferencesPanel();
    // Hide Panels: shows both panels when both are out of view, else hides
    // the ones in view.
    virtual void togglePanels();
    bool isPresetPanelHidden() const;
    bool isEffectPanelHidden() const;
    // ---- canvas tools and crop (GenericAppComponentCrop.cpp) --------------- begin
    SxTool* getPanTool() override;
    // Places the pan tool in the top bar and the tool list.
    virtual void addPanTool();
    // The crop button, the crop panel's Apply and cancel, and the closing of
    // its box; true when handled.
    virtual bool handleCropControl(juce::Component* source);
    // The space bar holding the pan tool; true when consumed.
    virtual bool handleTemporaryPan(bool isKeyDown);
    // Space down (and no text field typing it): the pan tool is held; up:
    // the tool before it comes back.
    bool applyTemporaryPan(bool spaceDown);
    // From the photo as it was loaded, at the crop button; an alert when that
    // copy cannot be read.
    virtual void openCropPanel();
    virtual void applyCrop();
    void closeCropPanel();
    // A new photo starts without the previous crop.
    void forgetRememberedCrop();
    // Keeps fullSizeImage, as loaded, in the temporary file the crop panel
    // reads back. A large photo is written on a thread of its own, so that
    // the first render need not wait for tens of megabytes to reach the disk;
    // every reader and the next writer wait for it first.
    void keepUneditedPhoto();
    void waitForUneditedPhoto();

    SxPanTool* panTool = nullptr; // a child, or held below with the alternate top bar
    std::unique_ptr<juce::Component> detachedPanTool;
    juce::Component::SafePointer<SxTool> toolBeforeTemporaryPan;
    bool temporaryPan = false;
    SxRef<SxImageRgbaBytes> cropSourceImage; // while the panel is open
    std::future<void> uneditedPhotoWrite;
    CropController* cropPanel = nullptr;    // the box's content
    SxCallOutBox* cropCallOutBox = nullptr; // a child while open
    PixelBox lastCropRectangle{0.0f, 0.0f, 0.0f, 0.0f};
    int lastCropAspectMode = 0;
    // ---- canvas tools and crop ----------------------------------------------- end
    // Whether the full-size render of a save is running (tools get no keys then).
    bool isFullResolutionRenderRunning() const { return activityWindow != nullptr; }

    // ---- SxToolStripSource: what the alternate top bar's tool strip shows -----------------
    std::vector<SxTool*> getApplicationTools() override { return tools; }
    bool hasSingleSelectedLayer() override;
    std::vector<SxTool*> getSelectedLayerTools() override;
    SxTool* getSelectedLayerActiveTool() override;
    void activateTool(SxTool* tool) override { activateTool(tool, false); }
    juce::Component* getToolButton(SxTool* tool) override;
    bool isToolSelected(SxTool* tool) override;
    juce::Component* getToolOptions(SxTool* tool) override;
    void setToolCallback(SxTool* tool, SxToolCallback* callback) override;

    // ---- framework interfaces ------------------------------------------------------
    void paint(juce::Graphics& g) override;
    void timerCallback(int timerId) override;
    // Commands and menus (GenericAppComponentCommands.cpp).
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int, int) override {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;
    // Hands the active canvas tool a command-A key press when it may take one.
    virtual void selectAll();
    virtual juce::StringArray collectSelection() { return {}; }
    void processSelection() { (void)collectSelection(); }
    virtual void openProject() {}
    virtual void saveProject(bool flag) { (void)flag; }
    virtual void newProject(bool flag) { (void)flag; }
    juce::ApplicationCommandManager& getCommandManager() { return *commandManager; }
    // Registers the commands again once the product's name and host are known.
    void registerCommands();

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
    // Opens getInfoPageUrl when there is one.
    virtual void openInfoPage();
    virtual void showProductTips() {}
    // Opens an http or https address in the browser; anything else is refused.
    bool openWebPage(const juce::String& address) override;
    // Replaces the browser for the addresses that pass the checks (tests
    // record them; nullptr returns to the browser). The environment variable
    // ZOV_WEB_PAGE_LOG names a file that records them instead, for scripts.
    static void setWebPageLauncher(std::function<bool(const juce::String&)> launcher);
    virtual void noOpHookA() {}

    // ---- effects -----------------------------------------------------------------
    const std::vector<EffectCategory>& getEffectCategories() const { return effectCategories; }

    // ---- document pipeline: loading, rendering, undo, saving ----------------------
    // Photos (GenericAppComponentDocument.cpp). loadImageFile decodes into new
    // images first: a file that cannot be read leaves the document, the view,
    // the stack, the undo history and "ImagePath" as they were, and says so
    // (an alert in the window, stderr in the -r job). True when installed.
    virtual void getPhoto();
    virtual bool loadImageFile(const juce::File& file, bool flag);
    // The road of every photo handed in while the window runs (a second
    // start, a drop, the open dialog): opened at once when the document is
    // free; otherwise the latest one waits and is opened as soon as the
    // running render, save, dialog or alert has ended. Installing a photo
    // replaces the images a render thread reads and the photo a save or a
    // dialog works on.
    void openArrivedPhoto(const juce::File& file);
    bool isDocumentBusy() const;
    // The second half of loadImageFile: installs a photo decoded already.
    bool installDecodedPhoto(const juce::File& file, DecodedPhoto photo);
    virtual void installLoadedImage(bool markFresh);
    // What installing does to a new working copy besides scaling: the host's
    // selection scaled to it, and sharpening where the product asks for it.
    void prepareWorkingCopy(SxImageRgbaBytes& working);
    // Announcements start once the settings count more than five saves.
    void showNotificationAfterSaves();
    virtual void resetToFirstEffect();
    virtual void openFiles(const juce::StringArray& files) { (void)files; }
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    SxImageRgbaBytes* getWorkingImage() override { return workingImage.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return fullSizeImage.get(); }
    // Tells the user that the photo could not be opened.
    virtual void reportLoadFailure(const juce::File& file, const juce::String& reason);

    // Undo (GenericAppComponentDocument.cpp).
    void pushUndoState() override;
    virtual void undo();
    virtual void redo();

    // Rendering (GenericAppComponentRender.cpp).
    void renderRequested(bool showOverlay, const PixelBox* region) override;
    float getPreviewScale() override;
    virtual void requestFullRender();
    virtual void renderNow();
    virtual void renderRegionNow(const PixelBox& region, bool callerFlag);
    virtual void renderFinished();
    virtual bool shouldShowRenderOverlay();
    virtual void displayImage(SxImageRgbaBytes* image);
    virtual void refreshAfterLoad();
    // The completion of the running preview render, on the message thread.
    void previewRenderComplete();
    // Makes the render request that came while a background job had the
    // stack, once the job is over.
    void renderDeferredRequest();
    virtual void showActivityOverlay(const juce::String& message, bool spinning, bool show);
    virtual void hideActivityOverlay();
    // The full-size render behind "Saving..."; done receives the result (null
    // when nothing could be rendered) on the message thread once the overlay is gone.
    virtual void renderFullResolution(std::function<void(SxRef<SxImageRgbaBytes>)> done);

    // Saving (GenericAppComponentSave.cpp): the dialog, or the -r job's
    // destination; done (may be empty) receives whether a file was written.
    virtual void savePhoto(std::function<void(bool)> done = {});
    // Writes the painting with the writer the destination's ending selects.
    // With placedAs given, no existing file is replaced: the painting goes
    // under the first free numbered name beside the destination ("a (1).jpg"),
    // which placedAs receives, also when the write failed.
    virtual bool writePhotoFile(const SxImageRgbaBytes& painting, const juce::File& destination,
                                juce::String& failureReason, juce::File* placedAs = nullptr);
    // ---- user presets (GenericAppComponentPresetFiles.cpp) ------------------------------
    // Writes the preset of that name into the preset folder (".pre", or
    // ".prel" for the selected layers): beside the old one and renamed over
    // it, so that a failure (said in an alert) keeps the old preset. A name
    // that is not a plain file name writes nothing. True when written.
    // The contents are taken now (takePresetContents).
    virtual bool writePresetFiles(const juce::String& name, bool layers);
    // The same with contents taken earlier (when the name was confirmed).
    bool writePresetContents(const juce::String& name, bool layers, const PresetContents& contents);
    // The settings (of the selected layers, the stack or the effect) and the
    // thumbnail of the stack's painting as they are now.
    PresetContents takePresetContents(bool layers);
    // After a preset was written, on the message thread: the strip rebuilds,
    // forgets the preset's old rendered preview, and the previews restart.
    virtual void presetFileWritten(const juce::File& preset);
    // The naming dialogs; each deletes itself once answered.
    virtual SxNamingDialog* showSavePresetDialog();
    SxNamingDialog* saveSelectedLayersAsPreset() override;
    // Ok in either dialog: the preset's contents are taken as they are on
    // screen, to be written once the name arrives.
    void nameConfirmed(juce::Component* dialog) override;
    // A name from either dialog: asks "Replace Preset?" when it is taken, then writes.
    void nameEntered(const juce::String& name, juce::Component* dialog) override;
    // From the naming dialog's opening until the preset is written or the
    // save given up: the dialog, its closing slide, "Replace Preset?" and the
    // dialog's reopening after a declined replacement.
    bool isPresetSaveRunning() const;
    // Installs the built-in presets again (user presets stay) and rebuilds the strip.
    virtual void restoreDefaultPresets();
    // The preset panel's folder for the current effect; none without the panel.
    juce::File getPresetFolder();
    juce::Component::SafePointer<juce::Component> savePresetDialog, saveLayersPresetDialog;
    // What a naming dialog's Ok saves, for that dialog.
    std::shared_ptr<const PresetContents> confirmedPreset;
    juce::Component::SafePointer<juce::Component> confirmedPresetDialog;
    // "Replace Preset?" is up or its answer not yet handled.
    bool presetReplaceAsked = false;
    // Reopen the naming dialog a moment after a declined replacement: the
    // effect preset's, the layer preset's.
    static constexpr int reopenPresetSaveTimer = 512;
    static constexpr int reopenLayersPresetSaveTimer = 513;

    // Deferred work and presets (GenericAppComponentPresets.cpp).
    virtual void presetChosen(const juce::File& file);
    virtual void presetListChanged();
    virtual void effectChosen(int index);
    virtual void randomizeEffect();
    virtual int pickRandomStyleIndex();
    virtual void randomizeStyle();
    virtual void applyChosenPreset();
    // Layer mode (GenericAppComponentLayers.cpp): a layer preset (".prel", or
    // a file in "Layer_Presets") adds its layers on top of the stack, unless
    // that would pass the layer limit ("Too Many Layers"); any other preset
    // replaces the whole stack.
    virtual void applyLayerModePreset(const juce::File& file);
    virtual SxPropertySet loadPropertySetFromFile(const juce::File& file);
    virtual juce::StringArray loadTextLines(const juce::File& file);
    // The rendered preset previews (GenericAppComponentPreviews.cpp): only
    // when rendersPresetPreviews; stopping waits for the current preview.
    virtual void startPresetPreviewThread();
    virtual void stopPresetPreviewThread();

    // Effects (GenericAppComponentEffects.cpp).
    void registerEffect(std::unique_ptr<Layer> effect);
    virtual void addCategory(const juce::String& name, const juce::Image& icon);
    EffectCategory& getCurrentCategory();
    int getCurrentCategoryIndex() const { return currentCategoryIndex; }
    // The preset panel's category callbacks.
    virtual juce::Array<juce::Image> getCategoryIcons();
    virtual juce::StringArray getCategoryNames();
    // An index outside the list changes nothing.
    virtual void categoryChosen(int categoryIndex, int effectIndex, bool notify);
    virtual void categoryChosenByName(const juce::String& name, int effectIndex, bool notify);
    virtual void presetCategoryShown();
    virtual Layer* installEffectLayer(Layer* effect, bool notify);
    virtual void showEffect(int index, bool notify);

    // The -r job (GenericAppComponentRestart.cpp): ends the application itself.
    virtual void runRestartJob();

    // A message over the window that waits for OK, without a nested loop.
    virtual void showAlert(const juce::String& title, const juce::String& text);
    // An OK/Cancel question over the window, without a nested loop; answered
    // receives true for OK.
    virtual void showConfirmation(const juce::String& title, const juce::String& text,
                                  std::function<void(bool)> answered);

    // ---- layer mode (GenericAppComponentLayers.cpp) ------------------------------------
    // The layer panel above the effect controls, split by a bar the user drags.
    virtual void buildLayerModePanels();
    // Only the layer split is laid out here; the rest follows its expressions.
    void resized() override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void layOutLayerSplit(bool storeProportions);
    // The rows again after the stack changed, scrolled to the selected one,
    // which is then shown as the selection.
    void showLayerStackChange();
    // Every layer above the photo lets go of its control panel.
    void dropLayerControlPanels();
    // LayerControllerDelegate.
    std::unique_ptr<Layer> createLayer(Layer& prototype) override;
    void layerSelectionChanged(Layer* layer) override;
    void fillLayerStyleMenu(SxPopoverComboBox* menu) override;
    void addLayerOfStyle(SxPopoverComboBox* menu, int itemIndex) override;

    LayerController* layerPanel = nullptr; // a child of the effect panel, layer mode only
    juce::Component* effectContainer = nullptr;
    GenericAppComponentStretchableLayoutResizerBar* splitterBar = nullptr;
    juce::StretchableLayoutManager splitterLayout;

    // ---- document pipeline members ---------------------------------------------------
    SxRef<SxImageRgbaBytes> fullSizeImage;
    SxRef<SxImageRgbaBytes> workingImage;
    SxRef<SxImageRgbaBytes> displayedResult;
    // A copy of what the view showed when the running preview render started:
    // the render draws into the image behind the view, and a failed one puts
    // this back.
    SxRef<SxImageRgbaBytes> shownBeforeRender;
    SxRef<SxImageRgbaBytes> fullResolutionResult;
    // What the last full-size render could not do; its result is then no
    // painting and is not handed on.
    juce::StringArray fullResolutionProblems;
    // The last full-size render ran out of memory.
    bool fullResolutionOutOfMemory = false;
    juce::File currentImageFile;
    // The photo's resolution, written into its paintings: none until a photo states one.
    ImageResolution imageResolution;
    juce::NamedValueSet imageMetadata;
    bool firstImageInstalled = false;
    bool renderInProgress = false;
    bool suppressNextRenderOverlay = false;
    bool restartJobRunning = false;
    int restartExitCode = 0;
    GenericAppDocument* imageView = nullptr; // a child
    std::unique_ptr<SxActivityContainer> activityOverlay;
    std::unique_ptr<ThreadedActivityWindow> activityWindow;
    RenderThread* runningRenderThread = nullptr; // owned while it runs
    bool renderDeferred = false;                 // a render was asked for while activityWindow ran
    // A full-size render asked for while a preview render ran; it starts when
    // that render completes.
    std::function<void(SxRef<SxImageRgbaBytes>)> fullResolutionWaiting;
    // Saves from savePhoto until their answer (the full-size render, the dialog, the write).
    int savesRunning = 0;
    // Keys typed while the window works: for the save dialog from a save's
    // start until the dialog is up, otherwise for the window once at rest.
    KeysTypedAhead keysTypedAhead{{[this] { return runningRenderThread != nullptr || activityWindow != nullptr; },
                                   [this](const juce::KeyPress& key) { return isQuitKey(key); },
                                   [this](const juce::KeyPress& key)
                                   { return key.isKeyCode(juce::KeyPress::tabKey) && tabPressRepeats; },
                                   [this](const juce::KeyPress& key, bool repeat) { replayKey(key, repeat); }}};
    bool isQuitKey(const juce::KeyPress& key) const;
    // A key kept while the window worked, handed to the window now; `repeat`:
    // it repeated a held key when typed.
    void replayKey(const juce::KeyPress& key, bool repeat);
    // A photo that arrived while the document was busy (openArrivedPhoto).
    juce::File arrivedPhoto;
    void openArrivedPhotoWhenFree();
    std::unique_ptr<RenderPresetImagePreviewsThread> presetPreviewThread;
    SxUndo undoHistory;
    juce::File chosenPresetFile;
    // The Photos host's stored settings file and whether it was applied.
    juce::File storedPresetFile;
    bool storedPresetApplied = false;
    int storedEffectIndex = 0;
    int32_t actionDataSize = 0;

    // ---- main interface members (children of this component) ------------------------
    SxColorComponent* topBar = nullptr;
    juce::ImageComponent* topBarShadow = nullptr;
    juce::Button* getPhotoButton = nullptr;
    juce::Button* savePhotoButton = nullptr;
    juce::Button* cropButton = nullptr;
    juce::Button* undoButton = nullptr;
    juce::Button* zoomInButton = nullptr;
    juce::Button* zoomOutButton = nullptr;
    juce::Button* redoButton = nullptr;
    juce::Button* originalButton = nullptr;
    juce::Button* infoButton = nullptr;
    juce::Button* productsButton = nullptr;
    SxAdvertisementClass* notificationComponent = nullptr;
    juce::Button* randomizeButton = nullptr;
    juce::Button* randomizeEffectButton = nullptr; // layer mode only
    PresetManager* presetPanel = nullptr;
    SxColorComponent* effectControlComponent = nullptr;
    SxColorComponent* effectTitleBar = nullptr;
    SxLabel* effectTitleLabel = nullptr;
    SxTabSegmentController* effectTabStrip = nullptr;
    SxMainTabController* mainTabController = nullptr;
    SxImageButton* arrowRightButton = nullptr;
    SxImageButton* leftArrowButton = nullptr;
    SxColorComponent* subToolBarComp = nullptr;
    juce::Component* subToolInsideControlComponent = nullptr;
    // The current layer's tool options (the detail tool bar): made by the
    // layer, owned and shown here until the next layer's replace them.
    std::unique_ptr<juce::Component> toolOptions;
    SxToolTabController* toolTabController = nullptr;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    // The active canvas tool and this component's own tools (not owned here).
    SxTool* activeTool = nullptr;
    std::vector<SxTool*> tools;
    bool showingOriginal = false;
    // Set once the panels were toggled for the Tab press under way.
    bool tabPressToggled = false;
    bool tabKeyDown = false;
    // The last change of the keys' state left Tab held as it was: a Tab press
    // with it is the key's auto-repeat.
    bool tabPressRepeats = false;
    // Buttons made but not shown in this product (owned here).
    std::vector<std::unique_ptr<juce::Component>> unshownControls;
    // Told the -r job's exit status when it ends (tests; the application quits).
    std::function<void(int)> restartJobFinished;

protected:
    void restoreUndoSnapshot(SxPropertySet snapshot);
    bool applyPresetSettings(SxPropertySet set);
    // "Cannot Load Preset": the file holds nothing to apply, or more than a preset may hold.
    void reportPresetFailure(const juce::File& file, bool tooLarge = false);
    std::unique_ptr<Layer> takeEffectPrototype(Layer* effect);
    void holdEffectPrototype(std::unique_ptr<Layer> effect);
    void saveRestartJobResult(const SxImageRgbaBytes& painting, const std::function<void(bool)>& done);
    void chooseSaveDestination(SxRef<SxImageRgbaBytes> painting, const std::function<void(bool)>& done);
    void reportSaveFailure(const juce::File& file, const juce::String& reason);
    // The full-size render gave no painting: said of the photo in a job's
    // line, in the save's alert in the window.
    void reportPaintFailure();
    void finishRestartJob(int exitCode);

public:
    // ---- settings ------------------------------------------------------------------
    juce::PropertiesFile* getSettings() const { return settings.get(); }
    bool isRestartJobStart() const { return startedForRestartJob; }
    // The settings file: <config>/<name>/<name>.plist.
    juce::File getSettingsFile() const;

    // ---- keys ----------------------------------------------------------------------
    // The window has just taken the keyboard focus itself: the X server gave
    // it the keys back and the framework knew no part of it that had them
    // (the dialog or prompt that had them took them at once as it opened).
    // Keys that reach the window are lost, and the framework tells this
    // component of the window's focus only a turn later, after the keys typed
    // behind the key that gave them back (Escape or Return on a dialog, Alt+R
    // on a prompt): it takes them at once, as it would then.
    void takeKeysFromWindow();

    // The host kind that a host text (the parent process's path or the
    // command line) names; 0 when it names none.
    static uint32_t hostKindFromText(const juce::String& hostText);
    // isHostKind for a given host kind: 1 asks for any plug-in host, 7 for
    // kinds 5 and 6, anything else for that kind.
    static bool hostKindMatches(uint32_t hostKind, int kind);

    // ---- members ------------------------------------------------------------------
    uint32_t hostKind = 0;
    bool quitRequested = false;
    // The "Quit or Apply?" question of a host run while it is up (it deletes itself).
    juce::Component::SafePointer<juce::Component> pluginQuitAlert;
    // "lastNotifyValue" as the settings held it when start-up completed.
    uint32_t lastNotifyValue = 0;
    int32_t lastVersionNumber = 0;
    int32_t currentVersionNumber = 0;
    bool usesImageLocation = true;
    bool restartJobPending = false;
    juce::String restartSourcePath, restartDestinationPath;
    // The -r job's photo, read and checked by the start before the GPU and
    // the window (a photo that cannot be read costs no more); null when the
    // job is to read it itself.
    std::unique_ptr<DecodedPhoto> restartPhoto;
    // Said once when the start is complete: the settings file was damaged
    // and kept aside.
    juce::String settingsDamageNote;
    // The first failed write of the settings, kept until the start is
    // complete when it came before; said at once after.
    juce::String settingsWriteNote;
    bool startUpNotesSaid = false;
    // The name as the product gives it, for what is printed as the component
    // goes (its own override is gone by then).
    juce::String programNameForNotes;
    // A -r start, known before the window is built (restartJobPending is set
    // after it): it keeps no window state and writes no settings of the window's.
    bool startedForRestartJob = false;
    void settingsWriteFailed(const juce::String& reason);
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

    // Hands the preset panel a click of a button with this name (it goes by
    // the name alone).
    void clickPresetPanelButton(const juce::String& name);
    // showEffect from the tab controller on (steps the document pipeline
    // does not do): pages, title, preset panel, tool options.
    void buildEffectPanel(Layer* layer);
    void placeToolOptions(Layer* layer);
    // Deletes the current tool options and asks the layer for new ones (null
    // when it has none); the new ones are not placed.
    juce::Component* renewToolOptions(Layer& layer);
    // Deletes the current tool options; a tool on them stops being the active
    // tool of this component and of any layer first.
    void dropToolOptions();
    // The tool bar under the top bar, shown or tucked behind it.
    void placeSubToolBar(bool shown);

    // The preferences panel of the program.
    virtual juce::Component* createPreferencesPanel();
    // Slides a preferences panel down from above the top edge, modal.
    void presentPreferencesPanel(juce::Component* panel);

private:
    void installBuiltInPresets();
    void detectHost();

    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    // The command manager's key mappings, held back while an alert is up.
    struct ShortcutKeys : juce::KeyListener
    {
        explicit ShortcutKeys(juce::KeyPressMappingSet& keyMappings) : mappings(keyMappings) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;
        juce::KeyPressMappingSet& mappings;
    };
    std::unique_ptr<ShortcutKeys> shortcutKeys;
    // The window frame itself takes the keyboard focus when it comes back to
    // the front with nothing inside it focused (a closed dialog or alert held
    // the focus): it has no use for keys, so they go on to this component.
    void globalFocusChanged(juce::Component* focusedComponent) override;
    std::unique_ptr<SxMainLookAndFeel> mainLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenericAppComponent)
};

// The one main component: set by its constructor, never cleared.
GenericAppComponent* getMainComponent();

// Makes the main component the layer panel's host.
void installMainComponentLayerPanelHost();

// 1.2.1 packed as major * 65536 + minor * 256 + patch.
constexpr int32_t kZovuviruVersionNumber = 1 * 65536 + 2 * 256 + 1;
