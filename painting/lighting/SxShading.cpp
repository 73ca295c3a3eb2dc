/*
 * Holds a set of lights with an ambient colour and applies them to flat pixels and shadow offsets.
 * prepare turns the stored colours and strengths into working values for a given image size, and
 * shadeFlatPixel and the shadow offsets read those, so it must run after a light, the ambient
 * colour or the size changes. Copying duplicates each light, and saving and loading pass through a
 * nested property list.
 */
#include "painting/lighting/SxShading.h"

#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"

#include <algorithm>
#include <cmath>
#include <vector>

SxShading::SxShading()
{
    auto light = std::make_unique<SxLight>(-0.375f, 0.5f, SxArgbColor(127, 255, 255, 255));
    light->selected = true;
    addLight(std::move(light));
}

SxShading::SxShading(const SxShading& other) : SxLightList()
{
    copyFrom(other);
}

SxShading& SxShading::operator=(const SxShading& other)
{
    // Without this test, assigning an object to itself would clear the light list that copyFrom is
    // about to read.
    if (this != &other)
        copyFrom(other);
    return *this;
}

SxShading::~SxShading() = default;

// The ambient working colour and the normalisation are not copied; prepare must derive them again
// in the copy.
void SxShading::copyFrom(const SxShading& other)
{
    ambientLight = other.ambientLight;
    caustic = other.caustic;
    highlightWidth = other.highlightWidth;
    edgeIlluminate = other.edgeIlluminate;
    reliefScale = other.reliefScale;
    shadowLengthScale = other.shadowLengthScale;
    imageWidth = other.imageWidth;
    imageHeight = other.imageHeight;
    translucent = other.translucent;
    surfaceColour = other.surfaceColour;
    useSurfaceColour = other.useSurfaceColour;
    normalZFactor = other.normalZFactor;
    clearLights();
    for (const auto& light : other.lights)
    {
        auto copy = std::make_unique<SxLight>(*light);
        // Selection belongs to the original list, so copied lights start unselected.
        copy->selected = false;
        addLight(std::move(copy));
    }
}

void SxShading::clearLights()
{
    lights.clear();
}

namespace
{
struct ShadowRun
{
    float x = 0.0f;
    float y = 0.0f;
};

// The vector of a shadow cast by something of height amount. The light's elevation is first mapped
// between its two modifiers: a result of 1 is overhead and gives no shadow, 0.5 gives a length
// equal to the height, and below about 0.06 the cap of 10 holds. Azimuth counts in full turns, so
// 0.25 points along +y.
ShadowRun shadowRun(const SxLight& light, float amount, float scale)
{
    const float e =
        light.elevationLowerModifier + (light.elevationUpperModifier - light.elevationLowerModifier) * light.elevation;
    const float length = std::min(std::tan((1.0f - e) * 3.141592f * 0.5f), 10.0f);
    const float a = light.azimuth * 3.141592f * 2.0f;
    return {std::cos(a) * length * amount * scale, std::sin(a) * length * amount * scale};
}
} // namespace

void SxShading::applyShadowOffset(SxPoint& point, float amount, int index) const
{
    // An index without a light leaves the point unchanged.
    const SxLight* light = lightAt(index);
    if (light == nullptr)
        return;
    const ShadowRun run = shadowRun(*light, amount, shadowLengthScale);
    point = SxPoint(run.x - point.x, run.y - point.y);
}

void SxShading::subtractShadowOffset(SxPoint& point, float amount, int index) const
{
    const SxLight* light = lightAt(index);
    if (light == nullptr)
        return;
    const ShadowRun run = shadowRun(*light, amount, shadowLengthScale);
    // With a mapped elevation of 0.5, azimuth 0, amount 8 and shadow scale 1 the run is about (8,
    // 0), so (20, 5) becomes (12, 5).
    point = SxPoint(point.x - run.x, point.y - run.y);
}

void SxShading::prepare(const SxImageRgbaBytes& image, bool normalise)
{
    prepare(image.width, image.height, normalise);
}

void SxShading::prepare(int width, int height, bool normalise)
{
    for (const auto& light : lights)
    {
        // Directions and working colours must be ready before the normalisation below, which
        // shades a test pixel with them.
        light->updateDirection();
        float* w = light->workingColour;
        w[0] = float(light->lightColour.alpha) / 255.0f * light->strength;
        w[1] = float(light->lightColour.red) / 255.0f;
        w[2] = float(light->lightColour.green) / 255.0f;
        w[3] = float(light->lightColour.blue) / 255.0f;
        if (light->type == SxLight::directional)
        {
            // A strength of 0.75 leaves the working values as they are; 1.5 doubles them.
            const float k = light->strength / 0.75f;
            for (int c = 0; c < 4; ++c)
                w[c] *= k;
        }
        else
        {
            w[0] *= 0.7f;
        }
    }
    // The ambient colours are multiplied by their alpha here, so a red of 255 with an alpha of 51
    // works as 0.2.
    const float a = float(ambientLight.alpha) / 255.0f;
    ambientWorkingColour[0] = a;
    ambientWorkingColour[1] = float(ambientLight.red) / 255.0f * a;
    ambientWorkingColour[2] = float(ambientLight.green) / 255.0f * a;
    ambientWorkingColour[3] = float(ambientLight.blue) / 255.0f * a;

    normalisation = 1.0f;
    if (normalise)
    {
        // A mid-grey pixel facing straight up is shaded to see how far the lights shift it. If its
        // mean comes out as 32, the normalisation is 2; if it comes out as 80, it is 0.8.
        uint8_t test[4] = {255, 64, 64, 64};
        shadeFlatPixel(test, SxVector3{0.0f, 0.0f, 1.0f});
        const int mean = int((double(test[1]) + double(test[2]) + double(test[3])) / 3.0);
        // Without any light on a flat surface there is nothing to normalise.
        if (mean > 0)
            normalisation = 64.0f / float(mean);
    }

    // Relative to a larger side of 1024, so 2048 gives 2. Both this value and reliefScale divide
    // the line below and must not be zero.
    shadowLengthScale = float(std::max(width, height)) / 1024.0f;
    normalZFactor = 0.2f / shadowLengthScale / reliefScale;
    imageWidth = float(width);
    imageHeight = float(height);
}

namespace
{
uint8_t toByte(float value)
{
    // Truncates, so 0.5 becomes 127; values below 0 or above 1 are held at 0 and 255.
    return uint8_t(std::min(int(std::max(value, 0.0f) * 255.0f), 255));
}
} // namespace

// The normal must already have unit length, since the dot product is used without dividing. Lights
// that are not directional are skipped, and so are those behind the surface.
void SxShading::shadeFlatPixel(uint8_t* pixel, const SxVector3& n) const
{
    const float A = float(pixel[0]) / 255.0f, R = float(pixel[1]) / 255.0f;
    const float G = float(pixel[2]) / 255.0f, B = float(pixel[3]) / 255.0f;
    float sA = A * ambientWorkingColour[0], sR = R * ambientWorkingColour[1];
    float sG = G * ambientWorkingColour[2], sB = B * ambientWorkingColour[3];
    for (const auto& light : lights)
    {
        if (light->type != SxLight::directional)
            continue;
        const auto& L = light->directionVector;
        const float d = n.x * L.x + n.y * L.y + n.z * L.z;
        if (d > 0.0f)
        {
            sA += A * light->workingColour[0] * d;
            sR += R * light->workingColour[1] * d;
            sG += G * light->workingColour[2] * d;
            sB += B * light->workingColour[3] * d;
        }
    }
    // Alpha starts from the pixel's own value and gains the light's share, while the colours are
    // replaced by what ambient and lights give: with neither, they turn black.
    pixel[0] = toByte(sA + A);
    pixel[1] = toByte(sR);
    pixel[2] = toByte(sG);
    pixel[3] = toByte(sB);
}

void SxShading::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    SxPropertySet nested;
    nested.setFloatValue("ambientLight.red", float(ambientLight.red));
    nested.setFloatValue("ambientLight.green", float(ambientLight.green));
    nested.setFloatValue("ambientLight.blue", float(ambientLight.blue));
    nested.setFloatValue("ambientLight.alpha", float(ambientLight.alpha));
    nested.setFloatValue("caustic", caustic);
    nested.setFloatValue("highlightWidth", highlightWidth);
    // This key must match the one in loadFromPropertySet letter for letter.
    nested.setBoolValue("edgeIlliminate", edgeIlluminate);
    nested.setBoolValue("illuminateAsTranslucent", translucent);
    nested.setIntValue("lightCount", lightCount());
    for (int i = 0; i < lightCount(); ++i)
        lights[size_t(i)]->saveToPropertySet(nested, "light" + juce::String(i));
    set.storeNestedSet(key, nested);
}

namespace
{
uint8_t channelFrom(const SxPropertySet& set, const char* key)
{
    const double value = set.getDoubleValue(key, 0.0);
    // Checked before the cast, because converting NaN or a value too large for the integer type is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9)
        return 0;
    // Keeps the low byte, so a stored 300 reads as 44.
    return uint8_t(int64_t(value) & 0xff);
}
} // namespace

void SxShading::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    const auto xml = parsePlistText(set.getValue(key));
    // Without a readable entry nothing changes, and the present lights stay.
    if (xml == nullptr)
        return;
    SxPropertySet nested;
    restoreFromPlistXml(nested, *xml);
    ambientLight = SxArgbColor(channelFrom(nested, "ambientLight.alpha"), channelFrom(nested, "ambientLight.red"),
                               channelFrom(nested, "ambientLight.green"), channelFrom(nested, "ambientLight.blue"));
    caustic = nested.getFloatValue("caustic", 0.0f);
    highlightWidth = nested.getFloatValue("highlightWidth", 0.0f);
    edgeIlluminate = nested.getIntValue("edgeIlliminate", 0) != 0;
    translucent = nested.getIntValue("illuminateAsTranslucent", 0) != 0;
    const int storedCount = nested.getIntValue("lightCount", 0);

    // The stored count is not trusted: a light is made only for each
    // "light%d" key the set really holds below it, in index order.
    std::vector<int> indices;
    const auto& keys = nested.getAllProperties().getAllKeys();
    for (const auto& k : keys)
    {
        if (!k.startsWith("light"))
            continue;
        const juce::String digits = k.substring(5);
        // Also drops the lightCount key, which shares the prefix. Nine digits at most keep the
        // number within an int.
        if (digits.isEmpty() || !digits.containsOnly("0123456789") || digits.length() > 9)
            continue;
        const int index = digits.getIntValue();
        // Rebuilding the key rejects padded forms: light07 parses as 7, but light7 is a different
        // key.
        if (index < storedCount && "light" + juce::String(index) == k)
            indices.push_back(index);
    }
    // Sorted as numbers, so light10 comes after light2 whatever order the keys arrive in.
    std::sort(indices.begin(), indices.end());
    clearLights();
    for (const int index : indices)
    {
        auto light = std::make_unique<SxLight>();
        light->loadFromPropertySet(nested, "light" + juce::String(index));
        // Lights close up as they are added: stored indices 0 and 2 become positions 0 and 1.
        addLight(std::move(light));
    }
}
