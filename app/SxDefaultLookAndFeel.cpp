#include "app/SxDefaultLookAndFeel.h"

#include "platform/SystemBell.h"

namespace
{
SxDefaultLookAndFeel& instance()
{
    static SxDefaultLookAndFeel look;
    return look;
}
} // namespace

void SxDefaultLookAndFeel::playAlertSound()
{
    ringSystemBell();
}

void SxDefaultLookAndFeel::install()
{
    juce::LookAndFeel::setDefaultLookAndFeel(&instance());
}

void SxDefaultLookAndFeel::uninstall()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
