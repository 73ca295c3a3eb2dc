#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SxImageRgbaBytes;

// What the layer panel and its rows need of the main component, which sits
// above the panels: the loaded photo, the undo history, the reset of the
// stack, the product's layer limit, the one-shot quiet render, the image
// view's focus and a yes/no question. The application installs its main
// component here; tests install their own. Modal state and the main window
// as a parent come through WidgetHost.
class LayerPanelHost
{
public:
    virtual ~LayerPanelHost() = default;

    // The working image; null while no photo is loaded (the panel then does nothing).
    virtual SxImageRgbaBytes* getWorkingImage() { return nullptr; }
    virtual void pushUndoState() {}
    // Rebuilds the stack from the loaded photo and clears the undo history.
    virtual void resetLayers() {}
    // Negative: no limit.
    virtual int getMaximumLayerCount() const { return -1; }
    // The render about to start shows no "Rendering..." overlay.
    virtual void suppressNextRenderOverlay() {}
    virtual void focusImageView() {}
    // Asks an OK/Cancel question without a nested loop; answered receives
    // true for OK. The default answers Cancel at once.
    virtual void confirm(const juce::String& title, const juce::String& text, std::function<void(bool)> answered)
    {
        (void)title;
        (void)text;
        if (answered)
            answered(false);
    }

    // Installs the host used from now on (not owned; it must outlive its use).
    // nullptr returns to the built-in default.
    static void install(LayerPanelHost* host);
    // The installed host, or the default; never null.
    static LayerPanelHost& current();
};
