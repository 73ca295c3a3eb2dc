#include "app/GenericAppDocument.h"

#include "effects/painting/UpdateDocumentCallbackMessage.h"
#include "imaging/SxImageFiles.h"

#include <cmath>

namespace
{
constexpr int animationMilliseconds = 400;
constexpr int animationTick = 30;

// Sine out: quick at first, settling at the end.
float easeOut(float t, float start, float change, float duration)
{
    return change * std::sin(t / duration * 1.5707964f) + start;
}
} // namespace

GenericAppDocument::GenericAppDocument() : juce::Component("GenericAppDocument")
{
    // The hint shown until the first photo arrives.
    placeholder = std::make_unique<juce::ImageComponent>("drag-image-here");
    if (SxRef<SxImageRgbaBytes> hint = SxRef<SxImageRgbaBytes>::adopt(loadSxImageByName("drag-image-here")))
        placeholder->setImage(hint->toJuceImage(), juce::RectanglePlacement::centred);
    placeholder->setInterceptsMouseClicks(false, false);
    placeholder->setSize(273, 273);
    addAndMakeVisible(*placeholder);

    // Progressive drawing of an effect arrives as a substitute picture.
    UpdateDocumentCallbackMessage::installReceiver([this](SxImageRgbaBytes* update) { setSubstituteImage(update); });
}

GenericAppDocument::~GenericAppDocument()
{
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

void GenericAppDocument::convertInto(juce::Image& target, SxImageRgbaBytes& source)
{
    if (target.isValid() && target.getWidth() == source.width && target.getHeight() == source.height &&
        target.getFormat() == juce::Image::ARGB)
        source.copyToJuceImage(target, PixelBox(0.0f, 0.0f, float(source.width - 1), float(source.height - 1)), true);
    else
        target = source.toJuceImage();
}

void GenericAppDocument::setImage(SxImageRgbaBytes* newImage)
{
    const juce::MessageManagerLock lock;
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
        if (!substituteImage)
            return;
        substituteImage.reset();
        substitutePicture = {};
        repaint();
        return;
    }
    if (newImage != substituteImage.get())
        substituteImage = SxRef<SxImageRgbaBytes>::share(newImage);
    convertInto(substitutePicture, *newImage);
    repaint();
}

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
            PixelBox clipped = *box;
            clipped.clipTo(area);
            area = clipped;
        }
        newImage->copyToJuceImage(overlayPicture, area, true);
    }
    else
    {
        overlayImage = SxRef<SxImageRgbaBytes>::share(newImage);
        overlayPicture = newImage->toJuceImage();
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

void GenericAppDocument::refreshRegion(const PixelBox& region)
{
    const juce::MessageManagerLock lock;
    if (image == nullptr)
        return;
    setSubstituteImage(nullptr);
    PixelBox clipped = region;
    clipped.clipTo(PixelBox(0.0f, 0.0f, float(image->width - 1), float(image->height - 1)));
    if (picture.isValid() && picture.getWidth() == image->width && picture.getHeight() == image->height)
        image->copyToJuceImage(picture, clipped, true);
    else
        picture = image->toJuceImage();

    const float x0 = std::floor(region.left) * zoom + offsetX;
    const float y0 = std::floor(region.top) * zoom + offsetY;
    const float x1 = std::ceil(std::ceil(region.right + 1.0f) * zoom + offsetX);
    const float y1 = std::ceil(std::ceil(region.bottom + 1.0f) * zoom + offsetY);
    repaint(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

PixelBox GenericAppDocument::getImageBounds() const
{
    if (image == nullptr)
        return PixelBox(0.0f, 0.0f, 0.0f, 0.0f);
    return PixelBox(0.0f, 0.0f, float(image->width - 1), float(image->height - 1));
}

juce::Point<float> GenericAppDocument::getImageSize() const
{
    if (image == nullptr)
        return {};
    return {float(image->width), float(image->height)};
}

float GenericAppDocument::getImageScale() const
{
    jassert(image != nullptr);
    return image == nullptr ? 1.0f : float(std::max(image->width, image->height)) / 1024.0f;
}

PixelBox GenericAppDocument::getDrawingBox() const
{
    PixelBox box(0.0f, 0.0f, float(picture.getWidth() - 1), float(picture.getHeight() - 1));
    const PixelBox target(0.0f, 0.0f, float(int(float(picture.getWidth()) * zoom) - 1),
                          float(int(float(picture.getHeight()) * zoom) - 1));
    fitAspectRectCentred(box, target);
    return box;
}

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

void GenericAppDocument::zoomToFit(bool animate)
{
    if (image == nullptr)
        return;
    const float w = float(getWidth());
    const float h = float(getHeight());
    const float fit = std::min(w * 0.95f / float(image->width), h * 0.95f / float(image->height));
    const float fitOffsetX = (w - float(image->width) * fit) * 0.5f;
    const float fitOffsetY = (h - float(image->height) * fit) * 0.5f;
    if (animate)
    {
        startAnimation(fit, fitOffsetX, fitOffsetY);
        return;
    }
    zoom = fit;
    offsetX = fitOffsetX;
    offsetY = fitOffsetY;
    repaint();
}

void GenericAppDocument::startAnimation(float targetZoom, float targetOffsetX, float targetOffsetY)
{
    startZoom = zoom;
    startOffsetX = offsetX;
    startOffsetY = offsetY;
    zoomChange = targetZoom - zoom;
    offsetXChange = targetOffsetX - offsetX;
    offsetYChange = targetOffsetY - offsetY;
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
        offsetX = float(int(easeOut(t, startOffsetX, offsetXChange, d)));
        offsetY = float(int(easeOut(t, startOffsetY, offsetYChange, d)));
        repaint();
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
    PixelBox box = getDrawingBox();
    const int left = int(box.left) + int(offsetX);
    const int top = int(box.top) + int(offsetY);
    const int width = int(box.right - box.left) + 1;
    const int height = int(box.bottom - box.top) + 1;

    // Transparent pixels show a grey checkerboard.
    g.setColour(juce::Colour(120, 120, 120));
    g.fillRect(left, top, width, height);
    g.saveState();
    g.reduceClipRegion(left, top, width, height);
    const juce::Colour light = juce::Colour::fromFloatRGBA(0.9f, 0.9f, 0.9f, 0.4f);
    const juce::Colour dark = juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 0.4f);
    for (int y = top, row = 0; y < top + height; y += 8, ++row)
        for (int x = left, column = 0; x < left + width; x += 8, ++column)
        {
            g.setColour(((row + column) & 1) != 0 ? dark : light);
            g.fillRect(x, y, 8, 8);
        }
    g.restoreState();

    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    const juce::Image& shown = substitutePicture.isValid() ? substitutePicture : picture;
    g.drawImage(shown, left, top, width, height, 0, 0, shown.getWidth(), shown.getHeight());
    if (overlayPicture.isValid())
        g.drawImage(overlayPicture, left, top, width, height, 0, 0, overlayPicture.getWidth(),
                    overlayPicture.getHeight());
}

void GenericAppDocument::resized()
{
    const juce::Point<float> size{float(getWidth()), float(getHeight())};
    if (previousSize != juce::Point<float>())
    {
        offsetX += (size.x - previousSize.x) * 0.5f;
        offsetY += (size.y - previousSize.y) * 0.5f;
    }
    previousSize = size;
    if (placeholder != nullptr)
        placeholder->setCentrePosition(getWidth() / 2, getHeight() / 2);
}

void GenericAppDocument::buttonClicked(juce::Button* button)
{
    // The zoom buttons arrive with the top bar.
    (void)button;
}
