// Runs the GPU filter library's blurs and colour filters over a photo on the
// real context and lays the results out on one contact sheet, so that a
// person can judge them: blurs should be round and smooth, the bilateral
// filters should flatten skin and keep edges.
//
//   gpu_filter_sheet <photo> <sheet.png>

#include "gpu/GPUImageBilateral.h"
#include "gpu/GPUImageColorFilters.h"
#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
// One frame of the photo through a node; null when a GPU step failed.
SxRef<SxImageRgbaBytes> run(const SxImageRgbaBytes& photo, GPUImageOutput& node)
{
    // Declared first so that it is destroyed last: the input goes away while the context is still
    // held.
    ScopedSharedGLContext scope;
    auto output = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(photo.width, photo.height));
    GPUImageRawDataInput input;
    // The upload is tried only with an active context, and everything after it depends on its
    // success.
    bool ok = scope.isActive() && input.uploadBytes(photo.pixels, {float(photo.width), float(photo.height)});
    if (ok)
    {
        // The node has to be attached before processData(), which sends the frame to the input's
        // targets.
        input.addTarget(&node);
        input.processData();
        ok = !node.hasFailed() && node.readOutputIntoImage(*output);
    }
    // Both ends are torn down on success and failure alike. The node belongs to the caller and
    // outlives this scope, so its teardown has to happen here, while the context is held.
    input.teardown();
    node.teardown();
    return ok ? output : nullptr;
}

// One picture of the sheet. An empty make stands for the untouched photo; otherwise the node is
// built only when its turn comes, so just one filter exists at a time.
struct Cell
{
    juce::String label;
    std::function<std::unique_ptr<GPUImageOutput>()> make;
};

// The second argument is the same for every Gaussian cell, so those cells differ in radius alone.
std::unique_ptr<GPUImageOutput> gaussian(float radius)
{
    auto blur = std::make_unique<GPUImageGaussianBlur>();
    blur->setBlurRadius(radius, 2);
    return blur;
}

// Works for any filter class with these four setters. Sigma and blur multiplier are fixed, so the
// cells differ only in class and pass count.
template <typename Filter> std::unique_ptr<GPUImageOutput> singlePass(int passes)
{
    auto filter = std::make_unique<Filter>();
    filter->initialize();
    filter->setRangeSigma(1.0f);
    filter->setBlurMultiply(1.5f);
    filter->setPassCount(passes);
    return filter;
}
} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2; a photo that can't be read or a sheet that can't be written exits
    // with 1.
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: gpu_filter_sheet <photo> <sheet.png>\n");
        return 2;
    }
    juce::String reason;
    auto photo = loadSxImageFromFile(juce::File(argv[1]), &reason);
    if (!photo)
    {
        std::fprintf(stderr, "%s\n", reason.toRawUTF8());
        return 1;
    }

    // The order here is the order on the sheet, row by row from the top left.
    const std::vector<Cell> cells = {
        {"photo", nullptr},
        {"Gaussian 3", [] { return gaussian(3.0f); }},
        {"Gaussian 24", [] { return gaussian(24.0f); }},
        {"Gaussian 175", [] { return gaussian(175.0f); }},
        {"Gaussian 400", [] { return gaussian(400.0f); }},
        {"bilateral r10 s1",
         []
         {
             auto filter = std::make_unique<GPUImageBilateralFilter>();
             filter->initialize();
             filter->setRadius(10.0f);
             filter->setRangeSigma(1.0f);
             return std::unique_ptr<GPUImageOutput>(std::move(filter));
         }},
        {"single-pass x3", [] { return singlePass<GPUImageSinglePassBilateralFilter>(3); }},
        {"cartoon x4", [] { return singlePass<GPUImageCartoonBilateralFilter>(4); }},
        {"vectoon x4", [] { return singlePass<GPUImageVectoonBilateralFilter>(4); }},
        {"sat 1.4 con .2 gam .1",
         []
         {
             auto filter = std::make_unique<GPUImageSaturateContrastGamma>();
             filter->initialize();
             filter->setSaturation(1.4f);
             filter->setContrast(0.2f);
             filter->setGamma(0.1f);
             return std::unique_ptr<GPUImageOutput>(std::move(filter));
         }},
    };

    const int w = photo->width;
    const int h = photo->height;
    const int columns = 5;
    // Rounds up so that a partly filled last row still gets its space: 10 cells give (10 + 4) / 5
    // = 2 rows, and an eleventh would give 3.
    const int rows = int(cells.size() + columns - 1) / columns;
    const int strip = 24;
    // Each cell shows the photo at full size under a label strip, so the sheet grows quickly: a
    // 1000 x 800 photo makes 5000 x 1648 pixels.
    juce::Image sheet(juce::Image::RGB, columns * w, rows * (h + strip), true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff202020));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        SxRef<SxImageRgbaBytes> result = photo;
        // The time covers building the node, the upload, the filter, the read-back and the node's
        // destruction, not the filter alone.
        const auto start = std::chrono::steady_clock::now();
        if (cells[i].make)
        {
            auto node = cells[i].make();
            result = run(*photo, *node);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-22s %s %.2f s\n", cells[i].label.toRawUTF8(), result ? "ok" : "FAILED", seconds);
        // A failed cell keeps the dark background, without a label, and the remaining cells are
        // still drawn.
        if (!result)
            continue;
        // Cell 7 goes to column 2 of row 1, so x = 2 * w and y = h + 24.
        const int x = int(i % size_t(columns)) * w;
        const int y = int(i / size_t(columns)) * (h + strip);
        // Without an alpha channel the result covers the background instead of mixing with it. It
        // sits below the strip that holds its label.
        g.drawImageAt(toJuceImage(*result).convertedToFormat(juce::Image::RGB), x, y + strip);
        g.setColour(juce::Colours::white);
        g.setFont(16.0f);
        g.drawText(cells[i].label, x + 6, y, w - 12, strip, juce::Justification::centredLeft);
    }
    const SxImageRgbaBytes out(sheet);
    if (!writeImageFile(out, juce::File(argv[2])))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
