#pragma once

// Counts the times a file is opened, by anyone, from the start of the watch:
// for a file that must be read once and only once.

#include <juce_core/juce_core.h>

#include <sys/inotify.h>
#include <unistd.h>

class FileOpens
{
public:
    explicit FileOpens(const juce::File& file)
    {
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The closes too: the kernel folds an event into the same one queued
        // right before it, so that opens alone would count as one.
        if (watch >= 0)
            watched = inotify_add_watch(watch, file.getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE) >= 0;
    }
    ~FileOpens()
    {
        if (watch >= 0)
            ::close(watch);
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    bool isWatching() const { return watched; }

    int count()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; watch >= 0 && (got = ::read(watch, buffer, sizeof(buffer))) > 0;)
            for (char* at = buffer; at < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += sizeof(inotify_event) + event->len;
            }
        return opens;
    }

private:
    int watch = -1;
    bool watched = false;
    int opens = 0;
};
