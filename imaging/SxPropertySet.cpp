/*
 * Holds settings as text pairs, with images and named child sets in lists beside them, and turns
 * the set into a byte stream, a file or XML. The typed setters format their value and pass it to
 * setText; the numeric getters parse the text on each read and turn to the fallback set when the
 * key is absent. The stream and the file carry the pairs alone, while the XML form first encodes
 * the images as extra pairs and rebuilds them on reading. Sets added with addChildSet are in none
 * of these forms; a set stored with storeNestedSet is, because it becomes the text of an ordinary
 * pair. Each image or child list runs parallel to a list of names, so the two must change
 * together.
 */
#include "imaging/SxPropertySet.h"

#include "imaging/BoundedXml.h"
#include "imaging/Utf8Text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
// Large values (images as base-64 text) pass through the pair stream, so it
// is read through a generous buffer.
constexpr int pairStreamBufferSize = 231072;
constexpr int fileBufferSize = 32768;

// Reads bytes up to the next 0 byte or the end of the stream and decodes them
// as UTF-8.
juce::String readZeroTerminated(juce::InputStream& in, juce::MemoryOutputStream& buffer, bool* terminated = nullptr)
{
    if (terminated != nullptr)
        *terminated = false;
    // The caller hands in the same buffer for each key and value, so the previous text has to go
    // first.
    buffer.reset();
    char chunk[256];
    int used = 0;
    for (;;)
    {
        const int got = in.read(chunk + used, 1);
        // The end of the data or a read error also ends the text; the bytes so far are still
        // returned, with terminated left false.
        if (got <= 0)
            break;
        if (chunk[used] == 0)
        {
            if (terminated != nullptr)
                *terminated = true;
            break;
        }
        // Full chunks move to the buffer: a text of 300 bytes is written as 256 here and 44 after
        // the loop.
        if (++used == int(sizeof(chunk)))
        {
            buffer.write(chunk, size_t(used));
            used = 0;
        }
    }
    if (used > 0)
        buffer.write(chunk, size_t(used));
    return Utf8Text::fromBytes(buffer.getData(), buffer.getDataSize());
}

// Replaces or appends a pair without the change hook (the stream and XML
// readers set pairs directly).
void setPair(juce::StringPairArray& pairs, const juce::String& key, const juce::String& value)
{
    pairs.set(key, value);
}
} // namespace

// The false makes key names case-sensitive, so "Mode" and "mode" are two pairs.
SxPropertySet::SxPropertySet() : juce::PropertySet(false)
{
}

SxPropertySet::SxPropertySet(const SxPropertySet& other) : juce::PropertySet(other)
{
    copyListsFrom(other);
}

SxPropertySet& SxPropertySet::operator=(const SxPropertySet& other)
{
    if (this == &other)
        return *this;
    // Copy the other's lists before dropping ours: other may be one of our own
    // child sets.
    SxPropertySet copy(other);
    images.clear();
    imagePaths.clear();
    alphaImages.clear();
    alphaImagePaths.clear();
    childSets.clear();
    childSetNames.clear();
    copyListsFrom(copy);
    // The framework's assignment calls the change hook, so it comes last, when the lists already
    // match the new pairs.
    juce::PropertySet::operator=(copy);
    return *this;
}

SxPropertySet::~SxPropertySet() = default;

// Entry i of a list belongs to entry i of its name list, so both halves are taken over together.
void SxPropertySet::copyListsFrom(const SxPropertySet& other)
{
    images = other.images;
    imagePaths = other.imagePaths;
    alphaImages = other.alphaImages;
    alphaImagePaths = other.alphaImagePaths;
    childSets = other.childSets;
    childSetNames = other.childSetNames;
}

// ---- Values ---------------------------------------------------------------------

void SxPropertySet::setText(const juce::String& key, const juce::String& value)
{
    // The framework asserts on an empty key; a set has no such key, so ignore it.
    if (key.isEmpty())
        return;
    // Unlike setPair, this calls the change hook when the key is new or its text differs.
    setValue(key, juce::var(value));
}

void SxPropertySet::setStringValue(juce::String key, juce::String value)
{
    setText(key, value);
}

void SxPropertySet::setIntValue(juce::String key, int32_t value)
{
    setText(key, juce::String(value));
}

juce::String SxPropertySet::floatToText(float value)
{
    // Six significant digits where they read back as the same float (0.1,
    // 2.5e+06), more where they do not: an undo state or a document holds
    // the settings that were painted with, not a neighbour of them, and the
    // same settings paint the same picture.
    const int mostDigits = std::numeric_limits<float>::max_digits10;
    // One third fails at six and seven digits and stops at eight with "0.33333334". The limit of
    // max_digits10 ends the loop in any case.
    for (int digits = 6;; ++digits)
    {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text.precision(digits);
        text << double(value);
        // Infinity and NaN leave at once, since more digits cannot improve them and NaN never
        // compares equal.
        if (digits >= mostDigits || !std::isfinite(value) || float(textToDouble(text.str())) == value)
            return juce::String(text.str());
    }
}

void SxPropertySet::setFloatValue(juce::String key, float value)
{
    setText(key, floatToText(value));
}

void SxPropertySet::setBoolValue(juce::String key, bool value)
{
    setText(key, value ? "1" : "0");
}

juce::String SxPropertySet::getStringValue(juce::String key, juce::String defaultValue) const
{
    return getValue(key, defaultValue);
}

// Narrowing the parsed double to float is the same conversion that floatToText checks against, so
// a finite float that was set comes back unchanged.
float SxPropertySet::getFloatValue(juce::String key, float defaultValue) const
{
    return float(getDoubleValue(key, double(defaultValue)));
}

// Skips leading whitespace, takes an optional minus and then digits up to the first other
// character: "12px" gives 12, while "abc" and "+5" give 0.
int SxPropertySet::textToInt(const juce::String& text)
{
    // Unsigned arithmetic wraps like the framework's reader, without its
    // overflow on "-2147483648".
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + uint32_t(*p - '0');
    // Negating modulo 2^32 turns 5 into the bit pattern of -5 and leaves 2147483648 as it is,
    // which is the pattern of the smallest int.
    return int(negative ? 0u - value : value);
}

double SxPropertySet::textToDouble(const juce::String& text)
{
    // The framework's reader overflows on long exponents; the standard stream
    // gives the largest value instead and reads "." whatever the locale.
    std::istringstream in(text.toStdString());
    in.imbue(std::locale::classic());
    // Text without a number yields 0.
    double value = 0.0;
    in >> value;
    return value;
}

// A key present in this set wins even if its text is no number: the result is then 0, not the
// default. The default is reached only when neither this set nor its fallback has the key.
int SxPropertySet::getIntValue(juce::StringRef key, int defaultValue) const
{
    const juce::ScopedLock lock(getLock());
    // The framework's accessor is not const; the cast is for reading only, and the lock covers the
    // search and the parsing.
    const auto& pairs = const_cast<SxPropertySet*>(this)->getAllProperties();
    const int index = pairs.getAllKeys().indexOf(key);
    if (index >= 0)
        return textToInt(pairs.getAllValues()[index]);
    if (auto* fallback = getFallbackPropertySet())
        return fallback->getIntValue(key, defaultValue);
    return defaultValue;
}

double SxPropertySet::getDoubleValue(juce::StringRef key, double defaultValue) const
{
    const juce::ScopedLock lock(getLock());
    const auto& pairs = const_cast<SxPropertySet*>(this)->getAllProperties();
    const int index = pairs.getAllKeys().indexOf(key);
    if (index >= 0)
        return textToDouble(pairs.getAllValues()[index]);
    if (auto* fallback = getFallbackPropertySet())
        return fallback->getDoubleValue(key, defaultValue);
    return defaultValue;
}

bool SxPropertySet::getBoolValue(juce::StringRef key, bool defaultValue) const
{
    const juce::ScopedLock lock(getLock());
    const auto& pairs = const_cast<SxPropertySet*>(this)->getAllProperties();
    const int index = pairs.getAllKeys().indexOf(key);
    // Any nonzero integer counts as true, so "2" is true, but the word "true" parses to 0 and is
    // false.
    if (index >= 0)
        return textToInt(pairs.getAllValues()[index]) != 0;
    if (auto* fallback = getFallbackPropertySet())
        return fallback->getBoolValue(key, defaultValue);
    return defaultValue;
}

// Stores four separate integer pairs, for example "ink.r", "ink.g", "ink.b" and "ink.a" for the
// name "ink".
void SxPropertySet::setColourValue(juce::String name, SxArgbColor colour)
{
    setIntValue(name + ".r", colour.red);
    setIntValue(name + ".g", colour.green);
    setIntValue(name + ".b", colour.blue);
    setIntValue(name + ".a", colour.alpha);
}

// Each component takes its own default when its pair is absent, so a partly stored colour mixes
// stored and default parts. The cast keeps the low eight bits: a stored 256 reads as 0.
SxArgbColor SxPropertySet::getColourValue(juce::String name, SxArgbColor defaultColour) const
{
    SxArgbColor colour;
    colour.red = uint8_t(getIntValue(name + ".r", defaultColour.red));
    colour.green = uint8_t(getIntValue(name + ".g", defaultColour.green));
    colour.blue = uint8_t(getIntValue(name + ".b", defaultColour.blue));
    colour.alpha = uint8_t(getIntValue(name + ".a", defaultColour.alpha));
    return colour;
}

// ---- Images -----------------------------------------------------------------------

void SxPropertySet::addImage(SxImageRgbaBytes* image, juce::String path)
{
    // The first image under a path stays. To replace it, remove it before adding the new one.
    if (image == nullptr || imagePaths.contains(path))
        return;
    images.push_back(SxRef<SxImageRgbaBytes>::share(image));
    imagePaths.add(path);
}

// Removes the first entry holding this pointer; an image added under two paths needs two calls.
void SxPropertySet::removeImage(SxImageRgbaBytes* image)
{
    for (size_t i = 0; i < images.size(); ++i)
    {
        if (images[i].get() == image)
        {
            // Both lists lose the same index, or later paths would lead to the wrong images.
            images.erase(images.begin() + long(i));
            imagePaths.remove(int(i));
            return;
        }
    }
}

// Gives the pointer the set holds, not a copy of the pixels, or null for an unknown path.
SxImageRgbaBytes* SxPropertySet::getImage(juce::String path) const
{
    const int index = imagePaths.indexOf(path);
    return index >= 0 ? images[size_t(index)].get() : nullptr;
}

// Works like addImage on lists of its own, so one path may name both a colour image and an alpha
// image.
void SxPropertySet::addAlphaImage(SxImageAlphaByte* image, juce::String path)
{
    if (image == nullptr || alphaImagePaths.contains(path))
        return;
    alphaImages.push_back(SxRef<SxImageAlphaByte>::share(image));
    alphaImagePaths.add(path);
}

void SxPropertySet::removeAlphaImage(SxImageAlphaByte* image)
{
    for (size_t i = 0; i < alphaImages.size(); ++i)
    {
        if (alphaImages[i].get() == image)
        {
            // The same index leaves both lists, as in removeImage.
            alphaImages.erase(alphaImages.begin() + long(i));
            alphaImagePaths.remove(int(i));
            return;
        }
    }
}

SxImageAlphaByte* SxPropertySet::getAlphaImage(juce::String path) const
{
    const int index = alphaImagePaths.indexOf(path);
    return index >= 0 ? alphaImages[size_t(index)].get() : nullptr;
}

// ---- Child sets ----------------------------------------------------------------------

void SxPropertySet::addChildSet(const SxPropertySet& set, juce::String name)
{
    // A name already taken keeps its first set; the new one is ignored.
    if (childSetNames.contains(name))
        return;
    // The copy is complete before the list grows, so a set can be added to itself. Later changes
    // to the original do not reach the child.
    SxPropertySet copy(set);
    childSets.push_back(std::move(copy));
    childSetNames.add(name);
}

// Returns a copy, so editing the result leaves the stored child as it was. An unknown name gives
// an empty set.
SxPropertySet SxPropertySet::getChildSet(juce::String name) const
{
    const int index = childSetNames.indexOf(name);
    return index >= 0 ? childSets[size_t(index)] : SxPropertySet();
}

// The child, images included, becomes one line of XML in a normal pair, so it travels through the
// stream and the file with the other settings.
void SxPropertySet::storeNestedSet(juce::String key, const SxPropertySet& child)
{
    const auto root = createPlistXml(child);
    setText(key, root->toString(juce::XmlElement::TextFormat().singleLine()));
}

SxPropertySet SxPropertySet::readNestedSet(juce::String key) const
{
    SxPropertySet result;
    // If no XML comes out of the text, the result stays an empty set.
    if (const auto root = parsePlistText(getValue(key)))
        restoreFromPlistXml(result, *root);
    return result;
}

// ---- Binary pair stream -------------------------------------------------------------

void SxPropertySet::writeToStream(juce::OutputStream& out) const
{
    const auto& pairs = const_cast<SxPropertySet*>(this)->getAllProperties();
    const auto& keys = pairs.getAllKeys();
    const auto& values = pairs.getAllValues();
    // The layout is a 4-byte count, then each key and value as UTF-8 with a closing 0 byte. The
    // single pair "a" = "1" takes 4 + 2 + 2 = 8 bytes.
    out.writeInt(keys.size());
    for (int i = 0; i < keys.size(); ++i)
    {
        const auto key = keys[i].toRawUTF8();
        // The added 1 writes the string's own terminator, which readZeroTerminated needs to find
        // the end.
        out.write(key, std::strlen(key) + 1);
        const auto value = values[i].toRawUTF8();
        out.write(value, std::strlen(value) + 1);
    }
}

// Adds to the pairs already present, replacing equal keys, and does not call the change hook
// itself. False means an empty stream, a negative count or data that ended early; pairs read up to
// then stay in the set.
bool SxPropertySet::readFromStream(juce::InputStream& in)
{
    // The source is not owned. It is read ahead in large pieces, so its position afterwards need
    // not be the end of the pairs.
    juce::BufferedInputStream buffered(&in, pairStreamBufferSize, false);
    // A stream of unknown length, such as one being decompressed, reports a negative number and
    // passes on to the count.
    if (buffered.getNumBytesRemaining() == 0)
        return false;
    const int32_t count = buffered.readInt();
    auto& pairs = getAllProperties();
    juce::MemoryOutputStream text(size_t(1024));
    bool whole = count >= 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each pair takes at least two bytes, so a huge count cannot keep the
        // loop going past the end of the data.
        if (buffered.isExhausted())
            return false;
        bool keyEnded = false;
        bool valueEnded = false;
        const juce::String key = readZeroTerminated(buffered, text, &keyEnded);
        const juce::String value = readZeroTerminated(buffered, text, &valueEnded);
        // A pair cut off by the end of the data is still stored below, but the result turns false.
        whole = whole && keyEnded && valueEnded;
        // An empty key is read to keep the position right, then dropped, as setText would do.
        if (key.isNotEmpty())
            setPair(pairs, key, value);
    }
    return whole;
}

// The pairs alone, without the magic number that starts a file.
juce::MemoryBlock SxPropertySet::writeToMemory() const
{
    juce::MemoryOutputStream out(size_t(256));
    writeToStream(out);
    return out.getMemoryBlock();
}

// ---- Property-set file ------------------------------------------------------------------

bool SxPropertySet::saveToFile(const juce::File& file, bool compressed) const
{
    // The data goes to a temporary file first, so a failed write leaves the existing target
    // untouched.
    juce::TemporaryFile temporary(file);
    {
        // This block closes the stream before the temporary file takes the target's place.
        juce::FileOutputStream out(temporary.getFile(), fileBufferSize);
        if (!out.openedOk())
            return false;
        if (compressed)
        {
            // The magic stays outside the compressed data, because loadFromFileStream reads it to
            // choose how to read the rest.
            out.writeInt(compressedFileMagic);
            out.flush();
            {
                // Destroying the compressor finishes the zlib data.
                juce::GZIPCompressorOutputStream zipped(out, 9);
                writeToStream(zipped);
            }
        }
        else
        {
            out.writeInt(plainFileMagic);
            writeToStream(out);
        }
        // Flushing pushes buffered bytes out, so a failure such as a full disk shows in the status
        // before the target is replaced.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// A file that cannot be opened gives an empty set, so the result is never null.
std::unique_ptr<SxPropertySet> SxPropertySet::loadFromFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::make_unique<SxPropertySet>();
    return loadFromFileStream(in);
}

std::unique_ptr<SxPropertySet> SxPropertySet::loadFromFileStream(juce::InputStream& in)
{
    auto set = std::make_unique<SxPropertySet>();
    const int32_t magic = in.readInt();
    if (magic == compressedFileMagic)
    {
        // The decompressor does not own the stream, and its format matches the zlib data written
        // by saveToFile.
        juce::GZIPDecompressorInputStream unzipped(&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
        set->readFromStream(unzipped);
    }
    else
    {
        // Any other magic, "PROP" included, is followed by plain pairs.
        set->readFromStream(in);
    }
    return set;
}

// ---- XML property list -------------------------------------------------------------------

std::unique_ptr<juce::XmlElement> createPlistXml(const SxPropertySet& set, const juce::String&)
{
    // The image pairs are written into a copy, so the caller's set does not gain them.
    SxPropertySet copy(set);
    copy.setIntValue("propertyImageCount", int32_t(copy.images.size()));
    for (size_t i = 0; i < copy.images.size(); ++i)
    {
        const auto index = juce::String(int(i));
        // Image 0 is stored under names starting with "propertyImage0" and its path under
        // "propertyPath0"; restoreFromPlistXml builds the same names.
        copy.images[i]->saveToPropertySet(copy, "propertyImage" + index, false);
        copy.setStringValue("propertyPath" + index, copy.imagePaths[int(i)]);
    }
    copy.setIntValue("propertyAlphaImageCount", int32_t(copy.alphaImages.size()));
    for (size_t i = 0; i < copy.alphaImages.size(); ++i)
    {
        const auto index = juce::String(int(i));
        copy.alphaImages[i]->saveToPropertySet(copy, "propertyAlphaImage" + index, false);
        copy.setStringValue("propertyAlphaPath" + index, copy.alphaImagePaths[int(i)]);
    }

    const juce::ScopedLock lock(set.getLock());
    auto root = std::make_unique<juce::XmlElement>("plist");
    auto* dict = root->createNewChildElement("dict");
    const auto& pairs = copy.getAllProperties();
    for (int i = 0; i < pairs.size(); ++i)
    {
        dict->createNewChildElement("key")->addTextElement(pairs.getAllKeys()[i]);
        auto* value = dict->createNewChildElement("string");
        // An empty value leaves an empty element, which keeps keys and values alternating for the
        // reader.
        if (pairs.getAllValues()[i].isNotEmpty())
            value->addTextElement(pairs.getAllValues()[i]);
    }
    return root;
}

// The null result matters: SxPointList uses it to tell its XML form from its block form.
std::unique_ptr<juce::XmlElement> parsePlistText(const juce::String& text)
{
    return BoundedXml::parse(text);
}

void restoreFromPlistXml(SxPropertySet& set, const juce::XmlElement& root)
{
    const juce::ScopedLock lock(set.getLock());
    set.clear();
    auto& pairs = set.getAllProperties();

    // The first child is taken as the dictionary whatever its tag; without one the set stays
    // empty.
    const juce::XmlElement* dict = root.getFirstChildElement();
    if (dict == nullptr)
        return;
    for (const auto* keyElement = dict->getFirstChildElement(); keyElement != nullptr;)
    {
        // Elements pair up by position and their tags are not checked. A last key without a
        // partner gets an empty value.
        const auto* valueElement = keyElement->getNextElement();
        const juce::String key = keyElement->getAllSubText();
        const juce::String value = valueElement != nullptr ? valueElement->getAllSubText() : juce::String();
        if (key.isNotEmpty())
            setPair(pairs, key, value);
        keyElement = valueElement != nullptr ? valueElement->getNextElement() : nullptr;
    }

    // Every stored image needs a data pair of its own, so a count beyond the
    // number of pairs is a damaged file: it must not drive the loop.
    const int pairCount = pairs.size();
    // With 5 pairs, a claimed count of 1000 becomes 5 and a negative one 0. The limit is fixed
    // before the loops because they remove pairs.
    const int imageCount = juce::jlimit(0, pairCount, set.getIntValue("propertyImageCount", 0));
    for (int i = 0; i < imageCount; ++i)
    {
        const juce::String index(i);
        auto image = SxImageRgbaBytes::loadFromPropertySet(set, "propertyImage" + index, false);
        // addImage ignores null, so an image that did not load is skipped; its path pair is
        // removed all the same.
        set.addImage(image.get(), set.getValue("propertyPath" + index));
        set.removeValue("propertyPath" + index);
    }
    const int alphaCount = juce::jlimit(0, pairCount, set.getIntValue("propertyAlphaImageCount", 0));
    for (int i = 0; i < alphaCount; ++i)
    {
        const juce::String index(i);
        auto image = SxImageAlphaByte::loadFromPropertySet(set, "propertyAlphaImage" + index, false);
        set.addAlphaImage(image.get(), set.getValue("propertyAlphaPath" + index));
        // The path now lives in alphaImagePaths, so its pair is no longer needed among the
        // settings.
        set.removeValue("propertyAlphaPath" + index);
    }

    // setPair bypasses the change hook, so the restored pairs are reported here once, after the
    // images are in place.
    if (pairs.size() > 0)
        set.propertyChanged();
}
