#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class Layer;
class SxPropertySet;

// One prototype per layer class, so that a class name stored in a document,
// preset or undo snapshot can be turned back into a new layer of that class.
// The registries are filled at start-up (on the message thread) and do not own
// the prototypes; duplicates are allowed and the first one wins.
void registerEffectClass(Layer* prototype);
void registerSubLayerClass(Layer* prototype);

// Takes a prototype out of both registries, for owners that destroy their
// prototypes before the process ends.
void unregisterLayerClass(Layer* prototype);

// A new layer of the first prototype whose class name equals the name exactly
// (effect classes first, then sub-layer classes); null when none matches.
std::unique_ptr<Layer> createLayerByClassName(const juce::String& className);
std::unique_ptr<Layer> createSubLayerByClassName(const juce::String& className);

// The registered sub-layer prototypes, in registration order.
juce::Array<Layer*> getSubLayerPrototypes();

// A set nested inside another as property-list XML text under one key; reading
// a missing key or text that is not XML gives an empty set.
SxPropertySet readChildPropertySet(const SxPropertySet& parent, const juce::String& key);
void writeChildPropertySet(const SxPropertySet& set, SxPropertySet& parent, const juce::String& key);
