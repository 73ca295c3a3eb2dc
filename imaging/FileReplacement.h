#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

// Writing a file so that a failed write never costs the old one: the bytes go
// to a new file beside the destination, every write, the flush to disk and
// the close are checked, and only then is the new file renamed over the
// destination. On failure, or when SIGTERM, SIGINT, SIGHUP or SIGQUIT ends
// the process half-way, the partial file is removed and the destination is
// as it was.

// Why a destination cannot be written, checked before any work is done: it
// is a folder, its folder is missing or not writable, or it exists and is
// read-only. Empty when it can be written.
juce::String checkFileDestination(const juce::File& destination);

// Tries the destination's folder the way a write will use it, before the
// work that makes the bytes: creates a hidden file beside it as the write
// creates the one the bytes go to first, under a name as long as that one's
// (ending in ".test" instead of ".part"), and removes it. 0 when that
// worked, otherwise the error: ENAMETOOLONG for a name the file system
// cannot hold, EACCES, EPERM, EROFS, ENOSPC... for a folder that takes no
// new file (which a permission check misses for root, or on a file system
// that refuses files whatever the modes say).
int tryWritingBeside(const juce::File& destination);

// How many bytes longer the hidden file's name ("." name "." 16 hex digits
// ".part") is than the destination's.
constexpr int kHiddenFileNameExtraBytes = 23;

// The hidden file's name: always in full ("." name "." 16 hex digits
// ".part"), or fitted where the file system holds no name that long: then
// "." the longest start of the name that fits "~" 8 hex digits of the whole
// name "." 16 hex digits ".part", at most as long as the folder's longest
// name. A file whose name is at that limit (255 bytes) is then still
// written; the hash keeps the hidden files of two long names that start
// alike apart, so that each file's leftovers can be told from the other's.
enum class HiddenName
{
    full,
    fitted,
};

// Whether `entry` names a hidden file that a write of `fileName` makes, in
// either form: what a killed write leaves behind.
bool isHiddenFileOf(const std::string& entry, const std::string& fileName);

// Writes through writeBody, which gets the stream of the new file and returns
// false on failure (filling reason when it can say more). The new file gets
// the mode of the file it replaces. On failure gives false and a sentence
// for the user in failureReason.
bool replaceFileContents(const juce::File& destination,
                         const std::function<bool(juce::OutputStream& out, juce::String& reason)>& writeBody,
                         juce::String* failureReason = nullptr, HiddenName hiddenName = HiddenName::full);

// Writes a file under a name that nothing had: the bytes go to a hidden file
// beside candidate(0), and only the finished file is linked in, under the
// first of candidate(0), candidate(1), ... that does not exist; an existing
// file is never replaced and no empty file ever stands under one of the
// names. Gives the name used, or an empty File with the reason. A failure
// is said of the name the file was being written for (the first free one),
// which writtenFor receives, as it receives the name used on success.
juce::File writeNewFile(const std::function<juce::File(int number)>& candidate,
                        const std::function<bool(juce::OutputStream& out, juce::String& reason)>& writeBody,
                        juce::String* failureReason = nullptr, juce::File* writtenFor = nullptr);

// Moves a file to the first of candidate(0), candidate(1), ... that does not
// exist, never replacing a file that does. Gives the name used, or an empty
// File when the file cannot be moved.
juce::File moveToNewName(const juce::File& file, const std::function<juce::File(int number)>& candidate);
