// Shadows, colour regions and the sprite renderer variants on the sample
// portrait, side by side in build/gpu-extras-contact-sheet.png for looking at.
#include "../gpu/ShadowTestLight.h"
#include "../support/TestEnvironment.h"
#include "SpriteTestSupport.h"
#include "gpu/GPUImageColourRegions.h"
#include "gpu/GPUImageShadowFilters.h"
#include "gpu/SxLight.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaFloat.h"
#include "painting/sprites/SpriteRendererVariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using GpuExtrasContactSheet = SpriteGpuTest;

// The shadow passes draw into the image they are given, so each gets its own copy and the loaded
// photo stays unchanged.
SxRef<SxImageRgbaBytes> copyOf(const SxImageRgbaBytes& image)
{
    return image.clone();
}

// The weights add up to 100, so the result stays within 0 to 255; pure green gives 255 × 59 / 100
// = 150. Alpha is ignored.
int luminance(uint32_t p)
{
    return (ColourWord::red(p) * 30 + ColourWord::green(p) * 59 + ColourWord::blue(p) * 11) / 100;
}

// Six colours by k-means in RGB from evenly spread starting pixels; alpha of
// the index image = entry + 1.
std::vector<SxArgbColor> posterize(const SxImageRgbaBytes& photo, SxImageRgbaBytes& index, SxImageRgbaBytes& shown)
{
    // Both output images must have the photo's size, because one byte offset is used for all
    // three.
    const int count = 6;
    std::vector<std::array<double, 3>> centres(count);
    for (int n = 0; n < count; ++n)
    {
        // Starting colours spread over the lightness range.
        const double t = (n + 0.5) / count;
        // The start is a row of greys, from 21.25 for n = 0 to 233.75 for n = 5. Nothing is
        // random, so the same photo gives the same palette in every run.
        centres[size_t(n)] = {255.0 * t, 255.0 * t, 255.0 * t};
    }
    const size_t pixels = size_t(photo.width) * size_t(photo.height);
    std::vector<int> label(pixels, 0);
    // A fixed ten rounds, with no test for having settled. Each round first labels the pixels and
    // then moves the centres, so at the end every centre that has pixels is the mean of exactly
    // those carrying its label.
    for (int round = 0; round < 10; ++round)
    {
        // Three channel sums and, in the last place, the number of pixels; they start from zero in
        // every round.
        std::vector<std::array<double, 4>> sums(count, {0, 0, 0, 0});
        for (size_t i = 0; i < pixels; ++i)
        {
            const uint8_t* p = photo.pixels + i * 4;
            double best = 1e30;
            for (int n = 0; n < count; ++n)
            {
                const auto& c = centres[size_t(n)];
                // Byte 0 is alpha and takes no part. The squared distance is enough, as only the
                // order matters.
                const double d = (p[1] - c[0]) * (p[1] - c[0]) + (p[2] - c[1]) * (p[2] - c[1]) + (p[3] - c[2]) * (p[3] - c[2]);
                // On equal distances the lower entry wins.
                if (d < best)
                {
                    best = d;
                    label[i] = n;
                }
            }
            auto& s = sums[size_t(label[i])];
            s[0] += p[1];
            s[1] += p[2];
            s[2] += p[3];
            s[3] += 1.0;
        }
        // A centre that won no pixels stays where it was; dividing by its count would be 0 / 0 and
        // spoil the palette.
        for (int n = 0; n < count; ++n)
            if (sums[size_t(n)][3] > 0)
                for (int c = 0; c < 3; ++c)
                    centres[size_t(n)][size_t(c)] = sums[size_t(n)][size_t(c)] / sums[size_t(n)][3];
    }
    std::vector<SxArgbColor> palette;
    for (const auto& c : centres)
        palette.push_back(SxArgbColor(255, uint8_t(std::lround(c[0])), uint8_t(std::lround(c[1])), uint8_t(std::lround(c[2]))));
    for (size_t i = 0; i < pixels; ++i)
    {
        const SxArgbColor& c = palette[size_t(label[i])];
        uint8_t* ix = index.pixels + i * 4;
        // Labels 0 to 5 are stored as 1 to 6, which keeps 0 free for no region. Whoever looks up
        // the palette must take the 1 off again.
        ix[0] = uint8_t(label[i] + 1);
        ix[1] = ix[2] = ix[3] = 0;
        uint8_t* s = shown.pixels + i * 4;
        s[0] = 255;
        s[1] = c.red;
        s[2] = c.green;
        s[3] = c.blue;
    }
    return palette;
}

// One frame, 64 x 32: a tapered, bristly dab in warm greys.
std::unique_ptr<SpriteSheet> brushSheet()
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(64, 32));
    // The fixed seed makes the sheet the same in every run. There is one bristle value for each
    // row, from 0.55 to just under 1, so the streaks run along the dab.
    std::mt19937 random(4);
    std::vector<float> bristles(32);
    for (auto& b : bristles)
        b = 0.55f + 0.45f * float(random() % 1000) / 1000.0f;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Both are taken at pixel centres: u runs from 0 to 1 along the dab, v from -1 to 1
            // across it.
            const float u = (float(x) + 0.5f) / 64.0f;
            const float v = (float(y) + 0.5f) / 32.0f * 2.0f - 1.0f;
            // The sine closes the dab at both ends and the second factor makes it fuller towards
            // the right: about 0.49 at u = 0.25, but 0.64 at u = 0.75.
            const float width = std::sin(u * float(M_PI)) * (0.6f + 0.4f * u);
            // The factor 6 spreads the edge over a sixth of the half height, 16 / 6 or about 2.7
            // rows, instead of a hard step.
            const float inside = std::clamp((width - std::fabs(v)) * 6.0f, 0.0f, 1.0f);
            const uint8_t a = uint8_t(255.0f * inside * bristles[size_t(y)]);
            // The tone runs from 205 to 249 and so fits in a byte. Less green and still less blue
            // make the grey warm.
            const uint8_t tone = uint8_t(150 + 100 * bristles[size_t(y)]);
            image->setPixel(ColourWord::make(a, tone, uint8_t(tone * 0.9f), uint8_t(tone * 0.75f)), x, y);
        }
    auto sheet = std::make_unique<SpriteSheet>();
    sheet->loadDescription(image, frameDescription({{0, 0, 64, 32}}), 1.0f);
    return sheet;
}

// 2000 strokes across the gradient, coloured (and toned) from the photo.
std::vector<Sprite> strokesOver(const SpriteSheet& sheet, const SxImageRgbaBytes& photo)
{
    std::mt19937 random(8);
    std::vector<Sprite> sprites;
    // Reads beyond the border give the nearest border pixel, which the gradient below needs, as it
    // looks 3 pixels to each side. The photo must not be empty, or the upper limit would fall
    // below the lower one.
    const auto at = [&](int x, int y)
    { return photo.getPixel(std::clamp(x, 0, photo.width - 1), std::clamp(y, 0, photo.height - 1)); };
    for (int i = 0; i < 2000; ++i)
    {
        const int x = int(random() % unsigned(photo.width));
        const int y = int(random() % unsigned(photo.height));
        // The gradient is the lightness difference across 6 pixels. It needs its sign, as atan2
        // takes the direction from it.
        const float gx = float(luminance(at(x + 3, y)) - luminance(at(x - 3, y)));
        const float gy = float(luminance(at(x, y + 3)) - luminance(at(x, y - 3)));
        Sprite s;
        s.setFrame(sheet, 0);
        const float length = 18.0f + float(random() % 22);
        s.setSize(length, length * 0.45f);
        s.setTranslation(float(x), float(y));
        // Strokes lie a quarter turn from the gradient, that is along the edges: gx = 100 and gy =
        // 0, an upright edge, gives π/2. Below a sum of 6 the direction would be little more than
        // noise, so a fixed 0.5 radians is used.
        s.setOrientation(std::abs(gx) + std::abs(gy) < 6.0f ? 0.5f : std::atan2(gy, gx) + float(M_PI / 2));
        const uint32_t colour = at(x, y);
        s.setColour(colour | 0xffu);
        s.setOpacity(0.85f);
        s.setTextureStrength(0.6f);
        s.setOptions(float(luminance(colour)) / 255.0f, 0.0f, 0.0f);
        sprites.push_back(std::move(s));
    }
    return sprites;
}
} // namespace

TEST_F(GpuExtrasContactSheet, ShadowsRegionsAndRenderersOnThePortrait)
{
    juce::String reason;
    auto photo = loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/astronaut.png"), &reason);
    // Must stop the test here, since everything below reads through the photo.
    ASSERT_TRUE(photo) << reason;
    const int w = photo->width;
    const int h = photo->height;
    std::vector<std::pair<juce::String, SxRef<SxImageRgbaBytes>>> cells;

    // Shadows: relief from the photo's lightness in four steps, and the
    // portrait cut to a disc over flat ground.
    {
        std::vector<float> reliefValues(size_t(w) * size_t(h));
        // The integer division makes the steps: lightness 130 gives 130 / 64 = 2 and a height of
        // 60. The possible heights are 0, 30, 60 and 90.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reliefValues[size_t(y) * size_t(w) + size_t(x)] = float(luminance(photo->getPixel(x, y)) / 64) * 30.0f;
        // The image is given a pointer into the vector, so the vector must neither be resized nor
        // go away while the relief is in use.
        const FloatGrayImage relief{reliefValues.data(), w, h};
        SxLightList one;
        // The direction is a fraction of a turn: 0.125 is 45 degrees, and the second light at
        // 0.625 stands half a turn away, opposite the first.
        one.addLight(lightFrom(0.125f, 0));
        SxLightList two;
        two.addLight(lightFrom(0.125f, 0));
        two.addLight(lightFrom(0.625f, 160));
        auto paper = copyOf(*photo);
        ASSERT_TRUE(gpuRenderShadowPaper(*paper, relief, one, 0, 1.0f));
        auto disc = copyOf(*photo);
        // Everything farther from the centre than 0.3 of the width becomes wholly transparent,
        // which leaves the drop shadow an outline to fall from and empty ground to show on.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x - w / 2.0, y - h / 2.0) > w * 0.3)
                    disc->setPixel(0, x, y);
        std::vector<float> groundValues(size_t(w) * size_t(h), 0.0f);
        const FloatGrayImage ground{groundValues.data(), w, h};
        // Each drop shadow starts from the bare disc; drawing the second onto the first would add
        // the shadows up.
        auto dropOne = copyOf(*disc);
        ASSERT_TRUE(gpuDropShadow(*dropOne, ground, one, 300.0f, 1.0f));
        auto dropTwo = copyOf(*disc);
        ASSERT_TRUE(gpuDropShadow(*dropTwo, ground, two, 300.0f, 1.0f));
        // This is the loaded photo itself, not a copy, so a later step that wrote to it would
        // change this cell too.
        cells.push_back({"photo", photo});
        cells.push_back({"paper shadow, light lower right", paper});
        cells.push_back({"drop shadow, one light (lower right)", dropOne});
        cells.push_back({"drop shadow, two lights (red: upper left)", dropTwo});
    }

    // Colour regions of the photo posterized to six colours.
    {
        SxImageRgbaBytes index(w, h);
        auto posterized = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
        const std::vector<SxArgbColor> palette = posterize(*photo, index, *posterized);
        // The accumulating call fills brightness and ids, and the wet painting further down reads
        // them, so the two calls must keep this order.
        SxImageAlphaByte brightness(w, h);
        SxImageAlphaByte ids(w, h);
        SxImageAlphaByte none(w, h);
        // Cleared by hand, so that the zeros passed to both calls do not depend on how a new image
        // starts out.
        std::memset(none.pixels, 0, none.byteCount());
        ASSERT_TRUE(gpuAccumulateColourRegions(brightness, ids, none, index, palette, 6.0f, 0.5f, 2.0f, false, 1.0f));
        auto regions = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
        auto brightnessShown = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
        brightnessShown->setGreyFromAlpha(brightness);
        int named = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const int id = ids.getRow(y)[x];
                named += id > 0;
                // Ids count from 1, so entry id - 1 is shown. An id of 0 or beyond the palette
                // turns white instead of reading outside the vector.
                const SxArgbColor c = id > 0 && id <= int(palette.size()) ? palette[size_t(id - 1)] : SxArgbColor(255, 255, 255, 255);
                regions->setPixel(ColourWord::make(255, c.red, c.green, c.blue), x, y);
            }
        // At least nine tenths of the pixels must have got an id: for 100 x 100 pixels, more than
        // 9000.
        EXPECT_GT(named, w * h * 9 / 10);
        auto wet = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
        ASSERT_TRUE(gpuPaintWetColourRegions(*wet, brightness, ids, none, palette, 1.0f, 0.6f, 3.0f, false, 1.0f));
        cells.push_back({"posterized to six colours", posterized});
        cells.push_back({"accumulated regions (palette colour of the id)", regions});
        cells.push_back({"accumulated brightness map", brightnessShown});
        cells.push_back({"painted wet", wet});
    }

    // 2000 strokes through four renderer variants, on paper.
    {
        // The renderers below get only a plain pointer to the sheet, so it has to outlive them;
        // the same goes for the canvas.
        auto sheet = brushSheet();
        const std::vector<Sprite> list = strokesOver(*sheet, *photo);
        SxImageAlphaByte canvas(128, 128);
        roughen(canvas, 5.0f, 1.0f, 6);
        auto paper = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
        fill(*paper, ColourWord::make(255, 240, 234, 222));
        const uint32_t light = ColourWord::make(255, 255, 248, 235);
        // These are functions and not finished renderers, so each renderer is built when its turn
        // comes and gone before the next. They capture by reference and must not be kept beyond
        // this block.
        const std::vector<std::pair<const char*, std::function<std::unique_ptr<SpriteRenderer>()>>> variants{
            {"depth renderer",
             [&] { return std::make_unique<SpriteRendererVBOTextured_Depth>(sheet.get(), &canvas, 1.0f, 45.0f, 40.0f, 1.0f, light); }},
            {"spill renderer, spill 0.8",
             [&] {
                 return std::make_unique<SpriteRendererVBOTextured_Spill>(sheet.get(), &canvas, 1.0f, photo.get(), 0.8f,
                                                                          45.0f, 40.0f, 1.0f, light);
             }},
            {"charcoal renderer, spill 0.8",
             [&] {
                 return std::make_unique<SpriteRendererCharcoal>(sheet.get(), &canvas, 1.0f, std::array<float, 2>{0, 0},
                                                                 photo.get(), 0.8f);
             }},
            {"colour brush renderer, sepia 0.5",
             [&] { return std::make_unique<SpriteRendererColorBrush>(sheet.get(), 0.5f, &canvas, 1.0f); }},
        };
        for (const auto& [name, make] : variants)
        {
            auto renderer = make();
            // Every variant starts from an image of its own with the same strokes and paper, so
            // differences between the cells come from the renderer and its settings.
            auto out = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
            renderer->renderSprites(*out, list, w, h, wholeRender(true, paper.get()));
            cells.push_back({name, out});
        }
    }

    const int columns = 4;
    const int strip = 22;
    // Rounds up, so that a part-filled last row still gets its room: the 12 cells give 15 / 4 = 3
    // rows, and a 13th would give 4.
    const int rows = int(cells.size() + columns - 1) / columns;
    juce::Image sheet(juce::Image::RGB, columns * w, rows * (h + strip), true);
    {
        // The inner block ends the drawing before the sheet is read for writing.
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(0xffe8e4dc));
        for (size_t n = 0; n < cells.size(); ++n)
        {
            const int x = int(n % columns) * w;
            const int y = int(n / columns) * (h + strip);
            // The title strip lies above its picture, so the picture starts one strip lower than
            // the cell.
            g.drawImageAt(toJuceImage(*cells[n].second), x, y + strip);
            g.setColour(juce::Colours::black);
            g.setFont(15.0f);
            g.drawText(cells[n].first, x + 6, y, w - 12, strip, juce::Justification::centredLeft);
        }
    }
    const juce::File out = juce::File(ZOV_BUILD_DIR).getChildFile("gpu-extras-contact-sheet.png");
    // Removed first, so that after a failed write no old sheet is left to be taken for the new
    // one.
    out.deleteFile();
    EXPECT_TRUE(writeImageFile(SxImageRgbaBytes(sheet), out));
}
