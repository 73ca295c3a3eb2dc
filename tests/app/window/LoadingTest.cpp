#include "AppTestSupport.h"

#include "widgets/core/SxActivityContainer.h"
#include "app/ThreadedActivityWindow.h"

using namespace AppTest;

namespace
{
struct Loading : ::testing::Test
{
    AppWindow<ShadeAppComponent> shown;
    ShadeAppComponent& app = *shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("loading");

    juce::File photo(const juce::String& name, int width, int height)
    {
        return writePhoto(*gradientPhoto(width, height), folder.getChildFile(name));
    }
};
} // namespace

TEST_F(Loading, WorkingCopyFitsTheWorkingSize)
{
    struct Case
    {
        int width, height, workingWidth, workingHeight;
    };
    for (const Case& c : {Case{100, 50, 1501, 743}, Case{3000, 4000, 1125, 1501}, Case{1, 500, 1, 500}})
    {
        ASSERT_TRUE(app.loadImageFile(photo("fit.png", c.width, c.height), false));
        EXPECT_EQ(app.fullSizeImage->width, c.width);
        EXPECT_EQ(app.workingImage->width, c.workingWidth) << c.width << " x " << c.height;
        EXPECT_EQ(app.workingImage->height, c.workingHeight) << c.width << " x " << c.height;
        auto* base = dynamic_cast<StaticImageLayer*>(app.layerManager->getLayer(0));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->sourceImage, app.workingImage.get());
        ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
        EXPECT_EQ(app.imageView->getImage()->width, c.workingWidth) << "the painting of the working copy is shown";
    }
    EXPECT_EQ(app.undoHistory.getTopIndex(), 0) << "each photo starts its own history";
    EXPECT_EQ(app.layerManager->getLayerCount(), 2) << "one photo layer, one effect";
}

TEST_F(Loading, ADecoderFollowsTheContentNotTheName)
{
    // A PNG named .tif and a TIFF named .png both open.
    const juce::File pngAsTif = photo("scan.tif", 64, 48);
    ASSERT_TRUE(app.loadImageFile(pngAsTif, false));
    EXPECT_EQ(app.fullSizeImage->width, 64);
    const juce::File tiff = photo("real.tif", 80, 60);
    const juce::File tiffAsPng = folder.getChildFile("real.png");
    ASSERT_TRUE(tiff.moveFileTo(tiffAsPng));
    ASSERT_TRUE(app.loadImageFile(tiffAsPng, false));
    EXPECT_EQ(app.fullSizeImage->width, 80);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
}

TEST_F(Loading, AFailedLoadChangesNothingAndNamesTheFile)
{
    const juce::File good = photo("good.png", 300, 200);
    ASSERT_TRUE(app.loadImageFile(good, false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    app.current()->change(77);
    app.pushUndoState();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));

    SxImageRgbaBytes* working = app.workingImage.get();
    SxImageRgbaBytes* full = app.fullSizeImage.get();
    SxImageRgbaBytes* shownImage = app.imageView->getImage();
    const int top = app.undoHistory.getTopIndex();
    const juce::String imagePath = app.getSettings()->getValue("ImagePath");
    const int renders = app.current()->renderCount;

    const juce::File text = folder.getChildFile("x.jpg");
    text.replaceWithText("this is not a photo");
    EXPECT_FALSE(app.loadImageFile(text, false));
    EXPECT_FALSE(app.loadImageFile(folder.getChildFile("missing.png"), false));

    EXPECT_EQ(app.workingImage.get(), working);
    EXPECT_EQ(app.fullSizeImage.get(), full);
    EXPECT_EQ(app.imageView->getImage(), shownImage);
    EXPECT_EQ(dynamic_cast<StaticImageLayer*>(app.layerManager->getLayer(0))->sourceImage, working);
    EXPECT_EQ(app.undoHistory.getTopIndex(), top);
    EXPECT_EQ(app.getSettings()->getValue("ImagePath"), imagePath);
    EXPECT_EQ(app.currentImageFile, good);
    EXPECT_EQ(app.current()->shade, 77);
    EXPECT_EQ(app.current()->renderCount, renders);
    EXPECT_EQ(shownImage->getRow(5)[5 * 4 + 3], 77) << "the old painting is still shown";

    const juce::StringArray alerts = shown.closeAlerts();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts.joinIntoString("|").contains("x.jpg"));
    EXPECT_TRUE(alerts.joinIntoString("|").contains("missing.png"));
}

TEST_F(Loading, DropsOpenTheFirstPhoto)
{
    const juce::File b = photo("b.jpg", 40, 30);
    const juce::File a = folder.getChildFile("a.txt");
    a.replaceWithText("notes");
    const juce::StringArray dropped{a.getFullPathName(), b.getFullPathName()};
    EXPECT_TRUE(app.isInterestedInFileDrag(dropped));
    EXPECT_FALSE(app.isInterestedInFileDrag(juce::StringArray{a.getFullPathName()}));
    app.filesDropped(dropped, 10, 10);
    EXPECT_EQ(app.currentImageFile, b);
    EXPECT_EQ(app.fullSizeImage->width, 40);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_TRUE(shown.closeAlerts().isEmpty());
}

TEST_F(Loading, FullSizeRenderKeepsThePreviewAndSaysSaving)
{
    ASSERT_TRUE(app.loadImageFile(photo("big.png", 3000, 2000), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    app.current()->change(90);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    const int renders = app.current()->renderCount;
    app.current()->delayMilliseconds = 300;

    SxRef<SxImageRgbaBytes> result;
    bool finished = false;
    juce::StringArray messages;
    app.renderFullResolution([&](SxRef<SxImageRgbaBytes> painting) { result = painting, finished = true; });
    ASSERT_NE(app.activityWindow, nullptr);
    EXPECT_EQ(app.getPreviewScale(), 3000.0f / 1024.0f) << "the stack works at full size";
    EXPECT_TRUE(app.imageView->areToolsSuppressed());
    while (!finished && pumpUntil([&] { return finished || messages.size() < 1000; }, 10))
    {
        if (app.activityWindow != nullptr)
            messages.addIfNotAlreadyThere(app.activityWindow->getShownMessage());
        pump(10);
        if (messages.size() > 1000)
            break;
    }
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    EXPECT_EQ(messages, juce::StringArray{"Saving..."});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->width, 3000);
    EXPECT_EQ(result->getRow(7)[7 * 4 + 3], 90);
    EXPECT_TRUE(app.current()->lastFullResolution);

    // Afterwards: the same preview, no new render, the working size again.
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.current()->renderCount, renders + 1);
    EXPECT_EQ(app.imageView->getImage()->width, app.workingImage->width);
    EXPECT_EQ(app.imageView->getImage()->getRow(7)[7 * 4 + 3], 90);
    EXPECT_EQ(app.getPreviewScale(), float(app.workingImage->width) / 1024.0f);
    EXPECT_FALSE(app.imageView->areToolsSuppressed());
    EXPECT_FALSE(app.layerManager->fullResolution);
    app.current()->delayMilliseconds = 0;
    app.current()->change(91);
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }));
    EXPECT_EQ(app.imageView->getImage()->width, app.workingImage->width);
    EXPECT_EQ(app.imageView->getImage()->getRow(7)[7 * 4 + 3], 91);
}
