/*
 * Draws button images at half their pixel size, or scaled to the button, and plain pictures with a
 * chosen resampling quality. setImages passes the images to the framework button and keeps its own
 * copy of the scaling flags, opacities and overlays for drawing. On each paint the button picks
 * the image of its state, works out a rectangle and records it as it draws. The alpha hit test
 * reads that rectangle, so it depends on an earlier paint.
 */
#include "widgets/core/SxFrameworkImages.h"

HalfSizeImageButton::HalfSizeImageButton(const juce::String& name) : SxFrameworkButton<juce::ImageButton>(name)
{
}

HalfSizeImageButton::~HalfSizeImageButton()
{
    // Children must be on the heap and owned by nobody else. A derived destructor that has already
    // done this leaves nothing to delete here.
    deleteAllChildren();
}

void HalfSizeImageButton::setImages(bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                                    bool preserveImageProportions, const juce::Image& normalImage,
                                    float imageOpacityWhenNormal, juce::Colour overlayColourWhenNormal,
                                    const juce::Image& overImage, float imageOpacityWhenOver,
                                    juce::Colour overlayColourWhenOver, const juce::Image& downImage,
                                    float imageOpacityWhenDown, juce::Colour overlayColourWhenDown,
                                    float hitTestAlphaThreshold)
{
    scaleToFit = rescaleImagesWhenButtonSizeChanges;
    keepProportions = preserveImageProportions;
    // Truncated to a byte: 0.5 gives 127, and anything below 1/255 gives 0, which turns the alpha
    // test off.
    alphaThreshold = juce::uint8(juce::jlimit(0, 255, int(255.0f * hitTestAlphaThreshold)));
    // Slots 0, 1 and 2 are normal, over and down, the numbering drawState uses for its state.
    opacity[0] = juce::jlimit(0.0f, 1.0f, imageOpacityWhenNormal);
    opacity[1] = juce::jlimit(0.0f, 1.0f, imageOpacityWhenOver);
    opacity[2] = juce::jlimit(0.0f, 1.0f, imageOpacityWhenDown);
    overlay[0] = overlayColourWhenNormal;
    overlay[1] = overlayColourWhenOver;
    overlay[2] = overlayColourWhenDown;
    juce::ImageButton::setImages(resizeButtonNowToFitThisImage, rescaleImagesWhenButtonSizeChanges,
                                 preserveImageProportions, normalImage, imageOpacityWhenNormal, overlayColourWhenNormal,
                                 overImage, imageOpacityWhenOver, overlayColourWhenOver, downImage,
                                 imageOpacityWhenDown, overlayColourWhenDown, hitTestAlphaThreshold);
}

juce::Image HalfSizeImageButton::currentImage() const
{
    // A toggled-on button counts as down. The framework falls back from the down to the over to
    // the normal image, so a null result means that there is no normal image either.
    if (isDown() || getToggleState())
        return getDownImage();
    return isOver() ? getOverImage() : getNormalImage();
}

juce::Rectangle<int> HalfSizeImageButton::imageBoundsFor(const juce::Image& image) const
{
    // The qualified calls bypass the virtual getWidth and getHeight, so an override in a widget
    // does not shift the image.
    const int w = juce::Component::getWidth(), h = juce::Component::getHeight();
    if (!scaleToFit)
    {
        // A 100-pixel image becomes 50 wide; in a button 40 wide it starts at x = -5 and is cut
        // equally at both sides.
        const int iw = int(float(image.getWidth()) * imageScale);
        const int ih = int(float(image.getHeight()) * imageScale);
        return {(w - iw) / 2, (h - ih) / 2, iw, ih};
    }
    if (!keepProportions)
        return {0, 0, w, h};
    // Needs a valid image, as its width is a divisor. A 200x100 image in a 60x60 button has ratio
    // 0.5 against 1, so it is drawn 60x30 at y = 15.
    const float imageRatio = float(image.getHeight()) / float(image.getWidth());
    const float buttonRatio = float(h) / float(w);
    const int fitW = imageRatio > buttonRatio ? juce::roundToInt(float(h) / imageRatio) : w;
    const int fitH = imageRatio > buttonRatio ? h : juce::roundToInt(float(w) * imageRatio);
    return {(w - fitW) / 2, (h - fitH) / 2, fitW, fitH};
}

void HalfSizeImageButton::drawState(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> bounds,
                                    bool highlighted, bool down)
{
    // A disabled button uses the normal opacity and overlay, unless it is toggled on: the toggle
    // state is still tested below.
    if (!isEnabled())
        highlighted = down = false;
    drawnBounds = bounds;
    const int state = (down || getToggleState()) ? 2 : (highlighted ? 1 : 0);
    // drawImageButton takes a non-const pointer; copying a juce::Image shares its pixels, so this
    // is cheap.
    juce::Image copy(image);
    getLookAndFeel().drawImageButton(g, &copy, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                     overlay[state], opacity[state], *this);
}

void HalfSizeImageButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                      bool shouldDrawButtonAsDown)
{
    const juce::Image image = currentImage();
    if (image.isValid())
        drawState(g, image, imageBoundsFor(image), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

bool HalfSizeImageButton::hitTest(int x, int y)
{
    if (alphaThreshold == 0)
        return SxFrameworkButton<juce::ImageButton>::hitTest(x, y);
    // The framework button's own alpha test measures where its paintButton
    // put the image, which never runs here: the test is made below against
    // where this button drew it.
    if (!SxMouseRules::takesMouse(*this))
        return false;
    bool self = false, children = false;
    getInterceptsMouseClicks(self, children);
    if (!self)
        return children && SxMouseRules::anyChildTakesPoint(*this, x, y);
    if (!juce::Component::getLocalBounds().contains(x, y))
        return false;
    const juce::Image image = currentImage();
    if (image.isNull())
        return true;
    // Until an image has been drawn, no point hits. The empty check also keeps the divisions below
    // from dividing by zero.
    if (drawnBounds.isEmpty() || !drawnBounds.contains(x, y))
        return false;
    // Maps the point back to image pixels: with a 100-pixel image drawn 50 wide from x = 5, x = 30
    // gives 25 * 100 / 50 = 50.
    const int px = (x - drawnBounds.getX()) * image.getWidth() / drawnBounds.getWidth();
    const int py = (y - drawnBounds.getY()) * image.getHeight() / drawnBounds.getHeight();
    return alphaThreshold < image.getPixelAt(px, py).getAlpha();
}

QualityImageComponent::QualityImageComponent(const juce::String& name)
    : SxFrameworkComponent<juce::ImageComponent>(name)
{
}

void QualityImageComponent::paint(juce::Graphics& g)
{
    // Opacity and quality belong to the graphics context, so they are set on every paint, before
    // the image is drawn.
    g.setOpacity(1.0f);
    g.setImageResamplingQuality(resamplingQuality);
    g.drawImage(getImage(), juce::Component::getLocalBounds().toFloat(), getImagePlacement());
}
