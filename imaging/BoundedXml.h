#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <vector>

// The one reader of XML text of outside origin: files, values kept in them,
// the content pack's index, a photo's XMP packet. The framework's parser loops for ever on a
// processing instruction followed by text inside an element, recurses once per
// nesting level, expands the entities of a document type without limit and
// reads past the end of an unfinished character reference. So a text is first
// checked against a plain form of XML on which that parser provably ends, in
// time linear in the text, and only then parsed:
//
//   - well-formed UTF-8 throughout (the framework's decoder turns stray and
//     overlong bytes into '<', '"' or an early end);
//   - before the root element only white space, comments, processing
//     instructions (the XML declaration is one) and a document type that
//     names public identifiers only (no entities, no other file);
//   - elements with ASCII names, attributes after white space with quoted
//     values free of '<', closed by "/>" or by a closing tag;
//   - inside elements: text, comments, CDATA sections and elements; no
//     processing instruction, no other "<!";
//   - every '&' starts a short reference ("&amp;", "&#38;", "&#x26;");
//   - at most 200 levels of nesting.
//
// Whatever follows the root element is never read by the parser.
namespace BoundedXml
{
// True when the text, as the framework's parser sees it, has the form above.
bool isAccepted(juce::CharPointer_UTF8 text);

// A stretch of the text, as byte offsets from its start.
struct Span
{
    size_t begin = 0, end = 0;
};

struct Attribute
{
    Span whole; // from the white space before its name to its closing quote
    Span name;
    Span value; // between the quotes, as written
};

// What a walk meets, in the order of the text, for a reader that edits the
// text in place rather than through a tree. Either returns false to end the
// walk as refused.
class Reader
{
public:
    virtual ~Reader() = default;
    // A start tag, from '<' to '>'; an empty element ("/>") has no end.
    virtual bool elementStarts(Span tag, Span name, const std::vector<Attribute>& attributes, bool empty) = 0;
    // An end tag, from "</" to '>', whatever its name: telling a closing
    // name that does not match is the reader's part.
    virtual bool elementEnds(Span tag, Span name) = 0;
};

// Walks a whole document of the form above, with processing instructions
// inside elements too, and more strictly: after the root element come only
// white space, comments and processing instructions, a named reference is
// one of XML's five and a numeric one ("&#x" in lower case) names a
// character XML allows. True when the text has that form and the reader
// took every part.
bool walk(const char* text, Reader& reader);

// The parsed tree of an accepted text; null when the text is refused or does
// not parse.
std::unique_ptr<juce::XmlElement> parse(const juce::String& text);

// True when the framework's parser, given the text as it is (as its properties
// file does with every value it saves), ends: the text is accepted, or the
// parser gives up before it reaches an element.
bool frameworkParseEnds(const juce::String& text);

// The same for a file read by the framework's parser itself (its properties
// file reads its file so): the bytes are taken as that parser takes them. A
// missing file and one of fewer than three bytes give the parser no text.
bool frameworkFileParseEnds(const juce::File& file);
} // namespace BoundedXml
