#pragma once

#include <cstdint>

class Layer;
class SxPropertySet;
class SxImageRgbaBytes;
class SxRoundRectangleButton;
struct LayerRenderRequest;
struct LayerSettingsOptions;

namespace juce
{
class Component;
class String;
} // namespace juce

// A component attached to a layer that takes part in the layer's settings,
// controls, tools, geometry and render. It is made for one owner layer and
// handed to it: owner.addAddon(std::make_unique<SomeAddon>(owner)). The layer
// owns it from then on and deletes it with itself, unless removeAddon hands it
// back first. The operations are listed in the order the owner's life reaches
// them; each add-on picks its own controls out of controlChanged by name or by
// pointer.
class AddonCallback
{
public:
    explicit AddonCallback(Layer& ownerLayer);
    virtual ~AddonCallback() = default;

    AddonCallback(const AddonCallback&) = delete;
    AddonCallback& operator=(const AddonCallback&) = delete;

    // After the owner has refreshed its own pages.
    virtual void updateControls() {}
    // Offered every control change of the owner's panel (its button clicks and
    // slider moves included); the answer says whether the add-on handled it,
    // and the owner does not look at it.
    virtual bool controlChanged(juce::Component* control) = 0;
    // The layer never calls it; an add-on that makes its tools in two steps
    // calls it itself.
    virtual void createToolButtons(Layer& ownerLayer) { (void)ownerLayer; }
    // When the owner builds its tool options.
    virtual void createControls(Layer& ownerLayer) = 0;
    // Called before the owner's own keys are read or written.
    virtual void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) = 0;
    virtual void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) = 0;
    // A new source image arrived.
    virtual void prepareForImage(SxImageRgbaBytes* image, bool freshProject) = 0;
    // First of all when the owner's panel goes: the tools are about to be deleted.
    virtual void releaseTools() = 0;
    // Around a full-resolution render: geometry goes from the from-image's size
    // to the to-image's size, and back.
    virtual void rescaleGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) = 0;
    virtual void restoreGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) = 0;
    // Called by the owner's render before its output image is prepared; it may
    // run on the render thread.
    virtual void renderMask(LayerRenderRequest& request) { (void)request; }

    Layer* getOwner() const { return owner; }

    // While set, the stroke add-ons build no controls.
    bool controlsSuppressed = false;

private:
    Layer* owner;
};

// A text button in the add-ons' shared look (the fill, clear and invert
// buttons): a rounded rectangle of radius 3 with a grey outline and a cyan
// fill that darkens while pressed. The caller owns it.
SxRoundRectangleButton* createAddonButton(const juce::String& name, const juce::String& text,
                                          const juce::String& tooltip);
