#include "effects/painting/ZovuviruEffect.h"

#include "effects/layers/LayerCallback.h"
#include "effects/painting/BuiltInPresets.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxRandom.h"

#include <cmath>

TensorField zovuviruTensorCache;

namespace
{
// Ellipses are saved in this frame, whatever the working image's size.
const SxSize referenceFrame(1000.0f, 1000.0f);

// Radii above ten reference frames mean nothing on any photo; a preset with
// such values (or with zero, negative or non-numeric ones) is not trusted.
constexpr float largestReferenceRadius = 10000.0f;

juce::String ellipseKey(const char* base, int index)
{
    return index == 0 ? juce::String(base) : juce::String(base) + juce::String(index);
}

void writeEllipse(SxPropertySet& set, const DetailEllipse& e, int index)
{
    set.setFloatValue(ellipseKey("ellipseXValue", index), e.centerX);
    set.setFloatValue(ellipseKey("ellipseYValue", index), e.centerY);
    set.setFloatValue(ellipseKey("ellipseRadiusXValue", index), e.radiusX);
    set.setFloatValue(ellipseKey("ellipseRadiusYValue", index), e.radiusY);
    set.setFloatValue(ellipseKey("mOrientation", index), float(e.orientation));
    set.setFloatValue(ellipseKey("ellipseHardnessValue", index), float(e.hardness));
}

// The ellipse saved under the keys of this index, or false when its values
// cannot make a usable ellipse. Sets without a hardness key (older files and
// the built-in presets) load hardness 0.
bool readEllipse(const SxPropertySet& set, int index, DetailEllipse& e)
{
    e = DetailEllipse();
    e.centerX = set.getFloatValue(ellipseKey("ellipseXValue", index), 0.0f);
    e.centerY = set.getFloatValue(ellipseKey("ellipseYValue", index), 0.0f);
    e.radiusX = set.getFloatValue(ellipseKey("ellipseRadiusXValue", index), 0.0f);
    e.radiusY = set.getFloatValue(ellipseKey("ellipseRadiusYValue", index), 0.0f);
    e.orientation = double(set.getFloatValue(ellipseKey("mOrientation", index), 0.0f));
    const float hardness = set.getFloatValue(ellipseKey("ellipseHardnessValue", index), 0.0f);
    // The weight needs hardness in [0, 1).
    e.hardness = std::isfinite(hardness) ? double(juce::jlimit(0.0f, 0.99f, hardness)) : 0.0;

    auto usableRadius = [](float r) { return std::isfinite(r) && r > 0.0f && r <= largestReferenceRadius; };
    return std::isfinite(e.centerX) && std::isfinite(e.centerY) && std::isfinite(e.orientation) &&
           usableRadius(e.radiusX) && usableRadius(e.radiusY);
}

// Whether saving the ellipse on a working image of this size writes the
// values that were read: the reference frame rounds, so an ellipse loaded
// back from what it saved would sit a fraction of a pixel off.
bool savesAs(const DetailEllipse& kept, const SxSize& working, const DetailEllipse& read)
{
    DetailEllipse framed = kept;
    framed.rescale(referenceFrame, working, FitModes::stretch);
    SxPropertySet one;
    writeEllipse(one, framed, 0);
    DetailEllipse again;
    readEllipse(one, 0, again);
    return again.centerX == read.centerX && again.centerY == read.centerY && again.radiusX == read.radiusX &&
           again.radiusY == read.radiusY && again.orientation == read.orientation && again.hardness == read.hardness;
}

// The detail list as it was before a full-size render mapped it, and how
// many effect layers have mapped it since (guarded by detailEllipsesLock).
std::vector<DetailEllipse> unscaledEllipses;
int ellipseScaleDepth = 0;

SxSize sizeOf(const SxImageRgbaBytes* image)
{
    return SxSize(float(image->width), float(image->height));
}

void rescaleAll(const SxSize& target, const SxSize& source, bool refreshCachesFirst)
{
    if (!(source.width > 0.0f) || !(source.height > 0.0f))
        return;
    const juce::ScopedLock lock(detailEllipsesLock);
    for (DetailEllipse& e : detailEllipses)
    {
        if (refreshCachesFirst)
            e.updateTrigCache();
        e.rescale(target, source, FitModes::stretch);
    }
}
} // namespace

ZovuviruEffect::ZovuviruEffect()
{
    settings.artisticEdgeColor = SxArgbColor();
    settings.overlayTextureFileName = {};
    // Not through the virtual table: a derived effect is not built yet, and
    // sets its own defaults after this.
    ZovuviruEffect::setDefaults();
}

ZovuviruEffect::~ZovuviruEffect() = default;

std::unique_ptr<Layer> ZovuviruEffect::createInstance() const
{
    return std::make_unique<ZovuviruEffect>();
}

void ZovuviruEffect::installBuiltInPresets()
{
    installBuiltInPresetTableFiles(*this, BuiltInPresetEffect::zovuviru);
}

bool ZovuviruEffect::builtInPresetsDue() const
{
    return builtInPresetTableDue(*this, BuiltInPresetEffect::zovuviru);
}

void ZovuviruEffect::setDefaults()
{
    settings.setDefaults();
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses.clear();
    }
    randomize();
}

void ZovuviruEffect::randomize()
{
    settings.randomize();
    if (!tabPages.empty())
        updateControls();
}

void ZovuviruEffect::getWorkingSize(int32_t& width, int32_t& height) const
{
    width = 1000;
    height = 1000;
    if (callback == nullptr)
        return;
    if (const SxImageRgbaBytes* working = callback->getWorkingImage())
        if (working->width > 0 && working->height > 0)
        {
            width = working->width;
            height = working->height;
        }
}

DetailEllipse ZovuviruEffect::makeDefaultEllipse() const
{
    int32_t w = 0;
    int32_t h = 0;
    getWorkingSize(w, h);
    DetailEllipse e;
    e.centerX = float(w / 2);
    e.centerY = float(h / 2);
    e.radiusX = float(w / 5);
    e.radiusY = float(h / 5);
    e.orientation = double(systemRandomFloat() * 0.2f - 0.1f);
    e.hardness = 0.4;
    e.isSelected = true;
    e.updateTrigCache();
    return e;
}

void ZovuviruEffect::resetDetailArea()
{
    const DetailEllipse e = makeDefaultEllipse();
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses.assign(1, e);
    }
    enableDetailControls();
    ellipsesChanged();
}

void ZovuviruEffect::ellipsesChanged()
{
    updateControls();
    if (!editingFromToolBar)
        pushUndoState();
}

void ZovuviruEffect::deselectAllEllipses()
{
    const juce::ScopedLock lock(detailEllipsesLock);
    for (DetailEllipse& e : detailEllipses)
        e.isSelected = false;
}

void ZovuviruEffect::applyPalette(SxImageRgbaBytes& workingImage, LayerRenderRequest& request)
{
    (void)workingImage;
    (void)request;
}

void ZovuviruEffect::saveSettings(SxPropertySet& set, const LayerSettingsOptions& options)
{
    Layer::saveSettings(set, options);
    settings.save(set);

    // Rescaled copies: the list itself keeps its exact working-image values.
    std::vector<DetailEllipse> ellipses = copyDetailEllipses();
    if (ellipses.empty())
        return;
    int32_t w = 0;
    int32_t h = 0;
    getWorkingSize(w, h);
    const SxSize working{float(w), float(h)};
    for (DetailEllipse& e : ellipses)
        e.rescale(referenceFrame, working, FitModes::stretch);

    writeEllipse(set, ellipses[0], 0);
    set.setFloatValue("numberEllipses", float(ellipses.size()));
    for (size_t i = 1; i < ellipses.size(); ++i)
        writeEllipse(set, ellipses[i], int(i));
}

void ZovuviruEffect::loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options)
{
    settings.load(set);

    int32_t w = 0;
    int32_t h = 0;
    getWorkingSize(w, h);
    const SxSize working{float(w), float(h)};

    // An ellipse of the set that is what the list's ellipse under the same
    // index saves as stays exactly as the list has it: the mask moves by
    // nothing, its dithered bytes stay, and so do the detail strokes and the
    // draws of every stroke after them. An undo of another setting then
    // gives back the painting as it was, byte for byte.
    const std::vector<DetailEllipse> current = copyDetailEllipses();
    std::vector<DetailEllipse> loaded;
    auto take = [&](int index, bool selected)
    {
        DetailEllipse e;
        if (!readEllipse(set, index, e) || int(loaded.size()) >= maximumEllipses)
            return;
        if (size_t(index) < current.size() && savesAs(current[size_t(index)], working, e))
            e = current[size_t(index)];
        else
            e.rescale(working, referenceFrame, FitModes::stretch);
        e.isSelected = selected;
        e.updateTrigCache();
        loaded.push_back(e);
    };
    take(0, true);
    // The count is a float in the file; anything but a small positive number
    // brings no further ellipse.
    const float stored = set.getFloatValue("numberEllipses", 0.0f);
    const int count = stored >= 1.0f ? int(std::min(stored, float(maximumEllipses))) : 0;
    for (int i = 1; i < count; ++i)
        take(i, false);

    {
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses = std::move(loaded);
    }

    updateControls();
    Layer::loadSettings(set, options);
    // An undo may bring fewer ellipses than the tool bar last had: add too.
    enableDetailControls();
}

void ZovuviruEffect::sourceImageChanged(SxImageRgbaBytes* image, bool freshProject)
{
    Layer::sourceImageChanged(image, freshProject);
    releaseBuffers();
    const DetailEllipse e = makeDefaultEllipse();
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses.assign(1, e);
    }
    enableDetailControls();
}

void ZovuviruEffect::releaseBuffers()
{
    Layer::releaseBuffers();
    zovuviruTensorCache = TensorField();
    bristleDepthMap.reset();
    progressiveImage.reset();
}

void ZovuviruEffect::scaleToImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    Layer::scaleToImage(from, to);
    if (from == nullptr || to == nullptr)
        return;
    // The list is the process's one list: several effect layers map it once,
    // and the unscaled list is kept so that the map back gives it exactly,
    // without the rounding of two float maps that a save would otherwise
    // leave behind, a little more at every save.
    const juce::ScopedLock lock(detailEllipsesLock);
    if (ellipseScaleDepth++ > 0)
        return;
    unscaledEllipses = detailEllipses;
    rescaleAll(sizeOf(to), sizeOf(from), true);
}

void ZovuviruEffect::scaleBackFromImage(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    Layer::scaleBackFromImage(from, to);
    if (from == nullptr || to == nullptr)
        return;
    const juce::ScopedLock lock(detailEllipsesLock);
    if (ellipseScaleDepth == 0)
    {
        rescaleAll(sizeOf(from), sizeOf(to), false);
        return;
    }
    if (--ellipseScaleDepth == 0)
        detailEllipses = std::move(unscaledEllipses);
}
