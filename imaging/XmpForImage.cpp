#include "imaging/XmpForImage.h"

#include "imaging/BoundedXml.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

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
const char* const kCameraNamespace = "http://ns.google.com/photos/1.0/camera/";
const char* const kContainerNamespace = "http://ns.google.com/photos/1.0/container/";
const char* const kGainMapNamespace = "http://ns.adobe.com/hdr-gain-map/1.0/";
const char* const kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool startsWith(const uint8_t* payload, size_t size, const char* header, size_t headerBytes)
{
    return size >= headerBytes && std::memcmp(payload, header, headerBytes) == 0;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

enum class Property
{
    kept,
    dropped,
    orientation,
    width,
    height
};

Property propertyOf(std::string_view uri, std::string_view name)
{
    // Data the painting does not hold, and what describes it: a phone's copy
    // of the photo and its depth map, a motion photo's video, an HDR photo's
    // gain map, the items appended to the photo's file.
    if (uri == kImageNamespace || uri == kDepthNamespace || uri == kGainMapNamespace)
        return Property::dropped;
    if (uri == kCameraNamespace && (name.rfind("MicroVideo", 0) == 0 || name.rfind("MotionPhoto", 0) == 0))
        return Property::dropped;
    if ((uri == kContainerNamespace && name == "Directory") || (uri == kBasicNamespace && name == "Thumbnails") ||
        (uri == kNoteNamespace && name == "HasExtendedXMP"))
        return Property::dropped;
    if (uri == kTiffNamespace && name == "Orientation")
        return Property::orientation;
    if ((uri == kTiffNamespace && name == "ImageWidth") || (uri == kExifNamespace && name == "PixelXDimension"))
        return Property::width;
    if ((uri == kTiffNamespace && name == "ImageLength") || (uri == kExifNamespace && name == "PixelYDimension"))
        return Property::height;
    return Property::kept;
}

// One change to the packet's text: the bytes from begin to end become the
// replacement.
struct Edit
{
    size_t begin, end;
    std::string replacement;
};

// Reads the packet's XML once, in the order of its text, and notes the few
// changes it needs; everything else stays byte for byte, in its own encoding
// and layout. Namespaces are found through a stack of bindings per prefix, so
// the work is linear in the text however many declarations it holds.
class Fitting : public BoundedXml::Reader
{
public:
    Fitting(std::string_view xml, uint32_t width, uint32_t height) : xml(xml), width(width), height(height) {}

    std::vector<Edit> edits; // in the order of the text, none overlapping
    size_t rootEnd = 0;

    bool elementStarts(BoundedXml::Span tag, BoundedXml::Span name,
                       const std::vector<BoundedXml::Attribute>& attributes, bool empty) override
    {
        Open open{name, bound.size(), Property::kept, 0};
        names.clear();
        for (const BoundedXml::Attribute& a : attributes)
        {
            const std::string_view attribute = textOf(a.name);
            if (!isQualifiedName(attribute))
                return false;
            names.push_back(attribute);
            if (attribute == "xmlns")
                bind({}, textOf(a.value));
            else if (attribute.rfind("xmlns:", 0) == 0 && a.value.end > a.value.begin)
                bind(attribute.substr(6), textOf(a.value));
            else if (attribute.rfind("xmlns:", 0) == 0)
                return false; // a prefix cannot be unbound
        }
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end())
            return false; // an attribute given twice
        const std::string_view element = textOf(name);
        std::string_view uri;
        if (!isQualifiedName(element) || !namespaceOf(element, false, uri))
            return false;
        // The root is never a property, whatever its name.
        open.property = quiet > 0 || stack.empty() ? Property::kept : propertyOf(uri, localName(element));
        for (const BoundedXml::Attribute& a : attributes)
        {
            const std::string_view attribute = textOf(a.name);
            if (attribute == "xmlns" || attribute.rfind("xmlns:", 0) == 0)
                continue;
            if (!namespaceOf(attribute, true, uri))
                return false;
            if (quiet > 0 || open.property != Property::kept)
                continue;
            const Property property = propertyOf(uri, localName(attribute));
            if (property == Property::dropped)
                edits.push_back({a.whole.begin, a.whole.end, {}});
            else if (property != Property::kept)
                edits.push_back({a.value.begin, a.value.end, valueOf(property)});
        }
        if (open.property == Property::dropped)
            open.from = lineOf(tag.begin);
        else if (open.property != Property::kept)
            open.from = tag.end;
        if (empty)
        {
            // A stated value with nothing in it gets its value all the same.
            if (open.property != Property::kept && open.property != Property::dropped)
                edits.push_back(
                    {tag.end - 2, tag.end, ">" + valueOf(open.property) + "</" + std::string(element) + ">"});
            return close(open, tag);
        }
        if (open.property != Property::kept)
            ++quiet;
        stack.push_back(open);
        return true;
    }

    bool elementEnds(BoundedXml::Span tag, BoundedXml::Span name) override
    {
        if (stack.empty() || textOf(name) != textOf(stack.back().name))
            return false; // closed in the wrong order
        const Open open = stack.back();
        stack.pop_back();
        if (open.property != Property::kept)
            --quiet;
        if (open.property != Property::kept && open.property != Property::dropped)
            edits.push_back({open.from, tag.begin, valueOf(open.property)});
        return close(open, tag);
    }

private:
    struct Open
    {
        BoundedXml::Span name;
        size_t bindings;   // how many prefixes were bound before its own
        Property property; // kept also inside what goes or gets a new value
        size_t from;       // where what goes or changes begins
    };

    const std::string_view xml;
    const uint32_t width, height;
    std::vector<Open> stack;
    // Within what goes or gets a new value nothing else changes.
    int quiet = 0;
    // Prefix ("" for the default namespace) to its namespaces, innermost last,
    // and the prefixes in the order they were bound.
    std::unordered_map<std::string_view, std::vector<std::string_view>> namespaces;
    std::vector<std::string_view> bound;
    std::vector<std::string_view> names; // of one start tag's attributes

    std::string_view textOf(BoundedXml::Span span) const { return xml.substr(span.begin, span.end - span.begin); }

    // A name, or a prefix and a name joined by one colon; the walk has let
    // only ASCII letters, digits and "_:.-" into names.
    static bool isQualifiedName(std::string_view qualified)
    {
        const auto isName = [](std::string_view part)
        { return !part.empty() && part[0] != '-' && part[0] != '.' && (part[0] < '0' || part[0] > '9'); };
        const size_t colon = qualified.find(':');
        if (colon == std::string_view::npos)
            return isName(qualified);
        const std::string_view local = qualified.substr(colon + 1);
        return isName(qualified.substr(0, colon)) && isName(local) && local.find(':') == std::string_view::npos;
    }

    static std::string_view localName(std::string_view qualified)
    {
        const size_t colon = qualified.find(':');
        return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    }

    std::string valueOf(Property property) const
    {
        return std::to_string(property == Property::orientation ? 1u : property == Property::width ? width : height);
    }

    void bind(std::string_view prefix, std::string_view uri)
    {
        namespaces[prefix].push_back(uri);
        bound.push_back(prefix);
    }

    // An attribute without a prefix is in no namespace, an element in the
    // default one; a prefix never bound makes the XML unreadable as XMP.
    bool namespaceOf(std::string_view qualified, bool attribute, std::string_view& uri) const
    {
        const size_t colon = qualified.find(':');
        uri = {};
        if (colon == std::string_view::npos && attribute)
            return true;
        const std::string_view prefix =
            colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
        if (prefix == "xml")
        {
            uri = kXmlNamespace;
            return true;
        }
        const auto found = namespaces.find(prefix);
        if (found != namespaces.end() && !found->second.empty())
            uri = found->second.back();
        return colon == std::string_view::npos || !uri.empty();
    }

    // Where an element that goes begins: with the line it stands on when
    // nothing else does, so that no empty line is left behind.
    size_t lineOf(size_t tag) const
    {
        size_t from = tag;
        while (from > 0 && isXmlSpace(xml[from - 1]))
            --from;
        for (size_t end = tag; end > from; --end)
            if (xml[end - 1] == '\n')
                return end - 1 > from && xml[end - 2] == '\r' ? end - 2 : end - 1;
        return from;
    }

    bool close(const Open& open, BoundedXml::Span tag)
    {
        if (open.property == Property::dropped && quiet == 0)
            edits.push_back({open.from, tag.end, {}});
        while (bound.size() > open.bindings)
        {
            namespaces[bound.back()].pop_back();
            bound.pop_back();
        }
        if (stack.empty())
            rootEnd = tag.end;
        return true;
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
    // XML holds no control characters but tab and line ends.
    if (std::any_of(bytes.begin(), bytes.end(),
                    [](char c) { return uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; }))
        return false;
    // A byte-order mark may open the packet, before its xpacket instruction.
    const size_t mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::string_view xml = std::string_view(bytes).substr(mark);
    Fitting fitting(xml, width, height);
    if (!BoundedXml::walk(xml.data(), fitting))
        return false;

    std::string fitted(bytes, 0, mark);
    fitted.reserve(bytes.size());
    size_t copied = 0;
    for (const Edit& edit : fitting.edits)
    {
        fitted.append(xml, copied, edit.begin - copied);
        fitted += edit.replacement;
        copied = edit.end;
    }
    // The padding after the root element is what may shrink, where a new
    // value is longer than the one it replaces.
    const size_t paddingEnd = std::min(xml.size(), xml.find_first_not_of(kXmlSpace, fitting.rootEnd));
    const size_t tailBytes = fitted.size() + (xml.size() - copied);
    const size_t room = kLargestPayload - sizeof(kPacketHeader);
    const size_t cut = tailBytes <= room ? 0 : tailBytes - room;
    if (cut > paddingEnd - fitting.rootEnd)
        return false;
    fitted.append(xml, copied, paddingEnd - cut - copied);
    fitted.append(xml, paddingEnd, std::string_view::npos);

    payload.resize(sizeof(kPacketHeader));
    payload.insert(payload.end(), fitted.begin(), fitted.end());
    return true;
}
