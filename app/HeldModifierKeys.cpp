// The modifier state is read from the server on the framework's own connection.
#include "widgets/core/FrameworkXDisplay.h"

#include "app/HeldModifierKeys.h"

#include <clocale>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <utility>

HeldModifierKeys* HeldModifierKeys::running = nullptr;

namespace
{
constexpr int keyModifiers =
    juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;

// The framework's entry replaced by start(), and the server's modifier bit
// of Alt.
juce::X11Symbols::XLookupString frameworkLookupString = nullptr;
unsigned int altMaskOfTheServer = 0;

// The system's input method for the process: Xlib's own, with the compose
// tables of the locale (or the painter's ~/.XCompose), as every other
// application of the desktop has it. A dead key and the key after it, or the
// compose key and its sequence, make one character.
XIC composing = nullptr;

// Opens the input method on the framework's connection. Xlib reads the tables
// of the C library's character locale as it opens: the environment's, but
// where that is plain C (tables of Latin-1 alone) or one the system lacks, a
// UTF-8 one. The locale is only borrowed for the opening: the program goes on
// with its own (numbers are written with a point whatever the painter's).
XIC openComposing(::Display* display)
{
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    const std::string kept = now != nullptr ? now : "C";
    XIC context = nullptr;
    struct Candidate
    {
        const char* name;
        bool plainCWill; // the plain C locale will do here
    };
    for (const Candidate& candidate :
         {Candidate{"", false}, Candidate{"C.UTF-8", false}, Candidate{"en_US.UTF-8", false}, Candidate{"", true}})
    {
        const char* set = std::setlocale(LC_CTYPE, candidate.name);
        if (set == nullptr || ::XSupportsLocale() == False)
            continue;
        if (!candidate.plainCWill && (std::strcmp(set, "C") == 0 || std::strcmp(set, "POSIX") == 0))
            continue;
        // The local method, whatever XMODIFIERS names: an input-method server
        // talks to its clients in X events the framework never hands on.
        if (::XSetLocaleModifiers("@im=none") == nullptr)
            continue;
        if (XIM method = ::XOpenIM(display, nullptr, nullptr, nullptr))
        {
            // Its state is the program's, not a window's: the filter is
            // asked by the root window, which outlives every window.
            const ::Window root = DefaultRootWindow(display);
            context = ::XCreateIC(method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, root,
                                  XNFocusWindow, root, nullptr);
            if (context != nullptr)
                break;
            ::XCloseIM(method);
        }
    }
    std::setlocale(LC_CTYPE, kept.c_str());
    return context;
}

// X's KeyPress, a name the framework's headers take for their own.
constexpr int keyPressEvent = 2;

Bool isPutBack(::Display*, XEvent* event, XPointer finished)
{
    const auto& key = *reinterpret_cast<const XKeyEvent*>(finished);
    return event->type == keyPressEvent && event->xkey.keycode == 0 && event->xkey.serial == key.serial &&
           event->xkey.time == key.time && event->xkey.window == key.window;
}

// Hands the key press to the input method first. A key that starts or goes
// on with a sequence, or one that breaks it off, is the method's: no text and
// no symbol, so that the framework makes no key press of it (no character, no
// shortcut). The key that ends one gives the sequence's character in its
// place. Empty for every other key: the framework's own look-up reads it as
// ever.
std::optional<int> composedLookUp(XKeyEvent* event, char* text, int size, KeySym* symbol)
{
    const unsigned int keycode = event->keycode;
    if (keycode == 0 || size < 2 ||
        ::XFilterEvent(reinterpret_cast<XEvent*>(event), DefaultRootWindow(event->display)) == False)
        return std::nullopt;
    int length = 0;
    *symbol = NoSymbol;
    // The method marks the end of a sequence by putting the key back at the
    // front of the queue with key code 0, to be read again for the result.
    // It is read here instead, as the key that ended the sequence: the result
    // keeps that key's place among the keys typed (and its key code, whose
    // release the framework is to see).
    if (event->keycode == 0)
    {
        XEvent putBack{};
        ::XCheckIfEvent(event->display, &putBack, isPutBack, reinterpret_cast<XPointer>(event));
        Status status = 0;
        length = ::Xutf8LookupString(composing, event, text, size - 1, symbol, &status);
        if (status != XLookupChars && status != XLookupBoth)
            length = 0, *symbol = NoSymbol;
        event->keycode = keycode;
    }
    text[length] = 0;
    return length;
}

// The framework reads each key press's symbol and text through this entry,
// before it makes the press it hands on. A key event carries the modifiers
// held as it was typed; the framework keeps its own from the modifiers' own
// presses and releases, which miss those made while another window had the
// keys: the Ctrl of a Ctrl+Z typed right behind Alt+F4 goes down while the
// window manager still holds the keyboard, and the Z alone reached the
// program. The press gets the modifiers it was typed with.
int lookUpWithTheEventsModifiers(XKeyEvent* event, const char* text, int size, KeySym* symbol, XComposeStatus* status)
{
    int held = 0;
    if ((event->state & ShiftMask) != 0)
        held |= juce::ModifierKeys::shiftModifier;
    if ((event->state & ControlMask) != 0)
        held |= juce::ModifierKeys::ctrlModifier;
    if (altMaskOfTheServer != 0 && (event->state & altMaskOfTheServer) != 0)
        held |= juce::ModifierKeys::altModifier;
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys::currentModifiers.withoutFlags(keyModifiers).withFlags(held);
    if (composing != nullptr)
        if (const std::optional<int> length = composedLookUp(event, const_cast<char*>(text), size, symbol))
            return *length;
    return frameworkLookupString(event, text, size, symbol, status);
}

Bool noteFirstKeyEvent(::Display*, XEvent* event, XPointer first)
{
    auto* noted = reinterpret_cast<XEvent*>(first);
    if (noted->type == 0 && (event->type == keyPressEvent || event->type == KeyRelease))
        *noted = *event;
    // Nothing is taken from the queue: it is only looked through.
    return False;
}

// The first key event waiting unread in the framework's queue, if any.
bool firstUnreadKeyEvent(const FrameworkXDisplay& display, XEvent& first)
{
    first = XEvent{};
    XEvent unused{};
    ::XCheckIfEvent(display.get(), &unused, noteFirstKeyEvent, reinterpret_cast<XPointer>(&first));
    return first.type != 0;
}

} // namespace

std::optional<bool> HeldModifierKeys::heldAsTheKeysArrive(int keyCode)
{
    // The key's symbol as the framework's own key-state look-up finds it
    // (keys of one byte: characters, and Tab, Return, Escape, Backspace).
    if (keyCode <= 0 || keyCode > 0xff)
        return std::nullopt;
    KeySym symbol = KeySym(keyCode);
    if (keyCode == juce::KeyPress::tabKey || keyCode == juce::KeyPress::returnKey ||
        keyCode == juce::KeyPress::escapeKey || keyCode == juce::KeyPress::backspaceKey)
        symbol = KeySym(0xff00 | keyCode);
    bool held = false;
    int flagsUp = 0;
    {
        const FrameworkXDisplay display;
        if (!display)
            return std::nullopt;
        juce::X11Symbols& x = display.calls();
        // The framework asked the server whether the window has the keys
        // before handling the FocusIn: the note sent with it has been read.
        if (x.xEventsQueued(display.get(), QueuedAlready) == 0)
            return std::nullopt;
        XEvent next{};
        x.xPeekEvent(display.get(), &next);
        if (next.type != KeymapNotify)
            return std::nullopt;
        const auto isDown = [&](KeyCode code)
        { return code != 0 && (next.xkeymap.key_vector[code >> 3] & (1 << (code & 7))) != 0; };
        held = isDown(x.xKeysymToKeycode(display.get(), symbol));
        // A modifier believed held that no key holds now was let go while
        // another window had the keys (Alt+F4's Alt): the keys typed from
        // here on do not carry it, even those that arrive before the next look.
        if ((juce::ModifierKeys::currentModifiers.getRawFlags() & keyModifiers) != 0)
            flagsUp = display.modifierFlagsUpIn(next.xkeymap.key_vector);
    }
    letGoOfModifierKeys(flagsUp);
    return held;
}

void HeldModifierKeys::start()
{
    if (running != nullptr)
        return;
    running = new HeldModifierKeys();
    // A held key's auto-repeat as presses alone, without the release the
    // server otherwise sends before each: the framework takes such a release
    // for the key going up whenever the press after it has not been read yet,
    // and the next repeat then looks like a press of its own (a held Tab
    // toggled the panels again). The framework loads the library itself.
    using SetDetectableAutoRepeat = Bool (*)(::Display*, Bool, Bool*);
    if (void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        if (auto set = reinterpret_cast<SetDetectableAutoRepeat>(dlsym(library, "XkbSetDetectableAutoRepeat")))
        {
            const FrameworkXDisplay display;
            Bool supported = False;
            if (display)
                set(display.get(), True, &supported);
        }
        dlclose(library);
    }
    const FrameworkXDisplay display;
    if (display && frameworkLookupString == nullptr)
    {
        altMaskOfTheServer = display.modifierMaskOf(XK_Alt_L);
        composing = openComposing(display.get());
        frameworkLookupString = std::exchange(display.calls().xLookupString, lookUpWithTheEventsModifiers);
    }
}

HeldModifierKeys::HeldModifierKeys()
{
    startTimer(30);
}

HeldModifierKeys::~HeldModifierKeys()
{
    stopTimer();
    running = nullptr;
}

void HeldModifierKeys::letGoOfThoseUpNow()
{
    if (running != nullptr)
        running->lookAtTheServer(false);
}

void HeldModifierKeys::timerCallback()
{
    lookAtTheServer(true);
}

void HeldModifierKeys::lookAtTheServer(bool onlyWithNothingUnread)
{
    // Nothing to ask the server while no key modifier is believed held.
    const juce::ModifierKeys believed = juce::ModifierKeys::currentModifiers;
    if ((believed.getRawFlags() & keyModifiers) == 0)
        return;
    int flagsUp = 0;
    {
        const FrameworkXDisplay display;
        if (!display)
            return;
        juce::X11Symbols& x = display.calls();
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x2 = 0, y2 = 0;
        unsigned int state = 0;
        if (!x.xQueryPointer(display.get(), x.xRootWindow(display.get(), x.xDefaultScreen(display.get())), &root,
                             &child, &rootX, &rootY, &x2, &y2, &state))
            return;
        // The answer comes after every event the server sent before it: when
        // none of them waits unread, the framework has seen each key event
        // that reached the program, and a key it believes held but the server
        // has up was let go where the program could not hear it. With events
        // waiting, a release may be among them: the next look decides.
        if (onlyWithNothingUnread && x.xEventsQueued(display.get(), QueuedAlready) != 0)
            return;
        // A key event still unread carries the modifiers held as it was
        // typed: until the framework has read it, those are the ones held.
        // The server's now is ahead of it (Ctrl+Z typed behind Alt+F4 has its
        // Ctrl up in the server before the Z is read).
        if (XEvent next{}; firstUnreadKeyEvent(display, next))
            state = next.xkey.state;
        if ((state & ShiftMask) == 0)
            flagsUp |= juce::ModifierKeys::shiftModifier;
        if ((state & ControlMask) == 0)
            flagsUp |= juce::ModifierKeys::ctrlModifier;
        if (altMask < 0)
            altMask = int(display.modifierMaskOf(XK_Alt_L));
        if (altMask != 0 && (state & unsigned(altMask)) == 0)
            flagsUp |= juce::ModifierKeys::altModifier;
    }
    letGoOfModifierKeys(flagsUp);
}
