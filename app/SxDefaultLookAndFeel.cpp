#include "app/SxDefaultLookAndFeel.h"

#include "platform/SystemBell.h"
#include "widgets/core/KeptUntilShutdown.h"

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
    juce::LookAndFeel::setDefaultLookAndFeel(installed.get() != nullptr ? installed.get() : &installed.make());
}

void SxDefaultLookAndFeel::uninstall()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    installed.reset();
}
