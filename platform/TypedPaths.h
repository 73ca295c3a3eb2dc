#pragma once

#include <juce_core/juce_core.h>

// Paths as the user typed them (on the command line, in an environment
// variable), reached where the system reaches them. The framework's file
// class reads a path by its text: it drops "x/.." and a trailing "/", where
// the system steps back from the folder a link led to and wants a folder
// before a "/". What the text alone cannot tell is asked of the system; the
// rest keeps its names, so a linked folder is still shown by its link's name.
namespace TypedPaths
{
// Where the system cannot follow a path: the leading part of it that the
// system refuses (a missing folder, a file with a name or "/" after it, a
// loop) and the system's error.
struct Refusal
{
    juce::String path;
    int error = 0;
};

// The text joined to the working folder as the system joins a relative path,
// nothing dropped. A leading "~" stays the home folder, as the framework has
// always read it (a shell leaves "~" after a comma unexpanded).
juce::String joined(const juce::String& typed);

// The file the system opens through the typed path. Up to its last "..",
// the path is resolved by the system (realpath), so that ".." leaves the
// folder a link led to; the names after it are kept as typed. A path ending
// in "/" or "/." must be a folder to the system. An empty File, with the
// refusal filled, where the system cannot follow it.
juce::File reach(const juce::String& typed, Refusal* refusal = nullptr);

// The first leading part of an absolute path that the system refuses, each
// one asked as a folder (followed by "/") and the whole path as it is; an
// error of 0 when it refuses none.
Refusal firstRefusal(const juce::String& absolutePath);
} // namespace TypedPaths
