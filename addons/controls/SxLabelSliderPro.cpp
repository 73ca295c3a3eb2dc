/*
 * Joins a caption, a slider and an editable number into one row and keeps the number in step with
 * the slider. Moving the thumb refreshes the number, while a typed number is converted and set on
 * the slider, and the number is then shown again from the slider's value. The percent mode chosen
 * with the range decides the conversion both ways, so the limits have to be set before the number
 * is refreshed. Mouse events of the child components are listened to as well, to light up the
 * caption and show the number's box.
 */
#include "addons/controls/SxLabelSliderPro.h"

#include <cmath>

namespace
{
const juce::Colour captionColour(250, 250, 250);
const juce::Colour hoverColour(87, 195, 211);
} // namespace

SxLabelSliderPro::SxLabelSliderPro(const juce::String& name, juce::Component* mainComponent,
                                   const juce::String& labelText)
    : SxSlider(name, mainComponent)
{
    setBounds("0, 0, left + parent.width, top + 34");

    label = makeCaptionLabel("SxLabelSliderProLabel", labelText);
    addAndMakeVisible(label);
    label->setBounds(0, 0, 80, 23);
    label->setJustificationType(juce::Justification::right);

    // The row reports while dragging; the number replaces the value pop-up.
    slider->setBounds(juce::String(80) + ", -4, parent.width - 41, top + 34");
    slider->setChangeNotificationOnlyOnRelease(false);
    slider->setPopupDisplayEnabled(false, false, nullptr);

    number = new EditableNumber("+0", this);
    addAndMakeVisible(number);
    number->setBounds("parent.width - 1 - 36, 2, left + 36, top + 18");
    numberBox()->setVisible(false);

    // Mouse events go to the child under the mouse, not to the row, so mouseMove and mouseExit
    // would miss them without these registrations. True includes the children nested inside each
    // one.
    label->addMouseListener(this, true);
    slider->addMouseListener(this, true);
    number->getLabel()->addMouseListener(this, true);
    number->getEditor()->addMouseListener(this, true);
}

// The children keep a plain pointer to this row as their mouse listener, so it is withdrawn while
// both sides still exist.
SxLabelSliderPro::~SxLabelSliderPro()
{
    label->removeMouseListener(this);
    slider->removeMouseListener(this);
    number->getLabel()->removeMouseListener(this);
    number->getEditor()->removeMouseListener(this);
}

juce::Component* SxLabelSliderPro::numberBox() const
{
    // The number field's dark box is its backmost child.
    return number->getChildComponent(0);
}

void SxLabelSliderPro::addListener(juce::Slider::Listener* newListener)
{
    listener = newListener;
}

void SxLabelSliderPro::setSliderValue(double value, juce::NotificationType notification)
{
    slider->setValue(value, notification);
    refreshNumber();
}

void SxLabelSliderPro::setSliderRange(double newMinimum, double newMaximum, double interval)
{
    slider->setRange(newMinimum, newMaximum, interval);
    // This sets the slider's range a second time, with interval 0, so it has to follow the call
    // above. A maximum of 0.5 selects percent mode and number limits up to 50; a maximum of 200
    // keeps plain whole numbers.
    setNumberLimits(newMinimum, newMaximum, newMaximum <= 1.0);
    refreshNumber();
}

void SxLabelSliderPro::setNumberLimits(double newMinimum, double newMaximum, bool percent)
{
    percentMode = percent;
    minimum = int(newMinimum);
    maximum = int(newMaximum);
    slider->setRange(newMinimum, newMaximum, 0.0);
    // The typed number's limits come from the range itself: truncating a
    // fractional range first would cap a 0 to 0.5 slider at 0 per cent.
    if (percentMode)
        number->setLimits(std::round(newMinimum * 100.0), std::round(newMaximum * 100.0));
    else
        number->setLimits(minimum, maximum);
}

void SxLabelSliderPro::refreshNumber()
{
    double shown = slider->getValue();
    // Rounding matters because 0.29 * 100 comes out just below 29 in floating point and the cast
    // to int would show 28.
    if (percentMode)
        shown = std::round(shown * 100.0);
    const juce::String text = juce::String::formatted("%d", int(shown));
    // Both texts are set without notification, so a refresh is not taken for a typed number.
    number->getLabel()->setText(text, juce::dontSendNotification);
    number->getEditor()->setText(text, false);
}

void SxLabelSliderPro::update()
{
    SxSlider::update();
    refreshNumber();
}

void SxLabelSliderPro::tellListener()
{
    if (listener != nullptr)
        listener->sliderValueChanged(slider);
}

void SxLabelSliderPro::sliderValueChanged(juce::Slider*)
{
    refreshNumber();
}

void SxLabelSliderPro::sliderDragEnded(juce::Slider*)
{
    tellListener();
}

void SxLabelSliderPro::numberChanged(const juce::String&, int clampedValue)
{
    // A typed 45 becomes 0.45 in percent mode and 45.0 otherwise. The slider takes the value at
    // once; just its notification is delayed.
    slider->setValue(percentMode ? clampedValue / 100.0 : double(clampedValue), juce::sendNotificationAsync);
    update();
}

void SxLabelSliderPro::numberTextEntered(const juce::String& text, int clampedValue)
{
    // The qualified call keeps an override of numberChanged in a derived class from running here.
    SxLabelSliderPro::numberChanged(text, clampedValue);
    tellListener();
}

void SxLabelSliderPro::mouseMove(const juce::MouseEvent&)
{
    label->setColour(juce::Label::textColourId, hoverColour);
    numberBox()->setVisible(true);
}

void SxLabelSliderPro::mouseExit(const juce::MouseEvent&)
{
    numberBox()->setVisible(false);
    label->setColour(juce::Label::textColourId, captionColour);
}
