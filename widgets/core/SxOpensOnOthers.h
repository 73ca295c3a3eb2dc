#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A widget that opens a pop-over or a panel on another component (the main
// component, the effect panel) and owns it there: that component would delete
// it with its own children, and the widget then a second time. Before such a
// component takes its children down, closeAllOpenedWithin asks every widget
// inside it to close what it opened.
class SxOpensOnOthers
{
public:
    virtual void closeWhatItOpened() = 0;

    static void closeAllOpenedWithin(juce::Component& root)
    {
        // Closing changes the tree: the widgets are all found first.
        std::vector<juce::Component::SafePointer<juce::Component>> openers;
        std::vector<juce::Component*> toVisit{&root};
        while (!toVisit.empty())
        {
            juce::Component* component = toVisit.back();
            toVisit.pop_back();
            if (dynamic_cast<SxOpensOnOthers*>(component) != nullptr)
                openers.emplace_back(component);
            for (juce::Component* child : component->getChildren())
                toVisit.push_back(child);
        }
        for (const auto& opener : openers)
            if (auto* widget = dynamic_cast<SxOpensOnOthers*>(opener.getComponent()))
                widget->closeWhatItOpened();
    }

protected:
    ~SxOpensOnOthers() = default;
};
