#pragma once

// Photos that state one orientation and one resolution in several places at
// once (JFIF, Exif, XMP and Photoshop's ResolutionInfo in a JPEG; pHYs and
// eXIf in a PNG; the tags of a TIFF), written here byte by byte, and what
// their paintings must state, read back by exiftool (never by the program's
// own readers, so that a fault both share cannot hide): one ratio of
// resolution in every place, swapped exactly where the pixels were turned,
// of the photo's size within 1.5 % wherever the place's numbers can be;
// every stated size the pixels'; orientation 1 everywhere; XMP that is well
// formed XML with namespaces.

#include "imaging/SxImageRgbaBytes.h"
#include "support/ExifByteOrder.h"
#include "support/PngBytes.h"

#include <juce_core/juce_core.h>

#include <tiffio.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>

namespace StatedEverywhere
{
enum class Container
{
    jpeg,
    png,
    tiff
};

// How the photo's resolution looks: square and not, per inch and per
// centimetre, under 1 (no whole number holds it), under 1 across and a
// whole number down, past most fields, a bare aspect ratio, and a fraction
// whose shape whole numbers hold only twice as large (72.5 x 72 dpi).
enum class Kind
{
    square,
    notSquare,
    centimetres,
    underOne,
    lopsided,
    huge,
    aspectOnly,
    fraction
};
constexpr Kind kinds[] = {Kind::square,   Kind::notSquare, Kind::centimetres, Kind::underOne,
                          Kind::lopsided, Kind::huge,      Kind::aspectOnly,  Kind::fraction};

// The places of a photo that state its resolution.
enum Place : unsigned
{
    jfif = 1,
    exif = 2,
    xmp = 4,
    photoshop = 8,
    phys = 16,
    exifChunk = 32,
    tiffTags = 64
};

struct Photo
{
    Container container = Container::jpeg;
    int orientation = 0; // 0: stated nowhere; 1 to 8: stated in every place that can
    Kind kind = Kind::square;
    unsigned places = 0;
    bool motorola = false;       // the Exif byte order
    bool xmpElements = false;    // XMP properties as elements instead of attributes
    bool xmpOrientation = true;  // the XMP states the orientation too (else only Exif does)
    int width = 24, height = 16; // of the stored rows

    bool turned() const { return orientation >= 5; }
    int uprightWidth() const { return turned() ? height : width; }
    int uprightHeight() const { return turned() ? width : height; }
};

inline const char* nameOf(Kind kind)
{
    const char* names[] = {"square",   "not-square", "centimetres", "under-one",
                           "lopsided", "huge",       "aspect-only", "fraction"};
    return names[int(kind)];
}

inline const char* endingOf(Container container)
{
    return container == Container::jpeg ? ".jpg" : container == Container::png ? ".png" : ".tif";
}

// The row's parameters as its name: "jpeg-o6-not-square-jfif+xmp-mm-elements".
inline juce::String nameOf(const Photo& p)
{
    juce::StringArray places;
    const std::pair<unsigned, const char*> names[] = {{jfif, "jfif"},    {exif, "exif"}, {xmp, "xmp"},
                                                      {photoshop, "ps"}, {phys, "phys"}, {exifChunk, "exif"},
                                                      {tiffTags, "tags"}};
    for (const auto& [place, name] : names)
        if ((p.places & place) != 0)
            places.add(name);
    juce::String name = juce::String(p.container == Container::jpeg  ? "jpeg"
                                     : p.container == Container::png ? "png"
                                                                     : "tiff") +
                        "-o" + juce::String(p.orientation) + "-" + nameOf(p.kind) + "-" + places.joinIntoString("+");
    if (p.motorola)
        name << "-mm";
    if (p.xmpElements && (p.places & xmp) != 0)
        name << "-elements";
    if (!p.xmpOrientation && (p.places & xmp) != 0)
        name << "-no-xmp-orientation";
    return name;
}

// The resolution of the stored rows, each number a fraction.
struct Resolution
{
    uint32_t xn, xd, yn, yd;
    int unit; // as TIFF's ResolutionUnit: 1 none, 2 inch, 3 centimetre

    double x() const { return double(xn) / double(xd); }
    double y() const { return double(yn) / double(yd); }
    double dpiX() const { return unit == 3 ? x() * 2.54 : x(); }
    double dpiY() const { return unit == 3 ? y() * 2.54 : y(); }
};

inline Resolution resolutionOf(Kind kind)
{
    switch (kind)
    {
    case Kind::square:
        return {300, 1, 300, 1, 2};
    case Kind::notSquare:
        return {300, 1, 150, 1, 2};
    case Kind::centimetres:
        return {60, 1, 120, 1, 3};
    case Kind::underOne:
        return {1, 2, 3, 4, 2};
    case Kind::lopsided:
        return {1, 2500, 5, 1, 3};
    case Kind::huge:
        return {3000000, 1, 1000000, 1, 2};
    case Kind::fraction:
        return {145, 2, 72, 1, 2};
    case Kind::aspectOnly:
        break;
    }
    return {3, 1, 2, 1, 1};
}

// Whether a place can hold the photo's resolution as it is: Photoshop's
// fixed-point numbers stop below 32768, are too coarse for a small fraction
// and have no bare ratio; the whole numbers of JFIF and pHYs hold a fraction
// only rounded, so a photo states it in them not at all.
inline bool holds(unsigned place, Kind kind)
{
    if (kind == Kind::fraction && (place == jfif || place == phys))
        return false;
    return place != photoshop || (kind != Kind::huge && kind != Kind::lopsided && kind != Kind::aspectOnly);
}

// Whether the photo states a resolution anywhere.
inline bool statesResolution(const Photo& p)
{
    for (unsigned place = 1; place <= tiffTags; place <<= 1)
        if ((p.places & place) != 0 && holds(place, p.kind))
            return true;
    return false;
}

// The pixels of the stored rows: turned upright by the orientation, the top
// left quarter is red, the top right green and the bottom half blue.
inline void storedPixel(const Photo& p, int x, int y, uint8_t rgb[3])
{
    const int w = p.width, h = p.height;
    int ux = x, uy = y;
    switch (p.orientation)
    {
    case 2:
        ux = w - 1 - x;
        break;
    case 3:
        ux = w - 1 - x;
        uy = h - 1 - y;
        break;
    case 4:
        uy = h - 1 - y;
        break;
    case 5:
        ux = y;
        uy = x;
        break;
    case 6:
        ux = h - 1 - y;
        uy = x;
        break;
    case 7:
        ux = h - 1 - y;
        uy = w - 1 - x;
        break;
    case 8:
        ux = y;
        uy = w - 1 - x;
        break;
    default:
        break;
    }
    const bool top = uy < p.uprightHeight() / 2, left = ux < p.uprightWidth() / 2;
    rgb[0] = top && left ? 220 : 30;
    rgb[1] = top && !left ? 200 : 30;
    rgb[2] = top ? 30 : 220;
}

// Empty when the image shows the stored pixels upright; else what is wrong.
inline juce::String uprightProblem(const Photo& p, const SxImageRgbaBytes& image)
{
    if (image.width != p.uprightWidth() || image.height != p.uprightHeight())
        return "decoded as " + juce::String(image.width) + " x " + juce::String(image.height) + ", upright is " +
               juce::String(p.uprightWidth()) + " x " + juce::String(p.uprightHeight());
    const auto at = [&](int x, int y) { return ColourWord::load(image.getRow(y) + 4 * x); };
    const uint32_t topLeft = at(image.width / 4, image.height / 4);
    const uint32_t topRight = at(image.width * 3 / 4, image.height / 4);
    const uint32_t bottom = at(image.width / 2, image.height * 3 / 4);
    if (ColourWord::red(topLeft) < 150 || ColourWord::green(topRight) < 150 || ColourWord::blue(bottom) < 150 ||
        ColourWord::blue(topLeft) > 100)
        return "the pixels are not upright";
    return {};
}

// --- Writers of the places ---

// The Exif TIFF structure (without "Exif\0\0"): orientation, resolution where
// the place holds it, and the stored size in the Exif directory (and, in a
// JPEG's, in the first directory too).
inline std::vector<uint8_t> exifTiff(const Photo& p, bool statesResolution, bool mainStatesSize)
{
    const ExifByteOrder order(p.motorola);
    const Resolution r = resolutionOf(p.kind);
    struct Entry
    {
        uint16_t tag, type;
        uint32_t value; // SHORT, LONG or the index of a rational
    };
    std::vector<Entry> first;
    std::vector<std::pair<uint32_t, uint32_t>> rationals;
    if (mainStatesSize)
    {
        first.push_back({0x0100, 4, uint32_t(p.width)});
        first.push_back({0x0101, 4, uint32_t(p.height)});
    }
    if (p.orientation != 0)
        first.push_back({0x0112, 3, uint32_t(p.orientation)});
    if (statesResolution)
    {
        rationals = {{r.xn, r.xd}, {r.yn, r.yd}};
        first.push_back({0x011A, 5, 0});
        first.push_back({0x011B, 5, 1});
        first.push_back({0x0128, 3, uint32_t(r.unit)});
    }
    first.push_back({0x8769, 4, 0}); // the Exif directory, placed below
    const std::vector<Entry> exifDirectory = {{0xA002, 4, uint32_t(p.width)}, {0xA003, 4, uint32_t(p.height)}};

    const uint32_t firstAt = 8;
    const uint32_t rationalsAt = firstAt + 2 + 12 * uint32_t(first.size()) + 4;
    const uint32_t exifAt = rationalsAt + 8 * uint32_t(rationals.size());
    std::vector<uint8_t> out = {p.motorola ? uint8_t('M') : uint8_t('I'), p.motorola ? uint8_t('M') : uint8_t('I')};
    const auto put = [&out](const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    put(order.u16(42));
    put(order.u32(firstAt));
    const auto directory = [&](const std::vector<Entry>& entries)
    {
        put(order.u16(uint32_t(entries.size())));
        for (const Entry& e : entries)
        {
            put(order.u16(e.tag));
            put(order.u16(e.type));
            put(order.u32(1));
            if (e.type == 3)
            {
                put(order.u16(e.value));
                put(order.u16(0));
            }
            else if (e.type == 5)
                put(order.u32(rationalsAt + 8 * e.value));
            else
                put(order.u32(e.tag == 0x8769 ? exifAt : e.value));
        }
        put(order.u32(0));
    };
    directory(first);
    for (const auto& [n, d] : rationals)
    {
        put(order.u32(n));
        put(order.u32(d));
    }
    directory(exifDirectory);
    return out;
}

inline std::string fraction(uint32_t n, uint32_t d)
{
    return std::to_string(n) + "/" + std::to_string(d);
}

// An XMP packet (the APP1 payload, from its namespace on) stating the
// orientation, the stored size and, where asked, the resolution.
inline std::vector<uint8_t> xmpPayload(const Photo& p, bool statesResolution)
{
    const Resolution r = resolutionOf(p.kind);
    std::vector<std::pair<std::string, std::string>> properties;
    if (p.orientation != 0 && p.xmpOrientation)
        properties.push_back({"tiff:Orientation", std::to_string(p.orientation)});
    properties.push_back({"tiff:ImageWidth", std::to_string(p.width)});
    properties.push_back({"tiff:ImageLength", std::to_string(p.height)});
    if (statesResolution)
    {
        properties.push_back({"tiff:XResolution", fraction(r.xn, r.xd)});
        properties.push_back({"tiff:YResolution", fraction(r.yn, r.yd)});
        properties.push_back({"tiff:ResolutionUnit", std::to_string(r.unit)});
    }
    properties.push_back({"exif:PixelXDimension", std::to_string(p.width)});
    properties.push_back({"exif:PixelYDimension", std::to_string(p.height)});
    std::string xml = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                      "  <rdf:Description rdf:about=\"\"\n"
                      "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
                      "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
                      "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    if (p.xmpElements)
    {
        xml += ">\n";
        for (const auto& [name, value] : properties)
            xml += "   <" + name + ">" + value + "</" + name + ">\n";
        xml += "   <dc:creator><rdf:Seq><rdf:li>Ana &amp; Bo</rdf:li></rdf:Seq></dc:creator>\n"
               "  </rdf:Description>\n";
    }
    else
    {
        for (const auto& [name, value] : properties)
            xml += "\n    " + name + "=\"" + value + "\"";
        xml += "/>\n";
    }
    xml += " </rdf:RDF>\n</x:xmpmeta>\n" + std::string(400, ' ') + "\n<?xpacket end=\"w\"?>";
    const std::string payload = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + xml;
    return std::vector<uint8_t>(payload.begin(), payload.end());
}

// A Photoshop block with one IPTC record and the ResolutionInfo resource
// (0x03ED): pixels per inch as 16.16 fixed point, the unit shown.
inline std::vector<uint8_t> photoshopPayload(const Photo& p, bool statesResolution)
{
    const ExifByteOrder big(true);
    std::string head("Photoshop 3.0\0", 14);
    std::vector<uint8_t> out(head.begin(), head.end());
    const auto put = [&out](const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    const auto resource = [&](uint16_t id, const std::vector<uint8_t>& data)
    {
        put({'8', 'B', 'I', 'M'});
        put(big.u16(id));
        put({0, 0}); // an empty name, padded to even
        put(big.u32(uint32_t(data.size())));
        put(data);
        if (data.size() % 2 != 0)
            out.push_back(0);
    };
    // IPTC: a caption, so that the block stays when the resolution is not in it.
    const std::string caption = "Harbour at dusk";
    std::vector<uint8_t> iptc = {0x1C, 2, 120, 0, uint8_t(caption.size())};
    iptc.insert(iptc.end(), caption.begin(), caption.end());
    resource(0x0404, iptc);
    if (statesResolution)
    {
        const Resolution r = resolutionOf(p.kind);
        const auto fixed = [](double v) { return uint32_t(std::llround(v * 65536.0)); };
        const uint16_t shown = r.unit == 3 ? 2 : 1;
        std::vector<uint8_t> info;
        const auto add = [&info](const std::vector<uint8_t>& bytes)
        { info.insert(info.end(), bytes.begin(), bytes.end()); };
        add(big.u32(fixed(r.dpiX())));
        add(big.u16(shown));
        add(big.u16(shown));
        add(big.u32(fixed(r.dpiY())));
        add(big.u16(shown));
        add(big.u16(shown));
        resource(0x03ED, info);
    }
    return out;
}

// What a JFIF header or a pHYs chunk without a unit states: the smallest
// whole numbers of the ratio.
inline std::pair<uint32_t, uint32_t> ratioOf(const Resolution& r)
{
    const uint64_t a = uint64_t(r.xn) * r.yd, b = uint64_t(r.yn) * r.xd, divisor = std::gcd(a, b);
    return {uint32_t(a / divisor), uint32_t(b / divisor)};
}

inline std::vector<uint8_t> jpegPhoto(const Photo& p)
{
    const Resolution r = resolutionOf(p.kind);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(p.width);
    info.image_height = JDIMENSION(p.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // A JFIF header that states nothing (no unit, 1 x 1) where it is not a place.
    info.density_unit = 0;
    info.X_density = info.Y_density = 1;
    if ((p.places & jfif) != 0 && holds(jfif, p.kind))
    {
        const bool whole = r.xd == 1 && r.yd == 1 && r.xn <= 65535 && r.yn <= 65535;
        const auto [a, b] = ratioOf(r);
        info.density_unit = whole && r.unit != 1 ? UINT8(r.unit - 1) : 0;
        info.X_density = UINT16(whole ? r.xn : a);
        info.Y_density = UINT16(whole ? r.yn : b);
    }
    jpeg_start_compress(&info, TRUE);
    const auto marker = [&info](int code, const std::vector<uint8_t>& payload)
    { jpeg_write_marker(&info, code, payload.data(), unsigned(payload.size())); };
    if ((p.places & exif) != 0 || p.orientation != 0)
    {
        const std::vector<uint8_t> tiff = exifTiff(p, (p.places & exif) != 0, p.orientation % 2 == 0);
        std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), tiff.begin(), tiff.end());
        marker(JPEG_APP0 + 1, payload);
    }
    if ((p.places & xmp) != 0)
        marker(JPEG_APP0 + 1, xmpPayload(p, true));
    if ((p.places & photoshop) != 0)
        marker(JPEG_APP0 + 13, photoshopPayload(p, holds(photoshop, p.kind)));
    std::vector<uint8_t> row(size_t(p.width) * 3);
    while (info.next_scanline < info.image_height)
    {
        for (int x = 0; x < p.width; ++x)
            storedPixel(p, x, int(info.next_scanline), row.data() + 3 * x);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

inline std::vector<uint8_t> pngPhoto(const Photo& p)
{
    const Resolution r = resolutionOf(p.kind);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PngBytes::appendBig32(header, uint32_t(p.width));
    PngBytes::appendBig32(header, uint32_t(p.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PngBytes::appendChunk(png, "IHDR", header);
    if ((p.places & phys) != 0 && holds(phys, p.kind))
    {
        // Per metre where whole numbers per metre hold it near enough, else the ratio.
        std::vector<uint8_t> body;
        if (r.unit != 1 && p.kind != Kind::underOne && p.kind != Kind::lopsided)
        {
            const double perMetre = r.unit == 3 ? 100.0 : 100.0 / 2.54;
            PngBytes::appendBig32(body, uint32_t(std::llround(r.x() * perMetre)));
            PngBytes::appendBig32(body, uint32_t(std::llround(r.y() * perMetre)));
            body.push_back(1);
        }
        else
        {
            const auto [a, b] = ratioOf(r);
            PngBytes::appendBig32(body, a);
            PngBytes::appendBig32(body, b);
            body.push_back(0);
        }
        PngBytes::appendChunk(png, "pHYs", body);
    }
    if ((p.places & exifChunk) != 0 || p.orientation != 0)
        PngBytes::appendChunk(png, "eXIf", exifTiff(p, (p.places & exifChunk) != 0, false));
    std::vector<uint8_t> rows;
    for (int y = 0; y < p.height; ++y)
    {
        rows.push_back(0);
        for (int x = 0; x < p.width; ++x)
        {
            uint8_t rgb[3];
            storedPixel(p, x, y, rgb);
            rows.insert(rows.end(), rgb, rgb + 3);
        }
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), uLong(rows.size()));
    packed.resize(packedSize);
    PngBytes::appendChunk(png, "IDAT", packed);
    PngBytes::appendChunk(png, "IEND", {});
    return png;
}

inline bool writeTiffPhoto(const Photo& p, const juce::File& file)
{
    const Resolution r = resolutionOf(p.kind);
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), p.motorola ? "wb" : "wl");
    if (tiff == nullptr)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(p.height));
    if (p.orientation != 0)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, p.orientation);
    if ((p.places & tiffTags) != 0)
    {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(r.x()));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(r.y()));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, r.unit);
    }
    std::vector<uint8_t> row(size_t(p.width) * 3);
    bool written = true;
    for (int y = 0; y < p.height && written; ++y)
    {
        for (int x = 0; x < p.width; ++x)
            storedPixel(p, x, y, row.data() + 3 * x);
        written = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return written;
}

inline bool writePhoto(const Photo& p, const juce::File& file)
{
    if (p.container == Container::tiff)
        return writeTiffPhoto(p, file);
    const std::vector<uint8_t> bytes = p.container == Container::jpeg ? jpegPhoto(p) : pngPhoto(p);
    return file.replaceWithData(bytes.data(), bytes.size());
}

// The photos of the table: every orientation (and none stated) with every
// kind of resolution, in every container; a JPEG states it in all its
// places and in two smaller sets that follow orientation and kind round the
// list, a PNG in pHYs, eXIf or both.
inline std::vector<Photo> tablePhotos()
{
    std::vector<Photo> photos;
    const unsigned jpegSets[] = {jfif, exif, xmp, photoshop, exif | xmp, jfif | photoshop};
    const unsigned pngSets[] = {phys, exifChunk, phys | exifChunk};
    for (int o = 0; o <= 8; ++o)
        for (int k = 0; k < int(std::size(kinds)); ++k)
        {
            Photo p;
            p.orientation = o;
            p.kind = kinds[k];
            p.motorola = (o + k) % 2 == 1;
            p.xmpElements = (o + k) % 3 == 0;
            p.xmpOrientation = (o + k) % 4 != 1;
            p.places = jfif | exif | xmp | photoshop;
            photos.push_back(p);
            for (int i : {0, 3})
            {
                p.places = jpegSets[(o + k + i) % 6];
                photos.push_back(p);
            }
            p.container = Container::png;
            for (unsigned places : pngSets)
            {
                p.places = places;
                photos.push_back(p);
            }
            p.container = Container::tiff;
            p.places = tiffTags;
            photos.push_back(p);
        }
    return photos;
}

// --- Reading the paintings back ---

// The XMP packet of a JPEG's APP1 segment (its XML), or nothing.
inline std::string xmpOfJpeg(const juce::MemoryBlock& file)
{
    const auto* d = static_cast<const uint8_t*>(file.getData());
    const size_t size = file.getSize();
    const std::string_view header("http://ns.adobe.com/xap/1.0/\0", 29);
    for (size_t at = 2; at + 4 <= size && d[at] == 0xFF;)
    {
        const int marker = d[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        const size_t length = size_t(d[at + 2]) << 8 | d[at + 3];
        if (length < 2 || at + 2 + length > size)
            break;
        const auto* payload = reinterpret_cast<const char*>(d + at + 4);
        if (marker == 0xE1 && length - 2 >= header.size() && std::string_view(payload, header.size()) == header)
            return std::string(payload + header.size(), length - 2 - header.size());
        at += 2 + length;
    }
    return {};
}

// Checks XML 1.0 with namespaces as strictly as XMP readers may: one root
// element, tags that match, quoted attributes given once, references that
// XML defines, comments, CDATA sections and processing instructions as XML
// writes them, and every prefix bound. Empty when well formed; else why not.
class XmlCheck
{
public:
    explicit XmlCheck(std::string_view text) : s(text) {}

    std::string problem()
    {
        if (s.substr(0, 3) == "\xEF\xBB\xBF")
            at = 3;
        while (!s.empty() && s.back() == 0)
            s.remove_suffix(1);
        bool sawRoot = false;
        while (at < s.size() && why.empty())
        {
            if (isSpace(s[at]))
                ++at;
            else if (starts("<?"))
                instruction();
            else if (starts("<!--"))
                comment();
            else if (starts("<") && !sawRoot)
            {
                sawRoot = true;
                element();
            }
            else
                fail("content outside the root element");
        }
        if (why.empty() && !sawRoot)
            fail("no root element");
        return why;
    }

private:
    std::string_view s;
    size_t at = 0;
    std::string why;
    std::vector<std::map<std::string, std::string>> scopes;

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameChar(char c)
    {
        return std::isalnum(uint8_t(c)) || c == '_' || c == '-' || c == '.' || c == ':' || uint8_t(c) >= 0x80;
    }
    bool starts(std::string_view t) const { return s.substr(at, t.size()) == t; }
    void fail(const std::string& what)
    {
        if (why.empty())
            why = what + " at byte " + std::to_string(at);
    }
    void skipSpace()
    {
        while (at < s.size() && isSpace(s[at]))
            ++at;
    }
    std::string name()
    {
        const size_t begin = at;
        while (at < s.size() && isNameChar(s[at]))
            ++at;
        if (at == begin || std::isdigit(uint8_t(s[begin])) || s[begin] == '-' || s[begin] == '.')
            fail("a name expected");
        return std::string(s.substr(begin, at - begin));
    }
    void skipTo(std::string_view end, const char* what)
    {
        const size_t found = s.find(end, at);
        if (found == std::string_view::npos)
            return fail(std::string("an unclosed ") + what);
        at = found + end.size();
    }
    void instruction()
    {
        const size_t begin = at;
        at += 2;
        const std::string target = name();
        if (target.size() == 3 && juce::String(target).equalsIgnoreCase("xml") &&
            s.find_first_not_of("\xEF\xBB\xBF") != begin)
            fail("an XML declaration inside");
        skipTo("?>", "processing instruction");
    }
    void comment()
    {
        at += 4;
        const size_t end = s.find("--", at);
        if (end == std::string_view::npos || s.substr(end, 3) != "-->")
            return fail("a comment holding -- or unclosed");
        at = end + 3;
    }
    // Text up to '<' (or the quote ending an attribute): references as XML has them.
    void text(char quote)
    {
        while (at < s.size() && s[at] != '<' && s[at] != quote && why.empty())
        {
            if (s[at] == '&')
            {
                const size_t end = s.find(';', at);
                const std::string_view ref = s.substr(at + 1, end == std::string_view::npos ? 0 : end - at - 1);
                const bool named = ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos";
                bool numeric = ref.size() > 1 && ref[0] == '#';
                const bool hex = numeric && ref[1] == 'x';
                numeric = numeric && ref.size() > (hex ? 2u : 1u);
                for (size_t i = hex ? 2 : 1; numeric && i < ref.size(); ++i)
                    numeric = hex ? std::isxdigit(uint8_t(ref[i])) != 0 : std::isdigit(uint8_t(ref[i])) != 0;
                if (!named && !numeric)
                    return fail("a bare & or an unknown reference");
                at = end + 1;
            }
            else if (quote == 0 && starts("]]>"))
                return fail("]]> in text");
            else
                ++at;
        }
    }
    std::string uriOf(const std::string& qualified, bool isAttribute)
    {
        const size_t colon = qualified.find(':');
        if (colon == std::string::npos)
            return isAttribute ? "" : lookUp("");
        const std::string prefix = qualified.substr(0, colon);
        if (prefix == "xml")
            return "http://www.w3.org/XML/1998/namespace";
        const std::string uri = lookUp(prefix);
        if (uri.empty())
            fail("the prefix " + prefix + " is not bound");
        return uri;
    }
    std::string lookUp(const std::string& prefix) const
    {
        for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
            if (const auto found = scope->find(prefix); found != scope->end())
                return found->second;
        return {};
    }
    void element()
    {
        ++at;
        const std::string tag = name();
        std::map<std::string, std::string> bindings;
        std::vector<std::string> attributes;
        for (;;)
        {
            const size_t before = at;
            skipSpace();
            if (!why.empty() || at >= s.size())
                return fail("an unclosed tag");
            if (starts("/>") || starts(">"))
                break;
            if (at == before)
                return fail("no space before an attribute");
            const std::string attribute = name();
            skipSpace();
            if (!starts("="))
                return fail("an attribute without a value");
            ++at;
            skipSpace();
            if (at >= s.size() || (s[at] != '"' && s[at] != '\''))
                return fail("an unquoted attribute");
            const char quote = s[at++];
            const size_t valueAt = at;
            text(quote);
            if (at >= s.size() || s[at] != quote)
                return fail("'<' in an attribute or an unclosed one");
            const std::string value(s.substr(valueAt, at - valueAt));
            ++at;
            if (attribute == "xmlns")
                bindings[""] = value;
            else if (attribute.compare(0, 6, "xmlns:") == 0)
                bindings[attribute.substr(6)] = value;
            else
                attributes.push_back(attribute);
        }
        scopes.push_back(bindings);
        uriOf(tag, false);
        std::set<std::string> seen;
        for (const std::string& attribute : attributes)
        {
            const size_t colon = attribute.find(':');
            const std::string expandedName =
                uriOf(attribute, true) + " " + (colon == std::string::npos ? attribute : attribute.substr(colon + 1));
            if (!seen.insert(expandedName).second)
                fail("the attribute " + attribute + " twice");
        }
        if (starts("/>"))
        {
            at += 2;
            scopes.pop_back();
            return;
        }
        ++at;
        while (why.empty())
        {
            text(0);
            if (at >= s.size())
                return fail("<" + tag + "> never closed");
            if (starts("</"))
            {
                at += 2;
                if (name() != tag)
                    return fail("</...> does not close <" + tag + ">");
                skipSpace();
                if (!starts(">"))
                    return fail("an unclosed end tag");
                ++at;
                scopes.pop_back();
                return;
            }
            if (starts("<!--"))
                comment();
            else if (starts("<![CDATA["))
                skipTo("]]>", "CDATA section");
            else if (starts("<?"))
                instruction();
            else if (starts("<!"))
                return fail("a declaration inside an element");
            else
                element();
        }
    }
};

// The number exiftool gave for a tag (-n: numbers, or a text such as "3/2"
// for rationals it leaves); NaN where it gave none or no number.
inline double numberOf(const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return double(value);
    if (!value.isString())
        return std::nan("");
    const juce::String text = value.toString().trim();
    if (text.containsChar('/'))
    {
        const juce::String n = text.upToFirstOccurrenceOf("/", false, false);
        const juce::String d = text.fromFirstOccurrenceOf("/", false, false);
        if (n.containsOnly("0123456789.") && d.containsOnly("0123456789.") && n.isNotEmpty() && d.isNotEmpty())
            return n.getDoubleValue() / d.getDoubleValue();
        return std::nan("");
    }
    if (text.isEmpty() || !text.containsOnly("0123456789.eE+-"))
        return std::nan("");
    return text.getDoubleValue();
}

// What exiftool (-j -G1 -a -n) says of each file, by its full path.
inline std::map<juce::String, juce::NamedValueSet> readWithExiftool(const juce::File& folder)
{
    std::map<juce::String, juce::NamedValueSet> said;
    juce::ChildProcess exiftool;
    const juce::StringArray command = {"exiftool",
                                       "-j",
                                       "-G1",
                                       "-a",
                                       "-n",
                                       "-q",
                                       "-q",
                                       "-XResolution",
                                       "-YResolution",
                                       "-ResolutionUnit",
                                       "-DisplayedUnitsX",
                                       "-PixelsPerUnitX",
                                       "-PixelsPerUnitY",
                                       "-PixelUnits",
                                       "-Orientation",
                                       "-ImageWidth",
                                       "-ImageHeight",
                                       "-ExifImageWidth",
                                       "-ExifImageHeight",
                                       "-Caption-Abstract",
                                       "-Warning",
                                       folder.getFullPathName()};
    if (!exiftool.start(command, juce::ChildProcess::wantStdOut))
        return said;
    const juce::var files = juce::JSON::parse(exiftool.readAllProcessOutput());
    if (const juce::Array<juce::var>* list = files.getArray())
        for (const juce::var& file : *list)
            if (juce::DynamicObject* object = file.getDynamicObject())
                said[juce::File(folder.getChildFile(file["SourceFile"].toString())).getFullPathName()] =
                    object->getProperties();
    return said;
}

inline bool exiftoolInstalled()
{
    return std::system("perl -MImage::ExifTool -e 1 >/dev/null 2>&1") == 0;
}

// A painting of `photo` as exiftool read it (`said`) and its bytes: every
// broken invariant, one line each, "invariant: detail".
inline juce::StringArray brokenInvariants(const Photo& photo, const juce::String& ending,
                                          const juce::NamedValueSet& said, const juce::MemoryBlock& bytes)
{
    juce::StringArray broken;
    const auto has = [&](const char* tag) { return said.contains(juce::Identifier(tag)); };
    const auto number = [&](const char* tag) { return numberOf(said[juce::Identifier(tag)]); };
    const auto text = [&](double v) { return juce::String(v, 6).trimCharactersAtEnd("0").trimCharactersAtEnd("."); };
    const int w = photo.uprightWidth(), h = photo.uprightHeight();
    const bool isJpeg = ending == ".jpg", isPng = ending == ".png";

    // Sizes: the pixels, and every place that states them.
    const char* pixelTags[2] = {isJpeg  ? "File:ImageWidth"
                                : isPng ? "PNG:ImageWidth"
                                        : "IFD0:ImageWidth",
                                isJpeg  ? "File:ImageHeight"
                                : isPng ? "PNG:ImageHeight"
                                        : "IFD0:ImageHeight"};
    if (number(pixelTags[0]) != w || number(pixelTags[1]) != h)
        broken.add("size: the pixels are " + said[juce::Identifier(pixelTags[0])].toString() + " x " +
                   said[juce::Identifier(pixelTags[1])].toString() + ", upright is " + juce::String(w) + " x " +
                   juce::String(h));
    const std::pair<const char*, const char*> sizeTags[] = {{"ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight"},
                                                            {"XMP-tiff:ImageWidth", "XMP-tiff:ImageHeight"},
                                                            {"XMP-exif:ExifImageWidth", "XMP-exif:ExifImageHeight"},
                                                            {"IFD0:ImageWidth", "IFD0:ImageHeight"}};
    for (const auto& [across, down] : sizeTags)
        if ((has(across) || has(down)) && (number(across) != w || number(down) != h))
            broken.add(juce::String("size: ") + across + " x " + down + " state " + said[across].toString() + " x " +
                       said[down].toString() + ", the pixels are " + juce::String(w) + " x " + juce::String(h));

    // Orientation: upright wherever it is stated.
    for (const char* tag : {"IFD0:Orientation", "XMP-tiff:Orientation", "PNG:Orientation"})
        if (has(tag) && number(tag) != 1)
            broken.add(juce::String("orientation: ") + tag + " is " + said[tag].toString());

    // Resolution: each place that states one, its ratio and (where it has a
    // unit and the photo's numbers fit every field) its pixels per inch.
    struct Stated
    {
        juce::String place;
        double x, y;
        double perInch;     // the place's number per inch for its unit; 0: a bare ratio
        double granularity; // the smallest step of its numbers
        double most;        // the largest number it holds
    };
    std::vector<Stated> places;
    const auto tiffUnit = [](double unit) { return unit == 3 ? 2.54 : unit == 1 ? 0.0 : 1.0; };
    if (isJpeg)
    {
        const double unit = number("JFIF:ResolutionUnit");
        const double x = number("JFIF:XResolution"), y = number("JFIF:YResolution");
        if (!(unit == 0 && x == 1 && y == 1))
            places.push_back({"JFIF", x, y, unit == 1 ? 1.0 : unit == 2 ? 2.54 : 0.0, 1.0, 65535.0});
    }
    for (const char* group : {"IFD0", "XMP-tiff"})
    {
        const juce::String g(group);
        const juce::Identifier xTag(g + ":XResolution"), yTag(g + ":YResolution"), unitTag(g + ":ResolutionUnit");
        if (said.contains(xTag) || said.contains(yTag))
            places.push_back({g, numberOf(said[xTag]), numberOf(said[yTag]),
                              said.contains(unitTag) ? tiffUnit(numberOf(said[unitTag])) : 1.0, 0.0, 4294967040.0});
    }
    if (has("Photoshop:XResolution") || has("Photoshop:YResolution"))
        places.push_back({"Photoshop", number("Photoshop:XResolution"), number("Photoshop:YResolution"), 1.0,
                          1.0 / 65536.0, 32767.0});
    if (has("PNG-pHYs:PixelsPerUnitX"))
        places.push_back({"pHYs", number("PNG-pHYs:PixelsPerUnitX"), number("PNG-pHYs:PixelsPerUnitY"),
                          number("PNG-pHYs:PixelUnits") == 1 ? 0.0254 : 0.0, 1.0, 2147483647.0});

    const Resolution r = resolutionOf(photo.kind);
    const double ratio = photo.turned() ? r.y() / r.x() : r.x() / r.y();
    const bool valuesFit =
        photo.kind == Kind::square || photo.kind == Kind::notSquare || photo.kind == Kind::centimetres;
    const double dpiX = photo.turned() ? r.dpiY() : r.dpiX(), dpiY = photo.turned() ? r.dpiX() : r.dpiY();
    const auto near = [](double a, double b, double tolerance) { return std::abs(a - b) <= tolerance * std::abs(b); };
    // Whether the place's numbers can come within 1.5 % of a photo's number
    // in its unit: at most its largest, and a step of its numbers that near.
    constexpr double sizeReach = 0.015;
    const auto holdsNear = [](const Stated& p, double v)
    {
        if (v > p.most)
            return false;
        if (p.granularity == 0.0)
            return true;
        const double low = std::ceil(v * (1.0 - sizeReach) / p.granularity) * p.granularity;
        return low >= p.granularity && low <= v * (1.0 + sizeReach);
    };
    // A JPEG painting's other places state the numbers of its own JFIF
    // header, not the photo's (72.5 beside JFIF 73), where they can hold
    // them; the header itself answers for them against the photo.
    const Stated* header = isJpeg && !places.empty() && places.front().place == "JFIF" ? &places.front() : nullptr;
    const auto asTheHeader = [&](const Stated& p)
    {
        const Stated& own = *header;
        const bool sized = own.perInch != 0.0 && p.perInch != 0.0;
        if (sized && std::max(own.x, own.y) * own.perInch / p.perInch > p.most)
            return std::optional<bool>(); // the place cannot hold them
        return std::optional<bool>(sized ? near(p.x * p.perInch, own.x * own.perInch, 1e-6) &&
                                               near(p.y * p.perInch, own.y * own.perInch, 1e-6)
                                         : own.perInch == p.perInch && near(p.x / p.y, own.x / own.y, 1e-6));
    };
    for (const Stated& p : places)
    {
        const juce::String stated = p.place + " states " + text(p.x) + " x " + text(p.y);
        if (!(p.x > 0 && p.y > 0 && std::isfinite(p.x) && std::isfinite(p.y)))
        {
            broken.add("resolution numbers: " + stated + ", not two positive numbers");
            continue;
        }
        if (header != nullptr && &p != header)
            if (const std::optional<bool> agrees = asTheHeader(p))
            {
                if (!*agrees)
                    broken.add("resolution as the header: " + stated + ", JFIF " + text(header->x) + " x " +
                               text(header->y));
                continue;
            }
        // Whole numbers are off by up to half a step each.
        const double tolerance = p.granularity == 0.0 ? 1e-6 : 1e-9 + p.granularity * (0.5 / p.x + 0.5 / p.y);
        if (!near(p.x / p.y, ratio, tolerance))
            broken.add("resolution ratio: " + stated + ", the photo upright " + text(ratio) + " : 1" +
                       (photo.turned() ? " (turned)" : ""));
        else if (valuesFit && p.perInch != 0.0 &&
                 (!near(p.x * p.perInch, dpiX, 0.6 / std::min(p.x, p.y) + 1e-6) ||
                  !near(p.y * p.perInch, dpiY, 0.6 / std::min(p.x, p.y) + 1e-6)))
            broken.add("resolution value: " + stated + ", the photo upright " + text(dpiX) + " x " + text(dpiY) +
                       " dpi");
        // Numbers the place can state within 1.5 % of the photo's are stated
        // so near: a print of the same size, not of twice or half of it.
        else if (r.unit != 1 && p.perInch != 0.0 && holdsNear(p, dpiX / p.perInch) && holdsNear(p, dpiY / p.perInch) &&
                 (!near(p.x * p.perInch, dpiX, sizeReach + 1e-9) || !near(p.y * p.perInch, dpiY, sizeReach + 1e-9)))
            broken.add("resolution size: " + stated + ", the photo upright " + text(dpiX) + " x " + text(dpiY) +
                       " dpi, more than 1.5 % apart");
    }
    const bool ownHeader = std::any_of(places.begin(), places.end(),
                                       [&](const Stated& p) {
                                           return p.place == (isJpeg ? "JFIF" : isPng ? "pHYs" : "IFD0");
                                       });
    if (statesResolution(photo) && !ownHeader)
        broken.add("resolution lost: the painting's own header states none");
    if (!statesResolution(photo) && !places.empty())
        broken.add("resolution made up: " + places.front().place + " states one, the photo none");

    // What the photo's segments said travels (as its own place), and its XMP stays XML.
    if (isJpeg)
    {
        if ((photo.places & xmp) != 0 && !has("XMP-tiff:ImageWidth"))
            broken.add("kept: the photo's XMP is gone");
        if ((photo.places & photoshop) != 0 && !has("IPTC:Caption-Abstract"))
            broken.add("kept: the photo's Photoshop block is gone");
        if (const std::string packet = xmpOfJpeg(bytes); !packet.empty())
            if (const std::string why = XmlCheck(packet).problem(); !why.empty())
                broken.add("XMP well formed: " + juce::String(why));
    }
    return broken;
}
} // namespace StatedEverywhere
