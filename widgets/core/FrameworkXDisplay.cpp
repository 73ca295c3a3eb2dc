#include "widgets/core/FrameworkXDisplay.h"

namespace
{
::Display* frameworkDisplay()
{
    juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

// The lock (a member) is taken after the display is found: it locks the same one.
FrameworkXDisplay::FrameworkXDisplay() : display(frameworkDisplay())
{
}
