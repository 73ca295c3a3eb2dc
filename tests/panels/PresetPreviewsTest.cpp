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
    panel->clearPresets();
    EXPECT_TRUE(list().renderedPreviews.empty());
    app->stopPresetPreviewThread();
    EXPECT_EQ(app->presetPreviewThread, nullptr);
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
