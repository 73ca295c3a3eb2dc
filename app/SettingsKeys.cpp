/*
 * Decides which settings keys count as the program's own and turns file paths into settings text
 * and back. The two path functions are a pair: what settingsTextOfPath escapes,
 * pathFromSettingsText decodes byte for byte. The scheme at the front tells the reader which form
 * it has, so both must use the same one.
 */
#include "app/SettingsKeys.h"

#include "addons/crash/CrashReportOffer.h"
#include "addons/wizard/SxWizardController.h"
#include "imaging/Utf8Text.h"

#include <cstring>
#include <string>

bool isProgramSettingsKey(const juce::String& key)
{
    static const juce::StringArray keys = {
        // The main component's, the main window's and the document's.
        "useImageLocation", "lastVersionNumber", "RenderSize", "windowSavedState", "freshProject",
        "freshProjectUndoCount", "PresetManagerOpened", "effectControlComponentOpened", "lastNotifyValue", "ImagePath",
        "NeedsToLoadImagePath", "currentSaveCount_v2", "showToolTips", "layerSplitterBarSize", "controlSplitterBarSize",
        "LastCategory", "backgroundColor.red", "backgroundColor.green", "backgroundColor.blue", "backgroundColor.alpha",
        // The preset strip's and the sliding image lists'.
        "presetFavString", "shouldCloseImageList",
        // The hand-tint brush's colour.
        "BrushAddonColor.red", "BrushAddonColor.green", "BrushAddonColor.blue", "BrushAddonColor.alpha",
        // The addresses of the maker's web service (off when empty).
        "infoPageHost", "productsPageUrl", "remoteNotificationUrl", CrashReports::serverSettingKey};
    // The wizard's keys are matched by prefix, the key it builds for an empty name, so they need
    // no entry in the list.
    return keys.contains(key) || key.startsWith(SxWizardController::settingKey({}));
}

namespace
{
const char* const fileScheme = "file://";

// The percent sign is not among these, so a name's own "%" becomes "%25" and cannot be taken for
// an escape.
bool isKeptInUri(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

int hexValue(juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue(c);
}
} // namespace

juce::String settingsTextOfPath(const juce::File& file)
{
    // The framework keeps a name's bytes as the system gave them.
    const char* bytes = file.getFullPathName().toRawUTF8();
    if (Utf8Text::isWellFormed(bytes))
        return file.getFullPathName();
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = fileScheme;
    for (const char* b = bytes; *b != 0; ++b)
    {
        // Unsigned, because a negative char would give a negative index into the digits. Byte 0xE9
        // gives "%E9": 0xE9 >> 4 is 14, 0xE9 & 15 is 9.
        const auto byte = static_cast<unsigned char>(*b);
        if (isKeptInUri(byte))
            uri += char(byte);
        else
            uri += {'%', digits[byte >> 4], digits[byte & 15]};
    }
    return juce::String(uri);
}

juce::File pathFromSettingsText(const juce::String& text)
{
    if (!text.startsWith(fileScheme))
        return juce::File::isAbsolutePath(text) ? juce::File(text) : juce::File();
    std::string bytes;
    const juce::String escaped = text.substring(int(std::strlen(fileScheme)));
    for (auto c = escaped.getCharPointer(); !c.isEmpty();)
    {
        const juce::juce_wchar character = c.getAndAdvance();
        if (character >= 0x80)
            return {}; // the URI is ASCII throughout
        if (character != '%')
        {
            bytes += char(character);
            continue;
        }
        const int high = hexValue(c.getAndAdvance());
        // The second digit is read only after a good first one, so text ending in "%" is not read
        // past its end.
        const int low = high < 0 ? -1 : hexValue(c.getAndAdvance());
        // "%00" is refused because a zero byte would end the path early.
        if (low < 0 || (high == 0 && low == 0))
            return {};
        bytes += char(high * 16 + low);
    }
    if (bytes.empty() || bytes[0] != '/')
        return {};
    // The bytes as they are: the framework's conversions would decode them.
    return juce::File::createFileWithoutCheckingPath(
        juce::String(juce::CharPointer_UTF8(bytes.data()), juce::CharPointer_UTF8(bytes.data() + bytes.size())));
}
