// The bevels, the lit and creased paper sheet and the paper embosses on the
// sample portrait, side by side in build/painting-relief-contact-sheet.png.
#include "../support/TestEnvironment.h"
#include "ContactSheet.h"
#include "LightingTestSupport.h"
#include "imaging/ContentPack.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageSampling.h"
#include "painting/lighting/BevelRenderer.h"
#include "painting/lighting/PaperCreases.h"
#include "painting/lighting/PaperTextures.h"
#include "painting/lighting/ShadeMap.h"
#include "painting/lighting/SxMaterial.h"
#include "painting/lighting/SxShading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int kTileW = 384;
constexpr int kTileH = 450;
const uint32_t table = ColourWord::make(255, 58, 62, 70);

using ContactSheet::meanDifference;

SxRef<SxImageRgbaBytes> loadPortrait()
{
    auto loaded = loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"));
    if (!loaded)
        return nullptr;
    auto photo = solidImage(kTileW, kTileH, 0);
    resampleFrom(*photo, *loaded, PixelBox(0, 0, float(loaded->width - 1), float(loaded->height - 1)),
                 PixelBox(0, 0, kTileW - 1, kTileH - 1), ResampleMode::areaAverage);
    return photo;
}

// The portrait inside a rounded card shape, bevelled onto the table.
SxRef<SxImageRgbaBytes> bevelled(const SxImageRgbaBytes& photo, int style, float size, SxArgbColor band,
                                 SxShading* shading)
{
    auto out = solidImage(kTileW, kTileH, table);
    SxImageAlphaByte mask(kTileW, kTileH);
    drawRectangle(mask, PixelBox(30.0f, 30.0f, float(kTileW - 31), float(kTileH - 31)), 255, 255, 24.0f, 1.0f);
    TestHeightMap heights(kTileW, kTileH);
    SxImageAlphaByte border(kTileW, kTileH);
    renderBevel(*out, photo, mask, heights.image, &border, size, 0.6f, band, 17, style, 1.5f, 1.0f, true, shading);
    return out;
}

// A sheet of paper on the table: creased by two ridges, a groove and a step,
// its top-right corner folded over, lit by two lights, casting shadows.
SxRef<SxImageRgbaBytes> creasedSheet()
{
    const int W = kTileW, H = kTileH;
    const uint32_t paper = ColourWord::make(255, 238, 233, 220);
    auto sheet = solidImage(W, H, paper);
    TestHeightMap heights(W, H);
    SxImageAlphaByte grain(W, H);
    roughen(grain, 3.0f, 1.0f, 5);

    std::vector<SxSegment> lines{
        SxSegment({0.0f, 150.0f}, {383.0f, 110.0f}), SxSegment({120.0f, 0.0f}, {150.0f, 449.0f}),
        SxSegment({0.0f, 330.0f}, {383.0f, 380.0f}), SxSegment({260.0f, 200.0f}, {300.0f, 449.0f})};
    std::vector<SxCreaseData> creases(4);
    creases[0].creaseType = SxCreaseData::broadRidge;
    creases[0].wayUp = 1;
    creases[1].creaseType = SxCreaseData::narrowRidge;
    creases[1].depth = 0.9f;
    creases[2].creaseType = SxCreaseData::groove;
    creases[2].width = 5.0f;
    creases[2].depth = 0.4f;
    creases[3].creaseType = SxCreaseData::step;
    creases[3].width = 14.0f;
    creases[3].wayUp = 1;
    renderCreases(heights.image, nullptr, lines, creases, &grain);

    // The corner beyond the fold line is folded back over the sheet.
    auto flap = solidImage(W, H, 0);
    std::vector<SxSegment> foldLines{SxSegment({250.0f, 0.0f}, {383.0f, 120.0f})};
    std::vector<SxCreaseData> folds(1);
    folds[0].creaseType = SxCreaseData::foldOver;
    renderCreaseFolds(*sheet, *flap, heights.image, foldLines, folds, &grain, 1.0f);
    // Gentler relief than the renderers' full depth, for a sheet seen whole.
    for (float& h : heights.values)
        h *= 0.12f;
    SxImageAlphaByte flapMask(W, H);
    flapMask.copyAlphaFrom(*flap);
    const uint32_t back = ColourWord::make(255, 225, 222, 212);
    fillColourThroughMask(*sheet, back, flapMask);
    for (size_t i = 0; i < heights.values.size(); ++i)
        heights.values[i] += float(flapMask.pixels[i]) / 255.0f * 0.4f;

    SxShading shading;
    shading.lights[0]->strength = 0.6f;
    auto second = std::make_unique<SxLight>(0.1f, 0.35f, SxArgbColor(255, 255, 236, 210));
    second->strength = 0.35f;
    shading.addLight(std::move(second));
    shading.prepare(*sheet, true);
    SxMaterial material;
    material.prepare(&heights.image, true);
    SxImageAlphaByte paperMask(W, H);
    paperMask.copyAlphaFrom(*sheet);
    shading.illuminate(sheet.get(), *sheet, &paperMask, heights.image, material, 1.0f, nullptr);

    // The folded flap casts its shadow onto the sheet; the ridges shade
    // what lies behind them.
    SxShading low;
    low.lights[0]->elevation = 0.3f;
    low.lights[0]->shadowStrength = 0.45f;
    low.lights[0]->shadowHeight = 0.4f;
    low.lights[0]->shadowRadius = 4.0f;
    low.prepare(*sheet, false);
    // The flap on a layer of its own, laid over the sheet with its shadow.
    auto flapLayer = sheet->clone();
    multiplyAlphaByMask(*flapLayer, flapMask);
    low.renderCastShadows(*flapLayer, &flapMask, heights.image, nullptr, 1.0f, 0.3f, true);
    compositeOver(*sheet, *flapLayer);
    low.lights[0]->shadowStrength = 0.25f;
    low.marchShadows(*sheet, &paperMask, heights.image, 0.6f);

    auto out = solidImage(W, H, table);
    compositeOver(*out, *sheet);
    return out;
}
} // namespace

TEST(ReliefContactSheet, BevelsCreasedSheetAndEmbosses)
{
    const auto photo = loadPortrait();
    ASSERT_TRUE(photo);
    // The program's own content pack, as the build makes it.
    setContentPackFolder(juce::File(ZOV_BUILD_DIR).getChildFile("bin"));

    std::vector<std::pair<juce::String, SxRef<SxImageRgbaBytes>>> tiles;
    SxShading shading;
    tiles.emplace_back("torn edge, lit (style 0)",
                       bevelled(*photo, 0, 0.4f, SxArgbColor(255, 244, 240, 228), &shading));
    tiles.emplace_back("torn edge (style 2)", bevelled(*photo, 2, 0.7f, SxArgbColor(255, 250, 248, 240), nullptr));
    tiles.emplace_back("straight bevel (style 1)", bevelled(*photo, 1, 0.5f, SxArgbColor(255, 30, 30, 36), nullptr));
    tiles.emplace_back("creased sheet: ridges, groove, step, fold", creasedSheet());
    auto gouache = photo->clone();
    embossGouacheTexture(*gouache, 4, 0.7f, 1.0f, "General_Duderovuvud_Content", false, 1.0f);
    EXPECT_GT(meanDifference(*gouache, *photo), 2.0);
    tiles.emplace_back("gouache emboss", gouache);
    auto realism = photo->clone();
    embossRealismTexture(*realism, 4, 0.7f, 1.0f, "General_Duderovuvud_Content");
    EXPECT_GT(meanDifference(*realism, *photo), 2.0);
    tiles.emplace_back("realism emboss", realism);
    setContentPackFolder({});

    ContactSheet::write(tiles, {kTileW, kTileH, 3, 20, 14.0f}, "painting-relief-contact-sheet.png");
}
