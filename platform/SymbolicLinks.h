#pragma once

#include <juce_core/juce_core.h>

// Where a path leads through its symbolic links, worked out by the rules the
// system's own open follows: a file written through that path lands there.
// Dotfile managers keep settings behind relative links inside linked folders,
// so a link's ".." is taken from the real folder that holds the link, never
// from the name the link was reached by.
namespace SymbolicLinks
{
// The system's own limit on the links met in one path.
constexpr int maxLinks = 40;

// The absolute path with every link in it followed, as open(2) with O_CREAT
// follows it: each link's text is read from the real folder holding the link,
// and ".." leaves that folder. Every name before the last must exist and be a
// folder (or a link to one) when it is reached, so a ".." never steps back
// over a name that does not exist. Only the last name may be missing: the
// file a write makes there (for a dangling link, the end of its text). A name
// followed by "/", in the path or at the end of a link's text, must be a
// folder: an existing file there, or a missing name, is a failure, as the
// system cannot open it as a file. An empty File, with a sentence for the user
// in failure, when the path cannot be followed: a loop or a chain of more
// than maxLinks links, a link that cannot be read, a missing folder, a name
// inside something that is not a folder.
juce::File resolve(const juce::File& path, juce::String* failure = nullptr);
} // namespace SymbolicLinks
