/*
 * Renders brush dabs, clone dabs, ready-made sprites and a tint on the GPU and leaves the result
 * in the caller's image. With a region, the brush passes share one path: enter the shared GL
 * context, cut the region out into a work image, render sprites over it and paste it back. Sprite
 * positions are shifted by the region's corner because the work image starts at 0, 0. Tip sheets
 * and renderers are function-local statics that later calls reuse. The brush passes empty the
 * caller's list even when the region misses the image.
 */
#include "painting/strokes/GpuBrushStrokes.h"

#include "gpu/GPUImageComposite.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageTiling.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "painting/brushes/SxBrush.h"
#include "painting/sprites/BrushRenderer.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"
#include "painting/strokes/SxStroke.h"
#include "platform/ProblemLog.h"

#include <algorithm>

namespace
{
constexpr int kTipSize = 250;

// A one-frame sheet ("Brush") of a white 250-pixel soft round dab.
struct TipSheet
{
    // Declared before the sheet that borrows it, so it is destroyed after it.
    SxRef<SxImageRgbaBytes> image;
    SpriteSheet sheet;

    TipSheet()
    {
        SxBrush brush(float(kTipSize), 1.0f, 1.0f);
        brush.buildTip();
        // The tip is reached through the local brush, so it has to be copied into the image before
        // the constructor ends.
        const SxImageAlphaByte& tip = *brush.getTip();
        image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(tip.width, tip.height));
        clear(*image);
        fillColourThroughMask(*image, 0xffffffffu, tip);
        // The sheet borrows the image and turns it into texture byte order.
        sheet.setOwnsImage(false);
        const juce::String w(tip.width), h(tip.height);
        // The description holds one frame covering the whole image; makeDabs relies on it being
        // frame 0.
        sheet.loadDescription(
            image,
            "<plist><dict><key>count</key><string>1</string><key>1_name</key><string>Brush</string>"
            "<key>1_x</key><string>0</string><key>1_y</key><string>0</string><key>1_width</key><string>" +
                w + "</string><key>1_height</key><string>" + h + "</string></dict></plist>",
            1.0f);
    }
};

// Made on first use and kept for the process: their textures stay uploaded.
struct BrushStrokeObjects
{
    // The renderer takes the sheet's address, so the tips must be built before it and go after it;
    // the member order sees to both.
    TipSheet tips;
    BrushRenderer renderer{&tips.sheet};
};
struct SourceCopyObjects
{
    TipSheet tips;
    BrushRendererSrcCopy renderer{&tips.sheet};
};

BrushStrokeObjects& brushStrokeObjects()
{
    // Built by the first call, which the render functions make once the shared context is entered.
    static BrushStrokeObjects objects;
    return objects;
}

SourceCopyObjects& sourceCopyObjects()
{
    static SourceCopyObjects objects;
    return objects;
}

// One unturned dab per point of the strokes that show, centred on the point.
std::vector<Sprite> makeDabs(const std::vector<SxStroke>& strokes, const SpriteSheet& sheet, int ox, int oy)
{
    std::vector<Sprite> dabs;
    for (const auto& stroke : strokes)
    {
        // Written as a negation so that an opacity that is not a number is skipped too.
        if (!(stroke.mOpacity > 0.01f))
            continue;
        const float d = stroke.mDiameter;
        for (const auto& p : stroke.mLine.points)
        {
            Sprite& sprite = dabs.emplace_back();
            sprite.setFrame(sheet, 0);
            sprite.setSize(d, d);
            // The translation is the dab's upper left corner: a point at x 100 with diameter 40
            // and ox 30 gives 100 - 20 - 30 = 50.
            sprite.setTranslation(p.x - d / 2.0f - float(ox), p.y - d / 2.0f - float(oy));
            sprite.setColour(stroke.getColour());
            sprite.setOpacity(stroke.mOpacity);
            sprite.setOrientation(0.0f);
        }
    }
    return dabs;
}

// The part of a region inside the image, in whole pixels; false when none is.
struct PixelRect
{
    // Edges are inclusive, hence the + 1 in the sizes; the initial -1 makes a fresh rectangle
    // empty.
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    PixelBox box() const { return PixelBox(float(left), float(top), float(right), float(bottom)); }
};

bool regionInside(const SxImageRgbaBytes& image, const PixelBox& region, PixelRect& rect)
{
    // Limiting the float before the cast keeps huge coordinates from overflowing int, and the
    // slack beyond the edges lets a region outside the image come out empty: far to the right of
    // an image 100 wide, left is 101 and right 99, a width of -1.
    const auto clampTo = [](float v, int hi) { return int(std::clamp(v, -1.0f, float(hi) + 1.0f)); };
    rect.left = std::max(clampTo(region.left, image.width), 0);
    rect.top = std::max(clampTo(region.top, image.height), 0);
    rect.right = std::min(clampTo(region.right, image.width), image.width - 1);
    rect.bottom = std::min(clampTo(region.bottom, image.height), image.height - 1);
    return rect.width() > 0 && rect.height() > 0;
}

// Cuts the rectangle out of an image into a new one.
SxRef<SxImageRgbaBytes> cutOut(const SxImageRgbaBytes& image, const PixelRect& rect)
{
    auto work = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(rect.width(), rect.height()));
    blitFrom(*work, image, rect.box(), {0.0f, 0.0f});
    return work;
}

PixelBox wholeImage(const SxImageRgbaBytes& image)
{
    // width - 1 and height - 1 because a box includes its last pixel.
    return PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1));
}

void pasteBack(SxImageRgbaBytes& image, const SxImageRgbaBytes& work, const PixelRect& rect)
{
    blitFrom(image, work, wholeImage(work), {float(rect.left), float(rect.top)});
}
} // namespace

void gpuRenderBrushStrokes(SxImageRgbaBytes& target, std::vector<SxStroke>& strokes, bool paintOver,
                           const PixelBox* region)
{
    ScopedSharedGLContext scope;
    BrushStrokeObjects& objects = brushStrokeObjects();
    if (region == nullptr)
    {
        const auto dabs = makeDabs(strokes, objects.tips.sheet, 0, 0);
        objects.renderer.renderBrushSprites(target, dabs, paintOver ? &target : nullptr, true, true);
    }
    else if (PixelRect rect; regionInside(target, *region, rect))
    {
        const auto dabs = makeDabs(strokes, objects.tips.sheet, rect.left, rect.top);
        auto work = cutOut(target, rect);
        // The cut-out serves as its own background, whatever paintOver says; otherwise pasting it
        // back would wipe the pixels between the dabs.
        objects.renderer.renderBrushSprites(*work, dabs, work.get(), true, true);
        pasteBack(target, *work, rect);
    }
    strokes.clear();
}

void gpuRenderSourceCopyStrokes(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                std::vector<SxStroke>& strokes, bool, const PixelBox* region)
{
    ScopedSharedGLContext scope;
    SourceCopyObjects& objects = sourceCopyObjects();
    if (region == nullptr)
    {
        const auto dabs = makeDabs(strokes, objects.tips.sheet, 0, 0);
        objects.renderer.renderCopyingSource(target, source, dabs, &target, true, true);
    }
    else if (PixelRect rect; regionInside(target, *region, rect))
    {
        const auto dabs = makeDabs(strokes, objects.tips.sheet, rect.left, rect.top);
        auto work = cutOut(target, rect);
        // The same rectangle cuts both images, so each source pixel stays level with its target
        // pixel; it is clipped to the target's size alone.
        const auto sourceWork = cutOut(source, rect);
        objects.renderer.renderCopyingSource(*work, *sourceWork, dabs, work.get(), true, true);
        pasteBack(target, *work, rect);
    }
    strokes.clear();
}

void gpuRenderBrushSprites(SxImageRgbaBytes& target, std::vector<Sprite>& sprites, SpriteSheet& sheet,
                           const PixelBox* region)
{
    ScopedSharedGLContext scope;
    PixelRect rect;
    // Without a region the whole target takes the same path, through a copy.
    const PixelBox bounds = region != nullptr ? *region : wholeImage(target);
    if (regionInside(target, bounds, rect))
    {
        // This moves the caller's own sprites, which are discarded at the end.
        for (Sprite& sprite : sprites)
            sprite.setTranslation(sprite.translation[0] - float(rect.left), sprite.translation[1] - float(rect.top));
        // The renderer outlives every call (its program is worth keeping) but
        // must not keep the caller's sheet: the sheet may be gone by the next
        // call, or by the time the renderer itself goes at exit.
        static BrushRenderer renderer(nullptr);
        renderer.setSpriteSheet(&sheet);
        auto work = cutOut(target, rect);
        renderer.renderBrushSprites(*work, sprites, work.get(), true, true);
        renderer.setSpriteSheet(nullptr);
        pasteBack(target, *work, rect);
    }
    sprites.clear();
}

bool gpuApplyHandTint(SxImageRgbaBytes& image, const SxImageRgbaBytes& tintImage, int32_t mode, float strength)
{
    if (mode != 0)
    {
        logProblem("Hand tint",
                   "mode " + juce::String(mode) + " is not a tint mode (only 0 is); the image is left unchanged");
        return false;
    }
    // Nothing to tint counts as success, but a wrong mode has already failed by then.
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return true;
    if (tintImage.width <= 0 || tintImage.height <= 0 || tintImage.pixels == nullptr)
    {
        logProblem("Hand tint", "the tint image is empty; the image is left unchanged");
        return false;
    }
    // Tiles take the matching part of a tint image of the image's own size;
    // a tint of another size is stretched over the image first, as one pass
    // would stretch it.
    const SxImageRgbaBytes* tint = &tintImage;
    // Holds the stretched copy until the tiles are done, as tint is just a plain pointer to it.
    SxRef<SxImageRgbaBytes> stretched;
    if (tintImage.width != image.width || tintImage.height != image.height)
    {
        stretched = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, image.height));
        resampleFrom(*stretched, tintImage, wholeImage(tintImage), wholeImage(image), ResampleMode::bilinear);
        tint = stretched.get();
    }
    // Entered before the texture size is queried for the tile edge, since GL queries need a
    // current context. An answer of 0 or less counts as 1.
    ScopedSharedGLContext scope;
    const bool ok = applyFilterTiledInPlace(
        image,
        [&](const PixelBox& tile) -> std::unique_ptr<GPUImageFilter>
        {
            PixelRect rect;
            // The tile is in image coordinates, which fit the tint because both now have the same
            // size.
            if (!regionInside(*tint, tile, rect))
                return nullptr;
            auto part = cutOut(*tint, rect);
            auto filter = std::make_unique<GPUImageHandTintComposite>();
            filter->setUsesProgramCache(true);
            filter->initialize();
            if (!filter->setTintParameters(0))
                return nullptr;
            filter->setSourceImage(part.get());
            filter->setStrength(strength);
            return filter;
        },
        tileEdgeForRule(TileEdgeRule::standard, std::max(queryMaxTextureSize(), 1), juce::SystemStats::getNumCpus(),
                        0));
    if (!ok)
        logGPUFailure("hand tint failed; the image is left unchanged");
    return ok;
}
