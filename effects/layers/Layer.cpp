#include "effects/layers/Layer.h"

#include "effects/layers/AddonCallback.h"
#include "effects/layers/EffectRegistry.h"
#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/LayerItemFactory.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/SubLayer.h"
#include "effects/layers/SxTool.h"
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
    // An add-on's destructor takes it out of the list.
    while (!addons.empty())
    {
        AddonCallback* addon = addons.back();
        delete addon;
        if (!addons.empty() && addons.back() == addon)
            addons.pop_back();
    }
    deleteTools();
    for (Layer* subLayer : subLayers)
        delete subLayer;
    subLayers.clear();
}

std::unique_ptr<Layer> Layer::createInstance() const
{
    return std::make_unique<Layer>();
}

LayerItem* Layer::createLayerItem()
{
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
    // A copy: an add-on may remove itself while handling the change.
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->controlChanged(control);
}

void Layer::deleteTools()
{
    std::vector<SxTool*> distinct;
    for (SxTool* tool : tools)
        if (std::find(distinct.begin(), distinct.end(), tool) == distinct.end())
            distinct.push_back(tool);
    tools.clear();
    activeTool = nullptr;

    LayerHost& host = LayerHost::current();
    for (SxTool* tool : distinct)
    {
        if (tool != nullptr && host.getActiveTool() == tool)
            host.clearActiveTool();
        delete tool;
    }
}

void Layer::copySettingsFrom(Layer& other)
{
    LayerSettingsOptions options;
    options.copying = 1;

    SxPropertySet set;
    other.saveSettings(set, options);
    set.setIntValue("SubLayerCount", int32_t(other.subLayers.size()));
    for (size_t j = 0; j < other.subLayers.size(); ++j)
    {
        const juce::String suffix = "Sub" + juce::String(int(j));
        set.setStringValue("SubLayerClassName" + suffix, other.subLayers[j]->getClassName());
        SxPropertySet subSet;
        other.subLayers[j]->saveSettings(subSet, options);
        set.storeNestedSet("SubLayerEffectDictionary" + suffix, subSet);
    }

    selected = false;
    setNeedsRender(true);
    savable = other.savable;
    owner = other.owner;
    callback = other.callback;

    loadSettings(set, options);

    const int count = std::min(set.getIntValue("SubLayerCount", 0), int(other.subLayers.size()));
    for (int j = 0; j < count; ++j)
    {
        const juce::String suffix = "Sub" + juce::String(j);
        auto subLayer = createLayerByClassName(set.getStringValue("SubLayerClassName" + suffix));
        if (subLayer == nullptr || !set.containsKey("SubLayerEffectDictionary" + suffix))
            continue;
        subLayer->parent = this;
        subLayer->loadSettings(set.readNestedSet("SubLayerEffectDictionary" + suffix), options);
        subLayer->owner = owner;
        subLayer->selected = false;
        subLayer->setNeedsRender(true);
        subLayers.push_back(subLayer.release());
    }
}

void Layer::deleteEffectUI()
{
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->releaseTools();

    LayerHost& host = LayerHost::current();
    if (host.usesAlternateTopBar() && host.getActiveTool() != nullptr &&
        std::find(tools.begin(), tools.end(), host.getActiveTool()) != tools.end())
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

void Layer::addTool(SxTool* tool)
{
    if (tool == nullptr)
        return;
    tools.push_back(tool);
    activeTool = tools.front();
}

void Layer::removeTool(SxTool* tool)
{
    tools.erase(std::remove(tools.begin(), tools.end(), tool), tools.end());
    activeTool = tools.empty() ? nullptr : tools.front();
}

juce::Component* Layer::createToolOptions()
{
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->createControls(*this);
    return nullptr;
}

bool Layer::activateTool(SxTool* tool, bool flag)
{
    activeTool = tool;
    if (tool != nullptr && tool->isSelected())
        return true;
    return LayerHost::current().activateTool(tool, flag);
}

void Layer::addAddon(AddonCallback* addon)
{
    if (addon != nullptr)
        addons.push_back(addon);
}

void Layer::removeAddon(AddonCallback* addon)
{
    const auto found = std::find(addons.begin(), addons.end(), addon);
    if (found != addons.end())
        addons.erase(found);
}

void Layer::buildControlPanel()
{
    tools.clear();
    activeTool = nullptr;
    createTabComponents();
}

void Layer::createTabComponents()
{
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
    for (SxUpdateComponent* control : updateList)
        control->update();
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->updateControls();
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
    return getPresetFolder().isDirectory();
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
    if (!isPlainName(fileName) || (subFolder.isNotEmpty() && !isPlainName(subFolder)))
        return;
    juce::File folder = getPresetFolder();
    if (subFolder.isNotEmpty())
        folder = folder.getSiblingFile(subFolder);

    // A file of that name is the user's (a preset saved under a built-in name,
    // or a built-in one the user has changed): installing again keeps it.
    const juce::File file = folder.getChildFile(fileName);
    if (file.exists() || !folder.createDirectory())
        return;
    // Written beside and moved into place, so that a failed write leaves no
    // half file that later installs would keep.
    juce::TemporaryFile temporary(file);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return;
        if (data != nullptr && size > 0)
            out.write(data, size);
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

void Layer::saveSettings(SxPropertySet& set, const LayerSettingsOptions& options)
{
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->saveSettings(set, options);
    set.setStringValue("layerName", name);
    set.setFloatValue("layerOpacity", opacity);
    set.setBoolValue("visible", visible);
}

void Layer::loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options)
{
    auxiliaryImage.reset();
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->loadSettings(set, options);
    name = set.getValue("layerName", {});
    opacity = float(set.getDoubleValue("layerOpacity", 1.0));
    visible = set.getIntValue("visible", 1) != 0;
    setNeedsRender(true);
}

void Layer::sourceImageChanged(SxImageRgbaBytes* image, bool flag)
{
    auxiliaryImage.reset();
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->prepareForImage(image, flag);
    releaseOutputImage();
}

void Layer::releaseBuffers()
{
    auxiliaryImage.reset();
    releaseOutputImage();
}

void Layer::scaleToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->rescaleGeometry(from, to);
}

void Layer::scaleBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->restoreGeometry(from, to);
}

void Layer::requestRender(const PixelBox* region)
{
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
    owner->invalidateFrom(this, false);
    owner->requestRender(region);
}

void Layer::setNeedsRender(bool needed)
{
    dirty = needed;
    for (Layer* subLayer : subLayers)
        subLayer->setNeedsRender(needed);
}

void Layer::render(LayerRenderRequest& request)
{
    const auto current = addons;
    for (AddonCallback* addon : current)
        addon->renderMask(request);
    prepareOutputImage(request);
}

SxImageRgbaBytes* Layer::getRenderedImage(LayerRenderRequest& request)
{
    const SxImageRgbaBytes* input = request.inputImage;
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
    if (image && image->width == input->width && image->height == input->height)
        return;
    image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(input->width, input->height));
    image->clear();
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

void Layer::renderRegionNow(const PixelBox& region, bool flag)
{
    LayerHost::current().renderRegionNow(region, flag);
}

void Layer::renderWholeImageNow(bool flag)
{
    if (!outputImage)
        return;
    renderRegionNow(PixelBox(0.0f, 0.0f, float(outputImage->width - 1), float(outputImage->height - 1)), flag);
}

void Layer::addSubLayer(Layer* layer)
{
    if (layer != nullptr)
        subLayers.push_back(layer);
}

void Layer::insertSubLayer(Layer* layer, int index)
{
    if (layer == nullptr)
        return;
    const int position = std::clamp(index + 1, 0, int(subLayers.size()));
    subLayers.insert(subLayers.begin() + position, layer);
}

void Layer::removeSubLayer(Layer* layer)
{
    const auto found = std::find(subLayers.begin(), subLayers.end(), layer);
    if (found != subLayers.end())
        subLayers.erase(found);
}

void Layer::insertSubLayerBefore(Layer* layer, Layer* reference)
{
    if (layer == nullptr)
        return;
    const auto found = std::find(subLayers.begin(), subLayers.end(), reference);
    subLayers.insert(found, layer);
}

void Layer::relayToSubLayers(int message, int value)
{
    for (Layer* layer : subLayers)
        if (auto* subLayer = dynamic_cast<SubLayer*>(layer))
            subLayer->parentMessage(message, value);
}

void Layer::relayToVisibleSubLayers(SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const PixelBox& region,
                                    float previewScale, bool fullResolution)
{
    for (Layer* layer : subLayers)
        if (auto* subLayer = dynamic_cast<SubLayer*>(layer); subLayer != nullptr && subLayer->isVisible())
            subLayer->renderOver(target, source, region, previewScale, fullResolution);
}

void Layer::relayToVisibleSubLayersWide(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                        const PixelBox& region, float previewScale, bool fullResolution,
                                        const SxImageAlphaByte* mask)
{
    for (Layer* layer : subLayers)
        if (auto* subLayer = dynamic_cast<SubLayer*>(layer); subLayer != nullptr && subLayer->isVisible())
            subLayer->renderOverMasked(target, source, region, previewScale, fullResolution, mask);
}

void Layer::scaleSubLayersToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    for (Layer* subLayer : subLayers)
        subLayer->scaleToImage(from, to);
}

void Layer::scaleSubLayersBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    for (Layer* subLayer : subLayers)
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
    stopTimer(timerId);
}
