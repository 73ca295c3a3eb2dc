#include "app/KeysTypedAhead.h"

KeysTypedAhead::KeysTypedAhead(std::function<bool(const juce::KeyPress&)> passes) : passesOn(std::move(passes))
{
}

void KeysTypedAhead::hold()
{
    holding = true;
}

juce::Array<juce::KeyPress> KeysTypedAhead::take()
{
    holding = false;
    juce::Array<juce::KeyPress> taken;
    taken.swapWith(keys);
    return taken;
}

bool KeysTypedAhead::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (!holding || (passesOn && passesOn(key)))
        return false;
    keys.add(key);
    return true;
}

bool KeysTypedAhead::keyStateChanged(bool, juce::Component*)
{
    // Tab and the space bar act on going down, not as presses: not on the window meanwhile.
    return holding;
}
