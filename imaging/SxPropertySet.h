#pragma once

#include "imaging/SxArgbColor.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

// The one container of saved state: the framework's string-keyed property set
// (case-sensitive keys, pairs kept in insertion order) plus lists of colour and
// alpha images with a path each and named child sets. Every value is stored as
// text. Three stored forms: the XML property list (createPlistXml /
// restoreFromPlistXml), the binary pair stream (writeToStream / readFromStream)
// and the "PROP"/"CPRP" file (saveToFile / loadFromFile).
class SxPropertySet : public juce::PropertySet
{
public:
    SxPropertySet();
    SxPropertySet(const SxPropertySet& other);
    SxPropertySet& operator=(const SxPropertySet& other);
    ~SxPropertySet() override;

    // ---- Values -----------------------------------------------------------------
    // An empty key is ignored; setting the value a key holds already changes
    // nothing. Numbers become decimal text: floats with at most six significant
    // digits as a standard stream writes them (0.1, 1e-05, 2.5e+06, 3),
    // booleans "1" or "0".
    void setStringValue(juce::String key, juce::String value);
    void setIntValue(juce::String key, int32_t value);
    void setFloatValue(juce::String key, float value);
    void setBoolValue(juce::String key, bool value);

    // Readers: a missing key gives the default. The number readers parse as
    // the framework's do (leading blanks, then as much of a number as there
    // is, 0 when there is none) but cannot overflow on damaged text, so they
    // hide the framework's versions.
    juce::String getStringValue(juce::String key, juce::String defaultValue = {}) const;
    int getIntValue(juce::StringRef key, int defaultValue = 0) const;
    double getDoubleValue(juce::StringRef key, double defaultValue = 0.0) const;
    float getFloatValue(juce::String key, float defaultValue = 0.0f) const;
    bool getBoolValue(juce::StringRef key, bool defaultValue = false) const;

    static int textToInt(const juce::String& text);
    static double textToDouble(const juce::String& text);

    // Four integer keys: name + ".r", ".g", ".b", ".a".
    void setColourValue(juce::String name, SxArgbColor colour);
    SxArgbColor getColourValue(juce::String name, SxArgbColor defaultColour) const;

    // The text a float is stored as.
    static juce::String floatToText(float value);

    // ---- Images ---------------------------------------------------------------------
    // Adding under a path the list holds already does nothing; a null image is
    // not added. The set holds one reference to each image.
    void addImage(SxImageRgbaBytes* image, juce::String path);
    void removeImage(SxImageRgbaBytes* image);
    SxImageRgbaBytes* getImage(juce::String path) const;
    void addAlphaImage(SxImageAlphaByte* image, juce::String path);
    void removeAlphaImage(SxImageAlphaByte* image);
    SxImageAlphaByte* getAlphaImage(juce::String path) const;

    // ---- Child sets (kept in memory only; no stored form writes them) -------------
    void addChildSet(const SxPropertySet& set, juce::String name);
    SxPropertySet getChildSet(juce::String name) const;

    // A whole set as the one-line XML text of one key, and back (an empty set
    // when the key is missing or its text does not parse).
    void storeNestedSet(juce::String key, const SxPropertySet& child);
    SxPropertySet readNestedSet(juce::String key) const;

    // ---- Binary pair stream -----------------------------------------------------------
    // int32 little-endian pair count, then per pair the key and the value as
    // UTF-8 bytes, each followed by one 0 byte.
    void writeToStream(juce::OutputStream& out) const;
    // Merges the pairs read into this set; pairs with an empty key are skipped
    // and a stream that ends early keeps what was read. True when the stream
    // held every pair its count announced, each ended by its 0 byte.
    bool readFromStream(juce::InputStream& in);
    juce::MemoryBlock writeToMemory() const;

    // ---- Property-set file ---------------------------------------------------------------
    // "PROP" + pair stream, or "CPRP" + zlib-compressed pair stream. The file is
    // written under a temporary name and renamed into place, so a failed save
    // leaves the old file as it was; the result says whether it succeeded.
    bool saveToFile(const juce::File& file, bool compressed) const;
    // Always returns a set; an unreadable file gives an empty one.
    static std::unique_ptr<SxPropertySet> loadFromFile(const juce::File& file);
    // The same read from a stream positioned at the magic.
    static std::unique_ptr<SxPropertySet> loadFromFileStream(juce::InputStream& in);

    static constexpr int32_t plainFileMagic = 0x504f5250;      // "PROP" read little-endian
    static constexpr int32_t compressedFileMagic = 0x50525043; // "CPRP"

    std::vector<SxRef<SxImageRgbaBytes>> images;
    juce::StringArray imagePaths;
    std::vector<SxRef<SxImageAlphaByte>> alphaImages;
    juce::StringArray alphaImagePaths;
    std::vector<SxPropertySet> childSets;
    juce::StringArray childSetNames;

private:
    friend std::unique_ptr<juce::XmlElement> createPlistXml(const SxPropertySet& set, const juce::String& ignored);
    friend void restoreFromPlistXml(SxPropertySet& set, const juce::XmlElement& root);

    void copyListsFrom(const SxPropertySet& other);
    void setText(const juce::String& key, const juce::String& value);
};

// The XML property list of a set: root "plist", one "dict", then "key" and
// "string" elements in pairs, the set's images stored as compact image pairs
// ("propertyImage<i>_data" with "propertyPath<i>", "propertyAlphaImage<i>_data"
// with "propertyAlphaPath<i>") and their counts. The caller owns the result.
// The second argument is accepted for callers that pass a root name; the root
// is always "plist".
std::unique_ptr<juce::XmlElement> createPlistXml(const SxPropertySet& set, const juce::String& ignored = {});

// Parses property-list text of outside origin through the one bounded XML
// reader (BoundedXml::parse); null when the text is refused or does not parse.
std::unique_ptr<juce::XmlElement> parsePlistText(const juce::String& text);

// Replaces the pairs of the set by those of the tree (read by position, not by
// element name) and appends the images stored in it to the set's lists.
void restoreFromPlistXml(SxPropertySet& set, const juce::XmlElement& root);
