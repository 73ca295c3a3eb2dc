#include "widgets/core/FrameworkXDisplay.h"

#include "widgets/core/WidgetHost.h"
#include "widgets/core/WindowOwner.h"

#include <utility>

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

// The framework's calls that ask for the keys, while a KeysStayElsewhere lives.
int keysStayElsewhere = 0;
juce::X11Symbols::XSendEvent sendEventBefore = nullptr;
juce::X11Symbols::XSetInputFocus setInputFocusBefore = nullptr;
Atom activeWindowAtom = None;

// The framework brings a window to the front by asking the window manager to
// make it the active one, keys and all.
Status sendAllButActivation(::Display* display, ::Window window, Bool propagate, long mask, XEvent* event)
{
    if (event != nullptr && event->type == ClientMessage && event->xclient.message_type == activeWindowAtom)
        return 1;
    return sendEventBefore(display, window, propagate, mask, event);
}

void setNoInputFocus(::Display*, ::Window, int, ::Time)
{
}

bool isProgramsWindow(::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (const juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
            peer != nullptr && windowOf(*peer) == window)
            return true;
    return false;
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
    // The keys may be with a window inside one of the program's (or inside
    // another application's, which a window manager frames).
    for (::Window window = focus; window != None && window != root;)
    {
        if (isProgramsWindow(window))
            return false;
        ::Window rootOfTree = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (display.calls().xQueryTree(display.get(), window, &rootOfTree, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            display.calls().xFree(children);
        window = parent;
    }
    return true;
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
    const auto ownerId = ::Window(reinterpret_cast<juce::pointer_sized_uint>(ownerPeer->getNativeHandle()));
    const auto windowId = ::Window(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    display.calls().xChangeProperty(display.get(), windowId, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&ownerId), 1);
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
    display.calls().xSetInputFocus(display.get(), windowId, RevertToParent, CurrentTime);
}

KeysStayElsewhere::KeysStayElsewhere()
{
    if (!anotherApplicationHasTheKeys())
        return;
    holding = true;
    if (keysStayElsewhere++ > 0)
        return;
    const FrameworkXDisplay display;
    activeWindowAtom = display.calls().xInternAtom(display.get(), "_NET_ACTIVE_WINDOW", False);
    sendEventBefore = std::exchange(display.calls().xSendEvent, sendAllButActivation);
    setInputFocusBefore = std::exchange(display.calls().xSetInputFocus, setNoInputFocus);
}

KeysStayElsewhere::~KeysStayElsewhere()
{
    if (!holding || --keysStayElsewhere > 0)
        return;
    const FrameworkXDisplay display;
    display.calls().xSendEvent = sendEventBefore;
    display.calls().xSetInputFocus = setInputFocusBefore;
}
