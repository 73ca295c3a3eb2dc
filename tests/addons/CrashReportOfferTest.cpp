// The crash-report offer against a loopback HTTP server: which dumps count as
// new, the question answered through real clicks on the message box, what the
// server receives, and what happens when it fails. The last test crashes the
// real program three times and sends one of the dumps its crash layer left.
#include "addons/crash/CrashReportOffer.h"
#include "addons/crash/SxEmailCrashesThread.h"
#include "platform/ApplicationIdentity.h"
#include "support/TestEnvironment.h"
#include "widgets/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <csignal>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// One form part as the server saw it.
struct FormPart
{
    std::string name, filename, contentType, content;
};

// A plain HTTP server on 127.0.0.1 (a free port) that keeps every request it
// gets and answers each with the status it is given.
class LoopbackServer
{
public:
    explicit LoopbackServer(int statusToAnswer = 200) : status(statusToAnswer)
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 8) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback server";
        port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        stopping = true;
        worker.join();
        close(listener);
    }

    juce::String url() const { return "http://127.0.0.1:" + juce::String(port); }

    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    // The request line, the headers and the body of one request.
    static std::string header(const std::string& request, const std::string& name)
    {
        const size_t at = request.find("\r\n" + name + ": ");
        if (at == std::string::npos)
            return {};
        const size_t start = at + name.size() + 4;
        return request.substr(start, request.find("\r\n", start) - start);
    }

    static std::vector<FormPart> formParts(const std::string& request)
    {
        std::vector<FormPart> parts;
        const std::string type = header(request, "Content-Type");
        const size_t b = type.find("boundary=");
        const size_t bodyStart = request.find("\r\n\r\n");
        if (b == std::string::npos || bodyStart == std::string::npos)
            return parts;
        const std::string delimiter = "--" + type.substr(b + 9);
        const std::string body = request.substr(bodyStart + 4);
        size_t at = body.find(delimiter);
        while (at != std::string::npos)
        {
            const size_t start = at + delimiter.size();
            if (body.compare(start, 2, "--") == 0)
                break;
            const size_t next = body.find("\r\n" + delimiter, start);
            if (next == std::string::npos)
                break;
            const std::string part = body.substr(start + 2, next - start - 2);
            const size_t split = part.find("\r\n\r\n");
            const std::string head = "\r\n" + part.substr(0, split);
            FormPart formPart;
            formPart.content = part.substr(split + 4);
            const std::string disposition = header(head, "Content-Disposition");
            auto quoted = [&](const std::string& key) {
                const size_t k = disposition.find(key + "=\"");
                return k == std::string::npos ? std::string()
                                              : disposition.substr(k + key.size() + 2,
                                                                   disposition.find('"', k + key.size() + 2) -
                                                                       (k + key.size() + 2));
            };
            formPart.name = quoted("name");
            formPart.filename = quoted("filename");
            formPart.contentType = header(head, "Content-Type");
            parts.push_back(formPart);
            at = next + 2;
        }
        return parts;
    }

private:
    void serve()
    {
        while (!stopping)
        {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::string request = readRequest(connection);
            const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                      " Reply\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            (void)!write(connection, reply.data(), reply.size());
            close(connection);
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(std::move(request));
        }
    }

    static std::string readRequest(int connection)
    {
        std::string request;
        char buffer[4096];
        size_t expected = std::string::npos;
        while (expected == std::string::npos || request.size() < expected)
        {
            pollfd p{connection, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                break;
            const ssize_t n = read(connection, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
            const size_t headerEnd = request.find("\r\n\r\n");
            if (expected == std::string::npos && headerEnd != std::string::npos)
                expected = headerEnd + 4 + std::stoul("0" + header(request, "Content-Length"));
        }
        return request;
    }

    int status;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::string> received;
    std::thread worker;
};

// The application's settings with the server set (empty: off), installed
// through the widget host; empty dump folder and crash settings.
struct OfferFixture
{
    WindowTest::RecordingHost host;
    juce::File settingsFile = TestEnvironment::makeTempFolder("crash-settings").getChildFile("Zovuviru.plist");
    juce::PropertiesFile settings{settingsFile, juce::PropertiesFile::Options()};
    juce::File folder = CrashReports::dumpFolder();

    explicit OfferFixture(const juce::String& server)
    {
        unsetenv("http_proxy");
        folder.deleteRecursively();
        folder.createDirectory();
        CrashReports::settingsFile().deleteFile();
        settings.setValue(CrashReports::serverSettingKey, server);
        host.settings = &settings;
    }
    ~OfferFixture()
    {
        // Nothing may be left waiting for the next test.
        WindowTest::pumpUntil([] { return !CrashReports::isBusy(); }, 20000);
        while (auto* alert = openAlert(100))
            alert->exitModalState(0);
    }

    juce::File addDump(const juce::String& name, const juce::String& text = "signal 11 (SIGSEGV)\n")
    {
        const juce::File file = folder.getChildFile(name);
        file.replaceWithText(text);
        return file;
    }
    static juce::String storedNames()
    {
        return CrashReports::openSettings()->getValue(CrashReports::dumpNamesKey);
    }
    static void storeNames(const juce::String& names)
    {
        auto crashes = CrashReports::openSettings();
        crashes->setValue(CrashReports::dumpNamesKey, names);
        crashes->saveIfNeeded();
    }

    static juce::AlertWindow* openAlert(int timeout = 3000)
    {
        juce::AlertWindow* alert = nullptr;
        WindowTest::pumpUntil(
            [&] {
                alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
                return alert != nullptr && alert->isShowing();
            },
            timeout);
        return alert;
    }
    // Clicks the box's button of that text, as the user would.
    static void answer(juce::AlertWindow& alert, const juce::String& buttonText)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button != nullptr && button->getButtonText() == buttonText)
            {
                WindowTest::click(*button, button->getLocalBounds().getCentre());
                return;
            }
        ADD_FAILURE() << "no button " << buttonText;
    }
    // Waits for the box with this title and answers it.
    static bool answer(const juce::String& title, const juce::String& buttonText)
    {
        juce::AlertWindow* alert = openAlert(20000);
        if (alert == nullptr || alert->getName() != title)
        {
            ADD_FAILURE() << "waiting for \"" << title << "\", found "
                          << (alert != nullptr ? alert->getName() + ": " + alert->getDescription() : "none");
            return false;
        }
        // A box that has only just been mapped may miss the first click.
        juce::Component::SafePointer<juce::Component> watched(alert);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            WindowTest::pump(100);
            if (watched == nullptr || juce::Component::getCurrentlyModalComponent() != alert)
                return true;
            answer(*alert, buttonText);
            if (WindowTest::pumpUntil([&] { return watched == nullptr || juce::Component::getCurrentlyModalComponent() != alert; }, 1000))
                return true;
        }
        return false;
    }
};

std::string contentOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}
} // namespace

TEST(CrashReportOffer, OnlyRegularDumpFilesDirectlyInTheFolderAreListed)
{
    const juce::File folder = TestEnvironment::makeTempFolder("dumps");
    const juce::File outside = TestEnvironment::makeTempFolder("outside").getChildFile("secret.txt");
    outside.replaceWithText("private");
    folder.getChildFile("crash-100-7.dump").replaceWithText("a");
    folder.getChildFile("crash-99-7.dump").replaceWithText("b");
    folder.getChildFile("notes.txt").replaceWithText("foreign");
    folder.getChildFile("crash-1-2.dump.bak").replaceWithText("foreign");
    folder.getChildFile("sub").getChildFile("crash-5-5.dump").create();
    folder.getChildFile("crash-5-6.dump").createDirectory();
    outside.createSymbolicLink(folder.getChildFile("crash-6-6.dump"), true);
    folder.getChildFile("crash-7-7.dump")
        .replaceWithData(std::string(size_t(CrashReports::maxDumpBytes) + 1, 'x').data(),
                         size_t(CrashReports::maxDumpBytes) + 1);

    std::vector<juce::String> names;
    for (const auto& file : CrashReports::listDumps(folder))
        names.push_back(file.getFileName());
    EXPECT_EQ(names, (std::vector<juce::String>{"crash-100-7.dump", "crash-99-7.dump"}));

    juce::MemoryBlock bytes;
    EXPECT_TRUE(CrashReports::readDump(folder.getChildFile("crash-99-7.dump"), bytes));
    EXPECT_EQ(bytes.toString(), "b");
    EXPECT_FALSE(CrashReports::readDump(folder.getChildFile("crash-6-6.dump"), bytes)) << "a link is not followed";
    EXPECT_FALSE(CrashReports::readDump(folder.getChildFile("crash-7-7.dump"), bytes)) << "too large";
    EXPECT_FALSE(CrashReports::readDump(outside, bytes)) << "not a dump's name";

    const struct
    {
        const char* name;
        bool dump;
    } cases[] = {{"crash-1765700000-4242.dump", true}, {"crash-1-2.dump", true},  {"crash--2.dump", false},
                 {"crash-1-.dump", false},             {"crash-1-2-3.dump", false}, {"crash-a-2.dump", false},
                 {"crash-1-2.dmp", false},             {"xcrash-1-2.dump", false}, {"crash-1-2.dump/", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CrashReports::isDumpName(c.name), c.dump) << c.name;
}

TEST(CrashReportOffer, SysinfoHasEightLabelledLines)
{
    const juce::String text = SxEmailCrashesThread::systemDescription();
    const juce::StringArray lines = juce::StringArray::fromTokens(text, "\n", {});
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(text.length() - text.removeCharacters("\r").length(), 7);
    const char* labels[] = {"App Architecture : x64", "CPU Vendor : ", "CPU Speed : ", "CPU Num of Cores/Threads : ",
                            "Memory Size : ",         "OS Name : ",    "OS Architecture : ", "OS Type : "};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[i].startsWith(labels[i])) << lines[i];
    EXPECT_TRUE(lines[2].endsWith(" mhz\r"));
    EXPECT_TRUE(lines[4].endsWith(" mbs\r"));
    EXPECT_EQ(lines[3].fromFirstOccurrenceOf(": ", false, false).trim().getIntValue(), juce::SystemStats::getNumCpus());
}

TEST(CrashReportOffer, NoServerNoDumpsOrOnlyKnownDumpsAskNothing)
{
    {
        LoopbackServer server;
        OfferFixture fixture("");
        fixture.addDump("crash-1-1.dump");
        offerCrashReportUpload();
        EXPECT_EQ(OfferFixture::openAlert(300), nullptr) << "no server set: off";
        EXPECT_EQ(OfferFixture::storedNames(), "");
    }
    {
        LoopbackServer server;
        OfferFixture fixture(server.url());
        offerCrashReportUpload();
        EXPECT_EQ(OfferFixture::openAlert(300), nullptr) << "no dumps";
        fixture.folder.deleteRecursively();
        offerCrashReportUpload();
        EXPECT_EQ(OfferFixture::openAlert(300), nullptr) << "no folder";

        fixture.folder.createDirectory();
        fixture.addDump("crash-1-1.dump");
        fixture.addDump("crash-2-2.dump");
        OfferFixture::storeNames("crash-1-1.dump;crash-2-2.dump");
        offerCrashReportUpload();
        EXPECT_EQ(OfferFixture::openAlert(300), nullptr) << "only known dumps";
        EXPECT_EQ(OfferFixture::storedNames(), "crash-1-1.dump;crash-2-2.dump");
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(CrashReportOffer, ThreeNewDumpsAskOnceSendTheFirstAndRememberAll)
{
    LoopbackServer server;
    OfferFixture fixture(server.url());
    const juce::File first = fixture.addDump("crash-10-1.dump", "signal 11 (SIGSEGV)\nbacktrace:\n#0 here\n");
    fixture.addDump("crash-11-1.dump");
    fixture.addDump("crash-12-1.dump");
    fixture.addDump("readme.txt", "never sent");
    fixture.folder.getChildFile("readme.txt").createSymbolicLink(fixture.folder.getChildFile("crash-13-1.dump"), true);

    offerCrashReportUpload();
    offerCrashReportUpload(); // while the question is open: nothing more
    ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "OK"));
    ASSERT_TRUE(OfferFixture::answer("Crash Report Sent", "OK"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "POST /crash/report-upload HTTP/1.1");
    const auto parts = LoopbackServer::formParts(requests[0]);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].name, "message");
    EXPECT_EQ(parts[0].content, ApplicationIdentity::current().getApplicationName().toStdString());
    EXPECT_EQ(parts[1].name, "filename");
    EXPECT_EQ(parts[1].content, "crash-10-1.dump");
    EXPECT_EQ(parts[2].name, "sysinfo");
    EXPECT_EQ(parts[3].name, "crashdump");
    EXPECT_EQ(parts[3].filename, "crash-10-1.dump");
    EXPECT_EQ(parts[3].contentType, "text/plain");
    EXPECT_EQ(parts[3].content, contentOf(first));

    EXPECT_EQ(OfferFixture::storedNames(), "crash-11-1.dump;crash-12-1.dump;crash-10-1.dump");
    offerCrashReportUpload();
    EXPECT_EQ(OfferFixture::openAlert(300), nullptr) << "all three are known now";
}

TEST(CrashReportOffer, CancelSendsNothingAndRemembersTheNames)
{
    LoopbackServer server;
    OfferFixture fixture(server.url());
    fixture.addDump("crash-20-1.dump");
    fixture.addDump("crash-21-1.dump");
    offerCrashReportUpload();
    ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "Cancel"));
    WindowTest::pump(300);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(OfferFixture::storedNames(), "crash-20-1.dump;crash-21-1.dump");
    EXPECT_FALSE(CrashReports::isBusy());
}

TEST(CrashReportOffer, AFailedUploadIsReportedAndOfferedAgain)
{
    // A server error, then nobody listening at all.
    for (int status : {500, 0})
    {
        auto server = std::make_unique<LoopbackServer>(status == 0 ? 200 : status);
        const juce::String url = server->url();
        if (status == 0)
            server.reset();
        OfferFixture fixture(url);
        fixture.addDump("crash-30-1.dump");
        fixture.addDump("crash-31-1.dump");

        offerCrashReportUpload();
        ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "OK")) << status;
        juce::AlertWindow* message = OfferFixture::openAlert(20000);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getName(), "Crash Report Not Sent");
        EXPECT_TRUE(message->getDescription().contains(status == 500 ? "status 500" : "could not be reached"))
            << message->getDescription();
        OfferFixture::answer(*message, "OK");
        EXPECT_EQ(OfferFixture::storedNames(), "crash-31-1.dump") << "the failed one is not remembered";
        if (server != nullptr)
        {
            EXPECT_EQ(server->requests().size(), 1u);
        }

        offerCrashReportUpload();
        ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "Cancel")) << "offered again";
        EXPECT_EQ(OfferFixture::storedNames(), "crash-31-1.dump;crash-30-1.dump");
    }
}

TEST(CrashReportOffer, StoredNamesAreComparedWhole)
{
    LoopbackServer server;
    OfferFixture fixture(server.url());
    // Names stored one after another without a separator: the new name
    // occurs inside them, but is not one of them.
    OfferFixture::storeNames("crash-5-1.dumpcrash-6-1.dump");
    fixture.addDump("crash-6-1.dump");
    offerCrashReportUpload();
    ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "Cancel"));
    EXPECT_EQ(OfferFixture::storedNames(), "crash-5-1.dumpcrash-6-1.dump;crash-6-1.dump");
}

TEST(CrashReportOffer, DumpsOfTheRealProgramReachTheServer)
{
    const juce::String program = juce::SystemStats::getEnvironmentVariable("ZOV_PROGRAM", {});
    ASSERT_TRUE(juce::File(program).existsAsFile()) << "ZOV_PROGRAM names the Zovuviru executable";
    LoopbackServer server;
    OfferFixture fixture(server.url());
    const juce::File runtime = TestEnvironment::makeTempFolder("runtime");
    const juce::File programSettings = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
                                           .getChildFile("Zovuviru")
                                           .getChildFile("Zovuviru.plist");

    // The program's own environment, with a runtime folder of its own so it
    // is the one instance; the data and settings folders are this test's.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            environment.emplace_back(*e);
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.getFullPathName().toStdString());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.toStdString();
    char* argv[] = {path.data(), nullptr};

    for (int run = 0; run < 3; ++run)
    {
        programSettings.deleteFile();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The settings are written once the main component exists, well after
        // the crash layer was installed.
        const bool started = WindowTest::pumpUntil([&] { return programSettings.existsAsFile(); }, 60000);
        kill(pid, started ? SIGSEGV : SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(started) << "run " << run;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "run " << run;
    }
    const auto dumps = CrashReports::listDumps(fixture.folder);
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(OfferFixture::storedNames(), "");

    offerCrashReportUpload();
    ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "OK"));
    ASSERT_TRUE(OfferFixture::answer("Crash Report Sent", "OK"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto parts = LoopbackServer::formParts(requests[0]);
    ASSERT_EQ(parts.size(), 4u);
    const char* names[] = {"message", "filename", "sysinfo", "crashdump"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(parts[i].name, names[i]);
    EXPECT_EQ(parts[1].content, dumps[0].getFileName().toStdString());
    EXPECT_EQ(std::count(parts[2].content.begin(), parts[2].content.end(), '\n'), 7);
    EXPECT_EQ(parts[2].content.find("\n"), parts[2].content.find("\r\n") + 1);
    EXPECT_EQ(parts[3].content, contentOf(dumps[0]));
    EXPECT_NE(parts[3].content.find("signal 11 (SIGSEGV)"), std::string::npos);
    EXPECT_EQ(CrashReports::splitNames(OfferFixture::storedNames()).size(), 3);
}
