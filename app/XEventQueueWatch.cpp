// The framework's X declarations are needed here only: this file alone sees
// the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/XEventQueueWatch.h"

XEventQueueWatch* XEventQueueWatch::running = nullptr;

void XEventQueueWatch::start()
{
    if (running == nullptr)
        running = new XEventQueueWatch();
}

XEventQueueWatch::XEventQueueWatch()
{
    // Often enough that nothing seen waits noticeably; the check reads only
    // memory of this process.
    startTimer(20);
}

XEventQueueWatch::~XEventQueueWatch()
{
    stopTimer();
    running = nullptr;
}

int XEventQueueWatch::eventsWaiting()
{
    juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
}

void XEventQueueWatch::timerCallback()
{
    if (eventsWaiting() == 0)
        return;
    juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    juce::ComponentPeer* peer = juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer(0) : nullptr;
    if (display == nullptr || peer == nullptr)
        return;
    juce::X11Symbols& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (wakeAtom == 0)
        wakeAtom = x.xInternAtom(display, "ZOVUVIRU_QUEUE_WAKE", False);
    // The message comes back through the server, as data on the connection,
    // and the framework reads its queue from the message loop as usual.
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = ::Window(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    wake.xclient.message_type = wakeAtom;
    wake.xclient.format = 32;
    x.xSendEvent(display, wake.xclient.window, False, NoEventMask, &wake);
    x.xFlush(display);
}
