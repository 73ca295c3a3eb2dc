/*
 * Puts two sample photos through a table of finishes and pastes the results into one labelled
 * picture beside the test program. Each table entry pairs a title with a function that changes an
 * image in place; the loop gives it a fresh copy of the photo, checks that some byte changed and
 * draws it in its cell. The content pack must be found first, and both photos must load before
 * their widths set the cell size.
 */
#include "generators/CanvasTextures.h"
#include "generators/ColourLists.h"
#include "generators/ImageBlends.h"
#include "generators/NoiseGrain.h"
#include "generators/ToneCurves.h"
#include "imaging/ContentPack.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "support/TestEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Builds an opaque colour; each part is narrowed to a byte, so it should lie in 0 to 255.
uint32_t rgb(int r, int g, int b)
{
    return ColourWord::make(255, uint8_t(r), uint8_t(g), uint8_t(b));
}

SxRef<SxImageRgbaBytes> loadScaled(const char* name, int height)
{
    juce::String reason;
    auto photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile(juce::String("samples/") + name), &reason);
    // Multiplying before dividing keeps the integer width right: 512 by 600 at height 300 gives
    // 153600 / 600 = 256, while 512 / 600 first would give 0. A photo that failed to load is
    // returned as null for the caller to check.
    if (photo)
        resizeInPlace(*photo, photo->width * height / photo->height, height, ResampleMode::areaAverage);
    return photo;
}
} // namespace

// The portrait and landscape samples through the colour, tone and texture
// finishes, side by side in the build folder for a person to look at. The
// test checks that each panel changed the photo and that colour replacement
// leaves only palette colours.
TEST(FinishesContactSheet, ColourToneAndTextureOfTheSamplePhotos)
{
    setContentPackFolder({});
    // GTEST_SKIP returns from the test at once, so without the pack no sheet is written and
    // nothing fails.
    if (!getContentPackFile().existsAsFile())
        GTEST_SKIP() << "no pack beside the test program; the build makes it";
    const std::vector<uint32_t> stops = {rgb(20, 12, 60), rgb(110, 30, 110), rgb(220, 90, 50), rgb(250, 200, 80),
                                         rgb(255, 255, 235)};
    const std::vector<uint32_t> palette = {rgb(28, 26, 32),   rgb(86, 60, 48),    rgb(150, 110, 80), rgb(226, 196, 160),
                                           rgb(70, 96, 128),  rgb(140, 170, 200), rgb(90, 120, 60),  rgb(190, 60, 50)};
    struct Panel
    {
        // An empty finish marks the untouched photo, which is drawn for comparison and left out of
        // the change check.
        const char* title;
        std::function<void(SxImageRgbaBytes&)> finish;
    };
    // Lambdas that capture by reference use stops and palette when they run, so both lists must
    // outlive this table.
    const std::vector<Panel> panels = {
        {"photo", nullptr},
        {"duotone, sepia", [](SxImageRgbaBytes& i) { duotoneTintRgba(i, rgb(170, 120, 70), 1.0f); }},
        {"gradient map, five stops", [&](SxImageRgbaBytes& i) { gradientMapFiveStops(stops, i); }},
        {"gradient map, smoothed", [&](SxImageRgbaBytes& i) { gradientMapSmoothed(i, stops); }},
        {"random tint curves, seed 7",
         [](SxImageRgbaBytes& i) { applyRandomTintCurves(i, SxImageRgbaBytes(i), 7, 1.0f, 1.0f, 1.0f); }},
        {"soft focus, warm",
         [](SxImageRgbaBytes& i) { softFocusTint(i, rgb(255, 200, 150), 0.25f, 8.0f, 0.6f, 0.2f); }},
        {"glow of bright areas",
         [](SxImageRgbaBytes& i) {
             SxImageRgbaBytes unused(1, 1);
             addBrightAreaGlow(unused, i, rgb(255, 230, 180), 0.3f, 24.0f, 0.9f);
         }},
        {"grain, strength 1", [](SxImageRgbaBytes& i) { applyGrainRgba(i, nullptr, 4.0f, 1.0f, 11, 1.0f); }},
        {"canvas, amount 4",
         [](SxImageRgbaBytes& i) {
             // The texture is written into i, so the call reads from a copy taken beforehand.
             const SxImageRgbaBytes source(i);
             EXPECT_TRUE(applyCanvasTexture(source, i, 4.0f));
         }},
        {"fibres on the grey",
         [](SxImageRgbaBytes& i) {
             // The fibres work on one channel, so the photo goes to grey and back and this panel
             // loses its colour.
             SxImageAlphaByte grey(i.width, i.height);
             grey.setGreyFrom(i);
             EXPECT_TRUE(applyFiberTexture(grey, "Oil_Effect_General", 1.0f));
             i.setGreyFromAlpha(grey);
         }},
        {"eight palette colours",
         [&](SxImageRgbaBytes& i) {
             // The replacement gets its own list; palette is read again by the check below and by
             // the swatches panel.
             std::vector<uint32_t> sorted = palette;
             replaceColorsThreaded(i, sorted, true);
             // A negative index means the colour is not in the palette, so a single blended pixel
             // fails the test.
             for (uint32_t c : collectUniqueColors(i))
                 EXPECT_GE(indexOfColour(palette, c), 0) << std::hex << c;
         }},
        {"the palette's swatches", [&](SxImageRgbaBytes& i) { drawColorSwatches(i, palette); }},
    };

    const int height = 300, titleHeight = 22, columns = 6;
    std::vector<SxRef<SxImageRgbaBytes>> photos = {loadScaled("grace_hopper.jpg", height),
                                                   loadScaled("seeding_by_Clements_Engelhardt.jpg", height)};
    ASSERT_TRUE(photos[0] && photos[1]);
    // Both photos are 300 high but may differ in width, so the wider one sets the column width.
    const int cell = std::max(photos[0]->width, photos[1]->width);
    // Rounds up: 12 panels in 6 columns give 17 / 6 = 2 rows, and a thirteenth would give 18 / 6 =
    // 3.
    const int rowsPerPhoto = int(panels.size() + columns - 1) / columns;
    juce::Image sheet(juce::Image::ARGB, cell * columns, (height + titleHeight) * rowsPerPhoto * 2, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::black);
    g.setFont(15.0f);
    for (size_t p = 0; p < photos.size(); ++p)
        for (size_t i = 0; i < panels.size(); ++i)
        {
            // A new copy for each panel keeps the finishes from piling up and leaves the original
            // for the comparison.
            SxImageRgbaBytes panel(*photos[p]);
            if (panels[i].finish)
            {
                panels[i].finish(panel);
                EXPECT_NE(std::memcmp(panel.pixels, photos[p]->pixels, panel.byteCount()), 0) << panels[i].title;
            }
            const int x = int(i % columns) * cell;
            // The second photo starts below all rows of the first: p = 1, i = 7 gives row 1 * 2 +
            // 1 = 3, so y = 3 * 322 = 966.
            const int y = (int(p) * rowsPerPhoto + int(i / columns)) * (height + titleHeight);
            g.drawImageAt(toJuceImage(panel), x, y + titleHeight);
            g.setColour(juce::Colours::white);
            g.drawText(panels[i].title, x + 6, y, cell - 12, titleHeight, juce::Justification::centredLeft);
        }
    juce::String reason;
    const juce::File out = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getChildFile("finishes-contact-sheet.png");
    EXPECT_TRUE(writeImageFile(SxImageRgbaBytes(sheet), out, {}, &reason)) << reason;
}
