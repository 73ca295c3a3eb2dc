/*
 * Holds one process-wide look and hands it to the framework as the default. Components that have
 * no look of their own end up here for the alert beep and alert boxes. Install and uninstall form
 * a pair around that shared object.
 */
#include "app/SxDefaultLookAndFeel.h"

#include "platform/SystemBell.h"
#include "widgets/core/KeptUntilShutdown.h"
#include "widgets/core/WindowOwner.h"

namespace
{
KeptUntilShutdown<SxDefaultLookAndFeel> installed;
} // namespace

void SxDefaultLookAndFeel::playAlertSound()
{
    ringSystemBell();
}

void SxDefaultLookAndFeel::install()
{
    // A repeated install reuses the object already held, so the default pointer stays valid.
    juce::LookAndFeel::setDefaultLookAndFeel(installed.get() != nullptr ? installed.get() : &installed.make());
}

void SxDefaultLookAndFeel::uninstall()
{
    // The framework must let go of the pointer before reset destroys the look behind it.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    installed.reset();
}

juce::AlertWindow* SxDefaultLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                           const juce::String& button1, const juce::String& button2,
                                                           const juce::String& button3,
                                                           juce::MessageBoxIconType iconType, int numButtons,
                                                           juce::Component* associatedComponent)
{
    juce::AlertWindow* box = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3,
                                                                     iconType, numButtons, associatedComponent);
    if (box != nullptr)
        tieToOwnerWindow(*box);
    return box;
}
