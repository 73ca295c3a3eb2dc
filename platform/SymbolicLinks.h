#pragma once

#include <juce_core/juce_core.h>

// Where a path leads through its symbolic links, worked out as the system
// follows them: a file written through that path lands there. Dotfile
// managers keep settings behind relative links inside linked folders, so a
// link's ".." is taken from the real folder that holds the link, never from
// the name the link was reached by.
namespace SymbolicLinks
{
// The system's own limit on the links met in one path.
constexpr int maxLinks = 40;

// The absolute path with every link in it followed: each link's text is read
// from the real folder holding the link, and ".." leaves that folder. The
// part from the first name that does not exist on is kept as written (a file
// or folder still to be made, such as the target of a dangling link). An
// empty File, with a sentence for the user in failure, when the path cannot
// be followed: a loop or a chain of more than maxLinks links, a link that
// cannot be read, a name inside something that is not a folder.
juce::File resolve(const juce::File& path, juce::String* failure = nullptr);
} // namespace SymbolicLinks
