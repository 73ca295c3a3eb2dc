#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

// A property-list file read and written directly as an element tree: one
// "dict" whose children alternate between a "key" element and a typed value
// element ("string", "integer", "float", "bool"), found by position or by key.
// A document without a dict (after reading text that holds none) ignores adds
// and answers every getter with its default.
class PlistDocument
{
public:
    PlistDocument();
    ~PlistDocument();
    PlistDocument(PlistDocument&&) = default;
    PlistDocument& operator=(PlistDocument&&) = default;

    // Takes the dict of the text: the root itself when it is a "dict", else
    // the root's first "dict" child. True when one was found; otherwise the
    // document is left without a dict. The text passes the guarded
    // property-list parser (it may come from anywhere).
    bool parseText(const juce::String& text);
    // The same from a file. A missing file gives false and keeps the current
    // dict; a file without a dict gives false and leaves none.
    bool load(const juce::File& file);
    // Writes the dict as the document's root under the standard property-list
    // DOCTYPE, two-space indent, CR LF line ends, through a temporary file
    // renamed into place; false (and the old file kept) when it cannot.
    bool save(const juce::File& file) const;
    bool isValid() const { return dictElement != nullptr; }

    void addString(juce::String key, juce::String text);
    void addInteger(juce::String key, int32_t value);
    void addFloat(juce::String key, float value);
    void addBool(juce::String key, bool value);

    // The value of pair index (0 for the first pair); the default (empty, 0,
    // 0.0, false) outside the pairs. A bool reads "1"/"true" as true, anything
    // else as false.
    juce::String getStringAt(int index) const;
    int32_t getIntegerAt(int index) const;
    float getFloatAt(int index) const;
    bool getBoolAt(int index) const;

    // The value after the first "key" element holding the key (values are
    // never taken for keys); the default when there is none. getBool skips a
    // match whose value is neither a true nor a false word and goes on to the
    // next one.
    juce::String getString(juce::String key) const;
    int32_t getInteger(juce::String key) const;
    float getFloat(juce::String key) const;
    bool getBool(juce::String key) const;

    // The path given to the last load.
    const juce::File& getFile() const { return filePath; }

private:
    void takeDict(std::unique_ptr<juce::XmlElement> root);
    void addPair(const juce::String& key, const char* type, const juce::String& text);
    const juce::XmlElement* valueAt(int index) const;
    // The value element after the first "key" element holding the key.
    const juce::XmlElement* valueForKey(const juce::String& key) const;

    std::unique_ptr<juce::XmlElement> dictElement;
    juce::File filePath;
};
