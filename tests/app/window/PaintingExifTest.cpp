// A painting saved as JPEG keeps the camera's Exif block, its Photoshop block
// and its XMP, fitted to itself: no thumbnail or other copy of the photo, no
// claim to a phone's video or gain map, the painting's pixel size and
// orientation, the rest as the camera and editors wrote it, byte for byte; through the -r job of the program itself and
// through Save in the window, after a turn by the orientation or a square crop.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "panels/CropController.h"
#include "panels/CropInsideComponent.h"
#include "support/CameraExif.h"
#include "support/IccProfiles.h"
#include "support/OrientedPhotos.h"
#include "support/StatedResolution.h"
#include "widgets/core/SxFileChooser.h"
#include "widgets/core/SxScrollingSegmentController.h"
#include "widgets/core/SxSegmentButton.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <csignal>

using namespace AppTest;

namespace
{
constexpr juce::CommandID savePhotoCommand = 0x2001;

// What a photo carries beside the camera's Exif block.
enum class Kind
{
    camera,
    photoshop,            // an editor's Photoshop block: IPTC and the thumbnail
    splitPhotoshop,       // the same over 64 KB with many keywords, over two segments
    phone,                // a phone's XMP: its copy of the photo and a depth map, in extended XMP
    orientationAsLong,    // the orientation stored as a LONG
    thumbnailOrientation, // an orientation only in the thumbnail's directory
    editorXmp,            // XMP as exiftool writes it: a long French caption, 1,100 Japanese keywords
    motionPhoto,          // a phone's motion photo: its video appended to the file, and a gain map
};

const std::string xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string extensionHeader("http://ns.adobe.com/xmp/extension/\0", 35);
const std::string extensionId = "6F0D3F3C6E3B4C5D9A0B1C2D3E4F5061";
const std::vector<uint8_t> iptcCaption = {0x1C, 2, 120, 0, 7, 'H', 'a', 'r', 'b', 'o', 'u', 'r'};

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

const std::string photoshopHeader("Photoshop 3.0\0", 14);

// The caption and 3,000 keywords: IPTC of 70 KB, as a photo library writes it.
std::vector<uint8_t> iptcWithKeywords()
{
    std::vector<uint8_t> iptc = iptcCaption;
    for (int i = 0; i < 3000; ++i)
    {
        const std::string word = "keyword number " + std::to_string(i);
        iptc.insert(iptc.end(), {0x1C, 2, 25, 0, uint8_t(word.size())});
        iptc.insert(iptc.end(), word.begin(), word.end());
    }
    return iptc;
}

// One Photoshop image resource with an empty name.
void appendResource(std::vector<uint8_t>& block, uint16_t id, const std::vector<uint8_t>& data)
{
    const uint32_t n = uint32_t(data.size());
    block.insert(block.end(), {'8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id), 0, 0, uint8_t(n >> 24),
                               uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    block.insert(block.end(), data.begin(), data.end());
    if (n % 2 == 1)
        block.push_back(0);
}

// The Photoshop block an editor writes: the caption, then the thumbnail
// resource (format, size, then the JPEG); as the painting must carry it: the
// caption alone.
std::vector<uint8_t> photoshopBlock(const std::vector<uint8_t>& thumbnail, bool withThumbnail,
                                    const std::vector<uint8_t>& iptc = iptcCaption)
{
    std::vector<uint8_t> block = bytesOf(photoshopHeader);
    appendResource(block, 0x0404, iptc);
    if (!withThumbnail)
        return block;
    std::vector<uint8_t> resource = {0, 0, 0, 1, 0, 0, 0, 160, 0, 0, 0, 120};
    resource.resize(28, 0);
    resource.insert(resource.end(), thumbnail.begin(), thumbnail.end());
    appendResource(block, 0x040C, resource);
    return block;
}

// A phone's XMP: the stored picture's orientation and size, the creator, and
// the pointer to the extended XMP that holds its copy of the photo and the
// depth map (here the thumbnail's bytes stand in for both).
std::vector<JpegMarkerSegment> phoneXmp(const CameraExif::Camera& camera)
{
    const juce::String image = juce::Base64::toBase64(camera.thumbnail.data(), camera.thumbnail.size());
    const std::string main =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\""
        " xmlns:GDepth=\"http://ns.google.com/photos/1.0/depthmap/\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\""
        " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\""
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" GImage:Mime=\"image/jpeg\" GDepth:Format=\"RangeInverse\""
        " GDepth:Mime=\"image/jpeg\" xmpNote:HasExtendedXMP=\"" +
        extensionId +
        "\""
        " tiff:Orientation=\"" +
        std::to_string(camera.orientation) +
        "\""
        " tiff:ImageWidth=\"" +
        std::to_string(camera.width) + "\" tiff:ImageLength=\"" + std::to_string(camera.height) +
        "\"><exif:PixelXDimension>" + std::to_string(camera.width) +
        "</exif:PixelXDimension>"
        "<exif:PixelYDimension>" +
        std::to_string(camera.height) +
        "</exif:PixelYDimension>"
        "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>\n" +
        std::string(100, ' ') + "<?xpacket end=\"w\"?>";
    const std::string extended =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\""
        " xmlns:GDepth=\"http://ns.google.com/photos/1.0/depthmap/\" GImage:Data=\"" +
        image.toStdString() + "\" GDepth:Data=\"" + image.toStdString() + "\"/></rdf:RDF></x:xmpmeta>";
    const uint32_t n = uint32_t(extended.size());
    std::vector<uint8_t> extension = bytesOf(extensionHeader + extensionId);
    extension.insert(extension.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0, 0, 0, 0});
    extension.insert(extension.end(), extended.begin(), extended.end());
    return {{0xE1, bytesOf(xmpHeader + main)}, {0xE1, extension}};
}

// An XMP packet laid out as exiftool writes one, its text in UTF-8, near the
// size of a segment: the painting has nothing to change in it.
std::vector<uint8_t> editorXmp()
{
    std::string caption, keywords, padding;
    for (int i = 0; i < 20; ++i)
        caption += "Le caf\xC3\xA9 pr\xC3\xA8s du port, \xC3\xA0 l\xE2\x80\x99"
                   "aube, o\xC3\xB9 les "
                   "p\xC3\xAA"
                   "cheurs d\xC3\xA9"
                   "chargent leurs fili\xC3\xA8res. ";
    for (int i = 0; i < 1100; ++i)
        keywords += "    <rdf:li>\xE3\x82\xAD\xE3\x83\xBC\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x89" +
                    std::to_string(10000 + i) + "</rdf:li>\n";
    for (int line = 0; line < 24; ++line)
        padding += std::string(100, ' ') + "\n";
    return bytesOf(xmpHeader +
                   "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                   "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Image::ExifTool 12.57'>\n"
                   "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n\n"
                   " <rdf:Description rdf:about=''\n"
                   "  xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
                   "  <dc:creator>\n   <rdf:Seq>\n    <rdf:li>Mara Vetrano</rdf:li>\n   </rdf:Seq>\n"
                   "  </dc:creator>\n"
                   "  <dc:description>\n   <rdf:Alt>\n    <rdf:li xml:lang='x-default'>" +
                   caption +
                   "</rdf:li>\n   </rdf:Alt>\n  </dc:description>\n"
                   "  <dc:subject>\n   <rdf:Bag>\n" +
                   keywords + "   </rdf:Bag>\n  </dc:subject>\n </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n" +
                   padding + "<?xpacket end='w'?>");
}

// A phone's motion photo with an HDR gain map, the packet laid out as its
// camera does; the video is appended to the photo's file.
const std::string videoLength = "2841062";
const std::string motionPhotoXmp = xmpHeader + "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n" +
                                   R"(<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Adobe XMP Core 5.1.0-jc003">
  <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
    <rdf:Description rdf:about=""
        xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/"
        xmlns:GCamera="http://ns.google.com/photos/1.0/camera/"
        xmlns:Container="http://ns.google.com/photos/1.0/container/"
        xmlns:Item="http://ns.google.com/photos/1.0/container/item/"
        xmlns:dc="http://purl.org/dc/elements/1.1/"
      hdrgm:Version="1.0"
      GCamera:MotionPhoto="1"
      GCamera:MotionPhotoVersion="1"
      GCamera:MotionPhotoPresentationTimestampUs="968644"
      GCamera:MicroVideoOffset=")" +
                                   videoLength + R"(">
      <dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>
      <Container:Directory>
        <rdf:Seq>
          <rdf:li rdf:parseType="Resource">
            <Container:Item Item:Mime="image/jpeg" Item:Semantic="Primary" Item:Length="0" Item:Padding="0"/>
          </rdf:li>
          <rdf:li rdf:parseType="Resource">
            <Container:Item Item:Mime="image/jpeg" Item:Semantic="GainMap" Item:Length="41276"/>
          </rdf:li>
          <rdf:li rdf:parseType="Resource">
            <Container:Item Item:Mime="video/mp4" Item:Semantic="MotionPhoto" Item:Length=")" +
                                   videoLength + R"(" Item:Padding="0"/>
          </rdf:li>
        </rdf:Seq>
      </Container:Directory>
    </rdf:Description>
  </rdf:RDF>
</x:xmpmeta>
)" + std::string(500, ' ') + "\n<?xpacket end=\"w\"?>";

const std::string videoStart("\0\0\0\x18"
                             "ftypmp42",
                             12);

// The sample as a camera stores it with the orientation: the Exif block
// states the stored size and holds a thumbnail; what the kind adds follows,
// then a multi-picture index.
struct CameraPhoto
{
    juce::File file;
    CameraExif::Camera camera;
    Kind kind;
    std::vector<uint8_t> xmp = {}; // the photo's packet, where the painting keeps it as it is
};

CameraPhoto cameraPhoto(const SxImageRgbaBytes& upright, uint16_t orientation, Kind kind, const juce::File& file)
{
    CameraPhoto photo{file, {}, kind};
    photo.camera.orientationAsLong = kind == Kind::orientationAsLong;
    photo.camera.orientationOfTheThumbnailOnly = kind == Kind::thumbnailOrientation;
    // An orientation of the thumbnail alone: the photo is stored as it is shown.
    const SxRef<SxImageRgbaBytes> stored =
        OrientedPhotos::storedPicture(upright, photo.camera.orientationOfTheThumbnailOnly ? 1 : orientation);
    photo.camera.orientation = orientation;
    photo.camera.width = uint32_t(stored->width);
    photo.camera.height = uint32_t(stored->height);
    photo.camera.thumbnail = CameraExif::thumbnailJpeg();
    std::vector<JpegMarkerSegment> segments = {{0xE1, CameraExif::block(photo.camera).payload}};
    if (kind == Kind::photoshop)
        segments.push_back({0xED, photoshopBlock(photo.camera.thumbnail, true)});
    if (kind == Kind::splitPhotoshop)
    {
        // As Photoshop spreads a block: the header again in each segment, the
        // resources going on where the segment before stopped.
        const std::vector<uint8_t> block = photoshopBlock(photo.camera.thumbnail, true, iptcWithKeywords());
        for (size_t at = photoshopHeader.size(); at < block.size(); at += 65533 - photoshopHeader.size())
        {
            std::vector<uint8_t> part = bytesOf(photoshopHeader);
            part.insert(part.end(), block.begin() + std::ptrdiff_t(at),
                        block.begin() + std::ptrdiff_t(std::min(block.size(), at + 65533 - photoshopHeader.size())));
            segments.push_back({0xED, std::move(part)});
        }
        EXPECT_EQ(segments.size(), 3u) << "the Exif and two Photoshop segments";
    }
    if (kind == Kind::phone)
        for (JpegMarkerSegment& s : phoneXmp(photo.camera))
            segments.push_back(std::move(s));
    if (kind == Kind::editorXmp)
    {
        photo.xmp = editorXmp();
        EXPECT_GT(photo.xmp.size(), 50000u); // near the size of a segment
        EXPECT_LE(photo.xmp.size(), 65533u);
        segments.push_back({0xE1, photo.xmp});
    }
    if (kind == Kind::motionPhoto)
        segments.push_back({0xE1, bytesOf(motionPhotoXmp)});
    segments.push_back(CameraExif::multiPictureIndex());
    EXPECT_TRUE(CameraExif::writeJpegWithSegments(*stored, segments, file));
    if (kind == Kind::motionPhoto)
    {
        // The video follows the photo's end in the file: a short stand-in.
        std::string video = videoStart + std::string(4000, 'v');
        EXPECT_TRUE(file.appendData(video.data(), video.size()));
    }
    return photo;
}

bool startsWith(const std::vector<uint8_t>& payload, const std::string& header)
{
    return payload.size() >= header.size() && std::memcmp(payload.data(), header.data(), header.size()) == 0;
}

uint32_t numberOf(const std::map<uint16_t, CameraExif::Tag>& tags, uint16_t tag)
{
    const auto found = tags.find(tag);
    return found == tags.end() ? 0xFFFFFFFF : found->second.number();
}

std::string textOf(const std::map<uint16_t, CameraExif::Tag>& tags, uint16_t tag)
{
    const auto found = tags.find(tag);
    return found == tags.end() ? std::string("(none)") : found->second.text();
}

// What the saved painting must say of itself: its own size, upright, no
// thumbnail and no index of the photo's previews; the camera's make, model
// and dates kept.
void expectExifOfThePainting(const juce::File& painting, const CameraPhoto& photo, juce::Point<int> size)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE(painting.loadFileAsData(bytes)) << "no painting at " << painting.getFullPathName();
    const SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(painting);
    ASSERT_TRUE(image);
    EXPECT_EQ(juce::Point<int>(image->width, image->height), size);

    const auto* begin = static_cast<const uint8_t*>(bytes.getData());
    const auto* end = begin + bytes.getSize();
    const std::vector<uint8_t>& thumbnail = photo.camera.thumbnail;
    EXPECT_TRUE(std::search(begin, end, thumbnail.begin(), thumbnail.end()) == end)
        << "the photo's thumbnail is inside";

    const JpegMarkerSegment* exif = nullptr;
    const JpegMarkerSegment* xmp = nullptr;
    const JpegMarkerSegment* photoshop = nullptr;
    std::vector<uint8_t> photoshopJoined = bytesOf(photoshopHeader);
    int photoshopSegments = 0;
    bool multiPicture = false, extendedXmp = false;
    const std::vector<JpegMarkerSegment> segments = CameraExif::headerSegments(bytes);
    for (const JpegMarkerSegment& s : segments)
    {
        if (s.marker == 0xE1 && s.payload.size() > 6 && std::memcmp(s.payload.data(), "Exif", 4) == 0)
            exif = &s;
        if (s.marker == 0xE1 && startsWith(s.payload, xmpHeader))
            xmp = &s;
        if (s.marker == 0xED)
        {
            photoshop = &s;
            ++photoshopSegments;
            EXPECT_TRUE(startsWith(s.payload, photoshopHeader)) << "a Photoshop segment without its header";
            photoshopJoined.insert(photoshopJoined.end(), s.payload.begin() + std::ptrdiff_t(photoshopHeader.size()),
                                   s.payload.end());
        }
        extendedXmp = extendedXmp || (s.marker == 0xE1 && startsWith(s.payload, extensionHeader));
        multiPicture =
            multiPicture || (s.marker == 0xE2 && s.payload.size() > 4 && std::memcmp(s.payload.data(), "MPF", 4) == 0);
    }
    EXPECT_FALSE(multiPicture) << "the photo's multi-picture index describes previews the painting lacks";
    EXPECT_FALSE(extendedXmp) << "the phone's copy of the photo and its depth map travelled";
    if (photo.kind == Kind::photoshop)
    {
        ASSERT_NE(photoshop, nullptr) << "the caption is lost";
        EXPECT_EQ(photoshop->payload, photoshopBlock({}, false)) << "the caption alone stays";
    }
    if (photo.kind == Kind::splitPhotoshop)
    {
        EXPECT_EQ(photoshopSegments, 2) << "the caption and keywords need two segments";
        EXPECT_TRUE(photoshopJoined == photoshopBlock({}, false, iptcWithKeywords()))
            << "the caption and keywords alone stay, byte for byte";
    }
    if (photo.kind == Kind::phone)
    {
        ASSERT_NE(xmp, nullptr) << "the phone's XMP is lost";
        const std::string text(xmp->payload.begin(), xmp->payload.end());
        const std::string width = std::to_string(size.x), height = std::to_string(size.y);
        const std::vector<std::string> stated = {"tiff:Orientation=\"1\"",
                                                 "tiff:ImageWidth=\"" + width + "\"",
                                                 "tiff:ImageLength=\"" + height + "\"",
                                                 "<exif:PixelXDimension>" + width + "</exif:PixelXDimension>",
                                                 "<exif:PixelYDimension>" + height + "</exif:PixelYDimension>",
                                                 "<rdf:li>Mara Vetrano</rdf:li>",
                                                 "<?xpacket end=\"w\"?>"};
        for (const std::string& s : stated)
            EXPECT_NE(text.find(s), std::string::npos) << "missing " << s << " in\n" << text;
        for (const char* s : {"GImage:Mime", "GDepth:Format", "HasExtendedXMP"})
            EXPECT_EQ(text.find(s), std::string::npos) << "still there: " << s << " in\n" << text;
    }
    if (photo.kind == Kind::editorXmp)
    {
        ASSERT_NE(xmp, nullptr) << "the photo's XMP is lost";
        EXPECT_TRUE(xmp->payload == photo.xmp) << "the caption, the keywords or their layout changed";
    }
    if (photo.kind == Kind::motionPhoto)
    {
        ASSERT_NE(xmp, nullptr) << "the phone's XMP is lost";
        const std::string text(xmp->payload.begin(), xmp->payload.end());
        EXPECT_NE(text.find("<rdf:li>Mara Vetrano</rdf:li>"), std::string::npos) << text;
        for (const char* s : {"GCamera:MotionPhoto", "GCamera:MicroVideo", "hdrgm:Version", "Container:Directory",
                              "Item:Semantic", "video/mp4"})
            EXPECT_EQ(text.find(s), std::string::npos) << "still there: " << s << " in\n" << text;
        EXPECT_TRUE(std::search(begin, end, videoStart.begin(), videoStart.end()) == end) << "the video travelled";
    }
    ASSERT_NE(exif, nullptr) << "the camera's Exif block is kept";
    const CameraExif::View view = CameraExif::read(exif->payload);
    ASSERT_TRUE(view.readable);
    EXPECT_EQ(view.nextLink, 0u) << "a thumbnail directory is linked";
    EXPECT_EQ(numberOf(view.exif, 0xA002), uint32_t(size.x)) << "the stated width";
    EXPECT_EQ(numberOf(view.exif, 0xA003), uint32_t(size.y)) << "the stated height";
    if (photo.camera.orientationOfTheThumbnailOnly)
    {
        EXPECT_EQ(view.main.count(0x0112), 0u) << "an orientation appeared";
    }
    else
    {
        EXPECT_EQ(numberOf(view.main, 0x0112), 1u) << "the painting stands upright";
        EXPECT_EQ(view.main.at(0x0112).type, 3u) << "the orientation is a SHORT";
    }
    EXPECT_EQ(textOf(view.main, 0x010F), CameraExif::make);
    EXPECT_EQ(textOf(view.main, 0x0110), CameraExif::model);
    EXPECT_EQ(textOf(view.main, 0x0132), CameraExif::dateTime);
    EXPECT_EQ(textOf(view.exif, 0x9003), CameraExif::dateTimeOriginal);
}

// Opens the photo in the window, crops a square of it when asked, and saves
// the painting through the Save command; the size of the photo painted.
juce::Point<int> saveThroughTheWindow(const juce::File& photo, bool squareCrop, const juce::File& destination)
{
    BuiltWindow<ShadeAppComponent> ui(juce::Point<int>(1200, 900));
    GenericAppComponent& app = *ui.app;
    EXPECT_TRUE(app.loadImageFile(photo, false));
    EXPECT_TRUE(pumpUntil([&app] { return idle(app) && app.fullSizeImage; })) << "the photo never finished opening";
    if (squareCrop)
    {
        app.controlChanged(app.cropButton);
        EXPECT_TRUE(pumpUntil([&app] { return app.cropPanel != nullptr; })) << "the crop panel never opened";
        if (app.cropPanel == nullptr)
            return {};
        app.cropPanel->getAspectBar()->getSegmentButtons()[1]->triggerClick();
        int mode = -1;
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                app.cropPanel->getCropRectangle(mode);
                return mode == CropAspectMode::square;
            }))
            << "the crop never became square";
        app.cropPanel->getApplyButton()->triggerClick();
        EXPECT_TRUE(pumpUntil([&app] { return app.cropPanel == nullptr && idle(app); }))
            << "the cropped photo never finished opening";
    }
    if (!app.fullSizeImage)
        return {};
    const juce::Point<int> size(app.fullSizeImage->width, app.fullSizeImage->height);
    SxFileChooser::setTestAnswer(destination.getFullPathName());
    EXPECT_TRUE(app.getCommandManager().invokeDirectly(savePhotoCommand, false)) << "Save Photo is not enabled";
    EXPECT_TRUE(pumpUntil([&] { return destination.existsAsFile() && idle(app); }, 60000))
        << "the painting was never saved";
    SxFileChooser::clearTestAnswer();
    return size;
}
} // namespace

TEST(PaintingExif, APaintingCarriesNoThumbnailOfThePhotoAndStatesItsOwnSize)
{
    const juce::File folder = TestEnvironment::makeTempFolder("painting-exif");
    const SxRef<SxImageRgbaBytes> upright = landscapeSampleOfSize(640, 480);
    ASSERT_TRUE(upright);
    struct Case
    {
        const char* name;
        uint16_t orientation;
        bool job; // the -r job, or Save in the window
        bool squareCrop;
        Kind kind;
    };
    const Case cases[] = {
        {"camera-job", 1, true, false, Kind::camera},
        {"turned-job", 6, true, false, Kind::camera},
        {"camera-window", 1, false, false, Kind::camera},
        {"turned-window", 6, false, false, Kind::camera},
        {"square-window", 1, false, true, Kind::camera},
        {"photoshop-job", 1, true, false, Kind::photoshop},
        {"photoshop-window", 1, false, false, Kind::photoshop},
        {"split-photoshop-job", 1, true, false, Kind::splitPhotoshop},
        {"phone-job", 6, true, false, Kind::phone},
        {"phone-window", 6, false, false, Kind::phone},
        {"phone-square-window", 6, false, true, Kind::phone},
        {"long-orientation-job", 6, true, false, Kind::orientationAsLong},
        {"long-orientation-window", 8, false, false, Kind::orientationAsLong},
        {"thumbnail-orientation-job", 6, true, false, Kind::thumbnailOrientation},
        {"thumbnail-orientation-window", 6, false, false, Kind::thumbnailOrientation},
        {"editor-xmp-job", 1, true, false, Kind::editorXmp},
        {"editor-xmp-window", 1, false, false, Kind::editorXmp},
        {"motion-photo-job", 6, true, false, Kind::motionPhoto},
        {"motion-photo-window", 1, false, false, Kind::motionPhoto},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CameraPhoto photo =
            cameraPhoto(*upright, c.orientation, c.kind, folder.getChildFile(juce::String(c.name) + "-photo.jpg"));
        const juce::File painting = folder.getChildFile(juce::String(c.name) + "-painting.jpg");
        juce::Point<int> size(upright->width, upright->height);
        if (c.job)
        {
            const ProgramRun run =
                runProgram(juce::File(ZOV_PROGRAM), photo.file.getFullPathName() + "," + painting.getFullPathName(),
                           folder.getChildFile(juce::String(c.name) + "-err.txt"));
            ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
        }
        else
        {
            size = saveThroughTheWindow(photo.file, c.squareCrop, painting);
        }
        if (c.squareCrop)
        {
            EXPECT_EQ(size.x, size.y);
        }
        else
        {
            EXPECT_EQ(size, juce::Point<int>(upright->width, upright->height)) << "the photo was opened turned";
        }
        expectExifOfThePainting(painting, photo, size);
    }
}

// A good photo whose first Exif directory lies further on than most cameras
// put it (any place after the header is good TIFF) opens in the real window
// without a word on standard error.
TEST(PaintingExif, AGoodPhotoOpensInTheWindowWithoutAWord)
{
    const juce::File home = TestEnvironment::makeTempFolder("silent-photo");
    const SxRef<SxImageRgbaBytes> upright = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(upright);
    // The header, 32 bytes an editor left free, then a directory of one
    // entry: orientation 1.
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 40, 0, 0, 0};
    exif.resize(6 + 40, 0);
    exif.insert(exif.end(), {1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    const juce::File photo = home.getChildFile("harbour.jpg");
    ASSERT_TRUE(CameraExif::writeJpegWithSegments(*upright, {{0xE1, exif}}, photo));

    const pid_t pid = startProgramIn(home, {photo.getFullPathName()}, false);
    ASSERT_GT(pid, 0);
    // The window is named after the photo once the photo is open.
    const bool shown = pumpUntil(
        [] {
            return xdotoolWithin(10, {"search", "--name", "^harbour.jpg$"}).trim().isNotEmpty();
        },
        60000, 100);
    ::kill(pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(waitForChild(pid, 20000, status, 10)) << "the program did not end";
    ASSERT_TRUE(shown) << "the photo never opened";
    const juce::String errors = home.getChildFile("err.txt").loadFileAsString();
    EXPECT_FALSE(errors.contains("Nonfatal")) << errors;
}

// XMP as other writers leave it: namespaces written with character
// references, the width as a qualified value, the height as a reference to a
// resource, and the sizes of a document the photo was made from. The -r job's
// painting states its own size and orientation in forms RDF allows (a reader
// refuses the whole packet for text beside rdf:parseType or rdf:resource),
// drops the motion photo's claim, and keeps the other document's sizes.
TEST(PaintingExif, APaintingStatesItsSizeInTheXmpFormsThePhotoUsed)
{
    const juce::File folder = TestEnvironment::makeTempFolder("painting-xmp-forms");
    const SxRef<SxImageRgbaBytes> upright = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(upright);
    const std::string head = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                             " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns&#35;\">\n"
                             "  <rdf:Description rdf:about=\"\"\n"
                             "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0&#47;\"\n"
                             "    xmlns:exif=\"http://ns.adobe.com/exif/1.0&#x2F;\"\n"
                             "    xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera&#x2F;\"\n"
                             "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
                             "    xmlns:q=\"http://example.com/quality/\"\n"
                             "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
    const std::string creator = "   <dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>\n";
    const std::string tail = "   <xmpMM:Pantry><rdf:Bag><rdf:li tiff:ImageWidth=\"4000\" tiff:Orientation=\"6\"/>"
                             "</rdf:Bag></xmpMM:Pantry>\n"
                             "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n" +
                             std::string(300, ' ') + "\n<?xpacket end=\"w\"?>";
    const std::string photoXmp = xmpHeader + head + "   tiff:Orientation=\"6\"\n   GCamera:MotionPhoto=\"1\">\n" +
                                 creator +
                                 "   <tiff:ImageWidth rdf:parseType=\"Resource\"><rdf:value>4000</rdf:value>"
                                 "<q:source>sensor</q:source></tiff:ImageWidth>\n"
                                 "   <exif:PixelYDimension rdf:resource=\"http://example.com/size\"/>\n" +
                                 tail;
    const std::string paintingXmp = xmpHeader + head + "   tiff:Orientation=\"1\">\n" + creator +
                                    "   <tiff:ImageWidth rdf:parseType=\"Resource\"><rdf:value>320</rdf:value>"
                                    "<q:source>sensor</q:source></tiff:ImageWidth>\n" +
                                    tail;
    const juce::File photo = folder.getChildFile("forms-photo.jpg");
    const juce::File painting = folder.getChildFile("forms-painting.jpg");
    ASSERT_TRUE(CameraExif::writeJpegWithSegments(*upright, {{0xE1, bytesOf(photoXmp)}}, photo));

    const ProgramRun run =
        runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + painting.getFullPathName(),
                   folder.getChildFile("forms-err.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(painting.loadFileAsData(bytes)) << "no painting";
    const SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(painting);
    ASSERT_TRUE(image);
    EXPECT_EQ(juce::Point<int>(image->width, image->height), juce::Point<int>(320, 240));
    std::vector<std::string> packets;
    for (const JpegMarkerSegment& s : CameraExif::headerSegments(bytes))
        if (s.marker == 0xE1 && startsWith(s.payload, xmpHeader))
            packets.emplace_back(s.payload.begin(), s.payload.end());
    ASSERT_EQ(packets.size(), 1u) << "the photo's XMP is lost";
    EXPECT_EQ(packets[0], paintingXmp);
}

namespace
{
// A Photoshop image resource with an empty name, of the signature given.
std::vector<uint8_t> signedResource(const char* signature, uint16_t id, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(signature, signature + 4);
    const uint32_t n = uint32_t(data.size());
    out.insert(out.end(),
               {uint8_t(id >> 8), uint8_t(id), 0, 0, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), data.begin(), data.end());
    if (n % 2 == 1)
        out.push_back(0);
    return out;
}

// IPTC as a photo library writes it: the caption, a by-line and keywords.
std::vector<uint8_t> iptcByLineAndKeywords()
{
    std::vector<uint8_t> iptc = iptcCaption;
    for (const std::string& field : {std::string("\x50Mara Vetrano"), std::string("\x19harbour"),
                                     std::string("\x19"
                                                 "dawn")})
    {
        iptc.insert(iptc.end(), {0x1C, 2, uint8_t(field[0]), 0, uint8_t(field.size() - 1)});
        iptc.insert(iptc.end(), field.begin() + 1, field.end());
    }
    return iptc;
}

// Segments after which the painting's content came out lost.
enum class Crowd
{
    flashPixBeforeTheProfile,  // 60 FlashPix APP2 segments, then a profile in 200 chunks
    app1BeforeTheXmp,          // 300 APP1 segments of an unknown maker, then the XMP packet
    imageReadyResource,        // a Photoshop block holding an ImageReady ("MeSa") resource
    middlePhotoshopSegmentCut, // a block over three segments, the middle one cut short
};

const std::string simpleXmp =
    xmpHeader +
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
    "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>\n" +
    std::string(200, ' ') + "\n<?xpacket end='w'?>";
} // namespace

// What the photo carries the painting keeps wherever it lies among segments
// the painting leaves out, and whatever the signature of the Photoshop
// resources: a profile in 200 chunks behind 60 FlashPix segments, byte for
// byte; an XMP packet behind 300 APP1 segments of another maker; IPTC beside
// an ImageReady resource; and the resources before a Photoshop segment cut
// short. Through the -r job of the program itself.
TEST(PaintingExif, ContentBehindOtherSegmentsAndOddResourcesIsKept)
{
    const juce::File folder = TestEnvironment::makeTempFolder("painting-segments");
    const SxRef<SxImageRgbaBytes> upright = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(upright);
    const std::vector<uint8_t> profile = IccProfiles::make("mntr", "RGB ", 200 * 300);
    const std::vector<uint8_t> exif = [&]
    {
        CameraExif::Camera camera;
        camera.orientation = 1;
        camera.width = uint32_t(upright->width);
        camera.height = uint32_t(upright->height);
        camera.thumbnail = CameraExif::thumbnailJpeg();
        return CameraExif::block(camera).payload;
    }();
    const std::vector<uint8_t> header = bytesOf(photoshopHeader);
    const std::vector<uint8_t> iptcResource = signedResource("8BIM", 0x0404, iptcByLineAndKeywords());
    const std::vector<uint8_t> imageReady = signedResource("MeSa", 0x0FA0, {'s', 'l', 'i', 'c', 'e', 's'});
    std::vector<uint8_t> thumbnailResource = {0, 0, 0, 1, 0, 0, 0, 160, 0, 0, 0, 120};
    thumbnailResource.resize(28, 0);
    const std::vector<uint8_t> thumbnail = signedResource("8BIM", 0x040C, thumbnailResource);
    const auto join = [](std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case
    {
        const char* name;
        Crowd crowd;
    };
    const Case cases[] = {
        {"profile-after-flashpix", Crowd::flashPixBeforeTheProfile},
        {"xmp-after-app1", Crowd::app1BeforeTheXmp},
        {"imageready-photoshop", Crowd::imageReadyResource},
        {"cut-photoshop", Crowd::middlePhotoshopSegmentCut},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<JpegMarkerSegment> segments = {{0xE1, exif}};
        if (c.crowd == Crowd::flashPixBeforeTheProfile)
        {
            for (int i = 0; i < 60; ++i)
                segments.push_back({0xE2, {'F', 'P', 'X', 'R', 0, 0, uint8_t(i), 1, 2, 3}});
            for (std::vector<uint8_t>& chunk : IccProfiles::jpegChunks(profile, 301))
                segments.push_back({0xE2, std::move(chunk)});
            ASSERT_EQ(segments.size(), 261u);
        }
        if (c.crowd == Crowd::app1BeforeTheXmp)
        {
            for (int i = 0; i < 300; ++i)
                segments.push_back({0xE1, bytesOf(std::string("http://example.com/notes/\0", 26) + "note")});
            segments.push_back({0xE1, bytesOf(simpleXmp)});
        }
        if (c.crowd == Crowd::imageReadyResource)
            segments.push_back({0xED, join({header, iptcResource, imageReady, thumbnail})});
        if (c.crowd == Crowd::middlePhotoshopSegmentCut)
        {
            // The IPTC, a 70 KB resource and a last one over three segments
            // of at most 30,000 bytes; the middle one 100 bytes short.
            const std::vector<uint8_t> block =
                join({header, iptcResource, signedResource("8BIM", 0x0424, std::vector<uint8_t>(70000, 'x')),
                      signedResource("8BIM", 0x0401, std::vector<uint8_t>(400, '8'))});
            for (size_t at = header.size(); at < block.size(); at += 30000 - header.size())
            {
                std::vector<uint8_t> part = header;
                part.insert(part.end(), block.begin() + std::ptrdiff_t(at),
                            block.begin() + std::ptrdiff_t(std::min(block.size(), at + 30000 - header.size())));
                segments.push_back({0xED, std::move(part)});
            }
            ASSERT_EQ(segments.size(), 4u);
            segments[2].payload.resize(segments[2].payload.size() - 100);
        }
        const juce::File photo = folder.getChildFile(juce::String(c.name) + "-photo.jpg");
        ASSERT_TRUE(CameraExif::writeJpegWithSegments(*upright, segments, photo));
        const juce::File painting = folder.getChildFile(juce::String(c.name) + "-painting.jpg");
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + painting.getFullPathName(),
                       folder.getChildFile(juce::String(c.name) + "-err.txt"));
        ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");

        juce::MemoryBlock bytes;
        ASSERT_TRUE(painting.loadFileAsData(bytes));
        std::vector<uint8_t> photoshopJoined = header;
        bool xmp = false;
        for (const JpegMarkerSegment& s : CameraExif::headerSegments(bytes))
        {
            xmp = xmp || (s.marker == 0xE1 && startsWith(s.payload, xmpHeader));
            if (s.marker == 0xED && startsWith(s.payload, photoshopHeader))
                photoshopJoined.insert(photoshopJoined.end(), s.payload.begin() + std::ptrdiff_t(header.size()),
                                       s.payload.end());
        }
        if (c.crowd == Crowd::flashPixBeforeTheProfile)
        {
            EXPECT_TRUE(IccProfiles::jpegProfile(painting) == profile) << "the profile is lost or changed";
        }
        if (c.crowd == Crowd::app1BeforeTheXmp)
        {
            EXPECT_TRUE(xmp) << "the XMP packet is lost";
            const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
            EXPECT_NE(text.find("<rdf:li>Mara Vetrano</rdf:li>"), std::string::npos) << "the creator is lost";
        }
        if (c.crowd == Crowd::imageReadyResource)
        {
            EXPECT_TRUE(photoshopJoined == join({header, iptcResource, imageReady}))
                << "the IPTC and ImageReady's resource are not kept byte for byte";
        }
        if (c.crowd == Crowd::middlePhotoshopSegmentCut)
        {
            EXPECT_TRUE(photoshopJoined == join({header, iptcResource})) << "the IPTC before the damage is lost";
        }
    }
}

namespace
{
std::string xmpPacketOf(const std::string& properties, const std::string& attributes = {})
{
    return xmpHeader + "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n" +
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
           " xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:xmpNote='http://ns.adobe.com/xmp/note/'" +
           attributes + ">\n<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>\n" + properties +
           "</rdf:Description>\n</rdf:RDF></x:xmpmeta>\n" + std::string(200, ' ') + "\n<?xpacket end='w'?>";
}

// The segments of an extended packet, in parts of `size` bytes.
std::vector<JpegMarkerSegment> extensionSegments(const std::string& packet, const std::string& guid, size_t size)
{
    std::vector<JpegMarkerSegment> segments;
    for (size_t at = 0; at < packet.size(); at += size)
    {
        std::string part = extensionHeader + guid;
        for (const size_t n : {packet.size(), at})
            part += {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        part += packet.substr(at, size);
        segments.push_back({0xE1, bytesOf(part)});
    }
    return segments;
}

// The extended packet of a painting's segments, joined by their offsets, and
// its GUID; "(damaged)" where the parts do not join into one whole.
std::string extendedPacketOf(const std::vector<JpegMarkerSegment>& segments, std::string& guid)
{
    std::string packet;
    guid.clear();
    for (const JpegMarkerSegment& s : segments)
    {
        if (s.marker != 0xE1 || !startsWith(s.payload, extensionHeader))
            continue;
        const std::vector<uint8_t>& p = s.payload;
        const auto word = [&p](size_t at)
        { return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | uint32_t(p[at + 3]); };
        const std::string id(p.begin() + 35, p.begin() + 67);
        if (p.size() < 75 || (!guid.empty() && id != guid) || word(71) != packet.size())
            return "(damaged)";
        guid = id;
        packet.append(p.begin() + 75, p.end());
    }
    return packet;
}
} // namespace

// XMP that XML allows in any form is kept, and the resolutions a painting
// states agree, whichever place of the photo stated them: a comment or a
// CDATA section holding '&' in a value, processing instructions inside the
// packet; a resolution stated only in the XMP, swapped exactly where the
// pixels were turned (by the Exif block, not by the packet's own
// orientation); extended XMP, fitted and kept under the MD5 of its new text.
// Through the -r job of the program itself.
TEST(PaintingExif, APaintingKeepsItsXmpWholeAndItsResolutionsAgree)
{
    const juce::File folder = TestEnvironment::makeTempFolder("painting-xmp-whole");
    const SxRef<SxImageRgbaBytes> upright = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(upright);
    const std::string resolutions = "<tiff:XResolution>300/1</tiff:XResolution>\n"
                                    "<tiff:YResolution>150/1</tiff:YResolution>\n"
                                    "<tiff:ResolutionUnit>2</tiff:ResolutionUnit>\n";
    std::string caption;
    for (int i = 0; caption.size() < 200000; ++i)
        caption += "Le port \xC3\xA0 l'aube, bateau " + std::to_string(i) + ". ";
    const std::string guid = "6F0D3F3C6E3B4C5D9A0B1C2D3E4F5061";
    const std::string extended =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
        " xmlns:GImage='http://ns.google.com/photos/1.0/image/' GImage:Mime='image/jpeg' GImage:Data='/9j/4AAQ'>"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" +
        caption + "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
    struct Case
    {
        const char* name;
        uint16_t orientation; // of the Exif block, which the pixels are stored for
        std::string xmp;
        std::vector<JpegMarkerSegment> extension;
        const char* jfif; // the painting's JFIF resolution
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"comment-in-a-value",
         1,
         xmpPacketOf("<tiff:Orientation>1<!-- R&D --></tiff:Orientation>\n"),
         {},
         StatedResolution::nothing,
         {"<tiff:Orientation>1</tiff:Orientation>"},
         {}},
        {"cdata-and-instructions",
         1,
         xmpPacketOf("<?app note?>\n<tiff:Orientation><![CDATA[1 & 1]]></tiff:Orientation>\n"),
         {},
         StatedResolution::nothing,
         {"<?app note?>", "<tiff:Orientation>1</tiff:Orientation>"},
         {}},
        {"xmp-resolution-turned-by-exif",
         6,
         xmpPacketOf(resolutions),
         {},
         "dpi 150x300",
         {"<tiff:XResolution>150/1</tiff:XResolution>", "<tiff:YResolution>300/1</tiff:YResolution>"},
         {}},
        {"xmp-orientation-of-pixels-not-turned",
         1,
         xmpPacketOf(resolutions + "<tiff:Orientation>6</tiff:Orientation>\n"),
         {},
         "dpi 300x150",
         {"<tiff:XResolution>300/1</tiff:XResolution>", "<tiff:YResolution>150/1</tiff:YResolution>",
          "<tiff:Orientation>1</tiff:Orientation>"},
         {}},
        {"extended-xmp",
         1,
         xmpPacketOf("", " xmpNote:HasExtendedXMP='" + guid + "'"),
         extensionSegments(extended, guid, 65000),
         StatedResolution::nothing,
         {"xmpNote:HasExtendedXMP='"},
         {guid}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SxRef<SxImageRgbaBytes> stored = OrientedPhotos::storedPicture(*upright, c.orientation);
        StatedResolution::Photo exif{c.name, ".jpg", 0, 1, 1};
        exif.orientation = c.orientation;
        std::vector<JpegMarkerSegment> segments;
        if (c.orientation != 1)
            segments.push_back({0xE1, StatedResolution::exifOf(exif)});
        segments.push_back({0xE1, bytesOf(c.xmp)});
        segments.insert(segments.end(), c.extension.begin(), c.extension.end());
        const juce::File photo = folder.getChildFile(juce::String(c.name) + "-photo.jpg");
        const juce::File painting = folder.getChildFile(juce::String(c.name) + "-painting.jpg");
        ASSERT_TRUE(CameraExif::writeJpegWithSegments(*stored, segments, photo));
        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + painting.getFullPathName(),
                       folder.getChildFile(juce::String(c.name) + "-err.txt"));
        ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
        EXPECT_EQ(StatedResolution::of(painting), c.jfif);
        juce::MemoryBlock bytes;
        ASSERT_TRUE(painting.loadFileAsData(bytes));
        const SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(painting);
        ASSERT_TRUE(image);
        EXPECT_EQ(juce::Point<int>(image->width, image->height), juce::Point<int>(320, 240));
        const std::vector<JpegMarkerSegment> paintingSegments = CameraExif::headerSegments(bytes);
        std::string text;
        for (const JpegMarkerSegment& s : paintingSegments)
            if (s.marker == 0xE1 && startsWith(s.payload, xmpHeader))
                text.assign(s.payload.begin(), s.payload.end());
        ASSERT_FALSE(text.empty()) << "the photo's XMP is lost";
        EXPECT_NE(text.find("<rdf:li>Mara Vetrano</rdf:li>"), std::string::npos) << text;
        for (const std::string& s : c.present)
            EXPECT_NE(text.find(s), std::string::npos) << "missing " << s << " in\n" << text;
        for (const std::string& s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << "still there: " << s << " in\n" << text;
        std::string paintingGuid;
        const std::string paintingExtension = extendedPacketOf(paintingSegments, paintingGuid);
        if (c.extension.empty())
        {
            EXPECT_TRUE(paintingExtension.empty());
            continue;
        }
        // The description travels whole, the phone's copy of the photo not,
        // under the GUID the packet names.
        EXPECT_NE(paintingExtension.find(caption), std::string::npos) << "the description is lost";
        EXPECT_EQ(paintingExtension.find("GImage:Data"), std::string::npos);
        EXPECT_EQ(
            paintingGuid,
            juce::MD5(paintingExtension.data(), paintingExtension.size()).toHexString().toUpperCase().toStdString());
        EXPECT_NE(text.find("xmpNote:HasExtendedXMP='" + paintingGuid + "'"), std::string::npos) << text;
    }
}
