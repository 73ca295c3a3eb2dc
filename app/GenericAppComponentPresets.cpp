// Deferred work on the main component's one multi-timer, the preset panel's
// callbacks and the random style.

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/PresetFiles.h"
#include "imaging/SxPropertySet.h"
#include "panels/PresetManager.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxImageButton.h"

namespace
{
// Presets of 5000 KB and more are applied behind "Loading Preset".
constexpr juce::int64 largePresetKilobytes = 5000;
} // namespace

// Each timer id works as a one-shot delay that ends in one case below. Work that must repeat or
// wait longer starts its timer again from inside its case.
void GenericAppComponent::timerCallback(int timerId)
{
    // Stopped before the dispatch: a case may start its own id again, as 3005 does, and a stop
    // after the switch would cancel that.
    stopTimer(timerId);
    switch (timerId)
    {
    case 100:
        // The effect panel is out of view: park it there and bring back the show arrow.
        if (effectControlComponent != nullptr)
            SxBounds::apply(*effectControlComponent,
                            "parent.width, topBar.height, left + 256, presetControlComponent.top");
        if (leftArrowButton != nullptr)
        {
            animator.fadeIn(leftArrowButton, 300);
            leftArrowButton->setEnabled(true);
            SxBounds::apply(*leftArrowButton, "parent.width - 35, 33, left + 41, top + 30");
        }
        break;
    // The counterpart of 100, with the panel in view: in a parent 1000 wide its left edge lies at
    // 744, where 100 puts it at 1000, just past the right edge.
    case 101:
        if (effectControlComponent != nullptr)
            SxBounds::apply(*effectControlComponent,
                            "parent.width - 256, topBar.height, left + 256, presetControlComponent.top");
        if (arrowRightButton != nullptr)
            arrowRightButton->setAlpha(1.0f);
        break;
    case 601:
        if (preferencesPanel != nullptr)
        {
            // The modal state ends while the panel still exists. Its children are deleted
            // separately because a JUCE component does not delete them itself, and the null
            // pointer lets a later 601 do nothing.
            exitModalComponent(preferencesPanel);
            preferencesPanel->deleteAllChildren();
            delete preferencesPanel;
            preferencesPanel = nullptr;
        }
        break;
    case 300:
        applyChosenPreset();
        break;
    case 301:
        randomizeStyle();
        break;
    case 302:
        showEffect(storedEffectIndex, true);
        pushUndoState();
        startTimer(3005, 2000);
        break;
    // Started by renderFinished after the first render in host kind 8; the stored file then takes
    // the same path as a clicked preset.
    case 304:
        presetChosen(storedPresetFile);
        break;
    case 500:
        if (presetPanel != nullptr)
            presetPanel->buildPanel();
        break;
    case reopenPresetSaveTimer:
        showSavePresetDialog();
        break;
    case reopenLayersPresetSaveTimer:
        saveSelectedLayersAsPreset();
        break;
    case 3000:
        savePhoto();
        break;
    case 3010:
        openArrivedPhotoWhenFree();
        break;
    case 3005:
        if (!rendersPresetPreviews())
            break;
        // Previews need a photo and a free stack, so this looks again every 100 ms until the image
        // is there, the controls are on and no render is in progress.
        if (!workingImage || !controlsEnabled || renderInProgress)
        {
            startTimer(3005, 100);
            break;
        }
        startPresetPreviewThread();
        break;
    case 8300:
        loadHostImage();
        break;
    case 8200:
        if (imageView != nullptr)
            imageView->zoomToFit(true);
        break;
    case 9000:
        if (imageView != nullptr && imageView->isShowing())
            imageView->grabKeyboardFocus();
        break;
    default:
        break;
    }
}

void GenericAppComponent::presetChosen(const juce::File& file)
{
    // Kept even without a photo, and read again when timer 300 fires: a second choice made within
    // that delay replaces the first.
    chosenPresetFile = file;
    if (!workingImage)
        return;
    // The division drops the remainder: 5,119,999 bytes count as 4999 KB and are applied at once,
    // 5,120,000 bytes count as 5000 and go behind the overlay. Layer mode takes the overlay at any
    // size.
    if (!isLayerMode() && file.getSize() / 1024 < largePresetKilobytes)
    {
        applyChosenPreset();
        return;
    }
    // The overlay is painted before the load begins.
    showActivityOverlay("Loading Preset", true, true);
    startTimer(300, 100);
}

bool GenericAppComponent::applyPresetSettings(SxPropertySet set)
{
    // Both refusals come before anything is changed, so false means the effect still has its old
    // settings and no undo state was added.
    Layer* effect = layerManager->getEffectLayer();
    if (effect == nullptr || set.getAllProperties().size() == 0)
        return false;
    effect->loadSettings(set, LayerSettingsOptions());
    effect->setNeedsRender(true);
    pushUndoState();
    requestFullRender();
    return true;
}

void GenericAppComponent::applyChosenPreset()
{
    const juce::File file = chosenPresetFile;
    if (isLayerMode())
    {
        applyLayerModePreset(file);
        return;
    }
    // A damaged file (cut short, its pairs broken, not a property list) is
    // not applied in part, nor is one past what a preset may hold: the
    // settings stay as they are.
    SxPropertySet set;
    const PresetReading reading = readPresetFile(file, set);
    // The settings are touched only after a whole read; an effect that is missing or a set that is
    // empty also ends in the failure branch.
    const bool applied = reading == PresetReading::whole && applyPresetSettings(set);
    // The user who clicked it is told; a large preset that cannot be read
    // must not leave "Loading Preset" up either.
    if (!applied)
    {
        // The text must match the one presetChosen shows. An overlay with another message belongs
        // to other work and stays up.
        if (activityOverlay != nullptr && activityOverlay->getMessage() == "Loading Preset")
            hideActivityOverlay();
        reportPresetFailure(file, reading == PresetReading::tooLarge);
    }
}

void GenericAppComponent::reportPresetFailure(const juce::File& file, bool tooLarge)
{
    if (tooLarge)
        showAlert("Cannot Load Preset",
                  "\"" + file.getFileName() + "\" cannot be read: it holds more settings than a preset can have.");
    else
        showAlert("Cannot Load Preset", "\"" + file.getFileName() +
                                            "\" cannot be read: it holds no settings that can "
                                            "be applied.");
}

SxPropertySet GenericAppComponent::loadPropertySetFromFile(const juce::File& file)
{
    SxPropertySet set;
    // A text that does not parse as a property list gives an empty set, which applyPresetSettings
    // refuses.
    if (std::unique_ptr<juce::XmlElement> xml = parsePlistText(file.loadFileAsString()))
        restoreFromPlistXml(set, *xml);
    return set;
}

juce::StringArray GenericAppComponent::loadTextLines(const juce::File& file)
{
    const juce::String text = file.loadFileAsString();
    // Property lists are turned away here, so a file yields either settings or plain lines, not
    // both.
    if (parsePlistText(text) != nullptr || text.isEmpty())
        return {};
    return juce::StringArray::fromLines(text);
}

void GenericAppComponent::presetListChanged()
{
    stopPresetPreviewThread();
    // Starting a running timer resets its delay, so several list changes in quick succession lead
    // to one preview run.
    startTimer(3005, 1000);
}

void GenericAppComponent::effectChosen(int index)
{
    // Stopping waits for the preview being rendered, so the thread is gone before the effect is
    // switched.
    stopPresetPreviewThread();
    showEffect(index, true);
    pushUndoState();
    startTimer(3005, 2000);
}

void GenericAppComponent::randomizeEffect()
{
    // In layer mode exactly one layer must be selected; with none or several, no layer is
    // randomized.
    Layer* layer = isLayerMode()
                       ? (layerManager->getSelectedLayers().size() == 1 ? layerManager->getSelectedLayer() : nullptr)
                       : layerManager->getEffectLayer();
    if (layer != nullptr)
    {
        layer->randomize();
        layerManager->invalidateFrom(layer, true);
    }
    pushUndoState();
}

int GenericAppComponent::pickRandomStyleIndex()
{
    juce::Random random;
    const int count = int(getCurrentCategory().effects.size());
    // nextInt needs a positive limit and stays below it: 12 effects give 0 to 11, and an empty
    // category gives 0 without asking it.
    return count > 0 ? random.nextInt(count) : 0;
}

void GenericAppComponent::randomizeStyle()
{
    showEffect(pickRandomStyleIndex(), false);
    layerManager->randomizeAll();
    layerManager->invalidateAll();
    requestFullRender();
    // Pushed after the style and its values have been randomized, so the undo state holds the new
    // look.
    pushUndoState();
    startTimer(3005, 2000);
}
