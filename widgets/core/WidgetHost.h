#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

// What widgets need of the application's main component: its modal services,
// its control-changed handler, whether it has begun quitting, and the
// component itself as the parent of overlays. Widgets sit below the
// application, so the application installs its main component here at
// start-up and tests install their own.
class WidgetHost
{
public:
    virtual ~WidgetHost() = default;

    // The main component, parent of dialogs, messages and overlays; null when
    // there is none.
    virtual juce::Component* getMainComponent() { return nullptr; }

    // Puts the component into the modal state; beep tells whether presses
    // outside it sound the alert.
    virtual void enterModalComponent(juce::Component* component, bool beep);

    // Takes the component out of the modal state.
    virtual void exitModalComponent(juce::Component* component);

    // The main component's own control-changed handler (top-bar buttons that
    // report presses, the preferences' "Done").
    virtual void controlChanged(juce::Component* /*source*/) {}

    // The application's settings file, where widgets keep the choices the
    // user makes in them; null when there is none.
    virtual juce::PropertiesFile* getSettings() { return nullptr; }

    // Set once the main component has begun quitting; pop-overs then stay open.
    virtual bool isQuitRequested() const { return false; }

    // What the preferences panel changes in the main component: the built-in
    // presets, the tooltips, where paintings are saved.
    virtual void restoreDefaultPresets() {}
    virtual void showToolTipsIfEnabled() {}
    virtual void hideToolTips() {}
    virtual void setUsesImageLocation(bool /*useImageLocation*/) {}

    // Gives the keyboard focus back to the picture once a dialog has gone.
    virtual void focusImageView() {}

    // Installs the host used from now on (not owned; it must outlive its use).
    // nullptr returns to the built-in default, which only enters and leaves
    // the framework's modal state.
    static void install(WidgetHost* host);

    // The installed host, or the default; never null.
    static WidgetHost& current();
};
