// The cast shadows of a relief: projection along each light and ray marching
// over the height map.
#include "painting/lighting/SxShading.h"

#include "gpu/GPUImageTiledRoutines.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"
#include "painting/lighting/RowBands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Slightly below the true value, so the tangent in lightShadow stays positive for a light at the
// horizon: with e = 0 the angle is about 1.570796, just short of a right angle, and the huge
// result is then held at 10.
constexpr float pi = 3.141592f;

// Values worked out once per light. renderCastShadows multiplies strength by the blurred coverage
// itself, while marchShadowsWith hands colour to the blend as it is, so the strength is kept in
// both forms and the two must stay equal.
struct LightShadow
{
    float len;        // horizontal run per unit of height, at most 10
    float cosA, sinA; // away from the light is minus this direction
    uint32_t colour;  // shadow colour with the shadow strength as alpha
    uint8_t strength;
};

// Elevation is mapped between the two modifiers and read as a share of a right angle, azimuth as a
// share of a full turn. With e = 1 the light stands overhead and len is 0, e = 0.5 gives a run
// equal to the height, and very low lights stop at 10.
LightShadow lightShadow(const SxLight& light)
{
    const float e =
        light.elevationLowerModifier + (light.elevationUpperModifier - light.elevationLowerModifier) * light.elevation;
    const float a = light.azimuth * 2.0f * pi;
    // The product is cut, not rounded, so a strength of 0.5 gives 127. It replaces whatever alpha
    // shadowColour carried.
    const int sa = std::clamp(int(light.shadowStrength * 255.0f), 0, 255);
    SxArgbColor colour = light.shadowColour;
    colour.alpha = uint8_t(sa);
    return {std::min(std::tan((1.0f - e) * pi * 0.5f), 10.0f), std::cos(a), std::sin(a), colour.toWord(), uint8_t(sa)};
}

// Blur for a projected shadow, in image pixels before supersampling. The constant keeps a light of
// radius 0 soft: radius 4 at amount 1 gives 4 * 0.85 + 3 = 6.4, radius 0 still gives 3.
float projectionBlur(const SxLight& light, float amount)
{
    return (light.shadowRadius * 0.85f + 3.0f) * amount;
}

// Multiplies two byte values with 255 standing for one, so 255 leaves the other operand as it is,
// and 200 with 128 gives 100.
uint32_t mul255(uint32_t p, uint32_t q)
{
    return divideBy255Rounded(p * q);
}

// Rows are map.width apart, which may be more than the image width. There is no bounds check, so
// callers clamp or test x and y first.
float heightAt(const FloatGrayImage& map, int x, int y)
{
    return map.pixels[size_t(y) * size_t(map.width) + size_t(x)];
}

bool isUnset(const PixelBox& box)
{
    return box.isEmpty();
}

// Moves all four sides outward without clipping, so the result has to go through intersection
// before it can serve as loop limits.
PixelBox grown(const PixelBox& box, float by)
{
    return PixelBox(box.left - by, box.top - by, box.right + by, box.bottom + by);
}

// Box ∩ other; an empty result is the empty marker.
PixelBox intersection(const PixelBox& box, const PixelBox& other)
{
    const PixelBox r(std::max(box.left, other.left), std::max(box.top, other.top), std::min(box.right, other.right),
                     std::min(box.bottom, other.bottom));
    // Edges are inclusive pixel positions: left equal to right is a column one pixel wide and is
    // kept, and only crossed edges count as empty.
    if (r.left > r.right || r.top > r.bottom)
        return PixelBox();
    return r;
}

// The pixel put over its shadow: the shadow colour at alpha behind it.
// Over no shadow at all the pixel stays as it is, colour included.
void layOver(uint8_t* pixel, uint32_t shadowWord, const uint8_t* front)
{
    if (ColourWord::alpha(shadowWord) == 0)
    {
        std::copy(front, front + 4, pixel);
        return;
    }
    uint8_t back[4];
    ColourWord::store(back, shadowWord);
    blendColourOver(back, ColourWord::load(front));
    std::copy(back, back + 4, pixel);
}
} // namespace

// Passing no mask makes the image's own alpha decide which pixels cast, and leaves that alpha
// unscaled when the pixels are put back over their shadow.
void SxShading::renderCastShadowsUnmasked(SxImageRgbaBytes& image, const FloatGrayImage& heightMap, const PixelBox* box,
                                          float amount, float spread) const
{
    renderCastShadows(image, nullptr, heightMap, box, amount, spread, true);
}

// Each light gets its own coverage map: the casting pixels are projected into it, it is reduced to
// image size, blurred, and coloured. The result goes behind the image's pixels, so it shows where
// they are not opaque. Only pixels inside the box are written, though casters around it are
// considered too.
void SxShading::renderCastShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* givenMask,
                                  const FloatGrayImage& heightMap, const PixelBox* givenBox, float amount, float spread,
                                  bool supersample) const
{
    const int W = image.width, H = image.height;
    if (lights.empty() || W <= 0 || H <= 0)
        return;
    if (givenMask != nullptr && (givenMask->width != W || givenMask->height != H))
        return;
    // The height map may be larger than the image but not smaller, because it is read at image
    // coordinates without further checks.
    if (heightMap.pixels == nullptr || heightMap.width < W || heightMap.height < H)
        return;
    // Working on a copy leaves the caller's box as it was when the clipping below changes it.
    PixelBox box = givenBox != nullptr ? *givenBox : PixelBox(0.0f, 0.0f, float(W - 1), float(H - 1));
    if (!clipBoxToImage(box, W, H))
        return;
    const int left = int(box.left), top = int(box.top), right = int(box.right), bottom = int(box.bottom);

    int s = 1;
    if (supersample)
    {
        // The sharpest light decides for all of them, since a wide blur hides jagged edges anyway.
        // At amount 1, radius 4 gives a blur of 6.4 and three samples per axis, while radius 6
        // gives 8.1 and a single one.
        float smallestBlur = 1000.0f;
        for (const auto& light : lights)
            smallestBlur = std::min(smallestBlur, projectionBlur(*light, amount));
        s = amount > 2.0f ? 2 : 3;
        if (smallestBlur > 7.0f)
            s = 1;
    }

    // With several lights the shadows are first blended together here, and the pixel is laid over
    // the sum once at the end. Laying it over after each light would composite a half transparent
    // pixel with itself repeatedly. The buffer covers just the box, so its origin is (left, top).
    SxRef<SxImageRgbaBytes> accumulation;
    if (lights.size() > 1)
        accumulation = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(right - left + 1, bottom - top + 1));
    SxRef<SxImageAlphaByte> ownMask;
    if (givenMask == nullptr)
    {
        // Alpha is copied before any pixel is written, so shadow laid into the image cannot itself
        // count as a caster for a later read.
        ownMask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(W, H));
        ownMask->copyAlphaFrom(image);
    }
    const SxImageAlphaByte& mask = givenMask != nullptr ? *givenMask : *ownMask;
    // Fetches the pixel that goes in front. A given mask scales its alpha, so alpha 200 under mask
    // 128 becomes 100; a mask taken from the image's own alpha must not, or that alpha would count
    // twice.
    auto frontPixel = [&](int x, int y, uint8_t* out)
    {
        const uint8_t* p = image.getRow(y) + size_t(x) * 4;
        std::copy(p, p + 4, out);
        if (givenMask != nullptr)
            out[0] = uint8_t(mul255(out[0], mask.getRow(y)[x]));
    };

    const PixelBox scaledBox(box.left * float(s), box.top * float(s), box.right * float(s), box.bottom * float(s));
    // Pixels of shift per unit of height for a light with len 1. Spread 1 and amount 1 give 3.5,
    // so a point of height 2 lands 7 pixels away, before the constant offset from shadowHeight is
    // added.
    const float perHeight = spread * 10.0f * amount * 0.35f;
    PixelBox united;

    for (const auto& light : lights)
    {
        const LightShadow ls = lightShadow(*light);
        const float blur = projectionBlur(*light, amount);
        const float baseX = ls.len * amount * light->shadowHeight * float(s) * ls.cosA;
        const float baseY = ls.len * amount * light->shadowHeight * float(s) * ls.sinA;
        const float stepX = perHeight * ls.len * float(s) * ls.cosA;
        const float stepY = perHeight * ls.len * float(s) * ls.sinA;

        const int cw = W * s, ch = H * s;
        auto coverage = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(cw, ch));
        PixelBox region = scaledBox;
        // Casters outside the box can throw shadow into it, so the search region is widened. A
        // blur of 6.4 at three samples per axis gives (6.4 + 20) * 3 * 3, cut to 237 samples on
        // each side.
        if (!isUnset(region))
            region = grown(region, float(int((blur + 20.0f) * 3.0f * float(s))));
        region = intersection(region, PixelBox(0.0f, 0.0f, float(cw - 1), float(ch - 1)));
        if (region.isEmpty())
            continue;

        // Collects the footprints in supersampled coordinates, to limit the later work to pixels
        // that this light can reach.
        PixelBox extent;
        bool filled = false;
        for (int y = int(region.top); y <= int(region.bottom); ++y)
            for (int x = int(region.left); x <= int(region.right); ++x)
            {
                const int mx = x / s, my = y / s;
                const uint8_t v = mask.getRow(my)[mx];
                if (v == 0)
                    continue;
                const float here = heightAt(heightMap, mx, my);
                // The heights above and to the upper left are projected from this same sample, so
                // a jump in height is bridged and leaves no gap in the shadow. A neighbour outside
                // the mask lends no height; the sample's own is used instead. At the first row or
                // column the index is clamped.
                const int uy = std::max(my - 1, 0), lx = std::max(mx - 1, 0);
                const float up = mask.getRow(uy)[mx] == 0 ? here : heightAt(heightMap, mx, uy);
                const float upLeft = mask.getRow(uy)[lx] == 0 ? here : heightAt(heightMap, lx, uy);
                float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
                // The footprint is the rectangle around the three landing points. For x = 100, no
                // base offset, stepX 3.5 and heights 2, 4 and 4 the points are 93 and 86, so
                // columns 86 to 93 are marked.
                for (const float z : {here, up, upLeft})
                {
                    const float px = float(x) - baseX - z * stepX, py = float(y) - baseY - z * stepY;
                    minX = std::min(minX, px);
                    maxX = std::max(maxX, px);
                    minY = std::min(minY, py);
                    maxY = std::max(maxY, py);
                }
                // x1 and y1 are exclusive, hence the added one. A footprint with maxX of -5 ends
                // at x1 = 0 and is dropped by the test that follows.
                const int x0 = std::clamp(int(minX), 0, cw - 1), x1 = std::clamp(int(maxX) + 1, 0, cw);
                const int y0 = std::clamp(int(minY), 0, ch - 1), y1 = std::clamp(int(maxY) + 1, 0, ch);
                if (x0 >= x1 || y0 >= y1)
                    continue;
                for (int ry = y0; ry < y1; ++ry)
                {
                    uint8_t* row = coverage->getRow(ry);
                    // Overlapping footprints keep the strongest mask value instead of adding up,
                    // so the result does not depend on the order in which samples are visited.
                    for (int rx = x0; rx < x1; ++rx)
                        row[rx] = std::max(row[rx], v);
                }
                extent.unite(PixelBox(float(x0), float(y0), float(x1 - 1), float(y1 - 1)));
                filled = true;
            }
        if (!filled)
            continue;

        // Averaging s by s samples gives the footprint edges their intermediate values. From here
        // on coverage has image size, while extent still has to be divided by s.
        if (s != 1)
            resizeInPlace(*coverage, W, H, ResampleMode::areaAverage);
        PixelBox reach(extent.left / float(s), extent.top / float(s), extent.right / float(s),
                       extent.bottom / float(s));
        // The blur carries shadow past the footprints, so the area grows with it, by 7 pixels for
        // a blur of 6.4. It is then cut to the box, which also keeps the accumulation indices
        // below in range.
        reach = grown(reach, float(int(blur * 1.125f)));
        reach = intersection(reach, PixelBox(0.0f, 0.0f, float(W - 1), float(H - 1)));
        reach = intersection(reach, box);
        if (reach.isEmpty())
            continue;
        united.unite(reach);
        gpuGaussianBlurAlpha(*coverage, blur);

        for (int y = int(reach.top); y <= int(reach.bottom); ++y)
        {
            const uint8_t* maskRow = mask.getRow(y);
            const uint8_t* coverageRow = coverage->getRow(y);
            for (int x = int(reach.left); x <= int(reach.right); ++x)
            {
                // An opaque pixel hides what lies behind it, so it needs no shadow. The final pass
                // over the accumulated shadows makes the same test.
                if (maskRow[x] == 255)
                    continue;
                SxArgbColor shadow = SxArgbColor::fromWord(ls.colour);
                // Coverage scales the light's strength: 128 with strength 127 gives alpha 64.
                shadow.alpha = uint8_t(mul255(coverageRow[x], ls.strength));
                if (!accumulation)
                {
                    uint8_t front[4];
                    frontPixel(x, y, front);
                    layOver(image.getRow(y) + size_t(x) * 4, shadow.toWord(), front);
                }
                else
                {
                    // Later lights are blended over earlier ones, so the order of the lights
                    // matters where their colours differ.
                    blendColourOver(accumulation->getRow(y - top) + size_t(x - left) * 4, shadow.toWord());
                }
            }
        }
    }

    if (accumulation && !united.isEmpty())
    {
        // Just the area that some light reached is composed; pixels beyond it keep their bytes.
        const PixelBox area = intersection(united, box);
        if (area.isEmpty())
            return;
        for (int y = int(area.top); y <= int(area.bottom); ++y)
            for (int x = int(area.left); x <= int(area.right); ++x)
            {
                if (mask.getRow(y)[x] == 255)
                    continue;
                uint8_t front[4];
                frontPixel(x, y, front);
                const uint8_t* back = accumulation->getRow(y - top) + size_t(x - left) * 4;
                layOver(image.getRow(y) + size_t(x) * 4, ColourWord::load(back), front);
            }
    }
}

// Finds the area that the box and its shadows can touch, with the same three-height projection as
// renderCastShadows but at one sample per pixel and without a mask. The caller's box is clipped in
// place. When the guard fails result is left as it was, and with no lights it is the clipped box.
void SxShading::shadowBounds(PixelBox& result, PixelBox& box, const FloatGrayImage& heightMap, float amount,
                             float spread) const
{
    const int W = heightMap.width, H = heightMap.height;
    if (heightMap.pixels == nullptr || !clipBoxToImage(box, W, H))
        return;
    result = box;
    for (const auto& light : lights)
    {
        const LightShadow ls = lightShadow(*light);
        const float baseX = ls.len * amount * light->shadowHeight * ls.cosA;
        const float baseY = ls.len * amount * light->shadowHeight * ls.sinA;
        const float stepX = spread * 10.0f * reliefScale * ls.len * ls.cosA;
        const float stepY = spread * 10.0f * reliefScale * ls.len * ls.sinA;
        PixelBox bounds = box;
        for (int y = int(box.top); y <= int(box.bottom); ++y)
            for (int x = int(box.left); x <= int(box.right); ++x)
            {
                const int uy = std::max(y - 1, 0), lx = std::max(x - 1, 0);
                float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
                for (const float z :
                     {heightAt(heightMap, x, y), heightAt(heightMap, x, uy), heightAt(heightMap, lx, uy)})
                {
                    const float px = float(x) - baseX - z * stepX, py = float(y) - baseY - z * stepY;
                    minX = std::min(minX, px);
                    maxX = std::max(maxX, px);
                    minY = std::min(minY, py);
                    maxY = std::max(maxY, py);
                }
                // The bounds start from the box and can only widen, since a shadow may fall
                // entirely to one side of its caster.
                bounds.left = std::min(bounds.left, float(int(minX)));
                bounds.right = std::max(bounds.right, float(int(maxX) + 1));
                bounds.top = std::min(bounds.top, float(int(minY)));
                bounds.bottom = std::max(bounds.bottom, float(int(maxY) + 1));
            }
        if (!bounds.isEmpty())
            bounds = grown(bounds, projectionBlur(*light, amount) * 1.1f + 2.0f);
        result.unite(bounds);
    }
    result = intersection(result, PixelBox(0.0f, 0.0f, float(W - 1), float(H - 1)));
}

void SxShading::marchShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatGrayImage& heightMap,
                             float amount) const
{
    marchShadowsWith(image, mask, heightMap, amount, false);
}

void SxShading::marchContourShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                                    const FloatGrayImage& heightMap, float amount) const
{
    marchShadowsWith(image, mask, heightMap, amount, true);
}

// Shades the relief itself. From each height map cell a ray steps across the map while climbing;
// cells whose ray meets the surface are marked, and the blurred marks are blended over the image
// one light after another. The map may differ in size from the image, but a mask must match the
// image.
void SxShading::marchShadowsWith(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatGrayImage& heightMap,
                                 float amount, bool contour) const
{
    const int mw = heightMap.width, mh = heightMap.height;
    if (lights.empty() || heightMap.pixels == nullptr || mw <= 0 || mh <= 0 || image.width <= 0 || image.height <= 0)
        return;
    if (mask != nullptr && (mask->width != image.width || mask->height != image.height))
        return;
    // Scales the blur with the longer image side, so it looks alike at different sizes: a 2048
    // pixel image doubles the radius used at 1024.
    const float scale = float(std::max(image.width, image.height)) / 1024.0f;
    const float g = float(std::max(mw, mh));
    float lo = 16384.0f, hi = -16384.0f;
    for (size_t i = 0; i < size_t(mw) * size_t(mh); ++i)
    {
        lo = std::min(lo, heightMap.pixels[i]);
        hi = std::max(hi, heightMap.pixels[i]);
    }
    const float range = std::fabs(hi - lo);
    // Travel and climb both follow the height range, so scaling all heights keeps the climb in
    // proportion. With range 10, amount 1 and a 1024 pixel map, reach is 1.5 and rise 0.2, and a
    // ray from the lowest point passes the highest after about 50 steps.
    const float reach = range * 0.15f * amount * g / 1024.0f;
    const float rise = range / 50.0f;
    auto inside = [&](float px, float py) { return px >= 0.0f && py >= 0.0f && px < float(mw) && py < float(mh); };

    for (int i = 0; i < lightCount(); ++i)
    {
        const SxLight& light = *lights[size_t(i)];
        SxPoint step(0.0f, 0.0f);
        applyShadowOffset(step, reach, i);
        auto coverage = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(mw, mh));
        for (int y = 0; y < mh; ++y)
        {
            uint8_t* row = coverage->getRow(y);
            for (int x = 0; x < mw; ++x)
            {
                const float z0 = heightAt(heightMap, x, y);
                // k starts far below any expected height, so the first test cannot take it for an
                // obstacle and at least one step is made.
                float z = z0, k = -65535.0f, px = float(x), py = float(y);
                bool shadowed;
                if (!contour)
                {
                    // Above hi nothing can block the ray any more. From height 4 with a rise of
                    // 0.2 the first comparison is at 4.2: ground of 4.5 there shadows the cell,
                    // ground of 4.1 lets the ray go on. A ray that leaves the map keeps its last k
                    // below z and counts as lit.
                    while (z > k && z <= hi)
                    {
                        if (!inside(px, py))
                            break;
                        px += step.x;
                        py += step.y;
                        if (inside(px, py))
                            k = heightAt(heightMap, int(px), int(py));
                        z += rise;
                    }
                    shadowed = z <= k;
                }
                else
                {
                    // The contour variant looks for the ray coming within one rise of the surface,
                    // not merely below it. Meetings within four rises of the start height are
                    // ignored, so a cell does not shadow itself: starting at 4 with a rise of 0.2,
                    // z has to pass 4.8. Ground that jumps from far below the ray to far above it
                    // does not end the march.
                    auto near = [&](float a, float b) { return b - rise <= a && a <= b + rise; };
                    auto within = [&](float a, float centre)
                    { return centre - 4.0f * rise <= a && a <= centre + 4.0f * rise; };
                    while (true)
                    {
                        if (near(z, k) && !within(z, z0))
                            break;
                        if (!(z < hi) || !inside(px, py))
                            break;
                        px += step.x;
                        py += step.y;
                        if (inside(px, py))
                            k = heightAt(heightMap, int(px), int(py));
                        z += rise;
                    }
                    shadowed = near(z, k) && !within(z, lo) && !within(z, z0);
                }
                row[x] = shadowed ? 255 : 0;
            }
        }
        // The marching ran on map cells; the blur and the blending need one value per image pixel.
        if (mw != image.width || mh != image.height)
            resizeInPlace(*coverage, image.width, image.height, ResampleMode::areaAverage);
        gpuGaussianBlurAlpha(*coverage, light.shadowRadius * 0.25f * scale);

        const LightShadow ls = lightShadow(light);
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* row = image.getRow(y);
            const uint8_t* coverageRow = coverage->getRow(y);
            const uint8_t* maskRow = mask != nullptr ? mask->getRow(y) : nullptr;
            for (int x = 0; x < image.width; ++x)
            {
                // Without a mask every pixel takes the full coverage. With one, a mask value of
                // 128 halves the opacity, and 0 keeps the shadow off the pixel.
                const uint32_t m = maskRow != nullptr ? maskRow[x] : 255;
                const float opacity = float(mul255(coverageRow[x], m)) / 255.0f;
                blendColourOverWithOpacity(row + size_t(x) * 4, ls.colour, opacity);
            }
        }
    }
}
