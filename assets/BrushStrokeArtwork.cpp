#include "assets/BrushStrokeArtwork.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265359f;
// The highest relief a stroke reaches. The painting lights its stroke relief
// strongly (several times the canvas), so the paint stays low: ridges that
// catch the light, not a landscape of bumps.
constexpr float kReliefPeak = 0.24f;

// Stroke width along the stroke, 0..1 of the available half width.
float widthProfile(const StrokeDescription& s, float t)
{
    if (t <= 0.0f || t >= 1.0f)
        return 0.0f;
    float w = 1.0f;
    if (t < s.startLength)
        w *= std::pow(std::sin(0.5f * kPi * t / s.startLength), s.startShape);
    const float endStart = 1.0f - s.endLength;
    if (t > endStart)
    {
        const float e = (1.0f - t) / s.endLength;
        w *= s.endWidth + (1.0f - s.endWidth) * std::pow(e, s.endShape);
    }
    if (s.kind == StrokeKind::comma)
    {
        // A pressed head: wide in its first third, then a long pull.
        const float head = squaredFalloff((t - 0.2f) / 0.16f);
        w *= 0.6f + 0.4f * head;
    }
    w *= 1.0f + 0.07f * smoothNoise1D(t * 4.0f, 4096, s.seed + 11u);
    return std::max(0.0f, w);
}

// Centre line offset in units of the available half width.
float centreOffset(const StrokeDescription& s, float t)
{
    const float arc = s.bend * (std::sin(kPi * t) - 0.6366f);
    const float wave = s.sway * 0.5f * std::sin(2.0f * kPi * t + 0.7f);
    return arc + wave;
}

void renderBristleStroke(const StrokeDescription& s, int W, int H, StrokeImage& out)
{
    const float margin = std::max(3.0f, float(H) * 0.01f);
    const float length = float(H) - 2.0f * margin;
    const float halfMax = (float(W) - 2.0f * margin) * 0.5f;
    const float swing = std::fabs(s.bend) * 0.37f + std::fabs(s.sway) * 0.5f;
    const float halfAvail = halfMax / (1.0f + swing + s.edgeRoughness) * 0.97f;
    const float bristleCount = float(std::max<size_t>(1, s.bristles.size()));

    Plane paint(W, H);
    std::vector<float> remaining(s.bristles.size());
    std::vector<float> rowPaint(static_cast<size_t>(W));

    for (int y = 0; y < H; ++y)
    {
        const float t = (float(y) + 0.5f - margin) / length;
        const float w = widthProfile(s, t);
        if (w <= 0.0f)
            continue;
        const float xc = float(W) * 0.5f + halfAvail * centreOffset(s, t);
        const float half = halfAvail * w;
        std::fill(rowPaint.begin(), rowPaint.end(), 0.0f);
        for (size_t i = 0; i < s.bristles.size(); ++i)
        {
            const Bristle& b = s.bristles[i];
            if (t > b.endT + 0.03f)
                continue;
            const float lift = 1.0f - smoothStep(b.endT - 0.03f, b.endT + 0.03f, t);
            const float load = b.load * (1.0f - s.dryness * b.depletion * std::pow(t, 1.3f));
            // Dry bristles skip: the track breaks where the paint runs thin.
            // Its sides give out first, so breaks open and close in points.
            const float skipNoise = 0.5f + 0.5f * smoothNoise1D(t * (5.0f + 4.0f * b.thickness), 4096, b.seed);
            const float margin = load * 2.2f - skipNoise - 0.25f;
            const float deposit = std::max(0.0f, load) * lift;
            if (deposit <= 0.001f || margin < -0.3f)
                continue;
            const float wobble = halfAvail * 0.035f * smoothNoise1D(t * 5.0f + float(i) * 3.1f, 4096, b.seed + 7u);
            const float x = xc + half * b.u + wobble;
            const float sigma = std::max(0.75f, 2.0f * half / bristleCount * 0.6f * b.thickness);
            const int x0 = std::max(0, int(x - 3.0f * sigma)), x1 = std::min(W - 1, int(x + 3.0f * sigma) + 1);
            const float inv = 1.0f / (2.0f * sigma * sigma);
            for (int px = x0; px <= x1; ++px)
            {
                const float d = float(px) + 0.5f - x;
                const float side = d * d * inv;
                const float keep = smoothStep(-0.1f, 0.1f, margin - 0.05f * side);
                rowPaint[size_t(px)] += deposit * keep * std::exp(-side);
            }
        }
        for (int x = 0; x < W; ++x)
            paint.at(x, y) = rowPaint[size_t(x)];
    }

    // Coverage. Over the body the brush lays a continuous film: where a
    // bristle runs thin or skips, the paint is thinner, not missing, so the
    // canvas never shows through the middle of a stroke. Only towards the
    // lift-off does the film give way to the bristles' own tracks, and there
    // the dry-brush breaks, split ends and hair streaks open up. The film
    // gives out unevenly across the brush, the sides first, so the end breaks
    // into a comb of streaks rather than fading. The comb stays short: drawn
    // a few dozen pixels long, long teeth become lone slivers that poke out
    // past the neighbouring strokes, dark specks in a white painted edge and
    // loose fragments among the small strokes of a detail area.
    const float sharp = 6.0f / length;
    for (int y = 0; y < H; ++y)
    {
        const float t = (float(y) + 0.5f - margin) / length;
        const float w = widthProfile(s, t);
        if (w <= 0.0f)
            continue;
        const float xc = float(W) * 0.5f + halfAvail * centreOffset(s, t);
        const float half = std::max(0.5f, halfAvail * w);
        const float edgeL = half * (1.0f + s.edgeRoughness * smoothNoise1D(t * 18.0f, 4096, s.seed + 21u));
        const float edgeR = half * (1.0f + s.edgeRoughness * smoothNoise1D(t * 18.0f, 4096, s.seed + 22u));
        const float landing = t < s.startLength ? 1.0f - t / s.startLength : 0.0f;
        const float gain = s.gain * (1.0f + 0.8f * landing);
        // No raised rim where the brush lands: drawn as a depth dab a few
        // dozen pixels long, it was a thin ridge across the dab's end.
        const float thick = 1.0f - 0.45f * s.dryness * t;
        // The film is nearly opaque (a stroke over a bare patch of the white
        // ground must hide it); a slow wave of thinner and thicker paint
        // along the stroke keeps it from looking stamped.
        const float filmLevel = 0.95f + 0.04f * smoothNoise1D(t * 3.0f, 4096, s.seed + 31u);
        const float opacityWave = 1.0f - 0.06f * (0.5f + 0.5f * smoothNoise1D(t * 3.0f, 4096, s.seed + 32u));
        for (int x = 0; x < W; ++x)
        {
            const float p = paint.at(x, y);
            const float dx = float(x) + 0.5f - xc;
            // A rim a few hundredths of the width soft: drawn many times
            // smaller than the frame, neighbouring strokes still blend at
            // their sides instead of leaving hairlines of the white ground.
            const float feather = std::max(1.2f, 0.12f * half);
            const float edge = dx < 0.0f ? smoothStep(edgeL + feather, edgeL - feather, -dx)
                                         : smoothStep(edgeR + feather, edgeR - feather, dx);
            if (edge <= 0.0f)
                continue;
            const float u = dx / half;
            const float comb = 0.5f + 0.5f * smoothNoise1D(u * 9.0f + 40.0f, 4096, s.seed + 33u);
            const float reach =
                1.0f - s.endLength * (0.05f + 0.25f * comb * comb + 0.15f * smoothStep(0.55f, 1.0f, std::fabs(u)));
            const float body = 1.0f - smoothStep(reach - sharp, reach + sharp, t);
            const float film = body * filmLevel;
            if (p <= 0.0f && film <= 0.0f)
                continue;
            // Fine hair streaks run along the stroke: in the body they only
            // thin the paint a little, at the dry end they break it.
            const float hairNoise =
                0.5f + 0.7f * periodicGradientNoise(u * 34.0f + 50.0f, t * 1.6f, 4096, 4096, s.seed + 41u);
            const float deposit = 1.0f - std::exp(-gain * p);
            float c = (film + (1.0f - film) * deposit) * edge * mixf(opacityWave, 1.0f, body);
            c *= 1.0f - s.hair * (1.0f - 0.75f * body) * clamp01(hairNoise);
            // Thin paint catches only on the canvas tooth: a faint, fine break-up.
            const float tooth =
                0.5f + 0.5f * periodicGradientNoise(float(x) * 0.3f, float(y) * 0.12f, 4096, 4096, s.seed + 51u);
            c *= 1.0f - 0.5f * (1.0f - c) * tooth;
            // The sides are as solid as the body. A thinner glaze there let
            // neighbouring colours mix, but wherever only glazed sides met,
            // the white ground showed through them as pale specks and
            // scratches in dark, flat paint (a black sweater, a night sky).
            c = clamp01(c);
            const int row = s.flip ? H - 1 - y : y;
            out.alpha.at(x, row) = c;

            // Relief: bristle furrows running along the stroke on a body of
            // even thickness. The relief is laid with the soft outline below
            // as its coverage, a bell across the stroke that tapers at both
            // ends, so lighting shows the furrows and never the outline.
            const float furrows = p / (p + 0.45f);
            const float hairRelief = 1.0f - 0.2f * s.hair * clamp01(hairNoise);
            // Broad grooves, a handful across the brush, that survive the
            // dabs being drawn at a few dozen pixels: the fine bristle tracks
            // alone blur into a smooth lump there.
            const float grooves =
                0.5f + 0.5f * periodicGradientNoise(u * 3.5f + 20.0f, t * 0.7f, 4096, 4096, s.seed + 43u);
            out.height.at(x, row) = (0.45f + 0.55f * furrows) * thick * hairRelief * (0.6f + 0.4f * grooves);
            // Flat over most of the width and landing late: the depth dabs
            // must cover the height map between them, or its empty ground
            // shows as pits that the strong bristle lighting turns into dark
            // specks. The fall stays gentle, or every dab is embossed with a
            // ridge round its outline; the pits left where outlines meet are
            // floored when the map is drawn. The ends fall most gently of
            // all: a dab's rounded end standing over lower paint is lit as a
            // bright crescent, a pale scratch in dark, flat paint.
            const float side = dx < 0.0f ? -dx / edgeL : dx / edgeR;
            const float bell = 1.0f - smoothStep(0.2f, 1.1f, side);
            const float along = 1.0f - smoothStep(1.0f - s.endLength, 1.0f, t);
            const float landingSoft = smoothStep(0.0f, std::max(0.3f, s.startLength), t);
            out.envelope.at(x, row) = bell * along * landingSoft;
        }
    }
    // A lift-off ridge where most bristles leave the canvas.
    if (s.kind == StrokeKind::flatBrush || s.kind == StrokeKind::roundBrush)
    {
        float meanEnd = 0.0f;
        for (const Bristle& b : s.bristles)
            meanEnd += b.endT;
        meanEnd /= bristleCount;
        for (int y = 0; y < H; ++y)
        {
            const float t = (float(y) + 0.5f - margin) / length;
            const float bump = 0.2f * squaredFalloff((t - (meanEnd - 0.06f)) / 0.04f);
            if (bump < 0.005f)
                continue;
            const int row = s.flip ? H - 1 - y : y;
            for (int x = 0; x < W; ++x)
                out.height.at(x, row) += bump;
        }
    }
}

void renderKnifeStroke(const StrokeDescription& s, int W, int H, StrokeImage& out)
{
    const float margin = std::max(3.0f, float(H) * 0.015f);
    const float length = float(H) - 2.0f * margin;
    const float halfMax = (float(W) - 2.0f * margin) * 0.5f;
    const float halfAvail = halfMax / (1.0f + std::fabs(s.bend) * 0.37f + s.edgeRoughness) * 0.97f;
    // The knife lands along a slanted straight edge and leaves an irregular,
    // thinning smear.
    const float slant = s.startShape;
    ArtRandom random(s.seed);
    struct Scrape
    {
        float u, depth, width;
    };
    std::vector<Scrape> scrapes;
    const int scrapeCount = 2 + random.below(5);
    for (int i = 0; i < scrapeCount; ++i)
        scrapes.push_back({random.range(-0.85f, 0.85f), random.range(0.25f, 0.6f), random.range(0.01f, 0.035f)});
    const float ridgeSide = random.chance(0.5f) ? 1.0f : -1.0f;

    for (int y = 0; y < H; ++y)
    {
        const float t = (float(y) + 0.5f - margin) / length;
        if (t <= -0.05f || t >= 1.05f)
            continue;
        const float xc = float(W) * 0.5f + halfAvail * centreOffset(s, t);
        float w = 1.0f;
        const float endStart = 1.0f - s.endLength;
        if (t > endStart)
            w *= s.endWidth + (1.0f - s.endWidth) * std::pow(clamp01((1.0f - t) / s.endLength), s.endShape);
        w *= 1.0f + 0.04f * smoothNoise1D(t * 5.0f, 4096, s.seed + 3u);
        const float half = halfAvail * w;
        const float edgeL = half * (1.0f + s.edgeRoughness * smoothNoise1D(t * 25.0f, 4096, s.seed + 4u));
        const float edgeR = half * (1.0f + s.edgeRoughness * smoothNoise1D(t * 25.0f, 4096, s.seed + 5u));
        // Paint left on the knife: full over the smear, running thin only
        // over the last stretch before the lift.
        const float thinLength = s.endLength * 0.85f;
        const float thin = clamp01((t - (1.0f - thinLength)) / thinLength);
        for (int x = 0; x < W; ++x)
        {
            const float dx = float(x) + 0.5f - xc;
            const float u = dx / std::max(0.5f, half);
            const float landT = s.startLength * (0.5f + 0.5f * slant * u);
            const float land = smoothStep(landT - 0.008f, landT + 0.008f, t);
            const float lift = 1.0f - smoothStep(1.0f - 0.01f, 1.0f, t);
            const float edge =
                dx < 0.0f ? smoothStep(edgeL + 0.9f, edgeL - 0.9f, -dx) : smoothStep(edgeR + 0.9f, edgeR - 0.9f, dx);
            float c = land * lift * edge;
            if (c <= 0.0f)
                continue;
            float groove = 0.0f;
            for (const Scrape& sc : scrapes)
                groove = std::max(groove, sc.depth * squaredFalloff((u - sc.u) / sc.width));
            // A scrape thins the paint a little; its line shows mostly in the relief.
            c *= 1.0f - 0.3f * groove;
            // Where the smear runs thin the knife leaves paint only in streaks
            // along its path; the breaks widen towards the end.
            const float streaks =
                0.5f +
                0.45f * periodicGradientNoise(float(x) * 0.22f + 0.37f * float(y) * 0.01f, float(y) * 0.018f, 4096,
                                              4096, s.seed + 9u) +
                0.25f * periodicGradientNoise(float(x) * 0.6f, float(y) * 0.05f, 4096, 4096, s.seed + 10u);
            const float threshold = std::pow(thin, 1.8f) * 0.95f - 0.05f;
            c *= smoothStep(threshold - 0.06f, threshold + 0.06f, streaks);
            c = clamp01(c);
            const int row = s.flip ? H - 1 - y : y;
            out.alpha.at(x, row) = c;
            const float sideRidge = 0.4f * squaredFalloff((u * ridgeSide - 0.9f) / 0.08f);
            const float landRidge = 0.35f * squaredFalloff((t - landT - 0.02f) / 0.02f);
            out.height.at(x, row) = 0.45f * (1.0f - 0.6f * thin) - 0.3f * groove + sideRidge + landRidge;
            out.envelope.at(x, row) = land * lift * edge;
        }
    }
}

void finishRelief(const StrokeDescription& s, StrokeImage& image)
{
    // Relief detail finer than a few hundredths of the stroke would only
    // glitter when the stroke is drawn small (the sheets are sampled without
    // reduced copies): a handful of broad furrows across the stroke.
    const float sigma = std::max(0.75f, float(image.height.height) / 60.0f);
    blurPlane(image.height, sigma, false);
    blurPlane(image.envelope, sigma, false);
    float peak = 0.0f;
    for (size_t i = 0; i < image.height.v.size(); ++i)
        if (image.envelope.v[i] > 0.5f)
            peak = std::max(peak, image.height.v[i]);
    const float scale = peak > 0.0f ? kReliefPeak * s.impasto / peak : 0.0f;
    for (size_t i = 0; i < image.height.v.size(); ++i)
        image.height.v[i] = clamp01(image.height.v[i] * scale);
}
} // namespace

StrokeDescription describeStroke(StrokeKind kind, ArtRandom& random)
{
    StrokeDescription s;
    s.kind = kind;
    s.seed = uint32_t(random.next());
    s.flip = random.chance(0.5f);
    // Gently bent strokes fill more of their frames: the painting lays them
    // side by side over white, and a stroke that fills little of its frame
    // leaves white slivers between its neighbours. How much of the white
    // ground stays bare falls steeply with the share of the frame the paint
    // covers, since the stroke grid follows the frames' sizes, not the paint.
    s.bend = random.range(-0.12f, 0.12f);
    s.sway = random.range(-0.08f, 0.08f);
    int bristles = 30;
    switch (kind)
    {
    case StrokeKind::flatBrush:
        // The thinnest frame sets the painting's stroke grid; wider strokes
        // on that grid cover the white ground more fully.
        s.aspect = random.range(0.30f, 0.56f);
        s.startLength = random.range(0.02f, 0.06f);
        s.startShape = random.range(0.1f, 0.3f);
        s.endLength = random.range(0.2f, 0.45f);
        s.endShape = random.range(0.3f, 0.7f);
        s.endWidth = random.range(0.55f, 0.95f);
        s.dryness = random.range(0.45f, 0.95f);
        s.gain = random.range(1.8f, 3.0f);
        s.hair = random.range(0.25f, 0.45f);
        s.edgeRoughness = random.range(0.03f, 0.07f);
        s.impasto = random.range(0.75f, 1.0f);
        bristles = 22 + random.below(20);
        break;
    case StrokeKind::roundBrush:
        s.aspect = random.range(0.42f, 0.66f);
        s.startLength = random.range(0.1f, 0.22f);
        s.startShape = random.range(0.35f, 0.65f);
        s.endLength = random.range(0.3f, 0.5f);
        s.endShape = random.range(0.5f, 1.0f);
        s.endWidth = random.range(0.3f, 0.55f);
        s.dryness = random.range(0.3f, 0.8f);
        s.gain = random.range(2.5f, 4.0f);
        s.hair = random.range(0.18f, 0.35f);
        s.edgeRoughness = random.range(0.03f, 0.08f);
        s.impasto = random.range(0.7f, 1.0f);
        bristles = 14 + random.below(12);
        break;
    case StrokeKind::knife:
        s.aspect = random.range(0.36f, 0.6f);
        s.startLength = random.range(0.05f, 0.2f);
        s.endLength = random.range(0.25f, 0.5f);
        s.endShape = random.range(0.3f, 0.8f);
        s.endWidth = random.range(0.5f, 0.9f);
        s.startShape = random.range(-1.0f, 1.0f); // slant of the landing edge
        s.sway = random.range(-0.1f, 0.1f);
        s.bend = random.range(-0.2f, 0.2f);
        s.edgeRoughness = random.range(0.02f, 0.06f);
        s.impasto = random.range(0.8f, 1.0f);
        bristles = 0;
        break;
    case StrokeKind::comma:
        s.aspect = random.range(0.3f, 0.42f);
        s.startLength = random.range(0.18f, 0.3f);
        s.startShape = random.range(0.5f, 0.8f);
        s.endLength = random.range(0.55f, 0.75f);
        s.endShape = random.range(0.9f, 1.5f);
        s.endWidth = 0.0f;
        s.dryness = random.range(0.3f, 0.6f);
        s.gain = random.range(3.5f, 5.0f);
        s.hair = random.range(0.12f, 0.25f);
        s.edgeRoughness = random.range(0.02f, 0.05f);
        s.impasto = random.range(0.8f, 1.0f);
        bristles = 16 + random.below(10);
        break;
    }
    for (int i = 0; i < bristles; ++i)
    {
        Bristle b;
        const float cell = 2.0f / float(bristles);
        b.u = -1.0f + cell * (float(i) + 0.5f) + random.range(-0.4f, 0.4f) * cell;
        const float edgeness = std::fabs(b.u);
        b.load = random.range(0.45f, 1.0f) * (edgeness > 0.8f ? 0.7f : 1.0f);
        b.depletion = random.range(0.6f, 1.4f);
        b.thickness = random.range(0.7f, 1.4f);
        // Outer bristles and a few others leave early: a ragged, split end.
        const float early =
            random.chance(0.55f) || edgeness > 0.7f ? std::pow(random.uniform(), 0.7f) : random.range(0.0f, 0.08f);
        b.endT = 1.0f - early * s.endLength * 0.9f;
        b.seed = uint32_t(random.next());
        s.bristles.push_back(b);
    }
    return s;
}

StrokeImage renderStroke(const StrokeDescription& stroke, int frameWidth, int frameHeight)
{
    StrokeImage image{Plane(frameWidth, frameHeight), Plane(frameWidth, frameHeight), Plane(frameWidth, frameHeight)};
    if (stroke.kind == StrokeKind::knife)
        renderKnifeStroke(stroke, frameWidth, frameHeight, image);
    else
        renderBristleStroke(stroke, frameWidth, frameHeight, image);
    finishRelief(stroke, image);
    // Coverage a little soft at the pixel level too, so that a stroke drawn
    // many times smaller than its frame does not break into single-pixel
    // holes and flecks.
    blurPlane(image.alpha, std::max(0.6f, float(frameHeight) / 400.0f), false);
    // Dry breaks, split ends and the gaps of the comb hold a thin film of
    // paint rather than bare canvas. Drawn many times smaller than its frame,
    // a stroke is sampled at one point per pixel, and every gap it has is a
    // chance for a pixel to miss it; where no stroke around it covers that
    // pixel, the white ground shows as a pinhole, bright in dark paint. The
    // film is the coverage spread a little and held below the body's
    // opacity, so the breaks still read as streaks of thinner paint.
    Plane film = image.alpha;
    blurPlane(film, std::max(2.0f, float(frameWidth) * 0.12f), false);
    for (size_t i = 0; i < film.v.size(); ++i)
        image.alpha.v[i] = std::max(image.alpha.v[i], 0.9f * clamp01(2.5f * film.v[i]));
    // The frame's own border stays clear, so that sampling at its edge never
    // shows a cut.
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x)
            if (x < 2 || y < 2 || x >= frameWidth - 2 || y >= frameHeight - 2)
                image.alpha.at(x, y) = image.envelope.at(x, y) = 0.0f;
    return image;
}

StrokeAtlas packStrokeAtlas(const std::vector<StrokeImage>& strokes, const juce::String& namePrefix, int atlasWidth,
                            int gutter, AtlasCoverage coverage)
{
    StrokeAtlas atlas;
    atlas.width = atlasWidth;
    // Shelf packing in stroke order.
    int x = gutter, y = gutter, shelfHeight = 0;
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        const int w = strokes[i].alpha.width, h = strokes[i].alpha.height;
        if (x + w + gutter > atlasWidth)
        {
            x = gutter;
            y += shelfHeight + gutter;
            shelfHeight = 0;
        }
        AtlasFrame frame;
        frame.name = namePrefix + "_" + juce::String(int(i) + 1).paddedLeft('0', 2);
        frame.x = x;
        frame.y = y;
        frame.width = w;
        frame.height = h;
        atlas.frames.push_back(frame);
        x += w + gutter;
        shelfHeight = std::max(shelfHeight, h);
    }
    atlas.height = (y + shelfHeight + gutter + 3) / 4 * 4;
    atlas.alpha = Plane(atlas.width, atlas.height);
    atlas.relief = Plane(atlas.width, atlas.height);
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        const AtlasFrame& f = atlas.frames[i];
        for (int yy = 0; yy < f.height; ++yy)
            for (int xx = 0; xx < f.width; ++xx)
            {
                if (coverage == AtlasCoverage::paint)
                {
                    atlas.alpha.at(f.x + xx, f.y + yy) = strokes[i].alpha.at(xx, yy);
                    atlas.relief.at(f.x + xx, f.y + yy) = strokes[i].height.at(xx, yy);
                    continue;
                }
                // A dab is drawn as grey x coverage at a fraction of its
                // coverage, so it pulls the height map towards grey x coverage.
                // Were the grey the height itself, that target would sink to
                // nothing towards the dab's soft outline and dig a groove round
                // every dab. The grey is the height over the coverage instead
                // (the coverage's own 8-bit steps included), so the dab pulls
                // towards its height right to its outline.
                const float a = float(std::lround(clamp01(strokes[i].envelope.at(xx, yy)) * 255.0f)) / 255.0f;
                const float h = strokes[i].height.at(xx, yy);
                atlas.alpha.at(f.x + xx, f.y + yy) = a;
                atlas.relief.at(f.x + xx, f.y + yy) = a > 0.0f ? clamp01(h / a) : 0.0f;
            }
    }
    return atlas;
}

juce::String atlasDescriptionXml(const StrokeAtlas& atlas)
{
    juce::XmlElement plist("plist");
    auto* dict = plist.createNewChildElement("dict");
    auto addPair = [dict](const juce::String& key, const juce::String& value)
    {
        dict->createNewChildElement("key")->addTextElement(key);
        dict->createNewChildElement("string")->addTextElement(value);
    };
    addPair("count", juce::String(int(atlas.frames.size())));
    for (size_t i = 0; i < atlas.frames.size(); ++i)
    {
        const AtlasFrame& f = atlas.frames[i];
        const juce::String n(int(i) + 1);
        addPair(n + "_name", f.name);
        addPair(n + "_x", juce::String(f.x));
        addPair(n + "_y", juce::String(f.y));
        addPair(n + "_width", juce::String(f.width));
        addPair(n + "_height", juce::String(f.height));
    }
    return plist.toString(juce::XmlElement::TextFormat().singleLine());
}
