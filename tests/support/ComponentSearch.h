#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The first component of a kind at any depth below a parent, in child order:
// how window tests find the parts of a dialog the framework builds for itself.
template <class Kind> Kind* findInside(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*>(child))
            return found;
        if (Kind* deeper = findInside<Kind>(*child))
            return deeper;
    }
    return nullptr;
}

// The first one of the kind that is also what is wanted (a button by its text).
template <class Kind, class Wanted> Kind* findInside(juce::Component& parent, const Wanted& wanted)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*>(child); found != nullptr && wanted(*found))
            return found;
        if (Kind* deeper = findInside<Kind>(*child, wanted))
            return deeper;
    }
    return nullptr;
}
