/*
 * Asks the X server which modifier keys are really held and corrects the framework's idea of them.
 * modifierFlagsUpIn turns a map of held keys into framework flags, and letGoOfModifierKeys takes
 * such flags, clears them and notifies the focused window. The two member queries hand the display
 * to Xlib unchecked, so the object must test true before they are called.
 */
#include "widgets/core/FrameworkXDisplay.h"

namespace
{
::Display* frameworkDisplay()
{
    juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

// The lock (a member) is taken after the display is found: it locks the same one.
FrameworkXDisplay::FrameworkXDisplay() : display(frameworkDisplay())
{
}

// The modifier map is eight rows of max_keypermod key codes. If Alt_L's code is found in row 3,
// the result is 1 << 3 = 8. Code 0 marks an unused slot, so a key without a code must not be
// searched for.
unsigned int FrameworkXDisplay::modifierMaskOf(KeySym key) const
{
    const KeyCode code = calls().xKeysymToKeycode(display, key);
    XModifierKeymap* map = calls().xGetModifierMapping(display);
    if (map == nullptr)
        return 0;
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0 && code != 0; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == code)
                mask = 1u << modifier;
    // Xlib allocates the map, and the caller has to free it.
    calls().xFreeModifiermap(map);
    return mask;
}

int FrameworkXDisplay::modifierFlagsUpIn(const char keyVector[32]) const
{
    const std::pair<unsigned int, int> modifiers[] = {{ShiftMask, juce::ModifierKeys::shiftModifier},
                                                      {ControlMask, juce::ModifierKeys::ctrlModifier},
                                                      {modifierMaskOf(XK_Alt_L), juce::ModifierKeys::altModifier}};
    XModifierKeymap* map = calls().xGetModifierMapping(display);
    if (map == nullptr)
        return 0;
    // One bit a key code: code 50 is bit 2 of byte 6.
    const auto isDown = [&](KeyCode code) { return code != 0 && (keyVector[code >> 3] & (1 << (code & 7))) != 0; };
    int flagsUp = 0;
    for (const auto& [mask, flag] : modifiers)
    {
        // A modifier without a mask cannot be looked up, so it counts as held and its flag is not
        // reported.
        bool down = mask == 0;
        for (int modifier = 0; modifier < 8; ++modifier)
            if ((mask & (1u << modifier)) != 0)
                for (int i = 0; i < map->max_keypermod; ++i)
                    down = down || isDown(map->modifiermap[modifier * map->max_keypermod + i]);
        if (!down)
            flagsUp |= flag;
    }
    calls().xFreeModifiermap(map);
    return flagsUp;
}

void letGoOfModifierKeys(int flagsUp)
{
    const juce::ModifierKeys believed = juce::ModifierKeys::currentModifiers;
    const juce::ModifierKeys now = believed.withoutFlags(flagsUp);
    if (now == believed)
        return;
    // Set before the notification, because components are then handed the current modifiers.
    juce::ModifierKeys::currentModifiers = now;
    tellModifierKeysChanged();
}

void tellModifierKeysChanged()
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (juce::ComponentPeer* peer = focused != nullptr ? focused->getPeer() : nullptr)
        peer->handleModifierKeysChange();
}
