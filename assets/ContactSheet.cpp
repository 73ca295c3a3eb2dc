// Renders every atlas and texture of the content pack into one PNG so that a
// person can judge the whole set at once, including a small painting made the
// way the effects paint: strokes from each atlas, coloured from a picture and
// turned along its flow, lit by the depth dabs and the canvas.
//
//   zov_content_pack_contact_sheet <pack folder> <output.png>

#include "imaging/ContentPack.h"
#include "imaging/RAWJuceImageFormat.h"
#include "imaging/SxPropertySet.h"

#include "assets/ArtworkCore.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace
{
// Used by addStrokeLayer to add the quarter turn that lays an upright stroke along the flow.
constexpr float kPi = 3.14159265359f;

// A stroke's rectangle in atlas pixels, with the origin at the top left. The width and height also
// give the stroke's proportions, so fitWidth needs a height above zero.
struct Frame
{
    int x, y, w, h;
};

// One brush atlas, ready for sampling on the CPU. The two planes have the image's size and share
// its pixel coordinates, and Sprite::frame indexes the frame list. If the image cannot be loaded,
// the list stays empty, which paintDemo takes as the sign to skip the sheet.
struct Sheet
{
    juce::Image image;
    Plane alpha, red;
    std::vector<Frame> frames;
};

// Returns an invalid image when the entry has no data. Callers test for that and carry on, so one
// absent item leaves a gap in the result instead of stopping the run.
juce::Image loadImage(const juce::String& pack, const juce::String& name)
{
    juce::MemoryBlock block;
    loadContentPackData(pack, name, block);
    if (block.getSize() == 0)
    {
        std::fprintf(stderr, "contact sheet: %s / %s is missing\n", pack.toRawUTF8(), name.toRawUTF8());
        return {};
    }
    // The stream reads straight from the block without copying it, so the block has to outlive the
    // decoding.
    juce::MemoryInputStream input(block, false);
    return loadImageWithDefaultFormats(input);
}

// Joins two pack entries, the picture and its "_Atlas" description, into one Sheet.
Sheet loadSheet(const juce::String& name)
{
    Sheet sheet;
    sheet.image = loadImage("Brushes_02", name);
    juce::MemoryBlock description;
    loadContentPackData("Brushes_02", name + "_Atlas", description);
    if (!sheet.image.isValid())
        return sheet;
    const int w = sheet.image.getWidth(), h = sheet.image.getHeight();
    sheet.alpha = Plane(w, h);
    sheet.red = Plane(w, h);
    const juce::Image::BitmapData data(sheet.image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // getPixelColour undoes the premultiplication of the stored pixel, so red is the full
            // grey level even where coverage is partial. That is why the depth code multiplies it
            // by alpha itself.
            const juce::Colour c = data.getPixelColour(x, y);
            sheet.alpha.at(x, y) = c.getFloatAlpha();
            sheet.red.at(x, y) = c.getFloatRed();
        }
    if (auto xml = parsePlistText(description.toString()))
        if (auto* dict = xml->getFirstChildElement())
        {
            // The dictionary lists keys and values as alternating children. Stepping by two pairs
            // them up, and the i + 1 bound drops a last key that has no value.
            std::map<juce::String, juce::String> pairs;
            for (int i = 0; i + 1 < dict->getNumChildElements(); i += 2)
                pairs[dict->getChildElement(i)->getAllSubText()] = dict->getChildElement(i + 1)->getAllSubText();
            const int count = pairs["count"].getIntValue();
            for (int i = 1; i <= count; ++i)
            {
                // The description numbers its frames from 1 while the vector starts at 0, so the
                // keys "1_x", "1_y", "1_width" and "1_height" become frames[0]. A key that is not
                // there reads as 0.
                const juce::String k(i);
                sheet.frames.push_back({pairs[k + "_x"].getIntValue(), pairs[k + "_y"].getIntValue(),
                                        pairs[k + "_width"].getIntValue(), pairs[k + "_height"].getIntValue()});
            }
        }
    return sheet;
}

// Reduces a picture to one brightness value per pixel, for use as a height map or a plain grey
// tile.
Plane loadGrey(const juce::String& pack, const juce::String& name)
{
    const juce::Image image = loadImage(pack, name);
    if (!image.isValid())
        return Plane(4, 4, 0.5f);
    Plane plane(image.getWidth(), image.getHeight());
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            plane.at(x, y) = data.getPixelColour(x, y).getBrightness();
    return plane;
}

// A float RGBA canvas with premultiplied colour, as the GPU framebuffers hold.
struct Canvas
{
    // Pixels are stored row by row with four floats each, and start as transparent black. The
    // index is worked out in size_t so that a large canvas does not overflow int.
    int width, height;
    std::vector<float> rgba;
    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0.0f) {}
    float* px(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// One placed stroke. The centre and size are in canvas pixels, with the size taken before turning;
// the angle is in radians. The colour is not premultiplied, as drawSprite multiplies it by the
// coverage.
struct Sprite
{
    float cx, cy, w, h, angle, r, g, b, opacity;
    int frame;
};

// Draws one sprite the way the batched renderer does: grey-scale mode tints
// the atlas alpha with the sprite colour; depth mode draws red x alpha as grey.
void drawSprite(Canvas& canvas, const Sheet& sheet, const Sprite& s, bool depthMode)
{
    const Frame& f = sheet.frames[size_t(s.frame)];
    const float c = std::cos(s.angle), sn = std::sin(s.angle);
    // Half the extents of the box that encloses the turned rectangle, so that only nearby pixels
    // are visited. A 30 x 120 stroke turned by pi/2 gives ex = 60 and ey = 15. The box is then cut
    // to the canvas, which lets strokes hang over the edges.
    const float ex = 0.5f * (std::fabs(c * s.w) + std::fabs(sn * s.h));
    const float ey = 0.5f * (std::fabs(sn * s.w) + std::fabs(c * s.h));
    const int x0 = std::max(0, int(s.cx - ex)), x1 = std::min(canvas.width - 1, int(s.cx + ex) + 1);
    const int y0 = std::max(0, int(s.cy - ey)), y1 = std::min(canvas.height - 1, int(s.cy + ey) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            // Takes the pixel's centre back through the rotation into the stroke's own axes, where
            // 0 to 1 spans the frame. The box is larger than a turned stroke, so its corners fall
            // outside that range and are skipped.
            const float dx = float(x) + 0.5f - s.cx, dy = float(y) + 0.5f - s.cy;
            const float u = (dx * c + dy * sn) / s.w + 0.5f;
            const float v = (-dx * sn + dy * c) / s.h + 0.5f;
            if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
                continue;
            // Scaling by the size minus one keeps the samples inside the frame. With f.x = 8 and
            // f.w = 100, u = 1 reads column 107, the frame's last, and not the neighbour's first.
            const float tx = float(f.x) + u * float(f.w - 1), ty = float(f.y) + v * float(f.h - 1);
            const float a = sheet.alpha.sampleClamped(tx, ty);
            if (a <= 0.0f)
                continue;
            // In depth mode the sprite's own colour is ignored. The grey level is already
            // multiplied by the coverage here and is weighted by it again in the blend, so thin
            // edges count for little in the relief.
            float sr = s.r, sg = s.g, sb = s.b, sa = a * s.opacity;
            if (depthMode)
                sr = sg = sb = sheet.red.sampleClamped(tx, ty) * a;
            float* p = canvas.px(x, y);
            // glBlendFuncSeparate(SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE_MINUS_DST_ALPHA, ONE)
            p[0] = sr * sa + p[0] * (1.0f - sa);
            p[1] = sg * sa + p[1] * (1.0f - sa);
            p[2] = sb * sa + p[2] * (1.0f - sa);
            // Coverage builds up towards 1 without passing it: two layers of 0.4 give 0.4, then
            // 0.64. On a canvas that starts opaque it stays at 1.
            p[3] = sa * (1.0f - p[3]) + p[3];
        }
}

// A made-up landscape photo to take stroke colours from: sky, sun, hills, a
// tree and a field of flowers, so that neighbouring strokes differ.
void samplePicture(float u, float v, float& r, float& g, float& b)
{
    // Both coordinates run from 0 to 1 and v grows downwards, so a smaller v is sky. The two waves
    // keep the horizon between 0.37 and 0.53.
    const float horizon = 0.45f + 0.05f * std::sin(u * 7.0f) + 0.03f * std::sin(u * 17.0f + 1.0f);
    if (v < horizon)
    {
        // A round glow centred at (0.7, 0.2) that falls to about 37 percent at a distance of 0.1.
        // The cloud term below is cut off at 0.4, which leaves clear sky between the clouds.
        const float sun = std::exp(-((u - 0.7f) * (u - 0.7f) + (v - 0.2f) * (v - 0.2f)) / 0.01f);
        const float cloud = std::max(0.0f, std::sin(u * 9.0f + 1.0f) * std::sin(v * 21.0f) - 0.4f);
        r = 0.3f + 0.5f * v + 0.6f * sun + 0.8f * cloud;
        g = 0.45f + 0.35f * v + 0.45f * sun + 0.7f * cloud;
        b = 0.85f - 0.15f * v + 0.1f * sun + 0.4f * cloud;
    }
    else
    {
        const float field = 0.5f + 0.5f * std::sin(u * 11.0f + v * 5.0f);
        r = 0.25f + 0.35f * field * (v - horizon + 0.3f);
        g = 0.42f + 0.25f * field;
        b = 0.12f + 0.1f * field;
        // The product of two waves gives separate spots, and the inner sine bends their rows. The
        // threshold keeps just the peaks, and the v test holds them away from the horizon.
        const float flowers = std::sin(u * 90.0f) * std::sin(v * 70.0f + std::sin(u * 13.0f) * 3.0f);
        if (v > horizon + 0.15f && flowers > 0.55f)
        {
            const bool red = std::sin(u * 31.0f + v * 17.0f) > 0.0f;
            r = red ? 0.85f : 0.95f;
            g = red ? 0.15f : 0.8f;
            b = red ? 0.2f : 0.2f;
        }
        // The tree is mixed in after the flowers so that it covers them. It is centred on the
        // horizon but computed in the ground branch alone, so its upper half does not show against
        // the sky.
        const float tree = std::exp(-((u - 0.25f) * (u - 0.25f) * 40.0f + (v - horizon) * (v - horizon) * 60.0f));
        r = mixf(r, 0.12f, tree);
        g = mixf(g, 0.3f, tree);
        b = mixf(b, 0.12f, tree);
    }
    // Sun and cloud are added to the sky colour and can push a channel above 1.
    r = clamp01(r);
    g = clamp01(g);
    b = clamp01(b);
}

// The result is in radians: within 0.4 either way in the upper half, and within 0.9 below it,
// where the second term joins in.
float flowAngle(float u, float v)
{
    // The direction of the flow, 0 being along the rows: strokes follow the
    // horizon in the sky and swirl in the field.
    return 0.4f * std::sin(u * 5.0f + v * 3.0f) + (v > 0.5f ? 0.5f * std::cos(u * 9.0f) : 0.0f);
}

// The box is the wanted height, and the result is the width that keeps the frame's proportions: a
// 100 x 400 frame in a box of 120 is 30 wide.
float fitWidth(const Frame& f, float box)
{
    return box * float(f.w) / float(f.h);
}

// Scatters strokes over a jittered grid and appends them row by row. The sheet must have frames,
// and the canvas must be large enough for at least one row and one column, since both counts are
// divisors below. The draws from the generator happen in a fixed order, so adding or moving one
// changes the whole picture.
void addStrokeLayer(std::vector<Sprite>& sprites, const Sheet& sheet, int width, int height, float size, float density,
                    ArtRandom& random)
{
    // The narrowest stroke sets the grid spacing, so that a layer made mostly of thin strokes
    // still covers. For size 120, a narrowest aspect of 0.25 and density 1.06 on 1200 x 800, the
    // extent is 30, giving 28 rows and 42 columns; the loops add two to each, which makes 30 x 44
    // = 1320 strokes.
    float minAspect = 1.0f;
    for (const Frame& f : sheet.frames)
        minAspect = std::min(minAspect, float(f.w) / float(f.h));
    const float extent = size * minAspect;
    const int rows = int(float(height) / extent * density), columns = int(float(width) / extent * density);
    for (int i = 0; i <= rows + 1; ++i)
        for (int j = 0; j <= columns + 1; ++j)
        {
            Sprite s{};
            // The jitter moves a centre by up to half the stroke size either way. The extra row
            // and column past the far edges fill the gaps that this would leave there.
            s.cx = random.uniform() * size - size / 2.0f + float(j) * float(width) / float(columns);
            s.cy = random.uniform() * size - size / 2.0f + float(i) * float(height) / float(rows);
            s.frame = random.below(int(sheet.frames.size()));
            // With a draw between 0 and 1 this enlarges the stroke by at most 8 percent. Height
            // and width take the same factor, so the proportions hold.
            const float z = random.uniform() * 0.2f * 0.4f + 1.0f;
            s.h = size * z;
            s.w = fitWidth(sheet.frames[size_t(s.frame)], size) * z;
            // Centres may lie outside the canvas, so the lookup position is clamped and such
            // strokes take the colour and direction of the nearest edge.
            const float u = clamp01(s.cx / float(width)), v = clamp01(s.cy / float(height));
            samplePicture(u, v, s.r, s.g, s.b);
            // As the effects do: the sheet's long axis is vertical, and turning
            // it by the flow angle + pi/2 lays it along the flow.
            s.angle = flowAngle(u, v) + kPi / 2.0f;
            s.opacity = 1.0f;
            sprites.push_back(s);
        }
}

// Shades a picture by a height map under a light from the upper left.
void lightBy(Canvas& picture, const Plane& height, float strength)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            // Differences across two pixels give the slope. Height that rises to the right or
            // downwards faces the light and brightens the pixel.
            const float gx =
                height.sampleWrapped(float(x) + 1, float(y)) - height.sampleWrapped(float(x) - 1, float(y));
            const float gy =
                height.sampleWrapped(float(x), float(y) + 1) - height.sampleWrapped(float(x), float(y) - 1);
            const float shade = 1.0f + strength * (gx + gy) * 0.5f;
            float* p = picture.px(x, y);
            // Besides scaling the colour, a shade above 1 adds a little white as gloss. With
            // strength 5 and slopes adding up to 0.2, shade is 1.5 and a channel of 0.4 becomes
            // 0.6 + 0.15 = 0.75. Alpha is left as it is.
            for (int c = 0; c < 3; ++c)
                p[c] = clamp01(p[c] * shade + std::max(0.0f, shade - 1.0f) * 0.3f);
        }
}

juce::Image toImage(Canvas& canvas, bool unpremultiply)
{
    juce::Image image(juce::Image::RGB, canvas.width, canvas.height, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
        {
            const float* p = canvas.px(x, y);
            // Dividing by 1 leaves the colour alone, which also avoids a division by zero where
            // nothing was painted.
            const float a = unpremultiply && p[3] > 0.0f ? p[3] : 1.0f;
            data.setPixelColour(x, y, juce::Colour::fromFloatRGBA(p[0] / a, p[1] / a, p[2] / a, 1.0f));
        }
    return image;
}

// Paints the made-up picture with one brush set, as the effect would.
juce::Image paintDemo(const Sheet& sheet, const Sheet& depth, const Plane& canvasTexture, int width, int height,
                      float baseSize)
{
    // The ground is opaque white, so alpha stays 1 throughout and the result needs no
    // unpremultiplying.
    Canvas canvas(width, height);
    for (size_t i = 0; i < canvas.rgba.size(); ++i)
        canvas.rgba[i] = 1.0f;
    if (sheet.frames.empty())
        return toImage(canvas, false);
    // The fixed seed makes each demo repeatable from run to run. The layers share this one
    // generator, so their order matters too.
    ArtRandom random(42);
    std::vector<Sprite> base, medium;
    addStrokeLayer(base, sheet, width, height, baseSize, 1.06f, random);
    addStrokeLayer(medium, sheet, width, height, baseSize * 0.22f, 1.3f, random);
    // Mixes the drawing order. Without it the strokes would overlap row by row, each on top of the
    // one before, and show the grid.
    for (auto* list : {&base, &medium})
        for (size_t i = 0; i < list->size(); ++i)
            std::swap((*list)[i], (*list)[size_t(random.below(int(list->size())))]);
    for (const Sprite& s : base)
        drawSprite(canvas, sheet, s, false);
    for (const Sprite& s : medium)
    {
        // The canvas weave thins the paint of the small strokes on the thread crests.
        drawSprite(canvas, sheet, s, false);
    }
    // Bristle depth: a separate layer of grey dabs lights the painting.
    if (!depth.frames.empty())
    {
        // The dabs are gathered on a transparent canvas of their own, so that they yield a height
        // map and put no grey into the painting. At opacity 0.4, overlapping dabs blend instead of
        // replacing one another.
        Canvas dabs(width, height);
        std::vector<Sprite> list;
        addStrokeLayer(list, depth, width, height, baseSize * 0.3f, 1.5f, random);
        for (Sprite& s : list)
            s.opacity = 0.4f;
        for (const Sprite& s : list)
            drawSprite(dabs, depth, s, true);
        Plane relief(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float* p = dabs.px(x, y);
                // Dividing by the coverage turns the accumulated grey back into a height, and bare
                // spots count as height 0.
                relief.at(x, y) = p[3] > 0.0f ? p[0] / p[3] : 0.0f;
            }
        lightBy(canvas, relief, 5.0f);
    }
    Plane canvasHeight(width, height);
    // Reads every fourth texel, so a 1024-pixel weave repeats every 256 pixels of the demo. The
    // wrapped lookup carries the position past the texture's edge.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvasHeight.at(x, y) = canvasTexture.sampleWrapped(float(x) * 4.0f, float(y) * 4.0f);
    lightBy(canvas, canvasHeight, 0.35f);
    return toImage(canvas, false);
}

// Draws a height map as a slightly warm, side-lit surface. Reading through atWrapped both repeats
// the tile and takes slopes across its edges, so a seam between tiles shows up as a line. Level
// ground at height 0.5 comes out as 0.675, which leaves room for lighter and darker slopes.
juce::Image lit(const Plane& height, float strength, int tilesX, int tilesY)
{
    juce::Image image(juce::Image::RGB, height.width * tilesX, height.height * tilesY, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const float gx = height.atWrapped(x + 1, y) - height.atWrapped(x - 1, y);
            const float gy = height.atWrapped(x, y + 1) - height.atWrapped(x, y - 1);
            const float v = clamp01(0.55f + 0.25f * height.atWrapped(x, y) + strength * (gx + gy));
            data.setPixelColour(x, y, juce::Colour::fromFloatRGBA(v, v * 0.97f, v * 0.92f, 1.0f));
        }
    return image;
}

juce::Image reliefImage(const Sheet& depth)
{
    Plane height(depth.alpha.width, depth.alpha.height);
    // Both planes come from the same image, so one index addresses the same pixel in each.
    // Multiplying by alpha brings the surroundings of a stroke down to height 0.
    for (size_t i = 0; i < height.v.size(); ++i)
        height.v[i] = depth.alpha.v[i] * depth.red.v[i];
    return lit(height, 2.0f, 1, 1);
}

void caption(juce::Graphics& g, const juce::String& text, int x, int y, int w)
{
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(20.0f));
    g.drawText(text, x, y, w, 26, juce::Justification::centredLeft);
}

// Keeps the image's proportions and centres it in the box. An invalid image draws nothing.
void drawFitted(juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h)
{
    if (image.isValid())
        g.drawImage(image, juce::Rectangle<float>(float(x), float(y), float(w), float(h)),
                    juce::RectanglePlacement::centred);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <pack folder> <output.png>\n", argv[0]);
        return 2;
    }
    // Sets up JUCE for as long as main runs, and comes before the drawing and font work below.
    juce::ScopedJuceInitialiser_GUI juceInit;
    // Has to precede the first load, because the loaders name just a pack and an entry. Relative
    // arguments are resolved against the working directory, while absolute paths are taken as they
    // are.
    setContentPackFolder(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1])));
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[2]));

    const juce::StringArray sheetNames{"Brushes_05", "Brushes_06", "Brushes_Design"};
    std::vector<Sheet> sheets;
    for (const auto& name : sheetNames)
        sheets.push_back(loadSheet(name));
    const Sheet depth = loadSheet("Brushes_Depth");
    const Plane canvasLarge = loadGrey("Canvas", "Canvas_Large_t");
    const Plane canvasMedium = loadGrey("Canvas", "Canvas_Medium_t");

    constexpr int width = 2600;
    constexpr int demoW = 1200, demoH = 800;
    // The height is an upper bound: the sections below add up to 5760, and the rest is cut off at
    // the end. A new section must still fit in 6600, or this number has to grow.
    juce::Image sheetImage(juce::Image::RGB, width, 6600, true);
    juce::Graphics g(sheetImage);
    g.fillAll(juce::Colour(0xff303236));
    int y = 10;
    for (size_t s = 0; s < sheets.size(); ++s)
    {
        caption(g, sheetNames[int(s)] + ": atlas (" + juce::String(int(sheets[s].frames.size())) + " frames)", 10, y,
                1300);
        caption(g, sheetNames[int(s)] + ": painted with it, lit by depth dabs and canvas", 1380, y, 1200);
        y += 30;
        g.setColour(juce::Colour(0xff5a5d63));
        g.fillRect(10, y, 1340, demoH);
        drawFitted(g, sheets[s].image, 10, y, 1340, demoH);
        // The base stroke heights come to 120, 102 and 84 pixels for the three sheets.
        const float baseSize = 150.0f * (s == 0 ? 1.0f : (s == 1 ? 0.85f : 0.7f)) * 0.8f;
        g.drawImageAt(paintDemo(sheets[s], depth, s == 0 ? canvasLarge : canvasMedium, demoW, demoH, baseSize), 1380,
                      y);
        y += demoH + 10;
    }
    caption(g, "Brushes_Depth: relief of each stroke (lit)", 10, y, 1300);
    y += 30;
    drawFitted(g, reliefImage(depth), 10, y, 2580, 560);
    y += 570;
    caption(g, "Canvas_Large_t and Canvas_Medium_t, 2 x 2 tiles (seams must not show), lit", 10, y, 2000);
    y += 30;
    drawFitted(g, lit(canvasLarge, 1.5f, 2, 2), 10, y, 560, 560);
    drawFitted(g, lit(canvasMedium, 1.5f, 2, 2), 590, y, 560, 560);
    {
        // The same canvases at the scale a preview shows them.
        juce::Image small(juce::Image::RGB, 560, 560, false);
        juce::Image small2(juce::Image::RGB, 560, 560, false);
        // Each pixel steps four texels, so 560 pixels cover 2240 texels. The planes are resampled
        // first, and lit then takes its slopes at this coarser scale.
        Plane a(560, 560), b(560, 560);
        for (int yy = 0; yy < 560; ++yy)
            for (int xx = 0; xx < 560; ++xx)
            {
                a.at(xx, yy) = canvasLarge.sampleWrapped(float(xx) * 4.0f, float(yy) * 4.0f);
                b.at(xx, yy) = canvasMedium.sampleWrapped(float(xx) * 4.0f, float(yy) * 4.0f);
            }
        drawFitted(g, lit(a, 0.6f, 1, 1), 1170, y, 560, 560);
        drawFitted(g, lit(b, 0.6f, 1, 1), 1750, y, 560, 560);
    }
    y += 570;
    caption(g, "Artistic_Overlay: the 70 finishes (overlay blend; mid grey is neutral)", 10, y, 2000);
    y += 30;
    const juce::StringArray finishNames = getContentPackImageNames("Artistic_Overlay", false);
    for (int i = 0; i < finishNames.size(); ++i)
    {
        // Ten finishes to a row, each with its picture and, beside it, its thumbnail and name.
        // Item 23 lands in column 3, row 2, at x = 784 and 300 below the first row.
        const int cx = 10 + (i % 10) * 258, cy = y + (i / 10) * 150;
        drawFitted(g, loadImage("Artistic_Overlay", finishNames[i]), cx, cy, 140, 140);
        drawFitted(g, loadImage("Thumbnail_Artistic_Overlay", finishNames[i]), cx + 144, cy, 100, 100);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(14.0f));
        g.drawText(finishNames[i], cx + 144, cy + 104, 110, 20, juce::Justification::centredLeft);
    }
    // Room is kept for seven rows of ten whatever the list holds, so more than 70 finishes would
    // run into the next section.
    y += 7 * 150 + 10;
    caption(g, "GenNoise_t, GrainF_t, Newsprint_t (2 x 2 tiles)", 10, y, 2000);
    y += 30;
    const Plane genNoise = loadGrey("General_Duderovuvud_Content", "GenNoise_t");
    const Plane grain = loadGrey("General_Duderovuvud_Content", "GrainF_t");
    const Plane newsprint = loadGrey("Generic_Shared_Content", "Newsprint_t");
    int x = 10;
    for (const Plane* p : {&genNoise, &grain, &newsprint})
    {
        // These tiles are shown unlit, as plain grey levels, and repeated twice each way so that
        // their seams can be seen.
        juce::Image image(juce::Image::RGB, p->width * 2, p->height * 2, false);
        for (int yy = 0; yy < image.getHeight(); ++yy)
            for (int xx = 0; xx < image.getWidth(); ++xx)
            {
                const float v = p->atWrapped(xx, yy);
                image.setPixelAt(xx, yy, juce::Colour::fromFloatRGBA(v, v, v, 1.0f));
            }
        drawFitted(g, image, x, y, 560, 560);
        x += 580;
    }
    y += 570;
    caption(g, "Gouche1-4 and Realism-1-4: paint and paper reliefs (2 x 2 tiles, lit)", 10, y, 2000);
    y += 30;
    for (int i = 0; i < 8; ++i)
    {
        // Maps 0 to 3 to "Gouche1" to "Gouche4", and 4 to 7 to "Realism-1" to "Realism-4".
        const juce::String name = i < 4 ? "Gouche" + juce::String(i + 1) : "Realism-" + juce::String(i - 3);
        const Plane relief = loadGrey("General_Duderovuvud_Content", name);
        if (relief.width > 0)
            drawFitted(g, lit(relief, 1.5f, 2, 2), 10 + i * 320, y, 300, 300);
    }
    y += 310;
    sheetImage = sheetImage.getClippedImage(juce::Rectangle<int>(0, 0, width, y));

    // A JUCE file stream appends to an existing file, so an old picture has to go first or the new
    // data would land behind it.
    output.deleteFile();
    juce::FileOutputStream out(output);
    juce::PNGImageFormat png;
    // The clipped image is a view into the large one, and the copy gives the encoder an image of
    // just the used area.
    if (!out.openedOk() || !png.writeImageToStream(sheetImage.createCopy(), out))
    {
        std::fprintf(stderr, "contact sheet: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("contact sheet: %s\n", output.getFullPathName().toRawUTF8());
    return 0;
}
