// The CPU stages of a full-resolution painting (as saving and `-r` paint it),
// each beside a memory copy of the same photo measured in the same run: the
// floor of a pass that reads and writes every pixel once. Photos are given on
// the command line; without any, the 2, 12 and 20 megapixel samples.
//
// The stages are the render's own functions called in its order on the
// portrait effect's starting settings with its detail ellipse; the landscape
// effect's palette step runs on a copy of the same working copy with the
// palette it picks from the photo, after the others.

#include "algorithms/HueSaturation.h"
#include "bench/BenchPaintStack.h"
#include "bench/BenchTiming.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/PaletteHueSnap.h"
#include "effects/painting/SpriteListShuffle.h"
#include "effects/painting/ZovuviruEffect.h"
#include "effects/painting/ZovuviruRender.h"
#include "effects/painting/ZovuviruStrokes.h"
#include "imaging/DetailEllipse.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/SpriteSheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
struct Row
{
    const char* stage;
    double seconds;
};

bool benchPhoto(const juce::File& file)
{
    juce::String reason;
    SxRef<SxImageRgbaBytes> photo = loadSxImageFromFile(file, &reason);
    if (!photo)
    {
        std::fprintf(stderr, "bench_render_cpu: cannot read %s: %s\n", file.getFullPathName().toRawUTF8(),
                     reason.toRawUTF8());
        return false;
    }
    const int32_t width = photo->width;
    const int32_t height = photo->height;
    const int rounds = width * int64_t(height) > 8000000 ? 4 : 8;

    BenchPaintStack stack;
    BenchPaintStack::Setup setup;
    setup.photo = photo.get();
    setup.input = photo.get();
    setup.fullResolution = true;
    if (!stack.prepare(setup, reason))
    {
        std::fprintf(stderr, "bench_render_cpu: %s\n", reason.toRawUTF8());
        return false;
    }
    auto* portrait = dynamic_cast<ZovuviruEffect*>(stack.effect);
    const ZovuviruSettings& settings = portrait->settings;
    const float s = stack.host.getPreviewScale();
    const std::vector<DetailEllipse> ellipses = copyDetailEllipses();

    // The reference: one copy of the photo's bytes into memory already touched.
    std::vector<uint8_t> copyTarget(photo->byteCount(), 1);
    auto memoryCopy = [&] { std::memcpy(copyTarget.data(), photo->pixels, photo->byteCount()); };
    double floor = bestSeconds(rounds, memoryCopy);

    std::vector<Row> rows;
    SxRef<SxImageRgbaBytes> working;
    rows.push_back({"working copy (new image, saturation)", bestSeconds(rounds, [&] {
                        working = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
                        adjustSaturation(*photo, *working, settings.saturation);
                    })});
    rows.push_back({"painted edge", bestSeconds(rounds, [&] {
                        paintArtisticEdge(*working, settings.artisticEdge, settings.artisticEdgeColor, s);
                    })});
    SxImageRgbaBytes output(width, height);
    rows.push_back({"output filled white", bestSeconds(rounds, [&] { fill(output, 0xFFFFFFFFu); })});
    TensorField tensors;
    rows.push_back({"stroke directions (tensor field)", bestSeconds(rounds, [&] {
                        tensors = computeDiffusionTensorsRgba(*working, 1.75f, 1.0f, false, false);
                    })});
    SxRef<SxImageRgbaBytes> snapped = working->clone();
    rows.push_back({"alpha multiplies (copy and output)", bestSeconds(rounds,
                                                                      [&]
                                                                      {
                                                                          multiplyAlphaBy(*working, *photo);
                                                                          multiplyAlphaBy(output, *photo);
                                                                      })});
    SxRef<SxImageRgbaBytes> sampling;
    rows.push_back({"sampling copy (area average)", bestSeconds(rounds, [&] {
                        sampling = makeSamplingCopy(*working, PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f));
                    })});
    SxRef<SxImageAlphaByte> mask;
    rows.push_back(
        {"detail mask", bestSeconds(rounds, [&] { mask = renderDetailMask(width, height, ellipses); })});

    BrushStyle style;
    std::unique_ptr<SpriteSheet> sheet;
    if (getBrushStyle(settings.brushStyle, style))
        sheet = loadPackSpriteSheet("Brushes_02", style.sheetImage, style.description);
    if (sheet == nullptr)
    {
        std::fprintf(stderr, "bench_render_cpu: the brush sheet could not be loaded\n");
        return false;
    }
    ZovuviruStrokeLists lists;
    rows.push_back({"stroke lists", bestSeconds(rounds, [&] {
                        lists = buildZovuviruStrokeLists(settings, style, *sheet, *sampling, *mask, tensors, width,
                                                         height, s);
                    })});
    const size_t strokes = lists.base.size() + lists.medium.size() + lists.detail.size();
    rows.push_back({"shuffle the lists", bestSeconds(rounds, [&] {
                        for (std::vector<Sprite>* list : {&lists.base, &lists.medium, &lists.detail})
                            shuffleSpriteList(*list);
                    })});

    // Last, because picking the landscape palette wakes the palette
    // library's worker threads.
    BenchPaintStack landscapeStack;
    setup.effectName = "GardenZovuviruEffect";
    if (!landscapeStack.prepare(setup, reason))
    {
        std::fprintf(stderr, "bench_render_cpu: %s\n", reason.toRawUTF8());
        return false;
    }
    auto* landscape = dynamic_cast<GardenZovuviruEffect*>(landscapeStack.effect);
    rows.push_back({"landscape palette hue snap", bestSeconds(rounds, [&] {
                        snapToPaletteHues(*snapped, landscape->paletteSettings.palette,
                                          landscape->settings.overlayStrength);
                    })});
    snapped.reset();

    floor = std::min(floor, bestSeconds(rounds, memoryCopy));
    double total = 0.0;
    std::printf("%s: %d x %d (%.1f MP), %zu strokes, best of %d\n", file.getFileName().toRawUTF8(), width, height,
                double(width) * height / 1.0e6, strokes, rounds);
    std::printf("  %-38s %9s %9s %7s\n", "stage", "ours ms", "memcpy ms", "ratio");
    for (const Row& row : rows)
    {
        total += row.seconds;
        std::printf("  %-38s %9.2f %9.2f %6.2fx\n", row.stage, row.seconds * 1e3, floor * 1e3, row.seconds / floor);
    }
    std::printf("  %-38s %9.2f %9.2f %6.2fx\n", "all of them", total * 1e3, floor * 1e3, total / floor);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // As the program does: the palette search's OpenMP workers otherwise spin
    // for a while after it, on the cores the hue snap measured next wants.
    // libgomp reads the policy as it loads, so the bench starts itself again.
    if (std::getenv("OMP_WAIT_POLICY") == nullptr && setenv("OMP_WAIT_POLICY", "passive", 1) == 0)
        execv("/proc/self/exe", argv);
    const juce::Array<juce::File> photos = photoArguments(
        argc, argv, juce::File(ZOV_SOURCE_DIR).getChildFile("samples"),
        {"Storm.jpg", "sunset_by_Aitzol_Berasategi.jpg", "Kleiber_by_Lukas_Baubkus.jpg"});
    std::printf("CPU stages of a full-resolution painting; reference: memcpy of the photo's bytes\n");
    bool ok = true;
    for (const juce::File& photo : photos)
        ok = benchPhoto(photo) && ok;
    return ok ? 0 : 1;
}
