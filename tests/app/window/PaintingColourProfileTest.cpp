// A painting carries the photo's RGB colour profile in whichever format it is
// saved, whatever format the photo came in, so that it looks the same in
// every colour-managed viewer; a CMYK or grey photo's profile, which does not
// describe the painting's RGB numbers, is carried into none. Through the -r
// job of the program itself and through Save in the window.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "support/IccProfiles.h"
#include "support/PngBytes.h"
#include "widgets/core/SxFileChooser.h"

using namespace AppTest;

namespace
{
constexpr juce::CommandID savePhotoCommand = 0x2001;

using IccProfiles::Kind;

struct Photo
{
    const char* name;
    const char* ending;
    Kind kind;
    std::vector<uint8_t> profile;
    bool carried;
    // Where a photo's profile must not go, one ending is enough.
    std::vector<const char*> paintings;
    // A PNG that also states sRGB, before its profile (as PNG says it must
    // not, and some writers do).
    bool srgbChunkToo = false;
};

bool writePhotoOf(const SxImageRgbaBytes& image, const Photo& photo, const juce::File& file)
{
    const juce::String ending(photo.ending);
    if (ending == ".png" && photo.srgbChunkToo)
    {
        if (!IccProfiles::writePngPhoto(image, photo.kind, photo.profile, file))
            return false;
        juce::MemoryBlock png;
        file.loadFileAsData(png);
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(png.getData()),
                                   static_cast<const uint8_t*>(png.getData()) + png.getSize());
        std::vector<uint8_t> srgb;
        PngBytes::appendChunk(srgb, "sRGB", {0});
        // After the signature and the header chunk.
        bytes.insert(bytes.begin() + 8 + 25, srgb.begin(), srgb.end());
        return file.replaceWithData(bytes.data(), bytes.size());
    }
    if (ending == ".png")
        return IccProfiles::writePngPhoto(image, photo.kind, photo.profile, file);
    if (ending == ".tif")
        return IccProfiles::writeTiffPhoto(image, photo.kind, photo.profile, file);
    // Large profiles span APP2 segments, as a wide-gamut camera profile does.
    return IccProfiles::writeJpegPhoto(image, photo.kind, photo.profile, 65519, false, file);
}

std::vector<Photo> photos()
{
    const std::vector<uint8_t> wideGamut = IccProfiles::make("mntr", "RGB ", 150000);
    const std::vector<uint8_t> rgb = IccProfiles::make("mntr", "RGB ", 3000);
    const std::vector<uint8_t> cmyk = IccProfiles::make("prtr", "CMYK", 3000);
    const std::vector<uint8_t> grey = IccProfiles::make("mntr", "GRAY", 400);
    const std::vector<const char*> all = {".jpg", ".png", ".tif"};
    return {
        {"rgb-jpeg", ".jpg", Kind::rgb, wideGamut, true, all},
        {"rgb-png", ".png", Kind::rgb, rgb, true, all},
        {"rgb-png-stating-srgb", ".png", Kind::rgb, rgb, true, all, true},
        {"rgb-tiff", ".tif", Kind::rgb, rgb, true, all},
        {"cmyk-jpeg", ".jpg", Kind::cmyk, cmyk, false, {".jpg"}},
        {"grey-jpeg", ".jpg", Kind::grey, grey, false, {".jpg"}},
        {"grey-png", ".png", Kind::grey, grey, false, {".png"}},
        {"cmyk-tiff", ".tif", Kind::cmyk, cmyk, false, {".tif"}},
    };
}

void expectProfileOfThePainting(const juce::File& painting, const Photo& photo)
{
    ASSERT_TRUE(painting.existsAsFile()) << "no painting at " << painting.getFullPathName();
    const SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(painting);
    ASSERT_TRUE(image) << "the painting does not open";
    const std::vector<uint8_t> profile = IccProfiles::profileOf(painting);
    if (photo.carried)
    {
        EXPECT_EQ(profile, photo.profile) << painting.getFileName() << " does not carry the photo's profile";
    }
    else
    {
        EXPECT_TRUE(profile.empty()) << painting.getFileName() << " carries a profile of " << profile.size()
                                     << " bytes that is not of RGB numbers";
    }
}
} // namespace

TEST(PaintingColourProfile, ThePhotosRgbProfileTravelsIntoEveryFormatThroughTheJob)
{
    const juce::File folder = TestEnvironment::makeTempFolder("painting-profile-job");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(sample);
    for (const Photo& photo : photos())
    {
        const juce::File file = folder.getChildFile(juce::String(photo.name) + photo.ending);
        ASSERT_TRUE(writePhotoOf(*sample, photo, file)) << photo.name;
        for (const char* ending : photo.paintings)
        {
            SCOPED_TRACE(juce::String(photo.name) + " to " + ending);
            const juce::File painting = folder.getChildFile(juce::String(photo.name) + "-painting" + ending);
            const ProgramRun run =
                runProgram(juce::File(ZOV_PROGRAM), file.getFullPathName() + "," + painting.getFullPathName(),
                           folder.getChildFile(juce::String(photo.name) + "-err.txt"));
            ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
            expectProfileOfThePainting(painting, photo);
        }
    }
}

TEST(PaintingColourProfile, ThePhotosRgbProfileTravelsIntoEveryFormatThroughSaveInTheWindow)
{
    const juce::File folder = TestEnvironment::makeTempFolder("painting-profile-window");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(320, 240);
    ASSERT_TRUE(sample);
    for (const Photo& photo : photos())
    {
        // One photo of each kind that must not pass its profile on is enough
        // here: the window and the job save through the same writer, and
        // read the photo through the same reader.
        if ((!photo.carried && juce::String(photo.name) != "cmyk-jpeg") || photo.srgbChunkToo)
            continue;
        SCOPED_TRACE(photo.name);
        const juce::File file = folder.getChildFile(juce::String(photo.name) + photo.ending);
        ASSERT_TRUE(writePhotoOf(*sample, photo, file));
        BuiltWindow<ShadeAppComponent> ui(juce::Point<int>(1000, 800));
        GenericAppComponent& app = *ui.app;
        ASSERT_TRUE(app.loadImageFile(file, false));
        ASSERT_TRUE(pumpUntil([&app] { return idle(app) && app.fullSizeImage; })) << "the photo never finished opening";
        for (const char* ending : photo.paintings)
        {
            SCOPED_TRACE(ending);
            const juce::File painting = folder.getChildFile(juce::String(photo.name) + "-painting" + ending);
            SxFileChooser::setTestAnswer(painting.getFullPathName());
            EXPECT_TRUE(app.getCommandManager().invokeDirectly(savePhotoCommand, false)) << "Save Photo is not enabled";
            EXPECT_TRUE(pumpUntil([&] { return painting.existsAsFile() && idle(app); }, 60000))
                << "the painting was never saved";
            SxFileChooser::clearTestAnswer();
            expectProfileOfThePainting(painting, photo);
        }
    }
}
