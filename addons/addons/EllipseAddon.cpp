/*
 * Keeps a list of detail ellipses for a layer and turns it into an alpha mask. The ellipse tool
 * and the buttons edit the list, loadSettings replaces it, and the geometry methods rescale it
 * when the image it refers to changes size. Rendering and saving work on copies from copyEllipses,
 * so their own scaling never reaches the list. Coordinates in the list are pixels of the current
 * image, while settings hold them in a fixed reference frame. The invert flag is no part of an
 * ellipse and is applied only when the mask is drawn.
 */
#include "addons/addons/EllipseAddon.h"

#include "addons/addons/AddonControls.h"
#include "effects/layers/Layer.h"
#include "effects/layers/SxEllipseTool.h"
#include "generators/AlphaMaskScreen.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxRandom.h"
#include "panels/PresetPanelHost.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

#include <algorithm>

namespace
{
// Saved coordinates are relative to this frame: a centre at (500, 750) in a 2000 x 1500 image is
// stored as (250, 500). Changing the size would shift the ellipses of settings already saved.
const SxSize referenceFrame(1000.0f, 1000.0f);

// The first ellipse uses the bare key and later ones append their index: "ellipseXValue",
// "ellipseXValue1", "ellipseXValue2". saveSettings and loadSettings must both build their keys
// here.
juce::String ellipseKey(const char* base, int index)
{
    return index == 0 ? juce::String(base) : juce::String(base) + juce::String(index);
}

// A null image gives 0 x 0, which saveSettings and mapEllipses take as having no frame to map
// with.
SxSize sizeOf(const SxImageRgbaBytes* image)
{
    return image != nullptr ? SxSize(float(image->width), float(image->height)) : SxSize(0.0f, 0.0f);
}
} // namespace

EllipseAddon::EllipseAddon(Layer& ownerLayer) : AddonCallback(ownerLayer)
{
}

EllipseAddon::~EllipseAddon()
{
    // The tool stays in the owner's list a little longer: it must not edit a
    // list that is gone.
    if (ellipseTool != nullptr)
        ellipseTool->callback = nullptr;
}

void EllipseAddon::ellipsesChanged()
{
    getOwner()->updateControls();
    getOwner()->pushUndoState();
}

void EllipseAddon::deselectAllEllipses()
{
    const juce::ScopedLock lock(detailEllipsesLock);
    for (DetailEllipse& e : ellipses)
        e.isSelected = false;
}

// The lock is held only while copying, so a slow render does not block the tool's edits.
std::vector<DetailEllipse> EllipseAddon::copyEllipses() const
{
    const juce::ScopedLock lock(detailEllipsesLock);
    return ellipses;
}

// Only the flag changes; the mask follows at the next renderMask.
bool EllipseAddon::toggleInvert()
{
    invert = !invert;
    return invert;
}

// The divisions are in whole pixels: a 1000 x 801 image gives centre (500, 400) and radii 200 and
// 160. Without a working image the centre and radii are all 0.
DetailEllipse EllipseAddon::makeDefaultEllipse()
{
    const SxImageRgbaBytes* working = AddonControls::workingImage(*getOwner());
    const int32_t w = working != nullptr ? working->width : 0;
    const int32_t h = working != nullptr ? working->height : 0;
    DetailEllipse e;
    e.centerX = float(w / 2);
    e.centerY = float(h / 2);
    e.radiusX = float(w / 5);
    e.radiusY = float(h / 5);
    // Touch-screen hosts get it straight.
    e.orientation = PresetPanelHost::current().isHostKind(7) ? 0.0 : double(systemRandomFloat() * 0.2f - 0.1f);
    e.hardness = 0.4;
    e.isSelected = true;
    // The cache is derived from the orientation, so it must be refreshed after that is set.
    e.updateTrigCache();
    return e;
}

void EllipseAddon::createControls(Layer& ownerLayer)
{
    if (!wantsControls())
        return;
    auto* tool = &ownerLayer.makeTool<SxEllipseTool>("ellipseTool", loadInterfaceImage("Ellipse_New_Toolbar"),
                                                     loadInterfaceImage("Ellipse_New_Toolbar"),
                                                     loadInterfaceImage("Ellipse_New_Toolbar_Active"));
    tool->setBounds(115, 0, 50, 27);
    // Through this callback the tool reaches the list and reports its edits; the destructor clears
    // it again.
    tool->callback = this;
    tool->setTooltip("Show or hide the detail tool ellipse. Move and resize the ellipse to an area where fine detail "
                     "or focus is needed.");
    ellipseTool = tool;

    juce::Component& options = *tool->getToolUIComponent();
    AddonControls::addLabel(options, "Add Detail", "Add Detail:", "0, 2, left + 90, top + 23", 1.0f);
    SxImageButton* add = AddonControls::makeImageButton(
        "addEllipseTool", "tool_ellipseadd", "tool_ellipseadd_hover", "tool_ellipseadd_active",
        "Add a detail tool ellipse or several. Move and resize each ellipse to the area where fine detail or focus is "
        "needed.");
    add->addListener(&ownerLayer);
    options.addAndMakeVisible(add);
    add->setBounds(52, 0, 52, 27);
    addButton = add;

    AddonControls::addLabel(options, "Delete Detail", "Delete Detail:", "103, 2, left + 99, top + 23", 1.0f);
    SxImageButton* remove =
        AddonControls::makeImageButton("removeEllipseTool", "tool_ellipsedelete", "tool_ellipsedelete_hover",
                                       "tool_ellipsedelete_active", "Use this to delete the detail tool ellipse(s).");
    remove->addListener(&ownerLayer);
    options.addAndMakeVisible(remove);
    remove->setBounds(167, 0, 50, 27);
    removeButton = remove;

    SxRoundRectangleButton* invertButton =
        createAddonButton("invertEllipseButton", "Invert", "Invert the strokes in the image.");
    invertButton->addListener(&ownerLayer);
    options.addAndMakeVisible(invertButton);
    invertButton->setBounds("220, 5, left + 65, top+20");

    // controlChanged has no case for this button, so a click is left for the owner to act on.
    auto* apply = new SxRoundRectangleButton(
        "applyButton", "Apply",
        "Apply your ellipse changes to the image. You can also see the changes by changing any other control in the "
        "adjust area.",
        3, SxArgbColor(255, 79, 195, 212), SxArgbColor(255, 79, 195, 212), SxArgbColor(255, 81, 196, 212),
        SxArgbColor(255, 61, 176, 192));
    apply->addListener(&ownerLayer);
    options.addAndMakeVisible(apply);
    apply->setBounds(412, 6, 75, 18);
}

bool EllipseAddon::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return false;
    const juce::String name = control->getName();
    // Handled before the test for the tool, so inverting also works after releaseTools.
    if (name == "invertEllipseButton")
    {
        invert = !invert;
        return false;
    }
    if (ellipseTool == nullptr || (name != "addEllipseTool" && name != "removeEllipseTool"))
        return false;

    const int maximum = ellipseTool->getMaximumCount();
    if (name == "addEllipseTool")
    {
        // At the maximum nothing happens at all, and the current selection stays as it is.
        if (int(copyEllipses().size()) >= maximum)
            return false;
        // The new ellipse comes selected, so the others are deselected first and it ends up the
        // only selected one.
        deselectAllEllipses();
        ellipseTool->addEllipse(makeDefaultEllipse());
        // Counted again because the tool does the adding. With a maximum of 4, going from 3 to 4
        // ellipses disables the add button.
        const size_t count = copyEllipses().size();
        if (addButton != nullptr && int(count) >= maximum)
            addButton->setEnabled(false);
        if (removeButton != nullptr && count > 0)
            removeButton->setEnabled(true);
    }
    else
    {
        // Removal can undo both limits' effects: the add button returns once the count is below
        // the maximum, and the remove button goes off when the list is empty.
        ellipseTool->removeSelectedEllipse(true);
        const size_t count = copyEllipses().size();
        if (addButton != nullptr && int(count) < maximum)
            addButton->setEnabled(true);
        if (removeButton != nullptr && count == 0)
            removeButton->setEnabled(false);
    }

    // The outlines show again, on the tool's own view.
    ellipseTool->setHidden(false);
    if (!ellipseTool->isSelected())
    {
        AddonControls::activateTool(*getOwner(), nullptr);
        AddonControls::activateTool(*getOwner(), ellipseTool);
    }
    if (juce::Component* main = WidgetHost::current().getMainComponent())
        main->repaint();
    return false;
}

// Hardness and selection are not saved; loadSettings gives each ellipse hardness 0 and leaves it
// unselected. An empty list writes nothing, not even the count.
void EllipseAddon::saveSettings(SxPropertySet& set, const LayerSettingsOptions&)
{
    // Written from rescaled copies: the list keeps its exact values.
    std::vector<DetailEllipse> list = copyEllipses();
    const SxSize working = sizeOf(AddonControls::workingImage(*getOwner()));
    // Without a working image there is no frame to map from.
    if (list.empty() || working.width <= 0.0f || working.height <= 0.0f)
        return;
    for (size_t i = 0; i < list.size(); ++i)
    {
        DetailEllipse& e = list[i];
        e.rescale(referenceFrame, working, FitModes::stretch);
        const int index = int(i);
        set.setFloatValue(ellipseKey("ellipseXValue", index), e.centerX);
        set.setFloatValue(ellipseKey("ellipseYValue", index), e.centerY);
        set.setFloatValue(ellipseKey("ellipseRadiusXValue", index), e.radiusX);
        set.setFloatValue(ellipseKey("ellipseRadiusYValue", index), e.radiusY);
        set.setFloatValue(ellipseKey("mOrientation", index), float(e.orientation));
        if (i == 0)
            set.setIntValue("numberEllipses", int32_t(list.size()));
    }
}

// Reads the ellipses into a separate list, maps them from the reference frame to the working image
// and then replaces the whole list. Without the tool the maximum is taken as 4.
void EllipseAddon::loadSettings(const SxPropertySet& set, const LayerSettingsOptions&)
{
    const SxSize working = sizeOf(AddonControls::workingImage(*getOwner()));
    const int maximum = ellipseTool != nullptr ? ellipseTool->getMaximumCount() : 4;
    const int count = set.getIntValue("numberEllipses", 0);

    std::vector<DetailEllipse> loaded;
    auto read = [&](int index)
    {
        DetailEllipse e;
        e.centerX = set.getFloatValue(ellipseKey("ellipseXValue", index), 0.0f);
        e.centerY = set.getFloatValue(ellipseKey("ellipseYValue", index), 0.0f);
        e.radiusX = set.getFloatValue(ellipseKey("ellipseRadiusXValue", index), 0.0f);
        e.radiusY = set.getFloatValue(ellipseKey("ellipseRadiusYValue", index), 0.0f);
        e.orientation = double(set.getFloatValue(ellipseKey("mOrientation", index), 0.0f));
        e.hardness = 0.0;
        e.isSelected = false;
        e.rescale(working, referenceFrame, FitModes::stretch);
        e.updateTrigCache();
        return e;
    };
    // A negative count is a damaged set: nothing of it is trusted. Otherwise
    // no more than the tool's maximum are read, whatever the count claims.
    if (count >= 0)
    {
        // The first ellipse is read even when the count is 0, so a set without "numberEllipses"
        // can still supply one. Missing keys read as zero radii, and such a first ellipse is
        // dropped.
        const DetailEllipse first = read(0);
        if (first.radiusX != 0.0f && first.radiusY != 0.0f)
            loaded.push_back(first);
        // The limit is on ellipses loaded, not on the index: with a count of 6 and a maximum of 4,
        // reading stops after index 3 if the first was kept, or after index 4 if it was dropped.
        for (int i = 1; i < count && int(loaded.size()) < maximum; ++i)
            loaded.push_back(read(i));
    }

    // Only the swap needs the lock, so other threads that take it see either the old list or the
    // complete new one.
    const juce::ScopedLock lock(detailEllipsesLock);
    ellipses = std::move(loaded);
}

// loadSettings replaces the list without touching the buttons, so the remove button is matched to
// it here.
void EllipseAddon::prepareForImage(SxImageRgbaBytes*, bool)
{
    if (removeButton != nullptr)
        removeButton->setEnabled(!copyEllipses().empty());
}

void EllipseAddon::releaseTools()
{
    ellipseTool = nullptr;
    addButton = nullptr;
    removeButton = nullptr;
}

// Changes the list itself, from pixels of one image to pixels of the other: from 4000 to 1000
// wide, a centre x of 2000 becomes 500. If either image is null or empty, the list stays
// unchanged.
void EllipseAddon::mapEllipses(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    const SxSize source = sizeOf(from);
    const SxSize target = sizeOf(to);
    if (source.width <= 0.0f || source.height <= 0.0f || target.width <= 0.0f || target.height <= 0.0f)
        return;
    const juce::ScopedLock lock(detailEllipsesLock);
    for (DetailEllipse& e : ellipses)
    {
        e.updateTrigCache();
        // The size to map to comes first and the size mapped from second, as in the other rescale
        // calls.
        e.rescale(target, source, FitModes::stretch);
    }
}

void EllipseAddon::rescaleGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    mapEllipses(from, to);
}

// Takes the images in the same order as rescaleGeometry and swaps them here, so callers must not
// swap them too.
void EllipseAddon::restoreGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to)
{
    mapEllipses(to, from);
}

// The list is taken by value because the radii are enlarged below: 100 is drawn as 120, and on the
// original list the factor would build up with every render. An empty list leaves the image
// untouched, with invert on as well.
void EllipseAddon::drawInto(std::vector<DetailEllipse> list, SxImageAlphaByte& image) const
{
    if (list.empty())
        return;
    for (DetailEllipse& e : list)
    {
        e.radiusX *= 1.2f;
        e.radiusY *= 1.2f;
        e.updateTrigCache();
    }
    // The record's own flag draws 255 in the core; the add-on's invert asks
    // for 255 outside.
    if (list.size() == 1)
    {
        list.front().renderMask(image, !invert, false);
        return;
    }
    // One scratch mask serves all the ellipses. It must be cleared each time, or an earlier
    // ellipse would be screened in again. Screening keeps overlaps within a byte: 128 over 128
    // gives about 192, not 256.
    SxImageAlphaByte one(image.width, image.height);
    for (DetailEllipse& e : list)
    {
        std::fill(one.pixels, one.pixels + one.byteCount(), uint8_t(0));
        e.renderMask(one, !invert, false);
        screenAlphaMask(image, one);
    }
}

// When disabled, the last mask is kept; without an input image it is dropped. Otherwise the new
// mask is drawn completely before it replaces the old one.
void EllipseAddon::renderMask(LayerRenderRequest& request)
{
    if (!enabled)
        return;
    const SxImageRgbaBytes* input = request.inputImage;
    if (input == nullptr)
    {
        mask.reset();
        return;
    }
    auto fresh = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(input->width, input->height));
    drawInto(copyEllipses(), *fresh);
    mask = fresh;
}

// Unlike renderMask, this ignores the enabled flag and leaves the stored mask alone.
void EllipseAddon::renderEllipseMask(SxImageAlphaByte& image)
{
    drawInto(copyEllipses(), image);
}
