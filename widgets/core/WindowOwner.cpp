#include "widgets/core/FrameworkXDisplay.h"

#include "widgets/core/WidgetHost.h"
#include "widgets/core/WindowOwner.h"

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
} // namespace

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
    if (!display)
        return;
    const auto windowId = ::Window(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    XWindowAttributes attributes{};
    if (display.calls().xGetWindowAttributes(display.get(), windowId, &attributes) == 0 ||
        attributes.map_state != IsViewable)
        return;
    display.calls().xSetInputFocus(display.get(), windowId, RevertToParent, CurrentTime);
}
