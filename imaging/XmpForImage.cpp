#include "imaging/XmpForImage.h"

#include "imaging/BoundedXml.h"
#include "imaging/Utf8Text.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace
{
// Each with its terminating zero, as the segments hold them.
constexpr char kPacketHeader[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kExtensionHeader[] = "http://ns.adobe.com/xmp/extension/";
constexpr size_t kLargestPayload = 65533;
constexpr const char* kXmlSpace = " \t\r\n";

const char* const kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";
const char* const kExifNamespace = "http://ns.adobe.com/exif/1.0/";
const char* const kBasicNamespace = "http://ns.adobe.com/xap/1.0/";
const char* const kNoteNamespace = "http://ns.adobe.com/xmp/note/";
const char* const kImageNamespace = "http://ns.google.com/photos/1.0/image/";
const char* const kDepthNamespace = "http://ns.google.com/photos/1.0/depthmap/";

bool startsWith(const uint8_t* payload, size_t size, const char* header, size_t headerBytes)
{
    return size >= headerBytes && std::memcmp(payload, header, headerBytes) == 0;
}

enum class Property
{
    kept,
    dropped,
    orientation,
    width,
    height
};

Property propertyOf(const juce::String& uri, const juce::String& name)
{
    if (uri == kImageNamespace || uri == kDepthNamespace)
        return Property::dropped;
    if ((uri == kBasicNamespace && name == "Thumbnails") || (uri == kNoteNamespace && name == "HasExtendedXMP"))
        return Property::dropped;
    if (uri == kTiffNamespace && name == "Orientation")
        return Property::orientation;
    if ((uri == kTiffNamespace && name == "ImageWidth") || (uri == kExifNamespace && name == "PixelXDimension"))
        return Property::width;
    if ((uri == kTiffNamespace && name == "ImageLength") || (uri == kExifNamespace && name == "PixelYDimension"))
        return Property::height;
    return Property::kept;
}

// Prefix to namespace, "" for the default namespace of elements.
using Namespaces = std::map<juce::String, juce::String>;

void declareNamespaces(const juce::XmlElement& element, Namespaces& namespaces)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const juce::String& name = element.getAttributeName(i);
        if (name == "xmlns")
            namespaces[{}] = element.getAttributeValue(i);
        else if (name.startsWith("xmlns:"))
            namespaces[name.substring(6)] = element.getAttributeValue(i);
    }
}

// What a qualified name is; an attribute without a prefix is in no namespace.
Property propertyNamed(const juce::String& qualified, const Namespaces& namespaces, bool attribute)
{
    const int colon = qualified.indexOfChar(':');
    if (colon < 0 && attribute)
        return Property::kept;
    const auto found = namespaces.find(colon < 0 ? juce::String() : qualified.substring(0, colon));
    return found == namespaces.end() ? Property::kept : propertyOf(found->second, qualified.substring(colon + 1));
}

struct Fitting
{
    uint32_t width, height;

    juce::String valueOf(Property property) const
    {
        return juce::String(property == Property::orientation ? 1u : property == Property::width ? width : height);
    }

    // The element's own declarations count for its name and its attributes.
    void fit(juce::XmlElement& element, Namespaces namespaces) const
    {
        declareNamespaces(element, namespaces);
        juce::StringArray dropped;
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const juce::String name = element.getAttributeName(i);
            if (name == "xmlns" || name.startsWith("xmlns:"))
                continue;
            const Property property = propertyNamed(name, namespaces, true);
            if (property == Property::dropped)
                dropped.add(name);
            else if (property != Property::kept)
                element.setAttribute(name, valueOf(property));
        }
        for (const juce::String& name : dropped)
            element.removeAttribute(name);

        std::vector<juce::XmlElement*> children;
        for (juce::XmlElement* child : element.getChildIterator())
            if (!child->isTextElement())
                children.push_back(child);
        for (juce::XmlElement* child : children)
        {
            Namespaces own = namespaces;
            declareNamespaces(*child, own);
            const Property property = propertyNamed(child->getTagName(), own, false);
            if (property == Property::dropped)
            {
                element.removeChildElement(child, true);
            }
            else if (property != Property::kept)
            {
                child->deleteAllChildElements();
                child->addTextElement(valueOf(property));
            }
            else
            {
                fit(*child, namespaces);
            }
        }
    }
};

} // namespace

bool isXmpPacket(const uint8_t* payload, size_t size)
{
    return startsWith(payload, size, kPacketHeader, sizeof(kPacketHeader));
}

bool isExtendedXmp(const uint8_t* payload, size_t size)
{
    return startsWith(payload, size, kExtensionHeader, sizeof(kExtensionHeader));
}

bool fitXmpToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height)
{
    if (!isXmpPacket(payload.data(), payload.size()))
        return false;
    std::string bytes(payload.begin() + std::ptrdiff_t(sizeof(kPacketHeader)), payload.end());
    // Some writers end the packet with a zero byte.
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    if (bytes.find('\0') != std::string::npos || !Utf8Text::isWellFormed(bytes.c_str()))
        return false;
    // The wrapper: the processing instruction that opens the packet, and the
    // one that closes it after the padding. Neither is part of the XML tree.
    size_t begin = 0;
    const size_t firstMark = bytes.find_first_not_of(kXmlSpace);
    if (firstMark != std::string::npos && bytes.compare(firstMark, 9, "<?xpacket") == 0)
    {
        begin = bytes.find("?>", firstMark);
        if (begin == std::string::npos)
            return false;
        begin += 2;
    }
    size_t end = bytes.rfind("<?xpacket");
    if (end == std::string::npos || end < begin)
        end = bytes.size();
    // White space before the tree, and the padding after it.
    const size_t treeBegin = std::min(end, bytes.find_first_not_of(kXmlSpace, begin));
    const size_t lastMark = bytes.find_last_not_of(kXmlSpace, end == 0 ? 0 : end - 1);
    const size_t treeEnd = lastMark == std::string::npos || lastMark < treeBegin ? treeBegin : lastMark + 1;

    const std::unique_ptr<juce::XmlElement> root =
        BoundedXml::parse(juce::String::fromUTF8(bytes.data() + treeBegin, int(treeEnd - treeBegin)));
    if (root == nullptr)
        return false;
    Fitting{width, height}.fit(*root, {});
    juce::XmlElement::TextFormat format = juce::XmlElement::TextFormat().withoutHeader();
    format.newLineChars = "\n";
    const juce::String tree = root->toString(format).trimEnd();

    // The padding (white space, one byte a character) is what may shrink.
    const size_t treeBytes = tree.getNumBytesAsUTF8();
    const size_t fixedBytes = sizeof(kPacketHeader) + treeBegin + treeBytes + (bytes.size() - end);
    if (fixedBytes > kLargestPayload)
        return false;
    const size_t padding = std::min(end - treeEnd, kLargestPayload - fixedBytes);

    payload.resize(sizeof(kPacketHeader));
    payload.insert(payload.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(treeBegin));
    const char* written = tree.toRawUTF8();
    payload.insert(payload.end(), written, written + treeBytes);
    payload.insert(payload.end(), bytes.begin() + std::ptrdiff_t(treeEnd),
                   bytes.begin() + std::ptrdiff_t(treeEnd + padding));
    payload.insert(payload.end(), bytes.begin() + std::ptrdiff_t(end), bytes.end());
    return true;
}
