// The height-map illumination, the per-light maps and the grey relief of
// SxShading.
#include "painting/lighting/SxShading.h"

#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"
#include "painting/lighting/RowBands.h"
#include "painting/lighting/SxMaterial.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float pi = 3.141592f;

// Negative sums are cut to 0 before the cast and values of 1 or more end at 255. The cast
// truncates, so 0.5 gives 127.5 and then 127.
uint8_t litByte(float value)
{
    return uint8_t(std::min(int(std::max(value, 0.0f) * 255.0f), 255));
}

// A zero vector, which arises when there is no slope and the z factor is 0, becomes the
// straight-up normal instead of dividing by zero.
SxVector3 unitVector(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0f)
        return {x / length, y / length, z / length};
    return {0.0f, 0.0f, 1.0f};
}

// Guards each textureHeight call: without a texture it would go through a null pointer, and a
// depth of 0 skips the work.
bool usesBumpTexture(const SxMaterial& material)
{
    return material.bumpTexture != nullptr && material.textureDepth != 0.0f;
}

// A map larger than the image is accepted, so pixels have to be indexed with the map's own width
// and not the image's.
bool covers(const FloatGrayImage& map, int width, int height)
{
    return map.pixels != nullptr && map.width >= width && map.height >= height;
}

// A null mask passes, because the row loop then treats each pixel as 255, fully lit.
bool covers(const SxImageAlphaByte* mask, int width, int height)
{
    return mask == nullptr || (mask->pixels != nullptr && mask->width >= width && mask->height >= height);
}

// Does no bounds check, so callers run covers() or clip their coordinates first.
float mapValue(const FloatGrayImage& map, int column, int row)
{
    return map.pixels[size_t(row) * size_t(map.width) + size_t(column)];
}

// The normal of the per-light maps and the grey relief: central differences
// of the height (minus the bump texture) with the edges repeated.
struct ReliefNormals
{
    // May be null; the height is then 0 before the bump texture is subtracted.
    const FloatGrayImage* map;
    const SxMaterial& material;
    int width, height;
    float zFactor;

    float heightAt(int x, int y) const
    {
        float h = map != nullptr ? mapValue(*map, x, y) : 0.0f;
        if (usesBumpTexture(material))
            h -= material.textureHeight(float(x), float(y), float(width), float(height));
        return h;
    }

    // A height that falls to the right gives a positive x, so the normal leans downhill. With a
    // zFactor of 0.02 the z part is 0.01, and a left-right difference of 0.01 already tilts the
    // normal by 45 degrees. At column 0 the pixel stands in for its own left neighbour.
    SxVector3 at(int x, int y) const
    {
        const float l = heightAt(std::max(x - 1, 0), y), r = heightAt(std::min(x + 1, width - 1), y);
        const float u = heightAt(x, std::max(y - 1, 0)), d = heightAt(x, std::min(y + 1, height - 1));
        return unitVector(l - r, u - d, zFactor * 0.5f);
    }
};

// Callers pass only a positive d, since pow of a negative base with a fractional exponent is not a
// number. A specularStrength of 0.5 leaves specularScale unchanged, as the factor 2 cancels it.
float highlightOf(const SxMaterial& material, float d)
{
    return std::pow(d, material.specularExponent) * material.specularScale * (2.0f * material.specularStrength);
}
} // namespace

// Only the box is copied. The shading, images, maps and material are kept as references or
// pointers, so they must outlive the thread.
Illuminate3DThread::Illuminate3DThread(const SxShading& s, const SxImageRgbaBytes* src, SxImageRgbaBytes& dst,
                                       const SxImageAlphaByte* m, const FloatGrayImage& map, const SxMaterial& mat,
                                       float k, const PixelBox& b)
    : juce::Thread("Illuminate3DThread"), shading(s), source(src), destination(dst), mask(m), heightMap(map),
      material(mat), strength(k), box(b)
{
}

// A timeout of -1 waits without limit. run() never checks for an exit request, so the wait lasts
// until the band is finished, and the members it reads stay alive until then.
Illuminate3DThread::~Illuminate3DThread()
{
    stopThread(-1);
}

void Illuminate3DThread::run()
{
    shading.illuminateRows(source, destination, mask, heightMap, material, strength, box);
}

// The box path and the band path both end in illuminateRows. A box that misses the image leaves
// the destination untouched and never falls through to the full-image bands.
void SxShading::illuminate(const SxImageRgbaBytes* source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                           const FloatGrayImage& heightMap, const SxMaterial& material, float strength,
                           PixelBox* box) const
{
    const SxImageRgbaBytes& sized = source != nullptr ? *source : destination;
    const int W = sized.width, H = sized.height;
    if (box != nullptr)
    {
        if (clipBoxToImage(*box, W, H))
            illuminateRows(source, destination, mask, heightMap, material, strength, *box);
        return;
    }
    // illuminateRows counts the right and bottom edges as part of the box, so a width of 100 ends
    // at column 99.
    const float right = float(W - 1);
    runRowBands(
        H,
        [&](const RowBand& band)
        {
            // Must describe the same box as the direct call below, so that a band gives the same
            // pixels whichever way it is run.
            return std::make_unique<Illuminate3DThread>(*this, source, destination, mask, heightMap, material, strength,
                                                        PixelBox(0.0f, float(band.top), right, float(band.bottom)));
        },
        [&](const RowBand& band)
        {
            illuminateRows(source, destination, mask, heightMap, material, strength,
                           PixelBox(0.0f, float(band.top), right, float(band.bottom)));
        });
}

// Works on the destination in place and writes only rows inside the box, which is what lets bands
// with separate rows run side by side. The box is clipped again here, to the destination's size,
// because illuminate clips to the source's.
void SxShading::illuminateRows(const SxImageRgbaBytes* source, SxImageRgbaBytes& destination,
                               const SxImageAlphaByte* mask, const FloatGrayImage& heightMap,
                               const SxMaterial& material, float strength, const PixelBox& box) const
{
    const int W = destination.width, H = destination.height;
    // Reading a smaller height map or mask would run past their pixels.
    if (W <= 0 || H <= 0 || !covers(heightMap, W, H) || !covers(mask, W, H))
        return;
    const int left = std::max(int(box.left), 0), right = std::min(int(box.right), W - 1);
    const int top = std::max(int(box.top), 0), bottom = std::min(int(box.bottom), H - 1);
    if (left > right || top > bottom)
        return;

    const bool bumpy = usesBumpTexture(material);
    auto fillRow = [&](std::vector<float>& row, int r)
    {
        for (int c = left; c <= right; ++c)
        {
            float h = mapValue(heightMap, c, r);
            if (bumpy)
                h -= material.textureHeight(float(c), float(r), float(W), float(H));
            row[size_t(c)] = h;
        }
    };
    // Three rotating rows: at row y they hold the heights of y - 1, y and
    // y + 1 (edges repeated), each row read once.
    std::vector<float> above(size_t(W), 0.0f), current(size_t(W), 0.0f), below(size_t(W), 0.0f);
    // Primes the rotation one step early. For top = 5, current holds row 4 and below holds row 5;
    // the first pass shifts them to above and current and then reads row 6. For top = 0, row 0 is
    // read twice to repeat the edge.
    fillRow(current, std::max(top - 1, 0));
    fillRow(below, top);

    for (int y = top; y <= bottom; ++y)
    {
        // Both swaps must come before the refill: they move the oldest row into below, where it
        // can be overwritten.
        std::swap(above, current);
        std::swap(current, below);
        fillRow(below, std::min(y + 1, H - 1));
        uint8_t* row = destination.getRow(y);
        const uint8_t* maskRow = mask != nullptr ? mask->getRow(y) : nullptr;
        for (int x = left; x <= right; ++x)
        {
            const int m = maskRow != nullptr ? maskRow[x] : 255;
            if (m == 0)
                continue;
            const float k = float(m) / 255.0f;
            const SxVector3 n =
                unitVector(current[size_t(std::max(x - 1, 0))] - current[size_t(std::min(x + 1, W - 1))],
                           above[size_t(x)] - below[size_t(x)], normalZFactor * 0.5f);
            uint8_t* pixel = row + size_t(x) * 4;
            uint8_t colour[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
            // The surface colour replaces the pixel, and the mask scales its alpha: alpha 100
            // under a mask of 128 gives 50.
            if (useSurfaceColour)
            {
                colour[0] = uint8_t(float(surfaceColour.alpha) * k);
                colour[1] = surfaceColour.red;
                colour[2] = surfaceColour.green;
                colour[3] = surfaceColour.blue;
            }
            // Taken after the surface colour is set, so the alpha restored below is the
            // mask-scaled surface alpha when that option is on.
            const uint8_t a0 = colour[0];
            shadePixel(source, colour, n, material, k * strength, current[size_t(x)], x, y);
            if (!translucent)
                colour[0] = a0;
            std::copy(colour, colour + 4, pixel);
        }
    }
}

// The colour is built in order: surface colour, refraction, colour image, environment, then light.
// The steps before the light write straight into colour; opacity weighs only the last move towards
// the lit result. prepare() must have set the direction vectors and working colours first.
void SxShading::shadePixel(const SxImageRgbaBytes* source, uint8_t* colour, const SxVector3& n,
                           const SxMaterial& material, float opacity, float height, int x, int y) const
{
    const uint32_t surfaceWord = surfaceColour.toWord();
    if (useSurfaceColour)
        blendColourOverWithOpacity(colour, surfaceWord, 1.0f);

    // The sample point shifts against the tilt, further for greater heights: x = 100, height 20,
    // n.x = 0.5 and refraction 0.4 read column 96. If source shared its pixels with the
    // destination, this could pick up pixels that are already lit.
    if (material.refraction > 0.0f && source != nullptr && source->width > 0 && source->height > 0)
    {
        const float sx = std::clamp(float(x) - height * n.x * material.refraction, 0.0f, float(source->width - 1));
        const float sy = std::clamp(float(y) - height * n.y * material.refraction, 0.0f, float(source->height - 1));
        uint8_t sample[4];
        ColourWord::store(sample, sampleAt(*source, sx, sy, ResampleMode::bilinear));
        if (useSurfaceColour)
            blendColourOver(sample, surfaceWord);
        blendColourOverWithOpacity(colour, ColourWord::load(sample), 1.0f);
    }

    const SxImageRgbaBytes* colourImage = material.colourImage;
    if (material.colourImageMix != 0.0f && colourImage != nullptr && colourImage->width > 0 && colourImage->height > 0)
    {
        const float cw = float(colourImage->width), ch = float(colourImage->height);
        const float sw = source != nullptr ? float(source->width) : imageWidth;
        const float sh = source != nullptr ? float(source->height) : imageHeight;
        // A and B stretch the colour image over the whole picture, and the tilt then moves the
        // point towards an edge. For a 200-wide image on a 400-wide source, x = 100 gives A = 50;
        // n.x = 0.5 reads column 125 and n.x = -0.5 reads column 25.
        const float A = cw / sw * float(x), B = ch / sh * float(y);
        const float u = std::clamp(n.x * (n.x >= 0.0f ? cw - A : A) + A, 0.0f, cw - 1.0f);
        const float v = std::clamp(n.y * (n.y >= 0.0f ? ch - B : B) + B, 0.0f, ch - 1.0f);
        const uint32_t s = sampleAt(*colourImage, u, v, ResampleMode::bilinear);
        const float t = material.colourImageMix;
        const uint8_t sc[3] = {ColourWord::red(s), ColourWord::green(s), ColourWord::blue(s)};
        for (int c = 0; c < 3; ++c)
            colour[c + 1] = uint8_t(std::clamp(int(float(colour[c + 1]) * (1.0f - t) + float(sc[c]) * t), 0, 255));
    }

    const SxImageRgbaBytes* environment = material.environmentImage;
    if (material.environmentMix != 0.0f && environment != nullptr && environment->width > 0 && environment->height > 0)
    {
        const float ew = float(environment->width), eh = float(environment->height);
        const float fx = float(x), fy = float(y);
        // Unlike the colour image, the environment is not stretched: x is used as its column, and
        // the tilt counts for a quarter. With a width of 400, x = 100 and n.x = 0.5 this reads
        // 137.5. The clamp matters when x lies beyond the environment's width.
        const float u = std::clamp(n.x * 0.25f * (n.x >= 0.0f ? ew - fx : fx) + fx, 0.0f, ew - 1.0f);
        const float v = std::clamp(n.y * 0.25f * (n.y >= 0.0f ? eh - fy : fy) + fy, 0.0f, eh - 1.0f);
        const uint32_t s = sampleAt(*environment, u, v, ResampleMode::bilinear);
        const float t = material.environmentMix;
        const uint8_t sc[3] = {ColourWord::red(s), ColourWord::green(s), ColourWord::blue(s)};
        for (int c = 0; c < 3; ++c)
            colour[c + 1] = uint8_t(std::clamp(int(float(sc[c]) * t + float(colour[c + 1]) * (1.0f - t)), 0, 255));
    }

    // Read only now, so that the light falls on the refracted and mixed colour.
    const float a = float(colour[0]) / 255.0f, r = float(colour[1]) / 255.0f;
    const float g = float(colour[2]) / 255.0f, b = float(colour[3]) / 255.0f;
    float SA = a * ambientWorkingColour[0], SR = r * ambientWorkingColour[1];
    float SG = g * ambientWorkingColour[2], SB = b * ambientWorkingColour[3];
    // Spot light is summed apart, because it is laid over the result and takes neither the surface
    // colour nor the normalisation.
    float PA = 0.0f, PR = 0.0f, PG = 0.0f, PB = 0.0f;

    for (const auto& light : lights)
    {
        const float* w = light->workingColour;
        if (light->type == SxLight::directional)
        {
            const auto& L = light->directionVector;
            const float d = n.x * L.x + n.y * L.y + n.z * L.z;
            if (d > 0.0f)
            {
                SR += w[1] * r * d;
                SG += w[2] * g * d;
                SB += w[3] * b * d;
                SA += w[0] * a * d;
                // The highlight is not multiplied by the surface colour, so it shows the light's
                // own colour even on black.
                const float s = highlightOf(material, d);
                SR += w[1] * s;
                SG += w[2] * s;
                SB += w[3] * s;
                SA += w[0] * s;
            }
            // Tested apart from d, so a slope turned away from the light can still receive a
            // caustic.
            if (caustic > 0.0f)
            {
                // The normal mirrored in y: light focused by the facing slope.
                const float d2 = L.x * n.x - L.y * n.y + L.z * n.z;
                if (d2 > 0.0f)
                {
                    // The curve cuts very weak light to 0 and keeps the base of the pow below from
                    // going negative. With caustic at 1, d2 = 0.25 gives 0.266 and d2 = 1 gives
                    // 0.976.
                    const float c = std::max(0.16f * std::sqrt(d2) + 0.84f * d2 - 0.024f, 0.0f) * caustic;
                    // Uses only the alpha part of the working colour, so the caustic carries the
                    // light's strength but not its hue.
                    const float cw = w[0] * 0.6667f;
                    SR += cw * r * c;
                    SG += cw * g * c;
                    SB += cw * b * c;
                    SA += cw * a * c;
                    const float t = std::pow(c, 2.346f * 2.346f) * 2.346f * 0.44f * cw;
                    SR += t;
                    SG += t;
                    SB += t;
                    SA += t;
                }
            }
        }
        else if (light->type == SxLight::spot)
        {
            // Places the spot on the picture: elevation 1 puts it at the centre, while elevation
            // 0.5 with azimuth 0 puts it at about the middle of the right edge. The normal plays
            // no part in spot light.
            const float e = std::cos(light->elevation * pi / 2.0f);
            const float turn = light->azimuth * 2.0f * pi;
            const float px = std::min(std::cos(turn) * e * 1.4142133f, 1.0f);
            const float py = std::min(std::sin(turn) * e * 1.4142133f, 1.0f);
            const float cx = px * imageWidth / 2.0f + imageWidth / 2.0f;
            const float cy = py * imageHeight / 2.0f + imageHeight / 2.0f;
            // Full weight reaches to half of R, then fades smoothly to 0 at R. For a 1000 by 600
            // image and a featherDistance of 0.4, R is 400: distance 200 weighs 1, 300 weighs 0.5
            // and 400 weighs 0. With R = 0 the division is never reached.
            const float R = std::max(imageWidth, imageHeight) * light->featherDistance;
            const float dist = std::hypot(float(x) - cx, float(y) - cy);
            float weight = 0.0f;
            if (dist <= R / 2.0f)
                weight = 1.0f;
            else if (dist <= R)
            {
                const float t = (dist - R / 2.0f) / (R / 2.0f);
                weight = 1.0f - (3.0f - 2.0f * t) * t * t;
            }
            PA += w[0] * weight;
            PR += w[1] * weight;
            PG += w[2] * weight;
            PB += w[3] * weight;
        }
    }

    SR *= normalisation;
    SG *= normalisation;
    SB *= normalisation;
    SA *= normalisation;
    // Lays the spot sum over the directional result. SA = 0.5 and PA = 0.5 give A2 = 0.75, so the
    // spot colour counts for two thirds. Without spot light the division is skipped, as A2 could
    // then be 0.
    if (PA > 0.0f)
    {
        const float A2 = SA + PA * (1.0f - SA);
        SR = (PA * PR + (A2 - PA) * SR) / A2;
        SG = (PA * PG + (A2 - PA) * SG) / A2;
        SB = (PA * PB + (A2 - PA) * SB) / A2;
        SA = A2;
    }
    // The pixel's own alpha is added to the lit alpha, so an opaque pixel stays opaque in the lit
    // colour.
    const uint32_t lit = ColourWord::make(litByte(SA + a), litByte(SR), litByte(SG), litByte(SB));
    blendPixelBytes(colour, lit, opacity);
}

// Splits one light's work into two maps that applyLightMaps can use later without the height map.
// The box is clipped last in the test, so a bad index or a map that is too small leaves the
// caller's box as it was.
void SxShading::computeLightMaps(FloatGrayImage& diffuseMap, FloatGrayImage& highlightMap,
                                 const FloatGrayImage& heightMap, const SxMaterial& material, int lightIndex,
                                 PixelBox& box) const
{
    const SxLight* light = lightAt(lightIndex);
    const int W = heightMap.width, H = heightMap.height;
    if (light == nullptr || heightMap.pixels == nullptr || !covers(diffuseMap, W, H) || !covers(highlightMap, W, H) ||
        !clipBoxToImage(box, W, H))
        return;
    const ReliefNormals normals{&heightMap, material, W, H, normalZFactor};
    const auto& L = light->directionVector;
    for (int y = int(box.top); y <= int(box.bottom); ++y)
        for (int x = int(box.left); x <= int(box.right); ++x)
        {
            const SxVector3 n = normals.at(x, y);
            const float d = n.x * L.x + n.y * L.y + n.z * L.z;
            // Stored with its sign; applyLightMaps treats values of 0 or less as facing away.
            diffuseMap.pixels[size_t(y) * size_t(diffuseMap.width) + size_t(x)] = d;
            highlightMap.pixels[size_t(y) * size_t(highlightMap.width) + size_t(x)] =
                d > 0.0f ? highlightOf(material, d) : 0.0f;
        }
}

// Reads and writes the image in place and includes the ambient light in each call, so a second
// call for another light starts from the first one's output. Working colours and normalisation
// come from prepare().
void SxShading::applyLightMaps(SxImageRgbaBytes& image, const FloatGrayImage& diffuseMap,
                               const FloatGrayImage& highlightMap, int lightIndex, float opacity, PixelBox& box) const
{
    const SxLight* light = lightAt(lightIndex);
    if (light == nullptr || !covers(diffuseMap, image.width, image.height) ||
        !covers(highlightMap, image.width, image.height) || !clipBoxToImage(box, image.width, image.height))
        return;
    const float* w = light->workingColour;
    for (int y = int(box.top); y <= int(box.bottom); ++y)
    {
        uint8_t* row = image.getRow(y);
        for (int x = int(box.left); x <= int(box.right); ++x)
        {
            uint8_t* p = row + size_t(x) * 4;
            const float A = float(p[0]) / 255.0f, R = float(p[1]) / 255.0f;
            const float G = float(p[2]) / 255.0f, B = float(p[3]) / 255.0f;
            float SA = A * ambientWorkingColour[0], SR = R * ambientWorkingColour[1];
            float SG = G * ambientWorkingColour[2], SB = B * ambientWorkingColour[3];
            const float dv = mapValue(diffuseMap, x, y);
            if (dv > 0.0f)
            {
                SR += w[1] * R * dv;
                SG += w[2] * G * dv;
                SB += w[3] * B * dv;
                SA += w[0] * A * dv;
                const float hv = mapValue(highlightMap, x, y);
                if (hv > 0.0f)
                {
                    SR += hv * w[1];
                    SG += hv * w[2];
                    SB += hv * w[3];
                    SA += hv * w[0];
                }
            }
            // Here the pixel's own alpha is not added, unlike in shadePixel, so the lit alpha
            // comes from the light sums alone.
            const uint32_t lit = ColourWord::make(litByte(SA * normalisation), litByte(SR * normalisation),
                                                  litByte(SG * normalisation), litByte(SB * normalisation));
            blendPixelBytes(p, lit, opacity);
        }
    }
}

// Returns before the box is clipped if a given height map is smaller than the output; a null map
// is accepted.
void SxShading::shadeReliefGrey(SxImageAlphaByte& output, const FloatGrayImage* heightMap, const SxMaterial& material,
                                PixelBox& box) const
{
    const int W = output.width, H = output.height;
    if (heightMap != nullptr && !covers(*heightMap, W, H))
        return;
    if (!clipBoxToImage(box, W, H))
        return;
    // The direction comes from a default-constructed light, so the lights in the list do not
    // affect the grey relief.
    const SxLight::Vector3 L = SxLight().direction();
    const ReliefNormals normals{heightMap, material, W, H, normalZFactor};
    for (int y = int(box.top); y <= int(box.bottom); ++y)
    {
        uint8_t* row = output.getRow(y);
        for (int x = int(box.left); x <= int(box.right); ++x)
        {
            const SxVector3 n = normals.at(x, y);
            const float A = n.x * L.x + n.y * L.y + n.z * L.z;
            // The grey for a surface edge-on to the light. With a normalisation of 1, A = 0.5
            // gives 0.375, or byte 95, before any highlight, and an A of -0.25 or less gives
            // black.
            float B = 0.125f;
            if (A != 0.0f)
            {
                B = A * 0.5f + 0.125f;
                if (A > 0.0f)
                    B += highlightOf(material, A) * 0.5f;
            }
            row[x] = uint8_t(std::clamp(int(B * normalisation * 255.0f), 0, 255));
        }
    }
}
