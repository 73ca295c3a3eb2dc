#pragma once

#include "gpu/SxLight.h"
#include "imaging/PixelBox.h"
#include "imaging/SxArgbColor.h"
#include "imaging/SxPoint.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxMaterial;
class SxPropertySet;
struct FloatGrayImage;

// The lighting set-up of a relief: ambient light, caustic, an optional flat
// surface colour, translucency, a relief scale and the lights it owns. It is
// the light list the GPU shadow filters read; its shadow-length scale is the
// working scale that prepare() derives from the image size. Prepared once
// per image, it lights height maps (illuminate, the light maps, the grey
// relief) and casts their shadows; while a pass runs it is only read.
class SxShading : public SxLightList
{
public:
    // One light, selected: azimuth -0.375, elevation 0.5, white at alpha 127.
    SxShading();
    // Copies carry every stored and prepared field except the per-render
    // ambient working colour and normalisation, and own fresh copies of the
    // lights (none of them selected).
    SxShading(const SxShading& other);
    SxShading& operator=(const SxShading& other);
    ~SxShading() override;

    // A nested property list under key: "ambientLight.red" ... ".alpha",
    // "caustic", "highlightWidth", "edgeIlliminate", "illuminateAsTranslucent",
    // "lightCount", then "light0", "light1" ...
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Without XML under key nothing changes. Otherwise the lights are
    // replaced by one light for each "light%d" key the set holds below
    // "lightCount"; the relief scale and surface colour keep their values.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    using SxLightList::applyShadowOffset;
    // point = offset - point, and point = point - offset, where offset is the
    // cast-shadow run of the light at index for a height of amount. An empty
    // list changes nothing.
    void applyShadowOffset(SxPoint& point, float amount, int index) const;
    void subtractShadowOffset(SxPoint& point, float amount, int index) const;

    void clearLights();

    // Direction vectors and working colours of the lights, the ambient
    // working colour, the normalisation (so that a flat mid-grey 64 stays 64
    // when normalise is set), the working scale and the normal z factor for
    // an image of this size.
    void prepare(const SxImageRgbaBytes& image, bool normalise);
    void prepare(int width, int height, bool normalise);

    // Lights one pixel (alpha, red, green, blue) by the ambient and the
    // directional lights only.
    void shadeFlatPixel(uint8_t* pixel, const SxVector3& normal) const;

    // ---- Height-map illumination ------------------------------------------
    // The whole destination lit over row bands on worker threads, or with a
    // box (clipped to the source; the caller's box takes the clipped one)
    // that box alone on the calling thread. The mask (0 leaves a pixel, 255
    // lights it fully) and height map must cover the destination.
    void illuminate(const SxImageRgbaBytes* source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                    const FloatGrayImage& heightMap, const SxMaterial& material, float strength, PixelBox* box) const;
    void illuminateRows(const SxImageRgbaBytes* source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                        const FloatGrayImage& heightMap, const SxMaterial& material, float strength,
                        const PixelBox& box) const;
    // Lights one colour at (x, y) for a unit normal and the height there,
    // then moves it towards the lit colour by the opacity.
    void shadePixel(const SxImageRgbaBytes* source, uint8_t* colour, const SxVector3& normal,
                    const SxMaterial& material, float opacity, float height, int x, int y) const;

    // ---- Per-light maps and grey relief ----------------------------------------
    // Boxes are clipped first (the caller's box changes); a box that misses
    // the image changes nothing.
    void computeLightMaps(FloatGrayImage& diffuseMap, FloatGrayImage& highlightMap, const FloatGrayImage& heightMap,
                          const SxMaterial& material, int lightIndex, PixelBox& box) const;
    void applyLightMaps(SxImageRgbaBytes& image, const FloatGrayImage& diffuseMap, const FloatGrayImage& highlightMap,
                        int lightIndex, float opacity, PixelBox& box) const;
    // Without a height map only the bump texture shapes the relief.
    void shadeReliefGrey(SxImageAlphaByte& output, const FloatGrayImage* heightMap, const SxMaterial& material,
                         PixelBox& box) const;

    // ---- Cast shadows ------------------------------------------------------------
    // Projects the masked relief along each light, blurs the coverage and lays
    // the shadows behind the object (mask 255 never receives a shadow).
    void renderCastShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatGrayImage& heightMap,
                           const PixelBox* box, float amount, float spread, bool supersample) const;
    void renderCastShadowsUnmasked(SxImageRgbaBytes& image, const FloatGrayImage& heightMap, const PixelBox* box,
                                   float amount, float spread) const;
    // The region the projected shadows of box can reach, clipped to the map;
    // box is clipped to the map first.
    void shadowBounds(PixelBox& result, PixelBox& box, const FloatGrayImage& heightMap, float amount,
                      float spread) const;
    // Follows a ray from every map point towards each light over the relief.
    void marchShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatGrayImage& heightMap,
                      float amount) const;
    // The same, with shadows only where the ray meets a contour of another
    // height.
    void marchContourShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatGrayImage& heightMap,
                             float amount) const;

    SxArgbColor ambientLight{127, 255, 255, 255};
    float caustic = 0.0f;
    // Stored with the set-up; no pass reads it.
    float highlightWidth = 0.25f;
    // Stored with the set-up; no pass reads it.
    bool edgeIlluminate = false;
    // Divides the z of surface normals: larger is steeper.
    float reliefScale = 1.0f;
    // Prepared image size (the working scale is shadowLengthScale).
    float imageWidth = 1024.0f;
    float imageHeight = 1024.0f;
    // Keep the lit alpha instead of restoring the pixel's own.
    bool translucent = false;
    SxArgbColor surfaceColour{255, 255, 255, 255};
    bool useSurfaceColour = false;
    float normalZFactor = 0.02f;
    // Per render: alpha, red, green, blue.
    float ambientWorkingColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float normalisation = 1.0f;

    float workingScale() const { return shadowLengthScale; }

private:
    void copyFrom(const SxShading& other);
    void marchShadowsWith(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatGrayImage& heightMap,
                          float amount, bool contour) const;
};

// One band of an illumination on its own thread; it owns nothing.
class Illuminate3DThread : public juce::Thread
{
public:
    Illuminate3DThread(const SxShading& shading, const SxImageRgbaBytes* source, SxImageRgbaBytes& destination,
                       const SxImageAlphaByte* mask, const FloatGrayImage& heightMap, const SxMaterial& material,
                       float strength, const PixelBox& box);
    ~Illuminate3DThread() override;
    void run() override;

private:
    const SxShading& shading;
    const SxImageRgbaBytes* source;
    SxImageRgbaBytes& destination;
    const SxImageAlphaByte* mask;
    const FloatGrayImage& heightMap;
    const SxMaterial& material;
    float strength;
    PixelBox box;
};
