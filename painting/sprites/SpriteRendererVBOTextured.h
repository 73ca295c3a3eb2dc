#pragma once

#include "painting/sprites/SpriteRenderer.h"

#include <cstdint>
#include <vector>

class SxImageAlphaByte;

// One piece of a target drawn into a framebuffer of its own.
struct SpriteTile
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const SpriteTile& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The batched sprite renderer the painting effects draw their strokes with:
// each sprite becomes four vertices carrying its whole placement, colour and
// opacity, so a batch of up to 2000 sprites is one draw call. A target with a
// side above the framebuffer limit is drawn in tiles (quadrants while each
// side is at most twice the limit, a finer grid beyond) and pasted together on
// read-back. An optional canvas image grains each stroke's alpha with a tiled
// paper texture, as strongly as each sprite's texture strength says.
class SpriteRendererVBOTextured : public SpriteRenderer
{
public:
    static constexpr int kBatchSize = 2000;
    static constexpr int kDefaultFramebufferSideLimit = 4000;

    // The canvas is not owned and may be null (no paper grain).
    SpriteRendererVBOTextured(SpriteSheet* sheet, const SxImageAlphaByte* canvasImage, float canvasTextureScale);
    ~SpriteRendererVBOTextured() override = default;

    // Forwards to renderSpritesBatched; the target's own size is used.
    void renderSprites(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites, int width, int height,
                       const SpriteRenderOptions& options) override;

    // As SpriteRenderer::renderSprites, except that the release call always
    // reads back straight A, R, G, B, in one framebuffer or in tiles alike.
    // Later calls of one render must use a target of the size the create call
    // had; a call with another size draws nothing (and reads nothing back),
    // logged.
    virtual void renderSpritesBatched(SxImageRgbaBytes& target, const std::vector<Sprite>& sprites,
                                      const SpriteRenderOptions& options);

    // A name under which the grey canvas texture is kept between renders;
    // only for a canvas image whose pixels stay the same for the process.
    void setCanvasTextureKey(const juce::String& key) { canvasTextureKey = key; }

    juce::String vertexShaderSource() const override;
    juce::String fragmentShaderSource() const override;
    void prepareTextures(const SxImageRgbaBytes& target, bool create, bool quadrants) override;
    void releaseTextures(bool release) override;

    // The largest framebuffer side the renderer uses (further limited by
    // GL_MAX_TEXTURE_SIZE). A setting, so that tests can reach the tiled path
    // with small targets; takes effect at the next create call.
    void setFramebufferSideLimit(int limit) { framebufferSideLimit = limit; }
    int getFramebufferSideLimit() const { return framebufferSideLimit; }

    // The tiles of a width x height target for a framebuffer side limit: the
    // whole target when both sides fit; else a grid of at least 2 x 2, row by
    // row, each tile at most limit pixels a side, edges at (size x i) / n.
    static std::vector<SpriteTile> layoutTiles(int width, int height, int limit);

    const std::vector<SpriteTile>& currentTiles() const { return tiles; }

protected:
    GLuint tileFramebuffer(size_t i) const { return i == 0 ? framebuffer : quadrantFramebuffers[i - 1]; }
    GLuint tileTexture(size_t i) const { return i == 0 ? renderTexture : quadrantTextures[i - 1]; }
    bool createFramebuffers(int width, int height);
    void deleteFramebuffers();
    void deleteStreams();

    const SxImageAlphaByte* canvasImage = nullptr;
    float canvasTextureScale = 1.0f;
    GLuint canvasTexture = 0;
    juce::String canvasTextureKey;
    // Tiles 1 and on; tile 0 is SpriteRenderer::framebuffer and renderTexture.
    std::vector<GLuint> quadrantFramebuffers;
    std::vector<GLuint> quadrantTextures;

private:
    int framebufferSideLimit = kDefaultFramebufferSideLimit;
    std::vector<SpriteTile> tiles;
    int createdWidth = 0;
    int createdHeight = 0;

    // One stream per attribute, made at the first batch of a call.
    enum Stream
    {
        pivotStream,
        translationStream,
        orientationStream,
        positionStream,
        colourStream,
        opacityStream,
        strengthStream,
        optionsStream,
        texCoordStream,
        streamCount
    };
    GLuint streamBuffers[streamCount] = {};
    size_t streamCapacity = 0; // sprites the streams were made for

    // The vertices and indices of up to kBatchSize sprites, one stream per
    // attribute.
    struct SpriteBatch
    {
        std::vector<float> streams[streamCount];
        std::vector<uint16_t> indices;
        size_t count = 0;

        void clear();
    };

    // The steps of renderSpritesBatched, in order. The framebuffers of the
    // call: made on the create call, else those of the create call when the
    // size matches; false when there is nothing to draw into.
    bool framebuffersFor(int width, int height, bool create);
    // Draws the starting picture into every tile.
    void startTiles(const SpriteRenderOptions& options);
    // Binds the program, the sheet and the subclass textures, sets blending,
    // fills locations with each stream's attribute, and clears the tiles of a
    // new render that has no starting picture.
    void prepareDrawing(const SxImageRgbaBytes& target, const SpriteRenderOptions& options, int locations[]);
    // Appends the four vertices and six indices of one sprite.
    void appendSprite(SpriteBatch& batch, const Sprite& sprite) const;
    // Uploads the batch and draws it into every tile.
    void drawBatchIntoTiles(const SpriteBatch& batch, const SxImageRgbaBytes& target, const int locations[]);
    // Reads every tile back into its place in the target, straight A, R, G, B.
    void readTilesBack(SxImageRgbaBytes& target);
};
