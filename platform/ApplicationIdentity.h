#pragma once

#include <juce_core/juce_core.h>

// The names by which the program finds its own folders and files. Lower layers
// (image spill files, content packs) need them but must not reach up into the
// application frame, so the frame installs its identity here at start-up and
// tests install their own.
class ApplicationIdentity
{
public:
    virtual ~ApplicationIdentity() = default;

    virtual juce::String getApplicationName() const = 0;

    // The name of the data folder and of the content pack ("<name>.bin");
    // by default the application name.
    virtual juce::String getDataFolderName() const { return getApplicationName(); }

    // Installs the identity the process uses from now on (not owned; it must
    // outlive its use). Passing nullptr returns to the built-in default.
    static void install(const ApplicationIdentity* identity);

    // The installed identity, or the built-in default ("Zovuviru" /
    // "PennaroZovuviru") when none was installed, so callers never see null.
    static const ApplicationIdentity& current();
};
