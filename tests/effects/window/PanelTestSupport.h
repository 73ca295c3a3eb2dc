#pragma once

#include "WindowTestSupport.h"

#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/StaticImageLayer.h"
#include "effects/layers/SxEllipseTool.h"
#include "effects/layers/SxTool.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "widgets/controls/SxChipAndListSliders.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SegmentController.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxSegmentButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Stands in for the application frame: the photo, and a record of what the
// effect asked of it (undo steps, render requests, tool activations, repaints).
class FrameRecorder : public LayerCallback, public LayerManagerCallback, public LayerHost
{
public:
    SxImageRgbaBytes* getWorkingImage() override { return working.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return working.get(); }
    void repaintDocument() override { ++repaints; }
    void pushUndoState() override { ++undoSteps; }
    bool activateTool(SxTool* tool, bool) override
    {
        activations.push_back(tool);
        if (active != nullptr)
            active->setSelected(false);
        active = tool;
        if (tool != nullptr)
            tool->setSelected(true);
        return true;
    }
    void renderRequested(bool, const PixelBox* region) override { renders.push_back(region == nullptr); }
    SxTool* getActiveTool() override { return active; }
    void clearActiveTool() override { active = nullptr; }

    // Renders of the whole image asked for since the last clear.
    int wholeImageRenders() const { return int(std::count(renders.begin(), renders.end(), true)); }
    void clear()
    {
        undoSteps = 0;
        repaints = 0;
        renders.clear();
        activations.clear();
    }

    SxRef<SxImageRgbaBytes> working;
    SxTool* active = nullptr;
    int undoSteps = 0;
    int repaints = 0;
    std::vector<bool> renders; // true: the whole image
    std::vector<SxTool*> activations;
};

// One effect in a stack over a small photo, its "Adjust" page and its tool
// bar shown side by side in a real window.
template <class Effect> struct PanelWindow
{
    PanelWindow() : window(900, 1000, juce::Colour(45, 45, 45))
    {
        // The panels are drawn for the application's dark frame.
        background.colour = juce::Colour(52, 52, 52);
        window.content().addAndMakeVisible(background);
        background.setBounds(window.content().getLocalBounds());
        widgetHost.mainComponent = &window.content();
        LayerHost::install(&frame);
        // Where the application shows the effect's pages (the finish list
        // slides in over it).
        panelHolder.setComponentID("effectControlComponent");
        window.content().addAndMakeVisible(panelHolder);
        panelHolder.setBounds(0, 0, 270, 1000);
        frame.working = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(200, 150));
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                frame.working->setPixel(0xff000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x + y), x, y);
        manager.callback = &frame;
        auto base = std::make_unique<StaticImageLayer>();
        base->sourceImage = frame.working.get();
        manager.appendLayer(std::move(base));
        auto made = std::make_unique<Effect>();
        effect = made.get();
        effect->callback = &frame;
        manager.appendLayer(std::move(made));
        effect->sourceImageChanged(frame.working.get(), false);
    }

    ~PanelWindow()
    {
        effect->deleteEffectUI();
        toolBar.reset();
        LayerHost::install(nullptr);
    }

    // Builds the page (and the tool bar) and puts them in the window.
    void show(bool withToolBar = true)
    {
        effect->buildControlPanel();
        page = effect->getTabComponents().front();
        panelHolder.addAndMakeVisible(page);
        page->setTopLeftPosition(10, 10);
        if (withToolBar)
        {
            toolBar.reset(effect->createToolOptions());
            window.content().addAndMakeVisible(toolBar.get());
            toolBar->setTopLeftPosition(280, 10);
        }
        WindowTest::pump(100);
        // What building the page posted has been handled before the record starts.
        EXPECT_TRUE(WaitFor::messagesHandled());
        frame.clear();
    }

    std::vector<juce::Component*> items() const
    {
        std::vector<juce::Component*> list;
        for (juce::Component* item : page->getController()->getItems())
            list.push_back(item);
        return list;
    }

    template <class Control> Control* find(const juce::String& name) const
    {
        for (juce::Component* item : page->getController()->getItems())
            if (item->getName() == name)
                return dynamic_cast<Control*>(item);
        return nullptr;
    }

    template <class Control> Control* findOnToolBar(const juce::String& name) const
    {
        for (juce::Component* child : toolBar->getChildren())
            if (child->getName() == name)
                return dynamic_cast<Control*>(child);
        return nullptr;
    }

    // Clicks segment i of a segment row with the mouse.
    void clickSegment(SxLabelSegmentController& row, int i)
    {
        SxSegmentButton* button = row.getSegmentController()->getSegmentButtons()[i];
        WindowTest::click(*button, button->getLocalBounds().getCentre());
        WindowTest::pump(50);
    }

    void clickCentre(juce::Component& component)
    {
        WindowTest::click(component, component.getLocalBounds().getCentre());
        WindowTest::pump(50);
    }

    WindowTest::RecordingHost widgetHost;
    WindowTest::Window window;
    ColorComponent background;
    juce::Component panelHolder;
    FrameRecorder frame;
    LayerManager manager;
    Effect* effect = nullptr;
    SxMainTabComponent* page = nullptr;
    std::unique_ptr<juce::Component> toolBar;
};
