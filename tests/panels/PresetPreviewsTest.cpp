#include "PresetTestSupport.h"

#include "app/RenderPresetImagePreviewsThread.h"

using namespace PresetTest;

// The rendered previews are off in this product; switched on, every effect
// preset's thumbnail becomes its rendered preview, and layer presets are skipped.
TEST_F(PresetPanelFixture, RenderedPreviewsReplaceEffectPresetThumbnails)
{
    const juce::File portrait = presetRoot().getChildFile("Portrait");
    writePlistPreset(portrait.getChildFile("Dark.pre"), 20);
    writeBytes(portrait.getChildFile("Dark.jpg"), jpegBytes(juce::Colours::red));
    writeVer3Preset(portrait.getChildFile("Bright.pre"), jpegBytes(juce::Colours::red));
    writePlistPreset(portrait.getChildFile("Layers.prel"), 200);
    open();
    app->previews = true;
    loadPhoto();
    panel->selectEffectByName("Riro Verir");
    ASSERT_EQ(list().thumbnailButtons.size(), 3u);
    ASSERT_EQ(list().collectPresetFiles().size(), 3);

    app->stopTimer(3005); // the frame's own restart after loading
    app->startPresetPreviewThread();
    ASSERT_NE(app->presetPreviewThread, nullptr);
    ASSERT_TRUE(AppTest::pumpUntil([this] { return list().renderedPreviews.size() == 2; }, 20000));
    pump(100);
    EXPECT_EQ(app->presetPreviewThread->getPostedMessageCount(), 2);
    // The quick effect paints the photo with its "shade" in the blue byte:
    // 20 from the property list, 77 from the VER3 pairs.
    for (const auto& [name, blue] : {std::pair<const char*, int>{"Dark", 20}, {"Bright", 77}})
    {
        const juce::Image image = thumbnail(name)->getNormalImage();
        ASSERT_TRUE(image.isValid()) << name;
        EXPECT_EQ(image.getWidth(), 300) << name << ": a 300 x 300 cut of the working image";
        EXPECT_EQ(image.getHeight(), 300) << name;
        EXPECT_EQ(image.getPixelAt(10, 10).getBlue(), blue) << name;
        EXPECT_EQ(thumbnail(name)->getCachedComponentImage(), nullptr) << "no longer buffered";
    }
    EXPECT_TRUE(near(centreColour(thumbnail("Layers")->getNormalImage()), juce::Colours::white) ||
                !thumbnail("Layers")->getNormalImage().isValid())
        << "layer presets keep what they had";
    EXPECT_EQ(list().getRenderedPreviewFiles().size(), 2u);
    EXPECT_TRUE(RenderPresetImagePreviewsThread::isLayerPresetPath(portrait.getChildFile("Layers.prel")));
    EXPECT_TRUE(RenderPresetImagePreviewsThread::isLayerPresetPath(juce::File("/x/Layer_Presets/a.pre")));

    // A rebuild keeps showing the previews; a new photo forgets them.
    list().buildScroller();
    EXPECT_EQ(thumbnail("Dark")->getNormalImage().getPixelAt(10, 10).getBlue(), 20);
    ASSERT_TRUE(app->loadImageFile(AppTest::writePhoto(*AppTest::gradientPhoto(90, 120),
                                                       TestEnvironment::makeTempFolder("second").getChildFile("q.png")),
                                   false));
    EXPECT_TRUE(list().renderedPreviews.empty());
    EXPECT_EQ(app->presetPreviewThread, nullptr) << "stopped by the load";
    app->stopTimer(3005);
}

// A solid photo of one red value.
juce::File solidPhoto(int red, const juce::String& name)
{
    SxRef<SxImageRgbaBytes> image = AppTest::gradientPhoto(120, 90);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            image->getRow(y)[x * 4 + 1] = uint8_t(red);
    return AppTest::writePhoto(*image, TestEnvironment::makeTempFolder("solid").getChildFile(name + ".png"));
}

// After a second photo the previews are rendered again, from that photo.
TEST_F(PresetPanelFixture, PreviewsAfterASecondPhotoShowThatPhoto)
{
    const juce::File portrait = presetRoot().getChildFile("Portrait");
    writePlistPreset(portrait.getChildFile("Dark.pre"), 20);
    writePlistPreset(portrait.getChildFile("Light.pre"), 220);
    open();
    app->previews = true;
    panel->selectEffectByName("Riro Verir");
    slideOpen();
    const auto previewReds = [this]
    {
        std::vector<int> reds;
        for (const char* name : {"Dark", "Light"})
        {
            const juce::Image image = thumbnail(name)->getNormalImage();
            reds.push_back(image.isValid() && image.getWidth() == 300 ? image.getPixelAt(10, 10).getRed() : -1);
        }
        return reds;
    };

    for (const int red : {200, 30})
    {
        ASSERT_TRUE(app->loadImageFile(solidPhoto(red, "photo" + juce::String(red)), false));
        // The load restarts the previews by itself once the render is done.
        ASSERT_TRUE(AppTest::pumpUntil(
            [&] {
                return previewReds() == std::vector<int>{red, red};
            },
            20000))
            << "red " << red << ": " << previewReds()[0] << ", " << previewReds()[1];
        EXPECT_EQ(thumbnail("Dark")->getNormalImage().getPixelAt(10, 10).getBlue(), 20);
        EXPECT_EQ(thumbnail("Light")->getNormalImage().getPixelAt(10, 10).getBlue(), 220);
    }
    pump(200);
    WindowTest::saveScreenshot(
        app->getTopLevelComponent()->createComponentSnapshot(app->getTopLevelComponent()->getLocalBounds()),
        "previews-after-second-photo");
    app->stopPresetPreviewThread();
}

// In layer mode a preview is the preset's whole stack over the photo; a
// preset without a stack shows a randomised layer of the current style.
TEST_F(PresetPanelFixture, LayerModePreviewsRestoreThePresetsStack)
{
    PresetAppComponent::layerMode = true;
    struct Reset
    {
        ~Reset() { PresetAppComponent::layerMode = false; }
    } reset;
    open();
    app->previews = true;
    loadPhoto();
    // Two layers: 20 under 90, saved as an effect preset of the whole stack.
    ASSERT_EQ(app->layerManager->getLayerCount(), 2);
    static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 20;
    app->showEffect(1, false);
    ASSERT_EQ(app->layerManager->getLayerCount(), 3);
    static_cast<ShadeEffect*>(app->layerManager->getLayer(2))->shade = 90;
    SxPropertySet stack;
    app->layerManager->saveToPropertySet(stack, LayerSettingsOptions());
    juce::MemoryOutputStream bytes;
    bytes.write("VER2", 4);
    stack.writeToStream(bytes);
    writeBytes(presetRoot().getChildFile("Stack.pre"), bytes.getMemoryBlock());
    presetRoot().getChildFile("Plain.pre").replaceWithText("no settings here");
    panel->buildPanel();
    ASSERT_EQ(list().collectPresetFiles().size(), 2);

    app->stopTimer(3005);
    app->startPresetPreviewThread();
    ASSERT_NE(app->presetPreviewThread, nullptr);
    ASSERT_TRUE(AppTest::pumpUntil([this] { return list().renderedPreviews.size() == 2; }, 20000));
    pump(100);
    const juce::Image stackPreview = thumbnail("Stack")->getNormalImage();
    ASSERT_TRUE(stackPreview.isValid());
    EXPECT_EQ(stackPreview.getPixelAt(10, 10).getBlue(), 90) << "the top layer of the preset's stack";
    EXPECT_EQ(thumbnail("Plain")->getNormalImage().getWidth(), 300) << "a randomised layer, rendered all the same";
    EXPECT_EQ(app->layerManager->getLayerCount(), 3) << "the document's stack is not touched";
    app->stopPresetPreviewThread();
}

// Off, as in this product: nothing starts.
TEST_F(PresetPanelFixture, NoPreviewsWhenSwitchedOff)
{
    writePlistPreset(presetRoot().getChildFile("Portrait").getChildFile("Dark.pre"));
    open();
    loadPhoto();
    app->startPresetPreviewThread();
    EXPECT_EQ(app->presetPreviewThread, nullptr);
}
