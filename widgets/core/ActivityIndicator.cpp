/*
 * Shows a busy spinner, a one-colour rectangle and a two-tone frame. The spinner's timer changes
 * only the component's transform, while paint draws the chosen picture unturned into the local
 * bounds.
 */
#include "widgets/core/ActivityIndicator.h"

#include "imaging/ImageCacheFile.h"
#include "widgets/core/ActivitySpinnerImages.h"

ActivityIndicator::ActivityIndicator()
    : spinnerImage(loadImageThroughFrameworkCache(ActivitySpinnerImages::spinnerPng,
                                                  int(ActivitySpinnerImages::spinnerPngSize))),
      stillImage(
          loadImageThroughFrameworkCache(ActivitySpinnerImages::stillPng, int(ActivitySpinnerImages::stillPngSize)))
{
}

ActivityIndicator::~ActivityIndicator()
{
    stopTimer();
}

void ActivityIndicator::start()
{
    step = 0;
    startTimer(50);
}

void ActivityIndicator::stop()
{
    stopTimer();
}

void ActivityIndicator::timerCallback()
{
    // The timer keeps running while the still picture shows, but step and transform are held, so
    // turning resumes from the same angle.
    if (showStill)
        return;
    const float cx = float(getX()) + float(getWidth()) / 2.0f;
    const float cy = float(getY()) + float(getHeight()) / 2.0f;
    // The transform acts in the parent's coordinates, so the centre includes the component's
    // position. Step 4 gives a quarter turn; after step 15 the count wraps to 0.
    setTransform(juce::AffineTransform::translation(-cx, -cy).rotated(float(step) * 0.39269909f).translated(cx, cy));
    step = (step + 1) % 16;
}

void ActivityIndicator::paint(juce::Graphics& g)
{
    g.drawImage(showStill ? stillImage : spinnerImage, getLocalBounds().toFloat());
}

ColorComponent::ColorComponent() : SxComponent(juce::String())
{
}

ColorComponent::~ColorComponent()
{
    deleteAllChildren();
}

void ColorComponent::paint(juce::Graphics& g)
{
    g.fillAll(colour);
}

void paintWhiteBlackFrame(juce::Component& component, juce::Graphics& g)
{
    // Restores the caller's colour on return.
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(juce::Colours::white);
    g.drawRect(0, 0, component.getWidth(), component.getHeight(), 1);
    g.setColour(juce::Colours::black);
    g.drawRect(1, 1, component.getWidth() - 2, component.getHeight() - 2, 1);
}
