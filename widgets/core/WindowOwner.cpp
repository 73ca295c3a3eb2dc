#include "widgets/core/FrameworkXDisplay.h"

#include "widgets/core/WidgetHost.h"
#include "widgets/core/WindowOwner.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
juce::Component* ownerOf(juce::Component& window)
{
    for (juce::Component* candidate :
         {juce::Component::getCurrentlyModalComponent(), WidgetHost::current().getMainComponent()})
    {
        juce::Component* top = candidate != nullptr ? candidate->getTopLevelComponent() : nullptr;
        juce::ComponentPeer* peer = top != nullptr && top != &window ? top->getPeer() : nullptr;
        // A menu or a tip is a window the window manager does not keep: nothing to stay above.
        if (peer != nullptr && top->isShowing() &&
            (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
            return top;
    }
    return nullptr;
}

::Window windowOf(const juce::ComponentPeer& peer)
{
    return ::Window(reinterpret_cast<juce::pointer_sized_uint>(peer.getNativeHandle()));
}

// The window among the root's children that holds the window: the window
// itself on a bare X server, the window manager's frame around it under one.
// None when the window is gone.
::Window topLevelOf(const FrameworkXDisplay& display, ::Window window, ::Window root)
{
    while (window != None && window != root)
    {
        ::Window rootOfTree = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (display.calls().xQueryTree(display.get(), window, &rootOfTree, &parent, &children, &count) == 0)
            return None;
        if (children != nullptr)
            display.calls().xFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return None;
}

bool carries(const FrameworkXDisplay& display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = display.calls().xGetWindowProperty(display.get(), window, property, 0, 0, False, AnyPropertyType,
                                                        &type, &format, &items, &after, &data) == Success &&
                     type != None;
    if (data != nullptr)
        display.calls().xFree(data);
    return has;
}

// Whether the window, or one a few levels inside it (a frame holds the
// window it frames, sometimes inside a window of its own), is an
// application's window that the window manager manages: it carries WM_STATE.
bool holdsManagedWindow(const FrameworkXDisplay& display, ::Window window, Atom wmState, int levels)
{
    if (carries(display, window, wmState))
        return true;
    ::Window rootOfTree = None, parent = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (levels == 0 || display.calls().xQueryTree(display.get(), window, &rootOfTree, &parent, &children, &count) == 0)
        return false;
    bool holds = false;
    for (unsigned int i = 0; i < count && !holds; ++i)
        holds = holdsManagedWindow(display, children[i], wmState, levels - 1);
    if (children != nullptr)
        display.calls().xFree(children);
    return holds;
}

bool isWindowManagerRunning(const FrameworkXDisplay& display)
{
    // A window manager owns the selection WM_S<screen> while it runs.
    const juce::String name = "WM_S" + juce::String(display.calls().xDefaultScreen(display.get()));
    const Atom selection = display.calls().xInternAtom(display.get(), name.toRawUTF8(), False);
    return display.calls().xGetSelectionOwner(display.get(), selection) != None;
}

bool isProgramsWindow(::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (const juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
            peer != nullptr && windowOf(*peer) == window)
            return true;
    return false;
}

// The keys typed before the server handed them to `to` were sent to `from`,
// the window that had them: those not yet handled wait in the framework's
// queue, and some may still be on their way. Once the server has answered a
// request made after the hand-over, every one of them is in the queue; they
// go to `to` in the order typed, before anything queued after them. Left with
// `from`, they would reach a window that has answered (a prompt, a dialog) or
// none at all once it is deleted, a turn later: the framework drops the
// events of a window it no longer knows.
void readdressKeysSentBefore(const FrameworkXDisplay& display, ::Window from, ::Window to)
{
    display.calls().xSync(display.get(), False);
    std::vector<XEvent> keys;
    XEvent event{};
    while (display.calls().xCheckWindowEvent(display.get(), from, KeyPressMask | KeyReleaseMask, &event))
        keys.push_back(event);
    // Each one put back goes first in the queue: the last typed first.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
    {
        key->xkey.window = to;
        ::XPutBackEvent(display.get(), &*key);
    }
}

// The framework's entries replaced by keepKeysWithOtherApplications().
juce::X11Symbols::XSetInputFocus frameworkSetInputFocus = nullptr;
juce::X11Symbols::XSendEvent frameworkSendEvent = nullptr;
Atom activeWindowAtom = None;

// On a bare X server the program gives its window the keys as the painter
// presses a mouse button in it (the framework asks for them as it handles the
// press): no one else does. A window manager gives them itself, as the button
// goes down; the framework's request, made once the program has read the
// press, may come after the painter went on to another application.
bool keysMayBeTaken()
{
    if (!anotherApplicationHasTheKeys())
        return true;
    const FrameworkXDisplay display;
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() && !isWindowManagerRunning(display);
}

void setInputFocusUnlessElsewhere(::Display* display, ::Window window, int revertTo, ::Time time)
{
    if (keysMayBeTaken())
        frameworkSetInputFocus(display, window, revertTo, time);
}

Status sendEventButActivationElsewhere(::Display* display, ::Window window, Bool propagate, long mask, XEvent* event)
{
    if (event != nullptr && event->type == ClientMessage && event->xclient.message_type == activeWindowAtom &&
        !keysMayBeTaken())
        return 1;
    return frameworkSendEvent(display, window, propagate, mask, event);
}
} // namespace

bool anotherApplicationHasTheKeys()
{
    const FrameworkXDisplay display;
    if (!display)
        return false;
    ::Window focus = None;
    int revertTo = 0;
    display.calls().xGetInputFocus(display.get(), &focus, &revertTo);
    const ::Window root = display.calls().xDefaultRootWindow(display.get());
    if (focus == None || focus == PointerRoot || focus == root)
        return false;
    const ::Window top = topLevelOf(display, focus, root);
    if (top == None)
        return false;
    // One of the program's windows, a window inside one, or the frame around
    // one (the keys a window manager's frame holds as a window it frames
    // leaves, a window of the program's that is being hidden).
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (const juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
            peer != nullptr && topLevelOf(display, windowOf(*peer), root) == top)
            return false;
    const Atom wmState = display.calls().xInternAtom(display.get(), "WM_STATE", False);
    if (holdsManagedWindow(display, top, wmState, 2))
        return true;
    // Under a window manager the rest is its own: a frame emptied as its
    // window left, the window it gives the keys when no window should have
    // them. On a bare X server, another client's window.
    return !isWindowManagerRunning(display);
}

void tieToOwnerWindow(juce::Component& window)
{
    juce::ComponentPeer* peer = window.getPeer();
    juce::Component* owner = ownerOf(window);
    juce::ComponentPeer* ownerPeer = owner != nullptr ? owner->getPeer() : nullptr;
    if (peer == nullptr || ownerPeer == nullptr)
        return;
    const FrameworkXDisplay display;
    if (!display)
        return;
    // The tie a window manager reads when the window maps: WM_TRANSIENT_FOR.
    const ::Window ownerId = windowOf(*ownerPeer);
    const ::Window windowId = windowOf(*peer);
    display.calls().xChangeProperty(display.get(), windowId, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&ownerId), 1);
    if (!anotherApplicationHasTheKeys())
        return;
    // The window manager gives a window that maps with a user time of 0 no keys.
    const long noUserTime = 0;
    const Atom userTime = display.calls().xInternAtom(display.get(), "_NET_WM_USER_TIME", False);
    display.calls().xChangeProperty(display.get(), windowId, userTime, XA_CARDINAL, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&noUserTime), 1);
}

void giveKeysNowTo(juce::Component& component)
{
    juce::ComponentPeer* peer = component.getTopLevelComponent()->getPeer();
    if (peer == nullptr || !component.isShowing())
        return;
    const FrameworkXDisplay display;
    if (!display || anotherApplicationHasTheKeys())
        return;
    const ::Window windowId = windowOf(*peer);
    XWindowAttributes attributes{};
    if (display.calls().xGetWindowAttributes(display.get(), windowId, &attributes) == 0 ||
        attributes.map_state != IsViewable)
        return;
    ::Window leaving = None;
    int revertTo = 0;
    display.calls().xGetInputFocus(display.get(), &leaving, &revertTo);
    // Decided just above: past the check of the framework's requests.
    const auto setInputFocus =
        frameworkSetInputFocus != nullptr ? frameworkSetInputFocus : display.calls().xSetInputFocus;
    setInputFocus(display.get(), windowId, RevertToParent, CurrentTime);
    if (leaving != windowId && isProgramsWindow(leaving))
        readdressKeysSentBefore(display, leaving, windowId);
}

void keepKeysWithOtherApplications()
{
    const FrameworkXDisplay display;
    if (!display || frameworkSetInputFocus != nullptr)
        return;
    activeWindowAtom = display.calls().xInternAtom(display.get(), "_NET_ACTIVE_WINDOW", False);
    frameworkSetInputFocus = std::exchange(display.calls().xSetInputFocus, setInputFocusUnlessElsewhere);
    frameworkSendEvent = std::exchange(display.calls().xSendEvent, sendEventButActivationElsewhere);
}
