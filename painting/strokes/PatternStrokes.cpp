/*
 * Makes stroke lists from a seed rather than from traced edges, and also paints tapered strokes
 * straight into an image. In the generator, random numbers come from hashing a running counter
 * with the seed, so a stroke's place, angle and length depend on how many numbers were taken
 * before it. Candidates pass through one shared lambda, which prepares the caller's brush once,
 * picks the colour and drops faint ones. The density mask is read for straight strokes only; curve
 * copies pass full density. The scattering routine keeps no list and decides pixel by pixel
 * whether to draw.
 */
#include "painting/strokes/PatternStrokes.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/brushes/BezierPath.h"
#include "painting/brushes/SxBrush.h"
#include "painting/strokes/DabStamping.h"
#include "painting/strokes/SxStroke.h"

#include <algorithm>
#include <cmath>

namespace
{
bool inside(const SxImageRgbaBytes& photo, SxPoint p)
{
    return p.x >= 0.0f && p.y >= 0.0f && p.x < float(photo.width) && p.y < float(photo.height);
}

uint32_t pixelAt(const SxImageRgbaBytes& photo, SxPoint p)
{
    // The range test also fails for NaN, so the conversion to int below is always defined.
    // Truncation goes towards zero, so x = -0.5 reads column 0 although inside() rejects that
    // point.
    if (!(p.x > -1.0e9f && p.x < 1.0e9f && p.y > -1.0e9f && p.y < 1.0e9f))
        return 0;
    const int x = int(p.x), y = int(p.y);
    return photo.isInside(x, y) ? photo.getPixel(x, y) : 0u;
}

int densityAt(const SxImageAlphaByte* mask, SxPoint p)
{
    if (mask == nullptr)
        return 255;
    if (!(p.x > -1.0e9f && p.x < 1.0e9f && p.y > -1.0e9f && p.y < 1.0e9f))
        return 0;
    const int x = int(p.x), y = int(p.y);
    return mask->isInside(x, y) ? mask->getRow(y)[x] : 0; // outside the mask: no density
}

SxPoint unitOf(double angle)
{
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    const float length = std::sqrt(c * c + s * s);
    return SxPoint(c / length, s / length);
}

BezierPath templateCurve(int type)
{
    BezierPath path;
    if (type == 7)
        path.nodes = {
            {{50, 50}, {50, 25}, {75, 75}}, {{75, 75}, {25, 50}, {25, 100}}, {{50, 100}, {75, 50}, {50, 125}}};
    else
        path.nodes = {{{704, 158}, {707, 207}, {701, 109}}, {{635, 158.2774f}, {633, 116}, {638, 200}}};
    // Centring comes first because the caller moves the curve by p and then turns and scales it
    // about p, which keeps it in place only if its centre is at the origin here.
    const SxPoint centre = path.centre();
    path.translate(-centre);
    if (type == 7)
        path.rotateAndScale(0.0, SxPoint(), 0.75f);
    return path;
}
} // namespace

void generatePatternStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte* densityMask, int type, int count,
                            int seed, float size, float variation, float diameter, float angleOffset, SxBrush& brush,
                            std::vector<SxStroke>& strokes, float angleRange, bool maskOpacity, bool usePhotoColour,
                            SxArgbColor colour)
{
    strokes.clear();
    if ((type != 0 && type != 1 && type != 7 && type != 9) || photo.width <= 0 || photo.height <= 0)
        return;
    // Variation 0 gives j = 0.2 and 1 gives 0.9. j sets the random share of a length and, on the
    // grid, the reach of the position jitter.
    const float j = variation * 0.7f + 0.2f;
    const auto r = [seed](int k) { return hashedRandomFloat(k, seed); };
    int n = 0;
    bool brushReady = false;
    const float w = float(photo.width), h = float(photo.height);

    const auto place = [&](std::vector<SxPoint> points, SxPoint sample, int density, float opacity)
    {
        // Runs for the first candidate even if the tests below then reject it, so the brush level
        // may come from a stroke that is not in the list.
        if (!brushReady)
        {
            brush.diameter = diameter;
            brush.softness = 1.0f;
            brush.level = opacity;
            brush.buildTip();
            brushReady = true;
        }
        const uint32_t c = usePhotoColour ? pixelAt(photo, sample) : colour.toWord();
        if (density <= 10 || (c & 255u) <= 10)
            return;
        SxPointList line;
        line.points = std::move(points);
        SxStroke stroke(line, c, opacity);
        stroke.setDiameter(diameter);
        stroke.setSoftness(1.0f);
        strokes.push_back(std::move(stroke));
    };
    const auto lengthAt = [&](int k) { return r(k) * size * j + (1.0f - j) * size; };

    if (type == 1)
    {
        for (int i = 0; i < count; ++i)
        {
            const SxPoint p(float(int(r(n + 1) * w)), float(int(r(n + 2) * h)));
            const SxPoint end = p + unitOf(double(r(n + 3)) * M_PI) * lengthAt(n + 4);
            // Four numbers are used up per stroke whether or not it is kept, so a different mask
            // does not shift the strokes that follow.
            n += 4;
            const SxPoint middle = (p + end) * 0.5f;
            const SxPoint sample = inside(photo, middle) ? middle : (inside(photo, p) ? p : end);
            const int density = densityAt(densityMask, sample);
            place({p, end}, sample, density, maskOpacity ? float(density) / 255.0f : 1.0f);
        }
        return;
    }

    const float s = std::sqrt(float(count));
    const float aspect = w / h;
    // Here count is only a target: 100 on a 200 × 100 photo gives 20 columns of width 10 and 5
    // rows of height 20. The lower bound keeps one of each when count is small.
    const int columns = std::max(int(s * aspect), 1), rows = std::max(int(s / aspect), 1);
    const float cellW = w / float(columns), cellH = h / float(rows);
    const BezierPath curve = type == 0 ? BezierPath() : templateCurve(type);
    // Starting half a size outside lets strokes reach in over the left and top edges, and adds
    // cells beyond columns × rows. With photo colours, a type 0 stroke starting a pixel or more
    // outside reads alpha 0 and is dropped.
    for (float x = -size / 2.0f; x < w; x += cellW)
        for (float y = -size / 2.0f; y < h; y += cellH)
        {
            const SxPoint p(r(n + 1) * diameter * j + x, r(n + 2) * diameter * j + y);
            if (type == 0)
            {
                const uint32_t pixel = pixelAt(photo, p);
                const int tone =
                    uint8_t(int(float(((pixel >> 8) & 255) + ((pixel >> 16) & 255) + (pixel >> 24)) * 0.33333334f));
                // A line looks the same after half a turn, so 360 maps to π: tone 128 with
                // angleRange 360 and no offset gives about 1.58, close to a quarter turn.
                const float angle = (float(tone) / 255.0f * angleRange + angleOffset) / 360.0f * float(M_PI);
                const SxPoint end = p + unitOf(double(angle)) * lengthAt(n + 3);
                n += 3;
                const int density = densityAt(densityMask, (p + end) * 0.5f);
                place({p, end}, p, density, maskOpacity ? float(density) / 255.0f : 1.0f);
                continue;
            }
            const double angle = double(r(n + 3)) * 2.0 * M_PI;
            const float scale = lengthAt(n + 4) / 70.0f;
            n += 4;
            BezierPath copy = curve;
            copy.translate(p);
            copy.rotateAndScale(angle, p, scale);
            std::vector<SxPoint> points;
            copy.flatten(points, 20.0f);
            if (points.empty())
                continue;
            const SxPoint sample =
                inside(photo, p) ? p : (inside(photo, points.front()) ? points.front() : points.back());
            place(std::move(points), sample, 255, 1.0f);
        }
}

void scatterShortStrokes(SxImageRgbaBytes& canvas, const SxImageRgbaBytes* source, const SxImageAlphaByte& densityMask,
                         float spacing, float lengthFactor, bool useSourceColours, uint32_t colour, float width,
                         float scale)
{
    // The chance per pixel is mask / 255 × e. Spacing 4 and scale 1 give e = 1/16, so a mask of
    // 255 starts about one stroke per 16 pixels.
    const float e = (1.0f / spacing) * (1.0f / spacing) / scale;
    const float f = lengthFactor * scale;
    const bool fromSource = useSourceColours && source != nullptr && source->width > 0 && source->height > 0;
    const float sx = fromSource ? float(source->width) / float(canvas.width) : 1.0f;
    const float sy = fromSource ? float(source->height) / float(canvas.height) : 1.0f;
    const auto r = [](int k) { return hashedRandomFloat(k, 0); };
    uint32_t current = colour;
    const int rows = std::min(canvas.height, densityMask.height), columns = std::min(canvas.width, densityMask.width);
    for (int i = 0; i < rows; ++i)
        for (int jx = 0; jx < columns; ++jx)
        {
            const int m = densityMask.getRow(i)[jx];
            if (m <= 0)
                continue;
            const int o = i * canvas.height + jx;
            if (!(r(o) < float(m) * e / 255.0f))
                continue;
            const SxPoint start(float(jx) + (r(o + 1) - 0.5f) * f, float(i) + (r(o + 3) - 0.5f) * f);
            const SxPoint end(float(jx) + (r(o + 2) - 0.5f) * f, float(i) + (r(o + 4) - 0.5f) * f);
            if (fromSource)
            {
                const bool same = sx == 1.0f && sy == 1.0f;
                // A source twice as wide as the canvas gives sx = 2, so column 30 reads column 60;
                // the clamp guards the last column and row against rounding.
                const int x = same ? jx : std::clamp(int(float(jx) * sx), 0, source->width - 1);
                const int y = same ? i : std::clamp(int(float(i) * sy), 0, source->height - 1);
                if (source->isInside(x, y))
                    current = source->getPixel(x, y);
            }
            drawTaperedSegment(canvas, current, start, width, 1.0f, end, width, 1.0f, scale);
        }
}
