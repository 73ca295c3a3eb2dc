#include "imaging/PropertiesFiles.h"

#include "imaging/BoundedXml.h"
#include "imaging/FileReplacement.h"
#include "imaging/PairStreamCheck.h"
#include "imaging/Utf8Text.h"

#include <string>
#include <unordered_map>
#include <vector>

#include <zlib.h>

namespace
{
const int plainMagic = int(juce::ByteOrder::makeInt('P', 'R', 'O', 'P'));
const int compressedMagic = int(juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));

// The framework's binary forms ("PROP", and "CPRP" before a zlib stream, as
// little-endian ints), which it reads before trying XML.
bool isBinaryPropertiesFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk() || in.getTotalLength() < 4)
        return false;
    const int magic = in.readInt();
    return magic == plainMagic || magic == compressedMagic;
}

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

bool binaryFileIsWellFormed(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 4)
        return false;
    const auto* data = static_cast<const char*>(bytes.getData());
    if (int(juce::ByteOrder::littleEndianInt(data)) == plainMagic)
        return isPairStream(data + 4, bytes.getSize() - 4);
    juce::MemoryBlock body;
    return inflateWhole(data + 4, bytes.getSize() - 4, body) &&
           isPairStream(static_cast<const char*>(body.getData()), body.getSize());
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
bool textIsWellFormed(juce::PropertiesFile& properties)
{
    const juce::StringPairArray& pairs = properties.getAllProperties();
    for (int i = 0; i < pairs.size(); ++i)
        if (!Utf8Text::isWellFormed(pairs.getAllKeys()[i].toRawUTF8()) ||
            !Utf8Text::isWellFormed(pairs.getAllValues()[i].toRawUTF8()))
            return false;
    return true;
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
class BoundedPropertiesFile : public juce::PropertiesFile, private juce::AsyncUpdater
{
public:
    BoundedPropertiesFile(const juce::File& file, const Options& options, PropertiesFiles::OwnKeys ownKeys)
        : juce::PropertiesFile(file, withoutFrameworkSaving(options)), saving(!options.doNotSave),
          binary(options.storageFormat != storeAsXML), compressed(options.storageFormat == storeAsCompressedBinary),
          ignoresCase(options.ignoreCaseOfKeyNames), processLock(options.processLock), isOwnKey(std::move(ownKeys))
    {
        const juce::StringPairArray& pairs = getAllProperties();
        for (int i = 0; i < pairs.size(); ++i)
            fromFile.emplace(keyOf(pairs.getAllKeys()[i]), pairs.getAllValues()[i]);
    }

    ~BoundedPropertiesFile() override
    {
        cancelPendingUpdate();
        writeChanges();
    }

    // Writes the changes, if any; false when they could not be written.
    bool writeChanges()
    {
        const juce::ScopedLock locked(getLock());
        if (!changed)
            return true;
        const juce::File& file = getFile();
        if (!saving || file == juce::File() || file.isDirectory() || !file.getParentDirectory().createDirectory())
            return false;
        juce::MemoryBlock contents = fileContents();
        if (keepWithinBounds(boundedBytes(contents)))
            contents = fileContents();
        std::unique_ptr<juce::InterProcessLock::ScopedLockType> processLocked;
        if (processLock != nullptr)
        {
            processLocked = std::make_unique<juce::InterProcessLock::ScopedLockType>(*processLock);
            if (!processLocked->isLocked())
                return false;
        }
        if (!replaceFileContents(file, [&contents](juce::OutputStream& out, juce::String&)
                                 { return out.write(contents.getData(), contents.getSize()); }))
            return false;
        changed = false;
        return true;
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

    static Options withoutFrameworkSaving(Options options)
    {
        options.doNotSave = true;
        return options;
    }

    void handleAsyncUpdate() override { writeChanges(); }

    std::string keyOf(const juce::String& key) const { return (ignoresCase ? key.toLowerCase() : key).toStdString(); }

    Standing standingOf(const juce::String& key, const juce::String& value) const
    {
        const auto found = fromFile.find(keyOf(key));
        if (found == fromFile.end() || found->second != value)
            return setSinceOpened;
        return isOwnKey && isOwnKey(key) ? ownCarriedOver : others;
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
    juce::MemoryBlock fileContents()
    {
        const juce::StringPairArray& pairs = getAllProperties();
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
    juce::int64 boundedBytes(const juce::MemoryBlock& contents)
    {
        if (!compressed)
            return juce::int64(contents.getSize());
        const juce::StringPairArray& pairs = getAllProperties();
        juce::int64 stream = 4;
        for (int i = 0; i < pairs.size(); ++i)
            stream += pairBytes(pairs.getAllKeys()[i], pairs.getAllValues()[i]);
        return 4 + juce::int64(compressBound(uLong(stream)));
    }

    // True when pairs went; `bytes` is what the set takes now.
    bool keepWithinBounds(juce::int64 bytes)
    {
        juce::StringPairArray& pairs = getAllProperties();
        juce::int64 keyBytes = 0;
        for (const juce::String& key : pairs.getAllKeys())
            keyBytes += juce::int64(key.getNumBytesAsUTF8());
        auto within = [&]
        {
            return bytes <= PropertiesFiles::maxBytes && keyBytes <= PropertiesFiles::maxKeyBytes &&
                   pairs.size() <= PropertiesFiles::maxEntries;
        };
        if (within())
            return false;

        std::vector<Standing> standings;
        for (int i = 0; i < pairs.size(); ++i)
            standings.push_back(standingOf(pairs.getAllKeys()[i], pairs.getAllValues()[i]));
        const bool pastBytes = bytes > PropertiesFiles::maxBytes;
        std::vector<juce::int64> sizes;
        if (pastBytes)
            for (int i = 0; i < pairs.size(); ++i)
                sizes.push_back(pairBytes(pairs.getAllKeys()[i], pairs.getAllValues()[i]));
        auto keyLength = [&pairs](int i) { return juce::int64(pairs.getAllKeys()[i].getNumBytesAsUTF8()); };
        for (const Standing highestGoing : {others, ownCarriedOver, setSinceOpened})
            while (!within())
            {
                const bool overBytes = bytes > PropertiesFiles::maxBytes;
                const bool overKeys = keyBytes > PropertiesFiles::maxKeyBytes;
                int chosen = -1;
                for (int i = pairs.size() - 1; i >= 0; --i)
                {
                    if (standings[size_t(i)] > highestGoing)
                        continue;
                    if (chosen < 0 || (overBytes && sizes[size_t(i)] > sizes[size_t(chosen)]) ||
                        (!overBytes && overKeys && keyLength(i) > keyLength(chosen)))
                        chosen = i;
                    if (!overBytes && !overKeys)
                        break; // only the count is past its bound: the last one
                }
                if (chosen < 0)
                    break;
                if (pastBytes)
                {
                    bytes -= sizes[size_t(chosen)];
                    sizes.erase(sizes.begin() + chosen);
                }
                keyBytes -= keyLength(chosen);
                standings.erase(standings.begin() + chosen);
                pairs.remove(chosen);
            }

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
        return true;
    }

    const bool saving, binary, compressed, ignoresCase;
    juce::InterProcessLock* const processLock;
    const PropertiesFiles::OwnKeys isOwnKey;
    std::unordered_map<std::string, juce::String> fromFile;
    bool changed = false;
};

std::unique_ptr<juce::PropertiesFile> read(const juce::File& file, const juce::PropertiesFile::Options& options,
                                           const PropertiesFiles::OwnKeys& ownKeys)
{
    if (file.existsAsFile() && file.getSize() > PropertiesFiles::maxBytes)
        return nullptr;
    if (file.existsAsFile() && isBinaryPropertiesFile(file))
    {
        if (!binaryFileIsWellFormed(file))
            return nullptr;
    }
    else if (file.existsAsFile())
    {
        if (!BoundedXml::frameworkFileParseEnds(file))
            return nullptr;
        if (const auto document = BoundedXml::parse(file.loadFileAsString());
            document != nullptr && (!pairsWithinBounds(*document) || hasElementAfterText(*document)))
            return nullptr;
    }
    auto properties = std::make_unique<BoundedPropertiesFile>(file, options, ownKeys);
    if (!properties->isValidFile() || !textIsWellFormed(*properties))
        return nullptr;
    return properties;
}
} // namespace

namespace PropertiesFiles
{
std::unique_ptr<juce::PropertiesFile> open(const juce::File& file, const juce::PropertiesFile::Options& options,
                                           Damage* damage, OwnKeys ownKeys)
{
    if (auto properties = read(file, options, ownKeys))
        return properties;
    // Each damaged file under a name of its own: a second damaged start
    // keeps the copy of the first.
    const juce::File keptAs =
        moveToNewName(file,
                      [&file](int number)
                      {
                          return file.getSiblingFile(file.getFileName() + ".damaged" +
                                                     (number == 0 ? juce::String() : "-" + juce::String(number + 1)));
                      });
    const bool moved = keptAs != juce::File();
    if (damage != nullptr)
    {
        damage->found = true;
        damage->keptAs = moved ? keptAs : juce::File();
    }
    if (moved)
        if (auto properties = read(file, options, ownKeys))
            return properties;
    return std::make_unique<BoundedPropertiesFile>(juce::File(), options, ownKeys);
}

bool saveNow(juce::PropertiesFile& properties)
{
    if (auto* bounded = dynamic_cast<BoundedPropertiesFile*>(&properties))
        return bounded->writeChanges();
    return properties.saveIfNeeded();
}
} // namespace PropertiesFiles
