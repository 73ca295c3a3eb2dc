/*
 * Models a light over a relief, stores it in property sets and works out where its shadow falls.
 * Angles are kept as fractions, and direction turns them into a unit vector that updateDirection
 * caches in directionVector. Code that changes the azimuth, the elevation or a modifier must call
 * updateDirection afterwards, as the constructors and loadFromPropertySet do. SxLightList computes
 * shadow offsets from the fields themselves, not from the cached vector.
 */
#include "gpu/SxLight.h"

#include "imaging/SxPropertySet.h"

#include <algorithm>
#include <cmath>

SxLight::SxLight()
{
    updateDirection();
}

SxLight::SxLight(float azimuthFraction, float elevationFraction, SxArgbColor colour)
    : azimuth(azimuthFraction), elevation(elevationFraction), lightColour(colour)
{
    updateDirection();
}

SxLight SxLight::fromDegrees(float azimuthDegrees, float elevationDegrees, SxArgbColor colour)
{
    // The quarter turn taken off moves zero from +x to up. An azimuth of -45 degrees gives -135 /
    // 360 = -0.375, the default light's value.
    return SxLight((azimuthDegrees - 90.0f) / 360.0f, elevationDegrees / 360.0f, colour);
}

SxLight::Vector3 SxLight::direction() const
{
    const double mapped =
        double(elevationLowerModifier) + double(elevationUpperModifier - elevationLowerModifier) * double(elevation);
    // The mapped elevation is a fraction of a quarter turn. The default light has 0.5, so 45
    // degrees, and a turn of -135 degrees, which gives about (-0.5, -0.5, 0.707).
    const double angle = mapped * juce::MathConstants<double>::pi * 0.5;
    const double turn = double(azimuth) * juce::MathConstants<double>::twoPi;
    Vector3 v{float(std::cos(turn) * std::cos(angle)), float(std::sin(turn) * std::cos(angle)), float(std::sin(angle))};
    // The vector already has length 1 apart from rounding; dividing removes the error left by the
    // conversion to float.
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f)
    {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
    return v;
}

namespace
{
void saveColour(SxPropertySet& set, const juce::String& name, SxArgbColor colour)
{
    set.setFloatValue(name + ".red", float(colour.red));
    set.setFloatValue(name + ".green", float(colour.green));
    set.setFloatValue(name + ".blue", float(colour.blue));
    set.setFloatValue(name + ".alpha", float(colour.alpha));
}

// A stored channel is a number; its integer part's low byte is the channel.
uint8_t channelFrom(const SxPropertySet& set, const juce::String& key)
{
    // Converting a non-finite or far too large double to an integer is undefined, so such values
    // become 0 first. After that 127.9 gives 127, 300 wraps to 44 and -1 to 255.
    const double value = set.getDoubleValue(key, 0.0);
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9)
        return 0;
    return uint8_t(int64_t(value) & 0xff);
}

SxArgbColor loadColour(const SxPropertySet& set, const juce::String& name)
{
    return SxArgbColor(channelFrom(set, name + ".alpha"), channelFrom(set, name + ".red"),
                       channelFrom(set, name + ".green"), channelFrom(set, name + ".blue"));
}
} // namespace

void SxLight::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    // The key names must match those in loadFromPropertySet. directionVector and workingColour are
    // not stored: loading recomputes the first and leaves the second alone.
    SxPropertySet nested;
    nested.setIntValue("lightType", type);
    nested.setFloatValue("lightDirection.azimuth", azimuth);
    nested.setFloatValue("lightDirection.elevation", elevation);
    saveColour(nested, "lightColor", lightColour);
    nested.setFloatValue("lightStrength", strength);
    saveColour(nested, "shadowColor", shadowColour);
    nested.setFloatValue("shadowStrength", shadowStrength);
    nested.setFloatValue("shadowHeight", shadowHeight);
    nested.setFloatValue("shadowRadius", shadowRadius);
    nested.setFloatValue("featherDistance", featherDistance);
    nested.setIntValue("selected", selected ? 1 : 0);
    nested.setFloatValue("lightElevationLowerModifier", elevationLowerModifier);
    nested.setFloatValue("lightElevationUpperModifier", elevationUpperModifier);
    set.storeNestedSet(key, nested);
}

void SxLight::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    const auto xml = parsePlistText(set.getValue(key));
    if (xml == nullptr)
        return;
    SxPropertySet nested;
    restoreFromPlistXml(nested, *xml);
    // A key missing from the nested set gives the default written here, not the field's initial
    // value: strength becomes 0 rather than 0.5, and a missing colour becomes transparent black.
    type = nested.getIntValue("lightType", 0);
    azimuth = nested.getFloatValue("lightDirection.azimuth", 0.0f);
    elevation = nested.getFloatValue("lightDirection.elevation", 0.0f);
    lightColour = loadColour(nested, "lightColor");
    strength = nested.getFloatValue("lightStrength", 0.0f);
    shadowColour = loadColour(nested, "shadowColor");
    shadowStrength = nested.getFloatValue("shadowStrength", 0.0f);
    shadowHeight = nested.getFloatValue("shadowHeight", 0.0f);
    shadowRadius = nested.getFloatValue("shadowRadius", 0.0f);
    featherDistance = nested.getFloatValue("featherDistance", 0.0f);
    selected = nested.getIntValue("selected", 0) != 0;
    elevationLowerModifier = nested.getFloatValue("lightElevationLowerModifier", 0.0f);
    elevationUpperModifier = nested.getFloatValue("lightElevationUpperModifier", 1.0f);
    updateDirection();
}

SxLight* SxLightList::lightAt(int index) const
{
    if (lights.empty())
        return nullptr;
    // With three lights, indices 0 and 1 give the first two, while 2, 3 and -1 all give the last.
    // The list keeps ownership of the light returned.
    if (index < 0 || index >= int(lights.size()) - 1)
        return lights.back().get();
    return lights[size_t(index)].get();
}

void SxLightList::applyShadowOffset(float& x, float& y, float amount, float lightIndex) const
{
    // A non-finite or out-of-range index takes the last light rather than
    // reading past the list.
    const int index = (lightIndex > -1.0f && lightIndex < float(lights.size())) ? int(lightIndex) : -1;
    const SxLight* light = lightAt(index);
    if (light == nullptr)
        return;
    const float e = light->elevationLowerModifier +
                    (light->elevationUpperModifier - light->elevationLowerModifier) * light->elevation;
    // Shadow length per unit of height: 1 at 45 degrees, growing without bound towards the
    // horizon, hence the cap of 10. The constant lies just below pi, so at e = 0 the tangent is
    // huge and positive; one rounded above pi would turn it negative and slip under the cap.
    const float h = std::min(std::tan((1.0f - e) * 3.141592f * 0.5f), 10.0f);
    const float turn = 2.0f * 3.141592f * light->azimuth;
    // x and y carry the point in and the result out. With h = 1, azimuth 0, amount 10 and scale 1,
    // the point (3, 2) becomes (7, -2).
    x = std::cos(turn) * h * amount * shadowLengthScale - x;
    y = std::sin(turn) * h * amount * shadowLengthScale - y;
}
