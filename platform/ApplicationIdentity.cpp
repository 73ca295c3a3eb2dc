/*
 * Holds the process-wide identity in one atomic pointer: install swaps it, and current reads it
 * and falls back to a built-in identity while it is null.
 */
#include "platform/ApplicationIdentity.h"

#include <atomic>

namespace
{
class DefaultIdentity final : public ApplicationIdentity
{
public:
    juce::String getApplicationName() const override { return "Zovuviru"; }
    juce::String getDataFolderName() const override { return "PennaroZovuviru"; }
};

std::atomic<const ApplicationIdentity*> installedIdentity{nullptr};
} // namespace

void ApplicationIdentity::install(const ApplicationIdentity* identity)
{
    installedIdentity.store(identity);
}

const ApplicationIdentity& ApplicationIdentity::current()
{
    // Function-local, so it is ready even for calls made during static initialisation.
    static const DefaultIdentity fallback;
    const ApplicationIdentity* identity = installedIdentity.load();
    return identity != nullptr ? *identity : fallback;
}
