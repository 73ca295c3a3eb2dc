#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;
struct FloatGrayImage;

// The surface a light falls on in the height-map shading: specular strength
// and gloss, colour and environment images mixed into the surface colour, a
// refraction amount, and a bump texture (tiled or stretched, with depth, scale,
// offset and a perspective warp) that roughens the height map. A plain value
// with public fields; it owns none of its images.
class SxMaterial
{
public:
    SxMaterial() = default;
    virtual ~SxMaterial() = default;

    // Keeps the flag and the height map and derives the specular exponent and
    // scale from the gloss and the working scale from the map's larger side.
    void prepare(const FloatGrayImage* heightMap, bool textureFactorFlag);

    // The bump-texture height at (x, y) of an image of the given size; 0
    // without a bump texture.
    float textureHeight(float x, float y, float width, float height) const;

    // Set: the bump-texture factor is 1.0; clear: 1.35.
    uint8_t textureFactorFlag = 0;
    float specularStrength = 0.15f;
    float gloss = 1.0f;
    float colourImageMix = 0.2f;
    // How far the source is sampled off along the normal, per unit of height.
    float refraction = 0.0f;
    float textureDepth = 0.3f;
    // Size of one bump-texture tile.
    float textureScale = 0.5f;
    float textureOffsetX = 0.0f;
    float textureOffsetY = 0.0f;
    // Tile the bump texture; otherwise it is stretched over the image.
    bool tile = false;
    float environmentMix = 0.0f;
    // Strength of the perspective warp of bump-texture coordinates.
    float warpAmount = 0.0f;
    const FloatGrayImage* heightMap = nullptr;
    const SxImageRgbaBytes* colourImage = nullptr;
    const SxImageRgbaBytes* environmentImage = nullptr;
    const SxImageAlphaByte* bumpTexture = nullptr;
    // The larger height-map side / 1024.
    float scale = 1.0f;
    float specularScale = 0.0f;
    float specularExponent = 0.0f;
};

// Moves (x, y) towards the centre of the height map (away from it for a
// negative height) in proportion to the height under the point and the
// amount, and keeps it inside the map. A map without pixels leaves it alone.
void perspectiveDisplace(float& x, float& y, const FloatGrayImage& heightMap, float amount);
