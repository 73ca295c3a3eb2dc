/*
 * Extracts the characters that a stretch of raw XML stands for, without building a tree. read
 * walks the markup once, passing what lies between '&' and ';' to appendReferenced and copying,
 * skipping or refusing whatever starts with '<'. isPlainContent is a separate, stricter scan that
 * accepts CDATA sections but no other markup. Failure is reported by a false return, and the
 * functions keep no state between calls.
 */
#include "imaging/XmlText.h"

#include "imaging/SmallHelpers.h"

#include <juce_core/juce_core.h>

namespace
{
// Holds the same four characters as isSpace; the two must stay in step.
constexpr const char* kXmlSpace = " \t\r\n";
}

namespace XmlText
{
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    const size_t begin = text.find_first_not_of(kXmlSpace);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(kXmlSpace) + 1 - begin);
}

bool appendReferenced(std::string_view name, std::string& text)
{
    const std::string_view names[] = {"amp", "lt", "gt", "quot", "apos"};
    const char* const texts[] = {"&", "<", ">", "\"", "'"};
    for (size_t i = 0; i < 5; ++i)
        if (name == names[i])
        {
            text += texts[i];
            return true;
        }
    const bool hex = name.size() > 1 && name[0] == '#' && name[1] == 'x';
    // The offset is clamped to the name's length because substr throws beyond it, and an empty
    // name is only refused on the next line. Seven digits at most keep the code within 32 bits:
    // the largest hex value is 0xFFFFFFF.
    const std::string_view digits = name.substr(std::min(name.size(), size_t(hex ? 2 : 1)));
    if (name.empty() || name[0] != '#' || digits.empty() || digits.size() > 7)
        return false;
    uint32_t code = 0;
    for (const char c : digits)
    {
        // For "#x41" the code goes 4, then 4 * 16 + 1 = 65, which is 'A'. The cast to uint8_t
        // keeps bytes above 0x7F from becoming negative.
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue(juce::juce_wchar(uint8_t(c)))
                              : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return false;
        code = code * (hex ? 16 : 10) + uint32_t(digit);
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    // Zero-filled, so the at most four bytes written are already terminated for the append below.
    char utf8[8] = {};
    juce::CharPointer_UTF8 writer(utf8);
    writer.write(juce::juce_wchar(code));
    text += utf8;
    return true;
}

bool read(std::string_view raw, bool attribute, std::string& text)
{
    // On a false return the text may hold the part read before the failure.
    text.clear();
    for (size_t at = 0; at < raw.size();)
    {
        const char c = raw[at];
        if (c == '&')
        {
            const size_t end = raw.find(';', at);
            if (end == std::string_view::npos || !appendReferenced(raw.substr(at + 1, end - at - 1), text))
                return false;
            // In "a&amp;b" the '&' is at 1 and the ';' at 5, so the name is the 3 characters from
            // 2 and reading resumes at 6.
            at = end + 1;
        }
        else if (c == '<')
        {
            const std::string_view rest = raw.substr(at);
            const auto skip = [&](size_t open, std::string_view close)
            {
                // The search starts behind the opening mark, so the dashes of "<!-->" cannot also
                // serve as its close.
                const size_t end = rest.find(close, open);
                if (end == std::string_view::npos)
                    return false;
                at += end + close.size();
                return true;
            };
            if (attribute)
                return false;
            if (startsWith(rest, "<![CDATA["))
            {
                const size_t end = rest.find("]]>", 9);
                if (end == std::string_view::npos)
                    return false;
                text += rest.substr(9, end - 9);
                at += end + 3;
            }
            else if (!(startsWith(rest, "<!--") ? skip(4, "-->") : startsWith(rest, "<?") && skip(2, "?>")))
                return false;
        }
        else if (c == '\r')
        {
            text += attribute ? ' ' : '\n'; // a line end, CR LF too, is one character
            at += at + 1 < raw.size() && raw[at + 1] == '\n' ? 2 : 1;
        }
        else
        {
            // Only white space written literally is changed here; a reference such as &#10; goes
            // through appendReferenced and stays a line feed.
            text += attribute && isSpace(c) ? ' ' : c;
            ++at;
        }
    }
    return true;
}

bool isPlainContent(std::string_view raw)
{
    for (size_t at = raw.find('<'); at != std::string_view::npos; at = raw.find('<', at))
    {
        if (!startsWith(raw.substr(at), "<![CDATA["))
            return false;
        const size_t end = raw.find("]]>", at + 9);
        if (end == std::string_view::npos)
            return false;
        // Resuming behind the section keeps a '<' inside it from being judged as markup.
        at = end + 3;
    }
    return true;
}
} // namespace XmlText
