#include "assets/ContentPackContents.h"

#include "assets/BrushStrokeArtwork.h"
#include "assets/SurfaceArtwork.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
uint8_t toByte(float v)
{
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}

juce::MemoryBlock encodePng(const juce::Image& image)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    juce::PNGImageFormat png;
    png.writeImageToStream(image, out);
    out.flush();
    return block;
}

juce::MemoryBlock encodeJpeg(const juce::Image& image, float quality)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(quality);
    jpeg.writeImageToStream(image, out);
    out.flush();
    return block;
}

// A brush atlas image: coverage in alpha over `colour` (a grey level per
// pixel, or white when null).
juce::Image atlasImage(const Plane& alpha, const Plane* grey)
{
    juce::Image image(juce::Image::ARGB, alpha.width, alpha.height, true);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < alpha.height; ++y)
        for (int x = 0; x < alpha.width; ++x)
        {
            const uint8_t a = toByte(alpha.at(x, y));
            const uint8_t g = grey != nullptr ? toByte(grey->at(x, y)) : 255;
            data.setPixelColour(x, y, juce::Colour(g, g, g, a));
        }
    return image;
}

juce::Image greyImage(const Plane& plane)
{
    juce::Image image(juce::Image::RGB, plane.width, plane.height, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
        {
            const uint8_t g = toByte(plane.at(x, y));
            data.setPixelColour(x, y, juce::Colour(g, g, g));
        }
    return image;
}

juce::Image colourImage(const RgbPlanes& planes)
{
    juce::Image image(juce::Image::RGB, planes.r.width, planes.r.height, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < planes.r.height; ++y)
        for (int x = 0; x < planes.r.width; ++x)
            data.setPixelColour(
                x, y, juce::Colour(toByte(planes.r.at(x, y)), toByte(planes.g.at(x, y)), toByte(planes.b.at(x, y))));
    return image;
}

// A thumbnail shows the finish laid over a small neutral landscape swatch at
// full strength, so that the list shows what each finish does.
juce::Image finishThumbnail(const RgbPlanes& finish, int size)
{
    juce::Image image(juce::Image::RGB, size, size, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    const float step = float(finish.r.width) / float(size);
    auto overlay = [](float base, float over)
    { return base < 0.5f ? 2.0f * base * over : 1.0f - 2.0f * (1.0f - over) * (1.0f - base); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Average the finish over the thumbnail pixel's footprint.
            float fr = 0.0f, fg = 0.0f, fb = 0.0f;
            int count = 0;
            for (int sy = int(float(y) * step); sy < int(float(y + 1) * step); ++sy)
                for (int sx = int(float(x) * step); sx < int(float(x + 1) * step); ++sx)
                {
                    fr += finish.r.at(sx, sy);
                    fg += finish.g.at(sx, sy);
                    fb += finish.b.at(sx, sy);
                    ++count;
                }
            const float inv = 1.0f / float(std::max(1, count));
            const float v = float(y) / float(size), u = float(x) / float(size);
            // Sky above, warm ground below, a soft hill line between.
            const float horizon = 0.55f + 0.06f * std::sin(u * 6.0f);
            const bool sky = v < horizon;
            const float br = sky ? 0.55f + 0.2f * v : 0.62f - 0.25f * (v - horizon);
            const float bg = sky ? 0.65f + 0.15f * v : 0.52f - 0.2f * (v - horizon);
            const float bb = sky ? 0.82f - 0.1f * v : 0.36f - 0.1f * (v - horizon);
            data.setPixelColour(x, y,
                                juce::Colour(toByte(overlay(br, fr * inv)), toByte(overlay(bg, fg * inv)),
                                             toByte(overlay(bb, fb * inv))));
        }
    return image;
}

struct AtlasPlan
{
    const char* name;
    uint64_t seed;
    int frames;
    int longSideMin, longSideMax;   // colour frames, pixels
    int depthSideMin, depthSideMax; // the same strokes in the depth atlas
    std::function<StrokeKind(ArtRandom&)> kind;
};

std::vector<StrokeDescription> describeAtlas(const AtlasPlan& plan)
{
    ArtRandom random(plan.seed);
    std::vector<StrokeDescription> strokes;
    for (int i = 0; i < plan.frames; ++i)
        strokes.push_back(describeStroke(plan.kind(random), random));
    return strokes;
}

// Frame size of stroke i: the long side varies between the limits, the short
// side follows the stroke's own aspect.
void frameSize(const AtlasPlan& plan, float aspect, int index, bool depth, int& w, int& h)
{
    ArtRandom random(uint64_t(index) * 0x9E37u + 31u);
    const int lo = depth ? plan.depthSideMin : plan.longSideMin, hi = depth ? plan.depthSideMax : plan.longSideMax;
    // One draw either way, so both atlases vary their strokes alike.
    const float f = random.uniform();
    h = lo + int(f * float(hi - lo + 1));
    w = std::max(8, int(float(h) * aspect));
}

void runInParallel(std::vector<std::function<void()>>& tasks, int threads)
{
    std::atomic<size_t> next{0};
    auto worker = [&]
    {
        for (size_t i = next++; i < tasks.size(); i = next++)
            tasks[i]();
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::max(1, threads); ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
}
} // namespace

juce::String reducedEntryName(const juce::String& storedName)
{
    const juce::String tail = storedName.substring(storedName.lastIndexOfChar('\\') + 1);
    const int dot = tail.lastIndexOfChar('.');
    return dot >= 0 ? tail.substring(0, dot) : tail;
}

std::vector<ContentPackEntry> makeContentPackEntries(int threads)
{
    // Frames large enough that no stroke is ever drawn larger than its frame:
    // the base stroke, the largest (150 x long side / 1024 x the style's size
    // factor), is about 880 pixels long at 24 megapixels for style 0 and 620
    // for style 2, up to a tenth more with the presets' size spread, so a painting
    // saved at full resolution shows the brush's own bristles instead of an
    // enlarged blur. The sheets stay within 4096 pixels a side, which GLES 2
    // hardware takes. The depth dabs are smooth relief and stay small. The
    // descriptions give the frames in the sheet's own pixels (factor 1); the
    // strokes' sizes come from the render whatever the frames' resolution.
    const std::vector<AtlasPlan> plans = {
        // Brush style 0: loaded flat bristle brushes.
        {"Brushes_05", 0x0505u, 10, 920, 1020, 150, 180,
         [](ArtRandom& r) { return r.chance(0.8f) ? StrokeKind::flatBrush : StrokeKind::roundBrush; }},
        // Brush style 1: filberts and rounds, fuller strokes. Its frames are
        // those of style 0, stroke by stroke: the landscape effect's palette
        // strokes read this sheet through the frame description of style 0,
        // and must find whole strokes there.
        {"Brushes_06", 0x0606u, 10, 920, 1020, 150, 180,
         [](ArtRandom& r) { return r.chance(0.75f) ? StrokeKind::roundBrush : StrokeKind::flatBrush; }},
        // Brush style 2: palette knife swipes and pressed commas.
        {"Brushes_Design", 0xD351u, 12, 650, 740, 150, 180,
         [](ArtRandom& r) { return r.chance(0.55f) ? StrokeKind::knife : StrokeKind::comma; }},
    };
    constexpr int colourAtlasWidth = 4096;
    constexpr int depthAtlasWidth = 2048;
    // Transparent gutters: bilinear sampling at a frame's edge never reads its
    // neighbour.
    constexpr int gutter = 8;
    constexpr int finishSize = 1024;
    constexpr int thumbnailSize = 128;
    const int finishes = FinishBank::finishCount();

    std::vector<std::vector<StrokeDescription>> descriptions;
    for (const AtlasPlan& plan : plans)
        descriptions.push_back(describeAtlas(plan));

    // Rendered strokes: the colour atlases, and the depth atlas holds the
    // relief of the strokes of styles 0 and 1 at the depth dabs' size.
    std::vector<std::vector<StrokeImage>> rendered(plans.size());
    std::vector<StrokeImage> depthStrokes;
    for (size_t p = 0; p < plans.size(); ++p)
        rendered[p].resize(descriptions[p].size());
    const size_t depthSources = 2;
    for (size_t p = 0; p < depthSources; ++p)
        depthStrokes.resize(depthStrokes.size() + descriptions[p].size());

    std::vector<std::function<void()>> tasks;
    size_t depthIndex = 0;
    for (size_t p = 0; p < plans.size(); ++p)
        for (size_t i = 0; i < descriptions[p].size(); ++i)
        {
            tasks.emplace_back(
                [&, p, i]
                {
                    int w = 0, h = 0;
                    // Style 1 takes the frames of style 0 (see above).
                    frameSize(plans[p], descriptions[p == 1 ? 0 : p][i].aspect, int(i), false, w, h);
                    rendered[p][i] = renderStroke(descriptions[p][i], w, h);
                });
            if (p < depthSources)
            {
                const size_t d = depthIndex++;
                tasks.emplace_back(
                    [&, p, i, d]
                    {
                        int w = 0, h = 0;
                        frameSize(plans[p], descriptions[p][i].aspect, int(i), true, w, h);
                        depthStrokes[d] = renderStroke(descriptions[p][i], w, h);
                    });
            }
        }

    // Surfaces.
    Plane canvasLarge, canvasMedium, genNoise, grain, newsprint, fibres;
    tasks.emplace_back(
        [&]
        {
            WeaveSettings w;
            w.size = 1024;
            w.threads = 40;
            w.gap = 0.2f;
            w.slubs = 0.15f;
            w.wander = 0.6f;
            w.fuzz = 0.25f;
            w.seed = 7001u;
            canvasLarge = makeCanvasWeave(w);
        });
    tasks.emplace_back(
        [&]
        {
            // Linen: finer, tighter, with thick and thin runs.
            WeaveSettings w;
            w.size = 1024;
            w.threads = 64;
            w.gap = 0.1f;
            w.slubs = 0.35f;
            w.wander = 0.8f;
            w.fuzz = 0.25f;
            w.seed = 7002u;
            canvasMedium = makeCanvasWeave(w);
        });
    tasks.emplace_back([&] { genNoise = makeWatercolourNoise(512, 7101u); });
    tasks.emplace_back([&] { grain = makePaperGrain(512, 0.6f, 1.0f, 7102u); });
    tasks.emplace_back([&] { newsprint = makeNewsprint(512, 7103u); });
    tasks.emplace_back([&] { fibres = makePaperFibres(512, 7104u); });
    // Paint and paper reliefs of the paper-texture embosses.
    std::vector<Plane> gouache(4), realism(4);
    for (int i = 0; i < 4; ++i)
    {
        tasks.emplace_back([&, i] { gouache[size_t(i)] = makeGouacheRelief(512, i + 1, 7201u + uint32_t(i)); });
        tasks.emplace_back([&, i] { realism[size_t(i)] = makeRealismRelief(512, i + 1, 7301u + uint32_t(i)); });
    }
    runInParallel(tasks, threads);

    // Finishes share one bank of ingredients; each is then cheap.
    const FinishBank bank(finishSize);
    std::vector<juce::MemoryBlock> finishData(static_cast<size_t>(finishes)),
        thumbnailData(static_cast<size_t>(finishes));
    std::vector<juce::MemoryBlock> atlasImages(plans.size() + 1), atlasDescriptions(plans.size() + 1);
    std::vector<std::function<void()>> encodeTasks;
    for (int f = 0; f < finishes; ++f)
        encodeTasks.emplace_back(
            [&, f]
            {
                const RgbPlanes planes = bank.makeFinish(f + 1);
                finishData[size_t(f)] = encodeJpeg(colourImage(planes), 0.9f);
                thumbnailData[size_t(f)] = encodeJpeg(finishThumbnail(planes, thumbnailSize), 0.9f);
            });
    for (size_t p = 0; p <= plans.size(); ++p)
        encodeTasks.emplace_back(
            [&, p]
            {
                const bool depth = p == plans.size();
                const StrokeAtlas atlas =
                    depth ? packStrokeAtlas(depthStrokes, "Brushes_Depth", depthAtlasWidth, gutter,
                                            AtlasCoverage::envelope)
                          : packStrokeAtlas(rendered[p], plans[p].name, colourAtlasWidth, gutter, AtlasCoverage::paint);
                atlasImages[p] = encodePng(atlasImage(atlas.alpha, depth ? &atlas.relief : nullptr));
                const juce::String xml = atlasDescriptionXml(atlas);
                atlasDescriptions[p] = juce::MemoryBlock(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
            });
    juce::MemoryBlock canvasLargePng, canvasMediumPng, genNoisePng, grainPng, newsprintPng, fibresPng;
    encodeTasks.emplace_back([&] { canvasLargePng = encodePng(greyImage(canvasLarge)); });
    encodeTasks.emplace_back([&] { canvasMediumPng = encodePng(greyImage(canvasMedium)); });
    encodeTasks.emplace_back([&] { genNoisePng = encodePng(greyImage(genNoise)); });
    encodeTasks.emplace_back([&] { grainPng = encodePng(greyImage(grain)); });
    encodeTasks.emplace_back([&] { newsprintPng = encodePng(greyImage(newsprint)); });
    encodeTasks.emplace_back([&] { fibresPng = encodePng(greyImage(fibres)); });
    std::vector<juce::MemoryBlock> gouachePng(4), realismPng(4);
    for (size_t i = 0; i < 4; ++i)
    {
        encodeTasks.emplace_back([&, i] { gouachePng[i] = encodePng(greyImage(gouache[i])); });
        encodeTasks.emplace_back([&, i] { realismPng[i] = encodePng(greyImage(realism[i])); });
    }
    runInParallel(encodeTasks, threads);

    std::vector<ContentPackEntry> entries;
    auto add = [&entries](const juce::String& pack, const juce::String& name, const juce::MemoryBlock& data) {
        entries.push_back({pack, name, data});
    };
    const juce::StringArray atlasNames{"Brushes_05", "Brushes_06", "Brushes_Design", "Brushes_Depth"};
    for (int p = 0; p < atlasNames.size(); ++p)
    {
        add("Brushes_02", "Brushes\\" + atlasNames[p] + ".png", atlasImages[size_t(p)]);
        add("Brushes_02", "Brushes\\" + atlasNames[p] + "_Atlas.plist", atlasDescriptions[size_t(p)]);
    }
    add("Canvas", "Canvas\\Canvas_Large_t.png", canvasLargePng);
    add("Canvas", "Canvas\\Canvas_Medium_t.png", canvasMediumPng);
    for (int f = 0; f < finishes; ++f)
    {
        const juce::String name = "Artistic_" + juce::String(f + 1).paddedLeft('0', 2);
        add("Artistic_Overlay", "Overlays\\" + name + ".jpg", finishData[size_t(f)]);
    }
    for (int f = 0; f < finishes; ++f)
    {
        const juce::String name = "Artistic_" + juce::String(f + 1).paddedLeft('0', 2);
        add("Thumbnail_Artistic_Overlay", "Thumbnails\\" + name + ".jpg", thumbnailData[size_t(f)]);
    }
    add("General_Duderovuvud_Content", "Textures\\GenNoise_t.png", genNoisePng);
    add("General_Duderovuvud_Content", "Textures\\GrainF_t.png", grainPng);
    add("Generic_Shared_Content", "Textures\\Newsprint_t.png", newsprintPng);
    for (size_t i = 0; i < 4; ++i)
    {
        add("General_Duderovuvud_Content", "Textures\\Gouche" + juce::String(int(i) + 1) + ".png", gouachePng[i]);
        add("General_Duderovuvud_Content", "Textures\\Realism-" + juce::String(int(i) + 1) + ".png", realismPng[i]);
    }
    add("Oil_Effect_General", "Textures\\Canvas.png", canvasLargePng);
    add("Oil_Effect_General", "Textures\\Fibers.png", fibresPng);
    return entries;
}
