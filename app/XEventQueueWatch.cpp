#include "widgets/core/FrameworkXDisplay.h"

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
    const FrameworkXDisplay display;
    return display ? display.calls().xEventsQueued(display.get(), QueuedAlready) : 0;
}

void XEventQueueWatch::timerCallback()
{
    juce::ComponentPeer* peer = juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer(0) : nullptr;
    const FrameworkXDisplay display;
    if (!display || peer == nullptr || display.calls().xEventsQueued(display.get(), QueuedAlready) == 0)
        return;
    juce::X11Symbols& x = display.calls();
    if (wakeAtom == 0)
        wakeAtom = x.xInternAtom(display.get(), "ZOVUVIRU_QUEUE_WAKE", False);
    // The message comes back through the server, as data on the connection,
    // and the framework reads its queue from the message loop as usual.
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = ::Window(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    wake.xclient.message_type = wakeAtom;
    wake.xclient.format = 32;
    x.xSendEvent(display.get(), wake.xclient.window, False, NoEventMask, &wake);
    x.xFlush(display.get());
}
