/*
 * Draws a fixed-size busy box with a message and a spinner. While the timer runs, each tick
 * advances a step counter and asks for a repaint, and paint works out every spoke's brightness
 * from that counter alone. Stopping the timer freezes the spinner but does not hide the box.
 */
#include "app/BusyOverlay.h"

#include <cmath>

BusyOverlay::BusyOverlay()
{
    setSize(overlayWidth, overlayHeight);
    // The overlay takes clicks itself, so they do not reach components behind it.
    setInterceptsMouseClicks(true, false);
}

BusyOverlay::~BusyOverlay()
{
    stopTimer();
}

void BusyOverlay::setMessage(const juce::String& text)
{
    if (text == message)
        return;
    message = text;
    repaint();
}

void BusyOverlay::startSpinning()
{
    step = 0;
    // At 50 ms a step, the 12 steps make one turn in about 0.6 seconds.
    startTimer(50);
}

void BusyOverlay::stopSpinning()
{
    stopTimer();
}

void BusyOverlay::setSpinnerVariant(bool second)
{
    secondVariant = second;
    repaint();
}

void BusyOverlay::timerCallback()
{
    step = (step + 1) % 12;
    repaint();
}

void BusyOverlay::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> box = getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(juce::Colour(0xe0202020));
    g.fillRoundedRectangle(box, 12.0f);
    g.setColour(juce::Colour(0xff4a4a4a));
    g.drawRoundedRectangle(box, 12.0f, 1.0f);

    const juce::Point<float> centre(box.getCentreX(), box.getY() + box.getHeight() * 0.42f);
    const float outer = 26.0f;
    if (secondVariant)
    {
        g.setColour(juce::Colour(250, 250, 250).withAlpha(0.8f));
        g.drawEllipse(centre.x - outer, centre.y - outer, outer * 2.0f, outer * 2.0f, 3.0f);
    }
    else
        for (int i = 0; i < 12; ++i)
        {
            // The spoke at the current step is brightest; the ones behind it fade.
            const float age = float((step - i + 12) % 12) / 12.0f;
            const float angle = float(i) * juce::MathConstants<float>::twoPi / 12.0f;
            // Spoke 0 points up, since y grows downwards, and the spokes run clockwise: spoke 3
            // points right.
            const juce::Point<float> direction(std::sin(angle), -std::cos(angle));
            // At step 2, spoke 5 has age 9/12 and an alpha of about 0.36.
            g.setColour(juce::Colour(250, 250, 250).withAlpha(1.0f - 0.85f * age));
            g.drawLine(juce::Line<float>(centre + direction * (outer * 0.45f), centre + direction * outer), 4.0f);
        }

    g.setColour(juce::Colour(250, 250, 250));
    g.setFont(juce::Font(15.0f));
    g.drawText(message, getLocalBounds().withTop(int(box.getHeight() * 0.72f)).withHeight(24),
               juce::Justification::centred, true);
}
