// Dead keys and the compose key typed into the real program's text fields on
// the keyboard layouts of other countries, through the X server as a painter
// types them: the keys of a sequence make its one character, as in the
// desktop's other applications, and the keys outside one act as they did.

#include "AppTestSupport.h"
#include "KeysWindow.h"
#include "RunningProgram.h"

#include "app/HeldModifierKeys.h"
#include "support/ScreenPixels.h"

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace AppTest;

namespace
{
juce::String xdotool(const juce::StringArray& arguments)
{
    return xdotoolWithin(20, arguments);
}

bool runs(const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    const juce::String said = process.readAllProcessOutput();
    if (output != nullptr)
        *output = said;
    return process.waitForProcessToFinish(20000) && process.getExitCode() == 0;
}

// The X server's keyboard layout for as long as this lives; the usual one
// again afterwards, for the tests that follow on the same server.
class KeyboardLayout
{
public:
    // setxkbmap's arguments, e.g. {"-layout", "fr"}.
    bool use(const juce::StringArray& arguments, const juce::String& layout)
    {
        juce::StringArray command{"setxkbmap", "-option", ""};
        command.addArray(arguments);
        juce::String query;
        return runs(command) && runs({"setxkbmap", "-query"}, &query) &&
               query.fromFirstOccurrenceOf("layout:", false, false).trim().startsWith(layout);
    }
    ~KeyboardLayout() { runs({"setxkbmap", "-layout", "us", "-variant", "", "-option", ""}); }
};

// This process's locale variables left out for as long as this lives, so
// that the program started meanwhile runs in the plain C locale, as it does
// from a desktop file or a shell with no LANG.
class WithoutLocale
{
public:
    WithoutLocale()
    {
        for (const char* name : names)
            if (const char* value = std::getenv(name))
                kept.push_back({name, value}), ::unsetenv(name);
    }
    ~WithoutLocale()
    {
        for (const auto& [name, value] : kept)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    static constexpr const char* names[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"};
    std::vector<std::pair<std::string, std::string>> kept;
};

// The X id of the visible window of that title once it has the keys; empty
// when it did not within the time.
juce::String windowWithTheKeys(const juce::String& title, int seconds = 60)
{
    juce::String id;
    comesAbout(seconds, 100,
               [&]
               {
                   id = xdotool({"search", "--onlyvisible", "--name", title}).upToFirstOccurrenceOf("\n", false, false);
                   return id.isNotEmpty() && xdotool({"getwindowfocus"}) == id;
               });
    return xdotool({"getwindowfocus"}) == id ? id : juce::String();
}

// The files in the folder that are not in `before`.
juce::StringArray newFiles(const juce::File& folder, const juce::StringArray& before)
{
    juce::StringArray added;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false))
        if (!before.contains(f.getFileName()))
            added.add(f.getFileName());
    return added;
}

juce::StringArray fileNamesIn(const juce::File& folder)
{
    return newFiles(folder, {});
}
} // namespace

// Real X keys on three layouts and with a compose key, into a window of the
// program: a dead key and the key after it, or the compose key and its
// sequence, make one key press of their character and nothing else; a dead
// key before a key it does not combine with makes what the system's own
// input method makes (xev, xterm): nothing of either. Keys of no sequence
// (Shift and a letter, a shortcut) reach the window as before. Opening
// the input method leaves the program's locale as it was (numbers with a
// point).
TEST(DeadKeys, ASequenceMakesOneKeyPressOfItsCharacter)
{
    const std::string numbers = std::setlocale(LC_NUMERIC, nullptr);
    const std::string characters = std::setlocale(LC_CTYPE, nullptr);
    KeysWindow window;
    ASSERT_TRUE(pumpUntil([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    // As the program does once its window is up.
    HeldModifierKeys::start();
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numbers);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), characters);

    struct Case
    {
        const char* what;
        juce::StringArray layout; // setxkbmap's arguments
        const char* layoutName;
        juce::StringArray keys;
        const char* got; // UTF-8
    };
    const Case cases[] = {
        {"French dead circumflex and diaeresis",
         {"-layout", "fr"},
         "fr",
         {"f", "dead_circumflex", "e", "dead_diaeresis", "i", "dead_circumflex", "shift+a"},
         "fêïÂ"},
        {"French: a dead key before one it does not combine with, or before space; a shortcut",
         {"-layout", "fr"},
         "fr",
         {"a", "dead_circumflex", "q", "b", "dead_circumflex", "space", "underscore", "ctrl+z"},
         "ab^_<ctrl + Z>"},
        {"German dead acute and grave", {"-layout", "de"}, "de", {"dead_acute", "e", "dead_grave", "a", "z"}, "éàz"},
        {"US international dead tilde and diaeresis",
         {"-layout", "us", "-variant", "intl"},
         "us",
         {"dead_tilde", "n", "dead_diaeresis", "u", "dead_acute", "e"},
         "ñüé"},
        {"the compose key on right Alt",
         {"-layout", "us", "-option", "compose:ralt"},
         "us",
         {"Multi_key", "o", "e", "Multi_key", "C", "equal", "Multi_key", "e", "apostrophe", "x"},
         "œ€éx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KeyboardLayout layout;
        ASSERT_TRUE(layout.use(c.layout, c.layoutName)) << "setxkbmap " << c.layout.joinIntoString(" ");
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                window.grabKeyboardFocus();
                return window.hasKeyboardFocus(false);
            },
            5000));
        window.typed.clear();
        // Return at the end: everything before it has been handled once it arrives.
        juce::StringArray typed{"key"};
        typed.addArray(c.keys);
        typed.add("Return");
        xdotool(typed);
        ASSERT_TRUE(pumpUntil(
            [&] { return !window.typed.isEmpty() && window.typed.getLast().getKeyCode() == juce::KeyPress::returnKey; },
            10000))
            << "got " << window.got();
        window.typed.removeLast();
        EXPECT_EQ(window.got(), juce::String::fromUTF8(c.got));
    }
}

// Ctrl+S, Ctrl+A, then a name whose letters are made with dead keys or the
// compose key, and Return: the painting is written under exactly the name
// the keys make on that layout (f, dead ^, e, te.png is "fête.png", not
// "f^ete.png"). A dead key before a key it does not combine with gives what
// the system's own input method gives (xev, xterm): nothing of either. The
// program runs in the plain C locale, whose own compose table knows Latin-1
// alone: "œ" and "€" still come. The shortcuts work as before.
TEST(DeadKeysInTheProgram, SequencesTypedIntoTheSaveDialogNameTheFile)
{
    const juce::File folder = TestEnvironment::makeTempFolder("dead-keys");
    const juce::File photos = folder.getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    const juce::File photo = photos.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));

    struct Case
    {
        const char* what;
        juce::StringArray layout; // setxkbmap's arguments
        const char* layoutName;
        juce::StringArray keys; // typed after Ctrl+A in the name field
        const char* written;    // the file's name
    };
    const juce::StringArray png{"period", "p", "n", "g"};
    auto keys = [&](std::initializer_list<const char*> name)
    {
        juce::StringArray all;
        for (const char* key : name)
            all.add(key);
        all.addArray(png);
        return all;
    };
    const Case cases[] = {
        {"French dead circumflex", {"-layout", "fr"}, "fr", keys({"f", "dead_circumflex", "e", "t", "e"}), "fête.png"},
        {"French dead keys that combine with nothing, or with space",
         {"-layout", "fr"},
         "fr",
         keys({"a", "dead_circumflex", "q", "b", "dead_circumflex", "space", "c", "dead_diaeresis", "u"}),
         "ab^cü.png"},
        {"German dead acute and grave",
         {"-layout", "de"},
         "de",
         keys({"C", "a", "f", "dead_acute", "e", "space", "dead_grave", "a", "space", "z", "y"}),
         "Café à zy.png"},
        {"US international dead tilde and diaeresis",
         {"-layout", "us", "-variant", "intl"},
         "us",
         keys({"n", "i", "dead_tilde", "n", "o", "dead_diaeresis", "e"}),
         "niñoë.png"},
        {"the compose key on right Alt",
         {"-layout", "us", "-option", "compose:ralt"},
         "us",
         keys({"c", "a", "f", "Multi_key", "e", "apostrophe", "Multi_key", "o", "e", "Multi_key", "C", "equal"}),
         "caféœ€.png"},
    };

    std::optional<RunningProgram> program;
    {
        const WithoutLocale plainC;
        program.emplace(folder.getChildFile("home"), photo);
    }
    ASSERT_GT(program->pid, 0);
    ASSERT_TRUE(program->waitForStillWindow()) << "the program's window never showed or never came to rest";
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++index;
        KeyboardLayout layout;
        ASSERT_TRUE(layout.use(c.layout, c.layoutName)) << "setxkbmap " << c.layout.joinIntoString(" ");
        const juce::String name = juce::String::fromUTF8(c.written);
        const juce::StringArray before = fileNamesIn(photos);
        ASSERT_TRUE(program->waitUntilStill());
        xdotool({"mousemove", juce::String(program->area.getX() + 100), juce::String(program->area.getY() + 200)});
        xdotool({"key", "ctrl+s"});
        const juce::String dialog = windowWithTheKeys("^Save Image Location$");
        if (dialog.isEmpty())
        {
            saveScreenshot("dead-keys-no-dialog-" + juce::String(index));
            FAIL() << "the save dialog never came with the keys";
        }
        juce::StringArray typed{"key", "ctrl+a"};
        typed.addArray(c.keys);
        typed.add("Return");
        xdotool(typed);
        const bool written =
            comesAbout(60, 200,
                       [&]
                       {
                           return photos.getChildFile(name).existsAsFile() &&
                                  xdotool({"search", "--onlyvisible", "--name", "^Save Image Location$"}).isEmpty();
                       });
        if (!written)
        {
            saveScreenshot("dead-keys-not-written-" + juce::String(index));
            // The next case starts from the main window.
            xdotool({"key", "Escape"});
            xdotool({"key", "Escape"});
        }
        // The one file written is the one the keys name.
        EXPECT_EQ(newFiles(photos, before).joinIntoString(", "), name);
    }

    // The open dialog's path takes them alike, the compose key in the midst
    // of a path typed straight after Ctrl+O; the shortcuts work once the
    // sequences are done with: Ctrl+Q quits.
    {
        const juce::File crepe = photos.getChildFile(juce::String::fromUTF8("crêpe.jpg"));
        ASSERT_TRUE(photo.copyFileTo(crepe));
        KeyboardLayout layout;
        ASSERT_TRUE(layout.use({"-layout", "us", "-option", "compose:ralt"}, "us"));
        ASSERT_TRUE(program->waitUntilStill());
        // (xdotool types every word after "type" as text: the keys go in a run of their own.)
        xdotool({"key", "ctrl+o", "type", "--delay", "20", photos.getFullPathName() + "/"});
        xdotool({"key", "c", "r", "Multi_key", "asciicircum", "e", "p", "e", "period", "j", "p", "g", "Return"});
        if (!comesAbout(60, 200, [&] { return program->title() == crepe.getFileName(); }))
        {
            saveScreenshot("dead-keys-not-opened");
            ADD_FAILURE() << "the photo never opened; the window's title is \"" << program->title() << "\"";
            xdotool({"key", "Escape"});
        }
        ASSERT_TRUE(program->waitUntilStill());
        xdotool({"key", "ctrl+q"});
        EXPECT_EQ(program->waitForEnd(90), 0) << "Ctrl+Q did not quit";
    }
    EXPECT_EQ(program->standardError(), juce::String());
}
