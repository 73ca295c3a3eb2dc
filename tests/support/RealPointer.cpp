#include "support/RealPointer.h"

#include <X11/Xlib.h>

namespace
{
// A connection of the tests' own, opened once and kept to the end. It moves
// the pointer and sends the wake-ups; what the server reports to it while it
// holds the pointer is read and thrown away.
Display* ownConnection()
{
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

void sendClientMessage(Display* display, unsigned long window, const char* type, long first = 0)
{
    if (window == 0)
        return;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, type, False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = first;
    XSendEvent(display, window, False, NoEventMask, &message);
}

void sendWake(Display* display, unsigned long window)
{
    sendClientMessage(display, window, "ZOVUVIRU_TEST_WAKE");
}
} // namespace

void moveRealPointer(int screenX, int screenY)
{
    Display* display = ownConnection();
    if (display == nullptr)
        return;
    // While this connection holds the pointer, the server reports the move to
    // it rather than to the window: the window sees no real move at all, only
    // the pointer in its new place.
    const Window root = DefaultRootWindow(display);
    const bool held = XGrabPointer(display, root, False, PointerMotionMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime) == GrabSuccess;
    XWarpPointer(display, None, root, 0, 0, 0, 0, screenX, screenY);
    if (held)
        XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    // Throw away what the hold reported.
    while (XPending(display) > 0)
    {
        XEvent ignored;
        XNextEvent(display, &ignored);
    }
}

void wakeWindowConnection(unsigned long window)
{
    Display* display = ownConnection();
    if (display == nullptr)
        return;
    sendWake(display, window);
    XSync(display, False);
}

void makeWindowManagerAtoms()
{
    if (Display* display = ownConnection())
    {
        XInternAtom(display, "WM_PROTOCOLS", False);
        XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSync(display, False);
    }
}

void askWindowToClose(unsigned long window)
{
    if (Display* display = ownConnection())
    {
        sendClientMessage(display, window, "WM_PROTOCOLS", long(XInternAtom(display, "WM_DELETE_WINDOW", False)));
        XSync(display, False);
    }
}
