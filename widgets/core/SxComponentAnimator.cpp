/*
 * Fades a component in, either from transparent or from its present alpha.
 */
#include "widgets/core/SxComponentAnimator.h"

void SxComponentAnimator::fadeIn(juce::Component* component, int milliseconds, bool keepAlpha)
{
    if (component == nullptr || (component->isVisible() && component->getAlpha() == 1.0f))
        return;
    // Precedes setVisible() so that the old alpha never shows.
    if (!keepAlpha)
        component->setAlpha(0.0f);
    component->setVisible(true);
    animateComponent(component, component->getBounds(), 1.0f, milliseconds, false, 1.0, 1.0);
}
