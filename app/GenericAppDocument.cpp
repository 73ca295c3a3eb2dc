/*
 * Shows a picture in a view that can be zoomed and panned, and hands pointer events to the active
 * tool. Incoming pixels are converted to framework images when they are set or refreshed, so
 * painting only scales those copies. One zoom and one offset in view pixels place the picture:
 * view = image * zoom + offset. Zooming, panning, resizing, animation, painting and the tools'
 * coordinates all rest on these values. A substitute picture, while set, is drawn instead of the
 * real one, and an overlay lies on top of either.
 */
#include "app/GenericAppDocument.h"

#include "app/GenericAppComponent.h"
#include "effects/layers/Layer.h"
#include "effects/layers/SxTool.h"
#include "effects/painting/UpdateDocumentCallbackMessage.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "widgets/core/EasingCurves.h"
#include "widgets/core/KeptUntilShutdown.h"
#include "widgets/core/SxImages.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int animationMilliseconds = 400;
// The pause before the next step, not a fixed rate: the timer is stopped on each tick and started
// again after the step's work.
constexpr int animationTick = 30;
// At least this much of the picture stays in view on each side.
constexpr float panMargin = 45.0f;

// Quick at first, settling at the end.
float easeOut(float t, float start, float change, float duration)
{
    return easeValue(1, t, start, change, duration);
}

// The eight pieces of the soft shadow around the picture, loaded once while
// the framework runs.
struct ShadowImages
{
    juce::Image upL, upR, lowL, lowR, top, bottom, left, right;

    static const ShadowImages& get()
    {
        // The holder is tested on each call rather than filled by its initialiser, so the pieces
        // are loaded again should it be empty.
        static KeptUntilShutdown<ShadowImages> images;
        if (images.get() == nullptr)
            images.make(ShadowImages{loadInterfaceImage("doc_shadow-up-L"), loadInterfaceImage("doc_shadow-up-R"),
                                     loadInterfaceImage("doc_shadow-low-L"), loadInterfaceImage("doc_shadow-low-R"),
                                     loadInterfaceImage("doc_shadow-cntr-T"), loadInterfaceImage("doc_shadow-cntr-B"),
                                     loadInterfaceImage("doc_shadow-cntr-L"), loadInterfaceImage("doc_shadow-cntr-R")});
        return *images.get();
    }
};

// Stretches the whole image over the given area. A piece that did not load draws nothing, nor does
// one without extent: the shadow's edge pieces are 9 pixels shorter than the picture, so a picture
// 9 pixels wide has no top or bottom piece.
void drawWhole(juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height)
{
    if (image.isValid() && width > 0 && height > 0)
        g.drawImage(image, x, y, width, height, 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

GenericAppDocument::GenericAppDocument() : juce::Component("GenericAppDocument")
{
    // The hint shown until the first photo arrives.
    placeholder = std::make_unique<juce::ImageComponent>("drag-image-here");
    if (SxRef<SxImageRgbaBytes> hint = loadSxImageByName("drag-image-here"))
        placeholder->setImage(toJuceImage(*hint), juce::RectanglePlacement::centred);
    // Clicks and drags on the hint reach the document beneath it.
    placeholder->setInterceptsMouseClicks(false, false);
    placeholder->setSize(273, 273);
    addAndMakeVisible(*placeholder);

    // Progressive drawing of an effect arrives as a substitute picture.
    UpdateDocumentCallbackMessage::installReceiver([this](SxImageRgbaBytes* update) { setSubstituteImage(update); });
}

GenericAppDocument::~GenericAppDocument()
{
    // The receiver holds a bare pointer to this document, so it is taken out before anything it
    // would touch is released.
    UpdateDocumentCallbackMessage::installReceiver(nullptr);
    stopTimer(animationTimer);
    stopTimer(repaintTimer);
    substituteImage.reset();
    substitutePicture = {};
    overlayImage.reset();
    overlayPicture = {};
    overlaySource.reset();
    overlaySourcePicture = {};
    placeholder.reset();
}

// Reuses the target's pixels when size and format already match, which spares an allocation for
// each progressive update; otherwise the target becomes a new image. The box names first and last
// pixels, hence the minus one: a source of 100 by 80 is copied as 0..99 by 0..79.
void GenericAppDocument::convertInto(juce::Image& target, SxImageRgbaBytes& source)
{
    if (target.isValid() && target.getWidth() == source.width && target.getHeight() == source.height &&
        target.getFormat() == juce::Image::ARGB)
        copyToJuceImage(source, target, PixelBox(0.0f, 0.0f, float(source.width - 1), float(source.height - 1)), true);
    else
        target = toJuceImage(source);
}

// Null clears the picture. The hint is removed by the first call, even one with null, and does not
// come back.
void GenericAppDocument::setImage(SxImageRgbaBytes* newImage)
{
    // Lets a background thread make the call. The lock waits for the message thread, so that
    // thread must not itself be waiting for the caller.
    const juce::MessageManagerLock lock;
    // Paint prefers the substitute, so one left over from the previous picture would hide the new
    // one.
    setSubstituteImage(nullptr);
    if (placeholder != nullptr)
    {
        removeChildComponent(placeholder.get());
        placeholder.reset();
    }
    image = newImage;
    if (image != nullptr)
        convertInto(picture, *image);
    else
        picture = {};
    repaint();
}

void GenericAppDocument::setSubstituteImage(SxImageRgbaBytes* newImage)
{
    const juce::MessageManagerLock lock;
    if (newImage == nullptr)
    {
        // Nothing was shown, so no repaint is spent; setImage and refreshRegion come through here
        // on each call.
        if (!substituteImage)
            return;
        substituteImage.reset();
        substitutePicture = {};
        repaint();
        return;
    }
    // Only a different object is shared anew, but the pixels are converted on every call: an
    // effect may keep drawing into the same image and send it again.
    if (newImage != substituteImage.get())
        substituteImage = SxRef<SxImageRgbaBytes>::share(newImage);
    convertInto(substitutePicture, *newImage);
    repaint();
}

// The box limits the copying only when the same image comes back at the same size. A new or
// resized image is converted whole and the box is ignored. Null removes the overlay.
void GenericAppDocument::setOverlayImage(SxImageRgbaBytes* newImage, const PixelBox* box)
{
    const juce::MessageManagerLock lock;
    if (newImage == nullptr)
    {
        overlayImage.reset();
        overlayPicture = {};
        repaint();
        return;
    }
    if (newImage == overlayImage.get() && overlayPicture.isValid() && overlayPicture.getWidth() == newImage->width &&
        overlayPicture.getHeight() == newImage->height)
    {
        PixelBox area(0.0f, 0.0f, float(newImage->width - 1), float(newImage->height - 1));
        if (box != nullptr)
        {
            // The caller's box may reach past the image; the copy must stay within its pixels.
            PixelBox clipped = *box;
            clipped.clipTo(area);
            area = clipped;
        }
        copyToJuceImage(*newImage, overlayPicture, area, true);
    }
    else
    {
        overlayImage = SxRef<SxImageRgbaBytes>::share(newImage);
        overlayPicture = toJuceImage(*newImage);
    }
    repaint();
}

void GenericAppDocument::setOverlaySource(SxSmartPtr* source)
{
    if (source != nullptr)
        return;
    const juce::MessageManagerLock lock;
    overlaySource.reset();
    overlaySourcePicture = {};
    repaint();
}

// Brings one changed part of the image to the screen at once. Only that part is copied, unless the
// converted picture no longer has the image's size; then all of it is made again.
void GenericAppDocument::refreshRegion(const PixelBox& region)
{
    const juce::MessageManagerLock lock;
    if (image == nullptr)
        return;
    // A substitute would cover the pixels refreshed here.
    setSubstituteImage(nullptr);
    PixelBox clipped = region;
    clipped.clipTo(PixelBox(0.0f, 0.0f, float(image->width - 1), float(image->height - 1)));
    if (picture.isValid() && picture.getWidth() == image->width && picture.getHeight() == image->height)
        copyToJuceImage(*image, picture, clipped, true);
    else
        picture = toJuceImage(*image);

    // Rounded outwards so that partly covered view pixels are repainted too. The right and bottom
    // edges are inclusive, hence the plus one: with zoom 0.5 and offset 3, columns 10 to 19 give
    // x0 = 8 and x1 = 13, a strip 5 wide.
    const float x0 = std::floor(region.left) * zoom + offsetX;
    const float y0 = std::floor(region.top) * zoom + offsetY;
    const float x1 = std::ceil(std::ceil(region.right + 1.0f) * zoom + offsetX);
    const float y1 = std::ceil(std::ceil(region.bottom + 1.0f) * zoom + offsetY);
    repaint(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    // Draws now instead of when the message loop next runs, so the change shows even while the
    // caller keeps working. There is no peer while the view is not in a window.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

// Edges are inclusive: an 800 by 600 image gives 0, 0, 799, 599. The all-zero box returned without
// an image is also that of a 1 by 1 image, so it cannot serve as a test for having one.
PixelBox GenericAppDocument::getImageBounds() const
{
    if (image == nullptr)
        return PixelBox(0.0f, 0.0f, 0.0f, 0.0f);
    return PixelBox(0.0f, 0.0f, float(image->width - 1), float(image->height - 1));
}

SxPoint GenericAppDocument::getImageSize() const
{
    if (image == nullptr)
        return {};
    return {float(image->width), float(image->height)};
}

// The longer side in units of 1024 pixels: 4096 by 3072 gives 4. Calling it without an image trips
// the assertion in debug builds and yields 1 otherwise.
float GenericAppDocument::getImageScale() const
{
    jassert(image != nullptr);
    return image == nullptr ? 1.0f : float(std::max(image->width, image->height)) / 1024.0f;
}

// The zoomed picture's box before the offset is added. Sizes are cut to whole pixels and edges are
// inclusive: 800 by 600 at zoom 0.5 has a target of 0..399 by 0..299.
PixelBox GenericAppDocument::getDrawingBox() const
{
    PixelBox box(0.0f, 0.0f, float(picture.getWidth() - 1), float(picture.getHeight() - 1));
    const PixelBox target(0.0f, 0.0f, float(int(float(picture.getWidth()) * zoom) - 1),
                          float(int(float(picture.getHeight()) * zoom) - 1));
    fitAspectRectCentred(box, target);
    return box;
}

// Keeps the fractions of the offset, which paint cuts off, so the two areas can differ slightly.
PixelBox GenericAppDocument::getImageAreaInView() const
{
    if (image == nullptr)
        return PixelBox(0.0f, 0.0f, 0.0f, 0.0f);
    PixelBox box = getDrawingBox();
    box.left += offsetX;
    box.right += offsetX;
    box.top += offsetY;
    box.bottom += offsetY;
    return box;
}

// The next rung up, where a value exactly on a rung moves on: 1 gives 2, and so does 1.5. The
// largest result is 8.
float GenericAppDocument::zoomInStep(float z)
{
    if (z >= 4.0f)
        return 8.0f;
    if (z >= 2.0f)
        return 4.0f;
    if (z >= 1.0f)
        return 2.0f;
    if (z >= 0.75f)
        return 1.0f;
    if (z >= 0.5f)
        return 0.75f;
    if (z >= 0.25f)
        return 0.5f;
    if (z >= 0.125f)
        return 0.25f;
    return 0.125f;
}

float GenericAppDocument::zoomOutStep(float z)
{
    if (z > 16.0f)
        return 16.0f;
    if (z > 8.0f)
        return 8.0f;
    if (z > 4.0f)
        return 4.0f;
    if (z > 2.0f)
        return 2.0f;
    if (z > 1.0f)
        return 1.0f;
    if (z > 0.75f)
        return 0.75f;
    if (z > 0.5f)
        return 0.5f;
    if (z > 0.25f)
        return 0.25f;
    return 0.125f;
}

// Keeps the image point in the middle of the view where it is. In a view 800 wide, offset 100 at
// zoom 1 has image column 300 in the middle; at zoom 2 the offset becomes (100 - 400) * 2 + 400 =
// -200, and 300 * 2 - 200 is 400 again. Callers follow with zoomChanged, as nothing is repainted
// here.
void GenericAppDocument::setZoomKeepingCentre(float newZoom)
{
    fitFollowsLayout = false;
    const float w = float(getWidth());
    const float h = float(getHeight());
    offsetX = (offsetX - w * 0.5f) / zoom * newZoom + w * 0.5f;
    offsetY = (offsetY - h * 0.5f) / zoom * newZoom + h * 0.5f;
    // Assigned last: both offsets above are worked out from the old zoom.
    zoom = newZoom;
}

// Negative when the zoomed picture is larger than the view: 1000 pixels in a view 800 wide start
// at -100.
juce::Point<float> GenericAppDocument::centredOffset(float atZoom) const
{
    const juce::Point<float> size = getImageSize();
    return {(float(getWidth()) - size.x * atZoom) * 0.5f, (float(getHeight()) - size.y * atZoom) * 0.5f};
}

void GenericAppDocument::zoomChanged()
{
    repaint();
    if (activeTool != nullptr)
        activeTool->updateToolCursor();
}

void GenericAppDocument::zoomIn()
{
    setZoomKeepingCentre(zoomInStep(zoom));
    zoomChanged();
}

void GenericAppDocument::zoomOut()
{
    setZoomKeepingCentre(zoomOutStep(zoom));
    zoomChanged();
}

// The step is counted from the given factor, not from the current zoom. Animated, the picture ends
// up centred; otherwise the middle of the view is kept and the offset is then limited.
void GenericAppDocument::zoomStepUpFrom(float factor, bool animate)
{
    const float step = zoomInStep(factor);
    if (animate)
    {
        const juce::Point<float> centred = centredOffset(step);
        startAnimation(step, centred.x, centred.y);
        return;
    }
    setZoomKeepingCentre(step);
    const juce::Point<float> size = getImageSize();
    const float w = float(getWidth());
    const float h = float(getHeight());
    // The same limits as in constrainPan. For a picture 1000 wide at zoom 2 in a view 800 wide,
    // the offset stays between 45 - 2000 = -1955 and 800 - 45 = 755.
    offsetX = std::max(std::min(offsetX, w - panMargin), panMargin - size.x * zoom);
    offsetY = std::max(std::min(offsetY, h - panMargin), panMargin - size.y * zoom);
    zoomChanged();
}

// The sum of setZoomKeepingCentre without changing anything, so an animation can use it as its
// target.
juce::Point<float> GenericAppDocument::getOffsetForZoom(float targetZoom) const
{
    const float w = float(getWidth());
    const float h = float(getHeight());
    return {(offsetX - w / 2.0f) / zoom * targetZoom + w / 2.0f, (offsetY - h / 2.0f) / zoom * targetZoom + h / 2.0f};
}

// The factor is the final zoom only when animating. Without animation it is the value to step up
// from, so 1 ends at 2, and the view point is not used.
void GenericAppDocument::animateZoomTo(float factor, SxPoint viewPoint, bool animate)
{
    if (!animate)
    {
        zoomStepUpFrom(factor, false);
        return;
    }
    // The point moves towards the centre as the zoom grows.
    const juce::Point<float> kept = getOffsetForZoom(factor);
    // With r = factor / zoom, zooming about the middle alone puts the point r times as far from
    // it; this shift leaves r / 2 times. In a view 800 wide, going from zoom 1 to 2 at offset 100,
    // point 600 gives -200 + 1 * (400 - 600) = -400, and the image column under it, 500, lands on
    // 600 again.
    const float k = factor / zoom * 0.5f;
    const float targetX = kept.x + k * (float(getWidth() / 2) - viewPoint.x);
    const float targetY = kept.y + k * (float(getHeight() / 2) - viewPoint.y);
    startAnimation(factor, targetX, targetY);
}

void GenericAppDocument::zoomToFit(bool animate)
{
    fitFollowsLayout = false;
    if (image == nullptr)
        return;
    const float w = float(getWidth());
    const float h = float(getHeight());
    // Leaves five percent of the view free along the tighter side. A 2000 by 1000 image in a 1000
    // by 800 view gets min(0.475, 0.76) = 0.475. Small images are enlarged as well, and the result
    // need not be a rung of the zoom steps.
    const float fit = std::min(w * 0.95f / float(image->width), h * 0.95f / float(image->height));
    const juce::Point<float> centred = centredOffset(fit);
    if (animate)
    {
        startAnimation(fit, centred.x, centred.y);
        return;
    }
    zoom = fit;
    offsetX = centred.x;
    offsetY = centred.y;
    zoomChanged();
}

void GenericAppDocument::zoomToFitFollowingLayout()
{
    zoomToFit(false);
    // Set after the call, because zoomToFit clears it. From then on resized fits the picture again
    // until another zoom or a pan clears the flag.
    fitFollowsLayout = image != nullptr;
}

void GenericAppDocument::zoomToActualSize()
{
    fitFollowsLayout = false;
    if (image == nullptr)
        return;
    zoom = 1.0f;
    const juce::Point<float> centred = centredOffset(1.0f);
    offsetX = centred.x;
    offsetY = centred.y;
    zoomChanged();
}

// Carries out the pan as well as limiting it, so callers must not add the step themselves. An axis
// that reaches its limit is put on the limit and its step is set to zero: in a view 800 wide,
// offset 740 with a step of 30 passes 755, so the offset becomes 755 and the step 0.
void GenericAppDocument::constrainPan(SxPoint& step)
{
    fitFollowsLayout = false;
    float& dx = step.x;
    float& dy = step.y;
    const juce::Point<float> size = getImageSize();
    const float w = float(getWidth());
    const float h = float(getHeight());
    if (dx + offsetX >= w - panMargin)
    {
        dx = 0.0f;
        offsetX = w - panMargin;
    }
    if (size.x * zoom + dx + offsetX <= panMargin)
    {
        dx = 0.0f;
        offsetX = panMargin - size.x * zoom;
    }
    if (dy + offsetY >= h - panMargin)
    {
        dy = 0.0f;
        offsetY = h - panMargin;
    }
    if (size.y * zoom + dy + offsetY <= panMargin)
    {
        dy = 0.0f;
        offsetY = panMargin - size.y * zoom;
    }
    offsetX += dx;
    offsetY += dy;
    repaint();
}

SxPoint GenericAppDocument::imageToView(SxPoint point) const
{
    return {point.x * zoom + offsetX, point.y * zoom + offsetY};
}

// The inverse of imageToView; zoom must not be zero.
SxPoint GenericAppDocument::viewToImage(SxPoint point) const
{
    return {point.x / zoom - offsetX / zoom, point.y / zoom - offsetY / zoom};
}

// Maps the corners as points, without widening for the inclusive last pixel: 0..99 at zoom 2 and
// offset 0 gives 0..198.
PixelBox GenericAppDocument::imageBoxToView(const PixelBox& box) const
{
    const juce::Point<float> a = imageToView({box.left, box.top});
    const juce::Point<float> b = imageToView({box.right, box.bottom});
    return PixelBox(a.x, a.y, b.x, b.y);
}

PixelBox GenericAppDocument::viewBoxToImage(const PixelBox& box) const
{
    const juce::Point<float> a = viewToImage({box.left, box.top});
    const juce::Point<float> b = viewToImage({box.right, box.bottom});
    return PixelBox(a.x, a.y, b.x, b.y);
}

// Starts from the values shown at this moment, so a call during a running animation turns smoothly
// to the new target.
void GenericAppDocument::startAnimation(float targetZoom, float targetOffsetX, float targetOffsetY)
{
    fitFollowsLayout = false;
    startZoom = zoom;
    startOffsetX = offsetX;
    startOffsetY = offsetY;
    zoomChange = targetZoom - zoom;
    offsetXChange = targetOffsetX - offsetX;
    offsetYChange = targetOffsetY - offsetY;
    // Zero means that no tick has come yet. The clock starts with the first tick, so a delay
    // before it does not shorten the movement.
    animationStart = 0;
    animationElapsed = 0;
    animationDuration = animationMilliseconds;
    startTimer(animationTimer, animationTick);
}

void GenericAppDocument::timerCallback(int timerId)
{
    if (timerId == animationTimer)
    {
        stopTimer(animationTimer);
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (animationStart == 0)
            animationStart = now;
        animationElapsed = std::min(animationDuration, animationElapsed + int(now - animationStart));
        const float t = float(animationElapsed);
        const float d = float(animationDuration);
        zoom = easeOut(t, startZoom, zoomChange, d);
        // Offsets are kept in whole pixels while animating: an eased value of 162.5 is stored as
        // 162.
        offsetX = float(int(easeOut(t, startOffsetX, offsetXChange, d)));
        offsetY = float(int(easeOut(t, startOffsetY, offsetYChange, d)));
        zoomChanged();
        if (animationElapsed < animationDuration)
            startTimer(animationTimer, animationTick);
    }
    else if (timerId == repaintTimer)
    {
        const juce::MessageManagerLock lock;
        stopTimer(repaintTimer);
        if (repaintPending)
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();
        repaintPending = false;
    }
    else
        stopTimer(timerId);
}

void GenericAppDocument::paint(juce::Graphics& g)
{
    if (image == nullptr || !picture.isValid())
        return;
    GenericAppComponent* main = getMainComponent();
    const bool toolShown = activeTool != nullptr && activeTool->isSelected();
    if (toolShown)
    {
        activeTool->setView(this);
        if (!toolsSuppressed)
            activeTool->paintBeforeImage(g);
    }

    // The offset is cut to whole pixels and the edges are inclusive, hence the plus one below: a
    // box of 0..399 at offset 25 runs from 25 to 424 and is 400 wide.
    const PixelBox box = getDrawingBox();
    const int left = int(box.left) + int(offsetX);
    const int top = int(box.top) + int(offsetY);
    const int right = int(box.right) + int(offsetX);
    const int bottom = int(box.bottom) + int(offsetY);
    const int width = right - left + 1;
    const int height = bottom - top + 1;

    // The soft shadow, its pieces drawn at half their pixel size.
    {
        const ShadowImages& shadow = ShadowImages::get();
        // The pieces reach a few pixels under the picture, so no gap shows at its edge. Of their
        // 22 pixels, 17 stand out at the left and top and 18 at the right and bottom. This works
        // only because the picture is drawn later.
        const int lx = left + 5, ty = top + 5, rx = right - 3, by = bottom - 3;
        g.setOpacity(0.7f);
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        drawWhole(g, shadow.upL, lx - 22, ty - 22, 22, 22);
        drawWhole(g, shadow.upR, rx, ty - 22, 22, 22);
        drawWhole(g, shadow.lowL, lx - 22, by, 22, 22);
        drawWhole(g, shadow.lowR, rx, by, 22, 22);
        drawWhole(g, shadow.top, lx, ty - 22, rx - lx, 22);
        drawWhole(g, shadow.bottom, lx, by, rx - lx, 22);
        drawWhole(g, shadow.left, lx - 22, ty, 22, by - ty);
        drawWhole(g, shadow.right, rx, ty, 22, by - ty);
        g.setOpacity(1.0f);
    }

    // Behind transparent pixels: a grey checkerboard under the chosen
    // background colour (transparent by default, so the board shows).
    if (main == nullptr || !main->isHostKind(7))
    {
        g.setColour(juce::Colour(120, 120, 120));
        g.fillRect(left, top, width, height);
        g.saveState();
        // The last tiles of a row or column may be less than 8 pixels inside the picture; the clip
        // cuts off the rest.
        g.reduceClipRegion(left, top, width, height);
        const juce::Colour light = juce::Colour::fromFloatRGBA(0.9f, 0.9f, 0.9f, 0.4f);
        const juce::Colour dark = juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 0.4f);
        const juce::Rectangle<int> visible = g.getClipBounds();
        // Rows and columns are counted from the picture's corner even for skipped tiles. A partial
        // repaint therefore gives each tile the same colour as a full one.
        for (int y = top, row = 0; y < top + height; y += 8, ++row)
        {
            if (y + 8 <= visible.getY() || y >= visible.getBottom())
                continue;
            for (int x = left, column = 0; x < left + width; x += 8, ++column)
            {
                if (x + 8 <= visible.getX() || x >= visible.getRight())
                    continue;
                g.setColour(((row + column) & 1) != 0 ? dark : light);
                g.fillRect(x, y, 8, 8);
            }
        }
        g.restoreState();
        juce::PropertiesFile* settings = main != nullptr ? main->getSettings() : nullptr;
        // Without settings the fallbacks apply: white with alpha 0, which draws nothing visible.
        // The narrowing keeps the low eight bits, so a stored 256 counts as 0.
        const auto channel = [settings](const char* key, int fallback)
        { return juce::uint8(settings != nullptr ? settings->getIntValue(key, fallback) : fallback); };
        g.setColour(juce::Colour(channel("backgroundColor.red", 255), channel("backgroundColor.green", 255),
                                 channel("backgroundColor.blue", 255), channel("backgroundColor.alpha", 0)));
        g.fillRect(left, top, width, height);
    }

    // Images are drawn with the current colour's alpha.
    g.setOpacity(1.0f);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    // The area comes from the real picture, so a substitute of another size, such as a reduced
    // preview, is stretched to the same place.
    const juce::Image& shown = substitutePicture.isValid() ? substitutePicture : picture;
    g.drawImage(shown, left, top, width, height, 0, 0, shown.getWidth(), shown.getHeight());
    if (overlayPicture.isValid())
        g.drawImage(overlayPicture, left, top, width, height, 0, 0, overlayPicture.getWidth(),
                    overlayPicture.getHeight());

    const PixelBox imageArea{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                             static_cast<float>(bottom)};
    if (main != nullptr && main->layerManager != nullptr)
    {
        const std::vector<Layer*> selected = main->layerManager->getSelectedLayers();
        if (selected.size() == 1)
            selected.front()->paintOverlay(g, this, imageArea,
                                           PixelBox(0.0f, 0.0f, float(getWidth() - 1), float(getHeight() - 1)));
    }

    if (toolShown)
    {
        activeTool->setView(this);
        if (!toolsSuppressed)
            activeTool->paintOverImage(g, imageArea);
    }
}

void GenericAppDocument::resized()
{
    const juce::Point<float> size{float(getWidth()), float(getHeight())};
    // A view of 0 by 0 is left out: the fit would set zoom to zero, and the mapping back to the
    // image divides by it.
    if (fitFollowsLayout && image != nullptr && !size.isOrigin())
        zoomToFitFollowingLayout();
    else if (previousSize != juce::Point<float>())
    {
        // Half the growth goes to each side, which keeps the image point in the middle: from 800
        // to 1000 wide the offset grows by 100. The first layout has no earlier size and shifts
        // nothing.
        offsetX += (size.x - previousSize.x) * 0.5f;
        offsetY += (size.y - previousSize.y) * 0.5f;
    }
    previousSize = size;
    if (placeholder != nullptr)
        placeholder->setCentrePosition(getWidth() / 2, getHeight() / 2);
}

void GenericAppDocument::buttonClicked(juce::Button* button)
{
    if (button->getName() == "zoomOutButton")
        zoomOut();
    else if (button->getName() == "zoomInButton")
        zoomIn();
}

bool GenericAppDocument::isTouchMode() const
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr && main->isHostKind(7);
}

// The gate for pointer events: they need an image and a selected tool. The tool is given this view
// first, as its handlers may convert positions through it.
bool GenericAppDocument::routesToTool()
{
    if (image == nullptr || activeTool == nullptr || !activeTool->isSelected())
        return false;
    activeTool->setView(this);
    return true;
}

void GenericAppDocument::pointerDown(const SxPointer& p)
{
    if (!routesToTool())
        return;
    // Recorded before the tool is told, so a tool that reads the list finds the new pointer in it.
    activePointers.push_back(p);
    activeTool->toolMouseDown(p);
}

void GenericAppDocument::pointerDrag(const SxPointer& p)
{
    if (!routesToTool())
        return;
    // The entry of the same pointer follows it (pinch gestures read them all).
    for (SxPointer& pointer : activePointers)
        if (pointer.source == p.source)
        {
            pointer = p;
            break;
        }
    activeTool->toolMouseDrag(p);
}

void GenericAppDocument::pointerUp(const SxPointer& p)
{
    if (image == nullptr)
        return;
    // A single entry is removed without comparing its source; with two or more, only the lifted
    // pointer's entry goes. This happens before the tool check, so a tool deselected during a
    // press leaves no stale entry behind.
    if (activePointers.size() < 2)
    {
        if (!activePointers.empty())
            activePointers.pop_back();
    }
    else
        activePointers.erase(std::remove_if(activePointers.begin(), activePointers.end(),
                                            [&p](const SxPointer& pointer) { return pointer.source == p.source; }),
                             activePointers.end());
    if (routesToTool())
        activeTool->toolMouseUp(p);
}

void GenericAppDocument::mouseDown(const juce::MouseEvent& e)
{
    pointerDown(SxPointer::fromMouseEvent(e));
}

void GenericAppDocument::mouseDrag(const juce::MouseEvent& e)
{
    pointerDrag(SxPointer::fromMouseEvent(e));
}

void GenericAppDocument::mouseUp(const juce::MouseEvent& e)
{
    pointerUp(SxPointer::fromMouseEvent(e));
}

// Moving, entering and leaving go straight to the tool and leave the list of pressed pointers
// alone.
void GenericAppDocument::mouseMove(const juce::MouseEvent& e)
{
    if (routesToTool())
        activeTool->toolMouseMove(SxPointer::fromMouseEvent(e));
}

void GenericAppDocument::mouseEnter(const juce::MouseEvent& e)
{
    if (routesToTool())
        activeTool->toolMouseEnter(SxPointer::fromMouseEvent(e));
}

void GenericAppDocument::mouseExit(const juce::MouseEvent& e)
{
    if (routesToTool())
        activeTool->toolMouseExit(SxPointer::fromMouseEvent(e));
}
