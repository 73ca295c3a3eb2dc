/*
 * Edits one colour held in two forms: as colour, and as the hue, saturation and value in h, s and
 * v. Input on the square or the strip changes h, s and v and rebuilds colour from them, while the
 * sliders and setCurrentColour() set colour and derive h, s and v. Both routes end in update(),
 * which moves sliders and markers, repaints and may queue a change message. The sliders echo their
 * new values asynchronously, and setCurrentColour() stops that echo because the colour is then
 * unchanged.
 */
#include "addons/colour/SxColourSelectorBase.h"

namespace
{
constexpr int swatchHeight = 22;
constexpr int swatchesPerRow = 8;
}

//==============================================================================
SxColourSelectorBase::ColourComponentSlider::ColourComponentSlider(const juce::String& name) : juce::Slider(name)
{
    setRange(0.0, 255.0, 1.0);
}

juce::String SxColourSelectorBase::ColourComponentSlider::getTextFromValue(double value)
{
    return juce::String(juce::roundToInt(value));
}

double SxColourSelectorBase::ColourComponentSlider::getValueFromText(const juce::String& text)
{
    return double(text.trim().getIntValue());
}

void SxColourSelectorBase::ColourComponentSlider::mouseUp(const juce::MouseEvent& e)
{
    // The base class reports the end of the drag from inside its mouseUp(), so the flag has to be
    // up around exactly this call for sliderDragEnded() to see it.
    releasingMouse = true;
    juce::Slider::mouseUp(e);
    releasingMouse = false;
}

//==============================================================================
SxColourSelectorBase::ColourSpaceMarker::ColourSpaceMarker()
{
    setInterceptsMouseClicks(false, false);
}

void SxColourSelectorBase::ColourSpaceMarker::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(1.0f, 1.0f, float(getWidth()) - 2.0f, float(getHeight()) - 2.0f, 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(2.0f, 2.0f, float(getWidth()) - 4.0f, float(getHeight()) - 4.0f, 1.0f);
}

SxColourSelectorBase::ColourSpaceView::ColourSpaceView(SxColourSelectorBase& o, int e) : owner(o), edge(e)
{
    addAndMakeVisible(marker);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void SxColourSelectorBase::ColourSpaceView::paint(juce::Graphics& g)
{
    // The picture is cached at half size and stretched when drawn, until a new hue or size empties
    // it. A view of 153 by 158 gets 76 by 79 pixels, with value 1 in the top row and saturation 0
    // in the left column.
    if (colours.isNull())
    {
        const int width = getWidth() / 2;
        const int height = getHeight() / 2;
        if (width <= 0 || height <= 0)
            return;
        colours = juce::Image(juce::Image::RGB, width, height, false);
        juce::Image::BitmapData pixels(colours, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const float value = 1.0f - float(y) / float(height);
            for (int x = 0; x < width; ++x)
                pixels.setPixelColour(x, y, juce::Colour(owner.h, float(x) / float(width), value, 1.0f));
        }
    }
    g.setOpacity(1.0f);
    g.drawImage(colours, edge, edge, getWidth() - edge * 2, getHeight() - edge * 2, 0, 0, colours.getWidth(),
                colours.getHeight());
}

void SxColourSelectorBase::ColourSpaceView::mouseDown(const juce::MouseEvent& e)
{
    mouseDrag(e);
}

void SxColourSelectorBase::ColourSpaceView::mouseDrag(const juce::MouseEvent& e)
{
    // Positions count from the margin: with edge 7 and width 153, x = 7 gives saturation 0 and x =
    // 146 gives 1. setSV() limits positions beyond that, and jmax keeps a tiny view from dividing
    // by zero.
    const float sat = float(e.x - edge) / float(juce::jmax(1, getWidth() - edge * 2));
    const float val = 1.0f - float(e.y - edge) / float(juce::jmax(1, getHeight() - edge * 2));
    owner.setSV(sat, val, juce::dontSendNotification);
}

void SxColourSelectorBase::ColourSpaceView::mouseUp(const juce::MouseEvent&)
{
    // The drag steps ask for no notification; this call reports the finished choice, even if the
    // last step changed nothing.
    owner.update(juce::sendNotification);
}

void SxColourSelectorBase::ColourSpaceView::updateIfNeeded()
{
    // Only the hue alters the picture; saturation and value merely move the marker. lastHue starts
    // at -1, outside the range of h, so the first call always redraws.
    if (lastHue != owner.h)
    {
        lastHue = owner.h;
        colours = {};
        repaint();
    }
    updateMarker();
}

void SxColourSelectorBase::ColourSpaceView::resized()
{
    colours = {};
    updateMarker();
}

void SxColourSelectorBase::ColourSpaceView::updateMarker()
{
    // Inverse of mouseDrag(): the marker is edge * 2 wide, so in a view 153 wide with edge 7,
    // saturation 1 puts its left side at 139 and its centre at x = 146.
    marker.setBounds(juce::roundToInt(float(getWidth() - edge * 2) * owner.s),
                     juce::roundToInt(float(getHeight() - edge * 2) * (1.0f - owner.v)), edge * 2, edge * 2);
}

//==============================================================================
SxColourSelectorBase::HueSelectorMarker::HueSelectorMarker()
{
    setInterceptsMouseClicks(false, false);
}

void SxColourSelectorBase::HueSelectorMarker::paint(juce::Graphics& g)
{
    const float w = float(getWidth());
    const float midY = float(getHeight()) * 0.5f;
    juce::Path arrows;
    arrows.addTriangle(0.0f, 0.0f, 0.0f, float(getHeight()), w * 0.3f, midY);
    arrows.addTriangle(w, 0.0f, w, float(getHeight()), w * 0.7f, midY);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(arrows);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(arrows, juce::PathStrokeType(1.2f));
}

SxColourSelectorBase::HueSelectorComp::HueSelectorComp(SxColourSelectorBase& o, int e) : owner(o), edge(e)
{
    addAndMakeVisible(marker);
}

void SxColourSelectorBase::HueSelectorComp::paint(juce::Graphics& g)
{
    juce::ColourGradient gradient;
    gradient.isRadial = false;
    gradient.point1 = {0.0f, float(edge)};
    gradient.point2 = {0.0f, float(getHeight() - edge)};
    for (float hue = 0.0f; hue < 1.0f; hue += 0.02f)
        gradient.addColour(double(hue), juce::Colour(hue, 1.0f, 1.0f, 1.0f));
    g.setGradientFill(gradient);
    g.fillRect(getLocalBounds().reduced(edge));
}

void SxColourSelectorBase::HueSelectorComp::resized()
{
    updateMarker();
}

void SxColourSelectorBase::HueSelectorComp::mouseDown(const juce::MouseEvent& e)
{
    mouseDrag(e);
}

void SxColourSelectorBase::HueSelectorComp::mouseDrag(const juce::MouseEvent& e)
{
    // In a strip 158 high with edge 7, y = 79 gives 72 / 144 = 0.5. setHue() limits drags past the
    // ends.
    owner.setHue(float(e.y - edge) / float(juce::jmax(1, getHeight() - edge * 2)), juce::dontSendNotification);
}

void SxColourSelectorBase::HueSelectorComp::mouseUp(const juce::MouseEvent&)
{
    owner.update(juce::sendNotification);
}

void SxColourSelectorBase::HueSelectorComp::updateMarker()
{
    marker.setBounds(0, juce::roundToInt(float(getHeight() - edge * 2) * owner.h), getWidth(), edge * 2);
}

//==============================================================================
SxColourSelectorBase::SwatchComponent::SwatchComponent(SxColourSelectorBase& o, int i) : owner(o), index(i) {}

void SxColourSelectorBase::SwatchComponent::paint(juce::Graphics& g)
{
    const juce::Colour swatch = owner.getSwatchColour(index);
    // Blending the swatch into both checker colours lets the squares show through in proportion to
    // its transparency.
    g.fillCheckerBoard(getLocalBounds().toFloat(), 6.0f, 6.0f, juce::Colour(0xffdddddd).overlaidWith(swatch),
                       juce::Colour(0xffffffff).overlaidWith(swatch));
}

void SxColourSelectorBase::SwatchComponent::mouseDown(const juce::MouseEvent&)
{
    juce::PopupMenu menu;
    menu.addItem(1, TRANS("Use this swatch as the current colour"));
    menu.addSeparator();
    menu.addItem(2, TRANS("Set this swatch to the current colour"));
    // The menu outlives this call, and resized() deletes the swatches when their number changes,
    // so the callback must check that this one still exists.
    juce::Component::SafePointer<SwatchComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int item) {
        if (self != nullptr)
            self->menuItemChosen(item);
    });
}

void SxColourSelectorBase::SwatchComponent::menuItemChosen(int item)
{
    if (item == 1)
    {
        owner.setCurrentColour(owner.getSwatchColour(index), juce::dontSendNotification);
    }
    else if (item == 2 && owner.getSwatchColour(index) != owner.getCurrentColour())
    {
        owner.setSwatchColour(index, owner.getCurrentColour());
        repaint();
    }
}

//==============================================================================
SxColourSelectorBase::SxColourSelectorBase(int flagsToUse, int edge, int gapAroundColourSpace)
    : colour(juce::Colours::white), flags(flagsToUse), edgeGap(edge)
{
    takeColour(colour);

    // The four sliders exist together or not at all, with the alpha slider merely hidden when its
    // flag is off. update() and sliderValueChanged() therefore test sliders[0] and then use all
    // four.
    if ((flags & showSliders) != 0)
    {
        const char* names[] = {"red", "green", "blue", "alpha"};
        for (int i = 0; i < 4; ++i)
        {
            sliders[i] = std::make_unique<ColourComponentSlider>(TRANS(names[i]));
            addAndMakeVisible(*sliders[i]);
            sliders[i]->addListener(this);
        }
        sliders[3]->setVisible((flags & showAlphaChannel) != 0);
    }

    if ((flags & showColourspace) != 0)
    {
        // update() tests only colourSpace before using both components, so the two must be created
        // together.
        colourSpace = std::make_unique<ColourSpaceView>(*this, gapAroundColourSpace);
        hueSelector = std::make_unique<HueSelectorComp>(*this, gapAroundColourSpace);
        addAndMakeVisible(*colourSpace);
        addAndMakeVisible(*hueSelector);
    }

    update(juce::dontSendNotification);
}

SxColourSelectorBase::~SxColourSelectorBase()
{
    // A change still queued is delivered now, while the colour and the controls are still there to
    // be read.
    dispatchPendingMessages();
    swatchComponents.clear();
}

juce::Colour SxColourSelectorBase::getCurrentColour() const
{
    return (flags & showAlphaChannel) != 0 ? colour : colour.withAlpha(juce::uint8(255));
}

void SxColourSelectorBase::takeColour(juce::Colour newColour)
{
    colour = (flags & showAlphaChannel) != 0 ? newColour : newColour.withAlpha(juce::uint8(255));
    // A grey has no hue and yields h = 0, so setting a grey sends the hue marker to the top.
    newColour.getHSB(h, s, v);
}

void SxColourSelectorBase::setCurrentColour(juce::Colour newColour, juce::NotificationType notification)
{
    // This ends the sliders' echo and also protects h, s and v: after a drag to black the echoed
    // black is equal, so the chosen hue is not recomputed as 0. Without the alpha flag a
    // translucent colour never equals the opaque one stored, so it goes on to update() even with
    // the same red, green and blue.
    if (newColour == colour)
        return;
    takeColour(newColour);
    update(notification);
}

void SxColourSelectorBase::setHue(float newHue, juce::NotificationType notification)
{
    newHue = juce::jlimit(0.0f, 1.0f, newHue);
    // The test is on the hue, not the colour: on a grey the colour stays the same, yet the square
    // must be redrawn for the new hue. Hue 1 is the same red as hue 0, but h keeps it, so the
    // marker stays at the bottom.
    if (h == newHue)
        return;
    h = newHue;
    colour = juce::Colour(h, s, v, colour.getFloatAlpha());
    update(notification);
}

void SxColourSelectorBase::setSV(float newS, float newV, juce::NotificationType notification)
{
    newS = juce::jlimit(0.0f, 1.0f, newS);
    newV = juce::jlimit(0.0f, 1.0f, newV);
    if (s == newS && v == newV)
        return;
    s = newS;
    v = newV;
    colour = juce::Colour(h, s, v, colour.getFloatAlpha());
    update(notification);
}

void SxColourSelectorBase::update(juce::NotificationType notification)
{
    if (sliders[0] != nullptr)
    {
        // All four sliders hold their new values before the first asynchronous callback runs, so
        // the echo does not read a mix of old and new channels.
        sliders[0]->setValue(double(colour.getRed()), juce::sendNotificationAsync);
        sliders[1]->setValue(double(colour.getGreen()), juce::sendNotificationAsync);
        sliders[2]->setValue(double(colour.getBlue()), juce::sendNotificationAsync);
        sliders[3]->setValue(double(colour.getAlpha()), juce::sendNotificationAsync);
    }

    if (colourSpace != nullptr)
    {
        colourSpace->updateIfNeeded();
        hueSelector->updateMarker();
    }

    if ((flags & showColourAtTop) != 0)
        repaint(previewArea);

    // The message is asynchronous and repeated requests merge, so several updates before the
    // message loop runs reach the listeners as one.
    if (notification != juce::dontSendNotification || alwaysNotify)
        sendChangeMessage();
}

int SxColourSelectorBase::getNumSwatches() const
{
    return 0;
}

juce::Colour SxColourSelectorBase::getSwatchColour(int) const
{
    return juce::Colours::black;
}

void SxColourSelectorBase::setSwatchColour(int, const juce::Colour&) {}

juce::Slider* SxColourSelectorBase::getSlider(int index) const
{
    return index >= 0 && index < 4 ? sliders[index].get() : nullptr;
}

juce::Component* SxColourSelectorBase::getColourSpaceView() const
{
    return colourSpace.get();
}

juce::Component* SxColourSelectorBase::getSwatchComponent(int index) const
{
    return swatchComponents[index];
}

juce::Component* SxColourSelectorBase::getHueSelector() const
{
    return hueSelector.get();
}

void SxColourSelectorBase::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(52, 52, 52));

    if ((flags & showColourAtTop) != 0)
    {
        const juce::Colour current = getCurrentColour();
        g.fillCheckerBoard(previewArea.toFloat(), 10.0f, 10.0f, juce::Colour(0xffdddddd).overlaidWith(current),
                           juce::Colour(0xffffffff).overlaidWith(current));
    }

    if ((flags & showSliders) != 0)
    {
        g.setColour(findColour(juce::Label::textColourId));
        g.setFont(11.0f);
        for (const auto& slider : sliders)
        {
            // A hidden or fully faded slider loses its caption too.
            if (slider != nullptr && slider->isVisible() && slider->getAlpha() > 0.0f)
                g.drawText(slider->getName() + ":", 0, slider->getY(), slider->getX() - 8, slider->getHeight(),
                           juce::Justification::centredRight, false);
        }
    }
}

void SxColourSelectorBase::resized()
{
    const int numSliders = (flags & showAlphaChannel) != 0 ? 4 : 3;
    const int numSwatches = getNumSwatches();

    // Adding 7 rounds up to whole rows and must stay one less than swatchesPerRow: 14 swatches
    // give 21 / 8 = 2 rows, 44 pixels plus the gap.
    const int swatchSpace = numSwatches > 0 ? ((numSwatches + 7) / swatchesPerRow) * swatchHeight + edgeGap : 0;
    const int sliderSpace = (flags & showSliders) != 0
                                ? juce::jmin(swatchHeight * numSliders + edgeGap, proportionOfHeight(0.3f))
                                : 0;
    const int topSpace =
        (flags & showColourAtTop) != 0 ? juce::jmin(30 + edgeGap * 2, proportionOfHeight(0.2f)) : edgeGap;

    previewArea.setBounds(edgeGap, edgeGap, getWidth() - edgeGap * 2, topSpace - edgeGap * 2);

    int y = topSpace;
    if ((flags & showColourspace) != 0)
    {
        // The square and the strip keep their size whatever the selector's:
        // the panel around them is laid out for exactly this geometry.
        const juce::Rectangle<int> square(35, 0, 153, 158);
        colourSpace->setBounds(square);
        hueSelector->setBounds(getWidth() - 40, 0, 40, square.getHeight());
        previewArea.setBounds(0, 7, 30, square.getHeight() - 14);
        // Sliders and swatches are placed against the bottom edge. At height 300, with edgeGap 4,
        // four sliders and no swatches, sliderSpace is min(92, 90) = 90 and y becomes 206.
        y = getHeight() - edgeGap - sliderSpace - swatchSpace;
    }

    if ((flags & showSliders) != 0)
    {
        const int sliderHeight = juce::jmax(4, sliderSpace / numSliders);
        for (int i = 0; i < numSliders; ++i)
        {
            auto& slider = sliders[i];
            slider->setBounds(proportionOfWidth(0.2f), y, proportionOfWidth(0.72f), sliderHeight - 2);
            y += sliderHeight;
        }
    }

    if (numSwatches != swatchComponents.size())
    {
        swatchComponents.clear();
        for (int i = 0; i < numSwatches; ++i)
            addAndMakeVisible(swatchComponents.add(new SwatchComponent(*this, i)));
    }

    // Eight columns share the width less a margin of 8 on each side: a width of 216 gives 25 each,
    // of which the swatch fills 21.
    const int swatchWidth = (getWidth() - 16) / swatchesPerRow;
    int x = 8;
    y += edgeGap;
    for (int i = 0; i < swatchComponents.size(); ++i)
    {
        swatchComponents.getUnchecked(i)->setBounds(x + 2, y + 2, swatchWidth - 4, swatchHeight - 4);
        if ((i + 1) % swatchesPerRow == 0)
        {
            x = 8;
            y += swatchHeight;
        }
        else
        {
            x += swatchWidth;
        }
    }
}

void SxColourSelectorBase::sliderValueChanged(juce::Slider*)
{
    // The slider interval of 1 keeps the values whole, so the casts lose nothing. No notification
    // is asked for here; the end of the drag does that.
    if (sliders[0] != nullptr)
        setCurrentColour(juce::Colour(juce::uint8(sliders[0]->getValue()), juce::uint8(sliders[1]->getValue()),
                                      juce::uint8(sliders[2]->getValue()), juce::uint8(sliders[3]->getValue())),
                         juce::dontSendNotification);
}

void SxColourSelectorBase::sliderDragEnded(juce::Slider* slider)
{
    // A typed value arrives as a one-step "drag" too; only a released thumb
    // is a finished choice.
    auto* channel = dynamic_cast<ColourComponentSlider*>(slider);
    if (channel != nullptr && channel->isReleasingMouse())
        update(juce::sendNotification);
}
