#pragma once

#include "imaging/SxArgbColor.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class SxPropertySet;

// One light falling on a relief given as a height map: its kind, its direction
// as an azimuth and an elevation, its colour and strength, and the shadow it
// casts. A plain value with public fields; it owns nothing.
class SxLight
{
public:
    enum Type
    {
        directional = 0,
        spot = 1
    };

    // Azimuth -0.375 (up and to the left), elevation 0.5 (45 degrees), white
    // with alpha 127.
    SxLight();
    // Azimuth and elevation as fractions (see the fields).
    SxLight(float azimuthFraction, float elevationFraction, SxArgbColor colour);
    // Azimuth and elevation in degrees: an azimuth of 0 points up (-y), 90
    // along +x. The elevation is stored as degrees / 360 of the fraction
    // scale, so 55 degrees lies 13.75 degrees above the image plane.
    static SxLight fromDegrees(float azimuthDegrees, float elevationDegrees, SxArgbColor colour);

    virtual ~SxLight() = default;
    SxLight(const SxLight&) = default;
    SxLight& operator=(const SxLight&) = default;

    // Stores the light as a nested property set under key.
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Reads the nested set under key, every field with its default; a set
    // without the key leaves the light as it is.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    struct Vector3
    {
        float x, y, z;
    };
    // The unit vector towards the light: x and y in the image plane (y grows
    // downwards like the rows), z out of it.
    Vector3 direction() const;
    // Recomputes the cached direction vector after a field changed.
    void updateDirection() { directionVector = direction(); }

    int32_t type = directional;
    // Fraction of a full turn: 0 points along +x, a quarter turn along +y.
    float azimuth = -0.375f;
    // 0 the horizon, 1 the zenith, after the two modifiers below.
    float elevation = 0.5f;
    SxArgbColor lightColour{127, 255, 255, 255};
    float strength = 0.5f;
    SxArgbColor shadowColour{255, 0, 0, 0};
    float shadowStrength = 0.6f;
    float shadowHeight = 10.0f;
    float shadowRadius = 10.0f;
    // Radius of a spot light as a fraction of the larger image side.
    float featherDistance = 0.375f;
    Vector3 directionVector{0.0f, 0.0f, 1.0f};
    // Per-render colour (alpha, red, green, blue) set by the shading set-up.
    float workingColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool selected = false;
    // The elevations that stored elevations of 0 and 1 map to.
    float elevationLowerModifier = 0.0f;
    float elevationUpperModifier = 1.0f;
};

// An ordered list of lights that it owns, with the scale of cast-shadow
// lengths. The shadow filters read it; the shading set-up of the painting
// engine is one.
class SxLightList
{
public:
    SxLightList() = default;
    virtual ~SxLightList() = default;

    SxLightList(const SxLightList&) = delete;
    SxLightList& operator=(const SxLightList&) = delete;

    int lightCount() const { return int(lights.size()); }
    void addLight(std::unique_ptr<SxLight> light) { lights.push_back(std::move(light)); }

    // The light at index; the last light for an index past the end or a
    // negative one; null for an empty list.
    SxLight* lightAt(int index) const;

    // Writes the cast-shadow displacement of the light at lightIndex (the same
    // fall-back as lightAt) for a height of amount, minus the point:
    // x = cos(2 pi azimuth) h amount scale - x, likewise y with the sine, where
    // h = min(tan((1 - elevation) pi / 2), 10). Does nothing on an empty list.
    void applyShadowOffset(float& x, float& y, float amount, float lightIndex) const;

    std::vector<std::unique_ptr<SxLight>> lights;
    float shadowLengthScale = 1.0f;
};
