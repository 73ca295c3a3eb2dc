/*
 * Pins the geometry, storage and shadow arithmetic of lights by worked numbers. The azimuth is
 * counted in full turns from +x towards +y, and the elevation in right angles above the image.
 * expectDirection compares both the computed direction and the cached directionVector, so a test
 * that writes fields directly has to call updateDirection() first. Further tests send a light
 * through a property set and its text form, and check how a SxLightList picks a light and
 * displaces a shadow.
 */
#include "gpu/SxLight.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

namespace
{
void expectDirection(const SxLight& light, float x, float y, float z)
{
    const auto d = light.direction();
    EXPECT_NEAR(d.x, x, 1e-5f);
    EXPECT_NEAR(d.y, y, 1e-5f);
    EXPECT_NEAR(d.z, z, 1e-5f);
    // The constructors cache the same vector.
    EXPECT_FLOAT_EQ(light.directionVector.x, d.x);
    EXPECT_FLOAT_EQ(light.directionVector.y, d.y);
    EXPECT_FLOAT_EQ(light.directionVector.z, d.z);
}

const SxArgbColor opaqueWhite{255, 255, 255, 255};
} // namespace

TEST(SxLight, DirectionsOfTheConstructors)
{
    SxLight standard;
    // -0.375 of a turn is -135 degrees and 0.5 of a right angle is 45 degrees: x = y = -0.7071 x
    // cos 45 = -0.5, and z = sin 45 = 0.7071.
    EXPECT_FLOAT_EQ(standard.azimuth, -0.375f);
    EXPECT_FLOAT_EQ(standard.elevation, 0.5f);
    EXPECT_EQ(standard.lightColour, SxArgbColor(127, 255, 255, 255));
    EXPECT_EQ(standard.shadowColour, SxArgbColor(255, 0, 0, 0));
    // Up and to the left, 45 degrees above the image.
    expectDirection(standard, -0.5f, -0.5f, 0.70710677f);

    // Degrees count from straight up, so 0 becomes -0.25 of a turn; y runs down the image, which
    // makes up -1.
    const SxLight up = SxLight::fromDegrees(0.0f, 0.0f, opaqueWhite);
    EXPECT_FLOAT_EQ(up.azimuth, -0.25f);
    EXPECT_FLOAT_EQ(up.elevation, 0.0f);
    expectDirection(up, 0.0f, -1.0f, 0.0f);

    // The light of the canvas lighting pass: low over the upper left.
    const SxLight canvas = SxLight::fromDegrees(-45.0f, 55.0f, opaqueWhite);
    // The azimuth is (-45 - 90) / 360 = -0.375. The expected z is the sine of 13.75 degrees, which
    // is 55 / 360 of a right angle and not 55 degrees.
    expectDirection(canvas, -0.686843f, -0.686843f, 0.237686f);
    EXPECT_FLOAT_EQ(canvas.strength, 0.5f);
    EXPECT_FLOAT_EQ(canvas.shadowStrength, 0.6f);
    EXPECT_FLOAT_EQ(canvas.featherDistance, 0.375f);
}

TEST(SxLight, ElevationModifiersMapTheStoredElevation)
{
    SxLight light(0.0f, 0.5f, opaqueWhite);
    light.elevationLowerModifier = 0.2f;
    light.elevationUpperModifier = 0.6f;
    light.updateDirection();
    // 0.2 + 0.4 x 0.5 = 0.4 of a right angle: 36 degrees above the image.
    const float angle = 36.0f * juce::MathConstants<float>::pi / 180.0f;
    expectDirection(light, std::cos(angle), 0.0f, std::sin(angle));
}

TEST(SxLight, SavesAndLoadsEveryFieldButTheWorkingColour)
{
    SxLight light(0.125f, 0.75f, SxArgbColor(200, 10, 20, 30));
    light.type = SxLight::spot;
    light.strength = 0.9f;
    light.shadowColour = SxArgbColor(128, 40, 50, 60);
    light.shadowStrength = 0.3f;
    light.shadowHeight = 22.0f;
    light.shadowRadius = 4.5f;
    light.featherDistance = 0.25f;
    light.selected = true;
    light.elevationLowerModifier = 0.1f;
    light.elevationUpperModifier = 0.9f;
    light.workingColour[1] = 0.5f;
    light.updateDirection();

    SxPropertySet set;
    light.saveToPropertySet(set, "light");
    // Through the stored text form, as a document would take it.
    SxPropertySet reread;
    restoreFromPlistXml(reread, *createPlistXml(set));

    SxLight loaded;
    loaded.loadFromPropertySet(reread, "light");
    EXPECT_EQ(loaded.type, SxLight::spot);
    EXPECT_FLOAT_EQ(loaded.azimuth, 0.125f);
    EXPECT_FLOAT_EQ(loaded.elevation, 0.75f);
    EXPECT_EQ(loaded.lightColour, SxArgbColor(200, 10, 20, 30));
    EXPECT_FLOAT_EQ(loaded.strength, 0.9f);
    EXPECT_EQ(loaded.shadowColour, SxArgbColor(128, 40, 50, 60));
    EXPECT_FLOAT_EQ(loaded.shadowStrength, 0.3f);
    EXPECT_FLOAT_EQ(loaded.shadowHeight, 22.0f);
    EXPECT_FLOAT_EQ(loaded.shadowRadius, 4.5f);
    EXPECT_FLOAT_EQ(loaded.featherDistance, 0.25f);
    EXPECT_TRUE(loaded.selected);
    EXPECT_FLOAT_EQ(loaded.elevationLowerModifier, 0.1f);
    EXPECT_FLOAT_EQ(loaded.elevationUpperModifier, 0.9f);
    EXPECT_FLOAT_EQ(loaded.workingColour[1], 0.0f);
    // The loaded elevation maps to 0.1 + 0.8 x 0.75 = 0.7 of a right angle, so z is sin 63 =
    // 0.891. A fresh light has 0.7071, so loading has to bring the cached vector up to date.
    EXPECT_FLOAT_EQ(loaded.directionVector.z, light.directionVector.z);
}

TEST(SxLight, LoadingAMissingOrEmptySet)
{
    SxLight light(0.3f, 0.2f, opaqueWhite);
    SxPropertySet empty;
    light.loadFromPropertySet(empty, "light");
    EXPECT_FLOAT_EQ(light.azimuth, 0.3f); // unchanged
    // From here on the set does hold the key, but with text that can't be read as a nested set;
    // the light again stays as it was.
    empty.setStringValue("light", "not a property list");
    light.loadFromPropertySet(empty, "light");
    EXPECT_FLOAT_EQ(light.azimuth, 0.3f);

    SxPropertySet withEmptyNested;
    // A nested set that exists but is empty does overwrite the light: the fields checked below
    // become 0, except the upper elevation modifier, which becomes 1.
    withEmptyNested.storeNestedSet("light", SxPropertySet());
    light.loadFromPropertySet(withEmptyNested, "light");
    EXPECT_EQ(light.type, 0);
    EXPECT_FLOAT_EQ(light.azimuth, 0.0f);
    EXPECT_FLOAT_EQ(light.elevation, 0.0f);
    EXPECT_EQ(light.lightColour, SxArgbColor(0, 0, 0, 0));
    EXPECT_EQ(light.shadowColour, SxArgbColor(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(light.elevationUpperModifier, 1.0f);
    expectDirection(light, 1.0f, 0.0f, 0.0f);
}

TEST(SxLightList, LightAtFallsBackToTheLastLight)
{
    SxLightList list;
    EXPECT_EQ(list.lightAt(0), nullptr);
    float x = 3.0f, y = 4.0f;
    list.applyShadowOffset(x, y, 1.0f, 0.0f); // nothing to read on an empty list
    EXPECT_FLOAT_EQ(x, 3.0f);

    for (float azimuth : {0.0f, 0.25f, 0.5f})
        list.addLight(std::make_unique<SxLight>(azimuth, 0.5f, opaqueWhite));
    EXPECT_FLOAT_EQ(list.lightAt(0)->azimuth, 0.0f);
    EXPECT_FLOAT_EQ(list.lightAt(1)->azimuth, 0.25f);
    // With three lights, 2 is the last valid index; beyond it, and below 0, the list hands out the
    // last light and not null.
    for (int index : {2, 3, 100, -1})
        EXPECT_EQ(list.lightAt(index), list.lights.back().get()) << index;
}

TEST(SxLightList, ShadowOffsetFollowsAzimuthElevationAndScale)
{
    SxLightList list;
    list.addLight(std::make_unique<SxLight>(0.0f, 0.5f, SxArgbColor{}));  // along +x, 45 degrees
    list.addLight(std::make_unique<SxLight>(0.25f, 0.0f, SxArgbColor{})); // along +y, at the horizon
    list.shadowLengthScale = 2.0f;

    struct Case
    {
        float index, amount, expectedX, expectedY;
    };
    // tan(45 degrees) = 1; a light at the horizon is capped at 10.
    for (const Case& c : {Case{0.0f, 3.0f, 6.0f, 0.0f}, Case{1.0f, 1.0f, 0.0f, 20.0f}, Case{0.7f, 3.0f, 6.0f, 0.0f},
                          Case{7.0f, 1.0f, 0.0f, 20.0f}})
    {
        float x = 0.0f, y = 0.0f;
        // The displacement is amount x shadowLengthScale x the cotangent of the elevation, along
        // the azimuth: 3 x 2 x 1 = 6, and 1 x 2 x 10 = 20 with the cap. Index 0.7 drops to light
        // 0, and 7 falls back to the last light.
        list.applyShadowOffset(x, y, c.amount, c.index);
        EXPECT_NEAR(x, c.expectedX, 1e-4f) << c.index;
        EXPECT_NEAR(y, c.expectedY, 1e-4f) << c.index;
    }
    // The point is subtracted from the displacement.
    float x = 1.0f, y = 2.0f;
    // 6 - 1 = 5 and 0 - 2 = -2.
    list.applyShadowOffset(x, y, 3.0f, 0.0f);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_NEAR(y, -2.0f, 1e-4f);
}
