/*
 * Checks the effect's settings, its detail ellipses and its tool interfaces without rendering a
 * painting. The ellipses live in one list shared by the whole process, so most tests set or reload
 * it before they look at it. Settings go out through saveSettings into a property set and come
 * back through loadSettings, where a callback supplies the working image whose size places the
 * ellipses. A small frame class plays that callback, and its image can be swapped between saving
 * and loading to imitate a photo of another size.
 */
#include "effects/painting/ZovuviruEffect.h"
#include "effects/layers/LayerCallback.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Stands in for the application frame: the working image and an undo count.
class FrameStandIn : public LayerCallback
{
public:
    explicit FrameStandIn(int width, int height) { setWorkingSize(width, height); }
    void setWorkingSize(int width, int height)
    {
        // The frame gives up its reference to the previous image here, so a pointer taken earlier
        // from getWorkingImage must not be used after a resize.
        working = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    }
    SxImageRgbaBytes* getWorkingImage() override { return working.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return nullptr; }
    void repaintDocument() override {}
    void pushUndoState() override { ++undoStates; }
    bool activateTool(SxTool*, bool) override { return false; }

    SxRef<SxImageRgbaBytes> working;
    // Counts calls of pushUndoState, which lets a test tell an undoable action from a silent
    // change.
    int undoStates = 0;
};

// The angle is in radians. The cached trigonometry depends on the orientation, so updateTrigCache
// has to run after that field is set. The selection flag is left as the type initialises it.
DetailEllipse ellipseAt(float x, float y, float rx, float ry, double angle, double hardness)
{
    DetailEllipse e;
    e.centerX = x;
    e.centerY = y;
    e.radiusX = rx;
    e.radiusY = ry;
    e.orientation = angle;
    e.hardness = hardness;
    e.updateTrigCache();
    return e;
}

// Replaces the shared list under its lock. The list outlives each test, so ellipses put here stay
// until something else replaces or clears them.
void setEllipses(std::vector<DetailEllipse> list)
{
    const juce::ScopedLock lock(detailEllipsesLock);
    detailEllipses = std::move(list);
}

// The keys come back in the order they were added, which the ellipse test relies on when it
// compares their positions.
juce::StringArray keysOf(SxPropertySet& set)
{
    return set.getAllProperties().getAllKeys();
}

const LayerSettingsOptions plainOptions;
} // namespace

TEST(ZovuviruEffect, NewEffectKeepsThreeDefaultsAndRandomisesTheRest)
{
    ZovuviruEffect effect;
    const ZovuviruSettings& s = effect.settings;
    EXPECT_EQ(s.brushStyle, 1);
    EXPECT_EQ(s.artisticEdgeColor, SxArgbColor(255, 255, 255, 255));
    EXPECT_EQ(s.overlayStyle, 0);
    EXPECT_EQ(effect.getDisplayName(), "Riro Verir");
    EXPECT_EQ(effect.getPresetFolderName(), "Portrait");
    EXPECT_TRUE(copyDetailEllipses().empty());

    struct Range
    {
        const char* name;
        float value, low, high;
    };
    // One draw could fall inside the ranges by luck, so the check is repeated over twenty draws.
    for (int round = 0; round < 20; ++round)
    {
        effect.randomize();
        // Each Range copies its value out of the settings, so the list has to be built anew after
        // each randomize call. The reference s itself follows the effect's current values.
        for (const Range& r :
             {Range{"mBrushSize", s.mBrushSize, 0.25f, 0.6f}, Range{"detailBrushSize", s.detailBrushSize, 0.05f, 0.4f},
              Range{"mVariation", s.mVariation, 0.25f, 0.6f}, Range{"canvasDepth", s.canvasDepth, 0.25f, 0.6f},
              Range{"saturation", s.saturation, 0.0f, 0.35f}, Range{"bristleDepth", s.bristleDepth, 0.25f, 0.75f},
              Range{"bristleStrength", s.bristleStrength, 0.25f, 1.0f},
              Range{"artisticEdge", s.artisticEdge, 0.15f, 0.4f}})
        {
            EXPECT_GE(r.value, r.low) << r.name;
            EXPECT_LE(r.value, r.high) << r.name;
        }
        // Zero is accepted apart from the range, as it means no overlay. A strength such as 0.1
        // would fail.
        EXPECT_TRUE(s.overlayStrength == 0.0f || (s.overlayStrength >= 0.2f && s.overlayStrength <= 0.5f));
        EXPECT_TRUE(s.canvasStyle == 0 || s.canvasStyle == 1);
        EXPECT_EQ(s.brushStyle, 1);
    }
}

TEST(ZovuviruEffect, SettingsTravelUnderTheirOwnKeys)
{
    ZovuviruEffect source;
    ZovuviruSettings& s = source.settings;
    // The arguments run alpha, red, green, blue: 200 is saved under the alpha key and 10 under the
    // red one.
    s.artisticEdgeColor = SxArgbColor(200, 10, 20, 30);
    s.artisticEdge = 0.3f;
    s.mBrushSize = 0.45f;
    s.detailBrushSize = 0.2f;
    s.brushStyle = 2;
    s.mVariation = 0.33f;
    s.canvasDepth = 0.5f;
    s.overlayStyle = 3;
    s.overlayStrength = 0.25f;
    s.overlayTextureFileName = "Artistic_04";
    s.saturation = 0.1f;
    s.bristleStrength = 0.9f;
    s.bristleDepth = 0.6f;
    s.canvasStyle = 1;
    // Ellipses left in the shared list would be saved with the settings and add the keys that the
    // loop below rules out.
    setEllipses({});

    SxPropertySet set;
    source.saveSettings(set, plainOptions);
    // The text is the short decimal form, not the expanded value of the nearest float, which is
    // about 0.449999988.
    EXPECT_EQ(set.getValue("mBrushSize"), "0.45");
    EXPECT_EQ(set.getValue("brushStyle"), "2");
    EXPECT_EQ(set.getValue("artisticEdgeColor.red"), "10");
    EXPECT_EQ(set.getValue("artisticEdgeColor.alpha"), "200");
    EXPECT_EQ(set.getValue("overlayTextureFileName"), "Artistic_04");
    // No ellipse: no ellipse key at all.
    for (const juce::String& key : keysOf(set))
        EXPECT_FALSE(key.startsWith("ellipse") || key == "numberEllipses" || key.startsWith("mOrientation")) << key;

    ZovuviruEffect target;
    target.loadSettings(set, plainOptions);
    const ZovuviruSettings& t = target.settings;
    EXPECT_EQ(t.artisticEdgeColor, s.artisticEdgeColor);
    EXPECT_FLOAT_EQ(t.artisticEdge, 0.3f);
    EXPECT_FLOAT_EQ(t.mBrushSize, 0.45f);
    EXPECT_FLOAT_EQ(t.detailBrushSize, 0.2f);
    EXPECT_EQ(t.brushStyle, 2);
    EXPECT_FLOAT_EQ(t.mVariation, 0.33f);
    EXPECT_FLOAT_EQ(t.canvasDepth, 0.5f);
    EXPECT_EQ(t.overlayStyle, 3);
    EXPECT_FLOAT_EQ(t.overlayStrength, 0.25f);
    EXPECT_EQ(t.overlayTextureFileName, "Artistic_04");
    EXPECT_FLOAT_EQ(t.saturation, 0.1f);
    EXPECT_FLOAT_EQ(t.bristleStrength, 0.9f);
    EXPECT_FLOAT_EQ(t.bristleDepth, 0.6f);
    EXPECT_EQ(t.canvasStyle, 1);
    EXPECT_TRUE(copyDetailEllipses().empty());
}

TEST(ZovuviruEffect, EmptySetLoadsZeroesExceptDetailSizeAndFinish)
{
    ZovuviruEffect effect;
    // With an ellipse already in the list, the final check shows that loading a set without
    // ellipse keys clears it.
    setEllipses({ellipseAt(10, 10, 5, 5, 0, 0)});
    effect.loadSettings(SxPropertySet(), plainOptions);
    const ZovuviruSettings& s = effect.settings;
    // These two settings have their own fallback for an absent key. The numeric ones below fall
    // back to zero, not to the values a new effect starts with, and the colour becomes fully
    // transparent black.
    EXPECT_FLOAT_EQ(s.detailBrushSize, 0.15f);
    EXPECT_EQ(s.overlayTextureFileName, "Artistic_01");
    EXPECT_EQ(s.artisticEdgeColor, SxArgbColor(0, 0, 0, 0));
    for (float v : {s.artisticEdge, s.mBrushSize, s.mVariation, s.canvasDepth, s.overlayStrength, s.saturation,
                    s.bristleStrength, s.bristleDepth})
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(s.brushStyle, 0);
    EXPECT_EQ(s.canvasStyle, 0);
    EXPECT_TRUE(copyDetailEllipses().empty());
}

TEST(ZovuviruEffect, FinishNameLosesImageExtensionsOnly)
{
    struct Case
    {
        const char* stored;
        const char* loaded;
    };
    // The extension is matched without regard to case, and .tif is not among those removed, so
    // that name keeps its ending.
    for (const Case& c : {Case{"Artistic_05.PNG", "Artistic_05"}, Case{"Artistic_02.jpg", "Artistic_02"},
                          Case{"Artistic_03.Jpg", "Artistic_03"}, Case{"Artistic_07.tif", "Artistic_07.tif"},
                          Case{"", ""}, Case{".png", ""}})
    {
        SxPropertySet set;
        set.setValue("overlayTextureFileName", juce::String(c.stored));
        ZovuviruSettings s;
        s.load(set);
        EXPECT_EQ(s.overlayTextureFileName, c.loaded) << c.stored;
    }
}

TEST(ZovuviruEffect, EllipsesAreSavedInTheReferenceFrameAndReloadAtAnotherSize)
{
    FrameStandIn frame(1500, 1000);
    ZovuviruEffect effect;
    effect.callback = &frame;
    setEllipses({ellipseAt(300, 200, 150, 100, 0.25, 0.4), ellipseAt(750, 500, 30, 60, -0.5, 0.0),
                 ellipseAt(1200, 900, 90, 45, 1.0, 0.7)});

    SxPropertySet set;
    effect.saveSettings(set, plainOptions);
    // Saved positions and radii are scaled per axis to a 1000 by 1000 frame. On this 1500 by 1000
    // image x becomes 300 * 1000 / 1500 = 200, while y stays 200 because the height is already
    // 1000.
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseXValue"), 200.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseYValue"), 200.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseRadiusXValue"), 100.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseRadiusYValue"), 100.0f);
    // The angle is stored as it is, without allowing for the different scales of the two axes.
    EXPECT_FLOAT_EQ(set.getFloatValue("mOrientation"), 0.25f);
    EXPECT_FLOAT_EQ(set.getFloatValue("numberEllipses"), 3.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseXValue1"), 500.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseYValue2"), 900.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("mOrientation2"), 1.0f);
    // The first ellipse has no suffix and the later ones count from 1, so three ellipses end at
    // suffix 2.
    EXPECT_FALSE(set.containsKey("ellipseXValue3"));
    const juce::StringArray keys = keysOf(set);
    // The order of the keys is part of the saved form: general settings, the first ellipse, the
    // count, then the suffixed ellipses.
    EXPECT_LT(keys.indexOf("mOrientation"), keys.indexOf("numberEllipses"));
    EXPECT_LT(keys.indexOf("numberEllipses"), keys.indexOf("ellipseXValue1"));
    EXPECT_LT(keys.indexOf("artisticEdge"), keys.indexOf("ellipseXValue"));

    // Saving leaves the list itself exactly as it was.
    EXPECT_EQ(copyDetailEllipses()[2].centerX, 1200.0f);

    frame.setWorkingSize(750, 500);
    // Loading can be influenced by what the list already holds, so it is emptied to make the
    // positions come from the saved keys alone.
    setEllipses({});
    effect.loadSettings(set, plainOptions);
    const auto loaded = copyDetailEllipses();
    ASSERT_EQ(loaded.size(), 3u);
    // The saved 200 becomes 200 * 750 / 1000 = 150 across and 200 * 500 / 1000 = 100 down, half of
    // the original pixels on both axes.
    EXPECT_FLOAT_EQ(loaded[0].centerX, 150.0f);
    EXPECT_FLOAT_EQ(loaded[0].centerY, 100.0f);
    EXPECT_FLOAT_EQ(loaded[1].centerX, 375.0f);
    EXPECT_FLOAT_EQ(loaded[1].radiusY, 30.0f);
    EXPECT_FLOAT_EQ(loaded[2].centerX, 600.0f);
    EXPECT_NEAR(loaded[2].orientation, 1.0, 1e-6);
    // Selection is not taken from the ellipses' order of editing: after a load the first one is
    // selected and the others are not.
    EXPECT_TRUE(loaded[0].isSelected);
    EXPECT_FALSE(loaded[1].isSelected);
    EXPECT_FALSE(loaded[2].isSelected);
    // Hardness comes back with the ellipse; the caches are ready.
    EXPECT_NEAR(loaded[0].hardness, 0.4, 1e-6);
    EXPECT_NEAR(loaded[2].hardness, 0.7, 1e-6);
    EXPECT_NEAR(loaded[2].cosOrientation, std::cos(1.0), 1e-6);
}

TEST(ZovuviruEffect, PresetEllipsesAreBoundedBeforeUse)
{
    FrameStandIn frame(1000, 1000);
    ZovuviruEffect effect;
    effect.callback = &frame;

    // Writes no orientation or hardness key. The frame is 1000 by 1000, so saved coordinates equal
    // pixels and the x passed here can be compared directly with the loaded centre.
    auto writeEllipse = [](SxPropertySet& set, const juce::String& suffix, float x, float rx, float ry)
    {
        set.setFloatValue("ellipseXValue" + suffix, x);
        set.setFloatValue("ellipseYValue" + suffix, 500.0f);
        set.setFloatValue("ellipseRadiusXValue" + suffix, rx);
        set.setFloatValue("ellipseRadiusYValue" + suffix, ry);
    };

    // A first ellipse of zero radius is skipped while later ones load; older
    // sets without hardness load hardness 0.
    SxPropertySet stormy;
    writeEllipse(stormy, "", 500, 0, 0);
    // The count includes the unsuffixed ellipse, so 3 covers it and suffixes 1 and 2.
    stormy.setFloatValue("numberEllipses", 3);
    writeEllipse(stormy, "1", 100, 40, 40);
    writeEllipse(stormy, "2", 200, 50, 50);
    effect.loadSettings(stormy, plainOptions);
    auto loaded = copyDetailEllipses();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].centerX, 100.0f);
    EXPECT_EQ(loaded[0].hardness, 0.0);

    // Too many, and radii that are zero, negative, not numbers or absurd.
    SxPropertySet hostile;
    writeEllipse(hostile, "", 10, 20, 20);
    // The count must not drive the loop unchecked. Suffixes 1 to 3 have unusable radii and 4 has
    // no keys; 5 to 11 are well formed, yet the single expected ellipse shows that loading stops
    // before reaching them.
    hostile.setFloatValue("numberEllipses", 1.0e9f);
    writeEllipse(hostile, "1", 11, -5, 20);
    writeEllipse(hostile, "2", 12, 1.0e30f, 20);
    hostile.setValue("ellipseRadiusXValue3", "nan");
    hostile.setValue("ellipseRadiusYValue3", "20");
    for (int i = 5; i < 12; ++i)
        writeEllipse(hostile, juce::String(i), float(10 + i), 20, 20);
    effect.loadSettings(hostile, plainOptions);
    loaded = copyDetailEllipses();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].centerX, 10.0f);

    SxPropertySet many;
    writeEllipse(many, "", 1, 20, 20);
    many.setFloatValue("numberEllipses", 9);
    for (int i = 1; i < 9; ++i)
        writeEllipse(many, juce::String(i), float(1 + i), 20, 20);
    effect.loadSettings(many, plainOptions);
    // All nine ellipses are valid here, so the limit alone decides how many remain.
    EXPECT_EQ(copyDetailEllipses().size(), size_t(ZovuviruEffect::maximumEllipses));

    SxPropertySet negativeCount;
    writeEllipse(negativeCount, "", 1, 20, 20);
    // A negative count still lets the unsuffixed ellipse load, but the one with suffix 1 is
    // ignored.
    negativeCount.setFloatValue("numberEllipses", -3);
    writeEllipse(negativeCount, "1", 2, 20, 20);
    effect.loadSettings(negativeCount, plainOptions);
    EXPECT_EQ(copyDetailEllipses().size(), 1u);
}

TEST(ZovuviruEffect, DefaultEllipseFollowsTheNewPhoto)
{
    // Odd sides expose the rounding: half of 1501 is expected as 750 and a fifth as 300, both
    // whole pixels.
    FrameStandIn frame(1501, 1001);
    ZovuviruEffect effect;
    effect.callback = &frame;
    zovuviruTensorCache.width = 4;
    zovuviruTensorCache.height = 4;
    // 48 values are three for each cell of the 4 by 4 field. The cache is filled so that the check
    // below can show it being dropped with the old photo.
    zovuviruTensorCache.values.assign(48, 1.0f);
    setEllipses({ellipseAt(1, 1, 1, 1, 0, 0), ellipseAt(2, 2, 2, 2, 0, 0)});

    effect.sourceImageChanged(frame.getWorkingImage(), false);
    EXPECT_TRUE(zovuviruTensorCache.isEmpty());
    const auto list = copyDetailEllipses();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].centerX, 750.0f);
    EXPECT_EQ(list[0].centerY, 500.0f);
    EXPECT_EQ(list[0].radiusX, 300.0f);
    EXPECT_EQ(list[0].radiusY, 200.0f);
    EXPECT_EQ(list[0].hardness, 0.4);
    EXPECT_TRUE(list[0].isSelected);
    // The tilt is only bounded, by about 0.1 radians to either side, since no exact angle is
    // promised.
    EXPECT_LE(std::abs(list[0].orientation), 0.1 + 1e-6);
    EXPECT_EQ(frame.undoStates, 0);

    // A reset does the same and records an undo state.
    setEllipses({});
    effect.resetDetailArea();
    EXPECT_EQ(copyDetailEllipses().size(), 1u);
    EXPECT_EQ(frame.undoStates, 1);

    effect.deselectAllEllipses();
    EXPECT_FALSE(copyDetailEllipses()[0].isSelected);
}

TEST(ZovuviruEffect, FullSizeRenderBracketScalesEllipsesAndBack)
{
    ZovuviruEffect effect;
    setEllipses({ellipseAt(100, 50, 20, 10, 0.3, 0.4)});
    // The axes grow by different factors, 4000 / 1000 = 4 and 2500 / 500 = 5, so mixing them up
    // would show: the centre goes from (100, 50) to (400, 250).
    SxImageRgbaBytes working(1000, 500), full(4000, 2500);
    effect.scaleToImage(&working, &full);
    auto list = copyDetailEllipses();
    EXPECT_FLOAT_EQ(list[0].centerX, 400.0f);
    EXPECT_FLOAT_EQ(list[0].centerY, 250.0f);
    EXPECT_FLOAT_EQ(list[0].radiusY, 50.0f);
    // The scaling changes the shared list in place, so each scaleToImage needs this call with the
    // same pair of images, or the ellipses stay at full size.
    effect.scaleBackFromImage(&working, &full);
    list = copyDetailEllipses();
    EXPECT_FLOAT_EQ(list[0].centerX, 100.0f);
    EXPECT_FLOAT_EQ(list[0].radiusY, 10.0f);
    EXPECT_NEAR(list[0].orientation, 0.3, 1e-9);
}

TEST(ZovuviruEffect, DetailControlsFollowWhetherEllipsesExist)
{
    // Declared before the effect, the components are destroyed after it, so the raw pointers it
    // holds stay valid for its lifetime. A JUCE component starts enabled, so the first checks
    // prove that loading disabled them.
    juce::Component removeButton, sizeSlider;
    ZovuviruEffect effect;
    effect.detailRemoveButton = &removeButton;
    effect.detailSizeSlider = &sizeSlider;
    effect.loadSettings(SxPropertySet(), plainOptions);
    EXPECT_FALSE(removeButton.isEnabled());
    EXPECT_FALSE(sizeSlider.isEnabled());
    effect.sourceImageChanged(nullptr, false);
    EXPECT_TRUE(removeButton.isEnabled());
    EXPECT_TRUE(sizeSlider.isEnabled());
}

TEST(ZovuviruEffect, NewInstancesAreOfTheSameClass)
{
    ZovuviruEffect effect;
    auto other = effect.createInstance();
    ASSERT_NE(dynamic_cast<ZovuviruEffect*>(other.get()), nullptr);
    EXPECT_EQ(other->getClassName(), "ZovuviruEffect");

    // The detail tool edits the one shared list; the brush side keeps the
    // plain answers.
    SxEllipseToolCallback& tool = effect;
    // Comparing addresses shows that the tool gets the list itself, not a copy, so its edits reach
    // the other users of that list.
    EXPECT_EQ(tool.getEllipses(), &detailEllipses);
    SxBrushToolCallback& brush = effect;
    EXPECT_EQ(brush.getBrushMask(), nullptr);
    // The spacing is an eighth of the size passed in: 40 / 8 = 5.
    EXPECT_FLOAT_EQ(brush.getDabSpacing(40.0f), 5.0f);
}
