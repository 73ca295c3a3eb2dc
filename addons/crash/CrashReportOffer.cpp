/*
 * Offers to upload a crash dump that has not been dealt with before and remembers the file names
 * of those that have. The offer compares the dumps in the folder with the stored names and asks
 * the user without blocking; the answer starts an upload thread for the first new dump, and its
 * result is shown in a message. A flag for the open question and the kept upload thread together
 * tell whether an offer is still running, and a further offer is then ignored. The names live in a
 * settings file of their own, as one joined string.
 */
#include "addons/crash/CrashReportOffer.h"

#include "addons/crash/SxEmailCrashesThread.h"
#include "imaging/PropertiesFiles.h"
#include "platform/ApplicationIdentity.h"
#include "platform/CrashHandler.h"
#include "platform/UserFolders.h"
#include "widgets/core/KeptUntilShutdown.h"
#include "widgets/core/WidgetHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A dump file name never holds it, so whole names can be told apart.
constexpr juce::juce_wchar nameSeparator = ';';

// True from the showing of the question until its answer. The question is asynchronous, so a
// second offer could otherwise open another one meanwhile.
bool questionOpen = false;
// Ends with the framework at the latest: its answer comes through the message loop.
KeptUntilShutdown<SxEmailCrashesThread> activeUpload;

// Reads the stored names again and adds to them, so earlier entries stay and a name is not stored
// twice. The change is written to disk when the settings object is destroyed at the end.
void rememberNames(const juce::StringArray& names)
{
    auto settings = CrashReports::openSettings();
    juce::StringArray stored = CrashReports::splitNames(settings->getValue(CrashReports::dumpNamesKey));
    for (const auto& name : names)
        stored.addIfNotAlreadyThere(name);
    settings->setValue(CrashReports::dumpNamesKey, CrashReports::joinNames(stored));
}

void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(icon)
                                     .withTitle(title)
                                     .withMessage(text)
                                     .withButton("OK")
                                     .withAssociatedComponent(WidgetHost::current().getMainComponent()),
                                 nullptr);
}

void uploadFinished(const juce::File& dump, const SxEmailCrashesThread::Result& result)
{
    activeUpload.reset();
    if (result.sent)
    {
        // The name is stored on success alone; after a failure the dump still counts as new, which
        // is what the warning below promises.
        rememberNames({dump.getFileName()});
        showMessage(juce::MessageBoxIconType::InfoIcon, "Crash Report Sent", "Thank you for sending the crash report.");
    }
    else
    {
        showMessage(juce::MessageBoxIconType::WarningIcon, "Crash Report Not Sent",
                    result.failure + " The report will be offered again the next time.");
    }
}

// Needs at least one dump when send is true; the offer makes sure of that by returning early on an
// empty list.
void answered(bool send, const juce::String& server, const std::vector<juce::File>& newDumps)
{
    questionOpen = false;
    // Every new dump counts as seen, except the one about to be sent: it is
    // remembered only once the server has taken it.
    juce::StringArray seen;
    // With dumps A, B and C, a yes stores B and C now and leaves A to uploadFinished; a no stores
    // all three, so none of them is offered again.
    for (size_t i = send ? 1 : 0; i < newDumps.size(); ++i)
        seen.add(newDumps[i].getFileName());
    rememberNames(seen);
    if (!send)
        return;

    const juce::File dump = newDumps.front();
    activeUpload
        .make(server, dump, ApplicationIdentity::current().getApplicationName(),
              [dump](const SxEmailCrashesThread::Result& result) { uploadFinished(dump, result); })
        .startThread();
}
} // namespace

void offerCrashReportUpload()
{
    if (CrashReports::isBusy())
        return;
    juce::PropertiesFile* appSettings = WidgetHost::current().getSettings();
    // Missing settings and a blank entry both give an empty string, which ends the offer before
    // the dump folder is looked at.
    const juce::String server =
        appSettings != nullptr ? appSettings->getValue(CrashReports::serverSettingKey).trim() : juce::String();
    if (server.isEmpty())
        return;

    const juce::StringArray stored =
        CrashReports::splitNames(CrashReports::openSettings()->getValue(CrashReports::dumpNamesKey));
    std::vector<juce::File> newDumps;
    for (const auto& dump : CrashReports::listDumps(CrashReports::dumpFolder()))
        if (!stored.contains(dump.getFileName()))
            newDumps.push_back(dump);
    if (newDumps.empty())
        return;

    // Set before the question is shown, so that isBusy already holds when this function returns.
    questionOpen = true;
    juce::AlertWindow::showAsync(
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::QuestionIcon)
            .withTitle("Send Crash Report?")
            .withMessage("We detected that a QvelTon App crashed the last time it ran. Would you like to send the "
                         "crash report?")
            .withButton("OK")
            .withButton("Cancel")
            .withAssociatedComponent(WidgetHost::current().getMainComponent()),
        [server, newDumps](int result) { answered(result == 1, server, newDumps); });
}

namespace CrashReports
{
juce::File dumpFolder()
{
    return CrashHandler::defaultDumpFolder();
}

juce::File settingsFile()
{
    return UserFolders::applicationData().getChildFile("QvelTonCommon").getChildFile("Crashes.plist");
}

// The caller owns the returned object. Pending changes are saved when it is destroyed, so it
// should be held no longer than needed.
std::unique_ptr<juce::PropertiesFile> openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Crashes";
    options.filenameSuffix = "plist";
    options.folderName = "QvelTonCommon";
    options.osxLibrarySubFolder = "Application Support";
    return PropertiesFiles::open(settingsFile(), options);
}

// Accepts "crash-", digits, a dash, digits and ".dump", such as crash-1700000000-42.dump.
bool isDumpName(const juce::String& name)
{
    if (!name.startsWith("crash-") || !name.endsWith(".dump"))
        return false;
    // Cuts off the 6 characters of the prefix and the 5 of the suffix, leaving 1700000000-42 in
    // the example. A dash that is missing, first or last would leave a part empty, and
    // containsOnly accepts empty text, so those cases are refused here.
    const juce::String middle = name.substring(6, name.length() - 5);
    const int dash = middle.indexOfChar('-');
    if (dash <= 0 || dash == middle.length() - 1)
        return false;
    const juce::String seconds = middle.substring(0, dash), process = middle.substring(dash + 1);
    // A second dash fails too, since it would end up in the process part, which may hold digits
    // alone.
    return seconds.containsOnly("0123456789") && process.containsOnly("0123456789") && seconds.length() <= 20 &&
           process.length() <= 20;
}

std::vector<juce::File> listDumps(const juce::File& folder)
{
    std::vector<juce::File> dumps;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
    {
        const juce::File file = entry.getFile();
        struct stat info
        {
        };
        // lstat looks at the entry itself and not at what a link points to, so symbolic links fail
        // the regular file test. A file of exactly maxDumpBytes is still listed.
        if (!isDumpName(file.getFileName()) || lstat(file.getFullPathName().toRawUTF8(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_size > maxDumpBytes)
            continue;
        dumps.push_back(file);
    }
    // The order of a directory listing is not fixed; sorting by name settles which dump comes
    // first and is therefore the one sent.
    std::sort(dumps.begin(), dumps.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return dumps;
}

// Fills bytes with the whole file, or leaves it empty and returns false. An empty dump file
// succeeds with no bytes.
bool readDump(const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (!isDumpName(file.getFileName()))
        return false;
    // O_NOFOLLOW makes the open fail if the file is a symbolic link, and O_NONBLOCK keeps it from
    // waiting for a writer if the name belongs to a pipe.
    const int fd = open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    // The type and size are taken from the open descriptor, so they describe the very file that is
    // read even if the path has changed since it was listed.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxDumpBytes;
    if (ok)
    {
        bytes.setSize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < bytes.getSize())
        {
            // read may deliver fewer bytes than asked for, so the loop continues behind those
            // already stored. A result of 0 before the expected size means the file became
            // shorter, and counts as a failure like an error does.
            const ssize_t n = read(fd, static_cast<char*>(bytes.getData()) + done, bytes.getSize() - done);
            if (n <= 0)
                ok = false;
            else
                done += size_t(n);
        }
    }
    close(fd);
    if (!ok)
        bytes.reset();
    return ok;
}

juce::StringArray splitNames(const juce::String& stored)
{
    juce::StringArray names;
    names.addTokens(stored, juce::String::charToString(nameSeparator), {});
    // Without this an empty setting or a doubled separator could leave empty names in the list.
    names.removeEmptyStrings();
    return names;
}

juce::String joinNames(const juce::StringArray& names)
{
    return names.joinIntoString(juce::String::charToString(nameSeparator));
}

bool isBusy()
{
    // The question and the upload follow one another, so both have to be checked to cover the
    // whole offer.
    return questionOpen || activeUpload.get() != nullptr;
}
} // namespace CrashReports
