// quality: paints a fixed set of photos with both effects and a few presets, at
// preview size and at full resolution, and writes for each painting a sheet
// beside gmic's brushify of the same photo: the three pictures whole (photo,
// ours, brushify), then three crops at 1:1 (a face or small detail, a flat
// area, a textured area), each as photo | ours | brushify. For every painting
// it prints the share of relief outliers (pixels more than 70 grey levels off
// their 15 x 15 mean), how much of it the painting adds to the photo's own,
// the low-frequency colour error (RMSE of 32 x 32 reductions against the
// photo), all inside the painted edge, and the specks per megapixel of the
// photo's flat area (small pale spots the painting adds there, inside the
// inner 88 %).
//
//   quality <photo folder> <output folder> [--preview-only] [--photo <file name>]
//           [--painting <label>] [--seed n]
//
// --painting keeps one painting kind of the list below (by its file-name label).
// Every painting starts the generator behind the landscape palette (picked from
// its photo) and the detail mask's dither from the same seed, 1 unless --seed
// gives another, so that two builds paint the same palettes and their figures
// can be compared.
//
// Brushify is slow: its pictures are kept in the output folder and reused by
// later runs. At full resolution it paints only the crop areas (with a margin),
// its brush sizes scaled as ours are.

#include "algorithms/PaintingMeasures.h"
#include "bench/BenchPaintStack.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxRandom.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr float kWorkingSide = 1500.0f;
constexpr int kCell = 500;

struct PaintingKind
{
    const char* label;  // file-name part
    const char* effect; // class name
    const char* preset; // built-in preset name, or null for the defaults
    bool atFullResolution;
};

const PaintingKind kKinds[] = {
    {"portrait", "ZovuviruEffect", nullptr, true},
    {"landscape", "GardenZovuviruEffect", nullptr, true},
    {"portrait-natural", "ZovuviruEffect", "Portrait Natural", false},
    {"stormy-strokes", "ZovuviruEffect", "Stormy Strokes", false},
    {"midnight-blue", "GardenZovuviruEffect", "Midnight Blue", false},
    {"wistful-thinking", "GardenZovuviruEffect", "Wistful Thinking", false},
};

// brushify's parameters as its filter offers them by default; the fourth is
// the largest brush size in pixels, scaled with the picture.
juce::StringArray brushifyArguments(float scale)
{
    const int largest = int(std::lround(64.0f * scale));
    return juce::StringArray::fromTokens(
        "7,0.25,4," + juce::String(largest) + ",25,12,0,2,4,0.2,0.5,30,1,1,1,5,0,0.2,1", ",", "");
}

// Runs gmic's brushify on a picture file; the arguments are a fixed list, the
// paths passed as single arguments.
bool runBrushify(const juce::File& in, const juce::File& out, float scale)
{
    juce::ChildProcess gmic;
    juce::StringArray command{"gmic",
                              "-v",
                              "-1",
                              "-input",
                              in.getFullPathName(),
                              "-fx_brushify",
                              brushifyArguments(scale).joinIntoString(","),
                              "-output",
                              out.getFullPathName()};
    if (!gmic.start(command))
        return false;
    gmic.readAllProcessOutput();
    return gmic.getExitCode() == 0 && out.existsAsFile();
}

juce::Image loadPicture(const juce::File& file)
{
    juce::String reason;
    SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(file, &reason);
    return image ? toJuceImage(*image).convertedToFormat(juce::Image::RGB) : juce::Image();
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    const SxImageRgbaBytes picture(image);
    return writeImageFile(picture, file);
}

// The three crop places, as centres in the painted picture's pixels.
struct CropPlan
{
    int side = 0;
    juce::Point<int> centres[3];
};

// Windows of a grid over the photo, judged by summed-area tables of the grey
// level, its square and its fine detail (the grey steps to the right and
// downward neighbours): the detail crop is the window with the most fine
// detail, wherever it lies (a face, an eye, a bee's wings); the flat crop the
// window of least grey variance, the textured one the window of most variance
// apart from the detail crop.
CropPlan planCrops(const juce::Image& photo, int border)
{
    CropPlan plan;
    const int w = photo.getWidth(), h = photo.getHeight();
    plan.side = juce::jmin(400, juce::jmin(w, h) / 2 - border);
    const int side = plan.side;
    if (side <= 0)
        return plan;
    std::vector<float> grey(size_t(w) * size_t(h));
    {
        const juce::Image::BitmapData data(photo, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const juce::Colour c = data.getPixelColour(x, y);
                grey[size_t(y) * size_t(w) + size_t(x)] =
                    0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
            }
    }
    auto at = [&](int x, int y) { return grey[size_t(y) * size_t(w) + size_t(x)]; };
    const size_t stride = size_t(w) + 1;
    std::vector<double> sums(stride * size_t(h + 1), 0.0), squares(sums.size(), 0.0), detail(sums.size(), 0.0);
    for (int y = 0; y < h; ++y)
    {
        double rowSum = 0.0, rowSquares = 0.0, rowDetail = 0.0;
        for (int x = 0; x < w; ++x)
        {
            const double g = at(x, y);
            rowSum += g;
            rowSquares += g * g;
            rowDetail +=
                std::fabs(g - at(juce::jmin(w - 1, x + 1), y)) + std::fabs(g - at(x, juce::jmin(h - 1, y + 1)));
            const size_t i = size_t(y + 1) * stride + size_t(x + 1);
            sums[i] = sums[i - stride] + rowSum;
            squares[i] = squares[i - stride] + rowSquares;
            detail[i] = detail[i - stride] + rowDetail;
        }
    }
    auto windowMean = [&](const std::vector<double>& table, int x, int y)
    {
        const size_t x0 = size_t(x), y0 = size_t(y), x1 = size_t(x + side), y1 = size_t(y + side);
        return (table[y1 * stride + x1] - table[y0 * stride + x1] - table[y1 * stride + x0] + table[y0 * stride + x0]) /
               (double(side) * double(side));
    };
    struct Window
    {
        juce::Point<int> centre;
        double variance, detail;
    };
    std::vector<Window> windows;
    const int step = juce::jmax(8, side / 8);
    for (int y = border; y + side <= h - border; y += step)
        for (int x = border; x + side <= w - border; x += step)
        {
            const double mean = windowMean(sums, x, y);
            windows.push_back(
                {{x + side / 2, y + side / 2}, windowMean(squares, x, y) - mean * mean, windowMean(detail, x, y)});
        }
    if (windows.empty())
    {
        for (auto& c : plan.centres)
            c = {w / 2, h / 2};
        return plan;
    }
    const Window* flattest = &windows[0];
    const Window* mostDetail = &windows[0];
    for (const Window& window : windows)
    {
        if (window.variance < flattest->variance)
            flattest = &window;
        if (window.detail > mostDetail->detail)
            mostDetail = &window;
    }
    const Window* busiest = nullptr;
    for (const Window& window : windows)
        if (window.centre.getDistanceFrom(mostDetail->centre) >= side &&
            (busiest == nullptr || window.variance > busiest->variance))
            busiest = &window;
    plan.centres[0] = mostDetail->centre;
    plan.centres[1] = flattest->centre;
    plan.centres[2] = (busiest != nullptr ? busiest : mostDetail)->centre;
    return plan;
}

juce::Rectangle<int> cropArea(const CropPlan& plan, int index, int width, int height)
{
    juce::Rectangle<int> r(plan.side, plan.side);
    r.setCentre(plan.centres[index]);
    return r.constrainedWithin({width, height});
}

void drawFitted(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> cell)
{
    if (image.isValid())
        g.drawImageWithin(image, cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(),
                          juce::RectanglePlacement::centred);
}

// Crops at 1:1 in the middle of their cells; the crops of a small photo are
// shown with each pixel repeated, so that they fill their cells as well.
void drawCrop(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, juce::Rectangle<int> cell)
{
    if (!image.isValid())
        return;
    const juce::Rectangle<int> inside = area.getIntersection(image.getBounds());
    if (inside.isEmpty())
        return;
    const int zoom = juce::jmax(1, cell.getWidth() / juce::jmax(1, inside.getWidth()));
    const juce::Image crop = image.getClippedImage(inside).createCopy();
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImage(crop, cell.getX() + (cell.getWidth() - inside.getWidth() * zoom) / 2,
                cell.getY() + (cell.getHeight() - inside.getHeight() * zoom) / 2, inside.getWidth() * zoom,
                inside.getHeight() * zoom, 0, 0, inside.getWidth(), inside.getHeight());
}

// brushify of the whole picture (preview), kept between runs.
juce::Image brushifyWhole(const juce::Image& picture, const juce::File& folder, const juce::String& stem)
{
    const juce::File out = folder.getChildFile(stem + "-brushify.png");
    if (!out.existsAsFile())
    {
        const juce::File in = folder.getChildFile(stem + "-brushify-input.png");
        writePng(picture, in);
        if (!runBrushify(in, out, 1.0f))
            std::fprintf(stderr, "quality: gmic brushify failed on %s\n", stem.toRawUTF8());
        in.deleteFile();
    }
    return loadPicture(out);
}

// brushify of the crop areas only (full resolution), each with a margin so
// that its edge effects stay outside the crop; kept between runs.
juce::Image brushifyCrops(const juce::Image& picture, const CropPlan& plan, float scale, const juce::File& folder,
                          const juce::String& stem)
{
    juce::Image result(juce::Image::RGB, picture.getWidth(), picture.getHeight(), true);
    const int margin = 64;
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<int> area = cropArea(plan, i, picture.getWidth(), picture.getHeight());
        const juce::Rectangle<int> padded = area.expanded(margin).getIntersection(picture.getBounds());
        // Named after the place as well: a crop planned elsewhere (another
        // painting first, a changed table of details) is painted anew
        // instead of being shown beside the wrong part of ours.
        const juce::File out =
            folder.getChildFile(stem + "-brushify-crop" + juce::String(i + 1) + "-" + juce::String(padded.getX()) +
                                "-" + juce::String(padded.getY()) + "-" + juce::String(padded.getWidth()) + ".png");
        if (!out.existsAsFile())
        {
            const juce::File in = folder.getChildFile(stem + "-brushify-input.png");
            writePng(picture.getClippedImage(padded).createCopy(), in);
            if (!runBrushify(in, out, scale))
                std::fprintf(stderr, "quality: gmic brushify failed on %s\n", stem.toRawUTF8());
            in.deleteFile();
        }
        const juce::Image painted = loadPicture(out);
        if (painted.isValid())
        {
            juce::Graphics g(result);
            g.drawImageAt(painted, padded.getX(), padded.getY());
        }
    }
    return result;
}

// Where the face or small detail of each sample photo is, as fractions of its
// width and height; photos not listed get the window with the most fine detail.
struct KnownDetail
{
    const char* fileName;
    float across, down;
};
const KnownDetail kKnownDetails[] = {
    {"astronaut.png", 0.44f, 0.16f},
    {"chelsea.png", 0.5f, 0.45f},
    {"grace_hopper.jpg", 0.5f, 0.36f},
    {"seeding_by_Clements_Engelhardt.jpg", 0.29f, 0.3f},
    {"Kleiber_by_Lukas_Baubkus.jpg", 0.5f, 0.6f},      // the bird's head and eye
    {"Storm.jpg", 0.33f, 0.3f},                        // the edge of the cloud bank
    {"sunset_by_Aitzol_Berasategi.jpg", 0.77f, 0.71f}, // the sundial's engraved top
};

using Clock = std::chrono::steady_clock;

// The figures of a painting already written, against its photo of the
// same size: quality --measure <painting> <photo> <border>
int measureFiles(const juce::File& paintingFile, const juce::File& photoFile, int border)
{
    juce::String reason;
    SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(paintingFile, &reason);
    SxRef<SxImageRgbaBytes> photo = loadSxImageFromFile(photoFile, &reason);
    if (!painting || !photo || painting->width != photo->width || painting->height != photo->height)
    {
        std::fprintf(stderr, "quality: two pictures of the same size are needed\n");
        return 2;
    }
    ReliefOutlierOptions options;
    options.border = border;
    std::printf("outliers %.3f %%  lf error %.4f  specks %.0f per MP  (photo: outliers %.3f %%)\n",
                100.0 * reliefOutlierShare(*painting, options), lowFrequencyColourError(*painting, *photo, border),
                countSpecks(*painting, *photo).perMegapixel(), 100.0 * reliefOutlierShare(*photo, options));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::File here = juce::File::getCurrentWorkingDirectory();
    if (argc == 5 && juce::String(argv[1]) == "--measure")
        return measureFiles(here.getChildFile(argv[2]), here.getChildFile(argv[3]),
                            juce::String(argv[4]).getIntValue());
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: quality <photo folder> <output folder> [--preview-only] [--photo <file name>]\n"
                             "               [--painting <label>] [--seed n]\n"
                             "       quality --measure <painting> <photo> <border>\n");
        return 2;
    }
    const juce::File photos = here.getChildFile(argv[1]);
    const juce::File output = here.getChildFile(argv[2]);
    bool previewOnly = false;
    juce::String onlyPhoto, onlyPainting;
    juce::int64 seed = 1;
    for (int i = 3; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--preview-only")
            previewOnly = true;
        else if (arg == "--photo" && i + 1 < argc)
            onlyPhoto = argv[++i];
        else if (arg == "--painting" && i + 1 < argc)
            onlyPainting = argv[++i];
        else if (arg == "--seed" && i + 1 < argc)
            seed = juce::String(argv[++i]).getLargeIntValue();
    }
    output.createDirectory();

    juce::Array<juce::File> files = photos.findChildFiles(juce::File::findFiles, false, "*.jpg;*.png");
    files.sort();
    std::printf("%-40s %-8s %-18s %9s %9s %9s %9s %9s\n", "photo", "size", "painting", "outliers", "added", "lf error",
                "specks/MP", "seconds");
    int worst = 0;
    for (const juce::File& file : files)
    {
        if (onlyPhoto.isNotEmpty() && file.getFileName() != onlyPhoto)
            continue;
        juce::String reason;
        SxRef<SxImageRgbaBytes> photo = loadSxImageFromFile(file, &reason);
        if (!photo)
        {
            std::fprintf(stderr, "quality: cannot read %s: %s\n", file.getFullPathName().toRawUTF8(),
                         reason.toRawUTF8());
            continue;
        }
        SxRef<SxImageRgbaBytes> preview = photo->clone();
        shrinkToFitBox(*preview, PixelBox(0.0f, 0.0f, kWorkingSide, kWorkingSide));
        const bool photoIsLarger = photo->width > preview->width;
        CropPlan previewPlan;

        for (int size = 0; size < 2; ++size)
        {
            const bool full = size == 1;
            if (full && (previewOnly || !photoIsLarger))
                continue; // a photo within the working size is painted at full size by the preview
            SxImageRgbaBytes* input = full ? photo.get() : preview.get();
            const juce::Image picture = toJuceImage(*input).convertedToFormat(juce::Image::RGB);
            const float enlargement = float(input->width) / float(preview->width);
            const juce::String stem = file.getFileNameWithoutExtension() + (full ? "-full" : "-preview");
            const ReliefOutlierOptions photoOptions;
            std::printf("%-40s %-8s %-18s %8.3f%% %9s\n", file.getFileName().toRawUTF8(), full ? "full" : "preview",
                        "(the photo)", 100.0 * reliefOutlierShare(*input, photoOptions), "");

            juce::Image brushify;
            CropPlan plan;
            for (const PaintingKind& kind : kKinds)
            {
                if ((full && !kind.atFullResolution) || (onlyPainting.isNotEmpty() && onlyPainting != kind.label))
                    continue;
                // Each painting from the same state of the generator, so that
                // it does not depend on which paintings came before it.
                seedSystemRandom(seed);
                std::unique_ptr<SxPropertySet> preset =
                    kind.preset != nullptr ? builtInPresetSettings(kind.preset) : nullptr;
                BenchPaintStack stack;
                BenchPaintStack::Setup setup;
                setup.effectName = kind.effect;
                setup.photo = photo.get();
                setup.input = input;
                setup.fullResolution = full;
                setup.preset = preset.get();
                juce::String problem;
                if (!stack.prepare(setup, problem))
                {
                    std::fprintf(stderr, "quality: %s\n", problem.toRawUTF8());
                    return 2;
                }
                const auto start = Clock::now();
                SxRef<SxImageRgbaBytes> painting = stack.render();
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                auto* effect = dynamic_cast<ZovuviruEffect*>(stack.effect);
                if (!painting || effect == nullptr)
                {
                    std::fprintf(stderr, "quality: nothing painted for %s\n", stem.toRawUTF8());
                    continue;
                }
                const float previewScale = stack.host.getPreviewScale();
                const int border = int(effect->settings.artisticEdge * 35.0f * previewScale) + 4;

                // The crops are planned once per photo on the preview and
                // carried to full resolution, so both sheets show the same places.
                if (!full && plan.side == 0)
                {
                    plan = planCrops(picture, border);
                    for (const KnownDetail& known : kKnownDetails)
                        if (file.getFileName() == known.fileName)
                            plan.centres[0] = {int(known.across * float(picture.getWidth())),
                                               int(known.down * float(picture.getHeight()))};
                    previewPlan = plan;
                }
                else if (full && plan.side == 0)
                {
                    plan = previewPlan;
                    for (auto& c : plan.centres)
                        c = (c.toFloat() * enlargement).roundToInt();
                }
                if (!brushify.isValid())
                    brushify = full ? brushifyCrops(picture, plan, enlargement, output, stem)
                                    : brushifyWhole(picture, output, stem);

                ReliefOutlierOptions options;
                options.border = border;
                const double outliers = reliefOutlierShare(*painting, options);
                // Sharp photos have outliers of their own (edges, highlights);
                // what the painting adds is what counts against it.
                const double added = outliers - reliefOutlierShare(*input, options);
                const double error = lowFrequencyColourError(*painting, *input, border);
                const double specks = countSpecks(*painting, *input).perMegapixel();
                std::printf("%-40s %-8s %-18s %8.3f%% %8.3f%% %9.4f %9.0f %9.1f\n", file.getFileName().toRawUTF8(),
                            full ? "full" : "preview", kind.label, 100.0 * outliers, 100.0 * added, error, specks,
                            seconds);
                if (added > 0.003 || error > 0.06 || specks > 10.0)
                    ++worst;

                SxRef<SxImageRgbaBytes> flat = painting->clone();
                flattenOntoColour(*flat, ColourWord::make(255, 255, 255, 255));
                const juce::Image ours = toJuceImage(*flat).convertedToFormat(juce::Image::RGB);
                juce::Image sheet(juce::Image::RGB, 3 * kCell, 4 * kCell, true);
                {
                    juce::Graphics g(sheet);
                    g.fillAll(juce::Colour(0xff202020));
                    const juce::Image row[3] = {picture, ours, brushify};
                    for (int c = 0; c < 3; ++c)
                    {
                        if (!full || c < 2)
                            drawFitted(g, row[c], {c * kCell, 0, kCell, kCell});
                        for (int r = 0; r < 3; ++r)
                            drawCrop(g, row[c], cropArea(plan, r, picture.getWidth(), picture.getHeight()),
                                     {c * kCell, (r + 1) * kCell, kCell, kCell});
                    }
                }
                writePng(sheet, output.getChildFile(stem + "-" + kind.label + ".png"));
            }
        }
    }
    std::printf("%d painting(s) adding more than 0.3 %% outliers to the photo's, above 0.06 colour error or above 10 "
                "specks per megapixel\n",
                worst);
    return 0;
}
