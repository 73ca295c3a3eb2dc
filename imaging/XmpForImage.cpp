#include "imaging/XmpForImage.h"

#include "imaging/BoundedXml.h"
#include "imaging/SmallHelpers.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
// Each with its terminating zero, as the segments hold them.
constexpr std::string_view kPacketHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kExtensionHeader("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr size_t kLargestPayload = 65533;
constexpr const char* kXmlSpace = " \t\r\n";

constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExifNamespace = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kBasicNamespace = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kNoteNamespace = "http://ns.adobe.com/xmp/note/";
constexpr std::string_view kImageNamespace = "http://ns.google.com/photos/1.0/image/";
constexpr std::string_view kDepthNamespace = "http://ns.google.com/photos/1.0/depthmap/";
constexpr std::string_view kCameraNamespace = "http://ns.google.com/photos/1.0/camera/";
constexpr std::string_view kContainerNamespace = "http://ns.google.com/photos/1.0/container/";
constexpr std::string_view kGainMapNamespace = "http://ns.adobe.com/hdr-gain-map/1.0/";
constexpr std::string_view kAppleGainMapNamespace = "http://ns.apple.com/HDRGainMap/1.0/";
constexpr std::string_view kApplePixelDataNamespace = "http://ns.apple.com/pixeldatainfo/1.0/";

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
    // gain map (as Adobe and Google describe it, and as Apple does, with the
    // pixel format of its auxiliary images), the items appended to the file.
    if (uri == kImageNamespace || uri == kDepthNamespace || uri == kGainMapNamespace || uri == kAppleGainMapNamespace ||
        uri == kApplePixelDataNamespace)
        return Property::dropped;
    if (uri == kCameraNamespace && (startsWith(name, "MicroVideo") || startsWith(name, "MotionPhoto")))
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

// The stored picture's X and Y resolution: 0 and 1, or -1 for another.
int resolutionOf(std::string_view uri, std::string_view name)
{
    if (uri != kTiffNamespace)
        return -1;
    return name == "XResolution" ? 0 : name == "YResolution" ? 1 : -1;
}

// A property whose value the image states anew.
bool isStated(Property property)
{
    return property == Property::orientation || property == Property::width || property == Property::height;
}

std::string utf8Of(uint32_t code)
{
    if (code < 0x80)
        return {char(code)};
    if (code < 0x800)
        return {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))};
    if (code < 0x10000)
        return {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
    return {char(0xF0 | code >> 18), char(0x80 | (code >> 12 & 0x3F)), char(0x80 | (code >> 6 & 0x3F)),
            char(0x80 | (code & 0x3F))};
}

// The text of a reference, from what stands between '&' and ';'. The walk
// has let through only XML's five names and characters of Unicode's range.
std::string referenced(std::string_view name)
{
    const std::string_view names[] = {"amp", "lt", "gt", "quot", "apos"};
    const char* const texts[] = {"&", "<", ">", "\"", "'"};
    for (size_t i = 0; i < 5; ++i)
        if (name == names[i])
            return texts[i];
    const bool hex = name.size() > 1 && name[1] == 'x';
    uint32_t code = 0;
    for (const char c : name.substr(hex ? 2 : 1))
        code = hex ? code * 16 + uint32_t(juce::CharacterFunctions::getHexDigitValue(juce::juce_wchar(c)))
                   : code * 10 + uint32_t(c - '0');
    return utf8Of(code);
}

// An attribute's value as XML reads it: references expanded, a line end or
// any other white-space character one space. Namespaces are named so:
// "http://ns.adobe.com/tiff/1.0&#47;" is the TIFF namespace.
std::string expanded(std::string_view raw)
{
    std::string value;
    value.reserve(raw.size());
    for (size_t at = 0; at < raw.size(); ++at)
    {
        if (raw[at] == '&')
        {
            const size_t end = raw.find(';', at);
            value += referenced(raw.substr(at + 1, end - at - 1));
            at = end;
        }
        else if (raw[at] != '\r' || at + 1 == raw.size() || raw[at + 1] != '\n')
            value += isXmlSpace(raw[at]) ? ' ' : raw[at];
    }
    return value;
}

// One change to the packet's text: the bytes from begin to end become the
// replacement. Where a new value would not fit the segment, the whole
// property, from dropBegin to dropEnd, goes instead; a value swapped with
// another (swapped) never goes, as the pair keeps the text's length.
struct Edit
{
    size_t begin, end;
    std::string replacement;
    size_t dropBegin, dropEnd;
    bool swapped = false;
};

Edit dropOf(size_t begin, size_t end)
{
    return {begin, end, {}, begin, end};
}

// Where an element stands in the packet's RDF. Only the descriptions of the
// image itself (the children of rdf:RDF) and their own properties are
// edited: what lies inside a property's value (a structure, an array, the
// description of another document in xmpMM:Pantry, xmpMM:History or
// xmpMM:DerivedFrom) stays as it was.
enum class Role
{
    outside,  // around the RDF, as x:xmpmeta
    rdf,      // rdf:RDF
    node,     // a description of the image
    property, // one of its properties
    inside    // part of a property's value
};

Role roleOf(Role parent, bool isRdf)
{
    switch (parent)
    {
    case Role::outside:
        return isRdf ? Role::rdf : Role::outside;
    case Role::rdf:
        return Role::node;
    case Role::node:
        return Role::property;
    default:
        return Role::inside;
    }
}

// An attribute with its namespace and local name.
struct Named
{
    const BoundedXml::Attribute* attribute;
    std::string_view uri, local;

    bool isRdf(std::string_view name) const { return uri == kRdfNamespace && local == name; }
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

    // A picture turned by a quarter (orientations 5 to 8) becomes upright:
    // what was its X resolution is now its Y resolution. The two values
    // change places where each is stated once, as a plain number the other's
    // place can hold; otherwise (one stated alone, a qualified value) they
    // stay as they were, as a swap would invent or misplace a value.
    void swapResolutions()
    {
        if (!turned || orientationsStraight > 0 || resolutions[0].size() != 1 || resolutions[1].size() != 1 ||
            unswappable[0] || unswappable[1])
            return;
        const Span x = resolutions[0][0], y = resolutions[1][0];
        edits.push_back({x.begin, x.end, std::string(xml.substr(y.begin, y.end - y.begin)), x.begin, x.end, true});
        edits.push_back({y.begin, y.end, std::string(xml.substr(x.begin, x.end - x.begin)), y.begin, y.end, true});
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    }

    bool elementStarts(BoundedXml::Span tag, BoundedXml::Span name,
                       const std::vector<BoundedXml::Attribute>& attributes, bool empty) override
    {
        const size_t bindings = bound.size();
        if (!bindNamespaces(attributes))
            return false;
        const std::string_view element = textOf(name);
        std::string_view uri;
        named.clear();
        if (!isQualifiedName(element) || !namespaceOf(element, false, uri) || !nameAttributes(attributes))
            return false;
        const std::string_view local = localName(element);
        const Role parent = stack.empty() ? Role::outside : stack.back().role;
        const Open open{name, bindings, roleOf(parent, uri == kRdfNamespace && local == "RDF")};
        if (open.role == Role::node)
            editDescription();
        else if (open.role == Role::property)
            propertyStarts(tag, element, propertyOf(uri, local), resolutionOf(uri, local), empty);
        else if (open.role == Role::inside && isStated(current.property))
            insideStated(tag, element, uri == kRdfNamespace ? local : std::string_view(), empty);
        else if (open.role == Role::inside && current.resolution >= 0)
            current.plain = false; // a value that is not text
        if (!empty)
        {
            stack.push_back(open);
            return true;
        }
        if (open.role == Role::property)
            propertyEnds(tag);
        return close(open, tag);
    }

    bool elementEnds(BoundedXml::Span tag, BoundedXml::Span name) override
    {
        if (stack.empty() || textOf(name) != textOf(stack.back().name))
            return false; // closed in the wrong order
        const Open open = stack.back();
        stack.pop_back();
        if (current.valueOpen && stack.size() == current.valueLevel)
            valueEnds(tag);
        if (open.role == Role::property)
            propertyEnds(tag);
        return close(open, tag);
    }

private:
    struct Open
    {
        BoundedXml::Span name;
        size_t bindings; // how many prefixes were bound before its own
        Role role;
    };

    // The property of the image open now, and what its value was found to be.
    struct Current
    {
        Property property = Property::kept;
        size_t from = 0;        // where the element begins, with its line
        size_t content = 0;     // where its content begins
        size_t level = 0;       // its place on the stack
        bool resource = false;  // rdf:parseType="Resource": its value and qualifiers are its children
        bool elements = false;  // its value is a resource, not text
        bool node = false;      // it holds a node element
        bool refused = false;   // its value is no text that can be changed: it goes
        bool valueOpen = false; // inside the resource's rdf:value element
        size_t valueLevel = 0;  // the rdf:value element's place on the stack
        size_t valueFrom = 0;   // where its content begins
        bool valueFound = false;
        Edit value{};
        int resolution = -1; // a resolution's axis (0 for X, 1 for Y)
        bool plain = false;  // its value is text only
    };

    using Span = BoundedXml::Span;

    const std::string_view xml;
    const uint32_t width, height;
    std::vector<Open> stack;
    Current current;
    // Prefix ("" for the default namespace) to its namespaces, innermost last,
    // and the prefixes in the order they were bound, with their namespaces as
    // XML reads them (a deque keeps each in its place as it grows).
    std::unordered_map<std::string_view, std::vector<std::string_view>> namespaces;
    std::vector<std::string_view> bound;
    std::deque<std::string> uris;
    // Of one start tag's attributes: all names, and those that are no
    // namespace declarations with their namespace.
    std::vector<std::string_view> names;
    std::vector<Named> named;
    // The orientations the photo's descriptions state (turned: any from 5 to
    // 8; straight: how many others), and where its resolutions' values stand.
    bool turned = false;
    size_t orientationsStraight = 0;
    std::vector<Span> resolutions[2];
    bool unswappable[2] = {false, false};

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

    std::string newValue(Property property) const
    {
        return std::to_string(property == Property::orientation ? 1u : property == Property::width ? width : height);
    }

    // Binds the element's own namespace declarations; false for a name XML
    // refuses, an attribute given twice or a prefix unbound.
    bool bindNamespaces(const std::vector<BoundedXml::Attribute>& attributes)
    {
        names.clear();
        for (const BoundedXml::Attribute& a : attributes)
        {
            const std::string_view attribute = textOf(a.name);
            if (!isQualifiedName(attribute))
                return false;
            names.push_back(attribute);
            const bool declares = startsWith(attribute, "xmlns:");
            if (declares && a.value.end == a.value.begin)
                return false; // a prefix cannot be unbound
            if (declares || attribute == "xmlns")
                bind(declares ? attribute.substr(6) : std::string_view(), expanded(textOf(a.value)));
        }
        std::sort(names.begin(), names.end());
        return std::adjacent_find(names.begin(), names.end()) == names.end();
    }

    void bind(std::string_view prefix, std::string uri)
    {
        uris.push_back(std::move(uri));
        namespaces[prefix].push_back(uris.back());
        bound.push_back(prefix);
    }

    // The attributes other than namespace declarations, with their
    // namespaces; false for a prefix never bound.
    bool nameAttributes(const std::vector<BoundedXml::Attribute>& attributes)
    {
        for (const BoundedXml::Attribute& a : attributes)
        {
            const std::string_view attribute = textOf(a.name);
            std::string_view uri;
            if (attribute == "xmlns" || startsWith(attribute, "xmlns:"))
                continue;
            if (!namespaceOf(attribute, true, uri))
                return false;
            named.push_back({&a, uri, localName(attribute)});
        }
        return true;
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

    // The attributes of a description of the image are its properties.
    void editDescription()
    {
        for (const Named& n : named)
        {
            const BoundedXml::Attribute& a = *n.attribute;
            const Property property = propertyOf(n.uri, n.local);
            if (property == Property::dropped)
                edits.push_back(dropOf(a.whole.begin, a.whole.end));
            else if (isStated(property))
                edits.push_back({a.value.begin, a.value.end, newValue(property), a.whole.begin, a.whole.end});
            if (property == Property::orientation)
                noteOrientation(a.value);
            const int axis = resolutionOf(n.uri, n.local);
            if (axis >= 0)
                noteResolution(axis, a.value);
        }
    }

    void noteOrientation(Span value)
    {
        const std::string text = expanded(textOf(value));
        const size_t begin = text.find_first_not_of(' ');
        const size_t end = text.find_last_not_of(' ');
        const bool quarter = begin != std::string::npos && begin == end && text[begin] >= '5' && text[begin] <= '8';
        turned = turned || quarter;
        orientationsStraight += quarter ? 0 : 1;
    }

    // A value is moved as written, so only one made of characters that read
    // the same in an attribute and in an element's text: a number or a
    // fraction, with the white space around it left in its place.
    void noteResolution(int axis, Span value)
    {
        const std::string_view text = textOf(value);
        const size_t begin = text.find_first_not_of(kXmlSpace);
        const size_t end = text.find_last_not_of(kXmlSpace);
        const bool number =
            begin != std::string_view::npos &&
            text.substr(begin, end + 1 - begin).find_first_not_of("0123456789/.+-") == std::string_view::npos;
        if (number)
            resolutions[axis].push_back({value.begin + begin, value.begin + end + 1});
        else
            unswappable[axis] = true;
    }

    // A property's value is text, or a resource whose rdf:value is the value
    // and whose other properties qualify it. RDF allows no text beside
    // rdf:resource, rdf:parseType or property attributes: those forms have
    // their rdf:value changed, or go.
    void propertyStarts(BoundedXml::Span tag, std::string_view element, Property property, int resolution, bool empty)
    {
        current = {};
        current.property = property;
        current.resolution = resolution;
        if (resolution >= 0)
        {
            current.content = tag.end;
            // Plain text: no attributes but a language or a datatype.
            current.plain =
                !empty && std::all_of(named.begin(), named.end(),
                                      [](const Named& n) { return n.uri == kXmlNamespace || n.isRdf("datatype"); });
        }
        if (property == Property::kept)
            return;
        current.from = lineOf(tag.begin);
        current.content = tag.end;
        current.level = stack.size();
        if (property == Property::dropped)
            return;
        const Named* value = nullptr;
        bool qualifiers = false;
        for (const Named& n : named)
        {
            if (n.isRdf("parseType") && expanded(textOf(n.attribute->value)) == "Resource")
                current.resource = true;
            else if (n.isRdf("value"))
                value = &n;
            else if (n.uri == kRdfNamespace)
                current.refused = current.refused || !(n.isRdf("ID") || n.isRdf("datatype")); // rdf:resource and others
            else if (n.uri != kXmlNamespace)
                qualifiers = true;
        }
        // Property attributes make an empty element a resource, and are
        // allowed on no other.
        const bool attributes = value != nullptr || qualifiers;
        current.refused = current.refused || (attributes && (!empty || current.resource));
        current.elements = current.resource || attributes;
        if (current.refused || !empty)
            return;
        if (value != nullptr)
            noteValue(value->attribute->value);
        else if (!current.elements)
            noteValue({tag.end - 2, tag.end}, ">" + newValue(property) + "</" + std::string(element) + ">");
    }

    // Within a stated property: the rdf:value of its resource, a child of
    // the property (rdf:parseType="Resource") or of its one rdf:Description,
    // in element or in attribute form.
    void insideStated(BoundedXml::Span tag, std::string_view element, std::string_view rdfName, bool empty)
    {
        const size_t depth = stack.size() - current.level;
        current.elements = true;
        if (current.valueOpen)
            current.refused = true; // a value that is not text
        if (current.refused)
            return;
        if (depth == 1 && !current.resource)
        {
            current.refused = current.node || rdfName != "Description";
            current.node = true;
            for (const Named& n : named)
                if (n.isRdf("value"))
                    noteValue(n.attribute->value);
        }
        else if (rdfName == "value" && depth == (current.resource ? 1u : 2u))
            valueStarts(tag, element, empty);
    }

    void valueStarts(BoundedXml::Span tag, std::string_view element, bool empty)
    {
        for (const Named& n : named)
            if (n.uri != kXmlNamespace && !n.isRdf("datatype"))
                current.refused = true; // a resource or a structure
        if (empty)
            noteValue({tag.end - 2, tag.end}, ">" + newValue(current.property) + "</" + std::string(element) + ">");
        current.valueOpen = !empty;
        current.valueLevel = stack.size();
        current.valueFrom = tag.end;
    }

    void valueEnds(BoundedXml::Span tag)
    {
        current.valueOpen = false;
        noteValue({current.valueFrom, tag.begin});
    }

    // The one place the new value goes; a second rdf:value leaves the value
    // unclear, and the property goes.
    void noteValue(BoundedXml::Span span, std::string replacement = {})
    {
        current.refused = current.refused || current.valueFound;
        current.valueFound = true;
        current.value = {span.begin, span.end,
                         replacement.empty() ? newValue(current.property) : std::move(replacement), 0, 0};
    }

    void propertyEnds(BoundedXml::Span tag)
    {
        if (current.resolution >= 0 && current.plain)
            noteResolution(current.resolution, {current.content, tag.begin});
        else if (current.resolution >= 0)
            unswappable[current.resolution] = true;
        if (isStated(current.property) && !current.elements && !current.valueFound)
            noteValue({current.content, tag.begin}); // text
        if (current.property == Property::orientation && current.valueFound && !current.refused)
            noteOrientation({current.value.begin, current.value.end});
        if (isStated(current.property) && current.valueFound && !current.refused)
            edits.push_back({current.value.begin, current.value.end, current.value.replacement, current.from, tag.end});
        else if (current.property != Property::kept)
            edits.push_back(dropOf(current.from, tag.end)); // also a resource without rdf:value
        current = {};
    }

    // Where an element that goes begins: with the white space before it,
    // and where that holds line breaks, with the last of them, so that no
    // empty line is left behind.
    size_t lineOf(size_t tag) const
    {
        const size_t space = spaceBefore(tag);
        const size_t lineBreak = xml.substr(space, tag - space).rfind('\n');
        if (lineBreak == std::string_view::npos)
            return space;
        const size_t at = space + lineBreak;
        return at > space && xml[at - 1] == '\r' ? at - 1 : at;
    }

    size_t spaceBefore(size_t at) const
    {
        while (at > 0 && isXmlSpace(xml[at - 1]))
            --at;
        return at;
    }

    bool close(const Open& open, BoundedXml::Span tag)
    {
        while (bound.size() > open.bindings)
        {
            namespaces[bound.back()].pop_back();
            bound.pop_back();
            uris.pop_back();
        }
        if (stack.empty())
            rootEnd = tag.end;
        return true;
    }
};

// Gives up new values longer than the old, the last first, each with its
// whole property, until the text fits `room` with the padding given up.
bool giveUpGrowth(std::vector<Edit>& edits, size_t size, size_t padding, size_t room)
{
    ptrdiff_t length = ptrdiff_t(size);
    for (const Edit& e : edits)
        length += ptrdiff_t(e.replacement.size()) - ptrdiff_t(e.end - e.begin);
    const ptrdiff_t limit = ptrdiff_t(room + padding);
    for (auto e = edits.rbegin(); e != edits.rend() && length > limit; ++e)
        if (!e->swapped && e->replacement.size() > e->end - e->begin)
        {
            length -= ptrdiff_t(e->replacement.size()) - ptrdiff_t(e->end - e->begin);
            length -= ptrdiff_t(e->dropEnd - e->dropBegin);
            *e = dropOf(e->dropBegin, e->dropEnd);
        }
    return length <= limit;
}

} // namespace

bool isXmpPacket(const uint8_t* payload, size_t size)
{
    return startsWith(payload, size, kPacketHeader);
}

bool isExtendedXmp(const uint8_t* payload, size_t size)
{
    return startsWith(payload, size, kExtensionHeader);
}

bool fitXmpToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height,
                   [[maybe_unused]] bool turnedByQuarter)
{
    if (!isXmpPacket(payload.data(), payload.size()))
        return false;
    std::string bytes(payload.begin() + std::ptrdiff_t(kPacketHeader.size()), payload.end());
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
    fitting.swapResolutions();

    // The padding after the root element is what may shrink first, where a
    // new value is longer than the one it replaces.
    const size_t paddingEnd = std::min(xml.size(), xml.find_first_not_of(kXmlSpace, fitting.rootEnd));
    const size_t room = kLargestPayload - kPacketHeader.size();
    if (!giveUpGrowth(fitting.edits, bytes.size(), paddingEnd - fitting.rootEnd, room))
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
    const size_t tailBytes = fitted.size() + (xml.size() - copied);
    const size_t cut = tailBytes <= room ? 0 : tailBytes - room;
    fitted.append(xml, copied, paddingEnd - cut - copied);
    fitted.append(xml, paddingEnd, std::string_view::npos);

    payload.resize(kPacketHeader.size());
    payload.insert(payload.end(), fitted.begin(), fitted.end());
    return true;
}
