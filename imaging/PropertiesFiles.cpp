#include "imaging/PropertiesFiles.h"

#include "imaging/BoundedXml.h"
#include "imaging/FileReplacement.h"
#include "imaging/PairStreamCheck.h"
#include "imaging/Utf8Text.h"
#include "platform/SymbolicLinks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace
{
const int plainMagic = int(juce::ByteOrder::makeInt('P', 'R', 'O', 'P'));
const int compressedMagic = int(juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));

// The pairs as the framework writes them: the count, exactly that many pairs
// of a key (never empty) and a value, and nothing after them. Anything else
// did not come from it whole (a count larger than the pairs, or negative,
// which the framework would count down unchecked and overflow on INT_MIN;
// bytes that follow the last pair).
constexpr PairStreamRules settingsPairRules{PropertiesFiles::maxEntries, PropertiesFiles::maxKeyBytes, true};

bool isPairStream(const void* data, size_t size)
{
    juce::MemoryInputStream in(data, size, false);
    return checkPairStream(in, settingsPairRules) == PairStreamCheck::wellFormed;
}

// The whole zlib stream of a compressed file, inflated: false when it does
// not decode to its end, when bytes follow it, or when it inflates past the
// bound. (The framework's reader stops silently where the data break off and
// keeps what it read until then.)
bool inflateWhole(const char* data, size_t size, juce::MemoryBlock& inflated)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(size);
    constexpr size_t chunk = 64 * 1024;
    int result = Z_OK;
    while (result == Z_OK && juce::int64(stream.total_out) <= PropertiesFiles::maxBytes)
    {
        inflated.ensureSize(stream.total_out + chunk);
        stream.next_out = static_cast<Bytef*>(inflated.getData()) + stream.total_out;
        stream.avail_out = uInt(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t inflatedSize = stream.total_out;
    const bool whole =
        result == Z_STREAM_END && stream.avail_in == 0 && juce::int64(inflatedSize) <= PropertiesFiles::maxBytes;
    inflateEnd(&stream);
    inflated.setSize(inflatedSize);
    return whole;
}

const char* rawPath(const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

enum class FileState
{
    missing,     // nothing there: a new set
    read,        // a regular file within the bound of bytes, read whole
    damaged,     // past the bound, or it could not be read
    notRegular,  // a pipe, a device, a folder... never read
    unreachable, // the system cannot open it (a loop, a name inside a file, no permission), never moved
};

// The file's bytes, through one descriptor: opened without waiting (a named
// pipe would hold the open until a writer came), and read only when that
// descriptor is a regular file, up to one byte past the bound. A link to a
// device (/dev/zero) or a pipe is never read at all. A file the system
// refuses to open for the path or for permission (the painter's own file of
// mode 000, another user's file, a link into another user's private folder)
// is unreachable, with the system's error in openError: it is not damaged,
// and nothing of it is the program's to move or replace.
FileState readBytes(const juce::File& file, juce::MemoryBlock& bytes, int* openError = nullptr)
{
    bytes.reset();
    const int fd = ::open(rawPath(file), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        const int error = errno;
        if (openError != nullptr)
            *openError = error;
        if (error == ENOENT)
            return FileState::missing;
        return error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG || error == EACCES || error == EPERM
                   ? FileState::unreachable
                   : FileState::damaged;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return FileState::notRegular;
    }
    juce::MemoryOutputStream out(bytes, false);
    char buffer[16384];
    bool failed = false;
    while (juce::int64(out.getDataSize()) <= PropertiesFiles::maxBytes)
    {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        if (got <= 0)
            break;
        out.write(buffer, size_t(got));
    }
    ::close(fd);
    out.flush();
    if (failed || juce::int64(out.getDataSize()) > PropertiesFiles::maxBytes)
        return FileState::damaged;
    bytes.setSize(out.getDataSize());
    return FileState::read;
}

// The pairs of the framework's binary forms, whole: the magic, then the
// pairs, for a compressed file as a zlib stream.
bool readBinaryPairs(const char* data, size_t size, juce::StringPairArray& pairs)
{
    juce::MemoryBlock inflated;
    if (int(juce::ByteOrder::littleEndianInt(data)) == compressedMagic)
    {
        if (!inflateWhole(data + 4, size - 4, inflated))
            return false;
        data = static_cast<const char*>(inflated.getData());
        size = inflated.getSize();
    }
    else
    {
        data += 4;
        size -= 4;
    }
    if (!isPairStream(data, size))
        return false;
    juce::MemoryInputStream in(data, size, false);
    for (int count = in.readInt(); count > 0; --count)
    {
        const juce::String key = in.readString();
        pairs.set(key, in.readString());
    }
    return true;
}

// The text of the file as the framework's XML parser takes it: UTF-16 by its
// byte-order mark, anything else as UTF-8 after an optional byte-order mark,
// up to the first 0 byte; nothing of a file of two bytes or fewer. False for
// UTF-8 that is not well-formed, which every reader of it steps over the end
// of.
bool frameworkText(const juce::MemoryBlock& bytes, juce::String& text)
{
    text.clear();
    if (bytes.getSize() <= 2)
        return true;
    juce::MemoryBlock terminated(bytes);
    terminated.append("", 1);
    const auto* data = static_cast<const char*>(terminated.getData());
    if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(data) ||
        juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(data))
    {
        text = juce::String::createStringFromData(bytes.getData(), int(bytes.getSize()));
        return true;
    }
    if (juce::CharPointer_UTF8::isByteOrderMark(data))
        data += 3;
    if (!Utf8Text::isWellFormed(data))
        return false;
    text = juce::String(juce::CharPointer_UTF8(data));
    return true;
}

// The framework reads a pair from each "VALUE" child of the root, keyed by
// its name.
bool pairsWithinBounds(const juce::XmlElement& document)
{
    int entries = 0;
    juce::int64 keyBytes = 0;
    for (const juce::XmlElement* child : document.getChildWithTagNameIterator("VALUE"))
    {
        ++entries;
        keyBytes += juce::int64(child->getStringAttribute("name").getNumBytesAsUTF8());
    }
    return entries <= PropertiesFiles::maxEntries && keyBytes <= PropertiesFiles::maxKeyBytes;
}

// True when an element somewhere below follows a text in the same parent. The
// framework turns a stored value's elements back into text on one line as it
// loads the file, and its writer then writes such an element with a line end
// that a one-line text does not have: a null text, which it reads.
bool hasElementAfterText(const juce::XmlElement& element)
{
    bool afterText = false;
    for (const juce::XmlElement* child = element.getFirstChildElement(); child != nullptr;
         child = child->getNextElement())
    {
        if (child->isTextElement())
            afterText = true;
        else if (afterText || hasElementAfterText(*child))
            return true;
    }
    return false;
}

// Every key and value as text the framework's strings can walk: a binary file
// gives them the bytes it holds.
bool textIsWellFormed(const juce::StringPairArray& pairs)
{
    for (int i = 0; i < pairs.size(); ++i)
        if (!Utf8Text::isWellFormed(pairs.getAllKeys()[i].toRawUTF8()) ||
            !Utf8Text::isWellFormed(pairs.getAllValues()[i].toRawUTF8()))
            return false;
    return true;
}

// The pairs of the file's bytes, read as the framework reads them (its binary
// forms first, then XML whose root is "PROPERTIES", a pair from each "VALUE"
// child: its "val", or its first element as one line of text) and checked as
// `open` says; false when the file is damaged.
bool readPairs(const juce::MemoryBlock& bytes, juce::StringPairArray& pairs)
{
    // Nothing written yet (a file made empty by hand, or by a tool or an
    // editor that creates it before anything is set, with a line end or a
    // blank in it): no pairs, not damage.
    const auto* data = static_cast<const char*>(bytes.getData());
    if (std::all_of(data, data + bytes.getSize(),
                    [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        return true;
    if (bytes.getSize() >= 4)
        if (const int magic = int(juce::ByteOrder::littleEndianInt(data));
            magic == plainMagic || magic == compressedMagic)
            return readBinaryPairs(data, bytes.getSize(), pairs) && textIsWellFormed(pairs);
    juce::String text;
    if (!frameworkText(bytes, text))
        return false;
    const std::unique_ptr<juce::XmlElement> document = BoundedXml::parse(text);
    if (document == nullptr || !document->hasTagName("PROPERTIES") || !pairsWithinBounds(*document) ||
        hasElementAfterText(*document))
        return false;
    for (const juce::XmlElement* child : document->getChildWithTagNameIterator("VALUE"))
    {
        const juce::String name = child->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        const juce::XmlElement* element = child->getFirstChildElement();
        pairs.set(name, element != nullptr
                            ? element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                            : child->getStringAttribute("val"));
    }
    return textIsWellFormed(pairs);
}

struct Loaded
{
    FileState state = FileState::missing;
    juce::StringPairArray pairs;
    int openError = 0; // why the system did not open it
};

Loaded load(const juce::File& file, bool ignoresCase)
{
    Loaded loaded;
    loaded.pairs = juce::StringPairArray(ignoresCase);
    juce::MemoryBlock bytes;
    loaded.state = readBytes(file, bytes, &loaded.openError);
    if (loaded.state == FileState::read && !readPairs(bytes, loaded.pairs))
        loaded.state = FileState::damaged;
    if (loaded.state != FileState::read)
        loaded.pairs.clear();
    return loaded;
}

// Whether mkdir would make the folder and those missing above it: the
// highest one that is not a folder does not exist at all (mkdir makes none
// through a dangling link, nor in place of a file).
bool canBeMade(const juce::File& folder)
{
    juce::File highest = folder;
    for (juce::File up = folder.getParentDirectory(); up != highest && !up.isDirectory(); up = up.getParentDirectory())
        highest = up;
    struct stat info;
    return ::lstat(rawPath(highest), &info) != 0 && errno == ENOENT;
}

// Where a write of the file lands, by the system's own rules: its folder, as
// the program names it, is made when missing (when `make`; otherwise only
// found able to be made, and the destination left empty), as mkdir makes it;
// then the path is followed as open(2) follows it to make a file (see
// SymbolicLinks::resolve). False, with a sentence, where the system cannot
// reach the file: no write may then land anywhere else.
bool writeDestination(const juce::File& file, bool make, juce::File& destination, juce::String& failure)
{
    destination = juce::File();
    const juce::File folder = file.getParentDirectory();
    if (!folder.isDirectory())
    {
        if (make ? folder.createDirectory().failed() : !canBeMade(folder))
        {
            failure = "The folder \"" + folder.getFullPathName() + "\" cannot be made.";
            return false;
        }
        if (!make)
            return true;
    }
    destination = SymbolicLinks::resolve(file, &failure);
    return destination != juce::File();
}

// A lock on a folder that every write of a set takes while its half-written
// file stands there, so that a start tells the leftovers of a write that was
// killed from those of one under way in another instance (a window and a -r
// job at once). The kernel lets it go with the process that held it.
class FolderLock
{
public:
    // Waits a little for the lock, then goes on without it: a writer whose
    // file is taken for a leftover fails its rename and says so.
    FolderLock(const juce::File& folder, bool wait)
    {
        fd = ::open(rawPath(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        for (int attempt = 0; attempt < (wait ? 200 : 1) && !held; ++attempt)
        {
            held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!held && wait)
                juce::Thread::sleep(10);
        }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isHeld() const { return held; }

private:
    int fd = -1;
    bool held = false;
};

// Removes the half-written files that writes of this file left when they
// were killed, and only those: none while another instance's write holds the
// folder.
void removeLeftoverTemporaries(const juce::File& file)
{
    const juce::File folder = file.getParentDirectory();
    const FolderLock lock(folder, false);
    if (!lock.isHeld())
        return;
    DIR* dir = ::opendir(rawPath(folder));
    if (dir == nullptr)
        return;
    const std::string fileName = file.getFileName().toStdString();
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir))
        if (isHiddenFileOf(entry->d_name, fileName))
            leftovers.push_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : leftovers)
    {
        const std::string path = folder.getFullPathName().toStdString() + "/" + name;
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
}

// A properties file that writes itself (see open) and is never saved past
// the bounds of what is read: a set read at the bounds and then grown (the
// program adds its own keys to a file crowded with others) would be refused
// at the next start and reset. When the changes take the set past a bound,
// pairs go until it is within them, by their standing: those of others first,
// then the program's own keys carried over unchanged from the file, and those
// set since it was opened only when they alone are past a bound. Past the
// bound of bytes the largest pair goes first, past that of the keys' bytes
// the one with the longest key, past that of the pairs the last one; the
// pairs are then put in the order of their standing, the highest first, so
// that the same order holds at a later start when no own keys are named.
//
// The set takes the pairs read here, and its framework base is given no
// file: the base's constructor would read the file again, up to three opens
// that wait for ever on a pipe (or read a huge file) put there after the
// bounded read. Its getFile names no file for that reason.
class BoundedPropertiesFile : public juce::PropertiesFile, private juce::AsyncUpdater
{
public:
    // With no file the set is kept in memory only; `unreachable` is then
    // why, said as the failure of its first write (none: nothing is said).
    BoundedPropertiesFile(const juce::File& file, const Options& options, PropertiesFiles::OwnKeys ownKeys,
                          const juce::StringPairArray& pairs, const juce::String& unreachable = {})
        : juce::PropertiesFile(juce::File(), frameworkOptions(options)), target(file), saving(!options.doNotSave),
          binary(options.storageFormat != storeAsXML), compressed(options.storageFormat == storeAsCompressedBinary),
          ignoresCase(options.ignoreCaseOfKeyNames), processLock(options.processLock), isOwnKey(std::move(ownKeys)),
          unreachable(unreachable)
    {
        for (int i = 0; i < pairs.size(); ++i)
        {
            getAllProperties().set(pairs.getAllKeys()[i], pairs.getAllValues()[i]);
            fromFile.emplace(keyOf(pairs.getAllKeys()[i]), pairs.getAllValues()[i]);
        }
    }

    ~BoundedPropertiesFile() override
    {
        cancelPendingUpdate();
        writeChanges();
    }

    void setWriteFailureHandler(PropertiesFiles::WriteFailure handler)
    {
        const juce::ScopedLock locked(getLock());
        onWriteFailure = std::move(handler);
    }

    void setWritableKeys(PropertiesFiles::OwnKeys keys)
    {
        const juce::ScopedLock locked(getLock());
        writable = std::move(keys);
    }

    // Writes the changes, if any; false when they could not be written. A
    // failure is said once, until a write succeeds again.
    bool writeChanges()
    {
        juce::String failure;
        PropertiesFiles::WriteFailure say;
        {
            const juce::ScopedLock locked(getLock());
            if (!changed)
                return true;
            if (!saving || (target == juce::File() && unreachable.isEmpty()))
                return false;
            if (target == juce::File())
                failure = unreachable;
            else if (writeFile(failure))
            {
                changed = false;
                failureSaid = false;
                return true;
            }
            if (!failureSaid && onWriteFailure)
            {
                failureSaid = true;
                say = onWriteFailure;
            }
        }
        if (say)
            say(failure);
        return false;
    }

protected:
    // Instead of the framework's save of the whole file at each change (or on
    // its timer): a change is written with those made in the same pass of the
    // message loop.
    void propertyChanged() override
    {
        {
            const juce::ScopedLock locked(getLock());
            changed = true;
        }
        sendChangeMessage();
        triggerAsyncUpdate();
    }

private:
    // What decides which pairs go first when some must (the lowest first).
    enum Standing
    {
        others,
        ownCarriedOver,
        setSinceOpened,
    };

    // The base neither saves nor locks: the set writes, under the lock
    // itself.
    static Options frameworkOptions(Options options)
    {
        options.doNotSave = true;
        options.processLock = nullptr;
        return options;
    }

    void handleAsyncUpdate() override { writeChanges(); }

    // The file the bytes replace: through symbolic links, where the system
    // takes them (the links stay links); the folder made when missing.
    bool writeFile(juce::String& failure)
    {
        juce::File destination;
        if (!writeDestination(target, true, destination, failure))
            return false;
        const FolderLock lock(destination.getParentDirectory(), true);
        juce::MemoryBlock contents;
        if (writable)
            switch (mergedContents(destination, contents))
            {
            case Merge::nothing:
                return true;
            case Merge::pastBounds:
                // The set may not drop others' pairs to make room: it writes
                // nothing, and says so.
                failure = "With the changes, \"" + destination.getFullPathName() +
                          "\" would hold more than is read of a settings file (" +
                          juce::String(PropertiesFiles::maxEntries) + " pairs, " +
                          juce::String(PropertiesFiles::maxKeyBytes / 1024) + " KB of keys, " +
                          juce::String(PropertiesFiles::maxBytes / 1024) + " KB); it is left as it is.";
                return false;
            case Merge::write:
                break;
            }
        else
            ownContents(contents);
        std::unique_ptr<juce::InterProcessLock::ScopedLockType> processLocked;
        if (processLock != nullptr)
        {
            processLocked = std::make_unique<juce::InterProcessLock::ScopedLockType>(*processLock);
            if (!processLocked->isLocked())
            {
                failure = "Another program holds \"" + destination.getFullPathName() + "\".";
                return false;
            }
        }
        return replaceFileContents(
            destination,
            [&contents](juce::OutputStream& out, juce::String&)
            { return out.write(contents.getData(), contents.getSize()); },
            &failure, HiddenName::fitted);
    }

    // The whole set, within the bounds.
    void ownContents(juce::MemoryBlock& contents)
    {
        contents = fileContents(storablePairs());
        if (keepWithinBounds(boundedBytes(contents)))
            contents = fileContents(storablePairs());
    }

    enum class Merge
    {
        nothing,    // no change of this set's, or a file that cannot be read now
        write,      // the contents are to be written
        pastBounds, // the contents would not be read back
    };

    // The file as it stands now, with this set's values of the keys it may
    // write where they differ: a set that writes only some keys never puts
    // back what another instance has changed since this one read the file.
    // A file that cannot be read now is left for the next start to set aside.
    Merge mergedContents(const juce::File& destination, juce::MemoryBlock& contents)
    {
        const Loaded now = load(destination, ignoresCase);
        if (now.state != FileState::read && now.state != FileState::missing)
            return Merge::nothing;
        juce::StringPairArray merged = now.pairs;
        const juce::StringPairArray mine = storablePairs();
        bool differs = false;
        for (int i = 0; i < mine.size(); ++i)
        {
            const juce::String& key = mine.getAllKeys()[i];
            const juce::String& value = mine.getAllValues()[i];
            if (writable(key) && (!merged.containsKey(key) || merged[key] != value))
            {
                merged.set(key, value);
                differs = true;
            }
        }
        if (!differs)
            return Merge::nothing;
        contents = fileContents(merged);
        return withinBounds(merged, juce::int64(contents.getSize())) ? Merge::write : Merge::pastBounds;
    }

    std::string keyOf(const juce::String& key) const { return (ignoresCase ? key.toLowerCase() : key).toStdString(); }

    Standing standingOf(const juce::String& key, const juce::String& value) const
    {
        const auto found = fromFile.find(keyOf(key));
        if (found == fromFile.end() || found->second != value)
            return setSinceOpened;
        return isOwnKey && isOwnKey(key) ? ownCarriedOver : others;
    }

    // The pairs that can be stored as text: a key or value that is not
    // well-formed UTF-8 (the bytes of a file name, as the system gave them)
    // would be written as other text, or as references that no reader takes,
    // and the next start would refuse the whole file. Such a pair is not
    // written.
    juce::StringPairArray storablePairs()
    {
        const juce::StringPairArray& pairs = getAllProperties();
        juce::StringPairArray storable(ignoresCase);
        for (int i = 0; i < pairs.size(); ++i)
            if (Utf8Text::isWellFormed(pairs.getAllKeys()[i].toRawUTF8()) &&
                Utf8Text::isWellFormed(pairs.getAllValues()[i].toRawUTF8()))
                storable.set(pairs.getAllKeys()[i], pairs.getAllValues()[i]);
        return storable;
    }

    // The pair as the file holds it: the value as text, never as an element.
    static std::unique_ptr<juce::XmlElement> valueElement(const juce::String& key, const juce::String& value)
    {
        auto element = std::make_unique<juce::XmlElement>("VALUE");
        element->setAttribute("name", key);
        element->setAttribute("val", value);
        return element;
    }

    // The file's bytes in the framework's forms: its XML text (as its writer
    // puts it), or the magic and the pairs, for a compressed file as a zlib
    // stream.
    juce::MemoryBlock fileContents(const juce::StringPairArray& pairs) const
    {
        juce::MemoryOutputStream out;
        if (!binary)
        {
            juce::XmlElement document("PROPERTIES");
            for (int i = 0; i < pairs.size(); ++i)
                document.addChildElement(valueElement(pairs.getAllKeys()[i], pairs.getAllValues()[i]).release());
            document.writeTo(out, {});
            return out.getMemoryBlock();
        }
        auto writePairs = [&pairs](juce::OutputStream& stream)
        {
            stream.writeInt(pairs.size());
            for (int i = 0; i < pairs.size(); ++i)
            {
                stream.writeString(pairs.getAllKeys()[i]);
                stream.writeString(pairs.getAllValues()[i]);
            }
        };
        out.writeInt(compressed ? compressedMagic : plainMagic);
        if (compressed)
        {
            juce::GZIPCompressorOutputStream stream(out, 9);
            writePairs(stream);
        }
        else
            writePairs(out);
        return out.getMemoryBlock();
    }

    static juce::int64 xmlBytes(const juce::XmlElement& document)
    {
        return juce::int64(document.toString({}).getNumBytesAsUTF8());
    }

    // What the pair adds to the file: its text, or its two terminated strings.
    juce::int64 pairBytes(const juce::String& key, const juce::String& value) const
    {
        if (binary)
            return juce::int64(key.getNumBytesAsUTF8() + value.getNumBytesAsUTF8()) + 2;
        juce::XmlElement document("PROPERTIES");
        document.addChildElement(valueElement(key, value).release());
        const juce::int64 once = xmlBytes(document);
        document.addChildElement(valueElement(key, value).release());
        return xmlBytes(document) - once;
    }

    // The bytes of the file that are bounded: those written, or for a
    // compressed one what zlib may make of the pairs at worst, which is never
    // less than the pairs inflated.
    juce::int64 boundedBytes(const juce::MemoryBlock& contents, const juce::StringPairArray& pairs) const
    {
        if (!compressed)
            return juce::int64(contents.getSize());
        juce::int64 stream = 4;
        for (int i = 0; i < pairs.size(); ++i)
            stream += pairBytes(pairs.getAllKeys()[i], pairs.getAllValues()[i]);
        return 4 + juce::int64(compressBound(uLong(stream)));
    }

    juce::int64 boundedBytes(const juce::MemoryBlock& contents) { return boundedBytes(contents, getAllProperties()); }

    // What a set takes of each bound.
    struct Tally
    {
        juce::int64 bytes = 0, keyBytes = 0;
        int entries = 0;

        bool overBytes() const { return bytes > PropertiesFiles::maxBytes; }
        bool overKeys() const { return keyBytes > PropertiesFiles::maxKeyBytes; }
        bool within() const { return !overBytes() && !overKeys() && entries <= PropertiesFiles::maxEntries; }
    };

    static juce::int64 keyLength(const juce::StringPairArray& pairs, int i)
    {
        return juce::int64(pairs.getAllKeys()[i].getNumBytesAsUTF8());
    }

    static Tally tallyOf(const juce::StringPairArray& pairs, juce::int64 bytes)
    {
        Tally tally{bytes, 0, pairs.size()};
        for (int i = 0; i < pairs.size(); ++i)
            tally.keyBytes += keyLength(pairs, i);
        return tally;
    }

    bool withinBounds(const juce::StringPairArray& pairs, juce::int64 written) const
    {
        juce::MemoryBlock none;
        return tallyOf(pairs, compressed ? boundedBytes(none, pairs) : written).within();
    }

    // The pair to go next among those of standing `highestGoing` or lower:
    // past the bound of bytes the largest, past that of the keys' bytes the
    // one with the longest key, past only that of the pairs the last one; -1
    // when none may go.
    int pairToGo(Standing highestGoing, const Tally& tally, const std::vector<Standing>& standings,
                 const std::vector<juce::int64>& sizes)
    {
        const juce::StringPairArray& pairs = getAllProperties();
        int chosen = -1;
        for (int i = pairs.size() - 1; i >= 0; --i)
        {
            if (standings[size_t(i)] > highestGoing)
                continue;
            if (!tally.overBytes() && !tally.overKeys())
                return i;
            if (chosen < 0 || (tally.overBytes() && sizes[size_t(i)] > sizes[size_t(chosen)]) ||
                (!tally.overBytes() && keyLength(pairs, i) > keyLength(pairs, chosen)))
                chosen = i;
        }
        return chosen;
    }

    // The pairs in the order of their standing, the highest first.
    void orderByStanding(const std::vector<Standing>& standings)
    {
        juce::StringPairArray& pairs = getAllProperties();
        juce::StringArray keys, values;
        for (const Standing standing : {setSinceOpened, ownCarriedOver, others})
            for (int i = 0; i < pairs.size(); ++i)
                if (standings[size_t(i)] == standing)
                {
                    keys.add(pairs.getAllKeys()[i]);
                    values.add(pairs.getAllValues()[i]);
                }
        pairs.clear();
        for (int i = 0; i < keys.size(); ++i)
            pairs.set(keys[i], values[i]);
    }

    // True when pairs went; `bytes` is what the set takes now.
    bool keepWithinBounds(juce::int64 bytes)
    {
        juce::StringPairArray& pairs = getAllProperties();
        Tally tally = tallyOf(pairs, bytes);
        if (tally.within())
            return false;

        std::vector<Standing> standings;
        std::vector<juce::int64> sizes;
        for (int i = 0; i < pairs.size(); ++i)
        {
            standings.push_back(standingOf(pairs.getAllKeys()[i], pairs.getAllValues()[i]));
            if (tally.overBytes())
                sizes.push_back(pairBytes(pairs.getAllKeys()[i], pairs.getAllValues()[i]));
        }
        const bool countsBytes = tally.overBytes();
        for (const Standing highestGoing : {others, ownCarriedOver, setSinceOpened})
            for (int going; !tally.within() && (going = pairToGo(highestGoing, tally, standings, sizes)) >= 0;)
            {
                if (countsBytes)
                {
                    tally.bytes -= sizes[size_t(going)];
                    sizes.erase(sizes.begin() + going);
                }
                tally.keyBytes -= keyLength(pairs, going);
                --tally.entries;
                standings.erase(standings.begin() + going);
                pairs.remove(going);
            }
        orderByStanding(standings);
        return true;
    }

    const juce::File target; // no file: the set is kept in memory only
    const bool saving, binary, compressed, ignoresCase;
    juce::InterProcessLock* const processLock;
    const PropertiesFiles::OwnKeys isOwnKey;
    const juce::String unreachable;
    std::unordered_map<std::string, juce::String> fromFile;
    PropertiesFiles::WriteFailure onWriteFailure;
    PropertiesFiles::OwnKeys writable; // none: the whole set is written
    bool changed = false;
    bool failureSaid = false;
};

// Where a damaged file is kept aside: a regular file (through a link, its
// target, so that the link stays for the fresh file) beside itself; anything
// else that stands at the path (a pipe, a link to a device) is moved itself,
// and whatever it points to stays as it is.
juce::File setAside(const juce::File& file, FileState state)
{
    juce::File aside = file;
    if (state != FileState::notRegular)
    {
        const juce::File target = SymbolicLinks::resolve(file);
        struct stat info;
        if (target != juce::File() && ::lstat(rawPath(target), &info) == 0 && S_ISREG(info.st_mode))
            aside = target;
    }
    return moveToNewName(aside,
                         [&aside](int number)
                         {
                             return aside.getSiblingFile(
                                 aside.getFileName() + ".damaged" +
                                 (number == 0 ? juce::String() : "-" + juce::String(number + 1)));
                         });
}
} // namespace

namespace PropertiesFiles
{
std::unique_ptr<juce::PropertiesFile> open(const juce::File& file, const juce::PropertiesFile::Options& options,
                                           Damage* damage, OwnKeys ownKeys)
{
    // Leftovers of writes that were killed, beside the file and, for a link,
    // beside its target, where the writes go.
    removeLeftoverTemporaries(file);
    if (const juce::File target = SymbolicLinks::resolve(file); target != juce::File() && target != file)
        removeLeftoverTemporaries(target);

    Loaded loaded = load(file, options.ignoreCaseOfKeyNames);
    // Where the system cannot reach the file, whatever the path leads to is
    // the user's: nothing is read, moved or written there.
    if (loaded.state == FileState::unreachable)
    {
        if (damage != nullptr)
            *damage = {true, juce::File(), juce::String(std::strerror(loaded.openError))};
        return std::make_unique<BoundedPropertiesFile>(juce::File(), options, ownKeys, juce::StringPairArray());
    }
    if (loaded.state == FileState::missing)
    {
        juce::File destination;
        juce::String failure;
        if (!writeDestination(file, false, destination, failure))
            return std::make_unique<BoundedPropertiesFile>(juce::File(), options, ownKeys, juce::StringPairArray(),
                                                           failure);
    }
    if (loaded.state == FileState::read || loaded.state == FileState::missing)
        return std::make_unique<BoundedPropertiesFile>(file, options, ownKeys, loaded.pairs);
    // Each damaged file under a name of its own: a second damaged start
    // keeps the copy of the first.
    const juce::File keptAs = setAside(file, loaded.state);
    const bool moved = keptAs != juce::File();
    if (damage != nullptr)
    {
        damage->found = true;
        damage->keptAs = moved ? keptAs : juce::File();
    }
    if (moved)
    {
        loaded = load(file, options.ignoreCaseOfKeyNames);
        if (loaded.state == FileState::read || loaded.state == FileState::missing)
            return std::make_unique<BoundedPropertiesFile>(file, options, ownKeys, loaded.pairs);
    }
    return std::make_unique<BoundedPropertiesFile>(juce::File(), options, ownKeys, juce::StringPairArray());
}

bool saveNow(juce::PropertiesFile& properties)
{
    if (auto* bounded = dynamic_cast<BoundedPropertiesFile*>(&properties))
        return bounded->writeChanges();
    return properties.saveIfNeeded();
}

void onWriteFailure(juce::PropertiesFile& properties, WriteFailure handler)
{
    if (auto* bounded = dynamic_cast<BoundedPropertiesFile*>(&properties))
        bounded->setWriteFailureHandler(std::move(handler));
}

void writeOnly(juce::PropertiesFile& properties, OwnKeys writable)
{
    if (auto* bounded = dynamic_cast<BoundedPropertiesFile*>(&properties))
        bounded->setWritableKeys(std::move(writable));
}
} // namespace PropertiesFiles
