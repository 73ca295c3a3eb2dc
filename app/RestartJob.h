#pragma once

#include "app/PhotoDecoding.h"

#include <juce_core/juce_core.h>

// The command-line job "-r source,destination": paint the photo with a random
// style and save it without a window or a question. Everything that can make
// the job fail is checked before anything is rendered, so a failed job writes
// nothing.

// Why the job cannot write its destination: empty, not a supported image ending
// (png, jpg, jpeg, tif, tiff), a path longer than the system takes (checked
// before the folder, which such a path could only be said to lack), in a
// folder that does not exist or takes no new file, or a name too long for
// the file system. The folder is tried as the save will use it (a hidden
// file made and removed). Empty when it can.
juce::String checkRestartDestination(const juce::String& destination);

// Why the source cannot be painted: a path longer than the system takes (said
// first: the system would answer every other question about it as if the
// file did not exist), missing, a folder or unreadable. The decode itself is
// checked by loading.
juce::String checkRestartSource(const juce::String& source);

// Checks the job's photo and destination and reads the photo, as the start
// does before the GPU and the window: empty with the photo filled, or the
// line that says why the job cannot run (without the program's name).
juce::String readRestartJobPhoto(const juce::String& source, const juce::String& destination, DecodedPhoto& photo);

// The names the job tries in turn: the destination, then "name (1).ext",
// "name (2).ext", ... in the same folder.
juce::File numberedDestination(const juce::File& destination, int number);

// Holds the lines the program logs while a job runs (a missing brush image, a
// damaged Exif block): a failed job says one line and nothing else, a
// finished one prints what was held. One per process; it stays alive so that
// a thread logging late never finds it gone.
class RestartJobLog : public juce::Logger
{
public:
    static RestartJobLog& instance();
    // Becomes the framework's logger and silences the Exif reader's warnings.
    void start();
    // With printHeld (a finished job) the held lines go to standard error and
    // the framework's logger is given back; without (a failed job) nothing is
    // printed, now or later in the process (the Exif reader stays silent too).
    void finish(bool printHeld);
    juce::StringArray heldLines() const;

    void logMessage(const juce::String& message) override;

private:
    RestartJobLog() = default;
    mutable juce::CriticalSection lock;
    juce::StringArray held;
    bool active = false;
    bool quiet = false; // a failed job: lines are dropped
};
