/*
 * Checks how a photo's XMP is fitted to a painting's size, orientation and resolution, and how a
 * resolution is read from it. rdf(), packet(), wrapped() and described() nest XML into whole
 * packets; fitted() puts the APP1 header before such text, has fitXmpToImage() edit the bytes in
 * place and returns the text, which tables of cases compare byte for byte. statedIn() and said()
 * turn a packet's resolution into a short string, which is also held against the Exif reader. For
 * extended XMP, extensionOf() cuts a text into segments with offsets, and joined() puts together
 * again what the edit wrote.
 */
#include "imaging/XmpForImage.h"
#include "ExifFixtures.h"
#include "imaging/ExifNumbers.h"
#include "imaging/SmallHelpers.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <optional>
#include <string>
#include <tuple>

namespace
{
using Bytes = std::vector<uint8_t>;

// The explicit length keeps the closing zero byte: the address has 28 characters and the zero
// makes 29. Built from the literal alone, the string would end before the zero, and the 29 used as
// an offset in the tests would no longer match.
const std::string segmentHeader("http://ns.adobe.com/xap/1.0/\0", 29);
// The bytes EF BB BF inside begin= are the UTF-8 byte-order mark. They are part of the text
// compared after an edit, so the expected packets are built from this constant too.
const std::string packetBegin = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
// The first test measures from the end of the packet and counts on this text being its last bytes,
// with the padding directly before it.
const std::string packetEnd = "<?xpacket end=\"w\"?>";

// An APP1 payload holding the XML in the xpacket wrapper, padded as writers
// pad a packet for editing in place.
Bytes packet(const std::string& xml, size_t padding = 200)
{
    // With a padding of 0 just the line end is left between the XML and the closing instruction.
    // APacketStaysWithinOneSegment uses that to measure a packet before it fills it up to the
    // limit.
    const std::string text = segmentHeader + packetBegin + "\n" + xml + "\n" + std::string(padding, ' ') + packetEnd;
    // Copying by iterators keeps a zero byte that stands inside the XML; the refusal case with a
    // zero in an attribute depends on it.
    return Bytes(text.begin(), text.end());
}

// Takes the header off, so that texts can be compared from the opening instruction on. The payload
// must hold at least the 29 header bytes, as the start is moved past them unchecked; the first
// test asserts the size before it calls this.
std::string textOf(const Bytes& payload)
{
    return std::string(payload.begin() + std::ptrdiff_t(segmentHeader.size()), payload.end());
}

using Unit = ImageResolution::Unit;

// The resolution a packet states: a painting that states the same leaves its
// resolution as it was.
ImageResolution asStated(const Bytes& payload)
{
    // Must be called on the bytes as they are before the edit. A packet that states no resolution
    // gives one whose isStated() is false, and the edit then has nothing of it to change.
    return resolutionStatedInXmp(payload.data(), payload.size());
}

// Puts one root and one rdf:RDF around what it is given. An empty string makes a well-formed
// packet without a description, and two descriptions can simply be joined in the argument. The
// prefixes x and rdf are bound here; one such as dc must be bound by the description itself, or
// the packet is refused as unreadable.
std::string rdf(const std::string& descriptions)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.1.0\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           descriptions + "</rdf:RDF></x:xmpmeta>";
}

// What a phone writes: its copy of the photo and the depth map (here short
// stand-ins for the base64 of a JPEG and a PNG), a pointer to the extension
// segments, and the stored picture's orientation and size as attributes.
const std::string phoneDescription =
    "<rdf:Description rdf:about=\"\""
    " xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\""
    " xmlns:GDepth=\"http://ns.google.com/photos/1.0/depthmap/\""
    " xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\""
    " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\""
    " GImage:Mime=\"image/jpeg\" GImage:Data=\"/9j/4AAQSkZJRgABAQ==\""
    " GDepth:Format=\"RangeInverse\" GDepth:Near=\"0.5\" GDepth:Far=\"3.1\" GDepth:Mime=\"image/png\""
    " GDepth:Data=\"iVBORw0KGgoAAAANSUhEUg==\""
    " xmpNote:HasExtendedXMP=\"6F0D3F3C6E3B4C5D9A0B1C2D3E4F5061\""
    " tiff:Orientation=\"6\" tiff:ImageWidth=\"533\" tiff:ImageLength=\"800\""
    " exif:PixelXDimension=\"533\" exif:PixelYDimension=\"800\"/>";

// What an editor writes: creator, rights, keywords, a thumbnail, and the
// orientation and size as elements.
const std::string editorDescription =
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\""
    " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\">"
    "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
    "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">All rights reserved</rdf:li></rdf:Alt></dc:rights>"
    "<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>evening</rdf:li></rdf:Bag></dc:subject>"
    "<xmp:CreatorTool>Darkroom 4</xmp:CreatorTool>"
    "<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\"><xmpGImg:width>256</xmpGImg:width>"
    "<xmpGImg:format>JPEG</xmpGImg:format><xmpGImg:image>/9j/4AAQSkZJRgABAgEASABIAAD</xmpGImg:image>"
    "</rdf:li></rdf:Alt></xmp:Thumbnails>"
    "<tiff:Orientation>6</tiff:Orientation><tiff:ImageWidth>533</tiff:ImageWidth>"
    "<tiff:ImageLength>800</tiff:ImageLength>"
    "<exif:PixelXDimension>533</exif:PixelXDimension><exif:PixelYDimension>800</exif:PixelYDimension>"
    "</rdf:Description>";
} // namespace

// Packets as phones and editors write them, fitted to an 800 x 533 painting:
// each property found by its namespace, whatever the prefix, in attribute or
// element form; the wrapper and its padding as they were.
TEST(XmpForImage, EmbeddedImagesGoAndOrientationAndSizeTellTheTruth)
{
    // present lists texts that must stand somewhere in the fitted packet, absent lists texts that
    // must not. Both are plain substring searches, so absent can hold fragments such as
    // Width="533", which would show a size left as the photo stated it.
    struct Case
    {
        const char* what;
        std::string xml;
        std::vector<std::string> present, absent;
    };
    // Width and height trade places: the photo is stored as 533 x 800 with orientation 6, while
    // the painting is 800 x 533 with its pixels upright, so its orientation is 1. The cases with
    // other prefixes show that the namespace decides: t:Orientation bound to the TIFF namespace
    // becomes 1, while tiff:Orientation bound to another namespace stays 6.
    const Case cases[] = {
        {"a phone's packet, attributes",
         rdf(phoneDescription),
         {"tiff:Orientation=\"1\"", "tiff:ImageWidth=\"800\"", "tiff:ImageLength=\"533\"",
          "exif:PixelXDimension=\"800\"", "exif:PixelYDimension=\"533\"", "x:xmptk=\"Adobe XMP Core 5.1.0\""},
         {"GImage:Data", "GImage:Mime", "GDepth:Data", "GDepth:Near", "HasExtendedXMP", "9j/4AAQ", "iVBOR", "=\"6\"",
          "Width=\"533\"", "Length=\"800\"", "XDimension=\"533\"", "YDimension=\"800\""}},
        {"an editor's packet, elements",
         rdf(editorDescription),
         {"<rdf:li>Mara Vetrano</rdf:li>", "<rdf:li xml:lang=\"x-default\">All rights reserved</rdf:li>",
          "<rdf:li>harbour</rdf:li>", "<rdf:li>evening</rdf:li>", "<xmp:CreatorTool>Darkroom 4</xmp:CreatorTool>",
          "<tiff:Orientation>1</tiff:Orientation>", "<tiff:ImageWidth>800</tiff:ImageWidth>",
          "<tiff:ImageLength>533</tiff:ImageLength>", "<exif:PixelXDimension>800</exif:PixelXDimension>",
          "<exif:PixelYDimension>533</exif:PixelYDimension>"},
         {"Thumbnails", "xmpGImg:image", "9j/4AAQ", ">6<", "Width>533", "Length>800", "XDimension>533",
          "YDimension>800"}},
        {"both descriptions in one packet",
         rdf(phoneDescription + editorDescription),
         {"tiff:Orientation=\"1\"", "<tiff:Orientation>1</tiff:Orientation>", "<rdf:li>Mara Vetrano</rdf:li>"},
         {"GImage:Data", "Thumbnails", "=\"6\"", ">6<"}},
        {"the namespaces bound to other prefixes, on the property elements themselves",
         rdf("<rdf:Description rdf:about=\"\" xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" t:Orientation=\"8\">"
             "<e:PixelXDimension xmlns:e=\"http://ns.adobe.com/exif/1.0/\">533</e:PixelXDimension>"
             "<img:Data xmlns:img=\"http://ns.google.com/photos/1.0/image/\">/9j/4AAQ</img:Data>"
             "</rdf:Description>"),
         {"t:Orientation=\"1\"",
          "<e:PixelXDimension xmlns:e=\"http://ns.adobe.com/exif/1.0/\">800</e:PixelXDimension>"},
         {"img:Data", "9j/4AAQ", "=\"8\""}},
        {"the usual prefixes bound to other namespaces stay as they are",
         rdf("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://example.com/lens/\" tiff:Orientation=\"6\""
             " xmlns:GImage=\"http://example.com/gallery/\" GImage:Data=\"album 7\"/>"),
         {"tiff:Orientation=\"6\"", "GImage:Data=\"album 7\""},
         {}},
        {"nothing stated: nothing added",
         rdf("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
             "<dc:format>image/jpeg</dc:format></rdf:Description>"),
         {"<dc:format>image/jpeg</dc:format>"},
         {"Orientation", "Dimension", "ImageWidth"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The edit works in place, so each case gets bytes of its own.
        Bytes payload = packet(c.xml);
        // asStated() is evaluated before the call changes the payload. A refusal ends the test
        // here, since nothing below would be worth comparing; the EXPECT lines further down report
        // a difference and go on.
        ASSERT_TRUE(fitXmpToImage(payload, 800, 533, asStated(payload)));
        ASSERT_GT(payload.size(), segmentHeader.size());
        EXPECT_EQ(std::string(payload.begin(), payload.begin() + 29), segmentHeader);
        const std::string text = textOf(payload);
        EXPECT_TRUE(startsWith(text, packetBegin + "\n<x:xmpmeta")) << text;
        // The 200 spaces are expected back unchanged, because no value in these cases grows: 533
        // and 800 both have three digits, and the orientations 6, 8 and 1 have one. The bytes of
        // removed properties are not added to the padding either.
        const std::string ending = "</x:xmpmeta>\n" + std::string(200, ' ') + packetEnd;
        ASSERT_GE(text.size(), ending.size());
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
        for (const std::string& s : c.present)
            EXPECT_NE(text.find(s), std::string::npos) << "missing " << s << " in\n" << text;
        for (const std::string& s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << "still there: " << s << " in\n" << text;
    }
}

namespace
{
// The bytes of a packet, wrapper and padding, as they were except where
// the edit had to change them: what the text does not hold in its own
// encoding and layout could cost the packet its place in the painting.
// resolution: the painting's; none for the one the packet states.
std::string fitted(const std::string& text, uint32_t width = 800, uint32_t height = 533,
                   std::optional<ImageResolution> resolution = {})
{
    // text comes without the APP1 header. It is put in front here and taken off again by textOf(),
    // so the tables can hold photo and painting as plain strings.
    Bytes payload(segmentHeader.begin(), segmentHeader.end());
    payload.insert(payload.end(), text.begin(), text.end());
    // An APP1 payload can hold 65,533 bytes: the segment's length field has two bytes and counts
    // itself, so 65,535 - 2. A failure here points at the test's own input and not at the edit.
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value.
    EXPECT_LE(payload.size(), 65533u) << "the photo's packet does not fit its own segment";
    // A refused packet becomes a text that equals no expected packet, so the caller's comparison
    // fails and its message shows the reason.
    if (!fitXmpToImage(payload, width, height, resolution ? *resolution : asStated(payload)))
        return "(left out)";
    // New values may be longer than the old ones, so the limit is checked again on the edited
    // bytes.
    EXPECT_LE(payload.size(), 65533u);
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 29), segmentHeader);
    return textOf(payload);
}

// Changes the first place it finds and no other, so an expected packet that differs in two places
// is built by nesting two calls. text is taken by value and the caller's string stays as it was.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    // Without this check a misspelt from would leave the text unchanged, and the expected packet
    // would silently equal the photo's.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Each line is 100 spaces and a line end, so the 24 lines of the exiftool layout make 2,424 bytes
// of padding.
std::string blankLines(int count)
{
    std::string lines;
    for (int line = 0; line < count; ++line)
        lines += std::string(100, ' ') + "\n";
    return lines;
}

// As exiftool lays a packet out: a property a line, single quotes, non-ASCII
// text as UTF-8; padded with 24 lines of blanks.
const std::string exiftoolPacket =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Image::ExifTool 12.57'>\n"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
    "\n"
    " <rdf:Description rdf:about=''\n"
    "  xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
    "  <dc:creator>\n"
    "   <rdf:Seq>\n"
    "    <rdf:li>Mara Vetrano</rdf:li>\n"
    "   </rdf:Seq>\n"
    "  </dc:creator>\n"
    "  <dc:description>\n"
    "   <rdf:Alt>\n"
    "    <rdf:li xml:lang='x-default'>Le caf\xC3\xA9 pr\xC3\xA8s du port, \xC3\xA0 l\xE2\x80\x99"
    "aube &amp; "
    "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x95\xE6\x96\xB9</rdf:li>\n"
    "   </rdf:Alt>\n"
    "  </dc:description>\n"
    "  <dc:subject>\n"
    "   <rdf:Bag>\n"
    "    <rdf:li>\xE6\xB8\xAF</rdf:li>\n"
    "    <rdf:li>\xE5\xA4\x95\xE6\x96\xB9</rdf:li>\n"
    "   </rdf:Bag>\n"
    "  </dc:subject>\n"
    " </rdf:Description>\n"
    "\n"
    " <rdf:Description rdf:about=''\n"
    "  xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>\n"
    "  <tiff:Orientation>6</tiff:Orientation>\n"
    " </rdf:Description>\n"
    "</rdf:RDF>\n"
    "</x:xmpmeta>\n" +
    blankLines(24) + "<?xpacket end='w'?>";

// A phone's motion photo with an HDR gain map, as its camera lays the
// packet out: the video and the gain map are appended to the photo's file.
const std::string motionPhotoDescription = R"(    <rdf:Description rdf:about=""
        xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/"
        xmlns:GCamera="http://ns.google.com/photos/1.0/camera/"
        xmlns:Container="http://ns.google.com/photos/1.0/container/"
        xmlns:Item="http://ns.google.com/photos/1.0/container/item/"
      hdrgm:Version="1.0"
      GCamera:MotionPhoto="1"
      GCamera:MotionPhotoVersion="1"
      GCamera:SpecialTypeID="com.example.camera.motion"
      GCamera:MotionPhotoPresentationTimestampUs="968644">
      <Container:Directory>
        <rdf:Seq>
          <rdf:li rdf:parseType="Resource">
            <Container:Item
              Item:Mime="image/jpeg"
              Item:Semantic="Primary"
              Item:Length="0"
              Item:Padding="0"/>
          </rdf:li>
          <rdf:li rdf:parseType="Resource">
            <Container:Item
              Item:Mime="image/jpeg"
              Item:Semantic="GainMap"
              Item:Length="41276"/>
          </rdf:li>
          <rdf:li rdf:parseType="Resource">
            <Container:Item
              Item:Mime="video/mp4"
              Item:Semantic="MotionPhoto"
              Item:Length="2841062"
              Item:Padding="0"/>
          </rdf:li>
        </rdf:Seq>
      </Container:Directory>
    </rdf:Description>)";

// Like packet(), but without the APP1 header, which fitted() and statedIn() add. Photo and
// expected painting both get 200 spaces: while the segment has room, an edit that lengthens or
// shortens a value leaves the padding alone.
std::string wrapped(const std::string& xml, const std::string& before = packetBegin)
{
    return before + "\n" + xml + "\n" + std::string(200, ' ') + packetEnd;
}

// Each keyword is five characters of three bytes and a number of five digits, 37 bytes with its
// tags, so 1,100 of them take 40,700 bytes. Rewritten as references of eight characters, such as
// &#x30AD;, the five characters would take 40 bytes instead of 15 and the list 68,200, more than a
// segment holds. The text must therefore stay UTF-8.
std::string keywords(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "<rdf:li>\xE3\x82\xAD\xE3\x83\xBC\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x89" + std::to_string(10000 + i) +
                "</rdf:li>";
    return rdf("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:subject><rdf:Bag>" +
               list + "</rdf:Bag></dc:subject></rdf:Description>");
}

// A compact ASCII packet that fills its segment to the last byte, no padding.
std::string fullCompactPacket()
{
    std::string list;
    const std::string head = packetBegin + "\n";
    const std::string tail = "\n" + packetEnd;
    // The loop has no condition of its own; it ends at the break, which is reached because each
    // round makes the list longer.
    for (int i = 0;; ++i)
    {
        const std::string more = "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                                 "<dc:source>roll " +
                                 std::to_string(i) + "</dc:source></rdf:Description>";
        // 65,533 - 29 leaves 65,504 bytes after the header. The size is measured with the next
        // description included but before it is added, so list ends at the last length that fits.
        if (head.size() + tail.size() + rdf(list + more).size() > 65533 - 29)
            break;
        list += more;
    }
    const std::string text = head + rdf(list) + tail;
    // The bytes left over, fewer than one more description needs, become spaces before rdf:RDF and
    // bring the text to exactly 65,504. They stand inside the root element and are no padding, so
    // the edit finds no room at the end to draw on.
    return replaced(text, "<rdf:RDF", std::string(65533 - 29 - text.size(), ' ') + "<rdf:RDF");
}

// Many namespaces declared at once and many properties in their scope: the
// edit is linear in the packet, however the two multiply.
std::string manyNamespacesAndChildren(int declarations, int children)
{
    std::string declared, properties;
    // Two letters name a declaration: 0 gives aa, 1 gives ab, 53 gives bb. The names are distinct
    // up to 52 x 52 = 2,704, which covers the 2,150 in use; a name used twice would be the same
    // attribute given twice, and the packet would be refused.
    const auto prefix = [](int i)
    {
        const char* const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // The braces make a string of these two characters. With parentheses the first would be
        // taken as a count of repetitions of the second.
        return std::string{letters[i / 52 % 52], letters[i % 52]};
    };
    // A declaration takes 13 bytes, so 2,150 of them make 27,950. The 8,000 children add 400 x 7 +
    // 7,600 x 4 = 33,200 bytes, and the whole still fits one segment.
    for (int i = 0; i < declarations; ++i)
        declared += " xmlns:" + prefix(i) + "=\"u\"";
    // One child in twenty has a prefix, and i % declarations keeps that prefix among the declared
    // ones, as an unbound one would make the packet unreadable. Looking through 2,150 declarations
    // for each of 8,000 children would come to 17.2 million steps.
    for (int i = 0; i < children; ++i)
        properties += i % 20 == 0 ? "<" + prefix(i % declarations) + ":p/>" : "<p/>";
    return rdf("<rdf:Description rdf:about=\"\"" + declared + " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"" +
               " tiff:Orientation=\"3\">" + properties + "</rdf:Description>");
}

// A property nested `levels` deep in structures.
std::string nested(int levels)
{
    // open grows at its end and close at its front, so the tags close in the reverse of the order
    // they open. Both get one tag a round, which keeps the packet well-formed at whatever depth is
    // asked for.
    std::string open, close;
    for (int i = 0; i < levels; ++i)
    {
        open += "<s:level>";
        close = "</s:level>" + close;
    }
    return rdf("<rdf:Description rdf:about=\"\" xmlns:s=\"http://example.com/s/\">" + open + "deep" + close +
               "</rdf:Description>");
}
} // namespace

// Each case gives the whole packet before and after the edit, and a single differing byte fails
// it. Where photo and painting are the same variable, the packet states no size, no orientation
// and nothing that has to go, so it must come back untouched, even when it fills its segment.
TEST(XmpForImage, ThePacketKeepsItsBytesWhereTheEditDoesNotTouchThem)
{
    const std::string japanese = textOf(packet(keywords(1100)));
    const std::string full = fullCompactPacket();
    // Orientation 3 becomes 1 in the expected text, which has the same length, so this case is
    // about the reading of many names and not about room.
    const std::string many = wrapped(manyNamespacesAndChildren(2150, 8000));
    const std::string deep = wrapped(nested(183));
    const std::string motion = wrapped(rdf("\n" + motionPhotoDescription + "\n"));
    // Gone are hdrgm:Version, the three MotionPhoto attributes and the container's directory, each
    // with the white space before it, so the closing tag follows on its own line as before.
    // GCamera:SpecialTypeID stays, and so do the four namespace declarations, although hdrgm,
    // Container and Item are no longer used.
    const std::string motionFitted = wrapped(rdf(std::string("\n") + R"(    <rdf:Description rdf:about=""
        xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/"
        xmlns:GCamera="http://ns.google.com/photos/1.0/camera/"
        xmlns:Container="http://ns.google.com/photos/1.0/container/"
        xmlns:Item="http://ns.google.com/photos/1.0/container/item/"
      GCamera:SpecialTypeID="com.example.camera.motion">
    </rdf:Description>)" + "\n"));
    // These three bytes stand before the opening instruction, in addition to the mark inside its
    // begin=, and are expected back in front of it.
    const std::string withMark = "\xEF\xBB\xBF" + exiftoolPacket;
    const std::string withComment = "<!-- written by Darkroom 4 -->\n" + exiftoolPacket;
    const std::string upright = "<tiff:Orientation>1</tiff:Orientation>";
    const std::string turned = "<tiff:Orientation>6</tiff:Orientation>";
    // As XML reads a namespace: "1.0&#47;" is "1.0/"; "1.0&amp;/" is another.
    const std::string escapedHead =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns&#35;\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0&#47;\"\n"
        " xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera&#x2F;\"\n"
        " xmlns:exif=\"http&#58;//ns.adobe.com/exif/1.0/\" xmlns:lens=\"http://ns.adobe.com/tiff/1.0&amp;/\"\n";
    const std::string escapedTail = "</rdf:Description>\n</rdf:RDF></x:xmpmeta>";
    // The references in the declarations resolve to a slash or a colon, so tiff, GCamera and exif
    // are the known namespaces: the orientation becomes 1, both sizes become 800, and MotionPhoto
    // goes. lens resolves to a name with an ampersand in it, so lens:Orientation stays 6. Although
    // 800 is one digit shorter than 4000, the padding keeps its 200 spaces.
    const std::string escaped =
        wrapped(escapedHead +
                " tiff:Orientation=\"6\" tiff:ImageWidth=\"4000\" GCamera:MotionPhoto=\"1\" lens:Orientation=\"6\">\n"
                "<exif:PixelXDimension>4000</exif:PixelXDimension>\n" +
                escapedTail);
    // escapedHead is shared with the photo's packet: namespaces are compared with their references
    // resolved, but the declarations stay as the photo wrote them, references included.
    const std::string escapedFitted =
        wrapped(escapedHead +
                " tiff:Orientation=\"1\" tiff:ImageWidth=\"800\" lens:Orientation=\"6\">\n"
                "<exif:PixelXDimension>800</exif:PixelXDimension>\n" +
                escapedTail);
    // An iPhone's HDR photo: the gain map's headroom, and the pixel format of
    // the auxiliary image that holds it.
    const std::string appleHead = "<rdf:Description rdf:about=\"\"\n"
                                  "  xmlns:HDRGainMap=\"http://ns.apple.com/HDRGainMap/1.0/\"\n"
                                  "  xmlns:apdi=\"http://ns.apple.com/pixeldatainfo/1.0/\"\n"
                                  "  xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"";
    // The date belongs to neither of the gain map's namespaces and stands in both packets, which
    // shows that the edit removes single properties and not the description that holds them.
    const std::string appleTail = "  <photoshop:DateCreated>2026-03-01T18:20:11</photoshop:DateCreated>\n"
                                  "</rdf:Description>";
    const std::string appleGainMap =
        wrapped(rdf(appleHead +
                    "\n  HDRGainMap:HDRGainMapVersion=\"65536\" apdi:NativeFormat=\"1278226488\">\n"
                    "  <HDRGainMap:HDRGainMapHeadroom>2.7</HDRGainMap:HDRGainMapHeadroom>\n"
                    "  <apdi:AuxiliaryImageType>urn:com:apple:photo:2020:aux:hdrgainmap</apdi:AuxiliaryImageType>\n"
                    "  <apdi:StoredFormat>1278226488</apdi:StoredFormat>\n" +
                    appleTail));
    // The properties of both gain map namespaces go, attributes and elements alike, with the line
    // break and the spaces before each. That leaves the > directly after the last declaration. The
    // declarations, part of appleHead, stay.
    const std::string appleGainMapFitted = wrapped(rdf(appleHead + ">\n" + appleTail));
    // The painting states its own resolution, of its upright pixels: a photo
    // turned upright by a quarter has its X resolution as the painting's Y.
    const auto resolutions = [](const char* orientation, const char* x, const char* y)
    {
        // The orientation and the two resolutions are parameters because they may change; the unit
        // 2, which is inches, is the same before and after.
        return wrapped(rdf(std::string("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
                                       " tiff:Orientation=\"") +
                           orientation + "\" tiff:XResolution=\"" + x + "\" tiff:YResolution=\"" + y +
                           "\" tiff:ResolutionUnit=\"2\"/>"));
    };
    const auto mixed = [](const char* orientation, const char* x, const char* y)
    {
        // One namespace under two prefixes, in two descriptions: Y comes first as an attribute, X
        // follows as an element, and the orientation is last. Neither the prefix, the form nor the
        // order can serve to find the values that belong together.
        return wrapped(rdf(std::string("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
                                       " tiff:YResolution=\"") +
                           y +
                           "\"/>\n<rdf:Description rdf:about=\"\" xmlns:t=\"http://ns.adobe.com/tiff/1.0/\">\n"
                           " <t:XResolution>" +
                           x + "</t:XResolution>\n <t:Orientation>" + orientation +
                           "</t:Orientation>\n</rdf:Description>"));
    };
    // The first number is X and the second Y. The photo's 300 across and 150 down become 150
    // across and 300 down once its pixels are turned by a quarter.
    const ImageResolution upright150x300{Unit::inch, 150, 300};
    struct Case
    {
        const char* what;
        std::string photo, painting;
        std::optional<ImageResolution> resolution = {}; // the painting's; none: the one the packet states
    };
    // Two cases show how lengths change. <tiff:ImageWidth/> has 18 characters and becomes an
    // element of 38 with 800 in it; the packet grows by 20 bytes and the padding stays, as the
    // segment has room. In the CR LF case each removed element takes the line end and the two
    // spaces before it, which leaves one line end before the closing tag.
    const Case cases[] = {
        {"exiftool's layout, French and Japanese", exiftoolPacket, replaced(exiftoolPacket, turned, upright)},
        {"1,100 Japanese keywords, compact", japanese, japanese},
        {"a compact ASCII packet filling its segment", full, full},
        {"2,150 namespaces and 8,000 properties", many,
         replaced(many, "tiff:Orientation=\"3\"", "tiff:Orientation=\"1\"")},
        {"a property 183 levels deep", deep, deep},
        {"a motion photo with a gain map", motion, motionFitted},
        {"older motion photos, other prefixes, element form",
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:cam=\"http://ns.google.com/photos/1.0/camera/\""
                     " cam:MicroVideo=\"1\" cam:MicroVideoVersion=\"1\" cam:BurstID=\"b7\">"
                     "<cam:MicroVideoOffset>2841062</cam:MicroVideoOffset>"
                     "<cam:MicroVideoPresentationTimestampUs>968644</cam:MicroVideoPresentationTimestampUs>"
                     "<gm:GainMapMax xmlns:gm=\"http://ns.adobe.com/hdr-gain-map/1.0/\">2.3</gm:GainMapMax>"
                     "</rdf:Description>")),
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:cam=\"http://ns.google.com/photos/1.0/camera/\""
                     " cam:BurstID=\"b7\"></rdf:Description>"))},
        {"a byte-order mark before the wrapper", withMark, replaced(withMark, turned, upright)},
        {"a comment before the wrapper", withComment, replaced(withComment, turned, upright)},
        {"lines ended by CR LF",
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\">\r\n"
                     "  <GImage:Data>/9j/4AAQ</GImage:Data>\r\n  <GImage:Mime>image/jpeg</GImage:Mime>\r\n"
                     "</rdf:Description>")),
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\">\r\n"
                     "</rdf:Description>"))},
        {"an empty stated value",
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">"
                     "<tiff:ImageWidth/></rdf:Description>")),
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">"
                     "<tiff:ImageWidth>800</tiff:ImageWidth></rdf:Description>"))},
        {"namespaces written with references, the RDF's own too", escaped, escapedFitted},
        {"Apple's gain map", appleGainMap, appleGainMapFitted},
        {"a turned photo's resolutions as attributes", resolutions("6", "300/1", "150/1"),
         resolutions("1", "150/1", "300/1"), upright150x300},
        {"a turned photo's resolutions in two descriptions, one an element, the orientation last",
         mixed("8", "300/1", "72/1"), mixed("1", "72/1", "300/1"), ImageResolution{Unit::inch, 72, 300}},
        {"a photo turned by a half keeps its resolutions", resolutions("3", "300/1", "150/1"),
         resolutions("1", "300/1", "150/1"), ImageResolution{Unit::inch, 300, 150}},
        // The painting's resolution decides, not the orientation the packet
        // states: it may disagree with the Exif block that was obeyed.
        {"a packet that says 6 of pixels not turned keeps its resolutions", resolutions("6", "300/1", "150/1"),
         resolutions("1", "300/1", "150/1"), ImageResolution{Unit::inch, 300, 150}},
        {"a packet that says 1 of pixels turned by the Exif block", resolutions("1", "300/1", "150/1"),
         resolutions("1", "150/1", "300/1"), upright150x300},
        {"a packet that states no orientation, of pixels turned",
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">\n"
                     " <tiff:XResolution>300/1</tiff:XResolution>\n <tiff:YResolution>150/1</tiff:YResolution>\n"
                     "</rdf:Description>")),
         wrapped(rdf("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">\n"
                     " <tiff:XResolution>150/1</tiff:XResolution>\n <tiff:YResolution>300/1</tiff:YResolution>\n"
                     "</rdf:Description>")),
         upright150x300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // photo and painting are complete texts here, so the comparison covers the wrapper, the
        // declarations and the padding as well as the values.
        EXPECT_EQ(fitted(c.photo, 800, 533, c.resolution), c.painting);
    }
}

namespace
{
// A description of the photo laid out as exiftool lays it out, a property a
// line, with the namespaces the cases below use.
std::string described(const std::string& properties)
{
    // The properties must end with a line end, since the closing tag follows directly. A removed
    // property takes the line end and the spaces before it but not the line end after it, so the
    // packet then equals described("") and the dc:format line is followed by the closing tag.
    return wrapped(rdf("\n <rdf:Description rdf:about=''\n"
                       "  xmlns:dc='http://purl.org/dc/elements/1.1/'\n"
                       "  xmlns:tiff='http://ns.adobe.com/tiff/1.0/'\n"
                       "  xmlns:exif='http://ns.adobe.com/exif/1.0/'\n"
                       "  xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/'\n"
                       "  xmlns:stRef='http://ns.adobe.com/xap/1.0/sType/ResourceRef#'\n"
                       "  xmlns:stEvt='http://ns.adobe.com/xap/1.0/sType/ResourceEvent#'\n"
                       "  xmlns:GImage='http://ns.google.com/photos/1.0/image/'\n"
                       "  xmlns:q='http://example.com/quality/'>\n"
                       "  <dc:format>image/jpeg</dc:format>\n" +
                       properties + " </rdf:Description>\n"));
}

// The other documents a photo was made from, each with its own size and
// orientation, and the photo's history.
const std::string otherDocuments = R"(  <xmpMM:Pantry>
   <rdf:Bag>
    <rdf:li>
     <rdf:Description xmpMM:InstanceID='xmp.iid:5c1e' tiff:Orientation='6' tiff:ImageWidth='4000'
      GImage:Mime='image/jpeg'>
      <exif:PixelXDimension>4000</exif:PixelXDimension>
      <tiff:ImageLength rdf:parseType='Resource'><rdf:value>3000</rdf:value></tiff:ImageLength>
      <GImage:Data>/9j/4AAQ</GImage:Data>
     </rdf:Description>
    </rdf:li>
    <rdf:li rdf:parseType='Resource'>
     <xmpMM:InstanceID>xmp.iid:77a0</xmpMM:InstanceID>
     <tiff:Orientation>8</tiff:Orientation>
    </rdf:li>
   </rdf:Bag>
  </xmpMM:Pantry>
  <xmpMM:DerivedFrom rdf:parseType='Resource'>
   <stRef:documentID>xmp.did:5c1e</stRef:documentID>
   <tiff:ImageWidth>4000</tiff:ImageWidth>
  </xmpMM:DerivedFrom>
  <xmpMM:History>
   <rdf:Seq>
    <rdf:li stEvt:action='derived' stEvt:parameters='converted from 4000 x 3000, turned' tiff:Orientation='6'/>
   </rdf:Seq>
  </xmpMM:History>
)";
} // namespace

// A size or orientation may be a qualified value: a resource whose rdf:value
// is the value. Its rdf:value changes; a form whose value is no text the
// edit can change goes whole, never turned into one RDF forbids (text beside
// rdf:parseType or rdf:resource). Only the photo's own properties change:
// what describes other documents stays as it was.
TEST(XmpForImage, QualifiedValuesChangeTheirRdfValueAndOtherDocumentsStay)
{
    struct Case
    {
        const char* what;
        std::string photo, painting;
        std::optional<ImageResolution> resolution = {}; // the painting's; none: the one the packet states
    };
    const ImageResolution upright150x300{Unit::inch, 150, 300};
    // An empty expected text means that the property has gone with its line. That is so where no
    // single text can be rewritten: a reference to a resource, an array, a literal with markup,
    // two values, a typed node. Where exactly one rdf:value holds text or is empty, it alone
    // changes, and qualifiers such as q:source stay. In the cases with other documents, an
    // orientation of 6 inside xmpMM:Pantry stays while the photo's own becomes 1.
    const Case cases[] = {
        {"rdf:parseType Resource, with a qualifier",
         "  <exif:PixelXDimension rdf:parseType='Resource'>\n   <rdf:value>300</rdf:value>\n"
         "   <q:source>sensor</q:source>\n  </exif:PixelXDimension>\n",
         "  <exif:PixelXDimension rdf:parseType='Resource'>\n   <rdf:value>800</rdf:value>\n"
         "   <q:source>sensor</q:source>\n  </exif:PixelXDimension>\n"},
        {"a nested description",
         "  <exif:PixelYDimension>\n   <rdf:Description>\n    <q:source>sensor</q:source>\n"
         "    <rdf:value>200</rdf:value>\n   </rdf:Description>\n  </exif:PixelYDimension>\n",
         "  <exif:PixelYDimension>\n   <rdf:Description>\n    <q:source>sensor</q:source>\n"
         "    <rdf:value>533</rdf:value>\n   </rdf:Description>\n  </exif:PixelYDimension>\n"},
        {"a nested description, its value an attribute",
         "  <exif:PixelYDimension><rdf:Description rdf:value='200' q:source='sensor'/></exif:PixelYDimension>\n",
         "  <exif:PixelYDimension><rdf:Description rdf:value='533' q:source='sensor'/></exif:PixelYDimension>\n"},
        {"an empty property with its value an attribute", "  <tiff:Orientation q:source='sensor' rdf:value='6'/>\n",
         "  <tiff:Orientation q:source='sensor' rdf:value='1'/>\n"},
        {"an empty rdf:value",
         "  <tiff:ImageWidth rdf:parseType='Resource'><rdf:value xml:lang='x-default'/></tiff:ImageWidth>\n",
         "  <tiff:ImageWidth rdf:parseType='Resource'><rdf:value "
         "xml:lang='x-default'>800</rdf:value></tiff:ImageWidth>\n"},
        {"a typed literal, a language, an ID",
         "  <tiff:ImageLength rdf:datatype='http://www.w3.org/2001/XMLSchema#integer'>200</tiff:ImageLength>\n"
         "  <tiff:Orientation xml:lang='x-default' rdf:ID='o'>6</tiff:Orientation>\n",
         "  <tiff:ImageLength rdf:datatype='http://www.w3.org/2001/XMLSchema#integer'>533</tiff:ImageLength>\n"
         "  <tiff:Orientation xml:lang='x-default' rdf:ID='o'>1</tiff:Orientation>\n"},
        {"a reference to a resource", "  <exif:PixelYDimension rdf:resource='http://example.com/size'/>\n", ""},
        {"a blank node by its ID", "  <exif:PixelYDimension rdf:nodeID='size'/>\n", ""},
        {"a resource without rdf:value",
         "  <exif:PixelXDimension rdf:parseType='Resource'>\n   <q:source>sensor</q:source>\n"
         "  </exif:PixelXDimension>\n",
         ""},
        {"an empty resource", "  <exif:PixelXDimension q:source='sensor'/>\n", ""},
        {"an array", "  <tiff:ImageWidth><rdf:Seq><rdf:li>300</rdf:li></rdf:Seq></tiff:ImageWidth>\n", ""},
        {"an XML literal", "  <tiff:ImageWidth rdf:parseType='Literal'><b>300</b></tiff:ImageWidth>\n", ""},
        {"a value that holds markup",
         "  <exif:PixelXDimension rdf:parseType='Resource'><rdf:value><q:n>300</q:n></rdf:value>"
         "</exif:PixelXDimension>\n",
         ""},
        {"two values",
         "  <exif:PixelXDimension><rdf:Description rdf:value='300'><rdf:value>300</rdf:value></rdf:Description>"
         "</exif:PixelXDimension>\n",
         ""},
        {"a typed node", "  <exif:PixelXDimension><q:Size><rdf:value>300</rdf:value></q:Size></exif:PixelXDimension>\n",
         ""},
        {"other documents and the photo's history", otherDocuments + "  <tiff:Orientation>6</tiff:Orientation>\n",
         otherDocuments + "  <tiff:Orientation>1</tiff:Orientation>\n"},
        {"a turned photo's resolutions as elements, its orientation qualified",
         "  <tiff:XResolution>300/1</tiff:XResolution>\n"
         "  <tiff:Orientation rdf:parseType='Resource'><rdf:value>6</rdf:value></tiff:Orientation>\n"
         "  <tiff:YResolution rdf:datatype='http://www.w3.org/2001/XMLSchema#string'>150/1</tiff:YResolution>\n",
         "  <tiff:XResolution>150/1</tiff:XResolution>\n"
         "  <tiff:Orientation rdf:parseType='Resource'><rdf:value>1</rdf:value></tiff:Orientation>\n"
         "  <tiff:YResolution rdf:datatype='http://www.w3.org/2001/XMLSchema#string'>300/1</tiff:YResolution>\n",
         upright150x300},
        {"another document turned, the photo not",
         "  <xmpMM:Pantry><rdf:Bag><rdf:li rdf:parseType='Resource'>\n"
         "   <tiff:Orientation>6</tiff:Orientation>\n   <tiff:XResolution>300/1</tiff:XResolution>\n"
         "   <tiff:YResolution>150/1</tiff:YResolution>\n  </rdf:li></rdf:Bag></xmpMM:Pantry>\n"
         "  <tiff:XResolution>240/1</tiff:XResolution>\n  <tiff:YResolution>120/1</tiff:YResolution>\n",
         "  <xmpMM:Pantry><rdf:Bag><rdf:li rdf:parseType='Resource'>\n"
         "   <tiff:Orientation>6</tiff:Orientation>\n   <tiff:XResolution>300/1</tiff:XResolution>\n"
         "   <tiff:YResolution>150/1</tiff:YResolution>\n  </rdf:li></rdf:Bag></xmpMM:Pantry>\n"
         "  <tiff:XResolution>240/1</tiff:XResolution>\n  <tiff:YResolution>120/1</tiff:YResolution>\n",
         ImageResolution{Unit::inch, 240, 120}},
        {"the photo turned, another document's resolutions stay",
         "  <xmpMM:Pantry><rdf:Bag><rdf:li tiff:XResolution='300/1' tiff:YResolution='150/1'/></rdf:Bag>"
         "</xmpMM:Pantry>\n  <tiff:Orientation>6</tiff:Orientation>\n"
         "  <tiff:XResolution>240/1</tiff:XResolution>\n  <tiff:YResolution>120/1</tiff:YResolution>\n",
         "  <xmpMM:Pantry><rdf:Bag><rdf:li tiff:XResolution='300/1' tiff:YResolution='150/1'/></rdf:Bag>"
         "</xmpMM:Pantry>\n  <tiff:Orientation>1</tiff:Orientation>\n"
         "  <tiff:XResolution>120/1</tiff:XResolution>\n  <tiff:YResolution>240/1</tiff:YResolution>\n",
         ImageResolution{Unit::inch, 120, 240}},
        // None is added: one stated alone, read for both, cannot state the
        // painting's pixels that are not square, and goes.
        {"a turned photo's X resolution stated alone",
         "  <tiff:Orientation>6</tiff:Orientation>\n  <tiff:XResolution>300/1</tiff:XResolution>\n",
         "  <tiff:Orientation>1</tiff:Orientation>\n", upright150x300},
        {"a turned photo's resolution qualified",
         "  <tiff:Orientation>6</tiff:Orientation>\n  <tiff:XResolution>300/1</tiff:XResolution>\n"
         "  <tiff:YResolution rdf:parseType='Resource'><rdf:value>150/1</rdf:value></tiff:YResolution>\n",
         "  <tiff:Orientation>1</tiff:Orientation>\n  <tiff:XResolution>150/1</tiff:XResolution>\n"
         "  <tiff:YResolution rdf:parseType='Resource'><rdf:value>300/1</rdf:value></tiff:YResolution>\n",
         upright150x300},
        {"a turned photo's resolution with a reference",
         "  <tiff:Orientation>6</tiff:Orientation>\n  <tiff:XResolution>300/1</tiff:XResolution>\n"
         "  <tiff:YResolution>150&#47;1</tiff:YResolution>\n",
         "  <tiff:Orientation>1</tiff:Orientation>\n  <tiff:XResolution>150/1</tiff:XResolution>\n"
         "  <tiff:YResolution>300/1</tiff:YResolution>\n",
         upright150x300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Photo and painting get the same surroundings from described(), so a difference can come
        // from the edited properties and not from the frame.
        EXPECT_EQ(fitted(described(c.photo), 800, 533, c.resolution), described(c.painting));
    }
}

// A new value longer than the old one takes its room from the padding; where
// there is too little, the sizes that would not fit go, the last first, and
// the rest of the packet stays.
TEST(XmpForImage, APacketStaysWithinOneSegment)
{
    const std::string xml = rdf("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                                " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:PixelXDimension=\"5\">"
                                "<dc:rights>\xC2\xA9 Mara Vetrano \xC2\xA9 2026</dc:rights></rdf:Description>");
    const size_t full = packet(xml, 0).size();
    Bytes payload = packet(xml, 65533 - full);
    ASSERT_EQ(payload.size(), 65533u);
    ASSERT_TRUE(fitXmpToImage(payload, 800, 533, asStated(payload)));
    // 800 is two characters longer than 5 and the segment was already full, so two spaces are
    // taken from the padding and the size stays 65,533. The closing instruction remains the last
    // text of the packet.
    EXPECT_EQ(textOf(payload), textOf(packet(replaced(xml, "\"5\"", "\"800\""), 65533 - full - 2)));

    // Packets that fill their segments, no padding but the line end before
    // the closing instruction.
    const auto filling = [](const std::string& xml)
    {
        // The text must not be longer than 65,504 bytes, as the subtraction below is unsigned. The
        // filling spaces go before the root element, where the expected packets keep them, so they
        // give a longer value no room; cases that use this start with a full segment.
        const std::string text = packetBegin + "\n" + xml + "\n" + packetEnd;
        return replaced(text, "<x:xmpmeta", std::string(65533 - 29 - text.size(), ' ') + "<x:xmpmeta");
    };
    // Both sizes would grow by one character from 999 to 1000, and there is no spare byte.
    // Dropping the height with the space before it frees 27 bytes, of which the width needs one.
    // The creator and the description stay.
    const std::string sizes =
        rdf("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
            " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:PixelXDimension=\"999\" exif:PixelYDimension=\"999\">"
            "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
            "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dusk</rdf:li></rdf:Alt>"
            "</dc:description></rdf:Description>");
    // The width needs two more characters for 800 and the height two more for 533. The height goes
    // together with the line end and the space before it, so no empty line is left, and the width
    // then fits.
    const std::string elements = rdf("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                                     " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">\n"
                                     " <tiff:ImageWidth>9</tiff:ImageWidth>\n <tiff:ImageLength>9</tiff:ImageLength>\n"
                                     " <dc:source>roll 7</dc:source>\n</rdf:Description>");
    // 999 would have to become 10000, two characters more, so the width goes. The resolutions need
    // no room: X grows by one character from 72/1 to 300/1, Y shrinks by one, and the orientation
    // keeps its length.
    const std::string turned = rdf("<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\""
                                   " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" exif:PixelXDimension=\"999\""
                                   " tiff:Orientation=\"6\" tiff:XResolution=\"72/1\" tiff:YResolution=\"300/1\"/>");
    // 72.3 as a fraction is 723/10, two characters longer than 72/1, and the segment is full.
    // ImageWidth is already 9, the painting's width, and stays, so what goes is the resolution as
    // a whole: X, the unit and Y.
    const std::string resolutions = rdf("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
                                        " tiff:XResolution=\"72/1\" tiff:ResolutionUnit=\"2\""
                                        " tiff:YResolution=\"72/1\" tiff:ImageWidth=\"9\"/>");
    // Width and height are part of each case here, unlike in the tables above, because the number
    // of digits in the new size decides whether it fits.
    struct Case
    {
        const char* what;
        std::string photo, painting;
        uint32_t width, height;
        std::optional<ImageResolution> resolution = {}; // the painting's; none: the one the packet states
    };
    const Case cases[] = {
        {"one size", filling(xml), replaced(filling(xml), " exif:PixelXDimension=\"5\"", ""), 800, 533},
        {"999 x 999 to 1000 x 1000: the width fits once the height has gone", filling(sizes),
         replaced(replaced(filling(sizes), " exif:PixelYDimension=\"999\"", ""), "\"999\"", "\"1000\""), 1000, 1000},
        {"in element form", filling(elements),
         replaced(replaced(filling(elements), "\n <tiff:ImageLength>9</tiff:ImageLength>", ""), ">9<", ">800<"), 800,
         533},
        {"a turned photo's resolutions swap in place, though the size cannot grow", filling(turned),
         replaced(replaced(filling(turned), " exif:PixelXDimension=\"999\"", ""),
                  "\"6\" tiff:XResolution=\"72/1\" tiff:YResolution=\"300/1\"",
                  "\"1\" tiff:XResolution=\"300/1\" tiff:YResolution=\"72/1\""),
         10000, 1000, ImageResolution{Unit::inch, 300, 72}},
        // Y and the unit alone would state another resolution.
        {"a resolution that cannot grow goes with all the resolution's places", filling(resolutions),
         replaced(filling(resolutions),
                  " tiff:XResolution=\"72/1\" tiff:ResolutionUnit=\"2\" tiff:YResolution=\"72/1\"", ""),
         9, 1, ImageResolution{Unit::inch, 72.3, 72}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Checks the case itself: with a single byte to spare, a value could grow where the
        // expected packet says that it had to go.
        ASSERT_EQ(c.photo.size(), 65533u - 29);
        EXPECT_EQ(fitted(c.photo, c.width, c.height, c.resolution), c.painting);
    }
}

// What cannot be read as XMP is left out, not copied: it could only mislead.
TEST(XmpForImage, APacketThatCannotBeReadIsRefused)
{
    // Adds the header and nothing else, so a case can give a broken opening instruction or a
    // payload that ends after its 29 header bytes.
    const auto withText = [](const std::string& text)
    {
        const std::string all = segmentHeader + text;
        return Bytes(all.begin(), all.end());
    };
    struct Case
    {
        const char* what;
        Bytes payload;
    };
    // In the cases built with packet(), header and wrapper are in order, so the refusal must come
    // from the XML. Some are narrow rules of XML: &#X2F; is no reference because the x has to be
    // small, &#1; and &#xFFFF; name characters that XML 1.0 does not allow even as references, and
    // a prefix cannot be unbound with an empty namespace. The document type is refused although
    // its entity is declared.
    const Case cases[] = {
        {"an element never closed", packet("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF>")},
        {"not XML", packet("GImage:Data=/9j/4AAQ")},
        {"bytes that are not UTF-8", packet(rdf("<rdf:Description about=\"\xFF\xFE\"/>"))},
        {"a zero byte inside", packet(rdf(std::string("<rdf:Description about=\"a") + '\0' + "b\"/>"))},
        {"an opening instruction never ended", withText("<?xpacket begin=\"\" <x:xmpmeta/>")},
        {"entities of a document type", packet("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x:xmpmeta>&a;</x:xmpmeta>")},
        {"nothing after the header", withText("")},
        {"not an XMP segment", Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0}},
        {"closing tags swapped",
         packet(rdf("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                    "<dc:title></rdf:Description></dc:title>"))},
        {"a prefix never bound",
         packet(rdf("<rdf:Description rdf:about=\"\"><dc:title>t</dc:title></rdf:Description>"))},
        {"an attribute given twice", packet(rdf("<rdf:Description rdf:about=\"\" rdf:about=\"x\"/>"))},
        {"a reference to an entity never declared", packet(rdf("<rdf:Description rdf:about=\"&nbsp;\"/>"))},
        {"a second root element", packet(rdf("") + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>")},
        {"text after the root element", packet(rdf("") + "GImage:Data=/9j/4AAQ")},
        {"a name of two colons", packet(rdf("<rdf:Description rdf:about=\"\" rdf::ID=\"a\"/>"))},
        {"a name that starts with a digit", packet(rdf("<rdf:Description rdf:about=\"\"><rdf:9/></rdf:Description>"))},
        {"a prefix unbound", packet(rdf("<rdf:Description xmlns:dc=\"\" rdf:about=\"\"/>"))},
        {"a control character", packet(rdf("<rdf:Description rdf:about=\"\x0e\"/>"))},
        {"an instruction without its target", packet(rdf("") + "\n<? ?>")},
        {"a reference to a control character", packet(rdf("<rdf:Description rdf:about=\"&#1;\"/>"))},
        {"a reference to U+FFFF", packet(rdf("<rdf:Description rdf:about=\"&#xFFFF;\"/>"))},
        {"a hexadecimal reference with a capital X", packet(rdf("<rdf:Description rdf:about=\"&#X2F;\"/>"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The table is const and the edit wants bytes it can change, so it gets a copy.
        Bytes payload = c.payload;
        // The check and the edit are both asked about the same bytes, so that the two cannot come
        // to differ on what counts as readable.
        EXPECT_FALSE(isReadableXmpPacket(payload.data(), payload.size()));
        EXPECT_FALSE(fitXmpToImage(payload, 800, 533, {Unit::inch, 300, 300}));
    }
    // The counterpart to the table: a root with an empty rdf:RDF is readable, so the refusals
    // above do not come from rdf() or packet() themselves.
    const Bytes readable = packet(rdf(""));
    EXPECT_TRUE(isReadableXmpPacket(readable.data(), readable.size()));
}

TEST(XmpForImage, ExtendedXmpIsToldApartFromThePacket)
{
    // The header is 34 characters and a zero byte, and a GUID of 32 digits follows: 35 + 32 = 67.
    // The literal is split after \0 because in one piece \06 would be read as a single octal
    // escape and swallow the GUID's first digit.
    const std::string extension("http://ns.adobe.com/xmp/extension/\0"
                                "6F0D3F3C6E3B4C5D9A0B1C2D3E4F5061",
                                67);
    const Bytes extended(extension.begin(), extension.end());
    const Bytes main = packet(rdf(phoneDescription));
    // Each payload is put to both functions, and each must be claimed by one of them alone. The
    // two headers agree up to the x of their paths, so a comparison of the first characters would
    // not tell them apart.
    EXPECT_TRUE(isExtendedXmp(extended.data(), extended.size()));
    EXPECT_FALSE(isXmpPacket(extended.data(), extended.size()));
    EXPECT_TRUE(isXmpPacket(main.data(), main.size()));
    EXPECT_FALSE(isExtendedXmp(main.data(), main.size()));
    EXPECT_FALSE(isExtendedXmp(extended.data(), 34)); // cut before its zero byte
}

// Element text as XML reads it: a comment, a CDATA section or a processing
// instruction may stand inside a value, and a '&' inside them begins no
// reference. A stated value is written anew whatever it held; a resolution
// that is not plain text goes, with every other place of the resolution.
TEST(XmpForImage, ValuesHoldingCommentsCdataOrInstructionsAreFittedAsXmlReadsThem)
{
    struct Case
    {
        const char* what;
        std::string photo, painting;
        std::optional<ImageResolution> resolution = {}; // the painting's; none: the one the packet states
    };
    const ImageResolution upright150x300{Unit::inch, 150, 300};
    const std::string plainResolutions = "  <tiff:XResolution>300/1</tiff:XResolution>\n"
                                         "  <tiff:YResolution>150/1</tiff:YResolution>\n";
    // CDATA is character data, so <![CDATA[300/1]]> reads as 300/1 and is written anew as plain
    // 150/1, while an X with a comment inside goes with Y and the unit. A size or orientation has
    // its whole content replaced: 1<!-- R&D --> comes out as 1 without the comment, although the
    // number was right. dc:title holds the same constructs but is not fitted, so it keeps every
    // byte.
    const Case cases[] = {
        {"a comment with an ampersand in the orientation", "  <tiff:Orientation>1<!-- R&D --></tiff:Orientation>\n",
         "  <tiff:Orientation>1</tiff:Orientation>\n"},
        {"a CDATA section with an ampersand", "  <tiff:Orientation><![CDATA[1 & 1]]></tiff:Orientation>\n",
         "  <tiff:Orientation>1</tiff:Orientation>\n"},
        {"a CDATA section holding markup and a reference's start",
         "  <exif:PixelXDimension><![CDATA[<b>&amp]]>4000</exif:PixelXDimension>\n",
         "  <exif:PixelXDimension>800</exif:PixelXDimension>\n"},
        {"a processing instruction in a size", "  <tiff:ImageWidth>4000<?app R&D?></tiff:ImageWidth>\n",
         "  <tiff:ImageWidth>800</tiff:ImageWidth>\n"},
        {"a processing instruction between properties, and in a kept value",
         "  <?app note?>\n  <dc:title>R&amp;D <!-- & --><?app & ?><![CDATA[& <]]></dc:title>\n",
         "  <?app note?>\n  <dc:title>R&amp;D <!-- & --><?app & ?><![CDATA[& <]]></dc:title>\n"},
        {"a processing instruction in an rdf:value",
         "  <tiff:Orientation rdf:parseType='Resource'><rdf:value>6<?app x?></rdf:value></tiff:Orientation>\n",
         "  <tiff:Orientation rdf:parseType='Resource'><rdf:value>1</rdf:value></tiff:Orientation>\n"},
        {"turned, resolutions as plain text", plainResolutions,
         "  <tiff:XResolution>150/1</tiff:XResolution>\n  <tiff:YResolution>300/1</tiff:YResolution>\n",
         upright150x300},
        // Readers may take the comment for part of the number: it goes, even
        // where the number agrees, and Y and the unit with it (a Y alone would
        // be read for both).
        {"turned, a resolution with a comment",
         "  <tiff:XResolution>300/1<!-- R&D --></tiff:XResolution>\n  <tiff:YResolution>150/1</tiff:YResolution>\n"
         "  <tiff:ResolutionUnit>2</tiff:ResolutionUnit>\n",
         "", upright150x300},
        {"a resolution with a comment, of the same number",
         "  <tiff:XResolution>300/1<!-- R&D --></tiff:XResolution>\n", "", ImageResolution{Unit::inch, 300, 300}},
        {"turned, a resolution in a CDATA section",
         "  <tiff:XResolution><![CDATA[300/1]]></tiff:XResolution>\n  <tiff:YResolution>150/1</tiff:YResolution>\n",
         "  <tiff:XResolution>150/1</tiff:XResolution>\n  <tiff:YResolution>300/1</tiff:YResolution>\n",
         upright150x300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitted(described(c.photo), 800, 533, c.resolution), described(c.painting));
    }
    // Around the RDF and outside the root element as well.
    const std::string around = wrapped(
        "<?app before?>\n" + replaced(rdf(""), "<rdf:RDF", "<?app inside x:xmpmeta?><rdf:RDF") + "\n<?app after?>");
    // The packet holds no description, so it must come back as it went in. One of the instructions
    // contains the name x:xmpmeta, which must not be taken for a tag of the root.
    EXPECT_EQ(fitted(around), around);
}

// The painting states its one resolution in every place the photo's own
// descriptions stated one, in the form the photo wrote it where that can be
// written; what cannot be goes, so that no place says another resolution.
TEST(XmpForImage, ThePaintingsResolutionIsStatedInEveryFormThePhotoUsed)
{
    // This and the next two lines carry their own spaces and line end, so they can be joined
    // freely inside described(), and one that is expected to go leaves no trace.
    const std::string x300 = "  <tiff:XResolution>300/1</tiff:XResolution>\n";
    const std::string y150 = "  <tiff:YResolution>150/1</tiff:YResolution>\n";
    const std::string inches = "  <tiff:ResolutionUnit>2</tiff:ResolutionUnit>\n";
    // X and Y of the photo's 300 x 150 exchanged, as for pixels turned by a quarter.
    const ImageResolution painting{Unit::inch, 150, 300};
    struct Case
    {
        const char* what;
        std::string photo, painting;
        // Not optional here: each case says what the painting's resolution is, because fitting
        // with the packet's own would leave nothing to change.
        ImageResolution resolution;
    };
    // The form follows the photo: for 72.5 x 72.25 the rational 300/1 becomes 145/2 and the plain
    // 72 becomes 72.25. Centimetres are kept where a unit can be set to 3; without one the numbers
    // are given in inches, 100 x 2.54 = 254 and 50 x 2.54 = 127. A value of 1500/10 already reads
    // as 150 and stays. An empty painting text means that X, Y and the unit have gone together, as
    // happens when one of them cannot be written.
    const Case cases[] = {
        {"rationals and a unit", x300 + y150 + inches,
         "  <tiff:XResolution>150/1</tiff:XResolution>\n  <tiff:YResolution>300/1</tiff:YResolution>\n" + inches,
         painting},
        {"plain numbers stay plain",
         "  <tiff:XResolution>300</tiff:XResolution>\n  <tiff:YResolution>150.0</tiff:YResolution>\n",
         "  <tiff:XResolution>150</tiff:XResolution>\n  <tiff:YResolution>300</tiff:YResolution>\n", painting},
        {"fractions", x300 + "  <tiff:YResolution>72</tiff:YResolution>\n",
         "  <tiff:XResolution>145/2</tiff:XResolution>\n  <tiff:YResolution>72.25</tiff:YResolution>\n",
         ImageResolution{Unit::inch, 72.5, 72.25}},
        {"references, read as in an attribute",
         "  <tiff:XResolution>300&#47;1</tiff:XResolution>\n"
         "  <tiff:YResolution>&#x31;50/1</tiff:YResolution>\n",
         "  <tiff:XResolution>150/1</tiff:XResolution>\n  <tiff:YResolution>300/1</tiff:YResolution>\n", painting},
        {"white space and CDATA",
         "  <tiff:XResolution>\n   300/1\n  </tiff:XResolution>\n"
         "  <tiff:YResolution><![CDATA[150/1]]></tiff:YResolution>\n",
         "  <tiff:XResolution>150/1</tiff:XResolution>\n  <tiff:YResolution>300/1</tiff:YResolution>\n", painting},
        {"an empty value", "  <tiff:XResolution/>\n", "  <tiff:XResolution>150/1</tiff:XResolution>\n",
         ImageResolution{Unit::inch, 150, 150}},
        // One of X and Y is read for both: alone it cannot state pixels that
        // are not square.
        {"X alone, the painting's pixels not square", x300 + inches, "", painting},
        {"qualified values",
         "  <tiff:XResolution rdf:parseType='Resource'><rdf:value>300/1</rdf:value><q:source>scan</q:source>"
         "</tiff:XResolution>\n"
         "  <tiff:YResolution><rdf:Description rdf:value='150/1' q:source='scan'/></tiff:YResolution>\n"
         "  <tiff:ResolutionUnit q:source='scan' rdf:value='2'/>\n",
         "  <tiff:XResolution rdf:parseType='Resource'><rdf:value>150/1</rdf:value><q:source>scan</q:source>"
         "</tiff:XResolution>\n"
         "  <tiff:YResolution><rdf:Description rdf:value='300/1' q:source='scan'/></tiff:YResolution>\n"
         "  <tiff:ResolutionUnit q:source='scan' rdf:value='2'/>\n",
         painting},
        // X, Y and the unit go together where one of their places cannot
        // state the painting's, whichever it is.
        {"forms that cannot state it go, and the unit with them",
         "  <tiff:XResolution>300/1<?app scanned?></tiff:XResolution>\n"
         "  <tiff:YResolution rdf:resource='http://example.com/150'/>\n"
         "  <tiff:XResolution><rdf:Seq><rdf:li>300/1</rdf:li></rdf:Seq></tiff:XResolution>\n" +
             inches,
         "", painting},
        {"a Y that cannot be written", x300 + "  <tiff:YResolution rdf:resource='http://example.com/150'/>\n", "",
         painting},
        {"a second X that cannot be written",
         x300 + y150 + "  <tiff:XResolution>300/1<!-- scanned --></tiff:XResolution>\n", "", painting},
        // A value that reads as the painting's is left as the photo wrote it.
        {"agreeing values stay byte for byte",
         "  <tiff:XResolution> 1500/10 </tiff:XResolution>\n  <tiff:YResolution>&#51;00</tiff:YResolution>\n" + inches,
         "  <tiff:XResolution> 1500/10 </tiff:XResolution>\n  <tiff:YResolution>&#51;00</tiff:YResolution>\n" + inches,
         painting},
        {"centimetres where the unit is stated", x300 + y150 + inches,
         "  <tiff:XResolution>100/1</tiff:XResolution>\n  <tiff:YResolution>50/1</tiff:YResolution>\n"
         "  <tiff:ResolutionUnit>3</tiff:ResolutionUnit>\n",
         ImageResolution{Unit::centimetre, 100, 50}},
        // Without a unit TIFF means inches.
        {"centimetres in inches where no unit is", x300 + y150,
         "  <tiff:XResolution>254/1</tiff:XResolution>\n  <tiff:YResolution>127/1</tiff:YResolution>\n",
         ImageResolution{Unit::centimetre, 100, 50}},
        {"a unit that cannot be written",
         x300 + y150 + "  <tiff:ResolutionUnit>2<!-- inches --></tiff:ResolutionUnit>\n", "",
         ImageResolution{Unit::centimetre, 100, 50}},
        {"an aspect ratio with a unit", x300 + y150 + inches,
         "  <tiff:XResolution>2/1</tiff:XResolution>\n  <tiff:YResolution>1/1</tiff:YResolution>\n"
         "  <tiff:ResolutionUnit>1</tiff:ResolutionUnit>\n",
         ImageResolution{Unit::none, 2, 1}},
        {"an aspect ratio without one", x300 + y150, "", ImageResolution{Unit::none, 2, 1}},
        {"a painting that states none", x300 + y150 + inches + "  <tiff:Orientation>1</tiff:Orientation>\n",
         "  <tiff:Orientation>1</tiff:Orientation>\n", ImageResolution{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The result is kept, as it is needed three times: for the comparison, to read the
        // resolution back, and to be fitted once more.
        const std::string painted = fitted(described(c.photo), 800, 533, c.resolution);
        EXPECT_EQ(painted, described(c.painting));
        // What the painting states is what it was given, and stays so.
        Bytes payload(segmentHeader.begin(), segmentHeader.end());
        payload.insert(payload.end(), painted.begin(), painted.end());
        // Reading back needs a resolution element that was expected to stay, and a unit: a bare
        // ratio such as 2 to 1 has no dots per inch. Comparing in dots per inch lets the
        // painting's 100 per centimetre match the 254/1 that a packet without a unit states.
        if (c.painting.find("Resolution>") != std::string::npos && c.resolution.hasUnit())
        {
            // The tolerance leaves room for rounding in the conversion from centimetres and in the
            // division of rationals.
            EXPECT_NEAR(asStated(payload).dotsPerInchX(), c.resolution.dotsPerInchX(), 1e-6);
        }
        // Fitted a second time to the same painting, the packet must not change again. Otherwise
        // its text would drift with each pass.
        EXPECT_EQ(fitted(painted, 800, 533, c.resolution), painted);
    }

    // Every description of the photo states it, in attribute and element form.
    const std::string twoDescriptions =
        wrapped(rdf("<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
                    " tiff:XResolution='300/1' tiff:YResolution='150'/>\n"
                    "<rdf:Description rdf:about='' xmlns:t='http://ns.adobe.com/tiff/1.0/'>"
                    "<t:XResolution>300/1</t:XResolution><t:YResolution>1&#53;0/1</t:YResolution></rdf:Description>"));
    // 1&#53;0/1 reads as 150/1, since &#53; is the digit 5. Y becomes 300 where the photo wrote a
    // plain number and 300/1 where it wrote a rational. The first description stays in attribute
    // form and the second in element form, each under its own prefix.
    EXPECT_EQ(fitted(twoDescriptions, 800, 533, painting),
              wrapped(rdf("<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
                          " tiff:XResolution='150/1' tiff:YResolution='300'/>\n"
                          "<rdf:Description rdf:about='' xmlns:t='http://ns.adobe.com/tiff/1.0/'>"
                          "<t:XResolution>150/1</t:XResolution><t:YResolution>300/1</t:YResolution>"
                          "</rdf:Description>")));
}

namespace
{
// Puts the header before the text as fitted() does, but reads the resolution and leaves the packet
// unedited. The text must therefore come without the header, as wrapped() and described() give it.
ImageResolution statedIn(const std::string& text)
{
    const Bytes payload(segmentHeader.begin(), segmentHeader.end());
    Bytes all = payload;
    all.insert(all.end(), text.begin(), text.end());
    return resolutionStatedInXmp(all.data(), all.size());
}

// Turns a resolution into a short text such as "inch 300x150", so that one string in a table can
// stand for unit, X and Y, and a failed comparison is readable.
std::string said(const ImageResolution& r)
{
    // Asked first, because the unit and the numbers of a resolution that is not stated mean
    // nothing.
    if (!r.isStated())
        return "nothing";
    // What is neither inch nor centimetre becomes "none", the unit of a bare ratio of X to Y. That
    // is not the same as "nothing", which means that no resolution is stated.
    const char* unit = r.unit == ImageResolution::Unit::inch         ? "inch"
                       : r.unit == ImageResolution::Unit::centimetre ? "cm"
                                                                     : "none";
    // The expected texts rely on how the numbers print: whole ones without a fraction, others as
    // short as possible, as in "inch 300x72.5".
    return std::string(unit) + " " + juce::String(r.x).toStdString() + "x" + juce::String(r.y).toStdString();
}
} // namespace

// The resolution a packet states of the photo, in each form the fitting
// reads: attributes or elements, qualified values, rationals, references,
// comments; what describes another document, or cannot be read, states none.
TEST(XmpForImage, TheResolutionAPacketStatesIsRead)
{
    struct Case
    {
        const char* what;
        std::string properties;
        const char* expected;
    };
    // 600&#47;2 is 600/2 and so reads as 300. A comment beside a value is skipped when reading,
    // although the fitting removes an X written that way. A unit that is unknown or no number
    // falls back to inches and leaves X and Y valid, whereas an X that is no number together with
    // a Y of 0/1 gives no resolution at all.
    const Case cases[] = {
        {"elements, rationals, inches",
         "  <tiff:XResolution>300/1</tiff:XResolution>\n  <tiff:YResolution>150/1</tiff:YResolution>\n"
         "  <tiff:ResolutionUnit>2</tiff:ResolutionUnit>\n",
         "inch 300x150"},
        {"no unit: inches", "  <tiff:XResolution>300</tiff:XResolution><tiff:YResolution>72.5</tiff:YResolution>\n",
         "inch 300x72.5"},
        {"centimetres",
         "  <tiff:ResolutionUnit> 3 </tiff:ResolutionUnit><tiff:XResolution>118/1</tiff:XResolution>\n"
         "  <tiff:YResolution>118/1</tiff:YResolution>\n",
         "cm 118x118"},
        {"one stated alone stands for both", "  <tiff:YResolution>240/1</tiff:YResolution>\n", "inch 240x240"},
        {"qualified values, a reference, a comment and a CDATA section",
         "  <tiff:XResolution rdf:parseType='Resource'><rdf:value>600&#47;2</rdf:value></tiff:XResolution>\n"
         "  <tiff:YResolution><rdf:Description rdf:value='150/1'/></tiff:YResolution>\n"
         "  <tiff:ResolutionUnit><![CDATA[2]]><!-- inches --></tiff:ResolutionUnit>\n",
         "inch 300x150"},
        {"an aspect ratio without a unit",
         "  <tiff:XResolution>2/1</tiff:XResolution>\n"
         "  <tiff:YResolution>1/1</tiff:YResolution>\n"
         "  <tiff:ResolutionUnit>1</tiff:ResolutionUnit>\n",
         "none 2x1"},
        {"another document's resolution",
         "  <xmpMM:Pantry><rdf:Bag><rdf:li tiff:XResolution='300/1' tiff:YResolution='150/1'/></rdf:Bag>"
         "</xmpMM:Pantry>\n",
         "nothing"},
        {"no number", "  <tiff:XResolution>high</tiff:XResolution><tiff:YResolution>0/1</tiff:YResolution>\n",
         "nothing"},
        {"a unit TIFF does not know, inches as in Exif",
         "  <tiff:XResolution>300</tiff:XResolution>\n"
         "  <tiff:ResolutionUnit>7</tiff:ResolutionUnit>\n",
         "inch 300x300"},
        {"a unit that cannot be read, inches as in Exif",
         "  <tiff:XResolution>300</tiff:XResolution>\n"
         "  <tiff:ResolutionUnit>inches</tiff:ResolutionUnit>\n",
         "inch 300x300"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case passes through three steps: described() builds the packet, statedIn() reads it
        // and said() puts the result into words.
        EXPECT_EQ(said(statedIn(described(c.properties))), c.expected);
    }
    // As attributes of the description, as phones write them.
    EXPECT_EQ(said(statedIn(wrapped(rdf("<rdf:Description rdf:about='' xmlns:t='http://ns.adobe.com/tiff/1.0/'"
                                        " t:XResolution='72/1' t:YResolution='96/1' t:ResolutionUnit='2'/>")))),
              "inch 72x96");
    // The bare ampersand begins no reference, so the packet is not well-formed. It then states
    // nothing, which is the same answer as for a packet without a resolution; the caller gets no
    // error.
    EXPECT_EQ(said(statedIn(wrapped(rdf("<rdf:Description rdf:about=''>R&D</rdf:Description>")))), "nothing");
    // Bytes without the XMP header, and below that an empty range at a null pointer, must both
    // give a resolution that is not stated.
    const Bytes exif{'E', 'x', 'i', 'f', 0, 0};
    EXPECT_FALSE(resolutionStatedInXmp(exif.data(), exif.size()).isStated());
    EXPECT_FALSE(resolutionStatedInXmp(nullptr, 0).isStated());
}

// An X or Y of no size beside a number means what it means in Exif: the
// place states no resolution at all, not the other number for both. Read by
// the one rule of both readers, for every form of X.
TEST(XmpForImage, ANumberOfNoSizeStatesNoResolutionAsInExif)
{
    using namespace ExifFixtures;
    const Builder exif(false);
    // In the entries below 0x011B carries Y and 0x011A carries X. Y is 150/1 in each case, for
    // Exif and XMP alike, so a result of 150x150 would show that Y had been taken for both.
    const Entry y150 = exif.rationalEntry(0x011B, 150, 1);
    // xmpX and exifEntries say the same about X in the two formats, and the one expected text
    // serves both readers. A new case has to fill in both.
    struct Case
    {
        const char* what;
        std::string xmpX; // the property, or none
        std::vector<Entry> exifEntries;
        const char* expected;
    };
    // Y stands for both in the first case alone, where X is missing altogether. In the others X is
    // present, and if it is zero, divided by zero, negative or no number, nothing is stated.
    // uint32_t(-300) is 4,294,966,996, whose bits read as -300 in a signed rational.
    const Case cases[] = {
        {"Y alone", "", {y150}, "inch 150x150"},
        {"X 300",
         "<tiff:XResolution>300/1</tiff:XResolution>",
         {exif.rationalEntry(0x011A, 300, 1), y150},
         "inch 300x150"},
        {"X 0", "<tiff:XResolution>0</tiff:XResolution>", {exif.rationalEntry(0x011A, 0, 1), y150}, "nothing"},
        {"X 1/0", "<tiff:XResolution>1/0</tiff:XResolution>", {exif.rationalEntry(0x011A, 1, 0), y150}, "nothing"},
        {"X -300",
         "<tiff:XResolution>-300</tiff:XResolution>",
         {{0x011A, kSRational, 1, exif.rationals({{uint32_t(-300), 1}})}, y150},
         "nothing"},
        {"X that is no number",
         "<tiff:XResolution>72abc</tiff:XResolution>",
         {exif.asciiEntry(0x011A, "72abc"), y150},
         "nothing"},
        {"X of no form that reads",
         "<tiff:XResolution rdf:resource='http://example.com/72'/>",
         {{0x011A, kUndefined, 8, exif.rationals({{72, 1}})}, y150},
         "nothing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A missing X must add no line at all, since even an empty element would count as an X
        // that is present.
        const std::string x = c.xmpX.empty() ? "" : "  " + c.xmpX + "\n";
        EXPECT_EQ(said(statedIn(described(x + "  <tiff:YResolution>150/1</tiff:YResolution>\n"))), c.expected);
        std::vector<uint8_t> section = exif.section({{c.exifEntries}});
        // tiff is given a pointer into section, so section is a named variable that lives until
        // the comparison below is done.
        TiffBytes tiff{section.data() + 8, section.size() - 8, true};
        const size_t directory = ExifNumbers::firstDirectory(tiff);
        // Zero is the answer for no directory, so it is ruled out before the value is used as a
        // place to read entries from.
        ASSERT_NE(directory, 0u);
        // The same c.expected as for the XMP above: the two readers are compared through it and
        // not with each other directly.
        EXPECT_EQ(said(ExifNumbers::resolution(tiff, ExifNumbers::resolutionEntries(tiff, directory))), c.expected);
    }
}

namespace
{
// 34 characters and the zero byte, which the explicit length keeps. The places 35, 67, 71 and 75
// used in joined(), and 70 and 74 in the damaged cases, all build on this length.
const std::string extensionHeader("http://ns.adobe.com/xmp/extension/\0", 35);

// Lays a segment out as 35 bytes of header, 32 of GUID, 4 of length, 4 of offset and then the
// part, so the text begins at byte 75. length is that of the whole extended packet and not of the
// part; offset is where the part begins in it.
Bytes extensionPart(const std::string& guid, uint32_t length, uint32_t offset, const std::string& part)
{
    std::string text = extensionHeader + guid;
    // Both numbers are written with the highest byte first, length before offset. 65,000 is 0xFDE8
    // and becomes the bytes 00 00 FD E8.
    for (const uint32_t n : {length, offset})
        text += {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    text += part;
    return Bytes(text.begin(), text.end());
}

// The extended packet cut into parts of `size` bytes, as writers store it.
std::vector<Bytes> extensionOf(const std::string& packet, const std::string& guid, size_t size)
{
    std::vector<Bytes> parts;
    // With a size of 65,000 the offsets are 0, 65,000, 130,000 and so on; substr() gives the last
    // part what is left. An empty packet makes no parts.
    for (size_t at = 0; at < packet.size(); at += size)
        parts.push_back(extensionPart(guid, uint32_t(packet.size()), uint32_t(at), packet.substr(at, size)));
    return parts;
}

// Gives 32 upper-case digits, the form of the GUIDs used here, so the result can be compared with
// a segment's GUID as text.
std::string md5Of(const std::string& text)
{
    return juce::MD5(text.data(), text.size()).toHexString().toUpperCase().toStdString();
}

// The extended packet the segments carry, where each holds a part of one
// whole under one GUID, in order and within a segment; "(damaged)" otherwise.
std::string joined(const std::vector<Bytes>& segments, std::string& guid)
{
    std::string packet;
    // Starts empty, which below means that no GUID has been seen yet. After an empty list of
    // segments it is still empty, and so is the returned text.
    guid.clear();
    for (const Bytes& s : segments)
    {
        // The sizes are tested before the header is looked at, because the bytes up to 35 exist
        // only if the segment is long enough. 75 is a segment with its fixed fields and no text.
        if (s.size() > 65533 || s.size() < 75 || !startsWith(std::string(s.begin(), s.begin() + 35), extensionHeader))
            return "(damaged)";
        const std::string id(s.begin() + 35, s.begin() + 67);
        // Reads four bytes, highest first, the reverse of what extensionPart() writes. Each byte
        // is widened to uint32_t before the shift, so one of 0x80 or more does not reach the sign
        // bit of an int.
        const auto word = [&s](size_t at)
        { return uint32_t(s[at]) << 24 | uint32_t(s[at + 1]) << 16 | uint32_t(s[at + 2]) << 8 | uint32_t(s[at + 3]); };
        // The offset must equal the number of bytes joined so far. That rules out gaps, overlaps
        // and a wrong order at once: after a first part of 65,000 bytes the second must say
        // 65,000. The first segment sets the GUID and each later one must repeat it.
        if ((!guid.empty() && id != guid) || word(71) != packet.size())
            return "(damaged)";
        guid = id;
        packet.append(s.begin() + 75, s.end());
        // The stated length may be greater than what has been joined so far, as further parts can
        // follow, but it must not be smaller.
        if (word(67) < packet.size())
            return "(damaged)";
    }
    return packet;
}

// The extension is bare XML, without the xpacket instructions and the padding that packet() adds.
// attributes goes directly into the opening tag, so it has to begin with a space.
std::string extendedPacket(const std::string& properties, const std::string& attributes = {})
{
    return rdf("<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
               " xmlns:GImage='http://ns.google.com/photos/1.0/image/'"
               " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'" +
               attributes + ">" + properties + "</rdf:Description>");
}
} // namespace

// Extended XMP continues a packet too large for one segment (exiftool moves
// a long description there, phones their copy of the photo): its parts of
// the GUID the packet names are joined in the order of their offsets and
// fitted as the packet is, and written again in segments under the MD5 of
// the fitted text, which the packet names instead. An extension that is
// incomplete or damaged, or left with nothing, goes with the packet's name
// for it.
TEST(XmpForImage, ExtendedXmpIsFittedAndKeptWithItsPacket)
{
    const std::string guid = "6F0D3F3C6E3B4C5D9A0B1C2D3E4F5061";
    const std::string otherGuid = "0123456789ABCDEF0123456789ABCDEF";
    // Builds the packet that goes with an extension. With an empty name the attribute is left out
    // together with the space before it, which is just what the edit must leave when it removes
    // the name. mainPacket("") is therefore the expected packet of the cases that lose their
    // extension.
    const auto mainPacket = [](const std::string& named)
    {
        return packet(rdf("<rdf:Description rdf:about='' xmlns:xmpNote='http://ns.adobe.com/xmp/note/'"
                          " xmlns:dc='http://purl.org/dc/elements/1.1/'" +
                          (named.empty() ? std::string() : " xmpNote:HasExtendedXMP='" + named + "'") +
                          "><dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
                          "</rdf:Description>"));
    };
    // A description of 200 KB and the phone's copy of the photo.
    std::string caption;
    // Adds pieces until the text has at least 200,000 bytes. They hold a two-byte character and a
    // reference, so cuts made by byte count may fall inside either; the parts have to be joined
    // before they are read.
    for (int i = 0; caption.size() < 200000; ++i)
        caption += "Le port \xC3\xA0 l'aube, bateau " + std::to_string(i) + " &amp; ses filets. ";
    const std::string description =
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" + caption + "</rdf:li></rdf:Alt></dc:description>";
    // The copy of the photo adds a little over 30,000 bytes to the extension and must be gone from
    // the fitted one.
    const std::string image = " GImage:Mime='image/jpeg' GImage:Data='" + std::string(30000, 'A') + "'";
    const std::string photoExtension = extendedPacket(description, image);
    // Without the image the text is still over 200,000 bytes. A segment holds at most 65,533 - 75
    // = 65,458 of them, so the fitted extension needs more than three segments and has to be cut
    // anew.
    const std::string paintingExtension = extendedPacket(description);
    const std::string resolutions =
        "<tiff:XResolution>300/1</tiff:XResolution><tiff:YResolution>150/1</tiff:YResolution>";
    const std::string swapped = "<tiff:XResolution>150/1</tiff:XResolution><tiff:YResolution>300/1</tiff:YResolution>";

    std::vector<Bytes> shuffled = extensionOf(photoExtension, guid, 65000);
    // The text is a little over 230,000 bytes: three parts of 65,000 hold 195,000, and a fourth
    // takes the rest. The changes below index into these parts, so their number is made sure of
    // first.
    ASSERT_EQ(shuffled.size(), 4u);
    // The offsets now come in the order 130,000, 65,000, 0 and 195,000, and the line below adds
    // 65,000 once more.
    std::swap(shuffled[0], shuffled[2]);
    shuffled.push_back(shuffled[1]); // a part written twice
    const std::vector<Bytes> other = extensionOf(extendedPacket("<dc:source>other</dc:source>"), otherGuid, 1000);
    std::vector<Bytes> withOther = extensionOf(photoExtension, guid, 60000);
    // The foreign segment lands between two parts of the named extension, so the parts have to be
    // chosen by their GUID and not by standing next to each other.
    withOther.insert(withOther.begin() + 1, other.begin(), other.end());
    std::vector<Bytes> missing = extensionOf(photoExtension, guid, 65000);
    // Takes out the part that begins at 130,000, which leaves a gap of 65,000 bytes in the middle
    // while the first and the last part are there.
    missing.erase(missing.begin() + 2);
    std::vector<Bytes> lengths = extensionOf(photoExtension, guid, 65000);
    // Byte 70 is the lowest of the length field at 67 to 70, so the second part states a total
    // that differs by one from what the others state.
    lengths[1][70] ^= 1;
    std::vector<Bytes> overlapping = extensionOf(photoExtension, guid, 65000);
    // Byte 74 is the lowest of the offset field. 130,000 is 0x1FBD0, and turning this bit over
    // gives 0x1FBD4, or 130,004: the part now ends at 195,004, four bytes into the one that begins
    // at 195,000, and leaves four bytes open before it.
    overlapping[2][74] ^= 4;
    std::vector<Bytes> cut = extensionOf(photoExtension, guid, 65000);
    // The last part loses one byte of text while its length field stays, so the parts together
    // come to one byte less than the stated total.
    cut.back().pop_back();
    struct Case
    {
        const char* what;
        std::string named; // the GUID the packet names
        std::vector<Bytes> photo;
        std::string painting;                           // the fitted extension; empty: none
        std::optional<ImageResolution> resolution = {}; // the painting's; none: the one the packet states
    };
    // An empty painting stands for an extension that is dropped: its parts do not add up to the
    // stated length, its text is not XML, the packet does not name it, or nothing is left once the
    // copy of the photo is gone. Parts in the wrong order or present twice are no reason to drop
    // it, and neither are segments of another GUID between them.
    const Case cases[] = {
        {"in four parts out of order, one twice, the copy of the photo gone", guid, shuffled, paintingExtension},
        {"beside the parts of another extension", guid, withOther, paintingExtension},
        {"in one part, resolutions turned", guid, extensionOf(extendedPacket(resolutions), guid, 65000),
         extendedPacket(swapped), ImageResolution{Unit::inch, 150, 300}},
        {"a part missing", guid, missing, ""},
        {"parts that disagree on the length", guid, lengths, ""},
        {"parts that overlap", guid, overlapping, ""},
        {"the last part cut short", guid, cut, ""},
        {"only the copy of the photo", guid, extensionOf(extendedPacket("", image), guid, 65000), ""},
        {"only another GUID's parts", guid, other, ""},
        {"parts the packet does not name", "", extensionOf(photoExtension, guid, 65000), ""},
        {"named but not there", guid, {}, ""},
        {"not XML", guid, extensionOf("<x:xmpmeta>R&D</x:xmpmeta>", guid, 65000), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes payload = mainPacket(c.named);
        // The segments are changed in place as the payload is: the call replaces them with the
        // fitted ones or empties the list.
        std::vector<Bytes> extension = c.photo;
        // The result is about the packet and not its extension: true is expected even in the cases
        // where the extension is dropped.
        ASSERT_TRUE(fitXmpToImage(payload, extension, 800, 533, c.resolution ? *c.resolution : asStated(payload)));
        const std::string text = textOf(payload);
        EXPECT_NE(text.find("<rdf:li>Mara Vetrano</rdf:li>"), std::string::npos) << text;
        // Without an extension the list must be empty and the packet must no longer name one, as a
        // reader would look for segments that are not there. Otherwise it equals the packet that
        // went in.
        if (c.painting.empty())
        {
            EXPECT_TRUE(extension.empty());
            EXPECT_EQ(text, textOf(mainPacket("")));
            continue;
        }
        std::string newGuid;
        // joined() checks the segments' size, order and GUID on the way and gives "(damaged)"
        // where they do not fit together, which equals no expected text.
        EXPECT_EQ(joined(extension, newGuid), c.painting);
        // The segments carry the MD5 of the fitted text and not that of the photo's, so the name
        // in the packet has to change with the content.
        EXPECT_EQ(newGuid, md5Of(c.painting));
        // The new name has 32 digits like the old one. The packet is compared as a whole, so apart
        // from the name nothing in it may have changed.
        EXPECT_EQ(text, textOf(mainPacket(newGuid)));
    }
    // Resolutions in both, the pixels turned: each states the painting's.
    Bytes turned =
        packet(rdf("<rdf:Description rdf:about='' xmlns:xmpNote='http://ns.adobe.com/xmp/note/'"
                   " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>" +
                   resolutions + "<xmpNote:HasExtendedXMP>" + guid + "</xmpNote:HasExtendedXMP></rdf:Description>"));
    // Parts of 100 bytes cut through tags and values, so a resolution can be found only after the
    // parts have been joined.
    std::vector<Bytes> turnedExtension = extensionOf(extendedPacket(resolutions), guid, 100);
    ASSERT_TRUE(fitXmpToImage(turned, turnedExtension, 800, 533, {Unit::inch, 150, 300}));
    std::string turnedGuid;
    // The extension must state the painting's resolution as the packet below does, although the
    // photo named its GUID in an element here and not in an attribute.
    EXPECT_EQ(joined(turnedExtension, turnedGuid), extendedPacket(swapped));
    EXPECT_EQ(textOf(turned), textOf(packet(rdf("<rdf:Description rdf:about=''"
                                                " xmlns:xmpNote='http://ns.adobe.com/xmp/note/'"
                                                " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>" +
                                                swapped + "<xmpNote:HasExtendedXMP>" + turnedGuid +
                                                "</xmpNote:HasExtendedXMP></rdf:Description>"))));
    // The packet and its extension are one description: the unit one states
    // is the other's, and where neither states one, inches are meant.
    const std::string perCentimetre =
        "<tiff:XResolution>100/1</tiff:XResolution><tiff:YResolution>50/1</tiff:YResolution>";
    // The same resolution in inches: 100 x 2.54 = 254 and 50 x 2.54 = 127.
    const std::string perInch = "<tiff:XResolution>254/1</tiff:XResolution><tiff:YResolution>127/1</tiff:YResolution>";
    // The unit stands in the packet, while X and Y stand in the extension that it names.
    const auto withUnit = [&guid](const std::string& unit)
    {
        return packet(rdf("<rdf:Description rdf:about='' xmlns:xmpNote='http://ns.adobe.com/xmp/note/'"
                          " xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:ResolutionUnit='" +
                          unit + "' xmpNote:HasExtendedXMP='" + guid + "'/>"));
    };
    // In the first round the packet's unit becomes 3, and the extension can state centimetres
    // without a unit of its own. In the second no unit is stated anywhere, so the extension's
    // numbers must be those for inches and the packet changes in its GUID alone.
    for (const auto& [photo, painting, expected] : {std::tuple{withUnit("2"), withUnit("3"), perCentimetre},
                                                    std::tuple{mainPacket(guid), mainPacket(guid), perInch}})
    {
        Bytes payload = photo;
        std::vector<Bytes> extension = extensionOf(extendedPacket(resolutions), guid, 100);
        ASSERT_TRUE(fitXmpToImage(payload, extension, 800, 533, {Unit::centimetre, 100, 50}));
        std::string newGuid;
        EXPECT_EQ(joined(extension, newGuid), extendedPacket(expected));
        std::string text = textOf(painting);
        // The expected packet was built with the photo's GUID, because the new one is known only
        // once the segments have been written. It is put in here, before the comparison.
        text = replaced(text, guid, newGuid);
        EXPECT_EQ(textOf(payload), text);
    }
    // Without the extension's segments a packet loses its name for them.
    Bytes payload = mainPacket(guid);
    // This form of the call is given no segments, so the GUID the packet names leads nowhere and
    // has to go. The packet itself is kept.
    ASSERT_TRUE(fitXmpToImage(payload, 800, 533, asStated(payload)));
    EXPECT_EQ(textOf(payload), textOf(mainPacket("")));
}
