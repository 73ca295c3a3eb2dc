#pragma once

#include <juce_graphics/juce_graphics.h>

// The interface images of the widgets: an embedded image of that name
// (decoded once through the framework's image cache, so equal names share one
// image), else a named resource, else an image file at that absolute path.
// A null image when none of them is found.
juce::Image loadInterfaceImage(const juce::String& name);
