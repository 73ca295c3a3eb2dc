#pragma once

#include "widgets/core/SxComponent.h"
#include "widgets/core/TabAndToolInterfaces.h"

// The tool strip of the frame: a row of 24 x 24 tool buttons (the
// application's tools, then the selected layer's), a divider, and a holder
// in which the chosen tool shows its options. While disabled a blocking
// component covers it.
class SxToolTabController : public SxComponent,
                            public SxToolCallback,
                            public SxControlChangedCallback,
                            public SxMainTabControllerCallback
{
public:
    explicit SxToolTabController(SxToolStripSource* source);
    ~SxToolTabController() override;

    void setEnabled(bool enabled) override;
    virtual void setToolsAvailable(bool) {}
    virtual void rebuildToolStrip(bool includeLayerTools, bool showToolOptions);

    void toolSelected(SxTool* tool, bool selected) override;

    SxTool* getCurrentTool() const { return currentTool; }
    juce::Component* getToolOptionsHolder() const { return toolOptionsHolder; }
    juce::Component* getBlockingComponent() const { return blockingComponent; }

private:
    // The strip's own parts; the tool buttons and options belong to the tools.
    SxComponent* blockingComponent = nullptr;
    SxComponent* toolOptionsHolder = nullptr;
    juce::Component* divider = nullptr;
    SxToolStripSource* source; // not owned
    SxTool* currentTool = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxToolTabController)
};
