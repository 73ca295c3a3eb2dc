// User presets: the naming dialogs, "Replace Preset?", writing the preset
// file, the built-in presets again and the clearing of the data folder.

#include "app/GenericAppComponent.h"

#include "app/GenericAppDocument.h"
#include "app/PresetFiles.h"
#include "app/ThreadedActivityWindow.h"
#include "effects/layers/SxTool.h"
#include "imaging/FileReplacement.h"
#include "panels/PresetManager.h"
#include "platform/UserFolders.h"
#include "widgets/core/SxAlertComponent.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxPreferenceComponent.h"
#include "widgets/core/WidgetHost.h"
#include "widgets/core/WindowOwner.h"

#include <utility>

SxNamingDialog* GenericAppComponent::showSavePresetDialog()
{
    auto* dialog = new SxNamingDialog("PresetSaveDialog", this, "Save Preset", topBar);
    savePresetDialog = dialog;
    return dialog;
}

SxNamingDialog* GenericAppComponent::saveSelectedLayersAsPreset()
{
    auto* dialog = new SxNamingDialog("PresetLayersSaveDialog", this, "Save selected Layer(s) as Preset", topBar);
    saveLayersPresetDialog = dialog;
    return dialog;
}

juce::File GenericAppComponent::getPresetFolder()
{
    if (presetPanel != nullptr)
        return presetPanel->getEffectPresetsFolder();
    return {};
}

void GenericAppComponent::nameConfirmed(juce::Component* dialog)
{
    if (dialog == nullptr ||
        (dialog != savePresetDialog.getComponent() && dialog != saveLayersPresetDialog.getComponent()))
        return;
    // The preset is what the painter saw when confirming; it is written only
    // after the dialog's closing slide, when the controls take changes again.
    confirmedPresetDialog = dialog;
    confirmedPreset =
        std::make_shared<const PresetContents>(takePresetContents(dialog->getName() == "PresetLayersSaveDialog"));
}

bool GenericAppComponent::isPresetSaveRunning() const
{
    // Each dialog lives until its owner has heard the name and written the
    // preset, or until its Cancel slide has ended; a declined replacement
    // opens the dialog again after a pause.
    return savePresetDialog != nullptr || saveLayersPresetDialog != nullptr || presetReplaceAsked ||
           isTimerRunning(reopenPresetSaveTimer) || isTimerRunning(reopenLayersPresetSaveTimer);
}

void GenericAppComponent::nameEntered(const juce::String& name, juce::Component* dialog)
{
    // What was taken at Ok belongs to this dialog's answer only.
    std::shared_ptr<const PresetContents> contents = std::exchange(confirmedPreset, nullptr);
    if (std::exchange(confirmedPresetDialog, nullptr).getComponent() != dialog)
        contents.reset();
    if (dialog == nullptr || name.isEmpty())
        return;
    if (dialog != savePresetDialog.getComponent() && dialog != saveLayersPresetDialog.getComponent())
        return;
    const bool layers = dialog->getName() == "PresetLayersSaveDialog";
    if (!isUsablePresetName(name))
    {
        showAlert("Cannot Save Preset", "\"" + name + "\" cannot be used as the name of a preset.");
        return;
    }

    const juce::File folder = getPresetFolder();
    juce::File target = folder.getChildFile(name + ".pre");
    if (!target.existsAsFile())
        target = folder.getChildFile(name + ".prel");

    const auto write = [this, name, layers, contents]
    {
        if (isLayerMode())
        {
            // The worker writes the preset while the previews stay stopped
            // (the busy overlay disables what would restart them).
            stopPresetPreviewThread();
            auto owned = std::make_unique<SavePresetActivityWindow>(*this, name, layers, contents);
            SavePresetActivityWindow* saving = owned.get();
            activityWindow = std::move(owned);
            saving->runWithOverlay(5,
                                   [this, saving, name]
                                   {
                                       const bool notStarted = saving->notStarted;
                                       activityWindow.reset();
                                       renderDeferredRequest();
                                       keysTypedAhead.workEnded();
                                       // Said as a preset that could not be written is.
                                       if (notStarted)
                                           showAlert(
                                               "Cannot Save Preset",
                                               "The preset \"" + name +
                                                   "\" could not be saved. There is not enough memory to save it.");
                                   });
        }
        else if (contents != nullptr)
            writePresetContents(name, layers, *contents);
        else
            writePresetFiles(name, layers);
    };
    if (!target.existsAsFile())
    {
        write();
        return;
    }

    if (imageView != nullptr)
        imageView->setMouseCursor(juce::MouseCursor::NormalCursor);
    // Asked without a nested loop: the answer arrives in a callback, a
    // message after the box has left the modal state.
    juce::Component::SafePointer<GenericAppComponent> self(this);
    presetReplaceAsked = true;
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::QuestionIcon, "Replace Preset?",
        "You already have a preset named \"" + name + "\". Would you like to replace it?", "OK", "Cancel", this,
        juce::ModalCallbackFunction::create(
            [self, write, layers](int result)
            {
                if (self == nullptr)
                    return;
                self->presetReplaceAsked = false;
                if (SxTool* tool = self->getActiveTool())
                    tool->updateToolCursor();
                if (result == 0)
                {
                    self->startTimer(layers ? reopenLayersPresetSaveTimer : reopenPresetSaveTimer, 400);
                    return;
                }
                write();
            }));
}

PresetContents GenericAppComponent::takePresetContents(bool layers)
{
    // In layer mode this may run on the activity window's worker, whose
    // caller has stopped the previews on the message thread already.
    if (juce::MessageManager::existsAndIsCurrentThread())
        stopPresetPreviewThread();
    PresetContents contents;
    if (layers)
        layerManager->saveSelectedLayersToPropertySet(contents.settings);
    else if (isLayerMode())
        layerManager->saveToPropertySet(contents.settings, LayerSettingsOptions());
    else if (Layer* effect = layerManager->getEffectLayer())
        effect->saveSettings(contents.settings, LayerSettingsOptions());
    // A render running now owns the stack: the picture on screen is taken.
    const bool stackFree = runningRenderThread == nullptr || !juce::MessageManager::existsAndIsCurrentThread();
    const SxRef<SxImageRgbaBytes> painting =
        stackFree ? layerManager->renderLayers(nullptr, false, false) : displayedResult;
    contents.thumbnail = makePresetThumbnail(painting.get());
    return contents;
}

bool GenericAppComponent::writePresetFiles(const juce::String& name, bool layers)
{
    // The name becomes a file name: no way out of the preset folder.
    if (!isUsablePresetName(name))
        return false;
    return writePresetContents(name, layers, takePresetContents(layers));
}

bool GenericAppComponent::writePresetContents(const juce::String& name, bool layers, const PresetContents& contents)
{
    if (!isUsablePresetName(name))
        return false;
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (onMessageThread)
        stopPresetPreviewThread();

    const juce::File folder = getPresetFolder();
    const juce::File target = folder.getChildFile(name + (layers ? ".prel" : ".pre"));
    const juce::File otherKind = folder.getChildFile(name + (layers ? ".pre" : ".prel"));
    const juce::File thumbnailFile = folder.getChildFile(name + ".jpg");

    juce::String reason;
    bool written = false;
    if (folder == juce::File())
        reason = "There is no preset folder.";
    else if (!folder.isDirectory() && !folder.createDirectory())
        reason = "The folder \"" + folder.getFullPathName() + "\" cannot be created.";
    else
    {
        const SxRef<SxImageRgbaBytes> thumbnail =
            contents.thumbnail ? contents.thumbnail : makePresetThumbnail(nullptr);
        juce::MemoryBlock bytes;
        // Written beside the old preset and renamed over it: a failure keeps it.
        written = encodePresetFile(contents.settings, *thumbnail, bytes, reason) &&
                  replaceFileContents(
                      target,
                      [&bytes](juce::OutputStream& out, juce::String&)
                      { return out.write(bytes.getData(), bytes.getSize()); },
                      &reason);
    }

    if (!written)
    {
        const juce::String text = "The preset \"" + name + "\" could not be saved. " + reason;
        juce::Component::SafePointer<GenericAppComponent> self(this);
        // Layer presets are written on a worker thread: the alert waits for the message thread.
        juce::MessageManager::callAsync(
            [self, text]
            {
                if (self != nullptr)
                    self->showAlert("Cannot Save Preset", text);
            });
        return false;
    }

    // One name never has both kinds, and the thumbnail now lives in the file.
    if (otherKind.existsAsFile())
        otherKind.deleteFile();
    if (thumbnailFile.existsAsFile())
        thumbnailFile.deleteFile();

    // The strip and the timers belong to the message thread.
    if (onMessageThread)
        presetFileWritten(target);
    else
    {
        juce::Component::SafePointer<GenericAppComponent> self(this);
        juce::MessageManager::callAsync(
            [self, target]
            {
                if (self != nullptr)
                    self->presetFileWritten(target);
            });
    }
    return true;
}

void GenericAppComponent::presetFileWritten(const juce::File& preset)
{
    startTimer(500, 400);
    if (presetPanel != nullptr && presetPanel->getPresetImageList() != nullptr)
        presetPanel->getPresetImageList()->removeRenderedPreview(preset);
    startTimer(3005, 2000);
}

void GenericAppComponent::restoreDefaultPresets()
{
    if (isLayerMode())
        installLayerPresets(true);
    else
        for (EffectCategory& category : effectCategories)
            for (Layer* effect : category.effects)
                effect->installBuiltInPresets();
    if (presetPanel != nullptr)
        presetPanel->buildPanel();
}

void GenericAppComponent::clearApplicationDataFolder()
{
    const juce::File folder = UserFolders::applicationData().getChildFile(getApplicationName());
    if (!folder.isDirectory())
        return;
    // Visible files, then the visible folders with everything in them; hidden
    // files and folders directly in it stay whole (the exchange files of a
    // host lie there).
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
        if (!file.isHidden())
            file.deleteFile();
    for (const juce::File& child : folder.findChildFiles(juce::File::findDirectories, false, "*"))
        if (!child.isHidden())
            child.deleteRecursively();
}

juce::Component* GenericAppComponent::createPreferencesPanel()
{
    return new SxPreferenceComponent();
}

void GenericAppComponent::showAlert(const juce::String& title, const juce::String& text)
{
    if (WidgetHost::current().getMainComponent() == this)
    {
        // Shown, answered and deleted by itself.
        new SxAlertComponent("alert", title, text, nullptr);
        return;
    }
    // Without the widget host (a main component that is not the program's
    // own) the framework's box says it.
    auto* alert = new juce::AlertWindow(title, text, juce::MessageBoxIconType::WarningIcon, this);
    alert->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    alert->setDescription(text);
    tieToOwnerWindow(*alert);
    alert->enterModalState(true, nullptr, true);
}
