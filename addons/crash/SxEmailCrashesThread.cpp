/*
 * Posts one dump file over HTTPS with libcurl, from a thread that lives for a single request.
 * run() calls the static upload(), which reads the dump, checks the address, builds the form,
 * performs the request and turns the outcome into a Result; the owner's callback then gets a copy
 * of it through the message queue. The certificate file is shared between uploads, so trustLock
 * guards it. Each unsuccessful path fills in a sentence for the user.
 */
#include "addons/crash/SxEmailCrashesThread.h"

#include "addons/crash/CrashReportOffer.h"

#include <juce_events/juce_events.h>

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

SxEmailCrashesThread::SxEmailCrashesThread(const juce::String& serverToUse, const juce::File& dumpFileToSend,
                                           const juce::String& name, Finished finished)
    : juce::Thread("SxInfoWizardControllerEmailThread"), server(serverToUse), dumpFile(dumpFileToSend),
      applicationName(name), onFinished(std::move(finished))
{
}

SxEmailCrashesThread::~SxEmailCrashesThread()
{
    // The request as a whole is limited to timeoutMilliseconds, so 15000 + 1000 = 16000 ms lets a
    // running upload end by itself before the thread is stopped by force.
    stopThread(timeoutMilliseconds + 1000);
}

void SxEmailCrashesThread::run()
{
    const Result result = upload(server, dumpFile, applicationName, timeoutMilliseconds);
    // The lambda holds copies of the callback and the result and never touches this object, which
    // may be gone by the time the message thread runs it.
    if (onFinished)
        juce::MessageManager::callAsync([finished = onFinished, result] { finished(result); });
}

namespace
{
std::mutex trustLock;
juce::File trustedCertificates;

size_t discardAnswer(char*, size_t size, size_t count, void*)
{
    // Any other count tells libcurl that writing failed, and it would abort the transfer.
    return size * count;
}

// One deleter for the three libcurl types: the pointer type picks the overload, so every early
// return in upload() frees what was made so far.
struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* form) const { curl_mime_free(form); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl copies the bytes, so the text may be a temporary. The length is passed explicitly and
// leaves out the terminating zero.
bool addTextPart(curl_mime* form, const char* name, const juce::String& text)
{
    curl_mimepart* part = curl_mime_addpart(form);
    return part != nullptr && curl_mime_name(part, name) == CURLE_OK &&
           curl_mime_data(part, text.toRawUTF8(), text.getNumBytesAsUTF8()) == CURLE_OK;
}

bool isCertificateFailure(CURLcode code)
{
    switch (code)
    {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return true;
    default:
        return false;
    }
}
} // namespace

bool SxEmailCrashesThread::isSecureAddress(const juce::String& server)
{
    // Without a "://" rest is empty. A scheme with nothing behind it, or with a slash straight
    // after it, is refused for want of a host; case and outer blanks do not count.
    const juce::String rest = server.trim().fromFirstOccurrenceOf("://", false, false);
    return server.trim().startsWithIgnoreCase("https://") && rest.isNotEmpty() && !rest.startsWithChar('/') &&
           !rest.containsAnyOf(" \t\r\n");
}

void SxEmailCrashesThread::setTrustedCertificates(const juce::File& pemFile)
{
    const std::lock_guard<std::mutex> lock(trustLock);
    trustedCertificates = pemFile;
}

SxEmailCrashesThread::Result SxEmailCrashesThread::upload(const juce::String& server, const juce::File& dumpFile,
                                                          const juce::String& applicationName, int timeoutMilliseconds)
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
    if (!isSecureAddress(server))
    {
        result.failure = "The crash report server address \"" + server.trim() +
                         "\" is not an https:// address, and crash reports are never sent unencrypted.";
        return result;
    }

    // libcurl's global set-up must run once before a handle is made, even when several uploads
    // start together.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_mime, CurlDeleter> form(curl != nullptr ? curl_mime_init(curl.get()) : nullptr);
    // Without this header libcurl waits for a "100 Continue" the server need
    // not send before it sends the body.
    std::unique_ptr<curl_slist, CurlDeleter> headers(curl_slist_append(nullptr, "Expect:"));
    bool formReady = curl != nullptr && form != nullptr && headers != nullptr &&
                     addTextPart(form.get(), "message", applicationName) &&
                     addTextPart(form.get(), "filename", dumpFile.getFileName()) &&
                     addTextPart(form.get(), "sysinfo", systemDescription());
    // A null part carries any earlier failure into the next check, so one test covers the whole
    // form.
    curl_mimepart* dumpPart = formReady ? curl_mime_addpart(form.get()) : nullptr;
    formReady = dumpPart != nullptr && curl_mime_name(dumpPart, "crashdump") == CURLE_OK &&
                curl_mime_filename(dumpPart, dumpFile.getFileName().toRawUTF8()) == CURLE_OK &&
                curl_mime_type(dumpPart, "text/plain") == CURLE_OK &&
                curl_mime_data(dumpPart, static_cast<const char*>(dump.getData()), dump.getSize()) == CURLE_OK;
    if (!formReady)
    {
        result.failure = "The crash report could not be prepared.";
        return result;
    }

    // Trailing slashes go first, so the join has exactly one whether or not the server setting
    // ends with one.
    const std::string url = (server.trim().trimCharactersAtEnd("/") + "/" + endpointPath).toStdString();
    juce::String certificates;
    {
        // Copied under the lock and used after it, so that a slow request never holds up
        // setTrustedCertificates().
        const std::lock_guard<std::mutex> lock(trustLock);
        certificates = trustedCertificates.getFullPathName();
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Only TLS, never a redirect elsewhere, the peer and its name verified
    // (libcurl's defaults, stated so they cannot drift).
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (certificates.isNotEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, certificates.toRawUTF8());
    // libcurl keeps pointers to the form and the header list, not copies, so both must outlive
    // curl_easy_perform().
    curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMilliseconds));
    // This limit covers the whole request, connecting included; the destructor's wait relies on
    // it.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMilliseconds));
    // Time-outs by signal do not mix with the program's other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discardAnswer);

    const CURLcode code = curl_easy_perform(c);
    // Stays 0 unless the transfer completed, which is how the messages below tell an answer from
    // none.
    long status = 0;
    if (code == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    // A redirect is not followed, so a 302 counts as not sent and is reported with its status.
    result.sent = code == CURLE_OK && status >= 200 && status < 300;
    if (result.sent)
        return result;
    if (status != 0)
        result.failure = "The server answered with status " + juce::String(status) + ".";
    else if (isCertificateFailure(code))
        result.failure = "No verified secure connection to the server could be made, so nothing was sent.";
    else
        result.failure = "The server could not be reached.";
    return result;
}

juce::String SxEmailCrashesThread::systemDescription()
{
    using juce::SystemStats;
    // The pointer size tells the build of the program, not the system: a 32-bit build on a 64-bit
    // system reports x32 here and x64 as OS Architecture.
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
