#include "effects/painting/BuiltInPresets.h"

#include "assets/BuiltInPresetTables.h"

#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

namespace
{
SxPropertySet readPresetText(const juce::String& text)
{
    SxPropertySet set;
    const auto root = parsePlistText(text);
    EXPECT_NE(root, nullptr);
    if (root)
        restoreFromPlistXml(set, *root);
    return set;
}

juce::StringArray keysOf(const SxPropertySet& set)
{
    return const_cast<SxPropertySet&>(set).getAllProperties().getAllKeys();
}

const BuiltInPortraitPreset& portraitNamed(const char* name)
{
    for (const BuiltInPortraitPreset& p : builtInPortraitPresets())
        if (juce::String(p.name) == name)
            return p;
    ADD_FAILURE() << name;
    return builtInPortraitPresets().front();
}

const BuiltInLandscapePreset& landscapeNamed(const char* name)
{
    for (const BuiltInLandscapePreset& p : builtInLandscapePresets())
        if (juce::String(p.base.name) == name)
            return p;
    ADD_FAILURE() << name;
    return builtInLandscapePresets().front();
}
} // namespace

TEST(BuiltInPresets, TwentyEachInAlphabeticalOrder)
{
    for (const auto& names : {[]
                              {
                                  juce::StringArray n;
                                  for (const auto& p : builtInPortraitPresets())
                                      n.add(p.name);
                                  return n;
                              }(),
                              []
                              {
                                  juce::StringArray n;
                                  for (const auto& p : builtInLandscapePresets())
                                      n.add(p.base.name);
                                  return n;
                              }()})
    {
        EXPECT_EQ(names.size(), 20);
        juce::StringArray sorted(names);
        sorted.sort(false);
        EXPECT_EQ(sorted, names);
    }
    const auto files = builtInLandscapePresetFiles();
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(files.front().fileName, "Dusty Lilac.pre");
    EXPECT_EQ(builtInPortraitPresetFiles().back().fileName, "Warm Blush.pre");
}

TEST(BuiltInPresets, FileTextLayout)
{
    const juce::String text = makePresetFileText(portraitNamed("Artistic Touch"));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist>\r\n  <dict>\r\n"
                                "    <key>layerName</key>\r\n"))
        << text.substring(0, 160);
    EXPECT_TRUE(text.contains("\r\n    <key>mBrushSize</key>\r\n    <string>0.4</string>\r\n"));
    EXPECT_TRUE(text.trimEnd().endsWith("  </dict>\r\n</plist>"));
    EXPECT_FALSE(text.replace("\r\n", "").contains("\n"));
}

TEST(BuiltInPresets, KeysInFileOrder)
{
    const juce::StringArray portraitHead = {"layerName",
                                            "mBrushSize",
                                            "brushStyle",
                                            "overlayStyle",
                                            "overlayStrength",
                                            "overlayTextureFileName",
                                            "mVariation",
                                            "canvasDepth",
                                            "saturation",
                                            "bristleDepth",
                                            "bristleStrength",
                                            "canvasStyle",
                                            "artisticEdgeColor.red",
                                            "artisticEdgeColor.green",
                                            "artisticEdgeColor.blue",
                                            "artisticEdgeColor.alpha",
                                            "artisticEdge",
                                            "ellipseXValue",
                                            "ellipseYValue",
                                            "ellipseRadiusXValue",
                                            "ellipseRadiusYValue",
                                            "mOrientation",
                                            "numberEllipses"};

    juce::StringArray prism(portraitHead);
    for (const char* suffix : {"1", "2"})
        for (const char* key :
             {"ellipseXValue", "ellipseYValue", "ellipseRadiusXValue", "ellipseRadiusYValue", "mOrientation"})
            prism.add(juce::String(key) + suffix);
    const SxPropertySet prismSet = readPresetText(makePresetFileText(portraitNamed("Prism Light")));
    EXPECT_EQ(keysOf(prismSet), prism);
    EXPECT_EQ(prismSet.getStringValue("ellipseXValue2"), "719.779");
    EXPECT_EQ(prismSet.getStringValue("numberEllipses"), "3");

    juce::StringArray landscape(portraitHead);
    landscape.add("colorPalette");
    for (int k = 1; k <= 5; ++k)
        for (const char* channel : {"red", "green", "blue", "alpha"})
            landscape.add("color" + juce::String(k) + "." + channel);
    landscape.add("effectStyle");
    const SxPropertySet sunset = readPresetText(makePresetFileText(landscapeNamed("Sunset")));
    EXPECT_EQ(keysOf(sunset), landscape);
    EXPECT_EQ(sunset.getStringValue("saturation"), "0.67");
    EXPECT_EQ(sunset.getStringValue("color3.green"), "142");
    EXPECT_EQ(sunset.getStringValue("color5.alpha"), "255");
    EXPECT_EQ(sunset.getStringValue("colorPalette"), "6");
    EXPECT_EQ(sunset.getStringValue("layerName", "missing"), "");
}

TEST(BuiltInPresets, LandscapePresetsLoadIntoTheEffect)
{
    for (const BuiltInLandscapePreset& preset : builtInLandscapePresets())
    {
        SCOPED_TRACE(preset.base.name);
        GardenZovuviruEffect effect;
        effect.loadSettings(readPresetText(makePresetFileText(preset)), {});
        ASSERT_EQ(effect.paletteSettings.palette.size(), 5u);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(effect.paletteSettings.palette[size_t(k)],
                      SxArgbColor(255, uint8_t(preset.colours[k][0]), uint8_t(preset.colours[k][1]),
                                  uint8_t(preset.colours[k][2])));
        EXPECT_EQ(effect.paletteSettings.effectStyle, juce::String(preset.effectStyle).getIntValue());
        EXPECT_FLOAT_EQ(effect.settings.overlayStrength, juce::String(preset.base.overlayStrength).getFloatValue());
        EXPECT_FLOAT_EQ(effect.settings.detailBrushSize, 0.15f);
        EXPECT_EQ(effect.getEllipses()->size(), juce::String(preset.base.name) == "Wonderous Night" ? 0u : 1u);
    }
}

TEST(BuiltInPresets, StormyStrokesLoadsOnlyItsSecondEllipse)
{
    ZovuviruEffect effect;
    effect.loadSettings(readPresetText(makePresetFileText(portraitNamed("Stormy Strokes"))), {});
    ASSERT_EQ(effect.getEllipses()->size(), 1u);
    EXPECT_NEAR((*effect.getEllipses())[0].radiusX, 378.976f, 0.01f);
    EXPECT_EQ(effect.settings.brushStyle, 2);
}

TEST(BuiltInPresets, LandscapeEffectInstallsItsSettingsFiles)
{
    installBuiltInPresetTables();
    GardenZovuviruEffect effect;
    effect.installBuiltInPresets();
    const juce::File folder = effect.getPresetFolder();
    EXPECT_EQ(folder.getFileName(), "Landscape");
    for (const BuiltInPresetFile& file : builtInLandscapePresetFiles())
    {
        juce::MemoryBlock written;
        ASSERT_TRUE(folder.getChildFile(file.fileName).loadFileAsData(written)) << file.fileName;
        EXPECT_EQ(written, file.data);
    }
}
