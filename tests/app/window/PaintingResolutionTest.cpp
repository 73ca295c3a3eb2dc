// A painting the program saves states the resolution its photo states: a TIFF
// at 118.11 pixels per centimetre (300 dpi, as scanners and programs set to
// metric units write it) gives a TIFF painting in centimetres and a JPEG one
// of 300 dpi; a JPEG whose JFIF header counts per centimetre keeps its
// centimetres; one whose Exif states only square pixels, and a PNG that states
// nothing, give paintings that state nothing; a photo turned upright by a
// quarter states its resolution swapped, an aspect ratio of fractions keeps
// its ratio in whole numbers, and a resolution past every field is stated as
// near as each field holds it, never with a zero term. The resolution a PNG states only in its eXIf chunk, or a JPEG
// only in its Photoshop block, travels too; an Exif resolution of 1/0 does not, and neither does the number beside
// it, in a JPEG or a PNG (a JPEG painting's Exif states its JFIF header's numbers instead). A fraction such as 72.5 x
// 72 dpi keeps its size where whole numbers cannot keep its exact shape near it, and every place of a JPEG painting
// states the numbers of its JFIF header. Through the -r job of the program itself.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "app/PhotoDecoding.h"

#include "imaging/PhotoshopBlockForImage.h"
#include "imaging/XmpForImage.h"
#include "support/CameraExif.h"
#include "support/StatedEverywhere.h"
#include "support/StatedResolution.h"

using namespace AppTest;

namespace
{
// XResolution and YResolution of an Exif block as "XxY", each as its
// rational's value.
juce::String exifResolution(const CameraExif::View& view)
{
    const auto value = [&](uint16_t tag)
    {
        const auto found = view.main.find(tag);
        if (found == view.main.end() || found->second.type != 5 || found->second.bytes.size() != 8)
            return juce::String("none");
        const std::vector<uint8_t>& b = found->second.bytes;
        const auto word = [&](size_t at)
        {
            return found->second.motorola
                       ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
                       : uint32_t(b[at + 3]) << 24 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | b[at];
        };
        return juce::String(double(word(0)) / double(word(4)));
    };
    return value(0x011A) + "x" + value(0x011B);
}
} // namespace

TEST(PaintingResolution, ThePhotosResolutionTravelsIntoEveryFormatThroughTheJob)
{
    using Case = StatedResolution::Case;
    const char* nothing = StatedResolution::nothing;
    const Case cases[] = {
        {{"metric-tiff", ".tif", 3, 118.11, 118.11}, "cm 118.11x118.11", "dpi 300x300", "per metre 11811x11811"},
        {{"jfif-per-cm", ".jpg", 2, 118, 118}, "cm 118x118", "dpcm 118x118", "per metre 11800x11800"},
        {{"exif-square-no-unit", ".jpg", 0, 1, 1, 1, 1, 1}, nothing, nothing, nothing},
        {{"png-without-phys", ".png", -1, 0, 0}, nothing, nothing, nothing},
        {{"tiff-turned-a-quarter", ".tif", 2, 300, 150, -1, 0, 1, 6},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"jpeg-turned-a-quarter", ".jpg", 1, 300, 150, 2, 300, 1, 6, 150},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"tiff-aspect-of-halves", ".tif", 1, 1.5, 1}, "none 1.5x1", "aspect 3x2", "aspect 3x2"},
        {{"png-aspect-past-16-bits", ".png", 0, 100000, 200000},
         "none 100000x200000",
         "aspect 1x2",
         "aspect 100000x200000"},
        {{"png-exif-only-turned", ".png", -1, 0, 0, 2, 300, 1, 6, 150},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"jpeg-exif-of-no-size-turned", ".jpg", 1, 300, 150, 2, 1, 0, 6},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        {{"jpeg-photoshop-only-turned", ".jpg", 0, 1, 1, -1, 0, 1, 6, 0, 300, 150},
         "inch 150x300",
         "dpi 150x300",
         "per metre 5906x11811"},
        // Exif of 300 across and 1/0 down states no resolution: the JFIF
        // header's 72 dpi is the photo's, in every place the painting keeps.
        {{"jpeg-exif-300-beside-1-over-0", ".jpg", 1, 72, 72, 2, 300, 1, 1, 1, 0, 0, 0},
         "inch 72x72",
         "dpi 72x72",
         "per metre 2835x2835"},
        {{"png-exif-300-beside-1-over-0", ".png", -1, 0, 0, 2, 300, 1, 1, 1, 0, 0, 0}, nothing, nothing, nothing},
        // A fraction whole numbers hold in its shape only at twice its size:
        // the size is kept, the shape as near as whole numbers go.
        {{"jpeg-exif-72.5", ".jpg", 1, 73, 72, 2, 145, 2, 1, 144}, "inch 72.5x72", "dpi 73x72", "per metre 2854x2835"},
        {{"jpeg-exif-96.5", ".jpg", 1, 97, 96, 2, 193, 2, 1, 192}, "inch 96.5x96", "dpi 97x96", "per metre 3799x3780"},
        {{"png-phys-72.5", ".png", 1, 2854, 2835}, "cm 28.54x28.35", "dpi 72x72", "per metre 2854x2835"},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("painting-resolution-job");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(sample);
    for (const Case& c : cases)
    {
        const juce::File file = folder.getChildFile(juce::String(c.photo.name) + c.photo.ending);
        ASSERT_TRUE(StatedResolution::writePhoto(*sample, c.photo, file)) << c.photo.name;
        for (const auto& [ending, expected] : {std::pair{".tif", c.tif}, {".jpg", c.jpg}, {".png", c.png}})
        {
            SCOPED_TRACE(juce::String(c.photo.name) + " to " + ending);
            const juce::File painting = folder.getChildFile(juce::String(c.photo.name) + "-painting" + ending);
            const ProgramRun run =
                runProgram(juce::File(ZOV_PROGRAM), file.getFullPathName() + "," + painting.getFullPathName(),
                           folder.getChildFile(juce::String(c.photo.name) + "-err.txt"));
            ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
            EXPECT_EQ(StatedResolution::of(painting), expected);
            const juce::String numbers = juce::String(expected).fromFirstOccurrenceOf(" ", false, false);
            juce::MemoryBlock bytes;
            ASSERT_TRUE(painting.loadFileAsData(bytes));
            const bool jpegToJpeg = juce::String(c.photo.ending) == ".jpg" && juce::String(ending) == ".jpg";
            if (jpegToJpeg && c.photo.exifUnit >= 0)
            {
                // The photo's Exif travels, upright: it states the numbers of
                // the painting's own JFIF header (73 x 72 for 72.5 x 72), also
                // where either of the photo's was of no size (1/0); square
                // pixels of no unit, which say nothing, stay as they were.
                const juce::String stated = juce::String(expected) == nothing ? juce::String("1x1") : numbers;
                for (const juce::File& file :
                     {painting, painting.getSiblingFile(painting.getFileNameWithoutExtension() + "-again.jpg")})
                {
                    if (file != painting)
                    {
                        // A painting of the painting states the same.
                        const ProgramRun again = runProgram(
                            juce::File(ZOV_PROGRAM), painting.getFullPathName() + "," + file.getFullPathName(),
                            folder.getChildFile(juce::String(c.photo.name) + "-again-err.txt"));
                        ASSERT_EQ(again.exitCode, 0) << again.errorLines.joinIntoString("\n");
                        EXPECT_EQ(StatedResolution::of(file), expected) << "painted again";
                    }
                    juce::MemoryBlock written;
                    ASSERT_TRUE(file.loadFileAsData(written));
                    bool sawExif = false;
                    for (const JpegMarkerSegment& segment : CameraExif::headerSegments(written))
                    {
                        const CameraExif::View view = CameraExif::read(segment.payload);
                        if (segment.marker != 0xE1 || !view.readable)
                            continue;
                        sawExif = true;
                        EXPECT_EQ(exifResolution(view), stated) << file.getFileName();
                        // Upright, where it states an orientation at all.
                        EXPECT_EQ(view.main.count(0x0112) == 0 ? 1 : view.main.at(0x0112).number(), 1u);
                    }
                    EXPECT_TRUE(sawExif);
                }
            }
            if (jpegToJpeg && c.photo.photoshopX != 0)
            {
                // The Photoshop block travels, turned with the pixels.
                const ImageResolution stated = resolutionStatedInPhotoshop(CameraExif::headerSegments(bytes));
                EXPECT_EQ(juce::String(stated.x) + "x" + juce::String(stated.y), numbers);
            }
        }
    }
}

// A TIFF stating 4294967295 pixels per inch (as 4294967295/1): a float of
// it rounds up to 2^32, which libtiff writes as 4294967295/0. Each painting
// states it as near as its fields hold it.
TEST(PaintingResolution, AResolutionPastEveryFieldIsStatedAsNearAsEachHoldsIt)
{
    const juce::File folder = TestEnvironment::makeTempFolder("painting-resolution-huge");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(sample);
    const juce::File photo = folder.getChildFile("huge.tif");
    ASSERT_TRUE(StatedResolution::writePhoto(*sample, {"huge", ".tif", 2, 300, 300}, photo));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(photo.loadFileAsData(bytes));
    StatedResolution::Rational x, y;
    size_t xAt = 0, yAt = 0;
    ASSERT_TRUE(StatedResolution::tiffRationals(bytes, x, y, &xAt, &yAt));
    for (const size_t at : {xAt, yAt})
        std::memcpy(static_cast<uint8_t*>(bytes.getData()) + at, "\xFF\xFF\xFF\xFF\x01\0\0\0", 8);
    ASSERT_TRUE(photo.replaceWithData(bytes.getData(), bytes.getSize()));

    for (const auto& [ending, expected] : {std::pair{".tif", "inch 4.29497e+09x4.29497e+09"},
                                           {".jpg", "dpcm 65535x65535"},
                                           {".png", "per metre 2147483647x2147483647"}})
    {
        SCOPED_TRACE(ending);
        const juce::File painting = folder.getChildFile(juce::String("painting") + ending);
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + painting.getFullPathName(),
                       folder.getChildFile("err.txt"));
        ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
        EXPECT_EQ(StatedResolution::of(painting), expected);
        if (juce::String(ending) == ".tif")
        {
            ASSERT_TRUE(StatedResolution::tiffRationals(painting, x, y));
            EXPECT_EQ(x.numerator, 4294967040u);
            EXPECT_EQ(x.denominator, 1u);
            EXPECT_EQ(y.denominator, 1u);
        }
    }
}

// A few rows of the table of stated resolutions (StatedResolutionsTableTest)
// through the program itself: photos stating their orientation and
// resolution in every place their format has, turned by a quarter or not,
// each painting stating one resolution, upright and of its own size.
TEST(PaintingResolution, PhotosStatingItInEveryPlaceGivePaintingsThatAgreeThroughTheJob)
{
    using namespace StatedEverywhere;
    if (!exiftoolInstalled())
        GTEST_SKIP() << "exiftool is not installed (Debian's libimage-exiftool-perl): nothing reads the paintings";
    const auto photo = [](Container container, int orientation, Kind kind, unsigned places)
    {
        Photo p;
        p.container = container;
        p.orientation = orientation;
        p.kind = kind;
        p.places = places;
        p.motorola = orientation % 2 == 1;
        p.xmpElements = orientation == 3;
        // Large enough to paint.
        p.width = 48;
        p.height = 32;
        return p;
    };
    const std::pair<Photo, const char*> rows[] = {
        {photo(Container::jpeg, 6, Kind::notSquare, jfif | exif | xmp | photoshop), ".jpg"},
        {photo(Container::jpeg, 6, Kind::notSquare, jfif | exif | xmp | photoshop), ".png"},
        {photo(Container::jpeg, 3, Kind::huge, exif | xmp), ".tif"},
        {photo(Container::png, 8, Kind::centimetres, phys | exifChunk), ".jpg"},
        {photo(Container::png, 6, Kind::notSquare, exifChunk), ".png"},
        {photo(Container::tiff, 5, Kind::lopsided, tiffTags), ".jpg"},
        {photo(Container::tiff, 5, Kind::underOne, tiffTags), ".tif"},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("painting-resolution-everywhere");
    const juce::File paintings = folder.getChildFile("paintings");
    ASSERT_TRUE(paintings.createDirectory());
    for (const auto& [p, ending] : rows)
    {
        const juce::String name = nameOf(p);
        const juce::File file = folder.getChildFile(name + endingOf(p.container));
        ASSERT_TRUE(file.existsAsFile() || writePhoto(p, file)) << name;
        const juce::File painting = paintings.getChildFile(name + "-painted" + ending);
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), file.getFullPathName() + "," + painting.getFullPathName(),
                       folder.getChildFile("err.txt"));
        ASSERT_EQ(run.exitCode, 0) << name << " to " << ending << ": " << run.errorLines.joinIntoString("\n");
    }
    const std::map<juce::String, juce::NamedValueSet> said = readWithExiftool(paintings);
    for (const auto& [p, ending] : rows)
    {
        const juce::File painting = paintings.getChildFile(nameOf(p) + "-painted" + ending);
        const auto found = said.find(painting.getFullPathName());
        ASSERT_NE(found, said.end()) << painting.getFileName();
        juce::MemoryBlock bytes;
        ASSERT_TRUE(painting.loadFileAsData(bytes));
        EXPECT_EQ(brokenInvariants(p, ending, found->second, bytes).joinIntoString("\n"), "")
            << nameOf(p) << " to " << ending;
    }
}

namespace
{
// What exiftool reads of every place a file states its resolution in, a line
// for each number it states: "group: XResolution 72.00 dpi", or the number
// and the unit where it is no size per inch. Sorted, each line once.
juce::StringArray resolutionsExiftoolReads(const juce::File& file)
{
    juce::ChildProcess exiftool;
    if (!exiftool.start(juce::StringArray{"exiftool", "-G1", "-a", "-n", "-s", "-s", "-XResolution", "-YResolution",
                                          "-ResolutionUnit", file.getFullPathName()}))
        return {"exiftool did not start"};
    std::vector<std::tuple<juce::String, juce::String, double>> numbers;
    std::map<juce::String, double> units;
    for (const juce::String& line : juce::StringArray::fromLines(exiftool.readAllProcessOutput()))
    {
        const juce::String group =
            line.fromFirstOccurrenceOf("[", false, false).upToFirstOccurrenceOf("]", false, false);
        const juce::String tag =
            line.fromFirstOccurrenceOf("]", false, false).upToFirstOccurrenceOf(":", false, false).trim();
        const double value = line.fromFirstOccurrenceOf(":", false, false).trim().getDoubleValue();
        if (tag == "ResolutionUnit")
            units[group] = value;
        else if (tag.isNotEmpty())
            numbers.emplace_back(group, tag, value);
    }
    juce::StringArray said;
    for (const auto& [group, tag, value] : numbers)
    {
        // JFIF counts its units from 0 (none), TIFF and XMP from 1 (with
        // inches meant where none is stated); Photoshop states pixels per inch.
        const bool jfif = group == "JFIF";
        const double unit = units.count(group) != 0 ? units[group] : jfif ? 1 : 2;
        const double perInch = group == "Photoshop"     ? 1.0
                               : unit == (jfif ? 1 : 2) ? 1.0
                               : unit == (jfif ? 2 : 3) ? 2.54
                                                        : 0.0;
        said.addIfNotAlreadyThere(group + ": " + tag + " " +
                                  (perInch == 0.0 ? juce::String(value) + " unit " + juce::String(unit)
                                                  : juce::String(value * perInch, 2) + " dpi"));
    }
    said.sort(false);
    return said;
}
} // namespace

// A JPEG whose places disagree: Exif 72 x 72 dpi, XMP 118 x 59 per cm in
// forms of every kind (attributes, references, a qualified value, a CDATA
// section, two descriptions) beside a second packet of 200 x 100, and
// Photoshop 600 x 300. The program takes one (Exif's, the first place it
// reads) and its painting states that one in every place it keeps, as
// exiftool reads them; the second packet is left out.
TEST(PaintingResolution, PlacesThatDisagreeGiveAPaintingThatStatesTheOneTaken)
{
    if (!StatedEverywhere::exiftoolInstalled())
        GTEST_SKIP() << "exiftool is not installed (Debian's libimage-exiftool-perl): nothing reads the painting";
    const juce::File folder = TestEnvironment::makeTempFolder("painting-resolution-disagreeing");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(sample);

    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const CameraExif::Writer w(false);
    w.put(tiff, {w.rational(0x011A, 72, 1), w.rational(0x011B, 72, 1), w.shortField(0x0128, 2)}, 0);
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    const auto xmp = [](const std::string& descriptions)
    {
        const std::string text = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                                 "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                                 "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF"
                                 " xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n" +
                                 descriptions + "</rdf:RDF></x:xmpmeta>\n" + std::string(100, ' ') +
                                 "\n<?xpacket end='w'?>";
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    const std::vector<uint8_t> packet =
        xmp("<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
            " tiff:XResolution='118/1' tiff:ResolutionUnit='3'/>\n"
            "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>\n"
            " <tiff:YResolution>59&#47;1</tiff:YResolution>\n"
            "</rdf:Description>\n"
            "<rdf:Description rdf:about='' xmlns:t='http://ns.adobe.com/tiff/1.0/'>\n"
            " <t:XResolution rdf:parseType='Resource'><rdf:value>118/1</rdf:value></t:XResolution>\n"
            " <t:YResolution><![CDATA[59/1]]></t:YResolution>\n"
            "</rdf:Description>\n");
    const std::vector<uint8_t> secondPacket = xmp("<rdf:Description rdf:about=''"
                                                  " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
                                                  " tiff:XResolution='200/1' tiff:YResolution='100/1'/>\n");
    // ResolutionInfo: 600 and 300 pixels per inch, shown per inch.
    std::vector<uint8_t> photoshop = {'P', 'h', 'o', 't', 'o', 's',  'h',  'o', 'p', ' ', '3', '.', '0',
                                      0,   '8', 'B', 'I', 'M', 0x03, 0xED, 0,   0,   0,   0,   0,   16};
    for (const uint32_t fixed : {600u << 16, 300u << 16})
        photoshop.insert(photoshop.end(),
                         {uint8_t(fixed >> 24), uint8_t(fixed >> 16), uint8_t(fixed >> 8), uint8_t(fixed), 0, 1, 0, 1});
    const juce::File photo = folder.getChildFile("disagreeing.jpg");
    ASSERT_TRUE(CameraExif::writeJpegWithSegments(
        *sample, {{0xE1, exif}, {0xE1, packet}, {0xE1, secondPacket}, {0xED, photoshop}}, photo));

    const juce::File painting = folder.getChildFile("painting.jpg");
    const ProgramRun run =
        runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + painting.getFullPathName(),
                   folder.getChildFile("err.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
    // The XMP's values are written anew in every form.
    EXPECT_EQ(resolutionsExiftoolReads(painting).joinIntoString("\n"), "IFD0: XResolution 72.00 dpi\n"
                                                                       "IFD0: YResolution 72.00 dpi\n"
                                                                       "JFIF: XResolution 72.00 dpi\n"
                                                                       "JFIF: YResolution 72.00 dpi\n"
                                                                       "Photoshop: XResolution 72.00 dpi\n"
                                                                       "Photoshop: YResolution 72.00 dpi\n"
                                                                       "XMP-tiff: XResolution 72.00 dpi\n"
                                                                       "XMP-tiff: YResolution 72.00 dpi");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(painting.loadFileAsData(bytes));
    int packets = 0;
    for (const JpegMarkerSegment& segment : CameraExif::headerSegments(bytes))
        packets += segment.marker == 0xE1 && isXmpPacket(segment.payload.data(), segment.payload.size());
    EXPECT_EQ(packets, 1);
}

namespace
{
// An XMP packet's segment as exiftool writes one it is handed: the creator and
// the given tiff properties in one description.
std::vector<uint8_t> creatorAnd(const std::string& properties)
{
    const std::string text = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                             "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                             "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                             "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                             " <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
                             " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>\n"
                             "  <dc:creator><rdf:Seq><rdf:li>Ana Rossi</rdf:li></rdf:Seq></dc:creator>\n" +
                             properties + " </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n" + std::string(200, ' ') +
                             "\n<?xpacket end='w'?>";
    return std::vector<uint8_t>(text.begin(), text.end());
}

juce::String said(const ImageResolution& r)
{
    if (!r.isStated())
        return "nothing";
    const char* unit = r.unit == ImageResolution::Unit::inch         ? "dpi "
                       : r.unit == ImageResolution::Unit::centimetre ? "dpcm "
                                                                     : "ratio ";
    return unit + juce::String(r.x) + "x" + juce::String(r.y);
}
} // namespace

// XMP that cannot be read, or whose resolution cannot be written or states no
// size, in a photo whose JFIF states none: the painting keeps the first packet
// that reads, creator and all, and states one resolution wherever it states
// one. A first packet cut short gives way to the next; an X with a comment
// inside goes with Y and the unit; an X of no size beside Y 150 states no
// resolution, as it does in Exif. Through the -r job, read by exiftool and by
// the program's own readers (of the file, and of the packet alone).
TEST(PaintingResolution, XmpThatCannotBeReadOrStatesNoSizeGivesAPaintingThatAgrees)
{
    if (!StatedEverywhere::exiftoolInstalled())
        GTEST_SKIP() << "exiftool is not installed (Debian's libimage-exiftool-perl): nothing reads the paintings";
    const juce::File folder = TestEnvironment::makeTempFolder("painting-resolution-xmp");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(sample);
    const std::string y150 = "  <tiff:YResolution>150/1</tiff:YResolution>\n";
    const std::string inches = "  <tiff:ResolutionUnit>2</tiff:ResolutionUnit>\n";
    const auto x = [&](const std::string& value)
    { return creatorAnd("  <tiff:XResolution>" + value + "</tiff:XResolution>\n" + y150 + inches); };
    const std::vector<uint8_t> whole = creatorAnd("");
    const std::vector<uint8_t> cut(
        whole.begin(), whole.begin() + std::ptrdiff_t(std::string(whole.begin(), whole.end()).find("<rdf:RDF") + 8));
    const juce::StringArray jfifNone = {"JFIF: XResolution 1 unit 0", "JFIF: YResolution 1 unit 0"};
    const juce::StringArray stated300x150 = {"JFIF: XResolution 300.00 dpi", "JFIF: YResolution 150.00 dpi",
                                             "XMP-tiff: XResolution 300.00 dpi", "XMP-tiff: YResolution 150.00 dpi"};
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> packets;
        const char* read; // the painting's resolution, as the program reads it
        juce::StringArray places;
    };
    const Case cases[] = {
        {"cut-first", {cut, x("300/1")}, "dpi 300x150", stated300x150},
        {"second-left-out", {x("300/1"), creatorAnd(y150)}, "dpi 300x150", stated300x150},
        {"x-comment",
         {x("300/1<!-- scanned -->")},
         "dpi 300x150",
         {"JFIF: XResolution 300.00 dpi", "JFIF: YResolution 150.00 dpi"}},
        {"x-zero", {x("0")}, "nothing", jfifNone},
        {"x-over-zero", {x("1/0")}, "nothing", jfifNone},
        {"x-negative", {x("-300")}, "nothing", jfifNone},
        {"x-no-number", {x("72abc")}, "nothing", jfifNone},
        // Beside them, as before: a plain X, and a Y stated alone for both.
        {"x-plain", {x("300")}, "dpi 300x150", stated300x150},
        {"y-alone",
         {creatorAnd(y150)},
         "dpi 150x150",
         {"JFIF: XResolution 150.00 dpi", "JFIF: YResolution 150.00 dpi", "XMP-tiff: YResolution 150.00 dpi"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<JpegMarkerSegment> segments;
        for (const std::vector<uint8_t>& packet : c.packets)
            segments.push_back({0xE1, packet});
        const juce::File photo = folder.getChildFile(juce::String(c.name) + ".jpg");
        ASSERT_TRUE(CameraExif::writeJpegWithSegments(*sample, segments, photo));
        const juce::File painting = folder.getChildFile(juce::String(c.name) + "-painted.jpg");
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + painting.getFullPathName(),
                       folder.getChildFile("err.txt"));
        ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
        EXPECT_EQ(said(decodePhotoFile(painting).resolution), c.read);
        juce::StringArray places = c.places;
        places.sort(false);
        EXPECT_EQ(resolutionsExiftoolReads(painting).joinIntoString("\n"), places.joinIntoString("\n"));
        // One packet, the first that reads, and what it states is the painting's.
        juce::MemoryBlock bytes;
        ASSERT_TRUE(painting.loadFileAsData(bytes));
        int packets = 0;
        for (const JpegMarkerSegment& s : CameraExif::headerSegments(bytes))
            if (s.marker == 0xE1 && isXmpPacket(s.payload.data(), s.payload.size()))
            {
                ++packets;
                const std::string text(s.payload.begin(), s.payload.end());
                EXPECT_NE(text.find("<rdf:li>Ana Rossi</rdf:li>"), std::string::npos) << text;
                const ImageResolution stated = resolutionStatedInXmp(s.payload.data(), s.payload.size());
                EXPECT_TRUE(!stated.isStated() || said(stated) == c.read) << said(stated);
            }
        EXPECT_EQ(packets, 1);
    }
}
