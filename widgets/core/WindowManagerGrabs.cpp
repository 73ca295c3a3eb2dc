#include "widgets/core/FrameworkXDisplay.h"

#include "widgets/core/WindowManagerGrabs.h"

#include <utility>

namespace
{
juce::X11Symbols::XNextEvent nextEventBefore = nullptr;
::Window keysCameBackTo = 0;
juce::uint32 keysCameBackAt = 0;
juce::ListenerList<WindowManagerGrabs::KeyKeeper>& keyKeepers()
{
    static juce::ListenerList<WindowManagerGrabs::KeyKeeper> keepers;
    return keepers;
}
// The X server follows a FocusIn with the keys held at that moment.
bool keyMapAfterGrabNext = false;

// Every event the framework reads passes here first, on the message thread
// with the display locked.
int watchNextEvent(::Display* display, XEvent* event)
{
    const int result = nextEventBefore(display, event);
    if (event->type == FocusIn)
    {
        keyMapAfterGrabNext = event->xfocus.mode == NotifyUngrab;
        if (keyMapAfterGrabNext)
        {
            keysCameBackTo = event->xfocus.window;
            keysCameBackAt = juce::Time::getMillisecondCounter();
        }
    }
    else if (event->type == KeymapNotify && std::exchange(keyMapAfterGrabNext, false))
    {
        const FrameworkXDisplay framework;
        if (framework.get() == display)
        {
            // At once, for the keys read next; the framework hears of it a turn later.
            const juce::ModifierKeys believed = juce::ModifierKeys::currentModifiers;
            juce::ModifierKeys::currentModifiers =
                believed.withoutFlags(framework.modifierFlagsUpIn(event->xkeymap.key_vector));
            if (juce::ModifierKeys::currentModifiers != believed)
                juce::MessageManager::callAsync(tellModifierKeysChanged);
        }
    }
    else
    {
        keyMapAfterGrabNext = false;
        // The framework handles the press once this returns: the keys typed
        // before it act first. Buttons 4 to 7 are the wheel's turns, no press.
        if (event->type == ButtonPress && (event->xbutton.button < 4 || event->xbutton.button > 7))
            keyKeepers().call([](WindowManagerGrabs::KeyKeeper& keeper) { keeper.letKeysGoBeforeMousePress(); });
    }
    return result;
}
} // namespace

namespace WindowManagerGrabs
{
void start()
{
    const FrameworkXDisplay display;
    if (!display || nextEventBefore != nullptr)
        return;
    // The framework reads its events through this one entry of its table of
    // X calls, and offers no other way to see a FocusIn's mode.
    nextEventBefore = display.calls().xNextEvent;
    display.calls().xNextEvent = watchNextEvent;
}

int millisecondsSinceKeysCameBack(const juce::Component& component)
{
    const juce::ComponentPeer* peer = component.getTopLevelComponent()->getPeer();
    if (peer == nullptr || keysCameBackTo == 0 ||
        ::Window(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle())) != keysCameBackTo)
        return -1;
    return int(juce::Time::getMillisecondCounter() - keysCameBackAt);
}

void addKeyKeeper(KeyKeeper& keeper)
{
    keyKeepers().add(&keeper);
}

void removeKeyKeeper(KeyKeeper& keeper)
{
    keyKeepers().remove(&keeper);
}
} // namespace WindowManagerGrabs
