#include "imaging/XmpForImage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Bytes = std::vector<uint8_t>;

const std::string segmentHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string packetBegin = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
const std::string packetEnd = "<?xpacket end=\"w\"?>";

// An APP1 payload holding the XML in the xpacket wrapper, padded as writers
// pad a packet for editing in place.
Bytes packet(const std::string& xml, size_t padding = 200)
{
    const std::string text = segmentHeader + packetBegin + "\n" + xml + "\n" + std::string(padding, ' ') + packetEnd;
    return Bytes(text.begin(), text.end());
}

std::string textOf(const Bytes& payload)
{
    return std::string(payload.begin() + std::ptrdiff_t(segmentHeader.size()), payload.end());
}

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
    struct Case
    {
        const char* what;
        std::string xml;
        std::vector<std::string> present, absent;
    };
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
        Bytes payload = packet(c.xml);
        ASSERT_TRUE(fitXmpToImage(payload, 800, 533));
        ASSERT_GT(payload.size(), segmentHeader.size());
        EXPECT_EQ(std::string(payload.begin(), payload.begin() + 29), segmentHeader);
        const std::string text = textOf(payload);
        EXPECT_EQ(text.rfind(packetBegin + "\n<x:xmpmeta", 0), 0u) << text;
        const std::string ending = "</x:xmpmeta>\n" + std::string(200, ' ') + packetEnd;
        ASSERT_GE(text.size(), ending.size());
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
        for (const std::string& s : c.present)
            EXPECT_NE(text.find(s), std::string::npos) << "missing " << s << " in\n" << text;
        for (const std::string& s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << "still there: " << s << " in\n" << text;
    }
}

// A packet that fills its segment and grows when written again (the framework
// writes a non-ASCII character as a reference) gives up padding to stay in
// one segment; padding alone never makes a packet too large.
TEST(XmpForImage, APacketStaysWithinOneSegment)
{
    const std::string xml = rdf("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                                "<dc:rights>\xC2\xA9 Mara Vetrano \xC2\xA9 2026</dc:rights></rdf:Description>");
    const size_t full = packet(xml, 0).size();
    Bytes payload = packet(xml, 65533 - full);
    ASSERT_EQ(payload.size(), 65533u);
    ASSERT_TRUE(fitXmpToImage(payload, 800, 533));
    EXPECT_LE(payload.size(), 65533u);
    const std::string text = textOf(payload);
    EXPECT_EQ(text.substr(text.size() - packetEnd.size()), packetEnd);
    EXPECT_NE(text.find("Mara Vetrano"), std::string::npos);
}

// What cannot be read as XMP is left out, not copied: it could only mislead.
TEST(XmpForImage, APacketThatCannotBeReadIsRefused)
{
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
    const Case cases[] = {
        {"an element never closed", packet("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF>")},
        {"not XML", packet("GImage:Data=/9j/4AAQ")},
        {"bytes that are not UTF-8", packet(rdf("<rdf:Description about=\"\xFF\xFE\"/>"))},
        {"a zero byte inside", packet(rdf(std::string("<rdf:Description about=\"a") + '\0' + "b\"/>"))},
        {"an opening instruction never ended", withText("<?xpacket begin=\"\" <x:xmpmeta/>")},
        {"entities of a document type", packet("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x:xmpmeta>&a;</x:xmpmeta>")},
        {"nothing after the header", withText("")},
        {"not an XMP segment", Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes payload = c.payload;
        EXPECT_FALSE(fitXmpToImage(payload, 800, 533));
    }
}

TEST(XmpForImage, ExtendedXmpIsToldApartFromThePacket)
{
    const std::string extension("http://ns.adobe.com/xmp/extension/\0"
                                "6F0D3F3C6E3B4C5D9A0B1C2D3E4F5061",
                                67);
    const Bytes extended(extension.begin(), extension.end());
    const Bytes main = packet(rdf(phoneDescription));
    EXPECT_TRUE(isExtendedXmp(extended.data(), extended.size()));
    EXPECT_FALSE(isXmpPacket(extended.data(), extended.size()));
    EXPECT_TRUE(isXmpPacket(main.data(), main.size()));
    EXPECT_FALSE(isExtendedXmp(main.data(), main.size()));
    EXPECT_FALSE(isExtendedXmp(extended.data(), 34)); // cut before its zero byte
}
