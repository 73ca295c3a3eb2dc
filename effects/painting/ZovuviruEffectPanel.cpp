// The portrait effect's control panel: the "Adjust" page, the detail tool bar
// and what the effect does when one of their controls reports.

#include "effects/layers/LayerCallback.h"
#include "effects/layers/SxEllipseTool.h"
#include "effects/painting/EffectPanelItems.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/ContentPack.h"
#include "widgets/controls/SxChipAndListSliders.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

namespace
{
// A finish is remembered by its image name from this pack; the thumbnail pack is shown in the
// list, and the index chosen there is looked up here.
const char* const finishPack = "Artistic_Overlay";
// Lists the images of finishPack in the same order.
const char* const finishThumbnailPack = "Thumbnail_Artistic_Overlay";
// A bounds expression that follows the parent: for a parent of 300 by 200 it gives left 0, top 0,
// right 300 and bottom 200.
const char* const wholeParent = "0, 0, left + parent.width, top + parent.height";

int countDetailEllipses()
{
    // The lock covers the reading of the size and no more, so the number may be out of date once
    // it is returned. It serves to enable buttons and check the limit, not to index the list.
    const juce::ScopedLock lock(detailEllipsesLock);
    return int(detailEllipses.size());
}

void addToolBarLabel(juce::Component& bar, const char* name, const char* text, juce::Rectangle<int> bounds)
{
    SxLabel* label = makeCaptionLabel(name, text);
    label->setFont(juce::Font(12.0f));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::left);
    // A minimum scale of 1 keeps JUCE from squeezing the letters together when the text is wider
    // than its bounds.
    label->setMinimumHorizontalScale(1.0f);
    bar.addAndMakeVisible(label);
    label->setBounds(bounds);
}

// An image button drawn from "<base>", "<base>_hover" and "<base>_active".
SxImageButton* addToolBarButton(juce::Component& bar, juce::Button::Listener* listener, const char* name,
                                const juce::String& images, const char* tooltip, juce::Rectangle<int> bounds)
{
    // The name is also a key: controlChanged compares it to tell the add and remove buttons from
    // the other controls, so both places must change together.
    auto* button = new SxImageButton(name);
    button->setSimpleImages(loadInterfaceImage(images), loadInterfaceImage(images + "_hover"),
                            loadInterfaceImage(images + "_active"), true);
    button->setTooltip(tooltip);
    button->addListener(listener);
    bar.addAndMakeVisible(button);
    button->setBounds(bounds);
    return button;
}
} // namespace

namespace EffectPanelItems
{
juce::Component* popupParent()
{
    // Asked for at each call instead of being kept, so a control gets the main component that is
    // current when it is built.
    return WidgetHost::current().getMainComponent();
}

SxLabelSlider* addSlider(SxMainTabComponent& page, juce::Slider::Listener* listener, const juce::String& name,
                         const juce::String& label, float* bound, const juce::String& tooltip)
{
    auto* slider = new SxLabelSlider(name, popupParent(), label, false);
    // The slider gets the address of the setting, not a copy of its value, so the float must stay
    // in place for as long as the slider exists.
    slider->bindValue(bound);
    slider->addListener(listener);
    slider->getSlider()->setTooltip(tooltip);
    page.addFullWidthItem(slider, false);
    return slider;
}

SxLabelSegmentController* addSegments(SxMainTabComponent& page, SxControlChangedCallback* listener,
                                      const juce::String& name, const juce::String& label, int32_t* bound,
                                      const juce::StringArray& titles, const juce::String& tooltip)
{
    auto* segments = new SxLabelSegmentController(name, label, bound, false, false);
    // A single pointer, not a listener list as on the sliders: assigning another receiver later
    // would replace this one.
    segments->listener = listener;
    // The buttons take their widths and the tooltip when they are built.
    segments->setSize(page.getController()->getWidth(), 53);
    for (const juce::String& title : titles)
        segments->addSegments(title, 1);
    segments->setSegmentTooltip(tooltip);
    segments->rebuildSegments();
    page.addItem(segments, false);
    return segments;
}
} // namespace EffectPanelItems

SxMainTabComponent* ZovuviruEffect::getAdjustPage() const
{
    // Null until the first tab page exists, so callers that may run before the panel is built have
    // to check the result.
    return tabPages.empty() ? nullptr : tabPages.front().get();
}

void ZovuviruEffect::buildControlPanel()
{
    using namespace EffectPanelItems;

    // Must come first: getAdjustPage returns null while tabPages is empty, and the next line
    // dereferences its result.
    Layer::buildControlPanel();
    SxMainTabComponent& page = *getAdjustPage();
    page.rebuildScroller(5, 3);
    page.setName("Adjust");
    const juce::Image tab = loadInterfaceImage("icon_Mtab_adjust");
    const juce::Image tabActive = loadInterfaceImage("icon_Mtab_adjust_active");
    page.setHomeButtonImages(tab, tabActive, tabActive);
    page.rebuildScroller(-2, 3);

    // Keeps the gaps of the brush and canvas style rows equal. These rows bind int32_t choices,
    // where the sliders bind floats.
    auto addPortraitSegments =
        [&](const char* name, const char* label, int32_t* bound, const juce::StringArray& titles, const char* tooltip)
    {
        SxLabelSegmentController* segments = addSegments(page, this, name, label, bound, titles, tooltip);
        page.setItemTopGap(segments, -3);
        page.setItemBottomGap(segments, 2);
    };

    addSlider(page, this, "brushSizeSlider", "Brush Size", &settings.mBrushSize,
              "Move left for small detailed strokes and right for large thick strokes.");
    addPortraitSegments("brushStyleSegment", "Brush Style", &settings.brushStyle, {"1", "2", "3"},
                        "Choose the brush style.");
    addSlider(page, this, "canvasSlider", "Canvas Strength", &settings.canvasDepth,
              "Change the opacity of the canvas texture.");
    addPortraitSegments("canvasStyleSegment", "Canvas Style", &settings.canvasStyle, {"Canvas", "Linen"},
                        "Choose between Canvas or Linen for the Canvas Texture.");
    addSlider(page, this, "saturationSlider", "Color Enhance", &settings.saturation,
              "Increase to make the painting bright and colorful.");
    addSlider(page, this, "bristleStrengthSlider", "Bristle Strength", &settings.bristleStrength,
              "Increase the amount of bristle texture seen on the edges of the brush strokes.");
    addSlider(page, this, "bristleDepthSlider", "Bristle Depth", &settings.bristleDepth,
              "Increase to see more stroke thickness through-out the painting.");

    // This row edits two settings: the colour chip gets artisticEdgeColor here, and the slider
    // gets artisticEdge through bindValue below.
    auto* edge = new SxColorChipSelectionSlider("artisticEdgeSlider", popupParent(), "Painted Edge",
                                                &settings.artisticEdgeColor, false, false);
    edge->bindValue(&settings.artisticEdge);
    edge->addListener(this);
    edge->owner = this;
    edge->getSlider()->setTooltip("Increase to see a painted edge around the painting or decrease to remove it.");
    page.addFullWidthItem(edge, false);

    // This row reports in two ways. Its slider changes overlayStrength and is handled like other
    // sliders, while a chosen thumbnail arrives in imageListItemChosen, which stores the finish's
    // name.
    auto* finish = new SxLabelImageListSlider("overlayTextureImageListSlider", popupParent(), "Artistic Finish",
                                              finishThumbnailPack, "Artistic Finish", false, false, wholeParent, true,
                                              true, false);
    finish->bindValue(&settings.overlayStrength);
    finish->addLayerListener(this);
    if (GenericImageList* list = finish->getList())
        list->callback = this;
    finish->getSlider()->setTooltip("Use a finish to add light, color and texture elements to the painting.");
    page.addFullWidthItem(finish, false);
    // Set before the selection below. Should selecting report back, imageListItemChosen then
    // recognises the list, finds the name unchanged and returns without an undo step or a render.
    finishControl = finish;
    finish->selectImageByName(settings.overlayTextureFileName);

    page.relayout();
    updateControls();
}

juce::Component* ZovuviruEffect::createToolOptions()
{
    // The bar is held here while it is being filled and handed over by release at the end, after
    // which the caller must delete it.
    auto bar = std::make_unique<ColorComponent>();
    bar->setName("detailToolBar");
    bar->setSize(620, 28);

    // The labels reach under their buttons: this one spans x 0 to 92 and the tool starts at 53.
    // The button is added later, so it lies in front and gets the clicks there.
    addToolBarLabel(*bar, "Detail Tool", "Detail Tool:", {0, 2, 92, 23});
    auto* tool = new SxEllipseTool("ellipseTool", loadInterfaceImage("tool_ellipse"),
                                   loadInterfaceImage("tool_ellipse_hover"), loadInterfaceImage("tool_ellipse_active"));
    // Through this pointer the tool edits the effect's own list (getEllipses) and reports its
    // changes (ellipsesChanged).
    tool->callback = this;
    tool->setTooltip("Show or hide the detail tool ellipse. Move and resize the ellipse to an area where fine detail "
                     "or focus is needed.");
    // A tool takes no clicks of its own; on this bar its button is the one
    // place that switches it on and off.
    tool->setInterceptsMouseClicks(true, false);
    bar->addAndMakeVisible(tool);
    tool->setBounds(53, 0, 50, 27);
    ellipseTool = tool;
    if (callback != nullptr)
        callback->activateTool(tool, false);

    addToolBarLabel(*bar, "Add Detail", "Add Detail:", {108, 2, 90, 23});
    // Kept so that enableDetailControls can grey the button out when the list is full.
    detailAddButton = addToolBarButton(*bar, this, "addEllipseTool", "tool_ellipseadd",
                                       "Add a detail tool ellipse or several. Move and resize each ellipse to the "
                                       "area where fine detail or focus is needed.",
                                       {160, 0, 50, 27});
    addToolBarLabel(*bar, "Delete Detail", "Delete Detail:", {211, 2, 99, 23});
    detailRemoveButton = addToolBarButton(*bar, this, "removeEllipseTool", "tool_ellipsedelete",
                                          "Use this to delete the detail tool ellipse(s).", {275, 0, 50, 27});
    if (callback != nullptr)
    {
        callback->activateTool(nullptr, false);
        callback->activateTool(tool, false);
    }

    auto* size = new SxLabelSlider("detailBrushSizeSlider", EffectPanelItems::popupParent(), "Detail Size:", true);
    size->bindValue(&settings.detailBrushSize);
    size->addListener(this);
    size->getSlider()->setTooltip("Change the brush size on the area inside the ellipse.");
    bar->addAndMakeVisible(size);
    // Works out as left 320, top -2, right 510 and bottom 48. That leaves 10 pixels before the
    // Apply button at 520; what reaches below the bar's height of 28 is clipped.
    size->setBounds("320, -2, left + 190, top + 50");
    // Called directly because updateControls finds this slider through detailSizeSlider, which is
    // set on the next line.
    size->update();
    detailSizeSlider = size;

    auto* apply = new SxRoundRectangleButton(
        "fillButton1", "Apply",
        "Apply your ellipse changes to the image. You can also see the changes by changing any other control in the "
        "adjust area.",
        3, SxArgbColor(255, 69, 69, 69), SxArgbColor(255, 129, 129, 129), SxArgbColor(255, 79, 195, 212),
        SxArgbColor(255, 59, 59, 59));
    // controlChanged has no case for this button's name, so a click ends in settingChanged, whose
    // render picks up the edited ellipses.
    apply->addListener(this);
    bar->addAndMakeVisible(apply);
    apply->setBounds(520, 5, 75, 20);

    // Comes after the tool, both buttons and the slider are stored, since it reaches them through
    // those pointers and skips the ones that are null.
    enableDetailControls();
    return bar.release();
}

void ZovuviruEffect::enableDetailControls()
{
    // Read once, so that the three controls are set from the same count. With a maximum of 4, four
    // ellipses disable add and leave remove and size enabled; an empty list does the reverse.
    const int count = countDetailEllipses();
    // Loading settings or a new photo can bring the effect here without a tool bar; the class's
    // own limit then stands in for the tool's.
    const int maximum = ellipseTool != nullptr ? ellipseTool->getMaximumCount() : maximumEllipses;
    for (auto [control, enabled] : {std::pair{detailAddButton.getComponent(), count < maximum},
                                    std::pair{detailRemoveButton.getComponent(), count > 0},
                                    std::pair{detailSizeSlider.getComponent(), count > 0}})
        if (control != nullptr)
            control->setEnabled(enabled);
}

void ZovuviruEffect::showEllipseTool()
{
    // The tool must exist here. controlChanged checks for it before it starts an add or a remove,
    // the edits that lead to this call.
    ellipseTool->setHidden(false);
    if (!ellipseTool->isSelected() && callback != nullptr)
    {
        // The active tool is cleared first, so the ellipse tool is switched on from a state with
        // no tool, as when the bar is built.
        callback->activateTool(nullptr, false);
        callback->activateTool(ellipseTool, false);
    }
}

void ZovuviruEffect::addDetailEllipse()
{
    // Uses the same limit as enableDetailControls, so a click that still arrives with a full list
    // changes nothing and leaves no undo state.
    if (countDetailEllipses() >= ellipseTool->getMaximumCount())
        return;
    // makeDefaultEllipse returns a selected ellipse; without this step the earlier selection would
    // stay beside it.
    deselectAllEllipses();
    {
        // While the flag is set, a report from the tool to ellipsesChanged refreshes the controls
        // but pushes no undo state. The old value returns at the end of the block, so later drags
        // in the picture record their own steps again.
        const juce::ScopedValueSetter<bool> oneUndoStep(editingFromToolBar, true);
        ellipseTool->addEllipse(makeDefaultEllipse());
    }
    // The new ellipse changes the painting at the next render ("Apply").
    detailEllipsesEdited();
}

void ZovuviruEffect::removeDetailEllipse()
{
    {
        const juce::ScopedValueSetter<bool> oneUndoStep(editingFromToolBar, true);
        ellipseTool->removeSelectedEllipse(true);
    }
    // Pushes the single undo state for the removal, after the list has changed and before the
    // render is requested.
    detailEllipsesEdited();
    requestRender(nullptr);
}

void ZovuviruEffect::detailEllipsesEdited()
{
    updateControls();
    // updateControls refreshes values but not the enabled state, which depends on the new number
    // of ellipses.
    enableDetailControls();
    showEllipseTool();
    pushUndoState();
    // Redraws the view with the changed outlines; it does not ask for a new painting.
    if (callback != nullptr)
        callback->repaintDocument();
}

void ZovuviruEffect::settingChanged()
{
    updateControls();
    pushUndoState();
    requestRender(nullptr);
}

void ZovuviruEffect::controlChanged(juce::Component* control)
{
    // A null control gives an empty name, which matches no button below and is treated as an
    // ordinary setting change.
    const juce::String name = control != nullptr ? control->getName() : juce::String();
    if (name == "addEllipseTool" && ellipseTool != nullptr)
    {
        addDetailEllipse();
        return;
    }
    if (name == "removeEllipseTool" && ellipseTool != nullptr)
    {
        removeDetailEllipse();
        return;
    }
    if (name == "resetButton")
    {
        // The reset refreshes the controls and pushes its undo state through ellipsesChanged.
        // Going on to settingChanged would push a second one for the same click.
        resetDetailArea();
        return;
    }
    settingChanged();
}

void ZovuviruEffect::imageListItemChosen(GenericImageList* list, int itemIndex)
{
    if (finishControl != nullptr && list == finishControl->getList())
    {
        // A list that merely opens or closes may report the finish already
        // chosen: nothing changes, so there is nothing to undo or to render.
        // An index outside the pack changes nothing either.
        const juce::StringArray names = getContentPackImageNames(finishPack, false);
        // With 12 names, indices 0 to 11 pass; -1 and 12 are turned away before the array is read
        // for the new setting.
        if (!juce::isPositiveAndBelow(itemIndex, names.size()) || names[itemIndex] == settings.overlayTextureFileName)
            return;
        // Stored before the undo state is pushed, so that state already holds the new finish.
        settings.overlayTextureFileName = names[itemIndex];
    }
    // Reports from any other list come straight here and also get an undo state and a render.
    pushUndoState();
    requestRender(nullptr);
}

void ZovuviruEffect::updateControls()
{
    Layer::updateControls();
    if (finishControl != nullptr)
        finishControl->selectImageByName(settings.overlayTextureFileName);
    // The slider sits on the tool bar, not on the page, and is kept as a plain component. The cast
    // gives null when the bar is gone, so this can run at any time.
    if (auto* size = dynamic_cast<SxUpdateComponent*>(detailSizeSlider.getComponent()))
        size->update();
}

void ZovuviruEffect::deleteEffectUI()
{
    Layer::deleteEffectUI();
    // The frame deletes the tool bar with the tool: the tool must not stay
    // the active one.
    if (ellipseTool != nullptr && callback != nullptr)
        callback->activateTool(nullptr, false);
    // The tool bar is the application frame's to delete.
    detailAddButton = nullptr;
    // Drops the reference without deleting the button. Until a new bar is built,
    // enableDetailControls and updateControls pass over these controls.
    detailRemoveButton = nullptr;
    detailSizeSlider = nullptr;
}
