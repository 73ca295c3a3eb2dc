// A path kept in the settings names the same file when it is read back,
// whatever bytes its name holds.

#include "app/SettingsKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
juce::File rawPath(const char* bytes)
{
    return juce::File::createFileWithoutCheckingPath(
        juce::String(juce::CharPointer_UTF8(bytes), juce::CharPointer_UTF8(bytes + std::strlen(bytes))));
}

std::string bytesOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

// Names that are not UTF-8 become a file URI of ASCII whose escapes give the
// bytes back; a UTF-8 path stays as it is (as earlier versions read it).
TEST(SettingsKeys, AStoredPathNamesTheSameFile)
{
    const struct
    {
        const char* path;
        const char* stored; // null: the path itself
    } cases[] = {
        {"/home/p/photo.jpg", nullptr},
        {"/home/p/\xc3\xa9t\xc3\xa9 100%.jpg", nullptr},
        {"/home/p/file:x.jpg", nullptr},
        {"/p/p\xed\xa0\xbd\xed\xb8\x80.jpg", "file:///p/p%ED%A0%BD%ED%B8%80.jpg"},
        {"/p/\xf4\x90\x80\x80.jpg", "file:///p/%F4%90%80%80.jpg"},
        {"/p/a\xff b%.jpg", "file:///p/a%FF%20b%25.jpg"},
        {"/p/a\xc0\xaf"
         "b.jpg",
         "file:///p/a%C0%AFb.jpg"},
        {"/p/caf\xe9.jpg", "file:///p/caf%E9.jpg"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : c.path);
        const juce::File file = rawPath(c.path);
        const juce::String stored = settingsTextOfPath(file);
        EXPECT_EQ(stored.toStdString(), c.stored != nullptr ? c.stored : c.path);
        EXPECT_EQ(bytesOf(pathFromSettingsText(stored)), c.path);
    }
}

// Text that names no file gives none: a relative path, a URI that is cut
// short, escapes a zero byte, holds text past ASCII or is not absolute.
TEST(SettingsKeys, TextThatNamesNoFileGivesNone)
{
    for (const char* text : {"", "photo.jpg", "file:///p/a%E", "file:///p/a%", "file:///p/a%zz.jpg",
                             "file:///p/%00.jpg", "file://relative", "file:///p/\xc3\xa9.jpg"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(pathFromSettingsText(juce::String::fromUTF8(text)), juce::File());
    }
}
