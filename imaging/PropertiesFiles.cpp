#include "imaging/PropertiesFiles.h"

#include "imaging/BoundedXml.h"

#include <algorithm>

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

// The framework counts the pairs of a binary file down from the number stored
// before them, unchecked: a count of INT_MIN overflows there. Each pair is two
// texts, each ended by a zero byte, so a count above half the bytes that follow
// it belongs to a file cut short, and a negative one to no file it wrote.
bool pairCountFits(juce::InputStream& body)
{
    const int count = body.readInt();
    if (count < 0)
        return false;
    juce::int64 needed = 2 * juce::int64(count);
    if (body.getTotalLength() >= 0)
        return body.getNumBytesRemaining() >= needed;
    char buffer[4096];
    while (needed > 0)
    {
        const int got = body.read(buffer, int(std::min<juce::int64>(needed, juce::int64(sizeof(buffer)))));
        if (got <= 0)
            return false;
        needed -= got;
    }
    return true;
}

bool binaryPairCountFits(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return false;
    if (in.readInt() == plainMagic)
        return pairCountFits(in);
    // As the framework reads it: the zlib stream from the fifth byte on.
    juce::SubregionStream compressed(&in, 4, -1, false);
    juce::GZIPDecompressorInputStream body(compressed);
    return pairCountFits(body);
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
    if (file.existsAsFile() && isBinaryPropertiesFile(file))
    {
        if (!binaryPairCountFits(file))
            return nullptr;
    }
    else if (file.existsAsFile())
    {
        if (!BoundedXml::frameworkFileParseEnds(file))
            return nullptr;
        if (const auto document = BoundedXml::parse(file.loadFileAsString());
            document != nullptr && hasElementAfterText(*document))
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
    const juce::File keptAs = file.getSiblingFile(file.getFileName() + ".damaged");
    keptAs.deleteFile();
    const bool moved = file.moveFileTo(keptAs);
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
