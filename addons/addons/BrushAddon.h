#pragma once

#include "addons/tools/SxBrushTool.h"
#include "effects/layers/AddonCallback.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

class SxSlider;
class SxImageRgbaBytes;

// Gives a layer a hand-painted mask: "brushOnTool" paints where the owner
// shows its overlay picture, "brushOffTool" takes it back. The owner blends
// its pictures through the mask with applyMask while it renders. The mask is
// replaced (empty, or full when the add-on starts filled) at every new image.
class BrushAddon : public SxBrushToolCallback, public AddonCallback
{
public:
    BrushAddon(Layer& ownerLayer, bool startFilled);
    ~BrushAddon() override;

    // SxBrushToolCallback: both tools paint the one mask.
    SxImageAlphaByte* getBrushMask() override { return mask.get(); }
    juce::CriticalSection* getBrushMaskLock() override { return &maskLock; }

    bool controlChanged(juce::Component* control) override;
    void createControls(Layer& ownerLayer) override;
    void loadSettings(const SxPropertySet&, const LayerSettingsOptions&) override {}
    void saveSettings(SxPropertySet&, const LayerSettingsOptions&) override {}
    void prepareForImage(SxImageRgbaBytes* image, bool freshProject) override;
    void releaseTools() override;
    void rescaleGeometry(const SxImageRgbaBytes*, const SxImageRgbaBytes*) override {}
    void restoreGeometry(const SxImageRgbaBytes*, const SxImageRgbaBytes*) override {}

    // '[' and ']' make the brush smaller or larger by a tenth of the size
    // slider's maximum; false when the size is already at that end, for other
    // keys, and before the controls exist.
    bool keyPressed(int keyCode);

    // Copies the request's input into target inside the request's region (the
    // whole target when it is empty) and composites the overlay over it
    // through the mask. A mask of another size (a full-resolution render) is
    // scaled to the target's size. May run on the render thread.
    void applyMask(const LayerRenderRequest& request, SxImageRgbaBytes& target, const SxImageRgbaBytes* overlay);

    SxBrushTool* getPaintTool() const { return paintTool; }
    SxBrushTool* getEraseTool() const { return eraseTool; }
    SxSlider* getSizeSlider(int index) const { return index == 0 ? sizeSlider1 : sizeSlider2; }

    // One brush size for every BrushAddon of the process, in image pixels.
    static float brushSize;

private:
    void applyBrushSize();

    const bool startFilled;
    SxBrushTool* paintTool = nullptr; // owned by the owner's tool list
    SxBrushTool* eraseTool = nullptr;
    SxSlider* sizeSlider1 = nullptr; // owned by the tools' option components
    SxSlider* sizeSlider2 = nullptr;
    // Painted by the tools on the message thread while a render may read it:
    // changed and copied only under the lock.
    SxRef<SxImageAlphaByte> mask;
    juce::CriticalSection maskLock;
};
