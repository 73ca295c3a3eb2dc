#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Sends one crash dump to the crash endpoint as a multipart form ("message",
// "filename", "sysinfo", "crashdump") off the message thread, with a time-out,
// and tells the owner on the message thread whether a 2xx answer came back.
// A dump can hold paths and memory contents, so it travels only over TLS with
// the server's certificate verified: an address that is not https:// is
// refused before anything is sent.
class SxEmailCrashesThread : public juce::Thread
{
public:
    struct Result
    {
        bool sent = false;
        int status = 0;         // the HTTP status, 0 when no answer came
        juce::String failure;   // why it was not sent, for the user
    };
    using Finished = std::function<void(const Result&)>;

    // server: scheme and host (and port) of the crash endpoint, https:// only.
    SxEmailCrashesThread(const juce::String& server, const juce::File& dumpFile, const juce::String& applicationName,
                         Finished onFinished);
    ~SxEmailCrashesThread() override;

    // The upload, on the calling thread; then the owner is told on the message
    // thread.
    void run() override;

    // Builds and sends the request and reads the answer; used by run().
    static Result upload(const juce::String& server, const juce::File& dumpFile, const juce::String& applicationName,
                         int timeoutMilliseconds);

    // Whether the address may be used: https:// with a host.
    static bool isSecureAddress(const juce::String& server);

    // The certificates (a PEM file) that vouch for the server; the system's
    // own store when none is set. For a private server with its own
    // authority, and for tests.
    static void setTrustedCertificates(const juce::File& pemFile);

    // The eight lines that describe this machine, joined by CR LF.
    static juce::String systemDescription();

    // The endpoint's path below the server.
    static constexpr const char* endpointPath = "crash/report-upload";
    static constexpr int timeoutMilliseconds = 15000;

private:
    juce::String server;
    juce::File dumpFile;
    juce::String applicationName;
    Finished onFinished;
};
