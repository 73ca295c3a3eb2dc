// The preview render stage by stage on the working image of the large sample
// (the photo fitted into 1500 pixels, as the program paints it after a setting
// changes: stroke directions, brush sheets and relief map already made), each
// GPU pass beside its floor measured in the same rounds: one full-screen pass
// over a texture of the same size (upload, one draw, read-back). The strokes'
// floor, the same quads drawn in one call, is bench_sprites'.

#include "bench/BenchPaintStack.h"
#include "effects/painting/ZovuviruEffect.h"
#include "effects/painting/ZovuviruRender.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// CPU time of every thread of the process (llvmpipe's included), in ms: on a
// loaded machine it moves less with the load than the wall clock does.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Upload of the picture, one pass-through draw into a framebuffer of its size
// and the read-back, in milliseconds; the GL objects are made once.
class FullScreenPass
{
public:
    explicit FullScreenPass(const SxImageRgbaBytes& image) : picture(image)
    {
        ScopedSharedGLContext scope;
        program = std::make_unique<GLProgram>(kGPUImageDefaultVertexShaderString,
                                              kGPUImageSwizzlePassthroughFragmentShaderString);
        program->addAttribute("position");
        program->addAttribute("inputTextureCoordinate");
        program->link();
        glGenTextures(2, textures);
        for (GLuint t : textures)
        {
            glBindTexture(GL_TEXTURE_2D, t);
            setClampedTextureSampling(GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        readBack.resize(image.byteCount());
    }

    double run()
    {
        static const GLfloat positions[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
        static const GLfloat coordinates[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
        ScopedSharedGLContext scope;
        const auto start = Clock::now();
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.pixels);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, picture.width, picture.height);
        program->use();
        glUniform1i(program->uniformIndex("inputImageTexture"), 1);
        program->drawQuad(positions, coordinates);
        glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

private:
    const SxImageRgbaBytes& picture;
    std::unique_ptr<GLProgram> program;
    GLuint textures[2] = {};
    GLuint framebuffer = 0;
    std::vector<uint8_t> readBack;
};
} // namespace

int main(int argc, char** argv)
{
    const juce::File source(ZOV_SOURCE_DIR);
    const juce::File photoFile = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                          : source.getChildFile("samples/seeding_by_Clements_Engelhardt.jpg");
    juce::String reason;
    auto photo = loadSxImageFromFile(photoFile, &reason);
    if (!photo)
    {
        std::fprintf(stderr, "bench_preview: cannot read %s: %s\n", photoFile.getFullPathName().toRawUTF8(),
                     reason.toRawUTF8());
        return 1;
    }
    auto input = photo->clone();
    shrinkToFitBox(*input, PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f));

    BenchPaintStack stack;
    BenchPaintStack::Setup setup;
    setup.photo = photo.get();
    setup.input = input.get();
    if (!stack.prepare(setup, reason))
    {
        std::fprintf(stderr, "bench_preview: %s\n", reason.toRawUTF8());
        return 1;
    }
    auto* portrait = dynamic_cast<ZovuviruEffect*>(stack.effect);
    const auto firstStart = Clock::now();
    stack.render(); // the first preview: directions, sheets, programs
    const double first = std::chrono::duration<double, std::milli>(Clock::now() - firstStart).count();

    SxImageRgbaBytes output(input->width, input->height);
    ZovuviruRenderCaches caches;
    FullScreenPass pass(*input);
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> stages, stageCpu;
    std::vector<double> totals, floors, totalCpu, floorCpu;
    const int rounds = 7;
    for (int round = 0; round <= rounds; ++round)
    {
        ZovuviruRenderJob job;
        job.input = input.get();
        job.output = &output;
        job.previewScale = stack.host.getPreviewScale();
        job.ellipses = copyDetailEllipses();
        job.tensorCache = &zovuviruTensorCache;
        job.caches = &caches; // keeps the relief map, as the effect does between previews
        auto stageStart = Clock::now();
        const auto renderStart = stageStart;
        double cpuStart = processCpuMs();
        const double renderCpuStart = cpuStart;
        job.stageDone = [&](const char* name)
        {
            const auto now = Clock::now();
            const double cpuNow = processCpuMs();
            if (round > 0) // the first round makes the relief map
            {
                if (stages.find(name) == stages.end())
                    order.push_back(name);
                stages[name].push_back(std::chrono::duration<double, std::milli>(now - stageStart).count());
                stageCpu[name].push_back(cpuNow - cpuStart);
            }
            stageStart = now;
            cpuStart = cpuNow;
        };
        renderZovuviruPainting(portrait->settings, job);
        if (round > 0)
        {
            totals.push_back(std::chrono::duration<double, std::milli>(Clock::now() - renderStart).count());
            totalCpu.push_back(processCpuMs() - renderCpuStart);
            const double passCpuStart = processCpuMs();
            floors.push_back(pass.run());
            floorCpu.push_back(processCpuMs() - passCpuStart);
        }
    }

    const double floor = median(floors);
    const double floorOfCpu = median(floorCpu);
    std::printf("preview render of the %d x %d working image, portrait effect, medians of %d rounds\n", input->width,
                input->height, rounds);
    std::printf("  %-34s %8s      %8s\n", "", "wall", "CPU, all threads");
    std::printf("  %-34s %8.1f ms   %8.1f ms\n", "reference: one full-screen pass", floor, floorOfCpu);
    std::printf("  %-34s\n", "  (upload, draw, read-back)");
    for (const std::string& name : order)
    {
        const double ms = median(stages[name]);
        const double cpu = median(stageCpu[name]);
        const bool gpuPass = name == "bristle depth" || name == "canvas lighting";
        if (gpuPass)
            std::printf("  %-34s %8.1f ms   %8.1f ms   %6.2fx / %6.2fx the full-screen pass\n", name.c_str(), ms, cpu,
                        ms / floor, cpu / floorOfCpu);
        else
            std::printf("  %-34s %8.1f ms   %8.1f ms\n", name.c_str(), ms, cpu);
    }
    std::printf("  %-34s %8.1f ms   %8.1f ms   %6.2fx the full-screen pass\n", "whole render", median(totals),
                median(totalCpu), median(totals) / floor);
    std::printf("  %-34s %8.1f ms   (photo already loaded)\n", "first preview render", first);
    return 0;
}
