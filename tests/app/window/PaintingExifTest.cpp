// A painting saved as JPEG keeps the camera's Exif block, fitted to itself:
// no thumbnail of the photo, the painting's pixel size, the rest as the
// camera wrote it; through the -r job of the program itself and through Save
// in the window, after a turn by the orientation or a square crop.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/SxFileChooser.h"
#include "panels/CropController.h"
#include "panels/CropInsideComponent.h"
#include "support/CameraExif.h"
#include "widgets/core/SxScrollingSegmentController.h"
#include "widgets/core/SxSegmentButton.h"

#include <algorithm>

using namespace AppTest;

namespace
{
constexpr juce::CommandID savePhotoCommand = 0x2001;

// The sample as a camera stores it with the orientation: the Exif block
// states the stored size and holds a thumbnail; a multi-picture index
// follows it.
struct CameraPhoto
{
    juce::File file;
    CameraExif::Camera camera;
};

CameraPhoto cameraPhoto(const SxImageRgbaBytes& upright, uint16_t orientation, const juce::File& file)
{
    CameraPhoto photo{file, {}};
    const SxRef<SxImageRgbaBytes> stored = OrientedPhotos::storedPicture(upright, orientation);
    photo.camera.orientation = orientation;
    photo.camera.width = uint32_t(stored->width);
    photo.camera.height = uint32_t(stored->height);
    photo.camera.thumbnail = CameraExif::thumbnailJpeg();
    EXPECT_TRUE(CameraExif::writeJpegWithSegments(
        *stored, {{0xE1, CameraExif::block(photo.camera).payload}, CameraExif::multiPictureIndex()}, file));
    return photo;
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
    bool multiPicture = false;
    const std::vector<JpegMarkerSegment> segments = CameraExif::headerSegments(bytes);
    for (const JpegMarkerSegment& s : segments)
    {
        if (s.marker == 0xE1 && s.payload.size() > 6 && std::memcmp(s.payload.data(), "Exif", 4) == 0)
            exif = &s;
        multiPicture =
            multiPicture || (s.marker == 0xE2 && s.payload.size() > 4 && std::memcmp(s.payload.data(), "MPF", 4) == 0);
    }
    EXPECT_FALSE(multiPicture) << "the photo's multi-picture index describes previews the painting lacks";
    ASSERT_NE(exif, nullptr) << "the camera's Exif block is kept";
    const CameraExif::View view = CameraExif::read(exif->payload);
    ASSERT_TRUE(view.readable);
    EXPECT_EQ(view.nextLink, 0u) << "a thumbnail directory is linked";
    EXPECT_EQ(numberOf(view.exif, 0xA002), uint32_t(size.x)) << "the stated width";
    EXPECT_EQ(numberOf(view.exif, 0xA003), uint32_t(size.y)) << "the stated height";
    EXPECT_EQ(numberOf(view.main, 0x0112), 1u) << "the painting stands upright";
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
    };
    const Case cases[] = {
        {"camera-job", 1, true, false},     {"turned-job", 6, true, false},    {"camera-window", 1, false, false},
        {"turned-window", 6, false, false}, {"square-window", 1, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CameraPhoto photo =
            cameraPhoto(*upright, c.orientation, folder.getChildFile(juce::String(c.name) + "-photo.jpg"));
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
        expectExifOfThePainting(painting, photo, size);
    }
}
