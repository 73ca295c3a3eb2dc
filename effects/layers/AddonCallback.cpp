/*
 * Ties an add-on to its owner layer through a plain pointer, which does not keep that layer alive,
 * and gives the add-ons' buttons one shared set of colours.
 */
#include "effects/layers/AddonCallback.h"

#include "widgets/core/SxTextButtons.h"

AddonCallback::AddonCallback(Layer& ownerLayer) : owner(&ownerLayer)
{
}

SxRoundRectangleButton* createAddonButton(const juce::String& name, const juce::String& text,
                                          const juce::String& tooltip)
{
    return new SxRoundRectangleButton(name, text, tooltip, 3, SxArgbColor(255, 69, 69, 69),
                                      SxArgbColor(255, 129, 129, 129), SxArgbColor(255, 79, 195, 212),
                                      SxArgbColor(255, 59, 59, 59));
}
