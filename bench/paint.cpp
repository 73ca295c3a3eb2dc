// paint: a harness for engine developers. Paints a photo file into an image
// file through the layer stack (photo layer, then the effect), at preview
// scale (the photo fitted into the working size) or at full resolution, and
// prints how long each stage took.
//
//   paint <photo> <output.png|.jpg> [--effect <class>] [--full]
//         [--preset <file.pre> | --builtin <name>] [--set key=value ...] [--no-ellipse]
//         [--repeat n] [--stages] [--seed n]
//
// Settings start at the effect's fixed starting values (not randomised); a
// preset file and then --set pairs change them, under the keys the effect
// saves ("mBrushSize", "brushStyle", ...). --stages paints once more outside
// the stack to time each stage of the pipeline. --seed fixes the generator
// behind randomised settings and the default ellipse's tilt, so that two
// builds can be compared painting for painting, byte for byte.

#include "bench/BenchPaintStack.h"
#include "effects/painting/ZovuviruEffect.h"
#include "effects/painting/ZovuviruRender.h"
#include "imaging/DetailEllipse.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxRandom.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::unique_ptr<SxPropertySet> readPresetFile(const juce::File& file)
{
    if (file.getSize() > 16 * 1024 * 1024)
        return nullptr;
    std::unique_ptr<SxPropertySet> set = readPresetText(file.loadFileAsString());
    if (set == nullptr || set->getAllProperties().size() == 0)
        set = SxPropertySet::loadFromFile(file);
    if (set == nullptr || set->getAllProperties().size() == 0)
        return nullptr;
    return set;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: paint <photo> <output.png|.jpg> [--effect <class>] [--full] [--preset <file.pre>]\n"
                 "             [--builtin <preset name>] [--set key=value ...] [--no-ellipse] [--repeat n] [--stages]\n"
                 "             [--seed n]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const juce::File here = juce::File::getCurrentWorkingDirectory();
    const juce::File photoFile = here.getChildFile(argv[1]);
    const juce::File outputFile = here.getChildFile(argv[2]);
    juce::String effectName = "ZovuviruEffect";
    bool full = false;
    bool withEllipse = true;
    bool stages = false;
    int repeat = 1;
    std::unique_ptr<SxPropertySet> preset;
    SxPropertySet overrides;
    bool anyOverride = false;
    for (int i = 3; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--seed" && i + 1 < argc)
            seedSystemRandom(juce::String(argv[++i]).getLargeIntValue());
        else if (arg == "--full")
            full = true;
        else if (arg == "--no-ellipse")
            withEllipse = false;
        else if (arg == "--stages")
            stages = true;
        else if (arg == "--effect" && i + 1 < argc)
            effectName = argv[++i];
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = juce::jlimit(1, 100, juce::String(argv[++i]).getIntValue());
        else if (arg == "--preset" && i + 1 < argc)
        {
            const juce::File presetFile = here.getChildFile(argv[++i]);
            preset = readPresetFile(presetFile);
            if (preset == nullptr)
            {
                std::fprintf(stderr, "paint: cannot read the preset %s\n", presetFile.getFullPathName().toRawUTF8());
                return 1;
            }
        }
        else if (arg == "--builtin" && i + 1 < argc)
        {
            const juce::String name(argv[++i]);
            preset = builtInPresetSettings(name);
            if (preset == nullptr)
            {
                std::fprintf(stderr, "paint: there is no built-in preset \"%s\"\n", name.toRawUTF8());
                return 1;
            }
        }
        else if (arg == "--set" && i + 1 < argc)
        {
            const juce::String pair(argv[++i]);
            overrides.setStringValue(pair.upToFirstOccurrenceOf("=", false, false),
                                     pair.fromFirstOccurrenceOf("=", false, false));
            anyOverride = true;
        }
        else
            return usage();
    }

    // A destination that cannot be written is reported before the render.
    juce::String reason = checkImageDestination(outputFile);
    if (reason.isNotEmpty())
    {
        std::fprintf(stderr, "paint: cannot write %s: %s\n", outputFile.getFullPathName().toRawUTF8(),
                     reason.toRawUTF8());
        return 1;
    }
    auto start = Clock::now();
    SxRef<SxImageRgbaBytes> photo = loadSxImageFromFile(photoFile, &reason);
    if (!photo)
    {
        std::fprintf(stderr, "paint: cannot read %s: %s\n", photoFile.getFullPathName().toRawUTF8(),
                     reason.toRawUTF8());
        return 1;
    }
    std::printf("%-34s %9.1f ms  (%d x %d)\n", "load photo", millisecondsSince(start), photo->width, photo->height);

    // The preview works on the photo fitted into the working size; the full
    // render on the photo itself. Size-dependent parameters scale with the
    // long side over 1024.
    start = Clock::now();
    SxRef<SxImageRgbaBytes> input = photo;
    if (!full)
    {
        input = photo->clone();
        shrinkToFitBox(*input, PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f));
    }
    BenchPaintStack stack;
    BenchPaintStack::Setup setup;
    setup.effectName = effectName;
    setup.photo = photo.get();
    setup.input = input.get();
    setup.fullResolution = full;
    setup.withEllipse = withEllipse;
    setup.preset = preset.get();
    setup.overrides = anyOverride ? &overrides : nullptr;
    juce::String problem;
    if (!stack.prepare(setup, problem))
    {
        std::fprintf(stderr, "paint: %s\n", problem.toRawUTF8());
        return 2;
    }
    HeadlessLayerHost& host = stack.host;
    Layer* effect = stack.effect;
    std::printf("%-34s %9.1f ms  (%d x %d, scale %.3f)\n", full ? "full resolution" : "fit to working size",
                millisecondsSince(start), input->width, input->height, double(host.getPreviewScale()));

    SxRef<SxImageRgbaBytes> painting;
    for (int round = 0; round < repeat; ++round)
    {
        start = Clock::now();
        painting = stack.render();
        std::printf("%-34s %9.1f ms%s\n", ("render " + juce::String(round + 1)).toRawUTF8(), millisecondsSince(start),
                    round > 0 ? "  (directions and depth map cached)" : "");
    }

    // The same painting outside the stack, told after each stage.
    if (auto* portrait = dynamic_cast<ZovuviruEffect*>(effect); stages && portrait != nullptr)
    {
        SxImageRgbaBytes scratch(input->width, input->height);
        ZovuviruRenderCaches caches;
        ZovuviruRenderJob job;
        job.input = input.get();
        job.output = &scratch;
        job.previewScale = host.getPreviewScale();
        job.fullResolution = full;
        job.ellipses = copyDetailEllipses();
        job.tensorCache = &zovuviruTensorCache;
        job.caches = &caches;
        auto stageStart = Clock::now();
        job.stageDone = [&stageStart](const char* stage)
        {
            std::printf("  %-32s %9.1f ms\n", stage, millisecondsSince(stageStart));
            stageStart = Clock::now();
        };
        std::printf("stages of one more render (directions cached, depth map not)\n");
        renderZovuviruPainting(portrait->settings, job);
    }

    if (!painting)
    {
        std::fprintf(stderr, "paint: the stack rendered nothing\n");
        return 1;
    }
    start = Clock::now();
    if (!writePaintingFile(*painting, outputFile, reason))
    {
        std::fprintf(stderr, "paint: %s\n", reason.toRawUTF8());
        return 1;
    }
    std::printf("%-34s %9.1f ms  -> %s\n", "write painting", millisecondsSince(start),
                outputFile.getFullPathName().toRawUTF8());
    if (auto* portrait = dynamic_cast<ZovuviruEffect*>(effect))
    {
        for (const juce::String& problem : portrait->renderProblems)
            std::fprintf(stderr, "paint: %s\n", problem.toRawUTF8());
        return portrait->renderProblems.isEmpty() ? 0 : 1;
    }
    return 0;
}
