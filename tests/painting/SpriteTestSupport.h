#pragma once

#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteRenderer.h"
#include "painting/sprites/SpriteSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// A frame description as the atlases carry it: a property list with "count"
// and the numbered keys. Extra pairs are appended as they are.
// A render in one call over the whole list.
inline SpriteRenderOptions wholeRender(bool greyScale, const SxImageRgbaBytes* initialImage = nullptr)
{
    SpriteRenderOptions options;
    options.greyScale = greyScale;
    options.initialImage = initialImage;
    return options;
}

// The same options for one call of a render spread over several: it draws the
// slice [start, end) of the list, opens the render when it is the first call
// and reads the picture back when it is the last.
inline SpriteRenderOptions renderCall(SpriteRenderOptions options, float start, float end)
{
    options.startFraction = start;
    options.endFraction = end;
    options.create = start == 0.0f;
    options.release = end == 1.0f;
    if (!options.create)
        options.initialImage = nullptr;
    return options;
}

inline juce::String frameDescription(const std::vector<std::array<int, 4>>& rects,
                                     const std::vector<std::pair<juce::String, juce::String>>& extra = {})
{
    juce::String xml = "<plist><dict><key>count</key><string>" + juce::String(int(rects.size())) + "</string>";
    auto pair = [&xml](const juce::String& k, const juce::String& v)
    { xml += "<key>" + k + "</key><string>" + v + "</string>"; };
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const juce::String n(int(i) + 1);
        pair(n + "_name", "frame" + n);
        pair(n + "_x", juce::String(rects[i][0]));
        pair(n + "_y", juce::String(rects[i][1]));
        pair(n + "_width", juce::String(rects[i][2]));
        pair(n + "_height", juce::String(rects[i][3]));
    }
    for (const auto& [k, v] : extra)
        pair(k, v);
    return xml + "</dict></plist>";
}

// A 64 x 32 sheet of two 32 x 32 frames: a soft round dab with a grey ramp in
// red, and a bristly square, so that blending, tinting and the grey branch all
// see varied values.
inline std::unique_ptr<SpriteSheet> makeTestSheet()
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(64, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t a;
            if (x < 32)
            {
                const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f) / 16.0f;
                a = uint8_t(std::clamp(int((1.0f - d) * 400.0f), 0, 255));
            }
            else
            {
                a = uint8_t(((x + y * 3) % 5) * 60);
            }
            image->setPixel(ColourWord::make(a, uint8_t(x * 4), uint8_t(y * 8), 200), x, y);
        }
    auto sheet = std::make_unique<SpriteSheet>();
    sheet->loadDescription(image, frameDescription({{0, 0, 32, 32}, {32, 0, 32, 32}}), 1.0f);
    return sheet;
}

// Sprites scattered over a target with random sizes, colours, opacities and
// orientations (whole-pixel placements so that quad edges do not fall on
// pixel centres).
inline std::vector<Sprite> makeRandomSprites(const SpriteSheet& sheet, int count, int width, int height, unsigned seed,
                                             bool rotate = true)
{
    std::mt19937 random(seed);
    auto uniform = [&random](float lo, float hi) { return lo + (hi - lo) * float(random() % 100000) / 100000.0f; };
    std::vector<Sprite> sprites;
    for (int i = 0; i < count; ++i)
    {
        Sprite& s = sprites.emplace_back();
        const int frame = int(random() % 2);
        s.setFrame(sheet, frame);
        s.setSize(float(4 + random() % 30), float(4 + random() % 30));
        s.setTranslation(float(int(random() % unsigned(width + 20)) - 10),
                         float(int(random() % unsigned(height + 20)) - 10));
        if (rotate)
            s.setOrientation(uniform(-3.0f, 3.0f));
        if (i % 4 == 3) // the pivot and corner offsets that the effects leave at 0
        {
            s.setPosition(float(int(random() % 9) - 4), float(int(random() % 9) - 4));
            s.setQuadOrigin(float(int(random() % 9) - 4), float(int(random() % 9) - 4));
        }
        s.setColour(uint32_t(random()) | 0x80u);
        s.setOpacity(uniform(0.3f, 1.0f));
        s.setTextureStrength(uniform(0.0f, 1.0f));
    }
    return sprites;
}

inline int spriteMaxByteDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.byteCount(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

// The largest difference of two straight-alpha images once each colour is
// weighed by its alpha: what a viewer sees. Straight colour of nearly
// transparent pixels amplifies the last bit of the framebuffer, so renders
// that reach the same picture by different float paths are compared here.
inline double spriteMaxPremultipliedDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.byteCount(); i += 4)
    {
        const double alphaA = a.pixels[i] / 255.0, alphaB = b.pixels[i] / 255.0;
        worst = std::max(worst, std::abs(double(a.pixels[i]) - double(b.pixels[i])));
        for (size_t k = 1; k < 4; ++k)
            worst = std::max(worst, std::abs(a.pixels[i + k] * alphaA - b.pixels[i + k] * alphaB));
    }
    return worst;
}

// GPU tests start and end with the shared context detached.
class SpriteGpuTest : public ::testing::Test
{
protected:
    void SetUp() override { forceReleaseSharedGLContext(); }
    void TearDown() override
    {
        forceReleaseSharedGLContext();
        EXPECT_FALSE(GPUImageOpenGLESContext::sharedInstance().isCurrentOnThisThread());
    }
};
