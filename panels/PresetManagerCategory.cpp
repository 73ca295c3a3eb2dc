/*
 * Runs the preset panel with one segment per preset folder instead of one per effect. Folder names
 * are read from disk afresh on each request, and a segment index is a position in that sorted
 * list. A click arrives in segmentSelected, which centres the segment, has showEffectPresets put
 * the matching name into the list's folderName and rebuild the thumbnails, then tells the
 * callback. Both folder lookups derive their paths from that shared folderName.
 */
#include "panels/PresetManagerCategory.h"

#include "panels/PresetPanelHost.h"
#include "platform/UserFolders.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxTextButtons.h"

namespace
{
juce::File presetRoot()
{
    return UserFolders::localApplicationData()
        .getChildFile(PresetPanelHost::current().getApplicationName())
        .getChildFile("EffectPresets");
}
} // namespace

juce::Array<juce::File> listPresetCategoryFolders()
{
    const juce::File root = presetRoot();
    if (!root.isDirectory())
        return {};
    juce::Array<juce::File> folders = root.findChildFiles(juce::File::findDirectories, false, "*");
    // findChildFiles promises no particular order, and segment indices are positions in this list,
    // so the sort keeps an index on the same folder while the folders on disk stay unchanged.
    sortFilesIgnoringCase(folders);
    return folders;
}

juce::File PresetImageListCategory::presetFolderFor(const juce::String& name)
{
    const juce::File folder = presetRoot().getChildFile(folderName);
    return name.isNotEmpty() ? folder.getChildFile(name) : folder;
}

juce::File PresetManagerCategory::getEffectPresetsFolder()
{
    return presetRoot().getChildFile(presetImageList != nullptr ? presetImageList->folderName : juce::String());
}

juce::StringArray PresetManagerCategory::getEffectNames()
{
    juce::StringArray names;
    for (const juce::File& folder : listPresetCategoryFolders())
        names.add(folder.getFileNameWithoutExtension());
    return names;
}

void PresetManagerCategory::buildPanel()
{
    if (isBuilt())
    {
        presetImageList->buildScroller();
        return;
    }
    juce::StringArray names = getEffectNames();
    if (names.isEmpty())
        names.add("User Presets");
    const bool switchOffered = isAppSwitchOffered();

    // The list and its folder name come first because buildControls expects the list to exist.
    presetImageList = std::make_unique<PresetImageListCategory>("presetImageList", false);
    presetImageList->folderName = names[0];
    // The plain panel without a category bar, its folder holder placed by
    // whether the change-app button needs the room on the left.
    buildControls(false);
    scrollerParent->setBounds(switchOffered ? "30, 0, left + parent.width-60, top + 28"
                                            : "60, 0, left + parent.width-60-210, top + 28");
    for (auto* arrow : {leftArrowButton.get(), rightArrowButton.get()})
    {
        const juce::String side = arrow == leftArrowButton.get() ? "L" : "R";
        const juce::Image normal = loadInterfaceImage("tool_arrow" + side);
        arrow->setImages(false, false, true, normal, 1.0f, {}, loadInterfaceImage("tool_arrow" + side + "-hover"), 1.0f,
                         {}, loadInterfaceImage("tool_arrow" + side + "-down"), 1.0f, {});
    }
    createEffectBar(names);
    viewSegmentContainer();
    randomizeEffectButton->setVisible(false);

    if (switchOffered)
    {
        changeAppButton = std::make_unique<SxRoundRectangleButton>(
            "changeAppButton", "Change App", "Choose which application you would like to use.", 0,
            SxArgbColor{255, 79, 195, 212}, SxArgbColor{255, 129, 129, 129}, SxArgbColor{255, 49, 49, 49},
            SxArgbColor{255, 59, 59, 59});
        addAndMakeVisible(changeAppButton.get());
        static_cast<SxRoundRectangleButton*>(changeAppButton.get())->setBounds("50, 3, left + 120, top + 22");
        changeAppButton->addListener(this);
        changeAppButton->setEnabled(false);
    }
}

void PresetManagerCategory::showEffectPresets(int folderIndex)
{
    if (!isBuilt())
        buildPanel();
    effectBar->setSelectedSegment(folderIndex);
    juce::StringArray names = getEffectNames();
    if (names.isEmpty())
        names.add("User Presets");
    // An index past the names now on disk leaves the current folder in place, and the list is
    // still rebuilt for it.
    if (juce::isPositiveAndBelow(folderIndex, names.size()))
        presetImageList->folderName = names[folderIndex];
    presetImageList->buildScroller();
}

// Without a callback nothing happens here, not even a refresh of the list. Otherwise the scroll
// target puts the button's middle at the view's middle: a button at x 300, 100 wide, in a view 400
// wide gives 300 + 50 - 200 = 150.
void PresetManagerCategory::segmentSelected(int index, PresetSegmentController* bar, juce::Button* button)
{
    if (callback == nullptr)
        return;
    if (bar != effectBar.get())
    {
        callback->categoryChosen(index, 0, true);
        return;
    }
    // The list follows at once; the scroll only centres the segment.
    if (button != nullptr)
        presetScroller->scrollToAnimated(
            {button->getX() + button->getWidth() / 2 - presetScroller->getViewWidth() / 2, 0}, false, true);
    showEffectPresets(index);
    // Reported last, so a callback that asks for getEffectPresetsFolder already gets the new
    // folder.
    callback->presetCategoryShown(index, 0, true);
}
