/*
 * Holds a property list as one owned "dict" element and reads and writes its pairs in that tree,
 * with no cache beside it. Parsed text goes through takeDict, which replaces the tree or leaves it
 * null, and a null tree is what isValid reports and what the other methods check for. Getters
 * fetch an element's text by position or key and convert it at each call. They never look at the
 * value's tag, so a number stored as a string reads as a number too.
 */
#include "imaging/PlistDocument.h"

#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cmath>
#include <limits>

namespace
{
const char* const kDocType =
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

int32_t textToInteger(const juce::String& text)
{
    return SxPropertySet::textToInt(text);
}

float textToFloat(const juce::String& text)
{
    // Text such as "1e39" fits a double but not a float, whose largest value is about 3.4e38, so
    // it gives infinity with the sign kept. A NaN fails the comparison and passes through the
    // cast.
    const double value = SxPropertySet::textToDouble(text);
    // Narrowing a double beyond the float range is undefined; make it infinite.
    if (std::abs(value) > double(std::numeric_limits<float>::max()))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return float(value);
}

// 1 for a true word, 0 for a false one, -1 for anything else.
int textToBoolWord(const juce::String& text)
{
    // The text is not trimmed, so " true" gives -1. Case matters for neither word.
    if (text == "1" || text.equalsIgnoreCase("true"))
        return 1;
    if (text == "0" || text.equalsIgnoreCase("false"))
        return 0;
    return -1;
}
} // namespace

PlistDocument::PlistDocument() : dictElement(std::make_unique<juce::XmlElement>("dict"))
{
}

PlistDocument::~PlistDocument() = default;

void PlistDocument::takeDict(std::unique_ptr<juce::XmlElement> root)
{
    dictElement.reset();
    if (root == nullptr)
        return;
    // A root that is the dict is moved in. A nested dict is copied instead, because the root owns
    // it and is destroyed on return.
    if (root->hasTagName("dict"))
        dictElement = std::move(root);
    else if (const auto* dict = root->getChildByName("dict"))
        dictElement = std::make_unique<juce::XmlElement>(*dict);
}

bool PlistDocument::parseText(const juce::String& text)
{
    takeDict(parsePlistText(text));
    return isValid();
}

bool PlistDocument::load(const juce::File& file)
{
    // Set before any check, so getFile names the file even when it could not be read. A file that
    // exists but fails to load also returns before takeDict and keeps the current dict.
    filePath = file;
    if (!file.existsAsFile())
        return false;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return false;
    return parseText(Utf8Text::fromBytes(bytes.getData(), bytes.getSize()));
}

bool PlistDocument::save(const juce::File& file) const
{
    if (dictElement == nullptr)
        return false;
    juce::XmlElement::TextFormat format;
    format.dtd = kDocType;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return dictElement->writeTo(file, format);
}

// Appends at the end without looking for the key. Adding "a" twice therefore gives two pairs:
// valueForKey stops at the first, while the positional getters reach both.
void PlistDocument::addPair(const juce::String& key, const char* type, const juce::String& text)
{
    if (dictElement == nullptr)
        return;
    dictElement->createNewChildElement("key")->addTextElement(key);
    dictElement->createNewChildElement(type)->addTextElement(text);
}

void PlistDocument::addString(juce::String key, juce::String text)
{
    addPair(key, "string", text);
}

void PlistDocument::addInteger(juce::String key, int32_t value)
{
    addPair(key, "integer", juce::String(value));
}

void PlistDocument::addFloat(juce::String key, float value)
{
    addPair(key, "float", SxPropertySet::floatToText(value));
}

void PlistDocument::addBool(juce::String key, bool value)
{
    addPair(key, "bool", value ? "1" : "0");
}

const juce::XmlElement* PlistDocument::valueAt(int index) const
{
    // Whole pairs count: five children make two pairs, so index 1 reads child 3 and index 2 gives
    // null.
    if (dictElement == nullptr || index < 0 || index >= dictElement->getNumChildElements() / 2)
        return nullptr;
    return dictElement->getChildElement(2 * index + 1);
}

juce::String PlistDocument::getStringAt(int index) const
{
    const auto* value = valueAt(index);
    return value != nullptr ? value->getAllSubText() : juce::String();
}

int32_t PlistDocument::getIntegerAt(int index) const
{
    return textToInteger(getStringAt(index));
}

float PlistDocument::getFloatAt(int index) const
{
    return textToFloat(getStringAt(index));
}

bool PlistDocument::getBoolAt(int index) const
{
    return textToBoolWord(getStringAt(index)) == 1;
}

const juce::XmlElement* PlistDocument::valueForKey(const juce::String& key) const
{
    if (dictElement == nullptr)
        return nullptr;
    for (const auto* child = dictElement->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        // The key must match exactly, case included. A key that is the last child has no next
        // element, so this returns null, as for a missing key.
        if (child->hasTagName("key") && child->getAllSubText() == key)
            return child->getNextElement();
    }
    return nullptr;
}

juce::String PlistDocument::getString(juce::String key) const
{
    const auto* value = valueForKey(key);
    return value != nullptr ? value->getAllSubText() : juce::String();
}

int32_t PlistDocument::getInteger(juce::String key) const
{
    return textToInteger(getString(key));
}

float PlistDocument::getFloat(juce::String key) const
{
    return textToFloat(getString(key));
}

bool PlistDocument::getBool(juce::String key) const
{
    if (dictElement == nullptr)
        return false;
    for (const auto* child = dictElement->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (!child->hasTagName("key") || child->getAllSubText() != key)
            continue;
        const auto* value = child->getNextElement();
        if (value == nullptr)
            return false;
        const int word = textToBoolWord(value->getAllSubText());
        // With "a" holding "maybe" and a later "a" holding "true", the first gives -1, the loop
        // goes on and the answer is true.
        if (word >= 0)
            return word == 1;
    }
    return false;
}
