#pragma once

#include "effects/layers/Layer.h"

#include <memory>
#include <vector>

class LayerCallback;
class SxPropertySet;

// How the layer manager reaches its owner: the application frame, or the
// preset-thumbnail renderer with a private manager.
class LayerManagerCallback
{
public:
    virtual ~LayerManagerCallback() = default;

    // Starts one background render of the stack for the region (null: the
    // whole image) unless one runs.
    virtual void renderRequested(bool showOverlay, const PixelBox* region) = 0;
    // The scale of the working image for size-dependent effect parameters.
    virtual float getPreviewScale() { return 1.0f; }
    virtual void selectionChanged() {}
};

// The document's layer stack: index 0 is the photo layer, the layers above it
// are effects, each taking the image of the last rendered layer below. The
// manager owns the layers in its stack, keeps the selection, marks layers for
// rendering when something below them changed and renders the stack
// bottom-up. It takes no lock: one render runs at a time.
class LayerManager
{
public:
    LayerManager();
    virtual ~LayerManager();

    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;

    virtual void setAllDefaults();
    virtual void randomizeAll();
    virtual void scaleAllToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to);
    virtual void scaleAllBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to);
    // Directly above the selected layer (above a selected sub-layer's parent);
    // on top when nothing is selected.
    virtual void insertLayerAfterSelection(std::unique_ptr<Layer> layer);
    virtual std::vector<Layer*> getLayers() const;
    virtual void selectLayer(Layer* layer, bool exclusive);
    virtual void deselectLayers(Layer* layer, bool others);
    virtual Layer* getSelectedLayer() const;
    // Index of the first selected stack layer; 0 (the photo) when none.
    virtual int getSelectedIndex() const;
    virtual std::vector<Layer*> getSelectedLayers() const;
    virtual Layer* findPinnedLayer() const;
    virtual void keepPinnedLayerFirst();
    virtual bool hasVisibleLayerAbove(Layer* layer);
    virtual void invalidateAll();
    // Marks the layer and every layer above it that re-renders on change.
    virtual void invalidateFrom(Layer* layer, bool notify);
    // Marks the layers above; true when any of them now needs a render.
    virtual bool invalidateAbove(Layer* layer, bool notify);
    virtual void requestRender(const PixelBox* region);
    // The next renderLayers starts from a copy of this request.
    virtual void setNextRenderRequest(const LayerRenderRequest& request);
    // Renders the stack for the region (null: the whole photo). Without
    // takeResult the image stays owned by its layer and the handle shares it;
    // with takeResult the caller receives an image no layer keeps. Null for an
    // empty stack.
    virtual SxRef<SxImageRgbaBytes> renderLayers(const PixelBox* region, bool callerFlag, bool takeResult);

    // Renders a layer that splits its work into a top and a bottom half on two
    // threads (see Layer::getDualRenderImage); waits for both.
    static void renderLayerInTwoHalves(Layer& layer, LayerRenderRequest& request);

    void appendLayer(std::unique_ptr<Layer> layer);
    // Inserts after position index (-1: at the bottom).
    void insertLayerAt(std::unique_ptr<Layer> layer, int index);
    // Inserts directly below the existing layer; when that is not in the stack
    // nothing is inserted and the layer comes back.
    std::unique_ptr<Layer> insertLayerBefore(std::unique_ptr<Layer> layer, Layer* existing);
    void replaceLayer(std::unique_ptr<Layer> newLayer, Layer* oldLayer);
    // Single-effect mode: the layer at index 1 leaves the stack (deleted, or
    // handed back when deleteOld is false) and the new layer is appended.
    std::unique_ptr<Layer> setEffectLayer(std::unique_ptr<Layer> layer, bool deleteOld);
    void removeLayer(Layer* layer, bool flag = false);
    // Takes the layer out without deleting or invalidating anything.
    std::unique_ptr<Layer> detachLayer(Layer* layer);
    // Takes out every layer (or every layer above the photo, top first); the
    // layers come back unless deleteThem is set.
    std::vector<std::unique_ptr<Layer>> removeLayers(bool includingBase, bool deleteThem);
    Layer* getEffectLayer() const;
    // What the last render of the shown layers could not do, each layer's
    // problems in stack order; empty when the stack's picture is complete.
    juce::StringArray getRenderProblems() const;

    int getLayerCount() const { return int(layers.size()); }
    Layer* getLayer(int index) const;
    // -1 when the layer is not in the stack.
    int indexOf(const Layer* layer) const;

    // ---- The stack as a property set ----------------------------------------------
    void saveToPropertySet(SxPropertySet& set, const LayerSettingsOptions& options);
    void loadFromPropertySet(const SxPropertySet& set, LayerCallback* layerCallback,
                             const LayerSettingsOptions& options);
    void saveSelectedLayersToPropertySet(SxPropertySet& set);
    // False, changing nothing, when the layer limit would be exceeded.
    bool appendLayersFromPropertySet(const SxPropertySet& set, LayerCallback* layerCallback);

    std::unique_ptr<LayerRenderRequest> pendingRequest;
    // Set by the application frame around the full-size render.
    bool fullResolution = false;
    std::vector<std::unique_ptr<Layer>> layers;
    LayerManagerCallback* callback = nullptr;

private:
    void saveLayerEntry(SxPropertySet& set, Layer& layer, int index, const LayerSettingsOptions& options);
    void readSubLayers(Layer& layer, const SxPropertySet& set, int index, LayerCallback* layerCallback,
                       const LayerSettingsOptions& options);
};
