// The crash-report offer against a loopback HTTPS server with a certificate
// made here: which dumps count as new, the question answered through real
// clicks on the message box, what the server receives, what happens when it
// fails, and that nothing goes out in clear text or to an unverified server. The last test crashes the
// real program three times and sends one of the dumps its crash layer left.
#include "addons/crash/CrashReportOffer.h"
#include "addons/crash/SxEmailCrashesThread.h"
#include "imaging/PropertiesFiles.h"
#include "platform/ApplicationIdentity.h"
#include "support/TestEnvironment.h"
#include "widgets/WindowTestSupport.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ctime>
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

// POSIX has the program declare this itself. The last test copies it to build the environment of
// the program it starts.
extern char** environ;

namespace
{
// One form part as the server saw it.
struct FormPart
{
    // The two names come from the quoted values of Content-Disposition and are empty when absent,
    // as is the content type. The content is the part's exact bytes.
    std::string name, filename, contentType, content;
};

// A self-signed certificate for 127.0.0.1, made once per run, and its PEM
// file, which the upload is told to trust.
struct TestCertificate
{
    // Both are PEM text. The key stays in memory for the server; only the certificate is written
    // to the file.
    std::string certificate, key;
    juce::File file;
};

// Built on the first call and shared from then on, so the server presents the very certificate
// that the fixture tells the upload to trust.
const TestCertificate& testCertificate()
{
    static const TestCertificate made = []
    {
        TestCertificate result;
        gnutls_x509_privkey_t key = nullptr;
        gnutls_x509_crt_t crt = nullptr;
        // GnuTLS calls return 0 on success. The && chain stops at the first failure and the later
        // steps are skipped, which leaves the texts empty; the server then reports that it has no
        // certificate.
        bool ok = gnutls_x509_privkey_init(&key) == 0 &&
                  gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1),
                                               0) == 0 &&
                  gnutls_x509_crt_init(&crt) == 0;
        const unsigned char serial[] = {0x01, 0x23};
        // An IP address in a certificate is stored as its raw bytes, not as text.
        const unsigned char loopback[] = {127, 0, 0, 1};
        const time_t now = std::time(nullptr);
        // Valid from an hour ago until a day ahead. The address is entered as an alternative name
        // because clients compare that with the host of the URL. The certificate is marked as an
        // authority and signed with its own key, so that one certificate can be both the server's
        // and the trusted root.
        ok = ok && gnutls_x509_crt_set_version(crt, 3) == 0 &&
             gnutls_x509_crt_set_serial(crt, serial, sizeof(serial)) == 0 &&
             gnutls_x509_crt_set_activation_time(crt, now - 3600) == 0 &&
             gnutls_x509_crt_set_expiration_time(crt, now + 86400) == 0 &&
             gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, "127.0.0.1", 9) == 0 &&
             gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, loopback, sizeof(loopback),
                                                  GNUTLS_FSAN_SET) == 0 &&
             gnutls_x509_crt_set_basic_constraints(crt, 1, -1) == 0 &&
             gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE | GNUTLS_KEY_KEY_CERT_SIGN) == 0 &&
             gnutls_x509_crt_set_key(crt, key) == 0 && gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0) == 0;
        // Filled twice in turn. Each export allocates its own buffer, which is copied and released
        // before the next one.
        gnutls_datum_t pem{};
        if (ok && gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &pem) == 0)
        {
            result.certificate.assign(reinterpret_cast<const char*>(pem.data), pem.size);
            gnutls_free(pem.data);
        }
        if (ok && gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &pem) == 0)
        {
            result.key.assign(reinterpret_cast<const char*>(pem.data), pem.size);
            gnutls_free(pem.data);
        }
        gnutls_x509_crt_deinit(crt);
        gnutls_x509_privkey_deinit(key);
        result.file = TestEnvironment::makeTempFolder("crash-tls").getChildFile("loopback.pem");
        result.file.replaceWithText(result.certificate);
        return result;
    }();
    return made;
}

// A server on 127.0.0.1 (a free port) that keeps every request it gets and
// answers each with the status it is given: HTTPS with the test certificate,
// or plain HTTP to show that nothing reaches it.
class LoopbackServer
{
public:
    // When the constructor returns, the socket is already listening, so url() can be used at once:
    // an early client waits in the queue until the thread accepts it.
    explicit LoopbackServer(int statusToAnswer = 200, bool useTls = true) : status(statusToAnswer), tls(useTls)
    {
        // A client that refuses the certificate hangs up at once; the answer
        // written to it then must fail, not kill the test process.
        std::signal(SIGPIPE, SIG_IGN);
        if (tls)
        {
            const TestCertificate& certificate = testCertificate();
            // GnuTLS declares its input pointer as non-const, hence the casts; the PEM texts are
            // only read.
            const gnutls_datum_t cert{
                reinterpret_cast<unsigned char*>(const_cast<char*>(certificate.certificate.data())),
                unsigned(certificate.certificate.size())};
            const gnutls_datum_t key{reinterpret_cast<unsigned char*>(const_cast<char*>(certificate.key.data())),
                                     unsigned(certificate.key.size())};
            if (gnutls_certificate_allocate_credentials(&credentials) != 0 ||
                gnutls_certificate_set_x509_key_mem(credentials, &cert, &key, GNUTLS_X509_FMT_PEM) != 0)
                ADD_FAILURE() << "no server certificate";
        }
        // Close-on-exec keeps the program started by the last test from inheriting the socket and
        // holding the port open.
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port in the address is still 0 here, which lets the system choose one; getsockname
        // then reads back which it was.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 8) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback server";
        port = ntohs(address.sin_port);
        // Started last, because the thread uses the listener and the credentials from its first
        // moment.
        worker = std::thread([this] { serve(); });
    }
    // An idle thread sees the flag within about 50 ms, its poll interval. It has to be joined
    // before the listener is closed and the credentials are freed, since it uses both.
    ~LoopbackServer()
    {
        stopping = true;
        worker.join();
        close(listener);
        if (credentials != nullptr)
            gnutls_certificate_free_credentials(credentials);
    }

    juce::String url() const { return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + juce::String(port); }
    // Counts accepted connections, including those whose handshake fails; requests() holds just
    // those that sent something. The tests use the difference to tell "never contacted" from
    // "contacted but sent nothing".
    int connections() const { return accepted; }

    // Hands out a copy made under the lock, as the server thread may add a request at any moment.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    // The request line, the headers and the body of one request.
    static std::string header(const std::string& request, const std::string& name)
    {
        // The line break in front of the name keeps it from matching in the middle of another
        // header. The match is case-sensitive.
        const size_t at = request.find("\r\n" + name + ": ");
        if (at == std::string::npos)
            return {};
        // Skips the line break, the name and the colon with its space. For "Content-Length", 14
        // characters long, the value starts 18 after the match.
        const size_t start = at + name.size() + 4;
        return request.substr(start, request.find("\r\n", start) - start);
    }

    // Splits a multipart body at its delimiter and returns the parts in the order sent. It returns
    // none without a boundary or a header end, and stops at the first part that is not closed by a
    // further delimiter.
    static std::vector<FormPart> formParts(const std::string& request)
    {
        std::vector<FormPart> parts;
        const std::string type = header(request, "Content-Type");
        const size_t b = type.find("boundary=");
        const size_t bodyStart = request.find("\r\n\r\n");
        if (b == std::string::npos || bodyStart == std::string::npos)
            return parts;
        // Everything after "boundary=", 9 characters, is taken as the boundary, so it has to be
        // unquoted and the last item of the header.
        const std::string delimiter = "--" + type.substr(b + 9);
        const std::string body = request.substr(bodyStart + 4);
        size_t at = body.find(delimiter);
        while (at != std::string::npos)
        {
            const size_t start = at + delimiter.size();
            // Two dashes straight after the delimiter mark the end of the whole form.
            if (body.compare(start, 2, "--") == 0)
                break;
            // The line break before a delimiter belongs to the delimiter. Searching for both
            // together keeps it out of the content, which the tests compare byte for byte.
            const size_t next = body.find("\r\n" + delimiter, start);
            if (next == std::string::npos)
                break;
            // Leaves out the line break behind the delimiter. With start 10 and next 50, the part
            // is the 38 characters from 12 on.
            const std::string part = body.substr(start + 2, next - start - 2);
            const size_t split = part.find("\r\n\r\n");
            // header() looks for a line break before the name, so one is put in front to let it
            // find the part's first header too.
            const std::string head = "\r\n" + part.substr(0, split);
            FormPart formPart;
            formPart.content = part.substr(split + 4);
            const std::string disposition = header(head, "Content-Disposition");
            // Returns the text between the quotes after key=". In form-data; name="crashdump";
            // filename="x" the key "name" is found at 11 and its value starts at 17. The name has
            // to come before the filename, since "name" also occurs inside "filename".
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
            // Steps over the line break so that the position is on a delimiter again, as at the
            // start of the loop.
            at = next + 2;
        }
        return parts;
    }

private:
    // One connection's reads and writes, in clear or through TLS.
    struct Channel
    {
        int socket = -1;
        // Null means clear text; both methods choose their way by it.
        gnutls_session_t session = nullptr;
        // Returns the number of bytes read, 0 when the client has closed, or a negative value on
        // an error or a timeout. readRequest stops at anything not above 0.
        ssize_t read(char* buffer, size_t size)
        {
            if (session == nullptr)
            {
                // Waits at most five seconds for data in clear text. Through TLS the receive limit
                // that serve() sets on the socket does the same job.
                pollfd p{socket, POLLIN, 0};
                return poll(&p, 1, 5000) > 0 ? ::read(socket, buffer, size) : -1;
            }
            ssize_t n;
            do
                n = gnutls_record_recv(session, buffer, size);
            while (n == GNUTLS_E_INTERRUPTED);
            return n;
        }
        void write(const std::string& text)
        {
            // The result is dropped on purpose, as the client may be gone already. The "!" quiets
            // compilers that warn about an ignored write() even when it is cast to void.
            if (session == nullptr)
                (void)!::write(socket, text.data(), text.size());
            else
                (void)gnutls_record_send(session, text.data(), text.size());
        }
    };

    // Runs on the worker thread and handles one connection from start to finish before accepting
    // the next, so requests are kept in the order they were accepted.
    void serve()
    {
        while (!stopping)
        {
            // A short wait instead of a blocking accept, so that the stop flag is looked at about
            // every 50 ms.
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // Counted before the handshake, so a client that refuses the certificate shows up too.
            ++accepted;
            // A client that stops talking must not hold the server forever.
            const timeval limit{5, 0};
            setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            Channel channel{connection, nullptr};
            bool open = true;
            if (tls)
            {
                // If any of these steps fails, the connection is neither read nor answered, just
                // cleaned up at the end of the loop.
                open = gnutls_init(&channel.session, GNUTLS_SERVER) == 0 &&
                       gnutls_set_default_priority(channel.session) == 0 &&
                       gnutls_credentials_set(channel.session, GNUTLS_CRD_CERTIFICATE, credentials) == 0;
                if (open)
                {
                    gnutls_transport_set_int(channel.session, connection);
                    gnutls_handshake_set_timeout(channel.session, 5000);
                    int result;
                    // Errors that are not fatal, such as an interrupted call, only mean that the
                    // handshake has to be called again.
                    do
                        result = gnutls_handshake(channel.session);
                    while (result < 0 && gnutls_error_is_fatal(result) == 0);
                    open = result == 0;
                }
            }
            if (open)
            {
                // Kept before the answer goes, so a client that has its answer
                // finds its request here. A client that gave up after the
                // handshake (a certificate it does not trust) sent none.
                std::string request = readRequest(channel);
                if (!request.empty())
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    received.push_back(std::move(request));
                }
                // The length 2 is that of "ok", and "Connection: close" tells the client to expect
                // nothing more. The same short answer is used for each status.
                channel.write("HTTP/1.1 " + std::to_string(status) +
                              " Reply\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                // Tells the client that no more data follows, without waiting for its own goodbye.
                if (channel.session != nullptr)
                    gnutls_bye(channel.session, GNUTLS_SHUT_WR);
            }
            // The session works on this socket, so it is released before the socket is closed.
            if (channel.session != nullptr)
                gnutls_deinit(channel.session);
            close(connection);
        }
    }

    // Reads until the headers and the announced body are complete. If the client stops earlier,
    // what has arrived so far is returned, which is an empty text when it sent nothing.
    static std::string readRequest(Channel& channel)
    {
        std::string request;
        char buffer[4096];
        size_t expected = std::string::npos;
        while (expected == std::string::npos || request.size() < expected)
        {
            const ssize_t n = channel.read(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
            const size_t headerEnd = request.find("\r\n\r\n");
            // Known only once the headers are complete: with their end at 200 and a Content-Length
            // of 1500, reading goes on to 200 + 4 + 1500 = 1704 bytes. The leading "0" makes a
            // missing header count as 0 instead of throwing, and does not change a decimal number.
            if (expected == std::string::npos && headerEnd != std::string::npos)
                expected = headerEnd + 4 + std::stoul("0" + header(request, "Content-Length"));
        }
        return request;
    }

    // Set by the constructor before the thread starts and not changed afterwards, so the thread
    // reads it without a lock.
    int status;
    bool tls;
    gnutls_certificate_credentials_t credentials = nullptr;
    // Written by the server thread and read by the test, as the stop flag is the other way round;
    // both are atomic for that reason.
    std::atomic<int> accepted{0};
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    // Guards the list of received requests, the one piece of data that both threads use and that
    // is not atomic.
    std::mutex mutex;
    std::vector<std::string> received;
    std::thread worker;
};

// The application's settings with the server set (empty: off), installed
// through the widget host; empty dump folder and crash settings.
struct OfferFixture
{
    WindowTest::RecordingHost host;
    // Must stay above the settings: members are initialised in the order they are declared, and
    // the settings object is built from this file.
    juce::File settingsFile = TestEnvironment::makeTempFolder("crash-settings").getChildFile("Zovuviru.plist");
    juce::PropertiesFile settings{settingsFile, juce::PropertiesFile::Options()};
    juce::File folder = CrashReports::dumpFolder();

    // Puts the process into a known state: no proxies, the test certificate trusted, an empty dump
    // folder and no remembered names. The proxies and the trusted file are settings of the whole
    // process and stay after the fixture is gone.
    explicit OfferFixture(const juce::String& server)
    {
        // The loopback server is reached directly, whatever proxy the
        // environment names.
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(proxy);
        SxEmailCrashesThread::setTrustedCertificates(testCertificate().file);
        folder.deleteRecursively();
        folder.createDirectory();
        CrashReports::settingsFile().deleteFile();
        settings.setValue(CrashReports::serverSettingKey, server);
        host.settings = &settings;
    }
    // Runs in each test, also after a failed ASSERT. It first lets a running question or upload
    // end, then closes the boxes that are still open.
    ~OfferFixture()
    {
        // Nothing may be left waiting for the next test.
        EXPECT_TRUE(WaitFor::state("no crash-report question or upload left", [] { return !CrashReports::isBusy(); }));
        // A short wait of its own, since in the usual case no box is left and each test would
        // otherwise spend the default three seconds here.
        while (auto* alert = openAlert(100))
            alert->exitModalState(0);
    }

    // The name is not checked, so tests can also place foreign files with it.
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
        // Saved at once, so that settings opened from the file afterwards contain the names.
        PropertiesFiles::saveNow(*crashes);
    }

    // Waits for a message box that is modal and on the screen, with the message loop running
    // meanwhile. The result is null when no box has come up in time.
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
        // Leaves after the first button that matches. The click may close the box and delete its
        // buttons, so the loop must not go on over them.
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
        // A long limit, because a box that reports a result appears only after the upload has
        // ended.
        juce::AlertWindow* alert = openAlert(20000);
        if (alert == nullptr || alert->getName() != title)
        {
            ADD_FAILURE() << "waiting for \"" << title << "\", found "
                          << (alert != nullptr ? alert->getName() + ": " + alert->getDescription() : "none");
            return false;
        }
        // A box that has only just been mapped may miss the first click: it is
        // clicked again each second while it stays modal. Its answer is handed
        // over just before it is deleted: gone, it has been answered.
        juce::Component::SafePointer<juce::Component> watched(alert);
        juce::uint32 lastClick = 0;
        const bool gone = WaitFor::state("\"" + title + "\" answered with " + buttonText + " and gone",
                                         [&]
                                         {
                                             if (watched == nullptr)
                                                 return true;
                                             const juce::uint32 now = juce::Time::getMillisecondCounter();
                                             // Clicks only while this very box is the modal one,
                                             // so a follow-up box that has taken its place is not
                                             // clicked by mistake. After a click at 5000 ms, the
                                             // next can come at 6001 ms.
                                             if (juce::Component::getCurrentlyModalComponent() == alert &&
                                                 (lastClick == 0 || now - lastClick > 1000))
                                             {
                                                 answer(*alert, buttonText);
                                                 lastClick = now;
                                             }
                                             return watched == nullptr;
                                         });
        EXPECT_TRUE(gone) << title;
        return gone;
    }

    // Whether a question would be asked is decided at the call: no question
    // open then, and none shown once the messages posted so far are handled.
    static testing::AssertionResult asksNothing()
    {
        if (CrashReports::isBusy())
            return testing::AssertionFailure() << "a question is open or an upload runs";
        // Waiting for the posted messages instead of a fixed time keeps the check quick and still
        // catches a box that is opened by one of them.
        if (const auto handled = WaitFor::messagesHandled(); !handled)
            return handled;
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()))
            return testing::AssertionFailure() << "asked \"" << alert->getName() << "\"";
        return testing::AssertionSuccess();
    }
};

// Reads the file as raw bytes, so zero bytes and line ends take part in the comparison. A file
// that cannot be read gives an empty text.
std::string contentOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}
} // namespace

// Surrounds two regular dumps with things that must be passed over: foreign names, a dump in a
// subfolder, a folder and a link with a dump's name, and a file over the size limit.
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
    // One byte over the limit, the smallest size that has to be refused. The temporary text lives
    // until the end of the statement, so its data is still there while it is written.
    folder.getChildFile("crash-7-7.dump")
        .replaceWithData(std::string(size_t(CrashReports::maxDumpBytes) + 1, 'x').data(),
                         size_t(CrashReports::maxDumpBytes) + 1);

    std::vector<juce::String> names;
    for (const auto& file : CrashReports::listDumps(folder))
        names.push_back(file.getFileName());
    // The order is that of text, not of numbers: "crash-100" comes before "crash-99" because "1"
    // sorts before "9".
    EXPECT_EQ(names, (std::vector<juce::String>{"crash-100-7.dump", "crash-99-7.dump"}));

    juce::MemoryBlock bytes;
    // readDump is given the paths directly, without listDumps in front of it, so it has to apply
    // the rules for links, size and name itself.
    EXPECT_TRUE(CrashReports::readDump(folder.getChildFile("crash-99-7.dump"), bytes));
    EXPECT_EQ(bytes.toString(), "b");
    EXPECT_FALSE(CrashReports::readDump(folder.getChildFile("crash-6-6.dump"), bytes)) << "a link is not followed";
    EXPECT_FALSE(CrashReports::readDump(folder.getChildFile("crash-7-7.dump"), bytes)) << "too large";
    EXPECT_FALSE(CrashReports::readDump(outside, bytes)) << "not a dump's name";

    // A name needs exactly two numbers made of digits. The refused ones lack the first or the
    // second, have a third, a letter, another ending, something in front or a slash behind.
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
    // Splitting at the line feed alone leaves the carriage return at the end of each line but the
    // last, which the checks on " mhz" and " mbs" below expect.
    const juce::StringArray lines = juce::StringArray::fromTokens(text, "\n", {});
    ASSERT_EQ(lines.size(), 8);
    // The length lost by removing the carriage returns is their number: seven, as they stand
    // between the eight lines and not after the last.
    EXPECT_EQ(text.length() - text.removeCharacters("\r").length(), 7);
    const char* labels[] = {"App Architecture : x64", "CPU Vendor : ", "CPU Speed : ", "CPU Num of Cores/Threads : ",
                            "Memory Size : ",         "OS Name : ",    "OS Architecture : ", "OS Type : "};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[i].startsWith(labels[i])) << lines[i];
    EXPECT_TRUE(lines[2].endsWith(" mhz\r"));
    EXPECT_TRUE(lines[4].endsWith(" mbs\r"));
    // trim() drops the carriage return, and getIntValue reads the number at the start of what is
    // left.
    EXPECT_EQ(lines[3].fromFirstOccurrenceOf(": ", false, false).trim().getIntValue(), juce::SystemStats::getNumCpus());
}

TEST(CrashReportOffer, NoServerNoDumpsOrOnlyKnownDumpsAskNothing)
{
    {
        LoopbackServer server;
        // A dump is there, so the empty address alone has to keep the question away.
        OfferFixture fixture("");
        fixture.addDump("crash-1-1.dump");
        offerCrashReportUpload();
        EXPECT_TRUE(OfferFixture::asksNothing()) << "no server set: off";
        // With the feature off, the dump is not marked as known either, so it can still be offered
        // once a server is set.
        EXPECT_EQ(OfferFixture::storedNames(), "");
    }
    {
        LoopbackServer server;
        OfferFixture fixture(server.url());
        offerCrashReportUpload();
        EXPECT_TRUE(OfferFixture::asksNothing()) << "no dumps";
        // The folder itself may be missing, as on a computer where the program has never crashed.
        // That must be as quiet as an empty one.
        fixture.folder.deleteRecursively();
        offerCrashReportUpload();
        EXPECT_TRUE(OfferFixture::asksNothing()) << "no folder";

        fixture.folder.createDirectory();
        fixture.addDump("crash-1-1.dump");
        fixture.addDump("crash-2-2.dump");
        OfferFixture::storeNames("crash-1-1.dump;crash-2-2.dump");
        offerCrashReportUpload();
        EXPECT_TRUE(OfferFixture::asksNothing()) << "only known dumps";
        // A call that finds nothing new leaves the stored names as they were.
        EXPECT_EQ(OfferFixture::storedNames(), "crash-1-1.dump;crash-2-2.dump");
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(CrashReportOffer, ThreeNewDumpsAskOnceSendTheFirstAndRememberAll)
{
    // Declared before the fixture and so destroyed after it: the fixture's destructor waits for a
    // running upload, and the server has to be there to answer it.
    LoopbackServer server;
    OfferFixture fixture(server.url());
    // Several lines of text, so that the comparison further down would notice line ends changed on
    // the way.
    const juce::File first = fixture.addDump("crash-10-1.dump", "signal 11 (SIGSEGV)\nbacktrace:\n#0 here\n");
    fixture.addDump("crash-11-1.dump");
    fixture.addDump("crash-12-1.dump");
    fixture.addDump("readme.txt", "never sent");
    // A link with a proper dump name that leads to another file. It must be neither sent nor
    // remembered.
    fixture.folder.getChildFile("readme.txt").createSymbolicLink(fixture.folder.getChildFile("crash-13-1.dump"), true);

    offerCrashReportUpload();
    offerCrashReportUpload(); // while the question is open: nothing more
    ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "OK"));
    ASSERT_TRUE(OfferFixture::answer("Crash Report Sent", "OK"));

    // No wait is needed: the server keeps a request before it answers, and the box just closed
    // appears only after that answer.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The configured address has no path, so the upload adds its own.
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

    // The sent dump comes last: the other two are noted independently of the upload, the offered
    // one only when it has gone through. The failing upload further down shows the same split.
    EXPECT_EQ(OfferFixture::storedNames(), "crash-11-1.dump;crash-12-1.dump;crash-10-1.dump");
    offerCrashReportUpload();
    EXPECT_TRUE(OfferFixture::asksNothing()) << "all three are known now";
}

TEST(CrashReportOffer, CancelSendsNothingAndRemembersTheNames)
{
    LoopbackServer server;
    OfferFixture fixture(server.url());
    fixture.addDump("crash-20-1.dump");
    fixture.addDump("crash-21-1.dump");
    offerCrashReportUpload();
    ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "Cancel"));
    // An upload would have begun with the answer.
    EXPECT_FALSE(CrashReports::isBusy());
    EXPECT_TRUE(server.requests().empty());
    // After "Cancel" there is no upload to wait for, so the offered dump is noted together with
    // the other, in the order of the list.
    EXPECT_EQ(OfferFixture::storedNames(), "crash-20-1.dump;crash-21-1.dump");
    EXPECT_FALSE(CrashReports::isBusy());
}

TEST(CrashReportOffer, AFailedUploadIsReportedAndOfferedAgain)
{
    // A server error, then nobody listening at all.
    for (int status : {500, 0})
    {
        // A server is made in both cases, because it yields a port that was free a moment ago.
        // Closing it again leaves an address where nobody listens.
        auto server = std::make_unique<LoopbackServer>(status == 0 ? 200 : status);
        const juce::String url = server->url();
        if (status == 0)
            server.reset();
        OfferFixture fixture(url);
        fixture.addDump("crash-30-1.dump");
        fixture.addDump("crash-31-1.dump");

        offerCrashReportUpload();
        ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "OK")) << status;
        // Waits for the box without answering it, because its text has to be read before the click
        // that closes it.
        juce::AlertWindow* message = OfferFixture::openAlert(20000);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getName(), "Crash Report Not Sent");
        EXPECT_TRUE(message->getDescription().contains(status == 500 ? "status 500" : "could not be reached"))
            << message->getDescription();
        OfferFixture::answer(*message, "OK");
        EXPECT_EQ(OfferFixture::storedNames(), "crash-31-1.dump") << "the failed one is not remembered";
        if (server != nullptr)
        {
            // One request means that the upload gives up after the error and does not try again by
            // itself.
            EXPECT_EQ(server->requests().size(), 1u);
        }

        offerCrashReportUpload();
        ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "Cancel")) << "offered again";
        // Refusing the second offer settles the matter: the failed dump is now added behind the
        // one already known.
        EXPECT_EQ(OfferFixture::storedNames(), "crash-31-1.dump;crash-30-1.dump");
    }
}

TEST(CrashReportOffer, OnlyHttpsAddressesAreUsed)
{
    const struct
    {
        const char* address;
        bool secure;
    } cases[] = {{"https://crash.example.org", true},
                 {"HTTPS://127.0.0.1:8443/", true},
                 {"  https://example.org  ", true},
                 {"http://crash.example.org", false},
                 {"https://", false},
                 {"https:///path", false},
                 {"ftp://example.org", false},
                 {"crash.example.org", false},
                 {"https://exa mple.org", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SxEmailCrashesThread::isSecureAddress(c.address), c.secure) << c.address;
}

// A dump may hold paths and memory: with an http:// address nothing goes on
// the wire at all, and the user is told why.
TEST(CrashReportOffer, AnHttpAddressIsRefusedWithAMessage)
{
    // A server that speaks plain HTTP, so that a request sent in clear text would really arrive
    // and be counted.
    LoopbackServer server(200, false);
    OfferFixture fixture(server.url());
    fixture.addDump("crash-40-1.dump");
    offerCrashReportUpload();
    ASSERT_TRUE(OfferFixture::answer("Send Crash Report?", "OK"));
    juce::AlertWindow* message = OfferFixture::openAlert(20000);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getName(), "Crash Report Not Sent");
    EXPECT_TRUE(message->getDescription().contains("https://")) << message->getDescription();
    OfferFixture::answer(*message, "OK");
    // Gives a late connection the time to show up before the count is checked.
    WindowTest::pump(200);
    EXPECT_EQ(server.connections(), 0) << "not even a connection";
    // The refused dump is the only one here and counts as failed, so nothing is remembered.
    EXPECT_EQ(OfferFixture::storedNames(), "") << "offered again once the address is mended";
}

// The certificate is checked: the same server, not vouched for by the trusted
// certificates, gets no request; trusted, it gets the report.
TEST(CrashReportOffer, AServerWithAnUnverifiedCertificateGetsNothing)
{
    LoopbackServer server;
    OfferFixture fixture(server.url());
    // The system's store, which knows nothing of the certificate made here.
    SxEmailCrashesThread::setTrustedCertificates(juce::File());
    const juce::File dump = fixture.addDump("crash-41-1.dump");
    // Called directly, without the question, to get at the detailed result. It blocks the test's
    // thread, which works because the server answers on its own.
    const SxEmailCrashesThread::Result result = SxEmailCrashesThread::upload(server.url(), dump, "Zovuviru", 10000);
    // Put back before the checks, as the setting belongs to the whole process and the second
    // upload needs it.
    SxEmailCrashesThread::setTrustedCertificates(testCertificate().file);
    EXPECT_FALSE(result.sent);
    // Zero means that no HTTP answer was received, as the connection ended in the handshake.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.failure.contains("secure connection")) << result.failure;
    // Requests are counted here and not connections: the client has to connect to see the
    // certificate, but must not send anything afterwards.
    EXPECT_TRUE(server.requests().empty());

    // And the same upload with the certificate trusted goes through.
    const SxEmailCrashesThread::Result trusted = SxEmailCrashesThread::upload(server.url(), dump, "Zovuviru", 10000);
    EXPECT_TRUE(trusted.sent) << trusted.failure;
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(server.requests().size(), 1u);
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
    // The run-together text is kept as a single entry, and the new name follows after a semicolon.
    // A plain text search would have found the name inside it and asked nothing.
    EXPECT_EQ(OfferFixture::storedNames(), "crash-5-1.dumpcrash-6-1.dump;crash-6-1.dump");
}

TEST(CrashReportOffer, DumpsOfTheRealProgramReachTheServer)
{
    const juce::String program = juce::SystemStats::getEnvironmentVariable("ZOV_PROGRAM", {});
    ASSERT_TRUE(juce::File(program).existsAsFile()) << "ZOV_PROGRAM names the Zovuviru executable";
    LoopbackServer server;
    // Made before the program is started, because its constructor empties the dump folder that the
    // crashes are about to fill.
    OfferFixture fixture(server.url());
    const juce::File runtime = TestEnvironment::makeTempFolder("runtime");
    // The file the started program writes, used as the sign that it is up. It is not the settings
    // file of the fixture, which lies in a temporary folder.
    const juce::File programSettings = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}))
                                           .getChildFile("Zovuviru")
                                           .getChildFile("Zovuviru.plist");

    // The program's own environment, with a runtime folder of its own so it
    // is the one instance; the data and settings folders are this test's.
    std::vector<std::string> environment;
    // Copies all variables except the one replaced below; 16 is the length of "XDG_RUNTIME_DIR=".
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            environment.emplace_back(*e);
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.getFullPathName().toStdString());
    // The pointers are taken only when the list of texts is complete, since adding to it could
    // move the texts and leave earlier pointers dangling. The final null marks the end for
    // posix_spawn.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // A changeable copy, because argv wants plain char pointers.
    std::string path = program.toStdString();
    char* argv[] = {path.data(), nullptr};

    for (int run = 0; run < 3; ++run)
    {
        // Without this, the file left by the previous run would make the next one look started at
        // once, and the signal could come before the crash layer is installed.
        programSettings.deleteFile();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output and error output of the program are discarded, so its messages do not mix with
        // those of the test.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The settings are written once the main component exists, well after
        // the crash layer was installed.
        const bool started = WaitFor::state(
            "the program's settings written (run " + juce::String(run) + ")",
            [&] { return programSettings.existsAsFile(); }, 60000);
        // A program that never got ready is simply ended, as its dump is of no use. The test fails
        // for it below, after the process has been collected.
        kill(pid, started ? SIGSEGV : SIGKILL);
        int status = 0;
        // Its crash handler writes the dump and ends it; one that hangs is
        // ended by force so that the test goes on.
        const bool ended = WaitFor::state("the program ended by its crash (run " + juce::String(run) + ")",
                                          [&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended)
        {
            // SIGKILL cannot be caught, so the blocking wait behind it comes to an end and no
            // process is left over.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        // Checked only now, since an ASSERT returns at once and would otherwise leave a running
        // program behind.
        ASSERT_TRUE(started) << "run " << run;
        ASSERT_TRUE(ended) << "run " << run;
        // The handler has to let the signal finish the program. A normal exit after writing the
        // dump would hide the crash from whoever started it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "run " << run;
    }
    const auto dumps = CrashReports::listDumps(fixture.folder);
    ASSERT_EQ(dumps.size(), 3u);
    // The crashes themselves remember nothing, so all three dumps still count as new for the offer
    // that follows.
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
    // The dump sent is the first in the order of listDumps, the same order the offer uses.
    EXPECT_EQ(parts[1].content, dumps[0].getFileName().toStdString());
    EXPECT_EQ(std::count(parts[2].content.begin(), parts[2].content.end(), '\n'), 7);
    // The first line feed has to follow a carriage return directly: with 22 characters in the
    // first line, the pair is found at 22 and the line feed at 23.
    EXPECT_EQ(parts[2].content.find("\n"), parts[2].content.find("\r\n") + 1);
    EXPECT_EQ(parts[3].content, contentOf(dumps[0]));
    EXPECT_NE(parts[3].content.find("signal 11 (SIGSEGV)"), std::string::npos);
    // After one successful upload all three are known: the one that was sent and the two that were
    // not.
    EXPECT_EQ(CrashReports::splitNames(OfferFixture::storedNames()).size(), 3);
}
