#include "imaging/XmpForImage.h"

#include "imaging/BoundedXml.h"
#include "imaging/ExifNumbers.h"
#include "imaging/ExtendedXmp.h"
#include "imaging/SmallHelpers.h"
#include "imaging/XmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
// With its terminating zero, as the segment holds it.
constexpr std::string_view kPacketHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr size_t kLargestPayload = 65533;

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

using Span = BoundedXml::Span;

enum class Property
{
    kept,
    dropped,
    orientation,
    width,
    height,
    xResolution,
    yResolution,
    resolutionUnit,
    extension // the GUID of the extended XMP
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
    if ((uri == kContainerNamespace && name == "Directory") || (uri == kBasicNamespace && name == "Thumbnails"))
        return Property::dropped;
    if (uri == kNoteNamespace && name == "HasExtendedXMP")
        return Property::extension;
    if (uri == kTiffNamespace && name == "Orientation")
        return Property::orientation;
    if ((uri == kTiffNamespace && name == "ImageWidth") || (uri == kExifNamespace && name == "PixelXDimension"))
        return Property::width;
    if ((uri == kTiffNamespace && name == "ImageLength") || (uri == kExifNamespace && name == "PixelYDimension"))
        return Property::height;
    if (uri == kTiffNamespace && name == "XResolution")
        return Property::xResolution;
    if (uri == kTiffNamespace && name == "YResolution")
        return Property::yResolution;
    if (uri == kTiffNamespace && name == "ResolutionUnit")
        return Property::resolutionUnit;
    return Property::kept;
}

// A property whose value the image states anew.
bool isStated(Property property)
{
    return property == Property::orientation || property == Property::width || property == Property::height;
}

// A property whose value the fitting reads, changes or moves.
bool isLocated(Property property)
{
    return property != Property::kept && property != Property::dropped;
}

bool isResolution(Property property)
{
    return property == Property::xResolution || property == Property::yResolution ||
           property == Property::resolutionUnit;
}

// X, Y and the unit as 0, 1 and 2.
int resolutionIndex(Property property)
{
    return property == Property::xResolution ? 0 : property == Property::yResolution ? 1 : 2;
}

// A number as XMP writes TIFF's rationals: "300", "72.5" or "300/1"; 0
// where it reads as none.
double rationalOf(std::string_view text)
{
    const auto decimal = [](std::string_view digits)
    {
        if (digits.find_first_of("0123456789") == std::string_view::npos ||
            digits.find_first_not_of("0123456789.") != std::string_view::npos ||
            std::count(digits.begin(), digits.end(), '.') > 1)
            return -1.0;
        return juce::String(digits.data(), digits.size()).getDoubleValue();
    };
    const size_t slash = text.find('/');
    const double numerator = decimal(XmlText::trimmed(text.substr(0, slash)));
    const double denominator =
        slash == std::string_view::npos ? 1.0 : decimal(XmlText::trimmed(text.substr(slash + 1)));
    if (numerator <= 0.0 || denominator <= 0.0)
        return 0.0;
    return numerator / denominator;
}

// True where the text reads as the value, but for the rounding of writing it.
bool agrees(std::string_view text, double value)
{
    return std::abs(rationalOf(text) - value) <= value * 1e-6;
}

// A resolution as XMP writes it: a rational "n/d" of 32-bit numbers, the
// nearest there is, or where the photo wrote a plain number (rational false),
// a decimal that reads as the value.
std::string numberText(double value, bool rational)
{
    char text[64];
    if (!rational)
    {
        std::snprintf(text, sizeof text, "%.6f", value);
        std::string decimal(text);
        decimal.erase(decimal.find_last_not_of('0') + 1);
        if (!decimal.empty() && decimal.back() == '.')
            decimal.pop_back();
        if (agrees(decimal, value))
            return decimal;
    }
    // The convergents of the value's continued fraction, while both numbers
    // fit in 32 bits.
    constexpr double largest = 4294967295.0;
    double n0 = 0.0, n1 = 1.0, d0 = 1.0, d1 = 0.0, rest = value;
    for (int i = 0; i < 64; ++i)
    {
        const double whole = std::floor(rest);
        const double n2 = whole * n1 + n0, d2 = whole * d1 + d0;
        if (n2 > largest || d2 > largest)
            break;
        n0 = n1, n1 = n2, d0 = d1, d1 = d2;
        if (std::abs(n1 / d1 - value) <= value * 1e-12 || rest - whole < 1e-12)
            break;
        rest = 1.0 / (rest - whole);
    }
    if (d1 == 0.0 || n1 == 0.0) // beyond what 32 bits hold, either way
        return value >= 1.0 ? "4294967295/1" : "1/4294967295";
    std::snprintf(text, sizeof text, "%.0f/%.0f", n1, d1);
    return text;
}

// A name, or a prefix and a name joined by one colon; the walk has let
// only ASCII letters, digits and "_:.-" into names.
bool isQualifiedName(std::string_view qualified)
{
    const auto isName = [](std::string_view part)
    { return !part.empty() && part[0] != '-' && part[0] != '.' && (part[0] < '0' || part[0] > '9'); };
    const size_t colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return isName(qualified);
    const std::string_view local = qualified.substr(colon + 1);
    return isName(qualified.substr(0, colon)) && isName(local) && local.find(':') == std::string_view::npos;
}

std::string_view localName(std::string_view qualified)
{
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The namespaces in scope at each point of the text: a stack of bindings per
// prefix, so that finding one costs the same however many are declared.
class NamespaceScope
{
public:
    // How many bindings are in scope: where a scope opened, to close it.
    size_t depth() const { return bound.size(); }

    // Binds a prefix ("" for the default namespace) to the namespace of the
    // declaration's value as written; false where the value does not read.
    bool bind(std::string_view prefix, std::string_view raw)
    {
        std::string uri;
        if (!XmlText::read(raw, true, uri))
            return false;
        uris.push_back(std::move(uri));
        namespaces[prefix].push_back(uris.back());
        bound.push_back(prefix);
        return true;
    }

    void closeTo(size_t depth)
    {
        while (bound.size() > depth)
        {
            namespaces[bound.back()].pop_back();
            bound.pop_back();
            uris.pop_back();
        }
    }

    // An attribute without a prefix is in no namespace, an element in the
    // default one; false for a prefix never bound.
    bool uriOf(std::string_view qualified, bool attribute, std::string_view& uri) const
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

private:
    // Prefix to its namespaces, innermost last, and the prefixes in the
    // order they were bound, with their namespaces as XML reads them (a
    // deque keeps each in its place as it grows).
    std::unordered_map<std::string_view, std::vector<std::string_view>> namespaces;
    std::vector<std::string_view> bound;
    std::deque<std::string> uris;
};

// One change to the packet's text: the bytes from begin to end become the
// replacement. Where a new value would not fit the segment, the whole
// property, from dropBegin to dropEnd, goes instead; where one of the
// resolution's goes so, all of them go (resolution), as the rest may read
// otherwise without it (a resolution without its unit is in inches).
struct Edit
{
    size_t begin, end;
    std::string replacement;
    size_t dropBegin, dropEnd;
    bool resolution = false;

    bool grows() const { return replacement.size() > end - begin; }
    bool drops() const { return replacement.empty() && begin == dropBegin && end == dropEnd; }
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

// Where a property's value is written: the text of the property element or
// of an attribute of the description, or the rdf:value of a qualified value
// (qualified), as an attribute or as element text. An element without
// content (emptyElement, its name) has its "/>" as the span: a new value is
// written there as content and end tag.
struct Located
{
    Span span;
    bool attribute = false;
    bool qualified = false;
    std::string_view emptyElement;
};

// Where one property of the image holds its value, found as its element is
// walked: its text, or a resource whose rdf:value is the value and whose
// other properties qualify it. RDF allows no text beside rdf:resource,
// rdf:parseType or property attributes: a form whose value is no text, or
// that holds two values, has none that can be read or changed.
class PropertyValue
{
public:
    PropertyValue() = default;

    // At the property's start tag; `level` is how many elements enclose it.
    PropertyValue(std::string_view xml, Span tag, std::string_view element, const std::vector<Named>& named, bool empty,
                  size_t level)
        : xml(xml), content(tag.end), level(level)
    {
        const Named* value = nullptr;
        bool qualifiers = false;
        for (const Named& n : named)
        {
            std::string type;
            if (n.isRdf("parseType") && XmlText::read(textOf(n.attribute->value), true, type) && type == "Resource")
                resource = true;
            else if (n.isRdf("value"))
                value = &n;
            else if (n.uri == kRdfNamespace)
                refused = refused || !(n.isRdf("ID") || n.isRdf("datatype")); // rdf:resource and others
            else if (n.uri != kXmlNamespace)
                qualifiers = true;
        }
        // Property attributes make an empty element a resource, and are
        // allowed on no other.
        const bool attributes = value != nullptr || qualifiers;
        refused = refused || (attributes && (!empty || resource));
        elements = resource || attributes;
        if (refused || !empty)
            return;
        if (value != nullptr)
            note({value->attribute->value, true, true, {}});
        else if (!elements)
            noteEmpty(tag, element, false);
    }

    // An element inside the property: the rdf:value of its resource, a
    // child of the property (rdf:parseType="Resource") or of its one
    // rdf:Description, in element or in attribute form, or a qualifier.
    // `enclosing` counts the elements around the child.
    void childStarts(Span tag, std::string_view child, std::string_view rdfName, const std::vector<Named>& named,
                     bool empty, size_t enclosing)
    {
        elements = true;
        if (valueOpen || enclosing <= level)
            refused = true; // a value that is not text
        if (refused)
            return;
        const size_t depth = enclosing - level;
        if (depth == 1 && !resource)
        {
            refused = node || rdfName != "Description";
            node = true;
            for (const Named& n : named)
                if (n.isRdf("value"))
                    note({n.attribute->value, true, true, {}});
        }
        else if (rdfName == "value" && depth == (resource ? 1u : 2u))
        {
            for (const Named& n : named)
                if (n.uri != kXmlNamespace && !n.isRdf("datatype"))
                    refused = true; // a resource or a structure
            if (empty)
                noteEmpty(tag, child, true);
            valueOpen = !empty;
            valueLevel = enclosing;
            valueFrom = tag.end;
        }
    }

    // An end tag inside the property; `enclosing` counts the elements
    // around the one that ends.
    void childEnds(Span tag, size_t enclosing)
    {
        if (!valueOpen || enclosing != valueLevel)
            return;
        valueOpen = false;
        if (tag.begin >= valueFrom)
            note({{valueFrom, tag.begin}, false, true, {}});
        else
            refused = true;
    }

    // At the property's end tag (its start tag where it is empty): where
    // its value is, or false where it has none that can be read or changed.
    bool ends(Span tag, Located& located)
    {
        if (!elements && !found && tag.begin >= content)
            note({{content, tag.begin}, false, false, {}}); // text
        located = value;
        return found && !refused;
    }

    size_t enclosingLevel() const { return level; }

private:
    std::string_view xml;
    size_t content = 0;     // where its content begins
    size_t level = 0;       // how many elements enclose the property
    bool resource = false;  // rdf:parseType="Resource": its value and qualifiers are its children
    bool elements = false;  // its value is a resource, not text
    bool node = false;      // it holds a node element
    bool refused = false;   // its value is no text that can be changed
    bool valueOpen = false; // inside the resource's rdf:value element
    size_t valueLevel = 0;  // how many elements enclose that rdf:value
    size_t valueFrom = 0;   // where its content begins
    bool found = false;
    Located value;

    std::string_view textOf(Span span) const { return xml.substr(span.begin, span.end - span.begin); }

    // The one place of the value; a second leaves the value unclear.
    void note(const Located& located)
    {
        refused = refused || found;
        found = true;
        value = located;
    }

    // An element without content holds its value as empty text: its "/>"
    // is where the value goes, written out as content and end tag.
    void noteEmpty(Span tag, std::string_view name, bool qualified)
    {
        if (tag.end < tag.begin + 2 || textOf({tag.end - 2, tag.end}) != "/>")
        {
            refused = true;
            return;
        }
        note({{tag.end - 2, tag.end}, false, qualified, name});
    }
};

// Reads the packet's XML once, in the order of its text, and notes the few
// changes it needs; everything else stays byte for byte, in its own encoding
// and layout.
class Fitting : public BoundedXml::Reader
{
public:
    Fitting(std::string_view xml, uint32_t width, uint32_t height) : xml(xml), width(width), height(height) {}

    std::vector<Edit> edits; // in the order of the text, none overlapping
    size_t rootEnd = 0;
    // The properties of the image that stay, other than its extension.
    size_t propertiesKept = 0;

    // A HasExtendedXMP of the image, cut out (whole) unless the extended XMP
    // it names is kept.
    struct Extension
    {
        Located value;
        Span whole;
    };
    std::vector<Extension> extensions;

    // Where the photo's own descriptions state its resolution: every X and Y
    // resolution and resolution unit, in the order of the text.
    struct ResolutionPlace
    {
        int which;     // 0 X, 1 Y, 2 the unit
        bool found;    // its value is text that can be read or changed
        Located value; // where that is
        Span whole;    // what goes where the property does
    };
    std::vector<ResolutionPlace> resolutionPlaces;

    // The one HasExtendedXMP names the extended XMP kept, by its GUID,
    // instead of being cut out.
    void nameExtension(const std::string& guid)
    {
        if (extensions.size() != 1)
            return;
        const Extension& e = extensions[0];
        for (Edit& edit : edits)
            if (edit.begin == e.whole.begin && edit.end == e.whole.end && edit.replacement.empty())
                edit = {e.value.span.begin, e.value.span.end, guid, e.whole.begin, e.whole.end};
    }

    bool namesExtension(const std::string& guid) const
    {
        return std::any_of(edits.begin(), edits.end(), [&guid](const Edit& e) { return e.replacement == guid; });
    }

    // The image's resolution as the packet states it: the text of the first
    // X and Y resolution and resolution unit that reads as text; empty for
    // none.
    std::string resolutionText(int which) const
    {
        for (const ResolutionPlace& place : resolutionPlaces)
            if (place.which == which && place.found)
                if (std::string text = textRead(place.value); !text.empty())
                    return text;
        return {};
    }

    // True where a place states X (0), Y (1) or the unit (2), in any form.
    bool states(int which) const
    {
        return std::any_of(resolutionPlaces.begin(), resolutionPlaces.end(),
                           [which](const ResolutionPlace& p) { return p.which == which; });
    }

    // The X (0) or Y (1) resolution as the packet states it: nothing where
    // no place states it, 0 where the value stated is no number.
    std::optional<double> resolutionNumber(int which) const
    {
        if (!states(which))
            return std::nullopt;
        return rationalOf(resolutionText(which));
    }

    // True where every place of the resolution can state the image's.
    bool canStateResolution() const
    {
        return std::all_of(resolutionPlaces.begin(), resolutionPlaces.end(),
                           [this](const ResolutionPlace& p) { return isWritable(p); });
    }

    // True where a resolution unit stands in a form that can state the
    // image's.
    bool statesUnit() const
    {
        return std::any_of(resolutionPlaces.begin(), resolutionPlaces.end(),
                           [this](const ResolutionPlace& p) { return p.which == 2 && isWritable(p); });
    }

    // Every place the resolution is stated in states the image's: a value
    // that already reads as it stays as written, another is written anew in
    // the form the photo used ("300/1" or "300"). Where the image states
    // none, or where no unit is stated (TIFF then means inches: centimetres
    // are stated in inches) and the image states only a ratio, they all go.
    // unitStated: a unit stands in this packet or the rest of it.
    void stateResolution(const ImageResolution& image, bool unitStated)
    {
        const bool inches = !unitStated && image.unit == ImageResolution::Unit::centimetre;
        const bool none = !image.isStated() || (!unitStated && image.unit == ImageResolution::Unit::none);
        const double values[2] = {inches ? image.dotsPerInchX() : image.x, inches ? image.dotsPerInchY() : image.y};
        for (const ResolutionPlace& place : resolutionPlaces)
        {
            // Each place's edit, even where nothing changes, so that all can
            // go together where one does not fit.
            Edit edit = dropOf(place.whole.begin, place.whole.end);
            edit.resolution = true;
            if (!none && isWritable(place))
            {
                const std::string photo = textRead(place.value);
                const bool unit = place.which == 2;
                const double value = unit ? 0.0 : values[place.which];
                std::string text = unit ? std::to_string(int(image.unit))
                                        : numberText(value, photo.find('/') != std::string::npos || photo.empty());
                const Span at = place.value.span;
                if (unit ? photo == text : agrees(photo, value))
                    edit.begin = edit.end = at.begin, text.clear();
                else
                    edit.begin = at.begin, edit.end = at.end;
                if (!text.empty() && !place.value.emptyElement.empty())
                    text = ">" + text + "</" + std::string(place.value.emptyElement) + ">";
                edit.replacement = std::move(text);
            }
            edits.push_back(std::move(edit));
        }
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    }

    std::string textRead(const Located& located) const
    {
        std::string text;
        if (!located.emptyElement.empty() || !XmlText::read(textOf(located.span), located.attribute, text))
            return {};
        return std::string(XmlText::trimmed(text));
    }

    bool elementStarts(Span tag, Span name, const std::vector<BoundedXml::Attribute>& attributes, bool empty) override
    {
        const size_t bindings = scope.depth();
        if (!bindNamespaces(attributes))
            return false;
        const std::string_view element = textOf(name);
        std::string_view uri;
        if (!isQualifiedName(element) || !scope.uriOf(element, false, uri) || !nameAttributes(attributes))
            return false;
        const std::string_view local = localName(element);
        const Role parent = stack.empty() ? Role::outside : stack.back().role;
        const Open open{name, bindings, roleOf(parent, uri == kRdfNamespace && local == "RDF")};
        if (open.role == Role::node)
            editDescription();
        else if (open.role == Role::property)
            propertyStarts(tag, element, propertyOf(uri, local), empty);
        else if (open.role == Role::inside && isLocated(current.property))
            current.value.childStarts(tag, element, uri == kRdfNamespace ? local : std::string_view(), named, empty,
                                      stack.size());
        if (!empty)
        {
            stack.push_back(open);
            return true;
        }
        if (open.role == Role::property)
            propertyEnds(tag);
        return close(open, tag);
    }

    bool elementEnds(Span tag, Span name) override
    {
        if (stack.empty() || textOf(name) != textOf(stack.back().name))
            return false; // closed in the wrong order
        const Open open = stack.back();
        stack.pop_back();
        if (isLocated(current.property))
            current.value.childEnds(tag, stack.size());
        if (open.role == Role::property)
            propertyEnds(tag);
        return close(open, tag);
    }

private:
    struct Open
    {
        Span name;
        size_t bindings; // how many prefixes were bound before its own
        Role role;
    };

    // The property of the image open now.
    struct Current
    {
        Property property = Property::kept;
        size_t from = 0; // where the element begins, with its line
        PropertyValue value;
    };

    const std::string_view xml;
    const uint32_t width, height;
    std::vector<Open> stack;
    Current current;
    NamespaceScope scope;
    // Of one start tag's attributes: all names, and those that are no
    // namespace declarations with their namespace.
    std::vector<std::string_view> names;
    std::vector<Named> named;

    std::string_view textOf(Span span) const { return xml.substr(span.begin, span.end - span.begin); }

    // A value that can be written anew where it stands: an attribute's, or
    // an element's content of text, references and CDATA, which every
    // reader reads as XML does (a comment some take for part of the text).
    bool isWritable(const ResolutionPlace& place) const
    {
        return place.found && (place.value.attribute || !place.value.emptyElement.empty() ||
                               XmlText::isPlainContent(textOf(place.value.span)));
    }

    std::string newValue(Property property) const
    {
        return std::to_string(property == Property::orientation ? 1u : property == Property::width ? width : height);
    }

    std::string replacementOf(Property property, const Located& located) const
    {
        if (located.emptyElement.empty())
            return newValue(property);
        return ">" + newValue(property) + "</" + std::string(located.emptyElement) + ">";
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
            if ((declares || attribute == "xmlns") &&
                !scope.bind(declares ? attribute.substr(6) : std::string_view(), textOf(a.value)))
                return false;
        }
        std::sort(names.begin(), names.end());
        return std::adjacent_find(names.begin(), names.end()) == names.end();
    }

    // The attributes other than namespace declarations, with their
    // namespaces; false for a prefix never bound.
    bool nameAttributes(const std::vector<BoundedXml::Attribute>& attributes)
    {
        named.clear();
        for (const BoundedXml::Attribute& a : attributes)
        {
            const std::string_view attribute = textOf(a.name);
            std::string_view uri;
            if (attribute == "xmlns" || startsWith(attribute, "xmlns:"))
                continue;
            if (!scope.uriOf(attribute, true, uri))
                return false;
            named.push_back({&a, uri, localName(attribute)});
        }
        return true;
    }

    // The attributes of a description of the image are its properties.
    void editDescription()
    {
        for (const Named& n : named)
        {
            const BoundedXml::Attribute& a = *n.attribute;
            const Property property = propertyOf(n.uri, n.local);
            if (n.uri != kRdfNamespace && n.uri != kXmlNamespace)
                propertyFound(property);
            valueFound(property, {a.value, true, false, {}}, a.whole);
        }
    }

    void propertyStarts(Span tag, std::string_view element, Property property, bool empty)
    {
        current = {};
        current.property = property;
        propertyFound(property);
        if (property == Property::kept)
            return;
        current.from = lineOf(tag.begin);
        if (isLocated(property))
            current.value = PropertyValue(xml, tag, element, named, empty, stack.size());
    }

    // At the property's end tag, or its start tag where it is empty.
    void propertyEnds(Span tag)
    {
        Located located;
        bool found = false;
        if (isLocated(current.property))
        {
            // Only the property's own end: one inside it closes nothing here.
            if (current.value.enclosingLevel() != stack.size())
                return;
            found = current.value.ends(tag, located);
        }
        if (found)
            valueFound(current.property, located, {current.from, tag.end});
        else if (current.property != Property::kept)
        {
            // A value that cannot be read or changed: what the image states
            // anew or lacks goes, a resolution when it is stated.
            if (isResolution(current.property))
                resolutionPlaces.push_back({resolutionIndex(current.property), false, {}, {current.from, tag.end}});
            else if (current.property == Property::dropped || current.property == Property::extension ||
                     isStated(current.property))
                edits.push_back(dropOf(current.from, tag.end)); // also a resource without rdf:value
        }
        current = {};
    }

    void propertyFound(Property property)
    {
        if (property != Property::dropped && property != Property::extension)
            ++propertiesKept;
    }

    // A property of the image and where its value is; `whole` is what goes
    // where the property does.
    void valueFound(Property property, const Located& located, Span whole)
    {
        if (property == Property::dropped)
            edits.push_back(dropOf(whole.begin, whole.end));
        else if (isStated(property))
            edits.push_back(
                {located.span.begin, located.span.end, replacementOf(property, located), whole.begin, whole.end});
        else if (property == Property::extension)
        {
            edits.push_back(dropOf(whole.begin, whole.end));
            extensions.push_back({located, whole});
        }
        else if (isResolution(property))
            resolutionPlaces.push_back({resolutionIndex(property), true, located, whole});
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
        while (at > 0 && XmlText::isSpace(xml[at - 1]))
            --at;
        return at;
    }

    bool close(const Open& open, Span tag)
    {
        scope.closeTo(open.bindings);
        if (stack.empty())
            rootEnd = tag.end;
        return true;
    }
};

// Gives up new values longer than the old, the last first, each with its
// whole property, until the text fits `room` with the padding given up. The
// resolution's values are given up all together, where together they grow.
bool giveUpGrowth(std::vector<Edit>& edits, size_t size, size_t padding, size_t room)
{
    const auto growth = [](const Edit& e) { return ptrdiff_t(e.replacement.size()) - ptrdiff_t(e.end - e.begin); };
    ptrdiff_t length = ptrdiff_t(size), resolutionGrowth = 0;
    for (const Edit& e : edits)
    {
        length += growth(e);
        if (e.resolution)
            resolutionGrowth += growth(e);
    }
    const auto drop = [&](Edit& e)
    {
        if (e.drops())
            return;
        length -= growth(e) + ptrdiff_t(e.dropEnd - e.dropBegin);
        e = dropOf(e.dropBegin, e.dropEnd);
    };
    const ptrdiff_t limit = ptrdiff_t(room + padding);
    for (auto e = edits.rbegin(); e != edits.rend() && length > limit; ++e)
    {
        if (!e->grows())
            continue;
        if (!e->resolution)
            drop(*e);
        else if (resolutionGrowth > 0)
            for (Edit& r : edits)
                if (r.resolution)
                    drop(r);
    }
    return length <= limit;
}

// A packet's text (what follows its segment's header, or an extended
// packet) walked once: what it states and the changes it needs.
class Packet
{
public:
    Packet(std::string text, uint32_t width, uint32_t height) : bytes(std::move(text))
    {
        // Some writers end the packet with a zero byte.
        while (!bytes.empty() && bytes.back() == 0)
            bytes.pop_back();
        // A byte-order mark may open the packet, before its xpacket instruction.
        mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        fitting = std::make_unique<Fitting>(xml(), width, height);
        // XML holds no control characters but tab and line ends.
        read = std::none_of(bytes.begin(), bytes.end(),
                            [](char c) { return uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; }) &&
               BoundedXml::walk(xml().data(), *fitting);
    }

    bool read = false; // the text is XML, well formed with namespaces
    std::unique_ptr<Fitting> fitting;

    // The text with the fitting's edits, in at most `room` bytes; false
    // where it cannot be made to fit.
    bool write(size_t room, std::string& fitted)
    {
        if (!read)
            return false;
        const std::string_view text = xml();
        // The padding after the root element is what may shrink first, where
        // a new value is longer than the one it replaces.
        const size_t paddingEnd = std::min(text.size(), text.find_first_not_of(" \t\r\n", fitting->rootEnd));
        if (!giveUpGrowth(fitting->edits, bytes.size(), paddingEnd - fitting->rootEnd, room))
            return false;
        fitted.assign(bytes, 0, mark);
        fitted.reserve(bytes.size());
        size_t copied = 0;
        for (const Edit& edit : fitting->edits)
        {
            fitted.append(text, copied, edit.begin - copied);
            fitted += edit.replacement;
            copied = edit.end;
        }
        const size_t tailBytes = fitted.size() + (text.size() - copied);
        const size_t cut = tailBytes <= room ? 0 : tailBytes - room;
        fitted.append(text, copied, paddingEnd - cut - copied);
        fitted.append(text, paddingEnd, std::string_view::npos);
        return true;
    }

private:
    std::string bytes;
    size_t mark = 0;

    std::string_view xml() const { return std::string_view(bytes).substr(mark); }
};

// The GUID of the extended XMP that a packet names: its one HasExtendedXMP
// of the image, 32 characters (the MD5 of the extended packet in hex).
std::string extensionNamed(const Fitting& fitting)
{
    if (fitting.extensions.size() != 1)
        return {};
    const std::string guid = fitting.textRead(fitting.extensions[0].value);
    return guid.size() == ExtendedXmp::kGuidLength ? guid : std::string();
}

// The photo's extended XMP that the packet names, read; none where it is
// incomplete, damaged, or holds no property of the image.
std::unique_ptr<Packet> extensionOf(const std::vector<std::vector<uint8_t>>& segments, std::string_view guid,
                                    uint32_t width, uint32_t height)
{
    std::string joined;
    if (guid.empty() || !ExtendedXmp::join(segments, guid, joined))
        return nullptr;
    auto extended = std::make_unique<Packet>(std::move(joined), width, height);
    if (!extended->read || extended->fitting->propertiesKept == 0)
        return nullptr;
    return extended;
}
} // namespace

bool isXmpPacket(const uint8_t* payload, size_t size)
{
    return startsWith(payload, size, kPacketHeader);
}

bool isExtendedXmp(const uint8_t* payload, size_t size)
{
    return ExtendedXmp::isPart(payload, size);
}

bool fitXmpToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height, const ImageResolution& resolution)
{
    std::vector<std::vector<uint8_t>> none;
    return fitXmpToImage(payload, none, width, height, resolution);
}

bool fitXmpToImage(std::vector<uint8_t>& payload, std::vector<std::vector<uint8_t>>& extension, uint32_t width,
                   uint32_t height, const ImageResolution& resolution)
{
    std::vector<std::vector<uint8_t>> photoExtension;
    photoExtension.swap(extension);
    if (!isXmpPacket(payload.data(), payload.size()))
        return false;
    Packet packet(std::string(payload.begin() + std::ptrdiff_t(kPacketHeader.size()), payload.end()), width, height);
    if (!packet.read)
        return false;
    const std::unique_ptr<Packet> extended =
        extensionOf(photoExtension, extensionNamed(*packet.fitting), width, height);
    // The packet and its extension are one description: a unit stated in
    // either is the unit of both.
    const bool unitStated = packet.fitting->statesUnit() || (extended && extended->fitting->statesUnit());
    // X, Y and the unit go together where one place cannot state the image's
    // (a comment inside it, a resource): a Y left alone would be read for
    // both, a unit alone of numbers it no longer describes. So they do where
    // only one of X and Y is stated, which is read for both, and the image's
    // pixels are not square.
    const auto states = [&packet, &extended](int which)
    { return packet.fitting->states(which) || (extended && extended->fitting->states(which)); };
    const bool canState = packet.fitting->canStateResolution() &&
                          (!extended || extended->fitting->canStateResolution()) &&
                          (states(0) == states(1) || resolution.x == resolution.y);
    const ImageResolution stated = canState ? resolution : ImageResolution{};
    packet.fitting->stateResolution(stated, unitStated);
    // The extension is kept under the GUID of its fitted text, which the
    // packet's HasExtendedXMP names in place of the photo's.
    std::string newGuid;
    if (extended)
    {
        extended->fitting->stateResolution(stated, unitStated);
        std::string fitted;
        // Its length is a 32-bit number: it may grow up to that.
        if (extended->write(0xFFFFFFFFu, fitted) && !fitted.empty())
        {
            newGuid = ExtendedXmp::guidOf(fitted);
            extension = ExtendedXmp::split(fitted, newGuid);
        }
    }
    if (!extension.empty())
        packet.fitting->nameExtension(newGuid);
    std::string fitted;
    if (!packet.write(kLargestPayload - kPacketHeader.size(), fitted))
    {
        extension.clear();
        return false;
    }
    // The GUID is never longer than the value it replaces, so it stays; the
    // extension goes where it did not.
    if (!extension.empty() && !packet.fitting->namesExtension(newGuid))
        extension.clear();
    payload.resize(kPacketHeader.size());
    payload.insert(payload.end(), fitted.begin(), fitted.end());
    return true;
}

ImageResolution resolutionStatedInXmp(const uint8_t* payload, size_t size)
{
    if (payload == nullptr || !isXmpPacket(payload, size))
        return {};
    Packet packet(
        std::string(reinterpret_cast<const char*>(payload) + kPacketHeader.size(), size - kPacketHeader.size()), 0, 0);
    if (!packet.read)
        return {};
    const Fitting& fitting = *packet.fitting;
    // As Exif's entries are read: a unit it does not know means inches, one
    // number stated alone stands for both, one of no size means none is stated.
    const std::string unit = fitting.resolutionText(2);
    const std::optional<double> code =
        unit.size() == 1 && unit[0] >= '0' && unit[0] <= '9' ? std::optional<double>(unit[0] - '0') : std::nullopt;
    return ExifNumbers::resolution(ExifNumbers::unitOf(code), fitting.resolutionNumber(0),
                                   fitting.resolutionNumber(1));
}

bool isReadableXmpPacket(const uint8_t* payload, size_t size)
{
    if (payload == nullptr || !isXmpPacket(payload, size))
        return false;
    return Packet(
               std::string(reinterpret_cast<const char*>(payload) + kPacketHeader.size(), size - kPacketHeader.size()),
               0, 0)
        .read;
}