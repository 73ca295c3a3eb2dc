/*
 * Keeps a stack of layers and renders it bottom to top, handing each shown layer the image of the
 * last shown one beneath it. The invalidate methods only mark layers; pixels are made when
 * renderLayers builds one request, carries it up the stack and, if a layer wants it, makes a
 * second upward pass over the result. Layers enter and leave as unique_ptr, so a method that takes
 * one either stores it, returns it or deletes it. Positions count stack layers only, and a
 * sub-layer is reached through its parent.
 */
#include "effects/layers/LayerManager.h"
#include "effects/layers/RenderStopped.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>

namespace
{
// One half of a split layer render on its own thread.
class HalfRenderThread : public juce::Thread
{
public:
    // The thread keeps references to all its arguments, so the creator must keep them alive until
    // the thread has ended.
    HalfRenderThread(const juce::String& threadName, Layer& layerToRender, const LayerRenderRequest& renderRequest,
                     SxImageRgbaBytes& privateCopy, SxImageRgbaBytes& imageView, bool topHalf)
        : juce::Thread(threadName), layer(layerToRender), request(renderRequest), copy(privateCopy), view(imageView),
          isTop(topHalf)
    {
    }

    void run() override
    {
        if (isTop)
            layer.renderTopHalf(request, copy, view);
        else
            layer.renderBottomHalf(request, copy, view);
    }

private:
    Layer& layer;
    const LayerRenderRequest& request;
    SxImageRgbaBytes& copy;
    SxImageRgbaBytes& view;
    const bool isTop;
};

class TopHalfThread : public HalfRenderThread
{
public:
    TopHalfThread(Layer& layer, const LayerRenderRequest& request, SxImageRgbaBytes& copy, SxImageRgbaBytes& view)
        : HalfRenderThread("DualCoreEffectTopThread", layer, request, copy, view, true)
    {
    }
};

class BottomHalfThread : public HalfRenderThread
{
public:
    BottomHalfThread(Layer& layer, const LayerRenderRequest& request, SxImageRgbaBytes& copy, SxImageRgbaBytes& view)
        : HalfRenderThread("DualCoreEffectBottomThread", layer, request, copy, view, false)
    {
    }
};

// A private copy of rows first..last of the image.
SxRef<SxImageRgbaBytes> copyRows(const SxImageRgbaBytes& image, int first, int last)
{
    auto copy = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, last - first + 1));
    blitFrom(*copy, image, PixelBox(0.0f, float(first), float(image.width - 1), float(last)), {0.0f, 0.0f});
    return copy;
}
} // namespace

// Runs the layer's ordinary render first, then lets two threads refine the resulting image. Each
// half works with a private copy of its rows and a view on the image's own rows, and the finished
// copies are written back after both threads have ended.
void LayerManager::renderLayerInTwoHalves(Layer& layer, LayerRenderRequest& request)
{
    // The qualified call runs the base class's render even when the layer overrides it, so an
    // override can call this function without recursing.
    layer.Layer::render(request);
    layer.prepareDualRender(request);
    SxImageRgbaBytes* image = layer.getDualRenderImage();
    if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0)
        return;

    const int h = image->height;
    // Integer division gives an odd extra row to the bottom half, and an image of one row gives 0.
    const int a = h / 2;
    // The context rows cannot reach past the other half's first row.
    const int f = std::clamp(int(layer.getDualRenderOverlap() * request.previewScale), 0, a);

    if (a == 0) // a single row: nothing to split
    {
        // The top-half routine alone handles the single row, on the calling thread.
        auto copy = copyRows(*image, 0, h - 1);
        auto view = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image->width, h, image->pixels));
        layer.renderTopHalf(request, *copy, *view);
        blitFrom(*image, *copy, PixelBox(0.0f, 0.0f, float(image->width - 1), float(h - 1)), {0.0f, 0.0f});
        return;
    }

    // Each half carries f extra rows across the seam so that effects reading neighbouring rows
    // find them. With h = 101, an overlap of 10 and a preview scale of 0.5, a is 50 and f is 5:
    // the top copy holds rows 0 to 54 and the bottom copy rows 45 to 100.
    auto topCopy = copyRows(*image, 0, a + f - 1);
    auto topView = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image->width, a + f, image->pixels));
    auto bottomCopy = copyRows(*image, a - f, h - 1);
    auto bottomView =
        SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image->width, h - (a - f), image->getRow(a - f)));

    {
        TopHalfThread top(layer, request, *topCopy, *topView);
        BottomHalfThread bottom(layer, request, *bottomCopy, *bottomView);
        top.startThread();
        bottom.startThread();
        // Waits without a time limit. Both threads must have ended before the copies are read
        // below and before the thread objects leave this scope.
        top.waitForThreadToExit(-1);
        bottom.waitForThreadToExit(-1);
    }

    // Rows 0..a-1 from the top half, a..h-1 from the bottom half; the context
    // rows of each half beyond the seam are dropped.
    blitFrom(*image, *topCopy, PixelBox(0.0f, 0.0f, float(image->width - 1), float(a + f - 1)), {0.0f, 0.0f});
    // Must follow the top blit, which also wrote f rows past the seam. In the example above, the
    // bottom copy's row 5 lands on image row 50, so rows 50 to 54 end up with the bottom half's
    // pixels.
    blitFrom(*image, *bottomCopy, PixelBox(0.0f, float(f), float(image->width - 1), float(bottomCopy->height - 1)),
             {0.0f, float(a)});
}

LayerManager::LayerManager() = default;

LayerManager::~LayerManager()
{
    // The layers are destroyed while the manager's other members still exist, because they hold a
    // pointer back to it.
    layers.clear();
    pendingRequest.reset();
}

void LayerManager::setAllDefaults()
{
    for (auto& layer : layers)
        layer->setDefaults();
}

void LayerManager::randomizeAll()
{
    for (auto& layer : layers)
        layer->randomize();
}

void LayerManager::scaleAllToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    for (auto& layer : layers)
        layer->scaleToImage(from, to);
}

void LayerManager::scaleAllBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    for (auto& layer : layers)
        layer->scaleBackFromImage(from, to);
}

void LayerManager::insertLayerAfterSelection(std::unique_ptr<Layer> layer)
{
    if (layer == nullptr)
        return;
    Layer* selectedLayer = getSelectedLayer();
    // indexOf finds stack layers only, so a selected sub-layer is replaced by its parent;
    // otherwise the new layer would go on top.
    if (selectedLayer != nullptr && selectedLayer->parent != nullptr)
        selectedLayer = selectedLayer->parent;
    const int index = indexOf(selectedLayer);
    if (index < 0)
        appendLayer(std::move(layer));
    else
        insertLayerAt(std::move(layer), index);
}

std::vector<Layer*> LayerManager::getLayers() const
{
    std::vector<Layer*> list;
    for (const auto& layer : layers)
        list.push_back(layer.get());
    return list;
}

// Covers stack layers and their sub-layers alike. With exclusive set, a null layer or one outside
// the stack clears the whole selection. The callback is told even when nothing changed.
void LayerManager::selectLayer(Layer* layer, bool exclusive)
{
    for (auto& stackLayer : layers)
    {
        std::vector<Layer*> family = stackLayer->getSubLayers();
        family.insert(family.begin(), stackLayer.get());
        for (Layer* member : family)
        {
            if (member == layer)
                member->setSelected(true);
            else if (exclusive)
                member->setSelected(false);
        }
    }
    if (callback != nullptr)
        callback->selectionChanged();
}

// Without others, just the given layer is deselected. With others, the given layer keeps its state
// and the remaining stack layers are deselected; sub-layers are not visited here. Unlike
// selectLayer, this does not call selectionChanged.
void LayerManager::deselectLayers(Layer* layer, bool others)
{
    if (!others)
    {
        if (layer != nullptr)
            layer->setSelected(false);
        return;
    }
    for (auto& stackLayer : layers)
        if (stackLayer.get() != layer)
            stackLayer->setSelected(false);
}

// The lowest selected layer wins, and a layer is tested before its own sub-layers. The result may
// be a sub-layer, for which indexOf gives -1.
Layer* LayerManager::getSelectedLayer() const
{
    for (const auto& layer : layers)
    {
        if (layer->isSelected())
            return layer.get();
        for (const auto& subLayer : layer->subLayers)
            if (subLayer->isSelected())
                return subLayer.get();
    }
    return nullptr;
}

// Sub-layers are not looked at, so a selection that consists of a sub-layer alone also gives 0.
int LayerManager::getSelectedIndex() const
{
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->isSelected())
            return int(i);
    return 0;
}

std::vector<Layer*> LayerManager::getSelectedLayers() const
{
    std::vector<Layer*> list;
    for (const auto& layer : layers)
        if (layer->isSelected())
            list.push_back(layer.get());
    return list;
}

Layer* LayerManager::findPinnedLayer() const
{
    for (size_t i = 1; i < layers.size(); ++i)
        if (layers[i]->isPinned())
            return layers[i].get();
    return nullptr;
}

// Moves the first pinned layer to directly above the photo: photo, A, pinned B becomes photo, B,
// A. The other layers keep their order, and nothing is marked for rendering here.
void LayerManager::keepPinnedLayerFirst()
{
    if (layers.size() >= 2 && layers[1]->isPinned())
        return;
    Layer* pinned = findPinnedLayer();
    if (pinned == nullptr)
        return;
    auto layer = detachLayer(pinned);
    layer->owner = this;
    layers.insert(layers.begin() + std::min<size_t>(1, layers.size()), std::move(layer));
}

// A sub-layer is judged by its parent's position, so its siblings do not count as above. The call
// also makes this manager the layer's owner.
bool LayerManager::hasVisibleLayerAbove(Layer* layer)
{
    if (layer == nullptr)
        return false;
    layer->owner = this;
    const Layer* position = layer->parent != nullptr ? layer->parent : layer;
    const int index = indexOf(position);
    if (index < 0)
        return false;
    for (size_t i = size_t(index) + 1; i < layers.size(); ++i)
        if (layers[i]->isVisible())
            return true;
    return false;
}

void LayerManager::invalidateAll()
{
    for (auto& layer : layers)
        layer->setNeedsRender(true);
}

void LayerManager::invalidateFrom(Layer* layer, bool notify)
{
    // A layer outside the stack, such as a sub-layer, puts the start past the end: the loop marks
    // nothing and only the layer itself is marked below.
    const int found = indexOf(layer);
    const int from = found < 0 ? int(layers.size()) : found;
    // The layer itself is marked whatever its reRenderOnChange says. For the layer at index 1 of
    // four, 3 and 2 are marked only if they re-render on change.
    for (int i = int(layers.size()) - 1; i >= from; --i)
        if (layers[size_t(i)]->reRenderOnChange || layers[size_t(i)].get() == layer)
            layers[size_t(i)]->setNeedsRender(true);
    if (layer != nullptr)
        layer->setNeedsRender(true);
    if (notify)
        requestRender(nullptr);
}

// A layer above that does not re-render on change is left as it is, but still counts towards the
// result if it was already waiting for a render. For a layer outside the stack the result is
// false. The render request depends on notify alone, not on the result.
bool LayerManager::invalidateAbove(Layer* layer, bool notify)
{
    const int found = indexOf(layer);
    const int from = found < 0 ? int(layers.size()) : found;
    bool anyNeedsRender = false;
    for (int i = int(layers.size()) - 1; i >= from + 1; --i)
    {
        Layer& above = *layers[size_t(i)];
        if (above.reRenderOnChange)
        {
            above.setNeedsRender(true);
            anyNeedsRender = true;
        }
        else if (above.needsRender())
        {
            anyNeedsRender = true;
        }
    }
    if (notify)
        requestRender(nullptr);
    return anyNeedsRender;
}

void LayerManager::requestRender(const PixelBox* region)
{
    if (callback != nullptr)
        callback->renderRequested(true, region);
}

// Serves one render only: renderLayers uses it up, and a second call before that replaces the
// first.
void LayerManager::setNextRenderRequest(const LayerRenderRequest& request)
{
    pendingRequest = std::make_unique<LayerRenderRequest>(request);
}

SxRef<SxImageRgbaBytes> LayerManager::renderLayers(const PixelBox* region, bool callerFlag, bool takeResult)
{
    if (layers.empty())
        return nullptr;

    LayerRenderRequest request;
    request.previewScale = callback != nullptr ? callback->getPreviewScale() : 1.0f;
    request.fullResolution = fullResolution ? 1 : 0;
    request.callerFlag = callerFlag ? 1 : 0;
    if (pendingRequest != nullptr)
    {
        // Replaces the whole request, so the preview scale, resolution and callerFlag set above no
        // longer apply. The region is still overwritten below when the caller passes one or the
        // photo layer yields an image.
        request = *pendingRequest;
        pendingRequest.reset();
    }

    if (region != nullptr)
    {
        request.dirtyRegion = *region;
    }
    else if (const SxImageRgbaBytes* photo = layers[0]->getRenderedImage(request))
    {
        // Box edges are inclusive, hence the minus one: a 100 by 50 photo gives 0, 0 to 99, 49.
        const PixelBox whole(0.0f, 0.0f, float(photo->width - 1), float(photo->height - 1));
        request.dirtyRegion = whole;
        request.dirtyRegion.clipTo(whole);
    }

    bool anySecondPass = false;
    for (size_t i = 1; i < layers.size(); ++i)
        anySecondPass = anySecondPass || layers[i]->hasSecondPass();

    // A layer that fails this test is passed over and leaves inputImage alone, so the next shown
    // layer builds on whatever was shown below it.
    const auto showsOutput = [](const Layer& layer) { return layer.isVisible() || layer.isAlwaysVisible(); };

    SxImageRgbaBytes* result = nullptr;
    size_t lastRendered = 0;
    for (size_t i = 0; i < layers.size(); ++i)
    {
        stopRenderIfAsked();
        Layer& layer = *layers[i];
        // Stored before inputImage moves on, so the layer's copy names the image below it, not its
        // own. Hidden layers receive a copy too.
        layer.renderRequest = request;
        if (i == 0 || showsOutput(layer))
        {
            SxImageRgbaBytes* image = layer.getRenderedImage(request);
            request.inputImage = image;
            if (i == 0)
                request.baseImage = image;
            result = image;
            lastRendered = i;
        }

        // The full-size render keeps only what the next layer needs: the image
        // of the layer below can go once this layer has its own.
        if (fullResolution && layers.size() >= 3 && i >= 2)
        {
            // Starting at index 2 means the photo's image is never dropped; it remains the
            // request's baseImage. For photo, A, B, the output of A goes once B has one, unless A
            // needs it for a second pass.
            Layer& below = *layers[i - 1];
            if (below.outputImage && showsOutput(layer) && layer.outputImage && !below.hasSecondPass())
                below.outputImage.reset();
        }
    }

    if (anySecondPass)
    {
        // The second pass starts from the finished picture of the first. For photo, A, B where
        // only A has a second pass, A now receives B's image as its input. A null return leaves
        // the result unchanged.
        for (size_t i = 1; i < layers.size(); ++i)
        {
            Layer& layer = *layers[i];
            if (!showsOutput(layer))
                continue;
            if (layer.hasSecondPass())
            {
                request.inputImage = result;
                if (SxImageRgbaBytes* image = layer.renderSecondPass(request))
                    result = image;
            }
            if (fullResolution && layers.size() >= 3 && i >= 2 && layer.secondPassImage)
                layers[i - 1]->secondPassImage.reset();
        }
        if (result == nullptr)
            return nullptr;
        return takeResult ? result->clone() : SxRef<SxImageRgbaBytes>::share(result);
    }

    if (result == nullptr)
        return nullptr;
    if (!takeResult)
        return SxRef<SxImageRgbaBytes>::share(result);

    Layer& last = *layers[lastRendered];
    // The top layer gives up its own output image, which saves a full clone and leaves it without
    // one.
    if (lastRendered > 0 && last.outputImage.get() == result)
        return SxRef<SxImageRgbaBytes>::adopt(last.outputImage.detach());
    // The photo (or an image a layer keeps elsewhere) stays where it is.
    return result->clone();
}

void LayerManager::appendLayer(std::unique_ptr<Layer> layer)
{
    if (layer == nullptr)
        return;
    layer->owner = this;
    layers.push_back(std::move(layer));
}

void LayerManager::insertLayerAt(std::unique_ptr<Layer> layer, int index)
{
    if (layer == nullptr)
        return;
    layer->owner = this;
    // The new layer lands one place above index, limited to the stack: with four layers, 1 gives
    // position 2, -1 gives 0 and 99 gives 4.
    const int position = std::clamp(index + 1, 0, int(layers.size()));
    layers.insert(layers.begin() + position, std::move(layer));
}

std::unique_ptr<Layer> LayerManager::insertLayerBefore(std::unique_ptr<Layer> layer, Layer* existing)
{
    if (layer == nullptr)
        return nullptr;
    const int index = indexOf(existing);
    if (index < 0)
        return layer;
    // Set only once the position is known, so a layer that is handed back keeps its previous
    // owner.
    layer->owner = this;
    layers.insert(layers.begin() + index, std::move(layer));
    return nullptr;
}

// If the old layer is not in the stack, nothing changes and the new layer is deleted on return.
// The new one goes in first because the old one marks the place; removing the old one then marks
// the layers above.
void LayerManager::replaceLayer(std::unique_ptr<Layer> newLayer, Layer* oldLayer)
{
    if (newLayer == nullptr || indexOf(oldLayer) < 0)
        return;
    newLayer->owner = this;
    insertLayerBefore(std::move(newLayer), oldLayer);
    removeLayer(oldLayer);
}

std::unique_ptr<Layer> LayerManager::setEffectLayer(std::unique_ptr<Layer> layer, bool deleteOld)
{
    std::unique_ptr<Layer> old;
    if (layers.size() >= 2)
    {
        if (deleteOld)
            removeLayer(layers[1].get());
        else
            old = detachLayer(layers[1].get());
    }
    if (layer != nullptr)
    {
        Layer* added = layer.get();
        // Appending puts the layer at index 1 only when the stack held at most one effect; with
        // more, it goes on top of those that remain.
        appendLayer(std::move(layer));
        added->setNeedsRender(true);
    }
    return old;
}

// Deletes the layer, so pointers to it are dead afterwards. It marks the layers above but requests
// no render, and the unnamed flag has no effect.
void LayerManager::removeLayer(Layer* layer, bool)
{
    const int index = indexOf(layer);
    if (index < 0)
        return;
    invalidateFrom(layer, false);
    layers.erase(layers.begin() + index);
    for (int i = int(layers.size()) - 1; i >= index; --i)
        if (layers[size_t(i)]->reRenderOnChange)
            layers[size_t(i)]->setNeedsRender(true);
}

std::unique_ptr<Layer> LayerManager::detachLayer(Layer* layer)
{
    const int index = indexOf(layer);
    if (index < 0)
        return nullptr;
    // Moved out before the erase, which would otherwise delete the layer. Its owner pointer is
    // left as it was.
    auto detached = std::move(layers[size_t(index)]);
    layers.erase(layers.begin() + index);
    return detached;
}

std::vector<std::unique_ptr<Layer>> LayerManager::removeLayers(bool includingBase, bool deleteThem)
{
    std::vector<std::unique_ptr<Layer>> removed;
    const size_t keep = includingBase ? 0 : 1;
    // Works from the top down, so the returned list is in reverse stack order: photo, A, B, C
    // gives C, B, A. With deleteThem the list is empty.
    while (layers.size() > keep)
    {
        Layer* top = layers.back().get();
        if (deleteThem)
            removeLayer(top);
        else
            removed.push_back(detachLayer(top));
    }
    return removed;
}

Layer* LayerManager::getEffectLayer() const
{
    return layers.size() >= 2 ? layers[1].get() : nullptr;
}

juce::StringArray LayerManager::getRenderProblems() const
{
    juce::StringArray problems;
    // Uses the same test as renderLayers, so hidden layers that the render passed over report
    // nothing.
    for (const auto& layer : layers)
        if (layer->isVisible() || layer->isAlwaysVisible())
            problems.addArray(layer->getRenderProblems());
    return problems;
}

Layer* LayerManager::getLayer(int index) const
{
    return index >= 0 && index < int(layers.size()) ? layers[size_t(index)].get() : nullptr;
}

int LayerManager::indexOf(const Layer* layer) const
{
    if (layer == nullptr)
        return -1;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].get() == layer)
            return int(i);
    return -1;
}
