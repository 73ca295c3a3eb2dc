// What a painting states about its resolution, orientation and size, for
// photos that state one orientation and one resolution in several places at
// once: every orientation, resolutions square and not, per inch and per
// centimetre, under 1, huge and bare ratios, in JPEG, PNG and TIFF photos,
// each painted to every format. The render is left out: the photo is decoded
// as the program opens it and written as the program saves a painting of it,
// and exiftool reads what the paintings state. Invariants are checked, not
// stored answers, so a new place or kind of photo needs no new expectation.

#include "app/PaintingWriteOptions.h"
#include "app/PhotoDecoding.h"
#include "support/StatedEverywhere.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

using namespace StatedEverywhere;

namespace
{
struct Painting
{
    Photo photo;
    juce::String ending;
    juce::File file;
};

// The broken invariants, each followed by the rows that break it, at most
// `shown` of them, and a count per container and kind of resolution.
juce::String reportOf(const std::map<juce::String, juce::StringArray>& rowsByInvariant, int shown)
{
    juce::String report;
    for (const auto& [invariant, rows] : rowsByInvariant)
    {
        report << "\n" << invariant << " (" << rows.size() << " paintings)\n";
        for (int i = 0; i < std::min(shown, rows.size()); ++i)
            report << "    " << rows[i] << "\n";
        if (rows.size() > shown)
            report << "    ... and " << (rows.size() - shown) << " more\n";
    }
    return report;
}
} // namespace

TEST(StatedResolutionsTable, EveryPaintingStatesOneResolutionUprightOfItsOwnSize)
{
    if (!exiftoolInstalled())
        GTEST_SKIP() << "exiftool is not installed (Debian's libimage-exiftool-perl): nothing reads the paintings";
    const juce::File folder = TestEnvironment::makeTempFolder("stated-resolutions-table");
    const juce::File photos = folder.getChildFile("photos"), paintings = folder.getChildFile("paintings");
    ASSERT_TRUE(photos.createDirectory() && paintings.createDirectory());

    std::vector<Painting> made;
    std::map<juce::String, juce::StringArray> broken; // invariant → rows
    for (const Photo& photo : tablePhotos())
    {
        const juce::String name = nameOf(photo);
        const juce::File file = photos.getChildFile(name + endingOf(photo.container));
        ASSERT_TRUE(writePhoto(photo, file)) << name;
        const DecodedPhoto decoded = decodePhotoFile(file);
        ASSERT_TRUE(decoded.image) << name << ": " << decoded.failureReason;
        if (const juce::String problem = uprightProblem(photo, *decoded.image); problem.isNotEmpty())
            broken["upright: " + problem].add(name);
        for (const char* ending : {".jpg", ".png", ".tif"})
        {
            const juce::File out = paintings.getChildFile(name + "-painted" + ending);
            const ImageFileType type = imageFileTypeForFile(out);
            const ImageWriteOptions options = paintingWriteOptions(decoded.metadata, decoded.resolution, type,
                                                                   decoded.image->width, decoded.image->height);
            juce::FileOutputStream stream(out);
            ASSERT_TRUE(stream.openedOk() && encodeImage(*decoded.image, type, stream, options)) << out.getFileName();
            made.push_back({photo, ending, out});
        }
    }

    const std::map<juce::String, juce::NamedValueSet> said = readWithExiftool(paintings);
    ASSERT_EQ(said.size(), made.size()) << "exiftool read not every painting";
    for (const Painting& painting : made)
    {
        const auto found = said.find(painting.file.getFullPathName());
        ASSERT_NE(found, said.end()) << painting.file.getFileName();
        juce::MemoryBlock bytes;
        ASSERT_TRUE(painting.file.loadFileAsData(bytes));
        for (const juce::String& line : brokenInvariants(painting.photo, painting.ending, found->second, bytes))
        {
            // Grouped by the invariant; the row names the painting and the detail.
            const juce::String invariant = line.upToFirstOccurrenceOf(":", false, false);
            broken[invariant].add(nameOf(painting.photo) + " to " + painting.ending + ": " +
                                  line.fromFirstOccurrenceOf(": ", false, false));
        }
    }
    EXPECT_TRUE(broken.empty()) << made.size() << " paintings, broken invariants:" << reportOf(broken, 25);
}

// The table's own reader of XMP must refuse what XML refuses, or a fitting
// that breaks the packet would pass it.
TEST(StatedResolutionsTable, TheXmlCheckRefusesWhatXmlRefuses)
{
    const char* const rdf = "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"";
    const std::pair<std::string, bool> cases[] = {
        {std::string("<?xpacket begin=\"\"?><rdf:RDF ") + rdf + "><!-- R&D --><![CDATA[1 & 1]]>&#x41;&amp;</rdf:RDF>",
         true},
        {std::string("<rdf:RDF ") + rdf + " rdf:about='a'/>", true},
        {std::string("<rdf:RDF ") + rdf + ">R&D</rdf:RDF>", false},
        {std::string("<rdf:RDF ") + rdf + ">&nbsp;</rdf:RDF>", false},
        {std::string("<rdf:RDF ") + rdf + "><a></b></rdf:RDF>", false},
        {std::string("<rdf:RDF ") + rdf + "><tiff:X/></rdf:RDF>", false},
        {std::string("<rdf:RDF ") + rdf + " a=\"1\" a=\"2\"/>", false},
        {std::string("<rdf:RDF ") + rdf + " a=1/>", false},
        {std::string("<rdf:RDF ") + rdf + "><!-- a -- b --></rdf:RDF>", false},
        {std::string("<rdf:RDF ") + rdf + "/><more/>", false},
        {std::string("<rdf:RDF ") + rdf + ">", false},
    };
    for (const auto& [xml, wellFormed] : cases)
        EXPECT_EQ(XmlCheck(xml).problem().empty(), wellFormed) << xml;
}
