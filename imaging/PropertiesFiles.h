#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

// Opens the framework's properties files (settings, the crash-report choice,
// the colour history) without letting its XML parser meet text it could hang
// on, and saves them without its writer, which parses every value as XML.
namespace PropertiesFiles
{
// What is read of a properties file at most: a file past a bound is damaged.
// The framework finds each key it reads among all the keys before it, so its
// reading time grows with the number of pairs times the length of their keys
// (100,000 pairs took over a minute); within these bounds it takes a few
// milliseconds, and they lie far above what the program writes (the settings
// hold a few dozen keys in a few kilobytes, the colour history 108 short ones).
constexpr int maxEntries = 2000;
constexpr juce::int64 maxKeyBytes = 16 * 1024; // all keys together
constexpr juce::int64 maxBytes = 512 * 1024;   // the file, and a compressed one inflated

struct Damage
{
    bool found = false; // the file could not be read
    juce::File keptAs;  // where it was kept aside; no file when it could not be moved
    juce::String why;   // where the system would not open it, its reason; the file is then left as it is
};

// Tells the program's own keys from those others put in the file.
using OwnKeys = std::function<bool(const juce::String& key)>;

// The properties file, read when it is a regular file (through symbolic links)
// within the bounds of what is read (pairs and bytes), its XML text passes the
// bounded reader or its binary form decodes whole, and its keys and values are
// well-formed UTF-8; an empty file, or one holding only blanks and line ends,
// is an empty set. It is read once, here, through one descriptor, and never
// again by the framework: a pipe or a device is never read (nor waited on). So
// the set's getFile names no file: its framework base is given none. A file
// that fails is renamed to its name followed by ".damaged" (".damaged-2", ...
// when that name is taken: an earlier copy is never replaced): for a link to a
// regular file its target, beside itself, so that the link stays; any other
// thing at the path (a pipe, a link to a device) is moved itself, and what it
// points to stays untouched. An empty set is opened in its place; when it
// cannot be moved the empty set is kept in memory only, so the damaged file is
// never read nor overwritten. Before reading, the half-written files that
// killed writes of this file left are removed, never those of a write under way
// in another process.
//
// Where the system cannot reach the file, nothing there is read, moved or
// written, and the set is kept in memory only. A path that its open cannot
// follow (a loop, a name inside a file, such as a link whose text ends in "/"
// after a file) or a file it refuses to open for permission (mode 000,
// another user's file, a link into another user's private folder) is damage
// that stays where it is (no keptAs), with the system's reason (why). A file
// that is missing where the system could not make it either (see
// SymbolicLinks::resolve: a missing folder before "..", a dangling link into a
// missing folder, a folder of the program's that cannot be made) is an empty
// set whose first write fails with a sentence saying why (to onWriteFailure's
// handler).
//
// The set writes its file itself, in the framework's forms, every value as the
// text it is (the framework's writer parses each value as XML, looping for ever
// on some text, and stores one that parses as an element, which it reads back
// as other text). What was set is read back the same, whatever text it holds; a
// pair that is not well-formed UTF-8 (the bytes of a file name as the system
// gave them) is not written, as no reader would take it back. A write makes the
// file's folder when it is missing, as mkdir makes it, and goes through
// symbolic links to where the system's open takes them (see
// SymbolicLinks::resolve); a path the system cannot follow (a loop, a missing
// folder behind a link) is a failed write. The hidden file written first is
// named to fit beside a file whose name is at the file system's limit. It
// writes once for all the changes made in one pass of the message loop, at the
// end of that pass, and at the latest when it is destroyed (the program's
// quit); saveNow writes at once. The framework's save and saveIfNeeded write
// nothing for it.
//
// What the set saves stays within the bounds of what is read: when the changes
// take it past one, pairs go until it is within them. Those of others go
// first, then the program's own keys (ownKeys, and every key set since the
// file was opened) carried over unchanged from the file, and those set since
// only when they alone are past a bound.
std::unique_ptr<juce::PropertiesFile> open(const juce::File& file, const juce::PropertiesFile::Options& options,
                                           Damage* damage = nullptr, OwnKeys ownKeys = {});

// Writes the changes of a set opened here now; true when there were none or
// they were written. Any other set saves as the framework does.
bool saveNow(juce::PropertiesFile& properties);

// Receives, once until a write succeeds again, a sentence for the user on why
// the changes of a set opened here could not be written (a read-only file or
// folder, a full disk). It is called on the thread that writes.
using WriteFailure = std::function<void(const juce::String& reason)>;
void onWriteFailure(juce::PropertiesFile& properties, WriteFailure handler);

// From now on the set writes only its values of the keys named, each where it
// differs from the file as the file stands at that write, and leaves every
// other pair of the file as it finds it; nothing when no such value differs.
// When the file with those values would pass a bound of what is read, nothing
// is written and the write fails (said to onWriteFailure's handler): the
// others' pairs are not this set's to drop. For a process that shares the
// file with another one that owns the rest (a -r job beside the window).
void writeOnly(juce::PropertiesFile& properties, OwnKeys writable);
} // namespace PropertiesFiles
