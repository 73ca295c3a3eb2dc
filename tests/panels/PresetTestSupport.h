#pragma once

#include "app/MainComponentPresetHost.h"
#include "app/MainComponentWidgetHost.h"
#include "app/window/AppTestSupport.h"
#include "effects/layers/EffectRegistry.h"
#include "imaging/ImageFileWriter.h"
#include "panels/PresetManager.h"
#include "platform/UserFolders.h"
#include "support/JpegBytes.h"
#include "support/PresetBytes.h"
#include "widgets/WindowTestSupport.h"

#include <gtest/gtest.h>

// A quick effect with its own preset folder, as the painting effects have.
class FolderEffect : public ShadeEffect
{
public:
    FolderEffect(juce::String name, juce::String folder) : ShadeEffect(std::move(name)), presetFolder(std::move(folder))
    {
    }
    juce::String getPresetFolderName() const override { return presetFolder; }
    std::unique_ptr<Layer> createInstance() const override
    {
        return std::make_unique<FolderEffect>(displayName, presetFolder);
    }
    const juce::String presetFolder;
};

// The real main component with two quick effects named like the product's.
class PresetAppComponent : public ShadeAppComponent
{
public:
    void createEffects() override
    {
        registerEffect(std::make_unique<FolderEffect>("Riro Verir", "Portrait"));
        if (effectCount > 1)
            registerEffect(std::make_unique<FolderEffect>("Di Razov Eve", "Landscape"));
        // A stack read from a preset makes its layers by class name.
        if (layerMode)
            for (Layer* effect : getCurrentCategory().effects)
                registerEffectClass(effect);
    }
    bool rendersPresetPreviews() const override { return previews; }
    bool isLayerMode() const override { return layerMode; }
    SxNamingDialog* showSavePresetDialog() override
    {
        ++saveDialogs;
        return nullptr;
    }
    static inline int effectCount = 2;
    static inline bool layerMode = false;
    bool previews = false;
    int saveDialogs = 0;
};

// What the panel reported.
struct RecordingPresetCallback : PresetManagerCallback
{
    void presetChosen(const juce::File& preset) override { chosen.add(preset); }
    void presetListChanged(const juce::File& removed) override { removedFiles.add(removed); }
    void randomizeEffect() override { ++randomized; }
    void effectChosen(int index) override { effects.push_back(index); }
    juce::StringArray getCategoryNames() override { return categoryNames; }
    void categoryChosen(int category, int, bool) override { categories.push_back(category); }
    void presetCategoryShown(int folder, int, bool) override { shownFolders.push_back(folder); }

    juce::Array<juce::File> chosen, removedFiles;
    int randomized = 0;
    std::vector<int> effects, categories, shownFolders;
    juce::StringArray categoryNames;
};

namespace PresetTest
{
using WindowTest::pump;

inline juce::File presetRoot()
{
    return UserFolders::localApplicationData().getChildFile("ZovuviruTests").getChildFile("EffectPresets");
}

// A small picture in one colour, as a JPEG file or as bytes.
inline juce::MemoryBlock jpegBytes(juce::Colour colour, int width = 40, int height = 40)
{
    SxImageRgbaBytes image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = image.getRow(y) + x * 4;
            p[0] = 255;
            p[1] = colour.getRed();
            p[2] = colour.getGreen();
            p[3] = colour.getBlue();
        }
    juce::MemoryOutputStream out;
    EXPECT_TRUE(encodeImage(image, ImageFileType::jpeg, out));
    return out.getMemoryBlock();
}

// The same as a progressive JPEG in exactly `scans` scans (libjpeg's own 10
// when 0).
inline juce::MemoryBlock progressiveJpegBytes(juce::Colour colour, int side, int scans)
{
    std::vector<uint8_t> row;
    for (int x = 0; x < side; ++x)
        row.insert(row.end(), {colour.getRed(), colour.getGreen(), colour.getBlue()});
    const std::vector<uint8_t> bytes = ::jpegBytes(
        side, side, false, 90, true, [&](int) { return row.data(); }, scans);
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

inline void writeBytes(const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
}

// A built-in style preset: a property list with one setting.
inline juce::File writePlistPreset(const juce::File& file, int shade = 10)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>shade</key>"
                         "<string>" +
                         juce::String(shade) + "</string></dict></plist>\n");
    return file;
}

// A "VER3" preset with its thumbnail inside; storedOffset overrides the offset field.
inline juce::File writeVer3Preset(const juce::File& file, const juce::MemoryBlock& jpeg,
                                  std::optional<int> storedOffset = {})
{
    SxPropertySet set;
    set.setIntValue("shade", 77);
    writeBytes(file, ver3PresetBytes(set, jpeg, storedOffset));
    return file;
}

// The colour in the middle of an image.
inline juce::Colour centreColour(const juce::Image& image)
{
    return image.isValid() ? image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2) : juce::Colour();
}

inline bool near(juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// The real main component in a window with the preset panel placed as the
// interface build places it, the widget host of the application installed,
// the panel reporting to a recording callback.
struct PresetPanelFixture : ::testing::Test
{
    MainComponentWidgetHost widgetHost;
    std::unique_ptr<AppTest::AppWindow<PresetAppComponent>> shown;
    PresetAppComponent* app = nullptr;
    PresetManager* panel = nullptr;
    RecordingPresetCallback recorded;

    PresetPanelFixture()
    {
        presetRoot().deleteRecursively();
        WidgetHost::install(&widgetHost);
    }
    ~PresetPanelFixture() override
    {
        PresetImageListButton::closeHoverPreview();
        if (app != nullptr && panel != nullptr)
            delete panel;
        shown.reset();
        WidgetHost::install(nullptr);
        presetRoot().deleteRecursively();
    }

    // Opens the window; the settings hold favourites when given.
    void open(const juce::String& favourites = {}, PresetManager* custom = nullptr,
              PresetManagerCallback* callback = nullptr)
    {
        shown = std::make_unique<AppTest::AppWindow<PresetAppComponent>>();
        app = shown->app;
        if (favourites.isNotEmpty())
            app->getSettings()->setValue("presetFavString", favourites);
        else
            app->getSettings()->removeValue("presetFavString");
        panel = custom != nullptr ? custom : new PresetManager();
        panel->callback = callback != nullptr ? callback : &recorded;
        panel->setComponentID("presetControlComponent");
        app->addAndMakeVisible(panel);
        panel->setBounds("0, parent.height, left + parent.width, top + 140");
        panel->buildPanel();
        ASSERT_TRUE(WindowTest::waitUntilUnderPointer(*app));
    }

    // No fade, no long-press or hiding timer: what the strip was going to
    // show, it shows now.
    testing::AssertionResult listAtRest()
    {
        return WaitFor::state("the preset strip at rest (no fade, no long-press or hiding timer)",
                              [this]
                              {
                                  PresetImageList& l = list();
                                  return !l.animator.isAnimating() &&
                                         !l.isTimerRunning(PresetImageList::longPressTimer) &&
                                         !l.isTimerRunning(PresetImageList::endOfHidingTimer);
                              });
    }

    // Opens the panel and waits for the slide to end.
    void slideOpen()
    {
        juce::TextButton up("upArrowButton");
        panel->buttonClicked(&up);
        ASSERT_TRUE(AppTest::pumpUntil([this] { return panel->getY() == app->getHeight() - 140; }))
            << panel->getBounds().toString() << " in " << app->getBounds().toString();
        pump(60);
    }

    // Loads a small photo so that thumbnails can be chosen.
    void loadPhoto()
    {
        const juce::File file = AppTest::writePhoto(*AppTest::gradientPhoto(120, 90),
                                                    TestEnvironment::makeTempFolder("photo").getChildFile("p.png"));
        ASSERT_TRUE(app->loadImageFile(file, false));
        ASSERT_TRUE(AppTest::pumpUntil([this] { return AppTest::idle(*app); }));
    }

    PresetImageList& list() { return *panel->getPresetImageList(); }

    // The names under the thumbnails, left to right.
    juce::StringArray shownNames()
    {
        std::vector<PresetImageListButton*> buttons = list().thumbnailButtons;
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->getX() < b->getX(); });
        juce::StringArray names;
        for (PresetImageListButton* button : buttons)
            names.add(button->presetFile.getFileNameWithoutExtension());
        return names;
    }

    PresetImageListButton* thumbnail(const juce::String& name)
    {
        for (PresetImageListButton* button : list().thumbnailButtons)
            if (button->presetFile.getFileNameWithoutExtension() == name)
                return button;
        return nullptr;
    }
};
} // namespace PresetTest
