/*
 * Holds the built-in portrait and landscape presets against known values at each stage they pass
 * through. The preset lists become settings file text, which is checked for its layout and key
 * order, then parsed into a property set and loaded into an effect, whose settings are compared.
 * The compiled-in tables and the files an install writes are checked as bytes or raw key and value
 * pairs. Two hand-written tables of rows give the expected values for that last comparison, so a
 * change to any preset value has to be made in its row as well.
 */
#include "effects/painting/BuiltInPresets.h"

#include "assets/BuiltInPresetTables.h"

#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Turns settings file text back into a property set by way of its plist XML. Text that does not
// parse records a failure and gives an empty set, so the calling test runs on and its own
// expectations fail too.
SxPropertySet readPresetText(const juce::String& text)
{
    SxPropertySet set;
    const auto root = parsePlistText(text);
    EXPECT_NE(root, nullptr);
    // EXPECT_NE does not stop the function, so the null root must be kept from being dereferenced
    // here.
    if (root)
        restoreFromPlistXml(set, *root);
    return set;
}

// Gives the keys in the order the set lists them, which KeysInFileOrder compares with the order in
// the file. The cast lets a const set be asked for its properties; nothing is written through it.
juce::StringArray keysOf(const SxPropertySet& set)
{
    return const_cast<SxPropertySet&>(set).getAllProperties().getAllKeys();
}

// Finds a preset by its exact name, case included. The reference points into the list that
// builtInPortraitPresets() gives, so it is good only as long as that list is.
const BuiltInPortraitPreset& portraitNamed(const char* name)
{
    for (const BuiltInPortraitPreset& p : builtInPortraitPresets())
        if (juce::String(p.name) == name)
            return p;
    // An unknown name fails the test without stopping it: ADD_FAILURE also works in a function
    // that returns a value, where a fatal assertion does not compile. The first preset is then
    // returned so that the caller has something valid to read, which needs a list that is not
    // empty.
    ADD_FAILURE() << name;
    return builtInPortraitPresets().front();
}

// Works as portraitNamed does, but a landscape preset keeps its name in the part it shares with
// the portrait ones, p.base.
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
    // The two lists have different element types, so a lambda called on the spot reduces each to
    // its names, and one loop body can then check both.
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
        // The argument false makes the sort case-sensitive, so capitals come before small letters.
        // A new preset has to be placed in the list by that order.
        sorted.sort(false);
        EXPECT_EQ(sorted, names);
    }
    const auto files = builtInLandscapePresetFiles();
    // A fatal check, because front() on an empty vector below would be undefined.
    ASSERT_EQ(files.size(), 20u);
    // The first landscape file and the last portrait file show that a file name is the preset's
    // name with .pre added, and that the files follow the order of the lists.
    EXPECT_EQ(files.front().fileName, "Dusty Lilac.pre");
    EXPECT_EQ(builtInPortraitPresetFiles().back().fileName, "Warm Blush.pre");
}

TEST(BuiltInPresets, FileTextLayout)
{
    const juce::String text = makePresetFileText(portraitNamed("Artistic Touch"));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist>\r\n  <dict>\r\n"
                                "    <key>layerName</key>\r\n"))
        << text.substring(0, 160);
    // The value must be the very text from the preset list, 0.4, and not a number printed anew as
    // 0.400000.
    EXPECT_TRUE(text.contains("\r\n    <key>mBrushSize</key>\r\n    <string>0.4</string>\r\n"));
    // trimEnd leaves open whether a line break follows the closing tag.
    EXPECT_TRUE(text.trimEnd().endsWith("  </dict>\r\n</plist>"));
    // Once every CR LF pair is taken out, a line feed still there must have stood alone, so this
    // proves that the whole text uses one kind of line ending.
    EXPECT_FALSE(text.replace("\r\n", "").contains("\n"));
}

TEST(BuiltInPresets, KeysInFileOrder)
{
    // The 23 keys that both kinds of preset start with. The first ellipse sits among them without
    // a number, ahead of numberEllipses.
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

    // Prism Light has three ellipses, so ten more keys follow the common 23. The second ellipse
    // takes the suffix 1 and the third takes 2, which is why ellipseXValue2 below is the x of the
    // third, 719.779.
    juce::StringArray prism(portraitHead);
    for (const char* suffix : {"1", "2"})
        for (const char* key :
             {"ellipseXValue", "ellipseYValue", "ellipseRadiusXValue", "ellipseRadiusYValue", "mOrientation"})
            prism.add(juce::String(key) + suffix);
    const SxPropertySet prismSet = readPresetText(makePresetFileText(portraitNamed("Prism Light")));
    EXPECT_EQ(keysOf(prismSet), prism);
    EXPECT_EQ(prismSet.getStringValue("ellipseXValue2"), "719.779");
    EXPECT_EQ(prismSet.getStringValue("numberEllipses"), "3");

    // A landscape file goes on after the common keys with the palette number, five colours of four
    // channels and the effect style: 23 + 1 + 20 + 1 = 45 keys. Colours are numbered from 1, while
    // ellipse suffixes start at 1 for the second ellipse.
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
    // The default "missing" tells an empty value from an absent key: getting the empty text back
    // shows that layerName is in the file and holds nothing.
    EXPECT_EQ(sunset.getStringValue("layerName", "missing"), "");
}

TEST(BuiltInPresets, LandscapePresetsLoadIntoTheEffect)
{
    for (const BuiltInLandscapePreset& preset : builtInLandscapePresets())
    {
        SCOPED_TRACE(preset.base.name);
        // A new effect for each preset, so that no setting left by the one before can make a check
        // pass.
        GardenZovuviruEffect effect;
        effect.loadSettings(readPresetText(makePresetFileText(preset)), {});
        // Fatal, since the loop below indexes five palette entries.
        ASSERT_EQ(effect.paletteSettings.palette.size(), 5u);
        // The file numbers its colours from 1 and the palette from 0, so color1 lands in
        // palette[0]. Alpha comes first in SxArgbColor and must be 255 for each.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(effect.paletteSettings.palette[size_t(k)],
                      SxArgbColor(255, uint8_t(preset.colours[k][0]), uint8_t(preset.colours[k][1]),
                                  uint8_t(preset.colours[k][2])));
        EXPECT_EQ(effect.paletteSettings.effectStyle, juce::String(preset.effectStyle).getIntValue());
        EXPECT_FLOAT_EQ(effect.settings.overlayStrength, juce::String(preset.base.overlayStrength).getFloatValue());
        // No preset file has a key for this setting, so the value has to come from the effect and
        // be the same whichever preset is loaded.
        EXPECT_FLOAT_EQ(effect.settings.detailBrushSize, 0.15f);
        // Wonderous Night states one ellipse whose five values are all 0, and loading must drop
        // it. Every other landscape preset keeps its single ellipse.
        EXPECT_EQ(effect.getEllipses()->size(), juce::String(preset.base.name) == "Wonderous Night" ? 0u : 1u);
    }
}

TEST(BuiltInPresets, StormyStrokesLoadsOnlyItsSecondEllipse)
{
    // The file states two ellipses, the first with five zeros. Loading leaves that one out, so the
    // second moves up to index 0 with its own radius x of 378.976. Code that uses the loaded
    // ellipses must not take their index for the number in the file's keys.
    ZovuviruEffect effect;
    effect.loadSettings(readPresetText(makePresetFileText(portraitNamed("Stormy Strokes"))), {});
    ASSERT_EQ(effect.getEllipses()->size(), 1u);
    EXPECT_NEAR((*effect.getEllipses())[0].radiusX, 378.976f, 0.01f);
    EXPECT_EQ(effect.settings.brushStyle, 2);
}

TEST(BuiltInPresets, LandscapeEffectInstallsItsSettingsFiles)
{
    // Called before the effect installs, as the other test here calls it before asking for a
    // table.
    installBuiltInPresetTables();
    GardenZovuviruEffect effect;
    effect.installBuiltInPresets();
    const juce::File folder = effect.getPresetFolder();
    EXPECT_EQ(folder.getFileName(), "Landscape");
    // Only the settings files are compared, byte for byte with what the preset list makes;
    // thumbnails are not looked at. An install keeps files it finds, so the folder must not
    // already hold an altered preset under one of these names.
    for (const BuiltInPresetFile& file : builtInLandscapePresetFiles())
    {
        juce::MemoryBlock written;
        ASSERT_TRUE(folder.getChildFile(file.fileName).loadFileAsData(written)) << file.fileName;
        EXPECT_EQ(written, file.data);
    }
}

namespace
{
// One row of the tables below, kept as text so that a value is compared exactly as the file spells
// it. expectedPairs splits the strings and puts the values in file order.
struct ExpectedPreset
{
    const char* name;
    const char* columns; // the eleven setting columns, space-separated
    // A portrait row stops after the ellipses, and the members left null tell expectedPairs to add
    // no palette.
    const char* numberEllipses;
    const char* ellipses;                  // five values per ellipse, ";" between ellipses
    const char* paletteAndStyle = nullptr; // landscape: colorPalette, effectStyle
    const char* colours = nullptr;         // landscape: five colours of red, green, blue
};

// Every built-in preset as its settings file must hold it: the columns in the
// order of the preset list (mBrushSize, brushStyle, overlayStrength,
// overlayTextureFileName, mVariation, canvasDepth, saturation, bristleDepth,
// bristleStrength, canvasStyle, artisticEdge), then the ellipses (x, y,
// radius x, radius y, orientation; ";" between ellipses) and, for the
// landscape presets, colorPalette, effectStyle and the five colours (red,
// green, blue). The values are the exact texts the files hold.
const ExpectedPreset kPortraitPresets[] = {
    {"Artistic Touch", "0.4 1 0.25 Artistic_02 0.317355 0.2 0.57 0.5 0.385862 0 0.231209", "1",
     "501.569 364.878 497.402 464.385 0.0260641"},
    {"Brushed Light", "0.29 1 0 Artistic_02 0.317355 0.2 0.57 0.2 0.15 0 0.231209", "1",
     "498.501 498.756 451.76 464.385 -0.0128461"},
    {"Center Detail", "0.35 1 0 Artistic_45 0.309632 0.306971 0 0.25 0.2 0 0.18513", "1",
     "499.667 499.667 218.524 696.478 3.14312"},
    {"Dazzle Light", "0.43631 1 0.75 Artistic_70 0.349633 0.527071 0.5 0.305603 0.865394 0 0.355303", "1",
     "501.569 364.878 497.402 464.385 0.0260641"},
    {"Fairy Lights", "0.45 1 0.7 Artistic_36 0.417675 0.15 0.20355 0.633234 0.748233 0 0.252064", "1",
     "500.689 396.448 414.861 414.861 -0.0238338"},
    {"Light Depth", "0.259157 1 0.4 Artistic_59 0.317355 0.432955 0.282998 0.644819 0.385862 0 0.231209", "1",
     "506.654 354.547 412.868 301.593 3.14487"},
    {"Mottled Light", "0.550458 0 0.5 Artistic_31 0.293453 0.49449 0.0869586 0.419074 0.329617 0 0.38205", "1",
     "498.978 398.492 424.643 353.25 0.00800417"},
    {"Mottled Strokes", "0.550458 0 1 Artistic_31 0.293453 0.49449 0.0869586 0.419074 0.329617 0 0.38205", "1",
     "500 499.667 332.673 396.874 3.13031"},
    {"Portrait Light", "0.433335 0 0.560489 Artistic_65 0.454972 0.472136 0.29648 0.44651 0.455247 0 0.324189", "1",
     "500.689 395.426 413.883 357.812 0.0279698"},
    {"Portrait Medium", "0.566254 1 0.51 Artistic_29 0.416781 0.556928 0.190785 0.3 0.65 0 0.23573", "1",
     "499.667 499.473 361.144 414.584 -0.0153786"},
    {"Portrait Natural", "0.28 1 0 Artistic_39 0.393749 0.374808 0.0349384 0.5 0.984769 0 0.328748", "1",
     "499.5 499.667 431.022 432.466 3.12467"},
    {"Portrait Perfect", "0.3 1 0.2 Artistic_29 0.416781 0.1 0.190785 0.35 0.6 0 0.23573", "1",
     "495.579 385.206 414.877 414.877 0.0254387"},
    {"Portrait Warm", "0.499812 2 0.65732 Artistic_22 0.303845 0.474804 0.314211 0.699974 0.788446 0 0.216723", "1",
     "499.5 499.667 431.022 432.466 3.12467"},
    {"Prism Light", "0.438666 0 0.64 Artistic_40 0.554433 0.2 0.278492 0.37076 0.71547 1 0.391498", "3",
     "499.667 499.556 298.616 298.815 -0.0211776; 242.278 307.717 199.867 200 0.0814699; 719.779 317.191 199.867 200 "
     "-0.0993674"},
    {"Radiant Light", "0.2 1 0.8 Artistic_65 0.317355 0.2 0.55 0.3 0.385862 0 0.231209", "1",
     "501.569 364.878 473.142 358.94 3.136"},
    {"Rays of Light", "0.369704 1 0.526459 Artistic_34 0.551918 0.270159 0.0761771 0.673978 0.917991 1 0.392403", "1",
     "499.667 499.667 336.055 414.238 3.1365"},
    {"Reflective Light", "0.490705 2 0.54 Artistic_56 0.497917 0.382339 0.0751524 0.560361 0.97599 0 0.31792", "3",
     "499.667 500 175.649 400.626 3.16487; 357.613 425.063 199.867 199.867 -0.013892; 665.227 434.261 199.867 199.867 "
     "0.0864204"},
    {"Stormy Strokes", "0.82 2 0.933993 Artistic_04 0.330537 0.575111 0.79 0.66 0.894041 0 0.346044", "2",
     "0 0 0 0 0; 492.513 410.755 378.976 209.745 3.14517"},
    {"Strokes of Color", "0.52 0 0.68 Artistic_07 0.497917 0.382339 0.8 1 0.46 0 0.31792", "1",
     "510.572 289.03 572.106 456.725 -0.0240372"},
    {"Warm Blush", "0.490705 0 0.5 Artistic_49 0.497917 0.382339 0.0751524 0.560361 0.97599 0 0.31792", "1",
     "505.816 364.21 395.405 404.742 3.12799"},
};

// Rows must stand in the order of the compiled-in table, since row i is held against entry 2i + 1:
// Sunset, at index 16, is checked against entry 33. Midnight Blue and Midnight Magic hold the same
// values, as do Morning Glory and Warm Berry Pie, so a change to one row of such a pair parts it
// from the other.
const ExpectedPreset kLandscapePresets[] = {
    {"Dusty Lilac", "0.306948 0 0.718295 Artistic_52 0.420131 0.326317 0.8 0.382003 0.307308 0 0.165685", "1",
     "505.816 364.21 395.405 404.742 3.12799", "7 0", "145 109 109  222 168 168  159 108 87  159 87 137  222 189 208"},
    {"Fading Light", "0.569563 0 0.6 Artistic_30 0.346121 0.350085 0.236918 0.612597 0.516394 0 0.249098", "1",
     "499.667 499.556 355.147 317.573 3.71693", "1 1", "203 185 175  152 159 188  126 97 99  106 103 132  213 177 70"},
    {"Lemon Meringue", "0.569563 0 0.737406 Artistic_30 0.346121 0.350085 0.236918 0.612597 0.516394 0 0.249098", "1",
     "499.667 499.556 199.867 200 -0.0435751", "0 0", "131 114 5  213 185 175  189 177 170  167 155 149  213 177 70"},
    {"Lemonade", "0.33 1 0.94 Artistic_52 0.420131 0.326317 1 0.382003 0.307308 0 0.165685", "1",
     "499.667 499.556 199.867 200 -0.0450122", "0 0", "126 142 55  127 104 71  249 249 35  89 76 50  210 186 156"},
    {"Lime Light", "0.23 1 0.6 Artistic_52 0.420131 0.326317 1 0.382003 0.307308 0 0.165685", "1",
     "499.667 499.556 199.867 200 -0.0723662", "0 0", "126 142 55  127 104 71  116 249 35  89 76 50  210 186 156"},
    {"Little Blue", "0.5 2 0.89 Artistic_31 0.387474 0.474563 0.161856 0.371501 0.797367 1 0.259084", "1",
     "499.667 499.473 361.144 414.584 -0.0153786", "1 1", "126 93 26  112 199 254  120 109 93  17 38 17  146 133 92"},
    {"Midnight Blue", "0.2 0 0.7 Artistic_51 0.38139 0.49044 0.252433 0.592972 0.5 1 0.349997", "1",
     "497.158 485.348 603.28 343.461 2.71252", "1 0", "8 10 88  7 7 64  68 96 138  243 243 82  42 33 140"},
    {"Midnight Magic", "0.2 0 0.7 Artistic_51 0.38139 0.49044 0.252433 0.592972 0.5 1 0.349997", "1",
     "497.158 485.348 603.28 343.461 2.71252", "1 0", "8 10 88  7 7 64  68 96 138  243 243 82  42 33 140"},
    {"Misty River", "0.383115 0 0.580225 Artistic_06 0.35568 0.282106 0.276052 0.507278 0.768939 0 0.168193", "1",
     "499.667 500 406.017 328.109 3.12311", "0 0", "55 65 22  43 52 29  73 109 0  223 202 214  202 160 114"},
    {"Morning Glory", "0.343036 1 0.62 Artistic_60 0.45359 0.48859 0.154986 0.405845 0.42014 1 0.253847", "1",
     "499.667 499.473 361.144 414.584 -0.0153786", "2 0", "84 64 39  121 36 31  179 33 33  205 157 91  119 133 94"},
    {"Natural Light", "0.302551 2 0.88 Artistic_13 0.341017 0.279914 0.59 0.619659 0.826622 0 0.268282", "1",
     "499.667 499.667 376.989 376.989 0.0311441", "4 0", "155 157 182  79 81 106  175 142 93  185 154 92  236 196 140"},
    {"New Day", "0.55 0 0.6 Artistic_30 0.346121 0.350085 0.8 0.612597 0.6 0 0.249098", "1",
     "502.731 541.457 379.88 266.309 3.12983", "0 1", "242 235 189  213 185 175  189 177 170  167 155 149  213 177 70"},
    {"Nostalgic", "0.383115 1 0.580225 Artistic_06 0.35568 0.282106 0.276052 0.507278 0.768939 0 0.168193", "1",
     "499.667 499.556 199.867 200 0.0917085", "6 0", "85 149 195  133 199 235  0 89 191  170 207 219  133 166 178"},
    {"Poignant Purple", "0.313586 0 0.75 Artistic_51 0.38139 0.49044 0.252433 0.592972 0.252987 0 0.349997", "1",
     "499.556 499.667 200 199.867 -0.0610219", "1 0", "203 185 175  152 159 188  77 6 108  106 103 132  239 206 175"},
    {"Somber Day", "0.15 1 0.580225 Artistic_06 0.35568 0.282106 0.276052 0.507278 0.768939 0 0.168193", "1",
     "495.229 416.959 355.353 396.854 3.14336", "0 0", "55 65 22  43 52 29  73 109 0  223 202 214  202 160 114"},
    {"Sorbet", "0.563601 1 0.25 Artistic_41 0.288225 0.426111 0.277389 0.563607 0.508189 0 0.196782", "1",
     "500 499.667 200 199.867 0.0444452", "2 1", "175 251 188  235 44 182  236 188 251  205 140 245  169 39 151"},
    {"Sunset", "0.383115 1 0.580225 Artistic_06 0.35568 0.282106 0.67 0.507278 0.768939 1 0.168193", "1",
     "499.667 500 300.398 300.598 -0.0221611", "6 0", "232 115 35  156 70 11  255 142 64  162 122 86  239 206 175"},
    {"Warm Berry Pie", "0.343036 1 0.62 Artistic_60 0.45359 0.48859 0.154986 0.405845 0.42014 1 0.253847", "1",
     "499.667 499.473 361.144 414.584 -0.0153786", "2 0", "84 64 39  121 36 31  179 33 33  205 157 91  119 133 94"},
    {"Wistful Thinking", "0.73 2 0.580225 Artistic_06 0.35568 0.282106 0.276052 0.507278 0.768939 0 0.168193", "1",
     "499.667 499.556 199.867 200 0.0917085", "6 0", "85 149 195  133 199 235  0 89 191  170 207 219  133 166 178"},
    {"Wonderous Night", "0.64 2 0.87 Artistic_51 0.38139 0.49044 0.252433 0.592972 0.54 0 0.349997", "1", "0 0 0 0 0",
     "1 0", "77 53 66  6 6 20  68 96 138  94 180 144  42 33 140"},
};

using Pairs = std::vector<std::string>; // "key=value", in file order

// Splits at each character of separators and drops the empty pieces, so the double spaces that set
// the colours apart in a row add no values. Trimming removes the space left after each ";" between
// ellipses.
juce::StringArray tokens(const juce::String& text, const char* separators)
{
    juce::StringArray list = juce::StringArray::fromTokens(text, separators, "");
    list.trim();
    list.removeEmptyStrings();
    return list;
}

// The pairs a preset's file must hold, in file order, from its row.
Pairs expectedPairs(const ExpectedPreset& row)
{
    Pairs pairs;
    const auto add = [&](const juce::String& key, const juce::String& value)
    { pairs.push_back((key + "=" + value).toStdString()); };

    const juce::StringArray columns = tokens(row.columns, " ");
    // A wrong count is reported but does not stop the function. Reading past the end of a
    // StringArray gives an empty string, so a short row ends in pairs without a value and not in a
    // crash.
    EXPECT_EQ(columns.size(), 11) << "row of " << row.name;
    const juce::StringArray ellipses = tokens(row.ellipses, ";");
    // Adds the five pairs of one ellipse. Index 0 gives plain keys and index 2 gives keys such as
    // ellipseXValue2. An ellipse of zeros is added like the others, because the file does hold it
    // even though loading drops it.
    const auto addEllipse = [&](int index)
    {
        const juce::StringArray values = tokens(ellipses[index], " ");
        EXPECT_EQ(values.size(), 5) << "row of " << row.name;
        const juce::String suffix = index == 0 ? juce::String() : juce::String(index);
        int c = 0;
        for (const char* key :
             {"ellipseXValue", "ellipseYValue", "ellipseRadiusXValue", "ellipseRadiusYValue", "mOrientation"})
            add(key + suffix, values[c++]);
    };

    add("layerName", "");
    add("mBrushSize", columns[0]);
    add("brushStyle", columns[1]);
    // Has no column, since it is 0 in every preset, just as the four edge colour channels below
    // are 255.
    add("overlayStyle", "0");
    // Columns 0 and 1 are used up above, so the loop takes 2 to 9 in the order of its keys. Column
    // 10, artisticEdge, has to wait until after the edge colour, as it does in the file.
    int c = 2;
    for (const char* key : {"overlayStrength", "overlayTextureFileName", "mVariation", "canvasDepth", "saturation",
                            "bristleDepth", "bristleStrength", "canvasStyle"})
        add(key, columns[c++]);
    for (const char* channel : {"red", "green", "blue", "alpha"})
        add(juce::String("artisticEdgeColor.") + channel, "255");
    add("artisticEdge", columns[10]);
    // The first ellipse goes before the count and the others come at the very end, so the ellipses
    // cannot be added in one loop.
    addEllipse(0);
    add("numberEllipses", row.numberEllipses);
    if (row.paletteAndStyle != nullptr)
    {
        const juce::StringArray paletteAndStyle = tokens(row.paletteAndStyle, " ");
        const juce::StringArray colours = tokens(row.colours, " ");
        EXPECT_EQ(colours.size(), 15) << "row of " << row.name;
        add("colorPalette", paletteAndStyle[0]);
        // The 15 numbers are read in threes: for k = 2 they are 6, 7 and 8, which in Sunset gives
        // color3 as 255, 142, 64.
        for (int k = 0; k < 5; ++k)
        {
            const juce::String colour = "color" + juce::String(k + 1) + ".";
            add(colour + "red", colours[3 * k]);
            add(colour + "green", colours[3 * k + 1]);
            add(colour + "blue", colours[3 * k + 2]);
            add(colour + "alpha", "255");
        }
        add("effectStyle", paletteAndStyle[1]);
    }
    // Does nothing for a row with one ellipse. Prism Light adds two here, with the suffixes 1 and
    // 2.
    for (int i = 1; i < ellipses.size(); ++i)
        addEllipse(i);
    return pairs;
}

// The pairs of a settings file as the program carries it, read straight from
// its XML so that order, duplicates and stray elements all show.
Pairs storedPairs(const uint8_t* data, int32_t size)
{
    Pairs pairs;
    // The entry is given with its length, so it needs no terminating zero. plist owns the whole
    // tree and must outlive the dict, key and value pointers taken from it.
    const auto plist = juce::parseXML(juce::String::fromUTF8(reinterpret_cast<const char*>(data), size));
    const juce::XmlElement* dict = plist != nullptr ? plist->getChildByName("dict") : nullptr;
    // Covers both text that is not XML and a root without a dict child.
    if (dict == nullptr)
    {
        ADD_FAILURE() << "no plist dict";
        return pairs;
    }
    // Walks the children two at a time, and there is no step in the loop header because the next
    // key is the element after the value.
    for (const juce::XmlElement* key = dict->getFirstChildElement(); key != nullptr;)
    {
        const juce::XmlElement* value = key->getNextElement();
        // A key at the end without a value, two keys in a row or any other element ends the walk
        // with a failure. The pairs read so far are still returned, so the comparison shows where
        // the file went wrong.
        if (!key->hasTagName("key") || value == nullptr || !value->hasTagName("string"))
        {
            ADD_FAILURE() << "not a key and string pair at " << key->getTagName();
            return pairs;
        }
        // An empty string element gives a pair such as "layerName=", the same text expectedPairs
        // makes. A key that occurs twice stays in the list twice.
        pairs.push_back((key->getAllSubText() + "=" + value->getAllSubText()).toStdString());
        key = value->getNextElement();
    }
    return pairs;
}
} // namespace

// Each effect's compiled-in table holds its twenty presets in name order, and
// each settings file holds exactly the pairs of its row.
TEST(BuiltInPresets, EveryPresetStoresThePairsOfItsRow)
{
    installBuiltInPresetTables();
    const std::pair<BuiltInPresetEffect, std::vector<ExpectedPreset>> effects[] = {
        {BuiltInPresetEffect::zovuviru, {std::begin(kPortraitPresets), std::end(kPortraitPresets)}},
        {BuiltInPresetEffect::gardenZovuviru, {std::begin(kLandscapePresets), std::end(kLandscapePresets)}}};
    for (const auto& [which, rows] : effects)
    {
        const EmbeddedResourceTable& table = getBuiltInPresetTable(which);
        ASSERT_EQ(rows.size(), 20u);
        // Both counts are fatal checks, because the last row reads entry 39 of the table.
        ASSERT_EQ(table.count, 40);
        for (size_t i = 0; i < rows.size(); ++i)
        {
            SCOPED_TRACE(rows[i].name);
            // Each preset takes two entries, the thumbnail at the even index and its settings file
            // at the odd one after it.
            const int entry = int(2 * i + 1);
            EXPECT_EQ(juce::String(table.names[entry]), juce::String(rows[i].name) + ".pre");
            // Compares order as well as content, so a missing, added, repeated or moved pair fails
            // just as a changed value does.
            EXPECT_EQ(storedPairs(table.data[entry], table.sizes[entry]), expectedPairs(rows[i]));
        }
    }
}
