// paint: a harness for engine developers. Paints a photo file into an image
// file through the layer stack (photo layer, then the effect), at preview
// scale (the photo fitted into the working size) or at full resolution, and
// prints how long each stage took.
//
//   paint <photo> <output.png|.jpg> [--effect <class>] [--full]
//         [--preset <file.pre> | --builtin <name>] [--set key=value ...] [--no-ellipse]
//         [--repeat n] [--stages] [--seed n]
//
// Settings start at the effect's documented defaults (not randomised); a
// preset file and then --set pairs change them, under the keys the effect
// saves ("mBrushSize", "brushStyle", ...). --stages paints once more outside
// the stack to time each stage of the pipeline. --seed fixes the generator
// behind randomised settings and the default ellipse's tilt, so that two
// builds can be compared painting for painting, byte for byte.

#include "effects/layers/EffectRegistry.h"
#include "effects/layers/HeadlessLayerHost.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/StaticImageLayer.h"
#include "effects/painting/BuiltInPresets.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "effects/painting/ZovuviruRender.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxPropertySet.h"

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

bool writeImage(const SxImageRgbaBytes& image, const juce::File& file, juce::String& reason)
{
    SxRef<SxImageRgbaBytes> flat = SxRef<SxImageRgbaBytes>::adopt(image.clone());
    flat->flattenOntoColour(ColourWord::make(255, 255, 255, 255));
    return writeImageFile(*flat, file, {}, &reason);
}

// Presets are XML property lists; stored property-set files are read too.
std::unique_ptr<SxPropertySet> readPresetText(const juce::String& text)
{
    std::unique_ptr<juce::XmlElement> xml = parsePlistText(text);
    if (xml == nullptr)
        return nullptr;
    auto set = std::make_unique<SxPropertySet>();
    restoreFromPlistXml(*set, *xml);
    return set;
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
            juce::Random::getSystemRandom().setSeed(juce::String(argv[++i]).getLargeIntValue());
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
            for (const BuiltInPortraitPreset& p : builtInPortraitPresets())
                if (name == p.name)
                    preset = readPresetText(makePresetFileText(p));
            for (const BuiltInLandscapePreset& p : builtInLandscapePresets())
                if (name == p.base.name)
                    preset = readPresetText(makePresetFileText(p));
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
    SxRef<SxImageRgbaBytes> photo = SxRef<SxImageRgbaBytes>::adopt(loadSxImageFromFile(photoFile, &reason));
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
        input = SxRef<SxImageRgbaBytes>::adopt(photo->clone());
        input->shrinkToFitBox(PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f));
    }
    HeadlessLayerHost host;
    host.workingImage = input.get();
    std::printf("%-34s %9.1f ms  (%d x %d, scale %.3f)\n", full ? "full resolution" : "fit to working size",
                millisecondsSince(start), input->width, input->height, double(host.getPreviewScale()));

    // The stack: the photo layer and the effect above it.
    ZovuviruEffect portraitPrototype;
    GardenZovuviruEffect landscapePrototype;
    registerEffectClass(&portraitPrototype);
    registerEffectClass(&landscapePrototype);
    std::unique_ptr<Layer> effectLayer = createLayerByClassName(effectName);
    unregisterLayerClass(&portraitPrototype);
    unregisterLayerClass(&landscapePrototype);
    if (effectLayer == nullptr)
    {
        std::fprintf(stderr, "paint: there is no effect %s\n", effectName.toRawUTF8());
        return 2;
    }
    Layer* effect = effectLayer.get();
    effect->callback = &host;
    effect->sourceImageChanged(input.get(), false); // the default detail ellipse
    if (auto* portrait = dynamic_cast<ZovuviruEffect*>(effect))
        portrait->settings.setDefaults();
    const LayerSettingsOptions options;
    if (preset != nullptr)
        effect->loadSettings(*preset, options);
    if (anyOverride)
    {
        SxPropertySet current;
        effect->saveSettings(current, options);
        const juce::StringPairArray& pairs = overrides.getAllProperties();
        for (int i = 0; i < pairs.size(); ++i)
            current.setStringValue(pairs.getAllKeys()[i], pairs.getAllValues()[i]);
        effect->loadSettings(current, options);
    }
    // After the preset, which may bring ellipses of its own.
    if (!withEllipse)
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses.clear();
    }

    LayerManager manager;
    manager.callback = &host;
    manager.fullResolution = full;
    auto base = std::make_unique<StaticImageLayer>();
    base->sourceImage = input.get();
    manager.appendLayer(std::move(base));
    manager.appendLayer(std::move(effectLayer));

    SxRef<SxImageRgbaBytes> painting;
    for (int round = 0; round < repeat; ++round)
    {
        manager.invalidateAll();
        start = Clock::now();
        painting = manager.renderLayers(nullptr, false, false);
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
    if (!writeImage(*painting, outputFile, reason))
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
