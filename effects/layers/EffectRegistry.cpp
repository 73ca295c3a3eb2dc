/*
 * Turns a class name into a new layer by searching lists of prototype pointers and asking the
 * first match for an instance. The lists hold bare pointers, so a prototype must be unregistered
 * before it is destroyed.
 */
#include "effects/layers/EffectRegistry.h"

#include "effects/layers/Layer.h"
#include "imaging/SxPropertySet.h"

namespace
{
juce::Array<Layer*>& effectRegistry()
{
    // Built on the first call, so a prototype registered during static initialisation finds the
    // list ready whatever the order of source files.
    static juce::Array<Layer*> registry;
    return registry;
}

juce::Array<Layer*>& subLayerRegistry()
{
    static juce::Array<Layer*> registry;
    return registry;
}

std::unique_ptr<Layer> createFrom(const juce::Array<Layer*>& registry, const juce::String& className)
{
    for (Layer* prototype : registry)
        if (prototype->getClassName() == className) // case-sensitive, whole name
            return prototype->createInstance();
    return nullptr;
}
} // namespace

void registerEffectClass(Layer* prototype)
{
    if (prototype != nullptr)
        effectRegistry().add(prototype);
}

void registerSubLayerClass(Layer* prototype)
{
    if (prototype != nullptr)
        subLayerRegistry().add(prototype);
}

void unregisterLayerClass(Layer* prototype)
{
    // Clears repeated registrations too; a pointer that was never registered changes nothing.
    effectRegistry().removeAllInstancesOf(prototype);
    subLayerRegistry().removeAllInstancesOf(prototype);
}

std::unique_ptr<Layer> createLayerByClassName(const juce::String& className)
{
    if (auto layer = createFrom(effectRegistry(), className))
        return layer;
    return createFrom(subLayerRegistry(), className);
}

std::unique_ptr<Layer> createSubLayerByClassName(const juce::String& className)
{
    return createFrom(subLayerRegistry(), className);
}

juce::Array<Layer*> getSubLayerPrototypes()
{
    // Returned by value: later registrations do not alter the caller's array, but its pointers are
    // still the shared prototypes.
    return subLayerRegistry();
}

SxPropertySet readChildPropertySet(const SxPropertySet& parent, const juce::String& key)
{
    return parent.readNestedSet(key);
}

void writeChildPropertySet(const SxPropertySet& set, SxPropertySet& parent, const juce::String& key)
{
    parent.storeNestedSet(key, set);
}
