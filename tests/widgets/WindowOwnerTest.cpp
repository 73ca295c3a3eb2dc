// GoogleTest before the X headers: they define None, a name of its own.
#include <gtest/gtest.h>

#include "widgets/core/FrameworkXDisplay.h"

#include "WindowTestSupport.h"

#include "widgets/core/WindowOwner.h"

namespace
{
using namespace WindowTest;

// Another client of the X server, on a connection of its own: an application
// or, owning the selection a window manager owns, a window manager with its
// frames and its own window.
class OtherClient
{
public:
    OtherClient() : x(*juce::X11Symbols::getInstance())
    {
        display = x.xOpenDisplay(nullptr);
        if (display != nullptr)
            root = x.xDefaultRootWindow(display);
    }

    ~OtherClient()
    {
        if (display != nullptr)
            x.xCloseDisplay(display);
    }

    explicit operator bool() const { return display != nullptr; }

    ::Window window(::Window parent, bool managed)
    {
        XSetWindowAttributes attributes{};
        const ::Window made =
            x.xCreateWindow(display, parent, 0, 0, 60, 40, 0, CopyFromParent, InputOutput, nullptr, 0, &attributes);
        if (managed)
        {
            // What a window manager puts on an application's window it manages.
            const long state[2] = {NormalState, None};
            const Atom wmState = x.xInternAtom(display, "WM_STATE", False);
            x.xChangeProperty(display, made, wmState, wmState, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(state), 2);
        }
        x.xMapWindow(display, made);
        return made;
    }

    void becomeWindowManager()
    {
        const Atom selection = x.xInternAtom(display, "WM_S0", False);
        x.xSetSelectionOwner(display, selection, window(root, false), CurrentTime);
    }

    void frame(::Window framed, ::Window frame) { x.xReparentWindow(display, framed, frame, 0, 0); }
    void giveKeysTo(::Window window)
    {
        x.xSync(display, False);
        x.xSetInputFocus(display, window, RevertToNone, CurrentTime);
        x.xSync(display, False);
    }

    // What a keyboard sends the window with the keys: the key's press and
    // release, as the server sends them to the program's connection.
    void typeInto(::Window window, KeySym key)
    {
        // X's KeyPress, a name the framework's headers take for their own.
        constexpr int keyPress = 2;
        for (const int type : {keyPress, KeyRelease})
        {
            XEvent event{};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = root;
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = x.xKeysymToKeycode(display, key);
            x.xSendEvent(display, window, False, type == keyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        x.xFlush(display);
    }

    // Something for the program's connection to read: the framework reads
    // its queue once data arrives.
    void wake(::Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = x.xInternAtom(display, "WINDOW_OWNER_TEST_WAKE", False);
        event.xclient.format = 32;
        x.xSendEvent(display, window, False, NoEventMask, &event);
        x.xFlush(display);
    }

    ::Display* display = nullptr;
    ::Window root = None;

private:
    juce::X11Symbols& x;
};
} // namespace

// Where the keys are decides whether another application has them: on no
// window, on a window of the program or on a window manager's frame around
// one, on the window manager's own window or a frame emptied as its window
// left, they are nobody's; on another client's window they are its, with a
// window manager only on a window it manages (or inside its frame).
TEST(WindowOwner, AnotherApplicationHasTheKeysOnlyOnAnotherClientsWindow)
{
    WindowTest::Window programs(200, 100);
    programs.waitUntilShown();
    const FrameworkXDisplay framework;
    ASSERT_TRUE(framework);
    const auto ours = ::Window(reinterpret_cast<juce::pointer_sized_uint>(
        programs.content().getTopLevelComponent()->getPeer()->getNativeHandle()));
    OtherClient other;
    ASSERT_TRUE(other);
    const ::Window application = other.window(other.root, false);

    struct Case
    {
        const char* keysOn;
        ::Window window;
        bool anotherApplication;
    };
    const Case bare[] = {
        {"no window", None, false},
        {"the pointer's window", PointerRoot, false},
        {"the root", other.root, false},
        {"the program's window", ours, false},
        {"another client's window", application, true},
    };
    const auto checkAll = [&other](const auto& cases, const juce::String& where)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(where + ", keys on " + c.keysOn);
            other.giveKeysTo(c.window);
            EXPECT_EQ(anotherApplicationHasTheKeys(), c.anotherApplication);
        }
    };
    checkAll(bare, "no window manager");

    other.becomeWindowManager();
    const ::Window frameOfOurs = other.window(other.root, false);
    other.frame(ours, frameOfOurs);
    const ::Window frameOfTheirs = other.window(other.root, false);
    const ::Window theirs = other.window(frameOfTheirs, true);
    const ::Window emptiedFrame = other.window(other.root, false);
    const ::Window windowManagers = other.window(other.root, false);
    const Case managed[] = {
        {"the program's window", ours, false},
        {"the frame around the program's window", frameOfOurs, false},
        {"the window manager's own window", windowManagers, false},
        {"a frame emptied as its window left", emptiedFrame, false},
        {"another application's window", theirs, true},
        {"the frame around another application's window", frameOfTheirs, true},
    };
    checkAll(managed, "under a window manager");
    other.frame(ours, other.root);
    other.giveKeysTo(PointerRoot);
}

// Keys typed before the keys were handed on from a window that leaves (a
// prompt that answered, a dialog that closed) and not yet read by the
// program reach the window they were handed to, in the order typed, though
// the window they were sent to is deleted before the program reads them:
// the framework drops the events of a window it no longer knows.
TEST(WindowOwner, KeysSentToAWindowThatLeavesReachTheWindowGivenTheKeys)
{
    WindowTest::Window staying(200, 100);
    staying.waitUntilShown();
    auto leaving = std::make_unique<WindowTest::Window>(200, 100);
    leaving->waitUntilShown();
    const auto windowOf = [](WindowTest::Window& window)
    {
        return ::Window(reinterpret_cast<juce::pointer_sized_uint>(
            window.content().getTopLevelComponent()->getPeer()->getNativeHandle()));
    };
    const ::Window stayingId = windowOf(staying), leavingId = windowOf(*leaving);
    struct Recorder : juce::KeyListener
    {
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            typed << juce::String::charToString(key.getTextCharacter());
            return true;
        }
        juce::String typed;
    } recorder;
    staying.content().getTopLevelComponent()->addKeyListener(&recorder);
    OtherClient keyboard;
    ASSERT_TRUE(keyboard);

    giveKeysNowTo(leaving->content());
    // Sent to the window with the keys, and the keys handed on before the
    // program reads them.
    for (const KeySym key : {XK_a, XK_b, XK_c})
        keyboard.typeInto(leavingId, key);
    giveKeysNowTo(staying.content());
    leaving.reset();
    keyboard.wake(stayingId);
    WindowTest::pumpUntil([&] { return recorder.typed.length() >= 3; }, 5000);
    WindowTest::pump(100);
    EXPECT_EQ(recorder.typed, "abc");
    staying.content().getTopLevelComponent()->removeKeyListener(&recorder);
}
