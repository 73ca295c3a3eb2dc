#pragma once

#include <juce_graphics/juce_graphics.h>

// What the X server shows in an area of the screen now, read back through a
// connection of the tests' own: the windows as the server has them, not as
// the framework would draw them (an area nobody repainted still shows the
// old picture). Opaque RGB; a null image without a display.
juce::Image readScreen(juce::Rectangle<int> area);
