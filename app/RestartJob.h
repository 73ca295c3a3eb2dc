#pragma once

#include <juce_core/juce_core.h>

// The command-line job "-r source,destination": paint the photo with a random
// style and save it without a window or a question. Everything that can make
// the job fail is checked before anything is rendered, so a failed job writes
// nothing.

// Why the job cannot write its destination: empty, not a supported image ending
// (png, jpg, jpeg, tif, tiff), in a folder that does not exist or cannot be
// written. Empty when it can.
juce::String checkRestartDestination(const juce::String& destination);

// Why the source cannot be painted: missing, a folder or unreadable. The decode
// itself is checked by loading.
juce::String checkRestartSource(const juce::String& source);

// The names the job tries in turn: the destination, then "name (1).ext",
// "name (2).ext", ... in the same folder.
juce::File numberedDestination(const juce::File& destination, int number);

// Claims the first free name by creating it exclusively (an empty file no other
// process can claim as well), so an existing file is never overwritten. An
// empty file result, with the reason, when no name could be created.
juce::File claimRestartDestination(const juce::File& destination, juce::String& failureReason);
