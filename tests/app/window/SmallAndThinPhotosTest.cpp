// Photos at the edges of what can be painted: tiny ones, and strips much
// longer than high. Each is either painted in its own colours or refused,
// before anything is painted or written, with a line (or an alert) that names
// the smallest size that can be painted.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "app/ZovuviruAppComponent.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"

using namespace AppTest;

namespace
{
// The colour of every test photo: a muted mauve, far from the white canvas.
constexpr uint8_t kRed = 154, kGreen = 123, kBlue = 138;

SxRef<SxImageRgbaBytes> plainPhoto(int width, int height)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    fill(*image, ColourWord::make(255, kRed, kGreen, kBlue));
    return image;
}

// How far a painting is from the photo's colour: its mean grey level against
// the photo's, and the share of its pixels that are nearly white.
struct ColourSummary
{
    double meanGrey = 0.0;
    double nearWhiteShare = 0.0;
};

ColourSummary summarise(const SxImageRgbaBytes& image)
{
    double sum = 0.0;
    int64_t nearWhite = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t p = image.getPixel(x, y);
            const int r = ColourWord::red(p), g = ColourWord::green(p), b = ColourWord::blue(p);
            sum += (r + g + b) / 3.0;
            nearWhite += std::min({r, g, b}) >= 240 ? 1 : 0;
        }
    const double count = double(image.width) * double(image.height);
    return {sum / count, double(nearWhite) / count};
}

// A painting follows the photo when its mean stays near the photo's grey
// (136; a white painting is 255, a painted photo of this colour 140 to 165
// with its edge) and the white canvas shows through in few places.
void expectFollowsThePhoto(const SxImageRgbaBytes& painting, const juce::String& what)
{
    const ColourSummary summary = summarise(painting);
    const double photoGrey = (kRed + kGreen + kBlue) / 3.0;
    EXPECT_LT(std::abs(summary.meanGrey - photoGrey), 40.0) << what << ": mean grey " << summary.meanGrey;
    EXPECT_LT(summary.nearWhiteShare, 0.25) << what << ": near-white share " << summary.nearWhiteShare;
}
} // namespace

// Through the program's "-r" job, sizes and shapes on both sides of the
// smallest paintable side, 16: each painted in its colours, or refused with
// one line, status 1 and nothing written.
TEST(SmallAndThinPhotos, RestartJobPaintsOrRefusesEachSize)
{
    struct Case
    {
        int width, height;
        bool paints;
    };
    const Case cases[] = {
        {1, 1, false},     {2, 2, false},    {8, 8, false},    {15, 15, false},   {16, 15, false},
        {4000, 15, false}, {15, 600, false}, {16, 16, true},   {32, 32, true},    {4000, 16, true},
        {4000, 20, true},  {20, 4000, true}, {4000, 60, true}, {20000, 20, true},
    };
    const juce::File folder = TestEnvironment::makeTempFolder("small-and-thin-photos");
    const juce::File err = folder.getParentDirectory().getChildFile("small-and-thin-photos.err");
    for (const Case& c : cases)
    {
        const juce::String size = juce::String(c.width) + " x " + juce::String(c.height);
        SCOPED_TRACE(size);
        const juce::File work = folder.getChildFile(juce::String(c.width) + "x" + juce::String(c.height));
        ASSERT_TRUE(work.createDirectory());
        const juce::File photo = writePhoto(*plainPhoto(c.width, c.height), work.getChildFile("photo.png"));
        const juce::File out = work.getChildFile("out.png");
        const juce::StringArray before = folderListing(work);

        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + out.getFullPathName(), err);
        ASSERT_NE(run.exitCode, -1) << "ended by a signal";
        const juce::StringArray& lines = run.errorLines;
        if (!c.paints)
        {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(lines.size(), 1) << err.loadFileAsString();
            const juce::String line = lines.joinIntoString("\n");
            EXPECT_TRUE(line.contains("cannot paint " + photo.getFullPathName())) << line;
            EXPECT_TRUE(line.contains(size + " pixels, which is too small to paint (at least 16 x 16 pixels)")) << line;
            EXPECT_EQ(folderListing(work), before) << "nothing written";
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << err.loadFileAsString();
        EXPECT_TRUE(err.loadFileAsString().isEmpty()) << err.loadFileAsString();
        SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
        ASSERT_TRUE(painting);
        EXPECT_EQ(painting->width, c.width);
        EXPECT_EQ(painting->height, c.height);
        expectFollowsThePhoto(*painting, "the saved painting");
    }
}

// In the window: a photo too small to paint is refused with an alert that
// names the smallest size, and the photo open before stays; a strip far
// longer than high is previewed in its colours, at least 16 pixels across.
TEST(SmallAndThinPhotos, TheWindowRefusesTinyPhotosAndPreviewsStrips)
{
    const juce::File folder = TestEnvironment::makeTempFolder("small-and-thin-window");
    const juce::File first = writePhoto(*plainPhoto(400, 300), folder.getChildFile("first.png"));
    AppWindow<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    ASSERT_TRUE(app.loadImageFile(first, false));
    ASSERT_TRUE(pumpUntil([&app] { return idle(app); }, 60000));
    ASSERT_TRUE(AppWindow<ZovuviruAppComponent>::closeAlerts().isEmpty());

    for (const juce::Point<int> size : {juce::Point<int>(1, 1), juce::Point<int>(8, 8), juce::Point<int>(600, 15)})
    {
        const juce::String name = juce::String(size.x) + " x " + juce::String(size.y);
        SCOPED_TRACE(name);
        const juce::File tiny = writePhoto(*plainPhoto(size.x, size.y), folder.getChildFile("tiny.png"));
        EXPECT_FALSE(app.loadImageFile(tiny, false));
        const juce::StringArray alerts = AppWindow<ZovuviruAppComponent>::closeAlerts();
        EXPECT_EQ(alerts.size(), 1);
        const juce::String alert = alerts.joinIntoString("\n");
        EXPECT_TRUE(alert.contains("tiny.png")) << alert;
        EXPECT_TRUE(alert.contains(name + " pixels, which is too small to paint (at least 16 x 16 pixels)")) << alert;
        EXPECT_EQ(app.currentImageFile, first) << "the open photo stays";
        ASSERT_TRUE(app.workingImage);
        EXPECT_EQ(app.workingImage->width, 1501);
        // Before the next photo: the one loaded in its place, if any, is painted.
        ASSERT_TRUE(pumpUntil([&app] { return idle(app); }, 60000));
        AppWindow<ZovuviruAppComponent>::closeAlerts();
    }

    struct Strip
    {
        int width, height, workingWidth, workingHeight;
    };
    // Fitted into 1501 x 1501 these would be 8, 2 and 23 pixels high.
    for (const Strip& s : {Strip{4000, 20, 3158, 16}, Strip{20, 20000, 16, 15789}, Strip{4000, 60, 1501, 23}})
    {
        SCOPED_TRACE(juce::String(s.width) + " x " + juce::String(s.height));
        const juce::File strip = writePhoto(*plainPhoto(s.width, s.height), folder.getChildFile("strip.png"));
        ASSERT_TRUE(app.loadImageFile(strip, false));
        ASSERT_TRUE(pumpUntil([&app] { return idle(app); }, 60000));
        EXPECT_TRUE(AppWindow<ZovuviruAppComponent>::closeAlerts().isEmpty());
        ASSERT_TRUE(app.workingImage);
        EXPECT_EQ(app.workingImage->width, s.workingWidth);
        EXPECT_EQ(app.workingImage->height, s.workingHeight);
        ASSERT_TRUE(app.displayedResult);
        EXPECT_EQ(app.displayedResult->width, s.workingWidth);
        expectFollowsThePhoto(*app.displayedResult, "the preview");
    }
}

// A strip far longer than wide keeps its bands where the photo has them, to
// its far end: twelve bands, light and dark in turn, across a tall strip
// painted through the "-r" job. Each row of the painting's middle is nearer
// the colour of its own band than the other's, but for a few rows at each
// band's edge, where strokes of both meet.
TEST(SmallAndThinPhotos, RestartJobKeepsATallStripsBandsInPlace)
{
    const uint32_t light = ColourWord::make(255, 230, 200, 60), dark = ColourWord::make(255, 40, 50, 140);
    constexpr int kBands = 12;
    const juce::File folder = TestEnvironment::makeTempFolder("tall-strip-bands");
    const juce::File err = folder.getParentDirectory().getChildFile("tall-strip-bands.err");
    for (const juce::Point<int> size : {juce::Point<int>(100, 12000), juce::Point<int>(60, 4000)})
    {
        const int width = size.x, length = size.y;
        SCOPED_TRACE(testing::Message() << width << " x " << length);
        auto bandAt = [length](int y) { return int(int64_t(y) * kBands / length); };
        auto strip = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, length));
        for (int y = 0; y < length; ++y)
            for (int x = 0; x < width; ++x)
                strip->setPixel(bandAt(y) % 2 == 0 ? light : dark, x, y);
        const juce::File photo = writePhoto(*strip, folder.getChildFile("strip.png"));
        const juce::File out = folder.getChildFile("painting.png");
        out.deleteFile();

        const ProgramRun run =
            runProgram(juce::File(ZOV_PROGRAM), photo.getFullPathName() + "," + out.getFullPathName(), err);
        ASSERT_EQ(run.exitCode, 0) << err.loadFileAsString();
        SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
        ASSERT_TRUE(painting);
        ASSERT_EQ(painting->width, width);
        ASSERT_EQ(painting->height, length);

        const int margin = length / 200;
        auto distance = [](const int rgb[3], uint32_t colour)
        {
            const int d[3] = {rgb[0] - ColourWord::red(colour), rgb[1] - ColourWord::green(colour),
                              rgb[2] - ColourWord::blue(colour)};
            return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        };
        int wrongRows = 0;
        for (int y = 0; y < length; ++y)
        {
            const int band = bandAt(y);
            const int64_t fromEdge = std::min(int64_t(y) * kBands - int64_t(band) * length,
                                              int64_t(band + 1) * length - int64_t(y) * kBands);
            if (fromEdge < int64_t(margin) * kBands)
                continue;
            int64_t sum[3] = {};
            for (int x = width / 4; x < width - width / 4; ++x)
            {
                const uint32_t p = painting->getPixel(x, y);
                sum[0] += ColourWord::red(p), sum[1] += ColourWord::green(p), sum[2] += ColourWord::blue(p);
            }
            const int count = width - 2 * (width / 4);
            const int mean[3] = {int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
            const bool nearerLight = distance(mean, light) < distance(mean, dark);
            if (nearerLight != (band % 2 == 0) && wrongRows++ == 0)
                ADD_FAILURE() << "row " << y << " of band " << band << " is " << mean[0] << "," << mean[1] << ","
                              << mean[2];
        }
        EXPECT_EQ(wrongRows, 0);
    }
}
