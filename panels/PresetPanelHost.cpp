/*
 * Keeps one shared, unowned pointer to the panel host and answers lookups through it, using a
 * default host built on first use while none is installed.
 */
#include "panels/PresetPanelHost.h"

#include "platform/ApplicationIdentity.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
PresetPanelHost* installedHost = nullptr;
} // namespace

juce::String PresetPanelHost::getApplicationName() const
{
    return ApplicationIdentity::current().getApplicationName();
}

void PresetPanelHost::install(PresetPanelHost* host)
{
    installedHost = host;
}

PresetPanelHost& PresetPanelHost::current()
{
    static PresetPanelHost defaultHost;
    return installedHost != nullptr ? *installedHost : defaultHost;
}
