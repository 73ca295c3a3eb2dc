// GoogleTest before the X headers: they define None, a name of its own.
#include <gtest/gtest.h>

#include "widgets/core/FrameworkXDisplay.h"

#include "AppTestSupport.h"
#include "KeysWindow.h"

#include "app/HeldModifierKeys.h"

using AppTest::KeysWindow;

namespace
{
// Sends the window a key press from another client, as the server sends one
// typed with the modifiers of `state` held.
void sendKeyPress(::Window window, KeySym key, unsigned int state)
{
    juce::X11Symbols& x = *juce::X11Symbols::getInstance();
    ::Display* display = x.xOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    // X's KeyPress, a name the framework's headers take for their own.
    constexpr int keyPress = 2;
    event.xkey.type = keyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = x.xDefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.state = state;
    event.xkey.keycode = x.xKeysymToKeycode(display, key);
    x.xSendEvent(display, window, False, KeyPressMask, &event);
    x.xCloseDisplay(display);
}
} // namespace

// A key press carries the Shift, Ctrl and Alt it was typed with, whatever the
// program believed held: a modifier pressed or let go while another window
// had the keys (a window manager holding the keyboard for its Alt+F4) is
// seen by no window of the program, and the next key would act without it
// (Ctrl+Z as a bare Z) or with one long let go.
TEST(KeyModifiers, AKeyPressCarriesTheModifiersItWasTypedWith)
{
    KeysWindow window;
    ASSERT_TRUE(AppTest::pumpUntil([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    // As the program does once its window is up.
    HeldModifierKeys::start();
    window.grabKeyboardFocus();
    unsigned int altMask = 0;
    {
        const FrameworkXDisplay display;
        ASSERT_TRUE(display);
        altMask = display.modifierMaskOf(XK_Alt_L);
    }
    ASSERT_NE(altMask, 0u);

    struct Case
    {
        const char* what;
        int believed;       // the framework's flags before the press
        unsigned int state; // the modifiers of the X event
        juce::KeyPress expected;
    };
    using M = juce::ModifierKeys;
    const Case cases[] = {
        {"Ctrl held, its press unseen", 0, ControlMask, juce::KeyPress('z', M::ctrlModifier, 0)},
        {"Alt let go unseen", M::altModifier, 0, juce::KeyPress('z', 0, 'z')},
        {"Ctrl and Shift held, Alt let go unseen", M::altModifier, ControlMask | ShiftMask,
         juce::KeyPress('Z', M::ctrlModifier | M::shiftModifier, 0)},
        {"Alt held as believed", M::altModifier, altMask, juce::KeyPress('z', M::altModifier, 'z')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        window.typed.clear();
        M::currentModifiers = M(c.believed);
        sendKeyPress(window.id(), XK_z, c.state);
        ASSERT_TRUE(AppTest::pumpUntil([&] { return !window.typed.isEmpty(); }, 5000));
        EXPECT_EQ(window.typed[0].getModifiers(), c.expected.getModifiers())
            << window.typed[0].getTextDescription() << " instead of " << c.expected.getTextDescription();
        EXPECT_EQ(window.typed[0].getKeyCode(), c.expected.getKeyCode());
    }
    M::currentModifiers = M();
}
