#include "imaging/PropertiesFiles.h"

#include "imaging/BoundedXml.h"
#include "imaging/FileReplacement.h"
#include "imaging/PairStreamCheck.h"

#include <string>
#include <unordered_map>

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

// A properties file that is never saved past the bounds of what is read: a
// set read at the bounds and then grown (the program adds its own keys to a
// file crowded with others) would be refused at the next start and reset.
// When a change takes the set past a bound, pairs go until it is within
// them: those carried over unchanged from the file first, and those set since
// it was opened only when they alone are past a bound. Past the bound of
// bytes the largest pair goes first, past that of the keys' bytes the one
// with the longest key, past that of the pairs the last one; the pairs set
// since the file was opened are then put first, so that the program's own
// keys are the last to go at a later start as well.
class BoundedPropertiesFile : public juce::PropertiesFile
{
public:
    BoundedPropertiesFile(const juce::File& file, const Options& options)
        : juce::PropertiesFile(file, options), binary(options.storageFormat != storeAsXML),
          compressed(options.storageFormat == storeAsCompressedBinary), ignoresCase(options.ignoreCaseOfKeyNames)
    {
        const juce::StringPairArray& pairs = getAllProperties();
        for (int i = 0; i < pairs.size(); ++i)
            fromFile.emplace(keyOf(pairs.getAllKeys()[i]), pairs.getAllValues()[i]);
    }

protected:
    void propertyChanged() override
    {
        keepWithinBounds();
        juce::PropertiesFile::propertyChanged();
    }

private:
    std::string keyOf(const juce::String& key) const { return (ignoresCase ? key.toLowerCase() : key).toStdString(); }

    bool isCarriedOver(const juce::StringPairArray& pairs, int index) const
    {
        const auto found = fromFile.find(keyOf(pairs.getAllKeys()[index]));
        return found != fromFile.end() && found->second == pairs.getAllValues()[index];
    }

    // The pair as the framework's XML writer puts it in the file (a value that
    // parses as XML goes in as an element, written out again with its own
    // indentation and line wrapping).
    static std::unique_ptr<juce::XmlElement> valueElement(const juce::String& key, const juce::String& value)
    {
        auto element = std::make_unique<juce::XmlElement>("VALUE");
        element->setAttribute("name", key);
        if (auto child = juce::parseXML(value))
            element->addChildElement(child.release());
        else
            element->setAttribute("val", value);
        return element;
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

    // The bytes of the whole file as the framework writes it (for a
    // compressed one, what zlib may make of the pairs at worst, which is
    // never less than the pairs inflated).
    juce::int64 fileBytes(const juce::StringPairArray& pairs) const
    {
        if (!binary)
        {
            juce::XmlElement document("PROPERTIES");
            for (int i = 0; i < pairs.size(); ++i)
                document.addChildElement(valueElement(pairs.getAllKeys()[i], pairs.getAllValues()[i]).release());
            return xmlBytes(document);
        }
        juce::int64 stream = 4;
        for (int i = 0; i < pairs.size(); ++i)
            stream += pairBytes(pairs.getAllKeys()[i], pairs.getAllValues()[i]);
        return 4 + (compressed ? juce::int64(compressBound(uLong(stream))) : stream);
    }

    void keepWithinBounds()
    {
        const juce::ScopedLock locked(getLock());
        juce::StringPairArray& pairs = getAllProperties();
        juce::int64 keyBytes = 0;
        for (const juce::String& key : pairs.getAllKeys())
            keyBytes += juce::int64(key.getNumBytesAsUTF8());
        juce::int64 bytes = fileBytes(pairs);
        auto within = [&]
        {
            return bytes <= PropertiesFiles::maxBytes && keyBytes <= PropertiesFiles::maxKeyBytes &&
                   pairs.size() <= PropertiesFiles::maxEntries;
        };
        if (within())
            return;

        const bool pastBytes = bytes > PropertiesFiles::maxBytes;
        std::vector<juce::int64> sizes;
        if (pastBytes)
            for (int i = 0; i < pairs.size(); ++i)
                sizes.push_back(pairBytes(pairs.getAllKeys()[i], pairs.getAllValues()[i]));
        auto keyLength = [&pairs](int i) { return juce::int64(pairs.getAllKeys()[i].getNumBytesAsUTF8()); };
        for (const bool carriedOnly : {true, false})
            while (!within())
            {
                const bool overBytes = bytes > PropertiesFiles::maxBytes;
                const bool overKeys = keyBytes > PropertiesFiles::maxKeyBytes;
                int chosen = -1;
                for (int i = pairs.size() - 1; i >= 0; --i)
                {
                    if (carriedOnly && !isCarriedOver(pairs, i))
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
                pairs.remove(chosen);
            }

        // The pairs set since the file was opened go first, the carried ones
        // after them: the next time pairs must go, these are found first.
        juce::StringArray keys, values;
        for (const bool carried : {false, true})
            for (int i = 0; i < pairs.size(); ++i)
                if (isCarriedOver(pairs, i) == carried)
                {
                    keys.add(pairs.getAllKeys()[i]);
                    values.add(pairs.getAllValues()[i]);
                }
        pairs.clear();
        for (int i = 0; i < keys.size(); ++i)
            pairs.set(keys[i], values[i]);
    }

    const bool binary, compressed, ignoresCase;
    std::unordered_map<std::string, juce::String> fromFile;
};

std::unique_ptr<juce::PropertiesFile> read(const juce::File& file, const juce::PropertiesFile::Options& options)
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
    auto properties = std::make_unique<BoundedPropertiesFile>(file, options);
    if (!properties->isValidFile())
        return nullptr;
    for (const juce::String& value : properties->getAllProperties().getAllValues())
        if (!BoundedXml::frameworkParseEnds(value))
            return nullptr;
    return properties;
}
} // namespace

namespace PropertiesFiles
{
std::unique_ptr<juce::PropertiesFile> open(const juce::File& file, const juce::PropertiesFile::Options& options,
                                           Damage* damage)
{
    if (auto properties = read(file, options))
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
        if (auto properties = read(file, options))
            return properties;
    return std::make_unique<BoundedPropertiesFile>(juce::File(), options);
}
} // namespace PropertiesFiles
