#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SxTool;
class SxToolCallback;

// What the tab controller needs of the layer whose pages it shows. Layers sit
// above the widgets and implement it.
class SxTabLayer
{
public:
    // The page chosen by the user, for the layer to show again next time.
    virtual void rememberSelectedTab(int index) = 0;

protected:
    ~SxTabLayer() = default;
};

// What the tool strip needs of the application, its layer manager and the
// canvas tools, all of which sit above the widgets. Tools stay opaque here:
// everything the strip does with a tool goes through this interface.
class SxToolStripSource
{
public:
    // The main component's own tools, in order.
    virtual std::vector<SxTool*> getApplicationTools() = 0;
    // The main component's pan tool, or null.
    virtual SxTool* getPanTool() = 0;

    // Whether exactly one layer is selected; only then do the layer's tools count.
    virtual bool hasSingleSelectedLayer() = 0;
    // The tools and the active tool of that layer.
    virtual std::vector<SxTool*> getSelectedLayerTools() = 0;
    virtual SxTool* getSelectedLayerActiveTool() = 0;

    // The main component makes the tool the active canvas tool.
    virtual void activateTool(SxTool* tool) = 0;

    // The tool's button (the component placed in the strip), whether it is
    // selected, its options component ("toolUIComponent", owned by the tool;
    // null when it has none), and where it reports selection changes.
    virtual juce::Component* getToolButton(SxTool* tool) = 0;
    virtual bool isToolSelected(SxTool* tool) = 0;
    virtual juce::Component* getToolOptions(SxTool* tool) = 0;
    virtual void setToolCallback(SxTool* tool, SxToolCallback* callback) = 0;

protected:
    ~SxToolStripSource() = default;
};
