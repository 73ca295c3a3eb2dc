#include "imaging/BoundedXml.h"

#include "imaging/Utf8Text.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace
{
using Text = juce::CharPointer_UTF8;

constexpr int maxDepth = 200;

// White space as this check knows it: any other character the parser might
// skip as white space (its test depends on the locale) makes the check refuse
// where the two could differ.
bool isSpace(juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Exactly the ASCII characters of the parser's identifier table; the
// parser's test for other characters depends on the locale, so names never
// hold them.
bool isNameChar(juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '.' || c == '-';
}

bool startsWith(Text p, const char* ascii)
{
    for (; *ascii != 0; ++ascii, ++p)
        if (*p != juce::juce_wchar(*ascii))
            return false;
    return true;
}

// Walks the text as the parser walks it, refusing at the first thing outside
// the accepted form. Where the form is followed, the parser reads the same
// characters in the same roles: it never rolls back over a processing
// instruction, never meets a document type, and every reference it expands is
// plain text of at most a few characters.
class Check
{
public:
    explicit Check(Text text, BoundedXml::Reader* reader = nullptr) : p(text), origin(text), reader(reader) {}

    bool document()
    {
        if (!prolog())
            return false;
        if (startsWith(p, "<!DOCTYPE") && !(documentType() && prolog()))
            return false;
        return *p == '<' && element(0);
    }

    // With what may follow the root element.
    bool wholeDocument() { return document() && prolog() && p.isEmpty(); }

private:
    Text p;
    const Text origin;
    BoundedXml::Reader* const reader;
    std::vector<BoundedXml::Attribute> attributes; // of the start tag being read

    size_t offsetOf(Text at) const { return size_t(at.getAddress() - origin.getAddress()); }

    BoundedXml::Span spanOf(Text begin, Text end) const { return {offsetOf(begin), offsetOf(end)}; }

    // Moves past the first `end` found after the opening of `skip`
    // characters, as the parser looks for it.
    bool skipPast(int skip, const char* end)
    {
        p += skip;
        for (; !p.isEmpty(); ++p)
            if (startsWith(p, end))
            {
                p += int(std::strlen(end));
                return true;
            }
        return false;
    }

    bool prolog()
    {
        for (;;)
        {
            while (isSpace(*p))
                ++p;
            if (startsWith(p, "<!--"))
            {
                if (!skipPast(4, "-->"))
                    return false;
            }
            else if (startsWith(p, "<?"))
            {
                if (reader != nullptr && !instructionTarget())
                    return false;
                if (!skipPast(2, "?>"))
                    return false;
            }
            else
                return true;
        }
    }

    // A processing instruction names its target first. Looks ahead only.
    bool instructionTarget() const
    {
        Text q = p + 2;
        if (!isNameChar(*q) || *q == '-' || *q == '.' || (*q >= '0' && *q <= '9'))
            return false;
        while (isNameChar(*q))
            ++q;
        return isSpace(*q) || startsWith(q, "?>");
    }

    // Only a name, optionally with a public and a system identifier (as the
    // property-list document writes it): without an internal subset the
    // parser knows no entities, and without "SYSTEM" it opens no other file.
    bool documentType()
    {
        p += 9;
        if (!isSpace(*p))
            return false;
        while (isSpace(*p))
            ++p;
        if (!name())
            return false;
        while (isSpace(*p))
            ++p;
        if (startsWith(p, "PUBLIC"))
        {
            p += 6;
            for (int literal = 0; literal < 2; ++literal)
            {
                if (!isSpace(*p))
                    return false;
                while (isSpace(*p))
                    ++p;
                const juce::juce_wchar quote = *p;
                if (quote != '"' && quote != '\'')
                    return false;
                for (++p; *p != quote; ++p)
                    if (*p == 0 || *p == '<' || *p == '>' || *p == '[' || *p == '&')
                        return false;
                ++p;
            }
            while (isSpace(*p))
                ++p;
        }
        if (*p != '>')
            return false;
        ++p;
        return true;
    }

    bool name()
    {
        if (!isNameChar(*p))
            return false;
        while (isNameChar(*p))
            ++p;
        return true;
    }

    // "&amp;" and the like, "&#38;", "&#x26;": a named reference is plain
    // text to the parser (there is no document type), a numeric one a
    // character of Unicode's range.
    bool reference()
    {
        ++p;
        const bool numeric = *p == '#';
        if (numeric)
            ++p;
        // XML writes "&#x"; the parser also reads "&#X".
        const bool hex = numeric && (*p == 'x' || (*p == 'X' && reader == nullptr));
        if (hex)
            ++p;
        const int maxLength = hex ? 6 : numeric ? 7 : 10;
        int length = 0;
        uint32_t value = 0;
        for (; *p != ';'; ++p, ++length)
        {
            const juce::juce_wchar c = *p;
            const bool digit = c >= '0' && c <= '9';
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const int hexDigit = juce::CharacterFunctions::getHexDigitValue(c);
            const bool allowed = hex ? hexDigit >= 0 : numeric ? digit : digit || letter;
            if (!allowed || length == maxLength)
                return false;
            value = hex ? value * 16 + uint32_t(hexDigit) : value * 10 + uint32_t(c - '0');
        }
        ++p;
        if (length == 0)
            return false;
        if (!numeric && reader != nullptr)
        {
            // Without a document type XML knows these names only.
            const std::string_view named(p.getAddress() - length - 1, size_t(length));
            return named == "amp" || named == "lt" || named == "gt" || named == "quot" || named == "apos";
        }
        if (numeric && reader != nullptr)
            return isXmlCharacter(value);
        return !numeric || (value > 0 && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff));
    }

    // The characters XML allows in a document: no control character but tab
    // and line ends, no surrogate, neither U+FFFE nor U+FFFF.
    static bool isXmlCharacter(uint32_t c)
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
               (c >= 0x10000 && c <= 0x10ffff);
    }

    bool element(int depth)
    {
        if (depth >= maxDepth)
            return false;
        const Text tag = p;
        ++p;
        if (!name())
            return false;
        const BoundedXml::Span tagName = spanOf(tag + 1, p);
        attributes.clear();
        for (;;)
        {
            const Text before = p;
            const bool spaced = isSpace(*p);
            while (isSpace(*p))
                ++p;
            if (*p == '/')
            {
                if (p[1] != '>')
                    return false;
                p += 2;
                return reader == nullptr || reader->elementStarts(spanOf(tag, p), tagName, attributes, true);
            }
            if (*p == '>')
            {
                ++p;
                if (reader != nullptr && !reader->elementStarts(spanOf(tag, p), tagName, attributes, false))
                    return false;
                return content(depth);
            }
            const Text attributeName = p;
            if (!spaced || !name())
                return false;
            const Text attributeNameEnd = p;
            while (isSpace(*p))
                ++p;
            if (*p != '=')
                return false;
            ++p;
            while (isSpace(*p))
                ++p;
            const juce::juce_wchar quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            const Text value = p + 1;
            for (++p; *p != quote;)
            {
                if (*p == 0 || *p == '<')
                    return false;
                if (*p == '&')
                {
                    if (!reference())
                        return false;
                }
                else
                    ++p;
            }
            if (reader != nullptr)
                attributes.push_back(
                    {spanOf(before, p + 1), spanOf(attributeName, attributeNameEnd), spanOf(value, p)});
            ++p;
        }
    }

    bool content(int depth)
    {
        for (;;)
        {
            const juce::juce_wchar c = *p;
            if (c == 0)
                return false;
            if (c == '&')
            {
                if (!reference())
                    return false;
                continue;
            }
            if (c != '<')
            {
                ++p;
                continue;
            }
            if (startsWith(p, "<!--"))
            {
                if (!skipPast(4, "-->"))
                    return false;
            }
            else if (startsWith(p, "<![CDATA["))
            {
                if (!skipPast(9, "]]>"))
                    return false;
            }
            else if (p[1] == '?' && reader != nullptr)
            {
                // XML allows one anywhere; only the framework's parser loops
                // on it, and a walk never hands the text to that parser.
                if (!instructionTarget() || !skipPast(2, "?>"))
                    return false;
            }
            else if (p[1] == '/')
            {
                // The parser closes at the first '>', whatever the name.
                const Text tag = p;
                p += 2;
                if (!name())
                    return false;
                const BoundedXml::Span closingName = spanOf(tag + 2, p);
                while (isSpace(*p))
                    ++p;
                if (*p != '>')
                    return false;
                ++p;
                return reader == nullptr || reader->elementEnds(spanOf(tag, p), closingName);
            }
            else if (!isNameChar(p[1]) || !element(depth + 1))
                return false;
        }
    }
};

// The parser's own skip before the root element, with its own white-space
// test: where it stops is where it decides whether there is an element.
Text afterFrameworkSkip(Text p)
{
    for (;;)
    {
        p.incrementToEndOfWhitespace();
        if (p.isEmpty() || *p != '<')
            return p;
        if (p[1] == '!' && p[2] == '-' && p[3] == '-')
        {
            p += 4;
            const int close = p.indexOf(juce::CharPointer_ASCII("-->"));
            if (close < 0)
                return Text(""); // the parser runs out of text here
            p += close + 3;
        }
        else if (p[1] == '?')
        {
            p += 2;
            const int close = p.indexOf(juce::CharPointer_ASCII("?>"));
            if (close < 0)
                return Text("");
            p += close + 2;
        }
        else
            return p;
    }
}
} // namespace

namespace BoundedXml
{
bool isAccepted(juce::CharPointer_UTF8 text)
{
    return Utf8Text::isWellFormed(text.getAddress()) && Check(text).document();
}

bool walk(const char* text, Reader& reader)
{
    return Utf8Text::isWellFormed(text) && Check(Text(text), &reader).wholeDocument();
}

std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    if (!isAccepted(text.getCharPointer()))
        return nullptr;
    return juce::parseXML(text);
}

bool frameworkParseEnds(const juce::String& text)
{
    // A string can hold bytes that are not UTF-8 (the framework's binary
    // properties file reads its values so): they run readers over the end.
    if (!Utf8Text::isWellFormed(text.toRawUTF8()))
        return false;
    const Text start = text.getCharPointer();
    return *afterFrameworkSkip(start) != '<' || isAccepted(start);
}

bool frameworkFileParseEnds(const juce::File& file)
{
    // As the parser reads a file: the whole of it, UTF-16 (by its byte-order
    // mark) turned into a string, anything else taken as UTF-8 bytes after an
    // optional byte-order mark, up to the first 0 byte.
    std::unique_ptr<juce::FileInputStream> in = file.createInputStream();
    if (in == nullptr)
        return true;
    juce::MemoryOutputStream data;
    data.writeFromInputStream(*in, -1);
    if (data.getDataSize() <= 2)
        return true;
    data.writeByte(0);
    const auto* bytes = static_cast<const char*>(data.getData());
    if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(bytes) ||
        juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(bytes))
        return frameworkParseEnds(data.toString());
    if (juce::CharPointer_UTF8::isByteOrderMark(bytes))
        bytes += 3;
    // A lead byte without its followers makes every reader of UTF-8 (the
    // parser's, and the skip below) step over the end of the text.
    if (!Utf8Text::isWellFormed(bytes))
        return false;
    const Text start(bytes);
    return *afterFrameworkSkip(start) != '<' || isAccepted(start);
}
} // namespace BoundedXml
