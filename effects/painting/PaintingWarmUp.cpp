#include "effects/painting/PaintingWarmUp.h"

#include "effects/layers/RenderStopped.h"
#include "effects/painting/BristleDepth.h"
#include "effects/painting/LandscapePaletteStrokes.h"
#include "effects/painting/ZovuviruRender.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/ContentPack.h"
#include "imaging/PixelMemory.h"
#include "imaging/SxArgbColor.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace
{
constexpr const char* kBrushPack = "Brushes_02";
// The small painting: sides that are no power of two, as a photo's working
// image almost never is one (the software renderer compiles other code for
// textures of such sides).
constexpr int32_t kWarmUpWidth = 120;
constexpr int32_t kWarmUpHeight = 90;

struct WarmUpThread
{
    std::mutex lock;
    std::thread thread;
    bool started = false;
};

// Never destroyed: the thread is joined by waitForPaintingWarmUp.
WarmUpThread& warmUpThread()
{
    static auto* state = new WarmUpThread();
    return *state;
}

// An opaque photo with colour changes in both directions, so that every
// stroke list has strokes and the stroke directions vary.
SxRef<SxImageRgbaBytes> makeWarmUpPhoto()
{
    auto photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(kWarmUpWidth, kWarmUpHeight));
    for (int32_t y = 0; y < kWarmUpHeight; ++y)
        for (int32_t x = 0; x < kWarmUpWidth; ++x)
            photo->setPixel(SxArgbColor(255, uint8_t(x * 2), uint8_t((x * y) & 255), uint8_t(255 - y * 2)).toWord(), x,
                            y);
    return photo;
}
} // namespace

namespace
{
void warmUpSteps(const ZovuviruSettings& settings)
{
    BrushStyle style;
    if (!getBrushStyle(settings.brushStyle, style))
        return;
    // The images first, outside the render lock: a render that starts
    // meanwhile does its CPU stages and waits only for an image it needs.
    loadCachedContentPackColourImage(kBrushPack, style.sheetImage);
    loadCachedContentPackColourImage(kBrushPack, kDepthBrushImage);
    loadCachedContentPackAlphaImage("Canvas", canvasImageName(settings.canvasStyle));
    preloadPaletteStrokeSheet();

    // Under the render lock, so that no other render's draws come between
    // the generator's keeping and its putting back. The small painting has
    // no detail ellipses, so it draws nothing from the system generator.
    const juce::ScopedLock renderLock(gpuRenderLock);
    const ScopedSharedRandomState keepDraws;
    ZovuviruSettings small = settings;
    // The finish has a program of its own; it is drawn when the settings name one.
    if (small.overlayTextureFileName.isNotEmpty() && small.overlayStrength == 0.0f)
        small.overlayStrength = 0.5f;
    SxRef<SxImageRgbaBytes> photo = makeWarmUpPhoto();
    SxImageRgbaBytes painting(kWarmUpWidth, kWarmUpHeight);
    ZovuviruRenderJob job;
    job.input = photo.get();
    job.output = &painting;
    renderZovuviruPainting(small, job);

    // The landscape effect's finish: its palette strokes are drawn from their
    // own sheet, as an alpha-only texture, and overlaid by a program of its
    // own, so a landscape first painting finds those made too.
    PaletteStrokeSettings finish;
    finish.palette = {SxArgbColor(255, 200, 120, 40), SxArgbColor(255, 40, 90, 160)};
    finish.effectStyle = 0;
    applyPaletteStrokes(painting, finish, nullptr);
}
} // namespace

void warmUpPainting(const ZovuviruSettings& settings)
{
    // The warm-up runs beside the painter's own work, which needs the memory
    // more: where a buffer cannot be had the warm-up ends there, as the
    // full-size render does, instead of drawing into an image without pixels.
    try
    {
        const PixelShortageThrows shortageEndsTheWarmUp;
        warmUpSteps(settings);
    }
    catch (const std::bad_alloc&)
    {
        // Nothing to tell: the first painting does the same work itself.
        releaseGpuOfStoppedRender();
    }
}

void startPaintingWarmUp(const ZovuviruSettings& settings)
{
    auto& state = warmUpThread();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.started)
        return;
    state.started = true;
    try
    {
        state.thread = std::thread([settings] { warmUpPainting(settings); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had (memory is short): the first painting does the work.
    }
}

void waitForPaintingWarmUp()
{
    auto& state = warmUpThread();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.thread.joinable() && state.thread.get_id() != std::this_thread::get_id())
        state.thread.join();
}
