#include "addons/crash/SxEmailCrashesThread.h"

#include "addons/crash/CrashReportOffer.h"

#include <juce_events/juce_events.h>

SxEmailCrashesThread::SxEmailCrashesThread(const juce::String& serverToUse, const juce::File& dumpFileToSend,
                                           const juce::String& name, Finished finished)
    : juce::Thread("SxInfoWizardControllerEmailThread"), server(serverToUse), dumpFile(dumpFileToSend),
      applicationName(name), onFinished(std::move(finished))
{
}

SxEmailCrashesThread::~SxEmailCrashesThread()
{
    stopThread(timeoutMilliseconds + 1000);
}

void SxEmailCrashesThread::run()
{
    const Result result = upload(server, dumpFile, applicationName, timeoutMilliseconds);
    if (onFinished)
        juce::MessageManager::callAsync([finished = onFinished, result] { finished(result); });
}

SxEmailCrashesThread::Result SxEmailCrashesThread::upload(const juce::String& server, const juce::File& dumpFile,
                                                          const juce::String& applicationName,
                                                          int timeoutMilliseconds)
{
    Result result;
    // The dump is read here, with the same checks as the listing, so a file
    // swapped for a link after it was offered is still not sent.
    juce::MemoryBlock dump;
    if (!CrashReports::readDump(dumpFile, dump))
    {
        result.failure = "The crash report could not be read.";
        return result;
    }
    if (!server.startsWithIgnoreCase("http://"))
    {
        result.failure = "The crash report server is not an http:// address.";
        return result;
    }

    const juce::URL url = juce::URL(server)
                              .withNewSubPath(endpointPath)
                              .withParameter("message", applicationName)
                              .withParameter("filename", dumpFile.getFileName())
                              .withParameter("sysinfo", systemDescription())
                              .withDataToUpload("crashdump", dumpFile.getFileName(), dump, "text/plain");
    int status = 0;
    auto stream = url.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inPostData)
                                            .withConnectionTimeoutMs(timeoutMilliseconds)
                                            .withNumRedirectsToFollow(0)
                                            .withStatusCode(&status));
    if (stream != nullptr)
        stream->readEntireStreamAsString();
    result.status = status;
    result.sent = stream != nullptr && status >= 200 && status < 300;
    if (!result.sent)
        result.failure = status != 0 ? "The server answered with status " + juce::String(status) + "."
                                     : juce::String("The server could not be reached.");
    return result;
}

juce::String SxEmailCrashesThread::systemDescription()
{
    using juce::SystemStats;
    const char* appArchitecture = sizeof(void*) == 8 ? "x64" : "x32";
    juce::StringArray lines;
    lines.add(juce::String("App Architecture : ") + appArchitecture);
    lines.add("CPU Vendor : " + SystemStats::getCpuVendor());
    lines.add("CPU Speed : " + juce::String(SystemStats::getCpuSpeedInMegahertz()) + " mhz");
    lines.add("CPU Num of Cores/Threads : " + juce::String(SystemStats::getNumCpus()));
    lines.add("Memory Size : " + juce::String(SystemStats::getMemorySizeInMegabytes()) + " mbs");
    lines.add("OS Name : " + SystemStats::getOperatingSystemName());
    lines.add(juce::String("OS Architecture : ") + (SystemStats::isOperatingSystem64Bit() ? "x64" : "x32"));
    lines.add("OS Type : " + juce::String(int(SystemStats::getOperatingSystemType())));
    // No value may add a line of its own.
    for (auto& line : lines)
        line = line.replaceCharacters("\r\n", "  ");
    return lines.joinIntoString("\r\n");
}
