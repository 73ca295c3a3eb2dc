#include "imaging/PropertiesFiles.h"

#include "imaging/BoundedXml.h"

namespace
{
// The framework's binary forms ("PROP" and "CPRP" as a little-endian int),
// which it reads before trying XML.
bool isBinaryPropertiesFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk() || in.getTotalLength() < 4)
        return false;
    const int magic = in.readInt();
    return magic == int(juce::ByteOrder::makeInt('P', 'R', 'O', 'P')) ||
           magic == int(juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));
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
    if (file.existsAsFile() && !isBinaryPropertiesFile(file))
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
