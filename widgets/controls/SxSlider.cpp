/*
 * Connects sliders to a float or a byte of a model and builds rows around them. A user's change
 * arrives in valueChanged(), which stores it through the bound pointer; loadBoundValue() goes the
 * other way without a notification. SxSlider wraps one such slider and forwards listeners and
 * enabling to it, and SxLabelSlider adds a caption and divides the space. The sliders keep plain
 * pointers, so a bound value must outlive its binding.
 */
#include "widgets/controls/SxSlider.h"

#include "widgets/core/WidgetHost.h"

#include <cmath>

SxSliderBase::SxSliderBase(const juce::String& name)
{
    setName(name);
    sharedLook = getSharedSliderLookAndFeel();
    setSliderStyle(juce::Slider::LinearHorizontal);
    setLookAndFeel(sharedLook);
    // With the wheel off, the framework hands wheel moves to the parent, so scrolling a page
    // across a slider does not change its value.
    setScrollWheelEnabled(false);
}

SxSliderBase::~SxSliderBase()
{
    // The look is not owned, so the slider lets go of it before its base class is destroyed.
    setLookAndFeel(nullptr);
}

void SxSliderBase::closeWhatItOpened()
{
    if (juce::Component* popup = getCurrentPopupDisplay())
    {
        popup->setVisible(false);
        if (juce::Component* holder = popup->getParentComponent())
            holder->removeChildComponent(popup);
    }
}

void SxSliderBase::loadBoundValue()
{
    // With both bound, the byte is set last and is what shows. The slider fits the value to its
    // range and step but the model keeps its own: at a step of 0.01, 0.123 shows as 0.12 and stays
    // 0.123.
    if (boundFloat != nullptr)
        setValue(double(*boundFloat), juce::dontSendNotification);
    if (boundByte != nullptr)
        setValue(double(*boundByte), juce::dontSendNotification);
}

void SxSliderBase::valueChanged()
{
    const double value = getValue();
    if (boundFloat != nullptr)
        *boundFloat = float(value);
    // The fraction is cut off, not rounded: 12.7 is stored as 12. A byte binding needs a slider
    // range within 0 to 255.
    if (boundByte != nullptr)
        *boundByte = uint8_t(value);
}

namespace
{
// Ranges narrower than 3 are fractions and read as percent.
bool showsPercent(const juce::Slider& slider)
{
    return slider.getMaximum() - slider.getMinimum() < 3.0;
}
} // namespace

juce::String SxSliderBase::getTextFromValue(double value)
{
    // On a range of 0 to 1, 0.42 reads 42. On 0 to 100, 42.5 reads 42 and 43.5 reads 44.
    if (showsPercent(*this))
        value *= 100.0;
    // Round to nearest with halves to even (the default rounding mode).
    return juce::String(juce::int64(std::nearbyint(value))) + getTextValueSuffix();
}

double SxSliderBase::getValueFromText(const juce::String& text)
{
    juce::String t = text.trimStart();
    const juce::String suffix = getTextValueSuffix();
    if (suffix.isNotEmpty() && t.endsWith(suffix))
        t = t.dropLastCharacters(suffix.length());
    while (t.startsWithChar('+'))
        t = t.substring(1).trimStart();
    // With the suffix " %", the text "+42 %" has been cut to "42" by now and gives 0.42 on a range
    // of 0 to 1. Text that does not begin with a number gives 0.
    double number = t.initialSectionContainingOnly("0123456789.,-").getDoubleValue();
    if (showsPercent(*this))
        number /= 100.0;
    return number;
}

void SxSliderBase::setSliderEnabled(bool enabled)
{
    setLookAndFeel(sharedLook);
    setEnabled(enabled);
}

namespace
{
// From 0 to 1 in hundredths at 0.5, reporting only on release, a value
// pop-up instead of a text box.
void setUpRowSlider(SxSliderBase& s, juce::Component* popupParent)
{
    // A value is limited to the range in force, so the range goes first. Being narrower than 3, it
    // makes the pop-up read in percent: 0.5 shows as 50.
    s.setRange(0.0, 1.0, 0.01);
    s.setScrollWheelEnabled(false);
    s.setValue(0.5, juce::dontSendNotification);
    s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    s.setPopupDisplayEnabled(true, false, popupParent);
    // This delays the write to the bound value as well, since valueChanged() belongs to the same
    // notification.
    s.setChangeNotificationOnlyOnRelease(true);
}
} // namespace

SxSlider::SxSlider(const juce::String& name, juce::Component* popupParent) : SxComponent(juce::String())
{
    setName(name);
    slider = new SxSliderBase(name);
    addAndMakeVisible(slider);
    slider->setBounds("0, 0, left + parent.width - 5, top + 20");

    setUpRowSlider(*slider, popupParent != nullptr ? popupParent : WidgetHost::current().getMainComponent());
    slider->addListener(this);
}

SxSlider::~SxSlider()
{
    slider->removeListener(this);
    // This deletes the captions and extra sliders along with the inner slider, so the pointers to
    // them are dead from here on.
    deleteAllChildren();
}

void SxSlider::addListener(juce::Slider::Listener* listener)
{
    // The listener is put on the inner slider, so the pointer it is later given is that slider and
    // not the row.
    if (listener != nullptr)
        slider->addListener(listener);
}

void SxSlider::setSliderEnabled(bool enabled)
{
    slider->setSliderEnabled(enabled);
}

void SxSlider::update()
{
    slider->loadBoundValue();
}

SxLabel* SxSlider::addCaption(const juce::String& name, const juce::String& text, juce::Point<int> topLeft)
{
    SxLabel* caption = makeCaptionLabel(name, text);
    addAndMakeVisible(caption);
    caption->setBounds(topLeft.x, topLeft.y, 190, 23);
    caption->setJustificationType(juce::Justification::left);
    return caption;
}

SxSliderBase* SxSlider::addExtraSlider(juce::Component* popupParent)
{
    auto* extra = new SxSliderBase(getName());
    addAndMakeVisible(extra);
    // A null parent is passed on as it is, unlike in the constructor. The caller still has to
    // place and bind this slider; the row's update() and setSliderEnabled() reach the first one
    // only.
    setUpRowSlider(*extra, popupParent);
    return extra;
}

SxLabelSlider::SxLabelSlider(const juce::String& name, juce::Component* popupParent, const juce::String& labelText,
                             bool beside)
    : SxSlider(name, popupParent)
{
    setBounds("0, 0, left + parent.width, top + 44");
    if (beside)
        setBounds("0, 0, left + parent.width, top + 34");
    // The label must exist before the next call, which measures and moves it.
    label = addCaption("SxLabelSliderLabel", labelText, {0, 0});
    setLabelBeside(beside);
}

void SxLabelSlider::setLabelBeside(bool beside)
{
    labelBeside = beside;
    label->setTopLeftPosition(0, beside ? 5 : 0);
    // A caption 80 wide in a row of 300 puts the slider from 80 to 300.
    if (beside)
        slider->setBounds(juce::String(label->getTextWidth()) + ", 2, left + parent.width - left, top + 34");
    else
        slider->setBounds("5, 10, left + parent.width - 5, top + 34");
}
