#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SpriteSheet;

// One textured quad of a brush stroke: where it lies in the target (pixels, y
// growing with the row), how large and how turned it is (radians, positive
// turns x towards y), which atlas frame it shows, its tint and opacity, and
// the canvas-texture strength the batched renderer grains it with.
class Sprite
{
public:
    Sprite() = default;
    virtual ~Sprite() = default;
    // Stroke lists hold sprites as values: copied and moved as plain records.
    Sprite(const Sprite&) = default;
    Sprite(Sprite&&) = default;
    Sprite& operator=(const Sprite&) = default;
    Sprite& operator=(Sprite&&) = default;

    void setPosition(float x, float y);
    void setTranslation(float x, float y);
    void setOrientation(float angle);
    void setQuadOrigin(float x, float y);
    void setSize(float width, float height);
    // Bytes A, R, G, B in memory order, like a colour word.
    void setColour(uint32_t colour);
    void setOpacity(float value);
    // Takes the frame's corners as texture coordinates of the sheet image.
    void setFrame(const SpriteSheet& sheet, int frameIndex);
    void setName(const juce::String& newName);

    // Scales the placed size and offset; position and quad origin stay.
    virtual void scale(float factor);
    virtual void setTextureStrength(float value);
    virtual float textureStrength() const;
    virtual void setAuxiliaryPair(float a, float b);
    virtual void setOptions(float a, float b, float c);

    juce::String name;
    float position[2] = {0.0f, 0.0f};
    float translation[2] = {0.0f, 0.0f};
    float orientation = 0.0f;
    float quadOrigin[2] = {0.0f, 0.0f};
    float size[2] = {0.0f, 0.0f};
    uint32_t colour = 255; // opaque black
    float opacity = 1.0f;
    // u, v of the corners (left, top), (right, top), (right, bottom), (left, bottom).
    float texCoords[8] = {};
    float strength = 0.0f;
    float auxiliaryPair[2] = {0.0f, 0.0f};
    float options[3] = {0.0f, 0.0f, 0.0f};
    int frameIndex = 0;
};

// Draws one sprite with the program the caller has bound (projection, sheet
// texture and blending set, both attribute arrays enabled). With
// useSheetBuffers the sheet's quad vertices and indices must be bound as array
// and element buffers; otherwise the corners come from client memory.
void drawSprite(const Sprite& sprite, const SpriteSheet& sheet, int positionAttribute, int texCoordAttribute,
                int modelMatrixUniform, int colourUniform, int opacityUniform, int translationUniform,
                bool useSheetBuffers);
