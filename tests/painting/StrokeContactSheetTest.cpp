// Every stroke painter, the GPU brush and clone strokes and the hand tint on
// the sample portrait, side by side in build/painting-strokes-contact-sheet.png.
#include "../support/TestEnvironment.h"
#include "BrushTestSupport.h"
#include "ContactSheet.h"
#include "SpriteTestSupport.h"
#include "algorithms/LightnessOverlays.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "painting/brushes/BrushDabs.h"
#include "painting/brushes/MaskTracing.h"
#include "painting/brushes/StrokeListOps.h"
#include "painting/brushes/SxPencilBrush.h"
#include "painting/strokes/GpuBrushStrokes.h"
#include "painting/strokes/HatchStrokes.h"
#include "painting/strokes/PencilDrawing.h"
#include "painting/strokes/StrokePainters.h"
#include "painting/strokes/TracedStrokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Size of the photo and of every canvas, so that pictures can be compared pixel by pixel. The
// scribble and the clone region further down are laid out for this height.
constexpr int kTileW = 256;
constexpr int kTileH = 300;

// Weighted grey value from 0 to 255. Coordinates are clamped, so the gradient samples taken two
// pixels to either side of a point stay inside the image and repeat the border pixel at its edges.
float luminanceAt(const SxImageRgbaBytes& image, int x, int y)
{
    const uint32_t p = image.getPixel(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    return 0.3f * ColourWord::red(p) + 0.59f * ColourWord::green(p) + 0.11f * ColourWord::blue(p);
}

// Short strokes on a jittered grid, each running across the local gradient
// (along the edges), coloured from the photo under their middle.
std::vector<SxStroke> strokesFromPhoto(const SxImageRgbaBytes& photo, int spacing, float length, float diameter,
                                       float opacity)
{
    // A fixed seed gives the same strokes on each run, which keeps the sheets comparable.
    std::mt19937 random(11);
    std::vector<SxStroke> strokes;
    for (int y = spacing / 2; y < photo.height; y += spacing)
        for (int x = spacing / 2; x < photo.width; x += spacing)
        {
            // Moves the point by -2 to 2 whole pixels. The remainder is turned into an int before
            // 2 is taken off, as the unsigned value would wrap below zero.
            const float cx = float(x) + float(int(random() % 5) - 2), cy = float(y) + float(int(random() % 5) - 2);
            const float gx = luminanceAt(photo, int(cx) + 2, int(cy)) - luminanceAt(photo, int(cx) - 2, int(cy));
            const float gy = luminanceAt(photo, int(cx), int(cy) + 2) - luminanceAt(photo, int(cx), int(cy) - 2);
            // atan2 gives the direction in which the brightness rises, and the quarter turn lays
            // the stroke along the edge. With the bright side to the right, gx > 0 and gy = 0, the
            // stroke runs vertically.
            float angle = std::atan2(gy, gx) + float(M_PI / 2);
            // With so little contrast the direction would be mostly noise, and at exactly zero it
            // would carry no meaning.
            if (std::abs(gx) + std::abs(gy) < 8.0f)
                angle = 0.6f; // flat areas: one calm direction
            std::vector<SxPoint> points;
            for (int k = 0; k < 8; ++k)
            {
                // Runs from -length / 2 to +length / 2, which centres the stroke on its grid
                // point: a length of 12 gives -6 to 6 in seven steps.
                const float t = (float(k) / 7.0f - 0.5f) * length;
                points.push_back({cx + std::cos(angle) * t, cy + std::sin(angle) * t});
            }
            // The callers that hand a brush to their painter pass a diameter of 0; the two
            // painters called without a brush get strokes of 9 and 6.
            strokes.push_back(strokeOf(points, opacity, diameter));
        }
    colourStrokesFromImage(photo, strokes);
    return strokes;
}

SxRef<SxImageRgbaBytes> filled(int w, int h, uint32_t colour)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    fill(*image, colour);
    return image;
}

// For painters that work on the photo in place: the photo itself has to stay as it is, since later
// strokes take their colours from it and the final check compares against it.
SxRef<SxImageRgbaBytes> copyOf(const SxImageRgbaBytes& image)
{
    return image.clone();
}

using ContactSheet::meanDifference;
using ContactSheet::Tiles;

void writeContactSheet(const Tiles& tiles, const juce::String& name)
{
    ContactSheet::write(tiles, {kTileW, kTileH, 4, 18, 13.0f}, name);
}

// Returns null when the sample cannot be loaded, which the caller has to check. The whole picture
// is stretched to the tile, whatever its own proportions; both boxes name the last pixel inside,
// hence the "- 1".
SxRef<SxImageRgbaBytes> loadPortrait()
{
    juce::String reason;
    auto loaded = loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"), &reason);
    if (!loaded)
        return nullptr;
    auto photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(kTileW, kTileH));
    resampleFrom(*photo, *loaded, PixelBox(0, 0, float(loaded->width - 1), float(loaded->height - 1)),
                 PixelBox(0, 0, kTileW - 1, kTileH - 1), ResampleMode::areaAverage);
    return photo;
}
} // namespace

using StrokeContactSheet = SpriteGpuTest;

// Each block paints one canvas of its own and adds it to the tiles under the name of the painter.
// The photo is the source of all the strokes but the scribble, and the reference for the check at
// the end, so no block may write to it.
TEST_F(StrokeContactSheet, EveryPainterOnThePortrait)
{
    juce::String reason;
    auto loaded = loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"), &reason);
    ASSERT_TRUE(loaded) << reason;
    auto photo = filled(kTileW, kTileH, 0);
    resampleFrom(*photo, *loaded, PixelBox(0, 0, float(loaded->width - 1), float(loaded->height - 1)),
                 PixelBox(0, 0, kTileW - 1, kTileH - 1), ResampleMode::areaAverage);
    // Opaque, slightly warm white, the ground for the painters that start from an empty sheet.
    const uint32_t paper = ColourWord::make(255, 246, 242, 232);

    Tiles tiles;
    tiles.push_back({"photo", photo});

    auto brushCanvas = filled(kTileW, kTileH, paper);
    {
        // A spacing of 5 gives 51 x 60 = 3060 strokes on the tile, each longer than the spacing,
        // so neighbours overlap and cover the paper.
        auto strokes = strokesFromPhoto(*photo, 5, 12.0f, 0.0f, 0.9f);
        SxBrush brush(7.0f, 0.6f, 1.0f);
        // A paper grain of 120..247: the strokes keep 30 % to 96 % of their alpha.
        SxImageAlphaByte grain(64, 64);
        roughen(grain, 6.0f, 0.5f, 3);
        // Halving first keeps the sum within a byte: 120 + 127 = 247 at most.
        for (size_t i = 0; i < grain.byteCount(); ++i)
            grain.pixels[i] = uint8_t(120 + grain.pixels[i] / 2);
        paintStrokesWithBrush(*brushCanvas, strokes, brush, 1.0f, &grain, 1.0f, true);
    }
    tiles.push_back({"paintStrokesWithBrush", brushCanvas});

    auto rotatedCanvas = filled(kTileW, kTileH, paper);
    {
        auto strokes = strokesFromPhoto(*photo, 6, 16.0f, 0.0f, 0.8f);
        SxBrush brush(9.0f, 0.3f, 1.0f);
        paintStrokesWithRotatedTips(*rotatedCanvas, strokes, brush, true);
    }
    tiles.push_back({"paintStrokesWithRotatedTips", rotatedCanvas});

    // Starts from the photo instead of paper, because a smudge needs a picture to work on.
    auto smudged = copyOf(*photo);
    {
        auto strokes = strokesFromPhoto(*photo, 6, 24.0f, 0.0f, 1.0f);
        SxBrush brush(10.0f, 0.7f, 1.0f);
        // The tip is built before the brush goes to the smudge painter, as is done for the pencil
        // in the next test.
        brush.buildTip();
        paintSmudgeStrokes(*smudged, strokes, brush, 1.0f, 5, true, 0.7f);
    }
    tiles.push_back({"paintSmudgeStrokes", smudged});

    auto gpuStrokes = filled(kTileW, kTileH, paper);
    {
        auto strokes = strokesFromPhoto(*photo, 5, 12.0f, 9.0f, 0.7f);
        gpuRenderBrushStrokes(*gpuStrokes, strokes, true);
    }
    tiles.push_back({"gpuRenderBrushStrokes", gpuStrokes});

    auto cloned = filled(kTileW, kTileH, paper);
    {
        // Fourteen wavy lines of 72 points each. They lie 19 pixels apart with a diameter of 22,
        // so neighbouring lines overlap, and each wave is shifted by one radian against the line
        // before.
        std::vector<SxStroke> scribble;
        std::mt19937 random(5);
        for (int s = 0; s < 14; ++s)
        {
            std::vector<SxPoint> points;
            const float y0 = 20.0f + float(s) * 19.0f;
            for (float x = 20.0f; x < float(kTileW) - 20.0f; x += 3.0f)
                points.push_back({x, y0 + 8.0f * std::sin(x * 0.05f + float(s))});
            scribble.push_back(strokeOf(points, 0.35f, 22.0f));
        }
        // Ends at y = 240 while the last two lines run around y = 248 and 267, so the scribble
        // crosses the lower edge of the region.
        const PixelBox region(10.0f, 10.0f, float(kTileW - 11), float(kTileH - 60));
        gpuRenderSourceCopyStrokes(*cloned, *photo, scribble, true, &region);
    }
    tiles.push_back({"gpuRenderSourceCopyStrokes", cloned});

    auto tinted = copyOf(*photo);
    {
        // All colour is taken out first; whatever colour the finished tile shows then comes from
        // the tint.
        for (int y = 0; y < kTileH; ++y)
            for (int x = 0; x < kTileW; ++x)
            {
                const uint8_t g = uint8_t(luminanceAt(*photo, x, y));
                tinted->setPixel(ColourWord::make(255, g, g, g), x, y);
            }
        auto tint = filled(kTileW, kTileH, 0);
        // A tint that changes from left to right: red falls from 200 to 137 and blue rises from 60
        // to 187, both within the range of a byte.
        for (int y = 0; y < kTileH; ++y)
            for (int x = 0; x < kTileW; ++x)
                tint->setPixel(ColourWord::make(255, uint8_t(200 - x / 4), uint8_t(120), uint8_t(60 + x / 2)), x, y);
        // Has to be asserted by itself: after a failed call the grey copy would remain, and that
        // could still differ enough from the photo to pass the check below.
        ASSERT_TRUE(gpuApplyHandTint(*tinted, *tint, 0, 0.85f));
    }
    tiles.push_back({"gpuApplyHandTint", tinted});

    auto mask = filled(kTileW, kTileH, ColourWord::make(255, 0, 0, 0));
    {
        SxImageAlphaByte alpha(kTileW, kTileH);
        auto strokes = strokesFromPhoto(*photo, 10, 18.0f, 6.0f, 0.6f);
        // Every seventh stroke, beginning with the first, gets the erase style, so that the mask
        // mixes both kinds of stroke. A stroke length of 18 at a spacing of 10 lets them meet
        // their neighbours.
        for (size_t i = 0; i < strokes.size(); i += 7)
            strokes[i].strokeStyle = SxStroke::eraseStyle;
        renderStrokes(alpha, strokes);
        // Turns the single-channel mask into a grey picture that can stand beside the colour
        // tiles.
        mask->setGreyFromAlpha(alpha);
    }
    tiles.push_back({"renderStrokes (mask)", mask});

    // Starts at 1 because tile 0 is the photo itself, whose difference is 0.
    for (size_t i = 1; i < tiles.size(); ++i)
        EXPECT_GT(meanDifference(*tiles[i].second, *photo), 3.0) << tiles[i].first << " left the picture as it was";

    // The checks above do not end the test when they fail, so the sheet is still written and can
    // be looked at.
    writeContactSheet(tiles, "painting-strokes-contact-sheet.png");
}

// Covers two ways to a picture: stroke lists that are built from a mask or from the photo and then
// painted, and functions that draw straight onto the canvas. The lists are checked by their number
// of strokes, the direct pencil drawings by how far they depart from bare paper.
TEST_F(StrokeContactSheet, TracedAndHatchedStrokesAndLightnessRecipes)
{
    const auto photo = loadPortrait();
    ASSERT_TRUE(photo);
    const uint32_t paper = ColourWord::make(255, 246, 242, 232);
    Tiles tiles;
    tiles.push_back({"photo", photo});

    // The dark parts of the photo as a mask (grey inverted).
    SxImageAlphaByte dark(kTileW, kTileH);
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
            dark.getRow(y)[x] = uint8_t(255 - int(luminanceAt(*photo, x, y)));

    auto traced = filled(kTileW, kTileH, paper);
    {
        std::vector<std::unique_ptr<BezierPath>> paths;
        traceMaskToPaths(paths, dark, 40, 6, -1, 0);
        std::vector<SxStroke> strokes;
        for (const auto& path : paths)
        {
            // One path can be cut into several point lists, and each of them becomes a stroke of
            // its own.
            std::vector<SxPointList> lists;
            path->cutIntoPointLists(lists, 12.0f, 6.0f);
            for (auto& list : lists)
                strokes.emplace_back(list, ColourWord::make(255, 40, 35, 30), 0.8f);
        }
        // Has to follow the loop, since it recolours the finished strokes from the photo.
        colourStrokesFromImage(*photo, strokes);
        EXPECT_GT(strokes.size(), 20u);
        SxBrush brush(3.0f, 0.7f, 1.0f);
        paintStrokesWithBrush(*traced, strokes, brush, 0.0f, nullptr, 1.0f, true);
    }
    tiles.push_back({"traced outlines, paintStrokesWithBrush", traced});

    auto hatched = filled(kTileW, kTileH, paper);
    {
        // Works on a copy and reduces it to 0 or 255. Values above 150 are places with a luminance
        // below 105, so only the darker parts are hatched.
        SxImageAlphaByte lines(dark);
        for (size_t i = 0; i < lines.byteCount(); ++i)
            lines.pixels[i] = lines.pixels[i] > 150 ? 255 : 0;
        std::vector<SxSegment> segments;
        extractHatchSegments(lines, segments, 5, 50, 4, 1);
        std::vector<SxStroke> strokes;
        // The same pencil first shapes the hatch strokes and then paints them. Its tip is built
        // before either step.
        SxPencilBrush pencil(3.0f, 1.0f, 1.0f);
        pencil.buildTip();
        hatchStrokesFromSegments(*photo, segments, strokes, 100, 3, pencil);
        // One dark colour for all the hatching, set after the strokes exist so that it replaces
        // whatever colour they were made with.
        for (auto& stroke : strokes)
            stroke.setColour(ColourWord::make(255, 50, 50, 55));
        EXPECT_GT(strokes.size(), 20u);
        paintStrokesWithBrush(*hatched, strokes, pencil, 0.0f, nullptr, 1.0f, true);
    }
    tiles.push_back({"hatching, SxPencilBrush", hatched});

    auto tracedPhoto = filled(kTileW, kTileH, paper);
    {
        std::vector<SxStroke> strokes;
        // Takes the photo directly; unlike the first tile, it needs no mask or paths from the
        // caller.
        generateTracedStrokes(*photo, strokes, 2.0f, 0.3f, 8.0f);
        EXPECT_GT(strokes.size(), 20u);
        SxBrush brush(2.0f, 0.7f, 1.0f);
        paintStrokesWithBrush(*tracedPhoto, strokes, brush, 0.0f, nullptr, 1.0f, true);
    }
    tiles.push_back({"generateTracedStrokes", tracedPhoto});

    auto sketch = filled(kTileW, kTileH, paper);
    drawPencilSketch(*photo, *sketch, 400, 3, 10.0f, 0.5f, 2.0f, 0.0f, 0.0f, nullptr, 1.0f);
    tiles.push_back({"drawPencilSketch", sketch});
    auto pencilHatching = filled(kTileW, kTileH, paper);
    drawPencilHatching(*photo, *pencilHatching, 400, 3, 2.0f, 0.0f, nullptr, 1.0f);
    tiles.push_back({"drawPencilHatching", pencilHatching});
    auto pencilLines = filled(kTileW, kTileH, paper);
    drawPencilLines(*photo, *pencilLines, 400, 3, 3.0f, 0.0f, nullptr, 1.0f, ColourWord::make(255, 45, 42, 40), 0.8f);
    tiles.push_back({"drawPencilLines", pencilLines});
    // These three return no stroke list to count, so each canvas is compared with fresh paper,
    // from which an untouched one would differ by 0. The list holds pointers to the references,
    // hence the double dereference.
    for (const auto* drawing : {&sketch, &pencilHatching, &pencilLines})
        EXPECT_GT(meanDifference(**drawing, *filled(kTileW, kTileH, paper)), 3.0) << "the drawing left the paper bare";

    // The lightness recipes write to a transparent canvas and only read the photo, so the three
    // results do not build on one another.
    auto overlays = filled(kTileW, kTileH, 0);
    applyLightnessOverlays(*overlays, *photo, 1.0f, 1.0f, 1.2f);
    tiles.push_back({"applyLightnessOverlays", overlays});
    auto banded = filled(kTileW, kTileH, 0);
    applyLightnessOverlaysBanded(*banded, *photo, 1.0f, 0.6f, 1.1f);
    tiles.push_back({"applyLightnessOverlaysBanded", banded});
    auto shadows = filled(kTileW, kTileH, 0);
    shadowSoftLight(*shadows, *photo);
    tiles.push_back({"shadowSoftLight", shadows});

    // A file name of its own keeps this sheet from replacing the one of the first test.
    writeContactSheet(tiles, "painting-pencil-contact-sheet.png");
}
