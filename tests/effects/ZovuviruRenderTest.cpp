#include "effects/painting/ZovuviruRender.h"

#include "algorithms/PaintingMeasures.h"
#include "effects/layers/LayerCallback.h"
#include "effects/painting/BristleDepth.h"
#include "effects/painting/LandscapePaletteStrokes.h"
#include "effects/painting/PaintingWarmUp.h"
#include "effects/painting/ZovuviruEffect.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/ContentPack.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

// The whole painting on the real GPU (llvmpipe) with the built content pack.
namespace
{
// A photo of samples/ scaled to the size by area averaging; null when it is missing.
SxRef<SxImageRgbaBytes> samplePhoto(int32_t width, int32_t height, const char* name = "astronaut.png")
{
    SxRef<SxImageRgbaBytes> photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples").getChildFile(name));
    if (!photo)
        return photo;
    auto scaled = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    resampleFrom(*scaled, *photo, PixelBox(0.0f, 0.0f, float(photo->width - 1), float(photo->height - 1)),
                 PixelBox(0.0f, 0.0f, float(width - 1), float(height - 1)), ResampleMode::areaAverage);
    return scaled;
}

struct Painting
{
    SxRef<SxImageRgbaBytes> output;
    ZovuviruRenderReport report;
};

Painting paint(const SxImageRgbaBytes& input, const ZovuviruSettings& settings, TensorField& tensors,
               ZovuviruRenderCaches& caches, bool fullResolution = false)
{
    Painting p;
    p.output = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(input.width, input.height));
    ZovuviruRenderJob job;
    job.input = &input;
    job.output = p.output.get();
    job.previewScale = float(std::max(input.width, input.height)) / 1024.0f;
    job.fullResolution = fullResolution;
    job.tensorCache = &tensors;
    job.caches = &caches;
    p.report = renderZovuviruPainting(settings, job);
    return p;
}

// Pixels whose colour is not the opaque white the canvas starts as.
double paintedFraction(const SxImageRgbaBytes& image)
{
    size_t painted = 0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            const uint32_t p = image.getPixel(x, y);
            if (ColourWord::red(p) < 240 || ColourWord::green(p) < 240 || ColourWord::blue(p) < 240)
                ++painted;
        }
    return double(painted) / double(size_t(image.width) * size_t(image.height));
}

bool sameBytes(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    return a.width == b.width && a.height == b.height && std::memcmp(a.pixels, b.pixels, a.byteCount()) == 0;
}

// Stands in for the application frame: the working image is the photo.
class WorkingImageFrame : public LayerCallback
{
public:
    explicit WorkingImageFrame(SxImageRgbaBytes* photo) : photo(photo) {}
    SxImageRgbaBytes* getWorkingImage() override { return photo; }
    SxImageRgbaBytes* getOriginalImage() override { return photo; }
    void repaintDocument() override {}
    void pushUndoState() override {}
    bool activateTool(SxTool*, bool) override { return false; }

private:
    SxImageRgbaBytes* photo;
};

void setEllipsesForTest(std::vector<DetailEllipse> list)
{
    const juce::ScopedLock lock(detailEllipsesLock);
    detailEllipses = std::move(list);
}

bool sameEllipses(const std::vector<DetailEllipse>& a, const std::vector<DetailEllipse>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].centerX != b[i].centerX || a[i].centerY != b[i].centerY || a[i].radiusX != b[i].radiusX ||
            a[i].radiusY != b[i].radiusY || a[i].orientation != b[i].orientation || a[i].hardness != b[i].hardness)
            return false;
    return true;
}
} // namespace

TEST(ZovuviruRender, PaintsThePhotoTheSameWayTwice)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(256, 256);
    ASSERT_TRUE(photo);
    ZovuviruSettings settings;
    settings.setDefaults();
    TensorField tensors;
    ZovuviruRenderCaches caches;
    const Painting first = paint(*photo, settings, tensors, caches);
    EXPECT_TRUE(first.report.isComplete()) << first.report.problems.joinIntoString("; ");
    EXPECT_FALSE(tensors.isEmpty());
    ASSERT_TRUE(caches.bristleDepthMap);
    EXPECT_TRUE(caches.canvasImage);
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance().getUseCount(), 0);

    // Strokes cover the picture inside the white painted edge, and it is not
    // the photo itself.
    EXPECT_GT(paintedFraction(*first.output), 0.6);
    size_t changed = 0;
    for (int32_t y = 40; y < 216; ++y)
        for (int32_t x = 40; x < 216; ++x)
            if (first.output->getPixel(x, y) != photo->getPixel(x, y))
                ++changed;
    EXPECT_GT(changed, size_t(176 * 176 / 2));

    // Seeded again, with the cached directions and depth map: the same bytes.
    const Painting second = paint(*photo, settings, tensors, caches);
    EXPECT_TRUE(sameBytes(*first.output, *second.output));

    // A fresh effect (no caches) paints the same picture too.
    TensorField freshTensors;
    ZovuviruRenderCaches freshCaches;
    const Painting third = paint(*photo, settings, freshTensors, freshCaches);
    EXPECT_TRUE(sameBytes(*first.output, *third.output));

    // A full-resolution render builds its own depth map and keeps the preview's.
    SxImageAlphaByte* kept = caches.bristleDepthMap.get();
    paint(*photo, settings, tensors, caches, true);
    EXPECT_EQ(caches.bristleDepthMap.get(), kept);
}

TEST(ZovuviruRender, UnknownBrushStyleLeavesWhiteAndSaysSo)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(64, 48);
    ASSERT_TRUE(photo);
    photo->setPixel(ColourWord::make(100, 1, 2, 3), 10, 10);
    ZovuviruSettings settings;
    settings.setDefaults();
    settings.brushStyle = 3;
    TensorField tensors;
    ZovuviruRenderCaches caches;
    const Painting p = paint(*photo, settings, tensors, caches);
    EXPECT_FALSE(p.report.strokesDrawn);
    EXPECT_FALSE(p.report.problems.isEmpty());
    EXPECT_EQ(p.output->getPixel(0, 0), ColourWord::make(255, 255, 255, 255));
    EXPECT_EQ(ColourWord::alpha(p.output->getPixel(10, 10)), 100); // the input's alpha
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance().getUseCount(), 0);
}

TEST(ZovuviruRender, MissingContentPackIsReported)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(64, 48);
    ASSERT_TRUE(photo);
    setContentPackFolder(TestEnvironment::makeTempFolder("no-pack"));
    ZovuviruSettings settings;
    settings.setDefaults();
    settings.overlayStrength = 0.5f;
    TensorField tensors;
    ZovuviruRenderCaches caches;
    const Painting p = paint(*photo, settings, tensors, caches);
    setContentPackFolder({});
    EXPECT_FALSE(p.report.strokesDrawn);
    // The finish and the brushes are both named.
    EXPECT_TRUE(p.report.problems.joinIntoString("\n").contains("Artistic_01"));
    EXPECT_TRUE(p.report.problems.joinIntoString("\n").contains("Brushes_06"));
}

TEST(ZovuviruRender, OutputsSmallerThanOneStrokeStillPaint)
{
    for (auto [w, h] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{400, 4}})
    {
        SxRef<SxImageRgbaBytes> photo = samplePhoto(w, h);
        ASSERT_TRUE(photo);
        ZovuviruSettings settings;
        settings.setDefaults();
        TensorField tensors;
        ZovuviruRenderCaches caches;
        const Painting p = paint(*photo, settings, tensors, caches);
        EXPECT_TRUE(p.report.strokesDrawn) << w << " x " << h;
    }
}

TEST(ZovuviruRender, EffectPaintsAndKeepsItsDepthMapForPreviews)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(160, 120);
    ASSERT_TRUE(photo);
    zovuviruTensorCache = TensorField();
    {
        // Without ellipses: the detail mask's dither would make repeated renders differ.
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses.clear();
    }
    auto effect = std::make_unique<ZovuviruEffect>();
    effect->settings.setDefaults();
    ZovuviruEffect* portrait = effect.get();
    portrait->releaseBuffers();

    LayerRenderRequest request;
    request.previewScale = 160.0f / 1024.0f;
    request.inputImage = photo.get();
    SxImageRgbaBytes* first = portrait->getRenderedImage(request);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(portrait->renderProblems.isEmpty()) << portrait->renderProblems.joinIntoString("; ");
    EXPECT_GT(paintedFraction(*first), 0.5);
    EXPECT_FALSE(zovuviruTensorCache.isEmpty());
    ASSERT_TRUE(portrait->bristleDepthMap);
    EXPECT_TRUE(portrait->canvasImage);
    EXPECT_EQ(portrait->canvasTextureScale, 0.25f);
    const SxRef<SxImageRgbaBytes> kept = first->clone();

    // A second preview lights with the kept depth map and repeats the painting.
    SxImageAlphaByte* depth = portrait->bristleDepthMap.get();
    portrait->invalidate();
    SxImageRgbaBytes* second = portrait->getRenderedImage(request);
    EXPECT_EQ(portrait->bristleDepthMap.get(), depth);
    EXPECT_TRUE(sameBytes(*kept, *second));

    // After a release the next preview draws a new depth map.
    portrait->releaseBuffers();
    EXPECT_FALSE(portrait->bristleDepthMap);
    portrait->invalidate();
    portrait->getRenderedImage(request);
    EXPECT_TRUE(portrait->bristleDepthMap);

    // A brush set that does not exist is reported, not hidden behind white.
    portrait->settings.brushStyle = 3;
    portrait->invalidate();
    SxImageRgbaBytes* white = portrait->getRenderedImage(request);
    EXPECT_FALSE(portrait->renderProblems.isEmpty());
    EXPECT_EQ(white->getPixel(80, 60), ColourWord::make(255, 255, 255, 255));
    zovuviruTensorCache = TensorField();
}

TEST(ZovuviruRender, StrokeRangeDrawsASliceIntoTheProgressiveImage)
{
    std::unique_ptr<SpriteSheet> sheet = loadPackSpriteSheet("Brushes_02", "Brushes_06", "Brushes_06_Atlas");
    ASSERT_NE(sheet, nullptr);
    std::vector<Sprite> strokes;
    for (int i = 0; i < 10; ++i)
    {
        Sprite& s = strokes.emplace_back();
        s.setFrame(*sheet, i % sheet->frameCount());
        s.setSize(20.0f, 10.0f);
        s.setTranslation(float(i * 9), float(i * 6));
        s.setColour(ColourWord::make(255, 200, 30, 30));
        s.setOpacity(1.0f);
    }
    SxImageRgbaBytes input(100, 80);
    LayerRenderRequest request;
    request.inputImage = &input;
    ZovuviruEffect effect;

    // No progressive image: nothing is drawn and the list stays.
    effect.drawStrokeRange(request, strokes, *sheet, nullptr, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(strokes.size(), 10u);

    effect.progressiveImage = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(200, 160));
    fill(*effect.progressiveImage, 0xFFFFFFFFu);
    effect.drawStrokeRange(request, strokes, *sheet, nullptr, 0.0f, 0.5f, 1.0f);
    EXPECT_TRUE(strokes.empty());
    EXPECT_LT(paintedFraction(*effect.progressiveImage), 1.0);
    EXPECT_GT(paintedFraction(*effect.progressiveImage), 0.0);
    // The first half was drawn scaled to the progressive image (twice the
    // input): unscaled, no stroke of it would reach x = 70.
    bool paintedFarRight = false;
    for (int32_t y = 0; y < 160; ++y)
        for (int32_t x = 70; x < 200; ++x)
            paintedFarRight = paintedFarRight || effect.progressiveImage->getPixel(x, y) != 0xFFFFFFFFu;
    EXPECT_TRUE(paintedFarRight);
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance().getUseCount(), 0);
}

TEST(ZovuviruRender, FinishNeedsANameAndAStrength)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(64, 48);
    ASSERT_TRUE(photo);
    const SxRef<SxImageRgbaBytes> before = photo->clone();
    // Strength 0 skips the finish, even for a name the pack lacks.
    EXPECT_TRUE(applyPortraitFinish(*photo, "No_Such_Finish", 0.0f));
    EXPECT_TRUE(applyPortraitFinish(*photo, "", 0.8f));
    EXPECT_TRUE(sameBytes(*before, *photo));
    // A missing finish is a failure, and the picture stays as it was.
    EXPECT_FALSE(applyPortraitFinish(*photo, "No_Such_Finish", 0.8f));
    EXPECT_TRUE(sameBytes(*before, *photo));
    EXPECT_TRUE(applyPortraitFinish(*photo, "Artistic_01", 0.8f));
    EXPECT_FALSE(sameBytes(*before, *photo));
}

TEST(ZovuviruRender, FullResolutionTwelveMegapixelPhotoCompletes)
{
    // 4000 × 3000 is larger than a tile of the stroke pass on most GPUs and far
    // larger than the working size: the render must tile and still paint all of it.
    SxRef<SxImageRgbaBytes> photo = samplePhoto(4000, 3000);
    ASSERT_TRUE(photo);
    ZovuviruSettings settings;
    settings.setDefaults();
    TensorField tensors;
    ZovuviruRenderCaches caches;
    const Painting painting = paint(*photo, settings, tensors, caches, true);
    EXPECT_TRUE(painting.report.isComplete()) << painting.report.problems.joinIntoString("; ");
    ASSERT_EQ(painting.output->width, 4000);
    ASSERT_EQ(painting.output->height, 3000);
    EXPECT_GT(paintedFraction(*painting.output), 0.6);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3999, 2999}, std::pair{2000, 1500}})
        EXPECT_EQ(ColourWord::alpha(painting.output->getPixel(x, y)), 255) << x << ", " << y;
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance().getUseCount(), 0);
}

// A calm photo must come out calm: the stroke relief and the canvas may show
// as texture but must not emboss stroke outlines or a lattice over it. Few
// pixels of the cat photo lie far off their surroundings (under 0.1 %); a
// painting whose relief swamps the picture has several per cent.
TEST(ZovuviruRender, ReliefKeepsACalmPhotoCalm)
{
    SxRef<SxImageRgbaBytes> photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/chelsea.png"));
    ASSERT_TRUE(photo);
    ZovuviruSettings settings;
    settings.setDefaults();
    TensorField tensors;
    ZovuviruRenderCaches caches;
    const Painting p = paint(*photo, settings, tensors, caches);
    ASSERT_TRUE(p.report.isComplete()) << p.report.problems.joinIntoString("; ");
    ReliefOutlierOptions options;
    options.border = int(settings.artisticEdge * 35.0f * float(photo->width) / 1024.0f) + 4;
    EXPECT_LT(reliefOutlierShare(*p.output, options), 0.01);
    EXPECT_LT(lowFrequencyColourError(*p.output, *photo, options.border), 0.06);
}

// Dark, flat paint must stay clean: no pale specks where the white ground
// shows through gaps between strokes, and none where the bristle lighting
// catches the rim of a pit in the relief. A darkened storm sky (flat over most
// of the picture) had well over a hundred specks per megapixel of flat area
// when the strokes' sides were a thin glaze and the depth dabs left pits;
// with the dabs' bare ground filled it has about four. The bound is
// generous; a painter sees tens.
TEST(ZovuviruRender, DarkFlatPaintHasNoPaleSpecks)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(750, 500, "Storm.jpg");
    ASSERT_TRUE(photo);
    for (int32_t y = 0; y < photo->height; ++y)
        for (int32_t x = 0; x < photo->width; ++x)
        {
            const uint32_t p = photo->getPixel(x, y);
            photo->setPixel(ColourWord::make(255, uint8_t(ColourWord::red(p) * 3 / 10),
                                             uint8_t(ColourWord::green(p) * 3 / 10),
                                             uint8_t(ColourWord::blue(p) * 3 / 10)),
                            x, y);
        }
    ZovuviruSettings settings;
    settings.setDefaults();
    TensorField tensors;
    ZovuviruRenderCaches caches;
    const Painting p = paint(*photo, settings, tensors, caches);
    ASSERT_TRUE(p.report.isComplete()) << p.report.problems.joinIntoString("; ");
    const SpeckCount count = countSpecks(*p.output, *photo);
    ASSERT_GT(count.flatMegapixels, 0.15);
    EXPECT_LT(count.perMegapixel(), 20.0) << count.specks << " specks";
}

// The depth map's bare ground: where the dabs cover little of a pixel, it
// rises towards the height of the well-covered paint around by its uncovered
// share; covered paint and paint standing above its surroundings keep their
// heights, and a map that nothing covers stays flat.
TEST(ZovuviruRender, DepthGroundFillsOnlyWhatTheDabsLeaveBare)
{
    SxImageAlphaByte map(40, 30), coverage(40, 30);
    for (int32_t y = 0; y < map.height; ++y)
    {
        std::memset(map.getRow(y), 40, size_t(map.width));
        std::memset(coverage.getRow(y), 255, size_t(map.width));
    }
    auto set = [&](int32_t x, int32_t y, uint8_t height, uint8_t cover)
    {
        map.getRow(y)[x] = height;
        coverage.getRow(y)[x] = cover;
    };
    for (int32_t y = 4; y < 12; ++y) // a bare gap between dab tips, 8 pixels wide
        for (int32_t x = 4; x < 12; ++x)
            set(x, y, 0, 0);
    set(25, 8, 20, 128);  // half covered, sunk to half the height
    set(32, 20, 60, 128); // half covered, standing high
    set(10, 22, 40, 100); // thinly covered at the height around
    fillDepthGround(map, coverage, 6);

    struct Case
    {
        const char* what;
        int32_t x, y;
        int expected;
    };
    const Case cases[] = {{"gap centre", 8, 8, 40},          {"gap corner", 4, 4, 40},
                          {"half covered, sunk", 25, 8, 30}, {"standing high", 32, 20, 60},
                          {"thin at height", 10, 22, 40},    {"covered", 20, 25, 40}};
    for (const Case& c : cases)
        EXPECT_NEAR(map.getRow(c.y)[c.x], c.expected, 1) << c.what;

    SxImageAlphaByte empty(16, 16), none(16, 16);
    fillDepthGround(empty, none, 6);
    for (int32_t y = 0; y < empty.height; ++y)
        for (int32_t x = 0; x < empty.width; ++x)
            ASSERT_EQ(empty.getRow(y)[x], 0) << x << ", " << y;
}

// The depth map's floor and its mirror, the cap: narrow pits and bumps (a
// lone pixel, a two-pixel seam or ridge where dab outlines meet) come to a few
// levels from the paint around them, while shallow furrows and low ridges, and
// valleys and plateaus broader than their reach, keep their shape.
TEST(ZovuviruRender, DepthMapFloorAndCapTouchNarrowReliefOnly)
{
    struct Relief
    {
        const char* what;
        void (*limit)(SxImageAlphaByte&);
        uint8_t narrow, shallow, broad; // heights drawn on a ground of 40
        uint8_t narrowAfter;
    };
    const Relief reliefs[] = {{"floor", floorDepthPits, 0, 36, 0, 34}, {"cap", capDepthPeaks, 90, 44, 90, 46}};
    for (const Relief& r : reliefs)
    {
        SxImageAlphaByte map(40, 40);
        for (int32_t y = 0; y < map.height; ++y)
            std::memset(map.getRow(y), 40, size_t(map.width));
        map.getRow(8)[8] = r.narrow;      // a lone pixel
        for (int32_t y = 20; y < 30; ++y) // a seam or ridge two pixels wide
            map.getRow(y)[10] = map.getRow(y)[11] = r.narrow;
        for (int32_t y = 2; y < 12; ++y) // a shallow furrow or low ridge
            map.getRow(y)[30] = r.shallow;
        for (int32_t y = 20; y < 34; ++y) // a broad valley or plateau
            std::memset(map.getRow(y) + 20, r.broad, 14);
        r.limit(map);

        struct Case
        {
            const char* what;
            int32_t x, y;
            uint8_t expected;
        };
        const Case cases[] = {{"lone pixel", 8, 8, r.narrowAfter},
                              {"two-pixel seam", 10, 25, r.narrowAfter},
                              {"two-pixel seam", 11, 25, r.narrowAfter},
                              {"shallow relief", 30, 6, r.shallow},
                              {"ground", 4, 30, 40},
                              {"broad relief", 27, 27, r.broad}};
        for (const Case& c : cases)
            EXPECT_EQ(map.getRow(c.y)[c.x], c.expected) << r.what << ", " << c.what << " at " << c.x << ", " << c.y;
    }
}

// The painted edge frames the picture in its own colour: the strokes that
// sample it paint the band, and the picture's strokes reaching into it are
// painted over. Stray pieces of picture-coloured strokes left in the band
// read as dark specks on the white frame; today a few tenths of a per cent of
// the band with the flat brushes, whose stroke grid is the sparsest. Measured
// where the band is wholly the edge's own (its outer part), on a portrait
// whose flag and suit run dark up to the photo's borders, with every brush set.
TEST(ZovuviruRender, PaintedEdgeKeepsItsOwnColour)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(874, 1024, "grace_hopper.jpg");
    ASSERT_TRUE(photo);
    for (int32_t style = 0; style < 3; ++style)
    {
        SCOPED_TRACE("brush style " + std::to_string(style));
        ZovuviruSettings settings;
        settings.setDefaults();
        settings.brushStyle = style;
        settings.artisticEdge = 1.0f; // 35 pixels at this size
        TensorField tensors;
        ZovuviruRenderCaches caches;
        const Painting p = paint(*photo, settings, tensors, caches);
        ASSERT_TRUE(p.report.isComplete()) << p.report.problems.joinIntoString("; ");
        const int32_t band = 35 - 10;
        size_t inBand = 0, dark = 0;
        for (int32_t y = 0; y < p.output->height; ++y)
            for (int32_t x = 0; x < p.output->width; ++x)
            {
                if (x >= band && y >= band && x < p.output->width - band && y < p.output->height - band)
                    continue;
                ++inBand;
                const uint32_t c = p.output->getPixel(x, y);
                const int grey =
                    (ColourWord::red(c) * 299 + ColourWord::green(c) * 587 + ColourWord::blue(c) * 114) / 1000;
                if (grey < 160)
                    ++dark;
            }
        EXPECT_LT(double(dark) / double(inBand), 0.01) << dark << " dark pixels of " << inBand;
    }
}

// Over the white the canvas starts as, the base strokes leave bare patches
// that the medium strokes must cover, and the depth dabs leave bare ground in
// the height map. Where the strokes' paint fills too little of their frames
// (the stroke grid follows the frames' sizes), a few bare pixels show through
// as white flecks in a dark sky, and the strongly lit pits of bare depth
// ground as dark specks. The storm photo has no white and a calm sky: its
// painting showed 73 white pixels and 0.17 % of bare depth ground when this
// went wrong, and 35 and 0.07 % since.
TEST(ZovuviruRender, StrokesLeaveNoBareCanvasInAStormSky)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(1500, 1000, "Storm.jpg");
    ASSERT_TRUE(photo);
    ZovuviruSettings settings;
    settings.setDefaults();
    TensorField tensors;
    ZovuviruRenderCaches caches;
    const Painting p = paint(*photo, settings, tensors, caches);
    ASSERT_TRUE(p.report.isComplete()) << p.report.problems.joinIntoString("; ");
    ASSERT_TRUE(caches.bristleDepthMap);

    // Inside the painted edge and the strokes that sample it.
    const int32_t border = int32_t(settings.artisticEdge * 35.0f * 1500.0f / 1024.0f) + 30;
    size_t inside = 0, white = 0, bareGround = 0;
    for (int32_t y = border; y < photo->height - border; ++y)
        for (int32_t x = border; x < photo->width - border; ++x)
        {
            ++inside;
            const uint32_t c = p.output->getPixel(x, y);
            if (ColourWord::red(c) >= 240 && ColourWord::green(c) >= 240 && ColourWord::blue(c) >= 240)
                ++white;
            if (caches.bristleDepthMap->getRow(y)[x] < 8)
                ++bareGround;
        }
    EXPECT_LT(double(white) / double(inside), 5e-5) << white << " white pixels of " << inside;
    EXPECT_LT(double(bareGround) / double(inside), 0.0009) << bareGround << " bare depth pixels of " << inside;
}

// A slider moved and taken back with undo: the effect's settings go into an
// undo state (a property set) and are loaded from it again. The painting is
// the one of before, byte for byte: every setting comes back as the float it
// was, not rounded through its text, and the detail ellipse stays where it
// was, not moved by a fraction of a pixel through the saved reference frame
// (which would change a dithered mask byte, a detail stroke, and with it
// every draw after it: the shuffled order of all strokes).
TEST(ZovuviruRender, ASettingTakenBackPaintsThePictureOfBefore)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(256, 300, "grace_hopper.jpg");
    ASSERT_TRUE(photo);
    WorkingImageFrame frame(photo.get());
    auto effect = std::make_unique<ZovuviruEffect>();
    ZovuviruEffect& portrait = *effect;
    portrait.callback = &frame;
    portrait.sourceImageChanged(photo.get(), false);
    // Values with more digits than six, as the randomiser and the detail tool make them.
    ZovuviruSettings& s = portrait.settings;
    s.setDefaults();
    s.mBrushSize = 0.33975613f;
    s.detailBrushSize = 0.35084394f;
    s.mVariation = 0.57475454f;
    s.canvasDepth = 0.39793026f;
    s.saturation = 0.34651333f;
    s.bristleDepth = 0.50445592f;
    s.bristleStrength = 0.53937578f;
    s.artisticEdge = 0.20238647f;
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        DetailEllipse e = detailEllipses.at(0);
        e.centerX = 131.37f;
        e.centerY = 151.71f;
        e.radiusX = 52.93f;
        e.radiusY = 61.29f;
        e.orientation = 0.0736638829;
        e.updateTrigCache();
        detailEllipses.assign(1, e);
    }

    SxPropertySet undoState;
    portrait.saveSettings(undoState, {});
    const ZovuviruSettings settingsBefore = s;
    const std::vector<DetailEllipse> ellipsesBefore = copyDetailEllipses();
    {
        // What the list holds matters: the same keys loaded into an empty
        // list place the ellipse a little elsewhere.
        SxPropertySet copy = undoState;
        setEllipsesForTest({});
        portrait.loadSettings(copy, {});
        const DetailEllipse placed = copyDetailEllipses().at(0);
        ASSERT_TRUE(placed.centerX != ellipsesBefore[0].centerX || placed.centerY != ellipsesBefore[0].centerY ||
                    placed.radiusX != ellipsesBefore[0].radiusX || placed.radiusY != ellipsesBefore[0].radiusY)
            << "the frame rounds this ellipse";
        setEllipsesForTest(ellipsesBefore);
        s = settingsBefore;
    }

    LayerRenderRequest request;
    request.previewScale = 300.0f / 1024.0f;
    request.inputImage = photo.get();
    portrait.invalidate();
    const SxRef<SxImageRgbaBytes> before = portrait.getRenderedImage(request)->clone();
    ASSERT_TRUE(portrait.renderProblems.isEmpty()) << portrait.renderProblems.joinIntoString("; ");

    s.mBrushSize = 0.9f;
    portrait.invalidate();
    EXPECT_FALSE(sameBytes(*before, *portrait.getRenderedImage(request))) << "a larger brush paints otherwise";

    portrait.loadSettings(undoState, {});
    for (float ZovuviruSettings::*field :
         {&ZovuviruSettings::artisticEdge, &ZovuviruSettings::mBrushSize, &ZovuviruSettings::detailBrushSize,
          &ZovuviruSettings::mVariation, &ZovuviruSettings::canvasDepth, &ZovuviruSettings::saturation,
          &ZovuviruSettings::bristleStrength, &ZovuviruSettings::bristleDepth})
        EXPECT_EQ(s.*field, settingsBefore.*field);
    EXPECT_TRUE(sameEllipses(copyDetailEllipses(), ellipsesBefore));
    EXPECT_TRUE(sameBytes(*before, *portrait.getRenderedImage(request)));

    portrait.releaseBuffers();
    setEllipsesForTest({});
}

// The start-up warm-up renders a small painting ahead of time. The painting
// after it has the bytes of the one before it, from the same seeds; the
// shared generator is put back and the system generator is not drawn from;
// the context is left detached. Started on its thread while a render runs
// here, both finish and the render is the same again.
TEST(PaintingWarmUp, LeavesTheNextPaintingAndTheGeneratorsAsTheyWere)
{
    SxRef<SxImageRgbaBytes> photo = samplePhoto(300, 200, "grace_hopper.jpg");
    ASSERT_TRUE(photo);
    ZovuviruSettings settings;
    settings.setDefaults();
    auto paintFresh = [&]
    {
        seedSystemRandom(11);
        setRandomSeed(5);
        TensorField tensors;
        ZovuviruRenderCaches caches;
        return paint(*photo, settings, tensors, caches);
    };
    // The landscape finish, which the warm-up draws too.
    auto finishFresh = [&]
    {
        SxRef<SxImageRgbaBytes> working = photo->clone();
        PaletteStrokeSettings finish;
        finish.palette = {SxArgbColor(255, 30, 160, 90), SxArgbColor(255, 220, 60, 60)};
        finish.previewScale = 0.5f;
        EXPECT_TRUE(applyPaletteStrokes(*working, finish, nullptr));
        return working;
    };
    const Painting before = paintFresh();
    ASSERT_TRUE(before.report.isComplete()) << before.report.problems.joinIntoString("; ");
    const SxRef<SxImageRgbaBytes> finishedBefore = finishFresh();

    for (int canvasStyle : {1, 0})
    {
        SCOPED_TRACE(canvasStyle);
        ZovuviruSettings other = settings;
        other.canvasStyle = canvasStyle;
        other.overlayStrength = 0.0f;
        setRandomSeed(5);
        seedSystemRandom(11);
        (void)seededRandomFloat();
        const juce::int64 shared = sharedRandom.getSeed(), system = systemRandom().getSeed();
        warmUpPainting(other);
        EXPECT_EQ(sharedRandom.getSeed(), shared);
        EXPECT_EQ(systemRandom().getSeed(), system);
        EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance().getUseCount(), 0);
        EXPECT_FALSE(GPUImageOpenGLESContext::sharedInstance().isCurrentOnThisThread());
        EXPECT_TRUE(sameBytes(*before.output, *paintFresh().output));
        EXPECT_TRUE(sameBytes(*finishedBefore, *finishFresh()));
    }

    startPaintingWarmUp(settings);
    const Painting during = paintFresh();
    waitForPaintingWarmUp();
    EXPECT_TRUE(sameBytes(*before.output, *during.output));
}
