#include "imaging/PropertiesFiles.h"

#include "imaging/BoundedXml.h"
#include "imaging/FileReplacement.h"

#include <cstring>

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
// of a key (never empty) and a value, each text ended by a zero byte, and
// nothing after them. Anything else did not come from it whole (a count
// larger than the pairs, or negative, which the framework would count down
// unchecked and overflow on INT_MIN; bytes that follow the last pair).
bool isPairStream(const char* data, size_t size)
{
    if (size < 4)
        return false;
    const int count = int(juce::ByteOrder::littleEndianInt(data));
    if (count < 0 || count > PropertiesFiles::maxEntries)
        return false;
    size_t at = 4;
    juce::int64 keyBytes = 0;
    for (int pair = 0; pair < count; ++pair)
        for (int text = 0; text < 2; ++text)
        {
            const void* end = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
            if (end == nullptr)
                return false;
            const size_t length = size_t(static_cast<const char*>(end) - (data + at));
            if (text == 0 && length == 0)
                return false;
            if (text == 0)
                keyBytes += juce::int64(length);
            at += length + 1;
        }
    return at == size && keyBytes <= PropertiesFiles::maxKeyBytes;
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
    auto properties = std::make_unique<juce::PropertiesFile>(file, options);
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
    return std::make_unique<juce::PropertiesFile>(juce::File(), options);
}
} // namespace PropertiesFiles
