/*
 * Hands widgets the installed host, or a default whose modal calls go straight to JUCE.
 */
#include "widgets/core/WidgetHost.h"

namespace
{
WidgetHost* installedHost = nullptr; // message thread only
}

void WidgetHost::enterModalComponent(juce::Component* component, bool /*beep*/)
{
    // Takes no keyboard focus, and JUCE won't delete the component on dismissal.
    if (component != nullptr)
        component->enterModalState(false, nullptr, false);
}

void WidgetHost::exitModalComponent(juce::Component* component)
{
    if (component != nullptr)
        component->exitModalState(1);
}

void WidgetHost::install(WidgetHost* host)
{
    installedHost = host;
}

WidgetHost& WidgetHost::current()
{
    // Built on first use, so current() works before any install().
    static WidgetHost fallback;
    return installedHost != nullptr ? *installedHost : fallback;
}
