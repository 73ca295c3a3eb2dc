#pragma once

#include <string>
#include <string_view>

// Text as XML reads it from the markup that holds it, for readers that walk
// a document's bytes in place (the XMP fitting) rather than through a tree:
// the same characters whether a value is written in an attribute or as an
// element's content.
namespace XmlText
{
bool isSpace(char c);

// The text without XML's white space around it.
std::string_view trimmed(std::string_view text);

// Appends the text of a reference, from what stands between '&' and ';';
// false for a name XML does not know without a document type, or a number
// that names no character.
bool appendReferenced(std::string_view name, std::string& text);

// The text of an attribute's value (attribute) or of an element's content:
// references expanded and, in an attribute's value, every white-space
// character one space; in an element's content comments and processing
// instructions are no part of it and a CDATA section is text as it stands.
// False where the markup holds anything else (an element) or a '&' that
// begins no reference: such a value is not read.
bool read(std::string_view raw, bool attribute, std::string& text);

// True where an element's content holds only characters, references and
// CDATA sections: markup a reader may take for text, as some do with a
// comment, stands in none of it.
bool isPlainContent(std::string_view raw);
} // namespace XmlText
