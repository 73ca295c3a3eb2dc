#pragma once

#include "effects/layers/Layer.h"
#include "effects/layers/SxBrushToolCallback.h"
#include "effects/layers/SxEllipseToolCallback.h"
#include "effects/layers/TensorBridge.h"
#include "effects/painting/ZovuviruSettings.h"
#include "imaging/DetailEllipse.h"

#include <vector>

class SxEllipseTool;
class SxLabelImageListSlider;
class Sprite;
class SpriteSheet;

// The tensor field of the current photo, computed by the first effect render
// after a new photo and read by later renders of both painting effects for
// their stroke directions. Renders use it under the render lock; the message
// thread frees it between renders.
extern TensorField zovuviruTensorCache;

// The portrait painting effect ("Riro Verir"): a layer that paints
// the image below it in brush strokes. This class holds its settings with
// their defaults, randomiser and saved keys, and the detail ellipses where the
// painting keeps finer strokes. Ellipses are saved in a 1000 x 1000 frame so
// that they fit any photo size.
class ZovuviruEffect : public Layer, public SxBrushToolCallback, public SxEllipseToolCallback
{
public:
    ZovuviruEffect();
    ~ZovuviruEffect() override;

    // The most detail ellipses a preset may bring or the tool bar may add.
    static constexpr int maximumEllipses = 4;

    juce::String getClassName() const override { return "ZovuviruEffect"; }
    std::unique_ptr<Layer> createInstance() const override;
    void setDefaults() override;
    void resetDetailArea() override;
    void randomize() override;
    juce::String getDisplayName() const override { return "Riro Verir"; }
    // The page is taller than the panel at the window's smallest sizes: it
    // scrolls, so that its last controls can be reached.
    bool wantsScrollingPanel() const override { return true; }
    juce::String getPresetFolderName() const override { return "Portrait"; }
    int getTabCount() const override { return 0; }
    // Writes the twenty built-in presets (thumbnail and settings file each)
    // into the "Portrait" folder, keeping files the user already has there.
    void installBuiltInPresets() override;
    bool builtInPresetsDue() const override;

    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override;
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override;

    void sourceImageChanged(SxImageRgbaBytes* image, bool freshProject) override;
    void releaseBuffers() override;
    void scaleToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) override;
    void scaleBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) override;

    virtual void deselectAllEllipses();
    // Called first by the render; nothing to prepare here.
    virtual void prepareRender() {}
    virtual bool reservedEffectHook() { return false; }
    // The landscape effect moves the working image towards its palette.
    virtual void applyPalette(SxImageRgbaBytes& workingImage, LayerRenderRequest& request);
    // Whether the palette, finish or edge step reads the stroke directions
    // (the tensor cache): the render then has them ready before those steps.
    virtual bool stepsReadStrokeDirections() const { return false; }

    // The painting: working copy, stroke lists, strokes, bristle relief and
    // canvas lighting (ZovuviruEffectRender.cpp). What the render could not
    // find (brushes, canvas, finish) is logged and left in renderProblems.
    void render(LayerRenderRequest& request) override;
    juce::StringArray getRenderProblems() const override { return renderProblems; }
    virtual void applyPaintedEdge(SxImageRgbaBytes& image, LayerRenderRequest& request);
    virtual void applyArtisticFinish(SxImageRgbaBytes& image, LayerRenderRequest& request);
    virtual void renderBristleDepth(SxImageRgbaBytes& output, LayerRenderRequest& request);
    // Draws the part [start, end) of the list, scaled to the progressive
    // image, into that image and posts it to the image view. The list is
    // emptied; its strokes stay the caller's (scaled back only for a
    // full-resolution request). Nothing happens without a progressive image.
    virtual void drawStrokeRange(LayerRenderRequest& request, std::vector<Sprite>& strokes, SpriteSheet& sheet,
                                 const SxImageAlphaByte* canvas, float startFraction, float endFraction,
                                 float canvasScale);

    // The "Adjust" page: brush, canvas, colour, bristle, edge and finish
    // controls bound to the settings (ZovuviruEffectPanel.cpp).
    void buildControlPanel() override;
    // The detail tool bar above the picture; the application frame shows and
    // deletes it.
    juce::Component* createToolOptions() override;
    // Every control of the page and the tool bar reports here: the ellipse
    // buttons edit the detail ellipses, every other control re-renders.
    void controlChanged(juce::Component* control) override;
    // The finish list: the chosen thumbnail's finish becomes the setting.
    void imageListItemChosen(GenericImageList* list, int itemIndex) override;
    void updateControls() override;
    void deleteEffectUI() override;

    // The detail tool's side: it changed the list (controls follow and an
    // undo state is pushed, but no render is asked for), and the list it
    // edits in place under detailEllipsesLock.
    void ellipsesChanged() override;
    std::vector<DetailEllipse>* getEllipses() override { return &detailEllipses; }

    // The ellipse that a reset and the tool bar's add button create: centred,
    // a fifth of the working image in each direction, slightly turned at
    // random, hardness 0.4, selected.
    DetailEllipse makeDefaultEllipse() const;

    // The size of the image the ellipses' coordinates refer to: the frame's
    // working image, or 1000 x 1000 while there is none.
    void getWorkingSize(int32_t& width, int32_t& height) const;

    ZovuviruSettings settings;

    SxRef<SxImageAlphaByte> canvasImage; // canvas texture of the last render
    float canvasTextureScale = 0.0f;
    SxRef<SxImageAlphaByte> bristleDepthMap; // cached stroke relief of the preview
    SxRef<SxImageRgbaBytes> progressiveImage;
    // What the last render missed; empty after a complete painting.
    juce::StringArray renderProblems;

    // Controls the effect reaches again after building them: the page's
    // finish control and the tool bar's buttons and slider. The page and the
    // bar own them; each pointer clears itself when its control goes.
    juce::Component::SafePointer<SxLabelImageListSlider> finishControl;
    juce::Component::SafePointer<juce::Component> detailAddButton;
    juce::Component::SafePointer<juce::Component> detailRemoveButton;
    juce::Component::SafePointer<juce::Component> detailSizeSlider;
    // The tool bar's detail tool; the bar owns it.
    juce::Component::SafePointer<SxEllipseTool> ellipseTool;

protected:
    // The page a subclass appends its own controls to (null without a page).
    SxMainTabComponent* getAdjustPage() const;
    // What every control but the ellipse buttons does: controls re-read their
    // values, an undo step, a render of the whole image.
    void settingChanged();

private:
    // The tool bar's add and remove buttons.
    void addDetailEllipse();
    void removeDetailEllipse();
    // Controls, outlines, the edit's one undo step and the view follow an edit.
    void detailEllipsesEdited();
    // Add while below the maximum; remove and the detail size while any
    // ellipse exists.
    void enableDetailControls();
    // Shows the outlines, making the ellipse tool the active tool if it is not.
    void showEllipseTool();

    // Set while the tool bar edits the list through the tool: the edit's one
    // undo step is the tool bar's, not the tool's report's.
    bool editingFromToolBar = false;
};
