// paint: a harness for engine developers. Paints a photo file into an image
// file with the portrait painting, at preview scale (the photo fitted into the
// working size) or at full resolution, and prints how long each stage took.
//
//   paint <photo> <output.png|.jpg> [--full] [--preset <file.pre>]
//         [--set key=value ...] [--ellipse] [--repeat n]
//
// Settings start at the effect's defaults; a preset file and then --set pairs
// change them (keys as the effect saves them: "mBrushSize", "brushStyle", ...).

#include "effects/painting/ZovuviruRender.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SafePngImageFormat.h"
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

void applySettings(ZovuviruRenderSettings& s, const SxPropertySet& set)
{
    s.mBrushSize = set.getFloatValue("mBrushSize", s.mBrushSize);
    s.detailBrushSize = set.getFloatValue("detailBrushSize", s.detailBrushSize);
    s.brushStyle = set.getIntValue("brushStyle", s.brushStyle);
    s.overlayStrength = set.getFloatValue("overlayStrength", s.overlayStrength);
    s.overlayTextureFileName = set.getStringValue("overlayTextureFileName", s.overlayTextureFileName);
    s.mVariation = set.getFloatValue("mVariation", s.mVariation);
    s.canvasDepth = set.getFloatValue("canvasDepth", s.canvasDepth);
    s.saturation = set.getFloatValue("saturation", s.saturation);
    s.bristleDepth = set.getFloatValue("bristleDepth", s.bristleDepth);
    s.bristleStrength = set.getFloatValue("bristleStrength", s.bristleStrength);
    s.canvasStyle = set.getIntValue("canvasStyle", s.canvasStyle);
    s.artisticEdge = set.getFloatValue("artisticEdge", s.artisticEdge);
    s.artisticEdgeColor.red = uint8_t(set.getIntValue("artisticEdgeColor.red", s.artisticEdgeColor.red));
    s.artisticEdgeColor.green = uint8_t(set.getIntValue("artisticEdgeColor.green", s.artisticEdgeColor.green));
    s.artisticEdgeColor.blue = uint8_t(set.getIntValue("artisticEdgeColor.blue", s.artisticEdgeColor.blue));
    s.artisticEdgeColor.alpha = uint8_t(set.getIntValue("artisticEdgeColor.alpha", s.artisticEdgeColor.alpha));
}

bool writeImage(const SxImageRgbaBytes& image, const juce::File& file)
{
    SxRef<SxImageRgbaBytes> flat = SxRef<SxImageRgbaBytes>::adopt(image.clone());
    flat->flattenOntoColour(ColourWord::make(255, 255, 255, 255));
    const juce::Image picture = flat->toJuceImage();
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    if (file.hasFileExtension("jpg;jpeg"))
    {
        SafeJpegImageFormat jpeg;
        jpeg.setQuality(0.92f);
        return jpeg.writeImageToStream(picture, out);
    }
    SafePngImageFormat png;
    return png.writeImageToStream(picture, out);
}

int usage()
{
    std::fprintf(stderr, "usage: paint <photo> <output.png|.jpg> [--full] [--preset <file.pre>] "
                         "[--set key=value ...] [--ellipse] [--repeat n]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const juce::File photoFile = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const juce::File outputFile = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    bool full = false;
    bool withEllipse = false;
    int repeat = 1;
    ZovuviruRenderSettings settings;
    SxPropertySet overrides;
    for (int i = 3; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--full")
            full = true;
        else if (arg == "--ellipse")
            withEllipse = true;
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = juce::jmax(1, juce::String(argv[++i]).getIntValue());
        else if (arg == "--preset" && i + 1 < argc)
        {
            const juce::File presetFile = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
            std::unique_ptr<SxPropertySet> preset = SxPropertySet::loadFromFile(presetFile);
            if (preset == nullptr)
            {
                std::fprintf(stderr, "paint: cannot read the preset %s\n", presetFile.getFullPathName().toRawUTF8());
                return 1;
            }
            applySettings(settings, *preset);
        }
        else if (arg == "--set" && i + 1 < argc)
        {
            const juce::String pair(argv[++i]);
            overrides.setStringValue(pair.upToFirstOccurrenceOf("=", false, false),
                                     pair.fromFirstOccurrenceOf("=", false, false));
        }
        else
            return usage();
    }
    applySettings(settings, overrides);

    auto start = Clock::now();
    juce::String reason;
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
    const float scale = float(juce::jmax(input->width, input->height)) / 1024.0f;
    std::printf("%-34s %9.1f ms  (%d x %d, scale %.3f)\n", full ? "full resolution" : "fit to working size",
                millisecondsSince(start), input->width, input->height, double(scale));

    SxImageRgbaBytes output(input->width, input->height);
    TensorField tensors;
    ZovuviruRenderCaches caches;
    ZovuviruRenderReport report;
    for (int round = 0; round < repeat; ++round)
    {
        std::printf("render %d%s\n", round + 1, round > 0 ? " (directions and depth map cached)" : "");
        ZovuviruRenderJob job;
        job.input = input.get();
        job.output = &output;
        job.previewScale = scale;
        job.fullResolution = full;
        job.tensorCache = &tensors;
        job.caches = &caches;
        if (withEllipse)
        {
            DetailEllipse e;
            e.centerX = float(input->width / 2);
            e.centerY = float(input->height / 2);
            e.radiusX = float(input->width / 5);
            e.radiusY = float(input->height / 5);
            e.hardness = 0.4;
            job.ellipses.push_back(e);
        }
        auto stageStart = Clock::now();
        const auto renderStart = stageStart;
        job.stageDone = [&stageStart](const char* stage)
        {
            std::printf("  %-32s %9.1f ms\n", stage, millisecondsSince(stageStart));
            stageStart = Clock::now();
        };
        report = renderZovuviruPainting(settings, job);
        std::printf("  %-32s %9.1f ms\n", "whole render", millisecondsSince(renderStart));
    }

    start = Clock::now();
    if (!writeImage(output, outputFile))
    {
        std::fprintf(stderr, "paint: cannot write %s\n", outputFile.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("%-34s %9.1f ms  -> %s\n", "write painting", millisecondsSince(start),
                outputFile.getFullPathName().toRawUTF8());
    for (const juce::String& problem : report.problems)
        std::fprintf(stderr, "paint: %s\n", problem.toRawUTF8());
    return report.isComplete() ? 0 : 1;
}
