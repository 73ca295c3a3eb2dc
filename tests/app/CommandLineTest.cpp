#include "app/CommandLine.h"
#include "app/QvelMainWindow.h"
#include "app/ZovuviruAppComponent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(CommandLine, RestartJobSplitsAtTheFirstCommaAndStripsQuotes)
{
    struct Case
    {
        const char* commandLine;
        bool isJob;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {"-r /a b/x.jpg,out/y.png", true, "/a b/x.jpg", "out/y.png"},
        {"-r \"/a b/x.jpg,out/y.png\"", true, "/a b/x.jpg", "out/y.png"},
        {"-r   /a b/x.jpg ,  out/y.png  ", true, "/a b/x.jpg ", "out/y.png"},
        {"-r /a/x.jpg", true, "/a/x.jpg", ""},
        {"-r /a/x.jpg,out/y,z.png", true, "/a/x.jpg", "out/y,z.png"},
        {"-r \"\"\\\\server\\x.jpg\"", true, "server\\x.jpg", ""},
        {"-r", true, "", ""},
        {"/a/x.jpg", false, "", ""},
        {" -r /a/x.jpg", false, "", ""},
    };
    for (const Case& c : cases)
    {
        const CommandLine::RestartJob job = CommandLine::parseRestartJob(c.commandLine);
        EXPECT_EQ(job.isRestartJob, c.isJob) << c.commandLine;
        EXPECT_EQ(job.source, juce::String(c.source)) << c.commandLine;
        EXPECT_EQ(job.destination, juce::String(c.destination)) << c.commandLine;
    }
}

// The program reads a -r job from its arguments before the framework starts:
// joined, they make the text the framework hands over, so both find one job.
TEST(CommandLine, ArgumentsJoinIntoTheFrameworksCommandLine)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* commandLine;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {{"-r", "/a b/x.jpg,out/y.png"}, "-r \"/a b/x.jpg,out/y.png\"", "/a b/x.jpg", "out/y.png"},
        {{"-r/a/x.jpg,y.png"}, "-r/a/x.jpg,y.png", "/a/x.jpg", "y.png"},
        {{"-r", "/a/x.jpg,", "y.png"}, "-r /a/x.jpg, y.png", "/a/x.jpg", "y.png"},
        {{"-r", "\"/a b/x.jpg,y.png\""}, "-r \"/a b/x.jpg,y.png\"", "/a b/x.jpg", "y.png"},
    };
    for (const Case& c : cases)
    {
        const juce::String commandLine = CommandLine::joinArguments(c.arguments);
        EXPECT_EQ(commandLine, juce::String(c.commandLine));
        const CommandLine::RestartJob job = CommandLine::parseRestartJob(commandLine);
        EXPECT_TRUE(job.isRestartJob) << commandLine;
        EXPECT_EQ(job.source, juce::String(c.source)) << commandLine;
        EXPECT_EQ(job.destination, juce::String(c.destination)) << commandLine;
    }
}

// The program's own arguments are split at the comma as the bytes they are:
// a path in UTF-8 is taken as typed, one that is not comes back escaped
// (never decoded into another path, never with the comma and the
// destination swallowed) and leaves the job's paths empty.
TEST(CommandLine, RestartJobArgumentsAreSplitAsBytes)
{
    struct Case
    {
        std::vector<const char*> arguments; // after the program's name
        const char* source;
        const char* destination;
        const char* undecodable;
    };
    const Case cases[] = {
        {{"-r", "/a/\xff\xfe.jpg,/b/y.png"}, "", "", "/a/\\xff\\xfe.jpg"},
        {{"-r", "/a/\xe9t\xe9.jpg,/b/y.png"}, "", "", "/a/\\xe9t\\xe9.jpg"}, // Latin-1
        {{"-r", "/a/x.jpg,/b/\xe9t\xe9.png"}, "", "", "/b/\\xe9t\\xe9.png"},
        {{"-r", "/a/x\xe2\x82,/b/y.png"}, "", "", "/a/x\\xe2\\x82"},             // cut inside a character
        {{"-r", "/a/\xc0\xaf.jpg,/b/y.png"}, "", "", "/a/\\xc0\\xaf.jpg"},       // overlong "/"
        {{"-r", "/a/\xed\xa0\x80.jpg,y.png"}, "", "", "/a/\\xed\\xa0\\x80.jpg"}, // a surrogate
        {{"-r", "/a b/\xff.jpg,y.png"}, "", "", "/a b/\\xff.jpg"},
        {{"-r", "/a/été.jpg,", "/b/絵🎨.png"}, "/a/été.jpg", "/b/絵🎨.png", ""},
        {{"-r/a/x.jpg,y.png"}, "/a/x.jpg", "y.png", ""},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv{"Zovuviru"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        juce::String undecodable = "left from before";
        const CommandLine::RestartJob job =
            CommandLine::restartJobFromArguments(int(argv.size()), argv.data(), undecodable);
        const juce::String shown = CommandLine::escapeInvalidUtf8(c.arguments.back());
        EXPECT_TRUE(job.isRestartJob) << shown;
        EXPECT_EQ(job.source, juce::String::fromUTF8(c.source)) << shown;
        EXPECT_EQ(job.destination, juce::String::fromUTF8(c.destination)) << shown;
        EXPECT_EQ(undecodable, juce::String::fromUTF8(c.undecodable)) << shown;
    }
    juce::String undecodable;
    const char* window[] = {"Zovuviru", "/a/\xff.jpg"};
    EXPECT_FALSE(CommandLine::restartJobFromArguments(2, window, undecodable).isRestartJob);
}

// A photo's path may hold commas: the job takes the comma whose left part
// names a file (folders do not count); with none, the first, as ever. Where
// several would do, it refuses and says how to put the photo in quotes,
// which settles it whatever exists.
TEST(CommandLine, RestartJobSplitsAfterThePhotoThatExists)
{
    const juce::File folder = TestEnvironment::makeTempFolder("command-line-commas");
    for (const char* name : {"Paris, 2024/a.jpg", "a.jpg", "a.jpg,b.jpg", "x,y.jpg", "it's.jpg", "it's.jpg,2.jpg"})
        ASSERT_TRUE(folder.getChildFile(name).create().wasOk()) << name;
    ASSERT_TRUE(folder.getChildFile("Paris").createDirectory().wasOk());
    const CommandLine::FileOfPath inFolder = [&](const juce::String& path) { return folder.getChildFile(path); };
    struct Case
    {
        const char* commandLine;
        const char* source;
        const char* destination;
        const char* refusal;
    };
    const Case cases[] = {
        {"-r Paris, 2024/a.jpg,out.png", "Paris, 2024/a.jpg", "out.png", ""},
        {"-r \"Paris, 2024/a.jpg,out, 2.png\"", "Paris, 2024/a.jpg", "out, 2.png", ""},
        {"-r a.jpg,out,1.png", "a.jpg", "out,1.png", ""},
        {"-r x,y.jpg,out.png", "x,y.jpg", "out.png", ""},
        {"-r x,y.jpg", "x,y.jpg", "", ""},
        {"-r missing, 2024/a.jpg,out.png", "missing", "2024/a.jpg,out.png", ""},
        {"-r Paris,out.png", "Paris", "out.png", ""},
        {"-r a.jpg,b.jpg,c.png", "", "",
         "-r a.jpg,b.jpg,c.png: the photo could be \"a.jpg\" or \"a.jpg,b.jpg\" (each names a file); put the photo "
         "in double quotes to say which: -r '\"a.jpg\",b.jpg,c.png' or -r '\"a.jpg,b.jpg\",c.png'"},
        {"-r it's.jpg,2.jpg,c.png", "", "",
         "-r it's.jpg,2.jpg,c.png: the photo could be \"it's.jpg\" or \"it's.jpg,2.jpg\" (each names a file); put "
         "the photo in double quotes to say which: -r '\"it'\\''s.jpg\",2.jpg,c.png' or "
         "-r '\"it'\\''s.jpg,2.jpg\",c.png'"},
        {"-r \"a.jpg,b.jpg\",c.png", "a.jpg,b.jpg", "c.png", ""},
        {"-r \"a.jpg\",b.jpg,c.png", "a.jpg", "b.jpg,c.png", ""},
        {"-r \"a.jpg,b.jpg\",\"c d.png\"", "a.jpg,b.jpg", "c d.png", ""},
        {"-r \"q,r.jpg\",c.png", "q,r.jpg", "c.png", ""}, // said outright, whether it exists or not
    };
    for (const Case& c : cases)
    {
        const CommandLine::RestartJob job = CommandLine::parseRestartJob(c.commandLine, inFolder);
        EXPECT_TRUE(job.isRestartJob) << c.commandLine;
        EXPECT_EQ(job.source, juce::String(c.source)) << c.commandLine;
        EXPECT_EQ(job.destination, juce::String(c.destination)) << c.commandLine;
        EXPECT_EQ(job.refusal, juce::String(c.refusal)) << c.commandLine;
    }
}

// Blanks that the command line puts after the comma are not the painting's;
// those at its end or inside its own quotes are, as the shell handed them.
TEST(CommandLine, RestartJobKeepsThePaintingsOwnBlanks)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {{"-r", "/a/x.jpg,out.png "}, "/a/x.jpg", "out.png "},
        {{"-r", "/a/x.jpg,my painting .png  "}, "/a/x.jpg", "my painting .png  "},
        {{"-r", "/a/x.jpg, out.png"}, "/a/x.jpg", "out.png"},
        {{"-r", "/a/x.jpg,", "out.png"}, "/a/x.jpg", "out.png"},
        {{"-r", "/a/x.jpg,\"painting .jpg\""}, "/a/x.jpg", "painting .jpg"},
        {{"-r", "/a/x.jpg,\" painting.jpg \""}, "/a/x.jpg", " painting.jpg "},
        {{"-r", "/a/x.jpg ,out.png"}, "/a/x.jpg ", "out.png"},
    };
    for (const Case& c : cases)
    {
        const juce::String commandLine = CommandLine::joinArguments(c.arguments);
        const CommandLine::RestartJob job = CommandLine::parseRestartJob(commandLine);
        EXPECT_TRUE(job.isRestartJob) << commandLine;
        EXPECT_EQ(job.source, juce::String(c.source)) << commandLine;
        EXPECT_EQ(job.destination, juce::String(c.destination)) << commandLine;
    }
}

// "-r" glued to the rest of its argument is a job only where that could be
// one: a photo and a painting, and no file of the argument's name. A photo
// whose name begins with "-r" is a photo to open.
TEST(CommandLine, RestartJobGluedToAPathThatNamesAFileIsNoJob)
{
    const juce::File folder = TestEnvironment::makeTempFolder("command-line-dash-r");
    for (const char* name : {"-rose.jpg", "-rose,1.jpg", "-rx"})
        ASSERT_TRUE(folder.getChildFile(name).create().wasOk()) << name;
    const CommandLine::FileOfPath inFolder = [&](const juce::String& path) { return folder.getChildFile(path); };
    struct Case
    {
        juce::StringArray arguments;
        bool isJob;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {{"-rose.jpg"}, false, "", ""},
        {{"-rosa.jpg"}, false, "", ""}, // no such file, and no painting named
        {{"-rose,1.jpg"}, false, "", ""},
        {{"-rose red.jpg"}, false, "", ""},
        {{"-rx,out.png"}, true, "x", "out.png"},
        {{"-r", "-rose.jpg,out.png"}, true, "-rose.jpg", "out.png"},
        {{"-r"}, true, "", ""},
        {{"-r", "-rx"}, true, "-rx", ""},
    };
    for (const Case& c : cases)
    {
        const juce::String commandLine = CommandLine::joinArguments(c.arguments);
        const CommandLine::RestartJob job = CommandLine::parseRestartJob(commandLine, inFolder);
        EXPECT_EQ(job.isRestartJob, c.isJob) << commandLine;
        EXPECT_EQ(job.source, juce::String::fromUTF8(c.source)) << commandLine;
        EXPECT_EQ(job.destination, juce::String::fromUTF8(c.destination)) << commandLine;
    }
}

// The program's own arguments find the photo's comma as the parse of the
// framework's text does, and a refusal shows bytes that are not UTF-8
// escaped, as the job shows such a path.
TEST(CommandLine, RestartJobArgumentsFindThePhotosComma)
{
    const juce::File folder = TestEnvironment::makeTempFolder("command-line-argument-commas");
    for (const char* name : {"Paris, 2024/a.jpg", "a.jpg", "a.jpg,b.jpg"})
        ASSERT_TRUE(folder.getChildFile(name).create().wasOk()) << name;
    const std::string at = folder.getFullPathName().toStdString() + "/";
    struct Case
    {
        std::string argument;
        std::string source;
        std::string destination;
        std::string refusal;
    };
    const Case cases[] = {
        {at + "Paris, 2024/a.jpg,out.png", at + "Paris, 2024/a.jpg", "out.png", ""},
        {at + "a.jpg,out,1.png", at + "a.jpg", "out,1.png", ""},
        {at + "a.jpg,b.jpg,\xff.png", "", "",
         "-r " + at + "a.jpg,b.jpg,\\xff.png: the photo could be \"" + at + "a.jpg\" or \"" + at +
             "a.jpg,b.jpg\" (each names a file); put the photo in double quotes to say which: -r '\"" + at +
             "a.jpg\",b.jpg,\\xff.png' or -r '\"" + at + "a.jpg,b.jpg\",\\xff.png'"},
    };
    for (const Case& c : cases)
    {
        const char* argv[] = {"Zovuviru", "-r", c.argument.c_str()};
        juce::String undecodable;
        const CommandLine::RestartJob job = CommandLine::restartJobFromArguments(3, argv, undecodable);
        const juce::String shown = CommandLine::escapeInvalidUtf8(c.argument);
        EXPECT_TRUE(job.isRestartJob) << shown;
        EXPECT_EQ(job.source, juce::String::fromUTF8(c.source.c_str())) << shown;
        EXPECT_EQ(job.destination, juce::String::fromUTF8(c.destination.c_str())) << shown;
        EXPECT_EQ(job.refusal, juce::String::fromUTF8(c.refusal.c_str())) << shown;
        EXPECT_EQ(undecodable, juce::String()) << shown;
    }
}

// Double quotes in a job's paths are taken in pairs, as the shell handed
// them over: quotes around the whole text or around one path go with their
// partner; a quote with no partner goes at the text's ends (at the start with
// the back-slashes behind it) and is the name's elsewhere. Without the quotes around
// it, the whole text is split as one typed without them: at the comma whose
// left part names a file, and it is a photo given without a painting only
// where none does ("c,d.jpg" beside no file "c"). An empty pair names no
// photo. The program's arguments and the framework's text (the same
// arguments joined) find the same job, except where only the arguments show
// that the painter typed the quotes around a path holding a blank.
TEST(CommandLine, RestartJobTakesQuotesInPairs)
{
    const juce::File folder = TestEnvironment::makeTempFolder("command-line-quotes");
    for (const char* name : {"plain.jpg", "a", "my photo", "x \"y\".jpg", "c,d.jpg"})
        ASSERT_TRUE(folder.getChildFile(name).create().wasOk()) << name;
    struct Case
    {
        std::vector<const char*> arguments; // after the program's name
        const char* source;
        const char* destination;
        const char* frameworkSource = nullptr; // when the framework's text finds another job
        const char* frameworkDestination = nullptr;
    };
    const Case cases[] = {
        {{"-r", "plain.jpg,\"my painting\".png"}, "plain.jpg", "\"my painting\".png"},
        {{"-r", "plain.jpg,\"my\" painting.png"}, "plain.jpg", "\"my\" painting.png"},
        {{"-r", "plain.jpg,\"my painting.png\""}, "plain.jpg", "my painting.png"},
        {{"-r", "plain.jpg,\"painting.png\""}, "plain.jpg", "painting.png"},
        {{"-r", "plain.jpg, \"my painting.png\""}, "plain.jpg", "my painting.png"},
        {{"-r", "plain.jpg,", "my painting.png"}, "plain.jpg", "my painting.png"},
        {{"-r", "plain.jpg,\"painting.png"}, "plain.jpg", "\"painting.png"},
        {{"-r", "plain.jpg,painting.png\""}, "plain.jpg", "painting.png"},
        {{"-r", "plain.jpg,my \"painting.png"}, "plain.jpg", "my \"painting.png"},
        {{"-r", "\"plain.jpg,painting.png"}, "plain.jpg", "painting.png"},
        {{"-r", "\"\\plain.jpg,painting.png"}, "plain.jpg", "painting.png"},
        {{"-r", "\",out.png"}, "", "out.png"},
        {{"-r", "\"plain.jpg\",\"my painting\".png"}, "plain.jpg", "\"my painting\".png"},
        {{"-r", "x \"y\".jpg,out.png"}, "x \"y\".jpg", "out.png"},
        {{"-r", "\"a,b.jpg\""}, "a", "b.jpg"},
        {{"-r", "\"a,b.jpg\","}, "a,b.jpg", ""},
        {{"-r", "\"a,b.jpg\",c.png"}, "a,b.jpg", "c.png"},
        {{"-r", "\"plain.jpg\""}, "plain.jpg", ""},
        {{"-r", "\"plain.jpg,out.png\""}, "plain.jpg", "out.png"},
        {{"-r", "\"plain.jpg, out.png\""}, "plain.jpg", "out.png"},
        {{"-r", "\"plain.jpg,\"my painting\".png\""}, "plain.jpg", "\"my painting\".png"},
        {{"-r", "\"c,d.jpg\""}, "c,d.jpg", ""},
        {{"-r", "\"q,r.jpg\""}, "q", "r.jpg"}, // neither exists: the first comma, as without quotes
        {{"-r", "\"\",out.png"}, "", "out.png"},
        {{"-r", "\"\",\"my painting.png\""}, "", "my painting.png"},
        {{"-r\"a,b.jpg\""}, "a", "b.jpg"},
        {{"-r\"c,d.jpg\""}, "c,d.jpg", ""},
        {{"-r", "a,b.jpg"}, "a", "b.jpg"},
        {{"-r", "my photo,b.jpg"}, "my photo", "b.jpg"},
        {{"-r", "\"my photo,b.jpg\""}, "my photo", "b.jpg"},
        {{"-r", "my photo,\"b c.png"}, "my photo", "\"b c.png", "my photo", "b c.png"},
        {{"-r", "my photo,b.png\""}, "my photo", "b.png"},
    };
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(folder.setAsCurrentWorkingDirectory());
    for (const Case& c : cases)
    {
        std::vector<const char*> argv{"Zovuviru"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        juce::StringArray arguments;
        for (const char* argument : c.arguments)
            arguments.add(argument);
        const juce::String shown = arguments.joinIntoString(" | ");
        juce::String undecodable;
        const CommandLine::RestartJob job =
            CommandLine::restartJobFromArguments(int(argv.size()), argv.data(), undecodable);
        EXPECT_TRUE(job.isRestartJob) << shown;
        EXPECT_EQ(job.source, juce::String(c.source)) << shown;
        EXPECT_EQ(job.destination, juce::String(c.destination)) << shown;
        EXPECT_EQ(job.refusal, juce::String()) << shown;
        const CommandLine::RestartJob framework = CommandLine::parseRestartJob(CommandLine::joinArguments(arguments));
        EXPECT_EQ(framework.source, juce::String(c.frameworkSource != nullptr ? c.frameworkSource : c.source)) << shown;
        EXPECT_EQ(framework.destination,
                  juce::String(c.frameworkSource != nullptr ? c.frameworkDestination : c.destination))
            << shown;
    }
    ASSERT_TRUE(before.setAsCurrentWorkingDirectory());
}

// The two command lines of a job as the program's documentation gives them:
// a photo and a painting, and the same two paths inside one pair of double
// quotes, which go before the text is split. Both mark the same job, from
// the program's own arguments and from the framework's text alike.
TEST(CommandLine, ThePlainJobAndTheJobInOnePairOfQuotes)
{
    const juce::File folder = TestEnvironment::makeTempFolder("command-line-plain-and-quoted");
    const juce::File photo = folder.getChildFile("a.jpg");
    ASSERT_TRUE(photo.create().wasOk());
    const juce::String source = photo.getFullPathName();
    const juce::String destination = folder.getChildFile("out").getChildFile("a.jpg").getFullPathName();
    const juce::String paths = source + "," + destination;
    for (const juce::String& argument : {paths, paths.quoted('"')})
    {
        SCOPED_TRACE(argument);
        const std::string bytes = argument.toStdString();
        const char* argv[] = {"Zovuviru", "-r", bytes.c_str()};
        juce::String undecodable;
        const CommandLine::RestartJob job = CommandLine::restartJobFromArguments(3, argv, undecodable);
        EXPECT_TRUE(job.isRestartJob);
        EXPECT_EQ(job.source, source);
        EXPECT_EQ(job.destination, destination);
        EXPECT_EQ(job.refusal, juce::String());
        const CommandLine::RestartJob framework = CommandLine::parseRestartJob("-r " + argument);
        EXPECT_TRUE(framework.isRestartJob);
        EXPECT_EQ(framework.source, source);
        EXPECT_EQ(framework.destination, destination);
    }
}

TEST(CommandLine, QuotesGoOnlyAtTheEnds)
{
    EXPECT_EQ(CommandLine::stripQuotes("\"/a b/x.jpg\""), "/a b/x.jpg");
    EXPECT_EQ(CommandLine::stripQuotes("/a \"b\"/x.jpg"), "/a \"b\"/x.jpg");
    EXPECT_EQ(CommandLine::stripQuotes("x.jpg\""), "x.jpg");
    EXPECT_EQ(CommandLine::stripQuotes("\\x.jpg"), "\\x.jpg");
}

TEST(CommandLine, RelativePathsCountFromTheWorkingFolder)
{
    const juce::File here = juce::File::getCurrentWorkingDirectory();
    EXPECT_EQ(CommandLine::resolvePath("out/y.png"), here.getChildFile("out").getChildFile("y.png"));
    EXPECT_EQ(CommandLine::resolvePath("/a b/x.jpg"), juce::File("/a b/x.jpg"));
}

TEST(MainWindow, ContentSizeFollowsTheDesktopWidth)
{
    struct Case
    {
        int desktopWidth, width, height;
    };
    const Case cases[] = {
        {3840, 1152, 748}, {1280, 1024, 601}, {7000, 1920, 1365}, {3413, 1024, 664}, {6400, 1920, 1248}};
    for (const Case& c : cases)
    {
        const juce::Point<int> size = QvelMainWindow::contentSizeForDesktopWidth(c.desktopWidth);
        EXPECT_EQ(size, juce::Point<int>(c.width, c.height)) << c.desktopWidth;
    }
}

TEST(MainComponent, RenderSizeSettingSelectsTheBox)
{
    struct Case
    {
        int renderSize, processors, side;
    };
    const Case cases[] = {{0, 8, 850},   {1, 8, 1400}, {2, 8, 1999}, {5, 8, 1999},
                          {-1, 8, 1999}, {2, 1, 1600}, {0, 1, 850}};
    for (const Case& c : cases)
        EXPECT_EQ(ZovuviruAppComponent::renderSizeSide(c.renderSize, c.processors), c.side)
            << c.renderSize << " on " << c.processors;
}

TEST(MainComponent, HostTextNamesTheHostKind)
{
    struct Case
    {
        const char* text;
        uint32_t kind;
    };
    const Case cases[] = {{"", 0},
                          {"/opt/Adobe/Lightroom Classic/lightroom", 4},
                          {"/opt/LIGHTROOM/photoshop", 4},
                          {"photoshop ", 2},
                          {"/opt/Photoshop/Photoshop", 0},
                          {"/opt/Corel/paintShop", 9},
                          {"/opt/serif/Photo.exe", 10},
                          {"/opt/serif/photo.exe", 0},
                          {"/opt/Affinity/bin/x", 10},
                          {"/usr/bin/bash", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GenericAppComponent::hostKindFromText(c.text), c.kind) << c.text;
}

TEST(MainComponent, HostKindQuestions)
{
    // For each asked kind, the host kinds 0..10 that answer yes.
    const std::pair<int, std::vector<uint32_t>> cases[] = {
        {1, {2, 3, 4, 8, 9, 10}}, {7, {5, 6}}, {0, {0}}, {4, {4}}, {8, {8}}};
    for (const auto& c : cases)
        for (uint32_t host = 0; host <= 10; ++host)
        {
            const bool expected = std::find(c.second.begin(), c.second.end(), host) != c.second.end();
            EXPECT_EQ(GenericAppComponent::hostKindMatches(host, c.first), expected) << c.first << " " << host;
        }
}
