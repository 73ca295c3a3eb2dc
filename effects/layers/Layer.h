#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"
#include "widgets/core/SxCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class AddonCallback;
class GenericImageList;
class LayerCallback;
class LayerItem;
class LayerManager;
class SxMainTabComponent;
class SxPropertySet;
class SxTool;

// The render parameters the layer manager fills for one stack render and
// copies into every layer before it renders. The images are not owned.
struct LayerRenderRequest
{
    float previewScale = 1.0f;              // scale of the working image for size-dependent parameters
    SxImageRgbaBytes* inputImage = nullptr; // output of the last rendered layer below
    void* reserved = nullptr;
    SxImageRgbaBytes* baseImage = nullptr; // output of layer 0, the photo
    SxImageAlphaByte* changeMask = nullptr;
    uint8_t fullResolution = 0; // the full-size render before saving
    uint8_t callerFlag = 0;
    uint8_t presetPreview = 0;
    PixelBox dirtyRegion; // empty: the whole image
};

// The flags passed with every save and load of a layer's settings.
struct LayerSettingsOptions
{
    uint8_t useChildSets = 0; // nested settings travel as child sets, not as XML text
    uint8_t presetPreview = 0;
    uint8_t copying = 0;
};

// The base of everything in the document's layer stack: the photo layer and the
// painting effects. A layer takes the image of the layer below, renders its own
// output, keeps its settings in property sets, owns its tools and add-ons, and
// forwards change and render requests to its layer manager. Every operation has
// a default, so a subclass overrides only what it needs. The layer is also
// what its control panel's widgets report to.
class Layer : public GenericImageListCallback,
              public SegmentControllerCallback,
              public juce::Button::Listener,
              public SxControlChangedCallback,
              public juce::Slider::Listener,
              public juce::MultiTimer,
              public SxMainTabComponentCallback
{
public:
    Layer();
    ~Layer() override;

    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // The name this class is stored under in documents, presets and undo
    // snapshots; every class states its own.
    virtual juce::String getClassName() const { return "Layer"; }
    // A new default-constructed object of the same class.
    virtual std::unique_ptr<Layer> createInstance() const;

    void imageListItemChosen(GenericImageList* list, int itemIndex) override;
    void segmentSelected(int segment, juce::Component* controller) override;
    void mainTabShown(SxMainTabComponent* page) override;
    // Offered every control change of the panel; the base offers it to the add-ons.
    void controlChanged(juce::Component* control) override;

    virtual void deleteTools();
    virtual void copySettingsFrom(Layer& other);
    // A new row of the layer panel for this layer (owned by the caller), made
    // by the installed LayerItemFactory; null when there is none.
    virtual LayerItem* createLayerItem();
    virtual void deleteEffectUI();
    virtual void layerActivated() {}
    virtual bool showsOpacitySlider() const { return opacitySliderShown; }
    virtual void setDefaults() {}
    virtual void resetDetailArea() {}
    virtual void randomize() {}
    virtual juce::String getDisplayName() const { return "Layer"; }
    virtual juce::String getPresetFolderName() const { return getDisplayName(); }
    virtual juce::String getLayerName() const;

    // Tools: the layer owns them; the first one of the list is the active one.
    // addTool takes the tool over and returns it; removeTool hands it back to
    // the caller (null when it is not listed).
    virtual SxTool* addTool(std::unique_ptr<SxTool> tool);
    virtual std::unique_ptr<SxTool> removeTool(SxTool* tool);
    // The tools in order, still owned by the layer.
    std::vector<SxTool*> getTools() const;
    virtual SxTool* getActiveTool() const { return activeTool; }
    virtual bool hasTools() const { return !tools.empty(); }
    virtual juce::Component* createToolOptions();
    virtual bool canActivateTool() const { return true; }
    virtual bool activateTool(SxTool* tool, bool flag);

    // Add-ons: the layer owns them. addAddon takes one over and returns it;
    // removeAddon hands it back to the caller (null when it is not listed).
    virtual AddonCallback* addAddon(std::unique_ptr<AddonCallback> addon);
    virtual std::unique_ptr<AddonCallback> removeAddon(AddonCallback* addon);
    // Makes an add-on of class T for this layer (its constructor takes the owner
    // layer first, then the arguments) and keeps it.
    template <typename T, typename... Args> T& makeAddon(Args&&... args)
    {
        auto addon = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& made = *addon;
        addAddon(std::move(addon));
        return made;
    }
    // Makes a tool of class T and adds it (addTool).
    template <typename T, typename... Args> T& makeTool(Args&&... args)
    {
        auto tool = std::make_unique<T>(std::forward<Args>(args)...);
        T& made = *tool;
        addTool(std::move(tool));
        return made;
    }

    // The control panel.
    virtual void buildControlPanel();
    virtual void controlPanelShown() {}
    virtual bool wantsScrollingPanel() const { return false; }
    // At least one page, named "0", "1", ..., 256 x 1000; only page 0 is visible.
    virtual void createTabComponents();
    virtual int getTabCount() const { return 0; }
    // Every page and every entry of updateList re-reads its bound values.
    virtual void updateControls();
    virtual void pushUndoState();
    // The pages stay the layer's; deleteEffectUI deletes them.
    virtual std::vector<SxMainTabComponent*> getTabComponents() const;
    virtual SxTool* getDefaultTool() const;
    virtual bool hasPresetFolder() const;
    // Whether a start installs the built-in presets: there is no preset
    // folder yet, or an install was cut short.
    virtual bool builtInPresetsDue() const;
    // Installs the built-in presets the preset folder lacks.
    virtual void installBuiltInPresets() {}

    // Settings.
    virtual void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options);
    virtual void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options);

    // Images and geometry.
    virtual void invalidate() { setNeedsRender(true); }
    virtual void sourceImageChanged(SxImageRgbaBytes* image, bool freshProject);
    virtual void releaseBuffers();
    virtual SxImageRgbaBytes* prepareSourceImage(SxImageRgbaBytes* image) { return image; }
    virtual void scaleToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to);
    virtual void scaleBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to);

    // Null asks for the whole image.
    virtual void requestRender(const PixelBox* region);

    virtual bool isPinned() const { return false; }
    virtual bool isSelected() const { return selected; }
    virtual void setSelected(bool isNowSelected) { selected = isNowSelected; }
    virtual int getSelectedTab() const { return selectedTab == -1 ? getDefaultTab() : selectedTab; }
    virtual int getDefaultTab() const { return 0; }
    virtual bool isVisible() const { return visible; }
    virtual void setVisible(bool isNowVisible) { visible = isNowVisible; }
    virtual bool needsRender() const { return dirty; }
    // Also marks every sub-layer.
    virtual void setNeedsRender(bool needed);

    // Rendering. render fills outputImage; getRenderedImage renders only when
    // the layer is dirty, has no output, or the input size changed. The result
    // stays owned by the layer.
    virtual void render(LayerRenderRequest& request);
    virtual SxImageRgbaBytes* getRenderedImage(LayerRenderRequest& request);
    virtual void prepareOutputImage(const LayerRenderRequest& request);
    // What the last render could not do (brushes, canvas or finish it could
    // not get): its output is then no painting to show or save. Empty after
    // a complete render.
    virtual juce::StringArray getRenderProblems() const { return {}; }
    virtual void releaseOutputImage() { outputImage.reset(); }
    virtual bool isAlwaysVisible() const { return false; }
    virtual bool hasSecondPass() const { return false; }
    virtual SxImageRgbaBytes* renderSecondPass(LayerRenderRequest& request);
    virtual void releaseSecondPassImage() { secondPassImage.reset(); }

    virtual void paintOverlay(juce::Graphics& g, juce::Component* view, const PixelBox& imageArea,
                              const PixelBox& viewArea);
    virtual bool keyPressed(const juce::KeyPress& key);
    virtual bool keyStateChanged(bool isKeyDown);

    virtual LayerRenderRequest& getRenderRequest() { return renderRequest; }
    virtual void renderRegionNow(const PixelBox& region, bool callerFlag);
    virtual void renderWholeImageNow(bool callerFlag);
    virtual void prepareAuxiliaryImage(const LayerRenderRequest& request);

    // Sub-layers belong to their layer: the adding operations take one over and
    // return it, removeSubLayer hands it back to the caller (null when it is
    // not listed).
    virtual Layer* addSubLayer(std::unique_ptr<Layer> layer);
    // Inserts after position index; -1 inserts first.
    virtual Layer* insertSubLayer(std::unique_ptr<Layer> layer, int index);
    virtual std::unique_ptr<Layer> removeSubLayer(Layer* layer);
    // Inserts directly before the reference sub-layer; at the end when the
    // reference is not in the list.
    virtual Layer* insertSubLayerBefore(std::unique_ptr<Layer> layer, Layer* reference);
    // The sub-layers in order, still owned by the layer.
    std::vector<Layer*> getSubLayers() const;
    // Pass a call on to the sub-layers that are SubLayers (the last two only
    // to the visible ones).
    virtual void relayToSubLayers(int message, int value);
    virtual void relayToVisibleSubLayers(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                         const PixelBox& region, float previewScale, bool fullResolution);
    virtual void relayToVisibleSubLayersWide(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                             const PixelBox& region, float previewScale, bool fullResolution,
                                             const SxImageAlphaByte* mask);
    virtual void scaleSubLayersToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to);
    virtual void scaleSubLayersBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to);

    // Split renders over two threads (LayerManager::renderLayerInTwoHalves): a
    // class that uses it supplies the image to render into, the rows of context
    // each half sees beyond the seam (times the preview scale), and the two
    // halves. Each half renders into a private copy of its rows, which is copied
    // back without the context rows; the view shows the same rows of the image.
    virtual void prepareDualRender(LayerRenderRequest& request) { (void)request; }
    virtual SxImageRgbaBytes* getDualRenderImage() { return nullptr; }
    virtual float getDualRenderOverlap() const { return 0.0f; }
    virtual void renderTopHalf(const LayerRenderRequest& request, SxImageRgbaBytes& copy, SxImageRgbaBytes& view);
    virtual void renderBottomHalf(const LayerRenderRequest& request, SxImageRgbaBytes& copy, SxImageRgbaBytes& view);
    // Copies the request's input into the dual-render image.
    void copyInputIntoDualImage(const LayerRenderRequest& request);

    // Framework listeners: controls forward to controlChanged; every timer fires once.
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void timerCallback(int timerId) override;

    // Writes one built-in preset file into the class's preset folder, or into a
    // sibling folder named subFolder when that is not empty. A file already
    // there under that name is kept. Names that would lead out of the preset
    // folders are refused.
    void installPresetFile(const juce::String& fileName, const void* data, size_t size, const juce::String& subFolder);
    // The class's preset folder: <local data>/<application>/EffectPresets/<preset folder name>.
    juce::File getPresetFolder() const;
    // Beside the preset folder while its built-in presets are being installed:
    // it is there before the first file and goes after the last one, so a
    // start that finds it knows the install was cut short.
    juce::File getPresetInstallMark() const;

    void prepareSecondPassImage(const LayerRenderRequest& request);
    SxImageRgbaBytes* getOutputImage() const { return outputImage.get(); }

    float opacity = 1.0f;
    bool opacitySliderShown = false;
    juce::String name;
    SxTool* activeTool = nullptr;
    std::vector<std::unique_ptr<SxTool>> tools; // deleted by deleteTools and with the layer
    std::vector<std::unique_ptr<AddonCallback>> addons;
    std::vector<std::unique_ptr<SxMainTabComponent>> tabPages;
    std::vector<SxUpdateComponent*> updateList; // not owned
    int32_t selectedTab = -1;
    SxRef<SxImageRgbaBytes> outputImage;
    SxRef<SxImageRgbaBytes> secondPassImage;
    SxRef<SxImageRgbaBytes> auxiliaryImage;
    LayerCallback* callback = nullptr;
    LayerManager* owner = nullptr;
    LayerRenderRequest renderRequest;
    bool selected = false;
    bool visible = true;
    // Marked on the message thread while a render thread may be rendering the
    // layer: a mark made during a render survives it.
    std::atomic<bool> dirty{true};
    bool reRenderOnChange = true;
    bool savable = true;
    bool expanded = true;
    std::vector<std::unique_ptr<Layer>> subLayers;
    Layer* parent = nullptr;

private:
    // The add-ons as they are now: an add-on may remove itself, or others,
    // while it is being called, so callers walk this copy and skip the ones
    // that went (isAddon).
    std::vector<AddonCallback*> currentAddons() const;
    bool isAddon(const AddonCallback* addon) const;
    template <typename Call> void forEachAddon(Call call)
    {
        for (AddonCallback* addon : currentAddons())
            if (isAddon(addon))
                call(*addon);
    }

    static void prepareImage(SxRef<SxImageRgbaBytes>& image, const LayerRenderRequest& request);
};
