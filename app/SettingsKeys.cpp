#include "app/SettingsKeys.h"

#include "addons/crash/CrashReportOffer.h"
#include "addons/wizard/SxWizardController.h"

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
    return keys.contains(key) || key.startsWith(SxWizardController::settingKey({}));
}
