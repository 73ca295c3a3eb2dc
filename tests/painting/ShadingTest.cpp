/*
 * Checks how a set of lights is kept, prepared, stored and applied to an image over a height map.
 * Tests that shade pixels call prepare after they have set the lights and colours, because the
 * working colours, the working scale and the normalisation are derived there; the material is
 * prepared from the height map before the image is lit. Image checks compare with a copy taken
 * before the call, a formula for a flat map, or a first run on one processor.
 */
#include "LightingTestSupport.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxPropertySet.h"
#include "painting/lighting/SxMaterial.h"
#include "painting/lighting/SxShading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A dome with a few ripples: every normal differs.
TestHeightMap bumpyMap(int w, int h)
{
    TestHeightMap map(w, h);
    // The sum tilts the waves by 0.05 per pixel both ways, so no row repeats the one above. At (4,
    // 0) the height is 6 x sin(1.48) + 0.2, about 6.18.
    map.fill([&](int x, int y)
             { return 6.0f * std::sin(float(x) * 0.37f) * std::cos(float(y) * 0.23f) + float(x + y) * 0.05f; });
    return map;
}

SxShading setUpWith(std::initializer_list<SxLight> lights)
{
    SxShading shading;
    // A new SxShading starts with one light, so the list is emptied first; an empty initializer
    // list then gives a set-up with no lights. Each light is copied because the list's elements
    // are const and the shading takes ownership of its own object.
    shading.clearLights();
    for (const SxLight& light : lights)
        shading.addLight(std::make_unique<SxLight>(light));
    return shading;
}
} // namespace

TEST(SxShading, NewSetUpHoldsOneSelectedLightAndLightAtFallsBackToTheLast)
{
    SxShading shading;
    ASSERT_EQ(shading.lightCount(), 1);
    const SxLight* light = shading.lightAt(0);
    EXPECT_TRUE(light->selected);
    EXPECT_FLOAT_EQ(light->azimuth, -0.375f);
    EXPECT_FLOAT_EQ(light->elevation, 0.5f);
    EXPECT_EQ(light->lightColour, SxArgbColor(127, 255, 255, 255));
    // An index outside the list, below or above, gives the last light: with one light that is the
    // same light for -3 and 7, with three lights it is index 2 for -1. With no lights there is no
    // last one and the result is null, so a caller must check for it.
    EXPECT_EQ(shading.lightAt(-3), light);
    EXPECT_EQ(shading.lightAt(7), light);

    shading.addLight(std::make_unique<SxLight>());
    shading.addLight(std::make_unique<SxLight>());
    EXPECT_EQ(shading.lightAt(1), shading.lights[1].get());
    EXPECT_EQ(shading.lightAt(2), shading.lights[2].get());
    EXPECT_EQ(shading.lightAt(-1), shading.lights[2].get());

    shading.clearLights();
    EXPECT_EQ(shading.lightAt(0), nullptr);
}

TEST(SxShading, CopiesOwnTheirLightsAndDropTheSelection)
{
    SxShading original;
    original.caustic = 0.4f;
    original.reliefScale = 3.0f;
    original.lights[0]->strength = 1.25f;
    SxShading copy(original);
    ASSERT_EQ(copy.lightCount(), 1);
    EXPECT_NE(copy.lights[0].get(), original.lights[0].get());
    EXPECT_FALSE(copy.lights[0]->selected);
    EXPECT_FLOAT_EQ(copy.lights[0]->strength, 1.25f);
    EXPECT_FLOAT_EQ(copy.caustic, 0.4f);
    EXPECT_FLOAT_EQ(copy.reliefScale, 3.0f);

    // Three lights before the assignment show that it replaces the list and does not append: the
    // count falls to 1.
    SxShading other = setUpWith({SxLight(), SxLight(), SxLight()});
    other = original;
    EXPECT_EQ(other.lightCount(), 1);
    // An assignment that emptied its own list before copying would lose the light here.
    other = other; // self-assignment changes nothing
    EXPECT_EQ(other.lightCount(), 1);
    EXPECT_FLOAT_EQ(other.lights[0]->strength, 1.25f);
}

TEST(SxShading, ShadowOffsetsFollowElevationAndAzimuth)
{
    struct Case
    {
        float azimuth, elevation, amount;
        float x, y;
    };
    // The shadow runs by amount x the cotangent of the elevation, where 1 stands for 90 degrees,
    // in the direction of the azimuth, where 1 is a full turn. Elevation 0.5 is 45 degrees with
    // cotangent 1, so amount 2 gives a length of 2, and azimuth 0.5 points it along -x.
    const Case cases[] = {
        {0.1f, 1.0f, 1.0f, 0.0f, 0.0f},   // overhead: no run
        {0.0f, 0.0f, 1.0f, 10.0f, 0.0f},  // horizon: capped at 10
        {0.25f, 0.0f, 1.0f, 0.0f, 10.0f}, // a quarter turn: along +y
        {0.5f, 0.5f, 2.0f, -2.0f, 0.0f},  // 45 degrees: one unit per unit
    };
    for (const Case& c : cases)
    {
        SxShading shading = setUpWith({SxLight(c.azimuth, c.elevation, SxArgbColor(255, 255, 255, 255))});
        shading.prepare(1024, 512, false); // working scale 1
        SxPoint offset(0.0f, 0.0f);
        shading.applyShadowOffset(offset, c.amount, 0);
        EXPECT_NEAR(offset.x, c.x, 1e-4f) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(offset.y, c.y, 1e-4f) << c.azimuth << " " << c.elevation;
        SxPoint point(5.0f, 7.0f);
        shading.subtractShadowOffset(point, c.amount, 0);
        EXPECT_NEAR(point.x, 5.0f - c.x, 1e-4f);
        EXPECT_NEAR(point.y, 7.0f - c.y, 1e-4f);
    }
    SxShading empty = setUpWith({});
    SxPoint point(3.0f, 4.0f);
    empty.applyShadowOffset(point, 1.0f, 0);
    empty.subtractShadowOffset(point, 1.0f, 0);
    EXPECT_EQ(point, SxPoint(3.0f, 4.0f));
}

TEST(SxShading, PrepareDerivesWorkingColoursScaleAndNormalZ)
{
    struct Case
    {
        int type;
        float strength;
        float expected[4];
    };
    // Element 0 of a working colour comes from the strength and the other three from the colour. A
    // directional 0.75 goes in as it is, 1.5 doubles all four to 3 and 2, 2, 2, and a spot light
    // is weighted by 0.7: 0.5 becomes 0.35.
    const Case cases[] = {
        {SxLight::directional, 0.75f, {0.75f, 1.0f, 1.0f, 1.0f}},
        {SxLight::directional, 1.5f, {3.0f, 2.0f, 2.0f, 2.0f}},
        {SxLight::spot, 0.5f, {0.35f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SxLight light(0.0f, 0.5f, SxArgbColor(255, 255, 255, 255));
        light.type = c.type;
        light.strength = c.strength;
        SxShading shading = setUpWith({light});
        shading.reliefScale = 2.0f;
        shading.prepare(2048, 1000, false);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(shading.lights[0]->workingColour[i], c.expected[i], 1e-5f) << c.strength << " " << i;
        EXPECT_FLOAT_EQ(shading.workingScale(), 2.0f);
        EXPECT_FLOAT_EQ(shading.normalZFactor, 0.05f);
        EXPECT_FLOAT_EQ(shading.imageWidth, 2048.0f);
    }
}

TEST(SxShading, NormalisationKeepsFlatMidGreyAndStaysOneInTheDark)
{
    SxShading shading;
    shading.prepare(100, 100, true);
    uint8_t test[4] = {255, 64, 64, 64};
    // The copy is prepared without normalisation, so it yields the raw lit value of a mid-grey
    // pixel on a flat surface. The factor must bring that mean back to 64: a raw mean of 80 would
    // ask for 0.8.
    SxShading plain(shading);
    plain.prepare(100, 100, false);
    plain.shadeFlatPixel(test, SxVector3{0.0f, 0.0f, 1.0f});
    const int mean = (test[1] + test[2] + test[3]) / 3;
    ASSERT_GT(mean, 0);
    EXPECT_FLOAT_EQ(shading.normalisation, 64.0f / float(mean));

    // No ambient light and no light above the surface: the lit mean is 0.
    SxShading dark = setUpWith({SxLight(0.0f, 0.0f, SxArgbColor(255, 255, 255, 255))});
    dark.lights[0]->elevationLowerModifier = -1.0f; // below the horizon
    dark.ambientLight = SxArgbColor(0, 0, 0, 0);
    dark.prepare(100, 100, true);
    // With a lit mean of 0 the quotient 64 / 0 has no use, so the factor stays at 1.
    EXPECT_FLOAT_EQ(dark.normalisation, 1.0f);
}

TEST(SxShading, SavedLightsLoadElsewhereEqual)
{
    SxShading saved = setUpWith({SxLight(0.1f, 0.2f, SxArgbColor(200, 10, 20, 30)),
                                 SxLight(0.4f, 0.9f, SxArgbColor(255, 255, 0, 0)), SxLight()});
    saved.lights[1]->type = SxLight::spot;
    saved.lights[2]->shadowRadius = 4.5f;
    saved.ambientLight = SxArgbColor(90, 1, 2, 3);
    saved.caustic = 0.3f;
    saved.highlightWidth = 0.6f;
    saved.edgeIlluminate = true;
    saved.translucent = true;
    SxPropertySet parent;
    saved.saveToPropertySet(parent, "shading");
    const SxPropertySet nested = parent.readNestedSet("shading");
    EXPECT_EQ(nested.getIntValue("lightCount"), 3);
    // The keys are the stored form and have to match letter for letter, "edgeIlliminate" included:
    // under another spelling a set saved earlier would load without that value.
    for (const char* key : {"light0", "light1", "light2", "edgeIlliminate", "illuminateAsTranslucent",
                            "ambientLight.red", "ambientLight.alpha", "caustic", "highlightWidth"})
        EXPECT_TRUE(nested.containsKey(key)) << key;

    SxShading loaded;
    // Set before loading, so that the check at the end can tell a value left alone from one that
    // was reset.
    loaded.reliefScale = 4.0f;
    loaded.loadFromPropertySet(parent, "shading");
    ASSERT_EQ(loaded.lightCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const SxLight& a = *saved.lights[size_t(i)];
        const SxLight& b = *loaded.lights[size_t(i)];
        EXPECT_EQ(a.type, b.type);
        EXPECT_FLOAT_EQ(a.azimuth, b.azimuth);
        EXPECT_FLOAT_EQ(a.elevation, b.elevation);
        EXPECT_EQ(a.lightColour, b.lightColour);
        EXPECT_FLOAT_EQ(a.shadowRadius, b.shadowRadius);
    }
    EXPECT_EQ(loaded.ambientLight, saved.ambientLight);
    EXPECT_FLOAT_EQ(loaded.caustic, 0.3f);
    EXPECT_FLOAT_EQ(loaded.highlightWidth, 0.6f);
    EXPECT_TRUE(loaded.edgeIlluminate);
    EXPECT_TRUE(loaded.translucent);
    EXPECT_FLOAT_EQ(loaded.reliefScale, 4.0f); // not part of the stored form

    SxShading untouched;
    untouched.loadFromPropertySet(parent, "missing");
    EXPECT_EQ(untouched.lightCount(), 1);
}

TEST(SxShading, LoadingMakesLightsOnlyForLightKeysItHolds)
{
    struct Case
    {
        const char* name;
        int storedCount;
        std::vector<int> lightKeys;
        int expected;
    };
    // A light is made for an index that lies below the stored count and also has its key. Count 1
    // with keys 0 and 1 gives 1 light, count 3 with keys 0 and 2 gives 2, and a count of 1000000
    // with no keys gives none.
    const Case cases[] = {
        {"huge count, no keys", 1000000, {}, 0},
        {"count 0", 0, {0, 1}, 0},
        {"count below the keys", 1, {0, 1}, 1},
        {"a gap", 3, {0, 2}, 2},
    };
    for (const Case& c : cases)
    {
        SxPropertySet nested;
        nested.setIntValue("lightCount", c.storedCount);
        for (int i : c.lightKeys)
            SxLight().saveToPropertySet(nested, "light" + juce::String(i));
        SxPropertySet parent;
        parent.storeNestedSet("s", nested);
        SxShading shading;
        shading.loadFromPropertySet(parent, "s");
        EXPECT_EQ(shading.lightCount(), c.expected) << c.name;
    }
}

TEST(SxShading, WithoutLightsTheLightCallersChangeNothing)
{
    SxShading shading = setUpWith({});
    shading.prepare(8, 8, true);
    auto image = patternImage(8, 8);
    const SxImageRgbaBytes before(*image);
    TestHeightMap diffuse(8, 8, 1.0f), highlight(8, 8, 1.0f), map(8, 8);
    PixelBox box;
    shading.applyLightMaps(*image, diffuse.image, highlight.image, 0, 1.0f, box);
    EXPECT_TRUE(samePixels(*image, before));
    PixelBox box2;
    SxMaterial material;
    // The maps start at 1, so a call that cleared them before finding that there is no light would
    // show.
    shading.computeLightMaps(diffuse.image, highlight.image, map.image, material, 0, box2);
    EXPECT_EQ(diffuse.at(3, 3), 1.0f);
}

TEST(SxShading, IlluminationLeavesMaskedOutAndZeroStrengthPixelsAlone)
{
    SxShading shading;
    shading.prepare(16, 12, true);
    const TestHeightMap map = bumpyMap(16, 12);
    SxMaterial material;
    material.prepare(&map.image, true);
    auto image = patternImage(16, 12);
    const SxImageRgbaBytes before(*image);
    SxImageAlphaByte zeroMask(16, 12);
    // Source and target are the same image here. The zero mask and the zero strength must each
    // stop the work alone; the third call, with neither, proves that this set-up does change
    // pixels.
    shading.illuminate(image.get(), *image, &zeroMask, map.image, material, 1.0f, nullptr);
    EXPECT_TRUE(samePixels(*image, before));
    shading.illuminate(image.get(), *image, nullptr, map.image, material, 0.0f, nullptr);
    EXPECT_TRUE(samePixels(*image, before));
    shading.illuminate(image.get(), *image, nullptr, map.image, material, 1.0f, nullptr);
    EXPECT_FALSE(samePixels(*image, before));
}

TEST(SxShading, FlatMapWithoutLightsShowsTheAmbientTerm)
{
    SxShading shading = setUpWith({});
    shading.ambientLight = SxArgbColor(128, 255, 128, 64);
    shading.prepare(4, 4, false);
    TestHeightMap map(4, 4);
    SxMaterial material;
    material.prepare(&map.image, true);
    auto image = solidImage(4, 4, ColourWord::make(200, 180, 160, 140));
    shading.translucent = true;
    shading.illuminate(image.get(), *image, nullptr, map.image, material, 1.0f, nullptr);
    const float* amb = shading.ambientWorkingColour;
    const uint32_t p = image->getPixel(2, 1);
    EXPECT_EQ(ColourWord::red(p), int(180.0f / 255.0f * amb[1] * 255.0f));
    EXPECT_EQ(ColourWord::green(p), int(160.0f / 255.0f * amb[2] * 255.0f));
    const float a = 200.0f / 255.0f;
    // The translucent flag adds the ambient share to the alpha: with amb[0] at 0.5, an alpha of
    // 200 would reach 300 and is cut to 255.
    EXPECT_EQ(ColourWord::alpha(p), std::min(255, int((a + a * amb[0]) * 255.0f)));
}

TEST(SxShading, RowBandsCoverEveryRowOnce)
{
    for (int processors : {1, 2, 3, 4, 8})
        for (int height = 1; height <= 40; ++height)
        {
            std::vector<int> hits(size_t(height), 0);
            for (const RowBand& band : planRowBands(height, processors))
            {
                // These two checks must stop the test on failure: the loop below uses the rows as
                // indices into hits, which has one entry per row. A band includes its bottom row.
                ASSERT_GE(band.top, 0);
                ASSERT_LE(band.bottom, height - 1);
                for (int row = band.top; row <= band.bottom; ++row)
                    ++hits[size_t(row)];
            }
            for (int row = 0; row < height; ++row)
                EXPECT_EQ(hits[size_t(row)], 1) << processors << " processors, height " << height << ", row " << row;
        }
    EXPECT_EQ(planRowBands(10, 2)[1].top, 5);
}

TEST(SxShading, IlluminationIsTheSameOnAnyNumberOfProcessors)
{
    // Small heights exercise the band planning; a seam at a band's first
    // rows would show as a difference from the single-band result.
    for (int height : {1, 2, 3, 4, 5, 8, 23})
    {
        SxShading shading;
        shading.addLight(std::make_unique<SxLight>(0.2f, 0.3f, SxArgbColor(200, 255, 220, 180)));
        shading.caustic = 0.5f;
        shading.prepare(19, height, true);
        const TestHeightMap map = bumpyMap(19, height);
        SxMaterial material;
        material.prepare(&map.image, true);
        SxRef<SxImageRgbaBytes> reference;
        for (int processors : {1, 2, 4})
        {
            ScopedProcessors scoped(processors);
            auto image = patternImage(19, height);
            shading.illuminate(image.get(), *image, nullptr, map.image, material, 1.0f, nullptr);
            if (!reference)
                reference = image;
            else
                EXPECT_TRUE(samePixels(*image, *reference)) << height << " rows, " << processors << " processors";
        }
    }
}

TEST(SxShading, BoxLimitsTheIlluminationAndIsClipped)
{
    SxShading shading;
    shading.prepare(12, 10, true);
    const TestHeightMap map = bumpyMap(12, 10);
    SxMaterial material;
    material.prepare(&map.image, true);
    auto image = patternImage(12, 10);
    const SxImageRgbaBytes before(*image);
    PixelBox box(8.0f, -5.0f, 40.0f, 3.0f);
    shading.illuminate(image.get(), *image, nullptr, map.image, material, 1.0f, &box);
    // The box is both input and output. Clipped to 12 x 10 pixels with both ends included, (8, -5,
    // 40, 3) comes back as (8, 0, 11, 3).
    EXPECT_EQ(box, PixelBox(8.0f, 0.0f, 11.0f, 3.0f));
    int changedInside = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const bool inside = x >= 8 && y <= 3;
            if (!inside)
                EXPECT_EQ(image->getPixel(x, y), before.getPixel(x, y)) << x << "," << y;
            else if (image->getPixel(x, y) != before.getPixel(x, y))
                ++changedInside;
        }
    EXPECT_GT(changedInside, 0);
}

TEST(SxShading, SpotLightDiscAddsItsColourOnlyWhereItReaches)
{
    // A spot light straight above the centre (elevation 1) with a small disc.
    SxLight spot(0.0f, 1.0f, SxArgbColor(255, 255, 0, 0));
    spot.type = SxLight::spot;
    spot.strength = 1.0f;
    spot.featherDistance = 0.1f;
    SxShading shading = setUpWith({spot});
    shading.ambientLight = SxArgbColor(255, 255, 255, 255);
    shading.prepare(40, 40, false);
    TestHeightMap map(40, 40);
    SxMaterial material;
    material.prepare(&map.image, true);
    auto image = solidImage(40, 40, ColourWord::make(255, 0, 0, 255));
    shading.illuminate(image.get(), *image, nullptr, map.image, material, 1.0f, nullptr);
    const uint32_t centre = image->getPixel(20, 20), corner = image->getPixel(1, 1);
    EXPECT_EQ(corner, ColourWord::make(255, 0, 0, 255)); // ambient white keeps the colour
    // The disc's full colour laid over: SA = 1, PA = 0.7 -> red 0.7, blue 0.3.
    EXPECT_NEAR(ColourWord::red(centre), int(0.7f * 255.0f), 1);
    // 0.7 is the weight of a spot light of strength 1, so red comes to 178 and the blue beneath
    // keeps 76.
    EXPECT_NEAR(ColourWord::blue(centre), int(0.3f * 255.0f), 1);
}

TEST(SxShading, LightMapsAndGreyReliefOfAFlatMap)
{
    SxShading shading = setUpWith({SxLight(0.0f, 1.0f, SxArgbColor(255, 255, 255, 255))});
    shading.prepare(6, 5, false);
    TestHeightMap map(6, 5), diffuse(6, 5), highlight(6, 5);
    SxMaterial material;
    material.prepare(&map.image, true);
    PixelBox box;
    shading.computeLightMaps(diffuse.image, highlight.image, map.image, material, 0, box);
    for (float d : diffuse.values)
        EXPECT_NEAR(d, 1.0f, 1e-6f);
    EXPECT_NEAR(highlight.at(2, 2), material.specularScale * 2.0f * material.specularStrength, 1e-5f);

    SxImageAlphaByte grey(6, 5);
    PixelBox whole;
    shading.shadeReliefGrey(grey, &map.image, material, whole);
    // shadeReliefGrey works with the direction of a default light and not with the overhead light
    // of this set-up: the default elevation of 0.5 is 45 degrees, whose sine is 0.7071. An
    // overhead light would give 1.
    const float A = SxLight().direction().z;
    EXPECT_NEAR(A, 0.7071f, 1e-4f);
    const float B =
        A * 0.5f + 0.125f +
        std::pow(A, material.specularExponent) * material.specularScale * (2.0f * material.specularStrength) * 0.5f;
    // Without the highlight term B is 0.3536 + 0.125 = 0.4786, which would be stored as 122; the
    // highlight is added to that, and 255 is the ceiling.
    EXPECT_EQ(grey.getRow(2)[3], uint8_t(std::min(255, int(B * 255.0f))));

    auto image = patternImage(6, 5);
    const SxImageRgbaBytes before(*image);
    PixelBox again;
    shading.applyLightMaps(*image, diffuse.image, highlight.image, 0, 0.0f, again);
    EXPECT_TRUE(samePixels(*image, before));
    PixelBox outside(50.0f, 50.0f, 60.0f, 60.0f);
    shading.applyLightMaps(*image, diffuse.image, highlight.image, 0, 1.0f, outside);
    EXPECT_TRUE(samePixels(*image, before));
    PixelBox partly(4.0f, 3.0f, 9.0f, 9.0f);
    shading.applyLightMaps(*image, diffuse.image, highlight.image, 0, 1.0f, partly);
    // The last valid column is 5 and the last row 4, so the box is cut to them. Column 3 lies just
    // outside its left edge and column 4 just inside, which pins the edge to the pixel.
    EXPECT_EQ(partly, PixelBox(4.0f, 3.0f, 5.0f, 4.0f));
    EXPECT_EQ(image->getPixel(3, 3), before.getPixel(3, 3));
    EXPECT_NE(image->getPixel(4, 3), before.getPixel(4, 3));
}

TEST(SxShading, GreyReliefOfASlopeFacingAwayIsBlack)
{
    SxShading shading;
    shading.prepare(8, 8, false);
    // A steep slope rising towards the light (up and to the left) faces away
    // from it.
    TestHeightMap map(8, 8);
    map.fill([](int x, int y) { return -float(x + y) * 20.0f; });
    SxMaterial material;
    material.prepare(&map.image, true);
    SxImageAlphaByte grey(8, 8);
    PixelBox box;
    shading.shadeReliefGrey(grey, &map.image, material, box);
    // The sum for the flat map holds a constant 0.125, yet a slope facing away must still come out
    // as 0.
    EXPECT_EQ(grey.getRow(4)[4], 0);
}
