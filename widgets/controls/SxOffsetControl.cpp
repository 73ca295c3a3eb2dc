/*
 * Turns a knob's position on a round pad into an angle and a distance, and back. knobX and knobY
 * hold the knob's top left corner, from which both readings are derived. The pointer moves the
 * knob through followPointer(), and writeBoundValues() then stores the readings in the model;
 * update() goes the other way. Both bound pointers must be set before either path runs. A separate
 * helper shows a bubble message over the main component.
 */
#include "widgets/controls/SxOffsetControl.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/WidgetHost.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>

OffsetControlPopupDisplayComponent::OffsetControlPopupDisplayComponent(SxOffsetControl* owningControl)
    : control(owningControl)
{
    setAlwaysOnTop(true);
}

void OffsetControlPopupDisplayComponent::getContentSize(int& width, int& height)
{
    width = font.getStringWidth(text) + 18;
    height = int(font.getHeight() * 1.6f);
}

void OffsetControlPopupDisplayComponent::paintContent(juce::Graphics& g, int width, int height)
{
    g.setFont(font);
    g.setColour(findColour(juce::TooltipWindow::textColourId, true));
    g.drawFittedText(text, juce::Rectangle<int>(width, height), juce::Justification::centred, 1, 0.7f);
}

void OffsetControlPopupDisplayComponent::timerCallback()
{
    // Deletes the object whose method is running, so nothing may follow it here.
    control->deletePopup();
}

SxOffsetControl::SxOffsetControl(const juce::String&) : SxComponent(juce::String())
{
    knobImage = loadInterfaceImage("ui_slider_thumb_phone");
}

SxOffsetControl::~SxOffsetControl() = default;

float SxOffsetControl::getKnobSize() const
{
    return float(knobImage.getWidth()) * 0.5f * knobScale;
}

juce::Point<float> SxOffsetControl::getKnobCentre() const
{
    const float d = getKnobSize();
    return {knobX + d * 0.5f, knobY + d * 0.5f};
}

float SxOffsetControl::getAngle() const
{
    const auto c = getKnobCentre();
    return std::atan2(c.y - float(getHeight()) * 0.5f, c.x - float(getWidth()) * 0.5f);
}

// With a pad 54 wide and a knob of 20, reach() is 17, so a knob 8.5 pixels off centre gives 0.5.
// The pad must be wider than the knob, or the divisor is not positive.
float SxOffsetControl::getDistance() const
{
    const auto c = getKnobCentre();
    const juce::Point<float> centre(float(getWidth()) * 0.5f, float(getHeight()) * 0.5f);
    return c.getDistanceFrom(centre) / reach();
}

void SxOffsetControl::setKnobCentre(juce::Point<float> centre)
{
    const float d = getKnobSize();
    knobX = centre.x - d * 0.5f;
    knobY = centre.y - d * 0.5f;
    repaint();
}

// The distance is not clamped, so a value above 1 puts the knob outside the ring. An angle-only
// pad ignores it and uses the rim.
void SxOffsetControl::setFromAngleAndDistance(float angle, float distance)
{
    const float f = angleOnly ? 1.0f : distance;
    const float c = std::cos(angle), s = std::sin(angle);
    const float n = std::sqrt(c * c + s * s);
    const float r = reach();
    setKnobCentre({float(getWidth() / 2) + c / n * r * f, float(getHeight() / 2) + s / n * r * f});
    refreshPopup();
}

void SxOffsetControl::update()
{
    setFromAngleAndDistance(*boundAngle, *boundDistance);
    repaint();
}

// Angle 0 points right while heading 0 is up, hence the added quarter turn: angle 0 gives 90.5,
// cut to 90. Angles below -pi/2, up and to the left, come out negative and are brought round by
// 360.
int SxOffsetControl::headingDegrees(float angle)
{
    const double pi = juce::MathConstants<double>::pi;
    int d = int((double(angle) + pi / 2.0) / (2.0 * pi) * 360.0 + 0.5);
    if (d < 0)
        d += 360;
    return d;
}

void SxOffsetControl::refreshPopup()
{
    if (popup == nullptr || !angleOnly)
        return;
    // The text goes in before setPosition(), which sizes the bubble through getContentSize().
    popup->setText(juce::String(headingDegrees(getAngle())));
    popup->setPosition(this);
    popup->repaint();
}

void SxOffsetControl::followPointer(juce::Point<float> pointer)
{
    const float d = getKnobSize();
    knobX = pointer.x - d * 0.5f;
    knobY = pointer.y - d * 0.5f;
    const juce::Point<float> centre(float(getWidth()) * 0.5f, float(getHeight()) * 0.5f);
    const auto knob = getKnobCentre();
    const float r = reach();
    const float away = knob.getDistanceFrom(centre);
    // Beyond the rim the knob is pulled back along its line to the centre: with a reach of 17, a
    // pointer 34 pixels away is halved. At the exact centre there is no direction to follow, and
    // the last test avoids dividing by zero.
    if ((angleOnly || away > r) && away > 0.0f)
        setKnobCentre(centre + (knob - centre) / away * r);
}

void SxOffsetControl::writeBoundValues()
{
    *boundAngle = getAngle();
    *boundDistance = getDistance();
}

void SxOffsetControl::mouseDown(const juce::MouseEvent& e)
{
    followPointer(e.position);
    if (showPopup)
    {
        popup = std::make_unique<OffsetControlPopupDisplayComponent>(this);
        if (popupParent != nullptr)
            popupParent->addChildComponent(popup.get());
        else
            popup->addToDesktop(0);
        popup->setVisible(true);
    }
    writeBoundValues();
    repaint();
}

void SxOffsetControl::mouseDrag(const juce::MouseEvent& e)
{
    followPointer(e.position);
    writeBoundValues();
    refreshPopup();
    repaint();
}

void SxOffsetControl::mouseUp(const juce::MouseEvent&)
{
    // Stored before the call so that the owner reads the final values.
    writeBoundValues();
    if (owner != nullptr)
        owner->controlChanged(this);
    popup.reset();
    repaint();
}

void SxOffsetControl::paint(juce::Graphics& g)
{
    const float d = getKnobSize();
    g.setOpacity(1.0f);
    g.setColour(juce::Colour::fromFloatRGBA(0.7f, 0.7f, 0.7f, 1.0f));
    juce::Path ring;
    // Inset by half a knob, so the ring's radius equals reach() and a knob at the rim has its
    // centre on the line.
    ring.addEllipse(d * 0.5f, d * 0.5f, float(getWidth()) - d, float(getHeight()) - d);
    g.strokePath(ring, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    if (knobImage.isValid())
        g.drawImage(knobImage, int(knobX), int(knobY), int(d), int(d), 0, 0, knobImage.getWidth(),
                    knobImage.getHeight(), false);
}

void showBubbleMessageAt(juce::Component* target, const juce::AttributedString& text, const juce::Point<float>* offset,
                         int durationMs)
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    if (main == nullptr || target == nullptr)
        return;
    auto* bubble = new juce::BubbleMessageComponent(150);
    main->addChildComponent(bubble);
    juce::AttributedString white(text);
    white.setColour(juce::Colours::white);
    auto area = main->getLocalArea(target, target->getLocalBounds());
    if (offset != nullptr)
        area.setPosition(int(float(area.getX()) + offset->x), int(float(area.getY()) + offset->y));
    // The last argument makes the bubble delete itself after use, so no pointer to it is kept.
    bubble->showAt(area, white, durationMs, true, true);
}
