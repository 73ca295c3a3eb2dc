/*
 * Gives the layers of a stack their default behaviour: owning tools, add-ons, panel pages and
 * sub-layers, keeping settings in property sets, and caching the rendered image. Panel widgets
 * report through controlChanged, which offers the change to the add-ons. requestRender goes to the
 * owner, or only sets the dirty mark when there is none; getRenderedImage later clears that mark
 * and calls render, which sizes outputImage. Calls to add-ons walk a snapshot of the list, so an
 * add-on may remove itself meanwhile. Tear-down has an order: add-ons let go of tools before
 * deleteTools, and updateList is emptied before the pages.
 */
#include "effects/layers/Layer.h"

#include "effects/layers/AddonCallback.h"
#include "effects/layers/EffectRegistry.h"
#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/LayerItemFactory.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/SubLayer.h"
#include "effects/layers/SxTool.h"
#include "imaging/FileReplacement.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxPropertySet.h"
#include "platform/ApplicationIdentity.h"
#include "platform/UserFolders.h"
#include "widgets/core/SxMainTabComponent.h"

#include <algorithm>

Layer::Layer() = default;

Layer::~Layer()
{
    outputImage.reset();
    secondPassImage.reset();
    auxiliaryImage.reset();
    // Last added goes first; an add-on's destructor may still look at its
    // owner, so each one leaves the list before it is deleted.
    while (!addons.empty())
    {
        std::unique_ptr<AddonCallback> addon = std::move(addons.back());
        addons.pop_back();
        addon.reset();
    }
    // In a destructor this call reaches Layer's own deleteTools even when a subclass overrides it.
    // It asks LayerHost::current(), so the host must outlive the layers. The add-ons are gone by
    // now, so none is left holding a pointer to a tool.
    deleteTools();
    subLayers.clear();
}

std::unique_ptr<Layer> Layer::createInstance() const
{
    return std::make_unique<Layer>();
}

LayerItem* Layer::createLayerItem()
{
    // The factory may be absent, for instance when no layer panel is installed; the caller must
    // then cope with a null row.
    LayerItemFactory* factory = LayerItemFactory::current();
    return factory != nullptr ? factory->createLayerItem(*this) : nullptr;
}

void Layer::imageListItemChosen(GenericImageList*, int)
{
}

void Layer::segmentSelected(int, juce::Component*)
{
}

void Layer::mainTabShown(SxMainTabComponent*)
{
}

void Layer::controlChanged(juce::Component* control)
{
    // Button and slider events arrive here too, through buttonClicked and sliderValueChanged, so a
    // subclass that overrides this method sees them all in one place and must call the base to
    // keep its add-ons informed.
    forEachAddon([control](AddonCallback& addon) { addon.controlChanged(control); });
}

// Takes a snapshot for forEachAddon. An add-on added during the walk is not in the copy and is
// first called on the next walk.
std::vector<AddonCallback*> Layer::currentAddons() const
{
    std::vector<AddonCallback*> current;
    current.reserve(addons.size());
    for (const auto& addon : addons)
        current.push_back(addon.get());
    return current;
}

bool Layer::isAddon(const AddonCallback* addon) const
{
    // Compares addresses only and never follows the pointer, so it may be asked about an add-on
    // that was deleted earlier in the same walk.
    return std::any_of(addons.begin(), addons.end(), [addon](const auto& each) { return each.get() == addon; });
}

void Layer::deleteTools()
{
    // The list is moved aside first, so code that runs while a tool is deleted finds getTools
    // empty and activeTool null instead of half-deleted entries.
    std::vector<std::unique_ptr<SxTool>> going = std::move(tools);
    tools.clear();
    activeTool = nullptr;

    // The frame forgets a tool before it goes.
    LayerHost& host = LayerHost::current();
    for (auto& tool : going)
    {
        // Only this layer's tools are cleared from the host; an active tool that belongs to
        // another layer stays active.
        if (host.getActiveTool() == tool.get())
            host.clearActiveTool();
        tool.reset();
    }
}

// Copies by saving the other layer into a property set in memory and loading that set here, so
// subclass and add-on settings travel through their own saveSettings and loadSettings. Sub-layers
// are rebuilt as new objects from their class names and appended to the ones this layer already
// has.
void Layer::copySettingsFrom(Layer& other)
{
    LayerSettingsOptions options;
    // Tells the save and load overrides that this is a copy between live layers, not a document or
    // a preset.
    options.copying = 1;

    SxPropertySet set;
    other.saveSettings(set, options);
    set.setIntValue("SubLayerCount", int32_t(other.subLayers.size()));
    for (size_t j = 0; j < other.subLayers.size(); ++j)
    {
        // The index keeps the keys of the sub-layers apart: with two of them the set holds
        // SubLayerClassNameSub0 and SubLayerClassNameSub1, each with its SubLayerEffectDictionary
        // partner. The loop below builds the same suffixes.
        const juce::String suffix = "Sub" + juce::String(int(j));
        set.setStringValue("SubLayerClassName" + suffix, other.subLayers[j]->getClassName());
        SxPropertySet subSet;
        other.subLayers[j]->saveSettings(subSet, options);
        set.storeNestedSet("SubLayerEffectDictionary" + suffix, subSet);
    }

    selected = false;
    // The owner and callback are taken over before loadSettings, so an override that reaches for
    // them while loading finds them in place.
    setNeedsRender(true);
    savable = other.savable;
    owner = other.owner;
    callback = other.callback;

    loadSettings(set, options);

    // A set without the count gives 0 and so no sub-layers; the minimum keeps a larger stored
    // number from exceeding what the other layer has.
    const int count = std::min(set.getIntValue("SubLayerCount", 0), int(other.subLayers.size()));
    for (int j = 0; j < count; ++j)
    {
        const juce::String suffix = "Sub" + juce::String(j);
        auto subLayer = createLayerByClassName(set.getStringValue("SubLayerClassName" + suffix));
        // A class name that yields no layer, or a missing nested set, drops that sub-layer only;
        // the ones after it are still copied, in order.
        if (subLayer == nullptr || !set.containsKey("SubLayerEffectDictionary" + suffix))
            continue;
        // Set before loading, so the sub-layer's loadSettings can already look at its parent.
        subLayer->parent = this;
        subLayer->loadSettings(set.readNestedSet("SubLayerEffectDictionary" + suffix), options);
        subLayer->owner = owner;
        subLayer->selected = false;
        subLayer->setNeedsRender(true);
        subLayers.push_back(std::move(subLayer));
    }
}

void Layer::deleteEffectUI()
{
    // The add-ons give up their tools while the pages still exist, because the controls are
    // deleted with the pages below.
    forEachAddon([](AddonCallback& addon) { addon.releaseTools(); });

    LayerHost& host = LayerHost::current();
    // The host is asked to drop its tool only when that tool is one of this layer's, so closing
    // this panel does not disturb a tool of another layer.
    const std::vector<SxTool*> own = getTools();
    if (host.usesAlternateTopBar() && host.getActiveTool() != nullptr &&
        std::find(own.begin(), own.end(), host.getActiveTool()) != own.end())
        host.activateTool(nullptr, false);

    // Entries of updateList may live on the pages: forgotten first. A page
    // deletes its controls with itself.
    updateList.clear();
    tabPages.clear();
}

juce::String Layer::getLayerName() const
{
    return name.isEmpty() ? getDisplayName() : name;
}

SxTool* Layer::addTool(std::unique_ptr<SxTool> tool)
{
    if (tool == nullptr)
        return nullptr;
    SxTool* added = tool.get();
    tools.push_back(std::move(tool));
    // The front of the list becomes active on each addition, so a tool picked earlier through
    // activateTool gives way to the first one.
    activeTool = tools.front().get();
    return added;
}

namespace
{
// Takes `item` out of an owning list and hands it back; null when it is not listed.
template <typename T> std::unique_ptr<T> takeFromList(std::vector<std::unique_ptr<T>>& list, T* item)
{
    // Matches by address, so a null or foreign item is simply not found and the list stays as it
    // was.
    const auto found = std::find_if(list.begin(), list.end(), [item](const auto& each) { return each.get() == item; });
    if (found == list.end())
        return nullptr;
    // Ownership moves out before the erase, which then destroys only an empty pointer and not the
    // item itself.
    std::unique_ptr<T> taken = std::move(*found);
    list.erase(found);
    return taken;
}
} // namespace

std::unique_ptr<SxTool> Layer::removeTool(SxTool* tool)
{
    std::unique_ptr<SxTool> removed = takeFromList(tools, tool);
    // Chosen anew from what is left, so activeTool does not keep pointing at a tool the caller now
    // owns and may delete.
    activeTool = tools.empty() ? nullptr : tools.front().get();
    return removed;
}

std::vector<SxTool*> Layer::getTools() const
{
    std::vector<SxTool*> list;
    list.reserve(tools.size());
    for (const auto& tool : tools)
        list.push_back(tool.get());
    return list;
}

juce::Component* Layer::createToolOptions()
{
    // The add-ons put their controls in place themselves, so the base has no component of its own
    // to return.
    forEachAddon([this](AddonCallback& addon) { addon.createControls(*this); });
    return nullptr;
}

bool Layer::activateTool(SxTool* tool, bool flag)
{
    // Recorded before the host is asked, so activeTool changes even when the host answers false. A
    // tool that is already selected skips the host; a null tool is passed on to it.
    activeTool = tool;
    if (tool != nullptr && tool->isSelected())
        return true;
    return LayerHost::current().activateTool(tool, flag);
}

AddonCallback* Layer::addAddon(std::unique_ptr<AddonCallback> addon)
{
    if (addon == nullptr)
        return nullptr;
    AddonCallback* added = addon.get();
    addons.push_back(std::move(addon));
    return added;
}

std::unique_ptr<AddonCallback> Layer::removeAddon(AddonCallback* addon)
{
    return takeFromList(addons, addon);
}

void Layer::buildControlPanel()
{
    // The tools of the last panel go with it (the add-ons forget theirs
    // first); the add-ons make new ones.
    forEachAddon([](AddonCallback& addon) { addon.releaseTools(); });
    deleteTools();
    createTabComponents();
}

void Layer::createTabComponents()
{
    // A tab count of 0, the base default, still gives one page. The pages are appended, and
    // deleteEffectUI is what empties tabPages, so it belongs before a rebuild.
    const int count = std::max(1, getTabCount());
    for (int i = 0; i < count; ++i)
    {
        auto page = std::make_unique<SxMainTabComponent>(false, wantsScrollingPanel());
        page->setName(juce::String(i));
        page->setBounds(0, 0, 256, 1000);
        page->setVisible(i == 0);
        tabPages.push_back(std::move(page));
    }
}

void Layer::updateControls()
{
    for (auto& page : tabPages)
        page->update();
    // These pointers are not owned, so an entry must be taken out of updateList before its control
    // is deleted.
    for (SxUpdateComponent* control : updateList)
        control->update();
    forEachAddon([](AddonCallback& addon) { addon.updateControls(); });
}

void Layer::pushUndoState()
{
    if (callback != nullptr)
        callback->pushUndoState();
}

std::vector<SxMainTabComponent*> Layer::getTabComponents() const
{
    std::vector<SxMainTabComponent*> pages;
    for (const auto& page : tabPages)
        pages.push_back(page.get());
    return pages;
}

SxTool* Layer::getDefaultTool() const
{
    return LayerHost::current().getPanTool();
}

juce::File Layer::getPresetFolder() const
{
    return UserFolders::localApplicationData()
        .getChildFile(ApplicationIdentity::current().getApplicationName())
        .getChildFile("EffectPresets")
        .getChildFile(getPresetFolderName());
}

bool Layer::hasPresetFolder() const
{
    // A plain file of that name does not count as a preset folder.
    return getPresetFolder().isDirectory();
}

juce::File Layer::getPresetInstallMark() const
{
    const juce::File folder = getPresetFolder();
    // For a preset folder named Oil the mark is .Oil.installing in the same parent folder, so it
    // never shows up among the presets.
    return folder.getSiblingFile("." + folder.getFileName() + ".installing");
}

bool Layer::builtInPresetsDue() const
{
    // The folder appears with the first preset file, so its presence alone does not prove a
    // complete install; the mark covers that case.
    return !hasPresetFolder() || getPresetInstallMark().exists();
}

namespace
{
// One plain name of a file or folder: no separators, not "." or "..".
bool isPlainName(const juce::String& text)
{
    return text.isNotEmpty() && text != "." && text != ".." && !text.containsChar('/') && !text.containsChar('\\') &&
           !text.containsChar(0);
}
} // namespace

void Layer::installPresetFile(const juce::String& fileName, const void* data, size_t size,
                              const juce::String& subFolder)
{
    // Both names are checked before any path is built, so a name such as ../x leaves the disk
    // untouched.
    if (!isPlainName(fileName) || (subFolder.isNotEmpty() && !isPlainName(subFolder)))
        return;
    juce::File folder = getPresetFolder();
    // The subfolder replaces the last part of the path instead of going below it:
    // EffectPresets/Oil with subFolder Ink becomes EffectPresets/Ink.
    if (subFolder.isNotEmpty())
        folder = folder.getSiblingFile(subFolder);

    // A file of that name is the user's (a preset saved under a built-in name,
    // or a built-in one the user has changed): installing again keeps it.
    const juce::File file = folder.getChildFile(fileName);
    if (file.exists() || !folder.createDirectory())
        return;
    // Written to a hidden file beside it, synced, and linked in only when
    // whole and only where nothing stands yet: an interrupted write leaves no
    // half file under the name, and a file that appeared meanwhile is kept.
    // There is no other name to fall back on.
    writeNewFile([&file](int number) { return number == 0 ? file : juce::File(); },
                 [data, size](juce::OutputStream& out, juce::String&)
                 { return data == nullptr || size == 0 || out.write(data, size); });
}

void Layer::saveSettings(SxPropertySet& set, const LayerSettingsOptions& options)
{
    forEachAddon([&](AddonCallback& addon) { addon.saveSettings(set, options); });
    set.setStringValue("layerName", name);
    set.setFloatValue("layerOpacity", opacity);
    set.setBoolValue("visible", visible);
}

void Layer::loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options)
{
    // Dropped because its content may have been made from the old settings.
    auxiliaryImage.reset();
    forEachAddon([&](AddonCallback& addon) { addon.loadSettings(set, options); });
    // Missing keys fall back to the defaults of a new layer: no name, opacity 1.0 and visible.
    // Settings stored without these keys therefore still load.
    name = set.getValue("layerName", {});
    opacity = float(set.getDoubleValue("layerOpacity", 1.0));
    visible = set.getIntValue("visible", 1) != 0;
    setNeedsRender(true);
}

void Layer::sourceImageChanged(SxImageRgbaBytes* image, bool freshProject)
{
    auxiliaryImage.reset();
    forEachAddon([&](AddonCallback& addon) { addon.prepareForImage(image, freshProject); });
    // Without an output getRenderedImage has to render, even if the dirty mark is off and the new
    // image has the same size as the old one.
    releaseOutputImage();
}

void Layer::releaseBuffers()
{
    auxiliaryImage.reset();
    releaseOutputImage();
}

void Layer::scaleToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    forEachAddon([&](AddonCallback& addon) { addon.rescaleGeometry(from, to); });
}

void Layer::scaleBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    forEachAddon([&](AddonCallback& addon) { addon.restoreGeometry(from, to); });
}

void Layer::requestRender(const PixelBox* region)
{
    // A layer outside a manager has nobody to schedule a render, so it only remembers that one is
    // due.
    if (owner == nullptr)
    {
        setNeedsRender(true);
        return;
    }
    if (region == nullptr)
    {
        owner->invalidateFrom(this, true);
        return;
    }
    // The layers are invalidated before the region is requested, so the render that follows does
    // not hand out a cached image.
    owner->invalidateFrom(this, false);
    owner->requestRender(region);
}

void Layer::setNeedsRender(bool needed)
{
    // The value goes down to the sub-layers and, through their own setNeedsRender, to theirs.
    // Passing false therefore clears the whole tree.
    dirty = needed;
    for (auto& subLayer : subLayers)
        subLayer->setNeedsRender(needed);
}

void Layer::render(LayerRenderRequest& request)
{
    // The masks come first, so an override that calls this base method has them ready, along with
    // a sized output, before it paints.
    forEachAddon([&](AddonCallback& addon) { addon.renderMask(request); });
    prepareOutputImage(request);
}

SxImageRgbaBytes* Layer::getRenderedImage(LayerRenderRequest& request)
{
    const SxImageRgbaBytes* input = request.inputImage;
    // The cached image serves only a clean layer whose size matches: a clean 800 x 600 output is
    // returned for an 800 x 600 input, while a 400 x 300 input renders again. A null input always
    // goes through render.
    if (!dirty && outputImage && input != nullptr && outputImage->width == input->width &&
        outputImage->height == input->height)
        return outputImage.get();
    // Cleared before the render: a change made while it runs marks it again.
    dirty = false;
    render(request);
    return outputImage.get();
}

void Layer::prepareImage(SxRef<SxImageRgbaBytes>& image, const LayerRenderRequest& request)
{
    const SxImageRgbaBytes* input = request.inputImage;
    if (input == nullptr)
    {
        image.reset();
        return;
    }
    // An image of the right size is kept with its old pixels; only a newly made one is cleared.
    // Code that renders into it must overwrite or clear what it does not want to keep.
    if (image && image->width == input->width && image->height == input->height)
        return;
    image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(input->width, input->height));
    clear(*image);
}

void Layer::prepareOutputImage(const LayerRenderRequest& request)
{
    prepareImage(outputImage, request);
}

void Layer::prepareAuxiliaryImage(const LayerRenderRequest& request)
{
    prepareImage(auxiliaryImage, request);
}

void Layer::prepareSecondPassImage(const LayerRenderRequest& request)
{
    prepareImage(secondPassImage, request);
}

SxImageRgbaBytes* Layer::renderSecondPass(LayerRenderRequest&)
{
    return nullptr;
}

void Layer::paintOverlay(juce::Graphics&, juce::Component*, const PixelBox&, const PixelBox&)
{
}

bool Layer::keyPressed(const juce::KeyPress&)
{
    return false;
}

bool Layer::keyStateChanged(bool)
{
    return false;
}

void Layer::renderRegionNow(const PixelBox& region, bool callerFlag)
{
    LayerHost::current().renderRegionNow(region, callerFlag);
}

void Layer::renderWholeImageNow(bool callerFlag)
{
    // With no output yet there is no size to build a region from, so nothing is rendered.
    if (!outputImage)
        return;
    // The far corner is the last pixel, not the size: an 800 x 600 output gives the region 0, 0 to
    // 799, 599.
    renderRegionNow(PixelBox(0.0f, 0.0f, float(outputImage->width - 1), float(outputImage->height - 1)), callerFlag);
}

Layer* Layer::addSubLayer(std::unique_ptr<Layer> layer)
{
    if (layer == nullptr)
        return nullptr;
    subLayers.push_back(std::move(layer));
    return subLayers.back().get();
}

Layer* Layer::insertSubLayer(std::unique_ptr<Layer> layer, int index)
{
    if (layer == nullptr)
        return nullptr;
    // With three sub-layers, index 0 gives position 1 and -1 gives 0, while index 7 gives 8 and is
    // clamped to 3, the end.
    const int position = std::clamp(index + 1, 0, int(subLayers.size()));
    return subLayers.insert(subLayers.begin() + position, std::move(layer))->get();
}

std::unique_ptr<Layer> Layer::removeSubLayer(Layer* layer)
{
    return takeFromList(subLayers, layer);
}

Layer* Layer::insertSubLayerBefore(std::unique_ptr<Layer> layer, Layer* reference)
{
    if (layer == nullptr)
        return nullptr;
    const auto found = std::find_if(subLayers.begin(), subLayers.end(),
                                    [reference](const auto& each) { return each.get() == reference; });
    // When the reference is not found the iterator is the end of the list, so the insert appends.
    return subLayers.insert(found, std::move(layer))->get();
}

std::vector<Layer*> Layer::getSubLayers() const
{
    std::vector<Layer*> list;
    list.reserve(subLayers.size());
    for (const auto& subLayer : subLayers)
        list.push_back(subLayer.get());
    return list;
}

void Layer::relayToSubLayers(int message, int value)
{
    // Unlike the add-on calls, this walks the live list, so a parentMessage handler must not add
    // or remove sub-layers of this layer.
    for (auto& layer : subLayers)
        if (auto* subLayer = dynamic_cast<SubLayer*>(layer.get()))
            subLayer->parentMessage(message, value);
}

void Layer::relayToVisibleSubLayers(SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const PixelBox& region,
                                    float previewScale, bool fullResolution)
{
    // The calls run in list order on one shared target, so a later sub-layer works on what the
    // earlier ones left there.
    for (auto& layer : subLayers)
        if (auto* subLayer = dynamic_cast<SubLayer*>(layer.get()); subLayer != nullptr && subLayer->isVisible())
            subLayer->renderOver(target, source, region, previewScale, fullResolution);
}

void Layer::relayToVisibleSubLayersWide(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                        const PixelBox& region, float previewScale, bool fullResolution,
                                        const SxImageAlphaByte* mask)
{
    for (auto& layer : subLayers)
        if (auto* subLayer = dynamic_cast<SubLayer*>(layer.get()); subLayer != nullptr && subLayer->isVisible())
            subLayer->renderOverMasked(target, source, region, previewScale, fullResolution, mask);
}

void Layer::scaleSubLayersToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    for (auto& subLayer : subLayers)
        subLayer->scaleToImage(from, to);
}

void Layer::scaleSubLayersBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    for (auto& subLayer : subLayers)
        subLayer->scaleBackFromImage(from, to);
}

void Layer::renderTopHalf(const LayerRenderRequest&, SxImageRgbaBytes&, SxImageRgbaBytes&)
{
}

void Layer::renderBottomHalf(const LayerRenderRequest&, SxImageRgbaBytes&, SxImageRgbaBytes&)
{
}

void Layer::copyInputIntoDualImage(const LayerRenderRequest& request)
{
    SxImageRgbaBytes* image = getDualRenderImage();
    // The base getDualRenderImage returns null, so this does nothing for a class that has not
    // supplied an image.
    if (image != nullptr && request.inputImage != nullptr)
        image->copyPixelsFrom(*request.inputImage);
}

void Layer::buttonClicked(juce::Button* button)
{
    controlChanged(button);
}

void Layer::sliderValueChanged(juce::Slider* slider)
{
    controlChanged(slider);
}

void Layer::timerCallback(int timerId)
{
    // A MultiTimer keeps firing until it is stopped; stopping it here makes it a single shot. An
    // override that does not call this base method leaves its timer repeating.
    stopTimer(timerId);
}
