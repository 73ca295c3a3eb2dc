#pragma once

#include <cstdint>

class Layer;
class SxPropertySet;
class SxImageRgbaBytes;
struct LayerRenderRequest;
struct LayerSettingsOptions;

namespace juce
{
class Component;
} // namespace juce

// A component attached to a layer that takes part in the layer's settings,
// controls, tools, geometry and render. It registers itself with its owner
// when constructed and unregisters when destroyed; the owner layer deletes the
// add-ons it still holds when it is destroyed.
class AddonCallback
{
public:
    explicit AddonCallback(Layer& ownerLayer);
    virtual ~AddonCallback();

    AddonCallback(const AddonCallback&) = delete;
    AddonCallback& operator=(const AddonCallback&) = delete;

    virtual void updateControls() {}
    // Offered every control change of the owner's panel; the answer says
    // whether the add-on handled it.
    virtual bool controlChanged(juce::Component* control) = 0;
    virtual void createToolButtons(juce::Component* toolStrip) { (void)toolStrip; }
    virtual void createControls(Layer& ownerLayer) = 0;
    // Called before the owner's own keys are read or written.
    virtual void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) = 0;
    virtual void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) = 0;
    virtual void prepareForImage(SxImageRgbaBytes* image, bool flag) = 0;
    virtual void releaseTools() = 0;
    virtual void rescaleGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) = 0;
    virtual void restoreGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) = 0;
    // Called by the owner's render before its output image is prepared.
    virtual void renderMask(LayerRenderRequest& request) { (void)request; }

    Layer* getOwner() const { return owner; }

protected:
    // For the add-on classes' own use.
    uint8_t flag = 0;

private:
    Layer* owner;
};
